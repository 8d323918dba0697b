// mvx-doc convert x.rtf x.pdf on documents that LibreOffice writes from HTML: text in many
// scripts, a bulleted list, code in a monospaced face and a face that is not installed. Poppler
// must read the text back, every font must be an embedded subset with a map back to Unicode,
// and qpdf must find nothing wrong.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/layout/MarrowView.h"
#include "engine/model/MVStyle.h"
#include "formats/Startup.h"
#include "formats/rtf/RTFImport.h"
#include "platform/CodePage.h"
#include "platform/Stream.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/QtCanvas.h"
#include "tests/support/HeadlessViewer.h"
#include "tests/support/TestSupport.h"

using namespace mvx::test;

namespace {

struct TScriptCase {
  const char* Name;  // also the file name
  const char* Body;  // HTML body; "%ZH%" stands for an installed Chinese face
  const char* Text;  // what the reader must give back (blanks collapsed)
  const char* Face;  // a face that is not installed: the PDF must use fontconfig's match
  bool NeedsChinese;
};

constexpr TScriptCase Cases[] = {
    {"greek", "<p>Καλημέρα κόσμε, ωραία μέρα</p>", "Καλημέρα κόσμε, ωραία μέρα", nullptr, false},
    {"cyrillic", "<p>Съешь же ещё этих мягких булок</p>", "Съешь же ещё этих мягких булок", nullptr,
     false},
    {"hebrew", "<p dir=\"rtl\">שלום עולם</p>", "שלום עולם", nullptr, false},
    {"arabic", "<p dir=\"rtl\" style=\"font-family: 'DejaVu Sans'\">مرحبا بالعالم</p>",
     "مرحبا بالعالم", nullptr, false},
    {"chinese", "<p style=\"font-family: '%ZH%'\">中文文本的例子</p>", "中文文本的例子", nullptr,
     true},
    {"bullets", "<ul><li>First item</li><li>Second item</li></ul>", "• First item • Second item",
     nullptr, false},
    {"code", "<p><code style=\"font-family: Consolas\">int main() { return 0; }</code></p>",
     "int main() { return 0; }", "Consolas", false},
    {"missing-face", "<p style=\"font-family: Calibri\">Calibri words come as bold</p>",
     "Calibri words come as bold", "Calibri", false},
};

std::string Replace(std::string Text, const std::string& What, const std::string& With) {
  for (size_t At = Text.find(What); At != std::string::npos; At = Text.find(What, At + With.size()))
    Text.replace(At, What.size(), With);
  return Text;
}

// Blanks and line ends collapsed to one blank; the direction marks (U+202A to U+202E) that
// pdftotext puts round right-to-left words dropped.
std::string Normalised(const std::string& Text) {
  std::string Out;
  for (size_t I = 0; I < Text.size(); ++I) {
    const unsigned char C = static_cast<unsigned char>(Text[I]);
    if (C == 0xE2 && I + 2 < Text.size() && static_cast<unsigned char>(Text[I + 1]) == 0x80 &&
        static_cast<unsigned char>(Text[I + 2]) >= 0xAA &&
        static_cast<unsigned char>(Text[I + 2]) <= 0xAE) {
      I += 2;
      continue;
    }
    if (C == ' ' || C == '\n' || C == '\r' || C == '\t' || C == '\f') {
      if (!Out.empty() && Out.back() != ' ')
        Out += ' ';
      continue;
    }
    Out += char(C);
  }
  while (!Out.empty() && Out.back() == ' ')
    Out.pop_back();
  return Out;
}

std::string FirstLine(const std::string& Text) {
  return Text.substr(0, Text.find_first_of(",\n"));
}

struct TFontRow {
  std::string Name, Type, Emb, Sub, Uni;
};

// pdffonts' table, read at its fixed columns (names and types may hold blanks).
std::vector<TFontRow> PdfFonts(const std::string& Path) {
  const ToolResult Result = RunTool({"pdffonts", Path});
  EXPECT_EQ(Result.ExitCode, 0) << Result.Errors;
  std::vector<TFontRow> Rows;
  std::istringstream Lines(Result.Output);
  std::string Line;
  for (int Number = 1; std::getline(Lines, Line); ++Number) {
    if (Number <= 2 || Line.size() < 84)
      continue;
    TFontRow Row{Line.substr(0, 36), Line.substr(37, 17), Line.substr(72, 3), Line.substr(76, 3),
                 Line.substr(80, 3)};
    for (std::string* Field : {&Row.Name, &Row.Type})
      Field->erase(Field->find_last_not_of(' ') + 1);
    Rows.push_back(Row);
  }
  return Rows;
}

// Subset names carry a tag of six capitals and "+".
bool HasSubsetTag(const std::string& Name) {
  if (Name.size() < 8 || Name[6] != '+')
    return false;
  for (int I = 0; I < 6; ++I)
    if (Name[I] < 'A' || Name[I] > 'Z')
      return false;
  return true;
}

TEST(PdfScripts, LibreOfficeDocumentsComeBackFromThePdfInEmbeddedFonts) {
  MVX_REQUIRE_TOOL("soffice");
  MVX_REQUIRE_TOOL("pdftotext");
  MVX_REQUIRE_TOOL("pdffonts");
  MVX_REQUIRE_TOOL("qpdf");
  MVX_REQUIRE_TOOL("fc-list");
  const std::string Chinese = FirstLine(RunTool({"fc-list", ":lang=zh", "family"}).Output);
  TempDir Dir;
  std::vector<std::string> Convert = {
      "env",          "HOME=" + Dir.Path(),   "soffice",  "--headless",
      "--convert-to", "rtf:Rich Text Format", "--outdir", Dir.Path()};
  for (const TScriptCase& Case : Cases) {
    if (Case.NeedsChinese && Chinese.empty())
      continue;
    const std::string Body = Replace(Case.Body, "%ZH%", Chinese);
    WriteFileBytes(
        Dir.File(std::string(Case.Name) + ".html"),
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title></head><body>" + Body +
            "</body></html>\n");
    Convert.push_back(Dir.File(std::string(Case.Name) + ".html"));
  }
  const ToolResult Made = RunTool(Convert, {}, 300);
  for (const TScriptCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    if (Case.NeedsChinese && Chinese.empty()) {
      std::cout << Case.Name
                << " not checked: no Chinese font is installed (fc-list :lang=zh is empty)\n";
      continue;
    }
    const std::string Rtf = Dir.File(std::string(Case.Name) + ".rtf");
    const std::string Pdf = Dir.File(std::string(Case.Name) + ".pdf");
    if (!std::filesystem::exists(Rtf))
      GTEST_SKIP() << "soffice made no RTF: " << Made.Output << Made.Errors;
    const ToolResult Converted = RunTool({MVX_DOC_PATH, "convert", Rtf, Pdf});
    ASSERT_EQ(Converted.ExitCode, 0) << Converted.Output << Converted.Errors;

    // The layout draws the runs of a line in their stored order, so the text comes back in
    // content order (a right-to-left run reads right to left within itself).
    const ToolResult Text = RunTool({"pdftotext", "-raw", "-enc", "UTF-8", Pdf, "-"});
    ASSERT_EQ(Text.ExitCode, 0) << Text.Errors;
    EXPECT_NE(Normalised(Text.Output).find(Case.Text), std::string::npos) << Text.Output;

    const std::vector<TFontRow> Rows = PdfFonts(Pdf);
    EXPECT_FALSE(Rows.empty());
    for (const TFontRow& Row : Rows) {
      SCOPED_TRACE(Row.Name);
      EXPECT_EQ(Row.Emb + Row.Sub + Row.Uni, "yesyesyes");
      EXPECT_TRUE(HasSubsetTag(Row.Name));
    }
    if (Case.Face) {
      // The face fontconfig matches stands in for the missing one, as in the layout.
      const std::string Matched = RunTool({"fc-match", "-f", "%{family[0]}", Case.Face}).Output;
      bool Found = false;
      for (const TFontRow& Row : Rows)
        Found = Found || Row.Name.substr(7) == Matched;
      EXPECT_TRUE(Found) << "no font of the face " << Matched;
    }
    const ToolResult Check = RunTool({"qpdf", "--check", Pdf});
    EXPECT_EQ(Check.ExitCode, 0) << Check.Output << Check.Errors;
    EXPECT_EQ(Check.Output.find("WARNING"), std::string::npos) << Check.Output;
  }
}

// ---- Right-to-left paragraphs and Arabic ------------------------------------------------------

// LibreOffice's RTF of HTML paragraphs, one file each, in Folder; empty when it made none.
std::map<std::string, std::string>
LibreOfficeRtf(TempDir& Folder, const std::vector<std::pair<std::string, std::string>>& Bodies) {
  std::vector<std::string> Convert = {
      "env",          "HOME=" + Folder.Path(), "soffice",  "--headless",
      "--convert-to", "rtf:Rich Text Format",  "--outdir", Folder.Path()};
  for (const auto& [Name, Body] : Bodies) {
    WriteFileBytes(
        Folder.File(Name + ".html"),
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title></head><body>" + Body +
            "</body></html>\n");
    Convert.push_back(Folder.File(Name + ".html"));
  }
  RunTool(Convert, {}, 300);
  std::map<std::string, std::string> Files;
  for (const auto& [Name, Body] : Bodies)
    if (std::filesystem::exists(Folder.File(Name + ".rtf")))
      Files[Name] = Folder.File(Name + ".rtf");
  return Files;
}

// A word pdftotext finds and its left and right edges in points.
struct TWordBox {
  std::string Text;
  double Left = -1, Right = -1;
};

std::vector<TWordBox> WordBoxes(const std::string& Pdf) {
  const ToolResult Boxes = RunTool({"pdftotext", "-bbox", "-l", "1", Pdf, "-"});
  EXPECT_EQ(Boxes.ExitCode, 0) << Boxes.Errors;
  std::vector<TWordBox> Words;
  const std::regex Word(
      "<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
  for (auto It = std::sregex_iterator(Boxes.Output.begin(), Boxes.Output.end(), Word);
       It != std::sregex_iterator(); ++It)
    Words.push_back({(*It)[3].str(), std::stod((*It)[1].str()), std::stod((*It)[2].str())});
  return Words;
}

// A word's box; pdftotext gives the letters of a right-to-left word in the order they stand,
// from the left.
TWordBox BoxOf(const std::vector<TWordBox>& Words, const std::string& Text) {
  const std::u16string Wide = mvx::Utf8ToWide(Text);
  const std::string Shown = mvx::WideToUtf8(std::u16string(Wide.rbegin(), Wide.rend()));
  for (const TWordBox& Word : Words)
    if (Word.Text == Text || Word.Text == Shown)
      return Word;
  ADD_FAILURE() << "no word " << Text;
  return {};
}

double LeftOf(const std::vector<TWordBox>& Words, const std::string& Text) {
  return BoxOf(Words, Text).Left;
}

// A Hebrew paragraph reads from the right: in the PDF the first word stands right of the second,
// the signs after each word at its left, and the reader gives them back in reading order; in a line
// that mixes Latin and Hebrew the Latin words keep their order round the Hebrew. Arabic set in a
// Latin face comes out of the face that holds it, embedded, shaped and inked, and reads back as it
// was written.
TEST(PdfScripts, RightToLeftParagraphsKeepTheirReadingOrderAndArabicIsShown) {
  MVX_REQUIRE_TOOL("soffice");
  MVX_REQUIRE_TOOL("pdftotext");
  MVX_REQUIRE_TOOL("pdffonts");
  MVX_REQUIRE_TOOL("pdftoppm");
  TempDir Dir;
  const std::map<std::string, std::string> Rtf = LibreOfficeRtf(
      Dir,
      {{"hebrew", "<p dir=\"rtl\">שלום, עולם.</p>"},
       {"mixed", "<p>Hello שלום עולם world</p>"},
       {"arabic", "<p dir=\"rtl\" style=\"font-family: 'Liberation Serif'\">السلام عليكم</p>"}});
  if (Rtf.size() != 3)
    GTEST_SKIP() << "soffice made no RTF";
  std::map<std::string, std::string> Pdf;
  for (const auto& [Name, File] : Rtf) {
    Pdf[Name] = Dir.File(Name + ".pdf");
    const ToolResult Converted = RunTool({MVX_DOC_PATH, "convert", File, Pdf[Name]});
    ASSERT_EQ(Converted.ExitCode, 0) << Converted.Output << Converted.Errors;
  }
  auto Reading = [](const std::string& Path) {
    return Normalised(RunTool({"pdftotext", "-enc", "UTF-8", Path, "-"}).Output);
  };
  {
    SCOPED_TRACE("hebrew");
    const std::string Read = Reading(Pdf["hebrew"]);
    EXPECT_LT(Read.find("שלום"), Read.find("עולם")) << Read;
    // Right to left: the comma stands left of the first word, the blank after it, the full
    // stop left of the second word.
    const auto Words = WordBoxes(Pdf["hebrew"]);
    const TWordBox First = BoxOf(Words, "שלום"), Comma = BoxOf(Words, ","),
                   Second = BoxOf(Words, "עולם");
    const TWordBox Stop = BoxOf(Words, ".");
    EXPECT_GT(First.Left, Second.Left);
    EXPECT_NEAR(Comma.Right, First.Left, 0.5);
    EXPECT_GT(Comma.Left, Second.Right + 1);
    EXPECT_NEAR(Stop.Right, Second.Left, 0.5);
  }
  {
    SCOPED_TRACE("mixed");
    const auto Words = WordBoxes(Pdf["mixed"]);
    const double Hello = LeftOf(Words, "Hello"), First = LeftOf(Words, "שלום");
    const double Second = LeftOf(Words, "עולם"), World = LeftOf(Words, "world");
    EXPECT_LT(Hello, Second);
    EXPECT_LT(Second, First);
    EXPECT_LT(First, World);
  }
  {
    SCOPED_TRACE("arabic");
    EXPECT_EQ(Reading(Pdf["arabic"]), "السلام عليكم");
    TLogFont Log;
    Log.lfHeight = -16;
    Log.lfFaceName = "Liberation Serif";
    const auto Latin = TFontHandle::Create(Log);
    const std::u16string Arabic = mvx::Utf8ToWide("السلام");
    const std::string Holder = Latin->FaceInfo(Latin->Glyphs(Arabic).front().Face).Family;
    bool Listed = false;
    for (const TFontRow& Row : PdfFonts(Pdf["arabic"]))
      Listed =
          Listed || (HasSubsetTag(Row.Name) && Row.Name.substr(7) == Holder && Row.Emb == "yes");
    EXPECT_TRUE(Listed) << "no embedded font of " << Holder;
    // The words' box on a page rendered at 144 dpi holds ink.
    const ToolResult Boxes = RunTool({"pdftotext", "-bbox", Pdf["arabic"], "-"});
    const std::regex Box(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">");
    std::smatch Found;
    ASSERT_TRUE(std::regex_search(Boxes.Output, Found, Box)) << Boxes.Output;
    const ToolResult Render = RunTool({"pdftoppm", "-gray", "-png", "-r", "144", "-f", "1", "-l",
                                       "1", Pdf["arabic"], Dir.File("arabic")});
    ASSERT_EQ(Render.ExitCode, 0) << Render.Errors;
    const QImage Page(QString::fromStdString(Dir.File("arabic-1.png")));
    ASSERT_FALSE(Page.isNull());
    int Dark = 0, All = 0;
    for (int Y = int(std::stod(Found[2]) * 2);
         Y < int(std::stod(Found[4]) * 2) && Y < Page.height(); ++Y)
      for (int X = int(std::stod(Found[1]) * 2);
           X < int(std::stod(Found[3]) * 2) && X < Page.width(); ++X) {
        ++All;
        Dark += qGray(Page.pixel(X, Y)) < 128 ? 1 : 0;
      }
    EXPECT_GT(All, 0);
    EXPECT_GT(Dark * 20, All) << Dark << " dark pixels of " << All;
  }
}

// On screen, the viewer shows the first word of a Hebrew paragraph on the right: of the two
// words, the short first one ("כן") is right of the widest blank gap of the line.
TEST(PdfScripts, TheViewerShowsAHebrewParagraphFromTheRight) {
  MVX_REQUIRE_TOOL("soffice");
  TempDir Dir;
  const std::map<std::string, std::string> Rtf =
      LibreOfficeRtf(Dir, {{"screen", "<p dir=\"rtl\" style=\"font-size: 24pt\">כן ירושלים</p>"}});
  if (Rtf.empty())
    GTEST_SKIP() << "soffice made no RTF";
  mvx::RegisterEngineAndFormats();
  THeadlessViewer Viewer;
  auto* Settings = dynamic_cast<TMVRTFImportSettings*>(Viewer.View.RTFReadProperties());
  ASSERT_NE(Settings, nullptr);
  Settings->SetUnicodeMode(mvruMixed);
  Settings->SetTextStyleMode(mvrsAddIfNeeded);
  Settings->SetParaStyleMode(mvrsAddIfNeeded);
  TFileStream In(Rtf.at("screen"), fmOpenRead);
  ASSERT_TRUE(Viewer.View.LoadRTFFromStream(In));
  Viewer.View.Format();
  QImage Image(300, 200, QImage::Format_RGB32);
  Image.fill(Qt::white);
  {
    TQtCanvas Canvas(Image);
    const TRect Client{0, 0, 300, 200};
    Viewer.View.MVData().PaintBackground(Canvas, Client);
    Viewer.View.MVData().PaintTo(Canvas, Client, false, false, false, false);
  }
  std::vector<bool> Inked(size_t(Image.width()), false);
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      if (qGray(Image.pixel(X, Y)) < 128)
        Inked[size_t(X)] = true;
  const auto First = std::find(Inked.begin(), Inked.end(), true);
  const auto Last = std::find(Inked.rbegin(), Inked.rend(), true);
  ASSERT_NE(First, Inked.end()) << "nothing drawn";
  const int Left = int(First - Inked.begin()),
            Right = Image.width() - 1 - int(Last - Inked.rbegin());
  int GapStart = -1, GapLength = 0;
  for (int X = Left; X <= Right;) {
    int End = X;
    while (End <= Right && !Inked[size_t(End)])
      ++End;
    if (End - X > GapLength) {
      GapStart = X;
      GapLength = End - X;
    }
    X = End + 1;
  }
  ASSERT_GT(GapLength, 0);
  const int LeftWord = GapStart - Left, RightWord = Right + 1 - (GapStart + GapLength);
  EXPECT_LT(RightWord * 2, LeftWord) << "left " << LeftWord << ", right " << RightWord;
}

}  // namespace
