// Mover: a ruler's requests to the X server for its place and size, and the server's reports of
// where it is, judged by its Placement.
// See LICENSE file for copyright and license details.
#include "Mover.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <algorithm>
#include <vector>

// How long a request may go unanswered, or answered at another size, before it is sent again:
// longer than window managers take, short enough that what is put right is put right at once.
const double ANSWER_WAIT = 0.3;

// The rulers' slips of a relayout have come by now; a move of a border's width after this is the
// user's.
const double RELAYOUT_WAIT = 1.0;

// Every mover alive: a timeout names its mover, which may have gone since.
static std::vector<Mover *> G_movers;

Mover::Mover(Fl_Window &window, ManagerWay &way)
  : window_(window)
  , placement_({0, 0, 0, 0}, way, true) {
  G_movers.push_back(this);
}

Mover::~Mover() {
  Fl::remove_timeout(Unanswered, this);
  G_movers.erase(std::find(G_movers.begin(), G_movers.end(), this));
}

void Mover::Shown(const Rect &at, bool placing) {
  placement_ = Placement(at, placement_.Way(), placing);
}

// The window manager learns the new size as the ruler's only one before it is asked for it.
// FLTK's record of the window follows what the server reports, as it does for a window manager's
// moves.
void Mover::Move(const Rect &want, float scale) {
  const Rect now = placement_.Where();
  if (want.w != now.w || want.h != now.h) {
    const int w = UnitsAcross(want.w, scale), h = UnitsAcross(want.h, scale);
    window_.size_range(w, h, w, h);
  }
  Send(placement_.Ask(want, NextRequest(fl_display)));
}

void Mover::Send(const std::optional<Rect> &r) {
  if (!r)
    return;
  XMoveResizeWindow(fl_display, fl_xid(&window_), r->x, r->y, std::max(r->w, 1), std::max(r->h, 1));
  Fl::remove_timeout(Unanswered, this);
  Fl::add_timeout(ANSWER_WAIT, Unanswered, this);
}

void Mover::Unanswered(void *mover) {
  if (std::find(G_movers.begin(), G_movers.end(), mover) == G_movers.end())
    return;
  Mover *m = static_cast<Mover *>(mover);
  if (m->window_.shown())
    m->Send(m->placement_.Unanswered());
}

// Every configure report says where the window was then; one from before its last request is no
// answer to it.
void Mover::Configured(const Report &report) {
  if (!placement_.Stale(report.serial))
    Send(placement_.Seen(report, NextRequest(fl_display)));
}

void Mover::Relayout() {
  for (Mover *m : G_movers)
    m->placement_.Relayout(true);
  Fl::remove_timeout(LaidOut);
  Fl::add_timeout(RELAYOUT_WAIT, LaidOut);
}

void Mover::LaidOut(void *) {
  for (Mover *m : G_movers)
    m->placement_.Relayout(false);
}
