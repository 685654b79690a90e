// WindowManager: pixtape's talk with the window manager: whether one runs, the keyboard, taskbars,
// window states, and which ruler the keyboard goes to when one closes.
// See LICENSE file for copyright and license details.
#ifndef PIXTAPE_WINDOWMANAGER_H
#define PIXTAPE_WINDOWMANAGER_H

#include "Pixels.h"

#include <X11/Xlib.h>
#include <functional>
#include <vector>

// A ruler as the keyboard's hand-over sees it.
struct Heir {
  Rect at;               // where the server shows it, in device pixels
  unsigned long born;    // rulers made before it
  unsigned long stacked; // its place in the server's stacking order: higher is above
};

// Of the rulers, the one that takes the keyboard from a closing one with the pointer at (px, py):
// of those in view (shown, not minimized, on the desktop the user is on or on every one), the one
// the user sees under the pointer (the uppermost there), else the newest; -1 where none is in
// view. in_view(i) says whether rulers[i] is, asked only as far as the choice needs.
int HeirOf(const std::vector<Heir> &rulers, int px, int py,
           const std::function<bool(size_t)> &in_view);

// Whether a window manager runs.
bool Managed();
// A ruler shown for the first time goes into taskbars and task switchers and above ordinary
// windows, and its window states are watched.
void Present(Window ruler, bool managed);
// Every ruler made from now on carries pixtape's icon, for taskbars and task switchers.
void UseIcon();
// Gives the ruler the keyboard, for a user's action at `time`: asked of the window manager where
// one runs (managed), else the server's focus.
void TakeKeyboard(Window ruler, unsigned long time, bool managed);
// Hands the keyboard to the ruler, from one a window manager is closing, for a user's action at
// `time`: asked of the window manager, and asked again where the keyboard goes first to another.
void HandKeyboardTo(Window heir, unsigned long time);
// A ruler has got the keyboard.
void KeyboardCameTo(Window ruler);
// Whether the ruler has the keyboard: the server's focus is on it, or follows the pointer.
bool HasKeyboard(Window ruler);
// Whether the user can see the ruler: shown, not minimized, on the current desktop.
bool InView(Window ruler);
// Where the window manager holds the ruler full screen or maximized, asks it to let go.
void LetGoOfStates(Window ruler);
// The server time of the user's action being handled: a key's or a click's, or the window
// manager's, for its close.
unsigned long ActionTime();
// A window's children, bottom to top, and its parent; none and None where it has gone.
std::vector<Window> Children(Window w, Window *parent);
// Each window's place in the server's stacking order, by the top-level window that holds it (its
// frame, under a window manager that frames windows): higher is above; 0 for one gone.
std::vector<unsigned long> StackingOf(const std::vector<Window> &windows);
// Where the pointer is, in device pixels.
void PointerAt(int *px, int *py);

#endif
