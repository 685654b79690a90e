// RulerRequests: a ruler's requests to the X server for its place and size, and the server's
// reports of where it is, judged by its Placement.
// See LICENSE file for copyright and license details.
#include "RulerWindow.h"
#include "WindowManager.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <algorithm>

// Device pixels per FLTK unit where the ruler is.
float RulerWindow::Scale() {
#if FL_API_VERSION >= 10400
  return Fl::screen_scale(screen_num());
#else
  return 1;
#endif
}

// Put the ruler's pixels at (X, Y) in FLTK's units, at its size; before a copy is shown, that is
// where it is shown.
void RulerWindow::Place(int X, int Y) {
  if (!shown()) {
    resize(X, Y, Wide(), High());
    return;
  }
  const float s = Scale();
  Request(PixelPosition(X, s), PixelPosition(Y, s));
}

// Put the ruler's pixels at (px, py), at its size, all in device pixels. The window manager learns
// the new size as the ruler's only one before it is asked for it. FLTK's record of the window
// follows what the server reports, as it does for a window manager's moves.
void RulerWindow::Request(int px, int py) {
  const float s = Scale();
  const Rect want = {px, py, PixelSize(Wide(), s), PixelSize(High(), s)};
  const Rect now = placement.Where();
  if (want.w != now.w || want.h != now.h)
    size_range(Wide(), High(), Wide(), High());
  Send(placement.Ask(want, NextRequest(fl_display)));
}

// How long a request may go unanswered, or answered at another size, before it is sent again:
// longer than window managers take, short enough that what is put right is put right at once.
const double ANSWER_WAIT = 0.3;

// The rulers' slips of a relayout have come by now; a move of a border's width after this is the
// user's.
const double RELAYOUT_WAIT = 1.0;

void RulerWindow::Send(const std::optional<Rect> &r) {
  if (!r)
    return;
  XMoveResizeWindow(fl_display, fl_xid(this), r->x, r->y, std::max(r->w, 1), std::max(r->h, 1));
  Fl::remove_timeout(Unanswered, this);
  Fl::add_timeout(ANSWER_WAIT, Unanswered, this);
}

// A ruler closed (and the first one destroyed) since is no longer among the shown windows.
void RulerWindow::Unanswered(void *ruler) {
  for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w)) {
    RulerWindow *r = w == ruler ? dynamic_cast<RulerWindow *>(w) : nullptr;
    if (r)
      r->Send(r->placement.Unanswered());
  }
}

// Every configure event that reaches a ruler says where it was then, and is judged by the ruler's
// placement; one from before the ruler's last request is no answer to it.
int RulerWindow::NoteServer(void *event, void *) {
  const XEvent *e = static_cast<const XEvent *>(event);
  if (e->type != ConfigureNotify && e->type != MapNotify && e->type != UnmapNotify &&
      e->type != ReparentNotify && e->type != PropertyNotify && e->type != EnterNotify &&
      e->type != LeaveNotify)
    return 0;
  RulerWindow *r = dynamic_cast<RulerWindow *>(fl_find(e->xany.window));
  if (!r)
    return 0;
  if (e->type == EnterNotify || e->type == LeaveNotify) {
    // A ruler that lags behind a fast drag crosses the pointer, and FLTK drops the drag's last
    // motion when a crossing comes with it: the ruler would stop short of the pointer until the
    // button is let go. A crossing says where the pointer is too.
    r->FollowPointer(e->xcrossing.x_root, e->xcrossing.y_root);
  } else if (e->type == MapNotify) {
    r->placement.Mapped();
    if (!r->arrived) // not again when a window manager maps it anew (restarting, say)
      r->Arrived();
  } else if (e->type == PropertyNotify) {
    if (e->xproperty.atom == XInternAtom(fl_display, "_NET_WM_STATE", False))
      LetGoOfStates(fl_xid(r));
  } else if (e->type == UnmapNotify) { // hidden (minimized, say): the button is no longer its
    r->Dropped();
  } else if (e->type == ReparentNotify) {
    r->framed = e->xreparent.parent != RootWindow(fl_display, fl_screen);
  } else if (!r->placement.Stale(e->xany.serial)) {
    // the server names the corner of the border, a window manager the window's
    const XConfigureEvent &c = e->xconfigure;
    const int b = c.send_event ? 0 : c.border_width;
    const Report report = {{c.x + b, c.y + b, c.width, c.height},
                           c.border_width,
                           c.serial,
                           c.send_event != 0,
                           r->framed};
    r->Send(r->placement.Seen(report, NextRequest(fl_display)));
  }
  return 0;
}

// A ruler shown for the first time is presented to the window manager and takes the keyboard.
void RulerWindow::Arrived() {
  arrived = true;
  Relayout();
  const bool managed = Managed();
  Present(fl_xid(this), managed);
  TakeKeyboard(fl_xid(this), made_at, managed);
}

// bspwm lays its windows out again when one appears or goes, and may slip each by its border's
// width.
void RulerWindow::Relayout() {
  for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
    if (RulerWindow *r = dynamic_cast<RulerWindow *>(w))
      r->placement.Relayout(true);
  Fl::remove_timeout(LaidOut);
  Fl::add_timeout(RELAYOUT_WAIT, LaidOut);
}

void RulerWindow::LaidOut(void *) {
  for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
    if (RulerWindow *r = dynamic_cast<RulerWindow *>(w))
      r->placement.Relayout(false);
}
