// RulerWindow: a ruler's window: its painting, and its key and mouse events made into calls on its
// Ruler and its Mover.
// See LICENSE file for copyright and license details.
#ifndef PIXTAPE_RULERWINDOW_H
#define PIXTAPE_RULERWINDOW_H

#include "Mover.h"
#include "Ruler.h"

#include <FL/Fl_Double_Window.H>

class RulerWindow : public Fl_Double_Window {
public:
  // A copy, shown against the edge of the work area of the monitor under the pointer at (px, py)
  // (device pixels), through the pointer, at full length.
  RulerWindow(ManagerWay &way, int px, int py, bool horizontal, bool reversed);
  // The first ruler, shown where the window system puts a new window, as long as the work area of
  // the monitor the pointer is on.
  RulerWindow(ManagerWay &way, bool horizontal, bool reversed);

  // Turns the ruler and places it at (x, y), in device pixels; -1 puts it against the edge of the
  // monitor under the pointer, through the pointer, instead.
  void SetOrientation(bool horizontal, int x = -1, int y = -1);

  int handle(int event) override;

  // The server's reports, as the dispatcher hands them over.
  void Crossed(int px, int py); // the pointer crossed the ruler's edge, at (px, py)
  void Mapped();
  void Dropped(); // hidden or closed: a drag of it ends

  Ruler ruler;
  Mover mover;

protected:
  void draw() override;

private:
  struct Start; // where a ruler is made
  RulerWindow(ManagerWay &way, const Start &start, bool horizontal, bool reversed);
  void Bind(Command command);
  void LeftPress(int px, int py);
  void FollowPointer(int px, int py);
  void Lay(const Rect &at);
  void Close();
  float Scale();
  static Start StartAt(int px, int py, bool copy);

  ManagerWay &way_;
  unsigned long made_at_ = 0; // server time of the key or click that made it; 0: start-up
  unsigned long born_ = 0;    // rulers made before this one
  bool arrived_ = false;      // shown once
};

#endif
