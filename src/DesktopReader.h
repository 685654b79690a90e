// DesktopReader: the desktop model fed from the X server: read once, then kept current by the
// events it selects, which are its own and never reach FLTK.
// See LICENSE file for copyright and license details.
#ifndef PIXTAPE_DESKTOPREADER_H
#define PIXTAPE_DESKTOPREADER_H

#include "Pixels.h"

// The work area of the monitor at (x, y), in device pixels: the monitor less the panels on it, as
// the desktop was last reported; the first call reads the desktop and watches it from then on.
// Monitors come and go, and panels with them, while rulers are up. scale: where not null, set to
// the device pixels to FLTK's unit on that monitor.
Rect WorkAreaAt(int x, int y, float *scale = nullptr);

#endif
