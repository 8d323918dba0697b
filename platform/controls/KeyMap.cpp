/*
 * Turns Qt key events into virtual keys, shift states and typed characters, and maps mouse buttons
 * and languages through tables. KeyStrokeFrom joins the steps: it finds the key and the modifiers,
 * then, for a press, passes both to CharsOfKey with Qt's text. In the key tables 0 means "not
 * found", which lets VirtualKeyFromQt try the next one. No state is kept between calls.
 */
#include "platform/controls/KeyMap.h"

#include <QKeyEvent>
#include <QLocale>

namespace {

// ASCII symbols and the key that types them on the standard layout (shifted or not).
TKey SymbolKey(int QtKey) {
  // Both symbols of a physical key share one result, so ';' and ':' give VK_OEM_1 and the shift
  // state tells them apart. The table is fixed: '@' gives '2' whatever layout is active, while the
  // typed character still comes from Qt's text.
  switch (QtKey) {
  case Qt::Key_Exclam:
    return '1';
  case Qt::Key_At:
    return '2';
  case Qt::Key_NumberSign:
    return '3';
  case Qt::Key_Dollar:
    return '4';
  case Qt::Key_Percent:
    return '5';
  case Qt::Key_AsciiCircum:
    return '6';
  case Qt::Key_Ampersand:
    return '7';
  case Qt::Key_Asterisk:
    return '8';
  case Qt::Key_ParenLeft:
    return '9';
  case Qt::Key_ParenRight:
    return '0';
  case Qt::Key_Semicolon:
  case Qt::Key_Colon:
    return VK_OEM_1;
  case Qt::Key_Equal:
  case Qt::Key_Plus:
    return VK_OEM_PLUS;
  case Qt::Key_Comma:
  case Qt::Key_Less:
    return VK_OEM_COMMA;
  case Qt::Key_Minus:
  case Qt::Key_Underscore:
    return VK_OEM_MINUS;
  case Qt::Key_Period:
  case Qt::Key_Greater:
    return VK_OEM_PERIOD;
  case Qt::Key_Slash:
  case Qt::Key_Question:
    return VK_OEM_2;
  case Qt::Key_QuoteLeft:
  case Qt::Key_AsciiTilde:
    return VK_OEM_3;
  case Qt::Key_BracketLeft:
  case Qt::Key_BraceLeft:
    return VK_OEM_4;
  case Qt::Key_Backslash:
  case Qt::Key_Bar:
    return VK_OEM_5;
  case Qt::Key_BracketRight:
  case Qt::Key_BraceRight:
    return VK_OEM_6;
  case Qt::Key_Apostrophe:
  case Qt::Key_QuoteDbl:
    return VK_OEM_7;
  default:
    return 0;
  }
}

// The keys of the numeric keypad (with Num Lock on, Qt reports digits and operators).
TKey KeypadKey(int QtKey) {
  // Both digit ranges are contiguous, so Key_5 becomes VK_NUMPAD0 + 5.
  if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9)
    return TKey(VK_NUMPAD0 + (QtKey - Qt::Key_0));
  switch (QtKey) {
  case Qt::Key_Asterisk:
    return VK_MULTIPLY;
  case Qt::Key_Plus:
    return VK_ADD;
  case Qt::Key_Minus:
    return VK_SUBTRACT;
  case Qt::Key_Period:
  case Qt::Key_Comma:
    return VK_DECIMAL;
  case Qt::Key_Slash:
    return VK_DIVIDE;
  default:
    // Other keypad keys, such as Enter, or Home with Num Lock off, are left to the later steps of
    // VirtualKeyFromQt.
    return 0;
  }
}

// Keys with a name rather than a character.
TKey NamedKey(int QtKey) {
  switch (QtKey) {
  case Qt::Key_Backspace:
    return VK_BACK;
  case Qt::Key_Tab:
  // Qt reports Shift+Tab as a key of its own; here it is Tab again, with Shift carried in the
  // shift state.
  case Qt::Key_Backtab:
    return VK_TAB;
  case Qt::Key_Clear:
    return VK_CLEAR;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return VK_RETURN;
  case Qt::Key_Shift:
    return VK_SHIFT;
  case Qt::Key_Control:
    return VK_CONTROL;
  case Qt::Key_Alt:
    return VK_MENU;
  case Qt::Key_Pause:
    return VK_PAUSE;
  case Qt::Key_CapsLock:
    return VK_CAPITAL;
  case Qt::Key_Escape:
    return VK_ESCAPE;
  case Qt::Key_Space:
    return VK_SPACE;
  case Qt::Key_PageUp:
    return VK_PRIOR;
  case Qt::Key_PageDown:
    return VK_NEXT;
  case Qt::Key_End:
    return VK_END;
  case Qt::Key_Home:
    return VK_HOME;
  case Qt::Key_Left:
    return VK_LEFT;
  case Qt::Key_Up:
    return VK_UP;
  case Qt::Key_Right:
    return VK_RIGHT;
  case Qt::Key_Down:
    return VK_DOWN;
  case Qt::Key_Print:
    return VK_SNAPSHOT;
  case Qt::Key_Insert:
    return VK_INSERT;
  case Qt::Key_Delete:
    return VK_DELETE;
  case Qt::Key_Meta:
  case Qt::Key_Super_L:
    return VK_LWIN;
  case Qt::Key_Super_R:
    return VK_RWIN;
  case Qt::Key_Menu:
    return VK_APPS;
  case Qt::Key_NumLock:
    return VK_NUMLOCK;
  case Qt::Key_ScrollLock:
    return VK_SCROLL;
  default:
    return 0;
  }
}

// Keys that type no character, whatever Qt's text says.
bool TypesNothing(TKey Key) {
  // The ranges rely on the numeric order of the virtual keys. Space lies just below VK_PRIOR and
  // so still types; VK_F1 + 24 is the first code after F24. Key 0 also types nothing, which
  // KeyStrokeFrom has to work around.
  return Key == 0 || (Key >= VK_SHIFT && Key <= VK_CAPITAL) || (Key >= VK_PRIOR && Key <= VK_DELETE) ||
         (Key >= VK_LWIN && Key <= VK_APPS) || (Key >= VK_F1 && Key < VK_F1 + 24) || Key == VK_NUMLOCK ||
         Key == VK_SCROLL || Key == VK_CLEAR;
}

bool IsControlCode(char16_t Unit) { return Unit < 0x20 || Unit == 0x7F; }

}  // namespace

namespace mvx {

TKey VirtualKeyFromQt(int QtKey, bool Keypad) {
  // The keypad is tried first because its digits and operators have the same Qt codes as the main
  // keys: Key_5 is VK_NUMPAD5 with Keypad set and '5' without.
  if (Keypad) {
    if (const TKey Key = KeypadKey(QtKey))
      return Key;
  }
  if ((QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) || (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9))
    return TKey(QtKey);  // letters and digits have the same codes
  if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24)
    return TKey(VK_F1 + (QtKey - Qt::Key_F1));
  if (const TKey Key = NamedKey(QtKey))
    return Key;
  if (const TKey Key = SymbolKey(QtKey))
    return Key;
  // Qt names the other character keys by their character.
  if (QtKey >= 0xA0 && QtKey <= 0xFFFF)
    return VK_PACKET;
  // Qt's special keys start at 0x01000000, above the character range, so one that no table lists
  // ends as 0 and not as VK_PACKET.
  return 0;
}

TShiftState ShiftFromQtModifiers(unsigned Modifiers) {
  // Only these three modifiers are carried over; other bits, such as the keypad one, are dropped.
  TShiftState Shift = 0;
  if (Modifiers & Qt::ShiftModifier)
    Shift |= ShiftShift;
  if (Modifiers & Qt::AltModifier)
    Shift |= ShiftAlt;
  if (Modifiers & Qt::ControlModifier)
    Shift |= ShiftCtrl;
  return Shift;
}

TShiftState ShiftFromQtMouse(unsigned Modifiers, unsigned Buttons) {
  TShiftState Shift = ShiftFromQtModifiers(Modifiers);
  if (Buttons & Qt::LeftButton)
    Shift |= ShiftLeft;
  if (Buttons & Qt::RightButton)
    Shift |= ShiftRight;
  if (Buttons & Qt::MiddleButton)
    Shift |= ShiftMiddle;
  return Shift;
}

bool MouseButtonFromQt(unsigned QtButton, TMouseButton& Result) {
  switch (QtButton) {
  case Qt::LeftButton:
    Result = mbLeftButton;
    return true;
  case Qt::RightButton:
    Result = mbRightButton;
    return true;
  case Qt::MiddleButton:
    Result = mbMiddleButton;
    return true;
  default:
    // Result is left untouched. A combination of buttons also ends here, as each case matches a
    // single button.
    return false;
  }
}

std::u16string CharsOfKey(TKey Key, TShiftState Shift, std::u16string_view QtText) {
  const bool Ctrl = (Shift & ShiftCtrl) != 0;
  const bool Alt = (Shift & ShiftAlt) != 0;
  // These four keys are answered before QtText is looked at, so their codes do not depend on what
  // Qt reports.
  switch (Key) {
  case VK_BACK:
    return Ctrl ? u"\x7F" : u"\b";
  case VK_RETURN:
    return Ctrl ? u"\n" : u"\r";
  case VK_TAB:
    return Ctrl ? u"" : u"\t";
  case VK_ESCAPE:
    return u"\x1B";
  default:
    break;
  }
  if (TypesNothing(Key))
    return std::u16string();
  // The control code is worked out from the key, not from QtText: Ctrl+C gives 'C' - 'A' + 1 = 3.
  if (Ctrl && !Alt) {
    // Ctrl with a letter is a control code; with any other key it types nothing (Ctrl with Alt
    // is the layout's third level and types what the layout gives).
    if (Key >= 'A' && Key <= 'Z')
      return std::u16string(1, char16_t(Key - 'A' + 1));
    return std::u16string();
  }
  std::u16string Chars;
  // Filtering by code unit keeps surrogate pairs whole, since both halves lie far above the
  // control codes.
  for (const char16_t Unit : QtText)
    if (!IsControlCode(Unit))
      Chars += Unit;
  // Space still types a blank when Qt gives no usable text for it.
  if (Chars.empty() && Key == VK_SPACE)
    Chars = u" ";
  return Chars;
}

uint8_t CharsetOfLanguage(int Language, bool Traditional) {
  // The language alone decides, so Serbian gives 204 whichever script is in use; Traditional is
  // read only for Chinese. A language not listed gives 0.
  switch (QLocale::Language(Language)) {
  case QLocale::Russian:
  case QLocale::Ukrainian:
  case QLocale::Belarusian:
  case QLocale::Bulgarian:
  case QLocale::Serbian:
  case QLocale::Macedonian:
  case QLocale::Kazakh:
  case QLocale::Kyrgyz:
  case QLocale::Tatar:
  case QLocale::Bashkir:
  case QLocale::Mongolian:
    return 204;
  case QLocale::Greek:
    return 161;
  case QLocale::Turkish:
  case QLocale::Azerbaijani:
    return 162;
  case QLocale::Hebrew:
    return 177;
  case QLocale::Arabic:
  case QLocale::Persian:
  case QLocale::Urdu:
    return 178;
  case QLocale::Lithuanian:
  case QLocale::Latvian:
  case QLocale::Estonian:
    return 186;
  case QLocale::Thai:
    return 222;
  case QLocale::Vietnamese:
    return 163;
  case QLocale::Polish:
  case QLocale::Czech:
  case QLocale::Slovak:
  case QLocale::Hungarian:
  case QLocale::Croatian:
  case QLocale::Slovenian:
  case QLocale::Romanian:
  case QLocale::Albanian:
  case QLocale::Bosnian:
    return 238;
  case QLocale::Japanese:
    return 128;
  case QLocale::Korean:
    return 129;
  case QLocale::Chinese:
    return Traditional ? 136 : 134;
  default:
    return 0;
  }
}

TKeyStroke KeyStrokeFrom(const QKeyEvent& Event) {
  TKeyStroke Stroke;
  Stroke.Key = VirtualKeyFromQt(Event.key(), (Event.modifiers() & Qt::KeypadModifier) != 0);
  Stroke.Shift = ShiftFromQtModifiers(unsigned(Event.modifiers()));
  // Anything but a press returns with empty Chars and SystemChars false, and the choice of
  // VK_PACKET by text below is made for presses alone.
  if (Event.type() != QEvent::KeyPress)
    return Stroke;
  // Text must stay a named local: QtText only points into its buffer, and a temporary would be
  // gone before CharsOfKey reads it.
  const QString Text = Event.text();
  const std::u16string_view QtText(reinterpret_cast<const char16_t*>(Text.utf16()), size_t(Text.size()));
  // A key Qt does not name but which types a character is passed on as a character key.
  if (Stroke.Key == 0 && !CharsOfKey(VK_PACKET, Stroke.Shift, QtText).empty())
    Stroke.Key = VK_PACKET;
  // The key may have just become VK_PACKET. The test above asks with VK_PACKET because CharsOfKey
  // answers key 0 with nothing.
  Stroke.Chars = CharsOfKey(Stroke.Key, Stroke.Shift, QtText);
  // Alt+F is therefore marked as a system character, while Ctrl+Alt with a key counts as text.
  Stroke.SystemChars = (Stroke.Shift & ShiftAlt) != 0 && (Stroke.Shift & ShiftCtrl) == 0;
  return Stroke;
}

}  // namespace mvx
