// Ruler: what a ruler is and what it decides, in device pixels.
// See LICENSE file for copyright and license details.
#include "Ruler.h"

#include <FL/Enumerations.H>
#include <algorithm>

// The binding switch: the man page names every case.
Command CommandOf(int key, bool ctrl) {
  switch (key) {
    case '+': // lengthen by a ninth, up to the work area of the monitor under the pointer
    case '=':
    case FL_KP + '+':
      return Command::Lengthen;
    case '-': // shorten by a tenth, down to MIN_LEN
    case FL_KP + '-':
      return Command::Shorten;
    case FL_Left: // against an edge through the pointer; the arrow points at the zero
      return Command::Left;
    case FL_Right:
      return Command::Right;
    case FL_Up:
      return Command::Up;
    case FL_Down:
      return Command::Down;
    case 'c': // copy through the pointer, at full length
    case 'C':
    case FL_Button + FL_MIDDLE_MOUSE:
      return Command::Copy;
    case FL_Button + FL_LEFT_MOUSE: // reverse or turn on repeated clicks, then drag
      return Command::Press;
    case FL_Escape: // close this ruler
      return Command::Close;
    case 'w': // Ctrl+W, Ctrl+X: close this ruler
    case 'x':
      return ctrl ? Command::Close : Command::Unbound;
    case 'q': // quit every ruler, whatever the modifiers
      return Command::Quit;
  }
  return Command::Unbound;
}

Ruler::Ruler(bool horizontal, bool reversed, const Rect &work, float scale)
  : horizontal(horizontal)
  , reversed(reversed)
  , horiz_len_(FittedSize(work.w, scale))
  , vert_len_(FittedSize(work.h, scale))
  , scale_(scale) {}

void Ruler::Stretch(int len) {
  (horizontal ? horiz_len_ : vert_len_) = FittedSize(len, scale_);
}

void Ruler::Lengthen(int limit) {
  const int len = Length();
  Stretch(Grown(len, limit));
  // a step of less than a unit at a scale is a unit, where the work area has room for it
  const int next = PixelSize(UnitsAcross(len, scale_) + 1, scale_);
  if (Length() <= len && next <= limit)
    Stretch(next);
}

void Ruler::Shorten() {
  Stretch(Shrunk(Length(), PixelSize(MIN_LEN, scale_)));
}

Rect Ruler::Laid(const Rect &work, int px, int py) {
  Stretch(std::min(Length(), horizontal ? work.w : work.h));
  return horizontal ? At(work.x, py) : At(px, work.y);
}

Rect Ruler::Pointed(Command arrow, const Rect &work, int px, int py) {
  horizontal = arrow == Command::Left || arrow == Command::Right;
  reversed = arrow == Command::Right || arrow == Command::Down;
  return Laid(work, px, py);
}

bool Ruler::Clicked(int n) {
  switch (n) {
    case 1: // double click
    case 3:
      reversed = !reversed;
      return false;
    case 2: // triple click: turn, zero at the start
    case 4: // fifth click: turn back, zero at the far end
      horizontal = !horizontal;
      reversed = n == 4;
      return true;
  }
  return false;
}

int Ruler::Grown(int len, int limit) {
  if (len >= limit) // a ruler longer than this monitor, made on a larger one, keeps its length
    return len;
  // a ninth of a length under 9 is nothing: a ruler cut by a tiny work area still grows
  return std::min(std::max(len * 10 / 9, len + 1), limit);
}

int Ruler::Shrunk(int len, int shortest) {
  if (len <= shortest) // cut shorter by a small monitor: shortening never lengthens
    return len;
  return std::max(shortest, len * 9 / 10);
}
