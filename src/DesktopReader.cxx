// DesktopReader: what pixtape watches and reads of the desktop on the X server, for its model.
// See LICENSE file for copyright and license details.
#include "DesktopReader.h"

#include "Desktop.h"
#include "Screens.h"
#include "WindowManager.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <algorithm>
#include <string>
// the connection's range of resource ids: which windows are pixtape's own
#include <X11/Xlibint.h>
#undef min
#undef max

static Desktop *G_desktop = nullptr; // read at the first need
// The windows are read at the first need of a reservation: with what the desktop publishes, none.
static bool G_windows_read = false;
static Atom G_strut_partial, G_strut, G_workarea, G_current_desktop;
static Atom G_gtk_workareas = None; // mutter's per-monitor work areas for the current desktop

// A window that has gone since it was listed is no error of ours.
static int IgnoreXError(Display *, XErrorEvent *) {
  return 0;
}

// The 32-bit items of a window's property; none where it has none. Any client may set these
// properties, so each number is kept to what a screen coordinate can be before it is used.
static std::vector<long> Numbers(Window w, Atom property) {
  std::vector<long> numbers;
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char *data = nullptr;
  if (property != None &&
      XGetWindowProperty(fl_display, w, property, 0, 1024, False, AnyPropertyType, &type, &format,
                         &n, &after, &data) == Success &&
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

// The program that made a window: the server hands each its own range of ids.
static XID Program(Window w) {
  return w & ~fl_display->resource_mask;
}

// pixtape's windows and the ones Xlib makes for it (an input method's) are FLTK's to watch: a
// selection of the model's would replace FLTK's.
static bool Own(Window w) {
  return Program(w) == fl_display->resource_base;
}

// The windows inside w, at any depth, that may reserve an edge: those another program than w's
// made (at the root, before a window manager put them into its frame), or, in a frame that holds
// none, the frame's own (icewm's taskbar). Once a frame's client is found, the frame's other
// windows are decorations, and not looked into.
static void MadeElsewhere(Window w, const std::vector<Window> &children,
                          std::vector<WindowId> &found) {
  std::vector<Window> same;
  const size_t before = found.size();
  for (Window child : children)
    if (!Own(child))
      (Program(child) == Program(w) ? same : found).push_back(child);
  if (found.size() != before)
    return;
  found.insert(found.end(), same.begin(), same.end());
  for (Window child : same) {
    Window parent;
    MadeElsewhere(child, Children(child, &parent), found);
  }
}

// A window watched from now on, then read: where it lies, and whether it reserves an edge; with
// the windows other programs made inside it where `inside` is set.
static Desktop::Reads ReadWindow(Window w, bool inside) {
  XSelectInput(fl_display, w, StructureNotifyMask | PropertyChangeMask);
  const unsigned long serial = NextRequest(fl_display);
  Window parent;
  const std::vector<Window> kids = Children(w, &parent);
  if (parent == None)
    return G_desktop->Lost(w);
  std::vector<WindowId> children;
  if (inside)
    MadeElsewhere(w, kids, children);
  int count = 0;
  Atom *properties = XListProperties(fl_display, w, &count);
  bool reserves = false;
  for (int i = 0; i < count; i++)
    reserves = reserves || properties[i] == G_strut_partial || properties[i] == G_strut;
  if (properties)
    XFree(properties);
  return G_desktop->Found(w, parent, children, reserves, serial);
}

static std::vector<long> StrutNumbers(Window w) {
  std::vector<long> v = Numbers(w, G_strut_partial);
  if (v.size() < 12)
    v = Numbers(w, G_strut);
  v.resize(v.size() >= 12 ? 12 : v.size() >= 4 ? 4 : 0);
  return v;
}

static void ReadPublished() {
  const Window root = RootWindow(fl_display, fl_screen);
  const std::vector<long> current = Numbers(root, G_current_desktop);
  const long d = current.empty() ? 0 : std::min(current[0], 1023L);
  G_gtk_workareas =
      XInternAtom(fl_display, ("_GTK_WORKAREAS_D" + std::to_string(d)).c_str(), False);
  Published published;
  published.per_monitor = Rects(Numbers(root, G_gtk_workareas));
  const std::vector<Rect> all = Rects(Numbers(root, G_workarea)); // one per desktop
  if (all.size() > static_cast<size_t>(d))
    published.whole.push_back(all[static_cast<size_t>(d)]);
  G_desktop->PublishedRead(published);
}

// Read what the model asks for, and what that asks for in turn. The last request of each read has
// a reply, so the errors of a window gone meanwhile have come in before the handler is put back.
static void Read(Desktop::Reads reads) {
  XErrorHandler before = XSetErrorHandler(IgnoreXError);
  while (!reads.Empty()) {
    Desktop::Reads next;
    for (WindowId w : reads.trees)
      next.Add(ReadWindow(w, true));
    for (WindowId w : reads.windows)
      if (!Own(w)) // a frame of pixtape's own holds no dock
        next.Add(ReadWindow(w, false));
    for (WindowId w : reads.struts)
      next.Add(G_desktop->StrutRead(w, StrutNumbers(w)));
    for (WindowId w : reads.map_states) {
      XWindowAttributes a;
      const unsigned long serial = NextRequest(fl_display);
      next.Add(XGetWindowAttributes(fl_display, w, &a)
                   ? G_desktop->MapStateRead(w, a.map_state != IsUnmapped, serial)
                   : G_desktop->Lost(w));
    }
    if (reads.published)
      ReadPublished();
    reads = next;
  }
  XSetErrorHandler(before);
}

// The events the model selected: about the root's children, and about the windows it watches.
// They are the model's alone: FLTK never selected them, and FLTK 1.3 asks its input method server
// about every window it is told has gone. The root's own size and properties are FLTK's too.
static int NoteDesktop(void *event, void *) {
  const XEvent *e = static_cast<const XEvent *>(event);
  switch (e->type) {
    case CreateNotify:
    case DestroyNotify:
    case MapNotify:
    case UnmapNotify:
    case ReparentNotify:
    case ConfigureNotify:
    case GravityNotify:
    case CirculateNotify:
    case PropertyNotify:
      break;
    default: // FLTK's: keys, buttons, exposures, RandR's
      return 0;
  }
  const Window root = RootWindow(fl_display, fl_screen);
  const Window from = e->xany.window; // the window whose events were selected
  // the window the event is about, for the kinds that name one beside `from`
  const Window about = e->type == PropertyNotify ? from : e->xmap.window;
  const unsigned long serial = e->xany.serial;
  // settled before the change: a window's destruction comes from itself
  const bool models = from == root ? about != root : G_desktop->Watches(from);
  if (!G_windows_read && e->type != PropertyNotify && e->type != ConfigureNotify)
    return models; // read as they are then
  Desktop::Reads reads;
  switch (e->type) {
    case CreateNotify:
      if (from == root && !Own(e->xcreatewindow.window))
        reads = G_desktop->Created(e->xcreatewindow.window, from);
      break;
    case DestroyNotify:
      reads = G_desktop->Destroyed(about);
      break;
    case MapNotify:
    case UnmapNotify:
      reads = G_desktop->Mapped(about, e->type == MapNotify, serial);
      break;
    case ReparentNotify:
      reads = G_desktop->Reparented(about, e->xreparent.parent, serial);
      break;
    case ConfigureNotify:
      if (about == root)
        G_desktop->Resized(e->xconfigure.width, e->xconfigure.height);
      break;
    case GravityNotify:
    case CirculateNotify:
      break;
    case PropertyNotify:
      if (from == root) {
        const Atom a = e->xproperty.atom;
        if (a == G_workarea || a == G_current_desktop || a == G_gtk_workareas)
          reads = G_desktop->PublishedChanged();
      } else if (e->xproperty.atom == G_strut_partial || e->xproperty.atom == G_strut) {
        reads = G_desktop->StrutChanged(from);
      }
      break;
  }
  Read(reads);
  return models;
}

// The root and every window under it, read once, and watched from then on.
static Desktop &TheDesktop() {
  if (G_desktop)
    return *G_desktop;
  fl_open_display();
  const Window root = RootWindow(fl_display, fl_screen);
  G_strut_partial = XInternAtom(fl_display, "_NET_WM_STRUT_PARTIAL", False);
  G_strut = XInternAtom(fl_display, "_NET_WM_STRUT", False);
  G_workarea = XInternAtom(fl_display, "_NET_WORKAREA", False);
  G_current_desktop = XInternAtom(fl_display, "_NET_CURRENT_DESKTOP", False);
  XWindowAttributes a;
  XGetWindowAttributes(fl_display, root, &a);
  XSelectInput(fl_display, root,
               a.your_event_mask | SubstructureNotifyMask | StructureNotifyMask |
                   PropertyChangeMask);
  G_desktop = new Desktop(root, a.width, a.height);
  Fl::add_system_handler(NoteDesktop, nullptr);
  Read(G_desktop->Start());
  return *G_desktop;
}

// Every window under the root, read once, at the first need of a reservation.
static void ReadWindows() {
  G_windows_read = true;
  Window none;
  std::vector<WindowId> children;
  for (Window w : Children(RootWindow(fl_display, fl_screen), &none))
    if (!Own(w))
      children.push_back(w);
  Read(G_desktop->Existing(children));
}

Rect WorkAreaAt(int x, int y, float *scale) {
  const Desktop &desktop = TheDesktop();
  std::vector<int> index;
  std::vector<Rect> monitors = MonitorsInPixels(index);
  if (monitors.empty()) { // beyond the toolkit's count of screens: the X screen, whole
    monitors.push_back({0, 0, desktop.ScreenWidth(), desktop.ScreenHeight()});
    index.push_back(0);
  }
  const size_t n = NearestMonitor(monitors, x, y);
  if (scale)
    *scale = ScreenScale(index[n]);
  if (!G_windows_read && desktop.UsesStruts(monitors.size()))
    ReadWindows();
  return desktop.WorkArea(monitors, n);
}
