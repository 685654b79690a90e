// Placement: where a ruler is, judged from what the program asked for and what the server shows.
// See LICENSE file for copyright and license details.
#include "Placement.h"

Placement::Placement(Rect shown, bool *outer_corner, bool placing)
  : intent_(shown)
  , serial_(0)
  , landed_(placing)
  , from_x_(shown.x)
  , from_y_(shown.y)
  , border_(0)
  , outer_corner_(outer_corner)
  , placing_(placing)
  , tries_(0) {}

std::optional<Rect> Placement::Ask(Rect want, unsigned long serial) {
  placing_ = false;
  if (landed_ && want == intent_)
    return {};
  const int from_x = intent_.x, from_y = intent_.y;
  intent_ = want;
  return Again(from_x, from_y, serial);
}

std::optional<Rect> Placement::Again(int from_x, int from_y, unsigned long serial) {
  serial_ = serial;
  landed_ = false;
  from_x_ = from_x;
  from_y_ = from_y;
  tries_ = 2;
  return Request();
}

Rect Placement::Request() const {
  const int shift = *outer_corner_ ? border_ : 0;
  return {intent_.x - shift, intent_.y - shift, intent_.w, intent_.h};
}

std::optional<Rect> Placement::Unanswered() {
  if (landed_ || tries_ == 0)
    return {};
  tries_--;
  return Request();
}

// A report that answers the last request shows the ruler where it was asked for, or on the way
// there (a window manager places a new window by its policy first; it answers a drag's
// earlier step after the next one was asked for), or with a size that labwc gives a window before
// it has read its size hints, which is asked for again in a moment (Unanswered). Once the ruler has
// been where it was asked for, a report elsewhere is the window manager's own move (an Alt+drag, a
// keyboard move), which the ruler keeps, but for a slip of a border's width down and right or up
// and left: bspwm 0.9.12 takes the position for the border's corner for a moment while it lays its
// windows out again.
std::optional<Rect> Placement::Seen(const Report &r, unsigned long serial) {
  if (Stale(r.serial))
    return {};
  const bool new_border = !r.managers && r.border != border_;
  if (new_border)
    border_ = r.border;
  const bool located = r.managers ? border_ == 0 : !r.framed;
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
  const bool border_off = border_ > 0 && dx == dy && (dx == border_ || dx == -border_);
  if (dx == 0 && dy == 0) {
    if ((r.at.w == intent_.w && r.at.h == intent_.h) || tries_ == 0)
      landed_ = true;
  } else if (landed_) {
    if (border_off)
      return Again(r.at.x, r.at.y, serial);
    intent_.x = r.at.x;
    intent_.y = r.at.y;
  } else if (border_off && dx == (*outer_corner_ ? -border_ : border_) && r.at.w == intent_.w &&
             r.at.h == intent_.h && (r.at.x != from_x_ || r.at.y != from_y_)) {
    // the manager took the position for the other corner: ask its way from now on. Not a report
    // of where the ruler was before (a drag's step before), nor at another size (bspwm's slip
    // of the ruler as it was before the request)
    *outer_corner_ = !*outer_corner_;
    return Again(r.at.x, r.at.y, serial);
  }
  return {};
}
