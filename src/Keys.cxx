// Keys: which key a key press is, by the keyboard layout that is switched on.
// See LICENSE file for copyright and license details.
#include "Keys.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <cstring>

static bool Lower(unsigned long sym) {
  return sym >= 'a' && sym <= 'z';
}

// FLTK's text says what the key typed; FLTK's key symbol is what it types unshifted in the first
// group, whatever group is on (FLTK 1.4: not even that, on the top row of AZERTY, bepo and
// Czech), so a bound character acts by the character typed, on every layout: Swiss Shift+1 types
// '+', Japanese Shift+'-' types '=', and with US and French, French on, the US q key types a. On a
// layout that is not Latin (Russian, Greek, Hebrew), a key binds by the Latin letter it bears in
// another group, as shortcuts do elsewhere; on a Latin one, never: a second Latin layout's letter
// on a punctuation key (Dvorak's w on US comma) binds nothing.
int KeyOf(const KeyStroke &k) {
  if (k.text.size() == 1 && strchr("+=-cCq", k.text[0]))
    return k.text[0];
  // the keys FLTK names (arrows, Escape, the keypad) are the same in every group
  if (!k.mapped || k.key >= 0xff00)
    return k.key;
  const size_t on = static_cast<size_t>(k.group);
  unsigned long typed = on == 0 || on >= k.syms.size() ? k.key : k.syms[on];
  if (typed == 0) // a key of fewer groups: the first one's, as the server wraps it
    typed = static_cast<unsigned long>(k.key);
  if (Lower(typed) || k.latin)
    return static_cast<int>(typed);
  for (size_t group = 0; group < k.syms.size(); group++)
    if (group != on && Lower(k.syms[group]))
      return static_cast<int>(k.syms[group]);
  return static_cast<int>(typed);
}

// Whether a group of the keyboard's layout is Latin: one of its keys types a Latin letter.
static bool LatinGroup(int group) {
  int lo, hi;
  XDisplayKeycodes(fl_display, &lo, &hi);
  for (int code = lo; code <= hi; code++)
    if (Lower(XkbKeycodeToKeysym(fl_display, static_cast<KeyCode>(code), group, 0)))
      return true;
  return false;
}

int KeyPressed() {
  KeyStroke k;
  k.text = Fl::event_text();
  k.key = Fl::event_key();
  k.mapped = fl_xevent && fl_xevent->type == KeyPress;
  if (k.mapped && k.key < 0xff00) {
    const KeyCode code = static_cast<KeyCode>(fl_xevent->xkey.keycode);
    k.group = XkbGroupForCoreState(fl_xevent->xkey.state);
    for (int group = 0; group < XkbNumKbdGroups; group++)
      k.syms.push_back(XkbKeycodeToKeysym(fl_display, code, group, 0));
    k.latin = LatinGroup(k.group);
  }
  return KeyOf(k);
}
