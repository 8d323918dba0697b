// The editor driven by real key and input-method events on the offscreen platform: scripts of
// keys typed into a document, each compared after the script with a document built through the
// model (native save) and with the caret position; compositions; Unicode keys; caret get-out.
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/edit/MarrowViewEdit.h"
#include "engine/model/ControlItem.h"
#include "engine/model/TextPrimitives.h"
#include "platform/CodePage.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/LayoutFixture.h"
#include "tests/support/TestControl.h"

namespace {

using mvx::test::TEditorFixture;

struct TNamedKey {
  const char* Name;
  Qt::Key Key;
};

constexpr TNamedKey NamedKeys[] = {
    {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right},      {"Up", Qt::Key_Up},
    {"Down", Qt::Key_Down},     {"Home", Qt::Key_Home},        {"End", Qt::Key_End},
    {"PgUp", Qt::Key_PageUp},   {"PgDn", Qt::Key_PageDown},    {"BS", Qt::Key_Backspace},
    {"Del", Qt::Key_Delete},    {"Enter", Qt::Key_Return},     {"Tab", Qt::Key_Tab},
    {"Z", Qt::Key_Z},           {"Esc", Qt::Key_Escape},
};

// Types a script into the widget: plain characters as typed, "{Mods+Name}" as one key with
// its modifiers (Shift, Ctrl, Alt), e.g. "ab{Left}{Shift+Home}{Ctrl+Z}".
void TypeScript(QWidget& Widget, const std::string& Script) {
  size_t I = 0;
  while (I < Script.size()) {
    if (Script[I] != '{') {
      QTest::keyClick(&Widget, Script[I]);
      ++I;
      continue;
    }
    const size_t End = Script.find('}', I);
    ASSERT_NE(End, std::string::npos) << Script;
    std::string Token = Script.substr(I + 1, End - I - 1);
    I = End + 1;
    Qt::KeyboardModifiers Modifiers;
    for (const auto& [Prefix, Modifier] : {std::pair{"Shift+", Qt::ShiftModifier},
                                           std::pair{"Ctrl+", Qt::ControlModifier},
                                           std::pair{"Alt+", Qt::AltModifier}}) {
      const size_t At = Token.find(Prefix);
      if (At != std::string::npos) {
        Modifiers |= Modifier;
        Token.erase(At, std::string(Prefix).size());
      }
    }
    const TNamedKey* Named = nullptr;
    for (const TNamedKey& K : NamedKeys)
      if (Token == K.Name)
        Named = &K;
    ASSERT_NE(Named, nullptr) << "unknown key " << Token;
    QTest::keyClick(&Widget, Named->Key, Modifiers);
    // A character the editor posted to itself (Ctrl+Tab) is typed before the next key.
    QApplication::processEvents();
  }
}

// A document as the model builds it: paragraphs of text style 0; a "\n" inside a paragraph
// starts a new line of it (a line-break item).
std::string ModelDocument(const std::vector<std::string>& Paragraphs) {
  TEditorFixture Expected;
  Expected.Editor.Clear();
  TMVEditMVData& Data = Expected.Editor.EditData();
  for (const std::string& Paragraph : Paragraphs) {
    size_t Start = 0;
    bool First = true;
    for (;;) {
      const size_t Break = Paragraph.find('\n', Start);
      const std::string Line = Paragraph.substr(Start, Break - Start);
      if (First)
        Expected.Editor.AddTextNoTag(Line, 0, 0);
      else
        mvx::test::AddLineBreakText(Data, Line);
      First = false;
      if (Break == std::string::npos)
        break;
      Start = Break + 1;
    }
  }
  Expected.Editor.Format();
  return Expected.NativeBytes();
}

// The fixture's text of the paragraphs: line breaks inside a paragraph do not show.
std::string ParagraphsText(const std::vector<std::string>& Paragraphs) {
  std::string Text;
  for (std::string P : Paragraphs) {
    std::erase(P, '\n');
    Text += P + "\n";
  }
  return Text;
}

struct TScript {
  const char* Name;
  std::vector<std::string> Start;  // the paragraphs before
  int32_t CaretItem, CaretOffset;  // the caret before
  const char* Keys;
  std::vector<std::string> Expected;  // the paragraphs after
  int32_t ExpectedItem, ExpectedOffset;
  TMVEditorOptions Options = TMVEditorOptions{mvoCtrlJumps, mvoWantTabs};
  bool ReadOnly = false;
  int32_t SpacesInTab = 0;
  // When set, the expected document is Start with this operation made at the caret instead.
  void (*ModelEdit)(TEditorFixture& Fixture) = nullptr;
};

const TScript Scripts[] = {
    {"type a paragraph", {""}, 0, 1, "Hello, world.", {"Hello, world."}, 0, 14},
    {"arrows", {"Hello"}, 0, 6, "{Left}{Left}X{Right}Y", {"HelXlYo"}, 0, 7},
    {"home and end", {"Hello"}, 0, 3, "{Home}A{End}Z", {"AHelloZ"}, 0, 8},
    {"ctrl+arrows by words", {"one two three"}, 0, 1, "{Ctrl+Right}{Ctrl+Right}X{Ctrl+Left}Y",
     {"one two YXthree"}, 0, 10},
    // Up and down keep the caret's x: after "seX" it is three characters in.
    {"up and down", {"first", "second"}, 0, 3, "{Down}X{Up}Y", {"firYst", "seXcond"}, 0, 5},
    {"shift selects, backspace deletes", {"Hello world"}, 0, 1,
     "{Shift+Right}{Shift+Right}{Shift+Right}{Shift+Right}{Shift+Right}{BS}", {" world"}, 0, 1},
    {"shift+end and delete", {"Hello world"}, 0, 6, "{Shift+End}{Del}", {"Hello"}, 0, 6},
    {"backspace and delete", {"abcdef"}, 0, 4, "{BS}{Del}", {"abef"}, 0, 3},
    {"ctrl+backspace takes the word", {"one two"}, 0, 8, "{Ctrl+BS}", {"one "}, 0, 5},
    {"enter splits the paragraph", {"abcd"}, 0, 3, "{Enter}", {"ab", "cd"}, 1, 1},
    {"shift+enter breaks the line", {"abcd"}, 0, 3, "{Shift+Enter}", {"ab\ncd"}, 1, 1},
    {"backspace joins paragraphs", {"ab", "cd"}, 1, 1, "{BS}", {"abcd"}, 0, 3},
    {"ctrl+z undoes the typing", {"abc"}, 0, 4, "xyz{Ctrl+Z}", {"abc"}, 0, 4},
    {"ctrl+shift+z redoes it", {"abc"}, 0, 4, "xyz{Ctrl+Z}{Ctrl+Shift+Z}", {"abcxyz"}, 0, 7},
    {"alt+backspace undoes", {"abc"}, 0, 4, "xy{Alt+BS}", {"abc"}, 0, 4},
    // The selection goes in a group of its own, the typed character in the next.
    {"typing over a selection, undone once", {"Hello"}, 0, 1, "{Shift+End}J{Ctrl+Z}", {""}, 0, 1},
    {"typing over a selection, undone twice", {"Hello"}, 0, 1, "{Shift+End}J{Ctrl+Z}{Ctrl+Z}", {"Hello"}, 0, 6},
    {"ctrl+tab types a tab", {"ab"}, 0, 2, "{Ctrl+Tab}", {"a    b"}, 1, 5, {mvoCtrlJumps}, false, 4,
     [](TEditorFixture& Model) { Model.Editor.InsertText("    ", false); }},
    {"shift+enter refused with mvoDoNotWantShiftReturns", {"abcd"}, 0, 3, "{Shift+Enter}{Enter}", {"ab", "cd"}, 1, 1,
     TMVEditorOptions{mvoCtrlJumps, mvoWantTabs, mvoDoNotWantShiftReturns}},
    {"enter refused with mvoDoNotWantReturns", {"abcd"}, 0, 3, "{Enter}{Shift+Enter}", {"abcd"}, 0, 3,
     TMVEditorOptions{mvoDoNotWantReturns}},
    {"a read-only editor keeps its document", {"abc"}, 0, 2, "x{BS}{Del}{Enter}{Ctrl+Z}", {"abc"}, 0, 2,
     TMVEditorOptions{mvoCtrlJumps, mvoWantTabs}, true},
};

std::string EditedDocument(const TScript& Script) {
  TEditorFixture Model;
  Model.Sheet.SetSpacesInTab(Script.SpacesInTab);
  Model.SetParagraphs(Script.Start);
  Model.Select(Script.CaretItem, Script.CaretOffset, 0);
  Script.ModelEdit(Model);
  return Model.NativeBytes();
}

TEST(EditorKeys, ScriptsOfKeysGiveTheDocumentAndCaretTheyShould) {
  for (const TScript& Script : Scripts) {
    SCOPED_TRACE(Script.Name);
    TEditorFixture Fixture;
    Fixture.Sheet.SetSpacesInTab(Script.SpacesInTab);
    Fixture.SetParagraphs(Script.Start);
    Fixture.Show();
    Fixture.Editor.SetEditorOptions(Script.Options);
    Fixture.Select(Script.CaretItem, Script.CaretOffset, 0);
    Fixture.Editor.SetReadOnly(Script.ReadOnly);
    TypeScript(Fixture.Widget(), Script.Keys);
    EXPECT_EQ(Fixture.Text(), ParagraphsText(Script.Expected));
    EXPECT_EQ(Fixture.NativeBytes(), Script.ModelEdit ? EditedDocument(Script) : ModelDocument(Script.Expected));
    EXPECT_EQ(Fixture.CaretItemNo(), Script.ExpectedItem);
    EXPECT_EQ(Fixture.CaretOffset(), Script.ExpectedOffset);
  }
}

TEST(EditorKeys, PageDownAndPageUpMoveByThreeQuartersOfTheView) {
  TEditorFixture Fixture(320, 200);
  std::vector<std::string> Lines;
  for (int I = 0; I < 60; ++I)
    Lines.push_back("line " + std::to_string(I));
  Fixture.SetParagraphs(Lines);
  Fixture.Show();
  const int32_t Page = (Fixture.Editor.ClientHeight() * 3 / 4) / mvx::test::FixedLineHeight;
  TypeScript(Fixture.Widget(), "{PgDn}");
  const int32_t First = Fixture.CaretItemNo();
  EXPECT_GE(First, Page - 1);
  EXPECT_LE(First, Page + 1);
  TypeScript(Fixture.Widget(), "{PgDn}");
  EXPECT_GT(Fixture.CaretItemNo(), First);
  TypeScript(Fixture.Widget(), "{PgUp}{PgUp}");
  EXPECT_EQ(Fixture.CaretItemNo(), 0);
  // Shift selects what the page moves over.
  TypeScript(Fixture.Widget(), "{Shift+PgDn}{Del}");
  EXPECT_EQ(Fixture.CaretItemNo(), 0);
  EXPECT_LT(Fixture.Editor.EditData().GetItemCount(), 60 - Page + 2);
}

TEST(EditorKeys, CtrlHomeAndEndAndArrowsAtTheEdgesTellWhereTheCaretGoesOut) {
  struct TCase {
    const char* Keys;
    int32_t Item, Offset;
    std::vector<int> Expected;
  };
  const TCase Cases[] = {
      {"{Ctrl+Home}", 1, 2, {4}}, {"{Ctrl+End}", 0, 2, {5}}, {"{Home}{End}", 0, 2, {}},
      {"{Left}", 0, 1, {0}},      {"{Up}", 0, 2, {1}},       {"{Right}", 1, 3, {2}},
      {"{Down}", 1, 1, {3}},      {"{Left}{Right}", 0, 2, {}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Keys);
    TEditorFixture Fixture;
    Fixture.SetParagraphs({"ab", "cd"});
    Fixture.Show();
    Fixture.Select(Case.Item, Case.Offset, 0);
    std::vector<int> GetOuts;
    Fixture.Editor.OnCaretGetOut = [&](TCustomMarrowViewEdit&, TMVGetOutDirection Direction) {
      GetOuts.push_back(int(Direction));
    };
    TypeScript(Fixture.Widget(), Case.Keys);
    EXPECT_EQ(GetOuts, Case.Expected);
  }
}

void SendComposition(QWidget& Widget, const QString& Preedit, const QString& Commit) {
  QInputMethodEvent Event(Preedit, {});
  Event.setCommitString(Commit);
  QApplication::sendEvent(&Widget, &Event);
}

TEST(EditorKeys, ACompositionIsTypedOnceWhenCommittedAndNotAtAllWhenCancelled) {
  TEditorFixture Fixture;
  Fixture.SetParagraphs({"ab"});
  Fixture.Show();
  Fixture.Select(0, 3, 0);
  const std::string Before = Fixture.NativeBytes();
  SendComposition(Fixture.Widget(), "n", "");
  SendComposition(Fixture.Widget(), "ni", "");
  EXPECT_EQ(Fixture.NativeBytes(), Before);  // the preedit is shown, never typed
  SendComposition(Fixture.Widget(), "", QString::fromUtf16(u"\u4F60"));
  EXPECT_EQ(Fixture.Editor.EditData().GetItemTextW(Fixture.Editor.EditData().GetItemCount() - 1), u"\u4F60");
  EXPECT_EQ(Fixture.Text().size(), std::string("ab\n").size() + 2);  // one UTF-16 character more
  const std::string Committed = Fixture.NativeBytes();
  SendComposition(Fixture.Widget(), "ha", "");
  SendComposition(Fixture.Widget(), "", "");
  EXPECT_EQ(Fixture.NativeBytes(), Committed);
  EXPECT_TRUE(Fixture.Editor.CompositionText().empty());
}

// Letters the keyboard's code page lacks are typed as Unicode on the key-down, so no OnKeyDown
// or OnKeyPress sees them; letters it holds come to KeyPress in its single-byte form.
TEST(EditorKeys, AKeyWhoseLetterTheCodePageLacksIsTypedOnItsKeyDown) {
  struct TCase {
    uint32_t CodePage;
    bool Unicode;  // typed on the key-down
  };
  for (const TCase Case : {TCase{1252, true}, TCase{1251, false}}) {
    SCOPED_TRACE(Case.CodePage);
    mvx::TScopedSystemCodePage CodePage(Case.CodePage);
    TEditorFixture Fixture;
    Fixture.SetParagraphs({"ab"});
    Fixture.Show();
    Fixture.Select(0, 3, 0);
    std::vector<int> Pressed;
    int KeyDowns = 0;
    Fixture.Editor.OnKeyPress = [&](TCustomControl&, char16_t& Key) { Pressed.push_back(int(Key)); };
    Fixture.Editor.OnKeyDown = [&](TCustomControl&, TKey&, TShiftState) { ++KeyDowns; };
    QTest::sendKeyEvent(QTest::Click, &Fixture.Widget(), Qt::Key(0x416), QString(QChar(0x436)), Qt::NoModifier);
    EXPECT_EQ(KeyDowns, Case.Unicode ? 0 : 1);
    EXPECT_EQ(Pressed, Case.Unicode ? std::vector<int>{} : std::vector<int>{0xE6});
    EXPECT_EQ(Fixture.Editor.KeyHandledAsUnicode(), Case.Unicode);
    const TMVEditMVData& Data = Fixture.Editor.EditData();
    std::u16string Typed;
    for (int32_t I = 0; I < Data.GetItemCount(); ++I)
      Typed += Data.GetItemTextW(I);
    EXPECT_EQ(Typed, u"ab\u0436");
  }
}

}  // namespace

namespace {

TEST(EditorKeys, AnotherKeyboardLanguageSelectsAStyleOfItsCharset) {
  struct TCase {
    const char* Name;
    bool AutoSwitch;
    bool CyrillicStyleExists;  // a copy of style 0 in charset 204
    bool UnicodeCurrent;
    int32_t ExpectedStyle;  // -1: the copy appended
    int32_t ExpectedCount;  // text styles afterwards, beside those the fixture has
  };
  const TCase Cases[] = {
      {"without mvoAutoSwitchLang", false, false, false, 0, 0},
      {"a copy in the new charset", true, false, false, -1, 1},
      {"the style already there", true, true, false, 1, 1},
      {"a Unicode style stays", true, false, true, 0, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TEditorFixture Fixture;
    const int32_t Before = Fixture.Sheet.TextStyles().Count();
    int32_t Cyrillic = -1;
    if (Case.CyrillicStyleExists) {
      Cyrillic = mvx::test::AddTextStyle(Fixture.Sheet);
      Fixture.Sheet.TextStyles().Items(Cyrillic)->SetCharset(204);
    }
    Fixture.Sheet.TextStyles().Items(0)->SetUnicode(Case.UnicodeCurrent);
    Fixture.SetParagraphs({"ab"});
    Fixture.Show();
    Fixture.Editor.SetEditorOptions(Case.AutoSwitch ? TMVEditorOptions{mvoAutoSwitchLang} : TMVEditorOptions{});
    Fixture.Editor.HostInputLanguageChanged(204);
    const TFontInfos& Styles = Fixture.Sheet.TextStyles();
    EXPECT_EQ(Styles.Count(), Before + Case.ExpectedCount);
    const int32_t Expected = Case.ExpectedStyle < 0 ? Styles.Count() - 1 : Case.CyrillicStyleExists ? Cyrillic : 0;
    EXPECT_EQ(Fixture.Editor.GetCurTextStyle(), Expected);
    if (Case.ExpectedStyle < 0) {
      EXPECT_EQ(Styles.Items(Expected)->Charset(), 204);
      EXPECT_FALSE(Styles.Items(Expected)->Standard());
    }
  }
}

}  // namespace

namespace {

// A test control that keeps the tag its item places it by.
class TPlacedControl : public mvx::test::TTestControl {
public:
  using TTestControl::TTestControl;
  int32_t Tag() const override { return FTag; }
  void SetTag(int32_t Value) override { FTag = Value; }

private:
  int32_t FTag = 0;
};

// A control below the paragraph being typed into stays put while the paragraph keeps its
// lines, and moves down a line when the typing wraps the paragraph onto one more.
TEST(EditorKeys, TypingMovesTheControlsBelowOnlyWhenTheParagraphGrowsALine) {
  TEditorFixture Fixture;
  Fixture.SetParagraphs({"ab", "next"});
  auto Owned = std::make_unique<TPlacedControl>(20, 10);
  TPlacedControl* Control = Owned.get();
  Fixture.Editor.AddItem("", std::make_unique<TMVControlItemInfo>(&Fixture.Editor.MVData(), std::move(Owned),
                                                                  mvvaBaseline));
  Fixture.Editor.Format();
  Fixture.Show();
  Fixture.Select(0, 3, 0);
  const int32_t Top = Control->Top();
  TypeScript(Fixture.Widget(), "cd ef");
  EXPECT_EQ(Control->Top(), Top);
  // Words until the paragraph takes a second line.
  const int32_t Lines = Fixture.Editor.EditData().DrawItems.Count();
  for (int I = 0; I < 40 && Fixture.Editor.EditData().DrawItems.Count() == Lines; ++I)
    TypeScript(Fixture.Widget(), "word ");
  ASSERT_GT(Fixture.Editor.EditData().DrawItems.Count(), Lines);
  EXPECT_EQ(Control->Top(), Top + mvx::test::FixedLineHeight);
}

}  // namespace

namespace {

// "one twoo three" with "twoo" (offsets 5..8) marked misspelled; the second paragraph a word
// that is not.
TEST(EditorKeys, TheMisspelledWordAtTheCaretIsFoundSelectedAndOpensTheMenuBelowIt) {
  struct TCase {
    int32_t Item, Offset;
    const char* Word;  // nullptr: none
  };
  const TCase Cases[] = {{0, 5, "twoo"}, {0, 7, "twoo"}, {0, 9, "twoo"}, {0, 2, nullptr}, {1, 2, nullptr}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << Case.Item << "," << Case.Offset);
    TEditorFixture Fixture;
    Fixture.SetParagraphs({"one twoo three", "fine"});
    Fixture.Show();
    Fixture.Editor.EditData().GetItem(0)->AddMisspellPainter(5, 4);
    Fixture.Select(Case.Item, Case.Offset, 0);
    std::string Word;
    int32_t StyleNo = -1;
    ASSERT_EQ(Fixture.Editor.GetMisspellingAtCaret(true, Word, StyleNo), Case.Word != nullptr);
    const TPoint Clicked{30, 3};
    const TPoint Popup = Fixture.Editor.AdjustPopupPoint(Clicked);
    if (Case.Word == nullptr) {
      EXPECT_EQ(Popup.Y, Clicked.Y);
      continue;
    }
    EXPECT_EQ(Word, Case.Word);
    EXPECT_EQ(StyleNo, 0);
    int32_t SelStart = 0, SelEnd = 0, SelStartOffs = 0, SelEndOffs = 0;
    Fixture.Editor.EditData().GetSelectionBounds(SelStart, SelEnd, SelStartOffs, SelEndOffs, true);
    EXPECT_EQ(SelStartOffs, 5);
    EXPECT_EQ(SelEndOffs, 9);
    const TMVDrawLineInfo& Line = *Fixture.Editor.EditData().DrawItems[0];
    EXPECT_EQ(Popup.X, Clicked.X);
    EXPECT_EQ(Popup.Y, Line.Top + Line.Height);
  }
}

}  // namespace

namespace {

// With a custom caret interval and a drawing handler, timer 3 blinks the editor's own caret at
// the caret's rectangle in place of the system caret; losing the focus stops it.
TEST(EditorKeys, TheCustomCaretIsDrawnByItsHandlerAndBlinksWhileFocused) {
  TEditorFixture Fixture;
  Fixture.SetParagraphs({"abc"});
  Fixture.Editor.SetCustomCaretInterval(20);
  std::vector<TRect> Drawn;
  Fixture.Editor.OnDrawCustomCaret = [&](TCustomMarrowViewEdit&, TCanvas&, const TRect& Rect) {
    Drawn.push_back(Rect);
  };
  Fixture.Editor.OnMeasureCustomCaret = [](TCustomMarrowViewEdit&, TRect& Rect) { Rect.Right += 2; };
  Fixture.Show();
  Fixture.Select(0, 2, 0);
  QTRY_VERIFY(Fixture.Editor.TimerRunning(3));
  EXPECT_FALSE(Fixture.Editor.CaretShown());  // no system caret beside it
  QTRY_VERIFY(!Drawn.empty());
  TRect Expected = Fixture.Editor.EditData().CustomCaretRect;
  Expected.Right += 2;
  EXPECT_EQ(Drawn.back(), Expected);
  // A caret key shows it at once at the new place.
  TypeScript(Fixture.Widget(), "{Right}");
  QTRY_VERIFY(Fixture.Editor.CustomCaretShown());
  EXPECT_GT(Fixture.Editor.EditData().CustomCaretRect.Left, Expected.Left);
  Fixture.Editor.HostFocusChanged(false);
  EXPECT_FALSE(Fixture.Editor.TimerRunning(3));
  EXPECT_FALSE(Fixture.Editor.CustomCaretShown());
}

// Tab is the editor's key with mvoWantTabs and the form's focus move without it.
TEST(EditorKeys, PlainTabReachesTheEditorOnlyWithWantTabs) {
  for (const bool WantTabs : {true, false}) {
    SCOPED_TRACE(WantTabs);
    QWidget Form;
    TEditorFixture Fixture;
    Fixture.Widget().setParent(&Form);
    QLineEdit Next(&Form);
    Next.move(0, 220);
    Fixture.Sheet.SetSpacesInTab(2);
    Fixture.SetParagraphs({"ab"});
    Form.show();
    Fixture.Show();
    Fixture.Editor.SetEditorOptions(WantTabs ? TMVEditorOptions{mvoWantTabs} : TMVEditorOptions{});
    Fixture.Select(0, 2, 0);
    QTest::keyClick(&Fixture.Widget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(Fixture.Text(), WantTabs ? "a  b\n" : "ab\n");
    EXPECT_EQ(Next.hasFocus(), !WantTabs);
    Fixture.Widget().setParent(nullptr);
  }
}

}  // namespace

namespace {

// Holding Ctrl with mvoCtrlJumps makes the hyperlinks clickable until it is released; a
// read-only editor keeps them clickable throughout.
TEST(EditorKeys, CtrlHeldMakesHyperlinksClickable) {
  struct TCase {
    bool CtrlJumps, ReadOnly;
    bool WhileHeld, AfterRelease;
  };
  for (const TCase Case : {TCase{true, false, true, false}, TCase{false, false, false, false},
                           TCase{true, true, true, true}}) {
    SCOPED_TRACE(testing::Message() << Case.CtrlJumps << Case.ReadOnly);
    TEditorFixture Fixture;
    Fixture.SetParagraphs({"link"});
    Fixture.Show();
    Fixture.Editor.SetEditorOptions(Case.CtrlJumps ? TMVEditorOptions{mvoCtrlJumps} : TMVEditorOptions{});
    Fixture.Editor.SetReadOnly(Case.ReadOnly);
    auto Active = [&] { return (Fixture.Editor.ViewerFlags() & mvflBuildJumps) != 0; };
    QTest::keyPress(&Fixture.Widget(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(Active(), Case.WhileHeld);
    QTest::keyRelease(&Fixture.Widget(), Qt::Key_Control);
    EXPECT_EQ(Active(), Case.AfterRelease);
  }
}

}  // namespace

namespace {

// A character outside the first plane comes from the keyboard as two code units; it is typed
// whole and once, on a key of its own (VK_PACKET) or by an input method.
TEST(EditorKeys, ACharacterOfTwoCodeUnitsIsTypedWholeAndOnce) {
  const QString Emoji = QString::fromUtf16(u"\U0001F600");
  for (const bool ByInputMethod : {false, true}) {
    SCOPED_TRACE(ByInputMethod);
    TEditorFixture Fixture;
    Fixture.SetParagraphs({"ab"});
    Fixture.Show();
    Fixture.Select(0, 3, 0);
    if (ByInputMethod) {
      QInputMethodEvent Event("", {});
      Event.setCommitString(Emoji);
      QApplication::sendEvent(&Fixture.Widget(), &Event);
    } else {
      QTest::sendKeyEvent(QTest::Click, &Fixture.Widget(), Qt::Key_unknown, Emoji, Qt::NoModifier);
    }
    const TMVEditMVData& Data = Fixture.Editor.EditData();
    std::u16string Typed;
    for (int32_t I = 0; I < Data.GetItemCount(); ++I)
      Typed += Data.GetItemTextW(I);
    EXPECT_EQ(Typed, u"ab\U0001F600");
  }
}

}  // namespace

namespace {

// On a double-byte keyboard code page a character of two bytes is typed from its character
// message as UTF-16, without KeyPress.
TEST(EditorKeys, ADoubleByteCharacterOfTheKeyboardsCodePageIsTypedAsUnicode) {
  mvx::TScopedSystemCodePage CodePage(932);
  TEditorFixture Fixture;
  Fixture.SetParagraphs({"ab"});
  Fixture.Show();
  Fixture.Select(0, 3, 0);
  int Pressed = 0;
  Fixture.Editor.OnKeyPress = [&](TCustomControl&, char16_t&) { ++Pressed; };
  QTest::sendKeyEvent(QTest::Click, &Fixture.Widget(), Qt::Key(0x3042), QString(QChar(0x3042)), Qt::NoModifier);
  EXPECT_FALSE(Fixture.Editor.KeyHandledAsUnicode());
  EXPECT_EQ(Pressed, 0);
  const TMVEditMVData& Data = Fixture.Editor.EditData();
  std::u16string Typed;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I)
    Typed += Data.GetItemTextW(I);
  EXPECT_EQ(Typed, u"ab\u3042");
}

}  // namespace
