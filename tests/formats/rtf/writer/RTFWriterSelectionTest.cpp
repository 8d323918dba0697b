// Writing the selection: copying puts its RTF on the clipboard once the writer is installed,
// only the selected characters are written, a selection starting inside a listed paragraph
// writes that paragraph's marker first, and no selection writes an empty document.
#include <gtest/gtest.h>

#include "WriterFixture.h"
#include "engine/layout/ClipboardCopy.h"
#include "engine/model/ClipboardFormats.h"
#include "formats/rtf/RTFWriter.h"
#include "platform/Stream.h"
#include "platform/graphics/Clipboard.h"

namespace {

using mvx::rtftest::CountOf;
using mvx::rtftest::TWriterDocument;

std::string SelectionRtf(TWriterDocument& D) {
  TMemoryStream Stream;
  EXPECT_TRUE(mvx::SaveRTFToStream(D.Doc, Stream, true, D.Settings));
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

TEST(RtfWriterSelection, CopyingPutsTheSelectionOnTheClipboard) {
  TMemoryClipboard Clipboard;
  TClipboard* Previous = mvx::InstallClipboard(&Clipboard);
  mvx::InstallRTFWriter();
  TWriterDocument D;
  D.Para("Hello world");
  D.Para("Zweite");
  D.Doc.Format(false);
  D.Doc.SetSelectionBounds(0, 1, 7, 4);
  D.Doc.SetOptions({mvoAutoCopyRTF});
  EXPECT_TRUE(D.Doc.CopyToClipboard(clNone, nullptr));
  mvx::SetSelectionRTFWriter(nullptr);
  mvx::InstallClipboard(Previous);
  const std::string Rtf = Clipboard.GetBlock(ClipboardFormatRTF());
  ASSERT_EQ(Rtf.rfind("{\\rtf1", 0), 0u) << Rtf;
  EXPECT_NE(Rtf.find(" world\r\n\\par "), std::string::npos) << Rtf;
  EXPECT_EQ(Rtf.find("Hello"), std::string::npos) << Rtf;
  // The selection ends inside its paragraph: no closing \par.
  EXPECT_EQ(Rtf.substr(Rtf.size() - 5), " Zwe}") << Rtf;
}

TEST(RtfWriterSelection, StartingInsideAListedParagraphWritesItsMarker) {
  TWriterDocument D;
  const int32_t Bullets = D.List(mvlstBullet, "\x95");
  D.ListPara("apple pie", Bullets);
  D.Doc.Format(false);
  D.Doc.SetSelectionBounds(1, 1, 4, 10);
  const std::string Rtf = SelectionRtf(D);
  const size_t Marker = Rtf.find("{\\listtext");
  ASSERT_NE(Marker, std::string::npos) << Rtf;
  EXPECT_NE(Rtf.find(" le pie\\par}", Marker), std::string::npos) << Rtf;
  EXPECT_EQ(CountOf(Rtf, "{\\listtext"), 1) << Rtf;
}

TEST(RtfWriterSelection, NoSelectionWritesAnEmptyDocument) {
  TWriterDocument D;
  D.Para("unselected");
  D.Doc.Format(false);
  const std::string Rtf = SelectionRtf(D);
  EXPECT_EQ(Rtf.rfind("{\\rtf1", 0), 0u);
  EXPECT_EQ(Rtf.find("unselected"), std::string::npos) << Rtf;
  EXPECT_EQ(Rtf.back(), '}');
}

}  // namespace
