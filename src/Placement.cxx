// Placement: where a ruler is, judged from what the program asked for and what the server shows.
// See LICENSE file for copyright and license details.
#include "Placement.h"

Placement::Placement(Rect shown, ManagerWay &way, bool placing)
  : intent_(shown)
  , shown_(shown)
  , serial_(0)
  , answered_(false)
  , landed_(placing)
  , from_x_(shown.x)
  , from_y_(shown.y)
  , border_(0)
  , way_(&way)
  , framed_(false)
  , placing_(placing)
  , relayout_(false)
  , tries_(0) {}

// A request still in hand (answered for good, or to be sent again) is not sent twice: the release
// that ends a drag asks for the place of its last step.
std::optional<Rect> Placement::Ask(Rect want, unsigned long serial) {
  placing_ = false;
  if ((want == intent_ && (landed_ || tries_ > 0)) || (refused_ && want == *refused_))
    return {};
  const Rect from = Where();
  intent_ = want;
  return Again(from.x, from.y, serial);
}

std::optional<Rect> Placement::Again(int from_x, int from_y, unsigned long serial) {
  serial_ = serial;
  answered_ = false;
  landed_ = false;
  from_x_ = from_x;
  from_y_ = from_y;
  tries_ = 2;
  refused_.reset();
  return Request();
}

Rect Placement::Request() const {
  const int shift = way_->outer_corner ? border_ : 0;
  return {intent_.x - shift, intent_.y - shift, intent_.w, intent_.h};
}

// A window manager that answers a request with another place has put the ruler where it keeps it
// (on the screen, on a monitor): its answer is its word, and asking again would only undo its
// moves since (an Alt+drag). A manager on its way to the place asked for (placing a new window by
// its policy first, as xfwm4 does) gets there long before; should it get there later, that is a
// move of its own, kept as any other.
std::optional<Rect> Placement::Unanswered() {
  if (landed_)
    return {};
  const bool elsewhere = answered_ && (shown_.x != intent_.x || shown_.y != intent_.y);
  if (tries_ > 0 && !elsewhere) {
    tries_--;
    return Request();
  }
  if (answered_) {
    refused_ = intent_;
    intent_ = shown_;
    landed_ = true;
  }
  return {};
}

// A report that answers the last request shows the ruler where it was asked for, or on the way
// there (a window manager places a new window by its policy first; it answers a drag's earlier
// step after the next one was asked for), or where the manager keeps it (on the screen, on a
// monitor), or with a size that labwc gives a window before it has read its size hints: either
// way the ruler is where it is shown, and in a moment the request is sent again or the answer
// taken (Unanswered).
// A report elsewhere at another size is no answer: a state of the manager's (full screen,
// maximized), which the ruler asks it to take away and which leaves the ruler where it was.
// Once the manager has answered for good, a report elsewhere is its own move (an Alt+drag, a
// keyboard move), which the ruler keeps, but for a slip of a border's width down and right or up
// and left right after a window appears or goes, as bspwm 0.9.12 lays its windows out again and
// takes the position for the border's corner for a moment.
std::optional<Rect> Placement::Seen(const Report &r, unsigned long serial) {
  if (Stale(r.serial))
    return {};
  const bool new_border = !r.managers && r.border != border_;
  if (new_border)
    border_ = r.border;
  const bool located = r.managers ? border_ == 0 : !framed_;
  if (placing_) {
    if (located) {
      intent_.x = r.at.x;
      intent_.y = r.at.y;
    }
    return {};
  }
  // A window manager started, restarted or given a new window puts a border around it, or takes
  // it away, and the pixels move by its width: no move of the user's.
  if (new_border)
    return Again(r.at.x, r.at.y, serial);
  if (!located)
    return {};
  const int dx = r.at.x - intent_.x, dy = r.at.y - intent_.y;
  const bool fits = r.at.w == intent_.w && r.at.h == intent_.h;
  const bool border_off = border_ > 0 && dx == dy && (dx == border_ || dx == -border_);
  // elsewhere and at another size: a state of the manager's, or the ruler as it was before the
  // request (bspwm's slip of it), not where the ruler is; at the place asked for, labwc's 60 px
  if (!fits && (landed_ || dx != 0 || dy != 0))
    return {};
  if (landed_) {
    if (border_off && relayout_) {
      relayout_ = false;
      return Again(r.at.x, r.at.y, serial);
    }
    if (dx != 0 || dy != 0)
      refused_.reset(); // moved since: asked for, the place is a move again
    intent_.x = r.at.x;
    intent_.y = r.at.y;
  } else if (dx == 0 && dy == 0 && (fits || tries_ == 0)) {
    landed_ = true;
    intent_ = r.at; // a size the manager keeps to, its moves of the ruler at it kept as moves
  } else if (border_off && dx == (way_->outer_corner ? -border_ : border_) &&
             (r.at.x != from_x_ || r.at.y != from_y_)) {
    // the manager took the position for the other corner: ask its way from now on. Not a report
    // of where the ruler was before (a drag's step before)
    way_->outer_corner = !way_->outer_corner;
    return Again(r.at.x, r.at.y, serial);
  }
  answered_ = true;
  shown_ = r.at;
  return {};
}
