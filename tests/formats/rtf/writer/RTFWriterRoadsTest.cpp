// Our RTF read by LibreOffice on the roads where it used to lose text: characters of every
// character set (double-byte ones with trail bytes that are braces or backslashes included,
// and bullets), tables nested three deep, pictures shown at a size of their own, and the
// hyperlinks of a document LibreOffice wrote, read here and written again.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "WriterFixture.h"
#include "engine/model/FontInfo.h"
#include "engine/model/PictureItem.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/tables/TableCell.h"
#include "formats/rtf/RTFImport.h"
#include "platform/CodePage.h"
#include "platform/graphics/DeviceResolution.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/PNGObject.h"
#include "tests/support/TestSupport.h"

namespace {

using mvx::rtftest::CountOf;
using mvx::rtftest::TWriterDocument;

std::string LibreOffice(const std::string& Rtf, const std::string& Format) {
  std::string Error;
  std::string Out = mvx::rtftest::ConvertWithLibreOffice(Rtf, Format, Error);
  EXPECT_FALSE(Out.empty()) << Error << "\n" << Rtf;
  return Out;
}

// The first of Parts that Text does not hold after the ones before it; empty when it holds all
// of them in that order.
std::string FirstMissing(const std::string& Text, std::initializer_list<const char*> Parts) {
  size_t At = 0;
  for (const char* Part : Parts) {
    const size_t Found = Text.find(Part, At);
    if (Found == std::string::npos)
      return Part;
    At = Found + 1;
  }
  return "";
}

// A text style like style 0 in character set Charset (Unicode when Charset is 1 and Unicode).
int32_t CharsetStyle(TWriterDocument& D, uint8_t Charset, bool Unicode = false) {
  const int32_t StyleNo = D.TextStyle({});
  D.Sheet.TextStyles().Items(StyleNo)->SetCharset(Charset);
  D.Sheet.TextStyles().Items(StyleNo)->SetUnicode(Unicode);
  return StyleNo;
}

// Single-byte text in the code pages of six character sets and UTF-16 text, each paragraph
// read back as the characters it holds: Shift-JIS pairs whose trail bytes are "\", "{" and "}",
// GB2312, Greek, Cyrillic, and the bullet of code page 1252 in single-byte and UTF-16 text.
TEST(RtfWriterRoads, TextOfEveryCharacterSetReadsBackInLibreOffice) {
  MVX_REQUIRE_TOOL("soffice");
  struct TLine {
    uint8_t Charset;
    bool Unicode;
    std::string Bytes;     // the item's text: bytes in the character set's code page, or UTF-8
    std::string Expected;  // UTF-8
  };
  const TLine Lines[] = {
      {SHIFTJIS_CHARSET, false, "\x95\x5C\x8E\xA6 \x83\x5C\x83\x7B\x83\x7D end",
       "\xE8\xA1\xA8\xE7\xA4\xBA \xE3\x82\xBD\xE3\x83\x9C\xE3\x83\x9E end"},
      {GB2312_CHARSET, false, "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
      {GREEK_CHARSET, false, "\xC5\xEB\xEB\xDC\xE4\xE1",
       "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1"},
      {RUSSIAN_CHARSET, false, "\xCF\xF0\xE8\xE2\xE5\xF2",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {DEFAULT_CHARSET, false, "\x95 single-byte bullet", "\xE2\x80\xA2 single-byte bullet"},
      {DEFAULT_CHARSET, true, "\xE2\x80\xA2 wide bullet \xE2\x89\xA0",
       "\xE2\x80\xA2 wide bullet \xE2\x89\xA0"},
  };
  TWriterDocument D;
  for (const TLine& Line : Lines) {
    const int32_t StyleNo = CharsetStyle(D, Line.Charset, Line.Unicode);
    if (Line.Unicode)
      D.Doc.AddTextW(mvx::Utf8ToWide(Line.Bytes), StyleNo, 0, int32_t(0));
    else
      D.Para(Line.Bytes, StyleNo);
  }
  const std::string Rtf = D.Rtf();
  const std::string Text = LibreOffice(Rtf, "txt");
  for (const TLine& Line : Lines)
    EXPECT_NE(Text.find(Line.Expected + "\n"), std::string::npos) << Line.Expected << "\n"
                                                                  << Text << "\n"
                                                                  << Rtf;
  EXPECT_EQ(Text.find("\xE2\x80\xA2\xE2\x80\xA2"), std::string::npos) << Text;  // no bullet twice
}

// A table with a table in a cell that holds a third table, text before and after each inner
// table: LibreOffice shows three tables, one inside the other, with every cell's text.
TEST(RtfWriterRoads, TablesNestedThreeDeepReadBackInLibreOffice) {
  MVX_REQUIRE_TOOL("soffice");
  TWriterDocument D;
  D.Para("before");
  TMVTableItemInfo& Outer = D.Table(1, 2);
  const auto NestIn = [](TMVTableCellData& Cell, const std::string& Before,
                         const std::string& Prefix, const std::string& After) -> TMVTableItemInfo& {
    Cell.Clear();
    Cell.AddTextNoTag(Before, 0, 0);
    auto Owned = std::make_unique<TMVTableItemInfo>(1, 2, &Cell);
    mvx::rtftest::SetCellText(*Owned, 0, 0, Prefix + "a");
    mvx::rtftest::SetCellText(*Owned, 0, 1, Prefix + "b");
    TMVTableItemInfo& Inner = *Owned;
    Owned->ParaNo = 0;
    Cell.AddItem("", std::move(Owned));
    Cell.AddTextNoTag(After, 0, 0);
    return Inner;
  };
  TMVTableItemInfo& Middle = NestIn(*Outer.GetCell(0, 0), "outerbefore", "middle", "outerafter");
  NestIn(*Middle.GetCell(0, 0), "middlebefore", "inner", "middleafter");
  D.Para("after");
  const std::string Rtf = D.Rtf();
  EXPECT_EQ(FirstMissing(LibreOffice(Rtf, "txt"),
                         {"before", "outerbefore", "middlebefore", "innera", "innerb",
                          "middleafter", "middleb", "outerafter", "r0c1", "after"}),
            "")
      << Rtf;
  // Each table stands inside a cell of the one around it.
  const std::string Xml = LibreOffice(Rtf, "fodt");
  EXPECT_EQ(CountOf(Xml, "<table:table "), 3) << Rtf;
  EXPECT_EQ(FirstMissing(Xml, {"<table:table ", "<table:table-cell", "outerbefore", "<table:table ",
                               "<table:table-cell", "middlebefore", "<table:table ", "innera",
                               "innerb", "</table:table>", "middleafter", "middleb",
                               "</table:table>", "outerafter", "r0c1", "</table:table>", "after"}),
            "")
      << Rtf;
}

// A PNG of 8 x 4 red pixels that says it has 300 of them to the inch.
constexpr char Png300Dpi[] = "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00"
                             "\x00\x00\x08\x00\x00\x00\x04\x08\x02"
                             "\x00\x00\x00\x3C\xAF\xE9\xA7\x00\x00\x00\x09\x70\x48\x59\x73\x00\x00"
                             "\x2E\x23\x00\x00\x2E\x23\x01\x78\xA5"
                             "\x3F\x76\x00\x00\x00\x11\x49\x44\x41\x54\x78\xDA\x63\xF8\xCF\xC0\x80"
                             "\x15\x31\x50\x4F\x02\x00\x5A\x5E\x1F"
                             "\xE1\x0D\x76\xD8\xE3\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82";

// The size LibreOffice gives the first picture frame, in inches (0 when there is none).
std::pair<double, double> FrameInches(const std::string& Xml) {
  std::smatch Match;
  static const std::regex Frame(
      "<draw:frame[^>]*svg:width=\"([0-9.]+)in\"[^>]*svg:height=\"([0-9.]+)in\"");
  if (!std::regex_search(Xml, Match, Frame))
    return {0, 0};
  return {std::stod(Match[1]), std::stod(Match[2])};
}

// A picture of 8 x 4 pixels shown 96 x 48 pixels large (one inch by half an inch at 96 pixels
// to the inch) keeps that size in LibreOffice, whichever form its data takes, also when the
// picture's own data claims another resolution.
TEST(RtfWriterRoads, PicturesKeepTheirShownSize) {
  MVX_REQUIRE_TOOL("soffice");
  ASSERT_EQ(GetScreenPixelsPerInch(), 96);
  struct TCase {
    const char* Name;
    bool PngInsteadOfBitmap;
    bool PngPicture;
  };
  for (const TCase& C : {TCase{"bitmap", false, false}, TCase{"bitmap as PNG", true, false},
                         TCase{"PNG of 300 dpi", false, true}}) {
    SCOPED_TRACE(C.Name);
    TWriterDocument D;
    D.Para("picture: ");
    std::unique_ptr<TGraphic> Graphic;
    if (C.PngPicture) {
      Graphic = std::make_unique<TPNGObject>();
      TMemoryStream Bytes;
      Bytes.WriteBuffer(Png300Dpi, int64_t(sizeof(Png300Dpi) - 1));
      Bytes.SetPosition(0);
      Graphic->LoadFromStream(Bytes);
    } else
      Graphic = std::make_unique<TBitmap>(8, 4, pf24bit);
    mvx::test::AddPictureItem(D.Doc, std::move(Graphic), -1);
    auto& Picture = static_cast<TMVGraphicItemInfo&>(*D.Doc.GetItem(D.Doc.GetItemCount() - 1));
    Picture.ImageWidth = 96;
    Picture.ImageHeight = 48;
    TMVRTFOptions Options = D.Doc.GetRTFOptions();
    if (C.PngInsteadOfBitmap)
      Options.Include(mvrtfPNGInsteadOfBitmap);
    D.Doc.SetRTFOptions(Options);
    const std::string Rtf = D.Rtf();
    // Eight pixels of 15 twips, shown twelve times as wide; four shown twelve times as high.
    EXPECT_NE(Rtf.find("\\picscalex1200\\picscaley1200"), std::string::npos) << Rtf;
    EXPECT_NE(Rtf.find("\\picwgoal120\\pichgoal60"), std::string::npos) << Rtf;
    const auto [Width, Height] = FrameInches(LibreOffice(Rtf, "fodt"));
    EXPECT_NEAR(Width, 1.0, 0.01);
    EXPECT_NEAR(Height, 0.5, 0.01);
  }
}

// A document LibreOffice wrote with links to a page and to a place in it: read here with string
// tags (where link targets are kept), written again, and read by LibreOffice with the same
// targets.
TEST(RtfWriterRoads, HyperlinksOfALibreOfficeDocumentSurviveOurRtf) {
  MVX_REQUIRE_TOOL("soffice");
  mvx::test::TempDir Dir;
  mvx::test::WriteFileBytes(
      Dir.File("in.html"),
      "<html><body><p>See <a href=\"http://example.com/a?b=1&amp;c=2\">the page</a> and "
      "<a href=\"https://example.org/x%20y\">another</a>.</p></body></html>");
  const auto Run =
      mvx::test::RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless", "--convert-to",
                          "rtf:Rich Text Format", "--outdir", Dir.Path(), Dir.File("in.html")},
                         {}, 300);
  if (!std::filesystem::exists(Dir.File("in.rtf")))
    GTEST_SKIP() << "soffice made no RTF: " << Run.Output << Run.Errors;
  TMVStyle Sheet;
  TMVStandaloneData Doc(&Sheet);
  TMVOptions Options = Doc.GetOptions();
  Options.Include(mvoTagsArePChars);
  Doc.SetOptions(Options);
  ASSERT_EQ(mvx::LoadRTFFromFile(Doc, Dir.File("in.rtf")), 0);
  TMemoryStream Stream;
  ASSERT_TRUE(mvx::SaveRTFToStream(Doc, Stream, false, TMVRTFWriteSettings{}));
  const std::string Rtf = Stream.Bytes();
  EXPECT_EQ(CountOf(Rtf, "HYPERLINK "), 2) << Rtf;
  const std::string Xml = LibreOffice(Rtf, "fodt");
  for (const char* Target : {"xlink:href=\"http://example.com/a?b=1&amp;c=2\"",
                             "xlink:href=\"https://example.org/x%20y\""})
    EXPECT_NE(Xml.find(Target), std::string::npos) << Target << "\n" << Rtf;
  const std::string Text = LibreOffice(Rtf, "txt");
  EXPECT_NE(Text.find("See the page and another."), std::string::npos) << Text;
}

}  // namespace
