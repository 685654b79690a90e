// Placement: where a ruler is. What the program last asked the X server for, and each report of
// where the server shows the ruler's pixels, judged against it.
// See LICENSE file for copyright and license details.
#ifndef PIXTAPE_PLACEMENT_H
#define PIXTAPE_PLACEMENT_H

#include "Pixels.h"

#include <optional>

// A configure event: where the server shows a ruler, in device pixels, at the time it was sent.
struct Report {
  Rect at;              // the ruler's own pixels, in root coordinates, inside any border
  int border;           // the width of the X border around them
  unsigned long serial; // the number of our last request the server had read when it reported
  // A window manager's own report (a synthetic event) names where a window in its frame is, but
  // around a bordered window managers differ on which corner it names, and it may name its
  // frame's border; the server's own names a framed window's place in the frame.
  bool managers;
};

// How a window manager that puts an X border around a window takes a position asked for: as the
// border's outer corner (dwm, bspwm before 0.9.11) or as the corner of the pixels inside it. The
// rulers learn it, and share it, so that a copy needs not find it again.
struct ManagerWay {
  bool outer_corner = true;
};

// Every request here is the geometry to send with XMoveResizeWindow, as the request numbered
// serial; an empty one means there is nothing to send.
class Placement {
public:
  // A window shown at `shown`. placing: the window manager places it as it likes until it is
  // mapped (the first ruler); else the program asks for it there (a copy). way: how to ask for a
  // position while the window has a border, as the rulers have learnt it.
  Placement(Rect shown, ManagerWay &way, bool placing);

  // The program puts the ruler's pixels at `want`.
  std::optional<Rect> Ask(Rect want, unsigned long serial);
  // The server reports the ruler; asks again where a window manager did not do what was asked.
  std::optional<Rect> Seen(const Report &r, unsigned long serial);
  // The window manager has mapped the ruler: from now on its moves are kept as moves.
  void Mapped() { placing_ = false; }
  // A window manager has put the ruler into a frame of its own (framed), or back at the root.
  void Reparented(bool framed) { framed_ = framed; }
  // The last request has had no answer for a while, or one at another size: asked for again, at
  // most twice. A window manager that ended meanwhile may have taken it (dwm takes its border
  // away as it quits); labwc gives a window at least 60 px of height until it has shown it and
  // read its size hints. An answer at another place, or the last answer after that, is the
  // manager's word: a place it keeps the ruler in (on the screen, on a monitor), a size it keeps
  // to (sway's minimum).
  std::optional<Rect> Unanswered();
  // A window has just appeared or gone, or not (false): bspwm lays its windows out again then,
  // and may slip the ruler by its border's width for a moment.
  void Relayout(bool expected) { relayout_ = expected; }

  // Where the ruler's pixels are: where the server shows them, or where they were last asked to
  // be while that request has had no answer.
  Rect Where() const { return answered_ ? shown_ : intent_; }
  // How the rulers have found the window manager to take a position.
  ManagerWay &Way() const { return *way_; }
  // Whether a report numbered serial is from before the last request, and so no answer to it.
  bool Stale(unsigned long serial) const { return serial < serial_; }

private:
  std::optional<Rect> Again(int from_x, int from_y, unsigned long serial);
  Rect Request() const;

  Rect intent_;          // what the program asked for, or where the window manager keeps it
  Rect shown_;           // the last place the server showed the ruler at, since the last request
  unsigned long serial_; // of the last request: a report from before it says nothing about it
  bool answered_;        // since then, the server has shown the ruler: shown_ says where
  bool landed_;          // the window manager has answered the last request for good
  int from_x_, from_y_;  // where the ruler was when last asked: a report of it is no answer yet
  int border_;           // the X border around the ruler, in device pixels
  ManagerWay *way_;
  bool framed_;   // in a window manager's frame: the server's reports name its place in the frame
  bool placing_;  // the window manager decides where the first ruler appears
  bool relayout_; // a window has just appeared or gone
  int tries_;     // how often the last request may still be sent again
  // The request the window manager last answered for good with another place or size, while the
  // ruler has not moved since: asked for again (the release that ends a drag held still at an
  // edge), it would only go unanswered.
  std::optional<Rect> refused_;
};

#endif
