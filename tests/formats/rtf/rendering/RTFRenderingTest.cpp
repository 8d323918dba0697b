// Documents LibreOffice and pandoc make, read as RTF into the viewer in a real window (offscreen
// platform), printed on a test printer and shown in the print preview, compared by their pixels:
// the text after a list marker keeps its own font, scripts the chosen face lacks are drawn, the
// text of table cells keeps the paddings the file gives, the preview shows the page as printed,
// sub- and superscripts take the size the RTF asks for, and faces that are not installed are
// drawn in a face of the kind the font table gives them.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>

#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/layout/MarrowView.h"
#include "engine/layout/PrintComponent.h"
#include "engine/layout/PrintPreview.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/QtCanvas.h"
#include "formats/Startup.h"
#include "formats/rtf/RTFImport.h"
#include "platform/CodePage.h"
#include "platform/Stream.h"
#include "platform/controls/HeadlessHost.h"
#include "platform/controls/QtHost.h"
#include "platform/printing/Printer.h"
#include "tests/support/TestSupport.h"

namespace {

// --- Documents -------------------------------------------------------------------------------

// HTML pages LibreOffice saves as RTF, all in one run for the suite.
const std::map<std::string, std::string>& LibreOfficePages() {
  static const std::map<std::string, std::string> Pages = {
      {"list", "<ul><li>Same words</li><li>Same words</li></ul><p>After the list comes this "
               "paragraph.</p>"},
      {"plain", "<p>After the list comes this paragraph.</p>"},
      {"scripts", "<p dir=\"rtl\" lang=\"ar\">\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 "
                  "\xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9"
                  "\xD8\xA7\xD9\x84\xD9\x85</p><p dir=\"rtl\" "
                  "lang=\"he\">\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2"
                  "\xD7\x95\xD7\x9C\xD7\x9D</p>"},
      {"table", "<table border=\"1\" cellpadding=\"6\" "
                "cellspacing=\"0\"><tr><td>Right</td><td>Left</td></tr>"
                "</table>"},
  };
  return Pages;
}

// Markdown pandoc writes as RTF.
const std::map<std::string, std::string>& PandocPages() {
  static const std::map<std::string, std::string> Pages = {
      {"lists",
       "# Lists test heading\n\n- one\n- two\n    - nested a\n    - nested b\n        1. deep one\n"
       "        2. deep two\n- three\n\n1. first\n2. second\n    a. sub\n\n## A second heading\n\n"
       "Text after the lists.\n"},
      {"table", "  Right   Left\n  ------- ------\n  Right   Left\n"},
  };
  return Pages;
}

// The RTF files of the suite, made once; empty paths where a program is missing or failed.
class TDocuments {
public:
  static TDocuments& Get() {
    static TDocuments Instance;
    return Instance;
  }
  std::string LibreOffice(const std::string& Name) const {
    return Existing(Dir.File("lo-" + Name + ".rtf"));
  }
  std::string Pandoc(const std::string& Name) const {
    return Existing(Dir.File("pandoc-" + Name + ".rtf"));
  }

private:
  TDocuments() {
    std::vector<std::string> Args = {"env",
                                     "HOME=" + Dir.Path(),
                                     "soffice",
                                     "--headless",
                                     "--infilter=HTML (StarWriter)",
                                     "--convert-to",
                                     "rtf",
                                     "--outdir",
                                     Dir.Path()};
    for (const auto& [Name, Body] : LibreOfficePages()) {
      mvx::test::WriteFileBytes(Dir.File("lo-" + Name + ".html"),
                                "<html><head><meta charset=\"utf-8\"></head><body>" + Body +
                                    "</body></html>");
      Args.push_back(Dir.File("lo-" + Name + ".html"));
    }
    if (!mvx::test::FindTool("soffice").empty())
      mvx::test::RunTool(Args, {}, 300);
    if (mvx::test::FindTool("pandoc").empty())
      return;
    for (const auto& [Name, Markdown] : PandocPages())
      mvx::test::RunTool({"pandoc", "-s", "-f", "markdown", "-t", "rtf", "-o",
                          Dir.File("pandoc-" + Name + ".rtf")},
                         Markdown);
  }
  static std::string Existing(const std::string& Path) {
    return std::filesystem::exists(Path) ? Path : std::string();
  }
  mvx::test::TempDir Dir;
};

#define REQUIRE_DOCUMENT(Path)                                                                     \
  do {                                                                                             \
    if ((Path).empty())                                                                            \
      GTEST_SKIP() << "the program that makes the document is missing or failed";                  \
  } while (0)

// --- Showing, printing, previewing -----------------------------------------------------------

// The viewer on a real window of the given client size, with an RTF file read as it says
// (styles added where needed, Unicode text).
struct TShown {
  explicit TShown(const std::string& RtfFile, int32_t Width = 500, int32_t Height = 300) {
    mvx::RegisterEngineAndFormats();
    View.SetStyle(&Sheet);
    auto* Settings = dynamic_cast<TMVRTFImportSettings*>(View.RTFReadProperties());
    Settings->SetUnicodeMode(mvruMixed);
    Settings->SetTextStyleMode(mvrsAddIfNeeded);
    Settings->SetParaStyleMode(mvrsAddIfNeeded);
    TFileStream In(RtfFile, fmOpenRead);
    Loaded = View.LoadRTFFromStream(In);
    Host = std::make_unique<TQtControlHost>(View);
    Host->Widget().resize(Width, Height);
    Host->Widget().show();
    View.Format();
    QApplication::processEvents();
  }
  QImage Grab() const {
    QApplication::processEvents();
    return Host->Viewport().grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  TCustomMVData& Data() { return View.MVData(); }

  TMVStyle Sheet;
  TMarrowView View;
  std::unique_ptr<TQtControlHost> Host;
  bool Loaded = false;
};

// An A4 sheet of a test printer at Dpi (no hardware margins), its pages kept as pictures.
struct TPrinted {
  TPrinted(TShown& Shown, int32_t Dpi)
      : Printer(Dpi, Dpi, 794 * Dpi / 96, 1123 * Dpi / 96, 0, 0), Print(Printer) {
    Printer.KeepImages = true;
    Print.AssignSource(Shown.View.MVData());
    Print.FormatPages();
  }
  std::vector<QImage> Sheets() {
    Printer.Sheets.clear();
    Print.Print("test", 1, false);
    std::vector<QImage> Result;
    for (const auto& Sheet : Printer.Sheets)
      Result.push_back(Sheet.Image->convertToFormat(QImage::Format_RGB32));
    return Result;
  }
  TMVFakePrinter Printer;
  TMVPrint Print;
};

// --- Reading pixels --------------------------------------------------------------------------

// Darker than the light grey of thin antialiased strokes.
bool Dark(const QImage& Image, int X, int Y) {
  return qGray(Image.pixel(X, Y)) < 200;
}

// The bands of rows with dark pixels, top to bottom (bottom exclusive).
std::vector<std::pair<int, int>> InkLines(const QImage& Image) {
  std::vector<std::pair<int, int>> Lines;
  int Start = -1;
  for (int Y = 0; Y <= Image.height(); ++Y) {
    bool Ink = false;
    for (int X = 0; Y < Image.height() && X < Image.width() && !Ink; ++X)
      Ink = Dark(Image, X, Y);
    if (Ink && Start < 0)
      Start = Y;
    if (!Ink && Start >= 0) {
      Lines.emplace_back(Start, Y);
      Start = -1;
    }
  }
  return Lines;
}

QImage Band(const QImage& Image, std::pair<int, int> Rows) {
  return Image.copy(0, Rows.first, Image.width(), Rows.second - Rows.first);
}

// The columns of dark pixels inside a rectangle: first and last (-1, -1 when none).
std::pair<int, int> InkColumns(const QImage& Image, const TRect& R) {
  std::pair<int, int> Columns{-1, -1};
  for (int X = std::max(0, R.Left); X < std::min(Image.width(), R.Right); ++X)
    for (int Y = std::max(0, R.Top); Y < std::min(Image.height(), R.Bottom); ++Y)
      if (Dark(Image, X, Y)) {
        if (Columns.first < 0)
          Columns.first = X;
        Columns.second = X;
        break;
      }
  return Columns;
}

// --- The text after a list marker ------------------------------------------------------------

// A LibreOffice bullet is drawn in its own symbol font; the text after it, on screen and on a
// printer of another resolution, is drawn exactly as the same paragraph in a document without
// the list, and two equal list items look alike.
TEST(DocumentRendering, TextAfterAListMarkerIsDrawnInItsOwnFont) {
  const std::string List = TDocuments::Get().LibreOffice("list");
  const std::string Plain = TDocuments::Get().LibreOffice("plain");
  REQUIRE_DOCUMENT(List);
  REQUIRE_DOCUMENT(Plain);
  TShown WithList(List), Alone(Plain);
  ASSERT_TRUE(WithList.Loaded && Alone.Loaded);

  struct TPictures {
    const char* Where;
    std::vector<QImage> WithList, Alone;
  };
  std::vector<TPictures> Cases;
  Cases.push_back({"screen", {WithList.Grab()}, {Alone.Grab()}});
  TPrinted ListPrinted(WithList, 300), AlonePrinted(Alone, 300);
  Cases.push_back({"printed at 300 dpi", ListPrinted.Sheets(), AlonePrinted.Sheets()});
  for (const TPictures& C : Cases) {
    SCOPED_TRACE(C.Where);
    ASSERT_FALSE(C.WithList.empty());
    ASSERT_FALSE(C.Alone.empty());
    const auto ListLines = InkLines(C.WithList.front());
    const auto AloneLines = InkLines(C.Alone.front());
    ASSERT_EQ(ListLines.size(), 3u);  // two items and the paragraph
    ASSERT_EQ(AloneLines.size(), 1u);
    EXPECT_EQ(Band(C.WithList.front(), ListLines[0]), Band(C.WithList.front(), ListLines[1]));
    EXPECT_EQ(Band(C.WithList.front(), ListLines[2]), Band(C.Alone.front(), AloneLines[0]));
  }
}

// --- Scripts the face lacks ------------------------------------------------------------------

// An Arabic and a Hebrew paragraph in a Latin face: every piece of text is drawn inside its
// line over the width it was measured to take, and nothing is drawn beyond the line's pieces.
TEST(DocumentRendering, ArabicAndHebrewAreDrawnOverTheirMeasuredWidth) {
  const std::string File = TDocuments::Get().LibreOffice("scripts");
  REQUIRE_DOCUMENT(File);
  TShown Shown(File);
  ASSERT_TRUE(Shown.Loaded);
  const QImage Image = Shown.Grab();
  const TMarrowViewMVData& Data = Shown.View.MVData();
  int32_t Lines = 0;
  for (int32_t First = 0; First < Data.DrawItems.Count();) {
    int32_t Last = First;
    while (Last + 1 < Data.DrawItems.Count() && !Data.DrawItems[Last + 1]->StartsScreenLine())
      ++Last;
    SCOPED_TRACE(Lines);
    ++Lines;
    int32_t Left = INT32_MAX, Right = INT32_MIN, Top = INT32_MAX, Bottom = INT32_MIN;
    for (int32_t D = First; D <= Last; ++D) {
      const TMVDrawLineInfo& DI = *Data.DrawItems[D];
      Left = std::min(Left, DI.Left);
      Right = std::max(Right, DI.Left + DI.Width);
      Top = std::min(Top, DI.Top);
      Bottom = std::max(Bottom, DI.Top + DI.Height);
      if (Data.GetItemStyleNo(DI.ItemNo) < 0 || DI.Width < 12)
        continue;  // spaces
      const auto [InkLeft, InkRight] =
          InkColumns(Image, TRect{DI.Left, DI.Top, DI.Left + DI.Width, DI.Top + DI.Height});
      ASSERT_GE(InkLeft, 0) << "piece " << D << " is not drawn";
      EXPECT_GE(InkRight - InkLeft + 1, DI.Width * 3 / 4) << "piece " << D;
    }
    EXPECT_EQ(InkColumns(Image, TRect{0, Top, Left - 1, Bottom}).first, -1);
    EXPECT_EQ(InkColumns(Image, TRect{Right + 2, Top, Image.width(), Bottom}).first, -1);
    First = Last + 1;
  }
  EXPECT_EQ(Lines, 2);
}

// --- Right-to-left paragraphs ----------------------------------------------------------------

// A flat OpenDocument text of right-to-left paragraphs, each a style name, an alignment and a
// text: LibreOffice saves it as RTF with \rtlpar and draws that RTF as a PDF.
struct TRightToLeftParagraph {
  const char* Name;
  const char* Alignment;  // the paragraph's fo:text-align
  const char* Text;
};
constexpr TRightToLeftParagraph RightToLeftParagraphs[] = {
    {"H", "end", "MVX \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D"},
    {"A", "end", "MVX \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85"},
    {"S", "start", "MVX \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D"},
};

std::string RightToLeftText() {
  std::string Styles, Body;
  for (const TRightToLeftParagraph& P : RightToLeftParagraphs) {
    Styles += std::string("<style:style style:name=\"") + P.Name +
              "\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"" + P.Alignment +
              "\" fo:margin-bottom=\"0.5cm\" style:writing-mode=\"rl-tb\"/></style:style>";
    Body += std::string("<text:p text:style-name=\"") + P.Name + "\">" + P.Text + "</text:p>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
         " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
         " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
         " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
         " office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
         "<office:automatic-styles>" +
         Styles + "</office:automatic-styles><office:body><office:text>" + Body +
         "</office:text></office:body></office:document>";
}

// The ink of each line of a sheet: its first and last dark columns.
std::vector<std::pair<int, int>> InkExtents(const QImage& Sheet) {
  std::vector<std::pair<int, int>> Extents;
  for (const auto& Rows : InkLines(Sheet))
    Extents.push_back(InkColumns(Sheet, TRect{0, Rows.first, Sheet.width(), Rows.second}));
  return Extents;
}

// LibreOffice's RTF of Hebrew and Arabic paragraphs, printed here on an A4 sheet with the margins
// LibreOffice gives the page (2 cm), puts each line's ink where LibreOffice's own PDF of that RTF
// has it: the paragraphs aligned to their end at the right edge, the one aligned to its start at
// the left (as LibreOffice draws it). The Latin word that starts each paragraph is drawn at its
// right end, in both.
TEST(DocumentRendering, RightToLeftParagraphsSitWhereLibreOfficeDrawsThem) {
  MVX_REQUIRE_TOOL("soffice");
  MVX_REQUIRE_TOOL("pdftoppm");
  MVX_REQUIRE_TOOL("pdftotext");
  mvx::test::TempDir Dir;
  mvx::test::WriteFileBytes(Dir.File("rtl.fodt"), RightToLeftText());
  const std::vector<std::string> Soffice = {"env", "HOME=" + Dir.Path(), "soffice", "--headless", "--convert-to"};
  auto Convert = [&](const std::string& Format, const std::string& In, const std::string& OutDir) {
    std::vector<std::string> Args = Soffice;
    Args.insert(Args.end(), {Format, "--outdir", OutDir, In});
    mvx::test::RunTool(Args, {}, 300);
  };
  Convert("rtf", Dir.File("rtl.fodt"), Dir.Path());
  std::filesystem::create_directory(Dir.File("pdf"));
  Convert("pdf", Dir.File("rtl.rtf"), Dir.File("pdf"));
  REQUIRE_DOCUMENT(std::string(std::filesystem::exists(Dir.File("pdf/rtl.pdf")) ? "made" : ""));
  ASSERT_NE(mvx::test::ReadFileBytes(Dir.File("rtl.rtf")).find("\\rtlpar"), std::string::npos);
  mvx::test::RunTool({"pdftoppm", "-r", "96", "-png", "-f", "1", "-l", "1", "-singlefile", Dir.File("pdf/rtl.pdf"),
                      Dir.File("theirs")});
  const QImage Theirs = QImage(QString::fromStdString(Dir.File("theirs.png"))).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(Theirs.isNull());

  TShown Shown(Dir.File("rtl.rtf"));
  ASSERT_TRUE(Shown.Loaded);
  TPrinted Printed(Shown, 96);
  const std::vector<QImage> Sheets = Printed.Sheets();
  ASSERT_FALSE(Sheets.empty());
  ASSERT_EQ(Sheets.front().width(), Theirs.width());

  const auto Ours = InkExtents(Sheets.front());
  const auto Wanted = InkExtents(Theirs);
  ASSERT_EQ(Ours.size(), std::size(RightToLeftParagraphs));
  ASSERT_EQ(Wanted.size(), Ours.size());
  const int Middle = Theirs.width() / 2;
  for (size_t L = 0; L < Ours.size(); ++L) {
    SCOPED_TRACE(RightToLeftParagraphs[L].Name);
    // The faces differ, and so do the widths; the aligned edge is the same within a few pixels
    // once the view's own margins inside the page's are taken off.
    if (std::string(RightToLeftParagraphs[L].Alignment) == "end") {
      EXPECT_GT(Wanted[L].first, Middle);
      EXPECT_GT(Ours[L].first, Middle);
      EXPECT_NEAR(Ours[L].second + Shown.View.RightMargin(), Wanted[L].second, 3);
    } else {
      EXPECT_LT(Wanted[L].second, Middle);
      EXPECT_LT(Ours[L].second, Middle);
      EXPECT_NEAR(Ours[L].first - Shown.View.LeftMargin(), Wanted[L].first, 3);
    }
  }

  // The word order: the Latin word right of the others, in LibreOffice's PDF and on our lines.
  const auto Words = mvx::test::RunTool({"pdftotext", "-bbox", Dir.File("pdf/rtl.pdf"), "-"});
  const std::regex Word("<word xMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
  std::vector<std::vector<std::pair<double, bool>>> TheirLines(1);  // x, whether it is the Latin word
  for (auto It = std::sregex_iterator(Words.Output.begin(), Words.Output.end(), Word); It != std::sregex_iterator();
       ++It) {
    const bool Latin = (*It)[2] == "MVX";
    TheirLines.back().emplace_back(std::stod((*It)[1]), Latin);
    if (Latin)
      TheirLines.emplace_back();
  }
  TheirLines.pop_back();
  ASSERT_EQ(TheirLines.size(), std::size(RightToLeftParagraphs));
  const TMarrowViewMVData& Data = Shown.View.MVData();
  for (size_t L = 0; L < TheirLines.size(); ++L) {
    SCOPED_TRACE(RightToLeftParagraphs[L].Name);
    for (const auto& [X, Latin] : TheirLines[L])
      if (!Latin)
        EXPECT_LT(X, TheirLines[L].back().first);
    // Ours: the draw items of the paragraph's line, the Latin word's to the right of the others.
    int32_t LatinLeft = INT32_MIN, OthersRight = INT32_MIN;
    for (int32_t D = 0, Line = -1; D < Data.DrawItems.Count(); ++D) {
      const TMVDrawLineInfo& DI = *Data.DrawItems[D];
      if (DI.StartsScreenLine())
        ++Line;
      if (Line != int32_t(L) || Data.GetItemStyleNo(DI.ItemNo) < 0)
        continue;
      std::string Text = Data.DrawItems.GetDrawItemText(D, Data);
      if (Data.GetItem(DI.ItemNo)->IsUnicode())
        Text = mvx::WideToUtf8(mvx::ItemBytesToWide(Text));
      if (Text.find("MVX") != std::string::npos)
        LatinLeft = DI.Left;
      else if (Text.find_first_not_of(' ') != std::string::npos)
        OthersRight = std::max(OthersRight, DI.Left + DI.Width);
    }
    ASSERT_NE(LatinLeft, INT32_MIN);
    ASSERT_NE(OthersRight, INT32_MIN);
    EXPECT_GE(LatinLeft, OthersRight);
  }
}

// --- Table cell paddings ---------------------------------------------------------------------

// The text of every cell stays inside its cell, at least the padding away from the cell's sides:
// LibreOffice gives each cell its own padding (here 90 twips, 6 pixels), pandoc the row's gap
// (120 twips, 8 pixels).
TEST(DocumentRendering, TableCellTextKeepsThePaddingsTheFileGives) {
  struct TCase {
    const char* Name;
    std::string File;
    int32_t Padding;
  };
  const TCase Cases[] = {{"LibreOffice cell paddings", TDocuments::Get().LibreOffice("table"), 6},
                         {"pandoc row gap", TDocuments::Get().Pandoc("table"), 8}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.File.empty())
      continue;
    TShown Shown(C.File);
    ASSERT_TRUE(Shown.Loaded);
    TMarrowViewMVData& Data = Shown.View.MVData();
    int32_t TableDraw = -1;
    for (int32_t D = 0; D < Data.DrawItems.Count() && TableDraw < 0; ++D)
      if (dynamic_cast<TMVTableItemInfo*>(Data.GetItem(Data.DrawItems[D]->ItemNo)))
        TableDraw = D;
    ASSERT_GE(TableDraw, 0);
    auto& Table = *static_cast<TMVTableItemInfo*>(Data.GetItem(Data.DrawItems[TableDraw]->ItemNo));
    EXPECT_EQ(Table.CellHPadding(), C.Padding);
    const QImage Image = Shown.Grab();
    const int32_t X0 = Data.DrawItems[TableDraw]->Left - Data.GetHScrollPos();
    const int32_t Y0 = Data.DrawItems[TableDraw]->Top - Data.GetVScrollPos();
    for (int32_t R = 0; R < Table.GetRowCount(); ++R)
      for (int32_t Col = 0; Col < Table.GetColCount(); ++Col) {
        SCOPED_TRACE(std::to_string(R) + "," + std::to_string(Col));
        const TMVTableCellData* Cell = Table.GetCell(R, Col);
        ASSERT_NE(Cell, nullptr);
        // Inside the cell's borders (its box is content and padding).
        const TRect Inside{X0 + Cell->Left + 1, Y0 + Cell->Top + 1,
                           X0 + Cell->Left + Cell->Width - 1, Y0 + Cell->Top + Cell->Height - 1};
        const auto [First, Last] = InkColumns(Image, Inside);
        ASSERT_GE(First, 0) << "the cell's text is not drawn";
        EXPECT_GE(First, X0 + Cell->Left + C.Padding - 1);  // a glyph's bearing may reach one pixel
        EXPECT_LE(Last, X0 + Cell->Left + Cell->Width - C.Padding);
      }
  }
}

// --- Print preview ---------------------------------------------------------------------------

// The preview shows the page as printed: at 100 % of a printer of the screen's resolution the
// very pixels of the printed sheet; for printers of other resolutions and at other zooms the same
// lines of ink, each where the printed sheet scaled to the preview has it and as wide within two
// pixels. The documents are lists with headings after them: pandoc's own lists, and those of its
// RTF tests with real list markers.
TEST(DocumentRendering, PrintPreviewShowsThePageAsPrinted) {
  std::vector<std::string> Files = {TDocuments::Get().Pandoc("lists")};
  if (const std::string Corpus = mvx::test::CorpusDir(); !Corpus.empty())
    for (const char* Name : {"list_legacy.rtf", "list_complex.rtf"})
      Files.push_back(Corpus + "/rtf-pandoc/" + Name);
  struct TCase {
    int32_t Dpi, Zoom;
    bool SamePixels;
  };
  const TCase Cases[] = {{96, 100, true}, {72, 100, false}, {300, 50, false}, {600, 75, false}};
  for (const std::string& File : Files) {
    SCOPED_TRACE(File);
    REQUIRE_DOCUMENT(File);
    TShown Shown(File);
    ASSERT_TRUE(Shown.Loaded);
    for (const TCase& C : Cases) {
      SCOPED_TRACE("printer at " + std::to_string(C.Dpi) + " dpi, zoom " + std::to_string(C.Zoom));
      TPrinted Printed(Shown, C.Dpi);
      const std::vector<QImage> Sheets = Printed.Sheets();
      ASSERT_FALSE(Sheets.empty());
      TMVPrintPreview Preview;
      THeadlessHost Host(Preview, 1300, 1800);
      Preview.SetMVPrint(&Printed.Print);
      Preview.SetZoomPercent(C.Zoom);
      Host.Update();
      // Inside the frame the preview draws around the sheet.
      const TRect Page = Preview.PageRect();
      const QImage InPreview =
          Host.Image().copy(Page.Left + 3, Page.Top + 3, Page.Width() - 6, Page.Height() - 6);
      const QImage Sheet =
          Sheets.front()
              .scaled(Page.Width(), Page.Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
              .copy(3, 3, Page.Width() - 6, Page.Height() - 6);
      if (C.SamePixels) {
        EXPECT_EQ(InPreview, Sheet);
        continue;
      }
      const auto ShownLines = InkLines(InPreview);
      const auto PrintedLines = InkLines(Sheet);
      ASSERT_EQ(ShownLines.size(), PrintedLines.size());
      for (size_t L = 0; L < ShownLines.size(); ++L) {
        SCOPED_TRACE("line " + std::to_string(L));
        EXPECT_NEAR(ShownLines[L].first, PrintedLines[L].first, 2);
        const auto [ShownLeft, ShownRight] = InkColumns(
            InPreview, TRect{0, ShownLines[L].first, InPreview.width(), ShownLines[L].second});
        const auto [PrintedLeft, PrintedRight] = InkColumns(
            Sheet, TRect{0, PrintedLines[L].first, Sheet.width(), PrintedLines[L].second});
        EXPECT_NEAR(ShownLeft, PrintedLeft, 2);
        EXPECT_NEAR(ShownRight, PrintedRight, 2);
      }
    }
  }
}

// --- Sub- and superscripts ------------------------------------------------------------------

// The digit 2 at 24 points, then as \super, \sub, \up, \dn and \super at 12 points: the
// shifted digits keep the full size, the script ones take the face's own script size (its
// font information, as the RTF asks), half of it at half the size.
TEST(DocumentRendering, SubAndSuperscriptsTakeTheSizesTheRTFAsksFor) {
  mvx::test::TempDir Dir;
  const std::string File = Dir.File("scripts.rtf");
  mvx::test::WriteFileBytes(File,
                            "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Liberation Sans;}}\\f0\\fs48 "
                            "2{\\super 2}2{\\sub 2}2{\\up12 2}2{\\dn12 2}2{\\super\\fs24 2}\\par}");
  TShown Shown(File);
  ASSERT_TRUE(Shown.Loaded);
  const QImage Image = Shown.Grab();
  const TMarrowViewMVData& Data = Shown.View.MVData();
  ASSERT_EQ(Data.DrawItems.Count(), 10);
  std::vector<int> Heights;  // of the ink of each digit
  for (int32_t D = 0; D < Data.DrawItems.Count(); ++D) {
    const TMVDrawLineInfo& DI = *Data.DrawItems[D];
    int Top = -1, Bottom = -1;
    for (int Y = DI.Top; Y < DI.Top + DI.Height; ++Y)
      for (int X = DI.Left; X < DI.Left + DI.Width; ++X)
        if (Dark(Image, X, Y)) {
          Top = Top < 0 ? Y : Top;
          Bottom = Y;
          break;
        }
    ASSERT_GE(Top, 0) << "digit " << D << " is not drawn";
    Heights.push_back(Bottom - Top + 1);
  }
  TLogFont Log;
  Log.lfHeight = -32;  // 24 points at 96 dpi
  Log.lfFaceName = "Liberation Sans";
  TOutlineTextMetric Metric;
  ASSERT_TRUE(TFontHandle::Create(Log)->GetOutlineTextMetrics(Metric));
  const double Super = Metric.otmptSuperscriptSize.Y / 32.0,
               Sub = Metric.otmptSubscriptSize.Y / 32.0;
  const int Full = Heights[0];
  EXPECT_NEAR(Heights[1], Full * Super, 1.5);      // \super
  EXPECT_NEAR(Heights[3], Full * Sub, 1.5);        // \sub
  EXPECT_EQ(Heights[5], Full);                     // \up12
  EXPECT_EQ(Heights[7], Full);                     // \dn12
  EXPECT_NEAR(Heights[9], Full * Super / 2, 1.5);  // \super\fs24
  for (int D : {2, 4, 6, 8})
    EXPECT_EQ(Heights[size_t(D)], Full);
}

// A face the system lacks is drawn in the face fontconfig gives for the generic family of the
// kind the font table says it is: roman faces with serifs, swiss ones without, modern ones
// monospaced, script and decorative ones in their families; a font of no kind (or a technical
// one) in the default face. Faces fontconfig knows by name keep their own kind.
TEST(DocumentRendering, FacesThatAreNotInstalledAreDrawnInAFaceOfTheirKind) {
  struct TCase {
    const char* Font;  // the font table entry
    const char* Generic;
  };
  const TCase Cases[] = {
      {"\\froman Cambria", "serif"},
      {"\\froman Mvxtest Unheard Roman", "serif"},
      {"\\fswiss Mvxtest Unheard Swiss", "sans-serif"},
      {"\\fmodern Mvxtest Unheard Modern", "monospace"},
      {"\\fscript Mvxtest Unheard Script", "cursive"},
      {"\\fdecor Mvxtest Unheard Decorative", "fantasy"},
      {"\\ftech Mvxtest Unheard Technical", "sans-serif"},
      {"\\fnil Mvxtest Unheard Nil", "sans-serif"},
  };
  std::string Rtf = "{\\rtf1\\ansi{\\fonttbl";
  for (size_t I = 0; I < std::size(Cases); ++I)
    Rtf += "{\\f" + std::to_string(I) + Cases[I].Font + ";}";
  Rtf += "}";
  for (size_t I = 0; I < std::size(Cases); ++I)
    Rtf += "\\f" + std::to_string(I) + " Text " + std::to_string(I) + "\\par ";
  Rtf += "}";
  mvx::test::TempDir Dir;
  mvx::test::WriteFileBytes(Dir.File("faces.rtf"), Rtf);
  TShown Shown(Dir.File("faces.rtf"));
  ASSERT_TRUE(Shown.Loaded);
  ASSERT_EQ(Shown.Data().GetItemCount(), int32_t(std::size(Cases)));
  QImage Image(10, 10, QImage::Format_RGB32);
  TQtCanvas Canvas(Image);
  for (size_t I = 0; I < std::size(Cases); ++I) {
    SCOPED_TRACE(Cases[I].Font);
    const TFontInfo& Style = *Shown.Sheet.TextStyles().Items(Shown.Data().GetItem(int32_t(I))->StyleNo);
    ASSERT_FALSE(FontFamilyInstalled(Style.FontName()));
    Style.Apply(Canvas, mvbdUnspecified, false, nullptr, false);
    EXPECT_EQ(Canvas.Font().Handle()->ActualFamily(), ResolveFontFamily(Cases[I].Generic));
  }
  // Cambria by its name, the others by their kind: a serif face, a sans-serif one and a
  // monospaced one.
  EXPECT_NE(ResolveFontFamily("serif"), ResolveFontFamily("sans-serif"));
  EXPECT_NE(ResolveFontFamily("monospace"), ResolveFontFamily("sans-serif"));
}

}  // namespace

