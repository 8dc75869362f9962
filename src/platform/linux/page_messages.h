// Where the pages' bridge messages go: the program's router (bridge/router.h)
// reads and answers them; the web view only hands over the text.
#pragma once

#include <functional>
#include <string>

namespace jorvabel::platform::linux_desktop {

class PageMessages {
 public:
  virtual ~PageMessages() = default;
  // Answers with the reply's JSON value: ok, or the error value.
  using Reply = std::function<void(bool ok, std::string json)>;
  // One bridge message, as the page of the window labelled `window` posted
  // it (the label is known from the web view that sent it, never from the
  // message). On the main thread; `reply` must be called exactly once, from
  // any thread, now or later.
  virtual void message(const std::string& window, std::string text, Reply reply) = 0;
};

}  // namespace jorvabel::platform::linux_desktop
