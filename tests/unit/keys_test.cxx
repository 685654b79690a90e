// Which binding a key press is, from what the event and the key map say, on several layouts.
// See LICENSE file for copyright and license details.
#include <gtest/gtest.h>

#include "Keys.h"

#include <FL/Enumerations.H>
#include <X11/keysym.h>

namespace {

// A key press on an X keyboard: text typed, FLTK's key, the group on, the key's symbol per group.
KeyStroke Press(const std::string &text, int key, int group, std::vector<unsigned long> syms,
                bool latin) {
  KeyStroke k;
  k.text = text;
  k.key = key;
  k.mapped = true;
  k.group = group;
  k.syms = std::move(syms);
  k.latin = latin;
  return k;
}

TEST(Keys, ABoundCharacterActsByWhatItTypes) {
  EXPECT_EQ(KeyOf(Press("+", '1', 0, {'1'}, true)), '+');    // Swiss Shift+1
  EXPECT_EQ(KeyOf(Press("=", '-', 0, {'-'}, true)), '=');    // Japanese Shift+minus
  EXPECT_EQ(KeyOf(Press("C", 'c', 0, {'c'}, true)), 'C');    // Shift+C copies
  EXPECT_EQ(KeyOf(Press("\x11", 'q', 0, {'q'}, true)), 'q'); // Ctrl+Q types a control character
  EXPECT_EQ(KeyOf(Press("-", FL_KP + '-', 0, {XK_KP_Subtract}, true)), '-');
  EXPECT_EQ(KeyOf(Press("", FL_Escape, 1, {}, false)), FL_Escape);
}

// US first, French second and on: the US q key types a, and quits nothing; the one that types
// q quits.
TEST(Keys, TheLayoutSwitchedOnSaysWhatALetterIs) {
  EXPECT_EQ(KeyOf(Press("a", 'q', 1, {'q', 'a'}, true)), 'a');
  EXPECT_EQ(KeyOf(Press("q", 'a', 1, {'a', 'q'}, true)), 'q');
  EXPECT_EQ(KeyOf(Press("\x17", 'z', 1, {'z', 'w'}, true)), 'w'); // Ctrl+W on French's w key
  EXPECT_EQ(KeyOf(Press("a", 'a', 0, {'a'}, true)), 'a');         // a key of one group
}

// A layout that is not Latin binds by the Latin letter the key bears in another; a Latin one
// lends none: with US and Dvorak, Ctrl+comma closes nothing whichever is on.
TEST(Keys, OnlyALayoutThatIsNotLatinBorrowsLetters) {
  EXPECT_EQ(KeyOf(Press("\xd0\xb9", XK_Cyrillic_shorti, 0, {XK_Cyrillic_shorti, 'q'}, false)), 'q');
  EXPECT_EQ(KeyOf(Press("\x17", XK_Cyrillic_tse, 0, {XK_Cyrillic_tse, 'w'}, false)), 'w');
  EXPECT_EQ(KeyOf(Press("\x17", ',', 0, {',', 'w'}, true)), ','); // Dvorak second, US on
  EXPECT_EQ(KeyOf(Press("\x17", 'w', 1, {'w', ','}, true)), ','); // US w key, Dvorak on
  EXPECT_EQ(KeyOf(Press("\x11", 'q', 1, {'q', 0}, false)), 'q');  // fewer groups: the first
}

} // namespace
