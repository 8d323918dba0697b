// Tables printed over several pages: a 300-row table with a heading row paginated on the fake
// printer (rows split by page, every part below the repeated heading row, a row taller than a
// page cut at the page ends) and printed to a PDF file whose every page shows the heading; a
// cell longer than two pages continuing over three with nothing lost or repeated, on the fake
// printer and in a PDF file; footnotes of cells on the pages of their lines; one page part
// written as a table of its own; the footnotes of a table that moves to the next page go with
// it; rows that start a page and heading rows that cannot repeat; rows held together by a
// spanning cell cut where one of their cells runs over the page's end; printed pages saved one
// by one sharing the cut cells' lines; cut rows and the cells' best heights.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <set>
#include <span>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/tables/TableItem.h"
#include "engine/tables/TableNativeFormat.h"
#include "engine/tables/TablePrinting.h"
#include "engine/tables/TableStorage.h"
#include "engine/layout/FixedAreaFormattedData.h"
#include "engine/layout/PageDrawing.h"
#include "engine/layout/PrintComponent.h"
#include "engine/layout/PrintableData.h"
#include "engine/layout/Pagination.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/PictureItem.h"
#include "engine/model/Notes.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/pictures/Bitmap.h"
#include "platform/printing/Printer.h"
#include "tests/support/ImagePixels.h"
#include "tests/support/FixedFont.h"
#include "tests/support/TestSupport.h"

namespace {

std::string RowText(int32_t Row) {
  std::string S = std::to_string(Row);
  return "Row " + std::string(3 - S.size(), '0') + S;
}

constexpr int32_t RowCount = 300;
constexpr int32_t TallRow = 150;  // 80 lines: taller than a page
constexpr int32_t LeftNearPageEnd = 29;  // lines of a cell below "Before" ending near a page's end

class TablePrinting : public testing::Test {
protected:
  TablePrinting() {
    mvx::test::RegisterFixedFont();
    mvx::RegisterTableItemType();
    SetFont("MVX Fixed Test", 9);
    auto Owned = std::make_unique<TMVTableItemInfo>(RowCount, 2, &Source);
    Table = Owned.get();
    Source.AddItem("", std::move(Owned));
    Table->SetHeadingRowCount(1);
    Table->SetPrintOptions(TMVTablePrintOptions{mvtoRowsSplit});
    TMVTableRows& Rows = *Table->TableRows;
    Fill(*Rows.GetRow(0)->GetCell(0), {"Heading"});
    for (int32_t R = 1; R < RowCount; ++R)
      Fill(*Rows.GetRow(R)->GetCell(0), {RowText(R)});
    std::vector<std::string> Lines(80, "tall");
    Fill(*Rows.GetRow(TallRow)->GetCell(1), Lines);
  }
  void SetFont(const std::string& Name, int32_t Size) {
    for (int32_t I = 0; I < Sheet.TextStyles().Count(); ++I) {
      Sheet.TextStyles().Items(I)->SetFontName(Name);
      Sheet.TextStyles().Items(I)->SetSize(Size);
    }
  }
  static void Fill(TCustomMVData& Cell, const std::vector<std::string>& Paragraphs) {
    Cell.Clear();
    for (const std::string& Text : Paragraphs)
      Cell.AddTextNoTag(Text, 0, 0);
  }
  static const TMVTablePrintInfo* TableDrawItem(TMVPrint& Print) {
    TCustomMainPtblMVData& Main = Print.MainData();
    for (int32_t D = 0; D < Main.DrawItems.Count(); ++D)
      if (const auto* Info = dynamic_cast<const TMVTablePrintInfo*>(Main.DrawItems[D]))
        return Info;
    return nullptr;
  }

  // The table cut down to five rows: the heading, "Before", Left (one line a paragraph) beside
  // a cell of Lines, "After" and "Last".
  void MakeLongCellTable(const std::vector<std::string>& Lines,
                         const std::vector<std::string>& Left = {"Mate"}) {
    if (Table->GetRowCount() > 5)
      Table->TableRows->DeleteRowsFree(5, Table->GetRowCount() - 5);
    TMVTableRows& Rows = *Table->TableRows;
    Fill(*Rows.GetRow(1)->GetCell(0), {"Before"});
    Fill(*Rows.GetRow(2)->GetCell(0), Left);
    Fill(*Rows.GetRow(2)->GetCell(1), Lines);
    Fill(*Rows.GetRow(3)->GetCell(0), {"After"});
    Fill(*Rows.GetRow(4)->GetCell(0), {"Last"});
    Table->MarkChanged();  // the cells are laid out again however wide the table is
  }
  // The long-cell table whose long cell holds the footnote "long note" after its 40th line
  // (on its second page).
  void MakeLongCellWithNote(const std::vector<std::string>& Lines) {
    MakeLongCellTable({});
    TMVTableCellData& Long = *Table->TableRows->GetRow(2)->GetCell(1);
    Long.Clear();
    for (size_t I = 0; I < Lines.size(); ++I) {
      Long.AddTextNoTag(Lines[I], 0, 0);
      if (I == 39)
        AddFootnote(Long, "long note");
    }
  }
  static std::vector<std::string> NumberedLines(int32_t Count, const std::string& Prefix = "Line ") {
    std::vector<std::string> Lines;
    for (int32_t I = 1; I <= Count; ++I)
      Lines.push_back(Prefix + std::string(I < 10 ? "00" : I < 100 ? "0" : "") + std::to_string(I));
    return Lines;
  }
  // A footnote with Text at the end of Cell.
  static void AddFootnote(TMVTableCellData& Cell, const std::string& Text) {
    auto Note = std::make_unique<TMVFootnoteItemInfo>(&Cell);
    Note->Document->AddTextNoTag(Text, 0, 0);
    Cell.AddItem("", std::move(Note));
  }

  // A printing run on a 300 x 400 pixel fake printer.
  struct TFakeRun {
    TMVFakePrinter Printer{96, 96, 300, 400, 0, 0};
    TMVPrint Print{Printer};
  };
  // Source laid out for Run's printer, without page margins when asked; the page count.
  int32_t FormatPages(TFakeRun& Run, bool NoMargins) {
    if (NoMargins)
      Run.Print.LeftMarginMM = Run.Print.RightMarginMM = Run.Print.TopMarginMM = Run.Print.BottomMarginMM = 0;
    Run.Print.AssignSource(Source);
    return Run.Print.FormatPages();
  }
  // Page PageNo of Run saved in the native format and read back into Copy.
  static bool LoadSavedPage(TFakeRun& Run, int32_t PageNo, TCustomMVData& Copy) {
    TMVMemoryStream Page;
    if (!Run.Print.SavePageAsMVF(Page, PageNo))
      return false;
    Page.SetPosition(0);
    TColor Color = clNone;
    return mvx::LoadMVFFromStream(Copy, Page, Color, nullptr, nullptr);
  }

  TMVStyle Sheet;
  TMVFixedAreaFormattedData Source{&Sheet, nullptr};
  TMVTableItemInfo* Table = nullptr;
};

// A canvas that keeps the text drawn on it where the clip lets it show whole.
class TTextRecorder : public TQtCanvas {
public:
  explicit TTextRecorder(QImage& Image) : TQtCanvas(Image) {}
  bool ExtTextOut(int32_t X, int32_t Y, uint32_t Options, const TRect* Rect, std::u16string_view Text,
                  std::span<const int32_t> Dx) override {
    const TSize Size = TextExtent(Text);
    const TRect Box = LogicalToDevice(TRect{X, Y, X + Size.cx, Y + Size.cy});
    if (Shows(TPoint{Box.Left, Box.Top}) && Shows(TPoint{Box.Left, Box.Bottom - 1})) {
      Pieces.push_back(QString::fromStdU16String(std::u16string(Text)).toStdString());
      Tops.push_back(Box.Top);
      Bottoms.push_back(Box.Bottom);
    }
    return TQtCanvas::ExtTextOut(X, Y, Options, Rect, Text, Dx);
  }
  std::vector<std::string> Pieces;
  std::vector<int32_t> Tops;  // of each piece, device pixels
  std::vector<int32_t> Bottoms;

private:
  bool Shows(TPoint P) const {
    if (!HasClip())
      return true;
    return std::any_of(ClipRects().begin(), ClipRects().end(), [&](const TRect& R) {
      return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
    });
  }
};

// The text pieces every page of the printing run shows, page by page (with Tops, the top of
// each).
std::vector<std::vector<std::string>> DrawnText(TMVPrint& Print, TPrinter& Printer,
                                                std::vector<std::vector<int32_t>>* Tops = nullptr,
                                                std::vector<std::vector<int32_t>>* Bottoms = nullptr) {
  std::vector<std::vector<std::string>> Pages;
  const TDeviceCaps Caps = Printer.DeviceCaps();
  for (int32_t P = 1; P <= Print.GetPagesCount(); ++P) {
    QImage Image(std::max(Caps.PhysicalWidth, Caps.Width), std::max(Caps.PhysicalHeight, Caps.Height), QImage::Format_RGB32);
    TTextRecorder Canvas(Image);
    mvx::DrawPrintedPage(Print.Layout(), P, Canvas, false, false, TMVPageDrawing{});
    Pages.push_back(Canvas.Pieces);
    if (Tops != nullptr)
      Tops->push_back(Canvas.Tops);
    if (Bottoms != nullptr)
      Bottoms->push_back(Canvas.Bottoms);
  }
  return Pages;
}

int32_t CountOf(const std::vector<std::string>& Pieces, const std::string& Text) {
  return int32_t(std::count(Pieces.begin(), Pieces.end(), Text));
}

TEST_F(TablePrinting, RowsSplitByPageBelowTheRepeatedHeading) {
  TMVFakePrinter Printer{96, 96, 300, 400, 0, 0};
  TMVPrint Print{Printer};
  Print.LeftMarginMM = Print.RightMarginMM = Print.TopMarginMM = Print.BottomMarginMM = 0;
  Print.AssignSource(Source);
  const int32_t Pages = Print.FormatPages();
  const TMVTablePrintInfo* Info = TableDrawItem(Print);
  ASSERT_NE(Info, nullptr);
  ASSERT_GT(Pages, 5);
  ASSERT_EQ(Info->PartCount(), Pages);

  const int32_t PageHeight = Printer.DeviceCaps().Height;
  const int32_t Heading = Info->Parts[0]->PartRowTops.front();
  EXPECT_GT(Info->Parts[0]->HeadingRowsHeight, 0);
  int32_t NextRow = 1;
  int32_t TallRowPages = 0;
  for (int32_t P = 0; P < Pages; ++P) {
    SCOPED_TRACE("page " + std::to_string(P + 1));
    const TMVTablePrintPart& Part = *Info->Parts[size_t(P)];
    // Every page's rows follow the last page's, each part below the heading row.
    EXPECT_EQ(Part.GetPageBreakOffset(), NextRow);
    EXPECT_EQ(Part.PartRowTops.front(), Heading);
    NextRow = Part.PartRowNumbers.back();
    int32_t First = 0, FirstPart = 0, Last = 0;
    Print.MainData().GetPageDrawItems(P + 1, First, FirstPart, Last);
    EXPECT_EQ(FirstPart, P);
    // Nothing runs over the page's end: the row taller than a page is cut there and goes on
    // on the next pages.
    EXPECT_LE(Part.Height, PageHeight);
    const int32_t Shown = Part.GetPageBreakOffset() + Part.RowPositionCount();
    if (Part.GetPageBreakOffset() <= TallRow && TallRow < Shown)
      ++TallRowPages;
    EXPECT_EQ(Part.LastRowComplete, NextRow == Shown);
    // The next row would not have fitted (the tall row begins wherever its first line fits).
    if (P + 1 < Pages && Part.LastRowComplete && NextRow != TallRow) {
      const int32_t RowHeight = Part.PartRowTops[1] - Part.PartRowTops[0];
      EXPECT_GT(Part.Height + RowHeight, PageHeight);
    }
  }
  EXPECT_GE(TallRowPages, 3);
  EXPECT_EQ(NextRow, RowCount);
}

TEST_F(TablePrinting, TableWithoutRowSplitIsPlacedWhole) {
  Table->SetPrintOptions(TMVTablePrintOptions{});
  TFakeRun Run;
  FormatPages(Run, false);
  const TMVTablePrintInfo* Info = TableDrawItem(Run.Print);
  ASSERT_NE(Info, nullptr);
  EXPECT_EQ(Info->PartCount(), 0);
}

// The text pdftotext finds on page Page of File.
std::string PdfPageText(const std::string& File, int32_t Page) {
  const std::string Number = std::to_string(Page);
  const mvx::test::ToolResult Text = mvx::test::RunTool({"pdftotext", "-f", Number, "-l", Number, File, "-"});
  EXPECT_EQ(Text.ExitCode, 0) << Text.Errors;
  return Text.Output;
}

// The text of pages 1..Pages of File.
std::string PdfText(const std::string& File, int32_t Pages) {
  std::string All;
  for (int32_t P = 1; P <= Pages; ++P)
    All += PdfPageText(File, P);
  return All;
}

// How often Text stands in All.
size_t Occurrences(const std::string& All, const std::string& Text) {
  size_t Count = 0;
  for (size_t At = All.find(Text); At != std::string::npos; At = All.find(Text, At + 1))
    ++Count;
  return Count;
}

// Source printed to an A4 PDF file; the page count.
int32_t PrintToPdf(TMVPrint& Print, TMVQtPrinter& Printer, TCustomMVFormattedData& Source, const std::string& File) {
  Printer.SetOutputFileName(File);
  Printer.SetPageSize(210, 297, false);
  Printer.SetResolution(96);
  Print.AssignSource(Source);
  const int32_t Pages = Print.FormatPages();
  Print.Print("Table", 1, false);
  return Pages;
}

// A printing run into an A4 PDF file of a folder of its own.
struct TPdfRun {
  explicit TPdfRun(const std::string& Name) : File(Dir.File(Name)) {}
  // Source printed into File; the page count.
  int32_t PrintSource(TCustomMVFormattedData& Source) { return PrintToPdf(Print, Printer, Source, File); }

  mvx::test::TempDir Dir;
  std::string File;
  TMVQtPrinter Printer;
  TMVPrint Print{Printer};
};

TEST_F(TablePrinting, EveryPdfPageShowsTheHeading) {
  MVX_REQUIRE_TOOL("pdftotext");
  SetFont("Liberation Sans", 10);
  TPdfRun Run("table.pdf");
  const int32_t Pages = Run.PrintSource(Source);
  ASSERT_GE(Pages, 3);
  const TMVTablePrintInfo* Info = TableDrawItem(Run.Print);
  ASSERT_NE(Info, nullptr);

  for (int32_t P = 1; P <= Pages; ++P) {
    SCOPED_TRACE("page " + std::to_string(P));
    const std::string Text = PdfPageText(Run.File, P);
    EXPECT_NE(Text.find("Heading"), std::string::npos) << Text.substr(0, 200);
    // And the page's own first row, which the page before did not show; where the tall row
    // goes on, only its tall cell shows (its first cell ended on the page before).
    const TMVTablePrintPart& Part = *Info->Parts[size_t(P - 1)];
    const int32_t First = Part.GetPageBreakOffset();
    EXPECT_EQ(Text.find(RowText(First)) != std::string::npos, Part.ContinuedFrom.empty());
    if (!Part.ContinuedFrom.empty()) {
      EXPECT_NE(Text.find("tall"), std::string::npos);
    }
    if (P > 1) {
      EXPECT_EQ(Text.find(RowText(First - 1) + "\n"), std::string::npos);
    }
  }
}

TEST_F(TablePrinting, TablePlacedWholeIsPrinted) {
  MVX_REQUIRE_TOOL("pdftotext");
  SetFont("Liberation Sans", 10);
  Table->SetPrintOptions(TMVTablePrintOptions{});
  Table->TableRows->DeleteRowsFree(3, RowCount - 3);
  TPdfRun Run("whole.pdf");
  ASSERT_EQ(Run.PrintSource(Source), 1);
  const std::string Text = PdfPageText(Run.File, 1);
  EXPECT_NE(Text.find("Heading"), std::string::npos) << Text;
  EXPECT_NE(Text.find(RowText(2)), std::string::npos) << Text;
}

TEST_F(TablePrinting, PagePartIsWrittenWithTheHeadingRowsFirst) {
  TMVFakePrinter Printer{96, 96, 300, 400, 0, 0};
  TMVPrint Print{Printer};
  Print.AssignSource(Source);
  ASSERT_GT(Print.FormatPages(), 2);
  const TMVTablePrintInfo* Info = TableDrawItem(Print);
  ASSERT_NE(Info, nullptr);
  const TMVTablePrintPart& Part = *Info->Parts[1];
  TMVMemoryStream Record;
  mvx::WriteTable(Record, Source, 0, false, &Part, false);
  Record.SetPosition(0);
  TMVStandaloneData Copy{&Sheet};
  TColor Color = clNone;
  ASSERT_TRUE(mvx::LoadMVFFromStream(Copy, Record, Color, nullptr, nullptr));
  auto* Written = dynamic_cast<TMVTableItemInfo*>(Copy.GetItem(0));
  ASSERT_NE(Written, nullptr);
  ASSERT_EQ(Written->GetRowCount(), 1 + Part.RowPositionCount());
  EXPECT_EQ(Written->TableRows->GetRow(0)->GetCell(0)->GetItemTextRaw(0), "Heading");
  EXPECT_EQ(Written->TableRows->GetRow(1)->GetCell(0)->GetItemTextRaw(0), RowText(Part.GetPageBreakOffset()));
}

// A footnote as the printing layout prepares one: formatted for the page's text width.
TMVFootnotePtblMVData& AddFootnoteData(TMVPrint& Print, TMVFootnoteItemInfo& Note) {
  TCustomMainPtblMVData& Main = Print.MainData();
  auto Data = std::make_unique<TMVFootnotePtblMVData>(Main, Note);
  Data->ClientWidth = Main.PrinterPageWidth - Main.Left - Main.Right;
  Data->ClientHeight = 1;
  Data->Format(false);
  TMVFootnotePtblMVData& Result = *Data;
  auto& Notes = Print.Layout().Footnotes;
  Notes.push_back(std::move(Data));
  std::sort(Notes.begin(), Notes.end(),
            [](const auto& A, const auto& B) { return std::less<const TMVFootnoteItemInfo*>()(&A->Note(), &B->Note()); });
  return Result;
}

TEST_F(TablePrinting, FootnotesGoWithTheTableToTheNextPage) {
  TMVTableCellData& Cell = *Table->TableRows->GetRow(5)->GetCell(1);
  auto Owned = std::make_unique<TMVFootnoteItemInfo>(&Cell);
  Owned->Document->AddTextNoTag("cell note", 0, 0);
  TMVFootnoteItemInfo& CellNote = *Owned;
  Cell.AddItem("", std::move(Owned));
  TMVFootnoteItemInfo PageNote(&Source);  // a footnote of the text before the table
  PageNote.Document->AddTextNoTag("page note", 0, 0);

  TMVFakePrinter Printer{96, 96, 300, 400, 0, 0};
  TMVPrint Print{Printer};
  Print.AssignSource(Source);
  Print.FormatPages();
  const TMVFootnotePtblMVData& CellData = AddFootnoteData(Print, CellNote);
  TMVFootnotePtblMVData& PageData = AddFootnoteData(Print, PageNote);
  const int32_t NoteHeight = CellData.DocumentHeight;
  const int32_t Separator = Print.MainData().GetNoteSeparatorHeight();
  ASSERT_GT(NoteHeight, 0);
  ASSERT_GT(Separator, 0);
  TMVTablePrintInfo Info(*Table, Print.MainData().Resolution, &Print.MainData());

  // Beside a footnote of the page: the table's joins and leaves again, giving its room back.
  auto List = std::make_unique<TMVFootnoteRefList>();
  List->push_back(&PageData);
  int32_t Height = 1000;
  Info.AddFootnotes(List, Height, true);
  ASSERT_EQ(List->size(), 2u);
  EXPECT_EQ(Height, 1000 - NoteHeight);
  Info.ClearParts(List, Height, true);
  ASSERT_NE(List, nullptr);
  ASSERT_EQ(List->size(), 1u);
  EXPECT_EQ((*List)[0], &PageData);
  EXPECT_EQ(Height, 1000);
  // Taken off without giving the room back.
  Info.AddFootnotes(List, Height, true);
  Info.RemoveFootnotes(List, Height, false);
  ASSERT_NE(List, nullptr);
  EXPECT_EQ(List->size(), 1u);
  EXPECT_EQ(Height, 1000 - NoteHeight);

  // Alone on the page: the list goes, and the separator's room comes back too.
  std::unique_ptr<TMVFootnoteRefList> Alone;
  Height = 1000;
  Info.AddFootnotes(Alone, Height, true);
  EXPECT_EQ(Height, 1000 - NoteHeight - Separator);
  Info.ClearParts(Alone, Height, true);
  EXPECT_EQ(Alone, nullptr);
  EXPECT_EQ(Height, 1000);

  // Split by rows: the footnote is counted on the page of its row only.
  ASSERT_TRUE(Info.InitSplit(Print.MainData().Resolution));
  std::unique_ptr<TMVFootnoteRefList> First;
  int32_t PageHeight = 400;
  ASSERT_TRUE(Info.FormatNextPart(400, Print.MainData().Resolution, true, PageHeight, First, true));
  ASSERT_NE(First, nullptr);
  EXPECT_EQ(First->size(), 1u);
  EXPECT_EQ(PageHeight, 400 - NoteHeight - Separator);
  std::unique_ptr<TMVFootnoteRefList> Second;
  PageHeight = 400;
  ASSERT_TRUE(Info.FormatNextPart(400, Print.MainData().Resolution, true, PageHeight, Second, true));
  EXPECT_EQ(Second, nullptr);
  EXPECT_EQ(PageHeight, 400);
}

// The pieces of Drawn that begin with Prefix, in order, and the pages (0-based) they are on.
std::vector<std::string> PiecesWith(const std::vector<std::vector<std::string>>& Drawn, const std::string& Prefix,
                                    std::set<size_t>* Pages = nullptr) {
  std::vector<std::string> Found;
  for (size_t P = 0; P < Drawn.size(); ++P)
    for (const std::string& Piece : Drawn[P])
      if (Piece.rfind(Prefix, 0) == 0) {
        Found.push_back(Piece);
        if (Pages != nullptr)
          Pages->insert(P);
      }
  return Found;
}

// A cell three pages long: every line printed once, in order, over three pages; the cell
// beside it (short, or cut itself and ending on the second page) and the rows around printed
// once; the parts tell each cell's pages.
TEST_F(TablePrinting, LongCellGoesOnOverThreePages) {
  const struct {
    const char* Name;
    std::vector<std::string> Left;
    std::vector<int32_t> AfterFirst, AfterSecond;  // ContinuesTo of the first two pages
  } Cases[] = {
      {"beside a short cell", {"Mate"}, {0, 2}, {0, 3}},
      {"beside a cell ending on the second page", NumberedLines(40, "Left "), {2, 2}, {0, 3}},
  };
  const std::vector<std::string> Lines = NumberedLines(70);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    MakeLongCellTable(Lines, Case.Left);
    TFakeRun Run;
    ASSERT_EQ(FormatPages(Run, true), 3);
    const std::vector<std::vector<std::string>> Drawn = DrawnText(Run.Print, Run.Printer);
    std::set<size_t> PagesWithLines;
    EXPECT_EQ(PiecesWith(Drawn, "Line ", &PagesWithLines), Lines);
    EXPECT_EQ(PagesWithLines.size(), 3u);
    if (Case.Left.size() > 1) {
      EXPECT_EQ(PiecesWith(Drawn, "Left "), Case.Left);
    }
    for (const std::string& Once : {std::string("Before"), Case.Left.front(), std::string("After"), std::string("Last")})
      EXPECT_EQ(PiecesWith(Drawn, Once).size(), 1u) << Once;
    EXPECT_EQ(PiecesWith(Drawn, "Heading").size(), 3u);

    const TMVTablePrintInfo* Info = TableDrawItem(Run.Print);
    ASSERT_NE(Info, nullptr);
    ASSERT_EQ(Info->PartCount(), 3);
    const TMVTablePrintPart& First = *Info->Parts[0];
    const TMVTablePrintPart& Middle = *Info->Parts[1];
    const TMVTablePrintPart& Last = *Info->Parts[2];
    EXPECT_TRUE(First.LastRowCut);
    EXPECT_FALSE(First.LastRowComplete);
    EXPECT_EQ(First.ContinuesTo, Case.AfterFirst);
    EXPECT_EQ(Middle.ContinuedFrom, Case.AfterFirst);
    EXPECT_TRUE(Middle.HasContinuedCells());
    EXPECT_EQ(Middle.ContinuesTo, Case.AfterSecond);
    EXPECT_EQ(Middle.RowPositionCount(), 1);
    EXPECT_EQ(Last.ContinuedFrom, Case.AfterSecond);
    EXPECT_TRUE(Last.LastRowComplete);
    EXPECT_TRUE(Last.ContinuesTo.empty());
    EXPECT_EQ(Last.PartRowNumbers, (std::vector<int32_t>{2, 3, 4, 5}));
    for (int32_t P = 0; P < 3; ++P)
      EXPECT_LE(Info->Parts[size_t(P)]->Height, Run.Printer.DeviceCaps().Height) << "page " << P + 1;
  }
}

// Footnotes of cells print on the page of their line: one of a row placed whole, one inside
// the long cell's second page.
TEST_F(TablePrinting, CellFootnotesPrintOnThePageOfTheirLine) {
  const std::vector<std::string> Lines = NumberedLines(70);
  MakeLongCellWithNote(Lines);
  AddFootnote(*Table->TableRows->GetRow(1)->GetCell(1), "before note");
  TFakeRun Run;
  const int32_t Pages = FormatPages(Run, true);
  ASSERT_GE(Pages, 3);
  TMVPrint& Print = Run.Print;
  const std::vector<std::vector<std::string>> Drawn = DrawnText(Print, Run.Printer);

  const struct {
    const char* Text;
    int32_t Page;
  } Cases[] = {{"before note", 1}, {"long note", 2}};
  for (const auto& Case : Cases)
    for (int32_t P = 1; P <= Pages; ++P) {
      SCOPED_TRACE(std::string(Case.Text) + " on page " + std::to_string(P));
      const TMVPageInfo& Page = Print.MainData().Pages.Items(P - 1);
      const bool Listed = Page.Footnotes && std::any_of(Page.Footnotes->begin(), Page.Footnotes->end(), [&](auto* F) {
                            return F->GetItemTextRaw(0) == Case.Text;
                          });
      EXPECT_EQ(Listed, P == Case.Page);
      EXPECT_EQ(CountOf(Drawn[size_t(P - 1)], Case.Text), P == Case.Page ? 1 : 0);
    }
  // The long cell's lines are all there around its footnote.
  EXPECT_EQ(PiecesWith(Drawn, "Line "), Lines);
  // Numbering the footnotes page by page sized the labels, not the table's draw item.
  const TMVTablePrintInfo* Info = TableDrawItem(Print);
  ASSERT_NE(Info, nullptr);
  EXPECT_EQ(Info->Width, Info->PrintLayout.TableWidth);
}

TEST_F(TablePrinting, LongCellPrintsToPdfOverPages) {
  MVX_REQUIRE_TOOL("pdftotext");
  SetFont("Liberation Sans", 10);
  const std::vector<std::string> Lines = NumberedLines(150);
  MakeLongCellTable(Lines);
  TPdfRun Run("long.pdf");
  const int32_t Pages = Run.PrintSource(Source);
  ASSERT_GE(Pages, 3);
  EXPECT_NE(PdfPageText(Run.File, 1).find(Lines.front()), std::string::npos);
  EXPECT_NE(PdfPageText(Run.File, Pages).find(Lines.back()), std::string::npos);
  // The file holds every line once: nothing of a cut cell hides under the clip of a page.
  const std::string All = PdfText(Run.File, Pages);
  for (const std::string& Text : std::vector<std::string>{Lines.front(), Lines[74], Lines.back(), "Mate", "After"})
    EXPECT_EQ(Occurrences(All, Text), 1u) << Text;
}

// Rows held together by a spanning cell and cut where the cell beside it runs over, printed to
// PDF: the file holds every line of every cell once.
TEST_F(TablePrinting, HeldRowsPrintToPdfEachLineOnce) {
  MVX_REQUIRE_TOOL("pdftotext");
  SetFont("Liberation Sans", 10);
  const std::vector<std::string> Left = NumberedLines(120, "Left "), Lines = NumberedLines(200),
                                 Below = NumberedLines(5, "Below ");
  MakeLongCellTable(Lines, Left);
  Table->MergeCells(2, 1, 1, 2, false);
  Fill(*Table->TableRows->GetRow(2)->GetCell(1), Lines);
  Fill(*Table->TableRows->GetRow(3)->GetCell(0), Below);
  Table->MarkChanged();
  TPdfRun Run("held.pdf");
  const int32_t Pages = Run.PrintSource(Source);
  ASSERT_GE(Pages, 3);
  const std::string All = PdfText(Run.File, Pages);
  for (const std::vector<std::string>* Texts : {&Left, &Lines, &Below})
    for (const std::string& Text : *Texts)
      EXPECT_EQ(Occurrences(All, Text), 1u) << Text;
}

TEST_F(TablePrinting, RowMarkedToStartAPageStartsAPart) {
  Table->TableRows->GetRow(10)->PageBreakBefore = true;
  TFakeRun Run;
  FormatPages(Run, false);
  const TMVTablePrintInfo* Info = TableDrawItem(Run.Print);
  ASSERT_NE(Info, nullptr);
  ASSERT_GE(Info->PartCount(), 2);
  EXPECT_EQ(Info->Parts[0]->PartRowNumbers.back(), 10);
  EXPECT_EQ(Info->Parts[1]->GetPageBreakOffset(), 10);
}

TEST_F(TablePrinting, HeadingRowsRepeatOnlyWhenNoCellReachesOutOfThem) {
  Table->SetHeadingRowCount(2);
  const TMVDeviceResolution Resolution{96, 96, 96, 96};
  EXPECT_EQ(TMVTablePrintInfo(*Table, Resolution, nullptr).UsedHeadingRows, 2);
  Table->MergeCells(1, 0, 1, 2, false);  // the second heading row's first cell reaches into row 2
  EXPECT_EQ(TMVTablePrintInfo(*Table, Resolution, nullptr).UsedHeadingRows, 0);
}

// What lies under something printed in the table: its colour, and the printed cell's over it.
TEST_F(TablePrinting, PrintBackgroundIsTheTableAndThePrintedCell) {
  constexpr TColor Red = TColor(0x0000FF), Blue = TColor(0xFF0000);
  Table->SetColor(Red);
  TMVTableCellData& Cell = *Table->TableRows->GetRow(1)->GetCell(1);
  Cell.SetColor(Blue);
  const struct {
    int32_t Mode;
    bool CellPrinting;
    bool WhiteBackground;
    QRgb Outside, Inside;  // beside the cell, over it
  } Cases[] = {
      {0, true, false, qRgb(0, 255, 0), qRgb(0, 255, 0)},     // nothing
      {1, true, false, qRgb(255, 0, 0), qRgb(255, 0, 0)},     // the table only
      {2, false, false, qRgb(255, 0, 0), qRgb(255, 0, 0)},    // no cell is being printed
      {2, true, false, qRgb(255, 0, 0), qRgb(0, 0, 255)},     // and the cell over it
      {2, true, true, qRgb(255, 255, 255), qRgb(255, 255, 255)},  // colours print white
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE("mode " + std::to_string(Case.Mode) + (Case.CellPrinting ? " cell" : "") +
                 (Case.WhiteBackground ? " white" : ""));
    Table->SetPrintOptions(Case.WhiteBackground ? TMVTablePrintOptions{mvtoWhiteBackground} : TMVTablePrintOptions{});
    Table->PrintingCell = Case.CellPrinting ? &Cell : nullptr;
    Table->PrintingCellRect = TRect{10, 10, 20, 20};  // relative to the table
    QImage Image(40, 40, QImage::Format_RGB32);
    Image.fill(qRgb(0, 255, 0));
    {
      TQtCanvas Canvas(Image);
      Table->DrawPrintBackground(Canvas, TRect{0, 0, 40, 40}, Case.Mode, mvcmColor, TRect{5, 5, 35, 35});
      Canvas.Flush();
    }
    EXPECT_EQ(Image.pixel(8, 8), Case.Outside);
    EXPECT_EQ(Image.pixel(20, 20), Case.Inside);  // (15, 15)..(25, 25)
    EXPECT_EQ(Image.pixel(2, 2), Case.Outside);   // the whole rectangle is filled
  }
  Table->PrintingCell = nullptr;
}

// A table inside the long cell is cut with it: its rows go on where the cell goes on, each
// printed once, and the text after it follows.
TEST_F(TablePrinting, TableInsideALongCellIsCutWithIt) {
  const std::vector<std::string> Lines = NumberedLines(30), Inner = NumberedLines(40, "Inner "),
                                 Tail = NumberedLines(30, "Tail ");
  MakeLongCellTable(Lines);
  TMVTableCellData& Long = *Table->TableRows->GetRow(2)->GetCell(1);
  auto Nested = std::make_unique<TMVTableItemInfo>(int32_t(Inner.size()), 1, &Long);
  for (size_t R = 0; R < Inner.size(); ++R)
    Fill(*Nested->TableRows->GetRow(int32_t(R))->GetCell(0), {Inner[R]});
  Nested->SetPrintOptions(TMVTablePrintOptions{mvtoRowsSplit});
  Long.AddItem("", std::move(Nested));
  for (const std::string& Line : Tail)
    Long.AddTextNoTag(Line, 0, 0);
  TFakeRun Run;
  ASSERT_GE(FormatPages(Run, true), 4);
  const std::vector<std::vector<std::string>> Drawn = DrawnText(Run.Print, Run.Printer);
  std::set<size_t> InnerPages;
  EXPECT_EQ(PiecesWith(Drawn, "Line "), Lines);
  EXPECT_EQ(PiecesWith(Drawn, "Inner ", &InnerPages), Inner);
  EXPECT_EQ(PiecesWith(Drawn, "Tail "), Tail);
  EXPECT_GE(InnerPages.size(), 2u);
}

// Footnotes in both cells of a cut row, on its first page: the cells leave room for both, so
// that the page's text and its footnotes fit on the page without overlapping.
TEST_F(TablePrinting, FootnotesOfCutCellsLeaveRoomForEachOther) {
  MakeLongCellTable({}, {});
  TMVTableRows& Rows = *Table->TableRows;
  const struct {
    int32_t Col;
    const char* Prefix;
    const char* Note;
  } Cells[] = {{0, "Left ", "left note"}, {1, "Line ", "right note"}};
  for (const auto& C : Cells) {
    TMVTableCellData& Cell = *Rows.GetRow(2)->GetCell(C.Col);
    Cell.Clear();
    const std::vector<std::string> Lines = NumberedLines(60, C.Prefix);
    for (size_t I = 0; I < Lines.size(); ++I) {
      Cell.AddTextNoTag(Lines[I], 0, 0);
      if (I == 2)
        AddFootnote(Cell, C.Note);
    }
  }
  TFakeRun Run;
  const int32_t Pages = FormatPages(Run, true);
  ASSERT_GE(Pages, 2);
  const TCustomMainPtblMVData& Main = Run.Print.MainData();
  const TMVPageInfo& First = Main.Pages.Items(0);
  ASSERT_NE(First.Footnotes, nullptr);
  ASSERT_EQ(First.Footnotes->size(), 2u);
  const int32_t TextEnd = Main.Top + Main.TmpTop + First.UsedHeight;
  const TMVFootnotePtblMVData& Top = *First.Footnotes->front();
  const TMVFootnotePtblMVData& Bottom = *First.Footnotes->back();
  EXPECT_GE(Top.Top, TextEnd + Main.GetNoteSeparatorHeight());
  EXPECT_LE(Bottom.Top + Bottom.DocumentHeight, Main.PrinterPageHeight - Main.Bottom);
  const std::vector<std::vector<std::string>> Drawn = DrawnText(Run.Print, Run.Printer);
  for (const auto& C : Cells)
    EXPECT_EQ(PiecesWith(Drawn, C.Prefix), NumberedLines(60, C.Prefix));
}

// The cell beside a cut one, whole on the page, stands in the cut row as its vertical
// alignment places it: at the top, in the middle or at the bottom of what the page shows.
TEST_F(TablePrinting, CellBesideACutOneKeepsItsAlignment) {
  const std::vector<std::string> Lines = NumberedLines(70);
  MakeLongCellTable(Lines);
  TMVTableCellData& Mate = *Table->TableRows->GetRow(2)->GetCell(0);
  const struct {
    TMVCellVAlign Align;
    double Where;  // 0: level with the long cell's first line, 1: with its last on the page
  } Cases[] = {{mvcTop, 0}, {mvcMiddle, 0.5}, {mvcBottom, 1}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE("alignment " + std::to_string(int(Case.Align)));
    Mate.SetVAlign(Case.Align);
    TFakeRun Run;
    ASSERT_EQ(FormatPages(Run, true), 3);
    std::vector<std::vector<int32_t>> Tops;
    const std::vector<std::string> Page = DrawnText(Run.Print, Run.Printer, &Tops)[0];
    const auto TopOf = [&](const std::string& Text) {
      const auto It = std::find(Page.begin(), Page.end(), Text);
      return It == Page.end() ? -1 : Tops[0][size_t(It - Page.begin())];
    };
    const std::string LastLine = PiecesWith({Page}, "Line ").back();
    const int32_t First = TopOf("Line 001"), Last = TopOf(LastLine), At = TopOf("Mate");
    ASSERT_GE(At, 0);
    const double Expected = First + Case.Where * (Last - First);
    EXPECT_NEAR(At, Expected, 8.0) << "first line " << First << ", last " << Last;
  }
}

// A printed page saved in the native format holds the table's part on that page, below its
// heading row: the rows the page shows, none of the other pages'.
TEST_F(TablePrinting, SavedPageHoldsThePagePartOfTheTable) {
  TFakeRun Run;
  ASSERT_GT(FormatPages(Run, false), 3);
  const TMVTablePrintInfo* Info = TableDrawItem(Run.Print);
  ASSERT_NE(Info, nullptr);
  for (const int32_t PageNo : {1, 3}) {
    SCOPED_TRACE("page " + std::to_string(PageNo));
    const TMVTablePrintPart& Part = *Info->Parts[size_t(PageNo - 1)];
    TMVStandaloneData Copy{&Sheet};
    ASSERT_TRUE(LoadSavedPage(Run, PageNo, Copy));
    const TMVTableItemInfo* Saved = nullptr;
    for (int32_t I = 0; I < Copy.GetItemCount() && Saved == nullptr; ++I)
      Saved = dynamic_cast<const TMVTableItemInfo*>(Copy.GetItem(I));
    ASSERT_NE(Saved, nullptr);
    ASSERT_EQ(Saved->GetRowCount(), 1 + Part.RowPositionCount());
    EXPECT_EQ(Saved->TableRows->GetRow(0)->GetCell(0)->GetItemTextRaw(0), "Heading");
    EXPECT_EQ(Saved->TableRows->GetRow(1)->GetCell(0)->GetItemTextRaw(0), RowText(Part.GetPageBreakOffset()));
  }
  // The table writes itself whole again afterwards.
  EXPECT_EQ(Table->SavingPagePart, nullptr);
}

// The text pieces of every cell of the tables in Document, row by row.
std::vector<std::string> TableCellTexts(const TCustomMVData& Document) {
  std::vector<std::string> Texts;
  for (int32_t I = 0; I < Document.GetItemCount(); ++I)
    if (const auto* Saved = dynamic_cast<const TMVTableItemInfo*>(Document.GetItem(I)))
      Saved->TableRows->ForEachCell([&](int32_t, int32_t, const TMVTableCellData& Cell) {
        for (int32_t J = 0; J < Cell.GetItemCount(); ++J)
          Texts.push_back(Cell.GetItemTextRaw(J));
      });
  return Texts;
}

// The printed pages of a long cell saved one by one in the native format: each saved page holds
// the part of every cut cell that the page shows, so that the cells' lines come back once each
// over the pages, and a cell ended on an earlier page comes back empty.
TEST_F(TablePrinting, SavedPagesSplitTheCutCellsBetweenThem) {
  const struct {
    const char* Name;
    std::vector<std::string> Left;
    bool Spanning;  // the long cell spans its row and the next, where "Below 1".."Below 3" stand
  } Cases[] = {
      {"beside a short cell", {"Mate"}, false},
      {"beside a cell cut as well", NumberedLines(40, "Left "), false},
      {"spanning two rows beside a cut cell", NumberedLines(40, "Left "), true},
  };
  const std::vector<std::string> Lines = NumberedLines(50);
  const std::vector<std::string> Below = NumberedLines(3, "Below ");
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    MakeLongCellTable(Lines, Case.Left);
    if (Case.Spanning) {
      Table->MergeCells(2, 1, 1, 2, false);
      Fill(*Table->TableRows->GetRow(2)->GetCell(1), Lines);
      Fill(*Table->TableRows->GetRow(3)->GetCell(0), Below);
      Table->MarkChanged();
    }
    TFakeRun Run;
    ASSERT_EQ(FormatPages(Run, true), 2);
    std::vector<std::vector<std::string>> Saved;
    for (int32_t PageNo = 1; PageNo <= 2; ++PageNo) {
      TMVStandaloneData Copy{&Sheet};
      ASSERT_TRUE(LoadSavedPage(Run, PageNo, Copy));
      Saved.push_back(TableCellTexts(Copy));
    }
    EXPECT_EQ(PiecesWith(Saved, "Line "), Lines);
    EXPECT_EQ(PiecesWith(Saved, Case.Left.front().substr(0, 4)), Case.Left);
    for (const char* Once : {"Before", Case.Spanning ? "Below 001" : "After", "Last"})
      EXPECT_EQ(PiecesWith(Saved, Once).size(), 1u) << Once;
    if (Case.Spanning) {
      EXPECT_EQ(PiecesWith(Saved, "Below "), Below);
    }
    for (const std::vector<std::string>& Texts : Saved)
      EXPECT_FALSE(PiecesWith({Texts}, "Line ").empty());
  }
}

// A picture on the second page of a cut cell that shows what lies behind it, where the cell
// has no colour: the table's background picture, as beside it.
TEST_F(TablePrinting, PictureInACutCellShowsTheTableBehindIt) {
  MakeLongCellTable({});
  TMVTableCellData& Long = *Table->TableRows->GetRow(2)->GetCell(1);
  Long.Clear();
  const std::vector<std::string> Lines = NumberedLines(70);
  for (size_t I = 0; I < Lines.size(); ++I) {
    Long.AddTextNoTag(Lines[I], 0, 0);
    if (I != 39)
      continue;
    // Clear (white, its transparent colour) in its left half, blue in its right half.
    auto Picture = std::make_unique<TBitmap>(20, 10);
    Picture->Canvas().Brush().SetColor(clWhite);
    Picture->Canvas().FillRect(TRect{0, 0, 20, 10});
    Picture->Canvas().Brush().SetColor(clBlue);
    Picture->Canvas().FillRect(TRect{10, 0, 20, 10});
    Picture->SetTransparentMode(tmFixed);
    Picture->SetTransparentColor(clWhite);
    Picture->SetTransparent(true);
    auto Item = std::make_unique<TMVGraphicItemInfo>(&Long, std::move(Picture), mvvaBaseline);
    Item->ParaNo = 0;
    Long.AddItem("", std::move(Item));
  }
  auto Tile = std::make_unique<TBitmap>(4, 4);
  Tile->Canvas().Brush().SetColor(clLime);
  Tile->Canvas().FillRect(TRect{0, 0, 4, 4});
  Table->AdoptBackgroundImage(std::move(Tile));
  Table->SetBackgroundStyle(mvbsTiled);
  TFakeRun Run;
  Run.Printer.KeepImages = true;
  Run.Print.ColorMode = mvcmColor;
  ASSERT_GE(FormatPages(Run, true), 2);
  Run.Print.Print("cut", 1, false);
  ASSERT_GE(Run.Printer.Sheets.size(), 2u);
  const QImage& Page = *Run.Printer.Sheets[1].Image;
  const TRect Blue = mvx::test::BoxOf(Page, 0x0000FF);
  const int32_t BlueX = Blue.IsEmpty() ? -1 : Blue.Left, BlueY = Blue.Top;
  ASSERT_GE(BlueX, 5) << "the picture is on the cell's second page";
  EXPECT_EQ(Page.pixel(BlueX - 3, BlueY), qRgb(0, 255, 0));   // its clear half
  EXPECT_EQ(Page.pixel(BlueX - 15, BlueY), qRgb(0, 255, 0));  // beside it
}

}  // namespace

// A cell spanning two rows and two and a half pages long is cut with its rows: each of its
// lines printed once, nothing below a page's end, the cells beside it printed once (the one
// below a cell that ends near the page's end begins on the next page).
TEST_F(TablePrinting, CellSpanningRowsIsCutAtThePageEnd) {
  const struct {
    const char* Name;
    std::vector<std::string> Left, Below;  // beside the spanning cell in its rows
  } Cases[] = {
      {"beside short cells", {"Mate"}, {"After"}},
      {"below a cell ending at the page's end", NumberedLines(LeftNearPageEnd, "Left "), NumberedLines(3, "Below ")},
  };
  const std::vector<std::string> Lines = NumberedLines(80);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    MakeLongCellTable(Lines, Case.Left);
    Table->MergeCells(2, 1, 1, 2, false);
    Fill(*Table->TableRows->GetRow(2)->GetCell(1), Lines);
    Fill(*Table->TableRows->GetRow(3)->GetCell(0), Case.Below);
    Table->MarkChanged();
    TFakeRun Run;
    EXPECT_EQ(FormatPages(Run, true), 3);
    std::vector<std::vector<int32_t>> Tops;
    const std::vector<std::vector<std::string>> Drawn = DrawnText(Run.Print, Run.Printer, &Tops);
    EXPECT_EQ(PiecesWith(Drawn, "Line "), Lines);
    EXPECT_EQ(PiecesWith(Drawn, Case.Left.front().substr(0, 4)), Case.Left);
    EXPECT_EQ(PiecesWith(Drawn, Case.Below.front().substr(0, 4)), Case.Below);
    for (const char* Once : {"Before", "Last"})
      EXPECT_EQ(PiecesWith(Drawn, Once).size(), 1u) << Once;
    const int32_t PageEnd = Run.Printer.DeviceCaps().Height;
    const int32_t LineHeight = Tops[0].size() >= 2 ? Tops[0][1] - Tops[0][0] : 0;
    for (size_t P = 0; P < Tops.size(); ++P)
      for (int32_t Top : Tops[P])
        EXPECT_LE(Top + LineHeight, PageEnd) << "page " << P + 1;
  }
}

// Rows held together by a cell spanning them, where a cell ending above their last row runs
// over the page's end: the rows are cut there, every cell going on on the next page with its
// own pages; each line of each cell printed once, none below a page's end.
TEST_F(TablePrinting, HeldRowsAreCutWhereAnEarlierCellRunsOver) {
  const struct {
    const char* Name;
    int32_t Above, Left, Long, Below;  // lines: above the rows, beside the spanning cell, in it, below Left
    bool OwnPage;                      // the rows start a page
  } Cases[] = {
      {"spanning cell longer than its row-mates", 1, 40, 80, 3, false},
      {"spanning cell shorter than its row-mates", 1, 50, 20, 30, false},
      {"the cell below running over as well", 1, 40, 30, 45, false},
      {"rows starting mid-page", 15, 40, 60, 5, false},
      {"rows at the top of a page", 1, 40, 80, 3, true},
      {"rows at the top of a page, the cell below beginning on the next", 1, 31, 80, 3, true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::vector<std::string> Above = NumberedLines(Case.Above, "Top "), Left = NumberedLines(Case.Left, "Left "),
                                   Lines = NumberedLines(Case.Long), Below = NumberedLines(Case.Below, "Below ");
    MakeLongCellTable(Lines, Left);
    Table->MergeCells(2, 1, 1, 2, false);
    Fill(*Table->TableRows->GetRow(1)->GetCell(0), Above);
    Fill(*Table->TableRows->GetRow(2)->GetCell(1), Lines);
    Fill(*Table->TableRows->GetRow(3)->GetCell(0), Below);
    Table->TableRows->GetRow(2)->PageBreakBefore = Case.OwnPage;
    Table->MarkChanged();
    TFakeRun Run;
    ASSERT_GE(FormatPages(Run, true), 2);
    std::vector<std::vector<int32_t>> Bottoms;
    const std::vector<std::vector<std::string>> Drawn = DrawnText(Run.Print, Run.Printer, nullptr, &Bottoms);
    EXPECT_EQ(PiecesWith(Drawn, "Top "), Above);
    EXPECT_EQ(PiecesWith(Drawn, "Left "), Left);
    EXPECT_EQ(PiecesWith(Drawn, "Line "), Lines);
    EXPECT_EQ(PiecesWith(Drawn, "Below "), Below);
    EXPECT_EQ(PiecesWith(Drawn, "Last").size(), 1u);
    const int32_t PageEnd = Run.Printer.DeviceCaps().Height;
    for (size_t P = 0; P < Bottoms.size(); ++P)
      for (int32_t Bottom : Bottoms[P])
        EXPECT_LE(Bottom, PageEnd) << "page " << P + 1;
    const TMVTablePrintInfo* Info = TableDrawItem(Run.Print);
    ASSERT_NE(Info, nullptr);
    for (int32_t P = 0; P < Info->PartCount(); ++P)
      EXPECT_LE(Info->Parts[size_t(P)]->Height, PageEnd) << "part " << P + 1;
  }
}

// Dropping the last parts puts the cells back where the part before left them: cut again, the
// parts come out as they were; the footnote of a dropped cell page leaves the page's list and
// gives its room back.
TEST_F(TablePrinting, DroppedPartsAreCutAgainAsBefore) {
  const std::vector<std::string> Lines = NumberedLines(70);
  MakeLongCellWithNote(Lines);
  TFakeRun Run;
  ASSERT_EQ(FormatPages(Run, true), 3);
  auto* Info = const_cast<TMVTablePrintInfo*>(TableDrawItem(Run.Print));
  ASSERT_NE(Info, nullptr);
  ASSERT_EQ(Info->PartCount(), 3);
  const TMVTablePrintPart Second = *Info->Parts[1], Third = *Info->Parts[2];
  const TMVPageInfo& Page2 = Run.Print.MainData().Pages.Items(1);
  ASSERT_TRUE(Page2.Footnotes);
  const int32_t NoteRoom = (*Page2.Footnotes)[0]->DocumentHeight + Run.Print.MainData().GetNoteSeparatorHeight();

  std::unique_ptr<TMVFootnoteRefList> Notes;
  int32_t Height = 0;
  Info->RemoveLastPart(Notes, Height, true);
  EXPECT_EQ(Info->PartCount(), 3);  // the second, then the placeholder for the rest
  Notes = std::make_unique<TMVFootnoteRefList>(*Page2.Footnotes);
  Info->RemoveLastPart(Notes, Height, true);
  EXPECT_EQ(Info->PartCount(), 2);
  EXPECT_FALSE(Notes);
  EXPECT_EQ(Height, NoteRoom);

  const TMVDeviceResolution Resolution{96, 96, 96, 96};
  const int32_t PageEnd = Run.Printer.DeviceCaps().Height;
  int32_t Used = 0;
  EXPECT_TRUE(Info->FormatNextPart(PageEnd, Resolution, true, Used, Notes, true));
  ASSERT_TRUE(Notes);
  EXPECT_EQ(Notes->front()->GetItemTextRaw(0), "long note");
  std::unique_ptr<TMVFootnoteRefList> LastNotes;
  EXPECT_FALSE(Info->FormatNextPart(PageEnd, Resolution, true, Used, LastNotes, true));
  ASSERT_EQ(Info->PartCount(), 3);
  for (const auto& [Was, Is] : {std::pair{&Second, Info->Parts[1].get()}, std::pair{&Third, Info->Parts[2].get()}}) {
    EXPECT_EQ(Is->PartRowNumbers, Was->PartRowNumbers);
    EXPECT_EQ(Is->PartRowTops, Was->PartRowTops);
    EXPECT_EQ(Is->ContinuedFrom, Was->ContinuedFrom);
    EXPECT_EQ(Is->ContinuesTo, Was->ContinuesTo);
  }
}

// Pages that begin inside a long cell are the cell's soft page breaks, at the line each page
// of it begins with, and not the document's; taking them again replaces them, clearing the
// document's clears them.
TEST_F(TablePrinting, PagesInsideALongCellAreItsSoftPageBreaks) {
  const std::vector<std::string> Lines = NumberedLines(70);
  MakeLongCellTable(Lines);
  TFakeRun Run;
  ASSERT_EQ(FormatPages(Run, true), 3);
  const std::vector<std::vector<std::string>> Drawn = DrawnText(Run.Print, Run.Printer);
  TMVTableCellData& Long = *Table->TableRows->GetRow(2)->GetCell(1);
  for (int32_t Round = 1; Round <= 2; ++Round) {
    SCOPED_TRACE("taken " + std::to_string(Round) + " times");
    Source.RebuildSoftPageBreaks(Run.Print.MainData());
    ASSERT_NE(Source.GetSoftPageBreaks(), nullptr);
    EXPECT_EQ(Source.GetSoftPageBreaks()->Count(), 0);
    EXPECT_EQ(Table->TableRows->GetRow(2)->GetCell(0)->GetSoftPageBreaks(), nullptr);
    const TMVSoftPageBreakList* Breaks = Long.GetSoftPageBreaks();
    ASSERT_NE(Breaks, nullptr);
    ASSERT_EQ(Breaks->Count(), 2);
    for (int32_t B = 0; B < 2; ++B) {
      const std::vector<std::string> OnPage = PiecesWith({Drawn[size_t(B + 1)]}, "Line ");
      ASSERT_FALSE(OnPage.empty());
      EXPECT_EQ(Long.GetItemTextRaw(Breaks->Items(B)->ItemNo), OnPage.front()) << "page " << B + 2;
    }
  }
  EXPECT_TRUE(Source.ClearSoftPageBreaks());
  EXPECT_EQ(Long.GetSoftPageBreaks(), nullptr);
}

// A cut row may begin below other rows only when each of its cells' best heights fits what its
// footnotes leave of the page: one that does not fit once its footnote takes its room moves
// to the next page with its footnote (where, first on the page, it takes what is left).
TEST_F(TablePrinting, CutRowWhoseBestHeightLeavesNoRoomForItsFootnoteMovesOn) {
  MakeLongCellTable(NumberedLines(60));
  TMVTableCellData& Mate = *Table->TableRows->GetRow(2)->GetCell(0);
  const int32_t Overhead = 2 * (Table->CellVPadding() + Table->CellBorderWidth()) + Table->CellVSpacing();
  // The room the cut row's cells have on the first page, from a run without the footnote.
  int32_t Room = 0;
  {
    TFakeRun Run;
    ASSERT_EQ(FormatPages(Run, true), 3);
    const TMVTablePrintPart& First = *TableDrawItem(Run.Print)->Parts[0];
    ASSERT_EQ(First.PartRowNumbers, (std::vector<int32_t>{1, 2, 2}));
    Room = First.PartRowTops.back() - First.PartRowTops[1] - Overhead;
  }
  Table->SetCellBestHeight(Room - 4, 2, 0);
  AddFootnote(Mate, "mate note");
  Table->MarkChanged();
  TFakeRun Run;
  const int32_t Pages = FormatPages(Run, true);
  ASSERT_GE(Pages, 2);
  const std::vector<std::vector<std::string>> Drawn = DrawnText(Run.Print, Run.Printer);
  for (const char* Text : {"Mate", "mate note", "Line 001"}) {
    EXPECT_EQ(CountOf(Drawn[0], Text), 0) << Text;
    EXPECT_EQ(CountOf(Drawn[1], Text), 1) << Text;
  }
  const TMVTablePrintInfo* Info = TableDrawItem(Run.Print);
  ASSERT_NE(Info, nullptr);
  const TMVTablePrintPart& Second = *Info->Parts[1];
  EXPECT_EQ(Second.GetPageBreakOffset(), 2);
  EXPECT_LE(Second.Height, Run.Printer.DeviceCaps().Height);
  EXPECT_EQ(PiecesWith(Drawn, "Line "), NumberedLines(60));
}

// With the content of cells not heightening rows that have a best height, such a cell in a row
// cut for a long cell beside it is not continued: what its box on the page shows is all of it.
TEST_F(TablePrinting, CellKeptToItsBestHeightIsNotContinued) {
  MakeLongCellTable(NumberedLines(70), NumberedLines(60, "Mate "));
  TMVTableOptions Options = Table->Options();
  Options.Include(mvtoIgnoreContentHeight);
  Table->SetOptions(Options);
  Table->SetCellBestHeight(40, 2, 0);
  Table->MarkChanged();
  TFakeRun Run;
  ASSERT_EQ(FormatPages(Run, true), 3);
  const std::vector<std::vector<std::string>> Drawn = DrawnText(Run.Print, Run.Printer);
  EXPECT_EQ(PiecesWith({Drawn[0]}, "Mate ").front(), "Mate 001");
  for (size_t P = 1; P < Drawn.size(); ++P)
    EXPECT_TRUE(PiecesWith({Drawn[P]}, "Mate ").empty()) << "page " << P + 1;
  EXPECT_EQ(PiecesWith(Drawn, "Line "), NumberedLines(70));
  const TMVTablePrintInfo* Info = TableDrawItem(Run.Print);
  ASSERT_NE(Info, nullptr);
  EXPECT_EQ(Info->Parts[0]->ContinuesTo, (std::vector<int32_t>{0, 2}));
}
