// Hyperlinks read from RTF into a viewer: the viewer's OnReadHyperlink gets the target, the
// hint and the kind of item (a picture as a hyperlink picture) after the defaults, and what it
// chooses is what the items hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/layout/MarrowView.h"
#include "engine/model/MVStyle.h"
#include "formats/rtf/RTFImport.h"
#include "platform/Stream.h"
#include "tests/support/HeadlessViewer.h"

namespace {

bool Load(TMarrowView& View, const std::string& Rtf) {
  TMemoryStream Stream;
  Stream.WriteBuffer(Rtf.data(), int64_t(Rtf.size()));
  Stream.SetPosition(0);
  return View.LoadRTFFromStream(Stream);
}

// A text link and a picture link (its picture data unreadable: the placeholder stands in).
const char* const LinkedRtf =
    "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 Go {\\field{\\*\\fldinst HYPERLINK \"http://a/\" \\\\o \"tip\"}"
    "{\\fldrslt there}} or {\\field{\\*\\fldinst HYPERLINK \"http://p/\"}{\\fldrslt {\\pict\\pngblip\\picw1\\pich1 00}}}}";

TEST(ViewerRTFHyperlinkRead, OnReadHyperlinkChoosesAfterTheDefaults) {
  mvx::InstallRTFReader();
  mvx::test::THeadlessViewer Fixture;
  TMarrowView& View = Fixture.View;
  TMVOptions Options = View.Options();
  Options.Include(mvoTagsArePChars);
  View.SetOptions(Options);
  std::vector<std::string> Read;
  View.OnReadHyperlink = [&](TCustomMarrowView&, const std::string& Target, const std::string& Extras,
                             TMVLoadFormat Format, int32_t& StyleNo, TMVTag& Tag, std::string&) {
    const std::string* Text = std::get_if<std::string>(&Tag);
    Read.push_back(Target + " [" + Extras + "] " + std::to_string(Format) + " " +
                   std::to_string(StyleNo < 0 ? StyleNo : 0) + " " + (Text ? *Text : "int"));
    Tag = std::string("chosen:") + Target;
  };
  ASSERT_TRUE(Load(View, LinkedRtf));
  ASSERT_EQ(Read.size(), 2u);
  EXPECT_EQ(Read[0], "http://a/ [tip] 2 0 http://a/");
  EXPECT_EQ(Read[1], "http://p/ [] 2 -10 http://p/");

  std::vector<std::string> Tags;
  for (int32_t I = 0; I < View.GetItemCount(); ++I)
    if (const auto* Text = std::get_if<std::string>(&View.MVData().GetItem(I)->Tag); Text && !Text->empty())
      Tags.push_back(View.GetItemText(I) + "=" + *Text);
  EXPECT_EQ(Tags, (std::vector<std::string>{"there=chosen:http://a/", "=chosen:http://p/"}));
}

}  // namespace
