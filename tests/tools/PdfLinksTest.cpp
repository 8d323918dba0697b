// Hyperlinks on the document-to-PDF road: every hyperlink of a document becomes a link
// annotation over its text, one for each line part it was drawn in, opening the item's target.
// The document is made here with text targets (as a reader that keeps targets makes them); the
// PDF is judged by qpdf (the annotations and actions) and pdftotext (where the words landed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/EngineRegistration.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/tables/TableItem.h"
#include "tests/pdf/PdfLinkReader.h"
#include "tests/support/PdfWords.h"
#include "tests/support/TestSupport.h"
#include "tools/PdfExport.h"

using namespace mvx::test;

namespace {

// Letter paper with one-inch margins: 792 points high.
constexpr double PageHeight = 792;

// A word pdftotext read, in points with y upwards.
struct TWord {
  int32_t Page = 0;
  std::string Text;
  double Left = 0, Bottom = 0, Right = 0, Top = 0;
};

std::vector<TWord> ReadWords(const std::string& Pdf) {
  std::vector<TWord> Words;
  for (const TPdfWord& W : ReadPdfWords(Pdf))
    Words.push_back({W.Page, W.Text, W.Left, PageHeight - W.Bottom, W.Right, PageHeight - W.Top});
  return Words;
}

bool CentreInside(const TWord& W, const TPdfLink& L) {
  const double X = (W.Left + W.Right) / 2, Y = (W.Bottom + W.Top) / 2;
  return W.Page == L.Page && X > L.Left && X < L.Right && Y > L.Bottom && Y < L.Top;
}

// A link of the document: its text (words of a vocabulary of their own) and its target.
struct TLinkText {
  std::string Text;
  std::string Target = {};
  int32_t Style = 1;
};

// Filler words, which no link holds.
std::string Filler(int32_t Count) {
  static const char* const Words[] = {"lorem", "ipsum",       "dolor",     "sit",
                                      "amet",  "consectetur", "adipiscing"};
  std::string Text;
  for (int32_t I = 0; I < Count; ++I)
    Text += std::string(I ? " " : "") + Words[I % 7];
  return Text;
}

// Capitalised words numbered through, so that every link word can be told from the others.
std::string LinkWords(const std::string& Stem, int32_t Count) {
  std::string Text;
  for (int32_t I = 0; I < Count; ++I)
    Text += (I ? " " : "") + Stem + std::to_string(I);
  return Text;
}

struct TExported {
  TempDir Dir;
  std::string Pdf;
  int32_t Pages = 0;
  std::vector<TWord> Words;
  TPdfLinks Links;
};

// The document: a paragraph with two short links, one link made of two items of different
// styles, a table with a link in one cell and the checkpoint "cell" in another, a link that
// wraps over several lines, a paragraph of links into the document, a link long enough to run
// over two page ends, a table row cut by a page end inside a link, and a heading that carries
// the checkpoint "section".
TExported* Shared = nullptr;

class PdfExportLinks : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    mvx::RegisterEngineItemClasses();
    mvx::RegisterTableItemType();
    Shared = new TExported;
    TMVStyle Sheet;
    for (int32_t I = 0; I < 3; ++I) {
      TFontInfo& F =
          I < Sheet.TextStyles().Count() ? *Sheet.TextStyles().Items(I) : *Sheet.TextStyles().Add();
      F.SetFontName("Liberation Sans");
      F.SetSize(11);
      F.SetStyle(I == 0   ? TFontStyles{}
                 : I == 1 ? TFontStyles{fsUnderline}
                          : TFontStyles{fsUnderline, fsBold});
      F.SetJump(I > 0);
    }
    TMVStandaloneData Doc(&Sheet);
    TMVOptions Options = Doc.GetOptions();
    Options.Include(mvoTagsArePChars);
    Doc.SetOptions(Options);
    Doc.DocParameters() = {"PageWidth=8.5", "PageHeight=11", "LeftMargin=1",
                           "RightMargin=1", "TopMargin=1",   "BottomMargin=1"};
    const auto Paragraph = [&](const std::vector<TLinkText>& Parts) {
      bool First = true;
      for (const TLinkText& Part : Parts) {
        Doc.AddText(Part.Text, Part.Target.empty() ? 0 : Part.Style, First ? 0 : -1,
                    Part.Target.empty() ? TMVTag(std::string()) : TMVTag(Part.Target));
        First = false;
      }
    };
    Paragraph({{"Read the "},
               {"Manual", "http://mvx.example/manual"},
               {" and the "},
               {"Notes Draft", "http://mvx.example/notes(draft)\\v2"},
               {" today."}});
    Paragraph({{"One link in two styles: "},
               {"Mixed ", "http://mvx.example/mixed"},
               {"Styled", "http://mvx.example/mixed", 2},
               {" and after it"}});
    // A table whose cells hold a link and a checkpoint.
    auto Table = std::make_unique<TMVTableItemInfo>(2, 2, &Doc);
    for (int32_t R = 0; R < 2; ++R)
      for (int32_t C = 0; C < 2; ++C) {
        TCustomMVData& Cell = *Table->TableRows->GetRow(R)->GetCell(C);
        Cell.Clear();
        if (R == 0 && C == 1) {
          Cell.AddText("Cell ", 0, 0, TMVTag(std::string()));
          Cell.AddText("CellLink", 1, -1, TMVTag(std::string("http://mvx.example/cell")));
        } else {
          Cell.AddText(R == 1 && C == 0 ? "Target cell" : "plain", 0, 0, TMVTag(std::string()));
          if (R == 1 && C == 0)
            Cell.AddCheckpointToItem(0, TMVTag(std::string()), "cell", false);
        }
      }
    Doc.AddItem("", std::move(Table));
    Paragraph({{Filler(9) + " "},
               {LinkWords("Wrap", 40), "https://mvx.example/wrapped?a=1&b=2"},
               {" " + Filler(5)}});
    Paragraph({{"Inside: "},
               {"PageTwo", "PAGE#2"},
               {" "},
               {"ToSection", "#section"},
               {" "},
               {"Missing", "#missing"},
               {" "},
               {"LowerCase", "page#one"},
               {" "},
               {"PageZero", "PAGE#0"},
               {" "},
               {"PageMany", "PAGE#99"},
               {" "},
               {"ToCell", "#cell"},
               {" end."}});
    Paragraph({{LinkWords("Long", 1100), "http://mvx.example/long"}});
    // A table row cut by a page end: its cell's link goes on over the next page.
    auto Cut = std::make_unique<TMVTableItemInfo>(1, 1, &Doc);
    TCustomMVData& CutCell = *Cut->TableRows->GetRow(0)->GetCell(0);
    CutCell.Clear();
    CutCell.AddText(LinkWords("Cut", 700), 1, 0, TMVTag(std::string("http://mvx.example/cut")));
    Doc.AddItem("", std::move(Cut));
    Paragraph({{"Section heading"}});
    Doc.AddCheckpointToItem(Doc.GetItemCount() - 1, TMVTag(std::string()), "section", false);
    Paragraph({{Filler(40)}});
    Shared->Pdf = Shared->Dir.File("links.pdf");
    Shared->Pages = mvx::ExportPdf(Doc, Shared->Pdf, clNone, "Links");
    if (!FindTool("qpdf").empty())
      Shared->Links = ReadPdfLinks(Shared->Pdf);
    if (!FindTool("pdftotext").empty())
      Shared->Words = ReadWords(Shared->Pdf);
  }
  static void TearDownTestSuite() {
    delete Shared;
    Shared = nullptr;
  }
  void SetUp() override {
    MVX_REQUIRE_TOOL("qpdf");
    MVX_REQUIRE_TOOL("pdftotext");
    ASSERT_TRUE(Shared->Links.Read) << Shared->Links.Errors;
  }

  static std::vector<TPdfLink> LinksTo(const std::string& Uri) {
    std::vector<TPdfLink> Found;
    for (const TPdfLink& L : Shared->Links.Links)
      if (L.Uri == Uri)
        Found.push_back(L);
    return Found;
  }
  // The words pdftotext read whose text begins with Stem (link words carry their own stems).
  static std::vector<TWord> WordsOf(const std::string& Stem) {
    std::vector<TWord> Found;
    for (const TWord& W : Shared->Words)
      if (W.Text.rfind(Stem, 0) == 0)
        Found.push_back(W);
    return Found;
  }
};

TEST_F(PdfExportLinks, FileIsSoundAndHasThreePagesOrMore) {
  const ToolResult Check = RunTool({"qpdf", "--check", Shared->Pdf});
  EXPECT_EQ(Check.ExitCode, 0) << Check.Output << Check.Errors;
  EXPECT_EQ(Check.Output.find("WARNING"), std::string::npos) << Check.Output;
  EXPECT_GE(Shared->Pages, 3);
}

// Each web link is drawn over exactly its own words: one rectangle for each line it is drawn
// on, on the page of that line, holding its words and no other, as tight as the line.
TEST_F(PdfExportLinks, WebLinksLieOverTheirWordsOneRectangleALine) {
  struct TCase {
    const char* Uri;
    std::vector<std::string> Stems;  // the words of the link
  };
  const TCase Cases[] = {
      {"http://mvx.example/manual", {"Manual"}},
      {"http://mvx.example/notes(draft)\\v2", {"Notes", "Draft"}},
      {"http://mvx.example/mixed", {"Mixed", "Styled"}},
      {"http://mvx.example/cell", {"CellLink"}},
      {"http://mvx.example/cut", {"Cut"}},
      {"https://mvx.example/wrapped?a=1&b=2", {"Wrap"}},
      {"http://mvx.example/long", {"Long"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Uri);
    const std::vector<TPdfLink> Links = LinksTo(Case.Uri);
    std::vector<TWord> Words;
    for (const std::string& Stem : Case.Stems)
      for (const TWord& W : WordsOf(Stem))
        Words.push_back(W);
    ASSERT_FALSE(Words.empty());
    // The lines the words stand on, page by page.
    std::map<std::pair<int32_t, long>, std::vector<TWord>> Lines;
    for (const TWord& W : Words)
      Lines[{W.Page, std::lround(W.Bottom)}].push_back(W);
    EXPECT_EQ(Links.size(), Lines.size());
    for (const auto& [Where, LineWords] : Lines) {
      double Left = 1e9, Right = -1e9, Bottom = 1e9, Top = -1e9;
      for (const TWord& W : LineWords) {
        Left = std::min(Left, W.Left);
        Right = std::max(Right, W.Right);
        Bottom = std::min(Bottom, W.Bottom);
        Top = std::max(Top, W.Top);
      }
      const auto Over = std::find_if(Links.begin(), Links.end(), [&](const TPdfLink& L) {
        return CentreInside(LineWords.front(), L);
      });
      ASSERT_NE(Over, Links.end())
          << "no link over the line at " << Where.second << " on page " << Where.first;
      // Whole points, round line boxes that the reader measures with the font's own ascent
      // and descent: within a point of the words; a blank at the line's end may be included.
      EXPECT_NEAR(Over->Left, Left, 1.0);
      EXPECT_GE(Over->Right, Right - 1);
      EXPECT_LE(Over->Right, Right + 4);
      EXPECT_GE(Over->Top, Top - 1);
      EXPECT_LE(Over->Top, Top + 4);
      EXPECT_LE(Over->Bottom, Bottom + 1);
      EXPECT_GE(Over->Bottom, Bottom - 4);
      for (const TWord& W : LineWords)
        EXPECT_TRUE(CentreInside(W, *Over)) << W.Text;
    }
    for (const TPdfLink& L : Links)
      for (const TWord& W : Shared->Words) {
        const bool Own = std::any_of(Case.Stems.begin(), Case.Stems.end(),
                                     [&](const std::string& S) { return W.Text.rfind(S, 0) == 0; });
        EXPECT_TRUE(Own || !CentreInside(W, L)) << "'" << W.Text << "' lies under the link";
      }
    if (Case.Stems.front() == "Long" || Case.Stems.front() == "Cut") {
      std::set<int32_t> Pages;
      for (const TPdfLink& L : Links)
        Pages.insert(L.Page);
      EXPECT_GE(Pages.size(), 2u) << "the link does not run over a page end";
    }
    if (Case.Stems.front() == "Wrap") {
      EXPECT_GE(Links.size(), 2u);
    }
  }
}

// Targets inside the document open a page: "PAGE#n" page n (the last for n past it, none for
// n below 1, page 1 for a rest that is no number), "#name" the place of that checkpoint.
TEST_F(PdfExportLinks, InternalTargetsOpenTheirPage) {
  const std::vector<TWord> Heading = WordsOf("Section");
  ASSERT_EQ(Heading.size(), 1u);
  const std::vector<TWord> InCell = WordsOf("Target");
  ASSERT_EQ(InCell.size(), 1u);
  struct TCase {
    const char* Word;
    int32_t GoToPage;  // 0: no link
  };
  const TCase Cases[] = {
      {"PageTwo", 2},
      {"ToSection", Heading[0].Page},
      {"Missing", 0},
      {"LowerCase", 1},
      {"PageZero", 0},
      {"PageMany", Shared->Pages},
      {"ToCell", InCell[0].Page},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Word);
    const std::vector<TWord> Found = WordsOf(Case.Word);
    ASSERT_EQ(Found.size(), 1u);
    std::vector<TPdfLink> Over;
    for (const TPdfLink& L : Shared->Links.Links)
      if (CentreInside(Found[0], L))
        Over.push_back(L);
    if (Case.GoToPage == 0) {
      EXPECT_TRUE(Over.empty());
      continue;
    }
    ASSERT_EQ(Over.size(), 1u);
    EXPECT_EQ(Over[0].GoToPage, Case.GoToPage);
    EXPECT_TRUE(Over[0].Uri.empty());
    const std::string Word = Case.Word;
    if (Word == "ToSection" || Word == "ToCell") {
      // The window's top at the top of the checkpoint's line.
      const TWord& Place = Word == "ToSection" ? Heading[0] : InCell[0];
      EXPECT_GE(Over[0].FitH, Place.Top - 0.5);
      EXPECT_LE(Over[0].FitH, Place.Top + 6);
    } else {
      EXPECT_EQ(Over[0].FitH, PageHeight);
    }
  }
}

}  // namespace
