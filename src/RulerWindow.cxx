// RulerWindow: a ruler's window, where it is put, and its key and mouse bindings.
// See LICENSE file for copyright and license details.
#include "RulerWindow.h"

#include "Monitors.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// The ruler being dragged, if any: a press on one ruler ends a drag begun on another, and only the
// ruler that took the press follows the pointer.
static RulerWindow *G_dragged = nullptr;
static int G_drag_dx = 0; // window x minus pointer x at the left press, in device pixels
static int G_drag_dy = 0; // window y minus pointer y at the left press, in device pixels
// The ruler that took the last button press: FLTK counts a run of clicks wherever they land,
// while each ruler counts its own.
static const RulerWindow *G_pressed = nullptr;
// How a window manager that borders windows takes a position, as the rulers have found it.
static bool G_outer_corner = true;

RulerWindow::RulerWindow(int X, int Y, int W, int H, int horizontal, int reversed)
  : Fl_Double_Window(X, Y, W, H) {
  Construct(horizontal, reversed);
}

RulerWindow::RulerWindow(int W, int H, int horizontal, int reversed)
  : Fl_Double_Window(W, H) {
  Construct(horizontal, reversed);
}

// Show the new ruler: a copy at full length against the edge of the work area of the monitor under
// the pointer, through the pointer; the first one as long as the work area of the monitor the
// pointer is on at start-up, where the window manager puts it.
void RulerWindow::Construct(int horizontal, int reversed) {
  static const bool watching = (Fl::add_system_handler(NoteServer, nullptr), true);
  (void)watching;
  end(); // a copy made later must not become a child of this ruler
  static unsigned long made = 0;
  born = made++;
  label("pixtape"); // in window lists and task switchers; a ruler paints no label
  // a window manager's close (WM_DELETE_WINDOW) closes it as Escape does
  callback([](Fl_Widget *ruler, void *) { static_cast<RulerWindow *>(ruler)->Close(); });
  // Not resizable: FLTK then tells the window manager that the ruler's size is fixed, renewed at
  // every size the program gives it, so no manager maximizes, tiles or keeps a minimum on it.
  border(0);
  const bool copy = force_position();
  if (copy)
    made_at = fl_event_time;
  int px = Fl::event_x_root(), py = Fl::event_y_root();
  if (!copy) // no event yet: the monitor pixtape is started on
    Fl::get_mouse(px, py);
  const Rect work = WorkAreaAt(px, py);
  horiz_len = work.w;
  vert_len = work.h;
  this->horizontal = horizontal;
  if (copy) { // made where it goes, so that no window manager sees it at another size first
    Lay(-1, -1, work);
  } else { // at its monitor's corner, asked for, not forced: a window manager may place it
    size(Wide(), High());
    x(work.x);
    y(work.y);
  }
  show();
  const float s = Scale();
  placement = Placement(
      {PixelPosition(x(), s), PixelPosition(y(), s), PixelSize(w(), s), PixelSize(h(), s)},
      &G_outer_corner, !copy);
  if (copy) // asked for again once shown: a window manager may place a new window by its policy
    Place(x(), y());
  this->reversed = reversed;
  redraw();
}

// Turn the ruler and place it at (x, y), or against the edge of the work area of the monitor under
// the pointer, through the pointer. Laid against an edge, it is no longer than that work area,
// and stays so.
void RulerWindow::SetOrientation(int horizontal, int x, int y) {
  this->horizontal = horizontal;
  Lay(x, y, WorkAreaAt(Fl::event_x_root(), Fl::event_y_root()));
}

// Place the ruler in its orientation at (x, y), -1 standing for the edge of `work` and the pointer.
void RulerWindow::Lay(int x, int y, const Rect &work) {
  if (horizontal ? x == -1 : y == -1)
    Stretch(std::min(Length(), horizontal ? work.w : work.h));
  if (horizontal)
    Place(x == -1 ? work.x : x, y == -1 ? Fl::event_y_root() : y);
  else
    Place(x == -1 ? Fl::event_x_root() : x, y == -1 ? work.y : y);
  redraw();
}

// The one writer of the lengths: the length in the ruler's present orientation.
void RulerWindow::Stretch(int len) {
  (horizontal ? horiz_len : vert_len) = len;
}

// Device pixels per FLTK unit where the ruler is.
float RulerWindow::Scale() {
#if FL_API_VERSION >= 10400
  return Fl::screen_scale(screen_num());
#else
  return 1;
#endif
}

// Put the ruler's pixels at (X, Y) in FLTK's units, at its size; before a copy is shown, that is
// where it is shown.
void RulerWindow::Place(int X, int Y) {
  if (!shown()) {
    resize(X, Y, Wide(), High());
    return;
  }
  const float s = Scale();
  Request(PixelPosition(X, s), PixelPosition(Y, s));
}

// Put the ruler's pixels at (px, py), at its size, all in device pixels. The window manager learns
// the new size as the ruler's only one before it is asked for it. FLTK's record of the window
// follows what the server reports, as it does for a window manager's moves.
void RulerWindow::Request(int px, int py) {
  const float s = Scale();
  const Rect want = {px, py, PixelSize(Wide(), s), PixelSize(High(), s)};
  const Rect now = placement.Where();
  if (want.w != now.w || want.h != now.h)
    size_range(Wide(), High(), Wide(), High());
  Send(placement.Ask(want, NextRequest(fl_display)));
}

// How long a request may go unanswered, or answered at another size, before it is sent again:
// longer than window managers take, short enough that what is put right is put right at once.
const double ANSWER_WAIT = 0.3;

// The rulers' slips of a relayout have come by now; a move of a border's width after this is the
// user's.
const double RELAYOUT_WAIT = 1.0;

void RulerWindow::Send(const std::optional<Rect> &r) {
  if (!r)
    return;
  XMoveResizeWindow(fl_display, fl_xid(this), r->x, r->y, std::max(r->w, 1), std::max(r->h, 1));
  Fl::remove_timeout(Unanswered, this);
  Fl::add_timeout(ANSWER_WAIT, Unanswered, this);
}

// A ruler closed (and the first one destroyed) since is no longer among the shown windows.
void RulerWindow::Unanswered(void *ruler) {
  for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w)) {
    RulerWindow *r = w == ruler ? dynamic_cast<RulerWindow *>(w) : nullptr;
    if (r)
      r->Send(r->placement.Unanswered());
  }
}

// Every configure event that reaches a ruler says where it was then, and is judged by the ruler's
// placement; one from before the ruler's last request is no answer to it.
int RulerWindow::NoteServer(void *event, void *) {
  const XEvent *e = static_cast<const XEvent *>(event);
  if (e->type != ConfigureNotify && e->type != MapNotify && e->type != UnmapNotify &&
      e->type != ReparentNotify && e->type != PropertyNotify)
    return 0;
  RulerWindow *r = dynamic_cast<RulerWindow *>(fl_find(e->xany.window));
  if (!r)
    return 0;
  if (e->type == MapNotify) {
    r->placement.Mapped();
    if (!r->arrived) // not again when a window manager maps it anew (restarting, say)
      r->Arrived();
  } else if (e->type == PropertyNotify) {
    if (e->xproperty.atom == XInternAtom(fl_display, "_NET_WM_STATE", False))
      r->LetGoOfStates();
  } else if (e->type == UnmapNotify) { // hidden (minimized, say): the button is no longer its
    if (G_dragged == r)
      G_dragged = nullptr;
  } else if (e->type == ReparentNotify) {
    r->framed = e->xreparent.parent != RootWindow(fl_display, fl_screen);
  } else if (!r->placement.Stale(e->xany.serial)) {
    // the server names the corner of the border, a window manager the window's
    const XConfigureEvent &c = e->xconfigure;
    const int b = c.send_event ? 0 : c.border_width;
    const Report report = {{c.x + b, c.y + b, c.width, c.height},
                           c.border_width,
                           c.serial,
                           c.send_event != 0,
                           r->framed};
    r->Send(r->placement.Seen(report, NextRequest(fl_display)));
  }
  return 0;
}

// Whether a window manager runs: only one may redirect the requests of the root's children.
static bool Managed() {
  XWindowAttributes root;
  return XGetWindowAttributes(fl_display, RootWindow(fl_display, fl_screen), &root) &&
         (root.all_event_masks & SubstructureRedirectMask);
}

// Ask the window manager for a change to the shown window w, as a program does; the message's
// fields beyond `data` are 0.
static void AskManager(Window w, const char *message, std::initializer_list<long> data) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(fl_display, message, False);
  e.xclient.format = 32;
  std::copy(data.begin(), data.end(), e.xclient.data.l);
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// A ruler shown for the first time: it goes into taskbars and task switchers, where a ruler lost
// behind a window can be found (FLTK keeps a borderless window out of them), and it takes the
// keyboard.
void RulerWindow::Arrived() {
  arrived = true;
  XWindowAttributes a;
  if (XGetWindowAttributes(fl_display, fl_xid(this), &a)) // to see its window state change
    XSelectInput(fl_display, fl_xid(this), a.your_event_mask | PropertyChangeMask);
  // bspwm lays its windows out again when one appears, and may slip each by its border's width
  for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
    if (RulerWindow *r = dynamic_cast<RulerWindow *>(w))
      r->placement.Relayout(true);
  Fl::remove_timeout(LaidOut);
  Fl::add_timeout(RELAYOUT_WAIT, LaidOut);
  const bool managed = Managed();
  if (managed) {
    const long skip =
        static_cast<long>(XInternAtom(fl_display, "_NET_WM_STATE_SKIP_TASKBAR", False));
    AskManager(fl_xid(this), "_NET_WM_STATE", {0 /* remove */, skip, 0, 1 /* from the program */});
  } else { // for a window manager started later
    XDeleteProperty(fl_display, fl_xid(this), XInternAtom(fl_display, "_NET_WM_STATE", False));
  }
  TakeKeyboard(made_at, managed);
}

void RulerWindow::LaidOut(void *) {
  for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
    if (RulerWindow *r = dynamic_cast<RulerWindow *>(w))
      r->placement.Relayout(false);
}

// Where the window manager holds the ruler full screen or maximized, as from its window menu or a
// taskbar, it is asked to let go. The ruler's size is its own: its keys change it.
void RulerWindow::LetGoOfStates() {
  static const char *const names[] = {"_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_MAXIMIZED_VERT",
                                      "_NET_WM_STATE_MAXIMIZED_HORZ"};
  Atom held[3];
  XInternAtoms(fl_display, const_cast<char **>(names), 3, False, held);
  Atom type;
  int format;
  unsigned long n = 0, after;
  unsigned char *data = nullptr;
  bool in = false;
  if (XGetWindowProperty(fl_display, fl_xid(this), XInternAtom(fl_display, "_NET_WM_STATE", False),
                         0, 64, False, XA_ATOM, &type, &format, &n, &after, &data) == Success &&
      data && format == 32) {
    const Atom *states = reinterpret_cast<const Atom *>(data);
    for (unsigned long i = 0; i < n; i++)
      in = in || std::find(held, held + 3, states[i]) != held + 3;
  }
  if (data)
    XFree(data);
  if (in) {
    AskManager(fl_xid(this), "_NET_WM_STATE",
               {0 /* remove */, static_cast<long>(held[0]), 0, 1 /* from the program */});
    AskManager(fl_xid(this), "_NET_WM_STATE",
               {0, static_cast<long>(held[1]), static_cast<long>(held[2]), 1});
  }
}

// Give the ruler the keyboard, for a user's action at `time`: asked of the window manager, which
// decides, or with none, the server's focus.
void RulerWindow::TakeKeyboard(unsigned long time, bool managed) {
  if (managed)
    AskManager(fl_xid(this), "_NET_ACTIVE_WINDOW",
               {1 /* from the program */, static_cast<long>(time)});
  else
    XSetInputFocus(fl_display, fl_xid(this), RevertToPointerRoot, CurrentTime);
}

// Close the ruler. Where it has the keyboard, another ruler takes it first: the one under the
// pointer, else the newest.
void RulerWindow::Close() {
  if (G_dragged == this)
    G_dragged = nullptr;
  Window focus;
  int revert;
  XGetInputFocus(fl_display, &focus, &revert);
  if (focus == fl_xid(this) || focus == PointerRoot) {
    const float s = Scale();
    const int px = PixelPosition(Fl::event_x_root(), s), py = PixelPosition(Fl::event_y_root(), s);
    RulerWindow *under = nullptr, *newest = nullptr;
    for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w)) {
      RulerWindow *r = dynamic_cast<RulerWindow *>(w);
      if (!r || r == this)
        continue;
      if (!under && r->placement.Where().Contains(px, py))
        under = r;
      if (!newest || r->born > newest->born)
        newest = r;
    }
    if (under || newest)
      (under ? under : newest)->TakeKeyboard(fl_event_time, Managed());
  }
  hide();
}

int RulerWindow::Grown(int len, int limit) {
  if (len >= limit) // a ruler longer than this monitor, made on a larger one, keeps its length
    return len;
  // a ninth of a length under 9 is nothing: a ruler cut by a tiny work area still grows
  return std::min(std::max(len * 10 / 9, len + 1), limit);
}

int RulerWindow::Shrunk(int len) {
  if (len <= MIN_LEN) // cut shorter by a small monitor: shortening never lengthens
    return len;
  return std::max(MIN_LEN, len * 9 / 10);
}

// Whether the keyboard's first group is a Latin layout: one of its keys types a Latin letter.
static bool LatinFirstGroup() {
  int lo, hi;
  XDisplayKeycodes(fl_display, &lo, &hi);
  for (int code = lo; code <= hi; code++) {
    const KeySym sym = XkbKeycodeToKeysym(fl_display, static_cast<KeyCode>(code), 0, 0);
    if (sym >= 'a' && sym <= 'z')
      return true;
  }
  return false;
}

// The key a key press binds by. FLTK's key symbol is what the key types unshifted in the first
// group of the layout (FLTK 1.4: not even that, on the top row of AZERTY, bepo and Czech), so a
// bound character acts by the character typed, on every layout: Swiss Shift+1 types '+', Japanese
// Shift+'-' types '='. On a layout whose first group is not Latin (Russian, Greek, Hebrew), a key
// binds by the Latin letter it bears in another group, as shortcuts do elsewhere; on a Latin one,
// never: a second Latin layout's letter on a punctuation key (Dvorak's w on US comma) binds
// nothing.
static int PressedKey() {
  const char *text = Fl::event_text();
  if (text[0] && !text[1] && strchr("+=-cCq", text[0]))
    return text[0];
  const int key = Fl::event_key();
  if ((key >= 'a' && key <= 'z') || !fl_xevent || fl_xevent->type != KeyPress)
    return key;
  // named keys (arrows, Escape, the keypad) bear the same symbol in every group
  for (int group = 1; group < XkbNumKbdGroups; group++) {
    const KeySym sym = XkbKeycodeToKeysym(fl_display, fl_xevent->xkey.keycode, group, 0);
    if (sym >= 'a' && sym <= 'z')
      return LatinFirstGroup() ? key : static_cast<int>(sym);
  }
  return key;
}

// Use every key and button press, bound or not, so that FLTK tries no shortcut with it.
int RulerWindow::handle(int event) {
  int ret = Fl_Double_Window::handle(event);
  switch (event) {
    case FL_PUSH:
      if (G_pressed != this) // a run of clicks begun on another ruler: a single click here
        Fl::event_clicks(0);
      G_pressed = this;
      G_dragged = nullptr;
      Bind(Fl::event_key());
      return 1;
    case FL_SHORTCUT:
      // FLTK offers a key that reaches a window it does not think has the keyboard (with no window
      // manager the server gives keys to the window under the pointer) to every window as a
      // shortcut: the ruler the server gave it to takes it.
      if (!fl_xevent || fl_xevent->type != KeyPress || fl_xevent->xkey.window != fl_xid(this))
        return ret;
      [[fallthrough]];
    case FL_KEYDOWN:
      // a key that does nothing (Shift, Caps Lock, any unbound key) leaves a drag going
      if (Bind(PressedKey()))
        G_dragged = nullptr;
      return 1;
    case FL_RELEASE:
      // FLTK 1.3 can hold back the last motion of a fast drag; the release is where it ended
      if (G_dragged == this)
        FollowPointer();
      G_dragged = nullptr;
      return 1;
    case FL_DRAG:
      if (G_dragged == this)
        FollowPointer();
      return 1;
  }
  return ret;
}

// Move the ruler so that the point grabbed at the left press is under the pointer. A click asks
// for no move: the first ruler stays where the window manager put it.
void RulerWindow::FollowPointer() {
  const float s = Scale();
  Request(PixelPosition(Fl::event_x_root(), s) + G_drag_dx,
          PixelPosition(Fl::event_y_root(), s) + G_drag_dy);
  redraw();
}

// Act on a key or button press; false for one that is bound to nothing.
bool RulerWindow::Bind(int key) {
  switch (key) {
    case '+': // lengthen by a ninth, up to the work area of the monitor under the pointer
    case '=':
    case FL_KP + '+': {
      const Rect work = WorkAreaAt(Fl::event_x_root(), Fl::event_y_root());
      SetLength(Grown(Length(), horizontal ? work.w : work.h));
      break;
    }
    case '-': // shorten by a tenth, down to MIN_LEN
    case FL_KP + '-':
      SetLength(Shrunk(Length()));
      break;
    case FL_Left: // against an edge through the pointer; the arrow points at the zero
    case FL_Right:
    case FL_Up:
    case FL_Down:
      SetOrientation(key == FL_Left || key == FL_Right);
      reversed = key == FL_Right || key == FL_Down;
      redraw();
      break;
    case 'c': // copy through the pointer, at full length
    case 'C':
    case FL_Button + FL_MIDDLE_MOUSE:
      new RulerWindow(Fl::event_x_root(), Fl::event_y_root(), 1, 1, horizontal, reversed);
      break;
    case FL_Button + FL_LEFT_MOUSE: // reverse or turn on repeated clicks, then drag
      LeftPress();
      break;
    case FL_Escape: // close this ruler
      Close();
      break;
    case 'w': // Ctrl+W, Ctrl+X: close this ruler
    case 'x':
      if (!(Fl::event_state() & FL_CTRL))
        return false;
      Close();
      break;
    case 'q': // quit every ruler, whatever the modifiers
      exit(1);
    default:
      return false;
  }
  return true;
}

// A left press: the click action its place in a run of clicks calls for, then a drag anchor.
void RulerWindow::LeftPress() {
  switch (Fl::event_clicks()) {
    case 1: // double click
    case 3:
      reversed ^= 1;
      redraw();
      break;
    case 2: // triple click: turn, zero at the start
      SetOrientation(!horizontal);
      reversed = 0;
      redraw();
      break;
    case 4: // fifth click: turn back, zero at the far end
      SetOrientation(!horizontal);
      reversed = 1;
      redraw();
      break;
  }
  // read after the click action, so that a turned ruler is dragged from its new place
  const float s = Scale();
  const Rect at = placement.Where();
  G_drag_dx = at.x - PixelPosition(Fl::event_x_root(), s);
  G_drag_dy = at.y - PixelPosition(Fl::event_y_root(), s);
  G_dragged = this;
}

// Give the ruler a new length in its present orientation, in place: where it is shown.
void RulerWindow::SetLength(int len) {
  Stretch(len);
  const Rect at = placement.Where();
  Request(at.x, at.y);
}
