// Converting metafiles into page content: the lines recorded and hand-built records become,
// what a reader finds of their text, where the picture lands compared with the metafile
// player's pixels, and damaged records that end the picture without ending the page.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <functional>
#include <sstream>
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
std::string Emf(const std::vector<std::string>& Records, TRect Bounds = {0, 0, 199, 149},
                uint16_t Handles = 8) {
  // Sizes and counts come from the finished records, so a caller can pass any number of them,
  // including none. Bounds is inclusive: the default 0..199 by 0..149 describes 200 x 150 pixels,
  // the size the pixel comparisons further down render. Frame doesn't follow Bounds; a caller that
  // passes other bounds still gets the same frame.
  TEmfHeader Header;
  Header.Bounds = Bounds;
  Header.Frame = TRect{0, 0, 5291, 3969};
  Header.Handles = Handles;
  std::string Body;
  for (const std::string& R : Records)
    Body += R;
  const std::string Eof = BuildEof();
  // The two extra records are the header itself and EMR_EOF, so one rectangle gives a count of 3.
  Header.Records = uint32_t(Records.size() + 2);
  // The header is built twice: here only to learn its length, while Bytes is still unset, and
  // again below with the total filled in. This works as long as the header's length doesn't depend
  // on the values in it.
  Header.Bytes = uint32_t(BuildHeader(Header).size() + Body.size() + Eof.size());
  return BuildHeader(Header) + Body + Eof;
}

std::string Rec(uint32_t Type, std::initializer_list<int32_t> Fields) {
  // Writes the fields as consecutive 32-bit values after the type, in the order given. Nothing
  // checks that their number suits the record type, so a caller must list them as the EMF layout
  // has them.
  TEmfRecordBuilder B(Type);
  for (int32_t F : Fields)
    B.Int32(F);
  return B.Finish();
}
std::string Pen(uint32_t Slot, int32_t Style, int32_t Width, uint32_t Color) {
  // The pen's width is a point in the record, of which only x counts; the 0 after Width is its y.
  // Colours are COLORREFs with red in the low byte, so 0x0000FF is red and comes out as "1 0 0
  // RG".
  return Rec(EMR_CREATEPEN, {int32_t(Slot), Style, Width, 0, int32_t(Color)});
}
std::string Brush(uint32_t Slot, int32_t Style, uint32_t Color) {
  // The last field is the hatch, which a solid brush doesn't use.
  return Rec(EMR_CREATEBRUSHINDIRECT, {int32_t(Slot), Style, int32_t(Color), 0});
}
std::string Select(uint32_t Slot) {
  return Rec(EMR_SELECTOBJECT, {int32_t(Slot)});
}
std::string Stock(uint32_t Number) {
  // Stock objects are selected by number with the high bit set. They need no create record and
  // take no slot of the handle table, which is why tests can select them straight away.
  return Select(ENHMETA_STOCK_OBJECT | Number);
}
std::string Box(uint32_t Type, TRect R) {
  // Serves for the records whose whole content is one rectangle: shapes as well as
  // EMR_INTERSECTCLIPRECT.
  return Rec(Type, {R.Left, R.Top, R.Right, R.Bottom});
}
std::string Poly16(uint32_t Type, std::initializer_list<TPoint> Points) {
  // The point count is taken from the list, so an empty list makes a well-formed record of no
  // points. Coordinates are cut to 16 bits and have to fit in them. The bounds stay zero.
  TEmfRecordBuilder B(Type);
  B.RectL(TRect{0, 0, 0, 0}).UInt32(uint32_t(Points.size()));
  for (const TPoint& P : Points)
    B.Int16(int16_t(P.X)).Int16(int16_t(P.Y));
  return B.Finish();
}
std::string Transform(uint32_t Type, TXForm X, int32_t Mode = 0) {
  // Only EMR_MODIFYWORLDTRANSFORM carries a mode after the six floats; for EMR_SETWORLDTRANSFORM
  // the Mode argument is ignored.
  TEmfRecordBuilder B(Type);
  B.Float(X.eM11).Float(X.eM12).Float(X.eM21).Float(X.eM22).Float(X.eDx).Float(X.eDy);
  if (Type == EMR_MODIFYWORLDTRANSFORM)
    B.Int32(Mode);
  return B.Finish();
}
// EMR_EXTCREATEFONTINDIRECTW with a LOGFONTW and the rest of the extended record left empty.
std::string Font(uint32_t Slot, int32_t Height, int32_t Escapement, const std::u16string& Face,
                 uint8_t Charset = 0) {
  // Height is in logical units: a negative value asks for a character height, a positive one for a
  // cell height. Escapement is in tenths of a degree and is written twice, as escapement and as
  // orientation. The width is written as 0 and lies at byte 16 of the record, after type, size,
  // slot and height; AbsurdFontSizesAreBounded overwrites it there.
  TEmfRecordBuilder B(EMR_EXTCREATEFONTINDIRECTW);
  B.UInt32(Slot).Int32(Height).Int32(0).Int32(Escapement).Int32(Escapement).Int32(400);
  B.UInt8(0).UInt8(0).UInt8(0).UInt8(Charset).UInt8(0).UInt8(0).UInt8(0).UInt8(0);
  // The face name is a fixed field of 32 units, filled up with zeros. A name of 32 units or more
  // would leave no terminator.
  for (int I = 0; I < 32; ++I)
    B.UInt16(I < int(Face.size()) ? uint16_t(Face[size_t(I)]) : 0);
  return B.Finish();
}
// EMR_EXTTEXTOUTW at (X, Y) with the advances given (none when empty).
std::string TextW(int32_t X, int32_t Y, const std::u16string& Text, std::vector<int32_t> Dx,
                  uint32_t Options = 0, TRect Rect = {}) {
  // The fixed part takes 76 bytes: type and size 8, bounds 16, mode and scales 12, reference point
  // 8, then count, string offset, options, rectangle and advance offset. That puts the string
  // offset at byte 48 and the advance offset at byte 72, the two places DamagedRecords patches, so
  // a change of layout here has to be followed there.
  TEmfRecordBuilder B(EMR_EXTTEXTOUTW);
  B.RectL(TRect{0, 0, -1, -1}).UInt32(1).Float(1).Float(1);  // bounds, GM_COMPATIBLE, scales
  B.PointL(TPoint{X, Y}).UInt32(uint32_t(Text.size()));
  const uint32_t OffString = 76;
  // The advances start at the next multiple of 4 after the 16-bit characters, matching the Pad4
  // below. Three characters take 6 bytes, rounded up to 8, so their advances start at 84. An
  // offset of 0 says that there are none.
  const uint32_t OffDx = Dx.empty() ? 0 : OffString + uint32_t((Text.size() * 2 + 3) / 4 * 4);
  B.UInt32(OffString).UInt32(Options).RectL(Rect).UInt32(OffDx);
  for (char16_t C : Text)
    B.UInt16(uint16_t(C));
  B.Pad4();
  for (int32_t D : Dx)
    B.Int32(D);
  return B.Finish();
}

// EMR_STRETCHDIBITS of a 2 x 2 DIB (1 bit with a black and white palette, or 24 bits) drawn on
// the destination (0, 0, 20, 10), with the given bounds.
std::string StretchDib(TRect Bounds, uint16_t BitCount) {
  // DIB rows are padded to 4 bytes. Two pixels of 1 bit take one byte, padded to 4, so two rows
  // make 8 bytes; two pixels of 24 bits take 6 bytes, padded to 8, so two rows make 16.
  const uint32_t Palette = BitCount == 1 ? 8 : 0;
  const uint32_t CbBmi = 40 + Palette, CbBits = 8 * (BitCount == 1 ? 1 : 2);
  TEmfRecordBuilder B(EMR_STRETCHDIBITS);
  B.RectL(Bounds).Int32(0).Int32(0).Int32(0).Int32(0).Int32(2).Int32(2);  // dest, source
  // The fixed part of the record is 80 bytes long, so the bitmap header starts at 80 and the bits
  // follow it and the palette: at 120 for 24 bits, at 128 for 1 bit.
  B.UInt32(80).UInt32(CbBmi).UInt32(80 + CbBmi).UInt32(CbBits);
  B.UInt32(DIB_RGB_COLORS).UInt32(SRCCOPY).Int32(20).Int32(10);
  B.UInt32(40).Int32(2).Int32(2).UInt16(1).UInt16(BitCount);  // BITMAPINFOHEADER
  B.UInt32(0).UInt32(0).UInt32(0).UInt32(0).UInt32(0).UInt32(0);
  if (BitCount == 1)
    B.UInt32(0).UInt32(0xFFFFFF);
  // With 1 bit per pixel, byte 0 and byte 4 start the two rows, and 0x40 is the bit pair 01: a
  // black pixel, then a white one. With 24 bits each byte is 0x80, an even grey, row padding
  // included.
  for (uint32_t I = 0; I < CbBits; ++I)
    B.UInt8(BitCount == 1 ? (I % 4 == 0 ? 0x40 : 0) : 0x80);
  return B.Finish();
}

TImageBits Solid(int32_t Width, int32_t Height, uint32_t Pixel) {
  // Bits is filled as one run of Width x Height pixels without row padding.
  TImageBits Bits;
  Bits.Width = Width;
  Bits.Height = Height;
  Bits.Pixels.assign(size_t(Width) * size_t(Height), Pixel);
  return Bits;
}

// What the recorder writes for the drawing.
std::string Recorded(const std::function<void(TCanvas&)>& Draw) {
  // The canvas lives in a block of its own so that it is destroyed before the bytes are read;
  // anything it hands to the metafile only when it ends is then included.
  TMetafile Metafile;
  {
    TMetafileCanvas Canvas(Metafile);
    Draw(Canvas);
  }
  return Metafile.EnhancedData();
}

// ---- converting -------------------------------------------------------------------------------

// The text each show operator of Lines shows: a Tj's string, or the strings of a TJ array joined
// (the numbers between them only move the glyphs).
std::vector<std::string> ShownTexts(const std::string& Lines) {
  // Works line by line and relies on the show operator being the last thing on its line. Lines
  // that end in neither " Tj" nor " TJ" are skipped, so the result has one entry per show
  // operator, in page order.
  std::vector<std::string> Shown;
  std::istringstream In(Lines);
  for (std::string Line; std::getline(In, Line);) {
    const bool Array = Line.size() > 3 && Line.compare(Line.size() - 3, 3, " TJ") == 0;
    if (!Array && !(Line.size() > 3 && Line.compare(Line.size() - 3, 3, " Tj") == 0))
      continue;
    std::string Text;
    // Takes each stretch between parentheses and leaves out what lies between them: "[(U) -42 (p)]
    // TJ" gives "Up". The first closing parenthesis ends a string, so the texts compared this way
    // must hold none themselves.
    for (size_t Open = Line.find('('); Open != std::string::npos; Open = Line.find('(', Open + 1)) {
      const size_t Close = Line.find(')', Open);
      Text += Line.substr(Open + 1, Close - Open - 1);
      Open = Close;
    }
    Shown.push_back(Text);
  }
  return Shown;
}

// Converts the metafile onto the document's current page and returns the lines it added.
std::string Convert(TPDFDocument& D, const std::string& Bytes) {
  // Content is a list of lines that may already hold some, so its size beforehand marks where the
  // picture's own lines begin. The result joins them with line breaks and has none at the end; a
  // picture that paints nothing gives an empty string.
  TPDFPage& Page = *D.CurrentPage();
  const size_t Before = Page.Content().size();
  TMetafile Metafile;
  Metafile.SetEnhancedData(Bytes);
  // The parser is bound to the page first, then given the metafile, then run; Execute throws when
  // nothing has been loaded, as the last test shows. Metafile is declared before Parser and so
  // outlives it.
  TEMWParser Parser(Page);
  Parser.LoadMetafile(Metafile);
  Parser.Execute();
  std::string Text;
  for (size_t I = Before; I < Page.Content().size(); ++I)
    Text += (I > Before ? "\n" : "") + Page.Content()[I];
  return Text;
}

// One metafile and the exact page lines it must become. Name is printed with a failure, which is
// the only way to tell which case of a long list failed.
struct TConversionCase {
  const char* Name;
  std::string Metafile;
  std::string Expected;
};

// Every case converts on a page of its own at 96 canvas units per inch (k = 1).
void ExpectConversions(const std::string& File, const std::vector<TConversionCase>& Cases,
                       const std::function<void(TPDFDocument&)>& Setup = {}) {
  // All cases go into one file, one page each. Expected strings are compared whole, so the order
  // of operators, the number of decimals and the absence of repeated state are all part of what is
  // tested.
  TempDir Dir;
  WritePdf(
      Dir.File(File),
      [&](TPDFDocument& D) {
        // At 96 units per inch a unit is 0.75 pt, and y counts down from the page's top at 842 pt:
        // the point (10, 20) becomes 7.5 827. Setup runs afterwards and can set further document
        // options.
        D.SetResolution(96);
        if (Setup)
          Setup(D);
      },
      [&](TPDFDocument& D) {
        D.CurrentPage()->DeleteCanvas();
        for (const TConversionCase& Case : Cases) {
          SCOPED_TRACE(Case.Name);
          EXPECT_EQ(Convert(D, Case.Metafile), Case.Expected);
          // The next case starts on a fresh page, so pen, brush, font and clip are written again
          // and no case depends on the one before it. The new page loses its canvas just as the
          // first one did.
          D.AddPage();
          D.CurrentPage()->DeleteCanvas();
        }
      });
}

// EMR_RECTANGLE excludes its right and bottom edges, so each side is one device pixel shorter:
// (10, 20, 50, 40) is 39 x 19 pixels, or 29.25 x 14.25 pt. Ellipses keep the full box: 20 x 10
// gives 15 x 7.5 pt. State is written just before the shape that needs it and only where it
// changed, so the second polygon writes its new dash but neither colour nor width.
TEST(MetafileConversion, ShapesPensBrushesAndPaths) {
  // Slot 1 holds this pen. The ellipse case then creates an equal one in slot 3, so what is
  // compared has to be the pen's properties and not its slot. Width 2 becomes "1.5 w".
  const std::string RedPen = Pen(1, PS_SOLID, 2, 0x0000FF);
  const std::string BlueBrush = Brush(2, BS_SOLID, 0xFF0000);
  // In the path cases the figures are held back between EMR_BEGINPATH and the painting record. The
  // rectangle that comes after EMR_ENDPATH is therefore written first, and the held path follows
  // with a single B*, the default ALTERNATE fill mode. Its two "h" come from the polygon closing
  // itself and from EMR_CLOSEFIGURE.
  ExpectConversions(
      "shapes.pdf",
      {
          {"rectangle: black pen, white brush, box rule B",
           Emf({Box(EMR_RECTANGLE, {10, 20, 50, 40})}),
           "1 1 1 rg\n0 0 0 RG\n[] 0 d\n0.75 w\n7.5 827 29.25 -14.25 re\nB"},
          {"null brush strokes, null pen and brush write n",
           Emf({Stock(NULL_BRUSH), Box(EMR_RECTANGLE, {10, 20, 50, 40}), Stock(NULL_PEN),
                Box(EMR_RECTANGLE, {0, 0, 4, 4})}),
           "0 0 0 RG\n[] 0 d\n0.75 w\n7.5 827 29.25 -14.25 re\nS\n0 842 2.25 -2.25 re\nn"},
          {"a pen equal to the one in force writes nothing again",
           Emf({RedPen, Select(1), Box(EMR_ELLIPSE, {0, 0, 20, 10}), Pen(3, PS_SOLID, 2, 0x0000FF),
                Select(3), Stock(NULL_BRUSH), Box(EMR_ELLIPSE, {0, 0, 20, 10})}),
           "1 1 1 rg\n1 0 0 RG\n[] 0 d\n1.5 w\n15 838.25 m\n15 836.1789 11.6421 834.5 7.5 834.5 c\n"
           "3.3579 834.5 0 836.1789 0 838.25 c\n0 840.3211 3.3579 842 7.5 842 c\n"
           "11.6421 842 15 840.3211 15 838.25 c\nB\n15 838.25 m\n"
           "15 836.1789 11.6421 834.5 7.5 834.5 c\n3.3579 834.5 0 836.1789 0 838.25 c\n"
           "0 840.3211 3.3579 842 7.5 842 c\n11.6421 842 15 840.3211 15 838.25 c\nS"},
          {"polygon: nothing for no points, B* with ALTERNATE, B with WINDING, dashes by pen style",
           Emf({Poly16(EMR_POLYGON16, {}), BlueBrush, Select(2), Pen(1, PS_DASH, 1, 0), Select(1),
                Poly16(EMR_POLYGON16, {{0, 0}, {40, 0}, {20, 20}}),
                Rec(EMR_SETPOLYFILLMODE, {WINDING}), Pen(3, PS_DOT, 1, 0), Select(3),
                Poly16(EMR_POLYGON16, {{0, 0}, {40, 0}, {20, 20}})}),
           "0 0 1 rg\n0 0 0 RG\n[8 8] 0 d\n0.75 w\n0 842 m\n30 842 l\n15 827 l\nh\nB*\n[2 2] 0 d\n"
           "0 842 m\n30 842 l\n15 827 l\nh\nB"},
          {"polyline and line to from the current position; stock brush colours as GDI has them",
           Emf({Rec(EMR_MOVETOEX, {4, 4}), Rec(EMR_LINETO, {8, 4}),
                Poly16(EMR_POLYLINETO16, {{8, 8}, {4, 8}}), Stock(LTGRAY_BRUSH), Stock(NULL_PEN),
                Box(EMR_RECTANGLE, {0, 0, 4, 4})}),
           "0 0 0 RG\n[] 0 d\n0.75 w\n3 839 m\n6 839 l\nS\n6 839 m\n6 836 l\n3 836 l\nS\n"
           "0.7529 0.7529 0.7529 rg\n0 842 2.25 -2.25 re\nf"},
          {"a path keeps figures through state and polyline records and is painted once",
           Emf({Rec(EMR_BEGINPATH, {}), Poly16(EMR_POLYLINE16, {{0, 0}, {40, 0}}), BlueBrush,
                Select(2), Rec(EMR_LINETO, {40, 40}),
                Poly16(EMR_POLYGON16, {{60, 60}, {80, 60}, {80, 80}}), Rec(EMR_CLOSEFIGURE, {}),
                Rec(EMR_ENDPATH, {}), Box(EMR_RECTANGLE, {0, 0, 4, 4}),
                Rec(EMR_STROKEANDFILLPATH, {0, 0, 0, 0})}),
           "0 0 1 rg\n0 0 0 RG\n[] 0 d\n0.75 w\n0 842 2.25 -2.25 re\nB\n0 842 m\n0 842 m\n"
           "30 842 l\n30 812 l\n45 797 m\n60 797 l\n60 782 l\nh\nh\nB*"},
          {"an aborted path and a fill with the null brush paint nothing",
           Emf({Rec(EMR_BEGINPATH, {}), Rec(EMR_LINETO, {4, 4}), Rec(EMR_ABORTPATH, {}),
                Rec(EMR_BEGINPATH, {}), Rec(EMR_LINETO, {4, 4}), Rec(EMR_ENDPATH, {}),
                Stock(NULL_BRUSH), Rec(EMR_FILLPATH, {0, 0, 0, 0}),
                Rec(EMR_STROKEPATH, {0, 0, 0, 0})}),
           ""},
          {"text inside a path is drawn as text; the move that goes on with the path ends it",
           Emf({Font(1, -16, 0, u"Arial"), Select(1), Rec(EMR_BEGINPATH, {}),
                TextW(0, 0, u"a", {9}), Rec(EMR_MOVETOEX, {4, 4}), Rec(EMR_LINETO, {8, 4}),
                Rec(EMR_ENDPATH, {}), Rec(EMR_STROKEPATH, {0, 0, 0, 0})}),
           "BT\n/F0 12 Tf\n-0.672 Tc\n1 0 0 1 0 831.5 Tm\n(a) Tj\nET\n0 0 0 RG\n[] 0 d\n0.75 w\n"
           "0 842 m\n3 839 m\n6 839 l\nS"},
          {"pixels are one device pixel in their own colour",
           Emf({Rec(EMR_SETPIXELV, {4, 8, 0x00FF00})}), "0 1 0 rg\n3 836 0.75 -0.75 re\nf"},
      });
}

// PDF can only narrow a clip, so replacing one means leaving the old one with Q and opening the
// new one inside another q. Q also drops the colours, dash and line width set since its q, which
// is why they are written again after a restore even where their values are the same as before.
TEST(MetafileConversion, ClipsStateAndTextRuns) {
  // A height of -16 units is 12 pt. The baseline lies 10.5 pt under the reference point, so text
  // at y = 0 has its Tm at 831.5 and text at y = 20 at 816.5.
  const std::string Arial = Font(1, -16, 0, u"Arial");
  // Clip rectangles keep their full extent, unlike drawn ones: 40 x 40 units give 30 x 30 pt. For
  // text the clip is left before BT and opened again after ET, when the line needs it.
  ExpectConversions(
      "clips.pdf",
      {
          {"a second clip rectangle replaces the first",
           Emf({Box(EMR_INTERSECTCLIPRECT, {0, 0, 40, 40}),
                Box(EMR_INTERSECTCLIPRECT, {4, 4, 8, 8})}),
           "q\n0 842 30 -30 re\nW\nn\nQ\nq\n3 839 3 -3 re\nW\nn"},
          {"a restore ends the clip; state comes back with it",
           Emf({Rec(EMR_SAVEDC, {}), Box(EMR_INTERSECTCLIPRECT, {0, 0, 40, 40}), Stock(BLACK_BRUSH),
                Box(EMR_RECTANGLE, {0, 0, 5, 5}), Rec(EMR_RESTOREDC, {-1}),
                Box(EMR_RECTANGLE, {0, 0, 5, 5})}),
           "q\n0 842 30 -30 re\nW\nn\n0 0 0 rg\n0 0 0 RG\n[] 0 d\n0.75 w\n0 842 3 -3 re\nB\nQ\n"
           "1 1 1 rg\n0 0 0 RG\n[] 0 d\n0.75 w\n0 842 3 -3 re\nB"},
          {"text runs share BT ET across colour changes, are written outside the clip and end at a "
           "line",
           Emf({Arial, Select(1), Box(EMR_INTERSECTCLIPRECT, {0, 0, 100, 100}),
                TextW(0, 0, u"A", {}), Rec(EMR_SETTEXTCOLOR, {0x0000FF}), TextW(0, 20, u"B", {}),
                Rec(EMR_LINETO, {5, 5})}),
           "q\n0 842 75 -75 re\nW\nn\nQ\nBT\n/F0 12 Tf\n0 0 0 rg\n-0.75 Tc\n1 0 0 1 0 831.5 Tm\n"
           "(A) Tj\n1 0 0 rg\n-0.75 Tc\n1 0 0 1 0 816.5 Tm\n(B) Tj\nET\nq\n0 842 75 -75 re\nW\nn\n"
           "0 0 0 RG\n[] 0 d\n0.75 w\n0 842 m\n3.75 838.25 l\nS"},
      });
}

// Drawings as the recorder writes them (k = 1: a device pixel is a canvas unit, 0.75 points).
TEST(MetafileConversion, RecordedDrawings) {
  ExpectConversions(
      "recorded.pdf",
      {
          {"lines: pen colour and width, dash by style", Recorded([](TCanvas& C) {
             // Width 3 becomes "2.25 w".
             C.Pen().SetColor(0x0000FF);
             C.Pen().SetWidth(3);
             C.MoveTo(10, 10);
             C.LineTo(50, 10);
             // The second line starts where the first one ended, (50, 10). Width and style have
             // changed and are written again; the colour has not and isn't.
             C.Pen().SetWidth(1);
             C.Pen().SetStyle(psDashDot);
             C.LineTo(50, 50);
           }),
           "1 0 0 RG\n[] 0 d\n2.25 w\n7.5 834.5 m\n37.5 834.5 l\nS\n[8 2 2 2] 0 d\n0.75 w\n"
           "37.5 834.5 m\n37.5 804.5 l\nS"},
          {"round rectangle filled, then pie, arc and chord with a clear brush",
           Recorded([](TCanvas& C) {
             C.Brush().SetColor(0x00FF00);
             C.RoundRect(0, 0, 40, 30, 10, 10);
             // With the clear brush the three shapes below are only stroked, hence S instead of
             // the B of the round rectangle.
             C.Brush().SetStyle(bsClear);
             // The three calls share one quarter arc of the circle around (20, 20), between its
             // rightmost and topmost points, and differ in how they finish it: the pie adds lines
             // through the centre at 15 827, the arc adds nothing, the chord joins the ends.
             C.Pie(0, 0, 40, 40, 40, 20, 20, 0);
             C.Arc(0, 0, 40, 40, 40, 20, 20, 0);
             C.Chord(0, 0, 40, 40, 40, 20, 20, 0);
           }),
           "0 1 0 rg\n0 0 0 RG\n[] 0 d\n0.75 w\n3.75 842 m\n26.25 842 l\n"
           "28.3211 842 30 840.3211 30 838.25 c\n30 823.25 l\n"
           "30 821.1789 28.3211 819.5 26.25 819.5 c\n3.75 819.5 l\n"
           "1.6789 819.5 0 821.1789 0 823.25 c\n0 838.25 l\n0 840.3211 1.6789 842 3.75 842 c\nh\n"
           "B\n14.9999 841.4999 m\n23.008 841.4999 29.4999 835.008 29.4999 826.9999 c\n15 827 l\n"
           "15 841.5 m\n15 827 l\nS\n14.9999 841.4999 m\n"
           "23.008 841.4999 29.4999 835.008 29.4999 826.9999 c\nS\n14.9999 841.4999 m\n"
           "23.008 841.4999 29.4999 835.008 29.4999 826.9999 c\n15 841.5 l\nh\nS"},
          {"a fill rectangle is a pattern block in the brush colour", Recorded([](TCanvas& C) {
             C.Brush().SetColor(0x808080);
             // A fill covers its whole rectangle: 10 units give 7.5 pt, where Rectangle would give
             // 6.75.
             C.FillRect(TRect{0, 0, 10, 10});
           }),
           "0.502 0.502 0.502 rg\n0 842 7.5 -7.5 re\nf"},
          {"a picture fills its inclusive bounds: 10 x 20 pixels", Recorded([](TCanvas& C) {
             // The image is placed by its lower left corner: y = 30 units lies 22.5 pt down, so
             // the matrix has 842 - 22.5 = 819.5. The 2 x 2 source is stretched to 7.5 x 15 pt.
             C.DrawImageBits(TRect{10, 10, 20, 30}, Solid(2, 2, 0xFF336699), TRect{0, 0, 2, 2});
           }),
           "q\n1 0 0 1 7.5 819.5 cm\n7.5 0 0 15 0 0 cm\n/Im0 Do\nQ"},
          {"anisotropic mapping scales shapes and pen widths per axis", Recorded([](TCanvas& C) {
             // The extents scale x by 50 / 100 and y by 200 / 100. The square of 20 becomes 10 x
             // 40 device pixels, and the one pixel left off each side is taken after the scaling:
             // 9 x 39 pixels are 6.75 x 29.25 pt. The pen's width follows the x scale, 1 x 0.5 x
             // 0.75 = 0.375.
             C.SetMapMode(MM_ANISOTROPIC);
             C.SetWindowExt(100, 100);
             C.SetViewportExt(50, 200);
             C.SetViewportOrg(10, 10);
             C.Rectangle(0, 0, 20, 20);
           }),
           "1 1 1 rg\n0 0 0 RG\n[] 0 d\n0.375 w\n7.5 834.5 6.75 -29.25 re\nB"},
          {"a clip lives until the restore; the state after it is written again",
           Recorded([](TCanvas& C) {
             C.SaveDC();
             C.IntersectClipRect(0, 0, 30, 30);
             // The shape is larger than the clip but is written in full; the clip does the
             // cutting.
             C.Rectangle(0, 0, 40, 40);
             C.RestoreDC(-1);
             C.Rectangle(0, 0, 4, 4);
           }),
           "q\n0 842 22.5 -22.5 re\nW\nn\n1 1 1 rg\n0 0 0 RG\n[] 0 d\n0.75 w\n"
           "0 842 29.25 -29.25 re\nB\nQ\n1 1 1 rg\n0 0 0 RG\n[] 0 d\n0.75 w\n"
           "0 842 2.25 -2.25 re\nB"},
          {"centre and baseline alignment, then a font that differs only by its escapement turns "
           "the text",
           Recorded([](TCanvas& C) {
             C.Font().SetName("Arial");
             C.Font().SetHeight(-16);
             // Centring uses the text's measured width: "Mid" is 26 units wide, so it starts 13
             // units left of 100, at 87 units or 65.25 pt.
             C.SetTextAlign(TA_CENTER | TA_BASELINE);
             C.TextOut(100, 50, std::string("Mid"));
             C.SetTextAlign(0);
             // 900 tenths of a degree is a quarter turn, the matrix 0 1 -1 0. Tm replaces the text
             // matrix instead of adding to it, so of the two Tm lines the second is the one in
             // force.
             C.Font().SetOrientation(900);
             C.TextOut(50, 100, std::string("Up"));
           }),
           "BT\n/F0 12 Tf\n0 0 0 rg\n-0.194 Tc\n1 0 0 1 65.25 806.75 Tm\n(Mid) Tj\n/F0 12 Tf\n"
           "-0.168 Tc\n1 0 0 1 49.5 767 Tm\n0 1 -1 0 49.5 767 Tm\n[(U) -42 (p)] TJ\nET"},
          {"with TA_UPDATECP the second text starts where the first one's advances end",
           Recorded([](TCanvas& C) {
             C.Font().SetName("Arial");
             C.Font().SetHeight(-16);
             C.SetTextAlign(TA_UPDATECP);
             // Under TA_UPDATECP the text starts at the current position and the coordinates
             // passed to TextOut are ignored. "ab" advances 18 units, 13.5 pt, which takes the
             // second text from 7.5 to 21.
             C.MoveTo(10, 10);
             C.TextOut(0, 0, std::string("ab"));
             C.TextOut(0, 0, std::string("cd"));
           }),
           "BT\n/F0 12 Tf\n0 0 0 rg\n-0.297 Tc\n1 0 0 1 7.5 824 Tm\n(ab) Tj\n-0.336 Tc\n"
           "1 0 0 1 21 824 Tm\n(cd) Tj\nET"},
      });
}

// World transforms are applied before the window-to-viewport mapping, and nested calls compose
// in GDI's order: a left multiplication acts first on the logical point, a right one last.
TEST(MetafileConversion, WorldTransformsComposeAsGdiDoes) {
  // In a TXForm the new x is eM11 x + eM21 y + eDx and the new y is eM12 x + eM22 y + eDy; this
  // one doubles both axes and shifts x by 10. The left edge 0 of the rectangle lands at (0 + 5) x
  // 2 + 10 = 20 units, 15 pt, when the shift is multiplied from the left, and at 0 x 2 + 10 + 5 =
  // 15 units, 11.25 pt, from the right.
  const TXForm ScaleAndShift{2, 0, 0, 2, 10, 0};
  const TXForm Shift5{1, 0, 0, 1, 5, 0};
  const std::string Rect10 = Box(EMR_RECTANGLE, {0, 0, 10, 10});
  // Each case draws a single shape with the default pen and brush, so these state lines always
  // come first and only the geometry differs.
  const std::string Lead = "1 1 1 rg\n0 0 0 RG\n[] 0 d\n0.75 w\n";
  auto Case = [&](const char* Name, std::vector<std::string> Records, const std::string& Shape) {
    return TConversionCase{Name, Emf(Records), Lead + Shape};
  };
  // The quarter turn maps (x, y) to (100 - y, x), so (40, 20) lands on (80, 40), or 60 812 in
  // points. In the window case the transform's 5 cancels the origin's 5 before the scale of 2,
  // giving 0; with the mapping first it would be (0 - 5) x 2 + 5 = -5. Without the restore of the
  // last case the rectangle would be three times as large.
  std::vector<TConversionCase> Cases = {
      Case("left multiply: (x + 5) x 2 + 10",
           {Transform(EMR_SETWORLDTRANSFORM, ScaleAndShift),
            Transform(EMR_MODIFYWORLDTRANSFORM, Shift5, MWT_LEFTMULTIPLY), Rect10},
           "15 842 14.25 -14.25 re\nB"),
      Case("right multiply: x x 2 + 10 + 5",
           {Transform(EMR_SETWORLDTRANSFORM, ScaleAndShift),
            Transform(EMR_MODIFYWORLDTRANSFORM, Shift5, MWT_RIGHTMULTIPLY), Rect10},
           "11.25 842 14.25 -14.25 re\nB"),
      Case("a turning transform draws the box through its corners",
           {Transform(EMR_SETWORLDTRANSFORM, {0, 1, -1, 0, 100, 0}),
            Box(EMR_RECTANGLE, {0, 0, 40, 20})},
           "75 842 m\n75 812 l\n60 812 l\n60 842 l\nh\nB"),
      Case("the world transform comes before the window origin and the extents",
           {Rec(EMR_SETMAPMODE, {MM_ANISOTROPIC}), Rec(EMR_SETWINDOWEXTEX, {10, 10}),
            Rec(EMR_SETVIEWPORTEXTEX, {20, 20}), Rec(EMR_SETWINDOWORGEX, {5, 0}),
            Transform(EMR_SETWORLDTRANSFORM, Shift5), Rect10},
           "0 842 14.25 -14.25 re\nB"),
      Case("a restore brings the saved transform back",
           {Rec(EMR_SAVEDC, {}), Transform(EMR_SETWORLDTRANSFORM, {3, 0, 0, 3, 0, 0}),
            Rec(EMR_RESTOREDC, {-1}), Rect10},
           "0 842 6.75 -6.75 re\nB"),
  };
  ExpectConversions("transforms.pdf", Cases);
}

TEST(MetafileConversion, TextRecords) {
  const std::string Arial = Font(1, -16, 0, u"Arial");
  // EMR_BITBLT without a source: bounds, destination, PATCOPY, and no bitmap.
  TEmfRecordBuilder Blt(EMR_BITBLT);
  // A blit without a bitmap only fills its destination with the brush, and has to close the text
  // object first because PDF allows no path painting between BT and ET.
  Blt.RectL(TRect{0, 0, 9, 9}).Int32(0).Int32(0).Int32(10).Int32(10).UInt32(PATCOPY);
  // Fields 2 to 7 are the source transform, so the two entries of 0x3F800000, which is 1.0 as a
  // float, make it the identity.
  for (int I = 0; I < 14; ++I)  // source point, transform, colour, usage, the bitmap's fields
    Blt.Int32(I == 2 || I == 5 ? 0x3F800000 : 0);
  // EMR_SMALLTEXTOUT of single-byte characters without a rectangle.
  TEmfRecordBuilder Small(EMR_SMALLTEXTOUT);
  // Position, count, options, graphics mode and the two scales; since the options say there is no
  // rectangle, the characters follow directly.
  Small.Int32(0).Int32(40).UInt32(2).UInt32(0x300).UInt32(1).Float(1).Float(1);
  Small.UInt8('o').UInt8('k');
  // Tc spreads the difference between the wanted and the natural width over the characters, with
  // one unit taken off the wanted width. For "a" with an advance of 9 that is 8 x 0.75 = 6 pt
  // against a natural 6.672 pt, so -0.672. For "x " only the 9 of the x counts: 6 pt against 6 pt,
  // so 0.
  ExpectConversions(
      "text.pdf",
      {
          {"a pattern fill between text records closes and reopens the text object; small text "
           "is spaced to the measured width",
           Emf({Arial, Select(1), Stock(GRAY_BRUSH), TextW(0, 0, u"a", {9}), Blt.Finish(),
                TextW(0, 20, u"b", {9}), Small.Finish()}),
           "BT\n/F0 12 Tf\n0 0 0 rg\n-0.672 Tc\n1 0 0 1 0 831.5 Tm\n(a) Tj\nET\n"
           "0.502 0.502 0.502 rg\n0 842 7.5 -7.5 re\nf\nBT\n0 0 0 rg\n-0.672 Tc\n"
           "1 0 0 1 0 816.5 Tm\n(b) Tj\n-0.336 Tc\n1 0 0 1 0 801.5 Tm\n(ok) Tj\nET"},
          {"opaque and clipped text: background, clip around the text, and a trailing blank's "
           "advance kept out",
           Emf({Arial, Select(1), Rec(EMR_SETBKCOLOR, {0x00FFFF}),
                TextW(0, 0, u"x ", {9, 4}, ETO_OPAQUE | ETO_CLIPPED, TRect{0, 0, 40, 20})}),
           "BT\n/F0 12 Tf\nET\n1 1 0 rg\n0 842 30 -15 re\nf\nq\n0 842 30 -15 re\nW\nn\nBT\n"
           "0 0 0 rg\n0 Tc\n1 0 0 1 0 831.5 Tm\n(x ) Tj\nET\nQ\nBT\nET"},
          {"text without advances is spaced by -1 / nChars",
           Emf({Arial, Select(1), TextW(0, 0, u"A", {})}),
           "BT\n/F0 12 Tf\n0 0 0 rg\n-0.75 Tc\n1 0 0 1 0 831.5 Tm\n(A) Tj\nET"},
          {"words start where their advances put them, and a character that drifted half a point "
           "is moved back (c, d, e and f at 46.5, 52.5, 59.25 and 66 pt to a hundredth, 0.75 pt a "
           "unit of the advances before them, in whole thousandths of the size); blanks are left "
           "where they fall",
           Emf({Arial, Select(1), TextW(0, 0, u"ab  cdef", {20, 8, 4, 30, 8, 9, 9, 20})}),
           "BT\n/F0 12 Tf\n0 0 0 rg\n4.6943 Tc\n1 0 0 1 0 831.5 Tm\n"
           "[(a) -303 (b  ) -339 (c) 391 (d) 385 (e) 384 (f)] TJ\nET"},
      });
  // Simple text is a document option, so it needs a document of its own. Characters are shown one
  // by one, with Td moving by the advance, 20 units = 15 pt, and no character spacing. The
  // baseline here lies 12 pt down instead of 10.5.
  ExpectConversions(
      "simple-text.pdf",
      {
          {"simple text puts every character where its advance says",
           Emf({Arial, Select(1), TextW(0, 0, u"ab", {20, 8})}),
           "BT\n/F0 12 Tf\n0 0 0 rg\n0 Tc\n1 0 0 1 0 830 Tm\n(a) Tj\n15 0 Td\n(b) Tj\nET"},
      },
      [](TPDFDocument& D) { D.SetEMFSimpleText(true); });
}

// The bytes shown: code page 1251 for a Cyrillic font, the low byte of each unit for a symbol
// font and for Wingdings whatever its character set. Which PDF font each one gets is the font
// list's business, so only the shown strings are compared.
TEST(MetafileConversion, TextIsDecodedByTheFontsCharacterSet) {
  TempDir Dir;
  WritePdf(
      Dir.File("charsets.pdf"), [](TPDFDocument& D) { D.SetResolution(96); },
      [](TPDFDocument& D) {
        // All three fonts are in one metafile, so a change of font within a text run must also
        // change how the following characters are decoded. The private-use units U+F041 and U+F04A
        // keep their low bytes 0x41 and 0x4A, which are "A" and "J".
        const std::string Lines =
            Convert(D, Emf({Font(1, -16, 0, u"Arial", 204), Select(1),
                            TextW(0, 0, u"\u0416\u0443\u043a", {10, 10, 10}),
                            Font(2, -16, 0, u"Arial", SYMBOL_CHARSET), Select(2),
                            TextW(0, 20, u"\uF041", {10}), Font(3, -16, 0, u"Wingdings", 0),
                            Select(3), TextW(0, 40, u"\uF04A", {10})}));
        EXPECT_EQ(ShownTexts(Lines), (std::vector<std::string>{"\xC6\xF3\xEA", "A", "J"})) << Lines;
      });
}

// Records whose fields do not fit in them. Each sits between two rectangles: the first is
// converted, the picture ends at the damaged record, and the page stays usable (the file passes
// qpdf). Sizes that run past the metafile are refused when it is loaded.
std::vector<std::pair<const char*, std::string>> DamagedRecords() {
  // Finish gives these records a size that matches their real length, so they load; the damage is
  // in what the fields claim about the content.
  auto Raw = [](uint32_t Type, std::initializer_list<uint32_t> Fields) {
    TEmfRecordBuilder B(Type);
    for (uint32_t F : Fields)
      B.UInt32(F);
    return B.Finish();
  };
  // EMR_STRETCHDIBITS: bounds, destination and source, then the bitmap's offsets and sizes.
  auto StretchDib = [](uint32_t OffBmi, uint32_t CbBmi, uint32_t OffBits, uint32_t CbBits) {
    // Hides the namespace's StretchDib inside this function and takes the offsets and sizes as
    // given. The record ends right after the 40-byte bitmap header that starts at 80, so no pixel
    // bytes follow.
    TEmfRecordBuilder B(EMR_STRETCHDIBITS);
    B.RectL(TRect{0, 0, 1, 1}).Int32(0).Int32(0).Int32(0).Int32(0).Int32(2).Int32(2);
    B.UInt32(OffBmi)
        .UInt32(CbBmi)
        .UInt32(OffBits)
        .UInt32(CbBits)
        .UInt32(0)
        .UInt32(SRCCOPY)
        .Int32(2)
        .Int32(2);
    B.UInt32(40)
        .Int32(2)
        .Int32(2)
        .UInt16(1)
        .UInt16(24)
        .UInt32(0)
        .UInt32(0)
        .UInt32(0)
        .UInt32(0)
        .UInt32(0)
        .UInt32(0);
    return B.Finish();
  };
  std::string LongDx = TextW(0, 0, u"abcd", {1, 1, 1, 1});
  // The record is 76 + 8 + 16 = 100 bytes long, so the offset becomes 96 and three of the four
  // advances would lie outside. Patching the low byte is enough, since the real offset is below
  // 256 and its other bytes are zero.
  LongDx[72] = char(LongDx.size() - 4);  // offDx: the four advances start 4 bytes before the end
  std::string FarString = TextW(0, 0, u"ab", {});
  // The record is only 80 bytes long, so an offset of 240 points well past its end.
  FarString[48] = char(0xF0);  // offString beyond the record
  // Each entry breaks one claim. The polygon counts 1000 points and holds 2; the poly-polygon's
  // parts add up to 2 + 2 = 4 against a total of 3; the small text announces 50 characters and has
  // 4 bytes for them; the transform has its six floats but no mode.
  return {
      {"rectangle without its rectangle", Raw(EMR_RECTANGLE, {0})},
      {"polygon counting more points than it holds", Raw(EMR_POLYGON16, {0, 0, 0, 0, 1000, 0, 0})},
      {"poly-polygon whose parts count more than the total",
       Raw(EMR_POLYPOLYGON16, {0, 0, 0, 0, 2, 3, 2, 2, 0, 0, 0})},
      {"poly-draw without its point types", Raw(92 /* EMR_POLYDRAW16 */, {0, 0, 0, 0, 2, 0, 0})},
      {"text string beyond the record", FarString},
      {"text advances running past the record", LongDx},
      {"small text with more characters than bytes",
       Raw(EMR_SMALLTEXTOUT, {0, 0, 50, 0x300, 1, 0, 0, 0})},
      {"bitmap header beyond the record", StretchDib(0x1000, 40, 120, 12)},
      {"bitmap bits of a huge size", StretchDib(80, 40, 120, 0xFFFFFFF0u)},
      {"font record cut short", Raw(EMR_EXTCREATEFONTINDIRECTW, {1, 0xFFFFFFF0u})},
      {"transform change without its mode", Raw(EMR_MODIFYWORLDTRANSFORM, {0, 0, 0, 0, 0, 0})},
  };
}

TEST(MetafileConversion, DamagedRecordEndsThePictureOnly) {
  TempDir Dir;
  WritePdf(
      Dir.File("damaged.pdf"), [](TPDFDocument& D) { D.SetResolution(96); },
      [](TPDFDocument& D) {
        for (const auto& [Name, Record] : DamagedRecords()) {
          SCOPED_TRACE(Name);
          // Convert is called without any guard, so an exception escaping from the damaged record
          // would fail the test as well.
          const std::string Lines = Convert(D, Emf({Box(EMR_RECTANGLE, {0, 0, 4, 4}), Record,
                                                    Box(EMR_RECTANGLE, {8, 8, 12, 12})}));
          // Only the beginning is compared, because a damaged record may still have written
          // something of its own, such as a font selection, before it was given up.
          EXPECT_EQ(Lines.rfind("1 1 1 rg\n0 0 0 RG\n[] 0 d\n0.75 w\n0 842 2.25 -2.25 re\nB", 0),
                    0u)
              << Lines;
          // The second rectangle would start at (8, 8), which is 6 pt across and 842 - 6 = 836 pt
          // up.
          EXPECT_EQ(Lines.find("6 836"), std::string::npos) << Lines;  // the second rectangle
          // A text record that fails halfway must not leave BT open, or what is drawn on the page
          // next would land inside a text object.
          EXPECT_FALSE(D.CurrentPage()->InTextObject());
          D.AddPage();
        }
      });
}

// ---- against the metafile player's pixels ------------------------------------------------------

// Dark pixels of a 200 x 150 picture: how many, their bounding box and their centre.
struct TInk {
  // The bounds start out inverted so that the first pixel added sets all four. X and Y hold sums,
  // not the centre itself: a reader of this type divides them by Count and has to make sure that
  // it isn't zero.
  int64_t Count = 0;
  int32_t Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
  double X = 0, Y = 0;
  void Add(int32_t Px, int32_t Py) {
    ++Count;
    Left = std::min(Left, Px), Top = std::min(Top, Py), Right = std::max(Right, Px),
    Bottom = std::max(Bottom, Py);
    X += Px, Y += Py;
  }
};
// These match the default bounds of Emf, so the player draws at scale 1 and its pixels can be
// compared with page pixels at 96 dpi.
constexpr int32_t InkWidth = 200, InkHeight = 150;

TInk PlayerInk(const std::string& Bytes) {
  TMetafile Metafile;
  Metafile.SetEnhancedData(Bytes);
  QImage Image(InkWidth, InkHeight, QImage::Format_RGB32);
  // A new QImage has undefined content, and the pixels the picture leaves alone must count as
  // light.
  Image.fill(Qt::white);
  {
    TQtCanvas Canvas(Image);
    Metafile.Draw(Canvas, TRect{0, 0, InkWidth, InkHeight});
    // Drawing has to be complete in the image before its pixels are read; the canvas is also gone
    // by then.
    Canvas.Flush();
  }
  TInk Ink;
  for (int32_t Y = 0; Y < InkHeight; ++Y)
    for (int32_t X = 0; X < InkWidth; ++X)
      if (qGray(Image.pixel(X, Y)) < 128)
        Ink.Add(X, Y);
  return Ink;
}

// The converted page rendered at 96 dpi, where a canvas unit is a pixel.
TInk PdfInk(const std::string& Bytes, TempDir& Dir) {
  // The picture is the document's only page, and pdftoppm adds the page number to the output name,
  // hence "ink-1.pgm". The crop starts at the page's top left corner, where the metafile's origin
  // lands.
  const std::string Path = Dir.File("ink.pdf");
  WritePdf(
      Path, [](TPDFDocument& D) { D.SetResolution(96); },
      [&](TPDFDocument& D) { Convert(D, Bytes); });
  const ToolResult Render =
      RunTool({"pdftoppm", "-gray", "-r", "96", "-x", "0", "-y", "0", "-W",
               std::to_string(InkWidth), "-H", std::to_string(InkHeight), Path, Dir.File("ink")});
  EXPECT_EQ(Render.ExitCode, 0) << Render.Errors;
  const std::string Pgm = ReadFileBytes(Dir.File("ink-1.pgm"));
  // "P5\n200 150\n255\n" and the gray bytes.
  size_t At = 0;
  for (int Fields = 0; Fields < 4; ++At)
    if (At + 1 < Pgm.size() && std::isspace(uint8_t(Pgm[At])))
      ++Fields;
  TInk Ink;
  if (Pgm.size() - At < size_t(InkWidth) * InkHeight) {
    ADD_FAILURE() << "short render";
    return Ink;
  }
  for (int32_t Y = 0; Y < InkHeight; ++Y)
    for (int32_t X = 0; X < InkWidth; ++X)
      if (uint8_t(Pgm[At + size_t(Y) * InkWidth + size_t(X)]) < 128)
        Ink.Add(X, Y);
  return Ink;
}

void ExpectSameInk(const std::string& Bytes) {
  TempDir Dir;
  // The same bytes go both ways, so the comparison needs no expected values of its own.
  const TInk Player = PlayerInk(Bytes), Pdf = PdfInk(Bytes, Dir);
  // A picture that draws nothing on either side would otherwise agree with itself. Stopping here
  // also keeps the divisions below away from a player count of zero.
  ASSERT_GT(Player.Count, 100);
  // Ten percent of the area and two pixels at each edge leave room for the two renderers'
  // different treatment of edge pixels, while a wrong scale or order of transforms moves the
  // shapes much further.
  EXPECT_NEAR(double(Pdf.Count), double(Player.Count), 0.1 * double(Player.Count));
  EXPECT_NEAR(Pdf.Left, Player.Left, 2);
  EXPECT_NEAR(Pdf.Top, Player.Top, 2);
  EXPECT_NEAR(Pdf.Right, Player.Right, 2);
  EXPECT_NEAR(Pdf.Bottom, Player.Bottom, 2);
  // The player's aliased polygon fill covers the pixels one right and one below the ones GDI
  // (and the PDF) cover, so polygons may put the centre up to a pixel apart; rectangles agree.
  EXPECT_NEAR(Pdf.X / double(Pdf.Count), Player.X / double(Player.Count), 1.5);
  EXPECT_NEAR(Pdf.Y / double(Pdf.Count), Player.Y / double(Player.Count), 1.5);
}

TEST(MetafileConversion, NestedWorldTransformsLandWhereThePlayerDrawsThem) {
  MVX_REQUIRE_TOOL("pdftoppm");
  const float C = 0.8660254f, S = 0.5f;  // 30 degrees
  // The polygon is turned first, then doubled, then shifted by (10, 5) and (20, 10), so its corner
  // (0, 0) lands on (30, 15). The restore brings back the plain doubling; with the left shift of
  // 30 the rectangle's x runs from (20 + 30) x 2 + 10 = 110 to 150 and its y from 45 to 85. Both
  // shapes stay inside 200 x 150 and apart from each other, so an error in either shows in the
  // bounding box or the centre.
  ExpectSameInk(
      Emf({Stock(BLACK_BRUSH), Stock(NULL_PEN),
           Transform(EMR_SETWORLDTRANSFORM, {2, 0, 0, 2, 10, 5}), Rec(EMR_SAVEDC, {}),
           Transform(EMR_MODIFYWORLDTRANSFORM, {C, S, -S, C, 0, 0}, MWT_LEFTMULTIPLY),
           Transform(EMR_MODIFYWORLDTRANSFORM, {1, 0, 0, 1, 20, 10}, MWT_RIGHTMULTIPLY),
           Poly16(EMR_POLYGON16, {{0, 0}, {20, 0}, {20, 20}, {0, 20}}), Rec(EMR_RESTOREDC, {-1}),
           Transform(EMR_MODIFYWORLDTRANSFORM, {1, 0, 0, 1, 30, 0}, MWT_LEFTMULTIPLY),
           Box(EMR_RECTANGLE, {20, 20, 40, 40})}));
}

TEST(MetafileConversion, PathBuiltAcrossStateAndPolyRecordsFillsWhereThePlayerFillsIt) {
  MVX_REQUIRE_TOOL("pdftoppm");
  // The brush is selected while the path is open, which must neither end the path nor be lost: the
  // fill uses it at the end. The polyline leaves its triangle open and filling closes it; the
  // square comes from a second record in the same path.
  ExpectSameInk(Emf({Stock(NULL_PEN), Rec(EMR_BEGINPATH, {}),
                     Poly16(EMR_POLYLINE16, {{20, 20}, {80, 20}, {80, 60}}), Stock(BLACK_BRUSH),
                     Poly16(EMR_POLYGON16, {{100, 80}, {160, 80}, {160, 140}, {100, 140}}),
                     Rec(EMR_ENDPATH, {}), Rec(EMR_FILLPATH, {0, 0, 0, 0})}));
}

// Text drawn on a page's canvas reaches the file as text a reader gives back, in reading order.
TEST(MetafileConversion, ReaderFindsTheTextDrawnOnThePageCanvas) {
  MVX_REQUIRE_TOOL("pdftotext");
  TempDir Dir;
  const std::string Path = Dir.File("canvas-text.pdf");
  WritePdf(
      Path, [](TPDFDocument& D) { D.SetResolution(96); },
      [](TPDFDocument& D) {
        // This text goes through the page's own canvas and not through Convert, so it covers the
        // route from drawing calls to page content.
        TCanvas& Canvas = *D.GetCanvas();
        Canvas.Font().SetName("Arial");
        Canvas.Font().SetHeight(-16);
        Canvas.TextOut(96, 96, std::string("Converted metafile text"));
        Canvas.SetTextAlign(TA_CENTER);
        Canvas.TextOut(300, 160, std::string("centred below it"));
      });
  // The "-" sends the extracted text to standard output, where RunTool collects it.
  const ToolResult Text = RunTool({"pdftotext", Path, "-"});
  ASSERT_EQ(Text.ExitCode, 0) << Text.Errors;
  const size_t First = Text.Output.find("Converted metafile text");
  EXPECT_NE(First, std::string::npos) << Text.Output;
  // Searching from First is what checks the order: the second text must come after the first. If
  // the first is missing, this search starts at npos and fails too.
  EXPECT_NE(Text.Output.find("centred below it", First), std::string::npos) << Text.Output;
}

// Every bitmap record adds an image: CCITT for 1 bit per pixel, JPEG or Flate by the document's
// option otherwise. It fills the record's inclusive bounds (here 10 x 10 pixels), or the
// destination when the bounds are empty.
TEST(MetafileConversion, BitmapRecordsBecomeImages) {
  for (const bool Jpeg : {false, true}) {
    SCOPED_TRACE(Jpeg ? "EMFImageAsJpeg" : "Flate");
    TempDir Dir;
    WritePdf(
        Dir.File("bitmaps.pdf"),
        [&](TPDFDocument& D) {
          D.SetResolution(96);
          D.SetEMFImageAsJpeg(Jpeg);
        },
        [&](TPDFDocument& D) {
          // Used twice in the metafile to show that equal bitmaps are not merged: they become Im1
          // and Im2.
          const std::string Colour = StretchDib({10, 10, 19, 19}, 24);
          // Bounds 10..19 are inclusive, so the image ends at 20 units, 15 pt down, and its matrix
          // has y = 827. The last record has empty bounds and falls back to the destination of 20
          // x 10 units: 15 x 7.5 pt with y = 842 - 7.5 = 834.5.
          EXPECT_EQ(Convert(D, Emf({StretchDib({10, 10, 19, 19}, 1), Colour, Colour,
                                    StretchDib({0, 0, -1, -1}, 24)})),
                    "q\n1 0 0 1 7.5 827 cm\n7.5 0 0 7.5 0 0 cm\n/Im0 Do\nQ\nq\n1 0 0 1 7.5 827 cm\n"
                    "7.5 0 0 7.5 0 0 cm\n/Im1 Do\nQ\nq\n1 0 0 1 7.5 827 cm\n7.5 0 0 7.5 0 0 cm\n"
                    "/Im2 Do\nQ\nq\n1 0 0 1 0 834.5 cm\n15 0 0 7.5 0 0 cm\n/Im3 Do\nQ");
          // Stops here if the count is wrong, since the checks below index the images directly.
          ASSERT_EQ(D.Images().Count(), 4);
          // The 1-bit image keeps its kind under both settings of the option; only the 24-bit ones
          // follow it.
          EXPECT_EQ(D.Images().Image(0).Kind(), 4);
          for (int32_t I = 1; I < 4; ++I)
            EXPECT_EQ(D.Images().Image(I).Kind(), Jpeg ? 1 : 0);
        });
  }
}

// The size is the bounds' right and bottom edges in canvas units plus one (here k = 72 / 96);
// before a metafile is loaded there is none.
// Font records of absurd sizes, which files may hold, still give text of a size a page can
// take, placed by finite measures; nothing measured of them overflows.
TEST(MetafileConversion, AbsurdFontSizesAreBounded) {
  struct TCase {
    const char* Name;
    int32_t Height, Width;
  };
  // INT32_MIN has no positive counterpart in 32 bits, so merely taking the absolute value of such
  // a height or width would overflow. Heights are tried with both signs because the sign decides
  // whether the character or the cell is measured.
  const TCase Cases[] = {
      {"largest character height", -INT32_MAX, 0}, {"smallest height", INT32_MIN, 0},
      {"largest cell height", INT32_MAX, 0},       {"two billion each way", -2000000000, 2000000000},
      {"largest width", -16, INT32_MAX},           {"negative width", -16, INT32_MIN},
  };
  TempDir Dir;
  WritePdf(
      Dir.File("absurd.pdf"), [](TPDFDocument& D) { D.SetResolution(96); },
      [&](TPDFDocument& D) {
        for (const TCase& Case : Cases) {
          SCOPED_TRACE(Case.Name);
          // Font has no parameter for the width, so it is patched into the finished record; the
          // record's length and the other fields stay as they are.
          std::string Record = Font(1, Case.Height, 0, u"Liberation Sans");
          std::memcpy(&Record[16], &Case.Width, 4);  // the LOGFONT's width
          TEmfRecordBuilder Small(EMR_SMALLTEXTOUT);
          Small.Int32(0).Int32(40).UInt32(2).UInt32(0x300).UInt32(1).Float(1).Float(1);
          Small.UInt8('o').UInt8('k');
          // Baseline and bottom alignment measure the font's cell; every text is placed on the
          // font's ascent.
          const std::string Lines =
              Convert(D, Emf({Record, Select(1), Rec(EMR_SETTEXTALIGN, {TA_BASELINE}), TextW(0, 0, u"a", {9}),
                              Rec(EMR_SETTEXTALIGN, {TA_BOTTOM | TA_CENTER}), TextW(5, 5, u"b", {}),
                              Small.Finish()}));
          // All three texts must still be shown, in order: an absurd size may be limited but must
          // not make the text disappear.
          EXPECT_EQ(ShownTexts(Lines), (std::vector<std::string>{"a", "b", "ok"})) << Lines;
          // A measure that had become infinite or undefined would be printed into the page lines
          // as one of these words.
          EXPECT_EQ(Lines.find("nan"), std::string::npos) << Lines;
          EXPECT_EQ(Lines.find("inf"), std::string::npos) << Lines;
          D.AddPage();
          D.CurrentPage()->DeleteCanvas();
        }
      });
}

TEST(MetafileConversion, SizeComesFromTheBoundsAndNeedsAMetafile) {
  TempDir Dir;
  // No resolution is set here, so the sizes expected below rest on the document's default.
  WritePdf(Dir.File("size.pdf"), {}, [](TPDFDocument& D) {
    TEMWParser Parser(*D.CurrentPage());
    int32_t W = 0, H = 0;
    // Both calls are made before LoadMetafile and have to throw; the same parser must still work
    // once it has been given a metafile.
    EXPECT_THROW(Parser.GetMetafileSize(W, H), TPDFException);
    EXPECT_THROW(Parser.Execute(), TPDFException);
    TMetafile Metafile;
    Metafile.SetEnhancedData(Emf({Box(EMR_RECTANGLE, {0, 0, 4, 4})}, TRect{0, 0, 199, 149}));
    Parser.LoadMetafile(Metafile);
    Parser.GetMetafileSize(W, H);
    // 199 x 0.75 = 149.25 rounds down to 149, while the height's 149 x 0.75 = 111.75 rounds up to
    // 112, so the pair covers rounding in both directions.
    EXPECT_EQ(W, 150);  // Round(199 x 0.75) + 1
    EXPECT_EQ(H, 113);  // Round(149 x 0.75) + 1
  });
}

}  // namespace
