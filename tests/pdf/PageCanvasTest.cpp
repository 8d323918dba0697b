// The page canvas: the content lines each drawing operation writes, the state that decides
// which lines are needed, the refusals, and the page's objects in the written file.
#include <gtest/gtest.h>

#include <functional>

#include "pdf/PDFDocument.h"
#include "pdf/PDFException.h"
#include "pdf/PDFPage.h"
#include "platform/graphics/Graphic.h"
#include "platform/metafile/MetafileCanvas.h"
#include "tests/pdf/PdfTestSupport.h"

using namespace mvx::test;

namespace {

using TDraw = std::function<void(TPDFPage&)>;

// The lines after the page's opening q, joined by '\n'.
std::string Drawn(const TPDFPage& Page) {
  const std::vector<std::string>& Lines = Page.Content();
  std::string Text;
  for (size_t I = 1; I < Lines.size(); ++I)
    Text += (I > 1 ? "\n" : "") + Lines[I];
  return Text;
}

TImageBits Solid(int32_t Width, int32_t Height, uint32_t Pixel) {
  TImageBits Bits;
  Bits.Width = Width;
  Bits.Height = Height;
  Bits.Pixels.assign(size_t(Width) * size_t(Height), Pixel);
  return Bits;
}

// Draws on the first page of a new document at that resolution, returns what was drawn, and
// finishes the file, which qpdf must accept.
std::string DrawnOn(const std::string& Path, int32_t Resolution, const TDraw& Draw) {
  std::string Result;
  WritePdf(
      Path, [&](TPDFDocument& D) { D.SetResolution(Resolution); },
      [&](TPDFDocument& D) {
        D.AddImage(Solid(2, 2, 0xFF336699), 0);
        Draw(*D.CurrentPage());
        Result = Drawn(*D.CurrentPage());
      });
  return Result;
}

std::string MessageOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const Exception& E) {
    return E.Message();
  }
  return "(no exception)";
}

struct TGoldenCase {
  const char* Name;
  int32_t Resolution;  // 72: canvas units are points; 96: a canvas unit is 0.75 points
  TDraw Draw;
  const char* Expected;
};

const TGoldenCase GoldenCases[] = {
    {"lines and painting", 72,
     [](TPDFPage& P) {
       P.MoveTo(10, 20);
       P.LineTo(30.5, 40.25);
       P.CurveTo(1, 2, 3, 4, 5, 6);
       P.ClosePath();
       P.FillAndStroke();
       P.Rectangle(1, 2, 3, 4);
       P.EoFillAndStroke();
       P.MoveTo(0, 0);
       P.EoFill();
     },
     "10 20 m\n30.5 40.25 l\n1 2 3 4 5 6 c\nh\nB\n1 2 3 4 re\nB*\n0 0 m\nf*"},
    {"canvas points are flipped and scaled", 96,
     [](TPDFPage& P) {
       P.CanvasMoveTo(96, 0);
       P.CanvasLineTo(0, 96);
       P.CanvasCurveTo(4, 8, 12, 16, 20, 24);
       P.Stroke();
     },
     "72 842 m\n0 770 l\n3 836 9 830 15 824 c\nS"},
    {"canvas rectangle from its top-left corner, whatever the corners' order", 96,
     [](TPDFPage& P) {
       P.CanvasRectangle(96, 192, 0, 0);
       P.CanvasRectangle(0, 0, 96, 192);
       P.CanvasRectangle(0, 192, 96, 0);
       P.Fill();
     },
     "0 842 72 -144 re\n0 842 72 -144 re\n0 842 72 -144 re\nf"},
    {"ellipse of a bounding box, not closed", 72, [](TPDFPage& P) { P.Ellipse(0, 0, 20, 10); },
     "20 5 m\n20 7.7614 15.5228 10 10 10 c\n4.4772 10 0 7.7614 0 5 c\n"
     "0 2.2386 4.4772 0 10 0 c\n15.5228 0 20 2.2386 20 5 c"},
    {"arc of equal angles is one point", 72,
     [](TPDFPage& P) {
       const TPDFPoint Start = P.ArcByAngles(0, 0, 21, 11, 90, 90);
       EXPECT_NEAR(Start.X, 10.5, 1e-9);
       EXPECT_NEAR(Start.Y, 0.5, 1e-9);
       P.Stroke();
     },
     "10.5 0.5 m\n10.5 0.5 l\nS"},
    {"full turn is four quarters, clockwise, lowered by 0.0001", 72,
     [](TPDFPage& P) {
       P.ArcByAngles(0, 0, 21, 11, 0, 360);
       P.Stroke();
     },
     "20.4999 5.4999 m\n20.4999 2.7385 16.0227 0.4999 10.4999 0.4999 c\n"
     "4.9771 0.4999 0.4999 2.7385 0.4999 5.4999 c\n"
     "0.4999 8.2613 4.9771 10.4999 10.4999 10.4999 c\n"
     "16.0227 10.4999 20.4999 8.2613 20.4999 5.4999 c\nS"},
    {"pie: three quarters clockwise from the right to the top, then both radii", 72,
     [](TPDFPage& P) {
       P.Pie(0, 0, 20, 20, 20, 10, 10, 20);
       P.Fill();
     },
     "19.4999 9.9999 m\n19.4999 4.7532 15.2466 0.4999 9.9999 0.4999 c\n"
     "4.7532 0.4999 0.4999 4.7532 0.4999 9.9999 c\n"
     "0.4999 15.2466 4.7532 19.4999 9.9999 19.4999 c\n10 10 l\n19.5 10 m\n10 10 l\nf"},
    {"canvas arc runs counter-clockwise on the screen", 72,
     [](TPDFPage& P) {
       // From the top of the circle (90 degrees on the screen) to its left (180 degrees).
       const TPDFPoint Start = P.CanvasArcByAngles(0, 0, 21, 21, 90, 180);
       EXPECT_NEAR(Start.X, 0.5, 1e-9);  // the left end, where the page's clockwise arc starts
       EXPECT_NEAR(Start.Y, 10.5, 1e-9);
       P.Stroke();
     },
     "0.4999 831.4999 m\n0.4999 837.0227 4.9771 841.4999 10.4999 841.4999 c\nS"},
    {"round rectangle: four lines and four corners, closed", 72,
     [](TPDFPage& P) {
       P.CanvasRoundRect(40, 20, 0, 0, 10, 10);
       P.Stroke();
     },
     "5 842 m\n35 842 l\n37.7614 842 40 839.7614 40 837 c\n40 827 l\n"
     "40 824.2386 37.7614 822 35 822 c\n5 822 l\n2.2386 822 0 824.2386 0 827 c\n0 837 l\n"
     "0 839.7614 2.2386 842 5 842 c\nh\nS"},
    {"graphics state: widths in canvas units, dashes only when they change", 96,
     [](TPDFPage& P) {
       P.NoDash();  // the default pattern: nothing written
       P.GStateSave();
       P.SetLineWidth(2);
       P.SetLineWidth(2);
       P.SetDash("[3 1] 0");
       P.SetDash("[3 1] 0");
       P.NoDash();
       P.SetRGBColor(1, 0.5, 0);
       P.Translate(5, 6);
       P.Rotate(90);
       P.GStateRestore();
       P.GStateRestore();  // the page's own q stays open
     },
     "q\n1.5 w\n1.5 w\n[3 1] 0 d\n[] 0 d\n1 0.5 0 rg\n1 0.5 0 RG\n1 0 0 1 5 6 cm\n"
     "0 1 -1 0 0 0 cm\nQ"},
    {"clipping to a canvas rectangle", 72,
     [](TPDFPage& P) {
       P.GStateSave();
       P.CanvasRectangle(10, 10, 20, 20);
       P.Clip();
       P.NewPath();
       P.GStateRestore();
     },
     "q\n10 832 10 -10 re\nW\nn\nQ"},
    {"font outside a text object is bracketed; text at the top-left of its line", 72,
     [](TPDFPage& P) {
       P.SetActiveFont("Arial", {}, 0, 12);
       P.BeginText();
       P.TextOut(10, 20, 0, "Hi (x)\\");
       P.TextOut(100, 100, 90, "R");  // the baseline one font size along the rotated down
       P.EndText();
     },
     "BT\n/F0 12 Tf\nET\nBT\n1 0 0 1 10 811.2 Tm\n(Hi \\(x\\)\\\\) Tj\n1 0 0 1 112 742 Tm\n"
     "0 1 -1 0 112 742 Tm\n(R) Tj\nET"},
    {"per-character advances: each character placed, spacing in canvas units", 96,
     [](TPDFPage& P) {
       P.SetActiveFont("Courier New", {fsBold}, 0, 12);  // standard: shown once, no skew
       P.BeginText();
       P.SetCharacterSpacing(-0.6);
       P.CanvasSetTextPosition(16, 32);
       P.ShowText("A");
       P.AppendLine("7.5 0 Td");
       P.ShowText("B");
       P.SetHorizontalScaling(80);
       P.SetTextRenderingMode(2);
       P.EndText();
     },
     "BT\n/F9 12 Tf\nET\nBT\n-0.45 Tc\n1 0 0 1 12 806 Tm\n(A) Tj\n7.5 0 Td\n(B) Tj\n80 Tz\n"
     "2 Tr\nET"},
    {"underline and strike-out bars leave the text object for the path", 72,
     [](TPDFPage& P) {
       P.SetActiveFont("Helvetica", {fsUnderline, fsStrikeOut}, 0, 10);
       P.BeginText();
       P.SetTextRenderingMode(1);
       P.TextOut(0, 0, 0, "Hi");
       P.EndText();
     },
     "BT\n/F0 10 Tf\nET\nBT\n1 Tr\n1 0 0 1 0 833 Tm\n(Hi) Tj\nET\n"
     "0 830 m\n9.44 830 l\n9.44 830.5 l\n0 830.5 l\n"
     "0 835.5 m\n9.44 835.5 l\n9.44 836 l\n0 836 l\nS\nBT\n1 0 0 1 0 833 Tm\nET"},
    {"text box: centred both ways, then right and bottom", 72,
     [](TPDFPage& P) {
       P.SetActiveFont("Arial", {}, 0, 10);
       P.BeginText();
       P.TextBox(Rect(100, 20, 0, 0), "Hi", 1, 1);
       P.TextBox(Rect(0, 0, 100, 20), "Hi", 2, 2);
       P.EndText();
     },
     "BT\n/F0 10 Tf\nET\nBT\n1 0 0 1 45.28 828 Tm\n(Hi) Tj\n1 0 0 1 90.56 823 Tm\n(Hi) Tj\nET"},
    {"images: placed by cm lines, rotated only above 0.001 degrees", 96,
     [](TPDFPage& P) {
       P.ShowImage(0, 10, 20, 30, 40, 0.001);
       P.ShowImage(0, 10, 20, 30, 40, 90);
       P.CanvasShowImage(0, 0, 0, 96, 48, 0);
     },
     "q\n1 0 0 1 10 20 cm\n30 0 0 40 0 0 cm\n/Im0 Do\nQ\n"
     "q\n1 0 0 1 10 20 cm\n0 1 -1 0 0 0 cm\n30 0 0 40 0 0 cm\n/Im0 Do\nQ\n"
     "q\n1 0 0 1 0 806 cm\n72 0 0 36 0 0 cm\n/Im0 Do\nQ"},
};

TEST(PdfPageCanvas, OperationsWriteTheirGoldenLines) {
  TempDir Dir;
  int N = 0;
  for (const TGoldenCase& Case : GoldenCases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(
        DrawnOn(Dir.File("golden" + std::to_string(N++) + ".pdf"), Case.Resolution, Case.Draw),
        Case.Expected);
  }
}

TEST(PdfPageCanvas, TextWidthsFollowFontSizeSpacingAndScaling) {
  TempDir Dir;
  DrawnOn(Dir.File("widths.pdf"), 96, [](TPDFPage& P) {
    P.SetActiveFont("Arial", {}, 0, 12);
    // Helvetica: "A" and "V" are 667/1000 em; code 1 has no width and gets no spacing.
    EXPECT_NEAR(P.GetTextWidth("AV"), 2 * 8.004 * 4 / 3, 1e-9);
    P.SetCharacterSpacing(2);  // 1.5 points
    EXPECT_NEAR(P.GetTextWidth("AV\x01"), (2 * (8.004 + 1.5) - 1.5) * 4 / 3, 1e-9);
    EXPECT_NEAR(P.GetTextWidth(""), -2, 1e-9);
    P.BeginText();
    P.SetHorizontalScaling(50);
    EXPECT_NEAR(P.GetTextWidth("A"), 4.002 * 4 / 3, 1e-9);
    P.EndText();
    std::array<int32_t, 256> Widths{};
    P.GetCharWidths(Widths);
    EXPECT_EQ(Widths['A'], 10672);  // Round(667 x 12 x 4/3)
    EXPECT_EQ(Widths[' '], 4448);
    EXPECT_EQ(Widths[1], 0);
  });
}

TEST(PdfPageCanvas, AddressesAtTheStartOfAWordBecomeLinksOverThatWord) {
  struct TLinkCase {
    const char* Text;
    std::vector<TPDFAutoLink> Links;
  };
  // Helvetica 10 at 72 dpi, the text's top-left at (10, 20): the rectangles run from 23 to 30.
  const TLinkCase Cases[] = {
      {"see www.mvx.org/a now", {{Rect(29, 23, 97, 30), "www.mvx.org/a"}}},
      {"awww.mvx.org", {}},  // inside a word
      {"http://a www.b", {{Rect(10, 23, 41, 30), "http://a"}, {Rect(43, 23, 73, 30), "www.b"}}},
      {"Mailto:x", {{Rect(10, 23, 44, 30), "Mailto:x"}}},  // any case
      {"x\twww.b", {{Rect(15, 23, 45, 30), "www.b"}}},     // after a control character
  };
  TempDir Dir;
  DrawnOn(Dir.File("links.pdf"), 72, [&](TPDFPage& P) {
    P.SetActiveFont("Arial", {}, 0, 10);
    for (const TLinkCase& Case : Cases) {
      SCOPED_TRACE(Case.Text);
      const std::vector<TPDFAutoLink> Links = P.FindAutoLinks(Case.Text, 10, 20);
      ASSERT_EQ(Links.size(), Case.Links.size());
      for (size_t I = 0; I < Links.size(); ++I) {
        EXPECT_EQ(Links[I].Rect, Case.Links[I].Rect) << I;
        EXPECT_EQ(Links[I].Url, Case.Links[I].Url) << I;
      }
    }
  });
}

TEST(PdfPageCanvas, FakeItalicAndSimulationAreOffForStandardFonts) {
  TempDir Dir;
  const std::string Lines = DrawnOn(Dir.File("bolditalic.pdf"), 72, [](TPDFPage& P) {
    P.BeginText();
    P.SetActiveFont("Times New Roman", {fsBold, fsItalic}, 0, 10);
    P.ShowTextAt("x", 1, 2, 0);
    P.EndText();
  });
  // Inside a text object: the Tf line only, no skewing Tm and no repeated Tj.
  EXPECT_EQ(Lines, "BT\n/F7 10 Tf\n1 0 0 1 1 2 Tm\n(x) Tj\nET");
}

// Each refusal raises its message and leaves the content as it was.
TEST(PdfPageCanvas, RefusalsChangeNothing) {
  struct TRefusal {
    const char* Name;
    TDraw Before;
    TDraw Refused;
    const char* Message;
  };
  const TDraw InText = [](TPDFPage& P) { P.BeginText(); };
  const TDraw Drawing = [](TPDFPage& P) { P.CanvasMoveTo(1, 1); };
  const TDraw Nothing = [](TPDFPage&) {};
  const TRefusal Refusals[] = {
      {"BeginText twice", InText, [](TPDFPage& P) { P.BeginText(); },
       "Cannot begin text object twice"},
      {"path in text", InText, [](TPDFPage& P) { P.MoveTo(0, 0); }, "Text object inited"},
      {"shape in text", InText, [](TPDFPage& P) { P.CanvasEllipse(0, 0, 5, 5); },
       "Text object inited"},
      {"cm in text", InText, [](TPDFPage& P) { P.Rotate(5); }, "Text object inited"},
      {"image in text", InText, [](TPDFPage& P) { P.ShowImage(0, 0, 0, 1, 1, 0); },
       "Text object inited"},
      {"Tm outside text", Nothing, [](TPDFPage& P) { P.SetTextMatrix(1, 0, 0, 1, 0, 0); },
       "Text object not inited"},
      {"Tz outside text", Nothing, [](TPDFPage& P) { P.SetHorizontalScaling(90); },
       "Text object not inited"},
      {"TextOut outside text", Nothing, [](TPDFPage& P) { P.TextOut(0, 0, 0, "a"); },
       "Text object not inited"},
      {"text without a font", InText, [](TPDFPage& P) { P.ShowText("a"); },
       "Active font not setting"},
      {"width without a font", Nothing, [](TPDFPage& P) { P.GetTextWidth("a"); },
       "Active font not setting"},
      {"rotated text without a font", InText, [](TPDFPage& P) { P.TextOut(0, 0, 30, "a"); },
       "Active font not setting"},
      {"size after drawing", Drawing, [](TPDFPage& P) { P.SetHeight(100); }, "Page in progress"},
      {"paper after drawing", Drawing, [](TPDFPage& P) { P.SetPageSize(1); }, "Page in progress"},
      {"orientation after drawing", Drawing, [](TPDFPage& P) { P.SetOrientation(1); },
       "Page in progress"},
      {"image index", Nothing, [](TPDFPage& P) { P.ShowImage(1, 0, 0, 1, 1, 0); }, "Out of range"},
      {"negative image index", Nothing, [](TPDFPage& P) { P.CanvasShowImage(-1, 0, 0, 1, 1, 0); },
       "Out of range"},
      {"second canvas", Nothing, [](TPDFPage& P) { P.CreateCanvas(); },
       "Canvas for this page already created"},
  };
  TempDir Dir;
  int N = 0;
  for (const TRefusal& Case : Refusals) {
    SCOPED_TRACE(Case.Name);
    DrawnOn(Dir.File("refused" + std::to_string(N++) + ".pdf"), 72, [&](TPDFPage& P) {
      Case.Before(P);
      const std::vector<std::string> Before = P.Content();
      EXPECT_EQ(MessageOf([&] { Case.Refused(P); }), Case.Message);
      EXPECT_EQ(P.Content(), Before);
      if (P.InTextObject())
        P.EndText();
    });
  }
}

TEST(PdfPageCanvas, LinksAreRefusedOnForms) {
  TempDir Dir;
  WritePdf(Dir.File("form.pdf"), {}, [](TPDFDocument& D) {
    TPDFPage Form(D, true);
    EXPECT_EQ(MessageOf([&] { Form.SetUrl(Rect(0, 0, 1, 1), "http://a"); }),
              "Cannot create URL to watermark");
    EXPECT_EQ(MessageOf([&] { Form.SetLinkToPage(Rect(0, 0, 1, 1), 0, 0); }),
              "Cannot create \"Link To Page\" to watermark");
  });
}

TEST(PdfPageCanvas, PageSizeCodesOrientationAndCanvasUnits) {
  TempDir Dir;
  WritePdf(
      Dir.File("sizes.pdf"), [](TPDFDocument& D) { D.SetResolution(96); },
      [](TPDFDocument& D) {
        TPDFPage& P = *D.CurrentPage();
        EXPECT_EQ(P.Width(), 595);
        EXPECT_EQ(P.Height(), 842);
        EXPECT_EQ(P.GetWidth(), 793);  // Round(595 x 4/3)
        P.SetPageSize(1);
        EXPECT_EQ(P.Width(), 612);
        EXPECT_EQ(P.Height(), 792);
        P.SetOrientation(1);
        EXPECT_EQ(P.Width(), 792);
        EXPECT_EQ(P.Height(), 612);
        P.SetPageSize(20);  // unknown: the size stays, the orientation is applied again
        EXPECT_EQ(P.Width(), 792);
        P.SetPageSize(9);  // A5, turned to landscape
        EXPECT_EQ(P.Width(), 595);
        EXPECT_EQ(P.Height(), 419);
        P.SetHeight(P.GetHeight());  // the current height: nothing changes
        EXPECT_EQ(P.Height(), 419);
        P.SetWidth(800);  // Round(800 x 0.75)
        EXPECT_EQ(P.Width(), 600);
        D.AddPage();
        EXPECT_EQ(D.CurrentPage()->Width(), 595);  // each page starts as A4 portrait
      });
}

// A reader finds the text where TextOut put it: the left edge at x, the baseline 0.9 of the
// font size below the given top.
TEST(PdfPageCanvas, ReaderFindsTextWhereItWasPlaced) {
  MVX_REQUIRE_TOOL("pdftotext");
  TempDir Dir;
  const std::string Path = Dir.File("text.pdf");
  WritePdf(
      Path, [](TPDFDocument& D) { D.SetResolution(96); },
      [](TPDFDocument& D) {
        TPDFPage& P = *D.CurrentPage();
        P.SetActiveFont("Times New Roman", {}, 0, 12);
        P.BeginText();
        P.TextOut(96, 192, 0, "Placed");  // one inch in, two inches down
        P.EndText();
      });
  const ToolResult Box = RunTool({"pdftotext", "-bbox", Path, "-"});
  ASSERT_EQ(Box.ExitCode, 0) << Box.Errors;
  const size_t Word = Box.Output.find("<word xMin=\"");
  ASSERT_NE(Word, std::string::npos) << Box.Output;
  EXPECT_NE(Box.Output.find(">Placed</word>"), std::string::npos) << Box.Output;
  const double XMin = std::stod(Box.Output.substr(Word + 12));
  EXPECT_NEAR(XMin, 72, 0.5);
  const size_t YMaxAt = Box.Output.find("yMax=\"", Word);
  ASSERT_NE(YMaxAt, std::string::npos);
  // The baseline lies 144 + 10.8 points below the top; the box ends Times-Roman's descent
  // (217/1000 em) under it.
  EXPECT_NEAR(std::stod(Box.Output.substr(YMaxAt + 6)), 154.8 + 0.217 * 12, 0.05);
}

// An annotation of the page's own kind that writes a plain square annotation.
class TSquareAnnotation : public TPDFCustomAnnotation {
public:
  using TPDFCustomAnnotation::TPDFCustomAnnotation;
  void Save() override {
    TPDFDocument& Document = Page().Document();
    int32_t Number = ObjectNumber();
    Document.StartObject(Number);
    Document.WriteText("/Type /Annot");
    Document.WriteText("/Subtype /Square");
    Document.WriteText("/Rect [0 0 10 10]");
    Document.CloseDictionary();
    Document.CloseObject();
  }
};

TEST(PdfPageCanvas, SavedPageClosesTextAndEveryQAndListsItsResources) {
  TempDir Dir;
  const std::string Bytes = WritePdf(Dir.File("saved.pdf"), {}, [](TPDFDocument& D) {
    TPDFPage& P = *D.CurrentPage();
    P.GStateSave();
    P.GStateSave();
    P.SetActiveFont("Arial", {}, 0, 10);
    P.SetActiveFont("Arial", {fsUnderline}, 0, 10);  // the same font, listed once
    P.SetActiveFont("Courier", {}, 0, 10);
    P.BeginText();
    P.ShowText("a");  // the text object is left open
    P.AddAnnotation(std::make_unique<TSquareAnnotation>(&P));
    D.AddPage();  // a page on which nothing was drawn
  });
  EXPECT_NE(Bytes.find("stream\r\nq\r\nq\r\nq\r\nBT\r\n"), std::string::npos);
  EXPECT_NE(Bytes.find("(a) Tj\r\nET\r\nQ\r\nQ\r\nQ\r\n\r\nendstream"), std::string::npos);
  EXPECT_NE(Bytes.find("/Length 6\r\n>>\r\nstream\r\nq\r\nQ\r\n\r\nendstream"), std::string::npos);
  EXPECT_NE(Bytes.find("<< /ProcSet [/PDF /Text ]\r\n/Font <<\r\n/F0 "), std::string::npos);
  EXPECT_NE(Bytes.find(" 0 R\r\n/F8 "), std::string::npos);
  EXPECT_NE(Bytes.find("/BaseFont /Courier\r\n"), std::string::npos);
  const size_t Annots = Bytes.find("/Annots [\r\n");
  ASSERT_NE(Annots, std::string::npos);
  const int Number = std::stoi(Bytes.substr(Annots + 11));
  EXPECT_NE(Bytes.find(std::to_string(Number) + " 0 obj\r\n<</Type /Annot"), std::string::npos);
  EXPECT_EQ(Bytes.find("/Annots", Annots + 1), std::string::npos);  // the empty page has none
}

TEST(PdfPageCanvas, FormWithSingleLineContentIsOneLine) {
  TempDir Dir;
  const std::string Bytes = WritePdf(Dir.File("formline.pdf"), {}, [](TPDFDocument& D) {
    TPDFPage Form(D, true);
    Form.SetSingleLineContent(true);
    Form.MoveTo(1, 2);
    Form.Save();
  });
  EXPECT_NE(Bytes.find("/Matrix [1 0 0 1 0 0 ]\r\n/BBox [0 0 595 842]\r\n/Length 13\r\n>>\r\n"
                       "stream\r\n q 1 2 m Q \r\n\r\nendstream"),
            std::string::npos);
}

TEST(PdfPageCanvas, EveryPageHasACanvasAndClosingPutsTheDrawingFirst) {
  TempDir Dir;
  WritePdf(Dir.File("canvas.pdf"), {}, [](TPDFDocument& D) {
    TPDFPage& First = *D.CurrentPage();
    ASSERT_NE(D.GetCanvas(), nullptr);
    EXPECT_EQ(D.GetCanvas(), First.Canvas());
    First.CloseCanvas();  // nothing drawn: the content stays as it was
    EXPECT_EQ(First.Content(), std::vector<std::string>{"q"});
    EXPECT_EQ(First.Canvas(), nullptr);
    First.CloseCanvas();  // without a canvas nothing happens

    D.AddPage();
    TPDFPage& Second = *D.CurrentPage();
    ASSERT_NE(D.GetCanvas(), nullptr);
    D.GetCanvas()->Rectangle(10, 10, 50, 40);
    Second.SetDash("[2] 0");
    Second.MoveTo(1, 2);
    Second.CloseCanvas();
    // The converted drawing, one empty line, then the lines written directly.
    const std::vector<std::string>& Lines = Second.Content();
    ASSERT_GE(Lines.size(), 4u);
    const std::vector<std::string> Tail(Lines.end() - 4, Lines.end());
    EXPECT_EQ(Tail, (std::vector<std::string>{"", "q", "[2] 0 d", "1 2 m"}));
    // Which pattern is in force after the joined lines is not known: it is written again.
    Second.SetDash("[2] 0");
    EXPECT_EQ(Second.Content().back(), "[2] 0 d");
  });
}

}  // namespace
