// Monitors: the monitor under the pointer, and the part of it that the desktop's panels leave.
// See LICENSE file for copyright and license details.
#ifndef PIXTAPE_MONITORS_H
#define PIXTAPE_MONITORS_H

#include "Pixels.h"

#include <optional>
#include <vector>

// A panel's reservation along the edges of the whole screen, as _NET_WM_STRUT_PARTIAL gives it:
// how far in from the left, right, top and bottom edges, and from where to where along each.
struct Strut {
  long left, right, top, bottom;
  long left_y0, left_y1, right_y0, right_y1, top_x0, top_x1, bottom_x0, bottom_x1;
};

// A window's reservation from its _NET_WM_STRUT_PARTIAL (12 numbers) or _NET_WM_STRUT (4, along
// whole edges), on a screen w by h; none from other lists. A range of 0 to 0 along an edge that
// is reserved is the whole edge, as window managers read it (awesome's bar names it so).
std::optional<Strut> StrutOf(const std::vector<long> &numbers, int screen_w, int screen_h);
// The monitor that (x, y) is on, or the nearest one where it is between monitors.
size_t NearestMonitor(const std::vector<Rect> &monitors, int x, int y);
// The part of monitor that the struts of panels on a screen w by h leave, as window managers work
// out where they maximize a window.
Rect FreeArea(Rect monitor, int screen_w, int screen_h, const std::vector<Strut> &struts);
// Of the desktop's work areas, the part that overlaps monitor most; monitor where none does.
Rect LargestOverlap(Rect monitor, const std::vector<Rect> &areas);

// The work areas a desktop publishes: one per monitor (mutter's _GTK_WORKAREAS_D<desktop>), or
// the current desktop's one spanning every monitor (_NET_WORKAREA).
struct Published {
  std::vector<Rect> per_monitor;
  std::vector<Rect> whole;
  bool operator==(const Published &o) const {
    return per_monitor == o.per_monitor && whole == o.whole;
  }
};

// The work area of monitor m, one of `monitors` on a screen w by h: what the desktop publishes
// for it, where it does, else m less the struts of the panels shown.
Rect WorkArea(Rect m, size_t monitors, const Published &published, int screen_w, int screen_h,
              const std::vector<Strut> &struts);

// Of the toolkit's screens, by their index, those that are monitors of X screen `screen`: all of
// them, but where the server has several X screens (and so no Xinerama), which the toolkit lists
// as one screen each.
std::vector<int> OwnMonitors(int toolkit_screens, int x_screens, int screen);

#endif
