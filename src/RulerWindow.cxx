// RulerWindow: placement, painting and the key and mouse bindings of a ruler.
// See LICENSE file for copyright and license details.
#include "RulerWindow.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Drag state, shared by all rulers: a press on one ruler ends a drag begun on another.
static bool G_dragging = false;
static int G_drag_dx = 0; // window x minus pointer x at the left press
static int G_drag_dy = 0; // window y minus pointer y at the left press
// The ruler that took the last button press: FLTK counts a run of clicks wherever they land,
// while each ruler counts its own.
static const RulerWindow *G_pressed = nullptr;

// A window manager that puts an X border of its own around a window takes the position a program
// asks for as the border's outer corner (dwm, bspwm before 0.9.11), or as the corner of the
// pixels inside it; bspwm 0.9.12 does the second when asked, the first when it lays its windows
// out again. A ruler asks the way the last ruler found to work, until its pixels land a border's
// width off.
static bool G_outer_corner = true;

// A monitor, as far as rulers go: where a ruler against its left or top edge lies, and the
// longest a ruler gets on it.
struct Monitor {
  int x, y;           // the left and top edges of its work area
  int work_w, work_h; // the size of its work area
};

// A list of 32-bit numbers on the root window; empty when the desktop publishes none.
static std::vector<long> RootNumbers(const char *property) {
  std::vector<long> numbers;
  const Atom atom = XInternAtom(fl_display, property, True);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char *data = nullptr;
  if (atom != None &&
      XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), atom, 0, 1024, False,
                         XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
      data && format == 32) {
    const long *v = reinterpret_cast<const long *>(data); // as Xlib hands 32-bit items over
    numbers.assign(v, v + n);
  }
  if (data)
    XFree(data);
  return numbers;
}

// The monitor at (px, py), or the main one when that point is between monitors. Read at every
// action: monitors come and go, and panels with them, while rulers are up.
static Monitor MonitorAt(int px, int py) {
  const int n = Fl::screen_num(px, py);
  Monitor m;
  int x, y, w, h;
  Fl::screen_xywh(x, y, w, h, n);
  if (Fl::screen_count() == 1) { // the desktop's work area, as FLTK reads it
    int work_x, work_y;
    Fl::screen_work_area(work_x, work_y, m.work_w, m.work_h, n);
    m.x = x;
    m.y = y;
    return m;
  }
  // FLTK gives the whole monitor here. The desktop's work area for this monitor: the one it
  // publishes per monitor (mutter), else its one work area (it spans the monitors) cut to this
  // monitor; the whole monitor where they do not meet.
  std::vector<long> desktop = RootNumbers("_NET_CURRENT_DESKTOP");
  const long d = desktop.empty() ? 0 : desktop[0];
  std::vector<long> areas = RootNumbers(("_GTK_WORKAREAS_D" + std::to_string(d)).c_str());
  if (areas.empty()) {
    std::vector<long> all = RootNumbers("_NET_WORKAREA"); // one per desktop
    if (all.size() >= static_cast<size_t>(d + 1) * 4)
      areas.assign(all.begin() + d * 4, all.begin() + d * 4 + 4);
  }
#if FL_API_VERSION >= 10400
  const float scale = Fl::screen_scale(n); // the desktop counts screen pixels
#else
  const float scale = 1;
#endif
  m = {x, y, w, h};
  long best = 0;
  for (size_t i = 0; i + 3 < areas.size(); i += 4) {
    const int ax = std::max(x, static_cast<int>(areas[i] / scale));
    const int ay = std::max(y, static_cast<int>(areas[i + 1] / scale));
    const int aw = std::min(x + w, static_cast<int>((areas[i] + areas[i + 2]) / scale)) - ax;
    const int ah = std::min(y + h, static_cast<int>((areas[i + 1] + areas[i + 3]) / scale)) - ay;
    if (aw > 0 && ah > 0 && static_cast<long>(aw) * ah > best) {
      best = static_cast<long>(aw) * ah;
      m = {ax, ay, aw, ah};
    }
  }
  return m;
}

// The monitor the pointer was on at the current event.
static Monitor PointerMonitor() {
  return MonitorAt(Fl::event_x_root(), Fl::event_y_root());
}

RulerWindow::RulerWindow(int X, int Y, int W, int H, int horizontal, int reversed)
  : Fl_Double_Window(X, Y, W, H) {
  Construct(horizontal, reversed);
}

RulerWindow::RulerWindow(int W, int H, int horizontal, int reversed)
  : Fl_Double_Window(W, H) {
  Construct(horizontal, reversed);
}

// Show the new ruler: a copy at full length against the edge of the monitor under the pointer,
// through the pointer; the first one as long as the monitor the pointer is on at start-up, where
// the window system puts it.
void RulerWindow::Construct(int horizontal, int reversed) {
  static const bool watching = (Fl::add_system_handler(NoteConfigure, nullptr), true);
  (void)watching;
  outer_corner = G_outer_corner;
  end(); // a copy made later must not become a child of this ruler
  // Not resizable: FLTK then tells the window manager that the ruler's size is fixed, renewed at
  // every resize the program makes, so no manager maximizes, tiles or keeps a minimum on it.
  border(0);
  const bool copy = force_position();
  int px = Fl::event_x_root(), py = Fl::event_y_root();
  if (!copy) // no event yet: the monitor pixtape is started on
    Fl::get_mouse(px, py);
  const Monitor m = MonitorAt(px, py);
  horiz_len = m.work_w;
  vert_len = m.work_h;
  if (!copy) { // shown at its size, and with several monitors at its monitor's corner
    size(horizontal ? horiz_len : VERT_THICKNESS, horizontal ? HORIZ_THICKNESS : vert_len);
    if (Fl::screen_count() > 1) {
      x(m.x);
      y(m.y);
    }
  }
  show();
  if (copy) {
    SetOrientation(horizontal);
  } else { // left where it was shown: asked for, not forced, so a window manager may place it
    SetOrientation(horizontal, x(), y());
    placed = false; // until it is moved, it is where the window manager puts it
  }
  this->reversed = reversed;
  redraw();
}

// Turn the ruler and place it at (x, y), or against the edge of the monitor under the pointer,
// through the pointer. Laid against an edge, it is no longer than that monitor, and stays so.
void RulerWindow::SetOrientation(int horizontal, int x, int y) {
  this->horizontal = horizontal;
  const Monitor m = PointerMonitor();
  if (horizontal) {
    if (x == -1)
      horiz_len = std::min(horiz_len, m.work_w);
    Place(x == -1 ? m.x : x, y == -1 ? Fl::event_y_root() : y, horiz_len, HORIZ_THICKNESS);
  } else {
    if (y == -1)
      vert_len = std::min(vert_len, m.work_h);
    Place(x == -1 ? Fl::event_x_root() : x, y == -1 ? m.y : y, VERT_THICKNESS, vert_len);
  }
  redraw();
}

// Put the ruler's pixels at (X, Y). FLTK's x() and y() are where the window's interior is, while
// resize() asks for a position that a bordering window manager may take as the border's.
void RulerWindow::Place(int X, int Y, int W, int H) {
  placed = true;
  landed = false;
  placed_x = X;
  placed_y = Y;
  resized_again = false;
  const int shift = outer_corner ? x_border : 0;
  resize(X - shift, Y - shift, W, H);
  x(X); // FLTK's record, until the server reports the move, stays the interior's
  y(Y);
}

// The server reports the ruler's pixels at (X, Y), W by H, inside a border of this width. A window
// manager gives the window a border, or changes it, in its own time: a copy is placed before it has
// one. A ruler the program has placed is placed again when its border changes, or when its pixels
// landed a border's width off, so that they are where they were meant to be; the first one, until
// it is moved, stays where the window manager put it.
// It is also placed again, once, when it is not the size it was given: a copy is resized right
// after it is mapped, and labwc (wlroots) may take that request before it has read the copy's size
// hints, and then makes it at least 60 px high. Only once, so that a manager that keeps a minimum
// of its own (sway) is not asked for ever.
void RulerWindow::Landed(int X, int Y, int W, int H, int border) {
  bool again = border != x_border;
  x_border = border;
  if (!placed)
    return;
  const int off = X - placed_x;
  if (border > 0 && Y - placed_y == off &&
      ((off == border && !outer_corner) || (off == -border && outer_corner))) {
    G_outer_corner = outer_corner = !outer_corner;
    again = true;
  }
  // the size the program gives it; FLTK's w() and h() follow the window manager's events
  const int want_w = horizontal ? horiz_len : VERT_THICKNESS;
  const int want_h = horizontal ? HORIZ_THICKNESS : vert_len;
  const bool resize_again = (W != want_w || H != want_h) && !resized_again;
  if (!again && !resize_again)
    return;
  const bool retried = resized_again || resize_again;
  x(X); // where it is and how large, so that FLTK sees the change it is asked for
  y(Y);
  w(W);
  h(H);
  Place(placed_x, placed_y, want_w, want_h);
  resized_again = retried;
}

// Every configure event the server sends a ruler says where its pixels are, how large they are and
// what border it has now; it reaches here before FLTK updates x(), y(), w() and h() from it.
// A window manager's synthetic event, which a reparenting manager sends after moving its frame,
// tells only where the ruler is: it is told what to put there. Around a bordered window, managers
// differ on which corner it names, so there only the server's own events count; inside a frame,
// only the manager's, since the server's give a place in the frame.
int RulerWindow::NoteConfigure(void *event, void *) {
  const XEvent *e = static_cast<const XEvent *>(event);
  if (e->type == ReparentNotify) {
    if (RulerWindow *r = dynamic_cast<RulerWindow *>(fl_find(e->xreparent.window)))
      r->framed = e->xreparent.parent != RootWindow(fl_display, fl_screen);
    return 0;
  }
  if (e->type != ConfigureNotify)
    return 0;
  if (RulerWindow *r = dynamic_cast<RulerWindow *>(fl_find(e->xconfigure.window))) {
#if FL_API_VERSION >= 10400
    const float scale = Fl::screen_scale(r->screen_num());
#else
    const float scale = 1;
#endif
    // a bordered window's parent is the root, where its border's corner is at (x, y)
    const XConfigureEvent &c = e->xconfigure;
    auto units = [scale](int px) { return static_cast<int>(px / scale + (px < 0 ? -0.5f : 0.5f)); };
    const int X = units(c.x + c.border_width), Y = units(c.y + c.border_width);
    if (c.send_event ? c.border_width == 0 && r->x_border == 0 : !r->framed)
      r->Seen(X, Y);
    if (!c.send_event)
      r->Landed(X, Y, units(c.width), units(c.height), units(c.border_width));
  }
  return 0;
}

// The ruler's pixels are at (X, Y) on the screen. Once the server has shown the ruler where the
// program put it, a report elsewhere is the window manager's move (an Alt+drag, a keyboard move),
// which the ruler keeps; but for a slip of exactly the border's width down and right or up and
// left, which is a manager taking the program's position for the border's corner for a moment
// (bspwm 0.9.12 laying its windows out again), put back by the manager or by Landed. Until then,
// a report elsewhere is a state on the way: a copy sized before it is moved, a drag's earlier step.
void RulerWindow::Seen(int X, int Y) {
  if (!placed)
    return;
  const int dx = X - placed_x, dy = Y - placed_y;
  if (dx == 0 && dy == 0) {
    landed = true;
  } else if (landed && !(dx == dy && (dx == x_border || dx == -x_border))) {
    placed_x = X;
    placed_y = Y;
  }
}

// What a ruler's picture depends on: two rulers that agree on these show the same pixels.
struct Look {
  int w, h, horizontal, reversed;
  float scale; // FLTK 1.4 paints offscreen pictures at the screen's scale
  bool operator==(const Look &o) const {
    return w == o.w && h == o.h && horizontal == o.horizontal && reversed == o.reversed &&
           scale == o.scale;
  }
};

struct Picture {
  Look look;
  Fl_Offscreen pixels;
};

// Painted pictures, shared by every ruler of the same look; the most recently drawn last.
static std::vector<Picture> G_pictures;
// Each picture is at most a screen's length by a ruler's thickness, the size of the back buffer
// FLTK already keeps for every ruler. Four hold a screen-wide and a screen-high ruler counting
// either way, the looks a session keeps coming back to, so memory does not grow with the rulers.
const size_t MAX_PICTURES = 4;

// The painted picture of a look: the one kept, or a new one painted with Paint.
static Fl_Offscreen PictureOf(const Look &look) {
  for (size_t i = 0; i < G_pictures.size(); i++) {
    if (G_pictures[i].look == look) {
      Picture p = G_pictures[i];
      G_pictures.erase(G_pictures.begin() + i);
      G_pictures.push_back(p);
      return p.pixels;
    }
  }
  if (G_pictures.size() == MAX_PICTURES) {
    fl_delete_offscreen(G_pictures.front().pixels);
    G_pictures.erase(G_pictures.begin());
  }
  Fl_Offscreen pixels = fl_create_offscreen(look.w, look.h);
  {
    fl_begin_offscreen(pixels);
    FltkPen pen;
    RulerWindow::Paint(pen, look.w, look.h, look.horizontal, look.reversed);
    fl_end_offscreen();
  }
  G_pictures.push_back({look, pixels});
  return pixels;
}

// Show the ruler's picture: painted once per look, copied on every later repaint (a drag asks
// for one at every step).
void RulerWindow::draw() {
#if FL_API_VERSION >= 10400
  const float scale = Fl::screen_scale(screen_num());
#else
  const float scale = 1;
#endif
  fl_copy_offscreen(0, 0, w(), h(), PictureOf({w(), h(), horizontal, reversed, scale}), 0, 0);
}

// Draw text centred on (cx, cy).
static void CentredText(RulerPen &pen, const char *text, int cx, int cy) {
  int tw = static_cast<int>(pen.Width(text));
  int fh = pen.Height();
  pen.Text(text, cx - tw / 2, cy + fh / 2 - 1);
}

void RulerWindow::Paint(RulerPen &pen, int w, int h, int horizontal, int reversed) {
  pen.Color(RULER_COLOR);
  pen.Rectf(0, 0, w, h);
  pen.Color(FL_BLACK);
  pen.Font(FL_HELVETICA, 8);

  const int len = horizontal ? w : h;
  const int thick = horizontal ? h : w;
  // Reversing mirrors both axes, so a reversed ruler's zero is on its last pixel, L - 1.
  auto line = [&](int x, int y, int x1, int y1) {
    if (reversed)
      pen.Line(w - 1 - x, h - 1 - y, w - 1 - x1, h - 1 - y1);
    else
      pen.Line(x, y, x1, y1);
  };
  auto label = [&](const char *text, int along, int across) {
    if (horizontal)
      CentredText(pen, text, along, across);
    else
      CentredText(pen, text, across, along);
  };

  char text[80];
  for (int d = 0; d <= len; d += 2) {
    const int t = d % 50 == 0 ? 20 : d % 10 == 0 ? 10 : 5;
    if (horizontal) {
      line(d, 0, d, t);
      line(d, h - 1 - t, d, h - 1);
    } else {
      line(0, d, t, d);
      line(w - 1 - t, d, w - 1, d);
    }
    const int along = reversed ? len - 1 - d : d;
    if (d % 50 == 0) {
      snprintf(text, sizeof text, "%d", d);
      label(text, along, (thick - 1) / 2);
    } else if (d % 10 == 0) {
      snprintf(text, sizeof text, "%d", d % 100 / 10);
      label(text, along, 15);
      label(text, along, thick - 17); // 16 in from the far edge
    }
  }
}

int RulerWindow::Grown(int len, int limit) {
  if (len >= limit) // a ruler longer than this monitor, made on a larger one, keeps its length
    return len;
  int grown = len * 10 / 9;
  return grown > limit ? limit : grown;
}

int RulerWindow::Shrunk(int len) {
  if (len <= MIN_LEN) // cut shorter by a small monitor: shortening never lengthens
    return len;
  return std::max(MIN_LEN, len * 9 / 10);
}

// The key a key press binds by. FLTK's key symbol is what the key types unshifted in the first
// group of the layout (FLTK 1.4: not even that, on the top row of AZERTY, bepo and Czech), so a
// bound character acts by the character typed, on every layout: Swiss Shift+1 types '+', Japanese
// Shift+'-' types '='. On a layout whose first group is not Latin (Russian, Greek, Hebrew), a
// letter key binds by the Latin letter it bears in another group, as shortcuts do elsewhere.
static int PressedKey() {
  const char *text = Fl::event_text();
  if (text[0] && !text[1] && strchr("+=-cCq", text[0]))
    return text[0];
  const int key = Fl::event_key();
  if ((key >= 'a' && key <= 'z') || !fl_xevent || fl_xevent->type != KeyPress)
    return key;
  // named keys (arrows, Escape, the keypad) bear the same symbol in every group
  for (int group = 0; group < XkbNumKbdGroups; group++) {
    const KeySym sym = XkbKeycodeToKeysym(fl_display, fl_xevent->xkey.keycode, group, 0);
    if (sym >= 'a' && sym <= 'z')
      return static_cast<int>(sym);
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
      G_dragging = false;
      Bind(Fl::event_key());
      return 1;
    case FL_KEYDOWN:
      // a key that does nothing (Shift, Caps Lock, any unbound key) leaves a drag going
      if (Bind(PressedKey()))
        G_dragging = false;
      return 1;
    case FL_RELEASE:
      // FLTK 1.3 can hold back the last motion of a fast drag; the release is where it ended
      if (G_dragging)
        FollowPointer();
      G_dragging = false;
      return 1;
    case FL_DRAG:
      if (G_dragging)
        FollowPointer();
      return 1;
  }
  return ret;
}

// Move the ruler so that the point grabbed at the left press is under the pointer.
void RulerWindow::FollowPointer() {
  const int X = Fl::event_x_root() + G_drag_dx, Y = Fl::event_y_root() + G_drag_dy;
  if (X == x() && Y == y()) // a click: the first ruler stays where the window manager put it
    return;
  Place(X, Y, w(), h());
  redraw();
}

// Act on a key or button press; false for one that is bound to nothing.
bool RulerWindow::Bind(int key) {
  switch (key) {
    case '+': // lengthen by a ninth, up to the monitor under the pointer
    case '=':
    case FL_KP + '+': {
      const Monitor m = PointerMonitor();
      SetLength(horizontal ? Grown(horiz_len, m.work_w) : Grown(vert_len, m.work_h));
      break;
    }
    case '-': // shorten by a tenth, down to MIN_LEN
    case FL_KP + '-':
      SetLength(Shrunk(horizontal ? horiz_len : vert_len));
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
      hide();
      break;
    case 'w': // Ctrl+W, Ctrl+X: close this ruler
    case 'x':
      if (!(Fl::event_state() & FL_CTRL))
        return false;
      hide();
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
  G_drag_dx = x() - Fl::event_x_root();
  G_drag_dy = y() - Fl::event_y_root();
  G_dragging = true;
}

// Give the ruler a new length in its present orientation, in place: where the program put it or
// the window manager moved it since, rather than FLTK's record, which takes each place a manager
// reports on the way.
void RulerWindow::SetLength(int len) {
  const int X = placed ? placed_x : x(), Y = placed ? placed_y : y();
  if (horizontal) {
    horiz_len = len;
    Place(X, Y, len, HORIZ_THICKNESS);
  } else {
    vert_len = len;
    Place(X, Y, VERT_THICKNESS, len);
  }
}
