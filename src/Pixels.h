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
// The size in units FLTK makes of a window `pixels` wide, rounded up as it reads one back.
inline int UnitsAcross(int pixels, float scale) {
  const int units = UnitSize(pixels, scale);
  return PixelSize(units, scale) < pixels ? units + 1 : units;
}
// The longest size FLTK can give a window that fits in the pixels: what a length of them becomes.
inline int FittedSize(int pixels, float scale) {
  const int units = UnitsAcross(pixels, scale);
  return PixelSize(PixelSize(units, scale) <= pixels ? units : units - 1, scale);
}

// A ruler's rectangle of device pixels in FLTK's units, rounded inwards: its corner up, so that
// FLTK puts it on the first pixel or inside, and its size as FLTK makes a window of it again (a
// ruler's lengths are sizes FLTK can give, FittedSize).
inline Rect UnitsInside(const Rect &px, float scale) {
  int x = UnitPosition(px.x, scale), y = UnitPosition(px.y, scale);
  if (PixelPosition(x, scale) < px.x)
    x++;
  if (PixelPosition(y, scale) < px.y)
    y++;
  return {x, y, UnitsAcross(px.w, scale), UnitsAcross(px.h, scale)};
}

#endif
