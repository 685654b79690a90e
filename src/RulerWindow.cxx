// RulerWindow: a ruler's window, where it is put, and its key and mouse bindings.
// See LICENSE file for copyright and license details.
#include "RulerWindow.h"

#include "Keys.h"
#include "DesktopReader.h"
#include "WindowManager.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <algorithm>
#include <cstdlib>
#include <vector>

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
  static const bool watching = (Fl::add_system_handler(NoteServer, nullptr), UseIcon(), true);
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

void RulerWindow::draw() {
  ShowPicture(w(), h(), horizontal, reversed, Scale());
}

// A ruler hidden or closed mid-drag takes its drag with it.
void RulerWindow::Dropped() {
  if (G_dragged == this)
    G_dragged = nullptr;
}

// The one writer of the lengths: the length in the ruler's present orientation.
void RulerWindow::Stretch(int len) {
  (horizontal ? horiz_len : vert_len) = len;
}

// Close the ruler. Where it has the keyboard, a ruler in view takes it, asked of a window manager
// once this one is gone: a manager gives the keyboard to a window of its choice as a window goes,
// and some honour no request made before.
void RulerWindow::Close() {
  Dropped();
  RulerWindow *heir = nullptr;
  const unsigned long time = ActionTime();
  if (HasKeyboard(fl_xid(this))) {
    std::vector<RulerWindow *> rulers;
    std::vector<Window> windows;
    for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w)) {
      RulerWindow *r = dynamic_cast<RulerWindow *>(w);
      if (r && r != this && r->shown()) {
        rulers.push_back(r);
        windows.push_back(fl_xid(r));
      }
    }
    const std::vector<unsigned long> stacked = StackingOf(windows);
    std::vector<Heir> seen;
    for (size_t i = 0; i < rulers.size(); i++)
      seen.push_back({rulers[i]->placement.Where(), rulers[i]->born, stacked[i]});
    int px, py;
    PointerAt(&px, &py);
    const int i = HeirOf(seen, px, py, [&](size_t j) { return InView(fl_xid(rulers[j])); });
    heir = i < 0 ? nullptr : rulers[i];
  }
  // with no window manager the server's focus moves at once, before the window goes, so that a
  // program that sees it gone sees the focus moved too
  const bool managed = Managed();
  if (heir && !managed)
    TakeKeyboard(fl_xid(heir), time, managed);
  hide();
  Relayout();
  if (heir && managed)
    TakeKeyboard(fl_xid(heir), time, managed);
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
      if (Bind(KeyPressed()))
        G_dragged = nullptr;
      return 1;
    case FL_RELEASE:
      // FLTK 1.3 can hold back the last motion of a fast drag; the release is where it ended
      FollowPointer();
      G_dragged = nullptr;
      return 1;
    case FL_DRAG:
      FollowPointer();
      return 1;
  }
  return ret;
}

// Move the ruler so that the point grabbed at the left press is under the pointer. A click asks
// for no move: the first ruler stays where the window manager put it.
void RulerWindow::FollowPointer() {
  const float s = Scale();
  FollowPointer(PixelPosition(Fl::event_x_root(), s), PixelPosition(Fl::event_y_root(), s));
}

// The pointer at (px, py) in device pixels: where the ruler is dragged, if it is.
void RulerWindow::FollowPointer(int px, int py) {
  if (G_dragged != this)
    return;
  Request(px + G_drag_dx, py + G_drag_dy);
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
