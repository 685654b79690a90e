// Keys: which key a key press is, by the keyboard layout that is switched on.
// See LICENSE file for copyright and license details.
#include "Keys.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <cstring>

// Whether a group of the keyboard's layout is Latin: one of its keys types a Latin letter.
static bool LatinGroup(int group) {
  int lo, hi;
  XDisplayKeycodes(fl_display, &lo, &hi);
  for (int code = lo; code <= hi; code++) {
    const KeySym sym = XkbKeycodeToKeysym(fl_display, static_cast<KeyCode>(code), group, 0);
    if (sym >= 'a' && sym <= 'z')
      return true;
  }
  return false;
}

// The key a key press binds by: what it types in the layout that is switched on, the group its
// event names. FLTK's text says what the key typed; FLTK's key symbol is what it types unshifted
// in the first group, whatever group is on (FLTK 1.4: not even that, on the top row of AZERTY,
// bepo and Czech), so a bound character acts by the character typed, on every layout: Swiss
// Shift+1 types '+', Japanese Shift+'-' types '=', and with US and French, French on, the US q key
// types a. On a layout that is not Latin (Russian, Greek, Hebrew), a key binds by the Latin letter
// it bears in another group, as shortcuts do elsewhere; on a Latin one, never: a second Latin
// layout's letter on a punctuation key (Dvorak's w on US comma) binds nothing.
int KeyPressed() {
  const char *text = Fl::event_text();
  if (text[0] && !text[1] && strchr("+=-cCq", text[0]))
    return text[0];
  const int key = Fl::event_key();
  // the keys FLTK names (arrows, Escape, the keypad) are the same in every group
  if (!fl_xevent || fl_xevent->type != KeyPress || key >= 0xff00)
    return key;
  const KeyCode code = static_cast<KeyCode>(fl_xevent->xkey.keycode);
  const int on = XkbGroupForCoreState(fl_xevent->xkey.state);
  KeySym typed = on == 0 ? key : XkbKeycodeToKeysym(fl_display, code, on, 0);
  if (typed == NoSymbol) // a key of fewer groups: the first one's, as the server wraps it
    typed = key;
  if ((typed >= 'a' && typed <= 'z') || LatinGroup(on))
    return static_cast<int>(typed);
  for (int group = 0; group < XkbNumKbdGroups; group++) {
    const KeySym sym = XkbKeycodeToKeysym(fl_display, code, group, 0);
    if (group != on && sym >= 'a' && sym <= 'z')
      return static_cast<int>(sym);
  }
  return static_cast<int>(typed);
}
