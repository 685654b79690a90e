// Which ruler takes the keyboard from a ruler that closes.
// See LICENSE file for copyright and license details.
#include <gtest/gtest.h>

#include "WindowManager.h"

// Three rulers: the first, a copy lying below it, and a newer copy on the right.
TEST(Handover, TheRulerInViewUnderThePointerElseTheNewestInView) {
  const std::vector<Heir> rulers = {
      {{0, 0, 1280, 53}, 0, 1}, {{0, 400, 1152, 53}, 1, 2}, {{900, 0, 67, 800}, 2, 3}};
  std::vector<bool> in_view = {true, true, true};
  auto heir = [&](int px, int py) {
    return HeirOf(rulers, px, py, [&](size_t i) { return in_view[i]; });
  };
  EXPECT_EQ(heir(300, 20), 0);
  EXPECT_EQ(heir(300, 420), 1);
  EXPECT_EQ(heir(300, 600), 2);  // under none
  EXPECT_EQ(heir(1200, 420), 2); // past the copy's end, over nothing else
  in_view[0] = false;            // minimized where it lay, or on another desktop
  EXPECT_EQ(heir(300, 20), 2);
  in_view[2] = false;
  EXPECT_EQ(heir(300, 600), 1);
  in_view[1] = false;
  EXPECT_EQ(heir(300, 420), -1);
  EXPECT_EQ(HeirOf({}, 300, 420, [](size_t) { return true; }), -1);
}

// Where rulers overlap, the one the user sees there: the uppermost in the server's stacking order
// (an older ruler brought up from a taskbar), whatever order the rulers are listed in.
TEST(Handover, OfRulersOverlappingUnderThePointerTheUppermost) {
  const Heir oldest = {{0, 0, 1280, 53}, 0, 3}, newer = {{0, 20, 1152, 53}, 2, 1};
  const Heir middle = {{600, 0, 67, 800}, 1, 2};
  auto all = [](size_t) { return true; };
  EXPECT_EQ(HeirOf({oldest, middle, newer}, 300, 40, all), 0);
  EXPECT_EQ(HeirOf({newer, middle, oldest}, 300, 40, all), 2);
  EXPECT_EQ(HeirOf({newer, middle, oldest}, 620, 30, all), 2);
  EXPECT_EQ(HeirOf({newer, middle, oldest}, 620, 300, all), 1);
  EXPECT_EQ(HeirOf({newer, middle, oldest}, 300, 40, [](size_t i) { return i != 2; }), 0);
}
