// The X11 CLIPBOARD selection (never PRIMARY) as the program's clipboard. It
// lives on an X connection and a thread of its own, apart from GTK: the
// thread counts owner changes (XFixes), answers other clients while we own
// the selection, and carries out reads and writes asked of it from any
// thread.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>

#include "platform/pasteboard.h"

namespace jorvabel::platform::linux_desktop {

class ClipboardConnection;

class X11Pasteboard : public platform::Pasteboard {
 public:
  // `read_timeout`: how long a read waits for the owner without progress
  // before it fails (an owner may never answer).
  explicit X11Pasteboard(std::chrono::milliseconds read_timeout = std::chrono::milliseconds(1000));
  ~X11Pasteboard() override;

  // A context on the shared connection, which is opened on first use (and
  // again after it was lost). Fails when no display can be opened ($DISPLAY
  // unset or unreachable) or the server lacks XFixes. Contents we wrote stay
  // served after the context that wrote them is gone.
  PasteboardResult<std::shared_ptr<PasteboardContext>> open() override;

 private:
  std::chrono::milliseconds read_timeout_;
  std::mutex mutex_;
  std::shared_ptr<ClipboardConnection> connection_;
};

}  // namespace jorvabel::platform::linux_desktop
