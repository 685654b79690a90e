// At FLTK 1.4's scales, rulers lie on the exact pixels of the desktop: a work area's first pixel,
// a monitor's edge, a point grabbed under the pointer. Built against FLTK 1.4 only.
// See LICENSE file for copyright and license details.
#include <gtest/gtest.h> // before Xlib, whose macros clash with it

#include "XServer.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <cstring>

namespace {

struct Scaled {
  const char *name;
  const char *scale; // FLTK_SCALING_FACTOR, or null
  const char *dpi;   // the Xft.dpi resource, or null
  std::vector<Geometry> monitors;
};

void PrintTo(const Scaled &s, std::ostream *os) {
  *os << s.name;
}

const std::vector<Geometry> ONE = {{0, 0, 1280, 800}};
// a smaller monitor above a larger one, not at its left end
const std::vector<Geometry> ABOVE = {{448, 0, 1024, 768}, {0, 768, 1920, 1080}};

// pixtape under openbox at a scale, its first ruler shown; on one monitor, below a 33 px panel
// across the top and beside a 35 px dock on the left, laid out before pixtape starts.
class AtScale : public ::testing::TestWithParam<Scaled> {
protected:
  AtScale()
    : x(GetParam().monitors, "openbox") {}
  void SetUp() override {
    if (!x.skipped().empty())
      GTEST_SKIP() << x.skipped();
    if (GetParam().monitors.size() == 1) {
      ASSERT_TRUE(x.ShowPanel({0, 0, 1280, 33}, XServer::TOP));
      ASSERT_TRUE(x.ShowPanel({0, 33, 35, 767}, XServer::LEFT));
    }
    std::vector<std::string> env;
    if (GetParam().scale)
      env.push_back(std::string("FLTK_SCALING_FACTOR=") + GetParam().scale);
    if (GetParam().dpi) { // as `xrdb -merge` leaves it
      const std::string resources = std::string("Xft.dpi:\t") + GetParam().dpi + "\n";
      Display *dpy = x.display();
      XChangeProperty(dpy, DefaultRootWindow(dpy), XA_RESOURCE_MANAGER, XA_STRING, 8,
                      PropModeReplace, reinterpret_cast<const unsigned char *>(resources.c_str()),
                      static_cast<int>(resources.size()));
      XSync(dpy, False);
    }
    x.MoveTo(640, 600);
    run = std::make_unique<PixtapeRun>(&x, std::vector<std::string>{}, nullptr,
                                       std::vector<std::string>{}, env);
    ASSERT_EQ(run->launcher_status(), 0);
    first = run->FirstRuler();
    ASSERT_NE(first, None);
    ASSERT_TRUE(x.Focus(first));
  }
  // Waits until w's own pixels satisfy `want`.
  ::testing::AssertionResult Lies(Window w, const std::function<bool(const Geometry &)> &want,
                                  const char *what) {
    if (WaitFor([&] { return want(x.GeometryOf(w)); }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << x.GeometryOf(w) << ", not " << what;
  }

  XServer x;
  std::unique_ptr<PixtapeRun> run;
  Window first = None;
};

// Against an edge beside a panel or a dock, a ruler's zero is on the work area's first pixel and
// its far end inside it, by less than a unit; slow steps of a drag move it by the pointer's, and
// it rests where it was let go.
class Docked : public AtScale {};

TEST_P(Docked, RulersLieOnTheWorkAreasFirstPixelAndFollowThePointerExactly) {
  x.MoveTo(400, 400);
  x.Key(XK_Up);
  EXPECT_TRUE(Lies(
      first,
      [](const Geometry &g) {
        return g.x == 400 && g.y == 33 && g.y + g.h <= 800 && g.y + g.h > 798;
      },
      "at (400, 33), down to the bottom"));
  x.Key(XK_Left);
  EXPECT_TRUE(Lies(
      first,
      [](const Geometry &g) {
        return g.x == 35 && g.y == 400 && g.x + g.w <= 1280 && g.x + g.w > 1278;
      },
      "at (35, 400), across to the right"));
  const Geometry laid = x.GeometryOf(first);
  x.MoveTo(200, 420);
  x.Button(1, true);
  for (int i = 1; i <= 12; i++) {
    x.MoveTo(200 + i, 420 + i);
    EXPECT_TRUE(Lies(
        first, [&](const Geometry &g) { return g.x == 35 + i && g.y == 400 + i; },
        "the grabbed point under the pointer"))
        << "step " << i;
  }
  x.Button(1, false);
  x.MoveTo(900, 100);
  x.Key(XK_minus); // a request: where it rests is where the ruler is asked to stay
  EXPECT_TRUE(Lies(
      first, [&](const Geometry &g) { return g.x == 47 && g.y == 412 && g.w < laid.w; },
      "shortened where it was let go"));
}

// On a monitor whose edges are no whole number of units, a ruler lies on its first column or row,
// no longer than it.
class Stacked : public AtScale {};

TEST_P(Stacked, RulersLieOnTheMonitorsOwnPixels) {
  ASSERT_EQ(x.Monitors(), ABOVE);
  x.MoveTo(700, 300);
  x.Key(XK_Left);
  EXPECT_TRUE(Lies(
      first,
      [](const Geometry &g) { return g.x == 448 && g.y == 300 && g.w <= 1024 && g.w >= 1022; },
      "at (448, 300), across that monitor"));
  x.Key(XK_Up);
  EXPECT_TRUE(Lies(
      first, [](const Geometry &g) { return g.x == 700 && g.y == 0 && g.h <= 768 && g.h >= 766; },
      "at (700, 0), down that monitor"));
  x.MoveTo(1000, 200);
  x.Key(XK_c);
  std::vector<Window> both = x.WaitForWindows(2);
  ASSERT_EQ(both.size(), 2u);
  const Window copy = std::max(both[0], both[1]);
  EXPECT_TRUE(Lies(
      copy, [](const Geometry &g) { return g.x == 1000 && g.y == 0 && g.h <= 768 && g.h >= 766; },
      "a copy at (1000, 0), down that monitor"));
}

INSTANTIATE_TEST_SUITE_P(Scales, Docked,
                         ::testing::Values(Scaled{"Scale125", "1.25", nullptr, ONE},
                                           Scaled{"Scale15", "1.5", nullptr, ONE},
                                           Scaled{"Scale175", "1.75", nullptr, ONE},
                                           Scaled{"Scale2", "2", nullptr, ONE},
                                           Scaled{"XftDpi120", nullptr, "120", ONE}),
                         [](const auto &info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Scales, Stacked,
                         ::testing::Values(Scaled{"Scale15", "1.5", nullptr, ABOVE}),
                         [](const auto &info) { return info.param.name; });

} // namespace
