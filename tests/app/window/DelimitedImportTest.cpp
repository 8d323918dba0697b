// The delimited import as the user runs it: the wizard driven through its controls, and the
// main window's command from its menu item and its Insert button.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/ui/DelimitedImport.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "platform/CodePage.h"
#include "platform/Stream.h"

namespace {

using mvx::app::TfrmImport;
using mvx::test::TWindow;

// Only the first cell tells the rows apart, so a test can say which line of the file ended in
// which row of the table: Lines(30) runs from "r0,x,y" to "r29,x,y", three columns wide.
std::string Lines(int Count) {
  std::string Text;
  for (int I = 0; I < Count; ++I)
    Text += "r" + std::to_string(I) + ",x,y\n";
  return Text;
}

// The document as the native format stores it.
std::string NativeBytes(TWindow& W) {
  // Tests compare two of these byte strings to show that a refused import left the document alone
  // or that Undo put it back. A failed save is reported here but does not end the calling test.
  TMemoryStream Stream;
  EXPECT_TRUE(W.Editor().SaveMVFToStream(Stream, false));
  return Stream.Bytes();
}

// The tables of the document, in order.
std::vector<TMVTableItemInfo*> Tables(TWindow& W) {
  // The pointers are borrowed from the document, so a list must be taken anew after an import or
  // an Undo. Only the document's own items are searched, not those inside table cells.
  std::vector<TMVTableItemInfo*> Found;
  TCustomMVData& Data = W.Editor().EditData();
  for (int32_t I = 0; I < Data.GetItemCount(); ++I)
    if (auto* Table = dynamic_cast<TMVTableItemInfo*>(Data.GetItem(I)))
      Found.push_back(Table);
  return Found;
}

// A tab is an item of its own style instead of text, so it is put back by hand; the "::" case of
// DelimiterChoices, whose first cell holds a tab, relies on this. Row and Col must lie inside the
// table, as the cell is used without a check.
std::string CellText(const TMVTableItemInfo& Table, int32_t Row, int32_t Col) {
  const TMVTableCellData& Cell = *Table.GetCell(Row, Col);
  std::string Text;
  for (int32_t I = 0; I < Cell.GetItemCount(); ++I)
    Text += Cell.GetItemStyleNo(I) == mvsTab ? std::string("\t")
                                             : mvx::WideToUtf8(Cell.GetItemTextW(I));
  return Text;
}

// A window whose wizard runs Script (the wizard shown) in place of its modal loop.
class DelimitedImport : public ::testing::Test {
protected:
  void SetUp() override {
    // The script runs inside the command that opened the wizard, so the import is done, or given
    // up, when the click or trigger returns. Script is read at the time of the run, which lets a
    // test put in another one between two runs. The result handed back is whatever the script's
    // clicks left in the wizard.
    W->RunImportWindow = [this](TfrmImport& Wizard) {
      ++Runs;
      Wizard.show();
      QApplication::processEvents();
      if (Script)
        Script(Wizard);
      Wizard.hide();
      return Wizard.result();
    };
  }
  std::string Write(const std::string& Name, const std::string& Bytes) {
    const std::string File = Dir.File(Name);
    mvx::test::WriteFileBytes(File, Bytes);
    return File;
  }
  // Chooses Choice (and types Other), then picks File through "Select File".
  void Load(TfrmImport& Wizard, const std::string& File, int Choice = mvx::app::dcBestGuess,
            const char* Other = "") {
    // The choice comes first because dcOther is what enables Edit1 for typing, and because the
    // file is split with the delimiter in force when it is picked.
    Wizard.DelimiterType->setCurrentIndex(Choice);
    if (*Other) {
      Wizard.Edit1->setFocus();
      QTest::keyClicks(Wizard.Edit1, Other);
    }
    // The fixture answers the file window with this name during the click, so it must be set
    // beforehand; an empty name stands for a cancelled choice.
    W.AnswerFileName = File;
    QTest::mouseClick(Wizard.BtnLoad, Qt::LeftButton);
    QApplication::processEvents();
  }
  void ClickImport(TfrmImport& Wizard) {
    // A click on a disabled button is ignored, which would look like an import without a result.
    // The assertion leaves this method only; the script that called it goes on.
    ASSERT_TRUE(Wizard.BtnImport->isEnabled());
    QTest::mouseClick(Wizard.BtnImport, Qt::LeftButton);
  }
  // The command from the menu.
  bool RunFromMenu() {
    auto* Item = W.Find<QAction>("DelimitedTableImport1");
    EXPECT_NE(Item, nullptr);
    Item->trigger();
    QApplication::processEvents();
    // Runs adds up over the whole test, so a test that needs proof of a second run has to set it
    // back to 0 first.
    return Runs > 0;
  }

  // Members are made in this order and destroyed in reverse, so Home is there before the window
  // starts and until it is gone.
  mvx::test::TWindowHome Home;
  TWindow W;
  mvx::test::TempDir Dir;
  std::function<void(TfrmImport&)> Script;
  int Runs = 0;
};

// Runs the command twice in one window. The first script checks the starting state, changes the
// delimiter and the header box and leaves with Button1; the second expects both changes to be
// gone, and neither run may insert a table.
TEST_F(DelimitedImport, WizardStartsOver) {
  Script = [](TfrmImport& Wizard) {
    EXPECT_EQ(Wizard.objectName(), "frmImport");
    EXPECT_EQ(Wizard.windowTitle(), "Delimited File Import Wizard");
    EXPECT_FALSE(Wizard.windowFlags() & Qt::WindowCloseButtonHint);
    QStringList Items;
    for (int I = 0; I < Wizard.DelimiterType->count(); ++I)
      Items << Wizard.DelimiterType->itemText(I);
    // The order is part of the check: the dc constants are used as indexes into this box, so a
    // moved entry would select another delimiter.
    EXPECT_EQ(Items,
              (QStringList{"Best Guess", "Comma - ,", "SemiColon - ;", "Tab - #9", "Other"}));
    EXPECT_EQ(Wizard.DelimiterType->currentIndex(), 0);
    EXPECT_FALSE(Wizard.Edit1->isEnabled());
    EXPECT_FALSE(Wizard.Label4->isEnabled());
    EXPECT_EQ(Wizard.Edit1->maxLength(), 2);
    EXPECT_FALSE(Wizard.SkipHeaderRow->isChecked());
    EXPECT_FALSE(Wizard.BtnImport->isEnabled());
    EXPECT_EQ(Wizard.Label1->text(), "Row Count: ");
    EXPECT_EQ(Wizard.Label2->text(), "Column Count:");
    EXPECT_EQ(Wizard.Label5->text(), "Up to 25 rows displayed to check your results");
    EXPECT_EQ(Wizard.GridColCount(), 5);
    EXPECT_EQ(Wizard.GridRowCount(), 5);
    // Changed here, and back to the start next time.
    Wizard.DelimiterType->setCurrentIndex(mvx::app::dcOther);
    EXPECT_TRUE(Wizard.Edit1->isEnabled());
    EXPECT_TRUE(Wizard.Label4->isEnabled());
    Wizard.SkipHeaderRow->setChecked(true);
    QTest::mouseClick(Wizard.Button1, Qt::LeftButton);
  };
  EXPECT_TRUE(RunFromMenu());
  EXPECT_TRUE(Tables(W).empty());
  Runs = 0;
  Script = [](TfrmImport& Wizard) {
    EXPECT_EQ(Wizard.DelimiterType->currentIndex(), 0);
    EXPECT_FALSE(Wizard.SkipHeaderRow->isChecked());
    QTest::mouseClick(Wizard.Button1, Qt::LeftButton);
  };
  EXPECT_TRUE(RunFromMenu());
  EXPECT_TRUE(Tables(W).empty());
}

// Loads one file per case, compares the preview's first row, then imports and compares the table.
// The document is not emptied between the cases, so it gains a table with each and the last one
// found is taken as the newest.
TEST_F(DelimitedImport, DelimiterChoices) {
  // Each line holds one comma, one semicolon, one tab and one "::", so the cases that name a
  // delimiter get two columns, and the first cell shows where the line was cut: "a" for the comma,
  // "a,b" for the semicolon.
  const std::string Mixed = Write("mixed.txt", "a,b;c\td::e\n1,2;3\t4::5\n");
  // Two commas against one semicolon in a line, so the guess must fall on the comma and leave
  // "c;d" whole; the next file has it the other way round.
  const std::string Commas = Write("commas.csv", "a,b,c;d\ne,f,g;h\n");
  const std::string Semis = Write("semis.csv", "a;b;c,d\ne;f;g,h\n");
  // One tab and one comma in a line: the counts are level, and the tab has to win, giving "a" and
  // "b,c".
  const std::string Tabs = Write("tabs.tab", "a\tb,c\nd\te,f\n");
  const struct {
    const char* What;
    std::string File;
    int Choice;
    const char* Other;
    QStringList FirstRow;
  } Cases[] = {
      {"best guess: comma", Commas, mvx::app::dcBestGuess, "", {"a", "b", "c;d"}},
      {"best guess: semicolon", Semis, mvx::app::dcBestGuess, "", {"a", "b", "c,d"}},
      {"best guess: a tie keeps tab", Tabs, mvx::app::dcBestGuess, "", {"a", "b,c"}},
      {"comma", Mixed, mvx::app::dcComma, "", {"a", "b;c\td::e"}},
      {"semicolon", Mixed, mvx::app::dcSemiColon, "", {"a,b", "c\td::e"}},
      {"tab", Mixed, mvx::app::dcTab, "", {"a,b;c", "d::e"}},
      {"other of two characters", Mixed, mvx::app::dcOther, "::", {"a,b;c\td", "e"}},
      {"other of one character", Mixed, mvx::app::dcOther, ";", {"a,b", "c\td::e"}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    Runs = 0;
    Script = [&](TfrmImport& Wizard) {
      Load(Wizard, Case.File, Case.Choice, Case.Other);
      QStringList Row;
      // Reading as many cells as the grid has columns lets one comparison catch a wrong split and
      // a wrong number of columns.
      for (int Col = 0; Col < Wizard.GridColCount(); ++Col)
        Row << Wizard.GridCell(0, Col);
      EXPECT_EQ(Row, Case.FirstRow);
      EXPECT_EQ(Wizard.Label2->text(), "Column Count: " + QString::number(Case.FirstRow.size()));
      EXPECT_EQ(Wizard.Label1->text(), "Row Count: 2");
      EXPECT_EQ(Wizard.GridRowCount(), 2);
      ClickImport(Wizard);
    };
    ASSERT_TRUE(RunFromMenu());
    const auto Found = Tables(W);
    ASSERT_FALSE(Found.empty());
    EXPECT_EQ(Found.back()->GetRowCount(), 2);
    EXPECT_EQ(Found.back()->GetColCount(), Case.FirstRow.size());
    EXPECT_EQ(CellText(*Found.back(), 0, 0), Case.FirstRow[0].toStdString());
  }
  EXPECT_TRUE(W.Boxes.empty());
}

// Thirty rows pass the preview's limit of 25, so the last row shown is r24 while the count still
// says 30. Without the header, 29 rows are imported: r1 moves to row 0 and r29 to row 28.
TEST_F(DelimitedImport, PreviewShowsTwentyFiveRowsAndSkipsTheHeader) {
  const std::string File = Write("thirty.csv", Lines(30));
  Script = [&](TfrmImport& Wizard) {
    Load(Wizard, File);
    EXPECT_EQ(Wizard.Label1->text(), "Row Count: 30");
    EXPECT_EQ(Wizard.Label2->text(), "Column Count: 3");
    EXPECT_EQ(Wizard.GridRowCount(), 25);
    EXPECT_EQ(Wizard.GridCell(0, 0), "r0");
    EXPECT_EQ(Wizard.GridCell(24, 0), "r24");
    Wizard.SkipHeaderRow->click();
    ClickImport(Wizard);
  };
  ASSERT_TRUE(RunFromMenu());
  const auto Found = Tables(W);
  ASSERT_EQ(Found.size(), 1u);
  EXPECT_EQ(Found[0]->GetRowCount(), 29);
  EXPECT_EQ(CellText(*Found[0], 0, 0), "r1");
  EXPECT_EQ(CellText(*Found[0], 28, 0), "r29");
}

TEST_F(DelimitedImport, NoDelimiterSpecified) {
  const std::string File = Write("a.csv", "a,b\n");
  Script = [&](TfrmImport& Wizard) {
    // "Other" is chosen with nothing typed, so the wizard complains, puts the focus in the box to
    // be filled and leaves the row count blank.
    Load(Wizard, File, mvx::app::dcOther);
    ASSERT_EQ(W.Boxes.size(), 1u);
    EXPECT_EQ(W.Boxes[0].Text, "No delimiter specified!");
    EXPECT_FALSE(Wizard.BtnImport->isEnabled());
    EXPECT_EQ(Wizard.focusWidget(), Wizard.Edit1);
    EXPECT_EQ(Wizard.Label1->text(), "Row Count: ");
    // Typed now, the delimiter takes effect with the next "Select File".
    QTest::keyClicks(Wizard.Edit1, ",");
    QTest::mouseClick(Wizard.BtnLoad, Qt::LeftButton);
    EXPECT_EQ(Wizard.Label2->text(), "Column Count: 2");
    // Emptied again after loading: nothing to import until there is a delimiter.
    Wizard.Edit1->selectAll();
    QTest::keyClick(Wizard.Edit1, Qt::Key_Delete);
    EXPECT_FALSE(Wizard.BtnImport->isEnabled());
    EXPECT_EQ(W.Boxes.size(), 1u);
    // With a file loaded, typing splits it anew at once: "a,b" holds no semicolon and becomes a
    // single column, which can still be imported.
    QTest::keyClicks(Wizard.Edit1, ";");
    EXPECT_EQ(Wizard.Label2->text(), "Column Count: 1");
    EXPECT_TRUE(Wizard.BtnImport->isEnabled());
    QTest::mouseClick(Wizard.Button1, Qt::LeftButton);
  };
  EXPECT_TRUE(RunFromMenu());
}

// The file window opens twice here, once answered with a name and once cancelled. Cancelling must
// also drop the file loaded the first time, so that a later change of delimiter cannot enable the
// import again.
TEST_F(DelimitedImport, CancelledFileChoiceLeavesImportDisabled) {
  const std::string File = Write("a.csv", "a,b\n");
  QStringList Types;
  bool NewWindowHidden = false;
  Script = [&](TfrmImport& Wizard) {
    // While the wizard asks, the Open window lists the delimited types and offers no new window.
    const auto Run = Wizard.RunFileWindow;
    // Wraps the fixture's own answer. Run is a copy of the earlier function, because calling
    // Wizard.RunFileWindow from in here would call this wrapper again without end.
    Wizard.RunFileWindow = [&, Run](QFileDialog& Window) {
      auto& Open = dynamic_cast<mvx::app::TOpenFrm&>(Window);
      for (int I = 0; I < Open.ComboBox1->count(); ++I)
        Types << Open.ComboBox1->itemText(I);
      NewWindowHidden = Open.newwin->isHidden();
      return Run(Window);
    };
    Load(Wizard, File);
    EXPECT_TRUE(Wizard.BtnImport->isEnabled());
    W.AnswerFileName.clear();
    QTest::mouseClick(Wizard.BtnLoad, Qt::LeftButton);
    EXPECT_FALSE(Wizard.BtnImport->isEnabled());
    // The file loaded before is gone with it.
    Wizard.DelimiterType->setCurrentIndex(mvx::app::dcComma);
    EXPECT_FALSE(Wizard.BtnImport->isEnabled());
    EXPECT_EQ(Wizard.GridColCount(), 5);
    QTest::mouseClick(Wizard.Button1, Qt::LeftButton);
  };
  EXPECT_TRUE(RunFromMenu());
  // Two openings, with four types listed at each.
  ASSERT_EQ(Types.size(), 8);
  EXPECT_EQ(Types.mid(0, 4),
            (QStringList{"Supported Files (*.csv *.tab *.txt)", "CSV Files (*.csv)",
                         "TAB Files (*.tab)", "All Files (*.*)"}));
  EXPECT_TRUE(NewWindowHidden);
  // The Open window is given back as it was: its own types, no name, its file-to-open link.
  EXPECT_EQ(W->OpenFrm->Filter(), "");
  // The wizard borrows the main window's own Open window, so its four types must have made way for
  // the usual ten again.
  EXPECT_EQ(W->OpenFrm->ComboBox1->count(), 10);
  EXPECT_TRUE(W->OpenFrm->FileNameEdit->text().isEmpty());
  EXPECT_NE(W->OpenFrm->FileToOpen, nullptr);
  EXPECT_FALSE(W->OpenFrm->newwin->isHidden());
}

// The button on the Insert tab inserts the table at the caret; one Undo takes it away again.
TEST_F(DelimitedImport, InsertsAtTheCaretAsOneUndoableChange) {
  mvx::TScopedSystemCodePage Page(1252);
  W.Type("before");
  const std::string Before = NativeBytes(W);
  const int32_t UndoBefore = W.Editor().GetUndoType();
  // The quotes keep the comma of the second name inside one cell. The line ends are CR LF, so the
  // "Bern" compared below also shows that no CR stays in the last cell.
  const std::string File = Write("places.csv", "name,city\r\n\"Z\xC3\xBC"
                                               "rich, CH\",Bern\r\n");
  Script = [&](TfrmImport& Wizard) {
    Load(Wizard, File);
    ClickImport(Wizard);
  };
  W->PgControl->setCurrentIndex(1);
  QApplication::processEvents();
  auto* Button = W.Find<QToolButton>("BtnInsCsv");
  ASSERT_NE(Button, nullptr);
  EXPECT_EQ(Button->toolTip(), "Insert Delimited File Table");
  QTest::mouseClick(Button, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(Runs, 1);
  const auto Found = Tables(W);
  ASSERT_EQ(Found.size(), 1u);
  const TMVTableItemInfo& Table = *Found[0];
  EXPECT_EQ(Table.GetItemNo(), 1);  // after the typed text
  EXPECT_EQ(CellText(Table, 0, 0), "name");
  EXPECT_EQ(CellText(Table, 1, 0), "Z\xC3\xBCrich, CH");
  EXPECT_EQ(CellText(Table, 1, 1), "Bern");
  EXPECT_TRUE(W.Boxes.empty());
  W.Editor().Undo();
  QApplication::processEvents();
  EXPECT_TRUE(Tables(W).empty());
  EXPECT_EQ(NativeBytes(W), Before);
  // Equal bytes show that the content is back; the equal undo type shows that the import left no
  // step of another kind on the undo list.
  EXPECT_EQ(W.Editor().GetUndoType(), UndoBefore);
}

// Letters the single-byte style 0 lacks go into its Unicode twin; a UTF-8 mark never reaches a
// cell.
TEST_F(DelimitedImport, CellsKeepEveryCharacter) {
  mvx::TScopedSystemCodePage Page(1252);
  // The mark stands in a literal of its own because a hex escape takes in all hex digits that
  // follow, and the "c" of "city" is one.
  const std::string File = Write(
      "letters.csv", "\xEF\xBB\xBF"
                     "city,country\r\n\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0,RU\r\n");
  Script = [&](TfrmImport& Wizard) {
    Load(Wizard, File);
    EXPECT_EQ(Wizard.GridCell(0, 0), "city");
    EXPECT_EQ(Wizard.GridCell(1, 0),
              QString::fromUtf8("\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"));
    ClickImport(Wizard);
  };
  ASSERT_TRUE(RunFromMenu());
  const auto Found = Tables(W);
  ASSERT_EQ(Found.size(), 1u);
  EXPECT_EQ(CellText(*Found[0], 0, 0), "city");
  EXPECT_EQ(CellText(*Found[0], 1, 0), "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0");
  // Code page 1252 has no Cyrillic letters, so this cell needs a Unicode style, while "RU" fits
  // and stays in style 0.
  const int32_t StyleNo = Found[0]->GetCell(1, 0)->GetItemStyleNo(0);
  EXPECT_TRUE(W->MVStyle1.TextStyles().Items(StyleNo)->Unicode());
  EXPECT_EQ(Found[0]->GetCell(1, 1)->GetItemStyleNo(0), 0);
}

// A file that changes between the preview and "Import" (or cannot be read then) is reported
// with its name and the reason; the document and its undo list stay as they were.
TEST_F(DelimitedImport, FailureNamesTheFileAndChangesNothing) {
  // 400000 commas make 400001 cells in a row, so three rows come to 1200003, above the limit of
  // 1000000.
  const std::string Wide(400000, ',');
  const struct {
    const char* What;
    std::function<void(const std::string& File)> Change;
    std::string Reason;
  } Cases[] = {
      {"missing", [](const std::string& File) { std::filesystem::remove(File); },
       "No such file or directory"},
      {"a folder",
       [](const std::string& File) {
         // The file must go first, since a folder cannot be made under a name in use.
         std::filesystem::remove(File);
         std::filesystem::create_directory(File);
       },
       "directory"},
      {"NUL bytes",
       [](const std::string& File) {
         // The length is given because a plain C string would end at the NUL; the 15 bytes are 5
         // for the first line, 4 for the second and 6 for the third.
         mvx::test::WriteFileBytes(File, std::string("a,b\0\nc,d\ne,f,g\n", 15));
       },
       "NUL"},
      {"unterminated quote",
       [](const std::string& File) { mvx::test::WriteFileBytes(File, "a,b\n\"c,d\ne,f\n"); },
       "no closing quote"},
      {"too many cells",
       [&](const std::string& File) {
         mvx::test::WriteFileBytes(File, "a" + Wide + "\nb" + Wide + "\nc" + Wide + "\n");
       },
       "more than 1000000 cells"},
      {"shrank", [](const std::string& File) { mvx::test::WriteFileBytes(File, "a,b\n"); },
       "shorter"},
  };
  W.Type("text");
  const std::string Before = NativeBytes(W);
  const int32_t UndoBefore = W.Editor().GetUndoType();
  int Case = 0;
  for (const auto& Bad : Cases) {
    SCOPED_TRACE(Bad.What);
    // A new name for each case, since earlier cases leave a folder, a changed file or nothing at
    // all under theirs.
    const std::string File = Write("bad" + std::to_string(Case++) + ".csv", "a,b\nc,d\ne,f\n");
    W.Boxes.clear();
    Script = [&](TfrmImport& Wizard) {
      Load(Wizard, File);
      Bad.Change(File);
      ClickImport(Wizard);
    };
    EXPECT_TRUE(RunFromMenu());
    ASSERT_EQ(W.Boxes.size(), 1u);
    EXPECT_NE(W.Boxes[0].Text.find(File), std::string::npos) << W.Boxes[0].Text;
    EXPECT_NE(W.Boxes[0].Text.find(Bad.Reason), std::string::npos) << W.Boxes[0].Text;
    EXPECT_TRUE(Tables(W).empty());
    EXPECT_EQ(NativeBytes(W), Before);
    EXPECT_EQ(W.Editor().GetUndoType(), UndoBefore);
  }
}

// A file as wide as a table may be is counted whole and previewed in its first 256 columns.
TEST_F(DelimitedImport, WideFilesArePreviewedInPart) {
  // Each cell holds its own column number, so the last cell previewed must read 255 and the last
  // one imported 399.
  std::string Line;
  for (int Col = 0; Col < 400; ++Col)
    Line += (Col ? "," : "") + std::to_string(Col);
  const std::string File = Write("wide.csv", Line + "\n" + Line + "\n");
  Script = [&](TfrmImport& Wizard) {
    Load(Wizard, File);
    EXPECT_EQ(Wizard.Label2->text(), "Column Count: 400");
    EXPECT_EQ(Wizard.GridColCount(), 256);
    EXPECT_EQ(Wizard.GridCell(1, 255), "255");
    ClickImport(Wizard);
  };
  ASSERT_TRUE(RunFromMenu());
  const auto Found = Tables(W);
  ASSERT_EQ(Found.size(), 1u);
  EXPECT_EQ(Found[0]->GetColCount(), 400);
  EXPECT_EQ(CellText(*Found[0], 1, 399), "399");
}

// Bad files met by "Select File" are reported there, and "Import" stays disabled.
TEST_F(DelimitedImport, WizardReportsFilesItCannotRead) {
  const std::string Nul = Write("nul.csv", std::string("a\0b\n", 4));
  Script = [&](TfrmImport& Wizard) {
    Load(Wizard, Nul);
    // The message comes while the file is being picked, so it is checked inside the script, before
    // the wizard closes.
    ASSERT_EQ(W.Boxes.size(), 1u);
    EXPECT_NE(W.Boxes[0].Text.find(Nul), std::string::npos);
    EXPECT_NE(W.Boxes[0].Text.find("NUL"), std::string::npos);
    EXPECT_FALSE(Wizard.BtnImport->isEnabled());
    QTest::mouseClick(Wizard.Button1, Qt::LeftButton);
  };
  EXPECT_TRUE(RunFromMenu());
  EXPECT_TRUE(Tables(W).empty());
}

}  // namespace
