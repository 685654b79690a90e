// ServerReports: the X server's reports on the rulers, each handed to the ruler's function for
// its job, and where they say the pointer is.
// See LICENSE file for copyright and license details.
#include "ServerReports.h"

#include "RulerWindow.h"
#include "WindowManager.h"

#include <FL/Fl.H>
#include <FL/x.H>

// The pointer as the last report that told of it placed it, in device pixels: FLTK's own record
// is in its units, rounded, and it hands a drag's motion over after the report that told of it.
static struct {
  int x, y;
  unsigned long time; // the report's: FLTK's event came from it where its time is the same
  bool told;
} G_pointer = {0, 0, 0, false};

static void NotePointer(const XEvent &e) {
  switch (e.type) {
    case KeyPress:
    case KeyRelease:
      G_pointer = {e.xkey.x_root, e.xkey.y_root, e.xkey.time, true};
      break;
    case ButtonPress:
    case ButtonRelease:
      G_pointer = {e.xbutton.x_root, e.xbutton.y_root, e.xbutton.time, true};
      break;
    case MotionNotify:
      G_pointer = {e.xmotion.x_root, e.xmotion.y_root, e.xmotion.time, true};
      break;
    case EnterNotify:
    case LeaveNotify:
      G_pointer = {e.xcrossing.x_root, e.xcrossing.y_root, e.xcrossing.time, true};
      break;
  }
}

void EventPointer(int *px, int *py, float scale) {
  if (G_pointer.told && G_pointer.time == fl_event_time) {
    *px = G_pointer.x;
    *py = G_pointer.y;
  } else {
    *px = PixelPosition(Fl::event_x_root(), scale);
    *py = PixelPosition(Fl::event_y_root(), scale);
  }
}

// The server names the corner of a window's border; a window manager the window's own.
static Report ReportOf(const XConfigureEvent &c) {
  const int b = c.send_event ? 0 : c.border_width;
  return {{c.x + b, c.y + b, c.width, c.height}, c.border_width, c.serial, c.send_event != 0};
}

int NoteRulers(void *event, void *) {
  const XEvent &e = *static_cast<const XEvent *>(event);
  NotePointer(e);
  RulerWindow *r = dynamic_cast<RulerWindow *>(fl_find(e.xany.window));
  if (!r)
    return 0;
  switch (e.type) {
    case EnterNotify:
    case LeaveNotify:
      r->Crossed(e.xcrossing.x_root, e.xcrossing.y_root);
      break;
    case MapNotify:
      r->Mapped();
      break;
    case UnmapNotify: // hidden (minimized, say): the button is no longer its
      r->Dropped();
      break;
    case ReparentNotify:
      r->mover.Reparented(e.xreparent.parent != RootWindow(fl_display, fl_screen));
      break;
    case PropertyNotify:
      if (e.xproperty.atom == XInternAtom(fl_display, "_NET_WM_STATE", False))
        LetGoOfStates(fl_xid(r));
      break;
    case ConfigureNotify:
      r->mover.Configured(ReportOf(e.xconfigure));
      break;
    case FocusIn:
      if (e.xfocus.mode == NotifyNormal && e.xfocus.detail != NotifyInferior &&
          e.xfocus.detail != NotifyPointer)
        KeyboardCameTo(fl_xid(r));
      break;
  }
  return 0;
}
