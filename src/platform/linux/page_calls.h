// Where the pages' calls go: the desktop program answers them (program
// commands through the dispatcher, shell commands after the grant check).
#pragma once

#include <functional>
#include <string>

namespace jorvabel::platform::linux_desktop {

class PageCalls {
 public:
  virtual ~PageCalls() = default;
  // Answers with the reply's JSON value: ok, or the error value.
  using Reply = std::function<void(bool ok, std::string json)>;
  // One call from the page of the window labelled `window` (known from the
  // web view that sent it, never from the message). On the main thread;
  // `reply` must be called exactly once, from any thread, now or later.
  virtual void call(const std::string& window, std::string command, std::string args_json, Reply reply) = 0;
};

}  // namespace jorvabel::platform::linux_desktop
