// The keyboard and mouse bindings of a ruler, sent through XTEST to the real binary.
// See LICENSE file for copyright and license details.
#include <gtest/gtest.h> // before Xlib, whose macros (None, Status) clash with it

#include "XServer.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using Mods = std::vector<unsigned long>;

// The gap before a user's next click of a run: tens of milliseconds, inside FLTK's double-click
// interval, which is what makes the clicks one run. It is the behaviour under test, not a wait
// for a state: after a run's first click nothing shows (it only anchors a drag).
void ClickGap() {
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
}

// One pixtape with its first ruler shown and painted, the pointer away from it; on a bare X server,
// or under a desktop's window manager. Nobody gives the ruler the keyboard: it takes it.
class Ruler : public ::testing::Test {
protected:
  explicit Ruler(const std::string &desktop = "",
                 const std::vector<Geometry> &monitors = {{0, 0, 1280, 800}},
                 XServer::Heads heads = XServer::XINERAMA)
    : x(monitors, desktop, heads) {}

  void SetUp() override {
    if (!x.skipped().empty())
      GTEST_SKIP() << x.skipped();
    screen = x.WorkArea();
    x.MoveTo(start_x, start_y);
    plus_ = x.SpareKeyCode(XK_plus); // before start-up, so pixtape reads the mapping with it
    if (!layout.empty())             // set before pixtape starts; a layout maps every key anew
      x.SetLayout(layout);
    run = std::make_unique<PixtapeRun>(&x);
    ASSERT_EQ(run->launcher_status(), 0);
    first = run->FirstRuler();
    ASSERT_NE(first, None);
    ASSERT_TRUE(HasKeyboard(first)) << "the new ruler does not have the keyboard";
    home = At(first); // labwc places a window only once it shows it, before it focuses it
  }

  void TypePlus(const Mods &mods = {}) { x.KeyCodeTap(plus_, mods); }
  // Waits until w has the keyboard: a user's next key comes once a window manager has moved the
  // focus, in its own time.
  bool HasKeyboard(Window w) {
    return WaitFor([&] { return x.FocusOf() == w; }) && (!x.managed() || x.SettledFocus() == w);
  }
  Geometry At(Window w) const { return x.GeometryOf(w); }
  // Waits until w has geometry g.
  ::testing::AssertionResult Becomes(Window w, const Geometry &g) {
    if (x.WaitForGeometry(w, g))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "is " << At(w) << ", not " << g;
  }
  // Waits until n rulers are shown; returns the newest: a client's windows get rising ids, where
  // a window manager may not have raised the newest yet.
  Window Shown(size_t n) {
    std::vector<Window> w = x.WaitForWindows(n);
    EXPECT_EQ(w.size(), n);
    Window newest = w.empty() ? None : *std::max_element(w.begin(), w.end());
    EXPECT_TRUE(HasKeyboard(newest)) << "the new ruler does not have the keyboard";
    return newest;
  }
  // Waits until the painted ruler has its zero at the given end: its 20 px mark, black, on its
  // first pixel.
  ::testing::AssertionResult ZeroAt(Window w, bool start) {
    EXPECT_TRUE(x.WaitPainted(w));
    if (WaitFor([&] {
          XServer::Image first = x.GrabWindow(w, 0, 0, 1, 1);
          return !first.px.empty() && (first.px[0] == BLACK) == start;
        }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "zero not at the " << (start ? "start" : "end");
  }

  XServer x;
  Geometry screen{}; // as the toolkit reports it: Fl::w() and Fl::h() are its size
  std::unique_ptr<PixtapeRun> run;
  Window first = None;
  Geometry home{};                  // where the first ruler was shown
  int start_x = 640, start_y = 600; // the pointer when pixtape starts
  std::string layout;               // the keyboard layout, where not the server's own (US)

private:
  int plus_ = 0;
};

// The scenarios that a window manager could spoil run on a bare X server and under each desktop.
class OnDesktop : public Ruler, public ::testing::WithParamInterface<std::string> {
protected:
  OnDesktop()
    : Ruler(GetParam()) {}
};

std::string NameOf(const std::string &desktop) {
  return desktop.empty() ? "Xvfb" : desktop;
}

// Every desktop but the bare X server.
std::vector<std::string> Managed() {
  return std::vector<std::string>(Desktops().begin() + 1, Desktops().end());
}

// The first ruler ------------------------------------------------------------------------------

// Where the window manager puts a new window (at the top left without one), undecorated, of a
// size the window manager may not change, and named for window-manager rules.
TEST_P(OnDesktop, TheFirstRulerIsABorderlessFixedStripAsWideAsTheScreen) {
  EXPECT_EQ(home.w, screen.w);
  EXPECT_EQ(home.h, 53);
  if (x.managed()) { // on the screen, but for a border of the window manager's at its edge
    EXPECT_TRUE(home.x >= screen.x && home.x <= screen.x + x.BorderOf(first)) << home;
    EXPECT_TRUE(home.y >= screen.y && home.y + home.h <= screen.y + screen.h) << home;
  } else {
    EXPECT_EQ(home.x, 0);
    EXPECT_EQ(home.y, 0);
  }

  std::vector<long> motif = x.Longs(first, "_MOTIF_WM_HINTS");
  ASSERT_GE(motif.size(), 3u);
  EXPECT_TRUE(motif[0] & 2) << "decorations field not in use"; // MWM_HINTS_DECORATIONS
  EXPECT_EQ(motif[2], 0) << "decorations asked for";
  EXPECT_EQ(x.FrameOf(first), home) << "a frame around it"; // and none given

  // a fixed size, so that no window manager maximizes, tiles or resizes it
  XSizeHints size;
  long supplied;
  ASSERT_TRUE(XGetWMNormalHints(x.display(), first, &size, &supplied));
  EXPECT_TRUE((size.flags & PMinSize) && (size.flags & PMaxSize));
  EXPECT_EQ((Geometry{size.min_width, size.min_height, size.max_width, size.max_height}),
            (Geometry{screen.w, 53, screen.w, 53}));

  char *name = nullptr; // for window lists and task switchers
  ASSERT_TRUE(XFetchName(x.display(), first, &name));
  EXPECT_STREQ(name, "pixtape");
  XFree(name);

  // window-manager rules and the desktop entry's StartupWMClass find pixtape by its class
  XClassHint cls;
  ASSERT_TRUE(XGetClassHint(x.display(), first, &cls));
  EXPECT_EQ(std::string(cls.res_name) + "/" + cls.res_class, "pixtape/Pixtape");
  XFree(cls.res_name);
  XFree(cls.res_class);

  // pixtape's icon for taskbars: its sizes, then orange among its pixels
  const std::vector<long> icon = x.Longs(first, "_NET_WM_ICON");
  ASSERT_GE(icon.size(), 2u + 32 * 32);
  EXPECT_EQ((std::vector<long>{icon[0], icon[1]}), (std::vector<long>{32, 32}));
  EXPECT_TRUE(std::any_of(icon.begin() + 2, icon.end(),
                          [](long argb) { return (argb & 0xffffffff) == (0xff000000 | ORANGE); }));
}

// A ruler stays in sight above the window it measures when that window is clicked, as on a
// desktop where the ruler was laid over it.
class InSight : public OnDesktop {};

TEST_P(InSight, ARulerStaysAboveTheWindowItMeasures) {
  // its top part under the ruler, the rest clear to be clicked
  const Window other = x.ShowOther({200, std::max(0, home.y - 20), 600, 300});
  ASSERT_TRUE(x.Focus(other));
  // where they overlap, the screen shows the ruler's own pixels, marks and labels
  auto in_sight = [&] {
    const XServer::Image shown = x.Grab(home.x + 300, home.y, 100, 53),
                         own = x.GrabWindow(first, 300, 0, 100, 53);
    return !own.px.empty() && shown.px == own.px;
  };
  EXPECT_TRUE(WaitFor(in_sight));
  x.SettledFocus();
  EXPECT_TRUE(in_sight()) << "the clicked window went over the ruler";
}

// With no window manager nothing keeps one window above another; what a Wayland compositor shows
// is not the X server's to read.
std::vector<std::string> X11Managers() {
  std::vector<std::string> x11;
  for (const std::string &d : Managed())
    if (d != "kwin_wayland" && d != "mutter" && d != "labwc")
      x11.push_back(d);
  return x11;
}

INSTANTIATE_TEST_SUITE_P(Desktops, InSight, ::testing::ValuesIn(X11Managers()));

// Lengthening and shortening ------------------------------------------------------------------

TEST_F(Ruler, MinusAndKeypadMinusShortenByATenthWhateverNumLock) {
  x.Key(XK_minus);
  EXPECT_TRUE(Becomes(first, {0, 0, 1152, 53}));
  ASSERT_FALSE(x.NumLockOn());
  x.Key(XK_KP_Subtract);
  EXPECT_TRUE(Becomes(first, {0, 0, 1036, 53}));
  x.Key(XK_Num_Lock);
  ASSERT_TRUE(WaitFor([&] { return x.NumLockOn(); }));
  x.Key(XK_KP_Subtract);
  EXPECT_TRUE(Becomes(first, {0, 0, 932, 53}));
}

TEST_F(Ruler, PlusEqualsAndKeypadPlusLengthenByANinthUpToTheScreen) {
  for (int i = 0; i < 4; i++)
    x.Key(XK_minus);
  ASSERT_TRUE(Becomes(first, {0, 0, 838, 53})); // 1280 1152 1036 932 838
  x.Key(XK_equal);
  EXPECT_TRUE(Becomes(first, {0, 0, 931, 53}));
  TypePlus();
  EXPECT_TRUE(Becomes(first, {0, 0, 1034, 53}));
  x.Key(XK_KP_Add); // Num Lock off
  EXPECT_TRUE(Becomes(first, {0, 0, 1148, 53}));
  x.Key(XK_Num_Lock);
  ASSERT_TRUE(WaitFor([&] { return x.NumLockOn(); }));
  x.Key(XK_KP_Add);
  EXPECT_TRUE(Becomes(first, {0, 0, 1275, 53}));
  x.Key(XK_equal, {XK_Shift_L}); // what a US keyboard sends for '+'
  EXPECT_TRUE(Becomes(first, {0, 0, 1280, 53}));
  x.Key(XK_equal);
  x.Key(XK_minus);
  EXPECT_TRUE(Becomes(first, {0, 0, 1152, 53})); // 1280 stayed 1280
}

TEST_F(Ruler, CtrlPlusAndCtrlMinusResizeTheRulerNotTheToolkitScale) {
  x.Key(XK_minus, {XK_Control_L});
  EXPECT_TRUE(Becomes(first, {0, 0, 1152, 53}));
  x.Key(XK_equal, {XK_Control_L});
  EXPECT_TRUE(Becomes(first, {0, 0, 1280, 53}));
  x.Key(XK_minus, {XK_Control_L});
  ASSERT_TRUE(Becomes(first, {0, 0, 1152, 53}));
  TypePlus({XK_Control_L}); // below full width, so that it has something to lengthen
  EXPECT_TRUE(Becomes(first, {0, 0, 1280, 53}));
}

TEST_F(Ruler, ShorteningStopsAt150) {
  for (int i = 0; i < 25; i++)
    x.Key(XK_minus);
  EXPECT_TRUE(Becomes(first, {0, 0, 150, 53}));
  x.Key(XK_equal);
  EXPECT_TRUE(Becomes(first, {0, 0, 166, 53}));
}

TEST_P(OnDesktop, EachOrientationKeepsItsOwnLength) {
  x.Key(XK_minus);
  ASSERT_TRUE(Becomes(first, {home.x, home.y, screen.w * 9 / 10, 53}));
  x.MoveTo(300, 400);
  x.Key(XK_Up);
  EXPECT_TRUE(Becomes(first, {300, screen.y, 67, screen.h}));
  x.Key(XK_minus);
  EXPECT_TRUE(Becomes(first, {300, screen.y, 67, screen.h * 9 / 10}));
  x.Key(XK_equal);
  x.Key(XK_equal);
  EXPECT_TRUE(Becomes(first, {300, screen.y, 67, screen.h})); // capped at the screen's height
  x.MoveTo(200, 250);
  x.Key(XK_Left);
  EXPECT_TRUE(Becomes(first, {0, 250, screen.w * 9 / 10, 53}));
}

// Arrow keys -----------------------------------------------------------------------------------

TEST_F(Ruler, ArrowsPlaceTheRulerAgainstAnEdgeWithItsZeroAtTheArrow) {
  struct {
    unsigned long key;
    Geometry at;
    bool zero_at_start;
  } cases[] = {
      {XK_Right, {0, 300, 1280, 53}, false},
      {XK_Down, {500, 0, 67, 800}, false},
      {XK_Left, {0, 300, 1280, 53}, true},
      {XK_Up, {500, 0, 67, 800}, true},
  };
  x.MoveTo(500, 300);
  for (auto c : cases) {
    x.Key(c.key);
    EXPECT_TRUE(Becomes(first, c.at)) << XKeysymToString(c.key);
    EXPECT_TRUE(ZeroAt(first, c.zero_at_start)) << XKeysymToString(c.key);
  }
}

// With no window manager the server's focus may follow the pointer (its default, and where a
// closed program can leave it): a key then acts on the ruler under the pointer.
TEST_F(Ruler, AKeyActsOnTheRulerUnderThePointerWhenTheFocusFollowsIt) {
  ASSERT_TRUE(x.Focus(PointerRoot));
  x.MoveTo(500, 20);
  x.Key(XK_Down);
  EXPECT_TRUE(Becomes(first, {500, 0, 67, 800}));
}

// Copies ---------------------------------------------------------------------------------------

TEST_F(Ruler, CopiesComeOutThroughThePointerAtFullLengthKeepingDirection) {
  x.Key(XK_minus); // the copy does not take the source's length
  x.MoveTo(500, 300);
  x.Key(XK_Right);
  ASSERT_TRUE(Becomes(first, {0, 300, 1152, 53}));
  x.Key(XK_c);
  Window copy = Shown(2);
  EXPECT_TRUE(Becomes(copy, {0, 300, 1280, 53}));
  EXPECT_TRUE(ZeroAt(copy, false));

  x.MoveTo(200, 300);
  x.Key(XK_Up); // the copy has the keyboard
  ASSERT_TRUE(Becomes(copy, {200, 0, 67, 800}));
  x.MoveTo(500, 300);
  x.Key(XK_c);
  Window vcopy = Shown(3);
  EXPECT_TRUE(Becomes(vcopy, {500, 0, 67, 800}));
  EXPECT_TRUE(ZeroAt(vcopy, true));
}

// Under a window manager the copies may take the focus: the next key copies from them.
TEST_P(OnDesktop, ShiftCCtrlCAndTheMiddleButtonCopyToo) {
  x.MoveTo(700, 100);
  x.Key(XK_c, {XK_Shift_L});
  EXPECT_TRUE(Becomes(Shown(2), {0, 100, screen.w, 53}));
  x.MoveTo(700, 200);
  x.Key(XK_c, {XK_Control_L});
  EXPECT_TRUE(Becomes(Shown(3), {0, 200, screen.w, 53}));
  x.Focus(first); // as a user clicks before a key, whatever a window manager does with a click
  x.MoveTo(700, home.y + 30); // over the first ruler
  x.Click(2);
  EXPECT_TRUE(Becomes(Shown(4), {0, home.y + 30, screen.w, 53}));
}

// Closing and quitting -------------------------------------------------------------------------

class Close
  : public Ruler,
    public ::testing::WithParamInterface<std::tuple<std::string, std::pair<unsigned long, Mods>>> {
protected:
  Close()
    : Ruler(std::get<0>(GetParam())) {}
  void Press() { x.Key(std::get<1>(GetParam()).first, std::get<1>(GetParam()).second); }
};

TEST_P(Close, ClosesOneRulerAndTheLastEndsTheProgramWithZero) {
  x.MoveTo(600, 400);
  x.Key(XK_c);
  Window copy = Shown(2);
  ASSERT_TRUE(Becomes(copy, {0, 400, screen.w, 53}));
  // a while later, as a user closes a ruler: no window manager's stir after the copy appeared is
  // still going on (bspwm lays out the windows left again when one goes, as when one comes)
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  x.Focus(first); // a window manager may have given the new copy the focus
  Press();        // closes the first ruler; the copy goes on working
  EXPECT_EQ(x.WaitForWindows(1), std::vector<Window>{copy});
  x.Focus(copy);
  x.Key(XK_minus);
  EXPECT_TRUE(Becomes(copy, {0, 400, screen.w * 9 / 10, 53}));
  EXPECT_TRUE(run->Running());
  Press();
  EXPECT_EQ(run->WaitExit(), 0);
}

// Keys go to the newest ruler with no click; when the ruler with the keyboard closes, the one under
// the pointer takes it, else the newest.
class Keyboard : public OnDesktop {};

TEST_P(Keyboard, ANewRulerHasItAndAClosedOneHandsItOn) {
  const long skip = static_cast<long>(XInternAtom(x.display(), "_NET_WM_STATE_SKIP_TASKBAR", 0));
  EXPECT_TRUE(WaitFor([&] { // in taskbars, where a ruler lost behind a window is found
    std::vector<long> state = x.Longs(first, "_NET_WM_STATE");
    return std::find(state.begin(), state.end(), skip) == state.end();
  }));
  x.MoveTo(600, 500);
  x.Key(XK_c);
  Window copy = Shown(2);
  x.Key(XK_minus);
  EXPECT_TRUE(Becomes(copy, {0, 500, screen.w * 9 / 10, 53}));
  x.MoveTo(600, 650);
  x.Key(XK_c);
  Shown(3);
  x.MoveTo(600, home.y + 20); // over the first ruler
  x.Key(XK_Escape);           // closes the newest, which has the keyboard
  ASSERT_TRUE(HasKeyboard(first));
  x.Key(XK_minus);
  EXPECT_TRUE(Becomes(first, {home.x, home.y, screen.w * 9 / 10, 53}));
  x.Key(XK_Escape); // closes the first: none under the pointer now
  ASSERT_EQ(x.WaitForWindows(1), std::vector<Window>{copy});
  ASSERT_TRUE(HasKeyboard(copy));
  x.Key(XK_minus);
  EXPECT_TRUE(Becomes(copy, {0, 500, screen.w * 9 / 10 * 9 / 10, 53}));
}

INSTANTIATE_TEST_SUITE_P(Desktops, Keyboard, ::testing::Values("", "openbox"),
                         [](const auto &info) { return NameOf(info.param); });

// Whatever order a window manager keeps the focus in (here: the copy, another program's window,
// the first ruler), a ruler that closes hands the keyboard to the ruler under the pointer, by
// Escape as by the manager's own close.
class Handover : public Ruler, public ::testing::WithParamInterface<std::tuple<std::string, bool>> {
protected:
  Handover()
    : Ruler(std::get<0>(GetParam())) {}
};

TEST_P(Handover, TheRulerUnderThePointerTakesTheKeyboardWhateverTheManagersOrder) {
  x.MoveTo(600, 150);
  x.Key(XK_c);
  Window copy = Shown(2);
  const Window other = x.ShowOther({700, 500, 300, 200});
  ASSERT_TRUE(x.Focus(other)) << "the focus is on " << x.FocusOf() << ", not " << other;
  ASSERT_TRUE(x.Focus(copy));
  x.MoveTo(300, home.y + 20);
  // the manager's close asked for as a taskbar asks it: kwin 6.3 here closed nothing on Alt+F4
  if (std::get<1>(GetParam()))
    x.AskManager(copy, "_NET_CLOSE_WINDOW", {0, 2});
  else
    x.Key(XK_Escape);
  ASSERT_EQ(x.WaitForWindows(1), std::vector<Window>{first});
  EXPECT_TRUE(HasKeyboard(first));
  x.Key(XK_minus);
  EXPECT_TRUE(Becomes(first, {home.x, home.y, screen.w * 9 / 10, 53}));
}

INSTANTIATE_TEST_SUITE_P(Desktops, Handover,
                         ::testing::Combine(::testing::Values("xfwm4", "metacity", "marco",
                                                              "muffin", "kwin_x11", "fluxbox",
                                                              "icewm"),
                                            ::testing::Values(false, true)),
                         [](const auto &info) {
                           return std::get<0>(info.param) +
                                  (std::get<1>(info.param) ? "_ManagersClose" : "_Escape");
                         });

// The oldest of three rulers brought up from a taskbar (which asks as a pager does), over another
// program's window: closed, it hands the keyboard to the ruler under the pointer, not to the one
// the manager would pick.
class FromTheTaskbar : public OnDesktop {};

TEST_P(FromTheTaskbar, AClosedRulerHandsTheKeyboardToTheOneUnderThePointer) {
  x.MoveTo(600, 300);
  x.Key(XK_c);
  const Window middle = Shown(2);
  x.MoveTo(600, 600);
  x.Key(XK_c);
  const Window newest = Shown(3);
  const Window other = x.ShowOther({700, 400, 300, 150});
  ASSERT_TRUE(x.Focus(other));
  x.AskManager(first, "_NET_ACTIVE_WINDOW", {2 /* from a pager */, 0});
  ASSERT_TRUE(HasKeyboard(first));
  x.MoveTo(300, 320);
  x.Key(XK_Escape);
  ASSERT_EQ(x.WaitForWindows(2).size(), 2u);
  EXPECT_TRUE(HasKeyboard(middle)) << "the keyboard is on " << x.FocusOf() << ", not the middle "
                                   << middle << " (newest " << newest << ", other " << other << ")";
  x.Key(XK_minus);
  EXPECT_TRUE(Becomes(middle, {0, 300, screen.w * 9 / 10, 53}));
}

INSTANTIATE_TEST_SUITE_P(Desktops, FromTheTaskbar,
                         ::testing::Values("xfwm4", "openbox", "kwin_x11", "metacity"),
                         [](const auto &info) { return NameOf(info.param); });

// A closing ruler hands the keyboard to no ruler the user cannot see: a minimized one stays
// minimized, and one on another desktop stays there, with the user on this one.
class InView : public OnDesktop {
protected:
  bool Viewable(Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(x.display(), w, &a) && a.map_state == IsViewable;
  }
  long Longest(Window w, const char *property) {
    const std::vector<long> v = x.Longs(w, property);
    return v.empty() ? -1 : v[0];
  }
};

TEST_P(InView, AClosedRulerHandsTheKeyboardToNoRulerOutOfView) {
  const Window root = DefaultRootWindow(x.display());
  x.MoveTo(600, 150);
  x.Key(XK_c);
  Window copy = Shown(2);
  XIconifyWindow(x.display(), first, DefaultScreen(x.display()));
  ASSERT_TRUE(WaitFor([&] { return !Viewable(first); }));
  ASSERT_TRUE(x.Focus(copy));
  x.MoveTo(600, 700);
  x.Key(XK_Escape);
  ASSERT_TRUE(x.WaitForWindows(0).empty());
  EXPECT_NE(x.SettledFocus(), first);
  EXPECT_FALSE(Viewable(first)) << "the minimized ruler came back";

  x.AskManager(first, "_NET_ACTIVE_WINDOW", {2, 0, 0}); // from the taskbar
  ASSERT_TRUE(HasKeyboard(first));
  x.Key(XK_c);
  copy = Shown(2);
  x.AskManager(copy, "_NET_WM_DESKTOP", {1, 2});
  ASSERT_TRUE(WaitFor([&] { return Longest(copy, "_NET_WM_DESKTOP") == 1 && !Viewable(copy); }));
  x.SettledFocus(); // as a user takes a moment before going to the other desktop
  x.AskManager(root, "_NET_CURRENT_DESKTOP", {1, 0});
  ASSERT_TRUE(
      WaitFor([&] { return Longest(root, "_NET_CURRENT_DESKTOP") == 1 && !Viewable(first); }));
  ASSERT_TRUE(x.Focus(copy));
  x.Key(XK_Escape);
  ASSERT_TRUE(x.WaitForWindows(0).empty());
  x.SettledFocus();
  EXPECT_EQ(Longest(root, "_NET_CURRENT_DESKTOP"), 1);
  EXPECT_EQ(Longest(first, "_NET_WM_DESKTOP"), 0);
  const long attention =
      static_cast<long>(XInternAtom(x.display(), "_NET_WM_STATE_DEMANDS_ATTENTION", False));
  const std::vector<long> state = x.Longs(first, "_NET_WM_STATE");
  EXPECT_EQ(std::find(state.begin(), state.end(), attention), state.end());
}

INSTANTIATE_TEST_SUITE_P(Desktops, InView,
                         ::testing::Values("openbox", "xfwm4", "fluxbox", "icewm"));

TEST_F(Ruler, ClosedCopiesDoNotKeepTheProgramRunning) {
  x.MoveTo(600, 400);
  x.Key(XK_c);
  Window copy = Shown(2);
  ASSERT_TRUE(x.WaitPainted(copy));
  x.Focus(copy);
  x.Key(XK_w, {XK_Control_L});
  ASSERT_EQ(x.WaitForWindows(1), std::vector<Window>{first});
  x.Focus(first);
  x.Key(XK_x, {XK_Control_L});
  EXPECT_EQ(run->WaitExit(), 0);
}

TEST_F(Ruler, WAndXWithoutCtrlDoNothing) {
  x.Key(XK_w);
  x.Key(XK_x);
  x.Key(XK_w, {XK_Shift_L});
  x.Key(XK_minus); // once this shows, the keys before it have been handled
  EXPECT_TRUE(Becomes(first, {0, 0, 1152, 53}));
  EXPECT_EQ(x.Windows(), std::vector<Window>{first});
  EXPECT_TRUE(run->Running());
}

class Quit : public Ruler, public ::testing::WithParamInterface<std::tuple<std::string, Mods>> {
protected:
  Quit()
    : Ruler(std::get<0>(GetParam())) {}
};

TEST_P(Quit, QEndsEveryRulerWithStatusOne) {
  x.MoveTo(600, 400);
  x.Key(XK_c);
  Shown(2);
  x.Key(XK_q, std::get<1>(GetParam()));
  EXPECT_EQ(run->WaitExit(), 1);
  EXPECT_TRUE(x.WaitForWindows(0).empty());
}

// The mouse ------------------------------------------------------------------------------------

// Shortened first: most window managers keep a window that fits on the screen on it.
TEST_P(OnDesktop, DraggingKeepsTheGrabbedPointUnderThePointer) {
  const int top = home.y, len = screen.w * 9 / 10 * 9 / 10;
  x.Key(XK_minus);
  x.Key(XK_minus);
  ASSERT_TRUE(Becomes(first, {home.x, top, len, 53}));
  x.MoveTo(100, top + 20);
  x.Button(1, true);
  x.MoveTo(130, top + 45); // a step that stays on the ruler
  ASSERT_TRUE(Becomes(first, {home.x + 30, top + 25, len, 53}));
  for (int i = 1; i <= 25; i++) // a long way in quick steps to (330, 670), let go at once
    x.MoveTo(130 + 8 * i, top + 45 + (625 - top) * i / 25);
  x.Button(1, false);
  EXPECT_TRUE(Becomes(first, {home.x + 230, 650, len, 53}));
  x.MoveTo(900, 100);
  x.Key(XK_minus);
  EXPECT_TRUE(Becomes(first, {home.x + 230, 650, len * 9 / 10, 53})); // the release left it there
}

// A right press ends a drag in progress and does nothing else; a key that does nothing (a
// modifier, Caps Lock, an unbound letter) leaves the ruler following the pointer.
class DragEnd : public Ruler, public ::testing::WithParamInterface<unsigned long> {};

TEST_P(DragEnd, OnlyABoundPressStopsTheRulerFollowingThePointer) {
  x.MoveTo(100, 20);
  x.Button(1, true);
  x.MoveTo(110, 50);
  ASSERT_TRUE(Becomes(first, {10, 30, 1280, 53}));
  if (GetParam() == 0)
    x.Click(3);
  else
    x.Key(GetParam());
  x.MoveTo(200, 300);
  x.Button(1, false);
  x.Key(XK_minus); // once this shows, the motion before it has been handled
  EXPECT_TRUE(
      Becomes(first, GetParam() ? Geometry{100, 280, 1152, 53} : Geometry{10, 30, 1152, 53}));
  EXPECT_TRUE(ZeroAt(first, true));
  EXPECT_EQ(x.Windows().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, DragEnd, ::testing::Values(0, XK_k, XK_Shift_L, XK_Control_L, XK_Alt_L, XK_Caps_Lock),
    [](const auto &info) { return info.param ? XKeysymToString(info.param) : "RightButton"; });

// A ruler closed while it is dragged (by a window manager's close, say) takes its drag with it:
// the release over another ruler moves nothing.
TEST_F(Ruler, ARulerClosedMidDragTakesItsDragWithIt) {
  x.MoveTo(600, 400);
  x.Key(XK_c);
  Window copy = Shown(2);
  x.MoveTo(100, 20);
  x.Button(1, true);
  x.MoveTo(110, 50);
  ASSERT_TRUE(Becomes(first, {10, 30, 1280, 53}));
  x.AskToClose(first);
  ASSERT_EQ(x.WaitForWindows(1), std::vector<Window>{copy});
  x.MoveTo(300, 420);
  x.Button(1, false);
  x.Key(XK_minus); // once this shows, the release before it has been handled
  EXPECT_TRUE(Becomes(copy, {0, 400, 1152, 53}));
}

TEST_F(Ruler, ARunOfClicksReversesTurnsReversesAndTurnsBack) {
  x.MoveTo(300, 20);
  struct {
    Geometry at;
    bool zero_at_start;
  } after[] = {
      {{0, 0, 1280, 53}, true},   // 1: only anchors a drag
      {{0, 0, 1280, 53}, false},  // 2: reversed
      {{300, 0, 67, 800}, true},  // 3: turned, zero at the start
      {{300, 0, 67, 800}, false}, // 4: reversed
      {{0, 20, 1280, 53}, false}, // 5: turned back, zero at the far end
      {{0, 20, 1280, 53}, false}, // 6 and later: only drag
      {{0, 20, 1280, 53}, false},
  };
  int n = 0;
  for (auto a : after) {
    n++;
    x.Click(1);
    EXPECT_TRUE(Becomes(first, a.at)) << "after click " << n;
    EXPECT_TRUE(ZeroAt(first, a.zero_at_start)) << "after click " << n;
  }
}

TEST_P(OnDesktop, ATurnedRulerFollowsTheHeldButtonWithoutAJump) {
  x.MoveTo(300, home.y + 20);
  x.Click(1);
  ClickGap();
  x.Click(1);
  ASSERT_TRUE(ZeroAt(first, false));
  x.Button(1, true); // third press: turned vertical, through the pointer
  ASSERT_TRUE(Becomes(first, {300, screen.y, 67, screen.h}));
  x.MoveTo(350, home.y + 20); // sideways, as a screen-high ruler stays on the screen
  EXPECT_TRUE(Becomes(first, {350, screen.y, 67, screen.h}));
  x.Button(1, false);
}

// Each ruler counts its own clicks: a click right after a double click on the ruler lying
// against it, 3 px away, is a single click.
class Neighbours : public OnDesktop {};

TEST_P(Neighbours, EachRulerCountsItsOwnClicks) {
  const int edge = home.y + 53; // the copy lies against the first ruler's lower edge
  x.MoveTo(600, edge);
  x.Key(XK_c);
  Window copy = Shown(2);
  ASSERT_TRUE(Becomes(copy, {0, edge, screen.w, 53}));
  x.MoveTo(500, edge - 2);
  x.Click(1);
  ClickGap();
  x.Click(1);
  EXPECT_TRUE(ZeroAt(first, false)); // reversed
  x.MoveTo(500, edge + 1);
  x.Click(1);
  x.Focus(copy);
  x.Key(XK_minus); // once this shows, the click before it has been handled
  EXPECT_TRUE(Becomes(copy, {0, edge, screen.w * 9 / 10, 53}));
  EXPECT_TRUE(ZeroAt(copy, true));
}

INSTANTIATE_TEST_SUITE_P(Desktops, Neighbours, ::testing::Values("", "openbox"),
                         [](const auto &info) { return NameOf(info.param); });

// A ruler the window manager moved (Alt+drag) keeps its new place when its length changes.
class ManagersMove : public OnDesktop {};

TEST_P(ManagersMove, LengthChangesKeepTheRulerWhereTheManagerPutIt) {
  x.Key(XK_minus); // shorter than the screen, so that the manager lets it go anywhere
  ASSERT_TRUE(Becomes(first, {home.x, home.y, 1152, 53}));
  ASSERT_TRUE(x.AltDrag(first, 30, 100));
  x.Focus(first);
  x.Key(XK_minus);
  EXPECT_TRUE(Becomes(first, {home.x + 30, home.y + 100, 1036, 53}));
}

INSTANTIATE_TEST_SUITE_P(AltDrag, ManagersMove, ::testing::Values("openbox", "xfwm4"));

// Most window managers keep a window on the screen: where one shows a ruler elsewhere than it was
// asked to be, that is where the ruler is, for the next drag, a length change or the manager's
// own move.
class KeptOnTheScreen : public OnDesktop {
protected:
  // Waits until w has stayed in one place for a quarter of a second: a window manager puts a new
  // window where its policy says and then where it was asked, in its own time.
  Geometry Still(Window w) {
    Geometry last = At(w);
    auto since = std::chrono::steady_clock::now();
    WaitFor([&] {
      const Geometry now = At(w);
      if (!(now == last)) {
        last = now;
        since = std::chrono::steady_clock::now();
      }
      return std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(250);
    });
    return last;
  }
  // Drags w by (dx, dy) from a point 20 px into it, in steps, letting go once the manager has
  // shown the last step, where it was asked or where the manager keeps it. A busy manager may
  // pause between two steps for longer than a quiet period: the place asked for is waited for
  // first, for a while.
  Geometry Drag(Window w, int dx, int dy) {
    const Geometry from = At(w);
    const int px = 300, py = from.y + 20;
    x.MoveTo(px, py);
    x.Button(1, true);
    for (int i = 1; i <= 10; i++)
      x.MoveTo(px + dx * i / 10, py + dy * i / 10);
    WaitFor([&] { return At(w) == Geometry{from.x + dx, from.y + dy, from.w, from.h}; }, 2000);
    const Geometry to = Still(w);
    x.Button(1, false);
    return to;
  }
};

TEST_P(KeptOnTheScreen, WhereTheManagerShowsARulerIsWhereItIs) {
  const int bottom = screen.y + screen.h;
  x.MoveTo(600, bottom - 10);
  x.Key(XK_c); // asked for 43 px lower than the screen has room for
  Window copy = Shown(2);
  Geometry kept = Still(copy);
  ASSERT_LT(kept.y, bottom - 10) << "the manager left the copy where it was asked";
  ASSERT_TRUE(x.AltDrag(copy, 0, -100));
  x.Focus(copy);
  x.Key(XK_minus);
  EXPECT_TRUE(Becomes(copy, {kept.x, kept.y - 100, kept.w * 9 / 10, 53}));

  x.MoveTo(600, bottom - 10);
  x.Key(XK_c);
  copy = Shown(3);
  kept = Still(copy);
  EXPECT_EQ(Drag(copy, 0, -300), (Geometry{kept.x, kept.y - 300, kept.w, 53}));
  const Geometry stopped = Drag(copy, 0, -(kept.y - 300) - 25); // 25 px past the top
  EXPECT_EQ(Drag(copy, 0, 200), (Geometry{kept.x, stopped.y + 200, kept.w, 53}));
  x.Key(XK_minus);
  EXPECT_TRUE(Becomes(copy, {kept.x, stopped.y + 200, kept.w * 9 / 10, 53}));
}

INSTANTIATE_TEST_SUITE_P(Desktops, KeptOnTheScreen,
                         ::testing::Values("metacity", "xfwm4", "marco", "kwin_x11", "icewm"));

// A ruler put into full screen or maximized (from a taskbar, say) keeps its size and place, and
// the manager lets go of the state.
class States : public Ruler,
               public ::testing::WithParamInterface<std::tuple<std::string, std::string>> {
protected:
  States()
    : Ruler(std::get<0>(GetParam())) {}
};

TEST_P(States, ARulerIsNeverFullScreenOrMaximized) {
  auto atom = [&](const char *name) {
    return static_cast<long>(XInternAtom(x.display(), name, False));
  };
  const std::vector<long> asked = std::get<1>(GetParam()) == "FULLSCREEN"
                                      ? std::vector<long>{atom("_NET_WM_STATE_FULLSCREEN"), 0}
                                      : std::vector<long>{atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                                                          atom("_NET_WM_STATE_MAXIMIZED_HORZ")};
  x.AskManager(first, "_NET_WM_STATE", {1 /* add */, asked[0], asked[1], 2});
  EXPECT_TRUE(WaitFor([&] {
    const std::vector<long> now = x.Longs(first, "_NET_WM_STATE");
    return std::find_first_of(now.begin(), now.end(), asked.begin(), asked.end()) == now.end();
  }));
  EXPECT_TRUE(Becomes(first, home));
  x.Key(XK_minus);
  EXPECT_TRUE(Becomes(first, {home.x, home.y, screen.w * 9 / 10, 53}));
}

// kwin and xfwm4 resize a full-screen window whatever its size hints say; of the managers here,
// only bspwm takes a maximized state for a window of a fixed size (and leaves it where it is)
INSTANTIATE_TEST_SUITE_P(Desktops, States,
                         ::testing::Values(std::make_tuple("kwin_x11", "FULLSCREEN"),
                                           std::make_tuple("xfwm4", "FULLSCREEN"),
                                           std::make_tuple("bspwm", "MAXIMIZED")),
                         [](const auto &info) {
                           return std::get<0>(info.param) + "_" + std::get<1>(info.param);
                         });

TEST_F(Ruler, UnboundButtonsAndKeysChangeNothing) {
  x.MoveTo(300, 20);
  for (unsigned b : {3u, 4u, 5u})
    x.Click(b);
  for (unsigned long k : {XK_a, XK_z, XK_space, XK_Return, XK_F1, XK_Tab, XK_0})
    x.Key(k);
  x.Key(XK_0, {XK_Control_L}); // FLTK 1.4 would reset its scaling with this
  x.Key(XK_minus);
  EXPECT_TRUE(Becomes(first, {0, 0, 1152, 53}));
  EXPECT_TRUE(ZeroAt(first, true));
  EXPECT_EQ(x.Windows().size(), 1u);
}

// Keyboard layouts -----------------------------------------------------------------------------

// Xorg rather than Xvfb, which takes no keyboard layout.
class KeyboardLayout : public Ruler, public ::testing::WithParamInterface<std::string> {
protected:
  KeyboardLayout()
    : Ruler("", {{0, 0, 1280, 800}}, XServer::OUTPUTS) {
    layout = GetParam();
  }
};

// Each bound character acts by the key that types it, pressed as a person using the layout
// presses it: Swiss Shift+1 types '+' and Shift+0 '=', Japanese Shift+'-' types '=', AZERTY's 6
// key types '-'. With a Russian layout first, 'c', Ctrl+W and 'q' act by the keys that bear them
// in the Latin group; a second Latin layout lends none (Dvorak's w lies on the US comma key).
TEST_P(KeyboardLayout, KeysActByTheCharacterTheyType) {
  x.Type(XK_minus);
  EXPECT_TRUE(Becomes(first, {0, 0, 1152, 53}));
  x.Type(XK_plus);
  EXPECT_TRUE(Becomes(first, {0, 0, 1280, 53}));
  x.Type(XK_minus);
  ASSERT_TRUE(Becomes(first, {0, 0, 1152, 53}));
  x.Type(XK_equal);
  EXPECT_TRUE(Becomes(first, {0, 0, 1280, 53}));
  x.Type(XK_comma, {XK_Control_L});
  x.MoveTo(600, 400);
  x.Type(XK_c);
  EXPECT_TRUE(Becomes(Shown(2), {0, 400, 1280, 53}));
  x.Type(XK_w, {XK_Control_L});
  EXPECT_EQ(x.WaitForWindows(1), std::vector<Window>{first});
  x.Type(XK_q);
  EXPECT_EQ(run->WaitExit(), 1);
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeyboardLayout,
                         ::testing::Values("ch", "jp", "fr", "ru,us", "us,us(dvorak)"),
                         [](const auto &info) {
                           std::string name = info.param;
                           std::replace_if(name.begin(), name.end(), ispunct, '_');
                           return name;
                         });

// With a second layout switched on, a key acts by what it types there: French's a (US q) quits
// nothing and its q quits; Dvorak's Ctrl+comma (US w) closes nothing and its Ctrl+w closes.
struct Switched {
  const char *layout;
  unsigned long idle, acts; // by their place on the US layout, the first
  bool ctrl;
  int status; // once acts has acted
};

void PrintTo(const Switched &s, std::ostream *os) {
  *os << s.layout;
}

class SecondLayout : public Ruler, public ::testing::WithParamInterface<Switched> {
protected:
  SecondLayout()
    : Ruler("", {{0, 0, 1280, 800}}, XServer::OUTPUTS) {
    layout = GetParam().layout;
  }
};

TEST_P(SecondLayout, KeysActByTheLayoutSwitchedOn) {
  const Switched &s = GetParam();
  const Mods mods = s.ctrl ? Mods{XK_Control_L} : Mods{};
  XkbLockGroup(x.display(), XkbUseCoreKbd, 1);
  ASSERT_TRUE(WaitFor([&] {
    XkbStateRec state;
    return XkbGetState(x.display(), XkbUseCoreKbd, &state) == Success && state.locked_group == 1;
  }));
  x.Type(s.idle, mods);
  x.Key(XK_KP_Subtract); // once this shows, the key before it has been handled
  EXPECT_TRUE(Becomes(first, {0, 0, 1152, 53}));
  x.Type(s.acts, mods);
  EXPECT_EQ(run->WaitExit(), s.status);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SecondLayout,
                         ::testing::Values(Switched{"us,fr", XK_q, XK_a, false, 1},
                                           Switched{"us,us(dvorak)", XK_w, XK_comma, true, 0}),
                         [](const auto &info) { return info.index ? "Dvorak" : "French"; });

// Two monitors ---------------------------------------------------------------------------------

struct Layout {
  std::string name, desktop;
  std::vector<Geometry> monitors; // the main one first
  size_t start;                   // the monitor the pointer is on when pixtape starts
  XServer::Heads heads = XServer::XINERAMA;
};

void PrintTo(const Layout &l, std::ostream *os) {
  *os << l.name;
}

bool Inside(const Geometry &g, const Geometry &m) {
  return g.x >= m.x && g.y >= m.y && g.x + g.w <= m.x + m.w && g.y + g.h <= m.y + m.h;
}

class TwoMonitors : public Ruler, public ::testing::WithParamInterface<Layout> {
protected:
  TwoMonitors()
    : Ruler(GetParam().desktop, GetParam().monitors, GetParam().heads) {
    const Geometry s = GetParam().monitors[GetParam().start];
    start_x = s.x + s.w / 2;
    start_y = s.y + s.h / 2;
  }
};

// The first ruler is as long as the monitor pixtape is started on, and lies on one monitor
// wherever the window manager puts it; with none, on that monitor. Every ruler laid against an edge
// lies on the monitor under the pointer, no longer than it, with its zero on that monitor's first
// or last row or column; a longer ruler keeps its length when lengthened there. The main monitor
// comes first, where a single screen's behaviour is kept; back on it last, the lengths the smaller
// one cut stay cut.
TEST_P(TwoMonitors, RulersLieOnTheMonitorUnderThePointer) {
  const std::vector<Geometry> monitors = x.Monitors();
  ASSERT_EQ(monitors, GetParam().monitors);
  const Geometry start = monitors[GetParam().start];
  EXPECT_EQ(home.w, start.w) << "the first ruler is as wide as the monitor it started on";
  EXPECT_TRUE(x.managed() ? std::any_of(monitors.begin(), monitors.end(),
                                        [&](const Geometry &m) { return Inside(home, m); })
                          : Inside(home, start))
      << "the first ruler, at " << home << ", is not on its monitor";
  int hlen = start.w, vlen = start.h; // what the first ruler remembers
  for (size_t i : {0, 1, 0}) {
    const Geometry m = monitors[i];
    SCOPED_TRACE(::testing::Message() << "monitor " << m);
    const int px = m.x + m.w / 3, py = m.y + m.h / 2;
    ASSERT_TRUE(x.Focus(first));
    x.MoveTo(px, py);
    if (hlen > m.w) { // lengthening never shortens, even with the pointer on a smaller monitor
      const Geometry at = At(first);
      x.Key(XK_equal);
      x.Key(XK_minus);
      hlen = hlen * 9 / 10;
      EXPECT_TRUE(Becomes(first, {at.x, at.y, hlen, 53}));
    }
    x.Key(XK_Right);
    hlen = std::min(hlen, m.w);
    EXPECT_TRUE(Becomes(first, {m.x, py, hlen, 53}));
    EXPECT_TRUE(ZeroAt(first, false));
    x.Key(XK_Down);
    vlen = std::min(vlen, m.h);
    EXPECT_TRUE(Becomes(first, {px, m.y, 67, vlen}));
    EXPECT_TRUE(ZeroAt(first, false));
    x.Key(XK_Left);
    EXPECT_TRUE(Becomes(first, {m.x, py, hlen, 53}));
    x.Key(XK_Up);
    EXPECT_TRUE(Becomes(first, {px, m.y, 67, vlen}));
    x.Key(XK_minus);
    for (int grow = 0; grow < 5; grow++) // from 9/10 of the smaller height, past this one
      x.Key(XK_equal);
    vlen = m.h;
    EXPECT_TRUE(Becomes(first, {px, m.y, 67, vlen}));
    x.MoveTo(px + 30, py); // a triple click turns it
    for (int click = 0; click < 3; click++) {
      ClickGap();
      x.Click(1);
    }
    EXPECT_TRUE(Becomes(first, {m.x, py, hlen, 53}));
    EXPECT_TRUE(ZeroAt(first, true));
    x.MoveTo(m.x + m.w * 2 / 3, m.y + m.h / 4);
    const size_t shown = x.Windows().size();
    x.Key(XK_c); // a copy takes the whole monitor
    Window copy = Shown(shown + 1);
    EXPECT_TRUE(Becomes(copy, {m.x, m.y + m.h / 4, m.w, 53}));
  }
  if (GetParam().heads != XServer::OUTPUTS)
    return;
  // A monitor plugged in while rulers are up takes rulers at once.
  const Geometry m = {monitors[1].x, monitors[1].y + monitors[1].h, 1024, 768};
  x.Plug(m);
  ASSERT_TRUE(WaitFor([&] { return x.Monitors().size() == 3; }));
  ASSERT_TRUE(x.Focus(first));
  x.MoveTo(m.x + 100, m.y + 300);
  x.Key(XK_Down);
  EXPECT_TRUE(Becomes(first, {m.x + 100, m.y, 67, std::min(vlen, m.h)}));
  x.MoveTo(m.x + 200, m.y + 400);
  const size_t shown = x.Windows().size();
  x.Key(XK_c);
  EXPECT_TRUE(Becomes(Shown(shown + 1), {m.x + 200, m.y, 67, m.h}));
}

// A side-by-side pair with a shorter monitor to the right, as two video cards and as one card's
// two outputs, bare and under window managers that put a new window on the pointer's monitor or
// on the main one; a laptop as the main monitor, right of and lower than a larger one; GNOME's
// and KDE's Wayland sessions with two monitors, through their Xwayland.
const std::vector<Geometry> SIDE_BY_SIDE = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
INSTANTIATE_TEST_SUITE_P(
    Layouts, TwoMonitors,
    ::testing::Values(
        Layout{"SideBySide", "", SIDE_BY_SIDE, 0},
        Layout{"MainLowerRight", "", {{1920, 280, 1280, 800}, {0, 0, 1920, 1080}}, 1},
        Layout{"SideBySideOpenbox", "openbox", SIDE_BY_SIDE, 1},
        Layout{"Outputs", "", SIDE_BY_SIDE, 1, XServer::OUTPUTS},
        Layout{"OutputsXfwm4", "xfwm4", SIDE_BY_SIDE, 1, XServer::OUTPUTS},
        Layout{"OutputsKwin", "kwin_x11", SIDE_BY_SIDE, 1, XServer::OUTPUTS},
        Layout{"Mutter", "mutter", {{0, 0, 1280, 800}, {1280, 0, 1024, 768}}, 0},
        Layout{"KwinWayland", "kwin_wayland", {{0, 0, 1280, 800}, {1280, 0, 1280, 800}}, 0}),
    [](const auto &info) { return info.param.name; });

// A server with two X screens, pixtape run on the second (DISPLAY=:N.1), smaller than the first:
// every length and edge is that screen's.
TEST(SecondScreen, RulersFitTheScreenTheyRunOn) {
  XServer x({{0, 0, 1280, 800}, {0, 0, 1024, 768}}, "", XServer::SCREENS);
  Display *dpy = x.display();
  XTestFakeMotionEvent(dpy, 1, 500, 600, CurrentTime); // where pixtape starts
  XSync(dpy, False);
  PixtapeRun run(&x, {}, (x.name() + ".1").c_str());
  ASSERT_EQ(run.launcher_status(), 0);
  Window ruler = None;
  ASSERT_TRUE(WaitFor([&] {
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    XQueryTree(dpy, RootWindow(dpy, 1), &root, &parent, &kids, &n);
    for (unsigned i = 0; i < n; i++) {
      XWindowAttributes a;
      if (XGetWindowAttributes(dpy, kids[i], &a) && a.map_state == IsViewable && a.width > 1)
        ruler = kids[i];
    }
    if (kids)
      XFree(kids);
    return ruler != None;
  }));
  EXPECT_TRUE(x.WaitForGeometry(ruler, {0, 0, 1024, 53}));
  XTestFakeMotionEvent(dpy, 1, 300, 20, CurrentTime); // on the ruler, which takes the keys
  XSync(dpy, False);
  x.Key(XK_Up);
  EXPECT_TRUE(x.WaitForGeometry(ruler, {300, 0, 67, 768}));
  x.Key(XK_equal); // already as long as the screen
  x.Key(XK_Left);
  EXPECT_TRUE(x.WaitForGeometry(ruler, {0, 20, 1024, 53}));
}

// A 30 px panel across the top of the main one of two monitors: a ruler against the top edge
// there lies below it, and on the other monitor at its top. Window managers keep a dock in a frame,
// kwin and icewm inside a wrapper too, and icewm has a taskbar of its own.
class PanelOnTheMain : public Ruler, public ::testing::WithParamInterface<std::string> {
protected:
  PanelOnTheMain()
    : Ruler(GetParam(), SIDE_BY_SIDE, XServer::OUTPUTS) {}
};

TEST_P(PanelOnTheMain, RulersAgainstAnEdgeStayOutOfIt) {
  ASSERT_TRUE(x.ShowPanel({0, 0, 1920, 30}, XServer::TOP));
  // the main monitor's bottom above the desktop's own bar along it (icewm's taskbar), which the
  // desktop's work area, spanning both monitors, leaves out
  const Geometry work = x.WorkArea();
  const int bottom = std::min(1080, work.y + work.h);
  ASSERT_TRUE(x.Focus(first));
  x.MoveTo(700, 500);
  x.Key(XK_Down);
  EXPECT_TRUE(Becomes(first, {700, 30, 67, bottom - 30}));
  // kwin keeps a window that lies in that work area inside it
  const int top = GetParam() == "kwin_x11" ? 30 : 0;
  x.MoveTo(2500, 500);
  x.Key(XK_Down);
  EXPECT_TRUE(Becomes(first, {2500, top, 67, std::min(bottom - 30, 1024)}));
}

INSTANTIATE_TEST_SUITE_P(Desktops, PanelOnTheMain,
                         ::testing::Values("openbox", "xfwm4", "kwin_x11", "icewm"));

// One monitor with a panel across its top and a dock on its left (GNOME's top bar, Ubuntu's
// dock): a ruler against an edge lies beside them, no longer than the room they leave.
class Panels : public OnDesktop {};

TEST_P(Panels, RulersAgainstAnEdgeLieBesideThem) {
  ASSERT_TRUE(x.ShowPanel({0, 0, 1280, 30}, XServer::TOP));
  ASSERT_TRUE(x.ShowPanel({0, 30, 48, 770}, XServer::LEFT));
  ASSERT_TRUE(x.Focus(first));
  x.MoveTo(700, 500);
  x.Key(XK_Up);
  EXPECT_TRUE(Becomes(first, {700, 30, 67, 770}));
  x.Key(XK_Left);
  EXPECT_TRUE(Becomes(first, {48, 500, 1232, 53}));
}

INSTANTIATE_TEST_SUITE_P(OneMonitor, Panels, ::testing::Values("openbox", "xfwm4"));

// Under each desktop ----------------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(Desktops, OnDesktop, ::testing::ValuesIn(Desktops()),
                         [](const auto &info) { return NameOf(info.param); });

INSTANTIATE_TEST_SUITE_P(
    Keys, Close,
    ::testing::Combine(::testing::Values(""),
                       ::testing::Values(std::make_pair(XK_Escape, Mods{}),
                                         std::make_pair(XK_w, Mods{XK_Control_L}),
                                         std::make_pair(XK_x, Mods{XK_Control_L}))));
INSTANTIATE_TEST_SUITE_P(Desktops, Close,
                         ::testing::Combine(::testing::ValuesIn(Managed()),
                                            ::testing::Values(std::make_pair(XK_Escape, Mods{}))),
                         [](const auto &info) { return NameOf(std::get<0>(info.param)); });

INSTANTIATE_TEST_SUITE_P(Modifiers, Quit,
                         ::testing::Combine(::testing::Values(""),
                                            ::testing::Values(Mods{}, Mods{XK_Shift_L},
                                                              Mods{XK_Control_L}, Mods{XK_Alt_L})));
INSTANTIATE_TEST_SUITE_P(Desktops, Quit,
                         ::testing::Combine(::testing::ValuesIn(Managed()),
                                            ::testing::Values(Mods{})),
                         [](const auto &info) { return NameOf(std::get<0>(info.param)); });

} // namespace
