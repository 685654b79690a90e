// WindowManager: what pixtape asks of the window manager, and what it reads of it.
// See LICENSE file for copyright and license details.
#include "WindowManager.h"

#include "pixtape-icon.h"

#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <algorithm>
#include <initializer_list>

// The first of the rulers in `order` that is in view and, where `under` is set, under the pointer.
static int First(const std::vector<Heir> &rulers, std::vector<size_t> order,
                 const std::function<bool(size_t, size_t)> &before, bool under, int px, int py,
                 const std::function<bool(size_t)> &in_view) {
  std::sort(order.begin(), order.end(), before);
  for (size_t i : order)
    if ((!under || rulers[i].at.Contains(px, py)) && in_view(i))
      return static_cast<int>(i);
  return -1;
}

int HeirOf(const std::vector<Heir> &rulers, int px, int py,
           const std::function<bool(size_t)> &in_view) {
  std::vector<size_t> all(rulers.size());
  for (size_t i = 0; i < rulers.size(); i++)
    all[i] = i;
  const int seen = First(
      rulers, all, [&](size_t a, size_t b) { return rulers[a].stacked > rulers[b].stacked; }, true,
      px, py, in_view);
  if (seen >= 0)
    return seen;
  return First(
      rulers, all, [&](size_t a, size_t b) { return rulers[a].born > rulers[b].born; }, false, px,
      py, in_view);
}

static Atom Intern(const char *name) {
  return XInternAtom(fl_display, name, False);
}

// Only one client may redirect the requests of the root's children: the window manager.
bool Managed() {
  XWindowAttributes root;
  return XGetWindowAttributes(fl_display, RootWindow(fl_display, fl_screen), &root) &&
         (root.all_event_masks & SubstructureRedirectMask);
}

// Asks the window manager for a change to the shown window w, as a program does; the message's
// fields beyond `data` are 0.
static void AskManager(Window w, const char *message, std::initializer_list<long> data) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = Intern(message);
  e.xclient.format = 32;
  std::copy(data.begin(), data.end(), e.xclient.data.l);
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// The 32-bit items of a property of w; empty where it has none.
static std::vector<long> Longs(Window w, Atom property, Atom type) {
  Atom actual;
  int format;
  unsigned long n = 0, after;
  unsigned char *data = nullptr;
  std::vector<long> items;
  if (XGetWindowProperty(fl_display, w, property, 0, 64, False, type, &actual, &format, &n, &after,
                         &data) == Success &&
      data && format == 32) {
    const long *l = reinterpret_cast<const long *>(data);
    items.assign(l, l + n);
  }
  if (data)
    XFree(data);
  return items;
}

static bool Has(const std::vector<long> &items, Atom a) {
  return std::find(items.begin(), items.end(), static_cast<long>(a)) != items.end();
}

// A ruler lost behind a window is found in a taskbar (FLTK keeps a borderless window out of
// them), and a ruler kept above ordinary windows is not lost behind the window it measures when
// that window is clicked; a full-screen window, the manager's menus and a user's lowering still
// go over it. With no window manager the state is set for one started later.
void Present(Window ruler, bool managed) {
  XWindowAttributes a;
  if (XGetWindowAttributes(fl_display, ruler, &a))
    XSelectInput(fl_display, ruler, a.your_event_mask | PropertyChangeMask);
  const Atom above = Intern("_NET_WM_STATE_ABOVE");
  if (managed) {
    AskManager(ruler, "_NET_WM_STATE",
               {0 /* remove */, static_cast<long>(Intern("_NET_WM_STATE_SKIP_TASKBAR")), 0,
                1 /* from the program */});
    AskManager(ruler, "_NET_WM_STATE", {1 /* add */, static_cast<long>(above), 0, 1});
  } else {
    XChangeProperty(fl_display, ruler, Intern("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&above), 1);
  }
}

void UseIcon() {
  static uchar rgba32[32 * 32 * 4], rgba48[48 * 48 * 4];
  auto unpack = [](const unsigned *argb, int n, uchar *to) {
    for (int i = 0; i < n; i++, to += 4) {
      to[0] = static_cast<uchar>(argb[i] >> 16);
      to[1] = static_cast<uchar>(argb[i] >> 8);
      to[2] = static_cast<uchar>(argb[i]);
      to[3] = static_cast<uchar>(argb[i] >> 24);
    }
  };
  unpack(ICON_32, 32 * 32, rgba32);
  unpack(ICON_48, 48 * 48, rgba48);
  static Fl_RGB_Image small(rgba32, 32, 32, 4), large(rgba48, 48, 48, 4);
  const Fl_RGB_Image *icons[] = {&small, &large};
  Fl_Window::default_icons(icons, 2);
}

// Asked of the window manager, which decides; with none, the server's focus.
void TakeKeyboard(Window ruler, unsigned long time, bool managed) {
  if (managed)
    AskManager(ruler, "_NET_ACTIVE_WINDOW", {1 /* from the program */, static_cast<long>(time)});
  else
    XSetInputFocus(fl_display, ruler, RevertToPointerRoot, CurrentTime);
}

// The server's time now, as the report of a change to one of the ruler's properties gives it (the
// ruler watches its properties once presented); `otherwise` where none comes back at once.
static unsigned long ServerTime(Window ruler, unsigned long otherwise) {
  const Atom stamp = Intern("_PIXTAPE_TIME");
  XChangeProperty(fl_display, ruler, stamp, XA_ATOM, 32, PropModeAppend, nullptr, 0);
  XSync(fl_display, False);
  struct Match {
    Window ruler;
    Atom stamp;
  } match = {ruler, stamp};
  XEvent e;
  if (XCheckIfEvent(
          fl_display, &e,
          [](Display *, XEvent *ev, XPointer arg) -> Bool {
            const Match *m = reinterpret_cast<const Match *>(arg);
            return ev->type == PropertyNotify && ev->xproperty.window == m->ruler &&
                   ev->xproperty.atom == m->stamp;
          },
          reinterpret_cast<XPointer>(&match)))
    return e.xproperty.time;
  return otherwise;
}

// The ruler the keyboard was last handed to, until it has it.
static Window G_heir = None;
const double HANDOVER_WAIT = 0.5; // longer than a window manager takes to move the keyboard

static void HandedOver(void *) {
  G_heir = None;
}

// A window manager may give the keyboard to a window of its choice as one goes, at a time later
// than the user's key (xfwm4 takes the last time it has seen, or reads the server's as it handles
// the focus going back to the root), and the server refuses a request older than the last focus
// given: the hand-over carries the server's time as it is asked, and once more where the
// manager's choice still came later.
void HandKeyboardTo(Window heir, unsigned long time) {
  TakeKeyboard(heir, ServerTime(heir, time), true);
  G_heir = heir;
  Fl::remove_timeout(HandedOver);
  Fl::add_timeout(HANDOVER_WAIT, HandedOver);
}

// A button held as another ruler gets the keyboard is a click on it: the user's choice, kept.
void KeyboardCameTo(Window ruler) {
  const Window heir = G_heir;
  G_heir = None;
  if (heir == None || heir == ruler || !fl_find(heir))
    return;
  Window root, child;
  int x, y, wx, wy;
  unsigned mask = 0;
  XQueryPointer(fl_display, RootWindow(fl_display, fl_screen), &root, &child, &x, &y, &wx, &wy,
                &mask);
  if (!(mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)))
    TakeKeyboard(heir, ServerTime(heir, fl_event_time), true);
}

bool HasKeyboard(Window ruler) {
  Window focus;
  int revert;
  XGetInputFocus(fl_display, &focus, &revert);
  return focus == ruler || focus == PointerRoot;
}

// A minimized window is unmapped, or kept mapped but hidden; a window on another desktop is
// unmapped by most managers, not by all.
bool InView(Window ruler) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(fl_display, ruler, &a) || a.map_state != IsViewable)
    return false;
  if (Has(Longs(ruler, Intern("_NET_WM_STATE"), XA_ATOM), Intern("_NET_WM_STATE_HIDDEN")))
    return false;
  const std::vector<long> on = Longs(ruler, Intern("_NET_WM_DESKTOP"), XA_CARDINAL);
  const std::vector<long> now =
      Longs(RootWindow(fl_display, fl_screen), Intern("_NET_CURRENT_DESKTOP"), XA_CARDINAL);
  return on.empty() || now.empty() || (on[0] & 0xffffffff) == 0xffffffff || on[0] == now[0];
}

void LetGoOfStates(Window ruler) {
  const Atom full = Intern("_NET_WM_STATE_FULLSCREEN");
  const Atom tall = Intern("_NET_WM_STATE_MAXIMIZED_VERT");
  const Atom wide = Intern("_NET_WM_STATE_MAXIMIZED_HORZ");
  const std::vector<long> state = Longs(ruler, Intern("_NET_WM_STATE"), XA_ATOM);
  if (Has(state, full))
    AskManager(ruler, "_NET_WM_STATE", {0 /* remove */, static_cast<long>(full), 0, 1});
  if (Has(state, tall) || Has(state, wide))
    AskManager(ruler, "_NET_WM_STATE",
               {0 /* remove */, static_cast<long>(tall), static_cast<long>(wide), 1});
}

// A window manager's close (WM_DELETE_WINDOW) names its own time, later than any event pixtape has
// seen: managers refuse a focus request older than their last focus change.
unsigned long ActionTime() {
  if (fl_xevent && fl_xevent->type == ClientMessage && fl_xevent->xclient.format == 32 &&
      fl_xevent->xclient.data.l[1] != CurrentTime)
    return static_cast<unsigned long>(fl_xevent->xclient.data.l[1]);
  return fl_event_time;
}

std::vector<Window> Children(Window w, Window *parent) {
  Window root, *kids = nullptr;
  unsigned n = 0;
  std::vector<Window> children;
  *parent = None;
  if (XQueryTree(fl_display, w, &root, parent, &kids, &n) && kids)
    children.assign(kids, kids + n);
  if (kids)
    XFree(kids);
  return children;
}

std::vector<unsigned long> StackingOf(const std::vector<Window> &windows) {
  const Window root = RootWindow(fl_display, fl_screen);
  Window none;
  const std::vector<Window> tops = Children(root, &none);
  std::vector<unsigned long> places;
  for (Window w : windows) {
    Window top = w, parent = None;
    while (Children(top, &parent), parent != None && parent != root)
      top = parent;
    const auto at = std::find(tops.begin(), tops.end(), top);
    places.push_back(at == tops.end() ? 0 : static_cast<unsigned long>(at - tops.begin()) + 1);
  }
  return places;
}

void PointerAt(int *px, int *py) {
  Window root, child;
  int wx, wy;
  unsigned mask;
  if (!XQueryPointer(fl_display, RootWindow(fl_display, fl_screen), &root, &child, px, py, &wx, &wy,
                     &mask))
    *px = *py = -1;
}
