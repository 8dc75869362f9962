// The small shared states and records of the panels: the row selected in
// the quick panel, the flag that a preview may be open, why a panel was
// hidden, and what the main panel is asked to show.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace jorvabel::window {

// The id of the clip row selected in the quick panel; none at first.
class QuickSelectionState {
 public:
  void set(std::optional<std::string> id) {
    std::lock_guard lock(mutex_);
    id_ = std::move(id);
  }
  std::optional<std::string> get() const {
    std::lock_guard lock(mutex_);
    return id_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> id_;
};

// True while a preview this program opened may be showing. Cleared when a
// panel gains focus and after every successful hide of a panel.
struct PreviewState {
  std::atomic<bool> open{false};
};

enum class HideReason : std::uint8_t { Blur = 0, Escape = 1, Paste = 2, Shortcut = 3 };

// The variant name, as the hide's log line shows it ("Blur", ...).
std::string_view name(HideReason reason);

// What the main panel's page is asked to show when the panel is shown.
struct MainPanelRequest {
  std::optional<std::string> selected_id;
  bool settings = false;
  bool permission_guide = false;
  bool operator==(const MainPanelRequest&) const = default;
};

// {"selectedId":…,"settings":…,"permissionGuide":…}, compact, in this order.
std::string to_json_text(const MainPanelRequest& request);

}  // namespace jorvabel::window
