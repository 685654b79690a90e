// ServerReports: the X server's reports on the rulers, each handed to the ruler's function for
// its job, and where they say the pointer is.
// See LICENSE file for copyright and license details.
#ifndef PIXTAPE_SERVERREPORTS_H
#define PIXTAPE_SERVERREPORTS_H

// FLTK's system handler that reads the server's reports on the rulers before FLTK does; it takes
// none away from FLTK.
int NoteRulers(void *event, void *);

// Where the pointer was at the event being handled, in device pixels: where the server's report
// of it says, or, for an event that came from none (at start-up, say), FLTK's position of it
// at `scale` pixels to the unit.
void EventPointer(int *px, int *py, float scale);

#endif
