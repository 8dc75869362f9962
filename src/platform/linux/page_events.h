// Back-end events delivered to every window's page.
#pragma once

#include <memory>

#include "platform/event_sink.h"

namespace jorvabel::platform::linux_desktop {

class GtkPanelWindows;

// Each event becomes one script evaluation per page, queued on the main
// loop in the order of calls (never run inline, so an event sent from the
// main thread cannot overtake one queued earlier by another thread).
class PageEvents final : public EventSink {
 public:
  explicit PageEvents(std::shared_ptr<GtkPanelWindows> windows) : windows_(std::move(windows)) {}
  error::Result<void> deliver(std::string_view name, std::string_view payload_json) override;

 private:
  std::shared_ptr<GtkPanelWindows> windows_;
};

}  // namespace jorvabel::platform::linux_desktop
