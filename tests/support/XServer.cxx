// Test support: private Xvfb servers, XTEST input, and runs of the real binary.
// See LICENSE file for copyright and license details.
#include "XServer.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xinerama.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

std::ostream &operator<<(std::ostream &os, const Geometry &g) {
  return os << g.w << "x" << g.h << "+" << g.x << "+" << g.y;
}

static long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool WaitFor(const std::function<bool()> &pred, int timeout_ms) {
  long end = NowMs() + timeout_ms;
  for (;;) {
    if (pred())
      return true;
    if (NowMs() > end)
      return pred();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Windows vanish between a query and the next request; that is no failure of the test.
static int IgnoreXError(Display *, XErrorEvent *) {
  return 0;
}

const std::vector<std::string> &Desktops() {
  static const std::vector<std::string> all = {
      "",      "openbox",  "xfwm4",  "kwin_x11",     "i3",
      "marco", "metacity", "muffin", "kwin_wayland", "mutter",
      "dwm",   "bspwm",    "labwc",  "fluxbox",      "icewm"};
  return all;
}

static bool IsWayland(const std::string &desktop) {
  return desktop == "kwin_wayland" || desktop == "mutter" || desktop == "labwc";
}

// The program's path, from PATH; empty when it is not installed.
static std::string InPath(const std::string &program) {
  std::istringstream path(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
  for (std::string dir; std::getline(path, dir, ':');)
    if (access((dir + "/" + program).c_str(), X_OK) == 0)
      return dir + "/" + program;
  return "";
}

static std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// In a child process: runs the program argv names, found through PATH, or ends with 127.
[[noreturn]] static void Exec(const std::vector<std::string> &argv) {
  std::vector<char *> v;
  for (const std::string &a : argv)
    v.push_back(const_cast<char *>(a.c_str()));
  v.push_back(nullptr);
  execvp(v[0], v.data());
  _exit(127);
}

// The name this program runs under, as the X server tells it to a compositor.
static std::string Argv0() {
  std::string cmdline = ReadFile("/proc/self/cmdline");
  return cmdline.substr(0, cmdline.find('\0'));
}

XServer::XServer(int width, int height, const std::string &desktop)
  : XServer({{0, 0, width, height}}, desktop) {}

XServer::XServer(const std::vector<Geometry> &monitors, const std::string &desktop, Heads heads)
  : width_(0)
  , height_(0)
  , desktop_(desktop)
  , monitors_(monitors) {
  for (const Geometry &m : monitors) {
    width_ = std::max(width_, m.x + m.w);
    height_ = std::max(height_, m.y + m.h);
  }
  // Rulers shown on it, in this process or in pixtape's, get the same fonts on every machine.
  setenv("FONTCONFIG_FILE", PIXTAPE_TEST_FONTS, 1);
  XSetErrorHandler(IgnoreXError);
  if (!IsWayland(desktop)) {
    if ((monitors.size() == 1 && heads == XINERAMA) || heads == SCREENS)
      StartXvfb();
    else if (!StartXorg(heads))
      return;
  }
  if (!desktop.empty() && !StartDesktop())
    Kill();
}

// A scratch folder for the server and the desktop, removed with them; mode 0700, as a runtime
// directory must be.
void XServer::MakeScratch() {
  char dir[] = "/tmp/pixtape-desktop-XXXXXX";
  if (!mkdtemp(dir))
    throw std::runtime_error("mkdtemp");
  dir_ = dir;
}

void XServer::StartXvfb() {
  std::vector<std::string> args = {"Xvfb"};
  for (size_t i = 0; i < monitors_.size(); i++)
    args.insert(args.end(),
                {"-screen", std::to_string(i),
                 std::to_string(monitors_[i].w) + "x" + std::to_string(monitors_[i].h) + "x24"});
  args.insert(args.end(), {"-nolisten", "tcp", "-noreset"});
  StartServer(args);
}

// Xvfb lays every screen at the origin: a real monitor layout takes Xorg's dummy video driver.
bool XServer::StartXorg(Heads heads) {
  if (InPath("Xorg").empty() ||
      !std::filesystem::exists("/usr/lib/xorg/modules/drivers/dummy_drv.so")) {
    skipped_ = "Xorg or its dummy driver is not installed (tools/setup --test installs them)";
    return false;
  }
  MakeScratch();
  std::ofstream conf(dir_ + "/xorg.conf");
  conf << "Section \"ServerFlags\"\n"
       << (heads == XINERAMA ? "  Option \"Xinerama\" \"true\"\n" : "")
       << "  Option \"AutoAddDevices\" \"false\"\n  Option \"DontVTSwitch\" \"true\"\nEndSection\n";
  if (heads == OUTPUTS) {
    // One card whose first output is on; the others are plugged in as a user would, with xrandr.
    conf << R"(Section "Device"
  Identifier "d"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "m"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "s"
  Device "d"
  Monitor "m"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 4096 2048
  EndSubSection
EndSection
)";
  } else {
    std::string layout;
    for (size_t i = 0; i < monitors_.size(); i++) {
      const Geometry &m = monitors_[i];
      // A mode of that size at 30 Hz, its blanking wide enough not to read as reduced blanking,
      // which the dummy driver refuses; it shows nothing, it only needs the timings.
      const int hsync = m.w + m.w / 20, htotal = m.w + m.w / 4, vtotal = m.h + m.h / 20;
      char section[1024];
      snprintf(section, sizeof section, R"(Section "Device"
  Identifier "d%zu"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "m%zu"
  HorizSync 5-1000
  VertRefresh 5-200
  Modeline "%dx%d" %.3f %d %d %d %d %d %d %d %d
EndSection
Section "Screen"
  Identifier "s%zu"
  Device "d%zu"
  Monitor "m%zu"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "%dx%d"
  EndSubSection
EndSection
)",
               i, i, m.w, m.h, htotal * vtotal * 30 / 1e6, m.w, hsync, hsync + m.w / 10, htotal,
               m.h, m.h + 3, m.h + 8, vtotal, i, i, i, m.w, m.h);
      conf << section;
      layout += "  Screen " + std::to_string(i) + " \"s" + std::to_string(i) + "\" " +
                std::to_string(m.x) + " " + std::to_string(m.y) + "\n";
    }
    conf << "Section \"ServerLayout\"\n  Identifier \"layout\"\n" << layout << "EndSection\n";
  }
  conf.close();
  // -sharevts: the console's virtual terminals stay as they are
  std::vector<std::string> args = {
      "Xorg",      "-config", dir_ + "/xorg.conf", "-logfile",  dir_ + "/xorg.log",
      "-nolisten", "tcp",     "-noreset",          "-sharevts", "-novtswitch"};
  if (heads == XINERAMA)
    args.push_back("+xinerama");
  StartServer(args);
  if (heads == OUTPUTS) {
    std::vector<Geometry> monitors;
    monitors.swap(monitors_);
    for (const Geometry &m : monitors)
      Plug(m);
  }
  return true;
}

// Starts an X server (argv, less -displayfd) and connects to it.
void XServer::StartServer(const std::vector<std::string> &args) {
  int fds[2];
  if (pipe(fds) != 0)
    throw std::runtime_error("pipe");
  std::vector<std::string> argv = args;
  argv.insert(argv.begin() + 1, {"-displayfd", std::to_string(fds[1])});
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM); // a crashed or exiting test takes its server with it
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    close(fds[0]);
    Exec(argv);
  }
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(fds[0]);
  if (number.empty())
    throw std::runtime_error(args[0] + " did not start");
  name_ = ":" + number;
  dpy_ = XOpenDisplay(name_.c_str());
  if (!dpy_)
    throw std::runtime_error("cannot open " + name_);
}

// Starts the desktop's window manager on the Xvfb, or its compositor, and waits until the window
// manager has taken the screen. Every process of it runs in a process group of its own, with a
// scratch folder as HOME and XDG_RUNTIME_DIR.
bool XServer::StartDesktop() {
  if (dir_.empty())
    MakeScratch();
  std::string program = InPath(desktop_);
  if (program.empty() || InPath("dbus-run-session").empty()) {
    skipped_ =
        desktop_ + " is not installed (tools/setup --test installs it where the release has it)";
    return false;
  }
  if (desktop_.rfind("kwin", 0) == 0) {
    // The packaged kwin_x11 and kwin_wayland carry a file capability (cap_sys_resource) that a
    // sandbox without file capabilities refuses to exec; a plain copy runs. It keeps its name,
    // which kwin_wayland's Qt platform plugin asks for.
    std::string copy = dir_ + "/" + desktop_;
    std::filesystem::copy_file(program, copy);
    program = copy;
  }
  const std::string w = std::to_string(monitors_[0].w), h = std::to_string(monitors_[0].h);
  std::vector<std::string> argv = {"dbus-run-session", "--", program};
  std::vector<std::string> env;
  if (desktop_ == "kwin_wayland" || desktop_ == "labwc") {
    // they run the session's command with DISPLAY set to their Xwayland, and drop its output;
    // labwc runs it in a session of its own, which outlives labwc unless killed by its pid
    std::ofstream(dir_ + "/session")
        << "#!/bin/sh\necho $$ >" << dir_
        << "/session.pid\nprintf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" >" << dir_
        << "/display.new\nmv " << dir_ << "/display.new " << dir_
        << "/display\nexec sleep 100000\n";
    chmod((dir_ + "/session").c_str(), 0700);
  }
  if (desktop_ == "openbox") {
    argv.push_back("--sm-disable");
  } else if (desktop_ == "xfwm4") {
    argv.insert(argv.end(), {"--compositor=off", "--sm-client-disable"});
  } else if (desktop_ == "kwin_x11") {
    argv.push_back("--replace");
    env = {"QT_QPA_PLATFORM=xcb", "KWIN_COMPOSE=N"};
  } else if (desktop_ == "i3") {
    // Debian's configuration less its exec lines: the first-run wizard would hold the keyboard
    std::istringstream config(ReadFile("/etc/i3/config"));
    std::ofstream out(dir_ + "/i3.conf");
    for (std::string line; std::getline(config, line);)
      if (line.rfind("exec", 0) != 0)
        out << line << "\n";
    argv.insert(argv.end(), {"-c", dir_ + "/i3.conf"});
  } else if (desktop_ == "marco" || desktop_ == "metacity") {
    argv.insert(argv.end(), {"--no-composite", "--replace"});
  } else if (desktop_ == "muffin") {
    // muffin 6 asks the session for its display server when not told; there is no session here
    argv.insert(argv.end(), {"--x11", "--replace"});
  } else if (desktop_ == "fluxbox") {
    // as it comes, with its toolbar, less the wallpaper: on its first run it sets Debian's with
    // fbsetbg, which fails on this server and says so in a window that takes the focus
    std::filesystem::create_directories(dir_ + "/.fluxbox");
    std::ofstream(dir_ + "/.fluxbox/overlay") << "background: none\n";
  } else if (desktop_ == "icewm") {
    // as it comes, with its taskbar
  } else if (desktop_ == "dwm") {
    // as it comes: no options, no configuration file
  } else if (desktop_ == "bspwm") {
    // a border of its own around every window, wider than its default 1 px, and polybar's
    // example bar along the top, a child of the root that bspwm does not list
    if (InPath("polybar").empty()) {
      skipped_ = "polybar is not installed (tools/setup --test installs it)";
      return false;
    }
    std::ofstream(dir_ + "/bspwmrc")
        << "#!/bin/sh\nbspc config border_width 2\npolybar example >/dev/null 2>&1 &\n";
    chmod((dir_ + "/bspwmrc").c_str(), 0700);
    argv.insert(argv.end(), {"-c", dir_ + "/bspwmrc"});
  } else if (desktop_ == "labwc") {
    // Raspberry Pi OS's compositor (wlroots), headless; its one output is 1280x720
    env = {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"};
    argv.insert(argv.end(), {"--startup", dir_ + "/session"});
  } else if (desktop_ == "kwin_wayland") {
    // kwin 6.7 hands XTEST input from its Xwayland to its own input devices, as a user's hands
    // reach them, once the user allows the program to control input; this test allows it ahead,
    // as ticking "Always allow apps claiming to be ..." in kwin's prompt does.
    std::filesystem::create_directories(dir_ + "/.config");
    std::ofstream(dir_ + "/.config/kwinrc")
        << "[Xwayland]\nXwaylandEisNoPromptApps=" << Argv0() << ","
        << std::filesystem::path(Argv0()).filename().string() << "\n";
    // kwin's outputs are all of one size, side by side
    argv.insert(argv.end(),
                {"--virtual", "--xwayland", "--width", w, "--height", h, "--output-count",
                 std::to_string(monitors_.size()), "--exit-with-session", dir_ + "/session"});
  } else if (desktop_ == "mutter") {
    argv.insert(argv.end(), {"--headless", "--wayland"});
    for (const Geometry &m : monitors_) // side by side, in this order
      argv.insert(argv.end(),
                  {"--virtual-monitor", std::to_string(m.w) + "x" + std::to_string(m.h)});
  } else {
    throw std::runtime_error("no desktop " + desktop_);
  }
  const std::string log = dir_ + "/log";
  session_ = fork();
  if (session_ == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int null = open("/dev/null", O_RDWR), out = open(log.c_str(), O_WRONLY | O_CREAT, 0600);
    dup2(null, 0);
    dup2(out, 1);
    dup2(out, 2);
    for (const char *v : {"WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER",
                          "XAUTHORITY", "DISPLAY"})
      unsetenv(v);
    if (!IsWayland(desktop_))
      setenv("DISPLAY", name_.c_str(), 1);
    setenv("HOME", dir_.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    for (const std::string &e : env)
      putenv(const_cast<char *>(e.c_str()));
    Exec(argv);
  }
  setpgid(session_, session_);
  auto why = [&](const std::string &what) {
    std::string text = ReadFile(log);
    size_t from = text.size() > 300 ? text.size() - 300 : 0;
    skipped_ = desktop_ + " did not start here: " + what + "; its log ends: " + text.substr(from);
    return false;
  };

  if (IsWayland(desktop_)) {
    // the compositor's Xwayland: kwin's session command names it; mutter's log does
    std::string xauth;
    bool named = WaitFor(
        [&] {
          if (desktop_ != "mutter") {
            std::istringstream in(ReadFile(dir_ + "/display"));
            std::getline(in, name_);
            std::getline(in, xauth);
          } else {
            std::string text = ReadFile(log);
            const std::string said = "Using public X11 display ";
            size_t at = text.find(said);
            if (at != std::string::npos)
              name_ = text.substr(at + said.size(), text.find(',', at) - at - said.size());
            for (auto &f : std::filesystem::directory_iterator(dir_))
              if (f.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0)
                xauth = f.path();
          }
          return !name_.empty();
        },
        2 * WAIT_MS);
    if (!named)
      return why("no Xwayland display");
    if (!xauth.empty())
      setenv("XAUTHORITY", xauth.c_str(), 1); // for this process and the pixtape it runs
    if (!WaitFor([&] { return (dpy_ = XOpenDisplay(name_.c_str())) != nullptr; }))
      return why("cannot open its Xwayland display " + name_);
    width_ = DisplayWidth(dpy_, DefaultScreen(dpy_));
    height_ = DisplayHeight(dpy_, DefaultScreen(dpy_));
  }
  if (!WaitFor(
          [&] { return Longs(DefaultRootWindow(dpy_), "_NET_SUPPORTING_WM_CHECK").size() == 1; },
          2 * WAIT_MS))
    return why("no window manager took the screen");
  // A window manager may name itself before it manages new windows, and openbox drops the map
  // requests that come in meanwhile: show windows of the test's own, one after another, until one
  // is managed.
  bool managed = WaitFor(
      [&] {
        Window probe = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(dpy_, probe);
        XSync(dpy_, False);
        bool done = WaitFor([&] { return !Longs(probe, "WM_STATE").empty(); }, 500);
        XDestroyWindow(dpy_, probe);
        XSync(dpy_, False);
        return done;
      },
      2 * WAIT_MS);
  if (!managed)
    return why("it did not manage a new window");
  if (IsWayland(desktop_))
    ShowBackdrop();
  // i3 (Debian's configuration) and bspwm (here) start their bars in their own time
  if ((desktop_ == "i3" || desktop_ == "bspwm") && !WaitFor([&] { return !Docks().empty(); }))
    return why("its bar did not appear");
  // fluxbox's toolbar and icewm's taskbar along the bottom, in the work area once they are up
  if ((desktop_ == "fluxbox" || desktop_ == "icewm") &&
      !WaitFor([&] { return WorkArea().h < height_; }))
    return why("its taskbar did not appear");
  return true;
}

// On a Wayland desktop X programs see the pointer only while it is over an X window: elsewhere
// they keep the last position they saw, and so would a key pressed there. kwin 6.7 moves its own
// pointer with XTEST's motion, and tells its Xwayland only over X windows, as it does with a
// user's mouse. Rulers lie over the program being measured; here that is an X window of the
// desktop's type, which the compositor keeps beneath every other, filling the screen.
void XServer::ShowBackdrop() {
  Window backdrop = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, width_, height_, 0, 0,
                                        WhitePixel(dpy_, DefaultScreen(dpy_)));
  Atom desktop = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
  XChangeProperty(dpy_, backdrop, XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<unsigned char *>(&desktop), 1);
  long undecorated[5] = {2, 0, 0, 0, 0}; // _MOTIF_WM_HINTS: no decorations, or labwc adds them
  Atom motif = XInternAtom(dpy_, "_MOTIF_WM_HINTS", False);
  XChangeProperty(dpy_, backdrop, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<unsigned char *>(undecorated), 5);
  XMapWindow(dpy_, backdrop);
  XSync(dpy_, False);
  if (!WaitFor([&] {
        XWindowAttributes a;
        return XGetWindowAttributes(dpy_, backdrop, &a) && a.map_state == IsViewable &&
               GeometryOf(backdrop) == Geometry{0, 0, width_, height_};
      }))
    throw std::runtime_error("the backdrop was not shown over the whole screen; it is at " +
                             (std::ostringstream() << GeometryOf(backdrop)).str());
}

XServer::~XServer() {
  Kill();
}

void XServer::Kill() {
  if (dpy_) // first, or Xlib ends this process when the server goes
    XCloseDisplay(dpy_);
  dpy_ = nullptr;
  if (session_ > 0) {
    // the session's command first, while its pid is surely still its own
    std::ifstream pid_file(dir_ + "/session.pid");
    pid_t script = 0;
    if (pid_file >> script && script > 0) {
      kill(script, SIGKILL);
      waitpid(script, nullptr, 0); // where it has come to this process
    }
    kill(-session_, SIGKILL);
    // and the processes of the group that have come to this process (a subreaper, for pixtape's
    // rulers) from their parents: a dead Xwayland left unreaped keeps its display's lock, and
    // after 33 such labwc finds no display
    while (waitpid(-session_, nullptr, 0) > 0) {
    }
    session_ = -1;
  }
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    dir_.clear();
  }
}

bool XServer::AltDrag(Window w, int dx, int dy) const {
  const Geometry from = GeometryOf(w);
  int px, py;
  VisiblePoint(w, &px, &py);
  const KeyCode alt = XKeysymToKeycode(dpy_, XK_Alt_L);
  XTestFakeKeyEvent(dpy_, alt, True, CurrentTime);
  MoveTo(px, py);
  Button(1, true);
  // the manager's move follows the pointer once it has taken the press and the pointer has
  // passed its drag threshold; up, for a window the manager keeps at the bottom of the screen
  const int nudge = dy < 0 ? -10 : 10;
  int step = 0;
  bool moved = WaitFor([&] {
    MoveTo(px + 10 + step++ % 2, py + nudge);
    return GeometryOf(w).y == from.y + nudge;
  });
  MoveTo(px + dx, py + dy);
  moved = moved && WaitForGeometry(w, {from.x + dx, from.y + dy, from.w, from.h});
  Button(1, false);
  XTestFakeKeyEvent(dpy_, alt, False, CurrentTime);
  XSync(dpy_, False);
  return moved;
}

bool XServer::ShowPanel(const Geometry &g, Edge edge) const {
  Window panel = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), g.x, g.y, g.w, g.h, 0, 0, 0);
  Atom dock = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(dpy_, panel, XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<unsigned char *>(&dock), 1);
  long strut[12] = {}; // left, right, top, bottom, then where along each edge
  if (edge == TOP) {
    strut[2] = g.y + g.h;
    strut[8] = g.x;
    strut[9] = g.x + g.w - 1;
  } else {
    strut[0] = g.x + g.w;
    strut[4] = g.y;
    strut[5] = g.y + g.h - 1;
  }
  XChangeProperty(dpy_, panel, XInternAtom(dpy_, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char *>(strut), 12);
  XMapWindow(dpy_, panel);
  XSync(dpy_, False);
  return WaitFor([&] {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy_, panel, &a) || a.map_state != IsViewable)
      return false;
    // with several monitors the desktop's one work area spans them all, and some desktops
    // (icewm) leave a panel on one monitor out of it
    const Geometry work = WorkArea();
    return Monitors().size() > 1 || (edge == TOP ? work.y >= g.y + g.h : work.x >= g.x + g.w);
  });
}

void XServer::HoldDesktop(bool held) const {
  if (session_ > 0)
    kill(-session_, held ? SIGSTOP : SIGCONT);
}

std::vector<Window> XServer::TopLevel() const {
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  std::vector<Window> all;
  if (XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &n))
    all.assign(children, children + n);
  if (children)
    XFree(children);
  return all;
}

long ResidentBytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stol(line.substr(6)) * 1024;
  return -1;
}

long long CpuNanoseconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = -1;
  in >> ns;
  return ns;
}

// The client window in a top-level window: itself without a window manager, else the window
// in the frame that the manager marked with WM_STATE (None for a window of the manager's own).
Window XServer::ClientOf(Window top) const {
  if (!managed())
    return top;
  std::vector<Window> todo = {top};
  for (size_t i = 0; i < todo.size(); i++) {
    if (!Longs(todo[i], "WM_STATE").empty())
      return todo[i];
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(dpy_, todo[i], &root, &parent, &children, &count))
      for (unsigned c = 0; c < count; c++)
        todo.push_back(children[c]);
    if (children)
      XFree(children);
  }
  return None;
}

// Whether a client window belongs to the desktop rather than to a program run on it: rulers
// carry their process, and the desktop's processes are all in its process group.
// A dock or bar is the desktop's, whoever started it (bspwm starts polybar in a session of its
// own).
bool XServer::DesktopsOwn(Window w) const {
  long pid = PidOf(w);
  const std::vector<long> type = Longs(w, "_NET_WM_WINDOW_TYPE");
  const long dock = static_cast<long>(XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_DOCK", False));
  return pid <= 0 || getpgid(static_cast<pid_t>(pid)) == session_ ||
         std::find(type.begin(), type.end(), dock) != type.end();
}

std::vector<Window> XServer::Windows() const {
  std::vector<Window> shown;
  for (Window top : TopLevel()) {
    Window w = ClientOf(top);
    XWindowAttributes a;
    if (w != None && XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable &&
        (a.width > 1 || a.height > 1) && !(managed() && DesktopsOwn(w)))
      shown.push_back(w);
  }
  return shown;
}

Geometry XServer::FrameOf(Window w) const {
  for (;;) {
    Window root, parent, *children = nullptr;
    unsigned n;
    if (!XQueryTree(dpy_, w, &root, &parent, &children, &n))
      return {-1, -1, -1, -1};
    if (children)
      XFree(children);
    if (parent == root)
      return GeometryOf(w);
    w = parent;
  }
}

Geometry XServer::WorkArea() const {
  std::vector<long> v = Longs(DefaultRootWindow(dpy_), "_NET_WORKAREA"); // one per desktop
  if (v.size() >= 4)
    return {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
            static_cast<int>(v[3])};
  // the screen less the bars along its edges, where they are shown
  int top = 0, left = 0, bottom = height_, right = width_;
  for (const Geometry &d : Docks()) {
    if (d.w >= d.h && d.y == 0)
      top = std::max(top, d.h);
    else if (d.w >= d.h && d.y + d.h == height_)
      bottom = std::min(bottom, d.y);
    else if (d.x == 0)
      left = std::max(left, d.w);
    else if (d.x + d.w == width_)
      right = std::min(right, d.x);
  }
  return {left, top, right - left, bottom - top};
}

std::vector<Geometry> XServer::Docks() const {
  const Atom dock = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_DOCK", False);
  std::vector<Geometry> docks;
  auto children = [&](Window w) {
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    std::vector<Window> all;
    if (XQueryTree(dpy_, w, &root, &parent, &kids, &n) && kids)
      all.assign(kids, kids + n);
    if (kids)
      XFree(kids);
    return all;
  };
  for (Window top : children(DefaultRootWindow(dpy_))) {
    std::vector<Window> candidates = children(top);
    candidates.push_back(top);
    for (Window w : candidates) {
      XWindowAttributes a;
      const std::vector<long> type = Longs(w, "_NET_WM_WINDOW_TYPE");
      if (std::find(type.begin(), type.end(), static_cast<long>(dock)) != type.end() &&
          XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable)
        docks.push_back(GeometryOf(w));
    }
  }
  return docks;
}

std::vector<Geometry> XServer::Monitors() const {
  int n = 0;
  XineramaScreenInfo *screens = XineramaQueryScreens(dpy_, &n);
  std::vector<Geometry> all;
  for (int i = 0; i < n; i++)
    all.push_back({screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height});
  if (screens)
    XFree(screens);
  if (all.empty()) // no Xinerama: one screen
    all.push_back({0, 0, width_, height_});
  return all;
}

void XServer::Plug(const Geometry &m) {
  const std::string output = "DUMMY" + std::to_string(monitors_.size());
  const std::string mode = std::to_string(m.w) + "x" + std::to_string(m.h);
  if (!monitors_.empty()) // the first output is on already, and has every mode
    Run({"xrandr", "--addmode", output, mode});
  const std::string pos = std::to_string(m.x) + "x" + std::to_string(m.y);
  std::vector<std::string> args = {"xrandr", "--output", output, "--mode", mode, "--pos", pos};
  if (monitors_.empty())
    args.push_back("--primary");
  Run(args);
  monitors_.push_back(m);
  width_ = std::max(width_, m.x + m.w);
  height_ = std::max(height_, m.y + m.h);
}

// Runs an X client (xrandr, setxkbmap) on this server, and returns once it has made its changes.
void XServer::Run(const std::vector<std::string> &argv) const {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", name_.c_str(), 1);
    Exec(argv);
  }
  int status = -1;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || StatusOf(status) != 0) {
    std::string said;
    for (const std::string &a : argv)
      said += " " + a;
    throw std::runtime_error("failed:" + said);
  }
}

std::vector<Window> XServer::WaitForWindows(size_t n, int timeout_ms) const {
  std::vector<Window> shown;
  WaitFor([&] { return (shown = Windows()).size() == n; }, timeout_ms);
  return shown;
}

Geometry XServer::GeometryOf(Window w) const {
  XWindowAttributes a;
  Window child;
  int x, y;
  if (!XGetWindowAttributes(dpy_, w, &a) ||
      !XTranslateCoordinates(dpy_, w, a.root, 0, 0, &x, &y, &child))
    return {-1, -1, -1, -1};
  return {x, y, a.width, a.height};
}

int XServer::BorderOf(Window w) const {
  XWindowAttributes a;
  return XGetWindowAttributes(dpy_, w, &a) ? a.border_width : 0;
}

bool XServer::WaitForGeometry(Window w, const Geometry &g, int timeout_ms) const {
  return WaitFor([&] { return GeometryOf(w) == g; }, timeout_ms);
}

std::vector<long> XServer::Longs(Window w, const char *property) const {
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char *data = nullptr;
  std::vector<long> values;
  if (XGetWindowProperty(dpy_, w, XInternAtom(dpy_, property, False), 0, 16384, False,
                         AnyPropertyType, &type, &format, &n, &after, &data) == Success &&
      data && format == 32) {
    const long *v = reinterpret_cast<const long *>(data); // as Xlib hands 32-bit items over
    values.assign(v, v + n);
  }
  if (data)
    XFree(data);
  return values;
}

long XServer::PidOf(Window w) const {
  std::vector<long> pid = Longs(w, "_NET_WM_PID");
  return pid.size() == 1 ? pid[0] : -1;
}

XServer::Image XServer::Grab(int x, int y, int w, int h) const {
  Image img = GrabWindow(DefaultRootWindow(dpy_), x, y, w, h);
  if (img.px.empty())
    throw std::runtime_error("XGetImage failed");
  return img;
}

XServer::Image XServer::GrabWindow(Window win, int x, int y, int w, int h) const {
  Image img{x, y, w, h, {}};
  XImage *xi = XGetImage(dpy_, win, x, y, w, h, AllPlanes, ZPixmap);
  if (!xi)
    return img;
  img.px.reserve(static_cast<size_t>(w) * h);
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++)
      img.px.push_back(XGetPixel(xi, i, j) & 0xffffff);
  XDestroyImage(xi);
  return img;
}

bool XServer::WaitPainted(Window w, int timeout_ms) const {
  return WaitFor(
      [&] {
        Geometry g = GeometryOf(w);
        if (g.w <= 1)
          return false;
        Image img = GrabWindow(w, 0, 0, g.w < 100 ? g.w : 100, g.h < 100 ? g.h : 100);
        size_t orange = 0;
        for (unsigned long p : img.px)
          orange += p == ORANGE;
        return !img.px.empty() && orange > img.px.size() / 2;
      },
      timeout_ms);
}

void XServer::MoveTo(int x, int y) const {
  XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
  XSync(dpy_, False);
}

void XServer::Button(unsigned button, bool down) const {
  XTestFakeButtonEvent(dpy_, button, down, CurrentTime);
  XSync(dpy_, False);
}

void XServer::Click(unsigned button) const {
  Button(button, true);
  Button(button, false);
  if (!managed() || IsWayland(desktop_)) // a compositor never sees XTEST's clicks
    return;
  // A window manager that takes a click on a window first (to focus or raise it) holds the
  // pointer until it hands the press on; meanwhile a motion moves the pointer, and the release
  // reaches the window where the pointer has gone. A person's hand is slower than that: the next
  // move waits until no grab holds the pointer.
  WaitFor([&] {
    if (XGrabPointer(dpy_, DefaultRootWindow(dpy_), False, 0, GrabModeAsync, GrabModeAsync, None,
                     None, CurrentTime) != GrabSuccess)
      return false;
    XUngrabPointer(dpy_, CurrentTime);
    XSync(dpy_, False);
    return true;
  });
}

void XServer::KeyCodeTap(int keycode, const std::vector<unsigned long> &mods) const {
  for (unsigned long m : mods)
    XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, m), True, CurrentTime);
  XTestFakeKeyEvent(dpy_, keycode, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, keycode, False, CurrentTime);
  for (auto m = mods.rbegin(); m != mods.rend(); ++m)
    XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, *m), False, CurrentTime);
  XSync(dpy_, False);
}

void XServer::Key(unsigned long sym, const std::vector<unsigned long> &mods) const {
  KeyCodeTap(XKeysymToKeycode(dpy_, sym), mods);
}

// The keys' symbols, as xmodmap -pke lists them: per key code, the first group's plain and Shift
// levels, then the second group's.
struct KeyMap {
  int lo, per;
  std::vector<KeySym> syms;
};

static KeyMap KeyMapOf(Display *dpy) {
  int lo, hi, per;
  XDisplayKeycodes(dpy, &lo, &hi);
  KeySym *map = XGetKeyboardMapping(dpy, lo, hi - lo + 1, &per);
  KeyMap k{lo, per, std::vector<KeySym>(map, map + (hi - lo + 1) * per)};
  XFree(map);
  return k;
}

void XServer::SetLayout(const std::string &layout) const {
  const std::vector<KeySym> before = KeyMapOf(dpy_).syms;
  Run({"setxkbmap", "-layout", layout});
  if (!WaitFor([&] { return KeyMapOf(dpy_).syms != before; }))
    throw std::runtime_error("the server did not take the keyboard layout " + layout);
}

void XServer::Type(unsigned long sym, std::vector<unsigned long> mods) const {
  const KeyMap k = KeyMapOf(dpy_);
  for (int column = 0; column < std::min(k.per, 4); column++)
    for (size_t i = column; i < k.syms.size(); i += k.per)
      if (k.syms[i] == sym) {
        if (column % 2)
          mods.push_back(XK_Shift_L);
        KeyCodeTap(k.lo + static_cast<int>(i) / k.per, mods);
        return;
      }
  throw std::runtime_error(std::string("no key types ") + XKeysymToString(sym));
}

void XServer::AskToClose(Window w) const {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy_, w, False, NoEventMask, &e);
  Sync();
}

void XServer::AskManager(Window w, const char *message, const std::vector<long> &data) const {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(dpy_, message, False);
  e.xclient.format = 32;
  std::copy(data.begin(), data.end(), e.xclient.data.l);
  XSendEvent(dpy_, DefaultRootWindow(dpy_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  Sync();
}

Window XServer::ShowOther(const Geometry &g) const {
  Window w = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), g.x, g.y, g.w, g.h, 0, 0,
                                 WhitePixel(dpy_, DefaultScreen(dpy_)));
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(dpy_, w, &hints);
  XStoreName(dpy_, w, "other");
  XMapWindow(dpy_, w);
  XSync(dpy_, False);
  if (!WaitFor([&] {
        XWindowAttributes a;
        return XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
      }))
    throw std::runtime_error("the other program's window was not shown");
  return w;
}

// A point of w that no window above it covers, its middle where that is free.
void XServer::VisiblePoint(Window w, int *x, int *y) const {
  Geometry g = GeometryOf(w);
  std::vector<Geometry> above;
  std::vector<Window> shown = Windows(); // bottom to top
  // another program's window (the test's own) lies below every ruler, kept above it
  auto from = std::find(shown.begin(), shown.end(), w);
  for (auto i = from == shown.end() ? shown.begin() : from; i != shown.end(); ++i)
    if (*i != w) { // a click on a window's X border goes to that window too
      Geometry a = GeometryOf(*i);
      int b = BorderOf(*i);
      above.push_back({a.x - b, a.y - b, a.w + 2 * b, a.h + 2 * b});
    }
  *x = g.x + g.w / 2;
  *y = g.y + g.h / 2;
  for (int across : {g.h / 2, 6, g.h - 7})
    for (int along : {4, 2, 6, 1, 7}) {
      int cx = g.x + g.w * along / 8, cy = g.y + across;
      if (std::none_of(above.begin(), above.end(), [&](const Geometry &a) {
            return cx >= a.x && cx < a.x + a.w && cy >= a.y && cy < a.y + a.h;
          })) {
        *x = cx;
        *y = cy;
        return;
      }
    }
}

bool XServer::Focus(Window w) const {
  if (managed() && !IsWayland(desktop_)) {
    // A click on a part of w that no other window covers, a few pixels aside from the last such
    // click, so that two are not a double click. Under load xfwm4 now and then lets a quick
    // click pass without giving the focus: then the user clicks again.
    return WaitFor([&] {
      int px, py;
      VisiblePoint(w, &px, &py);
      MoveTo(px + (clicks_++ % 2 ? 4 : -4), py);
      Click(1);
      return WaitFor([&] { return FocusOf() == w; }, 2000) && SettledFocus() == w;
    });
  }
  // Without a window manager a click gives no focus. Under a Wayland compositor XTEST's clicks
  // reach the X client but not the compositor, which is what gives the focus on a user's click:
  // the test asks the compositor for it, as a taskbar does (wlroots lets an X client move the
  // focus only among the windows of the program that has it), and gives it as the compositor would.
  if (IsWayland(desktop_)) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(dpy_, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2; // from a pager or taskbar, as a user's own choice
    XSendEvent(dpy_, DefaultRootWindow(dpy_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
  }
  XSetInputFocus(dpy_, w, RevertToPointerRoot, CurrentTime);
  XSync(dpy_, False);
  return WaitFor([&] { return FocusOf() == w; }) && (!managed() || SettledFocus() == w);
}

Window XServer::SettledFocus() const {
  Window last = FocusOf();
  long since = NowMs();
  WaitFor([&] {
    Window now = FocusOf();
    if (now != last) {
      last = now;
      since = NowMs();
    }
    return NowMs() - since >= 250;
  });
  return last;
}

Window XServer::FocusOf() const {
  Window f;
  int revert;
  XGetInputFocus(dpy_, &f, &revert);
  return f;
}

int XServer::SpareKeyCode(unsigned long sym) const {
  const KeyMap k = KeyMapOf(dpy_);
  const int hi = k.lo + static_cast<int>(k.syms.size()) / k.per - 1;
  int spare = -1;
  for (int kc = hi; kc >= k.lo && spare < 0; kc--) {
    auto first = k.syms.begin() + (kc - k.lo) * k.per;
    if (std::all_of(first, first + k.per, [](KeySym s) { return s == NoSymbol; }))
      spare = kc;
  }
  if (spare < 0)
    throw std::runtime_error("no spare keycode");
  KeySym one = sym;
  XChangeKeyboardMapping(dpy_, spare, 1, &one, 1);
  XSync(dpy_, False);
  return spare;
}

bool XServer::NumLockOn() const {
  XkbStateRec s;
  XkbGetState(dpy_, XkbUseCoreKbd, &s);
  unsigned mask = XkbKeysymToModifiers(dpy_, XK_Num_Lock);
  return (s.locked_mods & mask) != 0;
}

int StatusOf(int ws) {
  if (WIFEXITED(ws))
    return WEXITSTATUS(ws);
  if (WIFSIGNALED(ws))
    return 128 + WTERMSIG(ws);
  return -1;
}

PixtapeRun::PixtapeRun(const XServer *server, const std::vector<std::string> &args,
                       const char *display, const std::vector<std::string> &wrapper,
                       const std::vector<std::string> &env)
  : server_(server) {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  char err_tmpl[] = "/tmp/pixtape-stderr-XXXXXX";
  int err = mkstemp(err_tmpl);
  if (err < 0)
    throw std::runtime_error("mkstemp");
  err_path_ = err_tmpl;
  // stdout is a pipe, as in `$(pixtape)`, so that a test sees when every process lets go of it
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  pid_t launcher = launcher_ = fork();
  if (launcher == 0) {
    unsetenv("WAYLAND_DISPLAY");
    setenv("FLTK_BACKEND", "x11", 1);
    setenv("FLTK_SCALING_FACTOR", "1", 1);
    if (display)
      setenv("DISPLAY", display, 1);
    else if (server)
      setenv("DISPLAY", server->name().c_str(), 1);
    else
      unsetenv("DISPLAY");
    for (const std::string &e : env) {
      size_t eq = e.find('=');
      if (eq == std::string::npos)
        unsetenv(e.c_str());
      else
        setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
    }
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err, 2); // the detached process keeps this: a file, not a pipe to wait on
    std::vector<std::string> argv = wrapper;
    argv.push_back(PIXTAPE_BINARY);
    argv.insert(argv.end(), args.begin(), args.end());
    Exec(argv);
  }
  close(err);
  close(out[1]);
  out_fd_ = out[0];
  fcntl(out_fd_, F_SETFL, O_NONBLOCK);
  int ws = 0;
  if (WaitFor([&] { return waitpid(launcher, &ws, WNOHANG) == launcher; }, 2 * WAIT_MS))
    launcher_status_ = StatusOf(ws);
  else // the shell would still be waiting: it did not detach, so it is the ruler process
    ruler_ = launcher;
}

PixtapeRun::~PixtapeRun() {
  if (Running()) {
    kill(ruler_, SIGKILL);
    waitpid(ruler_, nullptr, 0);
  }
  unlink(err_path_.c_str());
  close(out_fd_);
}

std::string PixtapeRun::Stderr() const {
  return ReadFile(err_path_);
}
// Reads what the pipe holds; true at its end.
bool PixtapeRun::ReadStdout() {
  char buf[4096];
  ssize_t n;
  while ((n = read(out_fd_, buf, sizeof buf)) > 0)
    out_.append(buf, static_cast<size_t>(n));
  return n == 0;
}

std::string PixtapeRun::Stdout() {
  ReadStdout();
  return out_;
}

bool PixtapeRun::WaitStdoutEnd(int timeout_ms) {
  return WaitFor([&] { return ReadStdout(); }, timeout_ms);
}

Window PixtapeRun::FirstRuler(int timeout_ms) {
  std::vector<Window> shown = server_->WaitForWindows(1, timeout_ms);
  if (shown.size() != 1 || !server_->WaitPainted(shown[0], timeout_ms))
    return None;
  if (ruler_ < 0)
    ruler_ = server_->PidOf(shown[0]);
  return shown[0];
}

bool PixtapeRun::Running() {
  if (ruler_ <= 0 || exit_status_ != -1)
    return false;
  int ws;
  pid_t r = waitpid(ruler_, &ws, WNOHANG);
  if (r == ruler_) {
    exit_status_ = StatusOf(ws);
    return false;
  }
  return r == 0;
}

int PixtapeRun::WaitExit(int timeout_ms) {
  WaitFor([&] { return !Running(); }, timeout_ms);
  return exit_status_;
}
