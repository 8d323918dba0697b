// Tables printed over several pages: a 300-row table with a heading row paginated on the fake
// printer (rows split by page, every part below the repeated heading row, a row taller than a
// page placed anyway) and printed to a PDF file whose every page shows the heading; one page
// part written as a table of its own; the footnotes of a table that moves to the next page go
// with it.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "engine/layout/PrintComponent.h"
#include "engine/layout/PrintableData.h"
#include "engine/layout/Pagination.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/Notes.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/graphics/Font.h"
#include "platform/printing/Printer.h"
#include "tests/support/TestSupport.h"

namespace {

void RegisterFixedFont() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    const std::string Path = mvx::test::DataPath("graphics/MVXFixedTest.ttf");
    if (!RegisterFontFile(Path))
      throw std::runtime_error("cannot register " + Path);
  });
}

std::string RowText(int32_t Row) {
  std::string S = std::to_string(Row);
  return "Row " + std::string(3 - S.size(), '0') + S;
}

constexpr int32_t RowCount = 300;
constexpr int32_t TallRow = 150;  // 80 lines: taller than a page

class TablePrinting : public testing::Test {
protected:
  TablePrinting() {
    RegisterFixedFont();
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

  TMVStyle Sheet;
  TMVFixedAreaFormattedData Source{&Sheet, nullptr};
  TMVTableItemInfo* Table = nullptr;
};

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
    const bool HoldsTallRow = Part.GetPageBreakOffset() <= TallRow && TallRow < NextRow;
    if (HoldsTallRow) {
      // A row taller than a page takes a page of its own, cut at the page's end.
      EXPECT_EQ(Part.RowPositionCount(), 1);
      EXPECT_GT(Part.Height, PageHeight);
    } else {
      EXPECT_LE(Part.Height, PageHeight);
    }
    // The next row would not have fitted.
    if (P + 1 < Pages && !HoldsTallRow && Part.GetPageBreakOffset() + Part.RowPositionCount() != TallRow) {
      const int32_t RowHeight = Part.PartRowTops[1] - Part.PartRowTops[0];
      EXPECT_GT(Part.Height + RowHeight, PageHeight);
    }
  }
  EXPECT_EQ(NextRow, RowCount);
}

TEST_F(TablePrinting, TableWithoutRowSplitIsPlacedWhole) {
  Table->SetPrintOptions(TMVTablePrintOptions{});
  TMVFakePrinter Printer{96, 96, 300, 400, 0, 0};
  TMVPrint Print{Printer};
  Print.AssignSource(Source);
  Print.FormatPages();
  const TMVTablePrintInfo* Info = TableDrawItem(Print);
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

TEST_F(TablePrinting, EveryPdfPageShowsTheHeading) {
  MVX_REQUIRE_TOOL("pdftotext");
  SetFont("Liberation Sans", 10);
  mvx::test::TempDir Dir;
  const std::string File = Dir.File("table.pdf");
  TMVQtPrinter Printer;
  TMVPrint Print(Printer);
  const int32_t Pages = PrintToPdf(Print, Printer, Source, File);
  ASSERT_GE(Pages, 3);
  const TMVTablePrintInfo* Info = TableDrawItem(Print);
  ASSERT_NE(Info, nullptr);

  for (int32_t P = 1; P <= Pages; ++P) {
    SCOPED_TRACE("page " + std::to_string(P));
    const std::string Text = PdfPageText(File, P);
    EXPECT_NE(Text.find("Heading"), std::string::npos) << Text.substr(0, 200);
    // And the page's own first row, which the page before did not show.
    const int32_t First = Info->Parts[size_t(P - 1)]->GetPageBreakOffset();
    EXPECT_NE(Text.find(RowText(First)), std::string::npos);
    if (P > 1)
      EXPECT_EQ(Text.find(RowText(First - 1) + "\n"), std::string::npos);
  }
}

TEST_F(TablePrinting, TablePlacedWholeIsPrinted) {
  MVX_REQUIRE_TOOL("pdftotext");
  SetFont("Liberation Sans", 10);
  Table->SetPrintOptions(TMVTablePrintOptions{});
  Table->TableRows->DeleteRowsFree(3, RowCount - 3);
  mvx::test::TempDir Dir;
  const std::string File = Dir.File("whole.pdf");
  TMVQtPrinter Printer;
  TMVPrint Print(Printer);
  ASSERT_EQ(PrintToPdf(Print, Printer, Source, File), 1);
  const std::string Text = PdfPageText(File, 1);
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

}  // namespace
