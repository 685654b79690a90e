// Screens: the monitors as the X server lays them out, in device pixels, and FLTK's scale on each.
// See LICENSE file for copyright and license details.
#include "Screens.h"

#include "Monitors.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/extensions/Xinerama.h>

// The toolkit counts monitors in its units, truncated at a scale, which may put a monitor's edge a
// pixel off; it reads them from Xinerama, or takes each X screen for one.
static std::vector<Rect> Read(const std::vector<int> &index) {
  int n = 0;
  XineramaScreenInfo *xinerama =
      XineramaIsActive(fl_display) ? XineramaQueryScreens(fl_display, &n) : nullptr;
  std::vector<Rect> monitors;
  for (int i : index) {
    Rect m;
    if (xinerama && n == Fl::screen_count()) { // the toolkit's list, as it read it
      const XineramaScreenInfo &x = xinerama[i];
      m = {x.x_org, x.y_org, x.width, x.height};
    } else if (!xinerama) { // an X screen a monitor, as the toolkit lists them
      m = {0, 0, DisplayWidth(fl_display, i), DisplayHeight(fl_display, i)};
    } else {
      Fl::screen_xywh(m.x, m.y, m.w, m.h, i);
      const float scale = ScreenScale(i);
      const int x0 = PixelPosition(m.x, scale), y0 = PixelPosition(m.y, scale);
      m = {x0, y0, PixelPosition(m.x + m.w, scale) - x0, PixelPosition(m.y + m.h, scale) - y0};
    }
    monitors.push_back(m);
  }
  if (xinerama)
    XFree(xinerama);
  return monitors;
}

// The monitors are read again only when the toolkit's list of them changes: it follows the
// server's word of a change, and a key costs no round trip.
std::vector<Rect> MonitorsInPixels(std::vector<int> &index) {
  static std::vector<Rect> toolkits, pixels;
  index = OwnMonitors(Fl::screen_count(), ScreenCount(fl_display), fl_screen);
  std::vector<Rect> now;
  for (int i : index) {
    Rect m;
    Fl::screen_xywh(m.x, m.y, m.w, m.h, i);
    now.push_back(m);
  }
  if (now != toolkits) {
    pixels = Read(index);
    toolkits = now;
  }
  return pixels;
}

float ScreenScale(int screen) {
#if FL_API_VERSION >= 10400
  return Fl::screen_scale(screen);
#else
  (void)screen;
  return 1;
#endif
}
