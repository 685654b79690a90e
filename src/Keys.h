// Keys: which key a key press is, by the keyboard layout that is switched on.
// See LICENSE file for copyright and license details.
#ifndef PIXTAPE_KEYS_H
#define PIXTAPE_KEYS_H

// The key the key press being handled binds by: a character it types ('+', 'c'), FLTK's key
// (FL_Escape, FL_Left, FL_KP + '-'), or a Latin letter it bears in another layout where the one
// that is on has none.
int KeyPressed();

#endif
