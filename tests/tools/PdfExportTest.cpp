// mvx-doc convert IN OUT.pdf judged by the poppler tools and qpdf on one document: some twenty
// letter pages of paragraphs that mix four TrueType faces and sizes, with a PNG picture and a
// metafile holding shapes and a caption. The layout the tool must follow is made here as well:
// the report helper's pages, drawn on a canvas that notes where every word lands.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/layout/ReportHelper.h"
#include "engine/model/EngineRegistration.h"
#include "engine/model/FontInfo.h"
#include "engine/model/ItemNativeData.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/PictureItem.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileCanvas.h"
#include "platform/pictures/GraphicFactory.h"
#include "platform/pictures/PNGObject.h"
#include "tests/support/TestSupport.h"

using namespace mvx::test;

namespace {

// Letter paper at 96 pixels an inch with one-inch side and three-quarter-inch top and bottom
// margins, as the document's page setup says.
constexpr int32_t SheetWidth = 816, SheetHeight = 1056, SideMargin = 96, EndMargin = 72;
constexpr double PointsPerPixel = 72.0 / 96.0;
constexpr int32_t PictureWidth = 160, PictureHeight = 100;
const char* const Caption = "Quarterly figures rise";

// A word and its box in points from the top-left corner of its page.
struct TWordBox {
  int32_t Page = 0;
  std::string Text;
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  double Baseline = 0;     // laid out: where the line's fonts stand
  double AscentShare = 0;  // laid out: the font's ascent in its cell, unrounded
};

// A page canvas that notes the box of every word drawn on it: from the reference point by the
// text alignment, the character advances and the font's ascent and descent, in device pixels.
class TWordRecorder final : public TMetafileCanvas {
public:
  TWordRecorder(TMetafile& Metafile, int32_t Page, std::vector<TWordBox>& Words)
      : TMetafileCanvas(Metafile), FPage(Page), FWords(Words) {}

  bool ExtTextOut(int32_t X, int32_t Y, uint32_t Options, const TRect* Rect, std::u16string_view Text,
                  std::span<const int32_t> Dx) override {
    EXPECT_EQ(TextAlign() & TA_UPDATECP, 0u) << "text placed at the current position";
    const std::vector<int32_t> Advances = TextAdvances(Text, Dx);
    double Total = 0;
    for (int32_t A : Advances) Total += A;
    TTextMetric Metric{};
    GetTextMetrics(Metric);
    // The font's own proportions, at an em of 1000 pixels: those of the PDF font.
    TLogFont Large = Font().LogFont();
    Large.lfHeight = -1000;
    TTextMetric Exact{};
    TFontHandle::Create(Large)->GetTextMetrics(Exact);
    double Left = X, Top = Y;
    const uint32_t Horizontal = TextAlign() & (TA_CENTER | TA_RIGHT);
    if (Horizontal == TA_CENTER) Left -= Total / 2;
    if (Horizontal == TA_RIGHT) Left -= Total;
    const uint32_t Vertical = TextAlign() & TA_BASELINE;
    if (Vertical == TA_BASELINE) Top -= Metric.tmAscent;
    if (Vertical == TA_BOTTOM) Top -= Metric.tmHeight;
    const TPoint Origin = LogicalToDevice(TPoint{0, 0});
    const auto DeviceX = [&](double L) { return Origin.X + L * ScaleX(); };
    const auto DeviceY = [&](double L) { return Origin.Y + L * ScaleY(); };
    double Pen = Left;
    for (size_t I = 0; I < Text.size();) {
      if (Text[I] == u' ') {
        Pen += Advances[I++];
        continue;
      }
      TWordBox Word;
      Word.Page = FPage;
      Word.Left = DeviceX(Pen) * PointsPerPixel;
      for (; I < Text.size() && Text[I] != u' '; ++I) {
        Word.Text += char(Text[I]);
        Pen += Advances[I];
      }
      Word.Right = DeviceX(Pen) * PointsPerPixel;
      Word.Top = DeviceY(Top) * PointsPerPixel;
      Word.Bottom = DeviceY(Top + Metric.tmHeight) * PointsPerPixel;
      Word.Baseline = DeviceY(Top + Metric.tmAscent) * PointsPerPixel;
      Word.AscentShare = double(Exact.tmAscent) / (Exact.tmAscent + Exact.tmDescent);
      FWords.push_back(Word);
    }
    return TMetafileCanvas::ExtTextOut(X, Y, Options, Rect, Text, Dx);
  }
  using TCanvas::ExtTextOut;

private:
  int32_t FPage;
  std::vector<TWordBox>& FWords;
};

std::unique_ptr<TGraphic> MakePng() {
  QImage Image(PictureWidth, PictureHeight, QImage::Format_RGB32);
  Image.fill(Qt::white);
  {
    QPainter Painter(&Image);
    Painter.fillRect(10, 10, 60, 80, QColor(200, 40, 40));
    Painter.fillRect(90, 30, 60, 60, QColor(40, 90, 200));
  }
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  Image.save(&Buffer, "PNG");
  auto Png = std::make_unique<TPNGObject>();
  Png->LoadFromBytes(Bytes.constData(), Bytes.size());
  return Png;
}

// A framed chart of two bars with the caption above them.
std::unique_ptr<TGraphic> MakeMetafile() {
  auto Metafile = std::make_unique<TMetafile>();
  Metafile->SetWidth(320);
  Metafile->SetHeight(120);
  {
    TMetafileCanvas Canvas(*Metafile);
    Canvas.Rectangle(0, 0, 320, 120);
    Canvas.Brush().SetColor(TColor(0x3050C0));
    Canvas.Rectangle(40, 60, 100, 110);
    Canvas.Ellipse(140, 50, 200, 110);
    Canvas.Brush().SetStyle(bsClear);
    Canvas.Font().SetName("Liberation Sans");
    Canvas.Font().SetSize(12);
    Canvas.TextOut(20, 12, std::string_view(Caption));
  }
  return Metafile;
}

void AddPicture(TMVStandaloneData& Doc, std::unique_ptr<TGraphic> Picture) {
  auto Item = std::make_unique<TMVGraphicItemInfo>(&Doc, std::move(Picture), mvvaBaseline);
  Item->ParaNo = 0;
  Doc.AddItem("", std::move(Item));
}

// The document: 540 paragraphs, every ninth a heading in the 18-point style, the others of one
// to three items, the first in the body style, the next in the body, monospaced or italic style
// (a line mixes 11, 9 and 13 points; pdftotext -layout would put a line's much larger words on a
// line of their own), with the PNG after paragraph 90 and the metafile after paragraph 360, each
// a paragraph of its own. Returns the words of the text in reading order, the caption where its
// picture stands.
std::vector<std::string> WriteDocument(const std::string& File) {
  TMVStyle Sheet;
  struct TFace {
    const char* Name;
    int32_t Size;
    TFontStyles Style;
    TColor Color;
  };
  const TFace Faces[] = {{"Liberation Sans", 11, {}, clBlack},
                         {"Liberation Serif", 18, TFontStyles{fsBold}, clBlack},
                         {"Liberation Mono", 9, TFontStyles{fsItalic}, TColor(0x006000)},
                         {"Liberation Serif", 13, TFontStyles{fsItalic}, TColor(0x800000)}};
  for (size_t I = 0; I < std::size(Faces); ++I) {
    TFontInfo& F = I < size_t(Sheet.TextStyles().Count()) ? *Sheet.TextStyles().Items(int32_t(I))
                                                          : *Sheet.TextStyles().Add();
    F.SetFontName(Faces[I].Name);
    F.SetSize(Faces[I].Size);
    F.SetStyle(Faces[I].Style);
    F.SetColor(Faces[I].Color);
  }
  TMVStandaloneData Doc(&Sheet);
  Doc.DocParameters() = {"PageWidth=8.5", "PageHeight=11",  "LeftMargin=1",
                         "RightMargin=1", "TopMargin=0.75", "BottomMargin=0.75"};
  const char* const Vocabulary[] = {"amber", "birch", "cedar", "delta", "ember", "fjord", "grove",
                                    "harbor", "inlet", "juniper", "kelp", "lagoon", "meadow"};
  std::vector<std::string> Words;
  uint32_t Seed = 4321;
  const auto Next = [&](uint32_t Range) {
    Seed = Seed * 1103515245u + 12345u;
    return (Seed >> 16) % Range;
  };
  const int32_t LineStyles[] = {0, 2, 3};  // what the items after a paragraph's first are in
  for (int32_t P = 1; P <= 540; ++P) {
    const uint32_t Items = P % 9 == 1 ? 1 : 1 + Next(3);
    for (uint32_t I = 0; I < Items; ++I) {
      const int32_t Style = P % 9 == 1 ? 1 : I == 0 ? 0 : LineStyles[Next(3)];
      std::string Text = I == 0 ? "P" + std::to_string(P) : "";
      Words.push_back(Text);
      const uint32_t Count = Style == 1 ? 2 : 3 + Next(14);
      for (uint32_t W = 0; W < Count; ++W) {
        const std::string Word = Vocabulary[Next(13)];
        Text += (Text.empty() ? "" : " ") + Word;
        Words.push_back(Word);
      }
      if (I + 1 < Items) Text += ' ';
      Doc.AddTextNoTag(Text, Style, I == 0 ? 0 : -1);
    }
    if (P == 90) AddPicture(Doc, MakePng());
    if (P == 360) {
      AddPicture(Doc, MakeMetafile());
      std::istringstream In(Caption);
      for (std::string W; In >> W;) Words.push_back(W);
    }
  }
  Words.erase(std::remove(Words.begin(), Words.end(), std::string()), Words.end());
  EXPECT_TRUE(mvx::SaveMVFToFile(Doc, File, false, clNone, nullptr, nullptr));
  return Words;
}

// What the suite works on, made once: the document, its PDF, and the layout of the same
// document made here as the tool makes it.
struct TExport {
  TempDir Dir;
  std::string Pdf;
  ToolResult Convert;
  std::vector<std::string> Words;
  int32_t Pages = 0;
  std::vector<TWordBox> Layout;
};

TExport* Shared = nullptr;

class PdfExport : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    mvx::RegisterEngineItemClasses();
    mvx::SetMVFGraphicFactory([](const std::string& ClassName) { return CreateGraphic(ClassName); });
    Shared = new TExport;
    const std::string In = Shared->Dir.File("report.mvd");
    Shared->Pdf = Shared->Dir.File("report.pdf");
    Shared->Words = WriteDocument(In);
    Shared->Convert = RunTool({MVX_DOC_PATH, "convert", In, Shared->Pdf});

    TMVStyle Sheet;
    TMVReportHelper Helper;
    Helper.MarrowView().SetStyle(&Sheet);
    TColor Color = clNone;
    ASSERT_TRUE(mvx::LoadMVFFromFile(Helper.MarrowView(), In, Color, nullptr, nullptr));
    QImage Image(16, 16, QImage::Format_RGB32);
    Image.setDotsPerMeterX(3780);
    Image.setDotsPerMeterY(3780);
    TQtCanvas Canvas(Image);
    const int32_t TextHeight = SheetHeight - 2 * EndMargin;
    Helper.Init(Canvas, SheetWidth - 2 * SideMargin);
    while (Helper.FormatNextPage(TextHeight)) {
    }
    Shared->Pages = Helper.GetPagesCount();
    for (int32_t Page = 1; Page <= Shared->Pages; ++Page) {
      TMetafile Recording;
      TWordRecorder Recorder(Recording, Page, Shared->Layout);
      Helper.DrawPageAt(SideMargin, EndMargin, Page, Recorder, false, TextHeight);
    }
  }
  static void TearDownTestSuite() {
    delete Shared;
    Shared = nullptr;
    mvx::SetMVFGraphicFactory(nullptr);
  }
  void SetUp() override {
    ASSERT_EQ(Shared->Convert.ExitCode, 0) << Shared->Convert.Errors;
  }
};

// Words joined by single spaces, whatever white space was between them.
std::string Joined(const std::vector<std::string>& Words) {
  std::string Result;
  for (const std::string& W : Words) Result += (Result.empty() ? "" : " ") + W;
  return Result;
}

std::vector<std::string> SplitWords(const std::string& Text) {
  std::istringstream In(Text);
  std::vector<std::string> Words;
  for (std::string W; In >> W;) Words.push_back(W);
  return Words;
}

// The value of Name="..." in a tag.
double Attribute(const std::string& Tag, const std::string& Name) {
  const size_t At = Tag.find(" " + Name + "=\"");
  return At == std::string::npos ? NAN : std::stod(Tag.substr(At + Name.size() + 3));
}

// The words of pdftotext -bbox, page by page in its reading order.
std::vector<TWordBox> ReadBoxes(const std::string& Html) {
  std::vector<TWordBox> Boxes;
  int32_t Page = 0;
  for (size_t At = Html.find('<'); At != std::string::npos; At = Html.find('<', At + 1)) {
    if (Html.compare(At, 6, "<page ") == 0) {
      ++Page;
      continue;
    }
    if (Html.compare(At, 6, "<word ") != 0) continue;
    const size_t Close = Html.find('>', At);
    const size_t End = Html.find("</word>", Close);
    if (Close == std::string::npos || End == std::string::npos) break;
    const std::string Tag = Html.substr(At, Close - At);
    Boxes.push_back({Page, Html.substr(Close + 1, End - Close - 1), Attribute(Tag, "xMin"), Attribute(Tag, "yMin"),
                     Attribute(Tag, "xMax"), Attribute(Tag, "yMax")});
  }
  return Boxes;
}

TEST_F(PdfExport, HasTheLayoutsPagesItsTextInOrderAndThePicture) {
  MVX_REQUIRE_TOOL("pdfinfo");
  MVX_REQUIRE_TOOL("pdftotext");
  MVX_REQUIRE_TOOL("pdfimages");
  MVX_REQUIRE_TOOL("qpdf");
  EXPECT_GE(Shared->Pages, 18);
  EXPECT_LE(Shared->Pages, 26);
  const ToolResult Info = RunTool({"pdfinfo", Shared->Pdf});
  const size_t PagesLine = Info.Output.find("\nPages:");
  ASSERT_NE(PagesLine, std::string::npos) << Info.Output;
  EXPECT_EQ(std::stoi(Info.Output.substr(PagesLine + 7)), Shared->Pages);
  EXPECT_NE(Shared->Convert.Errors.find(" " + std::to_string(Shared->Pages) + " pages\n"), std::string::npos);

  const ToolResult Check = RunTool({"qpdf", "--check", Shared->Pdf});
  EXPECT_EQ(Check.ExitCode, 0) << Check.Output << Check.Errors;
  EXPECT_EQ(Check.Output.find("WARNING"), std::string::npos) << Check.Output;

  // The reading order of the characters. Where a small word's blank is followed by a large
  // word, -layout's grid of character columns can leave the blank out (the word boxes, which
  // the next test compares, keep the two apart), so white space is not compared here.
  const ToolResult Text = RunTool({"pdftotext", "-layout", Shared->Pdf, "-"});
  ASSERT_EQ(Text.ExitCode, 0) << Text.Errors;
  std::string Read = Text.Output, Expected = Joined(Shared->Words);
  for (std::string* S : {&Read, &Expected}) std::erase_if(*S, [](char C) { return std::isspace(uint8_t(C)); });
  const auto [Wrong, Want] = std::mismatch(Read.begin(), Read.end(), Expected.begin(), Expected.end());
  EXPECT_TRUE(Wrong == Read.end() && Want == Expected.end())
      << "character " << (Want - Expected.begin()) << " of " << Expected.size() << ": read '"
      << std::string(Wrong, std::min(Wrong + 20, Read.end())) << "' for '"
      << std::string(Want, std::min(Want + 20, Expected.end())) << "'";

  // The PNG is the one image: its own pixels, in colour. The metafile is drawn as paths and
  // text, so it adds none.
  const ToolResult Images = RunTool({"pdfimages", "-list", Shared->Pdf});
  ASSERT_EQ(Images.ExitCode, 0) << Images.Errors;
  std::istringstream Lines(Images.Output);
  std::vector<std::vector<std::string>> Rows;
  for (std::string Line; std::getline(Lines, Line);)
    if (!Line.empty() && Line.find_first_not_of(' ') != std::string::npos && std::isdigit(Line[Line.find_first_not_of(' ')]))
      Rows.push_back(SplitWords(Line));
  ASSERT_EQ(Rows.size(), 1u) << Images.Output;
  // page num type width height color comp bpc ...
  EXPECT_EQ(Rows[0][2], "image");
  EXPECT_EQ(Rows[0][3], std::to_string(PictureWidth));
  EXPECT_EQ(Rows[0][4], std::to_string(PictureHeight));
  EXPECT_EQ(Rows[0][5], "rgb");
}

// How far apart two boxes are: the largest difference of their edges.
double Distance(const TWordBox& A, const TWordBox& B) {
  return std::max({std::fabs(A.Left - B.Left), std::fabs(A.Right - B.Right), std::fabs(A.Top - B.Top),
                   std::fabs(A.Bottom - B.Bottom)});
}

// The words pdftotext -bbox reads, one for each word of the layout (in its order): the nearest
// of the same text on its page. pdftotext reads a line that mixes sizes in an order of its own,
// so the words are not paired by their order.
std::vector<TWordBox> ReadWordsOfTheLayout() {
  std::vector<TWordBox> Matched;
  const ToolResult Html = RunTool({"pdftotext", "-bbox", Shared->Pdf, "-"});
  EXPECT_EQ(Html.ExitCode, 0) << Html.Errors;
  const std::vector<TWordBox> Read = ReadBoxes(Html.Output);
  const std::vector<TWordBox>& Laid = Shared->Layout;
  EXPECT_EQ(Read.size(), Laid.size());
  std::map<std::pair<int32_t, std::string>, std::vector<size_t>> Candidates;  // page and text
  for (size_t I = 0; I < Read.size(); ++I) Candidates[{Read[I].Page, Read[I].Text}].push_back(I);
  std::vector<bool> Used(Read.size(), false);
  for (const TWordBox& Word : Laid) {
    size_t Best = Read.size();
    for (size_t I : Candidates[{Word.Page, Word.Text}])
      if (!Used[I] && (Best == Read.size() || Distance(Read[I], Word) < Distance(Read[Best], Word))) Best = I;
    if (Best == Read.size()) {
      ADD_FAILURE() << "'" << Word.Text << "' is not on page " << Word.Page;
      return {};
    }
    Used[Best] = true;
    Matched.push_back(Read[Best]);
  }
  return Matched;
}

// Each word where the layout put it: its left and right edges, top and bottom within a point.
TEST_F(PdfExport, PutsEveryWordWhereTheLayoutPutIt) {
  MVX_REQUIRE_TOOL("pdftotext");
  const std::vector<TWordBox> Read = ReadWordsOfTheLayout();
  const std::vector<TWordBox>& Laid = Shared->Layout;
  ASSERT_EQ(Read.size(), Laid.size());
  int32_t Off = 0;
  double Worst = 0;
  std::string Shown;
  for (size_t I = 0; I < Laid.size(); ++I) {
    const TWordBox &Word = Laid[I], &Got = Read[I];
    const double D = Distance(Got, Word);
    Worst = std::max(Worst, D);
    if (D <= 1.0 || ++Off > 8) continue;
    char Line[200];
    std::snprintf(Line, sizeof Line, "page %d '%s': read %.2f %.2f %.2f %.2f, laid out %.2f %.2f %.2f %.2f\n",
                  Word.Page, Word.Text.c_str(), Got.Left, Got.Top, Got.Right, Got.Bottom, Word.Left, Word.Top,
                  Word.Right, Word.Bottom);
    Shown += Line;
  }
  std::printf("%zu words, the farthest %.2f pt from its place in the layout\n", Laid.size(), Worst);
  EXPECT_EQ(Off, 0) << "of " << Laid.size() << " words; the worst by " << Worst << " pt\n" << Shown;
}

// The words the layout stands on one baseline, whatever their font, stand on one baseline in
// the PDF too. A reader's box of a word reaches the font's ascent above the baseline and its
// descent below, in the proportion of the font's own cell.
TEST_F(PdfExport, KeepsTheFontsOfALineOnOneBaseline) {
  MVX_REQUIRE_TOOL("pdftotext");
  const std::vector<TWordBox> Read = ReadWordsOfTheLayout();
  const std::vector<TWordBox>& Laid = Shared->Layout;
  ASSERT_EQ(Read.size(), Laid.size());
  std::map<std::pair<int32_t, double>, std::vector<double>> Lines;  // page and laid-out baseline
  for (size_t I = 0; I < Laid.size(); ++I) {
    const double Ascent = Laid[I].AscentShare;
    Lines[{Laid[I].Page, Laid[I].Baseline}].push_back(Read[I].Top + (Read[I].Bottom - Read[I].Top) * Ascent);
  }
  double Widest = 0;
  for (const auto& [Line, Baselines] : Lines) {
    const auto [Low, High] = std::minmax_element(Baselines.begin(), Baselines.end());
    Widest = std::max(Widest, *High - *Low);
  }
  std::printf("%zu lines, the words of one at most %.2f pt apart\n", Lines.size(), Widest);
  EXPECT_LT(Widest, 0.1) << "words of one line stand up to " << Widest << " pt apart";
}

}  // namespace
