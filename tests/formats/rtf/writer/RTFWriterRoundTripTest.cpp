// Our RTF read back by our own reader: the page setup comes back exactly in whole twips, and a
// document of styled runs, line breaks, hyperlinks and notes comes back as the same document
// (compared by its native save), Vietnamese single-byte text included; lists and tables come
// back with the same markers, grid, spans and cell contents.
#include <gtest/gtest.h>

#include <regex>

#include "WriterFixture.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableStorage.h"
#include "engine/model/DocParameters.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/ListStyles.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/StandaloneMVData.h"
#include "formats/rtf/RTFImport.h"
#include "formats/rtf/RTFReader.h"
#include "platform/Stream.h"
#include "platform/pictures/Bitmap.h"

namespace {

using mvx::rtftest::TWriterDocument;

// Rtf read into Target with the import settings given.
int32_t ReadInto(const std::string& Rtf, TCustomMVData& Target, TMVRTFImportSettings& Settings) {
  TMemoryStream Stream;
  Stream.WriteBuffer(Rtf.data(), int64_t(Rtf.size()));
  Stream.SetPosition(0);
  return Settings.ReadRTFStream(Stream, Target);
}

std::string NativeOf(TCustomMVData& Document) {
  TMemoryStream Stream;
  EXPECT_TRUE(mvx::SaveMVFToStream(Document, Stream, false, clNone, nullptr, nullptr));
  return Stream.Bytes();
}

TMVDocParameters Page(TMVUnits Units, TPrinterOrientation Orientation, std::initializer_list<long double> Lengths) {
  TMVDocParameters P;
  P.Units = Units;
  P.Orientation = Orientation;
  TMVDocParameters::TLength* Fields[] = {&P.PageWidth, &P.PageHeight, &P.LeftMargin, &P.RightMargin,
                                         &P.TopMargin, &P.BottomMargin, &P.HeaderY,   &P.FooterY};
  size_t I = 0;
  for (long double Length : Lengths)
    *Fields[I++] = Length;
  return P;
}

TEST(RtfWriterRoundTrip, PageSetupComesBackInWholeTwips) {
  const TMVDocParameters Cases[] = {
      Page(mvuInches, poPortrait, {8.5, 11, 1, 1, 1, 1, 0.5, 0.5}),
      Page(mvuInches, poLandscape, {11, 8.5, 0.5, 0.75, 1.25, 1.5, 0.25, 0.3}),
      Page(mvuCentimeters, poPortrait, {21.59, 27.94, 2.54, 1.27, 5.08, 3.81, 1.27, 2.54}),
      Page(mvuPoints, poLandscape, {842, 595, 36, 72, 54, 18, 9, 27}),
  };
  for (const TMVDocParameters& Written : Cases) {
    SCOPED_TRACE(std::to_string(int(Written.Units)) + " " + std::to_string(int(Written.Orientation)));
    TWriterDocument D;
    D.Para("page");
    TMVRTFOptions Options = D.Doc.GetRTFOptions();
    Options.Include(mvrtfSaveDocParameters);
    D.Doc.SetRTFOptions(Options);
    D.Settings.DocParameters = &Written;
    TMVStyle Sheet;
    TMVStandaloneData Target(&Sheet);
    TMVRTFImportSettings Settings;
    Settings.ReadDocParameters = true;
    TMVDocParameters Read;
    Read.Units = Written.Units;
    Settings.DocParameters = &Read;
    ASSERT_EQ(ReadInto(D.Rtf(), Target, Settings), 0);
    EXPECT_EQ(Read.Orientation, Written.Orientation);
    const auto Twips = [](const TMVDocParameters& P) {
      return std::vector<int32_t>{P.UnitsToTwips(P.PageWidth), P.UnitsToTwips(P.PageHeight),
                                  P.UnitsToTwips(P.LeftMargin), P.UnitsToTwips(P.RightMargin),
                                  P.UnitsToTwips(P.TopMargin), P.UnitsToTwips(P.BottomMargin),
                                  P.UnitsToTwips(P.HeaderY), P.UnitsToTwips(P.FooterY)};
    };
    EXPECT_EQ(Twips(Read), Twips(Written));
  }
}

TEST(RtfWriterRoundTrip, ReaderSeesEveryRowAndCell) {
  TWriterDocument D;
  D.Para("before");
  D.MergedAndNestedTable("innerleft", "innerright");
  D.Para("after");
  TMVRTFReader Reader;
  int32_t Rows = 0, Cells = 0, Tables = 0;
  std::string Text;
  Reader.OnTable = [&](TMVRTFReader&, TMVRTFTableEventKind Kind, bool&) {
    Rows += Kind == mvf_tbl_RowEnd;
    Cells += Kind == mvf_tbl_CellEnd;
    Tables += Kind == mvf_tbl_TableStart;
  };
  Reader.OnNewText = [&](TMVRTFReader&, const AnsiString& Run, TMVRTFPosition) { Text += Run + "|"; };
  const std::string Rtf = D.Rtf();
  TMemoryStream Stream;
  Stream.WriteBuffer(Rtf.data(), int64_t(Rtf.size()));
  Stream.SetPosition(0);
  ASSERT_EQ(Reader.ReadFromStream(Stream), rtf_ec_OK);
  EXPECT_EQ(Rows, 3 + 1) << Rtf;
  // Rows of 2 and 3 cells and the row whose last slot is covered from above (an empty cell), and
  // the nested row of 2.
  EXPECT_EQ(Cells, 2 + 3 + 3 + 2) << Rtf;
  EXPECT_EQ(Tables, 2) << Rtf;
  EXPECT_EQ(Text, "before|r0c0|r0c2|r1c0|r1c1|r1c2|innerleft|innerright|r2c1|after|");
}

TEST(RtfWriterRoundTrip, DocumentReadsBackTheSame) {
  TWriterDocument D;
  const int32_t Bold = D.TextStyle({fsBold});
  const int32_t Italic = D.TextStyle({fsItalic});
  D.Para("Plain ");
  D.Run("bold", Bold);
  D.Run(" and ", 0);
  D.Run("italic", Italic);
  mvx::test::AddLineBreakText(D.Doc, "next line");
  D.Para("Visit ");
  D.Link("the site", "http://example.com/a?b=\"c\"");
  D.Para("Noted");
  D.Footnote("The footnote text.");
  D.Para("Caf\xE9 {braces} and \\backslash");
  const int32_t Vietnamese = D.TextStyle({});
  D.Sheet.TextStyles().Items(Vietnamese)->SetCharset(163);
  D.Para("\xD0\xFD\xF5\xE3", Vietnamese);  // letters of code page 1258
  TMVStyle Sheet;
  Sheet.SetTextStyles(D.Sheet.TextStyles());
  Sheet.SetParaStyles(D.Sheet.ParaStyles());
  TMVStandaloneData Target(&Sheet);
  TMVOptions Options = Target.GetOptions();
  Options.Include(mvoTagsArePChars);
  Target.SetOptions(Options);
  Target.SetMVFOptions(D.Doc.GetMVFOptions());
  // Into the styles of the document written, as the closest existing ones.
  TMVRTFImportSettings Settings;
  Settings.SetTextStyleMode(mvrsUseClosest);
  Settings.SetParaStyleMode(mvrsUseClosest);
  ASSERT_EQ(ReadInto(D.Rtf(), Target, Settings), 0);
  EXPECT_EQ(NativeOf(Target), NativeOf(D.Doc));
}

// Right-to-left paragraphs come back right-to-left with their alignments and both indents, one
// that starts with a picture too, and the paragraph after them without a direction; LibreOffice
// reads the same paragraphs right-to-left, with the indents on the same sides.
TEST(RtfWriterRoundTrip, RightToLeftParagraphsKeepTheirDirectionAndIndents) {
  TWriterDocument D;
  const auto AddPara = [&](TMVAlignment Alignment, int32_t Left, int32_t Right) {
    TParaInfo* Para = D.Sheet.ParaStyles().Add();
    Para->SetBiDiMode(mvbdRightToLeft);
    Para->SetAlignment(Alignment);
    Para->SetLeftIndent(Left);
    Para->SetRightIndent(Right);
    return D.Sheet.ParaStyles().Count() - 1;
  };
  const int32_t Indented = AddPara(mvaLeft, 16, 48);
  const int32_t AtTheRight = AddPara(mvaRight, 0, 0);
  D.Para("first words", 0, Indented);
  D.Para("right words", 0, AtTheRight);
  mvx::test::AddPictureItem(D.Doc, std::make_unique<TBitmap>(8, 4, pf24bit), AtTheRight);
  D.Run(" after the picture", 0);
  D.Para("plain words");
  const std::string Rtf = D.Rtf();
  TMVStyle Sheet;
  TMVStandaloneData Target(&Sheet);
  TMVRTFImportSettings Settings;
  ASSERT_EQ(ReadInto(Rtf, Target, Settings), 0);
  struct TWanted {
    TMVBiDiMode Direction;
    TMVAlignment Alignment;
    int32_t Left, Right;
  };
  std::vector<TWanted> Paragraphs;
  for (int32_t I = 0; I < Target.GetItemCount(); ++I)
    if (Target.GetItem(I)->StartsParagraph()) {
      const TParaInfo& P = *Sheet.ParaStyles().Items(Target.GetItem(I)->ParaNo);
      Paragraphs.push_back({P.BiDiMode(), P.Alignment(), P.LeftIndent(), P.RightIndent()});
    }
  ASSERT_EQ(Paragraphs.size(), 4u) << Rtf;
  const TWanted Wanted[] = {{mvbdRightToLeft, mvaLeft, 16, 48},
                            {mvbdRightToLeft, mvaRight, 0, 0},
                            {mvbdRightToLeft, mvaRight, 0, 0},
                            {mvbdUnspecified, mvaLeft, 0, 0}};
  for (size_t I = 0; I < Paragraphs.size(); ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(Paragraphs[I].Direction, Wanted[I].Direction);
    EXPECT_EQ(Paragraphs[I].Alignment, Wanted[I].Alignment);
    EXPECT_EQ(Paragraphs[I].Left, Wanted[I].Left);
    EXPECT_EQ(Paragraphs[I].Right, Wanted[I].Right);
  }
  std::string Error;
  const std::string Flat = mvx::rtftest::ConvertWithLibreOffice(Rtf, "fodt", Error);
  if (Flat.empty())
    GTEST_SKIP() << Error;
  // The indented paragraph's style: right-to-left, 0.5 inch where it starts (at the right, which
  // LibreOffice calls the left margin of such a paragraph, as RTF does) and 1/6 inch at its end.
  const std::regex Style("<style:paragraph-properties fo:margin-left=\"0\\.5in\" fo:margin-right=\"0\\.1665in\""
                         "[^>]*style:writing-mode=\"rl-tb\"");
  EXPECT_TRUE(std::regex_search(Flat, Style)) << Flat;
}

// The structure of a document: each item's kind and text, each marker's level and numbering, each
// table's grid with the spans and contents of its cells.
std::string Outline(const TCustomMVData& Document) {
  std::string Out;
  for (int32_t I = 0; I < Document.GetItemCount(); ++I) {
    const TCustomMVItemInfo& Item = *Document.GetItem(I);
    Out += Item.StartsParagraph() ? "\n" : " ";
    if (const auto* Marker = dynamic_cast<const TMVMarkerItemInfo*>(&Item)) {
      const auto& Lists = static_cast<const TMVStyle*>(Document.GetMVStyle())->ListStyles();
      const TMVListLevel* Level = Marker->GetLevelInfo(Lists);
      Out += "<marker " + std::to_string(Marker->Level) + " " + std::to_string(Level ? int(Level->ListType()) : -1) + ">";
    } else if (const auto* Table = dynamic_cast<const TMVTableItemInfo*>(&Item)) {
      Out += "<table " + std::to_string(Table->GetRowCount()) + "x" + std::to_string(Table->GetColCount());
      for (int32_t R = 0; R < Table->GetRowCount(); ++R)
        for (int32_t C = 0; C < Table->GetColCount(); ++C)
          if (const TMVTableCellData* Cell = Table->TableRows->CellOrNull(R, C))
            Out += " [" + std::to_string(R) + "," + std::to_string(C) + " " + std::to_string(Cell->RowSpan) + "x" +
                   std::to_string(Cell->ColSpan) + ":" + Outline(*Cell) + "]";
      Out += ">";
    } else
      Out += Document.GetItemTextRaw(I);
  }
  return Out;
}

// Lists and tables come back with the same markers, grid, spans and cell contents (the styles
// the import matches or adds for them are its own choice).
TEST(RtfWriterRoundTrip, ListsAndTablesReadBackWithTheSameShape) {
  TWriterDocument D;
  D.BulletedAndNumbered({"apple", "banana"}, {"first", "second"});
  D.Para("before the table");
  D.MergedAndNestedTable("innerleft", "innerright");
  D.Para("after the table");
  TMVStyle Sheet;
  Sheet.SetTextStyles(D.Sheet.TextStyles());
  Sheet.SetParaStyles(D.Sheet.ParaStyles());
  TMVStandaloneData Target(&Sheet);
  TMVRTFImportSettings Settings;
  Settings.SetParaStyleMode(mvrsAddIfNeeded);  // list markers are built in this mode
  const std::string Rtf = D.Rtf();
  ASSERT_EQ(ReadInto(Rtf, Target, Settings), 0);
  EXPECT_EQ(Outline(Target), Outline(D.Doc)) << Rtf;
}

}  // namespace
