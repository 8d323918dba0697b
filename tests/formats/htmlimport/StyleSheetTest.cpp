// The style-sheet reader: the body rule, the text and paragraph classes with their maps keyed by
// the class number, borders, margins, the background picture, and the style sheets our own CSS
// writer puts into its pages read back to the same styles.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/layout/MarrowView.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeDocument.h"
#include "formats/html/HTMLWriter.h"
#include "formats/html/import/HtmlParser.h"
#include "formats/html/import/StyleSheetReader.h"
#include "platform/Color.h"
#include "platform/pictures/Bitmap.h"
#include "tests/support/HeadlessViewer.h"
#include "tests/support/TestSupport.h"

namespace {

// A target whose picture loader gives a 3 x 2 bitmap for "Pics/Back.PNG" and nothing else,
// and remembers what it was asked.
class TTarget : public mvx::THtmlStyleSheetTarget {
public:
  std::unique_ptr<TGraphic> LoadPicture(const std::string& Src) override {
    Asked.push_back(Src);
    if (Src != "Pics/Back.PNG")
      return nullptr;
    return std::make_unique<TBitmap>(3, 2);
  }
  std::vector<std::string> Asked;
};

// A viewer whose sheet holds one text style and one paragraph style, as at the start of an
// import, and the maps with element 0 as the importer puts it in.
struct TReaderFixture {
  TReaderFixture() {
    TMVStyle& Sheet = Fixture.Sheet;
    Sheet.TextStyles().Clear();
    TFontInfo& Base = *Sheet.TextStyles().Add();
    Base.SetFontName("Times New Roman");
    Base.SetSize(12);
    Base.SetColor(clBlack);
    Sheet.ParaStyles().Clear();
    Sheet.ParaStyles().Add();
    Target.TextStyleMap.push_back(0);
    Target.ParaStyleMap.push_back({"left", 0});
  }
  void Read(std::string_view CSS) { mvx::ReadStyleSheet(Target, CSS, Fixture.View); }
  TMVStyle& Sheet() { return Fixture.Sheet; }
  TFontInfo& Text(int32_t StyleNo) { return *Sheet().TextStyles().Items(StyleNo); }
  TParaInfo& Para(int32_t ParaNo) { return *Sheet().ParaStyles().Items(ParaNo); }
  // The text style of class N; fails the test when the class is not mapped.
  TFontInfo* TextClass(size_t N) {
    if (N >= Target.TextStyleMap.size() || Target.TextStyleMap[N] < 0)
      return nullptr;
    return &Text(Target.TextStyleMap[N]);
  }

  mvx::test::THeadlessViewer Fixture;
  TTarget Target;
};

TEST(StyleSheetReader, BodyRuleSetsTextStyle0AndTheViewer) {
  TReaderFixture F;
  F.Read("body {\n  font-family: 'Verdana', 'Geneva', sans-serif; font-size: 14pt;\n"
         "  color: #ff0000; background-color: #00ff00; font-style: italic; font-weight: bold;\n"
         "  text-decoration: underline line-through overline; text-transform: uppercase;\n"
         "  margin: 1px 2px 3px 4px;\n}");
  const TFontInfo& Style0 = F.Text(0);
  EXPECT_EQ(Style0.FontName(), "Verdana");  // the case as written
  EXPECT_EQ(Style0.Size(), 14);
  EXPECT_EQ(Style0.Color(), clRed);
  EXPECT_EQ(F.Sheet().Color(), clLime);
  EXPECT_TRUE(Style0.Style().Contains(fsItalic));
  EXPECT_TRUE(Style0.Style().Contains(fsBold));
  EXPECT_TRUE(Style0.Style().Contains(fsUnderline));
  EXPECT_TRUE(Style0.Style().Contains(fsStrikeOut));
  EXPECT_TRUE(Style0.StyleEx().Contains(mvfsOverline));
  EXPECT_TRUE(Style0.StyleEx().Contains(mvfsAllCaps));
  EXPECT_EQ(F.Fixture.View.TopMargin(), 1);
  EXPECT_EQ(F.Fixture.View.RightMargin(), 2);
  EXPECT_EQ(F.Fixture.View.BottomMargin(), 3);
  EXPECT_EQ(F.Fixture.View.LeftMargin(), 4);
  EXPECT_EQ(F.Sheet().TextStyles().Count(), 1);
}

TEST(StyleSheetReader, FontSizesAndPropertiesARuleLeavesOut) {
  struct TCase {
    const char* CSS;
    int32_t Size;
    TColor Color;
  };
  const TCase Cases[] = {
      {"body { font-size: 15 }", 15, clBlack},     // the whole value without "pt"
      {"body { font-size: large }", 10, clBlack},  // a size that does not read
      {"body { font-size: 9pt; color: navy }", 9, clNavy},
      // A rule keeps what it does not name; "color" is not found inside "background-color".
      {"body { margin: 0 }", 12, clBlack},
      {"body { background-color: #ff0000 }", 12, clBlack},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.CSS);
    TReaderFixture F;
    F.Read(Case.CSS);
    EXPECT_EQ(F.Text(0).Size(), Case.Size);
    EXPECT_EQ(F.Text(0).Color(), Case.Color);
  }
}

TEST(StyleSheetReader, TextClassesMapByTheirNumber) {
  TReaderFixture F;
  F.Read("span.mvts2 { color: #0000ff; font-weight: bold }\n"
         "a.mvts3, span.mvts3 /* Hyperlink */ { background-color: #ffff00; font-size: 20pt }\n"
         "a.mvts3:hover { color: #ff0000; }\n"
         "span.mvts { font-style: italic }\n");
  ASSERT_EQ(F.Target.TextStyleMap.size(), 5u);
  EXPECT_EQ(F.Target.TextStyleMap[0], 0);
  EXPECT_EQ(F.Target.TextStyleMap[1], -1);  // no rule: not mapped
  const TFontInfo* Two = F.TextClass(2);
  ASSERT_NE(Two, nullptr);
  EXPECT_EQ(Two->Color(), clBlue);
  EXPECT_TRUE(Two->Style().Contains(fsBold));
  EXPECT_FALSE(Two->Standard());
  EXPECT_EQ(Two->FontName(), "Times New Roman");  // the rest from text style 0
  EXPECT_EQ(Two->Size(), 12);
  const TFontInfo* Three = F.TextClass(3);
  ASSERT_NE(Three, nullptr);
  EXPECT_EQ(Three->Color(), clBlack);  // the hover rule is not read
  EXPECT_EQ(Three->BackColor(), clYellow);
  EXPECT_EQ(Three->Size(), 20);
  // A class without a number takes the next free position.
  const TFontInfo* Unnumbered = F.TextClass(4);
  ASSERT_NE(Unnumbered, nullptr);
  EXPECT_TRUE(Unnumbered->Style().Contains(fsItalic));
}

TEST(StyleSheetReader, Class0ReplacesTheDefaultAndLargeNumbersAreBounded) {
  TReaderFixture F;
  F.Read("span.mvts0 { color: #ff0000 } span.mvts99999999 { color: #00ff00 }"
         ".mvps0 { text-align: center } .mvps70000 { text-align: right }");
  ASSERT_EQ(F.Target.TextStyleMap.size(), 2u);
  EXPECT_EQ(F.TextClass(0)->Color(), clRed);
  EXPECT_NE(F.Target.TextStyleMap[0], 0);
  EXPECT_EQ(F.TextClass(1)->Color(), clLime);
  ASSERT_EQ(F.Target.ParaStyleMap.size(), 2u);
  EXPECT_EQ(F.Target.ParaStyleMap[0].Alignment, "center");
  EXPECT_EQ(F.Para(F.Target.ParaStyleMap[0].ParaNo).Alignment(), mvaCenter);
  EXPECT_EQ(F.Target.ParaStyleMap[1].Alignment, "right");
}

TEST(StyleSheetReader, ParagraphRules) {
  TReaderFixture F;
  F.Read("p,ul,ol { text-align: justify; background: #ff0000; margin: 5px;\n"
         " border-color: #0000ff; border-style: double; border-width: 3px; border-left: none; }\n"
         ".mvps1 /* Heading */\n{\n text-align: center; margin: 1px 2px; border-style: solid;\n"
         " border-top: none; border-left: 1px }\n"
         ".mvps2 { text-align: middle; background: transparent; margin: 1px 2px 3px }");
  const TParaInfo& P0 = F.Para(0);
  EXPECT_EQ(P0.Alignment(), mvaJustify);
  EXPECT_EQ(P0.Background().Color(), clRed);
  EXPECT_EQ(P0.SpaceBefore(), 5);
  EXPECT_EQ(P0.RightIndent(), 5);
  EXPECT_EQ(P0.SpaceAfter(), 5);
  EXPECT_EQ(P0.LeftIndent(), 5);
  EXPECT_EQ(P0.Border().Color(), clBlue);
  EXPECT_EQ(P0.Border().Style(), mvbDouble);
  EXPECT_EQ(P0.Border().Width(), 3);
  EXPECT_FALSE(P0.Border().VisibleBorders().Left());
  EXPECT_TRUE(P0.Border().VisibleBorders().Top());

  ASSERT_EQ(F.Target.ParaStyleMap.size(), 3u);
  EXPECT_EQ(F.Target.ParaStyleMap[1].Alignment, "center");
  const TParaInfo& P1 = F.Para(F.Target.ParaStyleMap[1].ParaNo);
  EXPECT_FALSE(P1.Standard());
  EXPECT_EQ(P1.Alignment(), mvaCenter);
  EXPECT_EQ(P1.Background().Color(), clRed);  // from paragraph style 0
  EXPECT_EQ(P1.Border().Style(), mvbSingle);
  EXPECT_EQ(P1.Border().Color(), clBlue);
  // Two lengths: top and bottom, right and left.
  EXPECT_EQ(P1.SpaceBefore(), 1);
  EXPECT_EQ(P1.RightIndent(), 2);
  EXPECT_EQ(P1.SpaceAfter(), 1);
  EXPECT_EQ(P1.LeftIndent(), 2);
  // Every side the rule does not turn off is drawn.
  EXPECT_FALSE(P1.Border().VisibleBorders().Top());
  EXPECT_TRUE(P1.Border().VisibleBorders().Left());
  EXPECT_TRUE(P1.Border().VisibleBorders().Right());

  // An alignment the reader does not know keeps paragraph style 0's, but the map keeps the text.
  EXPECT_EQ(F.Target.ParaStyleMap[2].Alignment, "middle");
  const TParaInfo& P2 = F.Para(F.Target.ParaStyleMap[2].ParaNo);
  EXPECT_EQ(P2.Alignment(), mvaJustify);
  EXPECT_EQ(P2.Background().Color(), clNone);
  EXPECT_EQ(P2.SpaceAfter(), 3);
  EXPECT_EQ(P2.LeftIndent(), 2);
}

TEST(StyleSheetReader, BackgroundPictureAndItsPlacement) {
  struct TCase {
    const char* Placement;
    TBackgroundStyle Style;
  };
  const TCase Cases[] = {
      {"background-position: top left;", bsTopLeft},
      {"background-position: top right;", bsTopRight},
      {"background-position: bottom left;", bsBottomLeft},
      {"background-position: bottom right;", bsBottomRight},
      {"background-position: center center;", bsCentered},
      {"background-attachment: scroll;", bsTiledAndScrolled},
      {"background-attachment: fixed;", bsTiled},
      {"", bsTiled},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Placement);
    TReaderFixture F;
    F.Read(std::string("body { background-image: url(\"Pics/Back.PNG\"); ") + Case.Placement +
           " }");
    EXPECT_EQ(F.Target.Asked, std::vector<std::string>{"Pics/Back.PNG"});
    EXPECT_TRUE(F.Target.BackgroundSet);
    ASSERT_NE(F.Fixture.View.BackgroundBitmap(), nullptr);
    EXPECT_EQ(F.Fixture.View.BackgroundBitmap()->Width(), 3);
    EXPECT_EQ(F.Fixture.View.BackgroundStyle(), Case.Style);
  }
  // No picture: nothing changes.
  TReaderFixture F;
  F.Read("body { background-image: url(missing.png); background-position: top left }");
  EXPECT_EQ(F.Target.Asked, std::vector<std::string>{"missing.png"});
  EXPECT_FALSE(F.Target.BackgroundSet);
  EXPECT_EQ(F.Fixture.View.BackgroundStyle(), bsNoBitmap);
}

TEST(StyleSheetReader, PassesOverOtherRulesCommentsAndMedia) {
  TReaderFixture F;
  F.Read("<!--\n/* body { color: #ff0000 } */\nhr { color: #00ff00 }\n"
         "@media print { body { font-size: 30pt; } .mvps5 { } }\n@import url(x.css);\n"
         "span.smallcaps { font-weight: bold "
         "}\nspan.mvts1{color:#0000ff}span.mvts2{color:#ff0000}\n-->");
  EXPECT_EQ(F.Text(0).Color(), clBlack);
  EXPECT_EQ(F.Text(0).Size(), 12);
  EXPECT_EQ(F.Target.ParaStyleMap.size(), 1u);
  ASSERT_EQ(F.Target.TextStyleMap.size(), 3u);
  EXPECT_EQ(F.TextClass(1)->Color(), clBlue);
  EXPECT_EQ(F.TextClass(2)->Color(), clRed);
}

TEST(StyleSheetReader, RuleSplitOverSeveralTextsReadsAsEmpty) {
  // Each text is read on its own: a rule whose braces are not in the text of its selector still
  // creates and maps its style, with everything from text style 0.
  TReaderFixture F;
  for (const char* Line : {"span.mvts1 {", "color: #ff0000;", "}"})
    F.Read(Line);
  const TFontInfo* One = F.TextClass(1);
  ASSERT_NE(One, nullptr);
  EXPECT_EQ(One->Color(), clBlack);
  EXPECT_EQ(F.Sheet().TextStyles().Count(), 2);
}

TEST(StyleSheetReader, MalformedSheetsAreLinear) {
  std::string CSS;
  while (CSS.size() < (1u << 20))
    CSS += "span.mvts1 .mvps body p,ul,ol {";
  CSS += std::string(1 << 20, '@');
  TReaderFixture F;
  F.Read(CSS);
  EXPECT_EQ(F.Target.TextStyleMap.size(), 2u);
}

// --- Pages ------------------------------------------------------------------------------------

// The text of the page's style element as the importer collects it: every token up to "/style".
std::string StyleElementOf(const std::string& Page) {
  mvx::THtmlParser Parser(Page, mvx::HtmlEncodingUTF8);
  std::string CSS;
  bool Inside = false;
  while (!Parser.AtEnd()) {
    Parser.NextToken();
    const bool Tag = Parser.TokenKind == mvx::htmltkTag;
    if (Tag && Parser.TokenData == "style")
      Inside = true;
    else if (Tag && Parser.TokenData == "/style")
      Inside = false;
    else if (Inside)
      CSS += Parser.TokenData + "\n";
  }
  return CSS;
}

TEST(StyleSheetReader, OtherWritersSheetsLeaveTheStylesAlone) {
  // Pages of pandoc (rules for html, body with "margin: 0 auto", media rules for print with a
  // body rule) and of LibreOffice (page and p rules): only the body margins are read.
  const std::pair<const char*, int32_t> Pages[] = {
      {"htmlimport/fuzz/pandoc-standalone.html", 0},
      {"htmlimport/fuzz/libreoffice-writer.html", 5},
  };
  for (const auto& [File, Margin] : Pages) {
    SCOPED_TRACE(File);
    TReaderFixture F;
    const TColor Background = F.Sheet().Color();
    const std::string CSS = StyleElementOf(mvx::test::ReadFileBytes(mvx::test::DataPath(File)));
    ASSERT_FALSE(CSS.empty());
    F.Read(CSS);
    EXPECT_EQ(F.Text(0).FontName(), "Times New Roman");
    EXPECT_EQ(F.Text(0).Size(), 12);
    EXPECT_EQ(F.Text(0).Color(), clBlack);
    EXPECT_EQ(F.Sheet().Color(), Background);
    EXPECT_EQ(F.Sheet().TextStyles().Count(), 1);
    EXPECT_EQ(F.Sheet().ParaStyles().Count(), 1);
    EXPECT_EQ(F.Para(0).SpaceAfter(), 0);
    EXPECT_EQ(F.Fixture.View.LeftMargin(), Margin);
    EXPECT_EQ(F.Fixture.View.TopMargin(), Margin);
  }
}

// --- Our CSS writer's pages -------------------------------------------------------------------

// A sheet with text styles of every kind the writer has a selector for (a link style 0 among
// them in one case) and paragraph styles with alignments, margins and borders.
void FillSheet(TMVStyle& Sheet, bool LinkStyle0) {
  TFontInfos& Text = Sheet.TextStyles();
  Text.Clear();
  auto AddText = [&](const char* Font, int32_t Size, TColor Color,
                     TFontStyles Styles) -> TFontInfo& {
    TFontInfo& S = *Text.Add();
    S.SetFontName(Font);
    S.SetSize(Size);
    S.SetColor(Color);
    S.SetStyle(Styles);
    return S;
  };
  TFontInfo& Base = AddText("Arial", 10, clBlack, {});
  if (LinkStyle0) {
    Base.SetJump(true);
    Base.SetBackColor(clYellow);
  }
  AddText("Arial", 14, clRed, {fsBold});
  AddText("Courier New", 10, clBlack, {fsItalic, fsUnderline});
  AddText("Verdana", 12, clBlue, {}).SetBackColor(clAqua);
  TFontInfo& Link = AddText("Arial", 10, clNavy, {fsUnderline});
  Link.SetJump(true);
  Link.SetHoverColor(clRed);

  TParaInfos& Paras = Sheet.ParaStyles();
  Paras.Clear();
  Paras.Add();
  TParaInfo& Centred = *Paras.Add();
  Centred.SetAlignment(mvaCenter);
  Centred.SetSpaceBefore(6);
  Centred.SetSpaceAfter(4);
  TParaInfo& Boxed = *Paras.Add();
  Boxed.SetAlignment(mvaRight);
  Boxed.Border().SetStyle(mvbSingle);
  Boxed.Border().SetColor(clGreen);
  Boxed.Border().SetWidth(2);
  Boxed.Border().VisibleBorders().SetTop(false);
  Boxed.SetLeftIndent(20);
}

TEST(StyleSheetReader, ReadsThePagesOfOurCSSWriter) {
  struct TCase {
    const char* Name;
    uint32_t Options;
    bool LinkStyle0;
  };
  const TCase Cases[] = {
      {"default", 0, false},
      {"no default style", 1u << mvsoNoDefCSSStyle, false},
      {"link style 0", 0, true},
      {"XHTML", (1u << mvsoXHTML) | (1u << mvsoUTF8), false},
  };
  mvx::InstallHTMLWriters();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    mvx::test::THeadlessViewer Source;
    FillSheet(Source.Sheet, Case.LinkStyle0);
    for (int32_t ParaNo = 0; ParaNo < Source.Sheet.ParaStyles().Count(); ++ParaNo)
      for (int32_t StyleNo = 0; StyleNo < Source.Sheet.TextStyles().Count(); ++StyleNo)
        Source.View.AddTextNoTag("text", StyleNo, StyleNo == 0 ? ParaNo : -1);
    Source.View.Format();
    mvx::test::TempDir Folder;
    ASSERT_TRUE(
        Source.View.SaveHTMLEx(Folder.File("page.html"), "", "img", "", "", "", Case.Options));
    const std::string Page = mvx::test::ReadFileBytes(Folder.File("page.html"));

    TReaderFixture F;
    F.Read(StyleElementOf(Page));
    const TFontInfos& Written = Source.Sheet.TextStyles();
    for (int32_t N = 0; N < Written.Count(); ++N) {
      SCOPED_TRACE("text style " + std::to_string(N));
      const TFontInfo& Original = *Written.Items(N);
      const TFontInfo* Read =
          N == 0 && F.Target.TextStyleMap[0] == 0 ? &F.Text(0) : F.TextClass(size_t(N));
      ASSERT_NE(Read, nullptr) << Page;
      EXPECT_EQ(Read->FontName(), Original.FontName());
      EXPECT_EQ(Read->Size(), Original.Size());
      EXPECT_EQ(Read->Color(), Original.Color());
      EXPECT_EQ(Read->BackColor(), Original.BackColor());
      EXPECT_EQ(Read->Style(), Original.Style());
    }
    const TParaInfos& WrittenParas = Source.Sheet.ParaStyles();
    for (int32_t N = 0; N < WrittenParas.Count(); ++N) {
      SCOPED_TRACE("paragraph style " + std::to_string(N));
      const TParaInfo& Original = *WrittenParas.Items(N);
      ASSERT_LT(size_t(N), F.Target.ParaStyleMap.size()) << Page;
      const mvx::TMVParas& Class = F.Target.ParaStyleMap[size_t(N)];
      ASSERT_GE(Class.ParaNo, 0) << Page;
      const TParaInfo& Read = F.Para(Class.ParaNo);
      EXPECT_EQ(Read.Alignment(), Original.Alignment());
      EXPECT_EQ(Read.SpaceBefore(), Original.SpaceBefore());
      EXPECT_EQ(Read.SpaceAfter(), Original.SpaceAfter());
      EXPECT_EQ(Read.LeftIndent(), Original.LeftIndent());
      EXPECT_EQ(Read.Border().Style(), Original.Border().Style());
      EXPECT_EQ(Read.Border().Color(), Original.Border().Color());
      EXPECT_EQ(Read.Border().VisibleBorders().Top(), Original.Border().VisibleBorders().Top());
    }
  }
}

}  // namespace
