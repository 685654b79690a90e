// Start-up: the help text, the detach from the shell, the first ruler, and the end of the program.
// See LICENSE file for copyright and license details.
#include <gtest/gtest.h> // before Xlib, whose macros (None, Status) clash with it

#include "XServer.h"

#include <X11/keysym.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

static std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

class Help : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(Help, PrintsTheHelpTextOnStderrAndExitsOneWithoutADisplay) {
  PixtapeRun run(nullptr, GetParam());
  EXPECT_EQ(run.launcher_status(), 1);
  EXPECT_EQ(run.Stdout(), "");
  const std::string help = run.Stderr();
  const std::vector<std::string> want = {
      "",
      "pixtape - a simple onscreen pixel ruler for debugging GUIs",
      "Version 1.05",
      "",
      "KEYBOARD OPERATIONS",
      "    'c'                   Make a copy of the current ruler (in focus)",
      "    'Esc'                 Closes current ruler (in focus)",
      "    'q'                   Quit all rulers",
      "    Up,Down,Left,Right    Re-orients ruler (arrow points to where zero will be)",
      "",
      "MOUSE OPERATIONS",
      "    Left-Drag             Drags current ruler around for positioning",
      "    Left-Double-click     Reverses direction of current ruler's numbers",
      "    Left-Triple-click     Rotates current ruler 90 degrees",
      "    Middle-Click          Makes copy of current ruler",
      "",
  };
  std::vector<std::string> lines = Lines(help);
  ASSERT_GT(lines.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + want.size()), want);

  // then AUTHOR (4 lines), BUGS (2), COPYRIGHT (1, empty, 4), one empty line between sections
  std::vector<std::string> shape;
  for (size_t i = want.size(); i < lines.size(); i++) {
    const std::string &l = lines[i];
    shape.push_back(l.empty() ? "" : l.rfind("    ", 0) == 0 ? "    " : l);
  }
  std::vector<std::string> sections = {"AUTHOR", "    ", "    ", "    ", "    ",      "",
                                       "BUGS",   "    ", "    ", "",     "COPYRIGHT", "    ",
                                       "",       "    ", "    ", "    ", "    "};
  EXPECT_EQ(shape, sections);
  EXPECT_NE(help.find("pixtape bug report"), std::string::npos);
  EXPECT_NE(help.find("https://www.fltk.org/"), std::string::npos);
  EXPECT_EQ(help.back(), '\n');
  EXPECT_EQ(help.find('\t'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(HelpArguments, Help,
                         ::testing::Values(std::vector<std::string>{"-h"},
                                           std::vector<std::string>{"-help"},
                                           std::vector<std::string>{"-hello"},
                                           std::vector<std::string>{"a", "b", "-h"},
                                           std::vector<std::string>{"-h", "--help"}));

class OtherArguments : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(OtherArguments, StartARulerAsWithoutArguments) {
  XServer x;
  PixtapeRun run(&x, GetParam());
  EXPECT_EQ(run.launcher_status(), 0);
  EXPECT_EQ(run.Stderr(), "");
  Window ruler = run.FirstRuler();
  ASSERT_NE(ruler, None);
  EXPECT_TRUE(x.WaitForGeometry(ruler, {0, 0, 1280, 53}));
}

INSTANTIATE_TEST_SUITE_P(
    Ignored, OtherArguments,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--help"},
                      std::vector<std::string>{"-H"}, std::vector<std::string>{"h"},
                      std::vector<std::string>{"-"}, std::vector<std::string>{""},
                      std::vector<std::string>{"-display", ":99"}));

// Started as daemons and some launchers start programs, with SIGCHLD ignored (timeout(1) would
// reset it), so that the kernel reaps pixtape's children itself.
const std::vector<std::string> IGNORING_SIGCHLD = {"bash", "-c",
                                                   "trap '' CHLD; exec \"$0\" \"$@\""};

static bool IgnoresSigchld(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("SigIgn:", 0) == 0)
      return std::stoull(line.substr(7), nullptr, 16) >> (SIGCHLD - 1) & 1;
  return false;
}

TEST(Detach, TheShellGetsZeroBackWhileTheRulerStaysUp) {
  XServer x;
  PixtapeRun run(&x, {}, nullptr, IGNORING_SIGCHLD);
  ASSERT_EQ(run.launcher_status(), 0);
  Window ruler = run.FirstRuler();
  ASSERT_NE(ruler, None);
  // `out=$(pixtape)` returns: the ruler process does not hold the launcher's stdout
  EXPECT_TRUE(run.WaitStdoutEnd());
  EXPECT_TRUE(run.Running());
  EXPECT_TRUE(IgnoresSigchld(run.ruler_pid())) << "the ruler process changed what it inherited";
}

TEST(Detach, WithNoDisplayTheShellGetsAFailureAndTheToolkitsMessage) {
  PixtapeRun unset(nullptr);
  EXPECT_EQ(unset.launcher_status(), 1);
  EXPECT_NE(unset.Stderr(), "");
  EXPECT_EQ(PixtapeRun(nullptr, {}, nullptr, IGNORING_SIGCHLD).launcher_status(), 1);

  ASSERT_NE(access("/tmp/.X11-unix/X9999", F_OK), 0) << "display :9999 exists";
  PixtapeRun unreachable(nullptr, {}, ":9999");
  EXPECT_EQ(unreachable.launcher_status(), 1);
  EXPECT_NE(unreachable.Stderr().find(":9999"), std::string::npos) << unreachable.Stderr();
}

// Launchers that start programs with descriptors closed: some desktop shortcuts and daemons.
class ClosedStreams : public ::testing::TestWithParam<std::string> {};

TEST_P(ClosedStreams, TheShellStillGetsZeroBackOnceTheRulerIsUp) {
  const std::vector<std::string> closing = {"sh", "-c", "exec \"$0\" \"$@\" " + GetParam()};
  XServer x;
  PixtapeRun run(&x, {}, nullptr, closing);
  EXPECT_EQ(run.launcher_status(), 0);
  EXPECT_NE(run.FirstRuler(), None);
  EXPECT_TRUE(run.Running());
  EXPECT_EQ(PixtapeRun(nullptr, {}, nullptr, closing).launcher_status(), 1) << "with no display";
}

INSTANTIATE_TEST_SUITE_P(Detach, ClosedStreams,
                         ::testing::Values("<&- >&-", "2>&-", "<&- >&- 2>&-"));

// A script may take a screenshot the moment pixtape returns, even while the window manager is busy
// (held here for 0.6 s), and a ruler is only there once it is viewable and painted.
TEST(Detach, TheShellGetsItsPromptBackOnceTheRulerIsOnTheScreen) {
  XServer x(1280, 800, "openbox");
  if (!x.skipped().empty())
    GTEST_SKIP() << x.skipped();
  x.HoldDesktop(true);
  std::thread busy([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    x.HoldDesktop(false);
  });
  PixtapeRun run(&x);
  // read once, on purpose: what a script sees right after the prompt comes back
  const std::vector<Window> shown = x.Windows();
  const bool painted = shown.size() == 1 && x.WaitPainted(shown[0], 0);
  busy.join();
  EXPECT_EQ(run.launcher_status(), 0);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_TRUE(painted);
}

// `out=$(pixtape 2>&1)` and `pixtape 2>&1 | cat` wait for the end of a stderr that is a pipe.
TEST(Detach, ACapturedStderrIsLetGoOnceTheRulerIsUp) {
  XServer x;
  PixtapeRun run(&x, {}, nullptr, {"sh", "-c", "\"$0\" \"$@\" 2>&1 | cat"});
  EXPECT_EQ(run.launcher_status(), 0);
  EXPECT_NE(run.FirstRuler(), None);
  EXPECT_TRUE(run.Running());
}

// The ruler process of the pixtape that this test is waiting for: the launching process's child.
static pid_t WaitedForRulerProcess() {
  auto parent = [](pid_t pid) {
    std::string stat;
    try {
      std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
      stat.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure &) { // ended between the listing and the read
      return -1;
    }
    const size_t name_end = stat.rfind(')'); // the state, then the parent, follow the name
    return name_end == std::string::npos ? -1 : atoi(stat.c_str() + name_end + 4);
  };
  for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
    const pid_t pid = atoi(entry.path().filename().c_str());
    if (pid > 0 && parent(pid) != getpid() && parent(parent(pid)) == getpid())
      return pid;
  }
  return -1;
}

// While another client holds the server (a screen locker, a screenshot tool), the ruler process
// waits; the shell gets its prompt back all the same, and the ruler comes up once the server is
// let go. A ruler process killed before its ruler is up is told apart from a failure to start.
TEST(Detach, AHeldServerOrADeathBeforeTheRulerIsUpIsToldTheShell) {
  XServer x;
  Display *holder = XOpenDisplay(x.name().c_str());
  ASSERT_NE(holder, nullptr);
  XGrabServer(holder);
  XSync(holder, False);
  PixtapeRun held(&x);
  EXPECT_EQ(held.launcher_status(), 0);
  std::thread killer([] {
    pid_t ruler = -1;
    if (WaitFor([&] { return (ruler = WaitedForRulerProcess()) > 0; }))
      kill(ruler, SIGKILL);
  });
  PixtapeRun killed(&x);
  killer.join();
  EXPECT_EQ(killed.launcher_status(), 128 + SIGKILL);
  XUngrabServer(holder);
  XCloseDisplay(holder);
  EXPECT_NE(held.FirstRuler(), None);
}

TEST(Detach, AScreenTheServerDoesNotHaveIsADisplayThatCannotBeOpened) {
  XServer x;
  for (const char *screen : {".-1", ".5"}) {
    const std::string display = x.name() + screen;
    PixtapeRun run(nullptr, {}, display.c_str());
    EXPECT_EQ(run.launcher_status(), 1) << display;
    EXPECT_NE(run.Stderr().find(display), std::string::npos) << run.Stderr();
  }
}

// Ctrl+C in a script that started pixtape signals the script's whole process group.
TEST(Detach, RulersOutliveACtrlCMeantForTheScriptThatStartedThem) {
  XServer x;
  PixtapeRun run(&x, {}, nullptr, {"setsid", "sh", "-c", "\"$0\" \"$@\""});
  ASSERT_EQ(run.launcher_status(), 0);
  Window ruler = run.FirstRuler();
  ASSERT_NE(ruler, None);
  kill(-run.launcher_pid(), SIGINT);
  ASSERT_TRUE(x.Focus(ruler));
  x.Key(XK_minus); // handled only by a ruler process that the signal did not end
  EXPECT_TRUE(x.WaitForGeometry(ruler, {0, 0, 1152, 53}));
  EXPECT_TRUE(run.Running());
}

TEST(FirstRuler, ClosedByTheWindowManagerEndsTheProgramWithZero) {
  XServer x;
  PixtapeRun run(&x);
  Window ruler = run.FirstRuler();
  ASSERT_NE(ruler, None);
  x.AskToClose(ruler);
  EXPECT_EQ(run.WaitExit(), 0);
  EXPECT_TRUE(x.WaitForWindows(0).empty());
}
