// The editor's keyboard front end: key-downs, characters, input-method compositions and focus
// changes become editing operations of the document data, caret moves and caret display.
//
// The keyboard layout has already translated each key into UTF-16 characters (the platform
// passes them with the key-down). Characters that the keyboard's code page can hold come as
// single-byte characters to KeyPress; a key whose characters the code page cannot hold, or a
// layout that needs Unicode, types its characters on the key-down, and their character
// messages are ignored.
#include "engine/edit/MarrowViewEdit.h"

#include "engine/edit/EditMVData.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/TextPrimitives.h"
#include "platform/Component.h"
#include "platform/graphics/Canvas.h"

namespace {

// The custom caret's window timer.
constexpr uint32_t CustomCaretTimer = 3;

bool IsDigitOrLetterKey(TKey Key) { return (Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z'); }

// Keys that may type a character of the layout: digits, letters, the punctuation keys and keys
// that stand for a character of their own.
bool IsCharacterKey(TKey Key) {
  return IsDigitOrLetterKey(Key) || (Key >= VK_OEM_1 && Key <= VK_OEM_3) || (Key >= VK_OEM_4 && Key <= VK_OEM_7) ||
         Key == VK_PACKET;
}

// Keys that change nothing in the document: modifiers, locks, Escape, Print Screen, the
// window and menu keys, function keys, the input method's process key.
bool IsInertKey(TKey Key) {
  return Key == VK_SHIFT || Key == VK_MENU || Key == VK_PAUSE || Key == VK_CAPITAL || Key == VK_ESCAPE ||
         Key == VK_SNAPSHOT || (Key >= VK_LWIN && Key <= VK_APPS) || (Key >= VK_F1 && Key < VK_F1 + 24) ||
         Key == VK_NUMLOCK || Key == VK_SCROLL || (Key >= 160 && Key <= 183) || Key == VK_PROCESSKEY || Key >= 246;
}

bool IsCaretKey(TKey Key) { return Key >= VK_PRIOR && Key <= VK_DOWN; }

bool Held(TShiftState Shift, TShiftState Which) { return (Shift & Which) != 0; }

// Layouts of these languages type letters that their code page lacks: Kazakh, Kyrgyz, Tatar,
// Bashkir, Mongolian, Sakha and Serbian Cyrillic on 1251, Azeri Latin on 1254.
bool NeedsUnicodeKeyboard(uint32_t CodePage) {
  const int32_t Language = GetKeyboardLanguageId();
  if (CodePage == 1251) {
    for (const int32_t Id : {1087, 1088, 1092, 1104, 2092, 2115, 3098})
      if (Language == Id)
        return true;
    return false;
  }
  return CodePage == 1254 && Language == 1068;
}

std::string RawOf(std::u16string_view Chars) { return WideStringToRawUnicode(Chars); }

bool IsHighSurrogate(char16_t Unit) { return Unit >= 0xD800 && Unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t Unit) { return Unit >= 0xDC00 && Unit <= 0xDFFF; }

}  // namespace

// --- Shortcuts ---

bool TCustomMarrowViewEdit::IsUndoShortcut(TShiftState Shift, TKey Key) {
  if (Held(Shift, mvx::ShiftShift))
    return false;
  return (Key == 'Z' && Held(Shift, mvx::ShiftCtrl) && !Held(Shift, mvx::ShiftAlt)) ||
         (Key == VK_BACK && Held(Shift, mvx::ShiftAlt));
}

bool TCustomMarrowViewEdit::IsRedoShortcut(TShiftState Shift, TKey Key) {
  if (!Held(Shift, mvx::ShiftShift))
    return false;
  return (Key == 'Z' && Held(Shift, mvx::ShiftCtrl) && !Held(Shift, mvx::ShiftAlt)) ||
         (Key == VK_BACK && Held(Shift, mvx::ShiftAlt));
}

void TCustomMarrowViewEdit::DoCaretGetOut(TMVGetOutDirection Direction) {
  if (OnCaretGetOut)
    OnCaretGetOut(*this, Direction);
}

uint32_t TCustomMarrowViewEdit::GetDlgCode() {
  uint32_t Code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  if (!FEditorOptions.Contains(mvoDoNotWantReturns))
    Code |= DLGC_WANTALLKEYS;
  if (FEditorOptions.Contains(mvoWantTabs))
    Code |= DLGC_WANTTAB;
  return Code;
}

// --- Helpers ---

bool TCustomMarrowViewEdit::CurrentStyleIsUnicode() {
  if (Style() == nullptr)
    return false;
  const TFontInfo* Info = Style()->TextStyles().Items(GetCurTextStyle());
  return Info != nullptr && Info->Unicode();
}

bool TCustomMarrowViewEdit::NestedPartSelection() {
  const TCustomMVItemInfo* Chosen = EditData().InteractionOrNone().ChosenItem;
  return Chosen != nullptr && Chosen->HasOwnSelection();
}

// --- The key-down message ---

// The layout needs Unicode (no code page of its own, or letters its code page lacks), or the
// characters of this key have no form in the keyboard's code page.
bool TCustomMarrowViewEdit::KeyNeedsUnicode(std::u16string_view Chars) const {
  const uint32_t CodePage = GetKeyboardCodePage();
  if (CodePage == 0 || NeedsUnicodeKeyboard(CodePage))
    return true;
  if (Chars.empty())
    return false;
  const std::string Raw = RawOf(Chars);
  return AnsiToRawUnicode(CodePage, RawUnicodeToAnsi(CodePage, Raw)) != Raw;
}

void TCustomMarrowViewEdit::WMKeyDown(TKey& Key, TShiftState Shift, std::u16string_view Chars) {
  // 1. A new key: its characters are typed again unless this key-down types them itself.
  FKeyHandledAsUnicode = false;
  FPendingHighSurrogate = 0;
  // 2. A key that needs Unicode switches the current text style to a Unicode one.
  const bool UnicodeKey = KeyNeedsUnicode(Chars);
  if (UnicodeKey)
    SwitchToUnicodeStyle();
  // 3. Such a character key types its UTF-16 characters here; Ctrl without Alt makes it a
  // shortcut, and Ctrl with Alt is the layout's third level.
  const bool TypesCharacters = !Held(Shift, mvx::ShiftCtrl) || Held(Shift, mvx::ShiftAlt);
  if (UnicodeKey && CurrentStyleIsUnicode() && IsCharacterKey(Key) && TypesCharacters && !Chars.empty()) {
    TypeKeyAsUnicode(Chars);
    Key = 0;
    FKeyHandledAsUnicode = true;
    return;  // no OnKeyDown for this key
  }
  // 4. The platform's key-down: OnKeyDown and KeyDown.
  TCustomMarrowView::WMKeyDown(Key, Shift, Chars);
}

void TCustomMarrowViewEdit::TypeKeyAsUnicode(std::u16string_view Chars) {
  const uint32_t CodePage = GetKeyboardCodePage();
  TypeUnicodeChars(Chars, CodePage != 0 ? CodePage : Style()->DefCodePage());
}

void TCustomMarrowViewEdit::TypeUnicodeChars(std::u16string_view Chars, uint32_t AnsiCodePage) {
  if (NestedPartSelection()) {
    EditData().Beep();
    return;
  }
  if (!BeforeChange(false))
    return;
  EditData().DeleteSelection();
  if (Chars.size() > 1) {
    InsertTypedUnicodeText(RawOf(Chars));
    return;
  }
  // Conversions never fail: a character without a single-byte form is "?" there.
  std::string Ansi = RawUnicodeToAnsi(AnsiCodePage, RawOf(Chars));
  if (Ansi.empty())
    Ansi = "?";
  EditData().TypeText(RawOf(Chars), Ansi[0]);
}

// --- KeyDown ---

void TCustomMarrowViewEdit::KeyDown(TKey& Key, TShiftState Shift) {
  // 1. Enter is not taken with mvoDoNotWantReturns.
  EditData().EnsureNotEmpty();
  if (Key == VK_RETURN && FEditorOptions.Contains(mvoDoNotWantReturns)) {
    Key = 0;
    return;
  }
  // 2-4. The viewer's keys, undo and redo, Ctrl+Up and Ctrl+Down.
  if (HandleShortcutsAndScrolling(Key, Shift))
    return;
  // 5. What the key does to the selection.
  bool Reselect = false;
  if (ClassifyKey(Key, Shift, Reselect))
    return;
  // 6. The key's own operation; 7. the selection follows the caret.
  if (DispatchKey(Key, Shift, Reselect))
    AfterCaretKey(Shift, Reselect);
}

// True when the key was handled.
bool TCustomMarrowViewEdit::HandleShortcutsAndScrolling(TKey& Key, TShiftState Shift) {
  // 2. The viewer's copy shortcut, item focus navigation and smart-popup shortcut.
  TCustomMarrowView::KeyDown(Key, Shift);
  if (Key == 0)
    return true;
  // 3. Undo and redo.
  if (IsUndoShortcut(Shift, Key)) {
    Undo();
    Key = 0;
    return true;
  }
  if (IsRedoShortcut(Shift, Key)) {
    Redo();
    Key = 0;
    return true;
  }
  // Escape during a resize drag puts the old size back and does nothing more.
  if (Key == VK_ESCAPE && EditData().CancelItemResize())
    return true;
  // 4. Ctrl+Up and Ctrl+Down scroll the root editor by one step.
  if ((Key == VK_UP || Key == VK_DOWN) && Held(Shift, mvx::ShiftCtrl) && !Held(Shift, mvx::ShiftShift)) {
    TCustomMarrowViewEdit& Root = GetRootEditor();
    Root.ScrollToVPos(Root.VPos() + (Key == VK_UP ? -1 : 1));
    return true;
  }
  return false;
}

// Step 5. True when the key needs nothing more.
bool TCustomMarrowViewEdit::ClassifyKey(TKey& Key, TShiftState Shift, bool& Reselect) {
  if (Key == VK_BACK || Key == VK_DELETE) {
    if (!SelectionExists())
      return false;
    if (IsCutShortcut(Shift, Key)) {
      CutToClipboard();
      return true;
    }
    if (BeforeChange(false)) {
      EditData().DeleteSelection();
      EditData().Refresh();
    }
    return true;
  }
  if (Key == VK_CONTROL) {
    // Hyperlinks are clickable while Ctrl is held.
    if (FEditorOptions.Contains(mvoCtrlJumps) && (ViewerFlags() & mvflBuildJumps) == 0) {
      ActivateJumps();
      GenerateMouseMove();
    }
    return true;
  }
  if (IsInertKey(Key))
    return true;
  if (IsCaretKey(Key)) {
    // The caret leaves its word: a word edited there is checked again.
    TMVEditMVData& Inner = GetInnermostEditor().EditData();
    if (const int32_t CaretItemNo = Inner.CaretDrawItem >= 0 ? Inner.GetCaretItemNo() : -1; CaretItemNo >= 0)
      LiveSpellingRecheckModified(Inner, CaretItemNo);
    if (Held(Shift, mvx::ShiftShift)) {
      EditData().StartShiftSelection();
      Reselect = true;
    } else {
      Reselect = SelectionExists();
      if (Reselect)
        Deselect();
    }
    return false;
  }
  if (IsCopyShortcut(Shift, Key)) {
    Key = 0;
    return true;
  }
  if (IsCutShortcut(Shift, Key)) {
    CutToClipboard();
    return true;
  }
  if (IsPasteShortcut(Shift, Key)) {
    Paste();
    return true;
  }
  // A key that types: its character replaces the selection, which goes now (in its own undo
  // group, so that undo first takes the character away and then brings the selection back).
  if (Held(Shift, mvx::ShiftAlt) || Held(Shift, mvx::ShiftCtrl) || Key == VK_INSERT || NestedPartSelection())
    return false;
  Reselect = SelectionExists();
  if (Reselect) {
    if (!BeforeChange(false))
      return true;
    EditData().DeleteSelection();
  }
  return false;
}

// Step 6. True for the keys after which the selection follows the caret (step 7).
bool TCustomMarrowViewEdit::DispatchKey(TKey& Key, TShiftState Shift, bool Reselect) {
  const bool WithShift = Held(Shift, mvx::ShiftShift);
  const bool WithCtrl = Held(Shift, mvx::ShiftCtrl);
  const bool RightToLeft = BiDiMode() == mvbdRightToLeft;
  TMVEditMVData& Data = EditData();
  switch (Key) {
  case VK_BACK:
    DoBackspace(WithCtrl);
    return false;
  case VK_DELETE:
    DoDelete(WithCtrl);
    return false;
  case VK_TAB:
    // Ctrl+Tab types a tab: the keyboard sends no character for it.
    if (WithCtrl)
      PostMessage(std::make_unique<TCharMessage>(u'\t'));
    return true;
  case VK_RETURN:
    if (!(WithShift && FEditorOptions.Contains(mvoDoNotWantShiftReturns)))
      DoEnter(WithShift);
    Key = 0;
    return false;
  case VK_PRIOR:
    Data.MoveCaretPageUp();
    return true;
  case VK_NEXT:
    Data.MoveCaretPageDown();
    return true;
  case VK_HOME:
    Data.MoveCaretHome(WithCtrl);
    if (WithCtrl)
      DoCaretGetOut(mvdHome);
    return true;
  case VK_END:
    Data.MoveCaretEnd(WithCtrl);
    if (WithCtrl)
      DoCaretGetOut(mvdEnd);
    return true;
  case VK_LEFT:
    // The arrows answer true when the caret could not move; the direction is the one tried.
    if (RightToLeft ? Data.MoveCaretRight(WithShift, WithCtrl) : Data.MoveCaretLeft(WithShift, WithCtrl))
      DoCaretGetOut(RightToLeft ? mvdRight : mvdLeft);
    return true;
  case VK_RIGHT:
    if (RightToLeft ? Data.MoveCaretLeft(WithShift, WithCtrl) : Data.MoveCaretRight(WithShift, WithCtrl))
      DoCaretGetOut(RightToLeft ? mvdLeft : mvdRight);
    return true;
  case VK_UP:
    if (Data.MoveCaretUp(WithShift, WithCtrl))
      DoCaretGetOut(mvdUp);
    return true;
  case VK_DOWN:
    if (Data.MoveCaretDown(WithShift, WithCtrl))
      DoCaretGetOut(mvdDown);
    return true;
  default:
    if (Reselect)
      Invalidate();
    return false;
  }
}

// Step 7.
void TCustomMarrowViewEdit::AfterCaretKey(TShiftState Shift, bool Reselect) {
  TMVEditMVData& Data = EditData();
  if (Held(Shift, mvx::ShiftShift))
    Data.ExtendSelectionToCaret();
  if (Reselect) {
    Data.AfterSelectionChanged(true);
    Invalidate();
  }
  if (FCustomCaretInterval >= 1)
    BlinkCustomCaret();
}

void TCustomMarrowViewEdit::DoBackspace(bool WholeWord) {
  // A read-only editor, or one whose OnChanging refuses, keeps its document.
  if (!BeforeChange(false))
    return;
  EditData().DeleteCharBackward(WholeWord, false, false);
  ChangeClearRedo();
}

void TCustomMarrowViewEdit::DoDelete(bool WholeWord) {
  if (!BeforeChange(false))
    return;
  EditData().DeleteCharForward(WholeWord, false);
  ChangeClearRedo();
}

void TCustomMarrowViewEdit::DoEnter(bool LineBreak) {
  if (!BeforeChange(false))
    return;
  if (!EditData().InsertParagraphBreak(LineBreak, false))
    return;
  EditData().Refresh();
  ChangeClearRedo();
}

// --- KeyUp ---

void TCustomMarrowViewEdit::KeyUp(TKey& Key, TShiftState Shift) {
  if (Key == VK_CONTROL) {
    DeactivateJumps();
    GenerateMouseMove();
  }
  TCustomMarrowView::KeyUp(Key, Shift);
}

// --- Characters ---

void TCustomMarrowViewEdit::WMChar(char16_t Char) {
  if (FKeyHandledAsUnicode)
    return;
  // A character beyond the first plane comes in two halves; it is typed whole.
  if (IsHighSurrogate(Char)) {
    FPendingHighSurrogate = Char;
    return;
  }
  if (IsLowSurrogate(Char) && FPendingHighSurrogate != 0) {
    const char16_t Pair[2] = {FPendingHighSurrogate, Char};
    FPendingHighSurrogate = 0;
    TypeNonAnsiChars(std::u16string_view(Pair, 2));
    return;
  }
  FPendingHighSurrogate = 0;
  if (Char < 0x80) {
    TCustomMarrowView::WMChar(Char);
    return;
  }
  // The character in the keyboard's code page: one byte goes to KeyPress, two bytes are a
  // double-byte character, and a character the code page lacks is typed as Unicode.
  const uint32_t CodePage = GetKeyboardCodePage();
  const std::u16string_view One(&Char, 1);
  const std::string Ansi = RawUnicodeToAnsi(CodePage, RawOf(One));
  if (AnsiToRawUnicode(CodePage, Ansi) != RawOf(One)) {
    TypeNonAnsiChars(One);
    return;
  }
  if (Ansi.size() == 1) {
    TCustomMarrowView::WMChar(char16_t(uint8_t(Ansi[0])));
    return;
  }
  TypeDoubleByteChar(Ansi);
}

void TCustomMarrowViewEdit::TypeDoubleByteChar(const std::string& Bytes) {
  SwitchToUnicodeStyle();
  const std::string Raw = AnsiToRawUnicode(GetKeyboardCodePage(), Bytes);
  if (Raw.empty())
    return;
  if (Raw.size() == 2 && CurrentStyleIsUnicode()) {
    EditData().TypeText(Raw, '?');
    return;
  }
  InsertTypedUnicodeText(Raw);
}

// Characters without a single-byte form, as a Unicode character message types them.
void TCustomMarrowViewEdit::TypeNonAnsiChars(std::u16string_view Chars) {
  SwitchToUnicodeStyle();
  if (!CurrentStyleIsUnicode()) {
    // The style sheet has no Unicode style to switch to: the characters are inserted as text.
    InsertTypedUnicodeText(RawOf(Chars));
    return;
  }
  TypeUnicodeChars(Chars, Style()->DefCodePage());
}

void TCustomMarrowViewEdit::KeyPress(char16_t& Key) {
  // 1. The key-down typed this character already.
  if (FKeyHandledAsUnicode)
    return;
  // 2. Enter is refused with mvoDoNotWantReturns.
  if (Key == u'\r' && FEditorOptions.Contains(mvoDoNotWantReturns)) {
    Key = 0;
    EditData().Beep();
    return;
  }
  // 4. Other control characters only fire OnKeyPress.
  const bool Printable = Key >= 0x20 && Key != 0x7F;
  if (!Printable && Key != u'\t') {
    TCustomMarrowView::KeyPress(Key);
    return;
  }
  // 3. Typing: permission first (live spelling keeps its place), then OnKeyPress, which may
  // change or clear the key.
  FKeyTyping = true;
  const bool Allowed = BeforeChange(false);
  FKeyTyping = false;
  if (!Allowed)
    return;
  TCustomMarrowView::KeyPress(Key);
  if (Key == 0)
    return;
  if (NestedPartSelection()) {
    EditData().Beep();
    return;
  }
  DeleteSelection();
  if (Key != u'\t') {
    EditData().TypeChar(char(uint8_t(Key)));
    return;
  }
  const int32_t Spaces = Style()->SpacesInTab();
  if (Spaces <= 0)
    InsertTab();
  else
    InsertText(std::string(size_t(Spaces), ' '), false);
}

// Alt+Backspace is the undo shortcut; with an undo list it is answered here, so the system's
// menu handling does not take it.
void TCustomMarrowViewEdit::WMSysChar(char16_t Char) {
  if (Char == u'\b' && GetUndoLimit() != 0)
    return;
  TCustomMarrowView::WMSysChar(Char);
}

// --- Input method ---

void TCustomMarrowViewEdit::WMImeStartComposition() {
  TCustomMarrowView::WMImeStartComposition();
  // The input method finds the caret itself (the host answers its queries with the caret).
  if (Style() != nullptr)
    SwitchToUnicodeStyle();
}

// The composition is shown at the caret while it is made (PaintComposition); only its result
// is typed, once.
void TCustomMarrowViewEdit::WMImeComposition(const std::u16string& Result) {
  if (Result.empty() || !BeforeChange(false))
    return;
  InsertTypedUnicodeText(RawOf(Result));
}

void TCustomMarrowViewEdit::PaintComposition(TCanvas& Canvas) {
  // The composition takes the font of the text it will become.
  if (Style() != nullptr) {
    if (const TFontInfo* Info = Style()->TextStyles().Items(GetCurTextStyle()))
      Info->Apply(Canvas, mvbdUnspecified, false, nullptr, true);
  }
  TCustomMarrowView::PaintComposition(Canvas);
}

// --- The misspelled word at the caret ---

bool TCustomMarrowViewEdit::FindMisspellingAtCaret(int32_t& ItemNo, int32_t& WordStart, int32_t& WordLength) {
  TMVEditMVData& Data = EditData();
  ItemNo = Data.GetCaretItemNo();
  if (ItemNo < 0)
    return false;
  int32_t Offset = Data.GetCaretOffset();
  if (Data.GetItem(ItemNo)->StyleNo < 0) {
    // After a non-text item: the start of the text that continues its line.
    ++ItemNo;
    if (ItemNo >= Data.GetItemCount() || Data.StartsNewLineAt(ItemNo) || Data.GetItem(ItemNo)->StyleNo < 0)
      return false;
    Offset = 1;
  }
  return Data.GetItem(ItemNo)->FindMisspellPainterAt(Offset, WordStart, WordLength);
}

bool TCustomMarrowViewEdit::GetMisspellingAtCaret(bool Select, std::string& Word, int32_t& StyleNo) {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->GetMisspellingAtCaret(Select, Word, StyleNo);
  int32_t ItemNo = 0, WordStart = 0, WordLength = 0;
  if (!FindMisspellingAtCaret(ItemNo, WordStart, WordLength))
    return false;
  TMVEditMVData& Data = EditData();
  const std::string Text = Data.GetItemTextA(ItemNo);
  const size_t From = size_t(std::max(WordStart, 1) - 1);
  Word = From < Text.size() ? Text.substr(From, size_t(std::max(WordLength, 0))) : std::string();
  StyleNo = Data.GetItem(ItemNo)->StyleNo;
  if (Select) {
    Data.SetSelectionBounds(ItemNo, ItemNo, WordStart, WordStart + WordLength);
    Invalidate();
  }
  return true;
}

TPoint TCustomMarrowViewEdit::AdjustPopupPoint(TPoint At) {
  int32_t ItemNo = 0, WordStart = 0, WordLength = 0;
  if (!FindMisspellingAtCaret(ItemNo, WordStart, WordLength))
    return At;
  // The draw item of the item that shows the word's first character.
  TMVEditMVData& Data = EditData();
  int32_t DrawNo = 0;
  Data.GetItemFirstDrawItem(ItemNo, DrawNo);
  while (DrawNo + 1 < Data.DrawItems.Count() && Data.DrawItems[DrawNo + 1]->ItemNo == ItemNo &&
         Data.DrawItems[DrawNo + 1]->FirstChar <= WordStart)
    ++DrawNo;
  if (DrawNo < 0 || DrawNo >= Data.DrawItems.Count())
    return At;
  const TMVDrawLineInfo& D = *Data.DrawItems[DrawNo];
  At.Y = D.Top + D.Height - Data.GetVScrollPos();
  return At;
}

// --- Keyboard language ---

void TCustomMarrowViewEdit::WMInputLangChange(uint8_t Charset) {
  if (Style() == nullptr || EditData().GetItemCount() == 0 || !FEditorOptions.Contains(mvoAutoSwitchLang))
    return;
  // A Unicode style writes every language already.
  if (CurrentStyleIsUnicode())
    return;
  TFontInfos& Styles = Style()->TextStyles();
  const int32_t Current = GetCurTextStyle();
  int32_t StyleNo = Styles.FindStyleWithCharset(Current, Charset);
  if (StyleNo < 0) {
    TFontInfo* Copy = Styles.Add();
    Copy->Assign(Styles.Items(Current));
    Copy->SetStandard(false);
    Copy->SetCharset(Charset);
    StyleNo = Styles.Count() - 1;
  }
  SetCurTextStyle(StyleNo);
}

// --- Focus ---

namespace {

// The focus moves to a cell editor of the document's own tables (mvstFocusSuspended).
bool FocusMovesIntoOwnCell(const TCustomMVData& Data) {
  const TCustomMVData* Root = Data.GetAbsoluteRootData();
  return Root != nullptr && (Root->State() & mvstFocusSuspended) != 0;
}

}  // namespace

void TCustomMarrowViewEdit::WMSetFocus() {
  TCustomMarrowView::WMSetFocus();
  EditData().EnsureNotEmpty();
  if (Style() != nullptr && !EditData().DrawItems.Empty()) {
    EditData().UpdateCaret(false, true, false);
    Invalidate();
  }
  StartCustomCaretTimer();
}

void TCustomMarrowViewEdit::WMKillFocus() {
  TCustomMarrowView::WMKillFocus();
  if ((ComponentState() & csDestroying) != 0 || FocusMovesIntoOwnCell(EditData()))
    return;
  DeactivateJumps();
  GenerateMouseMove();
  StopCustomCaretTimer();
  HideCustomCaret();
  if (Style() != nullptr && !EditData().DrawItems.Empty()) {
    HideCaret();
    DestroyCaret();
  }
}

// --- Timers ---

void TCustomMarrowViewEdit::Timer(uint32_t Id) {
  if (Id == CustomCaretTimer) {
    BlinkCustomCaret();
    return;
  }
  TCustomMarrowView::Timer(Id);
}
