// The program's run: logging, the single-instance guard, the application,
// the start-up routine and the main loop, the same for every platform.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runtime/app.h"

namespace jorvabel::shell {

struct RunHooks {
  // On the main thread once setup has succeeded, before the loop runs.
  std::function<void(runtime::App&)> on_ready;
  // On the main thread after the loop has ended, while the App still
  // exists; may end the process itself.
  std::function<void(runtime::App&, int status)> on_exit;
};

// Must be called on the thread that built `platform.main_loop`. Answers the
// process's exit status: 0 after quit_app or a hand-over to a running
// instance, 1 after a fatal start-up error.
int run(platform::Platform platform, std::vector<std::string> args, RunHooks hooks);

}  // namespace jorvabel::shell
