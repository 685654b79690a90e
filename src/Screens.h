// Screens: the monitors as the X server lays them out, in device pixels, and FLTK's scale on each.
// See LICENSE file for copyright and license details.
#ifndef PIXTAPE_SCREENS_H
#define PIXTAPE_SCREENS_H

#include "Pixels.h"

#include <vector>

// The monitors of the X screen pixtape runs on, in device pixels, in the toolkit's order; index
// is set to the toolkit's number of each. None where the toolkit lists none of that X screen.
std::vector<Rect> MonitorsInPixels(std::vector<int> &index);
// Device pixels to FLTK's unit on the toolkit's screen (monitor) number `screen`.
float ScreenScale(int screen);

#endif
