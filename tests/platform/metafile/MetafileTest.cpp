// Metafiles: the records a recording writes, the round trip through EMF and placeable WMF files
// back onto an image, independent readers of the files, and malformed input.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/metafile/EmfRecords.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileCanvas.h"
#include "platform/metafile/Wmf.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/GraphicFactory.h"
#include "platform/pictures/Picture.h"
#include "tests/support/TestSupport.h"

using namespace mvx::emf;

namespace {

constexpr int32_t PictureWidth = 120;
constexpr int32_t PictureHeight = 80;

// Records Draw on a metafile of the picture's size.
TMetafile Record(const std::function<void(TCanvas&)>& Draw, int32_t Width = PictureWidth,
                 int32_t Height = PictureHeight) {
  TMetafile Metafile;
  if (Width > 0) {
    Metafile.SetWidth(Width);
    Metafile.SetHeight(Height);
  }
  {
    TMetafileCanvas Canvas(Metafile);
    Draw(Canvas);
  }
  return Metafile;
}

std::vector<uint32_t> RecordTypes(const TMetafile& Metafile) {
  TEmfReader Reader(Metafile.EnhancedData());
  std::vector<uint32_t> Types;
  for (const TEmfRecord& R : Reader.Records())
    Types.push_back(R.Type);
  return Types;
}

// The records of one type, in order.
std::vector<TEmfRecord> RecordsOf(const TEmfReader& Reader, uint32_t Type) {
  std::vector<TEmfRecord> Out;
  for (const TEmfRecord& R : Reader.Records())
    if (R.Type == Type)
      Out.push_back(R);
  return Out;
}

QImage WhiteImage(int32_t Width = PictureWidth, int32_t Height = PictureHeight) {
  QImage Image(Width, Height, QImage::Format_ARGB32);
  Image.fill(0xFFFFFFFF);
  return Image;
}

TImageBits Checkers() {
  TImageBits Bits;
  Bits.Width = 8;
  Bits.Height = 6;
  for (int32_t Y = 0; Y < Bits.Height; ++Y)
    for (int32_t X = 0; X < Bits.Width; ++X)
      Bits.Pixels.push_back((X + Y) % 2 ? 0xFF0000FFu : 0xFFFFFF00u);
  return Bits;
}

// Lines, rectangles, text and a picture, with a saved state and a clip on the way.
void SmallDrawing(TCanvas& Canvas) {
  Canvas.Pen().SetColor(0x0000FF);  // red
  Canvas.Pen().SetWidth(1);
  Canvas.MoveTo(5, 5);
  Canvas.LineTo(100, 5);
  Canvas.LineTo(100, 40);
  Canvas.Brush().SetColor(0x00FF00);  // green
  Canvas.Rectangle(10, 10, 40, 30);
  Canvas.Brush().SetStyle(bsClear);
  Canvas.Pen().SetColor(0xFF0000);  // blue
  Canvas.Pen().SetWidth(3);
  Canvas.Rectangle(50, 10, 90, 30);
  Canvas.SaveDC();
  Canvas.IntersectClipRect(0, 40, 60, 80);
  Canvas.Brush().SetColor(0x00FFFF);  // yellow
  Canvas.FillRect(TRect{40, 35, 80, 50});  // clipped at x 60 and y 40
  Canvas.RestoreDC(-1);
  Canvas.Font().SetName("Arial");
  Canvas.Font().SetHeight(-13);
  Canvas.Font().SetColor(0x000000);
  Canvas.SetBkMode(TRANSPARENT);
  Canvas.TextOut(10, 55, std::u16string_view(u"Metafile"));
  const TImageBits Bits = Checkers();
  Canvas.DrawImageBits(TRect{90, 50, 106, 62}, Bits, TRect{0, 0, 8, 6});
}

std::string Save(TMetafile& Metafile) {
  TMemoryStream Stream;
  Metafile.SaveToStream(Stream);
  return Stream.Bytes();
}

TMetafile Load(const std::string& Bytes) {
  TMemoryStream Stream;
  Stream.WriteString(Bytes);
  Stream.SetPosition(0);
  TMetafile Metafile;
  Metafile.LoadFromStream(Stream);
  return Metafile;
}

QImage Play(TMetafile& Metafile, int32_t Width = PictureWidth, int32_t Height = PictureHeight) {
  QImage Image = WhiteImage(Width, Height);
  {
    TQtCanvas Canvas(Image);
    Canvas.StretchDraw(TRect{0, 0, Width, Height}, Metafile);
  }
  return Image;
}

int CountDifferentPixels(const QImage& A, const QImage& B) {
  int Count = 0;
  for (int Y = 0; Y < A.height(); ++Y)
    for (int X = 0; X < A.width(); ++X)
      if (A.pixel(X, Y) != B.pixel(X, Y))
        ++Count;
  return Count;
}

uint32_t Rgb(const QImage& Image, int X, int Y) { return Image.pixel(X, Y) & 0xFFFFFF; }

}  // namespace

TEST(MetafileCanvas, RecordsObjectsShapesAndHeader) {
  TMetafile Metafile = Record([](TCanvas& Canvas) {
    Canvas.Pen().SetColor(0x0000FF);
    Canvas.Rectangle(10, 10, 20, 20);
    Canvas.Brush().SetStyle(bsClear);
    Canvas.Ellipse(30, 10, 40, 20);
  });
  EXPECT_EQ(RecordTypes(Metafile),
            (std::vector<uint32_t>{EMR_HEADER, EMR_CREATEPEN, EMR_SELECTOBJECT, EMR_RECTANGLE, EMR_SETBKMODE,
                                   EMR_SELECTOBJECT, EMR_ELLIPSE, EMR_SELECTOBJECT, EMR_DELETEOBJECT, EMR_EOF}));
  TEmfReader Reader(Metafile.EnhancedData());
  const TEmfHeader& H = Reader.Header();
  EXPECT_EQ(H.Bounds, (TRect{10, 10, 39, 19}));  // inclusive device pixels
  EXPECT_EQ(H.Frame, (TRect{0, 0, Metafile.MMWidth() - 1, Metafile.MMHeight() - 1}));
  EXPECT_EQ(Metafile.Width(), PictureWidth);
  EXPECT_EQ(H.Bytes, Metafile.EnhancedData().size());
  EXPECT_EQ(H.Records, 10u);
  EXPECT_EQ(H.Handles, 2);  // slot 0 and the pen
  EXPECT_EQ(H.Device, (TSize{1920, 1440}));
  EXPECT_EQ(H.Millimeters, (TSize{508, 381}));

  const TEmfRecord& Pen = Reader.Records()[1];
  EXPECT_EQ(Pen.UInt32(8), 1u);            // object index
  EXPECT_EQ(Pen.UInt32(12), 0u);           // PS_SOLID
  EXPECT_EQ(Pen.Int32(16), 1);             // width
  EXPECT_EQ(Pen.UInt32(24), 0x0000FFu);    // COLORREF red
  EXPECT_EQ(Reader.Records()[2].UInt32(8), 1u);
  EXPECT_EQ(Reader.Records()[3].RectL(8), (TRect{10, 10, 20, 20}));
  EXPECT_EQ(Reader.Records()[4].Int32(8), TRANSPARENT);  // a clear brush draws no background
  EXPECT_EQ(Reader.Records()[5].UInt32(8), ENHMETA_STOCK_OBJECT | NULL_BRUSH);
  EXPECT_EQ(Reader.Records()[7].UInt32(8), ENHMETA_STOCK_OBJECT | BLACK_PEN);
  EXPECT_EQ(Reader.Records()[8].UInt32(8), 1u);
}

// Objects are created into free slots, selected only while they exist, never deleted while
// selected (here or in a saved state), and all gone at the end.
TEST(MetafileCanvas, ObjectLifetimesSurviveSavedStates) {
  TMetafile Metafile = Record([](TCanvas& Canvas) {
    Canvas.Pen().SetColor(0x0000FF);
    Canvas.LineTo(10, 10);
    Canvas.SaveDC();
    Canvas.Pen().SetColor(0x00FF00);
    Canvas.Brush().SetColor(0x112233);
    Canvas.Rectangle(0, 0, 5, 5);
    Canvas.SaveDC();
    Canvas.Pen().SetColor(0xFF0000);
    Canvas.LineTo(20, 20);
    Canvas.RestoreDC(1);
    Canvas.LineTo(30, 30);  // the red pen again, as saved
    Canvas.Pen().SetColor(0x808080);
    Canvas.Rectangle(0, 0, 5, 5);
  });
  TEmfReader Reader(Metafile.EnhancedData());
  struct TLevel {
    uint32_t Pen = ENHMETA_STOCK_OBJECT | BLACK_PEN, Brush = ENHMETA_STOCK_OBJECT | WHITE_BRUSH;
  };
  std::vector<bool> Live(Reader.Header().Handles, false);
  std::vector<char> Kind(Reader.Header().Handles, 0);
  std::vector<TLevel> Saved;
  TLevel Now;
  auto InUse = [&](uint32_t Index) {
    if (Now.Pen == Index || Now.Brush == Index)
      return true;
    for (const TLevel& L : Saved)
      if (L.Pen == Index || L.Brush == Index)
        return true;
    return false;
  };
  for (const TEmfRecord& R : Reader.Records()) {
    const uint32_t Index = R.Type == EMR_RESTOREDC || R.Type == EMR_SAVEDC ? 0 : R.Size >= 12 ? R.UInt32(8) : 0;
    switch (R.Type) {
    case EMR_CREATEPEN:
    case EMR_CREATEBRUSHINDIRECT:
      ASSERT_LT(Index, Live.size());
      EXPECT_FALSE(Live[Index]) << "slot " << Index << " reused while live";
      Live[Index] = true;
      Kind[Index] = R.Type == EMR_CREATEPEN ? 'p' : 'b';
      break;
    case EMR_SELECTOBJECT:
      if (Index & ENHMETA_STOCK_OBJECT) {
        const uint32_t N = Index & ~ENHMETA_STOCK_OBJECT;
        (N <= NULL_BRUSH ? Now.Brush : Now.Pen) = Index;
      } else {
        ASSERT_LT(Index, Live.size());
        EXPECT_TRUE(Live[Index]) << "selected a deleted object " << Index;
        (Kind[Index] == 'p' ? Now.Pen : Now.Brush) = Index;
      }
      break;
    case EMR_DELETEOBJECT:
      ASSERT_LT(Index, Live.size());
      EXPECT_TRUE(Live[Index]);
      EXPECT_FALSE(InUse(Index)) << "deleted object " << Index << " while selected";
      Live[Index] = false;
      break;
    case EMR_SAVEDC: Saved.push_back(Now); break;
    case EMR_RESTOREDC: {
      const int32_t Relative = R.Int32(8);
      const size_t To = Relative < 0 ? Saved.size() + Relative : size_t(Relative - 1);
      ASSERT_LT(To, Saved.size());
      Now = Saved[To];
      Saved.resize(To);
      break;
    }
    default: break;
    }
  }
  for (size_t I = 1; I < Live.size(); ++I)
    EXPECT_FALSE(Live[I]) << "object " << I << " never deleted";
}

TEST(MetafileCanvas, NothingDrawnGivesEmptyBoundsAndFrame) {
  TMetafile Metafile = Record([](TCanvas&) {}, 0, 0);
  TEmfReader Reader(Metafile.EnhancedData());
  EXPECT_EQ(Reader.Header().Bounds, (TRect{0, 0, -1, -1}));
  EXPECT_EQ(Reader.Header().Frame, (TRect{0, 0, -1, -1}));
  EXPECT_EQ(RecordTypes(Metafile), (std::vector<uint32_t>{EMR_HEADER, EMR_EOF}));
  EXPECT_EQ(Metafile.Width(), 0);
  EXPECT_EQ(Metafile.MMWidth(), 0);
}

TEST(MetafileCanvas, FrameFollowsTheDrawingWhenNoSizeWasSet) {
  TMetafile Metafile = Record([](TCanvas& Canvas) { Canvas.FillRect(TRect{0, 0, 96, 48}); }, 0, 0);
  TEmfReader Reader(Metafile.EnhancedData());
  EXPECT_EQ(Reader.Header().Bounds, (TRect{0, 0, 95, 47}));
  EXPECT_EQ(Reader.Header().Frame, (TRect{0, 0, 2539, 1269}));  // one inch by half an inch
  EXPECT_EQ(Metafile.MMWidth(), 2540);
  EXPECT_EQ(Metafile.Width(), 96);
}

TEST(MetafileCanvas, TextRecordsAlwaysCarryAdvances) {
  std::vector<int32_t> Expected;
  TMetafile Metafile = Record([&Expected](TCanvas& Canvas) {
    Canvas.Font().SetName("Arial");
    Canvas.Font().SetHeight(-16);
    Canvas.Font().SetColor(0x123456);
    Canvas.SetTextCharacterExtra(2);
    for (char16_t C : std::u16string(u"AVa"))
      Expected.push_back(Canvas.TextWidth(std::u16string_view(&C, 1)) - 2 + 2);
    Canvas.TextOut(7, 9, std::u16string_view(u"AVa"));
  });
  TEmfReader Reader(Metafile.EnhancedData());
  const auto Fonts = RecordsOf(Reader, EMR_EXTCREATEFONTINDIRECTW);
  ASSERT_EQ(Fonts.size(), 1u);
  EXPECT_EQ(Fonts[0].Int32(12), -16);               // lfHeight
  EXPECT_EQ(Fonts[0].UInt16(12 + 28), uint16_t('A'));  // face "Arial"
  const auto Colors = RecordsOf(Reader, EMR_SETTEXTCOLOR);
  ASSERT_EQ(Colors.size(), 1u);
  EXPECT_EQ(Colors[0].UInt32(8), 0x123456u);
  const auto Texts = RecordsOf(Reader, EMR_EXTTEXTOUTW);
  ASSERT_EQ(Texts.size(), 1u);
  const TEmfRecord& T = Texts[0];
  EXPECT_EQ(T.PointL(36), (TPoint{7, 9}));
  ASSERT_EQ(T.UInt32(44), 3u);
  EXPECT_EQ(T.UInt16(T.UInt32(48)), uint16_t('A'));
  const uint32_t OffDx = T.UInt32(72);
  ASSERT_NE(OffDx, 0u);
  for (uint32_t I = 0; I < 3; ++I)
    EXPECT_EQ(T.Int32(OffDx + 4 * I), Expected[I]) << I;
}

TEST(MetafileCanvas, PicturesBecomeStretchDibBitsFlattenedOverWhite) {
  TMetafile Metafile = Record([](TCanvas& Canvas) {
    TImageBits Bits;
    Bits.Width = 2;
    Bits.Height = 1;
    Bits.HasAlpha = true;
    Bits.Pixels = {0x00000000u, 0x80FF0000u};  // transparent, half-transparent red
    Canvas.DrawImageBits(TRect{4, 4, 8, 6}, Bits, TRect{0, 0, 2, 1});
  });
  TEmfReader Reader(Metafile.EnhancedData());
  const auto Dibs = RecordsOf(Reader, EMR_STRETCHDIBITS);
  ASSERT_EQ(Dibs.size(), 1u);
  const TEmfRecord& D = Dibs[0];
  EXPECT_EQ(D.Int32(24), 4);   // xDest
  EXPECT_EQ(D.Int32(72), 4);   // cxDest
  EXPECT_EQ(D.Int32(76), 2);   // cyDest
  EXPECT_EQ(D.UInt32(68), SRCCOPY);
  const uint32_t Bmi = D.UInt32(48);
  EXPECT_EQ(D.UInt16(Bmi + 14), 24);  // opaque 24-bit pixels
  const uint32_t Pixels = D.UInt32(56);
  // Blue, green, red of each pixel: white, then red over white at half strength.
  EXPECT_EQ(D.UInt8(Pixels), 0xFF);
  EXPECT_EQ(D.UInt8(Pixels + 2), 0xFF);
  EXPECT_EQ(D.UInt8(Pixels + 3), 0x7F);
  EXPECT_EQ(D.UInt8(Pixels + 5), 0xFF);
}

TEST(Metafile, PlaysBackThroughAnEmfFileToTheSamePixels) {
  QImage Direct = WhiteImage();
  {
    TQtCanvas Canvas(Direct);
    SmallDrawing(Canvas);
  }
  // The drawing itself, at chosen points.
  EXPECT_EQ(Rgb(Direct, 50, 5), 0xFF0000u);   // red line (QImage is 0xRRGGBB)
  EXPECT_EQ(Rgb(Direct, 20, 20), 0x00FF00u);  // green fill
  EXPECT_EQ(Rgb(Direct, 50, 45), 0xFFFF00u);  // yellow inside the clip
  EXPECT_EQ(Rgb(Direct, 70, 45), 0xFFFFFFu);  // clipped away
  EXPECT_EQ(Rgb(Direct, 91, 51), 0xFFFF00u);  // the picture

  TMetafile Recorded = Record(SmallDrawing);
  mvx::test::TempDir Dir;
  Recorded.SaveToFile(Dir.File("drawing.emf"));
  TMetafile Loaded;
  Loaded.LoadFromFile(Dir.File("drawing.emf"));
  EXPECT_TRUE(Loaded.Enhanced());
  EXPECT_EQ(Loaded.Width(), PictureWidth);
  EXPECT_EQ(Loaded.Height(), PictureHeight);
  const QImage Played = Play(Loaded);
  EXPECT_EQ(CountDifferentPixels(Direct, Played), 0);
}

// The mapping is recorded and played as the canvas applies it: logical units twice the pixels.
TEST(Metafile, PlaysBackMappedDrawingToTheSamePixels) {
  auto Mapped = [](TCanvas& Canvas) {
    Canvas.SetMapMode(MM_ANISOTROPIC);
    Canvas.SetWindowExt(200, 200);
    Canvas.SetViewportExt(100, 100);
    Canvas.SetWindowOrg(-20, 0);
    Canvas.Brush().SetColor(0xFF0000);
    Canvas.Pen().SetColor(0x0000FF);
    Canvas.Pen().SetWidth(4);
    Canvas.Rectangle(0, 0, 100, 60);
    Canvas.Ellipse(120, 20, 200, 100);
    const TPoint Points[] = {{10, 90}, {60, 150}, {110, 90}};
    Canvas.Polygon(Points);
  };
  QImage Direct = WhiteImage();
  {
    TQtCanvas Canvas(Direct);
    Mapped(Canvas);
  }
  EXPECT_EQ(Rgb(Direct, 35, 15), 0x0000FFu);  // logical (50, 30): inside the blue rectangle
  TMetafile Recorded = Record(Mapped);
  TMetafile Loaded = Load(Save(Recorded));
  EXPECT_EQ(CountDifferentPixels(Direct, Play(Loaded)), 0);
}

// A metafile drawn on a metafile canvas (as a picture is turned into a plain metafile for
// RTF) plays back as the original drawn at that place.
TEST(Metafile, MetafileDrawnIntoAnotherPlaysTheSame) {
  TMetafile Inner = Record(SmallDrawing);
  TMetafile Outer = Record([&Inner](TCanvas& Canvas) { Canvas.Draw(0, 0, Inner); });
  const QImage Direct = Play(Inner);
  EXPECT_EQ(CountDifferentPixels(Direct, Play(Outer)), 0);
}

TEST(MetafileCanvas, RecordsStateAndClipRecords) {
  TMetafile Metafile = Record([](TCanvas& Canvas) {
    Canvas.SaveDC();
    Canvas.SetTextAlign(TA_BASELINE | TA_CENTER);
    Canvas.SetBkColor(0x00FF00);
    Canvas.IntersectClipRect(1, 2, 30, 40);
    Canvas.ExcludeClipRect(5, 6, 7, 8);
    Canvas.SelectClipRect(nullptr);
    Canvas.RestoreDC(-1);
  });
  EXPECT_EQ(RecordTypes(Metafile),
            (std::vector<uint32_t>{EMR_HEADER, EMR_SAVEDC, EMR_SETTEXTALIGN, EMR_SETBKCOLOR, EMR_INTERSECTCLIPRECT,
                                   EMR_EXCLUDECLIPRECT, EMR_EXTSELECTCLIPRGN, EMR_RESTOREDC, EMR_EOF}));
  TEmfReader Reader(Metafile.EnhancedData());
  const auto& R = Reader.Records();
  EXPECT_EQ(R[2].UInt32(8), TA_BASELINE | TA_CENTER);
  EXPECT_EQ(R[3].UInt32(8), 0x00FF00u);
  EXPECT_EQ(R[4].RectL(8), (TRect{1, 2, 30, 40}));
  EXPECT_EQ(R[5].RectL(8), (TRect{5, 6, 7, 8}));
  EXPECT_EQ(R[6].UInt32(8), 0u);        // no region data:
  EXPECT_EQ(R[6].Int32(12), RGN_COPY);  // the clip is removed
  EXPECT_EQ(R[7].Int32(8), -1);
}

TEST(Metafile, StretchesTheFrameIntoTheRectangle) {
  TMetafile Metafile = Record([](TCanvas& Canvas) {
    Canvas.Brush().SetColor(0x0000FF);
    Canvas.FillRect(TRect{0, 0, 60, 40});  // the top-left quarter
  });
  const QImage Image = Play(Metafile, 240, 160);
  EXPECT_EQ(Rgb(Image, 2, 2), 0xFF0000u);
  EXPECT_EQ(Rgb(Image, 118, 78), 0xFF0000u);
  EXPECT_EQ(Rgb(Image, 122, 82), 0xFFFFFFu);
}

TEST(Metafile, SavesAndLoadsPlaceableWmf) {
  TMetafile Recorded = Record(SmallDrawing);
  Recorded.SetEnhanced(false);
  EXPECT_EQ(Recorded.DefaultExtension(), "wmf");
  const std::string Wmf = Save(Recorded);
  ASSERT_TRUE(mvx::wmf::LooksLikePlaceable(Wmf));
  TMetafile Loaded = Load(Wmf);
  EXPECT_FALSE(Loaded.Enhanced());
  EXPECT_EQ(Loaded.Inch(), 96);
  EXPECT_EQ(Loaded.Width(), PictureWidth);
  EXPECT_EQ(Loaded.Height(), PictureHeight);
  const QImage Image = Play(Loaded);
  EXPECT_EQ(Rgb(Image, 50, 5), 0xFF0000u);
  EXPECT_EQ(Rgb(Image, 20, 20), 0x00FF00u);
  EXPECT_EQ(Rgb(Image, 50, 45), 0xFFFF00u);
  EXPECT_EQ(Rgb(Image, 70, 45), 0xFFFFFFu);
  EXPECT_EQ(Rgb(Image, 91, 51), 0xFFFF00u);

  // The records without the 22-byte header, as RTF carries them, with the picture's size.
  TMetafile FromBits;
  FromBits.LoadFromWindowsMetafileBits(Wmf.substr(mvx::wmf::PlaceableHeaderSize), MM_ANISOTROPIC,
                                       Recorded.MMWidth(), Recorded.MMHeight());
  EXPECT_TRUE(FromBits.Enhanced());
  EXPECT_EQ(FromBits.Width(), PictureWidth);
  const QImage FromBitsImage = Play(FromBits);
  EXPECT_EQ(CountDifferentPixels(Image, FromBitsImage), 0);
}

TEST(Metafile, RegistersWithTheGraphicFactory) {
  mvx::ResetGraphicClasses();
  RegisterMetafileClass();
  std::unique_ptr<TGraphic> Graphic = CreateGraphic("TMetafile");
  ASSERT_NE(Graphic, nullptr);
  EXPECT_EQ(Graphic->ClassName(), "TMetafile");
  EXPECT_EQ(mvx::GraphicClassForExtension("EMF"), "TMetafile");
  EXPECT_EQ(mvx::GraphicClassForExtension("wmf"), "TMetafile");
  // A picture container opens metafiles by extension through the factory.
  mvx::test::TempDir Dir;
  TMetafile Recorded = Record(SmallDrawing);
  Recorded.SaveToFile(Dir.File("drawing.EMF"));
  TPicture Picture;
  Picture.LoadFromFile(Dir.File("drawing.EMF"));
  ASSERT_NE(Picture.Graphic(), nullptr);
  EXPECT_EQ(Picture.Graphic()->ClassName(), "TMetafile");
  EXPECT_EQ(Picture.Graphic()->Width(), PictureWidth);
  mvx::ResetGraphicClasses();
}

TEST(Metafile, AnIndependentReaderConvertsTheEmf) {
  MVX_REQUIRE_TOOL("emf2svg-conv");
  TMetafile Recorded = Record(SmallDrawing);
  mvx::test::TempDir Dir;
  Recorded.SaveToFile(Dir.File("drawing.emf"));
  const auto Result = mvx::test::RunTool({"emf2svg-conv", "-i", Dir.File("drawing.emf"), "-o", Dir.File("drawing.svg")});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Errors;
  const std::string Svg = mvx::test::ReadFileBytes(Dir.File("drawing.svg"));
  EXPECT_NE(Svg.find("Metafile"), std::string::npos);  // the text record was understood
  EXPECT_NE(Svg.find("<image"), std::string::npos);    // and the picture
}

TEST(Metafile, LibreOfficeRendersTheEmfAndWmf) {
  MVX_REQUIRE_TOOL("soffice");
  mvx::test::TempDir Dir;
  TMetafile Recorded = Record(SmallDrawing);
  Recorded.SaveToFile(Dir.File("drawing.emf"));
  Recorded.SetEnhanced(false);
  Recorded.SaveToFile(Dir.File("drawing.wmf"));
  for (const char* Name : {"drawing.emf", "drawing.wmf"}) {
    SCOPED_TRACE(Name);
    const std::string Out = Dir.File(std::string("out-") + Name);
    const auto Result = mvx::test::RunTool({"soffice", "-env:UserInstallation=file://" + Dir.File("profile"), "--headless",
                                       "--convert-to", "png", "--outdir", Out, Dir.File(Name)},
                                      {}, 240);
    ASSERT_EQ(Result.ExitCode, 0) << Result.Errors;
    QImage Png(QString::fromStdString(Out + "/drawing.png"));
    ASSERT_FALSE(Png.isNull()) << Result.Output << Result.Errors;
    // Whatever its scale, the rendering holds the green fill and the red line.
    bool Green = false, Red = false;
    for (int Y = 0; Y < Png.height(); ++Y)
      for (int X = 0; X < Png.width(); ++X) {
        const uint32_t P = Png.pixel(X, Y) & 0xFFFFFF;
        Green |= P == 0x00FF00;
        Red |= P == 0xFF0000;
      }
    EXPECT_TRUE(Green);
    EXPECT_TRUE(Red);
  }
}

// ---- malformed input -------------------------------------------------------------------------

namespace {

void Put32(std::string& Bytes, size_t At, uint32_t Value) {
  for (int I = 0; I < 4; ++I)
    Bytes[At + I] = char((Value >> (8 * I)) & 0xFF);
}
void Put16(std::string& Bytes, size_t At, uint16_t Value) {
  Bytes[At] = char(Value & 0xFF);
  Bytes[At + 1] = char(Value >> 8);
}

std::string ValidEmf() {
  TMetafile M = Record([](TCanvas& Canvas) {
    const TPoint Points[] = {{1, 1}, {10, 1}, {10, 10}};
    Canvas.Polyline(Points);
  });
  return M.EnhancedData();
}

// Offset of the first record of Type in a valid EMF.
size_t RecordOffset(const std::string& Emf, uint32_t Type) {
  TEmfReader Reader(Emf);
  for (const TEmfRecord& R : Reader.Records())
    if (R.Type == Type)
      return size_t(R.Data - reinterpret_cast<const uint8_t*>(Emf.data()));
  return 0;
}

std::string ValidWmf() {
  TMetafile M = Record([](TCanvas& Canvas) {
    const TPoint Points[] = {{1, 1}, {10, 1}, {10, 10}};
    Canvas.Polygon(Points);
  });
  M.SetEnhanced(false);
  return Save(M);
}

}  // namespace

TEST(Metafile, MalformedInputFailsCleanly) {
  const std::string Emf = ValidEmf();
  const size_t Poly = RecordOffset(Emf, EMR_POLYLINE16);
  const std::string Wmf = ValidWmf();
  const size_t FirstWmfRecord = 22 + 18;
  const std::pair<const char*, std::function<std::string()>> Cases[] = {
      {"empty", [] { return std::string(); }},
      {"truncated header", [&] { return Emf.substr(0, 60); }},
      {"bad signature", [&] { std::string B = Emf; B[40] = 'X'; return B; }},
      {"header size below 88", [&] { std::string B = Emf; Put32(B, 4, 80); return B; }},
      {"header size past the data", [&] { std::string B = Emf; Put32(B, 4, 0x7FFFFFF0); return B; }},
      {"byte count past the data", [&] { std::string B = Emf; Put32(B, 48, uint32_t(B.size() + 4)); return B; }},
      {"description past the header", [&] { std::string B = Emf; Put32(B, 60, 1000); Put32(B, 64, 100); return B; }},
      {"device size zero", [&] { std::string B = Emf; Put32(B, 72, 0); return B; }},
      {"record size past the data", [&] { std::string B = Emf; Put32(B, Poly + 4, 0xFFFFFFF0); return B; }},
      {"record size not a multiple of four", [&] { std::string B = Emf; Put32(B, Poly + 4, 30); return B; }},
      {"record size below eight", [&] { std::string B = Emf; Put32(B, Poly + 4, 4); return B; }},
      {"point count past the record", [&] { std::string B = Emf; Put32(B, Poly + 24, 0x40000000); return B; }},
      {"wmf truncated", [&] { return Wmf.substr(0, 30); }},
      {"wmf zero units per inch", [&] { std::string B = Wmf; Put16(B, 14, 0); return B; }},
      {"wmf bad metaheader", [&] { std::string B = Wmf; Put16(B, 22 + 2, 7); return B; }},
      {"wmf record past the data", [&] { std::string B = Wmf; Put32(B, FirstWmfRecord, 0x7FFFFFFF); return B; }},
      {"wmf record below its header", [&] { std::string B = Wmf; Put32(B, FirstWmfRecord, 1); return B; }},
  };
  for (const auto& [Name, Make] : Cases) {
    SCOPED_TRACE(Name);
    const std::string Bytes = Make();
    TMemoryStream Stream;
    Stream.WriteString(Bytes);
    Stream.SetPosition(0);
    TMetafile Metafile;
    try {
      Metafile.LoadFromStream(Stream);
      // Some faults sit inside a record and show when it is drawn.
      QImage Image = WhiteImage();
      TQtCanvas Canvas(Image);
      Canvas.StretchDraw(TRect{0, 0, 10, 10}, Metafile);
      ADD_FAILURE() << "accepted";
    } catch (const EInvalidGraphic& E) {
      EXPECT_EQ(E.Message(), "Invalid metafile");
    }
  }
}

TEST(Metafile, FailedLoadLeavesThePictureEmpty) {
  TMetafile Metafile = Record(SmallDrawing);
  TMemoryStream Stream;
  Stream.WriteString("not a metafile at all, not even close, but long enough to look at the header fields here");
  Stream.SetPosition(0);
  EXPECT_THROW(Metafile.LoadFromStream(Stream), EInvalidGraphic);
  EXPECT_TRUE(Metafile.Empty());
  EXPECT_EQ(Metafile.Width(), 0);
}

TEST(Metafile, ToleratesAMissingEofAndAZeroRecordSize) {
  std::string Emf = ValidEmf();
  // Without its EOF record (and the byte count cut to match) the records still play.
  std::string NoEof = Emf.substr(0, Emf.size() - 20);
  Put32(NoEof, 48, uint32_t(NoEof.size()));
  EXPECT_NO_THROW(Load(NoEof));
  // A record of size 0 ends the data.
  std::string Zero = Emf;
  Put32(Zero, RecordOffset(Emf, EMR_POLYLINE16) + 4, 0);
  TMetafile M = Load(Zero);
  TEmfReader Reader(M.EnhancedData());
  EXPECT_EQ(RecordsOf(Reader, EMR_POLYLINE16).size(), 0u);
}

// Files another program wrote: LibreOffice turns a small drawing into EMF (with a path for the
// ellipse) and placeable WMF; both play back with the shapes where they were drawn.
TEST(Metafile, ReadsMetafilesLibreOfficeWrites) {
  MVX_REQUIRE_TOOL("soffice");
  mvx::test::TempDir Dir;
  mvx::test::WriteFileBytes(Dir.File("shape.svg"),
                            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" "
                            "viewBox=\"0 0 200 100\">"
                            "<rect x=\"0\" y=\"0\" width=\"200\" height=\"100\" fill=\"#ffffff\"/>"
                            "<rect x=\"20\" y=\"20\" width=\"60\" height=\"60\" fill=\"#ff0000\"/>"
                            "<ellipse cx=\"140\" cy=\"50\" rx=\"40\" ry=\"30\" fill=\"#0000ff\"/></svg>");
  for (const char* Type : {"emf", "wmf"}) {
    SCOPED_TRACE(Type);
    const auto Result = mvx::test::RunTool({"soffice", "-env:UserInstallation=file://" + Dir.File("profile"),
                                            "--headless", "--convert-to", Type, "--outdir", Dir.Path(),
                                            Dir.File("shape.svg")},
                                           {}, 240);
    ASSERT_EQ(Result.ExitCode, 0) << Result.Errors;
    TMetafile Metafile;
    Metafile.LoadFromFile(Dir.File(std::string("shape.") + Type));
    EXPECT_EQ(Metafile.Enhanced(), std::string(Type) == "emf");
    // The drawing is 200 x 100 units; at whatever size it comes, it is played at 200 x 100.
    EXPECT_NEAR(double(Metafile.Width()) / Metafile.Height(), 2.0, 0.2);
    const QImage Image = Play(Metafile, 200, 100);
    EXPECT_EQ(Rgb(Image, 50, 50), 0xFF0000u);   // the square's centre
    EXPECT_EQ(Rgb(Image, 140, 50), 0x0000FFu);  // the ellipse's centre
    EXPECT_EQ(Rgb(Image, 100, 50), 0xFFFFFFu);  // between them
  }
}

namespace {

// A placeable WMF built record by record: sizes in 16-bit words, parameters as given.
class TWmfBuilder {
public:
  void Add(uint16_t Function, std::vector<int16_t> Words) {
    Put32(FBody, uint32_t(3 + Words.size()));
    Put16(FBody, Function);
    for (int16_t W : Words)
      Put16(FBody, uint16_t(W));
  }
  std::string Finish(int16_t Width, int16_t Height, uint16_t Objects) {
    Add(0x0000, {});  // META_EOF
    std::string Out;
    Put32(Out, 0x9AC6CDD7);  // key
    Put16(Out, 0);           // handle
    for (int16_t V : {int16_t(0), int16_t(0), Width, Height})
      Put16(Out, uint16_t(V));
    Put16(Out, 96);  // units per inch
    Put32(Out, 0);
    Put16(Out, 0);  // checksum, not checked
    for (uint16_t V : {uint16_t(1), uint16_t(9), uint16_t(0x300)})
      Put16(Out, V);
    Put32(Out, uint32_t(9 + FBody.size() / 2));
    Put16(Out, Objects);
    Put32(Out, 16);
    Put16(Out, 0);
    return Out + FBody;
  }

private:
  static void Put16(std::string& S, uint16_t V) {
    S.push_back(char(V & 0xFF));
    S.push_back(char(V >> 8));
  }
  static void Put32(std::string& S, uint32_t V) {
    Put16(S, uint16_t(V & 0xFFFF));
    Put16(S, uint16_t(V >> 16));
  }
  std::string FBody;
};

}  // namespace

// Every WMF object takes the lowest free slot, palettes and regions too; selecting by slot
// must find the brush and pen, not the palette created before them.
TEST(Metafile, WmfObjectSlotsCountEveryCreatedObject) {
  TWmfBuilder W;
  W.Add(0x00F7, {0x300, 1, 0, 0});             // META_CREATEPALETTE: slot 0
  W.Add(0x02FC, {0, 0x00FF, 0, 0});            // META_CREATEBRUSHINDIRECT solid red: slot 1
  W.Add(0x02FA, {5, 0, 0, 0, 0});              // META_CREATEPENINDIRECT PS_NULL: slot 2
  W.Add(0x012D, {1});                          // META_SELECTOBJECT brush
  W.Add(0x012D, {2});                          // META_SELECTOBJECT pen
  W.Add(0x01F0, {0});                          // META_DELETEOBJECT palette: slot 0 free
  W.Add(0x02FC, {0, 0x0000, 0x00FF, 0});       // brush blue: takes slot 0 again
  W.Add(0x041B, {50, 50, 10, 10});             // META_RECTANGLE bottom, right, top, left (red)
  W.Add(0x012D, {0});                          // select the blue brush
  W.Add(0x041B, {90, 90, 60, 60});             // blue
  TMetafile Metafile = Load(W.Finish(100, 100, 3));
  EXPECT_EQ(Metafile.Width(), 100);
  const QImage Image = Play(Metafile, 100, 100);
  EXPECT_EQ(Rgb(Image, 30, 30), 0xFF0000u);
  EXPECT_EQ(Rgb(Image, 75, 75), 0x0000FFu);
  EXPECT_EQ(Rgb(Image, 55, 55), 0xFFFFFFu);
}

// Text bytes of a Windows metafile are in the code page of the selected font's character set,
// both when read and when written back.
TEST(Metafile, WmfTextFollowsTheFontCharacterSet) {
  TWmfBuilder W;
  std::vector<int16_t> Font{-16, 0, 0, 0, 400,  // height, width, escapement, orientation, weight
                            0,                  // italic, underline
                            int16_t(204 << 8),  // strike-out, character set RUSSIAN
                            0, 0};              // precisions, quality, pitch
  const char Face[32] = "Arial";
  for (int I = 0; I < 32; I += 2)
    Font.push_back(int16_t(uint8_t(Face[I]) | uint8_t(Face[I + 1]) << 8));
  W.Add(0x02FB, Font);  // META_CREATEFONTINDIRECT: slot 0
  W.Add(0x012D, {0});
  // META_EXTTEXTOUT: y, x, count, options, the bytes C0 E1 ("Аб" in 1251), advances 7 and 8.
  W.Add(0x0A32, {20, 10, 2, 0, int16_t(0xE1C0), 7, 8});
  TMetafile Metafile = Load(W.Finish(100, 50, 1));

  auto TextOf = [](const TMetafile& M) {
    TEmfReader Reader(M.EnhancedData());
    const auto Texts = RecordsOf(Reader, EMR_EXTTEXTOUTW);
    std::u16string Text;
    std::vector<int32_t> Dx;
    if (Texts.size() != 1)
      return std::make_pair(Text, Dx);
    const TEmfRecord& T = Texts[0];
    for (uint32_t I = 0; I < T.UInt32(44); ++I) {
      Text.push_back(char16_t(T.UInt16(T.UInt32(48) + 2 * I)));
      Dx.push_back(T.Int32(T.UInt32(72) + 4 * I));
    }
    return std::make_pair(Text, Dx);
  };
  EXPECT_EQ(TextOf(Metafile).first, u"\u0410\u0431");
  EXPECT_EQ(TextOf(Metafile).second, (std::vector<int32_t>{7, 8}));

  Metafile.SetEnhanced(false);
  const std::string Wmf = Save(Metafile);
  EXPECT_NE(Wmf.find("\xC0\xE1"), std::string::npos);
  const TMetafile Again = Load(Wmf);
  EXPECT_EQ(TextOf(Again).first, u"\u0410\u0431");
  EXPECT_EQ(TextOf(Again).second, (std::vector<int32_t>{7, 8}));
}

// A bitmap drawn with its transparent colour left out is stored with those pixels as white.
TEST(MetafileCanvas, TransparentBitmapIsFlattened) {
  TBitmap Bitmap(2, 1, pf24bit);
  Bitmap.SetPixel(0, 0, 0x00FF00);  // the transparent colour
  Bitmap.SetPixel(1, 0, 0x0000FF);  // red
  Bitmap.SetTransparentColor(0x00FF00);
  Bitmap.SetTransparent(true);
  TMetafile Metafile = Record([&Bitmap](TCanvas& Canvas) { Canvas.StretchDraw(TRect{0, 0, 2, 1}, Bitmap); });
  TEmfReader Reader(Metafile.EnhancedData());
  const auto Dibs = RecordsOf(Reader, EMR_STRETCHDIBITS);
  ASSERT_EQ(Dibs.size(), 1u);
  const uint32_t Pixels = Dibs[0].UInt32(56);
  EXPECT_EQ(Dibs[0].UInt8(Pixels + 1), 0xFF);  // white where the green was left out
  EXPECT_EQ(Dibs[0].UInt8(Pixels + 2), 0xFF);
  EXPECT_EQ(Dibs[0].UInt8(Pixels + 3), 0x00);  // red: blue 0, green 0, red 255
  EXPECT_EQ(Dibs[0].UInt8(Pixels + 5), 0xFF);
}

// Arabic in a Latin face is recorded with the advances of the face that holds it and plays back
// with its glyphs, as drawn directly.
TEST(Metafile, TextInAScriptTheFaceLacksPlaysBackWithItsGlyphs) {
  auto Draw = [](TCanvas& Canvas) {
    Canvas.Font().SetName("Liberation Serif");
    Canvas.Font().SetHeight(-20);
    Canvas.Font().SetColor(0x000000);
    Canvas.SetBkMode(TRANSPARENT);
    Canvas.TextOut(10, 20, std::u16string_view(u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"));
  };
  QImage Direct = WhiteImage();
  {
    TQtCanvas Canvas(Direct);
    Draw(Canvas);
  }
  int Dark = 0;
  for (int Y = 20; Y < 45; ++Y)
    for (int X = 0; X < PictureWidth; ++X)
      Dark += qGray(Direct.pixel(X, Y)) < 128;
  EXPECT_GT(Dark, 60);  // the letters are there
  TMetafile Recorded = Record(Draw);
  EXPECT_EQ(CountDifferentPixels(Direct, Play(Recorded)), 0);
}

// ---- shapes under a turning world transform -------------------------------------------------

namespace {

constexpr int32_t TurnedSize = 160;

// The EMF of Draw with a world transform that turns the page by Degrees about its centre
// (clockwise on the screen) set right after the header, and the arc direction set to
// ArcDirection (1 counter-clockwise, 2 clockwise).
TMetafile TurnedRecording(const std::function<void(TCanvas&)>& Draw, double Degrees, uint32_t ArcDirection) {
  TMetafile Recorded = Record(Draw, TurnedSize, TurnedSize);
  std::string Emf = Recorded.EnhancedData();
  const double A = Degrees * 3.14159265358979323846 / 180, C = TurnedSize / 2.0;
  const float Form[] = {float(std::cos(A)), float(std::sin(A)), float(-std::sin(A)), float(std::cos(A)),
                        float(C - C * std::cos(A) + C * std::sin(A)), float(C - C * std::sin(A) - C * std::cos(A))};
  std::string Record(32, '\0');
  Put32(Record, 0, EMR_SETWORLDTRANSFORM);
  Put32(Record, 4, 32);
  std::memcpy(Record.data() + 8, Form, sizeof Form);
  std::string Direction(12, '\0');
  Put32(Direction, 0, EMR_SETARCDIRECTION);
  Put32(Direction, 4, 12);
  Put32(Direction, 8, ArcDirection);
  const uint32_t HeaderSize = uint8_t(Emf[4]) | uint8_t(Emf[5]) << 8;
  Emf.insert(HeaderSize, Record + Direction);
  Put32(Emf, 48, uint32_t(Emf.size()));
  uint32_t Records = 0;
  std::memcpy(&Records, Emf.data() + 52, 4);
  Put32(Emf, 52, Records + 2);
  return Load(Emf);
}

// Pixels of one image whose colour is on no pixel at most one step away in the other, counted
// both ways: outlines rasterised a pixel apart do not count, shapes in other places do.
int Misplaced(const QImage& A, const QImage& B) {
  auto OneWay = [](const QImage& From, const QImage& To) {
    int Count = 0;
    for (int Y = 0; Y < From.height(); ++Y)
      for (int X = 0; X < From.width(); ++X) {
        bool Near = false;
        for (int DY = -1; DY <= 1 && !Near; ++DY)
          for (int DX = -1; DX <= 1 && !Near; ++DX)
            Near = To.valid(X + DX, Y + DY) && To.pixel(X + DX, Y + DY) == From.pixel(X, Y);
        Count += Near ? 0 : 1;
      }
    return Count;
  };
  return OneWay(A, B) + OneWay(B, A);
}

}  // namespace

// Boxed shapes played under a world transform that turns the page are drawn turned, as the
// platform's painter draws the same shapes under the same turn: the box, the corners of a
// round rectangle and the ends of arcs turn with the page.
TEST(Metafile, BoxedShapesTurnWithTheWorldTransform) {
  const QRectF Box(30.5, 55.5, 99, 49);  // the outline through the pixels of 30..129, 55..104
  struct TCase {
    const char* Name;
    uint32_t ArcDirection;
    std::function<void(TCanvas&)> Draw;
    std::function<void(QPainter&)> Reference;
  };
  const TCase Cases[] = {
      {"round rectangle", 1, [](TCanvas& C) { C.RoundRect(30, 55, 130, 105, 40, 24); },
       [&](QPainter& P) { P.drawRoundedRect(Box, 20, 12); }},
      {"ellipse", 1, [](TCanvas& C) { C.Ellipse(30, 55, 130, 105); }, [&](QPainter& P) { P.drawEllipse(Box); }},
      {"rectangle", 1, [](TCanvas& C) { C.Rectangle(30, 55, 130, 105); }, [&](QPainter& P) { P.drawRect(Box); }},
      // From the right end of the box counter-clockwise to its top.
      {"arc", 1, [](TCanvas& C) { C.Arc(30, 55, 130, 105, 130, 80, 80, 55); },
       [&](QPainter& P) { P.drawArc(Box, 0, 90 * 16); }},
      {"pie", 1, [](TCanvas& C) { C.Pie(30, 55, 130, 105, 130, 80, 80, 55); },
       [&](QPainter& P) { P.drawPie(Box, 0, 90 * 16); }},
      {"chord", 1, [](TCanvas& C) { C.Chord(30, 55, 130, 105, 130, 80, 80, 55); },
       [&](QPainter& P) { P.drawChord(Box, 0, 90 * 16); }},
      // The same quarter from the top clockwise to the right end; the other three quarters
      // counter-clockwise.
      {"clockwise arc", 2, [](TCanvas& C) { C.Arc(30, 55, 130, 105, 80, 55, 130, 80); },
       [&](QPainter& P) { P.drawArc(Box, 0, 90 * 16); }},
      {"the rest of the pie", 1, [](TCanvas& C) { C.Pie(30, 55, 130, 105, 80, 55, 130, 80); },
       [&](QPainter& P) { P.drawPie(Box, 90 * 16, 270 * 16); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TMetafile Turned = TurnedRecording(
        [&](TCanvas& Canvas) {
          Canvas.Pen().SetColor(0x000000);
          Canvas.Pen().SetWidth(1);
          Canvas.Brush().SetColor(0x0000FF);  // red
          Case.Draw(Canvas);
        },
        30, Case.ArcDirection);
    const QImage Played = Play(Turned, TurnedSize, TurnedSize);
    QImage Expected = WhiteImage(TurnedSize, TurnedSize);
    {
      QPainter P(&Expected);
      P.setRenderHint(QPainter::Antialiasing, false);
      P.setPen(QPen(Qt::black, 1));
      P.setBrush(Qt::red);
      P.translate(TurnedSize / 2.0, TurnedSize / 2.0);
      P.rotate(30);
      P.translate(-TurnedSize / 2.0, -TurnedSize / 2.0);
      Case.Reference(P);
    }
    EXPECT_LE(Misplaced(Played, Expected), 20);
    EXPECT_GT(CountDifferentPixels(Played, WhiteImage(TurnedSize, TurnedSize)), 40);  // something was drawn
  }
}
