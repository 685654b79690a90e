// Which monitor a point is on, and what the desktop's panels leave of each.
// See LICENSE file for copyright and license details.
#include <gtest/gtest.h>

#include "Monitors.h"

#include <ostream>

std::ostream &operator<<(std::ostream &os, const Rect &r);

namespace {

TEST(Monitors, APointBetweenMonitorsIsOnTheNearest) {
  // a gap above the second monitor, right of the first
  const std::vector<Rect> monitors = {{0, 0, 1280, 800}, {1280, 100, 1024, 768}};
  struct {
    int x, y;
    size_t monitor;
  } cases[] = {{640, 400, 0}, {1279, 799, 0}, {1280, 100, 1}, {1300, 50, 0},
               {1300, 95, 1}, {2000, 10, 1},  {100, 900, 0},  {-50, -50, 0}};
  for (auto c : cases)
    EXPECT_EQ(NearestMonitor(monitors, c.x, c.y), c.monitor) << c.x << "," << c.y;
}

// Struts count from the edges of the whole screen, 3200 by 1080 here: a 1920x1080 main monitor
// and a 1280x1024 one to its right.
TEST(Monitors, APanelTakesRoomOnItsOwnMonitorOnly) {
  const Rect main = {0, 0, 1920, 1080}, second = {1920, 0, 1280, 1024};
  const Strut top = {0, 0, 30, 0, 0, 0, 0, 0, 0, 1919, 0, 0};       // over the main one
  const Strut dock = {1968, 0, 0, 0, 0, 1023, 0, 0, 0, 0, 0, 0};    // left of the second
  const Strut bottom = {0, 0, 0, 96, 0, 0, 0, 0, 0, 0, 1920, 3199}; // 40 px, second one
  const Strut whole = {0, 48, 0, 0, 0, 0, 0, 1079, 0, 0, 0, 0};     // _NET_WM_STRUT's kind
  EXPECT_EQ(FreeArea(main, 3200, 1080, {top}), (Rect{0, 30, 1920, 1050}));
  EXPECT_EQ(FreeArea(second, 3200, 1080, {top}), second);
  EXPECT_EQ(FreeArea(second, 3200, 1080, {dock}), (Rect{1968, 0, 1232, 1024}));
  EXPECT_EQ(FreeArea(main, 3200, 1080, {dock}), main); // it would take all of this one
  EXPECT_EQ(FreeArea(second, 3200, 1080, {bottom}), (Rect{1920, 0, 1280, 984}));
  EXPECT_EQ(FreeArea(main, 3200, 1080, {bottom}), main);
  EXPECT_EQ(FreeArea(second, 3200, 1080, {top, dock, bottom, whole}), (Rect{1968, 0, 1184, 984}));
}

// awesome's bar reserves 21 px along the top "from 0 to 0", which window managers read as the
// whole edge.
TEST(Monitors, AStrutIsReadAsWindowManagersReadIt) {
  const Strut bar = {0, 0, 21, 0, 0, 0, 0, 0, 0, 3199, 0, 0};
  const Strut whole = {0, 48, 0, 0, 0, 1079, 0, 1079, 0, 3199, 0, 3199};
  EXPECT_EQ(FreeArea({1920, 0, 1280, 1024}, 3200, 1080,
                     {*StrutOf({0, 0, 21, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 3200, 1080)}),
            (Rect{1920, 21, 1280, 1003}));
  EXPECT_EQ(StrutOf({0, 0, 21, 0, 0, 0, 0, 0, 0, 3199, 0, 0}, 3200, 1080)->top_x1, bar.top_x1);
  EXPECT_EQ(StrutOf({0, 48, 0, 0}, 3200, 1080)->right_y1, whole.right_y1);
  EXPECT_FALSE(StrutOf({0, 48}, 3200, 1080));
}

TEST(Monitors, TheDesktopsWorkAreaThatOverlapsAMonitorMostIsItsOwn) {
  const Rect second = {1920, 0, 1280, 1024};
  EXPECT_EQ(LargestOverlap(second, {{0, 30, 1920, 1050}, {1920, 0, 1280, 1024}}), second);
  EXPECT_EQ(LargestOverlap(second, {{0, 30, 3200, 1050}}), (Rect{1920, 30, 1280, 994}));
  EXPECT_EQ(LargestOverlap(second, {{0, 0, 1920, 1080}}), second); // none of it: the monitor
}

} // namespace
