// The keyboard as the views see it: a Qt key event becomes the virtual key and shift state of a
// key-down (or key-up) and the characters that follow it, in the order and with the codes the
// views expect of the window system. Qt has already translated the key through the keyboard
// layout, so the characters are UTF-16.
#pragma once

#include <string>
#include <string_view>

#include "platform/controls/Control.h"

class QKeyEvent;

// One key going down or up.
struct TKeyStroke {
  TKey Key = 0;           // the virtual key; 0 for a key the views do not know
  TShiftState Shift = 0;  // Shift, Alt and Ctrl as held with the key
  // The characters the key types, one code unit each as the character messages carry them;
  // empty for keys that type nothing (arrows, Delete, function keys, a key-up).
  std::u16string Chars;
  // The characters are system characters (Alt held without Ctrl): menu mnemonics, not text.
  bool SystemChars = false;
};

namespace mvx {

// The virtual key of a Qt key code; Keypad tells a key of the numeric keypad. Keys that type a
// character of their own without a virtual key of the window system (letters of other scripts,
// composed characters) become VK_PACKET; keys without any meaning here become 0.
TKey VirtualKeyFromQt(int QtKey, bool Keypad);

// The shift state of Qt's modifier bits (Qt::KeyboardModifiers as an integer).
TShiftState ShiftFromQtModifiers(unsigned Modifiers);

// The shift state of a mouse event: Qt's modifier bits and the buttons held (Qt::MouseButtons
// as an integer).
TShiftState ShiftFromQtMouse(unsigned Modifiers, unsigned Buttons);

// The button of a Qt mouse button (Qt::MouseButton as an integer); false for a button the views
// do not know.
bool MouseButtonFromQt(unsigned QtButton, TMouseButton& Result);

// The characters that follow the key-down of Key with Shift, QtText being what Qt reports the
// key to type. Backspace, Enter, Tab and Escape type their control codes (Ctrl+Backspace 127,
// Ctrl+Enter a line feed, Ctrl+Tab nothing); Ctrl with a letter types its control code 1-26;
// movement, editing and function keys type nothing; any other key types QtText without the
// control codes Qt may put into it.
std::u16string CharsOfKey(TKey Key, TShiftState Shift, std::u16string_view QtText);

// The whole stroke of a key event (a key-up carries no characters).
TKeyStroke KeyStrokeFrom(const QKeyEvent& Event);

// The font character set that a language (QLocale::Language) is written in: 204 Cyrillic, 161
// Greek, 162 Turkish, 177 Hebrew, 178 Arabic, 186 Baltic, 222 Thai, 163 Vietnamese, 238
// Central European, 128 Japanese, 129 Korean, 134 and 136 simplified and traditional Chinese
// (Traditional: the script is the traditional one); 0 (ANSI) for the rest.
uint8_t CharsetOfLanguage(int Language, bool Traditional);

}  // namespace mvx
