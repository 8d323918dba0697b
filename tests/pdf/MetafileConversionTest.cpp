// Converting metafiles into page content: the lines recorded and hand-built records become,
// what a reader finds of their text, where the picture lands compared with the metafile
// player's pixels, and damaged records that end the picture without ending the page.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <string>
#include <vector>

#include "pdf/EMWParser.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFException.h"
#include "pdf/PDFPage.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/metafile/EmfRecords.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileCanvas.h"
#include "tests/pdf/PdfTestSupport.h"

using namespace mvx::test;
using namespace mvx::emf;

namespace {

// ---- building metafiles -----------------------------------------------------------------------

// A whole metafile from its records: the header counts them and EMR_EOF ends them.
std::string Emf(const std::vector<std::string>& Records, TRect Bounds = {0, 0, 199, 149}, uint16_t Handles = 8) {
  TEmfHeader Header;
  Header.Bounds = Bounds;
  Header.Frame = TRect{0, 0, 5291, 3969};
  Header.Handles = Handles;
  std::string Body;
  for (const std::string& R : Records)
    Body += R;
  const std::string Eof = BuildEof();
  Header.Records = uint32_t(Records.size() + 2);
  Header.Bytes = uint32_t(BuildHeader(Header).size() + Body.size() + Eof.size());
  return BuildHeader(Header) + Body + Eof;
}

std::string Rec(uint32_t Type, std::initializer_list<int32_t> Fields) {
  TEmfRecordBuilder B(Type);
  for (int32_t F : Fields)
    B.Int32(F);
  return B.Finish();
}
std::string Pen(uint32_t Slot, int32_t Style, int32_t Width, uint32_t Color) {
  return Rec(EMR_CREATEPEN, {int32_t(Slot), Style, Width, 0, int32_t(Color)});
}
std::string Brush(uint32_t Slot, int32_t Style, uint32_t Color) {
  return Rec(EMR_CREATEBRUSHINDIRECT, {int32_t(Slot), Style, int32_t(Color), 0});
}
std::string Select(uint32_t Slot) { return Rec(EMR_SELECTOBJECT, {int32_t(Slot)}); }
std::string Stock(uint32_t Number) { return Select(ENHMETA_STOCK_OBJECT | Number); }
std::string Box(uint32_t Type, TRect R) { return Rec(Type, {R.Left, R.Top, R.Right, R.Bottom}); }
std::string Poly16(uint32_t Type, std::initializer_list<TPoint> Points) {
  TEmfRecordBuilder B(Type);
  B.RectL(TRect{0, 0, 0, 0}).UInt32(uint32_t(Points.size()));
  for (const TPoint& P : Points)
    B.Int16(int16_t(P.X)).Int16(int16_t(P.Y));
  return B.Finish();
}
std::string Transform(uint32_t Type, TXForm X, int32_t Mode = 0) {
  TEmfRecordBuilder B(Type);
  B.Float(X.eM11).Float(X.eM12).Float(X.eM21).Float(X.eM22).Float(X.eDx).Float(X.eDy);
  if (Type == EMR_MODIFYWORLDTRANSFORM)
    B.Int32(Mode);
  return B.Finish();
}
// EMR_EXTCREATEFONTINDIRECTW with a LOGFONTW and the rest of the extended record left empty.
std::string Font(uint32_t Slot, int32_t Height, int32_t Escapement, const std::u16string& Face, uint8_t Charset = 0) {
  TEmfRecordBuilder B(EMR_EXTCREATEFONTINDIRECTW);
  B.UInt32(Slot).Int32(Height).Int32(0).Int32(Escapement).Int32(Escapement).Int32(400);
  B.UInt8(0).UInt8(0).UInt8(0).UInt8(Charset).UInt8(0).UInt8(0).UInt8(0).UInt8(0);
  for (int I = 0; I < 32; ++I)
    B.UInt16(I < int(Face.size()) ? uint16_t(Face[size_t(I)]) : 0);
  return B.Finish();
}
// EMR_EXTTEXTOUTW at (X, Y) with the advances given (none when empty).
std::string TextW(int32_t X, int32_t Y, const std::u16string& Text, std::vector<int32_t> Dx, uint32_t Options = 0,
                  TRect Rect = {}) {
  TEmfRecordBuilder B(EMR_EXTTEXTOUTW);
  B.RectL(TRect{0, 0, -1, -1}).UInt32(1).Float(1).Float(1);  // bounds, GM_COMPATIBLE, scales
  B.PointL(TPoint{X, Y}).UInt32(uint32_t(Text.size()));
  const uint32_t OffString = 76;
  const uint32_t OffDx = Dx.empty() ? 0 : OffString + uint32_t((Text.size() * 2 + 3) / 4 * 4);
  B.UInt32(OffString).UInt32(Options).RectL(Rect).UInt32(OffDx);
  for (char16_t C : Text)
    B.UInt16(uint16_t(C));
  B.Pad4();
  for (int32_t D : Dx)
    B.Int32(D);
  return B.Finish();
}

TImageBits Solid(int32_t Width, int32_t Height, uint32_t Pixel) {
  TImageBits Bits;
  Bits.Width = Width;
  Bits.Height = Height;
  Bits.Pixels.assign(size_t(Width) * size_t(Height), Pixel);
  return Bits;
}

// What the recorder writes for the drawing.
std::string Recorded(const std::function<void(TCanvas&)>& Draw) {
  TMetafile Metafile;
  {
    TMetafileCanvas Canvas(Metafile);
    Draw(Canvas);
  }
  return Metafile.EnhancedData();
}

// ---- converting -------------------------------------------------------------------------------

// Converts the metafile onto the document's current page and returns the lines it added.
std::string Convert(TPDFDocument& D, const std::string& Bytes) {
  TPDFPage& Page = *D.CurrentPage();
  const size_t Before = Page.Content().size();
  TMetafile Metafile;
  Metafile.SetEnhancedData(Bytes);
  TEMWParser Parser(Page);
  Parser.LoadMetafile(Metafile);
  Parser.Execute();
  std::string Text;
  for (size_t I = Before; I < Page.Content().size(); ++I)
    Text += (I > Before ? "\n" : "") + Page.Content()[I];
  return Text;
}

struct TConversionCase {
  const char* Name;
  std::string Metafile;
  const char* Expected;
};

// Every case converts on a page of its own at 96 canvas units per inch (k = 1).
void ExpectConversions(const std::string& File, const std::vector<TConversionCase>& Cases) {
  TempDir Dir;
  WritePdf(
      Dir.File(File), [](TPDFDocument& D) { D.SetResolution(96); },
      [&](TPDFDocument& D) {
        D.CurrentPage()->DeleteCanvas();
        for (const TConversionCase& Case : Cases) {
          SCOPED_TRACE(Case.Name);
          EXPECT_EQ(Convert(D, Case.Metafile), Case.Expected);
          D.AddPage();
          D.CurrentPage()->DeleteCanvas();
        }
      });
}

TEST(MetafileConversion, ShapesPensBrushesAndPaths) {
  const std::string RedPen = Pen(1, PS_SOLID, 2, 0x0000FF);
  const std::string BlueBrush = Brush(2, BS_SOLID, 0xFF0000);
  ExpectConversions("shapes.pdf", {
    {"rectangle: black pen, white brush, box rule B", Emf({Box(EMR_RECTANGLE, {10, 20, 50, 40})}),
     "1 1 1 rg\n0 0 0 RG\n[] 0 d\n0.75 w\n7.5 827 29.25 -14.25 re\nB"},
    {"null brush strokes, null pen and brush write n",
     Emf({Stock(NULL_BRUSH), Box(EMR_RECTANGLE, {10, 20, 50, 40}), Stock(NULL_PEN), Box(EMR_RECTANGLE, {0, 0, 4, 4})}),
     "0 0 0 RG\n[] 0 d\n0.75 w\n7.5 827 29.25 -14.25 re\nS\n0 842 2.25 -2.25 re\nn"},
    {"a pen equal to the one in force writes nothing again",
     Emf({RedPen, Select(1), Box(EMR_ELLIPSE, {0, 0, 20, 10}), Pen(3, PS_SOLID, 2, 0x0000FF), Select(3),
          Stock(NULL_BRUSH), Box(EMR_ELLIPSE, {0, 0, 20, 10})}),
     "1 1 1 rg\n1 0 0 RG\n[] 0 d\n1.5 w\n15 838.25 m\n15 836.1789 11.6421 834.5 7.5 834.5 c\n"
     "3.3579 834.5 0 836.1789 0 838.25 c\n0 840.3211 3.3579 842 7.5 842 c\n"
     "11.6421 842 15 840.3211 15 838.25 c\nB\n15 838.25 m\n15 836.1789 11.6421 834.5 7.5 834.5 c\n"
     "3.3579 834.5 0 836.1789 0 838.25 c\n0 840.3211 3.3579 842 7.5 842 c\n11.6421 842 15 840.3211 15 838.25 c\nS"},
    {"polygon: nothing for no points, B* with ALTERNATE, B with WINDING, dashes by pen style",
     Emf({Poly16(EMR_POLYGON16, {}), BlueBrush, Select(2), Pen(1, PS_DASH, 1, 0), Select(1),
          Poly16(EMR_POLYGON16, {{0, 0}, {40, 0}, {20, 20}}), Rec(EMR_SETPOLYFILLMODE, {WINDING}),
          Pen(3, PS_DOT, 1, 0), Select(3), Poly16(EMR_POLYGON16, {{0, 0}, {40, 0}, {20, 20}})}),
     "0 0 1 rg\n0 0 0 RG\n[8 8] 0 d\n0.75 w\n0 842 m\n30 842 l\n15 827 l\nh\nB*\n[2 2] 0 d\n0 842 m\n30 842 l\n"
     "15 827 l\nh\nB"},
    {"polyline and line to from the current position; stock brush colours as GDI has them",
     Emf({Rec(EMR_MOVETOEX, {4, 4}), Rec(EMR_LINETO, {8, 4}), Poly16(EMR_POLYLINETO16, {{8, 8}, {4, 8}}),
          Stock(LTGRAY_BRUSH), Stock(NULL_PEN), Box(EMR_RECTANGLE, {0, 0, 4, 4})}),
     "0 0 0 RG\n[] 0 d\n0.75 w\n3 839 m\n6 839 l\nS\n6 839 m\n6 836 l\n3 836 l\nS\n"
     "0.7529 0.7529 0.7529 rg\n0 842 2.25 -2.25 re\nf"},
    {"a path keeps figures through state and polyline records and is painted once",
     Emf({Rec(EMR_BEGINPATH, {}), Poly16(EMR_POLYLINE16, {{0, 0}, {40, 0}}), BlueBrush, Select(2),
          Rec(EMR_LINETO, {40, 40}), Poly16(EMR_POLYGON16, {{60, 60}, {80, 60}, {80, 80}}),
          Rec(EMR_CLOSEFIGURE, {}), Rec(EMR_ENDPATH, {}), Box(EMR_RECTANGLE, {0, 0, 4, 4}),
          Rec(EMR_STROKEANDFILLPATH, {0, 0, 0, 0})}),
     "0 0 1 rg\n0 0 0 RG\n[] 0 d\n0.75 w\n0 842 2.25 -2.25 re\nB\n"
     "0 842 m\n0 842 m\n30 842 l\n30 812 l\n45 797 m\n60 797 l\n60 782 l\nh\nh\nB*"},
    {"an aborted path and a fill with the null brush paint nothing",
     Emf({Rec(EMR_BEGINPATH, {}), Rec(EMR_LINETO, {4, 4}), Rec(EMR_ABORTPATH, {}), Rec(EMR_BEGINPATH, {}),
          Rec(EMR_LINETO, {4, 4}), Rec(EMR_ENDPATH, {}), Stock(NULL_BRUSH), Rec(EMR_FILLPATH, {0, 0, 0, 0}),
          Rec(EMR_STROKEPATH, {0, 0, 0, 0})}),
     ""},
    {"pixels are one device pixel in their own colour", Emf({Rec(EMR_SETPIXELV, {4, 8, 0x00FF00})}),
     "0 1 0 rg\n3 836 0.75 -0.75 re\nf"},
  });
}

TEST(MetafileConversion, ClipsStateAndTextRuns) {
  const std::string Arial = Font(1, -16, 0, u"Arial");
  ExpectConversions("clips.pdf", {
    {"a second clip rectangle replaces the first",
     Emf({Box(EMR_INTERSECTCLIPRECT, {0, 0, 40, 40}), Box(EMR_INTERSECTCLIPRECT, {4, 4, 8, 8})}),
     "q\n0 842 30 -30 re\nW\nn\nQ\nq\n3 839 3 -3 re\nW\nn"},
    {"a restore ends the clip; state comes back with it",
     Emf({Rec(EMR_SAVEDC, {}), Box(EMR_INTERSECTCLIPRECT, {0, 0, 40, 40}), Stock(BLACK_BRUSH),
          Box(EMR_RECTANGLE, {0, 0, 5, 5}), Rec(EMR_RESTOREDC, {-1}), Box(EMR_RECTANGLE, {0, 0, 5, 5})}),
     "q\n0 842 30 -30 re\nW\nn\n0 0 0 rg\n0 0 0 RG\n[] 0 d\n0.75 w\n0 842 3 -3 re\nB\nQ\n"
     "1 1 1 rg\n0 0 0 RG\n[] 0 d\n0.75 w\n0 842 3 -3 re\nB"},
    {"text runs share BT ET across colour changes, are written outside the clip and end at a line",
     Emf({Arial, Select(1), Box(EMR_INTERSECTCLIPRECT, {0, 0, 100, 100}), TextW(0, 0, u"A", {}),
          Rec(EMR_SETTEXTCOLOR, {0x0000FF}), TextW(0, 20, u"B", {}), Rec(EMR_LINETO, {5, 5})}),
     "q\n0 842 75 -75 re\nW\nn\nQ\nBT\n/F0 12 Tf\n0 0 0 rg\n-0.75 Tc\n1 0 0 1 0 831.2 Tm\n(A) Tj\n"
     "1 0 0 rg\n-0.75 Tc\n1 0 0 1 0 816.2 Tm\n(B) Tj\nET\nq\n0 842 75 -75 re\nW\nn\n"
     "0 0 0 RG\n[] 0 d\n0.75 w\n0 842 m\n3.75 838.25 l\nS"},
  });
}

TEST(MetafileConversion, MetafileWithoutRecordsOrLoadIsRefused) {
  TempDir Dir;
  WritePdf(Dir.File("empty.pdf"), {}, [](TPDFDocument& D) {
    TEMWParser Parser(*D.CurrentPage());
    int32_t W = 0, H = 0;
    EXPECT_THROW(Parser.GetMetafileSize(W, H), TPDFException);
    EXPECT_THROW(Parser.Execute(), TPDFException);
  });
}

}  // namespace
