// Placing the panels on the screen under the pointer. The frame arithmetic
// is pure (tested alone); the two layout functions read the screens and the
// panel and set its frame. Coordinates are the desktop's, origin at the top
// left (platform/geometry.h).
#pragma once

#include <optional>
#include <string_view>

#include "platform/geometry.h"
#include "platform/screens.h"
#include "runtime/app.h"

namespace jorvabel::window::macos {

// Main panel content at most 800 × 600 plus a 40-point term; quick panel
// content 360 × 604; the quick panel keeps 6 from the work area's edges.
inline constexpr double kMainMaxWidth = 800;
inline constexpr double kMainMaxHeight = 600;
inline constexpr double kMainTerm = 40;
inline constexpr platform::Size kQuickContent{360, 604};
inline constexpr double kQuickMargin = 6;

struct CursorScreen {
  platform::Screen screen;
  platform::Point pointer;
};

// The first screen whose frame holds the pointer; else the primary screen;
// else the first screen; none without screens. The pointer comes with it.
std::optional<CursorScreen> cursor_screen(platform::Screens& screens);

// Content size of the main panel in a work area: min(max(v − 40, 0), max) + 40
// per dimension, so a small work area is filled (never below 40).
platform::Size main_panel_content(const platform::Rect& visible);
// A frame of `frame_size` centred in the work area.
platform::Rect main_panel_frame(const platform::Rect& visible, platform::Size frame_size);
// The quick panel's frame: content shrunk to fit the work area less 12
// (and the decoration), centred on the pointer's x but 6 from both edges,
// its top 6 below the work area's top. None when no width or height is left.
std::optional<platform::Rect> quick_panel_frame(const platform::Rect& visible, double pointer_x,
                                                platform::Size decoration);

// Place the panel of `label` on the screen under the pointer. Main thread
// only; each failure logs its WARN line (target "jorvabel_lib::window::macos")
// and answers false, leaving the frame as it was.
bool layout_main_panel(runtime::App& app, std::string_view label);
bool layout_quick_panel(runtime::App& app, std::string_view label);

}  // namespace jorvabel::window::macos
