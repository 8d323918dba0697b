// The document's fonts: how a request (face, style, character set) becomes a standard, CJK or
// TrueType font, and what the written files hold as outside PDF readers see them.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QTextLayout>

#include <unistd.h>

#include <cstring>
#include <iostream>
#include <sstream>

#include "pdf/PDFDocument.h"
#include "pdf/PDFFont.h"
#include "platform/CodePage.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/metafile/MetafileCanvas.h"
#include "tests/pdf/PdfTestSupport.h"

using namespace mvx::test;

namespace {

const TFontStyles Regular;
const TFontStyles Bold{fsBold};
const TFontStyles Italic{fsItalic};
const TFontStyles BoldItalic{fsBold, fsItalic};

TPDFFont& Select(TPDFDocument& Document, const std::string& Face, TFontStyles Style,
                 int32_t Charset) {
  Document.Fonts().SetActiveFont(Face, Style, Charset);
  return *Document.Fonts().ActiveFont();
}

bool HasFaces() {
  return mvx::HasTrueTypeFaceInCharset("DejaVu Sans", RUSSIAN_CHARSET) &&
         mvx::HasTrueTypeFaceInCharset("Arial", RUSSIAN_CHARSET) &&
         mvx::HasTrueTypeFaceInCharset("Times New Roman", GREEK_CHARSET);
}

#define REQUIRE_FACES()                                                                            \
  do {                                                                                             \
    if (!HasFaces())                                                                               \
      GTEST_SKIP() << "DejaVu Sans and Liberation (fonts-dejavu-core, fonts-liberation2) "         \
                      "are needed";                                                                \
  } while (0)

// Text in a character set's code page, from UTF-8.
std::string Bytes(uint32_t CodePage, const std::string& Utf8) {
  return mvx::WideToAnsi(CodePage, mvx::Utf8ToWide(Utf8));
}

struct TFontRow {
  std::string Name, Type, Emb, Sub, Uni;
};

// pdffonts' table: name, type, encoding, emb, sub, uni, object. Names and types may hold
// blanks, so the columns are read at their fixed positions.
std::vector<TFontRow> PdfFonts(const std::string& Path) {
  const ToolResult Result = RunTool({"pdffonts", Path});
  EXPECT_EQ(Result.ExitCode, 0) << Result.Errors;
  std::vector<TFontRow> Rows;
  std::istringstream Lines(Result.Output);
  std::string Line;
  int32_t Number = 0;
  while (std::getline(Lines, Line)) {
    if (++Number <= 2 || Line.size() < 84)
      continue;
    Rows.push_back({Line.substr(0, 36), Line.substr(37, 17), Line.substr(72, 3),
                    Line.substr(76, 3), Line.substr(80, 3)});
    for (std::string* Field : {&Rows.back().Name, &Rows.back().Type})
      Field->erase(Field->find_last_not_of(' ') + 1);
  }
  return Rows;
}

const TFontRow* RowOf(const std::vector<TFontRow>& Rows, const std::string& NamePart) {
  for (const TFontRow& Row : Rows)
    if (Row.Name.find(NamePart) != std::string::npos)
      return &Row;
  return nullptr;
}

// The 256 numbers of the /Widths array that follows Marker in the file.
std::vector<int32_t> WidthsAfter(const std::string& File, const std::string& Marker) {
  std::vector<int32_t> Widths;
  const size_t At = File.find(Marker);
  if (At == std::string::npos)
    return Widths;
  const size_t Start = File.find("/Widths [", At);
  const size_t End = File.find(']', Start);
  std::istringstream Numbers(File.substr(Start + 9, End - Start - 9));
  int32_t Width;
  while (Numbers >> Width)
    Widths.push_back(Width);
  return Widths;
}

std::string Python() {
  return mvx::FileExists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// Advances of characters in a font file in thousandths of the em, as fontTools reads them.
std::vector<int32_t> FontToolsAdvances(const std::string& FontFile, const std::u16string& Text) {
  std::string Codes;
  for (char16_t Ch : Text)
    Codes += std::to_string(int(Ch)) + " ";
  const char* Script = "import sys\n"
                       "from fontTools.ttLib import TTFont\n"
                       "f = TTFont(sys.argv[1])\n"
                       "cmap = f.getBestCmap(); em = f['head'].unitsPerEm\n"
                       "for c in sys.argv[2].split():\n"
                       "    print(int(f['hmtx'][cmap[int(c)]][0] * 1000 / em + 0.5))\n";
  const ToolResult Result = RunTool({Python(), "-c", Script, FontFile, Codes});
  std::vector<int32_t> Advances;
  std::istringstream Lines(Result.Output);
  int32_t Advance;
  while (Lines >> Advance)
    Advances.push_back(Advance);
  return Advances;
}

std::string FontFileOf(const std::string& Face, TFontStyles Style) {
  TLogFont Log;
  Log.lfHeight = -1000;
  Log.lfWeight = Style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  Log.lfItalic = Style.Contains(fsItalic) ? 1 : 0;
  Log.lfFaceName = Face;
  return TFontHandle::Create(Log)->FileName();
}

// ---- Choosing the font ------------------------------------------------------------------------

struct TSelectCase {
  const char* Face;
  TFontStyles Style;
  int32_t Charset;
  const char* BaseFont;
  const char* Alias;
  bool Standard;
  bool CJK;
  uint8_t SettledCharset;
};

TEST(PdfFonts, RequestsBecomeStandardCJKOrTrueTypeFonts) {
  REQUIRE_FACES();
  const TSelectCase Cases[] = {
      // The common faces with character set 0 (or the system default 1) are standard fonts.
      {"Arial", Bold, 0, "Helvetica-Bold", "F1", true, false, 0},
      {"times new roman", Regular, 1, "Times-Roman", "F4", true, false, 0},
      {"Courier New", TFontStyles{fsItalic, fsUnderline}, 0, "Courier-Oblique", "F10", true, false,
       0},
      {"Times", BoldItalic, 0, "Times-BoldItalic", "F7", true, false, 0},
      {"Symbol", Bold, 0, "Symbol", "F12", true, false, 0},
      {"ZapfDingbats", Italic, 0, "ZapfDingbats", "F13", true, false, 0},
      // Arial in a character set its installed face lacks (Thai) stays standard.
      {"Arial", Regular, THAI_CHARSET, "Helvetica", "F0", true, false, 0},
      // The CJK character sets choose their font whatever the face.
      {"Arial", Regular, SHIFTJIS_CHARSET, "JapanFont", "CIDJ", true, true, 128},
      {"DejaVu Sans", BoldItalic, SHIFTJIS_CHARSET, "JapanFont", "CIDJBI", true, true, 128},
      {"x", Bold, HANGEUL_CHARSET, "KoreanFont", "CIDKB", true, true, 129},
      {"x", Italic, GB2312_CHARSET, "ChineseSimplifiedFont", "CIDCSI", true, true, 134},
      {"x", Regular, CHINESEBIG5_CHARSET, "ChineseTraditionalFont", "CIDCT", true, true, 136},
      // Faces the system has as TrueType, and the common faces in a non-ANSI character set.
      {"DejaVu Sans", Regular, 0, "DejaVu#20Sans", "TT1", false, false, 0},
      {"DejaVu Sans", Bold, RUSSIAN_CHARSET, "DejaVu#20Sans#20Bold", "TT1", false, false, 204},
      {"Arial", Regular, RUSSIAN_CHARSET, "Arial", "TT1", false, false, 204},
      {"Times New Roman", Italic, RUSSIAN_CHARSET, "Times#20New#20Roman#20Italic", "TT1", false,
       false, 204},
      // A character set the face lacks gives way to the one its first face has.
      {"DejaVu Sans", Bold, THAI_CHARSET, "DejaVu#20Sans#20Bold", "TT1", false, false, 0},
  };
  for (const TSelectCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Face) + " " + std::to_string(Case.Charset));
    TPDFDocument D;
    const TPDFFont& Font = Select(D, Case.Face, Case.Style, Case.Charset);
    EXPECT_EQ(Font.BaseFont(), Case.BaseFont);
    EXPECT_EQ(Font.Alias(), Case.Alias);
    EXPECT_EQ(Font.IsStandard(), Case.Standard);
    EXPECT_EQ(Font.IsCJK(), Case.CJK);
    EXPECT_EQ(Font.Charset(), Case.SettledCharset);
    EXPECT_EQ(D.Fonts().Count(), 1);
    EXPECT_EQ(Font.FontNumber(), 1);
  }
}

// A face that is not installed is written with the face the text was measured with, the one
// fontconfig matches to it, never with a standard font of other widths; so are the standard
// names when the document is not to use the standard fonts.
TEST(PdfFonts, FacesAreWrittenWithTheFaceTheyAreMeasuredWith) {
  REQUIRE_FACES();
  struct TCase {
    const char* Face;
    TFontStyles Style;
    int32_t Charset;
    bool StandardFonts;
  };
  const TCase Cases[] = {
      {"No Such Face", Bold, 0, true},         {"No Such Face", Regular, GREEK_CHARSET, true},
      {"Consolas", Regular, 0, true},          {"Georgia", Italic, 0, true},
      {"Arial", Bold, 0, false},               {"Times New Roman", Regular, 0, false},
      {"Courier", Italic, 0, false},           {"Helvetica", Regular, 0, false},
      {"x", Regular, SHIFTJIS_CHARSET, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Face);
    TPDFDocument D;
    D.SetUseStandardFonts(Case.StandardFonts);
    const TPDFFont& Font = Select(D, Case.Face, Case.Style, Case.Charset);
    EXPECT_FALSE(Font.IsStandard());
    TLogFont Log;
    Log.lfHeight = -1000;
    Log.lfWeight = Case.Style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    Log.lfItalic = Case.Style.Contains(fsItalic);
    Log.lfFaceName = Case.Face;
    const auto Measured = TFontHandle::Create(Log);
    Log.lfFaceName = Font.FaceName();
    EXPECT_EQ(TFontHandle::Create(Log)->FileName(), Measured->FileName());
  }
}

TEST(PdfFonts, RepeatedRequestsReuseTheirFont) {
  REQUIRE_FACES();
  TPDFDocument D;
  TPDFFonts& Fonts = D.Fonts();
  Select(D, "Arial", Bold, 0);
  Select(D, "ARIAL", TFontStyles{fsBold, fsUnderline}, 0);  // underline is the page's business
  Select(D, "Helvetica", Bold, 1);
  EXPECT_EQ(Fonts.Count(), 1);
  Select(D, "DejaVu Sans", Regular, 0);
  Select(D, "dejavu sans", TFontStyles{fsStrikeOut}, 0);
  EXPECT_EQ(Fonts.Count(), 2);
  Select(D, "Arial", Regular, RUSSIAN_CHARSET);
  EXPECT_EQ(Fonts.ActiveFont()->Alias(), "TT2");  // the count of TrueType fonts
  EXPECT_EQ(Fonts.ActiveIndex(), 2);
  // CJK requests keep the whole style: underline makes another font.
  Select(D, "x", Regular, SHIFTJIS_CHARSET);
  Select(D, "y", Regular, SHIFTJIS_CHARSET);
  Select(D, "x", TFontStyles{fsUnderline}, SHIFTJIS_CHARSET);
  EXPECT_EQ(Fonts.Count(), 5);
  EXPECT_EQ(Fonts.Font(4).Alias(), "CIDJ");
}

TEST(PdfFonts, StandardWidthsAreTheCoreFontMetrics) {
  TPDFDocument D;
  struct {
    const char* Face;
    TFontStyles Style;
    uint8_t Code;
    int32_t Width;
  } const Cases[] = {{"Helvetica", Regular, ' ', 278},  {"Helvetica", Regular, 'A', 667},
                     {"Helvetica", Regular, 128, 558},  {"Helvetica", Regular, 0, 278},
                     {"Helvetica", Regular, 5, 0},      {"Helvetica", Regular, 127, 350},
                     {"Helvetica", Bold, 'A', 722},     {"Times", Regular, ' ', 250},
                     {"Times", Regular, 'A', 722},      {"Times", Regular, 128, 500},
                     {"Times", Italic, 0, 250},         {"Courier", BoldItalic, 'i', 600},
                     {"Courier", Regular, 0, 600},      {"Courier", Regular, 157, 600},
                     {"Symbol", Regular, 'a', 631},     {"Symbol", Regular, 128, 0},
                     {"ZapfDingbats", Regular, 33, 974}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Face) + " " + std::to_string(Case.Code));
    EXPECT_EQ(Select(D, Case.Face, Case.Style, 0).GetCharWidth(Case.Code), Case.Width);
  }
  EXPECT_EQ(Select(D, "x", Regular, HANGEUL_CHARSET).GetCharWidth('A'), 1000);
}

// A font file that is CFF inside must not become a FontFile2: such a face counts as missing.
// With Arial present only as such a face, the fallback ends at the standard Helvetica.
TEST(PdfFonts, FacesWithCffOutlinesCountAsMissing) {
  REQUIRE_FACES();
  if (RunTool({Python(), "-c", "import fontTools.fontBuilder"}).ExitCode != 0)
    GTEST_SKIP() << "python3-fonttools is not installed";
  TempDir Dir;
  const std::string Script = DataPath("pdf/fonts/make-cff-font.py");
  ASSERT_EQ(RunTool({Python(), Script, Dir.File("cff.otf"), "MVX CFF Test"}).ExitCode, 0);
  ASSERT_EQ(RunTool({Python(), Script, Dir.File("arial.otf"), "Arial"}).ExitCode, 0);
  ASSERT_TRUE(RegisterFontFile(Dir.File("cff.otf")));
  ASSERT_FALSE(EnumFontFaces("MVX CFF Test").empty());
  TPDFDocument D;
  EXPECT_EQ(Select(D, "MVX CFF Test", Bold, 0).BaseFont(), "Helvetica-Bold");
  EXPECT_EQ(Select(D, "MVX CFF Test", Regular, RUSSIAN_CHARSET).BaseFont(), "Arial");

  // Registering a face called Arial would change every later test of this process: the
  // child process of a death test does it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // _exit: the leak check at a normal exit would report fontconfig's caches.
        if (!RegisterFontFile(Dir.File("arial.otf")))
          _exit(2);
        TPDFDocument Child;
        const TPDFFont& Font = Select(Child, "MVX CFF Test", Italic, RUSSIAN_CHARSET);
        _exit(Font.BaseFont() == "Helvetica-Oblique" && Child.Fonts().Count() == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---- Written files ----------------------------------------------------------------------------

// Each font shows one line of its own text on the page.
struct TShown {
  const char* Face;
  TFontStyles Style;
  int32_t Charset;
  std::string Text;  // in the character set's code page
};

std::string WriteShown(const std::string& Path, const std::vector<TShown>& Lines,
                       const std::function<void(TPDFDocument&)>& Setup = {}) {
  return WritePdf(Path, Setup, [&](TPDFDocument& D) {
    TPDFPage& Page = *D.CurrentPage();
    double Y = 40;
    for (const TShown& Line : Lines) {
      Page.SetActiveFont(Line.Face, Line.Style, Line.Charset, 14);
      Page.BeginText();
      Page.TextOut(40, Y, 0, Line.Text);
      Page.EndText();
      Y += 30;
    }
  });
}

TEST(PdfFonts, TrueTypeSubsetsAreEmbeddedWithTheirAdvancesAndGiveTheTextBack) {
  REQUIRE_FACES();
  MVX_REQUIRE_TOOL("pdffonts");
  MVX_REQUIRE_TOOL("pdftotext");
  TempDir Dir;
  const std::string Path = Dir.File("subsets.pdf");
  const std::string File = WriteShown(
      Path, {{"Arial", Regular, 0, "Plain standard text"},
             {"DejaVu Sans", Regular, 0, Bytes(1252, "Ünïcödé façade €")},
             {"Arial", Regular, RUSSIAN_CHARSET, Bytes(1251, "Съешь же ещё этих булок")},
             {"Times New Roman", Bold, GREEK_CHARSET, Bytes(1253, "Καλημέρα κόσμε, μ Ω Δ")}});

  const std::vector<TFontRow> Rows = PdfFonts(Path);
  ASSERT_EQ(Rows.size(), 4u);
  const TFontRow* Standard = RowOf(Rows, "Helvetica");
  ASSERT_TRUE(Standard);
  EXPECT_EQ(Standard->Type, "Type 1");
  EXPECT_EQ(Standard->Emb, "no ");
  for (const char* Name : {"+DejaVu", "+Arial", "+Times"}) {
    SCOPED_TRACE(Name);
    const TFontRow* Row = RowOf(Rows, Name);
    ASSERT_TRUE(Row);
    EXPECT_EQ(Row->Type, "TrueType");
    EXPECT_EQ(Row->Emb, "yes");
    EXPECT_EQ(Row->Sub, "yes");
  }
  // The standard font carries no widths, but a map back to Unicode.
  const size_t Helvetica = File.find("/BaseFont /Helvetica\r\n/Encoding /WinAnsiEncoding\r\n"
                                     "/FirstChar 32\r\n/LastChar 255\r\n/ToUnicode ");
  ASSERT_NE(Helvetica, std::string::npos);
  EXPECT_EQ(File.substr(Helvetica, File.find(">>", Helvetica) - Helvetica).find("/Widths"),
            std::string::npos);
  for (const TFontRow& Row : Rows)
    EXPECT_EQ(Row.Uni, "yes") << Row.Name;
  EXPECT_NE(File.find("/FontName /"), std::string::npos);
  EXPECT_NE(File.find("Arial-Russian\r\n"), std::string::npos);
  EXPECT_NE(File.find("Times#20New#20Roman#20Bold-Greek\r\n"), std::string::npos);
  EXPECT_NE(File.find("/Differences [129 \r\n"), std::string::npos);

  const ToolResult Text = RunTool({"pdftotext", Path, "-"});
  EXPECT_NE(Text.Output.find("Plain standard text"), std::string::npos) << Text.Output;
  EXPECT_NE(Text.Output.find("Ünïcödé façade €"), std::string::npos) << Text.Output;
  EXPECT_NE(Text.Output.find("Съешь же ещё этих булок"), std::string::npos) << Text.Output;
  EXPECT_NE(Text.Output.find("Καλημέρα κόσμε, μ Ω Δ"), std::string::npos) << Text.Output;

  // The widths of the shown codes are the font file's own advances; the others are 0.
  if (RunTool({Python(), "-c", "import fontTools.ttLib"}).ExitCode != 0)
    GTEST_SKIP() << "python3-fonttools is not installed";
  struct {
    const char* Marker;
    const char* Face;
    TFontStyles Style;
    uint32_t CodePage;
    std::string Utf8;
  } const Checks[] = {
      {"+DejaVu#20Sans\r\n", "DejaVu Sans", Regular, 1252, "Ünïcödé façade €"},
      {"+Arial\r\n", "Arial", Regular, 1251, "Съешь же ещё этих булок"},
      {"+Times#20New#20Roman#20Bold\r\n", "Times New Roman", Bold, 1253, "Καλημέρα κόσμε, μ Ω Δ"}};
  for (const auto& Check : Checks) {
    SCOPED_TRACE(Check.Face);
    const std::vector<int32_t> Widths = WidthsAfter(File, Check.Marker);
    ASSERT_EQ(Widths.size(), 256u);
    const std::u16string Wide = mvx::Utf8ToWide(Check.Utf8);
    const std::string Codes = mvx::WideToAnsi(Check.CodePage, Wide);
    const std::vector<int32_t> Advances =
        FontToolsAdvances(FontFileOf(Check.Face, Check.Style), Wide);
    ASSERT_EQ(Advances.size(), Codes.size());
    for (size_t I = 0; I < Codes.size(); ++I)
      EXPECT_EQ(Widths[uint8_t(Codes[I])], Advances[I]) << "code " << int(uint8_t(Codes[I]));
    EXPECT_EQ(Widths['#'], 0);
  }
}

TEST(PdfFonts, EmbeddingStylesAndFacesThatAreNeverEmbedded) {
  REQUIRE_FACES();
  MVX_REQUIRE_TOOL("pdffonts");
  TempDir Dir;
  const std::vector<TShown> Lines = {{"DejaVu Sans", Regular, 0, "Full font"},
                                     {"DejaVu Sans", Regular, RUSSIAN_CHARSET, "Same file"},
                                     {"Times New Roman", Regular, RUSSIAN_CHARSET, "Listed"}};
  auto Style = [](TPDFFontEmbeddingType Type) {
    return [Type](TPDFDocument& D) {
      D.SetEmbeddingStyle(Type);
      D.NonEmbeddedFont().Add("TIMES NEW ROMAN");
    };
  };
  // Whole files: one per BaseFont name; the listed face has none but all its widths.
  const std::string Full = WriteShown(Dir.File("full.pdf"), Lines, Style(fetFullFont));
  std::vector<TFontRow> Rows = PdfFonts(Dir.File("full.pdf"));
  ASSERT_EQ(Rows.size(), 3u);
  EXPECT_EQ(Rows[0].Emb + Rows[0].Sub, "yesno ");
  EXPECT_EQ(Rows[1].Emb + Rows[1].Sub, "yesno ");
  EXPECT_EQ(Rows[2].Emb, "no ");
  size_t FontFiles = 0;
  for (size_t At = Full.find("/Length1 "); At != std::string::npos;
       At = Full.find("/Length1 ", At + 1))
    ++FontFiles;
  EXPECT_EQ(FontFiles, 1u);
  const std::vector<int32_t> Listed = WidthsAfter(Full, "/BaseFont /Times#20New#20Roman\r\n");
  ASSERT_EQ(Listed.size(), 256u);
  EXPECT_GT(Listed['Z'], 0);  // not shown, still measured

  // A subset of the whole character set; none at all with fetNotEmbed.
  WriteShown(Dir.File("charset.pdf"), Lines, Style(fetFullCharset));
  Rows = PdfFonts(Dir.File("charset.pdf"));
  ASSERT_EQ(Rows.size(), 3u);
  EXPECT_EQ(Rows[0].Emb + Rows[0].Sub, "yesyes");
  EXPECT_EQ(Rows[2].Emb, "no ");
  WriteShown(Dir.File("none.pdf"), Lines, Style(fetNotEmbed));
  for (const TFontRow& Row : PdfFonts(Dir.File("none.pdf")))
    EXPECT_EQ(Row.Emb, "no ") << Row.Name;
}

// A TrueType font chosen but never shown has no glyph to keep: it is written without a font
// file instead of with an empty one.
TEST(PdfFonts, AFontWithNothingShownGetsNoEmptyFontFile) {
  REQUIRE_FACES();
  TempDir Dir;
  const std::string File = WritePdf(Dir.File("unused.pdf"), {}, [](TPDFDocument& D) {
    D.CurrentPage()->SetActiveFont("DejaVu Sans", Regular, 0, 12);
  });
  EXPECT_EQ(File.find("/FontFile2"), std::string::npos);
  EXPECT_EQ(File.find("/Length1"), std::string::npos);
  const std::vector<int32_t> Widths = WidthsAfter(File, "/BaseFont /DejaVu#20Sans\r\n");
  ASSERT_EQ(Widths.size(), 256u);
  EXPECT_EQ(Widths['A'], 0);
}

TEST(PdfFonts, CJKFontsAreWrittenAsType0WithTheirPredefinedCMaps) {
  MVX_REQUIRE_TOOL("pdffonts");
  TempDir Dir;
  const std::string Path = Dir.File("cjk.pdf");
  const std::string File = WriteShown(Path, {{"x", BoldItalic, SHIFTJIS_CHARSET, "\x82\xa0"},
                                             {"x", Regular, HANGEUL_CHARSET, "\xb0\xa1"},
                                             {"x", Regular, GB2312_CHARSET, "\xb0\xa1"},
                                             {"x", Regular, CHINESEBIG5_CHARSET, "\xa4\x40"}});
  EXPECT_NE(File.find("/Type /Font /Subtype /Type0  /BaseFont /HeiseiMin-W3,BoldItalic\r\n"
                      "/DescendantFonts  [ "),
            std::string::npos);
  EXPECT_NE(File.find(" 0 R ] /Encoding /90msp-RKSJ-H\r\n"), std::string::npos);
  EXPECT_NE(File.find("/Type /Font /Subtype /CIDFontType2 /BaseFont /HeiseiMin-W3,BoldItalic\r\n"
                      "/WinCharSet 128 /FontDescriptor "),
            std::string::npos);
  EXPECT_NE(File.find("/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >>\r\n"
                      "/DW 1000 /W [ 1 95 500 231 632 500 ]\r\n"),
            std::string::npos);
  EXPECT_NE(File.find("/FontName /HeiseiMin-W3,BoldItalic\r\n/ItalicAngle 0\r\n"),
            std::string::npos);
  EXPECT_NE(File.find("/AvgWidth 702\r\n"), std::string::npos);
  // The predefined CMaps come with poppler's language packs (poppler-data).
  if (RunTool({"pdffonts", Path}).Errors.find("language pack") != std::string::npos)
    GTEST_SKIP() << "poppler-data is not installed";
  const std::vector<TFontRow> Rows = PdfFonts(Path);
  ASSERT_EQ(Rows.size(), 4u);
  for (const char* Name :
       {"HeiseiMin-W3,BoldItalic", "HYSMyeongJo-Medium", "STSong-Light", "MSung-Light"}) {
    const TFontRow* Row = RowOf(Rows, Name);
    ASSERT_TRUE(Row) << Name;
    EXPECT_EQ(Row->Type, "CID TrueType");
    EXPECT_EQ(Row->Emb, "no ") << Name;
    EXPECT_EQ(Row->Uni, "yes") << Name;  // a map of the codes shown
  }
  const std::string Text = RunTool({"pdftotext", Path, "-"}).Output;
  for (const char* Shown : {"あ", "가", "啊", "一"})
    EXPECT_NE(Text.find(Shown), std::string::npos) << Shown << " in " << Text;
}

// A face without bold or italic files: the font is the regular face, and the page draws the
// requested styles itself.
TEST(PdfFonts, MissingBoldAndItalicFacesAreSimulated) {
  MVX_REQUIRE_TOOL("pdffonts");
  ASSERT_TRUE(RegisterFontFile(DataPath("graphics/MVXFixedTest.ttf")));
  TempDir Dir;
  std::vector<std::string> Content;
  const std::string Path = Dir.File("fake.pdf");
  WritePdf(Path, {}, [&](TPDFDocument& D) {
    TPDFPage& Page = *D.CurrentPage();
    Page.SetActiveFont("MVX Fixed Test", BoldItalic, 0, 20);
    EXPECT_EQ(D.Fonts().ActiveFont()->BaseFont(), "MVX#20Fixed#20Test");
    EXPECT_TRUE(D.Fonts().ActiveFont()->Style().Empty());
    EXPECT_EQ(D.Fonts().ActiveFont()->GetCharWidth('W'), 600);
    Page.BeginText();
    Page.TextOut(20, 20, 0, "Fake");
    Page.EndText();
    Content = Page.Content();
  });
  std::string Joined;
  for (const std::string& Line : Content)
    Joined += Line + "\n";
  EXPECT_NE(Joined.find("-0.02 -0.02 TD\n(Fake) Tj"), std::string::npos) << Joined;
  EXPECT_NE(Joined.find(" Tm\n"), std::string::npos) << Joined;
  const std::vector<TFontRow> Rows = PdfFonts(Path);
  ASSERT_EQ(Rows.size(), 1u);
  EXPECT_EQ(Rows[0].Emb + Rows[0].Sub, "yesyes");
}

// ---- Text the encodings cannot hold ----------------------------------------------------------

// pdftotext's reading of the text, without the direction marks it puts round right-to-left
// words.
std::string ReadBack(const std::string& Path) {
  const ToolResult Text = RunTool({"pdftotext", "-enc", "UTF-8", Path, "-"});
  EXPECT_EQ(Text.ExitCode, 0) << Text.Errors;
  std::string Out;
  for (size_t I = 0; I < Text.Output.size(); ++I) {
    if (Text.Output.compare(I, 2, "\xE2\x80") == 0 && I + 2 < Text.Output.size() &&
        uint8_t(Text.Output[I + 2]) >= 0xAA && uint8_t(Text.Output[I + 2]) <= 0xAE) {
      I += 2;
      continue;
    }
    Out += Text.Output[I];
  }
  return Out;
}

// The first family fontconfig lists for a language, or "" when none is installed.
std::string FamilyForLanguage(const std::string& Language) {
  const ToolResult List = RunTool({"fc-list", ":lang=" + Language, "family"});
  std::string Family = List.Output.substr(0, List.Output.find_first_of(",\n"));
  return Family;
}

bool Covers(const std::string& Face, const std::string& Utf8) {
  TLogFont Log;
  Log.lfHeight = -100;
  Log.lfFaceName = Face;
  for (uint32_t Glyph : TFontHandle::Create(Log)->GlyphIndexes(mvx::Utf8ToWide(Utf8)))
    if (Glyph == 0)
      return false;
  return true;
}

// Text drawn on the page canvas the way the layout draws it: characters outside the code page
// of the font's character set (and a bullet in a symbol font) come back from the file, in fonts
// that are all embedded subsets with maps back to Unicode unless the standard fonts are asked
// for; text the standard fonts hold stays in them then.
TEST(PdfFonts, TextOutsideTheEncodingGoesOutInEmbeddedUnicodeFonts) {
  REQUIRE_FACES();
  MVX_REQUIRE_TOOL("pdffonts");
  MVX_REQUIRE_TOOL("pdftotext");
  struct TCase {
    const char* Script;
    const char* Face;
    uint8_t Charset;
    const char* Utf8;
    bool RightToLeft;
  };
  const TCase Cases[] = {
      {"Greek in a Western font", "Arial", ANSI_CHARSET, "Greek Καλημέρα κόσμε", false},
      {"Cyrillic in a Western font", "Times New Roman", ANSI_CHARSET, "Привет, мир", false},
      {"Greek in a Cyrillic font", "DejaVu Sans", RUSSIAN_CHARSET, "Ωμέγα и Омега", false},
      {"signs", "Courier New", ANSI_CHARSET, "a ≠ b → ∞ ½ €", false},
      {"Hebrew", "DejaVu Sans", HEBREW_CHARSET, "שלום עולם", true},
      {"Arabic", "DejaVu Sans", ARABIC_CHARSET, "مرحبا بالعالم", true},
      {"a bullet in a symbol font", "OpenSymbol", SYMBOL_CHARSET, "•", false},
      {"Chinese", "zh", GB2312_CHARSET, "中文文本", false},
      {"Japanese", "ja", SHIFTJIS_CHARSET, "日本語のテキスト", false},
  };
  for (const bool StandardFonts : {false, true}) {
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(std::string(Case.Script) + (StandardFonts ? ", standard fonts" : ""));
      // The CJK rows name a language: its first installed face (fc-list :lang=...).
      const std::string Face =
          std::strlen(Case.Face) == 2 ? FamilyForLanguage(Case.Face) : std::string(Case.Face);
      if (Face.empty() || !Covers(Face, Case.Utf8)) {
        std::cout << Case.Script << " not checked: no installed face covers it\n";
        continue;
      }
      TempDir Dir;
      const std::string Path = Dir.File("script.pdf");
      WritePdf(
          Path,
          [&](TPDFDocument& D) {
            D.SetResolution(96);
            D.SetUseStandardFonts(StandardFonts);
            D.SetCompression(ctFlate);
          },
          [&](TPDFDocument& D) {
            TCanvas& Canvas = *D.GetCanvas();
            Canvas.Font().SetName(Face);
            Canvas.Font().SetCharset(Case.Charset);
            Canvas.Font().SetHeight(-20);
            if (Case.RightToLeft)
              Canvas.SetTextAlign(TA_RTLREADING);
            Canvas.TextOut(96, 96, mvx::Utf8ToWide(Case.Utf8));
          });
      EXPECT_NE(ReadBack(Path).find(Case.Utf8), std::string::npos) << ReadBack(Path);
      const std::vector<TFontRow> Rows = PdfFonts(Path);
      EXPECT_FALSE(Rows.empty());
      bool Unicode = false;
      for (const TFontRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(Row.Uni, "yes");
        Unicode = Unicode || Row.Type == "CID TrueType";
        const bool Standard = Row.Type == "Type 1";
        EXPECT_TRUE(StandardFonts || !Standard);
        if (!Standard) {
          EXPECT_EQ(Row.Emb, "yes");
          EXPECT_EQ(Row.Sub, "yes");
          EXPECT_EQ(Row.Name[6], '+');
        }
      }
      EXPECT_TRUE(Unicode);
    }
  }
}

// Each character stands where its advance puts it, not where the font's own widths would:
// the words of a run whose advances were widened keep their places, and so do the characters of
// a right-to-left run, the first one rightmost.
TEST(PdfFonts, UnicodeTextStandsWhereItsAdvancesPutIt) {
  REQUIRE_FACES();
  MVX_REQUIRE_TOOL("pdftotext");
  TempDir Dir;
  const std::string Path = Dir.File("advances.pdf");
  const std::u16string Greek = mvx::Utf8ToWide("Καλη μέρα");
  const std::u16string Hebrew = mvx::Utf8ToWide("אב גד");
  WritePdf(Path, [](TPDFDocument& D) { D.SetResolution(72); },
           [&](TPDFDocument& D) {
             TPDFPage& Page = *D.CurrentPage();
             Page.SetActiveFont("Arial", Regular, 0, 10);
             Page.BeginText();
             const std::vector<double> Wide(Greek.size(), 20);  // points, at 72 units an inch
             Page.TextOutUnicode(100, 100, 0, Greek, Wide, false);
             const std::vector<double> Narrow(Hebrew.size(), 12);
             Page.TextOutUnicode(100, 200, 0, Hebrew, Narrow, true);
             Page.EndText();
           });
  const ToolResult Boxes = RunTool({"pdftotext", "-bbox", Path, "-"});
  ASSERT_EQ(Boxes.ExitCode, 0) << Boxes.Errors;
  auto XMin = [&](const std::string& Word) {
    const size_t At = Boxes.Output.find(">" + Word + "<");
    if (At == std::string::npos)
      return -1.0;
    const size_t Box = Boxes.Output.rfind("xMin=\"", At);
    return std::stod(Boxes.Output.substr(Box + 6));
  };
  // Characters so far apart are words of their own to the reader.
  EXPECT_NEAR(XMin("Κ"), 100, 0.5) << Boxes.Output;
  EXPECT_NEAR(XMin("λ"), 140, 0.5) << Boxes.Output;
  EXPECT_NEAR(XMin("μ"), 200, 0.5) << Boxes.Output;
  // In a right-to-left run the first character takes the rightmost of the five slots.
  EXPECT_NEAR(XMin("ד"), 100, 0.5) << Boxes.Output;
  EXPECT_NEAR(XMin("ב"), 136, 0.5) << Boxes.Output;
  EXPECT_NEAR(XMin("א"), 148, 0.5) << Boxes.Output;
}

// The Unicode font is a Type0 font with the Identity-H encoding over a CIDFontType2 font whose
// CIDs are the characters in the order shown, mapped to the face's glyphs and, with their
// advances in /W, to the font file's own advances; a bullet font that shows nothing itself is
// written as its Unicode font, so no font of the file lacks a font file.
TEST(PdfFonts, UnicodeFontsAreType0FontsOfTheirFaceWithCidsOfTheCharacters) {
  REQUIRE_FACES();
  TempDir Dir;
  const std::string Path = Dir.File("type0.pdf");
  const std::u16string Text = mvx::Utf8ToWide("ΩΔΩ≠");
  std::u32string Cids;
  const std::string File = WritePdf(Path, {}, [&](TPDFDocument& D) {
    TPDFPage& Page = *D.CurrentPage();
    Page.SetActiveFont("DejaVu Sans", Regular, 0, 12);
    Page.BeginText();
    const std::vector<double> Advances(Text.size(), 10);
    Page.TextOutUnicode(50, 50, 0, Text, Advances, false);
    Page.EndText();
    ASSERT_EQ(D.Fonts().Count(), 2);
    TPDFFont& Unicode = D.Fonts().Font(1);
    EXPECT_TRUE(Unicode.IsUnicode());
    EXPECT_EQ(Unicode.Alias(), "U1");
    Cids = Unicode.CidCharacters();
  });
  EXPECT_EQ(Cids, U"ΩΔ≠");
  for (const char* Entry : {"/Subtype /Type0\r\n", "/Encoding /Identity-H\r\n",
                            "/Subtype /CIDFontType2\r\n", "/Ordering (Identity)", "/CIDToGIDMap ",
                            "/DescendantFonts [", "/ToUnicode ", "/FontFile2 "})
    EXPECT_NE(File.find(Entry), std::string::npos) << Entry;
  // The DejaVu Sans simple font shows nothing and stands in for the Unicode font.
  EXPECT_EQ(File.find("/Subtype /TrueType"), std::string::npos);
  // /W lists the advances of CIDs 1 to 3, which are the face's own.
  const size_t W = File.find("/W [1 [");
  ASSERT_NE(W, std::string::npos);
  std::istringstream Numbers(File.substr(W + 7, File.find(']', W) - W - 7));
  std::vector<int32_t> Widths;
  for (int32_t Width; Numbers >> Width;)
    Widths.push_back(Width);
  if (RunTool({Python(), "-c", "import fontTools.ttLib"}).ExitCode != 0)
    GTEST_SKIP() << "python3-fonttools is not installed";
  EXPECT_EQ(Widths, FontToolsAdvances(FontFileOf("DejaVu Sans", Regular), u"ΩΔ≠"));
  if (!FindTool("pdffonts").empty()) {
    const std::vector<TFontRow> Rows = PdfFonts(Path);
    ASSERT_EQ(Rows.size(), 2u);  // the Unicode font under both numbers
    for (const TFontRow& Row : Rows)
      EXPECT_EQ(Row.Type + Row.Emb + Row.Sub + Row.Uni, "CID TrueTypeyesyesyes") << Row.Name;
  }
}

// Arabic set in a Latin face is shown from the face the layout draws it with, in a font of its
// own, and shaped: the page shows the same ink as the text set in that face itself, and the
// reader gets the words back (the lam-alef ligature and the vowel marks included).
TEST(PdfFonts, ArabicInALatinFaceShowsTheShapedGlyphsOfTheFaceThatHoldsIt) {
  REQUIRE_FACES();
  MVX_REQUIRE_TOOL("pdffonts");
  MVX_REQUIRE_TOOL("pdftotext");
  MVX_REQUIRE_TOOL("pdftoppm");
  const std::string Words = "السلام عليكم مَرْحَبًا";
  TLogFont Log;
  Log.lfHeight = -24;
  Log.lfFaceName = "Liberation Serif";
  const std::shared_ptr<TFontHandle> Latin = TFontHandle::Create(Log);
  const std::u16string Text = mvx::Utf8ToWide(Words);
  const std::string Holder = Latin->FaceInfo(Latin->Glyphs(Text).front().Face).Family;
  ASSERT_NE(Holder, "Liberation Serif");
  TempDir Dir;
  struct TInk {
    int Left = 0, Right = 0, Count = 0;
  };
  // The text at 24 pixels with its baseline at y = 60, rendered at 96 dpi; every character
  // where the face that holds the letters puts it (the faces' blanks differ).
  Log.lfFaceName = Holder;
  const std::vector<int32_t> Dx = TFontHandle::Create(Log)->Advances(Text);
  auto Write = [&](const std::string& Face, const std::string& Name) {
    const std::string Path = Dir.File(Name + ".pdf");
    WritePdf(
        Path, [](TPDFDocument& D) { D.SetResolution(96); },
        [&](TPDFDocument& D) {
          TCanvas& Canvas = *D.GetCanvas();
          Canvas.Font().SetName(Face);
          Canvas.Font().SetHeight(-24);
          Canvas.SetTextAlign(TA_RTLREADING | TA_BASELINE);
          Canvas.ExtTextOut(96, 60, 0, nullptr, Text, Dx);
        });
    const ToolResult Render = RunTool({"pdftoppm", "-gray", "-png", "-r", "96", "-x", "0", "-y",
                                       "0", "-W", "500", "-H", "100", Path, Dir.File(Name)});
    EXPECT_EQ(Render.ExitCode, 0) << Render.Errors;
    QImage Page(QString::fromStdString(Dir.File(Name + "-1.png")));
    TInk Ink{Page.width(), -1, 0};
    for (int Y = 0; Y < Page.height(); ++Y)
      for (int X = 0; X < Page.width(); ++X)
        if (qGray(Page.pixel(X, Y)) < 128) {
          Ink.Left = std::min(Ink.Left, X);
          Ink.Right = std::max(Ink.Right, X);
          ++Ink.Count;
        }
    return std::make_pair(Path, Ink);
  };
  const auto [InLatin, LatinInk] = Write("Liberation Serif", "latin");
  const auto [InHolder, HolderInk] = Write(Holder, "holder");
  EXPECT_EQ(ReadBack(InLatin).substr(0, ReadBack(InLatin).find('\n')), Words);
  const std::vector<TFontRow> Rows = PdfFonts(InLatin);
  const TFontRow* Shown = RowOf(Rows, "+" + Holder);
  ASSERT_NE(Shown, nullptr) << "no font of " << Holder;
  EXPECT_EQ(Shown->Type + Shown->Emb + Shown->Sub + Shown->Uni, "CID TrueTypeyesyesyes");
  // The ink of the Arabic words, where the face that holds them puts it.
  EXPECT_GT(LatinInk.Count, 300);
  EXPECT_NEAR(LatinInk.Left, HolderInk.Left, 1);
  EXPECT_NEAR(LatinInk.Right, HolderInk.Right, 1);
  EXPECT_NEAR(LatinInk.Count, HolderInk.Count, HolderInk.Count / 50);
  // The joined letters take the room Qt's own layout of the words gives them (drawn one by
  // one in their isolated forms they would take two fifths more), and the screen shows them
  // alike.
  QImage Screen(500, 100, QImage::Format_RGB32);
  Screen.fill(Qt::white);
  {
    TQtCanvas Canvas(Screen);
    Canvas.Font().SetName("Liberation Serif");
    Canvas.Font().SetHeight(-24);
    Canvas.SetBkMode(TRANSPARENT);
    Canvas.SetTextAlign(TA_RTLREADING | TA_BASELINE);
    Canvas.ExtTextOut(96, 60, 0, nullptr, Text, Dx);
  }
  int ScreenCount = 0, ScreenLeft = Screen.width(), ScreenRight = -1;
  for (int Y = 0; Y < Screen.height(); ++Y)
    for (int X = 0; X < Screen.width(); ++X)
      if (qGray(Screen.pixel(X, Y)) < 128) {
        ++ScreenCount;
        ScreenLeft = std::min(ScreenLeft, X);
        ScreenRight = std::max(ScreenRight, X);
      }
  EXPECT_NEAR(LatinInk.Left, ScreenLeft, 1);
  EXPECT_NEAR(LatinInk.Right, ScreenRight, 1);
  EXPECT_NEAR(LatinInk.Count, ScreenCount, ScreenCount / 12);
  QFont Reference(QString::fromStdString(Holder));
  Reference.setPixelSize(24);
  Reference.setKerning(false);
  Reference.setHintingPreference(QFont::PreferNoHinting);
  Reference.setStyleStrategy(QFont::NoFontMerging);
  QTextLayout Layout(QString::fromStdU16String(Text), Reference);
  QTextOption Option;
  Option.setUseDesignMetrics(true);
  Layout.setTextOption(Option);
  Layout.beginLayout();
  QTextLine Line = Layout.createLine();
  Line.setLineWidth(10000);
  Layout.endLayout();
  const double Natural = Line.naturalTextWidth();
  int64_t Room = 0;
  for (int32_t Advance : Dx)
    Room += Advance;
  EXPECT_NEAR(double(Room), Natural, 4);
  EXPECT_LE(LatinInk.Right - LatinInk.Left + 1, Room + 2);
}

}  // namespace
