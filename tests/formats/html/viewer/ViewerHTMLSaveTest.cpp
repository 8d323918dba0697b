// The viewer's HTML save, once the formats library installed it: the viewer's document as a
// classic page with its colour and margins, the option word's bits as the save options; false where
// no page is made.
#include <gtest/gtest.h>

#include <vector>

#include "engine/layout/MarrowView.h"
#include "engine/model/MVStyle.h"
#include "formats/html/HTMLWriter.h"
#include "tests/support/TestSupport.h"
#include "tests/support/HeadlessViewer.h"

namespace {

// Saves a viewer's document through SaveHTML and reads the written file back to check it.
// InstallHTMLWriters comes first in each test, since the viewer's save relies on the writers it
// installs. The first test checks page settings, options and escaping; the second saves one
// document twice, without and with an OnURLNeeded handler, to show that a link becomes an anchor
// only when a target is given.
TEST(ViewerHTMLSave, WritesTheViewersDocument) {
  mvx::InstallHTMLWriters();
  mvx::test::THeadlessViewer Fixture;
  TMarrowView& View = Fixture.View;
  View.SetLeftMargin(7);
  // The low byte of the colour is red, so 0x0000FF has to come out as "#ff0000" in the body tag.
  View.SetColor(0x0000FF);
  View.AddTextNoTag("Viewer text <b>", 0, 0);
  View.Format();

  mvx::test::TempDir Folder;
  // Each option's enum value is its bit position in the word, so it is shifted and not used as a
  // mask itself.
  const uint32_t XHTMLAndUTF8 = (1u << mvsoXHTML) | (1u << mvsoUTF8);
  ASSERT_TRUE(View.SaveHTML(Folder.File("page.html"), "Title & more", "img", XHTMLAndUTF8));
  const std::string Page = mvx::test::ReadFileBytes(Folder.File("page.html"));
  EXPECT_EQ(Page.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), 0u) << Page;
  EXPECT_NE(Page.find("<title>Title &amp; more</title>"), std::string::npos);
  EXPECT_NE(Page.find("<body bgcolor=\"#ff0000\" leftmargin=\"7\" topmargin=\"5\""),
            std::string::npos)
      << Page;
  EXPECT_NE(Page.find("Viewer text &lt;b&gt;"), std::string::npos) << Page;

  EXPECT_FALSE(View.SaveHTML(Folder.File("no/such/folder/page.html"), "", "", 0));
}

TEST(ViewerHTMLSave, HyperlinksTakeTheirTargetsFromTheViewer) {
  mvx::InstallHTMLWriters();
  mvx::test::THeadlessViewer Fixture(mvx::test::WithJumpStyle4);
  TMarrowView& View = Fixture.View;
  View.AddTextNoTag("See ", 0, 0);
  View.AddTextNoTag("here", 4, -1);
  View.Format();
  mvx::test::TempDir Folder;

  ASSERT_TRUE(View.SaveHTML(Folder.File("plain.html"), "", "", 0));
  const std::string Plain = mvx::test::ReadFileBytes(Folder.File("plain.html"));
  EXPECT_EQ(Plain.find("<a href"), std::string::npos) << Plain;  // no target, no anchor

  std::vector<int32_t> Asked;
  View.OnURLNeeded = [&](TCustomMarrowView&, int32_t Id, std::string& Url) {
    Asked.push_back(Id);
    Url = "http://example.com/a b";
  };
  ASSERT_TRUE(View.SaveHTML(Folder.File("linked.html"), "", "", 0));
  const std::string Linked = mvx::test::ReadFileBytes(Folder.File("linked.html"));
  EXPECT_NE(Linked.find("<a href=\"http://example.com/a%20b\">"), std::string::npos) << Linked;
  const size_t Anchor = Linked.find("<a href");
  EXPECT_LT(Anchor, Linked.find("here"));
  EXPECT_LT(Linked.find("here"), Linked.find("</a>"));
  // The handler is asked once for the single link, and link ids count from 0; "here" is item 1, so
  // the id is not the item number.
  EXPECT_EQ(Asked, std::vector<int32_t>{0});
}

}  // namespace
