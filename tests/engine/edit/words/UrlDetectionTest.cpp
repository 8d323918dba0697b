// Web and e-mail addresses turned into links and back, in an editable document with undo and
// in a plain document without.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "ClipboardTestSupport.h"
#include "engine/edit/EditMVData.h"
#include "engine/edit/UndoList.h"
#include "engine/edit/UrlDetection.h"
#include "engine/model/FontInfo.h"
#include "engine/model/StandaloneMVData.h"

namespace mvx::cliptest {
namespace {

// Style 0 plain, style 1 its hypertext style; the callback maps them both ways.
class UrlDetectionTest : public ::testing::Test {
protected:
  void SetUp() override {
    Link = mvx::test::AddTextStyle(P.Sheet);
    P.Sheet.TextStyles().Items(Link)->SetJump(true);
    P.Doc.SetOptions(TMVOptions{mvoClientTextWidth, mvoTagsArePChars});
  }
  // The items with links in <> and a link's tag after "=" when it differs from its text.
  std::string Links() const {
    std::string Result;
    for (int32_t I = 0; I < P.Doc.GetItemCount(); ++I) {
      if (I > 0)
        Result += P.Doc.StartsParagraphAt(I) ? "\n" : "|";
      const WideString Wide = P.Doc.GetItemTextW(I);
      const std::string Text = QString::fromUtf16(Wide.data(), qsizetype(Wide.size())).toStdString();
      if (P.Doc.GetItem(I)->StyleNo != Link) {
        Result += Text;
        continue;
      }
      const auto* Tag = std::get_if<std::string>(&P.Doc.GetItem(I)->Tag);
      Result += "<" + Text + (Tag != nullptr && *Tag != Text ? "=" + *Tag : "") + ">";
    }
    return Result;
  }
  TEditDoc P;
  int32_t Link = 0;
  mvx::TURLStyleCallback Styles = [this](int32_t StyleNo, int32_t& NewStyleNo, bool ToHypertext) {
    if (ToHypertext && StyleNo == 0)
      NewStyleNo = Link;
    else if (!ToHypertext && StyleNo == Link)
      NewStyleNo = 0;
  };
};

TEST_F(UrlDetectionTest, WordsBecomeLinks) {
  const struct {
    const char* Text;
    const char* After;
  } Cases[] = {
      {"see www.example.com, then", "see |<www.example.com>|, then"},
      {"mail me@host.org now", "mail |<me@host.org=mailto:me@host.org>| now"},
      {"mailto:me@host.org", "<mailto:me@host.org>"},
      {"HTTPS://Example.org/a?b", "<HTTPS://Example.org/a?b>"},
      {"http://nodot here", "http://nodot here"},   // a candidate holds a dot
      {"at x@y no", "at x@y no"},                   // no dot after the "@"
      {"a www.a.b\tc", "a |<www.a.b\tc>"},          // a tab does not end the word
      {"(ftp.host.net)", "(|<ftp.host.net>|)"},
      {"\x93www.q.de\x94", "\xE2\x80\x9C|<www.q.de>|\xE2\x80\x9D"},  // curly quotes of code page 1252
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    P.Doc.Clear();
    P.Add("");
    P.Doc.SetItemTextRaw(0, Case.Text);  // as typed: a tab stays a tab
    const bool Changed = mvx::DetectURLs(P.Doc, true, Styles);
    EXPECT_EQ(Links(), Case.After);
    EXPECT_EQ(Changed, std::string(Case.Text) != Case.After);
    // Nothing new the second time.
    EXPECT_FALSE(mvx::DetectURLs(P.Doc, true, Styles));
  }
}

TEST_F(UrlDetectionTest, Utf16Text) {
  mvx::test::AddWideText(P.Sheet, P.Doc, u"ab www.x.org \u201Cq\u201D m@n@o.io", 0, 0);
  ASSERT_TRUE(mvx::DetectURLs(P.Doc, true, Styles));
  // The quotation marks U+201C and U+201D do not delimit; a second "@" before the dot fails.
  EXPECT_EQ(Links(), "ab |<www.x.org>| \xE2\x80\x9Cq\xE2\x80\x9D m@n@o.io");
}

// Detection in an editor is one undo step; removing joins the items again.
TEST_F(UrlDetectionTest, UndoAndRemove) {
  P.Add("go to www.example.com, or mail a@b.cd today");
  P.Add("second paragraph", 0);
  P.Format();
  const std::string Before = P.Native();
  ASSERT_TRUE(mvx::DetectURLsWithUndo(P.Doc, true, Styles));
  EXPECT_EQ(Links(), "go to |<www.example.com>|, or mail |<a@b.cd=mailto:a@b.cd>| today\nsecond paragraph");
  EXPECT_EQ(P.Doc.UndoHistory->Count(), 1);
  P.Undo();
  EXPECT_EQ(P.Native(), Before);

  ASSERT_TRUE(mvx::DetectURLsWithUndo(P.Doc, true, Styles));
  ASSERT_TRUE(mvx::RemoveURLsWithUndo(P.Doc, true, Styles));
  EXPECT_EQ(Links(), "go to www.example.com, or mail a@b.cd today\nsecond paragraph");
  EXPECT_EQ(P.Doc.UndoHistory->Count(), 2);
  P.Undo();
  EXPECT_EQ(Links(), "go to |<www.example.com>|, or mail |<a@b.cd=mailto:a@b.cd>| today\nsecond paragraph");
  // Nothing to detect: no undo group is left behind.
  EXPECT_FALSE(mvx::DetectURLsWithUndo(P.Doc, true, Styles));
  EXPECT_EQ(P.Doc.UndoHistory->Count(), 1);
}

// A document outside an editor changes directly; a callback that keeps the style links nothing.
TEST_F(UrlDetectionTest, PlainDocument) {
  TMVStandaloneData Data(&P.Sheet);
  Data.AddTextNoTag("x www.a.org y", 0, 0);
  mvx::TURLStyleCallback Keep = [](int32_t, int32_t&, bool) {};
  EXPECT_FALSE(mvx::DetectURLs(Data, true, Keep));
  EXPECT_EQ(Data.GetItemCount(), 1);
  ASSERT_TRUE(mvx::DetectURLs(Data, false, Styles));
  ASSERT_EQ(Data.GetItemCount(), 3);
  EXPECT_EQ(Data.GetItemTextRaw(1), "www.a.org");
  EXPECT_EQ(Data.GetItem(1)->StyleNo, Link);
  EXPECT_TRUE(Data.GetItem(2)->GetSameLineFlag());
  ASSERT_TRUE(mvx::RemoveURLs(Data, true, Styles));
  ASSERT_EQ(Data.GetItemCount(), 1);
  EXPECT_EQ(Data.GetItemTextRaw(0), "x www.a.org y");
}

}  // namespace
}  // namespace mvx::cliptest
