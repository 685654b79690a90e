// RulerWindow: placement, painting and the key and mouse bindings of a ruler.
// See LICENSE file for copyright and license details.
#include "RulerWindow.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Drag state, shared by all rulers: a press on one ruler ends a drag begun on another.
static bool G_dragging = false;
static int G_drag_dx = 0; // window x minus pointer x at the left press
static int G_drag_dy = 0; // window y minus pointer y at the left press

// A window manager that puts an X border of its own around a window takes the position a program
// asks for as the border's outer corner (dwm, bspwm before 0.9.11), or as the corner of the
// pixels inside it; bspwm 0.9.12 does the second when asked, the first when it lays its windows
// out again. A ruler asks the way the last ruler found to work, until its pixels land a border's
// width off.
static bool G_outer_corner = true;

// The monitor the pointer was on at the current event, or the main one when it was between
// monitors. Read at every action: monitors come and go while rulers are up.
struct Monitor {
  int x, y;           // its left and top edges
  int work_w, work_h; // the size of its work area, the longest a ruler gets on it
};

static Monitor PointerMonitor() {
  const int n = Fl::screen_num(Fl::event_x_root(), Fl::event_y_root());
  Monitor m;
  int w, h, work_x, work_y;
  Fl::screen_xywh(m.x, m.y, w, h, n);
  Fl::screen_work_area(work_x, work_y, m.work_w, m.work_h, n);
  return m;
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
// the window system puts it (most put a new window on that monitor).
void RulerWindow::Construct(int horizontal, int reversed) {
  static const bool watching = (Fl::add_system_handler(NoteConfigure, nullptr), true);
  (void)watching;
  outer_corner = G_outer_corner;
  end(); // a copy made later must not become a child of this ruler
  // Not resizable: FLTK then tells the window manager that the ruler's size is fixed, renewed at
  // every resize the program makes, so no manager maximizes, tiles or keeps a minimum on it.
  border(0);
  show();
  if (force_position()) { // a copy: as long as the monitor it is made on
    const Monitor m = PointerMonitor();
    horiz_len = m.work_w;
    vert_len = m.work_h;
    SetOrientation(horizontal);
  } else { // the first ruler: as long as the monitor the pointer is on, left where it was shown
    int work_x, work_y;
    Fl::screen_work_area(work_x, work_y, horiz_len, vert_len);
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
// Synthetic events from window managers are left out: they are told what to put there.
int RulerWindow::NoteConfigure(void *event, void *) {
  const XEvent *e = static_cast<const XEvent *>(event);
  if (e->type != ConfigureNotify || e->xconfigure.send_event)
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
    r->Landed(units(c.x + c.border_width), units(c.y + c.border_width), units(c.width),
              units(c.height), units(c.border_width));
  }
  return 0;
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
  // 167 is the smallest length whose nine tenths is still at least MIN_LEN
  return len < 167 ? MIN_LEN : len * 9 / 10;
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
    case FL_KEYDOWN:
      G_dragging = false;
      Bind(event == FL_KEYDOWN ? PressedKey() : Fl::event_key());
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

// Act on a key or button press.
void RulerWindow::Bind(int key) {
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
      if (Fl::event_state() & FL_CTRL)
        hide();
      break;
    case 'q': // quit every ruler, whatever the modifiers
      exit(1);
  }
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

// Give the ruler a new length in its present orientation, in place.
void RulerWindow::SetLength(int len) {
  // where the program put it, rather than FLTK's record, which takes each place a window manager
  // reports on the way (bspwm 0.9.12 moves a ruler by its border for a moment)
  const int X = placed ? placed_x : x(), Y = placed ? placed_y : y();
  if (horizontal) {
    horiz_len = len;
    Place(X, Y, len, HORIZ_THICKNESS);
  } else {
    vert_len = len;
    Place(X, Y, VERT_THICKNESS, len);
  }
}
