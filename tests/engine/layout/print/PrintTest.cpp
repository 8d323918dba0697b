// Printing and page drawing: a real print run to a PDF file that keeps its text, copies and
// collation on the fake printer, a job that fails while a page is drawn, the report helper
// drawing every page of a long document onto an image and onto the metafile recorder, and the
// page background.
//
// The fake printer and the report helper use the fixed-metrics test font (9 points: 12 pixels
// a line) at the screen's resolution, so a text area 100 pixels high holds eight lines.
#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/layout/FixedAreaFormattedData.h"
#include "engine/layout/ItemLayoutDrawing.h"
#include "engine/layout/PageDrawing.h"
#include "engine/layout/PrintComponent.h"
#include "engine/layout/ReportHelper.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/Notes.h"
#include "engine/model/ControlItem.h"
#include "engine/model/NativeRecords.h"
#include "engine/model/PictureItem.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/metafile/EmfRecords.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileCanvas.h"
#include "platform/pictures/Bitmap.h"
#include "platform/printing/Printer.h"
#include "tests/support/TestControl.h"
#include "tests/support/ImagePixels.h"
#include "tests/support/FixedFont.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Number(int32_t N, int32_t Digits) {
  std::string S = std::to_string(N);
  return std::string(size_t(std::max<int32_t>(Digits - int32_t(S.size()), 0)), '0') + S;
}

// The texts of the text records of a recording, in order.
std::vector<std::string> RecordedTexts(const TMetafile& Meta) {
  std::vector<std::string> Texts;
  if (Meta.Empty())
    return Texts;
  const mvx::emf::TEmfReader Reader(Meta.EnhancedData());
  for (const mvx::emf::TEmfRecord& R : Reader.Records()) {
    if (R.Type != mvx::emf::EMR_EXTTEXTOUTW)
      continue;
    const uint32_t Count = R.UInt32(44), At = R.UInt32(48);
    std::string Text;
    for (uint32_t I = 0; I < Count; ++I)
      Text += char(R.UInt16(At + 2 * I));
    Texts.push_back(Text);
  }
  return Texts;
}

// The lines of a recording, "x1,y1-x2,y2" each (a move and the line from it).
std::vector<std::string> RecordedLines(const TMetafile& Meta) {
  std::vector<std::string> Lines;
  if (Meta.Empty())
    return Lines;
  const mvx::emf::TEmfReader Reader(Meta.EnhancedData());
  TPoint From{0, 0};
  for (const mvx::emf::TEmfRecord& R : Reader.Records()) {
    if (R.Type == mvx::emf::EMR_MOVETOEX) {
      From = R.PointL(8);
    } else if (R.Type == mvx::emf::EMR_LINETO) {
      const TPoint To = R.PointL(8);
      Lines.push_back(std::to_string(From.X) + "," + std::to_string(From.Y) + "-" + std::to_string(To.X) + "," +
                      std::to_string(To.Y));
      From = To;
    }
  }
  return Lines;
}

// A Width x Height picture that is clear (white, the transparent colour) in its left half and
// blue in its right half.
std::unique_ptr<TBitmap> ClearAndBluePicture(int32_t Width, int32_t Height) {
  auto Picture = std::make_unique<TBitmap>(Width, Height);
  Picture->Canvas().Brush().SetColor(clWhite);
  Picture->Canvas().FillRect(TRect{0, 0, Width, Height});
  Picture->Canvas().Brush().SetColor(clBlue);
  Picture->Canvas().FillRect(TRect{Width / 2, 0, Width, Height});
  Picture->SetTransparentMode(tmFixed);
  Picture->SetTransparentColor(clWhite);
  Picture->SetTransparent(true);
  return Picture;
}

// The first row and column holding a dark pixel; (-1, -1) on a blank image.
TPoint FirstInk(const QImage& Image) {
  TPoint P{-1, -1};
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      if (qGray(Image.pixel(X, Y)) < 128) {
        if (P.Y < 0)
          P.Y = Y;
        if (P.X < 0 || X < P.X)
          P.X = X;
      }
  return P;
}

class Printing : public testing::Test {
protected:
  Printing() {
    mvx::test::RegisterFixedFont();
    SetFont("MVX Fixed Test", 9);
  }
  void SetFont(const std::string& Name, int32_t Size) {
    for (int32_t I = 0; I < Sheet.TextStyles().Count(); ++I) {
      Sheet.TextStyles().Items(I)->SetFontName(Name);
      Sheet.TextStyles().Items(I)->SetSize(Size);
    }
  }
  // Lines paragraphs of one line each: "Line 0001", "Line 0002", ...
  void AddLines(TCustomMVData& Doc, int32_t Lines) {
    for (int32_t I = 1; I <= Lines; ++I)
      Doc.AddTextNoTag("Line " + Number(I, 4), 0, 0);
  }

  TMVStyle Sheet;
  TMVFixedAreaFormattedData Source{&Sheet, nullptr};
};

// --- A real print run -----------------------------------------------------------------------

TEST_F(Printing, PrintsAMultiPageDocumentToAPdfFile) {
  MVX_REQUIRE_TOOL("pdfinfo");
  MVX_REQUIRE_TOOL("pdftoppm");
  MVX_REQUIRE_TOOL("pdftotext");
  SetFont("Liberation Sans", 12);
  AddLines(Source, 130);
  mvx::test::TempDir Dir;
  const std::string File = Dir.File("lines.pdf");
  TMVQtPrinter Printer;
  Printer.SetOutputFileName(File);
  Printer.SetPageSize(210, 297, false);
  Printer.SetResolution(300);
  TMVPrint Print(Printer);
  Print.AssignSource(Source);
  const int32_t Pages = Print.FormatPages();
  ASSERT_GE(Pages, 3);
  Print.Print("Lines", 1, false);
  EXPECT_FALSE(Printer.Printing());

  const mvx::test::ToolResult Info = mvx::test::RunTool({"pdfinfo", File});
  ASSERT_EQ(Info.ExitCode, 0) << Info.Errors;
  EXPECT_NE(Info.Output.find("Pages:           " + std::to_string(Pages) + "\n"), std::string::npos) << Info.Output;
  EXPECT_NE(Info.Output.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << Info.Output;

  // Each page shows its own lines: as many bands of ink, top to bottom, as the page has lines.
  const mvx::test::ToolResult Raster =
      mvx::test::RunTool({"pdftoppm", "-r", "72", "-gray", "-png", File, Dir.File("page")});
  ASSERT_EQ(Raster.ExitCode, 0) << Raster.Errors;
  TCustomMainPtblMVData& Main = Print.MainData();
  for (int32_t P = 1; P <= Pages; ++P) {
    QImage Image;
    ASSERT_TRUE(Image.load(QString::fromStdString(Dir.File("page-" + std::to_string(P) + ".png")))) << P;
    EXPECT_EQ(Image.width(), 595);
    int32_t Bands = 0;
    bool InBand = false;
    for (int Y = 0; Y < Image.height(); ++Y) {
      bool Ink = false;
      for (int X = 0; X < Image.width() && !Ink; ++X)
        Ink = qGray(Image.pixel(X, Y)) < 160;
      Bands += Ink && !InBand ? 1 : 0;
      InBand = Ink;
    }
    int32_t First = 0, Part = 0, Last = 0;
    Main.GetPageDrawItems(P, First, Part, Last);
    EXPECT_EQ(Bands, Last - First + 1) << "page " << P;

    // And they are text: the page's lines come back in order, and nothing else.
    const std::string Page = std::to_string(P);
    const mvx::test::ToolResult Text = mvx::test::RunTool({"pdftotext", "-f", Page, "-l", Page, File, "-"});
    ASSERT_EQ(Text.ExitCode, 0) << Text.Errors;
    std::string Expected;
    for (int32_t Item = First; Item <= Last; ++Item)
      Expected += "Line " + Number(Item + 1, 4) + "\n";
    std::string Got;
    std::istringstream Lines(Text.Output);
    for (std::string Line; std::getline(Lines, Line);)
      if (Line.find_first_not_of(" \f") != std::string::npos)
        Got += Line + "\n";
    EXPECT_EQ(Got, Expected) << "page " << P;
  }
}

// --- Copies, collation, ranges and errors on the fake printer --------------------------------

class FakePrinting : public Printing {
protected:
  FakePrinting() {
    Printer.KeepImages = true;
    // Three pages. The test font draws every character as the same box: lines of different
    // lengths tell the pages apart.
    for (int32_t I = 1; I <= 24; ++I)
      Source.AddTextNoTag(std::string(size_t(I), 'x'), 0, 0);
    Print.LeftMarginMM = Print.RightMarginMM = Print.TopMarginMM = Print.BottomMarginMM = 0;
    Print.AssignSource(Source);
    Print.FormatPages();
    Print.OnSendingToPrinter = [this](TMVPrint&, int32_t Page, TMVPrintingStep Step) {
      Events += (Events.empty() ? "" : " ") + std::string(Step == mvpsStarting ? "s" : Step == mvpsFinished ? "f" : "") +
                (Step == mvpsProceeding ? std::to_string(Page) : "");
    };
  }
  // The page number each kept sheet shows, found among the sheets of one plain run.
  std::string SheetPages(const std::vector<TMVFakePrinter::TSheet>& Reference) const {
    std::string S;
    for (const TMVFakePrinter::TSheet& Sheet : Printer.Sheets) {
      int32_t Found = 0;
      for (size_t I = 0; I < Reference.size(); ++I)
        if (*Reference[I].Image == *Sheet.Image)
          Found = int32_t(I) + 1;
      S += (S.empty() ? "" : " ") + std::to_string(Found);
    }
    return S;
  }

  // Page PageNo of the laid-out pages drawn into Meta, measured on the printer's canvas.
  void RecordPage(TMetafile& Meta, int32_t PageNo) {
    std::unique_ptr<TCanvas> Reference = Printer.CreateInfoCanvas();
    TMetafileCanvas Canvas(Meta, Reference.get());
    mvx::DrawPrintedPage(Print.Layout(), PageNo, Canvas, false, false, TMVPageDrawing());
  }

  TMVFakePrinter Printer{96, 96, 200, 100, 0, 0};
  TMVPrint Print{Printer};
  std::string Events;
};

TEST_F(FakePrinting, CopiesAndCollationGiveThePagesInOrder) {
  ASSERT_EQ(Print.GetPagesCount(), 3);
  Print.PrintPages(1, 3, "reference", 1, false);
  const std::vector<TMVFakePrinter::TSheet> Reference = Printer.Sheets;
  ASSERT_EQ(Reference.size(), 3u);
  ASSERT_FALSE(*Reference[0].Image == *Reference[1].Image);

  const struct {
    int32_t First, Last, Copies;
    bool Collate, DeviceCopies;
    const char* Pages;  // the sheets sent
    int32_t SheetCopies;
    const char* Events;
  } Cases[] = {
      {1, 3, 2, true, false, "1 2 3 1 2 3", 1, "s 1 2 3 1 2 3 f"},
      {1, 2, 3, false, false, "1 1 1 2 2 2", 1, "s 1 1 1 2 2 2 f"},
      {1, 3, 2, true, true, "1 2 3", 2, "s 1 2 3 f"},
      {2, 3, 2, false, true, "2 2 3 3", 1, "s 2 2 3 3 f"},
      {3, 2, 2, true, false, "", 0, ""},
  };
  for (const auto& C : Cases) {
    const std::string Name = std::to_string(C.First) + ".." + std::to_string(C.Last) + " x" + std::to_string(C.Copies) +
                             (C.Collate ? " collated" : "") + (C.DeviceCopies ? " by the device" : "");
    Printer.Sheets.clear();
    Printer.DeviceCopies = C.DeviceCopies;
    Printer.SetCopies(7);
    Events.clear();
    Print.PrintPages(C.First, C.Last, "job", C.Copies, C.Collate);
    EXPECT_EQ(SheetPages(Reference), C.Pages) << Name;
    for (const TMVFakePrinter::TSheet& Sheet : Printer.Sheets) {
      EXPECT_EQ(Sheet.Copies, C.SheetCopies) << Name;
      EXPECT_EQ(Sheet.Title, "job") << Name;
    }
    EXPECT_EQ(Events, C.Events) << Name;
    EXPECT_EQ(Printer.Copies(), 7) << Name;
  }
}

TEST_F(FakePrinting, AnErrorWhileDrawingAPageEndsTheJobAndKeepsTheCopyCount) {
  Print.OnPagePrepaint = [](TCustomMVPrint&, int32_t PageNo, TCanvas&, bool, const TRect&, const TRect&) {
    if (PageNo == 2)
      throw EMarrowViewError("no ink");
  };
  Printer.SetCopies(4);
  EXPECT_THROW(Print.PrintPages(1, 3, "job", 3, false), EMarrowViewError);
  EXPECT_FALSE(Printer.Printing());
  EXPECT_TRUE(Printer.Aborted());
  EXPECT_EQ(Printer.JobsAborted, 1);
  EXPECT_EQ(Printer.JobsEnded, 0);
  EXPECT_TRUE(Printer.Sheets.empty());
  EXPECT_EQ(Printer.Copies(), 4);

  // A range outside the pages is refused before a job starts.
  EXPECT_THROW(Print.PrintPages(2, 4, "job", 1, false), EMarrowViewError);
  EXPECT_EQ(Printer.JobsAborted, 1);

  // The printer is free for the next job.
  Print.OnPagePrepaint = nullptr;
  Print.Print("job", 1, false);
  EXPECT_EQ(Printer.JobsEnded, 1);
  EXPECT_EQ(Printer.Sheets.size(), 3u);
  EXPECT_EQ(Printer.Copies(), 4);
}

TEST_F(FakePrinting, FootnotesAndEndnotePagesAreDrawnUnderTheirSeparators) {
  // Two lines, a footnote reference after them, and an endnote of ten lines: the endnote does
  // not fit under the text and takes two pages of its own.
  Source.Clear();
  Source.AddTextNoTag("first", 0, 0);
  Source.AddTextNoTag("second", 0, 0);
  auto Footnote = std::make_unique<TMVFootnoteItemInfo>(&Source);
  Footnote->Document->AddTextNoTag("footnote", 0, 0);
  Footnote->ItemOptions |= mvioSameAsPrev;
  Footnote->Counter = 1;
  Source.AddItem("", std::move(Footnote));
  auto Endnote = std::make_unique<TMVEndnoteItemInfo>(&Source);
  for (int32_t I = 1; I <= 10; ++I)
    Endnote->Document->AddTextNoTag("end" + std::to_string(I), 0, 0);
  Endnote->ItemOptions |= mvioSameAsPrev;
  Source.AddItem("", std::move(Endnote));
  ASSERT_EQ(Print.FormatPages(), 3);
  ASSERT_EQ(Print.Layout().SeparatorHeight, 12);
  std::vector<std::vector<std::string>> Texts, Lines;
  for (int32_t P = 1; P <= 3; ++P) {
    TMetafile Meta;
    RecordPage(Meta, P);
    std::vector<std::string> Shown;
    for (const std::string& T : RecordedTexts(Meta))
      if (!T.empty())
        Shown.push_back(T);
    Texts.push_back(Shown);
    Lines.push_back(RecordedLines(Meta));
  }
  // Page 1: the text; the footnote at the page's bottom under a separator a third of the text
  // width long; the endnote's first line below the text under a short separator. The endnote's
  // own pages: a separator across the text width at their top. The footnote's mark shows its
  // number on the page.
  EXPECT_EQ(Texts[0], (std::vector<std::string>{"first", "second", "1", "footnote", "end1"}));
  EXPECT_EQ(Lines[0], (std::vector<std::string>{"6,82-54,82", "6,54-54,54"}));
  EXPECT_EQ(Texts[1], (std::vector<std::string>{"end2", "end3", "end4", "end5", "end6", "end7", "end8"}));
  EXPECT_EQ(Lines[1], (std::vector<std::string>{"6,6-188,6"}));
  EXPECT_EQ(Texts[2], (std::vector<std::string>{"end9", "end10"}));
  EXPECT_EQ(Lines[2], (std::vector<std::string>{"6,6-188,6"}));
}

TEST_F(FakePrinting, FootnotesNumberedPageByPageShowTheirNumberOnThePage) {
  // Footnotes 9 and 10 of a longer document fall on pages 1 and 2: numbered page by page both
  // show 1, in the mark after the text and in the reference that opens the note's text. The
  // marks were laid out as wide as "9" and "10"; the text after the second mark closes up.
  const auto AddFootnote = [this](const std::string& Number) {
    auto Footnote = std::make_unique<TMVFootnoteItemInfo>(&Source);
    Footnote->Text = Number;
    Footnote->Counter = std::stoi(Number);
    Footnote->ItemOptions |= mvioSameAsPrev;
    auto Reference = std::make_unique<TMVNoteReferenceItemInfo>(Footnote->Document.get());
    Reference->ParaNo = 0;
    Footnote->Document->AddItem("", std::move(Reference));
    Footnote->Document->AddTextNoTag("n" + Number, 0, -1);
    Source.AddItem("", std::move(Footnote));
  };
  Source.Clear();
  Source.AddTextNoTag("first", 0, 0);
  AddFootnote("9");
  for (int32_t I = 0; I < 6; ++I)
    Source.AddTextNoTag("x", 0, 0);
  Source.AddTextNoTag("last", 0, 0);
  AddFootnote("10");
  Source.AddTextNoTag("tail", 0, -1);
  ASSERT_EQ(Print.FormatPages(), 2);

  const auto Shown = [this](int32_t PageNo) {
    TMetafile Meta;
    RecordPage(Meta, PageNo);
    std::vector<std::string> Texts;
    for (const std::string& T : RecordedTexts(Meta))
      if (!T.empty() && T != "x")
        Texts.push_back(T);
    return Texts;
  };
  EXPECT_EQ(Shown(1), (std::vector<std::string>{"first", "1", "1", "n9"}));
  EXPECT_EQ(Shown(2), (std::vector<std::string>{"last", "1", "tail", "1", "n10"}));
  // The second mark is one character wide and "tail" follows it at once.
  const TCustomMainPtblMVData& Main = Print.MainData();
  const int32_t Mark = Main.DrawItems.Count() - 2;
  EXPECT_EQ(Main.DrawItems[Mark]->Width, 7);
  EXPECT_EQ(Main.DrawItems[Mark + 1]->Left, Main.DrawItems[Mark]->Left + 7);
  // Printing numbers nothing in the document itself.
  EXPECT_EQ(static_cast<TMVFootnoteItemInfo*>(Source.GetItem(Source.GetItemCount() - 2))->Text, "10");

  // Numbered through the document, each shows its own number.
  Sheet.SetFootnotePageReset(false);
  ASSERT_EQ(Print.FormatPages(), 2);
  EXPECT_EQ(Shown(2), (std::vector<std::string>{"last", "10", "tail", "10", "n10"}));
}

TEST_F(FakePrinting, APageIsSavedInTheNativeFormatWithItsOwnItems) {
  // Page 2 holds lines 9 to 16; pages outside the layout save nothing.
  TMemoryStream Stream;
  ASSERT_TRUE(Print.SavePageAsMVF(Stream, 2));
  EXPECT_EQ(Print.MainData().SavePageNo, 2);
  TMVFixedAreaFormattedData Loaded(&Sheet, nullptr);
  Stream.SetPosition(0);
  TColor Color = clNone;
  TMVLayoutInfo Layout;
  ASSERT_TRUE(mvx::LoadMVFFromStream(Loaded, Stream, Color, &Layout, nullptr));
  ASSERT_EQ(Loaded.GetItemCount(), 8);
  for (int32_t I = 0; I < 8; ++I)
    EXPECT_EQ(Loaded.GetItemTextA(I), std::string(size_t(I + 9), 'x')) << I;
  TMemoryStream Nothing;
  EXPECT_FALSE(Print.SavePageAsMVF(Nothing, 0));
  EXPECT_FALSE(Print.SavePageAsMVF(Nothing, 4));
  EXPECT_EQ(Nothing.Size(), 0);

  // A paragraph cut by the page break: each page keeps its own words (the space at the break
  // belongs to neither).
  Source.Clear();
  std::string Text;
  for (int32_t I = 0; I < 20; ++I)
    Text += (I > 0 ? " " : "") + std::string("w") + char('a' + I);
  Source.AddTextNoTag(Text, 0, 0);
  Print.LeftMarginMM = Print.RightMarginMM = 20;  // 76 pixels a side: 48 wide, two words a line
  ASSERT_EQ(Print.FormatPages(), 2);
  std::string Pages[2];
  for (int32_t P = 1; P <= 2; ++P) {
    TMemoryStream Page;
    ASSERT_TRUE(Print.SavePageAsMVF(Page, P)) << P;
    Page.SetPosition(0);
    TMVLayoutInfo PageLayout;
    ASSERT_TRUE(mvx::LoadMVFFromStream(Loaded, Page, Color, &PageLayout, nullptr)) << P;
    ASSERT_EQ(Loaded.GetItemCount(), 1) << P;
    Pages[P - 1] = Loaded.GetItemTextA(0);
  }
  EXPECT_EQ(Pages[0], "wa wb wc wd we wf wg wh wi wj wk wl wm wn wo wp");
  EXPECT_EQ(Pages[1], "wq wr ws wt");
}

TEST_F(FakePrinting, AControlPrintsThePictureThePrintHandlerGives) {
  Source.Clear();
  auto Control = std::make_unique<mvx::test::TTestControl>(30, 20);  // draws nothing itself
  IMVControl* Expected = Control.get();
  auto Item = std::make_unique<TMVControlItemInfo>(&Source, std::move(Control), mvvaBaseline);
  Item->ParaNo = 0;
  TMVControlItemInfo& Printed = *Item;
  Source.AddItem("", std::move(Item));
  ASSERT_EQ(Print.FormatPages(), 1);
  const auto Centre = [this] {
    Printer.Sheets.clear();
    Print.Print("control", 1, false);
    return Printer.Sheets.at(0).Image->pixel(1 + 15, 1 + 10);  // inside the spacing
  };
  const QRgb White = qRgb(255, 255, 255);
  int32_t Calls = 0;
  bool GiveImage = true;
  Print.OnPrintComponent = [&](TCustomMVPrint& Sender, IMVControl& PrintMe, std::unique_ptr<TBitmap>& Image,
                               TCustomMainPtblMVData& MV) {
    ++Calls;
    EXPECT_EQ(&Sender, &Print);
    EXPECT_EQ(&PrintMe, Expected);
    EXPECT_EQ(&MV, &Print.MainData());
    if (!GiveImage)
      return;
    Image = std::make_unique<TBitmap>(30, 20);
    Image->Canvas().Brush().SetColor(clBlue);
    Image->Canvas().FillRect(TRect{0, 0, 30, 20});
  };
  EXPECT_EQ(Centre(), qRgb(0, 0, 255));
  EXPECT_EQ(Calls, 1);
  // No picture from the handler, or a hidden control: nothing is printed.
  GiveImage = false;
  EXPECT_EQ(Centre(), White);
  GiveImage = true;
  Printed.Visible = false;
  EXPECT_EQ(Centre(), White);
  EXPECT_EQ(Calls, 2);
}

TEST_F(Printing, MarginsInMillimetresLessThePhysicalOffsetPlaceTheTextAndThePreview) {
  // 300 pixels an inch, 30 pixels the printer cannot print on each side: 20 mm margins are
  // MulDiv(20, 1500, 127) = 236 pixels of paper, 206 of the printable area.
  TMVFakePrinter Printer{300, 300, 900, 900, 30, 30};
  Printer.KeepImages = true;
  AddLines(Source, 2);
  TMVPrint Print(Printer);
  Print.AssignSource(Source);
  ASSERT_EQ(Print.FormatPages(), 1);
  EXPECT_EQ(Print.MainData().Left, 206);
  EXPECT_EQ(Print.MainData().Top, 206);
  Print.Print("margins", 1, false);
  ASSERT_EQ(Printer.Sheets.size(), 1u);
  const TPoint Printed = FirstInk(*Printer.Sheets[0].Image);
  EXPECT_GE(Printed.X, 206);
  EXPECT_LE(Printed.X, 206 + 8);
  EXPECT_GE(Printed.Y, 206);
  EXPECT_LE(Printed.Y, 206 + 12);

  // The preview maps the printable sheet onto its rectangle: at a third of the size the text
  // starts at a third of the distance, and the canvas's mapping is put back.
  QImage Image(300, 310, QImage::Format_RGB32);
  Image.fill(Qt::black);
  {
    TQtCanvas Canvas(Image);
    Print.DrawPreview(1, Canvas, TRect{10, 20, 290, 300});
    EXPECT_EQ(Canvas.MapMode(), MM_TEXT);
    EXPECT_EQ(Canvas.ViewportOrg().X, 0);
  }
  EXPECT_EQ(Image.pixel(5, 5), qRgb(0, 0, 0));    // outside the rectangle
  EXPECT_EQ(Image.pixel(12, 22), qRgb(255, 255, 255));  // the sheet's margin
  QImage Inside = Image.copy(10, 20, 280, 280);
  const TPoint Previewed = FirstInk(Inside);
  EXPECT_NEAR(Previewed.X, Printed.X / 3, 2);
  EXPECT_NEAR(Previewed.Y, Printed.Y / 3, 2);
}

// The margins set through the component's millimetre setters are the ones the next layout
// uses (less the 30 pixels the printer cannot print on), and the getters answer them.
TEST_F(Printing, TheMillimetreSettersGiveTheMarginsOfTheNextLayout) {
  TMVFakePrinter Printer{300, 300, 900, 900, 30, 30};
  AddLines(Source, 2);
  TMVPrint Print(Printer);
  Print.AssignSource(Source);
  ASSERT_EQ(Print.FormatPages(), 1);
  Print.SetLeftMarginMM(10);
  Print.SetTopMarginMM(15);
  Print.SetRightMarginMM(25);
  Print.SetBottomMarginMM(30);
  EXPECT_EQ(Print.MainData().Left, 206) << "the layout made before stays";
  ASSERT_EQ(Print.FormatPages(), 1);
  // MulDiv(mm, 1500, 127) pixels of paper.
  EXPECT_EQ(Print.MainData().Left, 118 - 30);
  EXPECT_EQ(Print.MainData().Top, 177 - 30);
  EXPECT_EQ((std::vector<int32_t>{Print.GetLeftMarginMM(), Print.GetTopMarginMM(), Print.GetRightMarginMM(),
                                  Print.GetBottomMarginMM()}),
            (std::vector<int32_t>{10, 15, 25, 30}));
}

TEST_F(Printing, ClippedMarginsCutAPictureWiderThanTheTextArea) {
  // 10 mm margins at 96 pixels an inch are 38 pixels; the picture reaches 280 pixels into the
  // 224 of the text area, past the right margin's start at 262.
  auto Picture = std::make_unique<TBitmap>(280, 20);
  Picture->Canvas().Brush().SetColor(clRed);
  Picture->Canvas().FillRect(TRect{0, 0, 280, 20});
  auto Item = std::make_unique<TMVGraphicItemInfo>(&Source, std::move(Picture), mvvaBaseline);
  Item->Spacing = 0;
  Item->ParaNo = 0;
  Source.AddItem("", std::move(Item));
  TMVFakePrinter Printer{96, 96, 300, 200, 0, 0};
  Printer.KeepImages = true;
  TMVPrint Print(Printer);
  Print.LeftMarginMM = Print.RightMarginMM = Print.TopMarginMM = Print.BottomMarginMM = 10;
  Print.AssignSource(Source);
  ASSERT_EQ(Print.FormatPages(), 1);
  for (const bool Clip : {false, true}) {
    Print.ClipMargins = Clip;
    Printer.Sheets.clear();
    Print.Print("picture", 1, false);
    ASSERT_EQ(Printer.Sheets.size(), 1u);
    const QImage& Sheet = *Printer.Sheets[0].Image;
    EXPECT_EQ(Sheet.pixel(100, 48), qRgb(255, 0, 0)) << Clip;
    EXPECT_EQ(Sheet.pixel(280, 48), Clip ? qRgb(255, 255, 255) : qRgb(255, 0, 0)) << Clip;
  }
}

TEST_F(Printing, APictureTallerThanAPageIsPrintedPartByPart) {
  // Three lines, then a picture 20 wide and 250 high with spacing 1 whose row R is coloured
  // (R, 0, 255 - R), then a line. The 100-pixel page holds the picture's rows 0-61 below the
  // lines, 62-159 on page 2 and 160-249 on page 3; the last line goes to page 4.
  AddLines(Source, 3);
  auto Picture = std::make_unique<TBitmap>(20, 250);
  for (int32_t Row = 0; Row < 250; ++Row) {
    Picture->Canvas().Brush().SetColor(TColor(Row | (255 - Row) << 16));
    Picture->Canvas().FillRect(TRect{0, Row, 20, Row + 1});
  }
  // The picture's paragraph has a yellow background, which follows each part.
  Sheet.ParaStyles().Add()->Background().SetColor(clYellow);
  auto Item = std::make_unique<TMVGraphicItemInfo>(&Source, std::move(Picture), mvvaBaseline);
  Item->Spacing = 1;
  Item->MinHeightOnPage = 10;
  Item->ParaNo = Sheet.ParaStyles().Count() - 1;
  Source.AddItem("", std::move(Item));
  Source.AddTextNoTag("after", 0, 0);
  TMVFakePrinter Printer{96, 96, 200, 100, 0, 0};
  Printer.KeepImages = true;
  TMVPrint Print(Printer);
  Print.LeftMarginMM = Print.RightMarginMM = Print.TopMarginMM = Print.BottomMarginMM = 0;
  Print.AssignSource(Source);
  ASSERT_EQ(Print.FormatPages(), 4);
  Print.Print("picture", 1, false);
  ASSERT_EQ(Printer.Sheets.size(), 4u);

  const auto Row = [](int32_t R) { return qRgb(R, 0, 255 - R); };
  const QRgb White = qRgb(255, 255, 255);
  const QRgb Yellow = qRgb(255, 255, 0);
  const struct {
    int32_t Sheet, Y;
    QRgb Colour;
  } Probes[] = {
      {0, 36, Yellow},    {0, 37, Row(0)},  {0, 98, Row(61)},   {0, 99, Yellow}, // below the lines
      {1, 0, Yellow},     {1, 1, Row(62)},  {1, 98, Row(159)},  {1, 99, Yellow}, // a whole page
      {2, 1, Row(160)},   {2, 90, Row(249)}, {2, 91, Yellow},                    // the rest
  };
  for (const auto& P : Probes)
    EXPECT_EQ(Printer.Sheets[size_t(P.Sheet)].Image->pixel(10, P.Y), P.Colour)
        << "sheet " << P.Sheet + 1 << " row " << P.Y;
  // Beside the picture: the paragraph's background from the part's top to its bottom row.
  const struct {
    int32_t Sheet, Y;
    QRgb Colour;
  } Beside[] = {{0, 30, White}, {0, 40, Yellow}, {0, 99, Yellow}, {1, 0, Yellow}, {1, 99, Yellow},
                {2, 0, Yellow}, {2, 92, Yellow}, {2, 93, White}, {3, 50, White}};  // the bottom row counts
  for (const auto& P : Beside)
    EXPECT_EQ(Printer.Sheets[size_t(P.Sheet)].Image->pixel(150, P.Y), P.Colour)
        << "beside, sheet " << P.Sheet + 1 << " row " << P.Y;
  // The line after the picture is at the top of page 4.
  const int32_t Ink = FirstInk(*Printer.Sheets[3].Image).Y;
  EXPECT_GE(Ink, 0);
  EXPECT_LT(Ink, 12);
}

// A picture that paints its own print background green and records what it was asked.
class TPictureWithPrintBackground : public TMVGraphicItemInfo {
public:
  using TMVGraphicItemInfo::TMVGraphicItemInfo;
  void DrawPrintBackground(TCanvas& Canvas, const TRect& Rect, int32_t Mode, TMVColorMode ColorMode,
                           const TRect& ItemRect) override {
    Asked.push_back({Rect, Mode, ColorMode, ItemRect});
    Canvas.Brush().SetColor(clLime);
    Canvas.FillRect(Rect);
  }
  struct TAsked {
    TRect Rect;
    int32_t Mode;
    TMVColorMode ColorMode;
    TRect ItemRect;
  };
  std::vector<TAsked> Asked;
};

TEST_F(Printing, AnItemPrintedThroughABitmapPaintsItsOwnBackgroundUnderIt) {
  // Two lines, then a picture 20 wide and 10 high with spacing 2, clear (white) in its left
  // half and blue in its right half.
  AddLines(Source, 2);
  auto Picture = ClearAndBluePicture(20, 10);
  auto Item = std::make_unique<TPictureWithPrintBackground>(&Source, std::move(Picture), mvvaBaseline);
  Item->Spacing = 2;
  Item->ParaNo = 0;
  TPictureWithPrintBackground& Printed = *Item;
  Source.AddItem("", std::move(Item));
  TMVFakePrinter Printer{96, 96, 200, 100, 0, 0};
  Printer.KeepImages = true;
  TMVPrint Print(Printer);
  Print.LeftMarginMM = Print.RightMarginMM = Print.TopMarginMM = Print.BottomMarginMM = 0;
  Print.ColorMode = mvcmGrayScale;
  Print.AssignSource(Source);
  ASSERT_EQ(Print.FormatPages(), 1);
  Print.Print("background", 1, false);
  ASSERT_EQ(Printer.Sheets.size(), 1u);

  // Asked once: to paint the whole bitmap (the picture without its spacing), placed by where
  // the item lies relative to it (its draw item, spacing included), with the item background
  // part the page asks for under an item (-1) as the mode, in the print's colour mode.
  ASSERT_EQ(Printed.Asked.size(), 1u);
  const TPictureWithPrintBackground::TAsked& Asked = Printed.Asked[0];
  EXPECT_EQ(Asked.Rect, (TRect{0, 0, 20, 10}));
  EXPECT_EQ(Asked.Mode, -1);
  EXPECT_EQ(Asked.ColorMode, mvcmGrayScale);
  EXPECT_EQ(Asked.ItemRect, (TRect{-2, -2, 22, 12}));
  // The clear half of the picture shows that background, the other half its own colour.
  const QImage& Sheet = *Printer.Sheets[0].Image;
  int32_t Green = 0, Blue = 0;
  for (int Y = 0; Y < Sheet.height(); ++Y)
    for (int X = 0; X < Sheet.width(); ++X) {
      Green += Sheet.pixel(X, Y) == qRgb(0, 255, 0) ? 1 : 0;
      Blue += Sheet.pixel(X, Y) == qRgb(0, 0, 255) ? 1 : 0;
    }
  EXPECT_EQ(Green, 100);
  EXPECT_EQ(Blue, 100);
}

// --- The report helper ----------------------------------------------------------------------

class Report : public Printing {
protected:
  Report() { Helper.MarrowView().SetStyle(&Sheet); }
  // Init on the format image, then page steps of Height until the document is finished.
  int32_t Layout(int32_t Width, int32_t Height) {
    Helper.Init(FormatCanvas, Width);
    int32_t Steps = 0;
    while (Helper.FormatNextPage(Height))
      ++Steps;
    return Steps;
  }
  QImage DrawnPage(int32_t PageNo, int32_t X = 0, int32_t Y = 0) {
    QImage Image(400, 200, QImage::Format_RGB32);
    Image.fill(Qt::white);
    {
      TQtCanvas Canvas(Image);
      Helper.DrawPageAt(X, Y, PageNo, Canvas, false, 100);
      EXPECT_EQ(Canvas.ViewportOrg().X, 0);
      EXPECT_EQ(Canvas.ViewportOrg().Y, 0);
    }
    return Image;
  }

  TMVReportHelper Helper;
  QImage FormatImage{16, 16, QImage::Format_RGB32};
  TQtCanvas FormatCanvas{FormatImage};
};

TEST_F(Report, DrawsEveryPageOfALongDocumentOntoAnImageAndAMetafile) {
  AddLines(Helper.MarrowView(), 1600);
  EXPECT_EQ(Layout(300, 100), 200);
  EXPECT_TRUE(Helper.Finished());
  ASSERT_EQ(Helper.GetPagesCount(), 200);
  for (int32_t P = 1; P <= 200; ++P) {
    TMetafile Meta;
    {
      TMetafileCanvas Canvas(Meta, &FormatCanvas);
      Helper.DrawPage(P, Canvas, false, 100);
    }
    std::vector<std::string> Expected;
    for (int32_t L = 1; L <= 8; ++L)
      Expected.push_back("Line " + Number((P - 1) * 8 + L, 4));
    ASSERT_EQ(RecordedTexts(Meta), Expected) << "page " << P;

    // The first line starts at the top of the text area.
    ASSERT_EQ(FirstInk(DrawnPage(P)).Y, FirstInk(DrawnPage(1)).Y) << "page " << P;
  }
}

TEST_F(Report, EmptyDocumentsPagesOfTheirOwnHeightAndPlacedPages) {
  // Nothing to lay out: finished at once, no page.
  EXPECT_EQ(Layout(300, 100), 0);
  EXPECT_TRUE(Helper.Finished());
  EXPECT_EQ(Helper.GetPagesCount(), 0);

  // Each page step takes its own height: 8, 2 and 8 lines.
  AddLines(Helper.MarrowView(), 20);
  Helper.Init(FormatCanvas, 300);
  EXPECT_FALSE(Helper.Finished());
  EXPECT_TRUE(Helper.FormatNextPage(100));
  EXPECT_TRUE(Helper.FormatNextPage(30));
  EXPECT_TRUE(Helper.FormatNextPage(100));
  EXPECT_TRUE(Helper.FormatNextPage(100));
  EXPECT_FALSE(Helper.FormatNextPage(100));
  const TCustomMainPtblMVData& Main = Helper.MainData();
  ASSERT_EQ(Main.Pages.Count(), 4);
  EXPECT_EQ(Main.Pages.Items(1).FirstDrawNo, 8);
  EXPECT_EQ(Main.Pages.Items(2).FirstDrawNo, 10);
  EXPECT_EQ(Main.Pages.Items(3).FirstDrawNo, 18);

  // DrawPageAt moves the whole page and puts the origin back; pages outside the layout draw
  // no text.
  const TPoint AtOrigin = FirstInk(DrawnPage(1));
  ASSERT_GE(AtOrigin.Y, 0);
  const TPoint Moved = FirstInk(DrawnPage(1, 100, 50));
  EXPECT_EQ(Moved.X, AtOrigin.X + 100);
  EXPECT_EQ(Moved.Y, AtOrigin.Y + 50);
  EXPECT_EQ(FirstInk(DrawnPage(5)).Y, -1);
  EXPECT_EQ(FirstInk(DrawnPage(0)).Y, -1);
}

TEST_F(Report, HyperlinksAreReportedWithTheirRectangleOnThePageDrawn) {
  TFontInfo& Link = *Sheet.TextStyles().Add();
  Link.Assign(Sheet.TextStyles().Items(0));
  Link.SetJump(true);
  const int32_t LinkStyle = Sheet.TextStyles().Count() - 1;
  AddLines(Helper.MarrowView(), 9);
  Helper.MarrowView().AddTextNoTag("link", LinkStyle, 0);
  Layout(300, 100);
  ASSERT_EQ(Helper.GetPagesCount(), 2);
  std::vector<std::string> Reported;
  Helper.OnDrawHyperlink = [&](TMVReportHelper&, TCustomMVData& Data, int32_t ItemNo, const TRect& R) {
    Reported.push_back(std::string(&Data == &Helper.MainData() ? "main " : "other ") + std::to_string(ItemNo) + " " +
                       std::to_string(R.Left) + "," + std::to_string(R.Top) + "," + std::to_string(R.Right) + "," +
                       std::to_string(R.Bottom));
  };
  DrawnPage(1);
  EXPECT_TRUE(Reported.empty());
  DrawnPage(2);
  // The second line of page 2, four characters of 7 pixels.
  EXPECT_EQ(Reported, std::vector<std::string>{"main 9 0,12,28,24"});
}

TEST_F(Report, WithoutAStyleSheetNothingIsLaidOut) {
  Helper.MarrowView().SetStyle(nullptr);
  EXPECT_THROW(Helper.Init(FormatCanvas, 300), EMarrowViewError);
}

// --- The page background --------------------------------------------------------------------

TEST_F(Report, PageBackgroundKeepsTheDocumentsStyleAndPrintsByTheColorMode) {
  AddLines(Helper.MarrowView(), 2);
  Layout(300, 100);
  const QRgb Yellow = qRgb(255, 255, 0);
  const QRgb White = qRgb(255, 255, 255);
  const struct {
    TMVColorMode Mode;
    QRgb Expected;
  } Modes[] = {{mvcmColor, Yellow}, {mvcmPrinterColor, Yellow}, {mvcmBlackAndWhite, White}, {mvcmBlackOnWhite, White}};
  Helper.MarrowViewColor = clYellow;
  for (const auto& C : Modes) {
    Helper.ColorMode = C.Mode;
    Layout(300, 100);
    EXPECT_EQ(DrawnPage(1).pixel(250, 90), C.Expected) << int(C.Mode);
  }

  // A background that scrolls with the text prints tiled from the page's corner, and the
  // document's background keeps its style, also when drawing the page fails.
  TMVBackground Background;
  auto Tile = std::make_unique<TBitmap>(4, 4);
  Tile->Canvas().Brush().SetColor(clRed);
  Tile->Canvas().FillRect(TRect{0, 0, 4, 4});
  Background.Picture = std::move(Tile);
  Background.Style = bsTiledAndScrolled;
  Helper.MarrowView().Background = &Background;
  Helper.ColorMode = mvcmColor;
  Layout(300, 100);
  const QImage Page = DrawnPage(1);
  EXPECT_EQ(Page.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(Page.pixel(299, 99), qRgb(255, 0, 0));
  EXPECT_EQ(Page.pixel(350, 150), White);
  EXPECT_EQ(Background.Style, bsTiledAndScrolled);
  Helper.OnPagePrepaint = [](TCustomMVPrint&, int32_t, TCanvas&, bool, const TRect&, const TRect&) {
    throw EMarrowViewError("stop");
  };
  QImage Image(300, 100, QImage::Format_RGB32);
  TQtCanvas Canvas(Image);
  EXPECT_THROW(Helper.DrawPage(1, Canvas, false, 100), EMarrowViewError);
  EXPECT_EQ(Background.Style, bsTiledAndScrolled);
  Helper.MarrowView().Background = nullptr;
}

TEST_F(Report, ATallPictureIsCutAtEachPagesOwnHeight) {
  // Three lines and a picture of 250 rows (spacing 1) laid out on pages 100, 60, 100 and 100
  // pixels high: each page step cuts the next part at the height it is given.
  TCustomMVData& Doc = Helper.MarrowView();
  AddLines(Doc, 3);
  auto Item = std::make_unique<TMVGraphicItemInfo>(&Doc, std::make_unique<TBitmap>(20, 250), mvvaBaseline);
  Item->MinHeightOnPage = 10;
  Item->ParaNo = 0;
  Doc.AddItem("", std::move(Item));
  AddLines(Doc, 1);
  Helper.Init(FormatCanvas, 300);
  for (const int32_t Height : {100, 60, 100, 100})
    ASSERT_TRUE(Helper.FormatNextPage(Height)) << Height;
  EXPECT_TRUE(Helper.Finished());
  TCustomMainPtblMVData& Main = Helper.MainData();
  const TMVMultiImagePrintInfo* Split = mvx::PrintSplitInfoOf(*Main.DrawItems[3]);
  ASSERT_NE(Split, nullptr);
  std::string Parts;
  for (const TMVImagePrintPart& Part : Split->Parts)
    Parts += (Parts.empty() ? "" : " ") + std::to_string(Part.PartTop) + "/" + std::to_string(Part.PartHeight);
  EXPECT_EQ(Parts, "0/62 62/58 120/98 218/32");
  ASSERT_EQ(Main.Pages.Count(), 4);
  for (int32_t P = 2; P <= 4; ++P)
    EXPECT_EQ(Main.Pages.Items(P - 1).FirstPartNo, P) << P;
  // The line after the picture shares the last page with its last part.
  int32_t First = 0, FirstPart = 0, Last = 0;
  Main.GetPageDrawItems(4, First, FirstPart, Last);
  EXPECT_EQ(First, 3);
  EXPECT_EQ(FirstPart, 3);
  EXPECT_EQ(Last, 4);
}

TEST_F(Report, APictureInAFootnoteShowsThePageBackgroundThroughItsClearPixels) {
  // A red page background; the footnote's picture is white (its transparent colour) in its
  // left half and blue in its right half.
  TMVBackground Background;
  auto Tile = std::make_unique<TBitmap>(4, 4);
  Tile->Canvas().Brush().SetColor(clRed);
  Tile->Canvas().FillRect(TRect{0, 0, 4, 4});
  Background.Picture = std::move(Tile);
  Background.Style = bsTiled;
  Helper.MarrowView().Background = &Background;
  auto Picture = ClearAndBluePicture(10, 10);
  TCustomMVData& Doc = Helper.MarrowView();
  Doc.AddTextNoTag("text", 0, 0);
  auto Footnote = std::make_unique<TMVFootnoteItemInfo>(&Doc);
  auto Item = std::make_unique<TMVGraphicItemInfo>(Footnote->Document.get(), std::move(Picture), mvvaBaseline);
  Item->ParaNo = 0;
  Footnote->Document->AddItem("", std::move(Item));
  Footnote->ItemOptions |= mvioSameAsPrev;
  Doc.AddItem("", std::move(Footnote));
  Layout(300, 100);
  const QImage Page = DrawnPage(1);
  const TRect Blue = mvx::test::BoxOf(Page, 0x0000FF);
  const int32_t BlueX = Blue.IsEmpty() ? -1 : Blue.Left, BlueY = Blue.Top;
  ASSERT_GE(BlueX, 5);
  EXPECT_EQ(Page.pixel(BlueX - 3, BlueY), qRgb(255, 0, 0));
  Helper.MarrowView().Background = nullptr;
}

}  // namespace
