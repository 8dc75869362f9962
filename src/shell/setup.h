// The start-up routine: runs once on the main thread before the main loop,
// with the windows "main" and "quick" already made (hidden). It either brings
// the program up in normal operation or switches it to start-up failure mode
// (and still succeeds); an error it answers is fatal for the process.
#pragma once

#include "error/app_error.h"
#include "runtime/app.h"

namespace jorvabel::shell {

inline constexpr std::string_view kDefaultHotkey = "Control+Command+C";

error::Result<void> setup(runtime::App& app);

}  // namespace jorvabel::shell
