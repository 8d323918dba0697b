// Form fields on the main window as the user makes and uses them: each kind inserted by its
// button, the field's size from the selection and the size box, typing, ticking and choosing,
// design mode (selection, drags, the "Selections" window and hints), names unique in the
// document, native files keeping the fields and their events, and an OLE object kept byte for
// byte.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/ui/FrmCombo.h"
#include "engine/layout/FormControl.h"
#include "engine/model/ControlItem.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "platform/ComponentStream.h"
#include "platform/DateTime.h"
#include "platform/controls/DragData.h"
#include "platform/controls/FormControls.h"
#include "platform/graphics/DragDrop.h"
#include "tests/app/window/EditingSupport.h"
#include "tests/support/HeadlessViewer.h"

namespace mvx::test {
namespace {

namespace fs = std::filesystem;

// 12:00 on day 39000: the name suffix is "0a539000".
constexpr double Noon = 39000.5;

// The main window with its field dialogs answered by the test: the "Selections" window (Accept
// with Choices, or closed when Cancel) and the hint question.
class TFieldWindow : public TWindow {
public:
  TFieldWindow() {
    // The two answers capture this and read Choices, Hint and Cancel when a dialog opens, so a
    // test can change them between clicks. What the window offers is noted before it is
    // overwritten, and a cancelled window is counted too.
    Form->RunComboWindow = [this](mvx::app::TFrmCombo& Window) {
      ++SelectionsShown;
      ShownItems = Window.Items();
      ShownHint = Window.HintEdit->text();
      if (Cancel)
        return int(QDialog::Rejected);
      Window.SetItems(Choices);
      Window.HintEdit->setText(Hint);
      return int(QDialog::Accepted);
    };
    Form->AskFieldHint = [this](const QString& Caption, const QString& Prompt, QString& Text) {
      ++HintsAsked;
      // Noted before Text is replaced, so it ends with the hint the form offered for editing.
      HintQuestion = Caption + "|" + Prompt + "|" + Text;
      // Text is replaced even when the answer is to cancel; a form that ignored the returned false
      // would then show the wrong hint in the tests.
      Text = Hint;
      return !Cancel;
    };
  }
  // Clicks the field button of Tag (0..5).
  void Press(int Tag) {
    // Tags 0 to 5 are the buttons 19 to 24: text field, check box, combo box, text box, OLE object
    // and design mode.
    auto* Button = Find<QToolButton>(("bsSkinSpeedButton" + std::to_string(19 + Tag)).c_str());
    ASSERT_NE(Button, nullptr);
    Button->click();
    QApplication::processEvents();
  }
  // The document's form controls in order (table cells not looked into).
  std::vector<TMVFormControl*> Fields() const {
    // Gathered anew at each call. The pointers belong to the document's items, so they must not be
    // kept once the document is replaced.
    std::vector<TMVFormControl*> Found;
    TCustomMVData& Data = Editor().EditData();
    for (int32_t I = 0; I < Data.GetItemCount(); ++I)
      if (auto* Item = dynamic_cast<TMVControlItemInfo*>(Data.GetItem(I)))
        if (auto* Field = dynamic_cast<TMVFormControl*>(Item->Control.get()))
          Found.push_back(Field);
    return Found;
  }
  // An index past the end is reported first and then throws from at(), which ends the test. The
  // reference is good for as long as the document keeps the field.
  template <class T = TFormControl> T& Field(size_t Index) const {
    const std::vector<TMVFormControl*> Found = Fields();
    EXPECT_LT(Index, Found.size());
    auto* Control = dynamic_cast<T*>(&Found.at(Index)->Control());
    EXPECT_NE(Control, nullptr);
    return *Control;
  }
  TMVControlItemInfo& ItemOf(size_t Index) const {
    TCustomMVData& Data = Editor().EditData();
    // Goes from the control back to its item number. The static_cast holds because Fields() takes
    // controls from items of this type only.
    const int32_t ItemNo = Data.FindControlItemNo(Fields().at(Index));
    return *static_cast<TMVControlItemInfo*>(Data.GetItem(ItemNo));
  }
  // The item's own text in the document, which is not the control's Name(): a text field inserted
  // with nothing selected has an empty one.
  std::string ItemName(size_t Index) const {
    TCustomMVData& Data = Editor().EditData();
    return Data.GetItemTextRaw(Data.FindControlItemNo(Fields().at(Index)));
  }
  std::set<std::string> Names() const {
    // A set drops duplicates, so a size below the number of fields means that two fields share a
    // name.
    std::set<std::string> Found;
    for (TMVFormControl* Field : Fields())
      Found.insert(Field->Control().Name());
    return Found;
  }
  // The editor's layout width of field Index.
  int32_t LaidOutWidth(size_t Index) const {
    // An item is laid out as draw items, and the width is that of its first one. It includes the
    // space around the control, so it is larger than the field's own width by a fixed amount.
    TMVEditMVData& Data = Editor().EditData();
    const int32_t ItemNo = Data.FindControlItemNo(Fields().at(Index));
    return Data.DrawItems[Data.FindItemFirstDrawItem(ItemNo)]->Width;
  }
  // Opens File by handing it to the form with the open window switched off. Tests come here with a
  // new, a saved or an unmodified document.
  void Reopen(const std::string& File) {
    Form->FFileToOpen = File;
    Form->FShowOpenWindow = false;
    EXPECT_TRUE(Form->Open1Click()) << File;
    QApplication::processEvents();
  }
  // AnswerFileName is set before the call because the form asks for the name while it saves. On
  // failure the text of the first message box, if there was one, goes into the report.
  void SaveAs(const std::string& File) {
    AnswerFileName = File;
    EXPECT_TRUE(Form->SaveAsDocument()) << (Boxes.empty() ? "" : Boxes[0].Text);
    QApplication::processEvents();
  }

  // The answers: the test sets them before the click that opens a dialog.
  QStringList Choices;
  QString Hint;
  bool Cancel = false;
  // The records: how often each dialog came up and what it showed last. Tests set a counter back
  // to 0 when earlier clicks have already raised it.
  int SelectionsShown = 0, HintsAsked = 0;
  QStringList ShownItems;
  QString ShownHint, HintQuestion;
};

// The tool bar's action that places Button.
QAction* Placed(QToolButton* Button) {
  // A widget on a QToolBar sits behind an action, and that action decides whether it is shown. The
  // tests therefore ask the action, not the button, about visibility.
  auto* Bar = qobject_cast<QToolBar*>(Button->parentWidget());
  EXPECT_NE(Bar, nullptr);
  for (QAction* Action : Bar->actions())
    if (Bar->widgetForAction(Action) == Button)
      return Action;
  // The failure is recorded, and the first action is returned only so that callers have something
  // to work with.
  ADD_FAILURE() << "not on its bar";
  return Bar->actions().front();
}

// A click inside the widget of a field, as the user makes it.
void ClickInto(QWidget* Widget) {
  ASSERT_NE(Widget, nullptr);
  // Eight pixels from the left edge at half the height, which is the middle of a check box 16
  // pixels wide.
  QTest::mouseClick(Widget, Qt::LeftButton, {}, QPoint(8, Widget->height() / 2));
  QApplication::processEvents();
}

// --- Inserting -----------------------------------------------------------------------------

TEST(FormFields, EachKindIsInsertedByItsButton) {
  TWindowHome Home;
  TFieldWindow W;
  // Field names are built from the time, so the stopped clock makes them predictable. Clock is
  // declared before Frozen and thus outlives it.
  TFixedClock Clock(Noon);
  TScopedClock Frozen(Clock);
  // Set before the clicks, because the combo box asks for its choices as soon as it is inserted.
  W.Choices = {"red", "green"};
  for (int Tag = 0; Tag < 4; ++Tag)
    W.Press(Tag);
  ASSERT_EQ(W.Fields().size(), 4u);
  struct TExpected {
    const char* Class;
    const char* Name;
    const char* ItemName;
    bool Resizable;
  };
  // In the order of the tags. All four share the time suffix, but their prefixes differ, so no
  // name needs a further ending. With nothing selected the text field's item has no name, while
  // the other three items carry the bare suffix.
  const TExpected Expected[] = {
      {"TEdit", "TextField0a539000", "", true},
      {"TcxCheckBox", "CheckBox0a539000", "0a539000", false},
      {"TComboBox", "ComboBox0a539000", "0a539000", true},
      {"TMemo", "TextBox0a539000", "0a539000", true},
  };
  for (size_t I = 0; I < 4; ++I) {
    SCOPED_TRACE(Expected[I].Class);
    const TFormControl& Field = W.Field(I);
    EXPECT_EQ(Field.ClassName(), Expected[I].Class);
    EXPECT_EQ(Field.Name(), Expected[I].Name);
    EXPECT_EQ(W.ItemName(I), Expected[I].ItemName);
    EXPECT_EQ(W.ItemOf(I).Resizable, Expected[I].Resizable);
    EXPECT_FALSE(Field.ParentFont());
    EXPECT_EQ(Field.Font()->Name(), W->cmbFont->currentText().toStdString());
    EXPECT_EQ(Field.ShowHint(), I != 1) << "hints are shown but for check boxes";
  }
  const auto& Edit = W.Field<TEdit>(0);
  EXPECT_FALSE(Edit.AutoSize());
  EXPECT_FALSE(Edit.Ctl3D());
  EXPECT_FALSE(Edit.ParentCtl3D());
  EXPECT_EQ(Edit.Height(), 24);
  const auto& Check = W.Field<TcxCheckBox>(1);
  EXPECT_FALSE(Check.AutoSize());
  EXPECT_TRUE(Check.Transparent());
  EXPECT_TRUE(Check.Caption().empty());
  EXPECT_EQ(Check.Font()->Color(), clBlack);
  const auto& Combo = W.Field<TComboBox>(2);
  EXPECT_EQ(W.SelectionsShown, 1);
  // The accepted choices are in the list but none is chosen, so the index is -1 and the prompt
  // text is gone.
  EXPECT_EQ(Combo.Items()->Lines, (std::vector<WideString>{u"red", u"green"}));
  EXPECT_EQ(Combo.ItemIndex(), -1);
  EXPECT_TRUE(Combo.Text().empty());
  EXPECT_FALSE(W.Field<TMemo>(3).Ctl3D());
  // One for each insertion, whatever the kind.
  EXPECT_EQ(W->FControlCount, 4);
  EXPECT_TRUE(W.Editor().Modified());

  // The OLE button stays hidden and makes nothing; the design-mode button is there.
  auto* Ole = W.Find<QToolButton>("bsSkinSpeedButton23");
  ASSERT_NE(Ole, nullptr);
  EXPECT_FALSE(Placed(Ole)->isVisible());
  EXPECT_EQ(Ole->toolTip(), "Insert OLE Control");
  // Called directly, since the hidden button cannot be clicked by the user; it returns false and
  // the number of fields stays at 4.
  EXPECT_FALSE(W->InsertFieldClick(4));
  EXPECT_EQ(W.Fields().size(), 4u);
  const std::pair<int, const char*> Hints[] = {{19, "Insert Text Field"},
                                               {20, "Insert Checkbox"},
                                               {21, "Insert ComboBox"},
                                               {22, "Insert Text Box"},
                                               {24, "Toggle Design Mode"}};
  for (const auto& [Number, Hint] : Hints) {
    auto* Button = W.Find<QToolButton>(("bsSkinSpeedButton" + std::to_string(Number)).c_str());
    ASSERT_NE(Button, nullptr);
    EXPECT_EQ(Button->toolTip(), Hint);
    EXPECT_TRUE(Placed(Button)->isVisible());
  }
}

TEST(FormFields, ACancelledSelectionsWindowLeavesTheComboBoxItsPrompt) {
  TWindowHome Home;
  TFieldWindow W;
  W.Cancel = true;
  W.Press(2);
  // The field is already in the document when the window opens, so cancelling does not take it out
  // again; it stays with the prompt as its text and an empty list.
  ASSERT_EQ(W.Fields().size(), 1u);
  EXPECT_EQ(W.Field<TComboBox>(0).Text(), u"DblClick to Set Items");
  EXPECT_TRUE(W.Field<TComboBox>(0).Items()->Lines.empty());
}

TEST(FormFields, TheSelectionAndTheSizeBoxSizeTheField) {
  struct TCase {
    const char* Name;
    int Tag;
    int Selected;  // characters typed and selected before the click
    const char* Size;
    int Width, Height, FontHeight;
  };
  // From 5 to 60 selected characters give 8 pixels each, 5 * 8 = 40 and 60 * 8 = 480; outside that
  // range the width is 121. The font height is the size at 96 pixels an inch, negative and
  // rounded: 12 * 96 / 72 = 16 and 20 * 96 / 72 = 26.7, so -27. A size that is no number counts as
  // 10 for a text field and as 8 for the other kinds. A check box is as large as its font size but
  // at least 16 pixels.
  const TCase Cases[] = {
      {"4 characters keep the default width", 0, 4, "10", 121, 24, -13},
      {"5 characters", 0, 5, "10", 40, 24, -13},
      {"60 characters", 0, 60, "10", 480, 24, -13},
      {"61 characters keep the default width", 0, 61, "10", 121, 24, -13},
      {"no selection", 0, 0, "12", 121, 24, -16},
      {"a text field without a size", 0, 0, "big", 121, 24, -13},
      {"a check box without a size", 1, 0, "big", 16, 16, -11},
      {"a combo box without a size", 2, 0, "big", 145, 21, -11},
      {"a text box without a size", 3, 0, "big", 185, 89, -11},
      {"a check box of size 12", 1, 0, "12", 16, 16, -16},
      {"a check box of size 20", 1, 0, "20", 20, 20, -27},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TFieldWindow W;
    // The size is read at the insertion, so it has to be in the box before the click.
    W->cmbFontSize->setEditText(Case.Size);
    const std::string Typed(size_t(Case.Selected), 'x');
    if (Case.Selected > 0) {
      W.Type(Typed.c_str());
      W.Editor().SelectAll();
    }
    W.Press(Case.Tag);
    ASSERT_EQ(W.Fields().size(), 1u);
    const TFormControl& Field = W.Field(0);
    EXPECT_EQ(Field.Width(), Case.Width);
    EXPECT_EQ(Field.Height(), Case.Height);
    EXPECT_EQ(Field.Font()->Height(), Case.FontHeight);
    if (Case.Tag == 0) {
      EXPECT_EQ(W.ItemName(0), Typed) << "the selected text names the item";
      // DocumentText writes an item that is not text as its style number, here -5 for a control.
      // Nothing else may be left, or the selected text would still be there.
      EXPECT_EQ(DocumentText(W.Editor().EditData()).toStdString(), "<-5>")
          << "and is replaced by the field";
      EXPECT_TRUE(static_cast<const TEdit&>(Field).Text().empty());
    }
  }
}

TEST(FormFields, AnInsertionTheEditorRefusesCountsNothing) {
  TWindowHome Home;
  TFieldWindow W;
  W.Editor().SetReadOnly(true);
  // Calls the form directly to see the returned value, which a click on the button would hide.
  for (int Tag = 0; Tag < 4; ++Tag)
    EXPECT_FALSE(W->InsertFieldClick(Tag)) << Tag;
  EXPECT_TRUE(W.Fields().empty());
  // The count goes up only after the editor has taken the field.
  EXPECT_EQ(W->FControlCount, 0);
  EXPECT_EQ(W.SelectionsShown, 0) << "no window for a combo box that is not there";
}

TEST(FormFields, TheButtonsAreThereOnlyOutsideTables) {
  TWindowHome Home;
  TFieldWindow W;
  TMVMemoryStream In;
  // A paragraph, a table of one row with two cells and a closing paragraph, so the caret can be
  // put both inside and outside a cell.
  In.WriteString(
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Before.\\par\\trowd\\cellx2000\\cellx4000"
      "\\intbl one\\cell two\\cell\\row After.\\par}");
  // Writing leaves the position at the end, and loading reads from the current position.
  In.SetPosition(0);
  W.Editor().Clear();
  ASSERT_TRUE(W.Editor().LoadRTFFromStream(In));
  // The coordinates asked for below exist only once the loaded document is laid out.
  W.Editor().Format();
  TCustomMVData& Data = W.Editor().EditData();
  TMVTableItemInfo* Table = nullptr;
  for (int32_t I = 0; I < Data.GetItemCount() && Table == nullptr; ++I)
    Table = dynamic_cast<TMVTableItemInfo*>(Data.GetItem(I));
  ASSERT_NE(Table, nullptr);
  int32_t Left = 0, Top = 0;
  ASSERT_TRUE(W.Editor().GetItemCoords(Table->GetItemNo(), Left, Top));
  const TMVTableCellData& Cell = *Table->GetCell(0, 0);
  // Item and cell positions count from the start of the document; taking off the scroll position
  // gives the place in the viewport. Four pixels more in each direction put the click inside the
  // cell and off its border.
  QTest::mouseClick(
      &W.Viewport(), Qt::LeftButton, {},
      QPoint(Left + Cell.Left + 4 - W.Editor().HPos(), Top + Cell.Top + 4 - W.Editor().VPos()));
  QApplication::processEvents();
  auto Enabled = [&](int Number) {
    return W.Find<QToolButton>(("bsSkinSpeedButton" + std::to_string(Number)).c_str())->isEnabled();
  };
  for (int Number = 19; Number <= 23; ++Number)
    EXPECT_FALSE(Enabled(Number)) << Number << " in a cell";
  EXPECT_TRUE(Enabled(24)) << "design mode is always there";
  // Back into the first paragraph: the buttons have to follow the caret in both directions, not
  // just go off once.
  W.PlaceCaret(0, 1);
  QApplication::processEvents();
  for (int Number = 19; Number <= 24; ++Number)
    EXPECT_TRUE(Enabled(Number)) << Number << " outside the table";
}

// --- Using the fields ----------------------------------------------------------------------

TEST(FormFields, TypingIntoATextFieldFitsItWhenAutoSizeIsOn) {
  for (const bool AutoSize : {true, false}) {
    SCOPED_TRACE(AutoSize ? "auto-size on" : "auto-size off");
    TWindowHome Home;
    TFieldWindow W;
    // The setting is made before the field is inserted and typed into.
    W->AutoSizeTF->setChecked(AutoSize);
    W.Press(0);
    // Text behind the field gives the layout something to move when the field changes its width.
    W.Type(" after");
    // Inserting and typing have marked the document as modified; clearing this shows that the keys
    // typed into the field mark it again.
    W.Editor().SetModified(false);
    auto& Edit = W.Field<TEdit>(0);
    auto* Line = qobject_cast<QLineEdit*>(Edit.Widget());
    ASSERT_NE(Line, nullptr);
    // What the layout adds around the field. It must be the same after the field has grown, which
    // is checked further down.
    const int32_t Spacing = W.LaidOutWidth(0) - Edit.Width();
    QTest::keyClicks(Line, "Hi");
    QApplication::processEvents();
    EXPECT_EQ(Edit.Text(), u"Hi");
    EXPECT_TRUE(W.Editor().Modified());
    EXPECT_EQ(W->PanelModified->text(), "Modified");
    const int32_t Short = Edit.Width();
    QTest::keyClicks(Line, " there, a text much longer than the field was");
    QApplication::processEvents();
    if (!AutoSize) {
      EXPECT_EQ(Short, 121);
      EXPECT_EQ(Edit.Width(), 121);
      continue;
    }
    EXPECT_LT(Short, 121) << "two letters need less than the default";
    EXPECT_GT(Edit.Width(), 200);
    // The width is measured against the text in the widget's own font, so the check does not
    // depend on which fonts the machine has.
    EXPECT_GE(Edit.Width(), QFontMetrics(Line->font()).horizontalAdvance(Line->text()));
    EXPECT_EQ(W.LaidOutWidth(0), Edit.Width() + Spacing) << "the item follows the field";
    EXPECT_EQ(Line->width(), Edit.Width());
    // An empty field keeps 20 pixels inside its border.
    Line->selectAll();
    QTest::keyClick(Line, Qt::Key_Backspace);
    QApplication::processEvents();
    EXPECT_EQ(Line->text().toStdString(), "");
    // The 20 pixels and one pixel of border on each side.
    EXPECT_EQ(Edit.Width(), 22);
  }
}

TEST(FormFields, TickingChoosingAndTypingModifyTheDocument) {
  TWindowHome Home;
  TFieldWindow W;
  W.Choices = {"one", "two"};
  // Starts at tag 1, so there is no text field, and indices 0 to 2 are the check box, the combo
  // box and the text box.
  for (int Tag = 1; Tag < 4; ++Tag)
    W.Press(Tag);
  auto& Check = W.Field<TcxCheckBox>(0);
  auto& Combo = W.Field<TComboBox>(1);
  auto& Memo = W.Field<TMemo>(2);
  // Kept for the end of the test, where neither width may have changed through choosing or typing.
  const int32_t ComboWidth = Combo.Width(), MemoWidth = Memo.Width();

  // Cleared before each of the three actions, so that each has to mark the document on its own.
  W.Editor().SetModified(false);
  ClickInto(Check.Widget());
  EXPECT_TRUE(Check.Checked());
  EXPECT_TRUE(W.Editor().Modified());

  W.Editor().SetModified(false);
  auto* Choice = qobject_cast<QComboBox*>(Combo.Widget());
  ASSERT_NE(Choice, nullptr);
  Choice->setFocus();
  // With nothing chosen the index is -1, so one step down chooses the first item.
  QTest::keyClick(Choice, Qt::Key_Down);
  QApplication::processEvents();
  EXPECT_EQ(Combo.ItemIndex(), 0);
  EXPECT_EQ(Combo.Text(), u"one");
  EXPECT_TRUE(W.Editor().Modified());

  W.Editor().SetModified(false);
  auto* Text = qobject_cast<QPlainTextEdit*>(Memo.Widget());
  ASSERT_NE(Text, nullptr);
  QTest::keyClicks(Text, "first line");
  QApplication::processEvents();
  EXPECT_EQ(Memo.Text(), u"first line");
  EXPECT_TRUE(W.Editor().Modified());
  EXPECT_EQ(Combo.Width(), ComboWidth) << "only text fields fit their text";
  EXPECT_EQ(Memo.Width(), MemoWidth);
}

// --- Design mode ---------------------------------------------------------------------------

TEST(FormFields, DesignModeShowsItsSymbolAndEndsWithTheDocument) {
  TWindowHome Home;
  TFieldWindow W;
  EXPECT_EQ(W->InfoPanelGlyph, 11);
  // The button toggles: the first press turns design mode on, the second off, and the third leaves
  // it on for NewDocument to end.
  W.Press(5);
  EXPECT_TRUE(W->FDesignMode);
  EXPECT_EQ(W->InfoPanelGlyph, 10);
  W.Press(5);
  EXPECT_FALSE(W->FDesignMode);
  EXPECT_EQ(W->InfoPanelGlyph, 11);
  W.Press(5);
  W.Editor().SetModified(false);
  ASSERT_TRUE(W->NewDocument());
  EXPECT_FALSE(W->FDesignMode);
  EXPECT_EQ(W->InfoPanelGlyph, 11);
  W.Type("text");
  const std::string File = Home.Home.File("plain.mvd");
  W.SaveAs(File);
  // On again after the save, so that it can only be the reopening that ends it.
  W.Press(5);
  W.Reopen(File);
  EXPECT_FALSE(W->FDesignMode) << "opening a document ends design mode";
  EXPECT_EQ(W->InfoPanelGlyph, 11);
}

TEST(FormFields, APressSelectsAndAMoveOfMoreThanThreePixelsSquaredDragsInDesignModeOnly) {
  struct TCase {
    const char* Name;
    bool Design;
    int Step;  // pixels moved right and down with the button held
    int Drags;
  };
  // The distance is compared as a sum of squares: 3 pixels both ways make 9 + 9 = 18, more than 9
  // and so a drag, while 2 pixels make 4 + 4 = 8 and are still a click.
  const TCase Cases[] = {
      {"3 pixels (18) in design mode", true, 3, 1},
      {"2 pixels (8) in design mode", true, 2, 0},
      {"3 pixels outside design mode", false, 3, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TFieldWindow W;
    // Text on both sides keeps the field from being the first or the last item, so a selection of
    // the right item cannot come from a default of 0.
    W.Type("ab");
    W.Press(0);
    W.Type("cd");
    TMemoryDragDrop Service;  // no drop: the drag is cancelled
    W.Editor().DragService = &Service;
    if (Case.Design)
      W.Press(5);
    QWidget* Line = W.Field(0).Widget();
    ASSERT_NE(Line, nullptr);
    const QPoint At(10, 10);
    QTest::mousePress(Line, Qt::LeftButton, {}, At);
    QApplication::processEvents();
    int32_t StartNo = -1, StartOffs = 0, EndNo = -1, EndOffs = 0;
    W.Editor().GetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs, true);
    const int32_t ItemNo = W.Editor().EditData().FindControlItemNo(W.Fields()[0]);
    if (Case.Design) {
      EXPECT_EQ(StartNo, ItemNo);
      EXPECT_EQ(EndNo, ItemNo);
      // An item that is not text has just two positions, 0 before it and 1 behind it, so 0 to 1
      // covers exactly the field.
      EXPECT_EQ(StartOffs, 0);
      EXPECT_EQ(EndOffs, 1) << "the field's item is selected";
    } else {
      EXPECT_FALSE(W.Editor().SelectionExists());
    }
    QTest::mouseMove(Line, At + QPoint(Case.Step, Case.Step));
    QApplication::processEvents();
    QTest::mouseRelease(Line, Qt::LeftButton, {}, At + QPoint(Case.Step, Case.Step));
    QApplication::processEvents();
    EXPECT_EQ(Service.Drags, Case.Drags);
    // The editor holds a plain pointer, and Service goes before W at the end of the loop body, so
    // the pointer has to be taken back here.
    W.Editor().DragService = nullptr;
  }
}

TEST(FormFields, ADragInDesignModeMovesTheFieldWithItsName) {
  TWindowHome Home;
  TFieldWindow W;
  TFixedClock Clock(Noon);
  TScopedClock Frozen(Clock);
  W.Press(0);
  W.Type(" and some text after it");
  W.Press(5);
  TMemoryDragDrop Service;
  // The drop lands at the end of the document, as a move.
  Service.OnDrag = [&](const TFormatDragData&, uint32_t Allowed) {
    TMemoryDragData Platform;
    // Some format has to be on offer for the drop. The text itself must not arrive, which the
    // comparison of the document's text shows below.
    Platform.SetData("text/plain;charset=utf-8", "ignored");
    TMVEditMVData& Data = W.Editor().EditData();
    const TMVDrawLineInfo& Last = *Data.DrawItems[Data.DrawItems.Count() - 1];
    // Three pixels to the right of the last draw item, at half its height, with the scroll
    // position taken off to get viewport coordinates.
    const TPoint At{Last.Left + Last.Width + 3 - Data.GetHScrollPos(),
                    Last.Top + Last.Height / 2 - Data.GetVScrollPos()};
    // A refused entry ends the drag without a drop; otherwise the effect that Drop reports goes
    // back to the editor as the result of its own drag.
    if (W.Editor().DragEnter(Platform, 0, At, Allowed) == DROPEFFECT_NONE)
      return uint32_t(DROPEFFECT_NONE);
    W.Editor().DragOver(0, At, Allowed);
    return W.Editor().Drop(Platform, 0, At, Allowed);
  };
  W.Editor().DragService = &Service;
  QWidget* Line = W.Field(0).Widget();
  QTest::mousePress(Line, Qt::LeftButton, {}, QPoint(10, 10));
  // Ten pixels both ways make a squared distance of 200, far over the limit for a drag.
  QTest::mouseMove(Line, QPoint(20, 20));
  QApplication::processEvents();
  QTest::mouseRelease(Line, Qt::LeftButton, {}, QPoint(20, 20));
  QApplication::processEvents();
  W.Editor().DragService = nullptr;
  ASSERT_EQ(Service.Drags, 1);
  // One field and not two: the original went when the copy was dropped.
  ASSERT_EQ(W.Fields().size(), 1u);
  EXPECT_EQ(DocumentText(W.Editor().EditData()).toStdString(), " and some text after it<-5>");
  EXPECT_EQ(W.Field(0).Name(), "TextField0a539000") << "a moved field keeps its name";
}

TEST(FormFields, DoubleClicksSetUpChoicesAndHintsInDesignModeOnly) {
  TWindowHome Home;
  TFieldWindow W;
  W.Choices = {"one"};
  // The order of insertion gives the indices used below: combo box 0, text field 1, text box 2.
  W.Press(2);
  W.Press(0);
  W.Press(3);
  auto& Combo = W.Field<TComboBox>(0);
  // The double click has to go to the inner widget that gets the mouse: the line edit of an
  // editable combo box, and further down the viewport of the text box.
  auto* ComboLine = qobject_cast<QComboBox*>(Combo.Widget())->lineEdit();
  auto& Edit = W.Field<TEdit>(1);
  auto& Memo = W.Field<TMemo>(2);
  QWidget* MemoArea = qobject_cast<QPlainTextEdit*>(Memo.Widget())->viewport();
  // Inserting the combo box has already shown the window once.
  W.SelectionsShown = 0;

  QTest::mouseDClick(ComboLine, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseDClick(Edit.Widget(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(W.SelectionsShown, 0) << "outside design mode";
  EXPECT_EQ(W.HintsAsked, 0);

  W.Press(5);
  // Accept with an empty list leaves the combo box as it was.
  W.Choices = {};
  W.Hint = "Pick one";
  QTest::mouseDClick(ComboLine, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(W.SelectionsShown, 1);
  EXPECT_EQ(W.ShownItems, (QStringList{"one"})) << "the window shows the box's choices";
  EXPECT_EQ(Combo.Items()->Lines, (std::vector<WideString>{u"one"}));
  // With an empty list not even the hint typed into the window is taken over.
  EXPECT_TRUE(Combo.Hint().empty());

  W.Choices = {"red", "  green  "};
  // A typed text is there to be cleared: new choices reset both the index and the text.
  Combo.SetText(u"typed");
  W.Editor().SetModified(false);
  QTest::mouseDClick(ComboLine, Qt::LeftButton, {}, QPoint(5, 5));
  // The choices are stored as they were entered, with their blanks.
  EXPECT_EQ(Combo.Items()->Lines, (std::vector<WideString>{u"red", u"  green  "}));
  EXPECT_EQ(Combo.ItemIndex(), -1);
  EXPECT_TRUE(Combo.Text().empty());
  EXPECT_EQ(Combo.Hint(), u"Pick one");
  EXPECT_TRUE(Combo.ShowHint());
  EXPECT_TRUE(W.Editor().Modified());
  W.Hint = "";
  QTest::mouseDClick(ComboLine, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(W.ShownHint, "Pick one");
  EXPECT_FALSE(Combo.ShowHint()) << "an empty hint is not shown";

  struct THintCase {
    const char* Name;
    const char* Answer;
    bool Cancel;
    const char16_t* Hint;
    bool Shown;
  };
  // The cases build on each other and must stay in this order: the first sets the hint, cancelling
  // leaves it and its display as they were, and emptying it only turns the display off while the
  // old text stays.
  const THintCase HintCases[] = {
      {"a hint", "Your name", false, u"Your name", true},
      {"cancelled", "ignored", true, u"Your name", true},
      {"emptied", "", false, u"Your name", false},
  };
  // The casts give both pointers one type, which the braced list needs.
  for (TFormControl* Field :
       {static_cast<TFormControl*>(&Edit), static_cast<TFormControl*>(&Memo)}) {
    QWidget* Target = Field == &Memo ? MemoArea : Edit.Widget();
    for (const THintCase& Case : HintCases) {
      SCOPED_TRACE(Field->ClassName() + " " + Case.Name);
      W.Hint = Case.Answer;
      W.Cancel = Case.Cancel;
      QTest::mouseDClick(Target, Qt::LeftButton, {}, QPoint(5, 5));
      EXPECT_EQ(Field->Hint(), Case.Hint);
      EXPECT_EQ(Field->ShowHint(), Case.Shown);
    }
  }
  // From the last double click, the emptied case on the text box. The question still offers the
  // earlier hint because it was noted before the answer was put in.
  EXPECT_EQ(W.HintQuestion, "Hint|Show Prompt|Your name");
}

TEST(FormFields, TheSelectionsWindowKeepsItsListBetweenInsertions) {
  TWindowHome Home;
  TFieldWindow W;
  W.Choices = {"a", "b"};
  W.Press(2);
  // The second window is cancelled, so what it showed can only be the list left from the first
  // one, and its own combo box gets none of it.
  W.Cancel = true;
  W.Press(2);
  EXPECT_EQ(W.ShownItems, (QStringList{"a", "b"}));
  EXPECT_TRUE(W.Field<TComboBox>(1).Items()->Lines.empty()) << "cancelled";
}

// --- Names ---------------------------------------------------------------------------------

TEST(FormFields, TheNameSuffixIsTheClockInDigitsAndLetters) {
  // The time of day comes first, as a fraction, and the day number follows: 39000.5 gives 0.5 and
  // 39000, written 0a5 and 39000. The letter a stands in for the decimal point, and in the last
  // case for the exponent's letter and minus sign too, which makes the two in a row. At midnight
  // the fraction is a plain 0.
  const std::pair<double, const char*> Cases[] = {
      {39000.5, "0a539000"},
      {39000.0, "039000"},
      {46000.75, "0a7546000"},
      {46000 + 1.0 / 3, "0a33333333333333346000"},
      {46000 + 1.0 / 86400, "0a000011574074074074146000"},
      // Half a second after midnight is below 0.00001 of a day: a mantissa and an exponent.
      {46000 + 0.5 / 86400, "5a78703703703704aa646000"},
  };
  for (const auto& [Now, Suffix] : Cases) {
    SCOPED_TRACE(Suffix);
    EXPECT_EQ(mvx::app::TForm1::FieldNameSuffix(Now), Suffix);
  }
}

TEST(FormFields, FiftyFieldsAtOneInstantGetFiftyNames) {
  TWindowHome Home;
  TFieldWindow W;
  TFixedClock Clock(Noon);
  TScopedClock Frozen(Clock);
  // Text fields and text boxes in turn, 25 of each, so every kind has to find 25 names under one
  // suffix.
  for (int I = 0; I < 50; ++I)
    W.Press(I % 2 == 0 ? 0 : 3);
  ASSERT_EQ(W.Fields().size(), 50u);
  EXPECT_EQ(W.Names().size(), 50u);
  EXPECT_EQ(W->FControlCount, 50);
  EXPECT_EQ(W.Field(0).Name(), "TextField0a539000");
  EXPECT_EQ(W.Field(1).Name(), "TextBox0a539000");
  // The third field is the second text field. Its plain name is taken, so a1 is added, while the
  // text box before it has another prefix and keeps the plain form.
  EXPECT_EQ(W.Field(2).Name(), "TextField0a539000a1");
}

TEST(FormFields, AFragmentPastedTwiceGetsNewNamesAndTheOriginalKeepsItsOwn) {
  TWindowHome Home;
  TFieldWindow W;
  TFixedClock Clock(Noon);
  TScopedClock Frozen(Clock);
  W.Press(0);
  W.Press(1);
  W.Editor().SelectAll();
  TMVMemoryStream Fragment;
  // The second argument limits what is saved to the selection, here both fields.
  ASSERT_TRUE(W.Editor().SaveMVFToStream(Fragment, true));
  W.Editor().Deselect();
  for (int Paste = 0; Paste < 2; ++Paste) {
    // Reading moves the position to the end, so the stream is rewound before each paste.
    Fragment.SetPosition(0);
    ASSERT_TRUE(W.Editor().InsertMVFFromStream(Fragment));
    QApplication::processEvents();
  }
  // The two originals and two copies of each. The fragment holds the old names, and the stopped
  // clock cannot make them differ, so the six names come from the renaming alone.
  ASSERT_EQ(W.Fields().size(), 6u);
  EXPECT_EQ(W.Names().size(), 6u);
  EXPECT_EQ(W.Field(0).Name(), "TextField0a539000");
  EXPECT_EQ(W.Field(1).Name(), "CheckBox0a539000");
  // The pasted fields work as the inserted ones.
  W.Editor().SetModified(false);
  // Index 5 is the check box of the last paste.
  ClickInto(W.Field<TcxCheckBox>(5).Widget());
  EXPECT_TRUE(W.Field<TcxCheckBox>(5).Checked());
  EXPECT_TRUE(W.Editor().Modified());
}

// A native document of Controls, one after the other, as another program wrote it.
std::string NativeFileOf(TWindowHome& Home, std::vector<std::unique_ptr<TFormControl>> Controls) {
  // Written with the engine's viewer and not with the main window, so the form's naming does not
  // run and the file can hold duplicate names.
  THeadlessViewer Writer;
  for (std::unique_ptr<TFormControl>& Control : Controls) {
    // Copied before the control is moved into its item, since Control is empty afterwards.
    const std::string Name = Control->Name();
    auto Item = std::make_unique<TMVControlItemInfo>(
        &Writer.View.MVData(), std::make_unique<TMVFormControl>(std::move(Control)), mvvaBaseline);
    Item->ParaNo = -1;
    Writer.View.AddItem(Name, std::move(Item));
  }
  Writer.View.Format();
  // The same file name at each call, so a later file replaces the earlier one; open it before
  // making the next.
  const std::string File = Home.Home.File("controls.mvd");
  EXPECT_TRUE(Writer.View.SaveMVF(File, false));
  return File;
}

TEST(FormFields, LoadedButtonsAreNumberedAndNamesStayUnique) {
  auto Button = [](const char* Name) {
    auto Control = std::make_unique<TButton>();
    Control->SetName(Name);
    Control->SetCaption(u"Send");
    // Converted here so that the lambda returns the base type the list of controls holds.
    return std::unique_ptr<TFormControl>(std::move(Control));
  };
  auto Edit = [](const char* Name) {
    auto Control = std::make_unique<TEdit>();
    Control->SetName(Name);
    return std::unique_ptr<TFormControl>(std::move(Control));
  };
  TWindowHome Home;
  {
    SCOPED_TRACE("a single button after fields were inserted");
    TFieldWindow W;
    // Two insertions raise the form's count to 2, yet the loaded button below is expected to get
    // number 0: the numbering of loaded buttons does not go on from that count.
    W.Press(0);
    W.Press(0);
    std::vector<std::unique_ptr<TFormControl>> Controls;
    Controls.push_back(Button("Button1"));
    W.Editor().SetModified(false);
    W.Reopen(NativeFileOf(Home, std::move(Controls)));
    ASSERT_EQ(W.Fields().size(), 1u);
    EXPECT_EQ(W.Field(0).Name(), "BtnCtrl0");
  }
  {
    SCOPED_TRACE("two buttons and two fields of one name beside a name of their own");
    TFieldWindow W;
    std::vector<std::unique_ptr<TFormControl>> Controls;
    Controls.push_back(Button("Button1"));
    Controls.push_back(Edit("Field"));
    Controls.push_back(Button("Button2"));
    Controls.push_back(Edit("Keep"));
    Controls.push_back(Edit("Field"));
    W.Reopen(NativeFileOf(Home, std::move(Controls)));
    ASSERT_EQ(W.Fields().size(), 5u);
    // Both buttons are given the name BtnCtrl0; the second finds it taken and gets a1 added. In
    // the same way the first Field keeps its name and the second becomes Fielda1. Keep has no
    // rival and stays.
    const std::vector<std::string> Expected = {"BtnCtrl0", "Field", "BtnCtrl0a1", "Keep",
                                               "Fielda1"};
    for (size_t I = 0; I < Expected.size(); ++I)
      EXPECT_EQ(W.Field(I).Name(), Expected[I]) << I;
    // Renaming while loading does not count as a change by the user.
    EXPECT_FALSE(W.Editor().Modified());
  }
}

// --- Native files --------------------------------------------------------------------------

TEST(FormFields, ANativeFileKeepsTheFieldsTheirValuesAndTheirEvents) {
  TWindowHome Home;
  TFieldWindow W;
  TFixedClock Clock(Noon);
  TScopedClock Frozen(Clock);
  W.Choices = {"one", "two"};
  W.Type("Form: ");
  for (int Tag = 0; Tag < 4; ++Tag)
    W.Press(Tag);
  QTest::keyClicks(W.Field(0).Widget(), "typed");
  ClickInto(W.Field(1).Widget());
  auto* Choice = qobject_cast<QComboBox*>(W.Field(2).Widget());
  Choice->setFocus();
  // Two steps down from an index of -1 reach index 1, the item "two".
  QTest::keyClick(Choice, Qt::Key_Down);
  QTest::keyClick(Choice, Qt::Key_Down);
  QTest::keyClicks(qobject_cast<QPlainTextEdit*>(W.Field(3).Widget()), "memo");
  // Design mode is on just for the double click that sets the hint, and off again before the
  // fields are described and saved.
  W.Press(5);
  W.Hint = "Your name";
  QTest::mouseDClick(W.Field(0).Widget(), Qt::LeftButton, {}, QPoint(5, 5));
  W.Press(5);
  QApplication::processEvents();
  // Puts a field's state into one string, so that the state before saving and after loading can be
  // compared in a single step. The casts add the part that only one kind has.
  auto Describe = [](const TFormControl& C) {
    std::string Out = C.ClassName() + " " + C.Name() + " " + std::to_string(C.Width()) + "x" +
                      std::to_string(C.Height()) +
                      " hint=" + QString::fromStdU16String(C.Hint()).toStdString() + "/" +
                      std::to_string(C.ShowHint()) + " font=" + C.Font()->Name() + "/" +
                      std::to_string(C.Font()->Height());
    if (const auto* E = dynamic_cast<const TEdit*>(&C))
      Out += " text=" + QString::fromStdU16String(E->Text()).toStdString();
    if (const auto* K = dynamic_cast<const TcxCheckBox*>(&C))
      Out += " checked=" + std::to_string(K->Checked());
    if (const auto* B = dynamic_cast<const TComboBox*>(&C))
      Out += " items=" + std::to_string(B->Items()->Lines.size()) +
             " index=" + std::to_string(B->ItemIndex()) +
             " text=" + QString::fromStdU16String(B->Text()).toStdString();
    if (const auto* M = dynamic_cast<const TMemo*>(&C))
      Out += " text=" + QString::fromStdU16String(M->Text()).toStdString();
    return Out;
  };
  std::vector<std::string> Before;
  for (size_t I = 0; I < 4; ++I)
    Before.push_back(Describe(W.Field(I)));
  // These three look at the state before saving: if the clicks and keys had done nothing, the
  // comparison after loading would pass on empty fields.
  EXPECT_EQ(Before[1].find("checked=1") != std::string::npos, true) << Before[1];
  EXPECT_NE(Before[2].find("index=1 text=two"), std::string::npos) << Before[2];
  EXPECT_NE(Before[0].find("hint=Your name/1"), std::string::npos) << Before[0];
  const std::string File = Home.Home.File("form.mvd");
  W.SaveAs(File);
  W.Editor().SetModified(false);
  ASSERT_TRUE(W->NewDocument());
  // The old fields must be gone, so that those found after Reopen come from the file.
  ASSERT_TRUE(W.Fields().empty());
  W.Reopen(File);
  ASSERT_EQ(W.Fields().size(), 4u);
  for (size_t I = 0; I < 4; ++I)
    EXPECT_EQ(Describe(W.Field(I)), Before[I]);
  // Whether a field can be resized is kept in the item and not in the control, so Describe does
  // not cover it.
  EXPECT_EQ(W.ItemOf(0).Resizable, true);
  EXPECT_EQ(W.ItemOf(1).Resizable, false);

  // The events came back with the fields.
  EXPECT_FALSE(W.Editor().Modified());
  QTest::keyClicks(W.Field(0).Widget(), "!");
  QApplication::processEvents();
  EXPECT_TRUE(W.Editor().Modified()) << "typing into a loaded field";
  // Loading has ended design mode, so this press turns it on again.
  W.Press(5);
  W.SelectionsShown = 0;
  W.Choices = {"three"};
  QTest::mouseDClick(qobject_cast<QComboBox*>(W.Field(2).Widget())->lineEdit(), Qt::LeftButton, {},
                     QPoint(5, 5));
  EXPECT_EQ(W.SelectionsShown, 1) << "a loaded combo box is set up in design mode";
  ClickInto(W.Field(3).Widget());
  int32_t StartNo = -1, StartOffs = 0, EndNo = -1, EndOffs = 0;
  W.Editor().GetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs, true);
  EXPECT_EQ(StartNo, W.Editor().EditData().FindControlItemNo(W.Fields()[3]))
      << "a click on a loaded field selects it in design mode";
}

// --- OLE objects ---------------------------------------------------------------------------

std::string LittleEndian32(size_t N) {
  // The lowest byte first, each cast keeping the low eight bits: 300 becomes 2C 01 00 00 in
  // hexadecimal.
  return std::string{char(N), char(N >> 8), char(N >> 16), char(N >> 24)};
}

TEST(FormFields, AnOleObjectLoadsShowsItsPlaceholderAndSavesItsBytesBack) {
  TWindowHome Home;
  TFieldWindow W;
  // The container's stream, as the program that made it wrote it, with the object's data.
  TMemoryStream Stream;
  TWriter Writer(Stream);
  Writer.WriteSignature();
  Writer.WriteStr("TOleContainer");
  Writer.WriteStr("OLECtrl0a539000");
  Writer.WriteStr("AllowInPlace");
  Writer.WriteBoolean(false);
  Writer.WriteStr("Width");
  Writer.WriteInteger(120);
  Writer.WriteStr("Height");
  Writer.WriteInteger(80);
  Writer.WriteStr("Data");
  // The length is stated because the data holds zero bytes, at which a plain C string would end.
  // The 22 bytes include the literal's own closing zero.
  Writer.WriteBinary(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00\x00 object \r\n\xFF", 22));
  // Two ends: the first closes the list of properties, the second the empty list of child
  // components.
  Writer.WriteListEnd();
  Writer.WriteListEnd();
  const std::string Object = Stream.Bytes();
  // Two paragraphs with the container's record between them, its stream as a binary block.
  const std::string File = Home.Home.File("ole.mvd");
  {
    // Opened as binary so that line ends and data bytes are written unchanged. The inner block
    // closes the file before Reopen reads it.
    std::ofstream Out(File, std::ios::binary);
    // The four bytes in front of the object give its length, so the reader knows where the binary
    // block stops and the next record starts.
    Out << "-8 1 3\r\n0 1 0 0 0 0\r\nbefore\r\n-5 3 0 1 2 0 0\r\n0a539000\r\nTOleContainer\r\n"
        << LittleEndian32(Object.size()) << Object << "0 1 0 0 0 0\r\nafter\r\n";
  }
  W.Reopen(File);
  ASSERT_EQ(W.Fields().size(), 1u);
  TFormControl& Ole = W.Field(0);
  EXPECT_EQ(Ole.ClassName(), "TOleContainer");
  EXPECT_EQ(Ole.Name(), "OLECtrl0a539000");

  // Shown: a framed box of its size.
  W.Editor().Format();
  QApplication::processEvents();
  QWidget* Box = Ole.Widget();
  ASSERT_NE(Box, nullptr);
  ASSERT_TRUE(Box->isVisible());
  EXPECT_EQ(Box->size(), QSize(120, 80));
  // The pixels are taken from a picture of the whole viewport, and the box's geometry is used as
  // coordinates in it. Gray runs from 0 for black to 255 for white, so the frame has to be dark at
  // the middle of the left and top edges and the inside light.
  const QImage Shown = W.Viewport().grab().toImage();
  const QRect R = Box->geometry();
  EXPECT_LT(qGray(Shown.pixel(R.left(), R.center().y())), 128) << "the frame";
  EXPECT_LT(qGray(Shown.pixel(R.center().x(), R.top())), 128) << "the frame";
  EXPECT_GT(qGray(Shown.pixel(R.center())), 200) << "the box";

  // Saved: the stream goes back as it came.
  W.Editor().SetModified(true);
  const std::string Again = Home.Home.File("again.mvd");
  W.SaveAs(Again);
  EXPECT_NE(ReadFileBytes(Again).find(Object), std::string::npos);
  W.Reopen(Again);
  ASSERT_EQ(W.Fields().size(), 1u);
  // Fetched afresh and not through Ole, since Reopen has replaced the document that control
  // belonged to.
  EXPECT_EQ(W.Field(0).SaveToBytes(), Object);

  // Copied and pasted, the object comes twice, under two names, with the same data.
  W.Editor().SelectAll();
  TMVMemoryStream Fragment;
  ASSERT_TRUE(W.Editor().SaveMVFToStream(Fragment, true));
  W.Editor().Deselect();
  Fragment.SetPosition(0);
  ASSERT_TRUE(W.Editor().InsertMVFFromStream(Fragment));
  QApplication::processEvents();
  ASSERT_EQ(W.Fields().size(), 2u);
  EXPECT_EQ(W.Names().size(), 2u);
  // Just the 22 data bytes are looked for: the copy has a name of its own, so its whole stream
  // cannot equal the original's.
  const std::string Data = Object.substr(Object.find("\xD0\xCF"), 22);
  for (size_t I = 0; I < 2; ++I)
    EXPECT_NE(W.Field(I).SaveToBytes().find(Data), std::string::npos) << I;
}

}  // namespace
}  // namespace mvx::test
