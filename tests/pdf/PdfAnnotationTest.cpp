// Link annotations and their actions: the objects a page's links write, what a reader makes of
// them (qpdf's view of the file), and the refusals.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/PDFAnnotation.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFException.h"
#include "pdf/PDFPage.h"
#include "tests/pdf/PdfLinkReader.h"
#include "tests/pdf/PdfTestSupport.h"

using namespace mvx::test;

namespace {

std::string MessageOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const Exception& E) {
    return E.Message();
  }
  return "(no exception)";
}

// At 96 canvas units an inch a unit is 0.75 points; A4 pages are 842 points high.
void At96(TPDFDocument& D) {
  D.SetResolution(96);
}

TPdfLinks ReadLinks(const std::string& Path, const std::string& Password = {}) {
  TPdfLinks Links = ReadPdfLinks(Path, Password);
  EXPECT_TRUE(Links.Read) << Links.Errors;
  return Links;
}

}  // namespace

TEST(PdfLinks, LinkObjectsCarryTheirRectangleAndAction) {
  MVX_REQUIRE_TOOL("qpdf");
  TempDir Dir;
  const std::string Path = Dir.File("links.pdf");
  const std::string Bytes = WritePdf(Path, At96, [](TPDFDocument& D) {
    TPDFPage& First = *D.CurrentPage();
    // Corners in any order; 1.5 and 4.5 points round to the even neighbours.
    First.SetUrl(Rect(6, 30, 2, 10), "http://mvx.example/a");
    First.SetLinkToPage(Rect(96, 96, 192, 120), 1, 96);
    First.SetLinkToPage(Rect(0, 0, 8, 8), 7, 0);  // past the last page: the last one
    D.AddPage();
    D.CurrentPage()->SetLinkToPage(Rect(0, 0, 8, 8), 0, 0);
    EXPECT_EQ(First.AnnotationCount(), 3);
    EXPECT_EQ(D.Actions().Count(), 4);
  });
  EXPECT_NE(
      Bytes.find("<</Type /Annot\r\n/Subtype /Link\r\n/Border [0 0 0]\r\n/F 0\r\n/C [1 1 0 ]\r\n"
                 "/Rect [2 820 4 834]\r\n/A "),
      std::string::npos);
  const TPdfLinks Read = ReadLinks(Path);
  struct TExpected {
    int32_t Page;
    double Left, Bottom, Right, Top;
    const char* Uri;
    int32_t GoToPage;
    double FitH;
  };
  const TExpected Expected[] = {
      {1, 2, 820, 4, 834, "http://mvx.example/a", 0, 0},
      {1, 72, 752, 144, 770, "", 2, 770},  // 96 units (72 points) below the top of page 2
      {1, 0, 836, 6, 842, "", 2, 842},
      {2, 0, 836, 6, 842, "", 1, 842},
  };
  ASSERT_EQ(Read.Links.size(), std::size(Expected));
  for (size_t I = 0; I < std::size(Expected); ++I) {
    SCOPED_TRACE(I);
    const TPdfLink& L = Read.Links[I];
    const TExpected& E = Expected[I];
    EXPECT_EQ(L.Page, E.Page);
    EXPECT_EQ(L.Left, E.Left);
    EXPECT_EQ(L.Bottom, E.Bottom);
    EXPECT_EQ(L.Right, E.Right);
    EXPECT_EQ(L.Top, E.Top);
    EXPECT_EQ(L.Uri, E.Uri);
    EXPECT_EQ(L.GoToPage, E.GoToPage);
    EXPECT_EQ(L.FitH, E.FitH);
  }
}

// Whatever an address holds, a reader gets it back as it was given; the file's own syntax is
// kept by escaping.
TEST(PdfLinks, AddressesComeBackAsTheyWereGiven) {
  MVX_REQUIRE_TOOL("qpdf");
  const char* const Addresses[] = {
      "http://mvx.example/a(b)c",
      "http://mvx.example/)(",
      "http://mvx.example/a\\b\\",
      "http://mvx.example/x\r\ny",
      "mailto:someone@mvx.example?subject=Hello%20there",
      "file:///home/user/a b.txt#x",
      "http://mvx.example/)",
  };
  TempDir Dir;
  const std::string Path = Dir.File("escaped.pdf");
  const std::string Bytes = WritePdf(Path, At96, [&](TPDFDocument& D) {
    for (const char* Address : Addresses)
      D.CurrentPage()->SetUrl(Rect(0, 0, 10, 10), Address);
  });
  EXPECT_NE(Bytes.find("/S /URI /URI (http://mvx.example/a\\(b\\)c)"), std::string::npos);
  const TPdfLinks Read = ReadLinks(Path);
  ASSERT_EQ(Read.Links.size(), std::size(Addresses));
  for (size_t I = 0; I < std::size(Addresses); ++I)
    EXPECT_EQ(Read.Links[I].Uri, Addresses[I]);
}

// Each address is encrypted for its own object: a reader with the password gets it back, and
// it cannot be read in the file.
TEST(PdfLinks, ProtectedFilesEncryptTheAddresses) {
  MVX_REQUIRE_TOOL("qpdf");
  for (TPDFKeyLength Length : {kl40, kl128}) {
    SCOPED_TRACE(Length == kl40 ? "40 bits" : "128 bits");
    TempDir Dir;
    const std::string Path = Dir.File("protected.pdf");
    const std::string Bytes = WritePdf(
        Path,
        [&](TPDFDocument& D) {
          D.SetResolution(96);
          D.SetProtectionEnabled(true);
          D.SetProtectionKeyLength(Length);
          D.SetUserPassword("user");
        },
        [](TPDFDocument& D) {
          D.CurrentPage()->SetUrl(Rect(0, 0, 10, 10), "http://mvx.example/first");
          D.AddPage();
          D.CurrentPage()->SetUrl(Rect(0, 0, 10, 10), "http://mvx.example/second");
        });
    EXPECT_EQ(Bytes.find("mvx.example"), std::string::npos);
    const TPdfLinks Read = ReadLinks(Path, "user");
    ASSERT_EQ(Read.Links.size(), 2u);
    EXPECT_EQ(Read.Links[0].Uri, "http://mvx.example/first");
    EXPECT_EQ(Read.Links[1].Uri, "http://mvx.example/second");
  }
}

// In one-pass mode a page is written as soon as the next one begins: a link may still open a
// page that did not exist when it was made.
TEST(PdfLinks, OnePassLinksOpenPagesMadeLater) {
  MVX_REQUIRE_TOOL("qpdf");
  TempDir Dir;
  const std::string Path = Dir.File("onepass.pdf");
  WritePdf(
      Path,
      [](TPDFDocument& D) {
        D.SetResolution(96);
        D.SetOnePass(true);
      },
      [](TPDFDocument& D) {
        D.CurrentPage()->SetLinkToPage(Rect(0, 0, 10, 10), 2, 0);
        D.AddPage();
        D.CurrentPage()->SetUrl(Rect(0, 0, 10, 10), "http://mvx.example/");
        D.AddPage();
      });
  const TPdfLinks Read = ReadLinks(Path);
  ASSERT_EQ(Read.Links.size(), 2u);
  EXPECT_EQ(Read.Links[0].GoToPage, 3);
  EXPECT_EQ(Read.Links[1].Page, 2);
  EXPECT_EQ(Read.Links[1].Uri, "http://mvx.example/");
}

// Unrotated text that begins an address becomes a link over that word when the document asks.
TEST(PdfLinks, AddressesInTextBecomeLinks) {
  MVX_REQUIRE_TOOL("qpdf");
  TempDir Dir;
  const std::string Path = Dir.File("auto.pdf");
  TRect Expected;
  WritePdf(
      Path,
      [](TPDFDocument& D) {
        D.SetResolution(72);
        D.SetAutoCreateURL(true);
      },
      [&](TPDFDocument& D) {
        TPDFPage& P = *D.CurrentPage();
        P.SetActiveFont("Arial", {}, 0, 10);
        P.BeginText();
        Expected = P.FindAutoLinks("see www.mvx.org/a now", 10, 20).at(0).Rect;
        P.TextOut(10, 20, 0, "see www.mvx.org/a now");
        P.TextOut(10, 40, 30, "www.rotated.org");
        P.EndText();
      });
  const TPdfLinks Read = ReadLinks(Path);
  ASSERT_EQ(Read.Links.size(), 1u);
  EXPECT_EQ(Read.Links[0].Uri, "www.mvx.org/a");
  EXPECT_EQ(Read.Links[0].Left, Expected.Left);
  EXPECT_EQ(Read.Links[0].Right, Expected.Right);
  EXPECT_EQ(Read.Links[0].Top, 842 - Expected.Top);
  EXPECT_EQ(Read.Links[0].Bottom, 842 - Expected.Bottom);
}

// A refused link leaves the page's annotations and the document's actions as they were.
TEST(PdfLinks, RefusedLinksAddNothing) {
  struct TRefusal {
    const char* Name;
    std::function<void(TPDFPage&)> Make;
    const char* Message;
  };
  const TRefusal Refusals[] = {
      {"empty address", [](TPDFPage& P) { P.SetUrl(Rect(0, 0, 1, 1), ""); }, "URL cannot be empty"},
      {"negative page", [](TPDFPage& P) { P.SetLinkToPage(Rect(0, 0, 1, 1), -1, 0); },
       "PageIndex cannot be negative"},
      {"negative offset", [](TPDFPage& P) { P.SetLinkToPage(Rect(0, 0, 1, 1), 0, -1); },
       "Top Offset cannot be negative"},
      // A form page of another document: this one hands out no number for it.
      {"form",
       [](TPDFPage&) {
         TPDFDocument Other;
         TPDFPage(Other, true).SetUrl(Rect(0, 0, 1, 1), "http://a");
       },
       "Cannot create URL to watermark"},
      {"link on a form",
       [](TPDFPage&) {
         TPDFDocument Other;
         TPDFPage(Other, true).SetLinkToPage(Rect(0, 0, 1, 1), 0, 0);
       },
       "Cannot create \"Link To Page\" to watermark"},
      {"no owner", [](TPDFPage&) { TPDFActionAnnotation Orphan(nullptr); },
       "Annotation must have TPDFPage as owner"},
  };
  TempDir Dir;
  const std::string Bytes = WritePdf(Dir.File("refused.pdf"), At96, [&](TPDFDocument& D) {
    TPDFPage& P = *D.CurrentPage();
    P.SetUrl(Rect(0, 0, 1, 1), "http://kept");
    for (const TRefusal& Case : Refusals) {
      SCOPED_TRACE(Case.Name);
      EXPECT_EQ(MessageOf([&] { Case.Make(P); }), Case.Message);
      EXPECT_EQ(P.AnnotationCount(), 1);
      EXPECT_EQ(D.Actions().Count(), 1);
    }
  });
  // Nor does a refused link leave a number behind that no object was written for.
  EXPECT_EQ(UnwrittenObjects(Bytes), 0);
  // Without an open document there is nothing to register an action with.
  TPDFDocument Closed;
  TPDFPage Loose(Closed, false);
  EXPECT_EQ(MessageOf([&] { Loose.SetUrl(Rect(0, 0, 1, 1), "http://a"); }),
            "Generation PDF file not activated");
  EXPECT_EQ(Loose.AnnotationCount(), 0);
}

// An action may be followed by others: every action of a chain is numbered and written, and
// each names the next, whether the pages are written as they end or all at the end.
TEST(PdfLinks, ChainedActionsAreAllWritten) {
  MVX_REQUIRE_TOOL("qpdf");
  for (bool OnePass : {false, true}) {
    SCOPED_TRACE(OnePass ? "one pass" : "two passes");
    TempDir Dir;
    const std::string Path = Dir.File("chain.pdf");
    const std::string Bytes = WritePdf(
        Path,
        [&](TPDFDocument& D) {
          At96(D);
          D.SetOnePass(OnePass);
        },
        [](TPDFDocument& D) {
          TPDFActionAnnotation& Link = D.CurrentPage()->SetUrl(Rect(0, 0, 10, 10), "http://first");
          auto GoTo = std::make_unique<TPDFGoToPageAction>();
          GoTo->SetPageIndex(1);
          auto Last = std::make_unique<TPDFURLAction>();
          Last->SetURL("http://last");
          GoTo->SetNext(std::move(Last));
          Link.Action()->SetNext(std::move(GoTo));
          D.AddPage();
        });
    EXPECT_EQ(UnwrittenObjects(Bytes), 0);
    const ToolResult Json = RunTool({"qpdf", "--json=2", "--json-key=qpdf", Path});
    ASSERT_EQ(Json.ExitCode, 0) << Json.Errors;
    const QJsonObject Objects = QJsonDocument::fromJson(QByteArray::fromStdString(Json.Output))
                                    .object()
                                    .value("qpdf")
                                    .toArray()
                                    .at(1)
                                    .toObject();
    const auto Resolve = [&](const QJsonValue& Reference) {
      return Objects.value("obj:" + Reference.toString()).toObject().value("value").toObject();
    };
    QJsonObject Action;
    for (const QString& Key : Objects.keys()) {
      const QJsonObject Value = Objects.value(Key).toObject().value("value").toObject();
      if (Value.value("/Subtype").toString() == "/Link")
        Action = Resolve(Value.value("/A"));
    }
    EXPECT_EQ(detail::PdfStringOf(Action.value("/URI")), "http://first");
    const QJsonObject Second = Resolve(Action.value("/Next"));
    EXPECT_EQ(Second.value("/S").toString(), "/GoTo");
    const QJsonObject Third = Resolve(Second.value("/Next"));
    EXPECT_EQ(Third.value("/S").toString(), "/URI");
    EXPECT_EQ(detail::PdfStringOf(Third.value("/URI")), "http://last");
    EXPECT_FALSE(Third.contains("/Next"));
  }
}
