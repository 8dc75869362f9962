// The one way in for the pages' calls, used by the desktop program's web
// views, its --control-stdin lines and jorvabel-headless alike. A bridge
// message is one JSON object {"cmd": NAME, "args": {...}} (docs/bridge.md):
// it is read once with the strict reader, a shell command ("plugin:...") is
// checked against the calling window's grants and run from the shell's own
// table (bridge/plugin_commands.h), any other name goes to the program's
// dispatcher, and the reply is answered as the page receives it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "commands/dispatch.h"
#include "runtime/app.h"
#include "support/json.h"

namespace jorvabel::bridge {

// "invalid args for bridge message: <reader's text>": a message that cannot
// be read as one; nothing runs.
std::string invalid_message_text(std::string_view reader_text);

class Router {
 public:
  Router();

  // Main thread, once setup has returned. Messages that came before run
  // now, in their order, each from a job of its own on the main thread.
  void ready(runtime::App& app);

  // A bridge message as the page posts it, from the window labelled
  // `window` (known from where it came, never from the message). Main
  // thread; `respond` is called exactly once, from any thread, now or later.
  void message(std::string window, std::string_view text, commands::Responder respond);

  // A message already read: the object's "cmd" and "args" members are the
  // message, other members are the caller's own (a driver line's "id").
  void call(std::string window, const support::json::Value& message, commands::Responder respond);

 private:
  struct Waiting {
    std::string window;
    support::json::Value message;
    commands::Responder respond;
  };
  void run(const std::string& window, const support::json::Value& message, commands::Responder respond);

  commands::CommandTable program_;
  commands::CommandTable shell_;
  runtime::App* app_ = nullptr;
  std::vector<Waiting> waiting_;
};

}  // namespace jorvabel::bridge
