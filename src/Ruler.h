// Ruler: what a ruler is and what it decides, in device pixels, with no window system in it.
// See LICENSE file for copyright and license details.
#ifndef PIXTAPE_RULER_H
#define PIXTAPE_RULER_H

#include "Pixels.h"

// In FLTK's units, as the marks count them: at a scale, a ruler reads the same.
const int HORIZ_THICKNESS = 53; // height of a horizontal ruler
const int VERT_THICKNESS = 67;  // width of a vertical ruler
const int MIN_LEN = 150;        // shortening stops here

// What a key or button press asks of a ruler.
enum class Command {
  Unbound,
  Lengthen,
  Shorten,
  Left, // an arrow: against an edge through the pointer, zero where it points
  Right,
  Up,
  Down,
  Copy,
  Press, // a left press: a click of a run, then a drag
  Close,
  Quit,
};

// The command bound to a key or button: FLTK's key (a character, FL_Escape, FL_KP + '-',
// FL_Button + FL_LEFT_MOUSE), with Ctrl held or not.
Command CommandOf(int key, bool ctrl);

class Ruler {
public:
  // A ruler as long as `work` in either orientation, at `scale` device pixels to FLTK's unit.
  Ruler(bool horizontal, bool reversed, const Rect &work, float scale);

  bool horizontal; // along x, else along y
  bool reversed;   // numbers count from the right or bottom end

  // Its length in its present orientation, and its size in it, in device pixels.
  int Length() const { return Length(horizontal); }
  int Length(bool along_x) const { return along_x ? horiz_len_ : vert_len_; }
  int Wide() const { return horizontal ? horiz_len_ : PixelSize(VERT_THICKNESS, scale_); }
  int High() const { return horizontal ? PixelSize(HORIZ_THICKNESS, scale_) : vert_len_; }
  float Scale() const { return scale_; }
  // The ruler at (x, y).
  Rect At(int x, int y) const { return {x, y, Wide(), High()}; }

  // The length in the present orientation, as near len as a window at the scale can be.
  void Stretch(int len);
  // A ninth longer, up to limit: the length of the work area along it.
  void Lengthen(int limit);
  // A tenth shorter, down to MIN_LEN.
  void Shorten();
  // Where it lies against the edge of `work` through the pointer at (px, py), in its orientation:
  // no longer than the work area from then on.
  Rect Laid(const Rect &work, int px, int py);
  // Turned and pointed as an arrow says, and laid so.
  Rect Pointed(Command arrow, const Rect &work, int px, int py);
  // A left press, the n-th click of a run on this ruler (0: a single press): reversed on the
  // second and fourth, turned on the third and fifth; true where it turned, to be laid again.
  bool Clicked(int n);

  // The length one lengthening step gives: never more than limit and never less than len.
  static int Grown(int len, int limit);
  // The length one shortening step gives: never less than shortest, never more than len.
  static int Shrunk(int len, int shortest);

private:
  int horiz_len_; // length whenever it lies along x
  int vert_len_;  // length whenever it lies along y
  float scale_;
};

#endif
