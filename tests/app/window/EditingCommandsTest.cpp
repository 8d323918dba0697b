// The main window's smaller editing commands as the user runs them: the "Date" menu and the
// calendar on a fixed clock, horizontal lines with their width box and colour, the word count,
// the format painter and the block indent buttons.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTableView>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "app/PanelWidgets.h"
#include "engine/model/FontInfo.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/ParaInfo.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "platform/DateTime.h"
#include "platform/Unicode.h"
#include "tests/app/window/EditingSupport.h"
#include "tests/app/window/WindowFixture.h"

namespace mvx::test {
namespace {

// A button that was not found fails the test here but ends only this helper, not the test that
// called it.
void Click(QToolButton* Button) {
  ASSERT_NE(Button, nullptr);
  QTest::mouseClick(Button, Qt::LeftButton);
  QApplication::processEvents();
}

// The caret at the end of the document.
bool CaretAtEnd(TWindow& W) {
  TMarrowViewEdit& E = W.Editor();
  const int32_t Last = E.GetItemCount() - 1;
  return E.GetCaretItemNo() == Last && E.GetCaretOffset() == E.GetOffsAfterItem(Last);
}

// --- Dates -----------------------------------------------------------------------------------

// Opens the "Date" menu as the user does and clicks the entry at Index; the captions the menu
// showed.
QStringList PickDate(TWindow& W, int Index) {
  auto* Dates = W.Find<QMenu>("Date1");
  EXPECT_NE(Dates, nullptr);
  QStringList Captions;
  if (Dates == nullptr)
    return Captions;
  // popup returns while the menu is open, so the entries can be read and clicked as they stand on
  // screen; exec would wait until the menu closes.
  Dates->popup(W->mapToGlobal(QPoint(20, 20)));
  QApplication::processEvents();
  for (QAction* Entry : Dates->actions())
    Captions << Entry->text();
  // value gives null for an index past the end, and then nothing is clicked; the caller sees the
  // short list of captions.
  QAction* Entry = Dates->actions().value(Index);
  if (Entry != nullptr)
    QTest::mouseClick(Dates, Qt::LeftButton, {}, Dates->actionGeometry(Entry).center());
  QApplication::processEvents();
  Dates->hide();
  return Captions;
}

// Day 5, month 3 and year 08 differ, so a swapped order shows: 05-03-08, 08/03/05 and 03/05/08 are
// three separate entries. The slashes follow the locale and turn into points in German, while the
// dashes stay. The German short month equals the long one, so two of its entries read alike.
TEST(EditingCommands, TheDateMenuOnTheFifthOfMarch2008) {
  struct TCase {
    const char* Locale;
    std::vector<const char*> Captions;
  };
  const TCase Cases[] = {
      {"en_US",
       {"05-03-08", "05-03-2008", "Wednesday, 05 March 2008", "05 March 2008 (Wednesday)",
        "05 March 2008", "08/03/05", "2008/03/05", "March, 05", "March 05, 2008", "05 March",
        "05/Mar/08", "05/Mar/2008", "03/05/08", "Mar 05, 08", "March 05, 08", "05.03.2008"}},
      {"de_DE",
       {"05-03-08", "05-03-2008", "Mittwoch, 05 M\u00e4rz 2008", "05 M\u00e4rz 2008 (Mittwoch)",
        "05 M\u00e4rz 2008", "08.03.05", "2008.03.05", "M\u00e4rz, 05", "M\u00e4rz 05, 2008",
        "05 M\u00e4rz", "05.M\u00e4rz.08", "05.M\u00e4rz.2008", "03.05.08", "M\u00e4rz 05, 08",
        "M\u00e4rz 05, 08", "05.03.2008"}},
  };
  // The time of day, 16:45, must not show in any entry.
  mvx::TFixedClock Clock(EncodeDate(2008, 3, 5) + EncodeTime(16, 45, 0, 0));
  mvx::TScopedClock ScopedClock(Clock);
  for (const TCase& Case : Cases) {
    mvx::TScopedSystemLocale Locale(Case.Locale);
    TWindowHome Home;
    TWindow W;
    W.Type("On");
    const std::string Before = NativeItems(W.Editor());
    for (int Index = 0; Index < 16; ++Index) {
      SCOPED_TRACE(std::string(Case.Locale) + " entry " + std::to_string(Index));
      const QStringList Captions = PickDate(W, Index);
      ASSERT_EQ(Captions.size(), 16);
      EXPECT_EQ(Captions[Index].toStdString(), Case.Captions[size_t(Index)]);
      // The caption and one blank at the caret, the caret after them.
      EXPECT_EQ(DocumentText(W.Editor().EditData()).toStdString(),
                "On" + std::string(Case.Captions[size_t(Index)]) + " ");
      EXPECT_TRUE(CaretAtEnd(W));
      EXPECT_TRUE(W.Viewport().hasFocus());
      // One Undo has to take away the caption and its blank together; it also gives the next entry
      // the same text to start from.
      W.Editor().Undo();
      QApplication::processEvents();
      EXPECT_EQ(NativeItems(W.Editor()), Before);
    }
  }
}

// No fixed clock is needed, as the date is chosen in the calendar itself. Its group has to be
// unrolled first, because the double click is aimed at the place where the day is drawn.
TEST(EditingCommands, TheCalendarsDoubleClickInsertsItsDate) {
  mvx::TScopedSystemLocale Locale("de_DE");
  TWindowHome Home;
  TWindow W;
  W.Type("Am ");
  auto* Calendar = qobject_cast<QCalendarWidget*>(W->Calendar1);
  ASSERT_NE(Calendar, nullptr);
  EXPECT_EQ(Calendar->toolTip().toStdString(), "Double click to insert selected date");
  // The utilities panel opens, then the calendar's group.
  W->Image1Click();
  auto* Group = W.Find<mvx::app::TRollPanel>("CalendarPanel");
  ASSERT_NE(Group, nullptr);
  ASSERT_TRUE(Group->RolledUp());
  QTest::mouseClick(Group->findChild<QToolButton*>(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_FALSE(Group->RolledUp());
  // Choosing the date makes its day the current cell of the calendar's inner table, which is how
  // the place to click is found below.
  Calendar->setSelectedDate(QDate(2008, 3, 5));
  QApplication::processEvents();
  auto* Days = Calendar->findChild<QTableView*>();
  ASSERT_NE(Days, nullptr);
  const QRect Day = Days->visualRect(Days->currentIndex());
  QTest::mouseDClick(Days->viewport(), Qt::LeftButton, {}, Day.center());
  QApplication::processEvents();
  EXPECT_EQ(DocumentText(W.Editor().EditData()).toStdString(), "Am 05.03.2008 ");
  EXPECT_TRUE(CaretAtEnd(W));
}

// --- Horizontal lines ------------------------------------------------------------------------

struct TLine {
  // The defaults stand for no line at all and are what FindLine gives back when the document has
  // none.
  int32_t ItemNo = -1;
  int Width = -1;
  TColor Color = clNone;
  bool operator==(const TLine&) const = default;
};

TLine FindLine(TWindow& W) {
  TCustomMVData& Data = W.Editor().EditData();
  for (int32_t I = 0; I < Data.GetItemCount(); ++I)
    if (Data.GetItemStyleNo(I) == mvsBreak) {
      // Style is only there because GetBreakInfo fills it in, and so is Tag; the tests compare the
      // place, width and colour of the first line found.
      uint8_t Width = 0, Style = 0;
      TColor Color = clNone;
      TMVTag Tag;
      Data.GetBreakInfo(I, Width, Style, Color, Tag);
      return TLine{I, Width, Color};
    }
  return TLine{};
}

void ChooseColor(TWindow& W, QColor Color) {
  // Stands in for the colour dialog, and returning true means the user accepted. Color is held by
  // value because the hook stays in the window after this call.
  W->AskColor = [Color](QColor& Chosen) {
    Chosen = Color;
    return true;
  };
  Click(W.Find<QToolButton>("btnHBreak"));
}

TEST(EditingCommands, HorizontalLinesOfTheChosenWidthAndColour) {
  // Red sits in the lowest byte of a TColor, so 0x0000FF is what choosing Qt::red must give.
  constexpr TColor Red = 0x0000FF, Green = 0x00FF00;
  struct TCase {
    const char* Name;
    std::function<void(TWindow&, int32_t Line)> Before;  // after the line's insertion
    int Entry;                                           // the width box's entry, -1 none
    TLine Expected;                                      // item number taken from the line
    bool Changed;
  };
  // The width is the entry plus one, so entry 5 gives 6, and no entry gives 0. Updating works with
  // the caret at offset 0 or 1 of the line, but not with a selection or with the caret in the
  // text; the line then stays 3 wide and red.
  const TCase Cases[] = {
      {"update on the line",
       [](TWindow& W, int32_t Line) { W.PlaceCaret(Line, 0); },
       5,
       {0, 6, Green},
       true},
      {"update with no width chosen",
       [](TWindow& W, int32_t Line) { W.PlaceCaret(Line, 1); },
       -1,
       {0, 0, Green},
       true},
      {"update with a selection",
       [](TWindow& W, int32_t) {
         W.Editor().SelectAll();
         QApplication::processEvents();
       },
       5,
       {0, 3, Red},
       false},
      {"update off the line",
       [](TWindow& W, int32_t) { W.PlaceCaret(0, 1); },
       5,
       {0, 3, Red},
       false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    W.Type("Above");
    const std::string Empty = NativeItems(W.Editor());
    // Width 3 in red.
    W->LineSizeBox->setCurrentIndex(2);
    ChooseColor(W, Qt::red);
    EXPECT_EQ(W->Panel1->palette().color(QPalette::Window), QColor(Qt::red));
    Click(W.Find<QToolButton>("btnHOk"));
    TLine Inserted = FindLine(W);
    ASSERT_GE(Inserted.ItemNo, 0);
    EXPECT_EQ(Inserted.Width, 3);
    EXPECT_EQ(Inserted.Color, Red);
    EXPECT_TRUE(W.Viewport().hasFocus());
    const std::string WithLine = NativeItems(W.Editor());

    Case.Before(W, Inserted.ItemNo);
    W->LineSizeBox->setCurrentIndex(Case.Entry);
    ChooseColor(W, Qt::green);
    W->btnHUpdate->setEnabled(true);  // whatever the command states say, the command decides
    Click(W->btnHUpdate);
    TLine Expected = Case.Expected;
    // The item number is known only after the insertion, so the 0 in the table is replaced here.
    Expected.ItemNo = Inserted.ItemNo;
    EXPECT_EQ(FindLine(W), Expected);
    EXPECT_EQ(NativeItems(W.Editor()) != WithLine, Case.Changed);
    // One Undo for each change.
    if (Case.Changed) {
      W.Editor().Undo();
      QApplication::processEvents();
      EXPECT_EQ(NativeItems(W.Editor()), WithLine);
    }
    // This takes back the insertion. Where the update was refused, a stray undo step from it would
    // be used up here instead and the line would remain.
    W.Editor().Undo();
    QApplication::processEvents();
    EXPECT_EQ(NativeItems(W.Editor()), Empty);
  }
}

TEST(EditingCommands, InsertIsAlwaysThereUpdateOnlyOnALine) {
  TWindowHome Home;
  TWindow W;
  W->Image4Click();
  W->PgControl->setCurrentWidget(W.Find("TabInsert"));
  W.Type("Text");
  W->LineSizeBox->setCurrentIndex(0);
  auto* Insert = W.Find<QToolButton>("btnHOk");
  Click(Insert);
  const int32_t Line = FindLine(W).ItemNo;
  ASSERT_GE(Line, 0);
  // The caret goes from the text to the line and back, so that the update button is seen to switch
  // on and off again.
  const std::pair<int32_t, bool> Steps[] = {{0, false}, {Line, true}, {0, false}};
  for (const auto& [ItemNo, OnLine] : Steps) {
    SCOPED_TRACE(OnLine ? "on the line" : "in the text");
    W.PlaceCaret(ItemNo, OnLine ? 0 : 2);
    EXPECT_TRUE(Insert->isEnabled());
    EXPECT_EQ(W->btnHUpdate->isEnabled(), OnLine);
  }
}

TEST(EditingCommands, NoWidthChosenInsertsNoLine) {
  TWindowHome Home;
  TWindow W;
  W.Type("Text");
  const std::string Before = NativeItems(W.Editor());
  // With nothing chosen an insertion does nothing, although an update on an existing line takes
  // the same state as width 0.
  ASSERT_EQ(W->LineSizeBox->currentIndex(), -1) << "nothing chosen at start";
  Click(W.Find<QToolButton>("btnHOk"));
  EXPECT_EQ(NativeItems(W.Editor()), Before);
}

// The rows of column X of Image that hold Color.
int RowsOfColor(const QImage& Image, int X, QColor Color) {
  // Counting down one column measures how thick a horizontal line was drawn. Only pixels of
  // exactly this colour count, so a blended edge would make the line look thinner.
  int Rows = 0;
  for (int Y = 0; Y < Image.height(); ++Y)
    if (Image.pixelColor(X, Y) == Color)
      ++Rows;
  return Rows;
}

TEST(EditingCommands, TheWidthBoxDrawsEachWidthInTheSwatchColour) {
  TWindowHome Home;
  TWindow W;
  W->Image4Click();  // the properties panel opens
  W->PgControl->setCurrentWidget(W.Find("TabInsert"));
  ChooseColor(W, Qt::red);
  QApplication::processEvents();
  // Entry 0 must be 1 pixel thick and entry 7 must be 8, both in the closed box and in the drawn
  // list entry.
  for (int Entry = 0; Entry < 8; ++Entry) {
    SCOPED_TRACE("entry " + std::to_string(Entry));
    // The closed box shows the chosen entry.
    W->LineSizeBox->setCurrentIndex(Entry);
    const QImage Box = W->LineSizeBox->grab().toImage();
    EXPECT_EQ(RowsOfColor(Box, 20, Qt::red), Entry + 1);
    // A list entry, with the highlight's frame when selected; 3 pixels free at either side.
    for (bool Selected : {false, true}) {
      QImage Item(60, 20, QImage::Format_RGB32);
      Item.fill(Qt::gray);
      {
        // The inner block ends the painter before the image is read.
        QPainter Painter(&Item);
        W->LineSizeBoxComboBoxDrawItem(Painter, QRect(0, 0, 60, 20), Entry, Selected);
      }
      EXPECT_EQ(RowsOfColor(Item, 30, Qt::red), Entry + 1);
      // Columns 0 to 2 are the free margin, so column 2 is the last one on this side that must not
      // be red; row 10 lies halfway down the entry, where the line is expected.
      EXPECT_NE(Item.pixelColor(2, 10), QColor(Qt::red));
      EXPECT_EQ(Item.pixelColor(0, 0) == W->palette().color(QPalette::Highlight), Selected);
    }
  }
}

// --- Word count ------------------------------------------------------------------------------

// What the box said: the words and the characters, as written.
std::pair<std::string, std::string> CountAsUser(TWindow& W) {
  // Cuts the two numbers out of the box text: 5 words and 11 characters give "5" and "11", kept as
  // strings so that the grouping can be checked. If the box is missing or reads otherwise, the
  // pair holds a bracketed note that shows up in the failed comparison.
  W.Boxes.clear();
  W->WordCount1->trigger();
  QApplication::processEvents();
  if (W.Boxes.size() != 1 || W.Boxes[0].Title != "Word Count")
    return {"(no box)", ""};
  const std::string& Text = W.Boxes[0].Text;
  const size_t Words = Text.find(" words in current file.\r\n");
  const size_t Characters = Text.find(" characters in current file.");
  if (Words == std::string::npos || Characters == std::string::npos)
    return {"(" + Text + ")", ""};
  const size_t Second = Words + std::string(" words in current file.\r\n").size();
  return {Text.substr(0, Words), Text.substr(Second, Characters - Second)};
}

std::string Trimmed(std::string Text) {
  while (!Text.empty() && (Text.back() == '\n' || Text.back() == ' '))
    Text.pop_back();
  while (!Text.empty() && Text.front() == ' ')
    Text.erase(Text.begin());
  return Text;
}

void OpenFile(TWindow& W, const std::string& File) {
  // With a name in FFileToOpen and the Open window switched off, Open1Click loads the file without
  // asking.
  W->FFileToOpen = File;
  W->FShowOpenWindow = false;
  ASSERT_TRUE(W->Open1Click());
  QApplication::processEvents();
}

TEST(EditingCommands, WordCountOfPlainTextFilesAgreesWithWc) {
  MVX_REQUIRE_TOOL("wc");
  MVX_REQUIRE_TOOL("tr");
  std::string Long;
  // Every eleventh word ends a line, every seventh is otherwise followed by a tab, and the rest by
  // a blank. With 1500 words the shown count passes one thousand and needs its separator.
  for (int I = 0; I < 1500; ++I)
    Long += "word" + std::to_string(I % 37) + (I % 11 == 10 ? "\n" : I % 7 == 6 ? "\t" : " ");
  const std::pair<const char*, std::string> Files[] = {
      {"one line", "one two three\n"},
      {"no final line end", "alpha beta"},
      {"runs of blanks", "  lots   of    blanks  \n\nand   empty lines\n\n\n"},
      {"tabs", "col1\tcol2\tcol3\nx\t\ty\n"},
      {"digits and case", "2008 March Wednesday 05\nABC abc 123abc\n"},
      {"long", Long},
  };
  mvx::TScopedSystemLocale Locale("en_US");
  TWindowHome Home;
  TempDir Folder;
  for (const auto& [Name, Content] : Files) {
    SCOPED_TRACE(Name);
    const std::string File = Folder.File("sample.txt");
    WriteFileBytes(File, Content);
    TWindow W;
    OpenFile(W, File);
    const ToolResult Words = RunTool({"wc", "-w", File});
    // The editor's count leaves out line ends and tabs, so tr removes them before wc counts: the
    // "tabs" sample comes to 12 + 2 = 14 characters.
    const ToolResult Stripped = RunTool({"tr", "-d", "\n\t"}, Content);
    const ToolResult Characters = RunTool({"wc", "-m"}, Stripped.Output);
    ASSERT_EQ(Words.ExitCode, 0);
    ASSERT_EQ(Characters.ExitCode, 0);
    const auto [ShownWords, ShownCharacters] = CountAsUser(W);
    auto Grouped = [](std::string Number) {
      // wc -w prints the file name after the count, so only the first word is kept, after any
      // padding.
      Number = Trimmed(Number.substr(0, Number.find(' ', Number.find_first_not_of(' '))));
      // Commas go in from the right, so the places still to come do not shift: for 1500, At starts
      // at 1 and gives 1,500.
      for (int At = int(Number.size()) - 3; At > 0; At -= 3)
        Number.insert(size_t(At), ",");
      return Number;
    };
    EXPECT_EQ(ShownWords, Grouped(Words.Output));
    EXPECT_EQ(ShownCharacters, Grouped(Characters.Output));
  }
}

TEST(EditingCommands, WordCountWhereTheDelimitersDifferFromWc) {
  // The editor's word delimiters include punctuation, which wc does not split at.
  struct TCase {
    const char* Text;
    const char* Words;  // the editor's; wc -w counts WcWords
    int WcWords;
  };
  // A lone dash between blanks is a word to wc but not to the editor, so "a - b" gives 3 and 2;
  // "x+y=z" has no blank and gives 1 and 3.
  const TCase Cases[] = {
      {"well-known", "2", 1}, {"a - b", "2", 3}, {"e.g. this", "3", 2},
      {"(quoted)", "1", 1},   {"x+y=z", "3", 1}, {"end. Start", "2", 2},
  };
  TWindowHome Home;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    TWindow W;
    W.Type(Case.Text);
    EXPECT_EQ(CountAsUser(W).first, Case.Words);
    // The editor's numbers are checked in any case; only the comparison is left out where wc is
    // not found.
    if (!FindTool("wc").empty())
      EXPECT_EQ(std::stoi(RunTool({"wc", "-w"}, Case.Text).Output), Case.WcWords);
  }
}

TEST(EditingCommands, WordCountDescendsIntoTableCells) {
  TWindowHome Home;
  TWindow W;
  W.Type("abc");
  // A 2 x 2 table whose cells hold two letters each.
  auto Table = std::make_unique<TMVTableItemInfo>(2, 2, &W.Editor().EditData());
  const char* const Texts[] = {"ab", "cd", "ef", "gh"};
  for (int Cell = 0; Cell < 4; ++Cell) {
    TMVTableCellData* Data = Table->GetCell(Cell / 2, Cell % 2);
    Data->Clear();
    Data->AddTextNoTag(Texts[Cell], 0, 0);
  }
  // The table is handed over to the editor here, so Table must not be used after this.
  ASSERT_TRUE(W.Editor().InsertItem("", std::move(Table)));
  QApplication::processEvents();
  // The text has 1 word and 3 letters, the cells 4 words and 8 letters; neighbouring cells must
  // not run together into one word.
  EXPECT_EQ(CountAsUser(W), std::make_pair(std::string("5"), std::string("11")));
}

TEST(EditingCommands, WordCountGroupsThousandsAsTheLocaleDoes) {
  std::string Text;
  // 1234 single letters with 1233 blanks between them make 2467 characters.
  for (int I = 0; I < 1234; ++I)
    Text += I == 0 ? "w" : " w";
  const std::pair<const char*, std::pair<std::string, std::string>> Cases[] = {
      {"en_US", {"1,234", "2,467"}},
      {"de_DE", {"1.234", "2.467"}},
  };
  TWindowHome Home;
  for (const auto& [Name, Expected] : Cases) {
    SCOPED_TRACE(Name);
    mvx::TScopedSystemLocale Locale(Name);
    TWindow W;
    ASSERT_TRUE(W.Editor().InsertText(Text, false));
    EXPECT_EQ(CountAsUser(W), Expected);
    EXPECT_EQ(W.Boxes[0].Text, Expected.first + " words in current file.\r\n" + Expected.second +
                                   " characters in current file.");
  }
}

// --- Format painter and block indentation ----------------------------------------------------

TEST(EditingCommands, FormatPainterCopiesTheTextStyle) {
  struct TCase {
    const char* Name;
    std::function<void(TWindow&)> Between;  // between the two presses
    int32_t FirstItemStyle;                 // after the second press; -1: as before
    bool Beeped;
  };
  // The selection from 1 to 7 covers the six characters of the first item, so the whole item can
  // change to style 1. Without a selection the second press only puts the button back.
  const TCase Cases[] = {
      {"applied to a selection", [](TWindow& W) { W.Editor().SetSelectionBounds(0, 1, 0, 7); }, 1,
       false},
      {"twice without a selection only resets", [](TWindow&) {}, -1, false},
      {"a style deleted since is not applied",
       [](TWindow& W) {
         // Deleting from the back leaves style 0 alone, so the remembered style 1 no longer exists
         // when the button is pressed again; the command then beeps and the first item keeps its
         // style.
         auto& Styles = W->MVStyle1.TextStyles();
         while (Styles.Count() > 1)
           Styles.Delete(Styles.Count() - 1);
         W.Editor().SetSelectionBounds(0, 1, 0, 7);
       },
       -1, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    W.Type("Plain ");
    W.Editor().SetCurTextStyle(1);
    W.Type("Heading");
    const int32_t Plain = W.Editor().EditData().GetItemStyleNo(0);
    const std::string Before = NativeItems(W.Editor());
    // The caret stands inside "Heading", so the first press remembers style 1 and not the style of
    // "Plain ".
    W.PlaceCaret(1, 3);
    EXPECT_EQ(W->FormatPainterBtn->toolTip().toStdString(), "Set Quick Format");
    Click(W->FormatPainterBtn);
    EXPECT_EQ(W->FormatPainterBtn->toolTip().toStdString(), "Apply Quick Format");
    EXPECT_EQ(W->FormatPainterBtn->property("ImageIndex").toInt(), 156);
    Case.Between(W);
    Click(W->FormatPainterBtn);
    EXPECT_EQ(W->FormatPainterBtn->toolTip().toStdString(), "Set Quick Format");
    EXPECT_EQ(W->FormatPainterBtn->property("ImageIndex").toInt(), 155);
    EXPECT_EQ(W.Editor().EditData().GetItemStyleNo(0),
              Case.FirstItemStyle >= 0 ? Case.FirstItemStyle : Plain);
    EXPECT_EQ(W.Beeps > 0, Case.Beeped);
    EXPECT_EQ(DocumentText(W.Editor().EditData()).toStdString(), "Plain Heading");
    if (Case.FirstItemStyle >= 0) {
      W.Editor().Undo();
      QApplication::processEvents();
      EXPECT_EQ(NativeItems(W.Editor()), Before);
    }
  }
}

TEST(EditingCommands, FormatPainterForgetsItsStyleWithANewDocument) {
  TWindowHome Home;
  TWindow W;
  W.Editor().SetCurTextStyle(1);
  W.Type("Heading");
  Click(W->FormatPainterBtn);
  W->New1Click();
  QApplication::processEvents();
  W.Type("Fresh text");
  // Everything is selected, so a style kept from the old document would be put on this text by the
  // press. The unchanged style and the tool tip offering to apply show that the press counted as a
  // first one.
  W.Editor().SelectAll();
  const int32_t Plain = W.Editor().EditData().GetItemStyleNo(0);
  Click(W->FormatPainterBtn);
  EXPECT_EQ(W.Editor().EditData().GetItemStyleNo(0), Plain)
      << "the press remembers, it does not apply";
  EXPECT_EQ(W->FormatPainterBtn->toolTip().toStdString(), "Apply Quick Format");
}

TEST(EditingCommands, BlockIndentButtons) {
  struct TCase {
    const char* Button;
    int From, Left;
  };
  // A step is 48: 0 becomes 48 and 100 becomes 52. At the ends the value is held: 170 + 48 would
  // be 218 but gives 192, and 20 - 48 would be negative but gives 0.
  const TCase Cases[] = {
      {"BlockIncreaseIndentBtn", 0, 48},
      {"BlockIncreaseIndentBtn", 170, 192},
      {"BlockDecreaseIndentBtn", 100, 52},
      {"BlockDecreaseIndentBtn", 20, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Button) + " from " + std::to_string(Case.From));
    TWindowHome Home;
    TWindow W;
    W.Type("First");
    W.Key(Qt::Key_Return);
    W.Type("Second");
    // Set directly in the paragraph styles and not through a command, so Before has to be taken
    // after this loop.
    for (int32_t Item = 0; Item < 2; ++Item)
      W->MVStyle1.ParaStyles()
          .Items(W.Editor().EditData().GetItemParaNo(Item))
          ->SetLeftIndent(Case.From);
    const std::string Before = NativeItems(W.Editor());
    W.Editor().SelectAll();
    Click(W.Find<QToolButton>(Case.Button));
    for (int32_t Item = 0; Item < 2; ++Item) {
      const TParaInfo& Para =
          *W->MVStyle1.ParaStyles().Items(W.Editor().EditData().GetItemParaNo(Item));
      EXPECT_EQ(Para.LeftIndent(), Case.Left);
      // The right indent was not set above, yet it must equal the left one: the buttons set both
      // sides of the block.
      EXPECT_EQ(Para.RightIndent(), Case.Left);
    }
    W.Editor().Undo();
    QApplication::processEvents();
    EXPECT_EQ(NativeItems(W.Editor()), Before);
  }
}

}  // namespace
}  // namespace mvx::test
