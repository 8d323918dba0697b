// The one start-up call: a process that has made it reads and writes every format through a
// viewer, tables and pictures included, with nothing else registered by hand.
#include <gtest/gtest.h>

#include <string>

#include "engine/layout/MarrowView.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/MVMemoryStream.h"
#include "formats/Startup.h"
#include "tests/support/HeadlessViewer.h"
#include "tests/support/TestSupport.h"

namespace {

// A table, a footnote and a hyperlink field in a few lines of RTF.
const char* const Rtf =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Before{\\super\\chftn{\\footnote\\chftn note}}\\par"
    "\\trowd\\cellx2000\\cellx4000\\intbl a1\\cell b1\\cell\\row"
    "{\\field{\\*\\fldinst HYPERLINK \"http://example.com/\"}{\\fldrslt link}}\\par}";

std::string StreamText(TMVMemoryStream& Stream) {
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

bool HasItemOfStyle(TCustomMVData& Data, int32_t StyleNo) {
  for (int32_t I = 0; I < Data.GetItemCount(); ++I)
    if (Data.GetItemStyleNo(I) == StyleNo) return true;
  return false;
}

TEST(Startup, ViewerReadsAndWritesEveryFormatAfterTheOneCall) {
  mvx::RegisterEngineAndFormats();
  mvx::RegisterEngineAndFormats();  // a second call changes nothing

  mvx::test::THeadlessViewer Viewer;
  TMVMemoryStream In;
  In.WriteString(Rtf);
  In.SetPosition(0);
  ASSERT_TRUE(Viewer.View.LoadRTFFromStream(In));
  EXPECT_TRUE(HasItemOfStyle(Viewer.View.MVData(), -60)) << "the table";
  EXPECT_TRUE(HasItemOfStyle(Viewer.View.MVData(), -203)) << "the footnote";

  TMVMemoryStream RtfOut;
  ASSERT_TRUE(Viewer.View.SaveRTFToStream(RtfOut, false));
  EXPECT_NE(StreamText(RtfOut).find("\\cell"), std::string::npos);

  mvx::test::TempDir Dir;
  ASSERT_TRUE(Viewer.View.SaveHTML(Dir.File("page.html"), "Page", "", 0));
  EXPECT_NE(mvx::test::ReadFileBytes(Dir.File("page.html")).find("<table"), std::string::npos);

  // The native records of tables and notes are known to the reader.
  TMVMemoryStream Native;
  ASSERT_TRUE(Viewer.View.SaveMVFToStream(Native, false));
  Native.SetPosition(0);
  mvx::test::THeadlessViewer Again;
  ASSERT_TRUE(Again.View.LoadMVFFromStream(Native));
  EXPECT_TRUE(HasItemOfStyle(Again.View.MVData(), -60));
  EXPECT_TRUE(HasItemOfStyle(Again.View.MVData(), -203));
}

}  // namespace
