// The main window's commands and status: the superscript, subscript and block-indent buttons,
// the font boxes, the selection's word count, the progress gauge, the command states in and out
// of a table, and the calculator.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "app/ui/Calculator.h"
#include "app/ui/Ruler.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/ParaInfo.h"
#include "tests/app/window/WindowFixture.h"

namespace mvx::test {
namespace {

// The text style and paragraph style of the document's first item.
const TFontInfo& FirstFont(TWindow& W) {
  // The style number is looked up at each call, because a command may give the item another style
  // instead of changing the one it has. Call it again after a click rather than keeping the
  // earlier result. The document needs a first item that is text, since a special item such as a
  // table carries a marker like mvsTable in place of a table index.
  return *W->MVStyle1.TextStyles().Items(W.Editor().EditData().GetItemStyleNo(0));
}
const TParaInfo& FirstPara(TWindow& W) {
  // The same lookup through the paragraph number, so it too must be called afresh after each
  // command.
  return *W->MVStyle1.ParaStyles().Items(W.Editor().EditData().GetItemParaNo(0));
}

void Click(QToolButton* Button) {
  // click() runs the button's handlers before it returns; the events they post are handled on the
  // next line, so the checks that follow see the finished state.
  Button->click();
  QApplication::processEvents();
}

// From size 12 a single press gives 8, two thirds of it, and a shift of 45 up or 25 down. A second
// press of the same button must restore 12 and 0. Going from superscript to subscript must flip
// the shift while the size stays 8; shrinking the already shrunk text once more would give about
// 5.
TEST(Commands, SuperscriptAndSubscriptButtons) {
  struct TCase {
    const char* Name;
    std::vector<const char*> Buttons;
    int Size, Shift;
    bool SuperDown, SubDown;
  };
  const TCase Cases[] = {
      {"superscript once", {"btnSuper"}, 8, 45, true, false},
      {"superscript twice", {"btnSuper", "btnSuper"}, 12, 0, false, false},
      {"subscript once", {"btnSub"}, 8, -25, false, true},
      {"subscript on superscript keeps the size", {"btnSuper", "btnSub"}, 8, -25, false, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    W.Type("Shifted text");
    // The size is written straight into the style, so each case starts from 12 whatever the
    // default style holds.
    W->MVStyle1.TextStyles().Items(W.Editor().EditData().GetItemStyleNo(0))->SetSize(12);
    W.Editor().SelectAll();
    // The presses run in order on one selection, so the second one works on the style the first
    // one left.
    for (const char* Button : Case.Buttons)
      Click(W.Find<QToolButton>(Button));
    EXPECT_EQ(FirstFont(W).Size(), Case.Size);
    EXPECT_EQ(FirstFont(W).VShift(), Case.Shift);
    EXPECT_EQ(W->btnSuper->isChecked(), Case.SuperDown);
    EXPECT_EQ(W->btnSub->isChecked(), Case.SubDown);
    EXPECT_EQ(W.Text(), "Shifted text");
  }
}

// The step is 48 and the result is held between 0 and 192: 180 + 48 = 228 becomes 192, 100 - 48
// gives 52, and 30 - 48 = -18 becomes 0.
TEST(Commands, BlockIndentButtons) {
  struct TCase {
    const char* Name;
    int From;
    const char* Button;
    int Left;
  };
  const TCase Cases[] = {
      {"increase", 0, "btnIncIndent", 48},
      {"increase is capped", 180, "btnIncIndent", 192},
      {"decrease", 100, "btnDecIndent", 52},
      {"decrease stops at nothing", 30, "btnDecIndent", 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    W.Type("Indented");
    // Only the left indent is preset. The right one is still expected to end equal to it, so the
    // command has to move both sides to the same value.
    W->MVStyle1.ParaStyles()
        .Items(W.Editor().EditData().GetItemParaNo(0))
        ->SetLeftIndent(Case.From);
    W.Editor().SelectAll();
    Click(W.Find<QToolButton>(Case.Button));
    EXPECT_EQ(FirstPara(W).LeftIndent(), Case.Left);
    EXPECT_EQ(FirstPara(W).RightIndent(), Case.Left);
  }
}

TEST(Commands, RulerShowsAndSetsTheCaretParagraphsIndents) {
  TWindowHome Home;
  TWindow W;
  W.Type("First paragraph");
  W.Key(Qt::Key_Return);
  W.Type("Second paragraph");
  // Both paragraphs are selected so that both get the indent of 48; the last check relies on the
  // first paragraph having it.
  W.Editor().SelectAll();
  Click(W->btnIncIndent);
  // The arrow key drops the selection and leaves the caret in the second paragraph, whose indents
  // the ruler must now show.
  W.Key(Qt::Key_Right);
  EXPECT_EQ(W->Ruler->LeftIndent(), 48);
  EXPECT_EQ(W->Ruler->RightIndent(), 48);
  // A drag on the ruler gives the paragraph at the caret the ruler's indents.
  emit W->Ruler->IndentsChanged(60, 12, -20);
  QApplication::processEvents();
  // The last item belongs to the second paragraph, the one with the caret. The signal's values
  // arrive as left 60, right 12 and first line -20.
  const int32_t Last = W.Editor().EditData().GetItemCount() - 1;
  const TParaInfo& Para =
      *W->MVStyle1.ParaStyles().Items(W.Editor().EditData().GetItemParaNo(Last));
  EXPECT_EQ(Para.LeftIndent(), 60);
  EXPECT_EQ(Para.RightIndent(), 12);
  EXPECT_EQ(Para.FirstIndent(), -20);
  EXPECT_EQ(FirstPara(W).LeftIndent(), 48) << "the first paragraph keeps its indents";
}

// A refused entry must beep once and leave font, size and modified flag alone. "12pt" and "10.5"
// are refused whole, not cut down to 12 or 10. The first case needs Liberation Serif installed on
// the machine that runs the test.
TEST(Commands, FontBoxesApplyOnEnterAndBeepAtWhatTheyCannotApply) {
  struct TCase {
    const char* Name;
    bool NameBox;
    const char* Text;
    bool Applies;
  };
  const TCase Cases[] = {
      {"an installed font", true, "Liberation Serif", true},
      {"a font that is not installed", true, "No Such Font", false},
      {"an empty font name", true, "", false},
      {"a size", false, "16", true},
      {"a size that is no number", false, "12pt", false},
      {"a size with a fraction", false, "10.5", false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    W.Type("Some text");
    W.Editor().SelectAll();
    // Typing has already marked the document as modified; clearing the flag lets the later checks
    // tell whether the font box changed anything.
    W.Editor().SetModified(false);
    const std::string FontBefore = FirstFont(W).FontName();
    const int SizeBefore = FirstFont(W).Size();
    // Beeps is a running count, so only the difference across the Enter key is compared.
    const int BeepsBefore = W.Beeps;
    QComboBox* Box = Case.NameBox ? W->cmbFont : W->cmbFontSize;
    // The focus moves into the box first, otherwise the closing check that Enter hands it back to
    // the editor would prove nothing.
    Box->setFocus();
    Box->lineEdit()->setText(Case.Text);
    QTest::keyClick(Box->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(W.Beeps - BeepsBefore, Case.Applies ? 0 : 1);
    if (!Case.Applies) {
      EXPECT_EQ(FirstFont(W).FontName(), FontBefore);
      EXPECT_EQ(FirstFont(W).Size(), SizeBefore);
      EXPECT_FALSE(W.Editor().Modified());
      continue;
    }
    // The size is compared with a fixed 16, as "16" is the one size in the table that applies.
    // Another size that applies would need its own expected value here.
    if (Case.NameBox)
      EXPECT_EQ(FirstFont(W).FontName(), Case.Text);
    else
      EXPECT_EQ(FirstFont(W).Size(), 16);
    EXPECT_TRUE(W.Editor().Modified());
    EXPECT_TRUE(W.Viewport().hasFocus()) << "Enter gives the editor the focus";
  }
}

// Each button carries its command number in the dynamic property "Tag": 1 grows and 2 shrinks, by
// one unit, so 12 becomes 13 or 11.
TEST(Commands, FontButtonsRunTheirCommandByTag) {
  struct TCase {
    const char* Button;
    int Tag;
    int Size;
  };
  const TCase Cases[] = {{"btnFontGrow", 1, 13}, {"btnFontShrink", 2, 11}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Button);
    TWindowHome Home;
    TWindow W;
    W.Type("Sized text");
    W->MVStyle1.TextStyles().Items(W.Editor().EditData().GetItemStyleNo(0))->SetSize(12);
    W.Editor().SelectAll();
    auto* Button = W.Find<QToolButton>(Case.Button);
    EXPECT_EQ(Button->property("Tag").toInt(), Case.Tag);
    Click(Button);
    EXPECT_EQ(FirstFont(W).Size(), Case.Size);
  }
}

TEST(Commands, FontBoxesShowTheCaretStyle) {
  TWindowHome Home;
  TWindow W;
  W.Type("Some text");
  W.Editor().SelectAll();
  W->cmbFontSize->lineEdit()->setText("20");
  // The box's handler is called directly, without the Enter key, and gives the selected text size
  // 20.
  W->cmbFontSizeChange();
  W.Editor().Deselect();
  // The item's style number is read after the size change, so the current style becomes the one
  // that holds size 20.
  W.Editor().SetCurTextStyle(W.Editor().EditData().GetItemStyleNo(0));
  QApplication::processEvents();
  EXPECT_EQ(W->cmbFontSize->currentText().toStdString(), "20");
}

TEST(Commands, WordCountOfTheSelection) {
  struct TCase {
    const char* Name;
    int Words;
    const char* Shown;
  };
  const TCase Cases[] = {
      {"three words", 3, "3 word(s) selected."},
      {"thousands are grouped", 1234, "1,234 word(s) selected."},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    std::string Text;
    // The first word goes in without a blank before it, so the text holds exactly Case.Words
    // words.
    for (int I = 0; I < Case.Words; ++I)
      Text += I == 0 ? "word" : " word";
    W.Editor().InsertText(Text, false);
    QApplication::processEvents();
    EXPECT_EQ(W->WordCountPanel->text().toStdString(), "");
    // The caret goes to the end, then Ctrl+Shift+Home selects back to the start, so the count
    // covers the whole text. Before this nothing is selected and the panel must be empty.
    W.Key(Qt::Key_End, Qt::ControlModifier);
    W.Key(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(W->WordCountPanel->text().toStdString(), Case.Shown);
    EXPECT_TRUE(W.Find<QAction>("Delete1")->isEnabled());
    // An arrow key ends the selection, which has to clear the count and disable Delete1 together.
    W.Key(Qt::Key_Right);
    EXPECT_EQ(W->WordCountPanel->text().toStdString(), "") << "no selection, no count";
    EXPECT_FALSE(W.Find<QAction>("Delete1")->isEnabled());
  }
}

TEST(Commands, GaugeFollowsTheEditorsProgress) {
  TWindowHome Home;
  TWindow W;
  // The steps below call this handler themselves, in place of a real load, so the window must have
  // connected it.
  ASSERT_TRUE(W.Editor().OnProgress);
  EXPECT_FALSE(W->bsSkinGauge1->isVisible());
  struct TStep {
    TMVProgressStage Stage;
    int Percent;
    bool Visible;
    int Value;
  };
  // The ending step reports 100 but only hides the gauge; its value stays at the 90 of the last
  // running step.
  const TStep Steps[] = {{mvpstgStarting, 0, true, 0},
                         {mvpstgRunning, 40, true, 40},
                         {mvpstgRunning, 90, true, 90},
                         {mvpstgEnding, 100, false, 90}};
  for (const TStep& Step : Steps) {
    W.Editor().OnProgress(W.Editor(), mvloLoading, Step.Stage, uint8_t(Step.Percent));
    EXPECT_EQ(W->bsSkinGauge1->isVisible(), Step.Visible);
    EXPECT_EQ(W->bsSkinGauge1->value(), Step.Value);
  }
}

// A line of text, a 2 x 2 table, a line of text.
const char* TableRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Before the table.\\par"
                       "\\trowd\\trgaph60\\cellx2000\\cellx4000\\intbl A\\cell B\\cell\\row"
                       "\\trowd\\trgaph60\\cellx2000\\cellx4000\\intbl C\\cell D\\cell\\row"
                       "After.\\par}";

TEST(Commands, CommandStatesInAndOutOfATable) {
  TWindowHome Home;
  TWindow W;
  TMVMemoryStream In;
  In.WriteString(TableRtf);
  // Writing leaves the stream's position at the end; without going back to 0 the load would find
  // nothing to read.
  In.SetPosition(0);
  ASSERT_TRUE(W.Editor().LoadRTFFromStream(In));
  W.Editor().Format();
  // Stays -1 if the load produced no table, and the assertion then stops the test before the caret
  // is placed on a wrong item.
  int32_t TableNo = -1;
  for (int32_t I = 0; I < W.Editor().EditData().GetItemCount(); ++I)
    if (W.Editor().EditData().GetItemStyleNo(I) == mvsTable)
      TableNo = I;
  ASSERT_GE(TableNo, 0);
  struct TState {
    bool TableToText, SplitTable, PageBreak, Fields, TocMenu, PageBreakMenu, RuleControls;
    // Compares all seven flags at once, so one expectation covers a whole caret position.
    bool operator==(const TState&) const = default;
  };
  // Reads the live controls at every call, in the order of TState's fields; the literals below
  // depend on that order.
  auto Read = [&W] {
    return TState{W.Find("btnTableToText")->isEnabled(),
                  W.Find("btnSplitTable")->isEnabled(),
                  W.Find("btnPageBreak")->isEnabled(),
                  W.Find("bsSkinSpeedButton19")->isEnabled(),
                  W.Find<QAction>("TableofContents1")->isEnabled(),
                  W.Find<QAction>("InsertPageBreak1")->isEnabled(),
                  W->spinCellPad->isEnabled()};
  };
  // Outside: the caret in the first line.
  W.PlaceCaret(0, 1);
  // In plain text the two table commands and the cell padding box are off, while page break,
  // fields and table of contents are on. On the table each of these flips.
  EXPECT_EQ(Read(), (TState{false, false, true, true, true, true, false}));
  EXPECT_FALSE(W->cbHRule->isChecked());
  // On the table.
  W.PlaceCaret(TableNo, 0);
  EXPECT_TRUE(W.Actions->mvActionTableProperties1->isEnabled());
  EXPECT_EQ(Read(), (TState{true, true, false, false, false, false, true}));
  // The sort button is tied to the insert-column action: the two must agree, whatever that state
  // is.
  EXPECT_EQ(W.Find("btnSortAscending")->isEnabled(), W.Actions->mvActionInsertColumn1->isEnabled());
  // Back out.
  W.PlaceCaret(0, 1);
  // The first state is checked again after the table, to show that the commands are switched back
  // and not just switched once.
  EXPECT_EQ(Read(), (TState{false, false, true, true, true, true, false}));
}

TEST(Commands, CalculatorInsertsItsValueAndABlank) {
  TWindowHome Home;
  TWindow W;
  W.Type("Sum:");
  // The hook takes the place of the user at the dialog: it presses 1, 2, +, 3, = for 12 + 3 = 15,
  // and its true result means the value is accepted. The blank after "15" is added by the
  // insertion.
  W->CalculatorHook = [](mvx::app::TCalculatorDialog& Calculator) {
    // The buttons are found by object name; findChild gives null for a name that does not exist,
    // so renaming a button in the dialog breaks this loop.
    for (const char* Key : {"btn1", "btn2", "btnAdd", "btn3", "btnEquals"})
      Calculator.findChild<QPushButton*>(Key)->click();
    return true;
  };
  W->bsSkinSpeedButton1Click();
  EXPECT_EQ(W.Text(), "Sum:15 ");
  // Cancelled: nothing goes in.
  W->CalculatorHook = [](mvx::app::TCalculatorDialog&) { return false; };
  W->bsSkinSpeedButton1Click();
  EXPECT_EQ(W.Text(), "Sum:15 ");
}

TEST(Commands, ToolButtonsArePresentAndEnabled) {
  TWindowHome Home;
  TWindow W;
  QWidget* Converter = W.Find("bsSkinSpeedButton27");
  // The check for null stops the test before the pointer is used below.
  ASSERT_NE(Converter, nullptr);
  EXPECT_TRUE(Converter->isEnabled());
  EXPECT_EQ(Converter->toolTip(), "Quick File Converter");
  EXPECT_TRUE(W.Find("bsSkinSpeedButton1")->isEnabled());
  EXPECT_TRUE(W.Find("bsSkinSpeedButton26")->isEnabled());  // the spreadsheet window
}

}  // namespace
}  // namespace mvx::test
