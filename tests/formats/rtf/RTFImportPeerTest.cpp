// RTF written by other programs from one small document (a heading, italic and bold runs, a
// hyperlink, a footnote and a picture) builds the same document here; their UTF-16 text reads
// in each Unicode mode.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/model/MVStyle.h"
#include "engine/model/Notes.h"
#include "engine/model/PictureItem.h"
#include "engine/model/StandaloneMVData.h"
#include "formats/rtf/RTFImport.h"
#include "platform/CodePage.h"
#include "platform/Stream.h"
#include "platform/graphics/DeviceResolution.h"
#include "tests/formats/rtf/TestPictures.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Base64(const std::string& Bytes) {
  static const char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string Out;
  for (size_t I = 0; I < Bytes.size(); I += 3) {
    uint32_t Group = uint32_t(uint8_t(Bytes[I])) << 16;
    if (I + 1 < Bytes.size())
      Group |= uint32_t(uint8_t(Bytes[I + 1])) << 8;
    if (I + 2 < Bytes.size())
      Group |= uint32_t(uint8_t(Bytes[I + 2]));
    Out += Digits[(Group >> 18) & 63];
    Out += Digits[(Group >> 12) & 63];
    Out += I + 1 < Bytes.size() ? Digits[(Group >> 6) & 63] : '=';
    Out += I + 2 < Bytes.size() ? Digits[Group & 63] : '=';
  }
  return Out;
}

// The document read from an RTF file, with string tags so that link targets can be seen.
class TReadDocument {
public:
  TReadDocument() {
    TMVOptions Options = Doc.GetOptions();
    Options.Include(mvoTagsArePChars);
    Doc.SetOptions(Options);
  }
  explicit TReadDocument(const std::string& FileName) : TReadDocument() {
    Result = mvx::LoadRTFFromFile(Doc, FileName);
  }
  // The first text item holding Word, or -1.
  int32_t Find(const TCustomMVData& Document, const std::string& Word) const {
    for (int32_t I = 0; I < Document.GetItemCount(); ++I)
      if (Document.GetItem(I)->StyleNo >= 0 && TextOf(Document, I).find(Word) != std::string::npos)
        return I;
    return -1;
  }
  std::string TextOf(const TCustomMVData& Document, int32_t I) const {
    const TCustomMVItemInfo& Item = *Document.GetItem(I);
    const std::string& Raw = Document.GetItemTextRaw(I);
    return Item.IsUnicode() ? mvx::WideToUtf8(mvx::ItemBytesToWide(Raw))
                            : mvx::WideToUtf8(mvx::AnsiToWide(Document.GetStyleCodePage(Item.StyleNo), Raw));
  }
  const TFontInfo& StyleOf(int32_t I) const { return *Sheet.TextStyles().Items(Doc.GetItem(I)->StyleNo); }
  template <class T> T* First() const {
    for (int32_t I = 0; I < Doc.GetItemCount(); ++I)
      if (auto* Item = dynamic_cast<T*>(Doc.GetItem(I)))
        return Item;
    return nullptr;
  }

  TMVStyle Sheet;
  TMVStandaloneData Doc{&Sheet};
  TMVRTFImportSettings Settings;
  int32_t Result = -1;
};

// What both programs' files must give: the heading larger and bold, the runs in their styles,
// the link's target, the note with its text and the paragraph going on after it, the picture
// with its size.
void ExpectTheDocument(const std::string& RtfFile) {
  TReadDocument R(RtfFile);
  ASSERT_EQ(R.Result, 0);
  const int32_t Heading = R.Find(R.Doc, "Heading");
  const int32_t Plain = R.Find(R.Doc, "Plain");
  const int32_t Italic = R.Find(R.Doc, "slanted");
  const int32_t Bold = R.Find(R.Doc, "heavy");
  const int32_t Link = R.Find(R.Doc, "linktext");
  ASSERT_TRUE(Heading >= 0 && Plain > Heading && Italic > Plain && Bold > Italic && Link > Bold);
  EXPECT_GT(R.StyleOf(Heading).Size(), R.StyleOf(Plain).Size());
  EXPECT_TRUE(R.StyleOf(Heading).Style().Contains(fsBold));
  EXPECT_TRUE(R.StyleOf(Italic).Style().Contains(fsItalic));
  EXPECT_FALSE(R.StyleOf(Plain).Style().Contains(fsItalic));
  EXPECT_TRUE(R.StyleOf(Bold).Style().Contains(fsBold));
  EXPECT_TRUE(R.StyleOf(Link).Jump());
  const auto* Target = std::get_if<std::string>(&R.Doc.GetItem(Link)->Tag);
  ASSERT_NE(Target, nullptr);
  EXPECT_EQ(*Target, "http://example.com/page");
  const auto* Note = R.First<TMVFootnoteItemInfo>();
  ASSERT_TRUE(Note != nullptr && Note->Document);
  EXPECT_GE(R.Find(*Note->Document, "notetext"), 0);
  EXPECT_LT(R.Find(R.Doc, "notetext"), 0);
  // The text after the note goes on in the note's paragraph.
  const int32_t After = R.Find(R.Doc, "Then more");
  ASSERT_GT(After, Link);
  EXPECT_FALSE(R.Doc.GetItem(After)->StartsParagraph());
  const auto* Picture = R.First<TMVGraphicItemInfo>();
  ASSERT_TRUE(Picture != nullptr && Picture->Graphic);
  EXPECT_FALSE(Picture->Graphic->Empty());
}

TEST(RTFImportPeers, PandocDocument) {
  MVX_REQUIRE_TOOL("pandoc");
  mvx::test::TempDir Dir;
  mvx::test::WriteFileBytes(Dir.File("pic.png"), mvx::test::PngBytes(6, 4));
  mvx::test::WriteFileBytes(Dir.File("in.md"), "# Heading\n\nPlain *slanted* **heavy** [linktext](http://example.com/page)"
                                               " and a note.[^1] Then more.\n\n![](pic.png)\n\n[^1]: The notetext here.\n");
  const auto Run = mvx::test::RunTool(
      {"pandoc", "-s", "-t", "rtf", "--resource-path", Dir.Path(), Dir.File("in.md"), "-o", Dir.File("out.rtf")});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Errors;
  ExpectTheDocument(Dir.File("out.rtf"));
}

TEST(RTFImportPeers, LibreOfficeDocument) {
  MVX_REQUIRE_TOOL("soffice");
  mvx::test::TempDir Dir;
  const std::string Flat =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
      " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
      " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
      " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
      " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
      " xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.3\""
      " office:mimetype=\"application/vnd.oasis.opendocument.text\">"
      "<office:automatic-styles>"
      "<style:style style:name=\"I\" style:family=\"text\"><style:text-properties fo:font-style=\"italic\"/>"
      "</style:style>"
      "<style:style style:name=\"B\" style:family=\"text\"><style:text-properties fo:font-weight=\"bold\"/>"
      "</style:style>"
      "<style:style style:name=\"H\" style:family=\"paragraph\"><style:text-properties fo:font-size=\"20pt\""
      " fo:font-weight=\"bold\"/></style:style>"
      "</office:automatic-styles><office:body><office:text>"
      "<text:p text:style-name=\"H\">Heading</text:p>"
      "<text:p>Plain <text:span text:style-name=\"I\">slanted</text:span> "
      "<text:span text:style-name=\"B\">heavy</text:span> "
      "<text:a xlink:type=\"simple\" xlink:href=\"http://example.com/page\">linktext</text:a> and a note."
      "<text:note text:id=\"n1\" text:note-class=\"footnote\"><text:note-citation>1</text:note-citation>"
      "<text:note-body><text:p>The notetext here.</text:p></text:note-body></text:note> Then more.</text:p>"
      "<text:p><draw:frame draw:name=\"pic\" svg:width=\"1.6mm\" svg:height=\"1.1mm\"><draw:image>"
      "<office:binary-data>" +
      Base64(mvx::test::PngBytes(6, 4)) +
      "</office:binary-data></draw:image></draw:frame></text:p>"
      "</office:text></office:body></office:document>";
  mvx::test::WriteFileBytes(Dir.File("in.fodt"), Flat);
  // soffice keeps its profile in HOME, which must be writable.
  const auto Run = mvx::test::RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless", "--convert-to", "rtf",
                                       "--outdir", Dir.Path(), Dir.File("in.fodt")},
                                      {}, 300);
  if (!std::filesystem::exists(Dir.File("in.rtf")))
    GTEST_SKIP() << "soffice made no RTF: " << Run.Output << Run.Errors;
  ExpectTheDocument(Dir.File("in.rtf"));
}

// pandoc gives each picture the size it is to be shown at (one inch here; its own pixels at 72
// per inch without a size), and the picture is shown at that size.
TEST(RTFImportPeers, PandocPicturesKeepTheirShownSize) {
  MVX_REQUIRE_TOOL("pandoc");
  mvx::test::TempDir Dir;
  mvx::test::WriteFileBytes(Dir.File("pic.png"), mvx::test::PngBytes(8, 8));
  mvx::test::WriteFileBytes(Dir.File("in.md"), "Sized\n\n![](pic.png){width=1in}\n\nOwn\n\n![](pic.png)\n");
  const auto Run = mvx::test::RunTool(
      {"pandoc", "-s", "-t", "rtf", "--resource-path", Dir.Path(), Dir.File("in.md"), "-o", Dir.File("out.rtf")});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Errors;
  TReadDocument R(Dir.File("out.rtf"));
  ASSERT_EQ(R.Result, 0);
  std::vector<std::pair<int32_t, int32_t>> Sizes;
  for (int32_t I = 0; I < R.Doc.GetItemCount(); ++I)
    if (auto* Picture = dynamic_cast<const TMVGraphicItemInfo*>(R.Doc.GetItem(I)))
      Sizes.emplace_back(Picture->GetImageWidth(nullptr), Picture->GetImageHeight(nullptr));
  const int32_t Inch = GetScreenPixelsPerInch();
  const int32_t Own = int32_t(std::lround(8.0 * Inch / 72));
  EXPECT_EQ(Sizes, (std::vector<std::pair<int32_t, int32_t>>{{Inch, Inch}, {Own, Own}}));
}

// The text of a flat OpenDocument text file whose body is Body, with the automatic styles
// Styles.
std::string FlatText(const std::string& Body, const std::string& Styles = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
         " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
         " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
         " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
         " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
         " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
         " office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
         "<office:automatic-styles>" +
         Styles + "</office:automatic-styles><office:body><office:text>" + Body +
         "</office:text></office:body></office:document>";
}

// LibreOffice's RTF of a flat OpenDocument text, in Dir; empty when soffice made none.
std::string LibreOfficeRTF(const mvx::test::TempDir& Dir, const std::string& Body, const std::string& Styles = "") {
  mvx::test::WriteFileBytes(Dir.File("in.fodt"), FlatText(Body, Styles));
  mvx::test::RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless", "--convert-to", "rtf", "--outdir",
                      Dir.Path(), Dir.File("in.fodt")},
                     {}, 300);
  return std::filesystem::exists(Dir.File("in.rtf")) ? Dir.File("in.rtf") : std::string();
}

// LibreOffice anchors pictures and text boxes in frames, which it writes as shapes: the
// picture is read at the frame's anchor, the text box's text as paragraphs there.
TEST(RTFImportPeers, LibreOfficeFramesKeepPicturesAndTextBoxes) {
  MVX_REQUIRE_TOOL("soffice");
  mvx::test::TempDir Dir;
  const std::string Picture = "<draw:image><office:binary-data>" + Base64(mvx::test::PngBytes(8, 8)) +
                              "</office:binary-data></draw:image>";
  const std::string File = LibreOfficeRTF(
      Dir, "<text:p>Framed <draw:frame draw:name=\"p1\" text:anchor-type=\"paragraph\" svg:width=\"1in\""
           " svg:height=\"1in\">" +
               Picture +
               "</draw:frame>picture.</text:p>"
               "<text:p>Boxed <draw:frame draw:name=\"t1\" text:anchor-type=\"paragraph\" svg:width=\"2in\""
               " svg:height=\"1in\"><draw:text-box><text:p>Boxone.</text:p><text:p>Boxtwo.</text:p></draw:text-box>"
               "</draw:frame>text.</text:p>");
  if (File.empty())
    GTEST_SKIP() << "soffice made no RTF";
  TReadDocument R(File);
  ASSERT_EQ(R.Result, 0);
  const int32_t Framed = R.Find(R.Doc, "Framed");
  const auto* Image = R.First<TMVGraphicItemInfo>();
  ASSERT_TRUE(Image != nullptr && Image->Graphic);
  EXPECT_EQ(Image->Graphic->Width(), 8);
  // Shown at the frame's size of one inch.
  EXPECT_EQ(Image->ImageWidth, GetScreenPixelsPerInch());
  EXPECT_EQ(Image->ImageHeight, GetScreenPixelsPerInch());
  // The frame's anchor is its paragraph: the picture is in it.
  ASSERT_GE(Framed, 0);
  const int32_t ImageIndex = R.Doc.FindItemFrom(0, Image);
  EXPECT_EQ(R.Doc.GetFirstParaItem(ImageIndex), R.Doc.GetFirstParaItem(Framed));
  const int32_t One = R.Find(R.Doc, "Boxone"), Two = R.Find(R.Doc, "Boxtwo"), Boxed = R.Find(R.Doc, "Boxed");
  ASSERT_TRUE(One >= 0 && Two > One && Boxed >= 0);
  EXPECT_TRUE(R.Doc.GetItem(One)->StartsParagraph());
  EXPECT_TRUE(R.Doc.GetItem(Two)->StartsParagraph());
}

// LibreOffice writes text raised or lowered by a share of the font's height at a smaller
// size as that size's share of the text's size and the shift in half-points: the text is
// read at the size and the height it was drawn at.
TEST(RTFImportPeers, LibreOfficeRaisedTextKeepsItsSmallerSize) {
  MVX_REQUIRE_TOOL("soffice");
  mvx::test::TempDir Dir;
  const std::string File = LibreOfficeRTF(
      Dir,
      "<text:p text:style-name=\"P\">Base<text:span text:style-name=\"R\">raised</text:span>"
      "<text:span text:style-name=\"L\">lowered</text:span></text:p>",
      "<style:style style:name=\"P\" style:family=\"paragraph\"><style:text-properties fo:font-size=\"20pt\"/>"
      "</style:style><style:style style:name=\"R\" style:family=\"text\"><style:text-properties"
      " style:text-position=\"33% 80%\"/></style:style><style:style style:name=\"L\" style:family=\"text\">"
      "<style:text-properties style:text-position=\"-20% 60%\"/></style:style>");
  if (File.empty())
    GTEST_SKIP() << "soffice made no RTF";
  TReadDocument R(File);
  ASSERT_EQ(R.Result, 0);
  const int32_t Base = R.Find(R.Doc, "Base"), Raised = R.Find(R.Doc, "raised"), Lowered = R.Find(R.Doc, "lowered");
  ASSERT_TRUE(Base >= 0 && Raised > Base && Lowered > Raised);
  EXPECT_EQ(R.StyleOf(Base).Size(), 20);
  EXPECT_EQ(R.StyleOf(Base).VShift(), 0);
  // 80% of 20 points, raised by a third of 20 points (13 half-points) in percent of 16 points.
  EXPECT_EQ(R.StyleOf(Raised).Size(), 16);
  EXPECT_EQ(R.StyleOf(Raised).VShift(), 41);
  EXPECT_EQ(R.StyleOf(Lowered).Size(), 12);
  EXPECT_EQ(R.StyleOf(Lowered).VShift(), -33);
}

// LibreOffice writes non-ASCII text as \u characters with single-byte stand-ins ("?" where the
// font's code page lacks the character): without UTF-16 the stand-ins are read, with it the text.
TEST(RTFImportPeers, LibreOfficeUnicodeText) {
  MVX_REQUIRE_TOOL("soffice");
  mvx::test::TempDir Dir;
  const std::string Words = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
                            "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1 espa\xC3\xB1ola";
  mvx::test::WriteFileBytes(Dir.File("in.txt"), Words + "\n");
  const auto Run = mvx::test::RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless",
                                       "--infilter=Text (encoded):UTF8", "--convert-to", "rtf", "--outdir",
                                       Dir.Path(), Dir.File("in.txt")},
                                      {}, 300);
  if (!std::filesystem::exists(Dir.File("in.rtf")))
    GTEST_SKIP() << "soffice made no RTF: " << Run.Output << Run.Errors;
  struct Case {
    TMVReaderUnicode Mode;
    std::string Text;
  };
  const Case Cases[] = {{mvruNoUnicode, "?????? ?????? espa\xC3\xB1ola"}, {mvruMixed, Words}, {mvruOnlyUnicode, Words}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(int(C.Mode));
    TReadDocument R;
    R.Settings.SetUnicodeMode(C.Mode);
    R.Settings.SetTextStyleMode(mvrsAddIfNeeded);
    ASSERT_EQ(R.Settings.ReadRTFFile(Dir.File("in.rtf"), R.Doc), 0);
    std::string Text;
    for (int32_t I = 0; I < R.Doc.GetItemCount(); ++I)
      if (R.Doc.GetItem(I)->StyleNo >= 0)
        Text += R.TextOf(R.Doc, I);
    EXPECT_EQ(Text, C.Text);
  }
}

}  // namespace
