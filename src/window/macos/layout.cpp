/*
 * Computes where the panels go and applies the result to their windows. Both layout functions
 * start with prepare, which finds the screen under the pointer and the panel, then turn the
 * content size into a frame size through the panel itself, since only the window knows its
 * decoration. The frame is set as the last step, so a failure on the way leaves the window where
 * it was.
 */
#include "window/macos/layout.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "support/log.h"

namespace jorvabel::window::macos {
namespace {

constexpr std::string_view kTarget = "jorvabel_lib::window::macos";

}  // namespace

std::optional<CursorScreen> cursor_screen(platform::Screens& screens) {
  platform::Point pointer = screens.pointer();
  auto all = screens.screens();
  for (const auto& s : all) {
    // The pointer is tested against the full frame, not the work area, so a pointer outside the
    // work area still selects its screen.
    if (s.frame.contains(pointer)) return CursorScreen{s, pointer};
  }
  if (auto main = screens.main_screen()) return CursorScreen{*main, pointer};
  if (!all.empty()) return CursorScreen{all.front(), pointer};
  return std::nullopt;
}

platform::Size main_panel_content(const platform::Rect& visible) {
  // The term is taken off before the cap and added back after it: a width of 1000 gives min(960,
  // 800) + 40 = 840, 500 gives 460 + 40 = 500, and 30 gives 0 + 40 = 40, wider than the area
  // itself.
  return {std::min(std::max(visible.width - kMainTerm, 0.0), kMainMaxWidth) + kMainTerm,
          std::min(std::max(visible.height - kMainTerm, 0.0), kMainMaxHeight) + kMainTerm};
}

platform::Rect main_panel_frame(const platform::Rect& visible, platform::Size frame_size) {
  return {visible.x + (visible.width - frame_size.width) * 0.5, visible.y + (visible.height - frame_size.height) * 0.5,
          frame_size.width, frame_size.height};
}

std::optional<platform::Rect> quick_panel_frame(const platform::Rect& visible, double pointer_x,
                                                platform::Size decoration) {
  // What is left for the content alone: the margin on both sides and the decoration come off
  // first, and the decoration is added back to the width and height below.
  double available_width = visible.width - 2 * kQuickMargin - decoration.width;
  double available_height = visible.height - 2 * kQuickMargin - decoration.height;
  // Also keeps the clamp below valid, which needs its lower bound not to exceed its upper one.
  if (available_width <= 0 || available_height <= 0) return std::nullopt;
  double w = decoration.width + std::min(available_width, kQuickContent.width);
  double h = decoration.height + std::min(available_height, kQuickContent.height);
  // w ≤ width − 12, so the lower bound never exceeds the upper one.
  double x = std::clamp(pointer_x - w / 2, visible.x + kQuickMargin, visible.x + visible.width - kQuickMargin - w);
  // With a work area from 0 to 1440 and no decoration, w is 360. A pointer at 100 asks for x = -80
  // and gets 6; one at 1400 asks for 1220 and gets 1440 - 6 - 360 = 1074.
  return platform::Rect{x, visible.y + kQuickMargin, w, h};
}

namespace {

struct Placement {
  CursorScreen under;
  std::shared_ptr<platform::PanelWindow> panel;
};

// The checks both layouts make first, each failure logged under the
// layout's own name (`function`).
std::optional<Placement> prepare(runtime::App& app, std::string_view function, std::string_view label) {
  // The thread is checked first, before the screens or the window are touched.
  if (!app.is_main_thread()) {
    support::log::warn(kTarget, "{}: not running on the main thread", function);
    return std::nullopt;
  }
  auto under = cursor_screen(*app.platform().screens);
  if (!under) {
    support::log::warn(kTarget, "{}: no screen is available", function);
    return std::nullopt;
  }
  auto panel = app.platform().windows->panel(label);
  if (!panel) {
    support::log::warn(kTarget, "{}: {} panel is unavailable", function, label);
    return std::nullopt;
  }
  return Placement{*under, std::move(panel)};
}

}  // namespace

bool layout_main_panel(runtime::App& app, std::string_view label) {
  auto placement = prepare(app, "layout_main_panel", label);
  if (!placement) return false;
  const platform::Rect& visible = placement->under.screen.visible_frame;
  platform::Size frame_size = placement->panel->frame_size_for_content(main_panel_content(visible));
  placement->panel->set_frame(main_panel_frame(visible, frame_size));
  return true;
}

bool layout_quick_panel(runtime::App& app, std::string_view label) {
  auto placement = prepare(app, "layout_quick_panel", label);
  if (!placement) return false;
  platform::Size frame = placement->panel->frame_size_for_content(kQuickContent);
  // The decoration is the difference between the frame the panel reports for the nominal content
  // and that content: a frame of 360 × 632 means 0 × 28. It is assumed to stay the same when the
  // content is shrunk.
  platform::Size decoration{frame.width - kQuickContent.width, frame.height - kQuickContent.height};
  auto placed =
      quick_panel_frame(placement->under.screen.visible_frame, placement->under.pointer.x, decoration);
  if (!placed) {
    support::log::warn(kTarget, "layout_quick_panel: target screen has no usable visible frame");
    return false;
  }
  placement->panel->set_frame(*placed);
  return true;
}

}  // namespace jorvabel::window::macos
