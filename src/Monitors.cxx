// Monitors: the monitor under the pointer, and the part of it that the desktop's panels leave.
// See LICENSE file for copyright and license details.
#include "Monitors.h"

#include <algorithm>

size_t NearestMonitor(const std::vector<Rect> &monitors, int x, int y) {
  size_t nearest = 0;
  long best = -1;
  for (size_t i = 0; i < monitors.size(); i++) {
    const Rect &m = monitors[i];
    const long dx = x < m.x ? m.x - x : x >= m.x + m.w ? x - (m.x + m.w - 1) : 0;
    const long dy = y < m.y ? m.y - y : y >= m.y + m.h ? y - (m.y + m.h - 1) : 0;
    if (best < 0 || dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = i;
    }
  }
  return nearest;
}

// Whether [a0, a1] and [b0, b1] share a point.
static bool Meet(long a0, long a1, long b0, long b1) {
  return a0 <= b1 && b0 <= a1;
}

// A strut is measured from the edge of the whole screen. One that reaches into this monitor from
// the edge it is on takes the part it reaches; one that would take the whole monitor is a panel's
// on a monitor further in.
Rect FreeArea(Rect m, int screen_w, int screen_h, const std::vector<Strut> &struts) {
  long x0 = m.x, y0 = m.y, x1 = m.x + m.w, y1 = m.y + m.h;
  for (const Strut &s : struts) {
    if (Meet(s.left_y0, s.left_y1, m.y, m.y + m.h - 1) && s.left < m.x + m.w)
      x0 = std::max(x0, s.left);
    if (Meet(s.right_y0, s.right_y1, m.y, m.y + m.h - 1) && screen_w - s.right > m.x)
      x1 = std::min(x1, screen_w - s.right);
    if (Meet(s.top_x0, s.top_x1, m.x, m.x + m.w - 1) && s.top < m.y + m.h)
      y0 = std::max(y0, s.top);
    if (Meet(s.bottom_x0, s.bottom_x1, m.x, m.x + m.w - 1) && screen_h - s.bottom > m.y)
      y1 = std::min(y1, screen_h - s.bottom);
  }
  if (x1 <= x0 || y1 <= y0)
    return m;
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
          static_cast<int>(y1 - y0)};
}

Rect LargestOverlap(Rect m, const std::vector<Rect> &areas) {
  Rect best = m;
  long most = 0;
  for (const Rect &a : areas) {
    const int x0 = std::max(m.x, a.x), y0 = std::max(m.y, a.y);
    const int w = std::min(m.x + m.w, a.x + a.w) - x0, h = std::min(m.y + m.h, a.y + a.h) - y0;
    if (w > 0 && h > 0 && static_cast<long>(w) * h > most) {
      most = static_cast<long>(w) * h;
      best = {x0, y0, w, h};
    }
  }
  return best;
}

std::optional<Strut> StrutOf(const std::vector<long> &v, int screen_w, int screen_h) {
  const long w = screen_w - 1, h = screen_h - 1;
  if (v.size() == 4)
    return Strut{v[0], v[1], v[2], v[3], 0, h, 0, h, 0, w, 0, w};
  if (v.size() != 12)
    return {};
  Strut s = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]};
  auto whole = [](long width, long &from, long &to, long end) {
    if (width > 0 && from == 0 && to == 0)
      to = end;
  };
  whole(s.left, s.left_y0, s.left_y1, h);
  whole(s.right, s.right_y0, s.right_y1, h);
  whole(s.top, s.top_x0, s.top_x1, w);
  whole(s.bottom, s.bottom_x0, s.bottom_x1, w);
  return s;
}

// The desktop publishes one work area per desktop (_NET_WORKAREA), which spans every monitor:
// with several it is what no monitor's panel covers on any, so a panel on one monitor would take
// room on all. GNOME's mutter publishes one per monitor; elsewhere each monitor's is worked out
// from the panels' own struts, as window managers do when they maximize a window.
Rect WorkArea(Rect m, size_t monitors, const Published &published, int screen_w, int screen_h,
              const std::vector<Strut> &struts) {
  if (!published.per_monitor.empty())
    return LargestOverlap(m, published.per_monitor);
  if (monitors == 1 && !published.whole.empty())
    return LargestOverlap(m, published.whole);
  return FreeArea(m, screen_w, screen_h, struts);
}

std::vector<int> OwnMonitors(int toolkit_screens, int x_screens, int screen) {
  if (x_screens <= 1) {
    std::vector<int> all(static_cast<size_t>(std::max(toolkit_screens, 0)));
    for (size_t i = 0; i < all.size(); i++)
      all[i] = static_cast<int>(i);
    return all;
  }
  if (screen >= 0 && screen < toolkit_screens)
    return {screen};
  return {};
}
