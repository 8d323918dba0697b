// Each action carries out its command on the editor's document: a table of the document before
// (with the selection), the actions triggered, and the document after.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "engine/tables/TableInplaceEdit.h"
#include "platform/printing/Printer.h"
#include "tests/app/actions/ActionsFixture.h"
#include "tests/support/CellEditorWindow.h"
#include "tests/support/TestSupport.h"

namespace mvx::test {
namespace {

using R = mvx::app::TmvActionsResource;

// GoogleTest builds a new fixture object for each test, so the document, the actions and the
// recorded boxes of one test do not reach the next.
class ActionsCommandsTest : public testing::Test, public ActionsFixture {};

// Runs the steps of each case on a freshly loaded document and compares the whole description of
// the result, so a change outside the selection shows as well. In a description "|" parts
// paragraphs, "/" parts items, and the mark before an item tells its style: "one /[B]two/ three"
// is one paragraph of three items with a bold one in the middle.
TEST_F(ActionsCommandsTest, EachActionChangesTheDocument) {
  struct TCase {
    const char* Name;
    // Offsets count from 1 within the item: 5 with length 3 is "two" in "one two three", and 4
    // with length 4 is " two" with its leading blank, so that deleting it leaves "one three".
    // Length 0 only places the caret.
    int32_t ItemNo, Offs, Length;  // the selection in "one two three" / "four five"
    // The steps are pointers to members, so the table names actions without an object; the loop
    // applies them to Actions.
    std::vector<QAction* R::*> Steps;
    const char* After;
  };
  const TCase Cases[] = {
      {"bold", 0, 5, 3, {&R::mvActionBold1}, "one /[B]two/ three|four five"},
      {"italic", 0, 5, 3, {&R::mvActionItalic1}, "one /[I]two/ three|four five"},
      {"underline", 0, 5, 3, {&R::mvActionUnderline1}, "one /[U]two/ three|four five"},
      {"bold and italic", 0, 5, 3, {&R::mvActionBold1, &R::mvActionItalic1}, "one /[BI]two/ three|four five"},
      {"bold twice", 0, 5, 3, {&R::mvActionBold1, &R::mvActionBold1}, "one two three|four five"},
      {"grow", 0, 1, 3, {&R::mvActionFontGrow1}, "[s10]one/ two three|four five"},
      {"shrink twice", 0, 1, 3, {&R::mvActionFontShrink1, &R::mvActionFontShrink1}, "[s7]one/ two three|four five"},
      {"centre at the caret", 1, 2, 0, {&R::mvActionAlignCenter1}, "one two three|<C>four five"},
      {"right", 0, 1, 0, {&R::mvActionAlignRight1}, "<R>one two three|four five"},
      {"justify, then left", 0, 1, 0, {&R::mvActionJustify1, &R::mvActionAlignLeft1}, "one two three|four five"},
      {"delete", 0, 4, 4, {&R::mvActionDelete1}, "one three|four five"},
      {"delete, undo", 0, 4, 4, {&R::mvActionDelete1, &R::mvActionUndo1}, "one two three|four five"},
      {"delete, undo, redo", 0, 4, 4, {&R::mvActionDelete1, &R::mvActionUndo1, &R::mvActionRedo1},
       "one three|four five"},
      {"bold, undo", 0, 5, 3, {&R::mvActionBold1, &R::mvActionUndo1}, "one two three|four five"},
      {"cut", 0, 4, 4, {&R::mvActionCut1}, "one three|four five"},
      {"cut, paste", 0, 4, 4, {&R::mvActionCut1, &R::mvActionPaste1}, "one two three|four five"},
      {"select all, delete", 0, 1, 0, {&R::mvActionSelectAll1, &R::mvActionDelete1}, ""},
      {"bullets", 1, 1, 0, {&R::mvActionBullets1}, "one two three|<bullet>/four five"},
      {"numbering", 0, 3, 0, {&R::mvActionNumbering1}, "<1.>/one two three|four five"},
      {"numbering both", 0, 1, 0, {&R::mvActionSelectAll1, &R::mvActionNumbering1}, "<1.>/one two three|<2.>/four five"},
      {"bullets twice", 1, 1, 0, {&R::mvActionBullets1, &R::mvActionBullets1}, "one two three|four five"},
      {"numbering over bullets", 1, 1, 0, {&R::mvActionBullets1, &R::mvActionNumbering1},
       "one two three|<1.>/four five"},
      {"horizontal line", 1, 1, 0, {&R::mvActionInsertHLine1}, "one two three|<line>|four five"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Load({"one two three", "four five"});
    Select(Case.ItemNo, Case.Offs, Case.Length);
    for (QAction* R::*Step : Case.Steps) {
      // Undo, redo and paste depend on what the step before them did, so the states are refreshed
      // before each step and not just once per case.
      Actions.UpdateStates();
      Trigger(Actions.*Step);
    }
    EXPECT_EQ(Describe(F.Editor), Case.After);
  }
}

TEST_F(ActionsCommandsTest, EditingActionsMarkTheDocumentModified) {
  // A new document is loaded for each action, so the modified state found below comes from that
  // action and not from an earlier one.
  for (QAction* R::*Step : {&R::mvActionBold1, &R::mvActionAlignCenter1, &R::mvActionInsertHLine1,
                            &R::mvActionBullets1, &R::mvActionDelete1}) {
    Load({"one two three"});
    Select(0, 1, 3);
    Actions.UpdateStates();
    Trigger(Actions.*Step);
    // The loop has no case names, so the action's object name tells which one failed.
    EXPECT_TRUE(F.Editor.Modified()) << (Actions.*Step)->objectName().toStdString();
    // The test does not call UpdateStates after the trigger: the save action has to be enabled by
    // the time Trigger returns.
    EXPECT_TRUE(Actions.mvActionSave1->isEnabled());
  }
}

TEST_F(ActionsCommandsTest, TheFontWithoutItsDialogTakesOnlyNamesAndSizesItCanUse) {
  Load({"one two"});
  // The family comes from the fonts installed here, so the test does not rely on a certain one. An
  // empty name would turn the last case into the refused "an empty name", hence the assertion.
  const std::string Family = QFontDatabase::families().value(0).toStdString();
  ASSERT_FALSE(Family.empty());
  struct TCase {
    const char* Name;
    // The calls are wrapped in functions because they must run later, after the loop has loaded
    // and selected the text for their case.
    std::function<bool()> Apply;
    bool Applied;
  };
  const TCase Cases[] = {
      {"no such font", [&] { return Actions.ApplyFontName("No Such Font 123"); }, false},
      {"an empty name", [&] { return Actions.ApplyFontName(""); }, false},
      {"size 0", [&] { return Actions.ApplyFontSize(0); }, false},
      {"size -3", [&] { return Actions.ApplyFontSize(-3); }, false},
      {"size 1639", [&] { return Actions.ApplyFontSize(1639); }, false},
      {"size 14", [&] { return Actions.ApplyFontSize(14); }, true},
      {"an installed family", [&] { return Actions.ApplyFontName(Family); }, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Load({"one two"});
    Select(0, 1, 3);
    // A refused value has to leave no trace: the saved bytes stay equal to this copy and the
    // document stays unmodified. An accepted one is checked here by its return value and by the
    // missing beep.
    const std::string Before = F.NativeBytes();
    // Beeps keeps counting through the cases, so the difference from this value is what belongs to
    // the case: one beep for a refusal, none for success.
    const int32_t Beeps = F.Beeps;
    EXPECT_EQ(Case.Apply(), Case.Applied);
    EXPECT_EQ(F.Beeps - Beeps, Case.Applied ? 0 : 1);
    if (!Case.Applied) {
      EXPECT_EQ(F.NativeBytes(), Before);
      EXPECT_FALSE(F.Editor.Modified());
    }
  }
  // Sets both on the same selection to see that the size, applied second, keeps the family applied
  // first.
  Load({"one two"});
  Select(0, 1, 3);
  Actions.ApplyFontName(Family);
  Actions.ApplyFontSize(14);
  // Styling "one" splits it from the rest of the text, so item 0 carries the new style.
  const TFontInfo& Font = *F.Sheet.TextStyles().Items(F.Editor.EditData().GetItemStyleNo(0));
  EXPECT_EQ(Font.FontName(), Family);
  EXPECT_EQ(Font.Size(), 14);
  // "[s14]" is five characters long, so only the style mark is compared and not the text after it.
  EXPECT_EQ(Describe(F.Editor).substr(0, 5), "[s14]");
}

TEST_F(ActionsCommandsTest, InsertsGoInAtTheCaret) {
  // The picture and text files are written here under a temporary folder; "none.png" and
  // "none.rtf" are left unwritten for the missing-file cases.
  TempDir Dir;
  QImage Picture(20, 10, QImage::Format_RGB32);
  Picture.fill(Qt::blue);
  for (const char* Format : {"png", "jpg", "bmp"})
    Picture.save(QString::fromStdString(Dir.File(std::string("pic.") + Format)), Format);
  // A PNG under another extension is known by its content.
  Picture.save(QString::fromStdString(Dir.File("png.jpg")), "PNG");
  WriteFileBytes(Dir.File("text.txt"), "plain words");
  WriteFileBytes(Dir.File("doc.rtf"), "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 rich {\\b bold} text\\par}");
  WriteFileBytes(Dir.File("bad.png"), "not a picture");
  struct TCase {
    const char* Name;
    std::function<bool()> Insert;
    bool Done;
    const char* After;
  };
  // Text from a plain file joins the item at the caret, a picture becomes an item within the
  // paragraph, and a table takes a paragraph of its own, which splits "one two" in two. The
  // table's mark gives rows before columns: InsertTable(3, 4) reads "<table 3x4>".
  const TCase Cases[] = {
      {"PNG picture", [&] { return Actions.InsertPictureFile(Dir.File("pic.png")); }, true, "one/<picture>/ two"},
      {"JPEG picture", [&] { return Actions.InsertPictureFile(Dir.File("pic.jpg")); }, true, "one/<picture>/ two"},
      {"bitmap", [&] { return Actions.InsertPictureFile(Dir.File("pic.bmp")); }, true, "one/<picture>/ two"},
      {"PNG named .jpg", [&] { return Actions.InsertPictureFile(Dir.File("png.jpg")); }, true, "one/<picture>/ two"},
      {"missing picture", [&] { return Actions.InsertPictureFile(Dir.File("none.png")); }, false, "one two"},
      {"bad picture", [&] { return Actions.InsertPictureFile(Dir.File("bad.png")); }, false, "one two"},
      {"no picture class", [&] { return Actions.InsertPictureFile(Dir.File("text.txt")); }, false, "one two"},
      {"table", [&] { return Actions.InsertTable(3, 4); }, true, "one|<table 3x4>| two"},
      {"no rows", [&] { return Actions.InsertTable(0, 4); }, false, "one two"},
      {"text file", [&] { return Actions.InsertFile(Dir.File("text.txt")); }, true, "oneplain words two"},
      {"RTF file", [&] { return Actions.InsertFile(Dir.File("doc.rtf")); }, true, "one/[s12]rich /[Bs12]bold/[s12] text/ two"},
      {"missing file", [&] { return Actions.InsertFile(Dir.File("none.rtf")); }, false, "one two"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Load({"one two"});
    // Offset 4 is just behind the three letters of "one", so the blank stays with "two" after the
    // insert.
    Select(0, 4, 0);
    // Emptied for each case, so the count below is that of one insert. The table without rows
    // fails as well, but has no file to report and so expects no box.
    Boxes.clear();
    EXPECT_EQ(Case.Insert(), Case.Done);
    EXPECT_EQ(Describe(F.Editor), Case.After);
    // A file that cannot be used is reported, with its name.
    EXPECT_EQ(Boxes.size(), Case.Done || std::string(Case.Name) == "no rows" ? 0u : 1u);
  }
}

// The shortcut keys reach the actions of the window the editor sits in.
TEST_F(ActionsCommandsTest, ShortcutKeysRunTheirActions) {
  // Sends real key presses instead of triggering the actions, so the shortcuts set on them are
  // tested too.
  struct TCase {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const char* After;
  };
  const TCase Cases[] = {
      {Qt::Key_B, Qt::ControlModifier, "one /[B]two/ three"},
      {Qt::Key_I, Qt::ControlModifier, "one /[I]two/ three"},
      {Qt::Key_U, Qt::ControlModifier, "one /[U]two/ three"},
      {Qt::Key_E, Qt::ControlModifier, "<C>one two three"},
      {Qt::Key_R, Qt::ControlModifier, "<R>one two three"},
      {Qt::Key_J, Qt::ControlModifier, "<J>one two three"},
      {Qt::Key_BracketRight, Qt::ControlModifier, "one /[s10]two/ three"},
      {Qt::Key_BracketLeft, Qt::ControlModifier, "one /[s8]two/ three"},
  };
  // Qt matches a shortcut only for an action that belongs to a widget, so the actions are added to
  // the editor's widget. Once is enough for all the cases.
  F.Widget().addActions(QList<QAction*>(Actions.Actions().begin(), Actions.Actions().end()));
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.After);
    Load({"one two three"});
    Select(0, 5, 3);
    // A disabled action does not answer its shortcut, so the states must fit the new selection
    // before the key is pressed.
    Actions.UpdateStates();
    QTest::keyClick(&F.Viewport(), Case.Key, Case.Modifiers);
    // Lets events still queued by the key press run before the document is compared.
    QApplication::processEvents();
    EXPECT_EQ(Describe(F.Editor), Case.After);
  }
}

}  // namespace
}  // namespace mvx::test
