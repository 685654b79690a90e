// What a ruler decides: its lengths, where it is laid, a run of clicks, the bindings, at every
// scale, in device pixels.
// See LICENSE file for copyright and license details.
#include <gtest/gtest.h>

#include "Ruler.h"

#include <FL/Enumerations.H>

std::ostream &operator<<(std::ostream &os, const Rect &r);

namespace {

const Rect SCREEN = {0, 0, 1920, 1080};

TEST(LengthSteps, GrowingAddsANinthTruncated) {
  int len = 150;
  for (int want : {166, 184, 204, 226, 251, 278}) {
    len = Ruler::Grown(len, 1920);
    EXPECT_EQ(len, want);
  }
}

TEST(LengthSteps, GrowingStopsAtTheScreenAndNeverShortens) {
  EXPECT_EQ(Ruler::Grown(1900, 1920), 1920);
  EXPECT_EQ(Ruler::Grown(1920, 1920), 1920);
  EXPECT_EQ(Ruler::Grown(1920, 1280), 1920); // made on a larger monitor
  EXPECT_EQ(Ruler::Grown(1728, 1920), 1920);
  EXPECT_EQ(Ruler::Grown(1727, 1920), 1918);
  EXPECT_EQ(Ruler::Grown(5, 1920), 6); // cut by a 5 px work area
}

TEST(LengthSteps, ShrinkingTakesATenthButNeverGoesBelow150NorLengthens) {
  struct {
    int from, to;
  } cases[] = {{184, 165}, {165, 150}, {166, 150},   {167, 150},  {168, 151},
               {150, 150}, {120, 120}, {1920, 1728}, {1280, 1152}};
  for (auto c : cases)
    EXPECT_EQ(Ruler::Shrunk(c.from, MIN_LEN), c.to) << c.from;
}

// Each orientation keeps its own length; laid against an edge, a ruler is cut to the work area
// there and stays so, and a length put where the caller says is kept.
TEST(Ruler, EachOrientationKeepsItsLengthAndAnEdgeCutsIt) {
  Ruler r(true, false, SCREEN, 1);
  r.Shorten();
  EXPECT_EQ(r.Laid(SCREEN, 500, 300), (Rect{0, 300, 1728, 53}));
  r.horizontal = false;
  EXPECT_EQ(r.Laid(SCREEN, 500, 300), (Rect{500, 0, 67, 1080}));
  const Rect small = {1920, 200, 1024, 768};
  EXPECT_EQ(r.Laid(small, 2000, 300), (Rect{2000, 200, 67, 768}));
  r.horizontal = true;
  EXPECT_EQ(r.Laid(small, 2000, 300), (Rect{1920, 300, 1024, 53}));
  r.Lengthen(SCREEN.w);
  EXPECT_EQ(r.Length(), 1137);
  r.horizontal = false;
  r.Lengthen(small.h);
  EXPECT_EQ(r.Length(), 768); // at the work area already
  EXPECT_EQ(r.Pointed(Command::Right, SCREEN, 10, 20), (Rect{0, 20, 1137, 53}));
  EXPECT_TRUE(r.horizontal && r.reversed);
  EXPECT_EQ(r.Pointed(Command::Up, SCREEN, 10, 20), (Rect{10, 0, 67, 768}));
  EXPECT_TRUE(!r.horizontal && !r.reversed);
}

TEST(Ruler, EachClickOfARunHasItsOwnAction) {
  struct {
    int clicks;
    bool turned, horizontal, reversed;
  } cases[] = {
      {0, false, true, false}, // a single press only anchors a drag
      {1, false, true, true},  // double click: reverse
      {2, true, false, false}, // triple click: turn, zero at the start
      {3, false, true, true},  // fourth: reverse
      {4, true, false, true},  // fifth: turn, zero at the far end
      {5, false, true, false}, // sixth and later: nothing
      {9, false, true, false},
  };
  for (auto c : cases) {
    Ruler r(true, false, SCREEN, 1);
    EXPECT_EQ(r.Clicked(c.clicks), c.turned) << c.clicks << " clicks";
    EXPECT_EQ(r.horizontal, c.horizontal) << c.clicks << " clicks";
    EXPECT_EQ(r.reversed, c.reversed) << c.clicks << " clicks";
  }
}

TEST(Ruler, BindingsAndTheirModifiers) {
  EXPECT_EQ(CommandOf('=', false), Command::Lengthen);
  EXPECT_EQ(CommandOf(FL_KP + '-', true), Command::Shorten);
  EXPECT_EQ(CommandOf('C', false), Command::Copy);
  EXPECT_EQ(CommandOf(FL_Button + FL_MIDDLE_MOUSE, false), Command::Copy);
  EXPECT_EQ(CommandOf(FL_Button + FL_LEFT_MOUSE, false), Command::Press);
  EXPECT_EQ(CommandOf(FL_Button + FL_RIGHT_MOUSE, false), Command::Unbound);
  EXPECT_EQ(CommandOf('w', false), Command::Unbound);
  EXPECT_EQ(CommandOf('x', true), Command::Close);
  EXPECT_EQ(CommandOf('q', true), Command::Quit);
  EXPECT_EQ(CommandOf(FL_Down, false), Command::Down);
}

// At a scale, a ruler lies on a work area's first pixel, however few units that is, and its
// lengths are sizes FLTK can give a window, never past the work area; FLTK makes the window of
// whole units no further left or up than that pixel, at the size asked for.
TEST(Ruler, AtEveryScaleOnTheWorkAreasFirstPixelAndInsideIt) {
  const Rect work = {448, 33, 1024, 735}; // below a 33 px dock, on a monitor at x 448
  for (float s : {1.0f, 1.25f, 1.5f, 1.75f, 2.0f}) {
    Ruler r(true, false, work, s);
    const Rect h = r.Laid(work, 700, 400);
    EXPECT_EQ(h.x, 448) << s;
    EXPECT_EQ(h.y, 400) << s;
    EXPECT_LE(h.w, 1024) << s;
    EXPECT_GT(h.w, 1024 - s) << s;
    EXPECT_EQ(h.h, PixelSize(HORIZ_THICKNESS, s)) << s;
    r.horizontal = false;
    const Rect v = r.Laid(work, 700, 400);
    EXPECT_EQ(v.y, 33) << s;
    EXPECT_LE(v.y + v.h, 768) << s;
    r.Shorten();
    for (int i = 0; i < 30; i++)
      r.Shorten();
    EXPECT_EQ(r.Length(), PixelSize(MIN_LEN, s)) << s;
    for (const Rect &at : {h, v}) {
      const Rect u = UnitsInside(at, s);
      EXPECT_GE(PixelPosition(u.x, s), at.x) << s;
      EXPECT_LT(PixelPosition(u.x, s), at.x + s) << s;
      EXPECT_GE(PixelPosition(u.y, s), at.y) << s;
      EXPECT_EQ(PixelSize(u.w, s), at.w) << s;
      EXPECT_EQ(PixelSize(u.h, s), at.h) << s;
    }
  }
  Ruler tiny(true, false, {0, 0, 7, 7}, 1.5f); // cut by a tiny work area, it still grows
  tiny.Lengthen(12);
  EXPECT_EQ(tiny.Length(), 9);
  tiny.Lengthen(12);
  EXPECT_EQ(tiny.Length(), 10);
  tiny.Lengthen(10);
  EXPECT_EQ(tiny.Length(), 10);
  EXPECT_EQ(UnitsInside({33, 33, 83, 66}, 1.25f), (Rect{27, 27, 67, 53}));
  EXPECT_EQ(FittedSize(1024, 1.5f), 1024); // 683 units
  EXPECT_EQ(FittedSize(1023, 1.5f), 1023);
  EXPECT_EQ(FittedSize(PixelSize(MIN_LEN, 1.25f), 1.25f), 187);
  EXPECT_EQ(UnitsAcross(1023, 1.5f), 682);
}

} // namespace
