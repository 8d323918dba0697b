/*
 * Checks the RTF, HTML and plain text written for pictures, horizontal lines, tabs, bullets,
 * labels and sequence numbers. Items are built with a null owner, given to a writer, and the
 * result is compared as literal text, so a change in spacing or attribute order shows up as a
 * failure. RTF writers append to a memory stream that a helper turns into a string, while the HTML
 * builders return strings directly. Two tests join several fragments into a complete document and
 * let tidy or LibreOffice judge it.
 */
#include "engine/model/ItemOutput.h"

#include <gtest/gtest.h>

#include "engine/model/ControlItem.h"
#include "engine/model/Labels.h"
#include "engine/model/PictureItem.h"
#include "engine/model/TextItem.h"
#include "platform/Stream.h"
#include "platform/metafile/Metafile.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/Icon.h"
#include "platform/pictures/ImageList.h"
#include "tests/support/TestSupport.h"

namespace {

// Copies by stream size, not up to a terminator, so zero bytes in binary output are kept.
std::string Text(TMemoryStream& Stream) {
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

// W and H are the size the picture should appear at; the scale is derived from them. The fixed
// 15.0 is twips per pixel, so a picture 100 pixels wide gets \picwgoal1500.
std::string PictureRTF(TGraphic* Graphic, int32_t W, int32_t H, TMVRTFOptions Options = {}) {
  TMemoryStream Stream;
  WriteRTFPicture(Stream, Graphic, W, H, false, Options, 15.0);
  return Text(Stream);
}

// A minimal document around an RTF fragment.
std::string WrapRTF(const std::string& Body) {
  // Red is colour 1 because the empty entry before the first semicolon is colour 0. Fragments
  // written with colour index 1 depend on that order.
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\n\\pard " + Body +
         "\\par}";
}

// The plain text LibreOffice reads from an RTF document.
std::string LibreOfficeText(const std::string& Rtf) {
  mvx::test::TempDir Dir;
  mvx::test::WriteFileBytes(Dir.File("in.rtf"), Rtf);
  // HOME points into the temporary directory, so LibreOffice keeps its user profile there instead
  // of in the real home directory.
  const auto Result = mvx::test::RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless", "--convert-to",
                                          "txt:Text", "--outdir", Dir.Path(), Dir.File("in.rtf")},
                                         {}, 180);
  // EXPECT is needed here because the ASSERT macros return without a value, which does not compile
  // in a function returning a string.
  EXPECT_EQ(Result.ExitCode, 0) << Result.Errors;
  return mvx::test::ReadFileBytes(Dir.File("in.txt"));
}

}  // namespace

TEST(RTFPicture, ScalingAndBitmapBody) {
  TBitmap Bitmap(100, 50, pf24bit);
  // Asking for 200 by 50 from a 100 by 50 bitmap gives a horizontal scale of 200 percent. The
  // vertical scale is 100 percent and is left out of the header. A row takes 100 * 3 = 300 bytes,
  // already a multiple of four, so it has no padding.
  const std::string Rtf = PictureRTF(&Bitmap, 200, 50);
  const std::string Head = "{\\pict\\picscalex200\\dibitmap0\\wbmwidthbytes300\\picw100\\pich50\\picwgoal1500"
                           "\\pichgoal750 ";
  // Stops the test on a mismatch, since substr below would throw if the text were shorter than the
  // header.
  ASSERT_EQ(Rtf.substr(0, Head.size()), Head);
  EXPECT_EQ(Rtf.back(), '}');
  // The DIB begins with its 40-byte info header: "28000000".
  EXPECT_EQ(Rtf.substr(Head.size(), 8), "28000000");
  // No graphic means no output at all, not an empty \pict group.
  EXPECT_EQ(PictureRTF(nullptr, 10, 10), "");
}

// A picture RTF has no blip for (an icon here) goes through a metafile of its own size: a plain
// metafile by default, an enhanced one when asked.
TEST(RTFPicture, OtherPicturesGoThroughAMetafile) {
  TBitmap Source(16, 8, pf24bit);
  Source.Canvas().Brush().SetColor(0x0000FF);
  Source.Canvas().FillRect(TRect{0, 0, 16, 8});
  TIcon Icon;
  Icon.Assign(&Source);
  // The goal sizes below rest on this width: 16 * 15 = 240 and 8 * 15 = 120.
  ASSERT_EQ(Icon.Width(), 16);

  const std::string Plain = PictureRTF(&Icon, 16, 8);
  EXPECT_NE(Plain.find("\\wmetafile1\\picw16\\pich8\\picwgoal240\\pichgoal120 "), std::string::npos) << Plain.substr(0, 80);
  EXPECT_EQ(Plain.find("dibitmap"), std::string::npos);

  const std::string Enhanced = PictureRTF(&Icon, 16, 8, TMVRTFOptions{mvrtfSaveEMFDefault});
  // Finding the two control words side by side also shows that no \picscalex stands between them
  // when the requested size equals the picture's own.
  const size_t Blip = Enhanced.find("\\emfblip\\picw");
  ASSERT_NE(Blip, std::string::npos) << Enhanced.substr(0, 80);
  // The EMF body starts with its header record (type 1, little-endian).
  const size_t Body = Enhanced.find(' ', Blip) + 1;
  EXPECT_EQ(Enhanced.substr(Body, 8), "01000000");
}

TEST(RTFPicture, BinaryData) {
  TMemoryStream Stream;
  // The third argument is the number of leading bytes to skip: 18 - 14 leaves the four bytes EFGH,
  // and \bin4 announces exactly that many raw bytes.
  WriteRTFPictureData(Stream, std::string("0123456789ABCDEFGH"), 14, TMVRTFOptions{mvrtfSavePicturesBinary});
  EXPECT_EQ(Text(Stream), "{\\bin4 EFGH}");
  TMemoryStream Hex;
  // Without the binary option each byte becomes two uppercase hex digits, with no group around
  // them.
  WriteRTFPictureData(Hex, std::string("\x01\xAB", 2), 0, {});
  EXPECT_EQ(Text(Hex), "01AB");
}

TEST(ItemText, HorizontalLineAndTab) {
  TMVBreakItemInfo Thin(nullptr, 1, 0, clNone);
  TMVBreakItemInfo Thick(nullptr, 3, 0, clRed);
  // As long as the text's lines; the line's thickness picks the character.
  EXPECT_EQ(GetBreakText(Thin, 80), std::string(80, '-'));
  EXPECT_EQ(GetBreakText(Thick, 3), "===");
  EXPECT_EQ(GetBreakText(Thick, 0), "=") << "at least one character";
  // The border width is 3 pixels * 15 = 45 twips, and the third argument goes into \brdrcf as the
  // colour index. The closing \pard keeps the border from carrying over to the next paragraph.
  EXPECT_EQ(GetBreakRTF(Thick, 0, 1, 15.0), "\\pard\\plain\\fs6\\brdrb\\brdrs\\brdrw45\\brdrcf1\\par\\pard");
  // The second argument is the table nesting level. It has to be repeated after the closing \pard,
  // which would otherwise take the following text out of the cell. Level 1 adds \intbl, level 2
  // writes \itap2 alone.
  EXPECT_EQ(GetBreakRTF(Thick, 1, 1, 15.0),
            "\\pard\\intbl\\itap1\\plain\\fs6\\brdrb\\brdrs\\brdrw45\\brdrcf1\\par\\pard\\intbl\\itap1");
  EXPECT_EQ(GetBreakRTF(Thick, 2, 0, 15.0), "\\pard\\itap2\\plain\\fs6\\brdrb\\brdrs\\brdrw45\\brdrcf0\\par\\pard\\itap2");

  EXPECT_EQ(GetTabHTML(".", 8), "........");
  // Without a leader the result is four pairs of a space and a non-breaking space, even for length
  // 0.
  EXPECT_EQ(GetTabHTML("", 0), " &nbsp; &nbsp; &nbsp; &nbsp;");
  // A leader is repeated whole until the length is reached: three copies of three characters give
  // 9 for a requested 8.
  EXPECT_EQ(GetTabHTML("-=-", 8), "-=--=--=-");
  EXPECT_EQ(GetTabHTML("<", 2), "&lt;&lt;");
}

TEST(ItemHTML, HorizontalLineTags) {
  TMVBreakItemInfo Plain(nullptr, 2, 0, clNone);
  TMVBreakItemInfo Red(nullptr, 2, 4, clRed);
  Red.Hint = "a \"b\" & c";
  const TMVSaveOptions XHTML{mvsoXHTML};
  EXPECT_EQ(GetBreakHTML(Plain, {}, false), "<hr noshade size=2>");
  EXPECT_EQ(GetBreakHTML(Red, {}, false), "<hr noshade size=2 title=\"a &quot;b&quot; &amp; c\" color=\"#FF0000\">");
  // The last argument moves the colour from an attribute into a CSS style, and there the dashed
  // line style is written too. XHTML quotes every value, spells out noshade and closes the tag.
  EXPECT_EQ(GetBreakHTML(Red, XHTML, true),
            "<hr noshade=\"noshade\" size=\"2\" title=\"a &quot;b&quot; &amp; c\" "
            "style=\"color : #FF0000; border-style: dashed\" />");
  // With no colour and line style 0 there is nothing to put in a style attribute, so CSS mode
  // gives the same tag as plain mode.
  EXPECT_EQ(GetBreakHTML(Plain, {}, true), "<hr noshade size=2>");
}

TEST(ItemHTML, PictureTagEscapesEveryAttribute) {
  TMVGraphicItemInfo Item(nullptr);
  // Zero spacing leaves out hspace and vspace, which keeps the first expected tag minimal.
  Item.Spacing = 0;
  // An empty file name gives no tag instead of an image without a source.
  EXPECT_EQ(GetPictureImageTag(Item, "", {}, false), "");
  EXPECT_EQ(GetPictureImageTag(Item, "a.png", {}, false), "<img src=\"a.png\">");
  Item.AltText = "1 < 2 & \"3\"";
  Item.Hint = "<b>";
  Item.VAlign = mvvaAbsMiddle;
  Item.ImageWidth = 10;
  Item.ImageHeight = 20;
  Item.Spacing = 2;
  EXPECT_EQ(GetPictureImageTag(Item, "x\"y&z.png", TMVSaveOptions{mvsoXHTML, mvsoNoHypertextImageBorders}, false),
            "<img align=\"absmiddle\" border=\"0\" width=\"10\" height=\"20\" alt=\"1 &lt; 2 &amp; &quot;3&quot;\" "
            "hspace=\"2\" vspace=\"2\" title=\"&lt;b&gt;\" src=\"x&quot;y&amp;z.png\" />");
  EXPECT_EQ(GetHTMLImageSizeAttrs(TMVSaveOptions{mvsoImageSizes}, 16, 16, false), " width=16 height=16 ");
  // The last argument suppresses the sizes even though mvsoImageSizes is set, while the border
  // stays. The blanks at both ends belong to the result.
  EXPECT_EQ(GetHTMLImageSizeAttrs(TMVSaveOptions{mvsoImageSizes, mvsoNoHypertextImageBorders}, 16, 16, true),
            " border=0 ");
}

TEST(ItemHTML, TagsPassTidy) {
  MVX_REQUIRE_TOOL("tidy");
  TMVGraphicItemInfo Picture(nullptr);
  Picture.AltText = "a \"quoted\" <alt>";
  Picture.Hint = "R&D";
  TMVBreakItemInfo Line(nullptr, 2, 3, clBlue);
  Line.Hint = "x<y";
  TMVBreakItemInfo Plain(nullptr, 1, 0, clNone);
  const TMVSaveOptions Options{mvsoXHTML};
  // The picture and tab are inline and go inside the paragraph; the lines come after it because
  // XHTML does not allow hr within p.
  const std::string Html =
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
      "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body><p>" +
      GetPictureImageTag(Picture, "pic&co.png", Options, true) + GetTabHTML("", 8) + "</p>\n" +
      GetBreakHTML(Line, Options, true) + "\n" + GetBreakHTML(Plain, Options, false) + "\n</body></html>\n";
  // With -e tidy only reports problems. It exits with 1 for warnings and 2 for errors, so 0
  // requires a document without either.
  const auto Result = mvx::test::RunTool({"tidy", "-q", "-e"}, Html);
  EXPECT_EQ(Result.ExitCode, 0) << Result.Errors << "\n" << Html;
}

TEST(ItemRTF, FragmentsReadByLibreOffice) {
  MVX_REQUIRE_TOOL("soffice");
  TMVSeqList List;
  TMVSeqItemInfo A(nullptr, "Fig", mvseqUpperRoman, 0, 0, false);
  // Reset with a start of 3 makes this second item number 3, hence "Figure III" below and not
  // "Figure II".
  TMVSeqItemInfo B(nullptr, "Fig", mvseqUpperRoman, 0, 3, true);
  List.InsertAfter(&A, nullptr);
  List.InsertAfter(&B, &A);
  List.Renumber(0);
  TMemoryStream Seq;
  B.SaveRTF(Seq);
  TMVLabelItemInfo Label(nullptr, "Label {x}", 0);
  TMemoryStream LabelRtf;
  Label.SaveRTF(LabelRtf);
  TMVBreakItemInfo Line(nullptr, 2, 0, clRed);
  TBitmap Bitmap(4, 4, pf24bit);
  // Colour index 1 is the red entry that WrapRTF declares.
  const std::string Rtf = WrapRTF("Figure " + Text(Seq) + "\\tab " + Text(LabelRtf) + "\\par " +
                                  GetBreakRTF(Line, 0, 1, 15.0) + " After" + PictureRTF(&Bitmap, 8, 8));
  const std::string Out = LibreOfficeText(Rtf);
  EXPECT_NE(Out.find("Figure III\tLabel {x}"), std::string::npos) << Out;
  EXPECT_NE(Out.find("After"), std::string::npos) << Out;
}

TEST(RTFPicture, ImageListPictures) {
  TImageList Images(4, 4);
  TBitmap Tile(4, 4, pf24bit);
  Images.Add(Tile, nullptr);
  TMemoryStream None, Bitmap, Meta;
  // The list holds one image, so index 1, index -1 and a null list must each leave the stream
  // empty.
  WriteRTFImageListPicture(None, &Images, 1, {});
  WriteRTFImageListPicture(None, &Images, -1, {});
  WriteRTFImageListPicture(None, nullptr, 0, {});
  EXPECT_EQ(None.Size(), 0);
  WriteRTFImageListPicture(Bitmap, &Images, 0, TMVRTFOptions{mvrtfSaveBitmapDefault, mvrtfSavePicturesBinary});
  const std::string B = Text(Bitmap);
  EXPECT_EQ(B.rfind("{\\pict\\dibitmap0\\wbmwidthbytes", 0), 0u) << B;
  EXPECT_NE(B.find("\\picw4\\pich4\\picwgoal60\\pichgoal60 28000000"), std::string::npos) << B;
  // The data stays hexadecimal for an image list picture although mvrtfSavePicturesBinary was
  // passed.
  EXPECT_EQ(B.find("\\bin"), std::string::npos);
  WriteRTFImageListPicture(Meta, &Images, 0, {});
  const std::string M = Text(Meta);
  // The placeable header is left out: the data starts with the plain metafile header.
  EXPECT_EQ(M.rfind("{\\pict\\wmetafile1\\picw4\\pich4\\picwgoal60\\pichgoal60 01000900", 0), 0u) << M.substr(0, 80);
}

TEST(RTFPicture, MetafileNaturalSizeComesFromItsMillimetres) {
  TMetafile Meta;
  Meta.SetEnhanced(false);
  Meta.SetWidth(50);
  Meta.SetHeight(50);
  Meta.SetMMWidth(2540);  // one inch: 96 pixels at 15 twips per pixel
  Meta.SetMMHeight(1270);
  // The size comes from 2540 hundredths of a millimetre, which is 96 pixels or 1440 twips, and not
  // from the 50 pixels set above. Asking for 192 pixels is therefore 200 percent; 48 pixels is the
  // natural height, so no vertical scale is written.
  const std::string Rtf = PictureRTF(&Meta, 192, 48);
  EXPECT_EQ(Rtf.rfind("{\\pict\\picscalex200\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 ", 0), 0u) << Rtf.substr(0, 80);
}

TEST(ItemHTML, BulletImagesAreSavedOncePerExport) {
  TImageList Images(4, 4);
  TBitmap Tile(4, 4, pf24bit);
  Images.Add(Tile, nullptr);
  Images.Add(Tile, nullptr);
  int Saves = 0;
  const TMVHTMLImageSaver Saver = [&Saves](TBitmap& Image) {
    EXPECT_EQ(Image.Width(), 4);
    return "img" + std::to_string(++Saves) + ".png";
  };
  // Remembers names already handed out. It must live through the whole export, or the same bullet
  // would be saved again.
  TMVHTMLBulletInfos Saved;
  EXPECT_EQ(SaveHTMLBulletImage(&Images, 1, nullptr, clWhite, Saved, Saver), "img1.png");
  EXPECT_EQ(SaveHTMLBulletImage(&Images, 1, nullptr, clWhite, Saved, Saver), "img1.png");
  // The colour is part of the lookup, so the same image with another colour is saved anew.
  EXPECT_EQ(SaveHTMLBulletImage(&Images, 1, nullptr, clRed, Saved, Saver), "img2.png");
  EXPECT_EQ(SaveHTMLBulletImage(&Images, 0, nullptr, clWhite, Saved, Saver), "img3.png");
  // Index 2 is past the end of two images: the name is empty and the saver is not called.
  EXPECT_EQ(SaveHTMLBulletImage(&Images, 2, nullptr, clWhite, Saved, Saver), "");
  EXPECT_EQ(Saves, 3);
  // An empty name from the saver is passed on but not remembered, so the count stays at three.
  EXPECT_EQ(SaveHTMLBulletImage(&Images, 0, nullptr, clBlue, Saved, [](TBitmap&) { return std::string(); }), "");
  EXPECT_EQ(Saved.size(), 3u);
}

TEST(ItemHTML, BulletTag) {
  // No image is added: the width and height in the tag come from the list's own dimensions.
  TImageList Images(16, 12);
  TMVBulletItemInfo Bullet(nullptr);
  Bullet.ImageList = &Images;
  Bullet.Spacing = 0;
  EXPECT_EQ(GetBulletImageTag(Bullet, "", {}, false), "");
  // The %s in the file name must come through untouched, while the ampersand is escaped.
  EXPECT_EQ(GetBulletImageTag(Bullet, "b%s&1.png", TMVSaveOptions{mvsoImageSizes}, false),
            "<img width=16 height=12 src=\"b%s&amp;1.png\">");
  Bullet.AltText = "\"*\"";
  Bullet.Spacing = 3;
  // The double blank after border=0 is expected: the size attributes end with a blank and the next
  // attribute starts with one.
  EXPECT_EQ(GetBulletImageTag(Bullet, "b.png", TMVSaveOptions{mvsoNoHypertextImageBorders}, false),
            "<img border=0  alt=\"&quot;*&quot;\" hspace=3 vspace=3 src=\"b.png\">");
}
