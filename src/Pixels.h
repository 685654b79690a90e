// Pixels: rectangles on the screen, and FLTK's units in device pixels and back.
// See LICENSE file for copyright and license details.
#ifndef PIXTAPE_PIXELS_H
#define PIXTAPE_PIXELS_H

#include <cmath>

// A rectangle of the screen: its top left corner and its size.
struct Rect {
  int x, y, w, h;
  bool operator==(const Rect &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
  bool operator!=(const Rect &o) const { return !(*this == o); }
  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// FLTK 1.4 draws at a scale: a position of X units is at rint(X * scale) device pixels, and a size
// of W units is int(W * scale) pixels wide; a position reads back as rint(px / scale). Converting
// the way FLTK does keeps a ruler's size what FLTK asked for: 67 units at 1.25 is 83 px.
inline int PixelPosition(int units, float scale) {
  return static_cast<int>(std::lrint(units * scale));
}
inline int PixelSize(int units, float scale) {
  return static_cast<int>(units * scale);
}
inline int UnitPosition(int pixels, float scale) {
  return static_cast<int>(std::lrint(pixels / scale));
}
// A size in whole units that fits in the pixels: a ruler of it stays inside them.
inline int UnitSize(int pixels, float scale) {
  return static_cast<int>(pixels / scale);
}

#endif
