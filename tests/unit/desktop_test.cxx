// The desktop model kept current by replayed X events: docks at any depth, frames, reservations
// that change, windows that go, a screen that grows.
// See LICENSE file for copyright and license details.
#include <gtest/gtest.h>

#include "Desktop.h"

#include <ostream>

std::ostream &operator<<(std::ostream &os, const Rect &r);

namespace {

const WindowId ROOT = 1;

// What the X server holds, and its answers to the model's reads, as pixtape's reader gives them.
struct Server {
  struct Win {
    WindowId parent;
    bool mapped;
    std::vector<long> strut;
  };
  std::map<WindowId, Win> windows;
  unsigned long serial = 100; // of the next request
  Published published;

  void Serve(Desktop &d, Desktop::Reads reads) {
    for (int rounds = 0; !reads.Empty(); rounds++) {
      ASSERT_LT(rounds, 20) << "the model keeps asking";
      Desktop::Reads next;
      auto read = [&](WindowId w, bool inside) {
        auto it = windows.find(w);
        if (it == windows.end())
          return next.Add(d.Lost(w));
        std::vector<WindowId> children;
        for (const auto &[id, c] : windows)
          if (inside && c.parent == w)
            children.push_back(id);
        next.Add(d.Found(w, it->second.parent, children, !it->second.strut.empty(), serial++));
      };
      for (WindowId w : reads.trees)
        read(w, true);
      for (WindowId w : reads.windows)
        read(w, false);
      for (WindowId w : reads.struts)
        next.Add(d.StrutRead(w, windows.count(w) ? windows[w].strut : std::vector<long>{}));
      for (WindowId w : reads.map_states)
        next.Add(windows.count(w) ? d.MapStateRead(w, windows[w].mapped, serial++) : d.Lost(w));
      if (reads.published)
        d.PublishedRead(published);
      reads = next;
    }
  }
  // A desktop model started on this server's windows.
  Desktop Start(int width, int height) {
    Desktop d(ROOT, width, height);
    std::vector<WindowId> top;
    for (const auto &[id, w] : windows)
      if (w.parent == ROOT)
        top.push_back(id);
    Serve(d, d.Start());
    Serve(d, d.Existing(top));
    return d;
  }
};

// A dock 30 px high along the top of a 1280x800 screen, as _NET_WM_STRUT_PARTIAL gives it.
const std::vector<long> TOP_30 = {0, 0, 30, 0, 0, 0, 0, 0, 0, 1279, 0, 0};
const Rect SCREEN = {0, 0, 1280, 800};

Rect WorkArea(const Desktop &d, const Rect &monitor = SCREEN) {
  return d.WorkArea({monitor}, 0);
}

// kwin maps a dock in a frame inside a wrapper, three levels below the root. The model hears of the
// frame from the root, and of the dock, which it watches since the dock was made, wherever it
// goes; the wrapper it reads when the dock moves in.
TEST(Desktop, ADockThreeLevelsDownInItsFrameReservesItsEdge) {
  Server x;
  x.windows[10] = {ROOT, false, TOP_30}; // the dock, made before pixtape started
  x.windows[11] = {ROOT, true, {}};      // another program's window
  Desktop d = x.Start(1280, 800);
  EXPECT_EQ(WorkArea(d), SCREEN) << "an unmapped dock reserves nothing";

  x.windows[20] = {ROOT, false, {}};
  x.Serve(d, d.Created(20, ROOT));
  x.windows[21] = {20, true, {}}; // made in the frame: the model is not told
  x.windows[10].parent = 21;
  x.Serve(d, d.Reparented(10, 21, x.serial++));
  x.windows[10].mapped = true;
  x.Serve(d, d.Mapped(10, true, x.serial++));
  EXPECT_EQ(WorkArea(d), SCREEN) << "its frame is not mapped yet";
  x.windows[20].mapped = true;
  x.Serve(d, d.Mapped(20, true, x.serial++));
  EXPECT_EQ(WorkArea(d), (Rect{0, 30, 1280, 770}));
  EXPECT_TRUE(d.Watches(21));

  // an unmap from before the last read of the dock is no news
  x.Serve(d, d.Mapped(10, false, 50));
  EXPECT_EQ(WorkArea(d), (Rect{0, 30, 1280, 770}));

  x.windows[20].mapped = false; // minimized, or on another desktop
  x.Serve(d, d.Mapped(20, false, x.serial++));
  EXPECT_EQ(WorkArea(d), SCREEN);
  x.windows[20].mapped = true;
  x.Serve(d, d.Mapped(20, true, x.serial++));
  EXPECT_EQ(WorkArea(d), (Rect{0, 30, 1280, 770}));

  // the frame destroyed with what lies in it: nothing of the dock is kept
  for (WindowId w : {10, 21, 20}) {
    x.windows.erase(w);
    x.Serve(d, d.Destroyed(w));
  }
  EXPECT_EQ(WorkArea(d), SCREEN);
  EXPECT_EQ(d.Watched(), 1u);
}

// A reservation that changes is read again, and one taken away reserves nothing; what other
// programs make inside their windows, window managers' frames among them, costs nothing.
TEST(Desktop, AReservationIsReadAgainWhenItChanges) {
  Server x;
  x.windows[10] = {ROOT, true, TOP_30};
  Desktop d = x.Start(1280, 800);
  EXPECT_EQ(WorkArea(d), (Rect{0, 30, 1280, 770}));
  x.windows[10].strut = {48, 0, 0, 0, 0, 799, 0, 0, 0, 0, 0, 0}; // now a dock on the left
  x.Serve(d, d.StrutChanged(10));
  EXPECT_EQ(WorkArea(d), (Rect{48, 0, 1232, 800}));
  x.windows[10].strut.clear();
  x.Serve(d, d.StrutChanged(10));
  EXPECT_EQ(WorkArea(d), SCREEN);

  // a window made inside another (a window manager's frame, a program's own) is not read, and a
  // window made at the root is read without what its program makes inside it
  x.windows[30] = {ROOT, true, {}};
  x.windows[31] = {30, true, {}};
  x.Serve(d, d.Created(30, ROOT));
  x.Serve(d, d.Created(31, 30));
  EXPECT_TRUE(d.Watches(30));
  EXPECT_FALSE(d.Watches(31));
  EXPECT_EQ(d.Watched(), 2u);
}

// A window manager that starts, or restarts, frames the windows already there, and one that
// quits hands them back to the root.
TEST(Desktop, AFramedDockHandedBackToTheRootStillReserves) {
  Server x;
  x.windows[20] = {ROOT, true, {}};
  x.windows[10] = {20, true, TOP_30};
  Desktop d = x.Start(1280, 800);
  EXPECT_EQ(WorkArea(d), (Rect{0, 30, 1280, 770}));
  x.windows[10].parent = ROOT;
  x.Serve(d, d.Reparented(10, ROOT, x.serial++));
  x.windows.erase(20);
  x.Serve(d, d.Destroyed(20));
  EXPECT_EQ(WorkArea(d), (Rect{0, 30, 1280, 770}));
}

// awesome's bar reserves the whole top edge (_NET_WM_STRUT): when the screen grows to take a
// second monitor, the edge grows with it, and the new monitor's top is reserved too.
TEST(Desktop, AWholeEdgeGrowsWithTheScreen) {
  Server x;
  x.windows[10] = {ROOT, true, {0, 0, 30, 0}};
  Desktop d = x.Start(1280, 800);
  const Rect second = {1280, 0, 1280, 800};
  d.Resized(2560, 800);
  EXPECT_EQ(d.WorkArea({SCREEN, second}, 1), (Rect{1280, 30, 1280, 770}));
  EXPECT_EQ(d.WorkArea({SCREEN, second}, 0), (Rect{0, 30, 1280, 770}));
}

// What the desktop publishes wins over the reservations: a work area per monitor, else with one
// monitor the desktop's one; it is read again when the desktop says it changed.
TEST(Desktop, WhatTheDesktopPublishesWins) {
  Server x;
  x.windows[10] = {ROOT, true, TOP_30};
  x.published.whole = {{0, 40, 1280, 760}};
  Desktop d = x.Start(1280, 800);
  EXPECT_EQ(WorkArea(d), (Rect{0, 40, 1280, 760}));
  const Rect second = {1280, 0, 1024, 768};
  d.Resized(2304, 800);
  EXPECT_EQ(d.WorkArea({SCREEN, second}, 0), (Rect{0, 30, 1280, 770}))
      << "with two monitors the desktop's one area spans both: the struts say";
  x.published.per_monitor = {{0, 50, 1280, 750}, {1280, 0, 1024, 768}};
  x.Serve(d, d.PublishedChanged());
  EXPECT_EQ(d.WorkArea({SCREEN, second}, 0), (Rect{0, 50, 1280, 750}));
}

// A server with two X screens and no Xinerama: the toolkit lists each X screen as a monitor at
// (0, 0), and only the one pixtape runs on is its own.
TEST(Desktop, OnlyTheMonitorsOfTheScreenPixtapeRunsOnAreItsOwn) {
  EXPECT_EQ(OwnMonitors(2, 2, 1), (std::vector<int>{1}));
  EXPECT_EQ(OwnMonitors(2, 2, 0), (std::vector<int>{0}));
  EXPECT_EQ(OwnMonitors(3, 1, 0), (std::vector<int>{0, 1, 2})); // Xinerama's or RandR's monitors
  EXPECT_TRUE(OwnMonitors(16, 20, 17).empty());                 // past the toolkit's count
}

} // namespace
