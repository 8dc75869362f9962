// The application handle: what every command body, window operation and
// background job is given to reach the program. One App lives for the whole
// process; it outlives every job it runs (its destructor stops the run time
// before anything else goes), so jobs may hold a plain reference to it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "error/app_error.h"
#include "platform/platform.h"
#include "runtime/runtime.h"
#include "runtime/state_registry.h"

namespace jorvabel::runtime {

class App {
 public:
  // `platform` must have its main loop, event sink and directories set.
  // `args` are the process arguments, the program path first.
  App(platform::Platform platform, std::vector<std::string> args);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  platform::Platform& platform() { return platform_; }
  StateRegistry& states() { return states_; }
  Runtime& runtime() { return runtime_; }
  const std::vector<std::string>& args() const { return args_; }

  // Sends event `name` with `payload_json` to every window. Any thread; never
  // waits for the main thread. Callers usually ignore a failure.
  error::Result<void> emit(std::string_view name, std::string_view payload_json);

  bool is_main_thread() const;

  // Queues `job` on the main thread without waiting; a panic in the job is
  // logged and the loop goes on. Fails (Platform) once the loop has ended.
  error::Result<void> post(std::function<void()> job);

  // Ends the process's main loop with `status`; any thread.
  void exit(int status);

 private:
  platform::Platform platform_;
  std::vector<std::string> args_;
  StateRegistry states_;
  // Last member: destroyed (stopped) first, while everything a job may use
  // still exists.
  Runtime runtime_;
};

}  // namespace jorvabel::runtime
