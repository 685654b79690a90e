// Where a ruler is: window managers' sequences of reports, replayed without an X server.
// See LICENSE file for copyright and license details.
#include <gtest/gtest.h>

#include "Placement.h"

#include <ostream>

std::ostream &operator<<(std::ostream &os, const Rect &r) {
  return os << r.w << "x" << r.h << "+" << r.x << "+" << r.y;
}

namespace {

const std::optional<Rect> NOTHING;
const Rect WIDE = {0, 300, 1280, 53}; // a copy made with the pointer at (640, 300)

// How the rulers have found a bordering window manager to take a position.
ManagerWay way;

// A copy shown against the left edge, and asked for there once shown, as request 3; the way to ask
// for a position under a border starts as the first ruler's, unless told.
Placement Copy(ManagerWay *learnt = nullptr) {
  if (!learnt)
    way = ManagerWay();
  Placement p(WIDE, learnt ? *learnt : way, false);
  EXPECT_EQ(p.Ask(WIDE, 3), WIDE);
  return p;
}

// A report of the ruler's pixels at (x, y), numbered serial.
Report At(int x, int y, int border, unsigned long serial, int w = 1280, int h = 53) {
  return {{x, y, w, h}, border, serial, false};
}

// The same, from the window manager (a synthetic event).
Report FromManager(Report r) {
  r.managers = true;
  return r;
}

TEST(Placement, AWindowManagersMoveIsKeptOnceTheRulerHasLandedAndNotBefore) {
  Placement p = Copy();
  EXPECT_EQ(p.Seen(At(640, 300, 0, 3), 4), NOTHING); // placed by the manager's policy first
  EXPECT_EQ(p.Where(), (Rect{640, 300, 1280, 53}));
  EXPECT_EQ(p.Seen(At(0, 300, 0, 3), 4), NOTHING);
  EXPECT_EQ(p.Seen(At(0, 300, 0, 3, 640, 53), 4), NOTHING); // a late word of an earlier size
  EXPECT_EQ(p.Seen(At(30, 400, 0, 3), 4), NOTHING);         // an Alt+drag
  EXPECT_EQ(p.Where(), (Rect{30, 400, 1280, 53}));
  EXPECT_EQ(p.Ask({30, 400, 1152, 53}, 4), (Rect{30, 400, 1152, 53})); // '-' keeps it there
}

// metacity keeps a window on the screen: a copy asked for at y 790 of 800 is shown at 747, a drag
// past the top edge stops at 0, and xfwm4 pushes a ruler back onto a shorter monitor. The place
// shown is where the ruler is, from the first answer on, and not asked for again.
TEST(Placement, WhereAManagerKeepsARulerIsWhereItIs) {
  const Rect low = {0, 790, 1280, 53}, kept = {0, 747, 1280, 53};
  Placement p(low, way, false);
  EXPECT_EQ(p.Ask(low, 3), low);
  EXPECT_EQ(p.Seen(At(0, 747, 0, 3), 4), NOTHING);
  EXPECT_EQ(p.Where(), kept);
  EXPECT_EQ(p.Unanswered(), NOTHING);
  EXPECT_EQ(p.Seen(At(0, 647, 0, 3), 4), NOTHING); // an Alt+drag, kept
  EXPECT_EQ(p.Ask({0, 647, 1152, 53}, 4), (Rect{0, 647, 1152, 53}));
  EXPECT_EQ(p.Ask({0, -25, 1152, 53}, 5), (Rect{0, -25, 1152, 53}));
  EXPECT_EQ(p.Seen(At(0, 0, 0, 5, 1152, 53), 6), NOTHING);
  EXPECT_EQ(p.Where(), (Rect{0, 0, 1152, 53}));
  EXPECT_EQ(p.Unanswered(), NOTHING); // the button held still there, then let go
  EXPECT_EQ(p.Ask({0, -25, 1152, 53}, 6), NOTHING);
  EXPECT_EQ(p.Where(), (Rect{0, 0, 1152, 53}));
  EXPECT_EQ(p.Ask({1300, 760, 1152, 53}, 6), (Rect{1300, 760, 1152, 53}));
  EXPECT_EQ(p.Seen(At(1300, 705, 0, 6, 1152, 53), 7), NOTHING);
  EXPECT_EQ(p.Where(), (Rect{1300, 705, 1152, 53}));
}

// kwin shows a ruler put into full screen at the monitor's size: no move of the ruler's, landed or
// not.
TEST(Placement, AFullScreenRulerIsWhereItWas) {
  Placement p = Copy();
  EXPECT_EQ(p.Seen(At(0, 300, 0, 3), 4), NOTHING);
  EXPECT_EQ(p.Seen(At(0, 0, 0, 3, 1280, 800), 4), NOTHING);
  EXPECT_EQ(p.Where(), WIDE);
  const Rect shorter = {0, 300, 1152, 53}; // and put in full screen before it answers a request
  EXPECT_EQ(p.Ask(shorter, 4), shorter);
  EXPECT_EQ(p.Seen(At(0, 0, 0, 4, 1280, 800), 5), NOTHING);
  EXPECT_EQ(p.Unanswered(), shorter);
  EXPECT_EQ(p.Where(), shorter);
}

// openbox holds a ruler in a frame: the server's reports name its place in the frame, openbox's
// its place on the screen. Around dwm's border, dwm's own reports name another corner.
TEST(Placement, OnlyReportsThatSayWhereTheRulerIsMoveIt) {
  Placement p = Copy();
  p.Reparented(true);
  EXPECT_EQ(p.Seen(FromManager(At(0, 300, 0, 3)), 4), NOTHING);
  EXPECT_EQ(p.Seen(FromManager(At(30, 400, 0, 3)), 4), NOTHING); // an Alt+drag
  EXPECT_EQ(p.Seen(At(0, 0, 0, 3), 4), NOTHING);                 // its place in the frame
  EXPECT_EQ(p.Where(), (Rect{30, 400, 1280, 53}));
  Placement q = Copy();
  EXPECT_EQ(q.Seen(At(1, 301, 1, 3), 4), (Rect{-1, 299, 1280, 53}));
  EXPECT_EQ(q.Seen(At(0, 300, 1, 4), 5), NOTHING);
  EXPECT_EQ(q.Seen(FromManager(At(-1, 299, 1, 4)), 5), NOTHING);
  EXPECT_EQ(q.Where(), WIDE);
}

// A quick drag there and back: the server's reports of the earlier steps, read after the last
// request, are no window manager's move.
TEST(Placement, AReportFromBeforeTheLastRequestChangesNothing) {
  Placement p = Copy();
  p.Ask({40, 320, 1280, 53}, 4);
  p.Ask(WIDE, 5);
  EXPECT_EQ(p.Seen(At(0, 300, 0, 3), 6), NOTHING);
  EXPECT_EQ(p.Seen(At(40, 320, 0, 4), 6), NOTHING);
  EXPECT_EQ(p.Where(), WIDE);
  EXPECT_EQ(p.Seen(At(0, 300, 0, 5), 6), NOTHING);
  EXPECT_EQ(p.Where(), WIDE);
}

// labwc makes a window at least 60 px high until it has shown it and read its size hints; sway
// keeps a minimum of its own.
TEST(Placement, ASizeTheWindowManagerChangedIsAskedForAgainInAMomentThenTaken) {
  Placement p = Copy();
  EXPECT_EQ(p.Seen(At(0, 300, 0, 3, 1280, 60), 4), NOTHING);
  EXPECT_EQ(p.Unanswered(), WIDE);
  EXPECT_EQ(p.Seen(At(0, 300, 0, 3), 4), NOTHING);
  EXPECT_EQ(p.Unanswered(), NOTHING);
  const Rect shorter = {0, 300, 1152, 53};
  EXPECT_EQ(p.Ask(shorter, 4), shorter);
  for (int again = 0; again < 2; again++) {
    EXPECT_EQ(p.Seen(At(0, 300, 0, 4, 1152, 60), 5), NOTHING);
    EXPECT_EQ(p.Unanswered(), shorter);
  }
  EXPECT_EQ(p.Seen(At(0, 300, 0, 4, 1152, 60), 5), NOTHING);
  EXPECT_EQ(p.Unanswered(), NOTHING);
  EXPECT_EQ(p.Seen(At(30, 330, 0, 4, 1152, 60), 5), NOTHING); // landed: a move of sway's own
  EXPECT_EQ(p.Where(), (Rect{30, 330, 1152, 60}));
}

// dwm takes a position for its 1 px border's corner: a drag step of (+1, +1) asks for the
// geometry of the step before, which is sent all the same, and the late answer to that step is
// no sign that dwm takes positions another way.
TEST(Placement, AStepOfOnePixelDownRightUnderABorderIsAskedForAndLands) {
  way = ManagerWay();
  Placement p({0, 0, 1280, 53}, way, true);
  EXPECT_EQ(p.Seen(At(1, 1, 1, 1), 2), NOTHING); // dwm places the first ruler in its border
  p.Mapped();
  EXPECT_EQ(p.Where(), (Rect{1, 1, 1280, 53}));
  EXPECT_EQ(p.Ask({100, 100, 1280, 53}, 2), (Rect{99, 99, 1280, 53}));
  EXPECT_EQ(p.Seen(At(100, 100, 1, 2), 3), NOTHING);
  EXPECT_EQ(p.Ask({101, 101, 1280, 53}, 3), (Rect{100, 100, 1280, 53}));
  EXPECT_EQ(p.Seen(At(100, 100, 1, 3), 4), NOTHING);
  EXPECT_EQ(p.Seen(At(101, 101, 1, 3), 4), NOTHING);
  EXPECT_EQ(p.Where(), (Rect{101, 101, 1280, 53}));
  EXPECT_TRUE(way.outer_corner);
}

// A window manager started while rulers are up borders them, and one that ends takes its border
// away: the pixels stay where they were, however often it restarts. A request a window manager
// took as it quit is sent again.
TEST(Placement, ABorderThatComesOrGoesMovesNoRuler) {
  way = ManagerWay();
  Placement p({0, 0, 1280, 53}, way, true);
  p.Mapped();
  unsigned long serial = 1;
  for (int restart = 0; restart < 3; restart++) {
    EXPECT_EQ(p.Seen(At(1, 1, 1, serial), serial + 1), (Rect{-1, -1, 1280, 53}));
    serial++;
    EXPECT_EQ(p.Seen(At(0, 0, 1, serial), serial + 1), NOTHING);
    EXPECT_EQ(p.Seen(At(-1, -1, 0, serial), serial + 1), (Rect{0, 0, 1280, 53}));
    serial++;
    // dwm takes its border away while it still answers requests, and quits: nobody answers
    EXPECT_EQ(p.Unanswered(), (Rect{0, 0, 1280, 53}));
    EXPECT_EQ(p.Seen(At(0, 0, 0, serial), serial + 1), NOTHING);
    EXPECT_EQ(p.Unanswered(), NOTHING);
  }
  EXPECT_EQ(p.Where(), (Rect{0, 0, 1280, 53}));
}

// bspwm 0.9.12, 2 px border: it borders a copy after placing it, takes a position asked for as
// the pixels' corner, and as the border's for a moment when it lays its windows out again.
TEST(Placement, BspwmsBorderWayAndRelayoutSlip) {
  Placement p = Copy();
  p.Relayout(true); // the copy has just appeared
  EXPECT_EQ(p.Seen(At(0, 300, 0, 3), 4), NOTHING);
  EXPECT_EQ(p.Seen(At(2, 302, 2, 3), 4), (Rect{-2, 298, 1280, 53})); // the border arrives late
  EXPECT_EQ(p.Seen(At(-2, 298, 2, 4), 5), WIDE); // taken for the pixels' corner: ask that way
  EXPECT_FALSE(way.outer_corner);
  EXPECT_EQ(p.Seen(At(0, 300, 2, 5), 6), NOTHING);
  EXPECT_EQ(p.Seen(At(2, 302, 2, 5), 6), WIDE); // the relayout's slip, put back
  EXPECT_EQ(p.Seen(At(0, 300, 2, 6), 7), NOTHING);
  const Rect shorter = {0, 300, 1152, 53};
  EXPECT_EQ(p.Ask(shorter, 7), shorter);
  EXPECT_EQ(p.Seen(At(2, 302, 2, 7), 8), NOTHING); // a slip of the ruler as it was before
  EXPECT_EQ(p.Seen(At(0, 300, 2, 7, 1152, 53), 8), NOTHING);
  EXPECT_FALSE(way.outer_corner);
  EXPECT_EQ(p.Seen(At(2, 302, 2, 7, 1152, 53), 8), NOTHING);  // bspc node -v 2 2, long after
  EXPECT_EQ(p.Seen(At(50, 330, 2, 7, 1152, 53), 8), NOTHING); // a move of its own
  EXPECT_EQ(p.Where(), (Rect{50, 330, 1152, 53}));
  EXPECT_EQ(Copy(&way).Seen(At(2, 302, 2, 3), 4), WIDE); // asks the way learnt
}

// FLTK 1.4 at 1.25: a 67-unit ruler is 83 px wide, and reported so; another program's move is
// kept when the ruler is shortened.
TEST(Placement, AtAFractionalScaleTheSizeAskedForIsTheSizeReported) {
  const float s = 1.25f;
  EXPECT_EQ(PixelSize(67, s), 83);
  EXPECT_EQ(UnitPosition(PixelPosition(301, s), s), 301);
  Placement p({0, 0, 1600, 66}, way, true);
  p.Mapped();
  const Rect up = {PixelPosition(301, s), 0, PixelSize(67, s), PixelSize(640, s)};
  EXPECT_EQ(p.Ask(up, 2), up);
  EXPECT_EQ(p.Seen(At(up.x, up.y, 0, 2, up.w, up.h), 3), NOTHING);
  EXPECT_EQ(p.Seen(At(500, 100, 0, 2, 83, 800), 3), NOTHING); // xdotool windowmove
  EXPECT_EQ(p.Ask({500, 100, 83, PixelSize(576, s)}, 3), (Rect{500, 100, 83, 720}));
}

} // namespace
