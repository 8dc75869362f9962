// The main thread's event loop. The thread that builds the loop is the main
// thread for the life of the process: start-up runs there before run(), and
// every window operation and synchronous command runs there afterwards.
#pragma once

#include <functional>

#include "error/app_error.h"

namespace jorvabel::platform {

class MainLoop {
 public:
  virtual ~MainLoop() = default;

  // True on the main thread only.
  virtual bool is_main_thread() const = 0;

  // Queues `job` to run on the main thread after the jobs queued before it;
  // callable from any thread and never waits for the job. Fails (Platform)
  // once the loop has ended, and the job is then dropped unrun.
  virtual error::Result<void> post(std::function<void()> job) = 0;

  // Runs queued jobs on the calling (main) thread until quit(); answers the
  // status given to quit().
  virtual int run() = 0;

  // Ends run() with `status` once the job running now returns; any thread.
  virtual void quit(int status) = 0;
};

}  // namespace jorvabel::platform
