// --control-stdin: the program driven by JSON lines on standard input, as
// jorvabel-headless is (docs/headless.md), acting on the real windows.
// Lines: {"id":..,"cmd":name,"args":{..},"window":label} and
// {"id":..,"message":text,"window":label} are a page's calls, through the
// same router as the web views' (bridge/router.h);
// {"id":..,"ctl":verb,..} with the verbs
//   inspect                     the windows' state, the held hotkeys, the login item,
//                               the status item's form, bus name and tray rectangle,
//                               the raw pointer presses seen and those outside
//   eval_js (window, script)    runs `script` as the body of an async function
//                               in the window's page; answers its JSON result
//   screenshot (window, path)   saves the window's pixels as PNG at `path`
#pragma once

#include <memory>
#include <string_view>

#include "bridge/router.h"
#include "headless/output.h"
#include "platform/linux/desktop.h"
#include "runtime/app.h"

namespace jorvabel::desktop_app {

class ControlDriver {
 public:
  ControlDriver(headless_driver::Output& out, platform::linux_desktop::LinuxDesktop& desktop, runtime::App& app,
                bridge::Router& router);
  // One input line; called on the reader thread, in input order.
  void handle(std::string_view line);

 private:
  headless_driver::Output& out_;
  platform::linux_desktop::LinuxDesktop& desktop_;
  runtime::App& app_;
  bridge::Router& router_;
};

}  // namespace jorvabel::desktop_app
