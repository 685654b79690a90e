// RulerWindow: a borderless window painted as a pixel ruler, moved and changed by key and mouse.
// See LICENSE file for copyright and license details.
#ifndef PIXTAPE_RULERWINDOW_H
#define PIXTAPE_RULERWINDOW_H

#include "Placement.h"
#include "RulerPaint.h"

#include <FL/Fl_Double_Window.H>

const int HORIZ_THICKNESS = 53; // height of a horizontal ruler
const int VERT_THICKNESS = 67;  // width of a vertical ruler
const int MIN_LEN = 150;        // shortening stops here

class RulerWindow : public Fl_Double_Window {
public:
  // Shows a ruler placed against the edge of the monitor under the pointer, through the pointer.
  RulerWindow(int X, int Y, int W, int H, int horizontal, int reversed);
  // Shows a ruler where the window system puts a new window (the first one, at start-up), as long
  // as the monitor the pointer is on.
  RulerWindow(int W, int H, int horizontal, int reversed);

  // Turns the ruler and places it at (x, y); -1 puts it against the edge of the monitor under the
  // pointer, through the pointer, instead.
  void SetOrientation(int horizontal, int x = -1, int y = -1);

  int handle(int event) override;

  // The length one lengthening step gives: never more than limit (the monitor) and never less
  // than len.
  static int Grown(int len, int limit);
  // The length one shortening step gives: never less than MIN_LEN, and never more than len.
  static int Shrunk(int len);

  int horizontal = 1; // 1: along x; 0: along y
  int reversed = 0;   // 1: numbers count from the right or bottom end
  int horiz_len = 0;  // width whenever the program sizes it as a horizontal ruler
  int vert_len = 0;   // height whenever the program sizes it as a vertical ruler

  // The ruler's length and its size in its present orientation, in FLTK's units.
  int Length() const { return horizontal ? horiz_len : vert_len; }
  int Wide() const { return horizontal ? horiz_len : VERT_THICKNESS; }
  int High() const { return horizontal ? HORIZ_THICKNESS : vert_len; }

protected:
  void draw() override;

private:
  void Construct(int horizontal, int reversed);
  bool Bind(int key);
  void LeftPress();
  void FollowPointer();
  void FollowPointer(int px, int py);
  void SetLength(int len);
  void Stretch(int len);
  void Close();
  void Dropped();
  void Arrived();
  static void Relayout();
  static void LaidOut(void *);
  void Lay(int x, int y, const Rect &work);
  void Place(int X, int Y);
  void Request(int px, int py);
  void Send(const std::optional<Rect> &request);
  float Scale();
  static int NoteServer(void *event, void *);
  static void Unanswered(void *ruler);

  // Where the ruler is, in device pixels; the server's reports go through it.
  Placement placement{{0, 0, 0, 0}, nullptr, true};
  bool framed = false;       // a window manager holds the ruler in a frame of its own
  unsigned long made_at = 0; // server time of the key or click that made the ruler; 0: start-up
  unsigned long born = 0;    // rulers made before this one
  bool arrived = false;      // shown once
};

#endif
