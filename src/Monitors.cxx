// Monitors: the monitor under the pointer, and the part of it that the desktop's panels leave.
// See LICENSE file for copyright and license details.
#include "Monitors.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <algorithm>
#include <string>

size_t NearestMonitor(const std::vector<Rect> &monitors, int x, int y) {
  size_t nearest = 0;
  long best = -1;
  for (size_t i = 0; i < monitors.size(); i++) {
    const Rect &m = monitors[i];
    const long dx = x < m.x ? m.x - x : x >= m.x + m.w ? x - (m.x + m.w - 1) : 0;
    const long dy = y < m.y ? m.y - y : y >= m.y + m.h ? y - (m.y + m.h - 1) : 0;
    if (best < 0 || dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = i;
    }
  }
  return nearest;
}

// Whether [a0, a1] and [b0, b1] share a point.
static bool Meet(long a0, long a1, long b0, long b1) {
  return a0 <= b1 && b0 <= a1;
}

// A strut is measured from the edge of the whole screen. One that reaches into this monitor from
// the edge it is on takes the part it reaches; one that would take the whole monitor is a panel's
// on a monitor further in.
Rect FreeArea(Rect m, int screen_w, int screen_h, const std::vector<Strut> &struts) {
  long x0 = m.x, y0 = m.y, x1 = m.x + m.w, y1 = m.y + m.h;
  for (const Strut &s : struts) {
    if (Meet(s.left_y0, s.left_y1, m.y, m.y + m.h - 1) && s.left < m.x + m.w)
      x0 = std::max(x0, s.left);
    if (Meet(s.right_y0, s.right_y1, m.y, m.y + m.h - 1) && screen_w - s.right > m.x)
      x1 = std::min(x1, screen_w - s.right);
    if (Meet(s.top_x0, s.top_x1, m.x, m.x + m.w - 1) && s.top < m.y + m.h)
      y0 = std::max(y0, s.top);
    if (Meet(s.bottom_x0, s.bottom_x1, m.x, m.x + m.w - 1) && screen_h - s.bottom > m.y)
      y1 = std::min(y1, screen_h - s.bottom);
  }
  if (x1 <= x0 || y1 <= y0)
    return m;
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
          static_cast<int>(y1 - y0)};
}

Rect LargestOverlap(Rect m, const std::vector<Rect> &areas) {
  Rect best = m;
  long most = 0;
  for (const Rect &a : areas) {
    const int x0 = std::max(m.x, a.x), y0 = std::max(m.y, a.y);
    const int w = std::min(m.x + m.w, a.x + a.w) - x0, h = std::min(m.y + m.h, a.y + a.h) - y0;
    if (w > 0 && h > 0 && static_cast<long>(w) * h > most) {
      most = static_cast<long>(w) * h;
      best = {x0, y0, w, h};
    }
  }
  return best;
}

// The 32-bit items of a window's property; none where it has none. Any client may set these
// properties, so each number is kept to what a screen coordinate can be before it is used.
static std::vector<long> Numbers(Window w, const char *property) {
  std::vector<long> numbers;
  const Atom atom = XInternAtom(fl_display, property, True);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char *data = nullptr;
  if (atom != None &&
      XGetWindowProperty(fl_display, w, atom, 0, 1024, False, AnyPropertyType, &type, &format, &n,
                         &after, &data) == Success &&
      data && format == 32) {
    const long *v = reinterpret_cast<const long *>(data); // as Xlib hands 32-bit items over
    for (unsigned long i = 0; i < n; i++)
      numbers.push_back(std::clamp(v[i], 0L, 32767L));
  }
  if (data)
    XFree(data);
  return numbers;
}

// Rectangles from a list of numbers, four each.
static std::vector<Rect> Rects(const std::vector<long> &v) {
  std::vector<Rect> rects;
  for (size_t i = 0; i + 3 < v.size(); i += 4)
    rects.push_back({static_cast<int>(v[i]), static_cast<int>(v[i + 1]), static_cast<int>(v[i + 2]),
                     static_cast<int>(v[i + 3])});
  return rects;
}

std::optional<Strut> StrutOf(const std::vector<long> &v, int screen_w, int screen_h) {
  const long w = screen_w - 1, h = screen_h - 1;
  if (v.size() == 4)
    return Strut{v[0], v[1], v[2], v[3], 0, h, 0, h, 0, w, 0, w};
  if (v.size() != 12)
    return {};
  Strut s = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]};
  auto whole = [](long width, long &from, long &to, long end) {
    if (width > 0 && from == 0 && to == 0)
      to = end;
  };
  whole(s.left, s.left_y0, s.left_y1, h);
  whole(s.right, s.right_y0, s.right_y1, h);
  whole(s.top, s.top_x0, s.top_x1, w);
  whole(s.bottom, s.bottom_x0, s.bottom_x1, w);
  return s;
}

// A window that has gone since it was listed is no error of ours.
static int IgnoreXError(Display *, XErrorEvent *) {
  return 0;
}

// The struts of the panels and docks shown on the desktop, as last read; none until read.
static std::optional<std::vector<Strut>> G_struts;

// The reservation of a shown window, and its property changes watched from now on. Not a ruler's:
// FLTK's own event mask on those stays as it is.
static void AddStrut(Window w, int screen_w, int screen_h, std::vector<Strut> &struts) {
  if (fl_find(w))
    return;
  XSelectInput(fl_display, w, PropertyChangeMask);
  std::vector<long> v = Numbers(w, "_NET_WM_STRUT_PARTIAL");
  if (v.size() < 12)
    v = Numbers(w, "_NET_WM_STRUT");
  v.resize(v.size() >= 12 ? 12 : v.size() >= 4 ? 4 : 0);
  if (std::optional<Strut> s = StrutOf(v, screen_w, screen_h))
    struts.push_back(*s);
}

// A window's children; none where it has gone.
static std::vector<Window> Children(Window w) {
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  std::vector<Window> children;
  if (XQueryTree(fl_display, w, &root, &parent, &kids, &n) && kids)
    children.assign(kids, kids + n);
  if (kids)
    XFree(kids);
  return children;
}

// Panels and docks are children of the root (polybar's, awesome's bar) or of a window manager's
// frame there (i3bar, a listed dock): the struts of the shown ones, the root's children and
// theirs, whether the window manager lists them or not.
static std::vector<Strut> Struts(Window root, int screen_w, int screen_h) {
  std::vector<Strut> struts;
  XErrorHandler before = XSetErrorHandler(IgnoreXError);
  for (Window top : Children(root)) {
    XWindowAttributes a;
    if (fl_find(top) || !XGetWindowAttributes(fl_display, top, &a) || a.map_state != IsViewable)
      continue;
    AddStrut(top, screen_w, screen_h, struts);
    for (Window inner : Children(top))
      AddStrut(inner, screen_w, screen_h, struts);
  }
  XSync(fl_display, False);
  XSetErrorHandler(before);
  return struts;
}

// A window shown, hidden, made, destroyed or framed at the root, or a reservation changed: the
// struts are read again at the next action. Moves and resizes change no reservation.
static int NoteDesktop(void *event, void *) {
  const XEvent *e = static_cast<const XEvent *>(event);
  const Window root = RootWindow(fl_display, fl_screen);
  switch (e->type) {
    case CreateNotify:
    case DestroyNotify:
    case MapNotify:
    case UnmapNotify:
    case ReparentNotify:
      if (e->xany.window == root)
        G_struts.reset();
      break;
    case PropertyNotify:
      if (e->xproperty.atom == XInternAtom(fl_display, "_NET_WM_STRUT_PARTIAL", False) ||
          e->xproperty.atom == XInternAtom(fl_display, "_NET_WM_STRUT", False))
        G_struts.reset();
      break;
  }
  return 0;
}

// The panels' struts, read where they are not known, with the root watched from then on.
static const std::vector<Strut> &KnownStruts(Window root, int screen_w, int screen_h) {
  static const bool watching = [&] {
    XWindowAttributes a;
    XGetWindowAttributes(fl_display, root, &a);
    XSelectInput(fl_display, root, a.your_event_mask | SubstructureNotifyMask);
    Fl::add_system_handler(NoteDesktop, nullptr);
    return true;
  }();
  (void)watching;
  if (!G_struts)
    G_struts = Struts(root, screen_w, screen_h);
  return *G_struts;
}

// The desktop publishes one work area per desktop (_NET_WORKAREA), which spans every monitor:
// with several it is what no monitor's panel covers on any, so a panel on one monitor would take
// room on all. GNOME's mutter publishes one per monitor; elsewhere each monitor's is worked out
// from the panels' own struts, as window managers do when they maximize a window.
Rect WorkAreaAt(int x, int y) {
  std::vector<Rect> monitors;
  for (int i = 0; i < Fl::screen_count(); i++) {
    Rect m;
    Fl::screen_xywh(m.x, m.y, m.w, m.h, i);
    monitors.push_back(m);
  }
  const size_t n = NearestMonitor(monitors, x, y);
#if FL_API_VERSION >= 10400
  const float scale = Fl::screen_scale(static_cast<int>(n)); // the desktop counts device pixels
#else
  const float scale = 1;
#endif
  const Rect u = monitors[n];
  const int mx = PixelPosition(u.x, scale), my = PixelPosition(u.y, scale);
  const Rect m = {mx, my, PixelPosition(u.x + u.w, scale) - mx,
                  PixelPosition(u.y + u.h, scale) - my};

  const Window root = RootWindow(fl_display, fl_screen);
  std::vector<long> current = Numbers(root, "_NET_CURRENT_DESKTOP");
  const long d = current.empty() ? 0 : std::min(current[0], 1023L);
  std::vector<Rect> areas = Rects(Numbers(root, ("_GTK_WORKAREAS_D" + std::to_string(d)).c_str()));
  if (areas.empty() && monitors.size() == 1) {
    areas = Rects(Numbers(root, "_NET_WORKAREA"));
    areas =
        areas.size() > static_cast<size_t>(d) ? std::vector<Rect>{areas[d]} : std::vector<Rect>{};
  }
  const int w = DisplayWidth(fl_display, fl_screen), h = DisplayHeight(fl_display, fl_screen);
  const Rect work =
      areas.empty() ? FreeArea(m, w, h, KnownStruts(root, w, h)) : LargestOverlap(m, areas);
  return {UnitPosition(work.x, scale), UnitPosition(work.y, scale), UnitSize(work.w, scale),
          UnitSize(work.h, scale)};
}
