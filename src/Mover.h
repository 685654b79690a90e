// Mover: a ruler's requests to the X server for its place and size, and the server's reports of
// where it is, judged by its Placement.
// See LICENSE file for copyright and license details.
#ifndef PIXTAPE_MOVER_H
#define PIXTAPE_MOVER_H

#include "Placement.h"

#include <FL/Fl_Window.H>

class Mover {
public:
  Mover(Fl_Window &window, ManagerWay &way);
  ~Mover();
  Mover(const Mover &) = delete;
  Mover &operator=(const Mover &) = delete;

  // The window has been shown at `at`, in device pixels. placing: where the window manager likes
  // (the first ruler); else it is asked for (a copy).
  void Shown(const Rect &at, bool placing);
  // Puts the window's pixels at `want`, in device pixels, at `scale` pixels to FLTK's unit.
  void Move(const Rect &want, float scale);
  // Where the window's pixels are (see Placement::Where).
  Rect Where() const { return placement_.Where(); }

  // The server's reports of the window.
  void Configured(const Report &report);
  void Mapped() { placement_.Mapped(); }
  void Reparented(bool framed) { placement_.Reparented(framed); }
  // A window has just appeared or gone: bspwm lays its windows out again, and may slip each by
  // its border's width.
  static void Relayout();

private:
  void Send(const std::optional<Rect> &request);
  static void Unanswered(void *mover);
  static void LaidOut(void *);

  Fl_Window &window_;
  Placement placement_;
};

#endif
