// Points, sizes and rectangles on the desktop. Coordinates are X11's: the
// origin is the top-left corner of the whole desktop and y grows downward.
// Units are logical pixels (physical pixels divided by the screen's scale
// factor) unless a field says otherwise.
#pragma once

namespace jorvabel::platform {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  // Half-open on both axes: the right and bottom edges lie outside.
  bool contains(Point p) const { return x <= p.x && p.x < x + width && y <= p.y && p.y < y + height; }
  Size size() const { return {width, height}; }
  bool operator==(const Rect&) const = default;
};

}  // namespace jorvabel::platform
