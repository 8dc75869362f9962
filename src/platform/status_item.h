// The program's one status item (tray icon). It has no menu: every pointer
// event on it goes to the handler given at installation.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "error/app_error.h"
#include "platform/geometry.h"

namespace jorvabel::platform {

enum class PointerButton { Left, Right, Middle };
enum class ButtonState { Down, Up };

struct StatusItemEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave };
  Kind kind = Kind::Click;
  PointerButton button = PointerButton::Left;  // meaningful for the two clicks
  ButtonState state = ButtonState::Up;         // meaningful for Click
  Point position;                              // the pointer, in physical pixels
  // The icon's rectangle in physical pixels, when the desktop reports it so.
  std::optional<Rect> icon_rect;
};

struct StatusItemDefinition {
  std::string id;
  std::string tooltip;
  // The icon at each size it is offered in, as PNG images, smallest first.
  std::vector<std::vector<std::uint8_t>> icon_pngs;
  bool icon_is_template = false;  // a monochrome icon the desktop may tint
  bool menu_on_left_click = false;
  // Called on the main thread for every event on the item.
  std::function<void(const StatusItemEvent&)> on_event;
};

class StatusItem {
 public:
  virtual ~StatusItem() = default;
  // Decodes the icons and shows the item; it stays until the process ends.
  // Fails with the decoder's or the desktop's text (no icon at all is a
  // decoder's failure); nothing is shown then.
  virtual error::Result<void> install(StatusItemDefinition definition) = 0;
};

}  // namespace jorvabel::platform
