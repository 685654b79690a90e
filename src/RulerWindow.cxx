// RulerWindow: a ruler's window: its painting, and its key and mouse events made into calls on its
// Ruler and its Mover.
// See LICENSE file for copyright and license details.
#include "RulerWindow.h"

#include "DesktopReader.h"
#include "Keys.h"
#include "RulerPaint.h"
#include "Screens.h"
#include "ServerReports.h"
#include "WindowManager.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <cstdlib>
#include <vector>

// The ruler being dragged, if any: a press on one ruler ends a drag begun on another, and only the
// ruler that took the press follows the pointer.
static struct {
  RulerWindow *ruler;
  int dx, dy; // the ruler's corner less the pointer at the left press, in device pixels
} G_drag = {nullptr, 0, 0};
// The ruler that took the last button press: FLTK counts a run of clicks wherever they land,
// while each ruler counts its own.
static const RulerWindow *G_pressed = nullptr;
static unsigned long G_made = 0; // rulers made

// Where a ruler is made: the work area of the monitor under the pointer and its scale; a copy
// through the pointer, the first one at the area's corner.
struct RulerWindow::Start {
  Rect work;
  float scale;
  int px, py;
  bool copy;
};

// The first ruler (copy false) is made on the monitor pixtape is started on.
RulerWindow::Start RulerWindow::StartAt(int px, int py, bool copy) {
  Start s;
  if (!copy)
    PointerAt(&px, &py);
  s.work = WorkAreaAt(px, py, &s.scale);
  s.px = px;
  s.py = py;
  s.copy = copy;
  return s;
}

RulerWindow::RulerWindow(ManagerWay &way, int px, int py, bool horizontal, bool reversed)
  : RulerWindow(way, StartAt(px, py, true), horizontal, reversed) {}

RulerWindow::RulerWindow(ManagerWay &way, bool horizontal, bool reversed)
  : RulerWindow(way, StartAt(0, 0, false), horizontal, reversed) {}

// A copy is made where it goes, so that no window manager sees it at another size first, and asked
// for there again once shown, as a window manager may place a new window by its policy. The
// first is put at its monitor's corner, asked for, not forced: a window manager may place it.
RulerWindow::RulerWindow(ManagerWay &way, const Start &start, bool horizontal, bool reversed)
  : Fl_Double_Window(1, 1)
  , ruler(horizontal, reversed, start.work, start.scale)
  , mover(*this, way)
  , way_(way) {
  end(); // a copy made later must not become a child of this ruler
  born_ = G_made++;
  label("pixtape"); // in window lists and task switchers; a ruler paints no label
  // a window manager's close (WM_DELETE_WINDOW) closes it as Escape does
  callback([](Fl_Widget *ruler, void *) { static_cast<RulerWindow *>(ruler)->Close(); });
  // Not resizable: FLTK then tells the window manager that the ruler's size is fixed, renewed at
  // every size the program gives it, so no manager maximizes, tiles or keeps a minimum on it.
  border(0);
  const float s = start.scale;
  const Rect at = start.copy ? ruler.Laid(start.work, start.px, start.py)
                             : ruler.At(start.work.x, start.work.y);
  const Rect units = UnitsInside(at, s);
  size(units.w, units.h);
  if (start.copy) {
    made_at_ = fl_event_time;
    position(units.x, units.y); // forced
  } else {
    x(units.x);
    y(units.y);
  }
  show();
  const Rect shown = {PixelPosition(x(), s), PixelPosition(y(), s), PixelSize(w(), s),
                      PixelSize(h(), s)};
  mover.Shown(shown, !start.copy);
  // with no window manager to place it, the first is put on its corner's own pixel
  if (start.copy || (at != shown && !Managed()))
    mover.Move(at, s);
}

// Turn the ruler and place it at (x, y), or against the edge of the work area of the monitor under
// the pointer, through the pointer. Laid against an edge, it is no longer than that work area,
// and stays so.
void RulerWindow::SetOrientation(bool horizontal, int x, int y) {
  ruler.horizontal = horizontal;
  int px, py;
  EventPointer(&px, &py, Scale());
  const Rect at =
      (horizontal ? x == -1 : y == -1) ? ruler.Laid(WorkAreaAt(px, py), px, py) : ruler.At(px, py);
  Lay(ruler.At(x == -1 ? at.x : x, y == -1 ? at.y : y));
}

void RulerWindow::Lay(const Rect &at) {
  mover.Move(at, Scale());
  redraw();
}

// Device pixels to FLTK's unit where the ruler is.
float RulerWindow::Scale() {
#if FL_API_VERSION >= 10400
  return ScreenScale(screen_num());
#else
  return 1;
#endif
}

void RulerWindow::draw() {
  ShowPicture(w(), h(), ruler.horizontal, ruler.reversed, Scale());
}

void RulerWindow::Dropped() {
  if (G_drag.ruler == this)
    G_drag.ruler = nullptr;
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
      seen.push_back({rulers[i]->mover.Where(), rulers[i]->born_, stacked[i]});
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
  Mover::Relayout();
  if (heir && managed)
    HandKeyboardTo(fl_xid(heir), time);
}

// Use every key and button press, bound or not, so that FLTK tries no shortcut with it.
int RulerWindow::handle(int event) {
  const int ret = Fl_Double_Window::handle(event);
  int px, py;
  switch (event) {
    case FL_PUSH:
      if (G_pressed != this) // a run of clicks begun on another ruler: a single click here
        Fl::event_clicks(0);
      G_pressed = this;
      G_drag.ruler = nullptr;
      Bind(CommandOf(Fl::event_key(), Fl::event_state() & FL_CTRL));
      return 1;
    case FL_SHORTCUT:
      // FLTK offers a key that reaches a window it does not think has the keyboard (with no window
      // manager the server gives keys to the window under the pointer) to every window as a
      // shortcut: the ruler the server gave it to takes it.
      if (!fl_xevent || fl_xevent->type != KeyPress || fl_xevent->xkey.window != fl_xid(this))
        return ret;
      [[fallthrough]];
    case FL_KEYDOWN: {
      // a key that does nothing (Shift, Caps Lock, any unbound key) leaves a drag going
      const Command command = CommandOf(KeyPressed(), Fl::event_state() & FL_CTRL);
      if (command != Command::Unbound)
        G_drag.ruler = nullptr;
      Bind(command);
      return 1;
    }
    case FL_RELEASE:
    case FL_DRAG:
      // FLTK 1.3 can hold back the last motion of a fast drag; the release is where it ended
      EventPointer(&px, &py, Scale());
      FollowPointer(px, py);
      if (event == FL_RELEASE)
        G_drag.ruler = nullptr;
      return 1;
  }
  return ret;
}

// A ruler that lags behind a fast drag crosses the pointer, and FLTK drops the drag's last motion
// when a crossing comes with it: the ruler would stop short of the pointer until the button is let
// go. A crossing says where the pointer is too.
void RulerWindow::Crossed(int px, int py) {
  FollowPointer(px, py);
}

// The pointer at (px, py): where the ruler is dragged, if it is, so that the point grabbed at the
// left press is under the pointer. A click asks for no move: the first ruler stays where the
// window manager put it.
void RulerWindow::FollowPointer(int px, int py) {
  if (G_drag.ruler == this)
    Lay(ruler.At(px + G_drag.dx, py + G_drag.dy));
}

// Act on a key or button press.
void RulerWindow::Bind(Command command) {
  int px, py;
  EventPointer(&px, &py, Scale());
  switch (command) {
    case Command::Lengthen: {
      const Rect work = WorkAreaAt(px, py);
      ruler.Lengthen(ruler.horizontal ? work.w : work.h);
      const Rect at = mover.Where(); // in place: where it is shown
      Lay(ruler.At(at.x, at.y));
      break;
    }
    case Command::Shorten: {
      ruler.Shorten();
      const Rect at = mover.Where();
      Lay(ruler.At(at.x, at.y));
      break;
    }
    case Command::Left:
    case Command::Right:
    case Command::Up:
    case Command::Down:
      Lay(ruler.Pointed(command, WorkAreaAt(px, py), px, py));
      break;
    case Command::Copy:
      new RulerWindow(way_, px, py, ruler.horizontal, ruler.reversed);
      break;
    case Command::Press:
      LeftPress(px, py);
      break;
    case Command::Close:
      Close();
      break;
    case Command::Quit:
      exit(1);
    case Command::Unbound:
      break;
  }
}

// A left press at (px, py): the click action its place in a run of clicks calls for, then a drag
// anchor, taken after it, so that a turned ruler is dragged from its new place.
void RulerWindow::LeftPress(int px, int py) {
  if (ruler.Clicked(Fl::event_clicks()))
    Lay(ruler.Laid(WorkAreaAt(px, py), px, py));
  else
    redraw();
  const Rect at = mover.Where();
  G_drag = {this, at.x - px, at.y - py};
}

// A ruler shown for the first time is presented to the window manager and takes the keyboard.
void RulerWindow::Mapped() {
  mover.Mapped();
  if (arrived_) // not again when a window manager maps it anew (restarting, say)
    return;
  arrived_ = true;
  Mover::Relayout();
  const bool managed = Managed();
  Present(fl_xid(this), managed);
  TakeKeyboard(fl_xid(this), made_at_, managed);
}
