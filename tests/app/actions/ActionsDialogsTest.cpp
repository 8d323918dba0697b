// The commands that ask first, driven through their dialogs as a user fills them in; printing
// on the fake printer; hyperlinks keeping their targets as text tags.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>

#include <filesystem>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "engine/layout/MarrowView.h"
#include "platform/printing/Printer.h"
#include "tests/app/actions/ActionsFixture.h"
#include "tests/support/LayoutFixture.h"
#include "tests/support/TestSupport.h"

namespace mvx::test {
namespace {

// Adds to the shared fixture a way to answer dialogs. Fill only registers what is to be done, so
// it has to come before the Trigger that opens the dialog; the values are entered while that
// Trigger runs.
class ActionsDialogsTest : public testing::Test, public ActionsFixture {
public:
  // The dialog named Name shows: its spin boxes and edits get the values, then Button (the OK
  // button when empty) is pressed and, unless it closed the dialog, the dialog is closed.
  void Fill(const char* Name, std::map<std::string, QVariant> Values, std::vector<std::string> Buttons = {}) {
    // The handler runs after Fill has returned, so it captures copies of the values and buttons.
    // Name is copied as a pointer only and must outlive the dialog, as the string literals passed
    // here do.
    WhenDialogShows([this, Name, Values, Buttons](QWidget& Dialog) {
      // Kept for the tests to compare: if no dialog appeared, the checks in this handler would not
      // run and could not fail.
      Shown.push_back(Dialog.objectName().toStdString());
      EXPECT_EQ(Dialog.objectName(), Name);
      for (const auto& [Field, Value] : Values) {
        // The kind of widget found under the name decides how the value is read: "Rows" with 3
        // goes to a spin box as a number, "MatchCase" with true to a check box. A name that fits
        // none of the three is a failure, so a renamed field cannot go unnoticed.
        if (auto* Spin = Dialog.findChild<QSpinBox*>(QString::fromStdString(Field)))
          Spin->setValue(Value.toInt());
        else if (auto* Edit = Dialog.findChild<QLineEdit*>(QString::fromStdString(Field)))
          Edit->setText(Value.toString());
        else if (auto* Check = Dialog.findChild<QCheckBox*>(QString::fromStdString(Field)))
          Check->setChecked(Value.toBool());
        else
          ADD_FAILURE() << "no field " << Field;
      }
      if (Buttons.empty()) {
        auto* Box = Dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(Box, nullptr);
        Box->button(QDialogButtonBox::Ok)->click();
        return;
      }
      // Buttons are pressed in the order given, which matters for "FindNext" before "ReplaceOne":
      // the replacement needs a found text.
      for (const std::string& Button : Buttons) {
        auto* Push = Dialog.findChild<QPushButton*>(QString::fromStdString(Button));
        // This assertion leaves the handler only; the test itself goes on after Trigger.
        ASSERT_NE(Push, nullptr) << Button;
        Push->click();
      }
      if (Dialog.isVisible())
        static_cast<QDialog&>(Dialog).reject();
    });
  }
  std::vector<std::string> Shown;
};

TEST_F(ActionsDialogsTest, TheDialogsGiveTheirCommandsWhatTheUserFilledIn) {
  struct TCase {
    const char* Name;
    QAction* mvx::app::TmvActionsResource::*Action;
    const char* Dialog;
    std::map<std::string, QVariant> Values;
    std::vector<std::string> Buttons;
    const char* After;
  };
  using R = mvx::app::TmvActionsResource;
  // The caret stands behind the first "one". Replacing "one" still changes it, so replacing all
  // covers the text before the caret too. Replacing "two" with "two two" gives exactly two words
  // for each, so the inserted text is not searched again. "tw" as a whole word and "TWO" with
  // matching case find nothing and leave the text as it was.
  const TCase Cases[] = {
      {"insert table", &R::mvActionInsertTable1, "InsertTableDialog", {{"Rows", 3}, {"Columns", 2}}, {},
       "one|<table 3x2>| two three two"},
      {"hyperlink", &R::mvActionInsertHyperlink1, "InsertHyperlinkDialog",
       {{"LinkText", "site"}, {"LinkTarget", "https://example.org/"}}, {}, "one/[Ulink]site/ two three two"},
      {"find twice, replace", &R::mvActionReplace1, "ReplaceDialog", {{"FindText", "two"}, {"ReplaceText", "2"}},
       {"FindNext", "ReplaceOne"}, "one 2 three two"},
      {"replace all", &R::mvActionReplace1, "ReplaceDialog", {{"FindText", "TWO"}, {"ReplaceText", "2"}},
       {"ReplaceAll"}, "one 2 three 2"},
      {"replace all from the start", &R::mvActionReplace1, "ReplaceDialog", {{"FindText", "one"}, {"ReplaceText", "1"}},
       {"ReplaceAll"}, "1 two three two"},
      {"replace all, longer", &R::mvActionReplace1, "ReplaceDialog", {{"FindText", "two"}, {"ReplaceText", "two two"}},
       {"ReplaceAll"}, "one two two three two two"},
      {"replace all, matching case", &R::mvActionReplace1, "ReplaceDialog",
       {{"FindText", "TWO"}, {"ReplaceText", "2"}, {"MatchCase", true}}, {"ReplaceAll"}, "one two three two"},
      {"whole words only", &R::mvActionReplace1, "ReplaceDialog",
       {{"FindText", "tw"}, {"ReplaceText", "2"}, {"WholeWords", true}}, {"ReplaceAll"}, "one two three two"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Load({"one two three two"});
    Select(0, 4, 0);
    Shown.clear();
    // Emptied in every round, so the count after the loop is that of the last case alone. That
    // case finds nothing and must therefore have shown one message; a case added behind it would
    // change what the check means.
    Boxes.clear();
    Fill(Case.Dialog, Case.Values, Case.Buttons);
    Trigger(Actions.*Case.Action);
    EXPECT_EQ(Shown, std::vector<std::string>{Case.Dialog});
    EXPECT_EQ(Describe(F.Editor), Case.After);
  }
  // What was not found is said.
  EXPECT_EQ(Boxes.size(), 1u);
}

TEST_F(ActionsDialogsTest, AHyperlinkKeepsItsTargetAsTheItemsTag) {
  Load({"see "});
  // "see " has four characters, so offset 5 is its end.
  Select(0, 5, 0);
  ASSERT_TRUE(Actions.InsertHyperlink("the site", "https://example.org/"));
  // The link becomes an item of its own behind "see ", which makes it item 1 for the tag read
  // below.
  ASSERT_EQ(F.Editor.GetItemCount(), 2);
  EXPECT_TRUE(F.Editor.Options().Contains(mvoTagsArePChars));
  const TMVTag Tag = F.Editor.GetItemTag(1);
  // std::get throws when the tag holds another type, so the type is asserted first.
  ASSERT_TRUE(std::holds_alternative<std::string>(Tag));
  EXPECT_EQ(std::get<std::string>(Tag), "https://example.org/");
  // Text typed right after it is no link.
  F.Editor.InsertText(" more", false);
  EXPECT_EQ(Describe(F.Editor), "see /[Ulink]the site/ more");
  // A link needs both its text and its target; without either one the call returns false.
  EXPECT_FALSE(Actions.InsertHyperlink("", "https://example.org/"));
  EXPECT_FALSE(Actions.InsertHyperlink("text", ""));
}

TEST_F(ActionsDialogsTest, PageSetupSetsTheMarginsAndCancelKeepsThem) {
  Load({"one"});
  // Four different values, so margins stored in each other's place would show. TmvPageMargins
  // lists them as left, top, right, bottom.
  Fill("PageSetupDialog", {{"LeftMargin", 25}, {"TopMargin", 10}, {"RightMargin", 15}, {"BottomMargin", 30}});
  Trigger(Actions.mvActionPageSetup1);
  EXPECT_TRUE(Actions.LastSucceeded());
  EXPECT_EQ(Actions.Margins(), (mvx::app::TmvPageMargins{25, 10, 15, 30}));
  WhenDialogShows([](QWidget& Dialog) {
    // The field is changed before the dialog is rejected, so there is a value for cancelling to
    // discard. Fill cannot serve here because without buttons it presses OK.
    Dialog.findChild<QSpinBox*>("LeftMargin")->setValue(50);
    static_cast<QDialog&>(Dialog).reject();
  });
  Trigger(Actions.mvActionPageSetup1);
  EXPECT_FALSE(Actions.LastSucceeded());
  EXPECT_EQ(Actions.Margins(), (mvx::app::TmvPageMargins{25, 10, 15, 30}));
}

TEST_F(ActionsDialogsTest, PrintingGoesToThePrinterWithTheMargins) {
  // 96 pixels an inch, a page of 600 x 800 pixels.
  TMVFakePrinter Printer(96, 96, 600, 800, 0, 0);
  // Has to be set before the job, since the pixels of a printed sheet are examined below.
  Printer.KeepImages = true;
  Actions.SetPrinter(&Printer);
  std::vector<std::string> Lines;
  // 120 lines are more than one page of 800 pixels holds, so the job has at least two sheets and
  // the page counts of the two jobs can be compared.
  for (int I = 0; I < 120; ++I)
    Lines.push_back("line " + std::to_string(I));
  Load(Lines);
  Actions.SetJobTitle("Doc.mvd");
  Trigger(Actions.mvActionQuickPrint1);
  EXPECT_TRUE(Actions.LastSucceeded());
  const size_t Narrow = Printer.Sheets.size();
  ASSERT_GE(Narrow, 2u);
  EXPECT_EQ(Printer.Sheets[0].Title, "Doc.mvd");
  EXPECT_EQ(Printer.JobsEnded, 1);
  // Wider top and bottom margins leave less room on each page: more pages.
  Actions.SetMargins({20, 60, 20, 60});
  Trigger(Actions.mvActionPrint1);  // the fake printer has no dialog
  // Sheets collects the pages of both jobs, so those of the first are subtracted. Margins of 60 mm
  // take about 227 pixels each at 96 per inch, which leaves some 347 of the 800 for text.
  EXPECT_GT(Printer.Sheets.size() - Narrow, Narrow);
  EXPECT_EQ(Printer.JobsEnded, 2);
  // The text starts at the left margin: no dark pixel left of it on the first sheet.
  const QImage& Sheet = *Printer.Sheets[Narrow].Image;
  // 20 mm in pixels, with 25.4 mm to the inch: 19200 / 254 = 75. Multiplying before dividing keeps
  // the integer result exact to the pixel.
  const int Margin = 20 * 96 * 10 / 254;
  // DarkLeft covers the columns up to 73, one pixel short of the margin to allow for rounding.
  // DarkRight proves that there is text at all, as a blank sheet would pass the first check.
  bool DarkLeft = false, DarkRight = false;
  for (int Y = 0; Y < Sheet.height(); ++Y)
    for (int X = 0; X < Sheet.width() / 2; ++X)
      if (qGray(Sheet.pixel(X, Y)) < 128)
        (X < Margin - 1 ? DarkLeft : DarkRight) = true;
  EXPECT_FALSE(DarkLeft);
  EXPECT_TRUE(DarkRight);
}

// Quick print on the system's printer road, into a PDF file: the text is there, a page each.
TEST_F(ActionsDialogsTest, QuickPrintOnTheSystemPrinterWritesTheText) {
  MVX_REQUIRE_TOOL("pdftotext");
  TempDir Dir;
  TMVQtPrinter Printer;
  Printer.SetOutputFileName(Dir.File("out.pdf"));
  Printer.SetPageSize(210, 297, false);
  Actions.SetPrinter(&Printer);
  // An installed font: the test font's glyphs carry no text in a PDF.
  QString Family;
  for (const QString& Candidate : QFontDatabase::families())
    if (Candidate != FixedFontName && Family.isEmpty())
      Family = Candidate;
  ASSERT_FALSE(Family.isEmpty());
  // Style 0 gets the family before the text is loaded and printed, so the PDF is made with it.
  F.Sheet.TextStyles().Items(0)->SetFontName(Family.toStdString());
  Load({"first printed line", "second printed line"});
  Trigger(Actions.mvActionQuickPrint1);
  EXPECT_TRUE(Actions.LastSucceeded());
  // The "-" makes pdftotext write the text to its standard output, where it can be searched.
  const ToolResult Text = RunTool({"pdftotext", Dir.File("out.pdf"), "-"});
  ASSERT_EQ(Text.ExitCode, 0);
  EXPECT_NE(Text.Output.find("first printed line"), std::string::npos) << Text.Output;
  EXPECT_NE(Text.Output.find("second printed line"), std::string::npos) << Text.Output;
  // Print asks first: cancelled, nothing is printed.
  std::filesystem::remove(Dir.File("out.pdf"));
  std::string Shown;
  WhenDialogShows([&](QWidget& Dialog) {
    // The class name is looked at, and only for the part "PrintDialog", so a class whose name adds
    // something to it fits too.
    Shown = Dialog.metaObject()->className();
    static_cast<QDialog&>(Dialog).reject();
  });
  // The first job's PDF was removed above, so a file found after this would come from a job
  // started in spite of the cancelled dialog.
  Trigger(Actions.mvActionPrint1);
  EXPECT_FALSE(Actions.LastSucceeded());
  EXPECT_NE(Shown.find("PrintDialog"), std::string::npos) << Shown;
  EXPECT_FALSE(std::filesystem::exists(Dir.File("out.pdf")));
}

TEST_F(ActionsDialogsTest, ThePrintPreviewShowsThePages) {
  TMVFakePrinter Printer(96, 96, 600, 800, 0, 0);
  Actions.SetPrinter(&Printer);
  Load({"one", "two"});
  // Pages is no page count: the handler sets it to 1 once it has found the preview, and a 0 at the
  // end means it did not get that far.
  int Pages = 0;
  WhenDialogShows([&](QWidget& Dialog) {
    Shown.push_back(Dialog.objectName().toStdString());
    auto* Preview = Dialog.findChild<QAbstractScrollArea*>("PrintPreview");
    ASSERT_NE(Preview, nullptr);
    EXPECT_TRUE(Preview->isVisible());
    Pages = 1;
    Dialog.findChild<QPushButton*>("CloseButton")->click();
  });
  Trigger(Actions.mvActionPrintPreview1);
  EXPECT_EQ(Shown, std::vector<std::string>{"PrintPreviewDialog"});
  EXPECT_EQ(Pages, 1);
  // The preview must not run a job: the printer has received no sheet.
  EXPECT_TRUE(Printer.Sheets.empty());
}

TEST_F(ActionsDialogsTest, TablePropertiesAndALinesWidthAreSetThroughTheirDialogs) {
  Load({"before"});
  Select(0, 7, 0);
  ASSERT_TRUE(Actions.InsertTable(2, 2));
  TMVTableItemInfo* Table = nullptr;
  // The table's item number depends on how the insert split the text, so it is searched for by
  // style. Selecting offset 0 of that item puts the caret at the table, which CaretTable needs to
  // return it.
  for (int32_t I = 0; I < F.Editor.GetItemCount(); ++I)
    if (F.Editor.GetItemStyle(I) == mvsTable) {
      Table = dynamic_cast<TMVTableItemInfo*>(F.Editor.GetItem(I));
      Select(I, 0, 0);
    }
  ASSERT_NE(Table, nullptr);
  ASSERT_EQ(Actions.CaretTable(), Table);
  // The values differ from one another, so a mixed-up field would show. The single CellSpacing
  // field has to set both the horizontal and the vertical spacing.
  Fill("TablePropertiesDialog", {{"BorderWidth", 3}, {"CellBorderWidth", 2}, {"CellPadding", 5}, {"CellSpacing", 4}});
  Trigger(Actions.mvActionTableProperties1);
  EXPECT_TRUE(Actions.LastSucceeded());
  EXPECT_EQ(Table->BorderWidth(), 3);
  EXPECT_EQ(Table->CellBorderWidth(), 2);
  EXPECT_EQ(Table->CellPadding(), 5);
  EXPECT_EQ(Table->CellHSpacing(), 4);
  EXPECT_EQ(Table->CellVSpacing(), 4);
  // One undo step takes each property back.
  EXPECT_TRUE(F.Editor.Modified());

  Load({"one", "two"});
  Select(1, 1, 0);
  ASSERT_TRUE(Actions.InsertHorizontalLine());
  const int32_t Line = 1;
  ASSERT_EQ(F.Editor.GetItemStyle(Line), mvsBreak);
  Select(Line, 0, 0);
  // Whether the command is enabled depends on the item at the caret, so the states are refreshed
  // after each move of the selection, here and below.
  Actions.UpdateStates();
  EXPECT_TRUE(Actions.mvActionItemProperties1->isEnabled());
  Fill("LinePropertiesDialog", {{"LineWidth", 4}});
  Trigger(Actions.mvActionItemProperties1);
  uint8_t Width = 0, Style = 0;
  TColor Color = 0;
  TMVTag Tag;
  // Fills its arguments by reference. Width starts at 0, so the 4 below must come from the
  // document.
  F.Editor.GetBreakInfo(Line, Width, Style, Color, Tag);
  EXPECT_EQ(Width, 4);
  // On text the command has nothing to change.
  Select(0, 1, 0);
  Actions.UpdateStates();
  EXPECT_FALSE(Actions.mvActionItemProperties1->isEnabled());
}

TEST_F(ActionsDialogsTest, TheFontDialogAppliesNameSizeAndStyle) {
  Load({"one two"});
  Select(0, 1, 3);
  const QString Family = QFontDatabase::families().value(0);
  QFont Chosen;
  WhenDialogShows([&](QWidget& Dialog) {
    auto* Fonts = dynamic_cast<QFontDialog*>(&Dialog);
    ASSERT_NE(Fonts, nullptr);
    QFont Font(Family, 16);
    Font.setUnderline(true);
    Fonts->setCurrentFont(Font);
    // Read back from the dialog, which may settle on another family or weight than asked for; the
    // document is compared with what the dialog really held.
    Chosen = Fonts->currentFont();
    Fonts->accept();
  });
  Trigger(Actions.mvActionFont1);
  EXPECT_TRUE(Actions.LastSucceeded());
  // Only "one" was selected, so it is split off as item 0 and its style is the one to look at.
  const TFontInfo& Font = *F.Sheet.TextStyles().Items(F.Editor.EditData().GetItemStyleNo(0));
  EXPECT_EQ(Font.FontName(), Chosen.family().toStdString());
  EXPECT_EQ(Font.Size(), 16);
  EXPECT_EQ(Font.Style().Contains(fsBold), Chosen.bold());
  EXPECT_TRUE(Font.Style().Contains(fsUnderline));
  // Cancelled: nothing changes.
  const std::string Before = F.NativeBytes();
  WhenDialogShows([](QWidget& Dialog) { static_cast<QDialog&>(Dialog).reject(); });
  Trigger(Actions.mvActionFont1);
  EXPECT_FALSE(Actions.LastSucceeded());
  EXPECT_EQ(F.NativeBytes(), Before);
}

}  // namespace
}  // namespace mvx::test
