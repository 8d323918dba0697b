// The viewer's RTF save, once the formats library installed it: the viewer's document with its
// colour in the colour table, its page setup, hyperlink targets from OnURLNeeded, and the
// selection alone when asked.
#include <gtest/gtest.h>

#include "engine/layout/MarrowView.h"
#include "engine/model/DocParameters.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "formats/rtf/RTFWriter.h"
#include "platform/Stream.h"
#include "tests/support/HeadlessViewer.h"

namespace {

// A failed save is recorded as a test failure but does not stop the caller, which still gets the
// bytes written.
std::string Saved(TMarrowView& View, bool SelectionOnly) {
  TMemoryStream Stream;
  EXPECT_TRUE(View.SaveRTFToStream(Stream, SelectionOnly));
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

TEST(ViewerRTFSave, WritesTheViewersDocument) {
  mvx::InstallRTFWriter();
  mvx::test::THeadlessViewer Fixture(mvx::test::WithJumpStyle4);
  TMarrowView& View = Fixture.View;
  // The low byte is red: 0x56 is 86, 0x34 is 52 and 0x12 is 18, the numbers expected in the colour
  // table below.
  View.SetColor(0x123456);
  TMVRTFOptions Options = View.RTFOptions();
  Options.Include(mvrtfSaveDocParameters);
  View.SetRTFOptions(Options);
  TMVDocParameters Page;
  Page.Orientation = poLandscape;
  // The page size is in inches and RTF counts 1440 twips to the inch, so 11 becomes 15840 and 8.5
  // becomes 12240.
  Page.PageWidth = 11;
  Page.PageHeight = 8.5;
  View.SetDocParameters(&Page);
  View.OnURLNeeded = [](TCustomMarrowView&, int32_t Id, std::string& Url) {
    Url = "http://example.com/" + std::to_string(Id);
  };
  View.AddTextNoTag("Viewer text ", 0, 0);
  View.AddTextNoTag("link", 4, -1);
  View.AddTextNoTag("Second paragraph", 0, 0);
  View.Format();

  const std::string Rtf = Saved(View, false);
  EXPECT_NE(Rtf.find("\\red86\\green52\\blue18;}"), std::string::npos) << Rtf;  // the viewer's colour, last
  EXPECT_NE(Rtf.find("\\landscape\\paperw15840\\paperh12240"), std::string::npos) << Rtf;
  EXPECT_NE(Rtf.find("HYPERLINK \"http://example.com/0\""), std::string::npos) << Rtf;
  EXPECT_NE(Rtf.find("Second paragraph\\par}"), std::string::npos) << Rtf;

  View.SelectAll();
  // Narrows the selection to item 2, from offset 1 up to but not including offset 7. Offsets count
  // from 1, so that is the six letters of "Second"; item 0 with "Viewer" stays outside.
  View.MVData().SetSelectionBounds(2, 2, 1, 7);
  const std::string Selection = Saved(View, true);
  EXPECT_NE(Selection.find(" Second}"), std::string::npos) << Selection;
  EXPECT_EQ(Selection.find("Viewer"), std::string::npos) << Selection;
}

}  // namespace
