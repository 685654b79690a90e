// Prints what pixtape costs on this machine: start-up time, memory, drag CPU, edge keys among
// other programs' windows and repaint time, each on a private Xvfb. It measures; it asserts
// nothing. See LICENSE file for copyright and license details.
#include "RulerPaint.h"
#include "RulerWindow.h"
#include "ServerReports.h"
#include "XServer.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/keysym.h>
#include <FL/fl_draw.H>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

static double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

static double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// From exec of the launching process until the first ruler is on screen and painted.
static void StartUp(int runs) {
  std::vector<double> ms;
  for (int i = 0; i < runs; i++) {
    XServer x(1920, 1080);
    auto start = std::chrono::steady_clock::now();
    PixtapeRun run(&x);
    Window first = run.FirstRuler();
    if (first == None)
      return (void)printf("start-up: the ruler did not appear\n");
    ms.push_back(Ms(start));
  }
  printf("%-44s %10.1f ms   (median of %d, fresh Xvfb each)\n", "start-up, exec to painted ruler",
         Median(ms), runs);
}

struct DragCost {
  double app_ms, server_ms; // CPU per step
};

// Drags the screen-wide window at the top of x down by steps of 3 px, each step waited for, and
// returns the CPU that the window's process and the X server spent per step.
static DragCost Drag(const XServer &x, Window w, pid_t pid, int steps) {
  x.MoveTo(100, 20);
  x.Button(1, true);
  long long app0 = CpuNanoseconds(pid), srv0 = CpuNanoseconds(x.pid());
  for (int i = 1; i <= steps; i++) {
    x.MoveTo(100, 20 + i * 3);
    WaitFor([&] { return x.GeometryOf(w).y == i * 3; });
  }
  long long app = CpuNanoseconds(pid) - app0, srv = CpuNanoseconds(x.pid()) - srv0;
  x.Button(1, false);
  return {app / 1e6 / steps, srv / 1e6 / steps};
}

// What any window that follows a drag costs: a move and a redraw request per step, as a ruler
// makes, but one colour painted.
class FlatWindow : public Fl_Double_Window {
public:
  FlatWindow(int W, int H)
    : Fl_Double_Window(W, H) {
    end();
    border(0);
    show();
  }
  void draw() override {
    fl_color(RULER_COLOR);
    fl_rectf(0, 0, w(), h());
  }
  int handle(int event) override {
    int ret = Fl_Double_Window::handle(event);
    switch (event) {
      case FL_PUSH:
        dx_ = x() - Fl::event_x_root();
        dy_ = y() - Fl::event_y_root();
        return 1;
      case FL_DRAG:
        resize(Fl::event_x_root() + dx_, Fl::event_y_root() + dy_, w(), h());
        redraw();
        return 1;
    }
    return ret;
  }

private:
  int dx_ = 0, dy_ = 0;
};

// The drag of a flat window as wide as the screen, in a process of its own as pixtape's is.
static DragCost FlatDrag(const XServer &x, int steps) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", x.name().c_str(), 1);
    setenv("FLTK_SCALING_FACTOR", "1", 1);
    FlatWindow w(Fl::w(), HORIZ_THICKNESS);
    Fl::run();
    _exit(0);
  }
  std::vector<Window> shown = x.WaitForWindows(1);
  DragCost cost{-1, -1};
  if (shown.size() == 1 && x.WaitForGeometry(shown[0], {0, 0, x.width(), HORIZ_THICKNESS})) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // let it settle
    cost = Drag(x, shown[0], pid, steps);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return cost;
}

// Resident memory with one ruler, the growth per copy, and the CPU a drag step costs beside a
// flat window's.
static void MemoryAndDrag(int steps) {
  const int wide = 3840;
  DragCost flat;
  {
    XServer x(wide, 1080);
    flat = FlatDrag(x, steps);
  }
  XServer x(wide, 1080);
  PixtapeRun run(&x);
  Window first = run.FirstRuler();
  if (first == None)
    return (void)printf("memory: the ruler did not appear\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(300)); // let it settle
  pid_t pid = run.ruler_pid();
  long one = ResidentBytes(pid);
  printf("%-44s %10.2f MiB\n", "resident, one ruler", one / 1048576.0);

  // the drag first, on the screen-wide first ruler alone
  DragCost ruler = Drag(x, first, pid, steps);
  printf("%-44s %10.3f ms   (%.2fx a flat window's; over %d steps)\n",
         "drag step of a 3840 px ruler, pixtape CPU", ruler.app_ms, ruler.app_ms / flat.app_ms,
         steps);
  printf("%-44s %10.3f ms   (%.2fx)\n", "drag step of a 3840 px ruler, X server CPU",
         ruler.server_ms, ruler.server_ms / flat.server_ms);

  const int copies = 20;
  x.Focus(first);
  for (int i = 1; i <= copies; i++) {
    x.MoveTo(600, 100 + 20 * i);
    x.Key(XK_c);
  }
  x.WaitForWindows(copies + 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  long more = ResidentBytes(pid);
  printf("%-44s %10.1f KiB  (over %d copies)\n", "resident growth per copy shown",
         (more - one) / 1024.0 / copies, copies);
}

// Median milliseconds of n repaints of r, each finished by the server before the next.
static double MedianRepaint(RulerWindow *r, int n) {
  std::vector<double> ms;
  for (int i = 0; i < n; i++) {
    auto start = std::chrono::steady_clock::now();
    r->redraw();
    Fl::flush();
    XSync(fl_display, False);
    ms.push_back(Ms(start));
  }
  return Median(ms);
}

// Median milliseconds of n first paints: each repaint gives the ruler a look it has not had.
static double MedianFirstPaint(RulerWindow *r, int n) {
  std::vector<double> ms;
  for (int i = 0; i < n; i++) {
    auto start = std::chrono::steady_clock::now();
    r->ruler.reversed = !r->ruler.reversed;
    r->ruler.Stretch(r->ruler.Length() - 1);
    const Rect at = r->mover.Where();
    r->SetOrientation(r->ruler.horizontal, at.x, at.y);
    XSync(fl_display, False);
    Fl::check(); // the server's report of the new size, which FLTK's record follows
    Fl::flush();
    XSync(fl_display, False);
    ms.push_back(Ms(start));
  }
  return Median(ms);
}

static void Repaint(int n) {
  XServer server(7680, 2160); // large enough to show every ruler whole
  setenv("DISPLAY", server.name().c_str(), 1);
  setenv("FLTK_SCALING_FACTOR", "1", 1);
  fl_open_display();
  Fl::add_system_handler(NoteRulers, nullptr); // as start-up does
  ManagerWay way;
  RulerWindow ruler(way, 0, 0, true, false);
  struct {
    const char *what;
    int horizontal, len;
  } cases[] = {{"horizontal", 1, 1920},
               {"horizontal", 1, 3840},
               {"horizontal", 1, 7680},
               {"vertical", 0, 2160}};
  for (auto c : cases) {
    ruler.ruler.horizontal = c.horizontal;
    ruler.ruler.Stretch(c.len);
    ruler.SetOrientation(c.horizontal, 0, 0);
    while (!server.WaitPainted(fl_xid(&ruler), 0))
      Fl::wait(0.01);
    MedianRepaint(&ruler, 10); // warm the font and glyph caches
    char what[64];
    snprintf(what, sizeof what, "repaint, %s %d px", c.what, c.len);
    printf("%-44s %10.3f ms   (median of %d, server included)\n", what, MedianRepaint(&ruler, n),
           n);
    snprintf(what, sizeof what, "first paint of a new look, %s %d px", c.what, c.len);
    printf("%-44s %10.3f ms   (median of %d)\n", what, MedianFirstPaint(&ruler, n / 4), n / 4);
  }
  ruler.hide();
}

// Maps n windows of another program's, each a plain top-level window, and waits until a window
// manager, where one runs, has taken them all on.
static std::vector<Window> ShowOthers(XServer &x, Display *dpy, int n) {
  std::vector<Window> others;
  for (int i = 0; i < n; i++) {
    Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), i % 40 * 20, 100 + i / 40 * 20, 100,
                                   100, 0, 0, 0);
    XMapWindow(dpy, w);
    others.push_back(w);
  }
  XSync(dpy, False);
  if (x.managed())
    WaitFor([&] { return x.Longs(DefaultRootWindow(dpy), "_NET_CLIENT_LIST").size() >= size_t(n); },
            120000);
  return others;
}

// One pixtape with its first ruler up on a private server with the desktop's window manager, and
// another program's connection to it. A window manager publishes one work area for all monitors,
// which with one monitor is the ruler's: two monitors make the rulers read the reservations.
struct Session {
  XServer x;
  std::unique_ptr<PixtapeRun> run;
  Window first = None;
  Display *other = nullptr;
  explicit Session(const std::string &desktop)
    : x(desktop.empty() ? std::vector<Geometry>{{0, 0, 1280, 800}}
                        : std::vector<Geometry>{{0, 0, 1280, 800}, {1280, 0, 1280, 800}},
        desktop) {
    if (!x.skipped().empty())
      return;
    run = std::make_unique<PixtapeRun>(&x);
    first = run->FirstRuler();
    other = XOpenDisplay(x.name().c_str());
  }
  ~Session() {
    if (other)
      XCloseDisplay(other);
  }
};

// pixtape's CPU per edge key (Up and Left in turn, each of which reads the work area) with n
// other windows on a desktop, and a menu coming and going ten times a second where `churn` is
// set; the rulers' work area comes from the panels' reservations there.
static double KeyCost(const std::string &desktop, int others, bool churn, int keys) {
  Session s(desktop);
  if (s.first == None)
    return -1;
  XServer &x = s.x;
  ShowOthers(x, s.other, others);
  std::atomic<bool> done(false);
  std::thread coming_and_going([&] {
    Display *dpy = XOpenDisplay(x.name().c_str());
    // a menu's or a tooltip's: no window manager frames it or gives it the keyboard
    XSetWindowAttributes menu{};
    menu.override_redirect = True;
    while (churn && !done) {
      Window w = XCreateWindow(dpy, DefaultRootWindow(dpy), 900, 600, 50, 50, 0, CopyFromParent,
                               InputOutput, CopyFromParent, CWOverrideRedirect, &menu);
      XMapWindow(dpy, w);
      XSync(dpy, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      XDestroyWindow(dpy, w);
      XSync(dpy, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(dpy);
  });
  x.Focus(s.first);
  x.MoveTo(300, 300);
  std::this_thread::sleep_for(std::chrono::milliseconds(300)); // let it settle
  const pid_t pid = s.run->ruler_pid();
  const long long before = CpuNanoseconds(pid);
  for (int i = 0; i < keys; i++) {
    const bool up = i % 2 == 0;
    x.Key(up ? XK_Up : XK_Left);
    WaitFor([&] { return (x.GeometryOf(s.first).w == 67) == up; });
  }
  const double ms = (CpuNanoseconds(pid) - before) / 1e6 / keys;
  done = true;
  coming_and_going.join();
  return ms;
}

// pixtape's CPU, in all, while n other windows close with one ruler up and nothing pressed.
static double IdleCost(const std::string &desktop, int others) {
  Session s(desktop);
  if (s.first == None)
    return -1;
  std::vector<Window> shown = ShowOthers(s.x, s.other, others);
  std::this_thread::sleep_for(std::chrono::milliseconds(500)); // let it settle
  const pid_t pid = s.run->ruler_pid();
  const long long before = CpuNanoseconds(pid);
  for (Window w : shown) {
    XDestroyWindow(s.other, w);
    XSync(s.other, False);
  }
  if (s.x.managed())
    WaitFor([&] { return s.x.Longs(DefaultRootWindow(s.other), "_NET_CLIENT_LIST").size() <= 1; });
  std::this_thread::sleep_for(std::chrono::milliseconds(500)); // for the last events to be read
  return (CpuNanoseconds(pid) - before) / 1e6;
}

static void Keys(int keys) {
  for (const std::string desktop : {"", "openbox"}) {
    const std::string on = desktop.empty() ? "bare X" : desktop + ", two monitors";
    const double none = KeyCost(desktop, 0, false, keys);
    if (none < 0) {
      printf("edge key, %s: cannot run here\n", on.c_str());
      continue;
    }
    char what[120];
    snprintf(what, sizeof what, "edge key, pixtape CPU, %s, no other window", on.c_str());
    printf("%-56s %8.3f ms   (over %d keys)\n", what, none, keys);
    for (int others : {200, 1000}) {
      for (bool churn : {false, true}) {
        const double ms = KeyCost(desktop, others, churn, keys);
        snprintf(what, sizeof what, "edge key, pixtape CPU, %s, %d others%s", on.c_str(), others,
                 churn ? ", a menu coming and going" : "");
        printf("%-56s %8.3f ms   (%.2fx)\n", what, ms, ms / none);
      }
    }
    snprintf(what, sizeof what, "idle ruler, pixtape CPU, %s, while 200 others close", on.c_str());
    printf("%-56s %8.3f ms   (in all)\n", what, IdleCost(desktop, 200));
  }
}

// pixtape_bench [REPAINTS], or pixtape_bench keys for the edge keys' figures alone
int main(int argc, char **argv) {
  if (argc > 1 && strcmp(argv[1], "keys") == 0) {
    Keys(100);
    return 0;
  }
  int repaints = argc > 1 ? atoi(argv[1]) : 200;
  StartUp(11);
  MemoryAndDrag(200);
  Keys(100);
  Repaint(repaints);
  return 0;
}
