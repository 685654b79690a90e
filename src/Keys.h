// Keys: which key a key press is, by the keyboard layout that is switched on.
// See LICENSE file for copyright and license details.
#ifndef PIXTAPE_KEYS_H
#define PIXTAPE_KEYS_H

#include <string>
#include <vector>

// A key press as the event and the key map tell it.
struct KeyStroke {
  std::string text;    // what it typed, as FLTK hands it over
  int key = 0;         // FLTK's key: what the key types unshifted in the first group, or its name
  bool mapped = false; // an X key press, whose key map below was read
  int group = 0;       // the layout (group) switched on
  std::vector<unsigned long> syms; // what the key types unshifted in each group; 0: nothing
  bool latin = false;              // the layout switched on types Latin letters
};

// The key a key press binds by: a character it types ('+', 'c'), FLTK's key (FL_Escape, FL_Left,
// FL_KP + '-'), or a Latin letter it bears in another layout where the one that is on has none.
int KeyOf(const KeyStroke &stroke);
// The key the key press being handled binds by.
int KeyPressed();

#endif
