// PCX, DCX and OS/2 bitmap files: our files round-trip and ImageMagick reads them with the same
// pixels; files ImageMagick writes are read with its pixels; broken files are refused.
#include "platform/pictures/Pcx.h"

#include "PictureTestHelpers.h"

#include "platform/Exception.h"
#include "tests/support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace mvx {
namespace {

using test::Convert;
using test::MagickPixels;
using test::TempDir;

// An odd-sized picture with a different colour in every pixel (and, with Alpha, varying alpha).
QImage Sample(int W, int H, bool Alpha) {
  // Values come from the position, so a swapped row, column or channel shows: with Alpha, pixel
  // (2, 1) is red 74, green 53, blue 222, alpha 60. Pixel (0, 0) then has alpha 0 over blue 200;
  // ARGB32 is not premultiplied, so that hidden colour is compared too.
  QImage I(W, H, Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      I.setPixel(X, Y, qRgba(X * 37 % 256, Y * 53 % 256, (X * Y * 11 + 200) % 256,
                             Alpha ? (X + Y) * 20 % 256 : 255));
  return I;
}

std::vector<uint32_t> Pixels(const QImage& Image) {
  const QImage I = Image.convertToFormat(QImage::Format_ARGB32);
  std::vector<uint32_t> Out;
  for (int Y = 0; Y < I.height(); ++Y)
    for (int X = 0; X < I.width(); ++X)
      Out.push_back(I.pixel(X, Y));
  return Out;
}

void WriteFile(const std::string& Path, const std::string& Data) {
  std::ofstream(Path, std::ios::binary) << Data;
}
std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), {}};
}

TEST(PcxTest, OurFilesRoundTrip) {
  for (const bool Alpha : {false, true}) {
    SCOPED_TRACE(Alpha ? "alpha" : "opaque");
    // Long runs of one byte (more than 63) and bytes with both top bits set need care.
    QImage Wide(131, 2, QImage::Format_RGB32);
    // A run count holds at most 63, so a row of 131 equal bytes needs runs of 63, 63 and 5. C5, FF
    // and C0 have both top bits set and would be read as counts if they were written bare.
    Wide.fill(qRgb(0xC5, 0xFF, 0xC0));
    for (const QImage& Image : {Sample(7, 5, Alpha), Sample(1, 1, Alpha), Wide}) {
      EXPECT_EQ(Pixels(DecodePcx(EncodePcx(Image))), Pixels(Image));
    }
  }
  // The pages differ in size and alpha, so mixed-up pages or a size carried over from the first
  // cannot pass.
  const std::vector<QImage> Pages = {Sample(7, 5, false), Sample(3, 9, true)};
  const std::vector<QImage> Back = DecodeDcx(EncodeDcx(Pages));
  ASSERT_EQ(Back.size(), 2u);
  EXPECT_EQ(Pixels(Back[0]), Pixels(Pages[0]));
  EXPECT_EQ(Pixels(Back[1]), Pixels(Pages[1]));
}

TEST(PcxTest, ImageMagickReadsOurFiles) {
  MVX_REQUIRE_TOOL("convert");
  TempDir Dir;
  const QImage Image = Sample(7, 5, false);
  struct Case {
    const char* Name;
    std::string Data;
  };
  for (const Case& C : {Case{"a.pcx", EncodePcx(Image)}, Case{"a.dcx", EncodeDcx({Image, Image})},
                        Case{"a.bmp", EncodeOs2Bmp(Image)}}) {
    SCOPED_TRACE(C.Name);
    WriteFile(Dir.File(C.Name), C.Data);
    // MagickPixels fills W and H. They are checked as well because 35 pixels in a flat list would
    // also fit a 5 x 7 picture.
    int32_t W = 0, H = 0;
    EXPECT_EQ(MagickPixels(Dir.File(C.Name), W, H), Pixels(Image));
    EXPECT_EQ(W, 7);
    EXPECT_EQ(H, 5);
  }
  // ImageMagick names the core header's format.
  const test::ToolResult Info = test::RunTool({"identify", "-verbose", Dir.File("a.bmp")});
  EXPECT_NE(Info.Output.find("BMP2"), std::string::npos) << Info.Output;
}

TEST(PcxTest, ReadsImageMagicksFiles) {
  MVX_REQUIRE_TOOL("convert");
  TempDir Dir;
  ASSERT_TRUE(QImage(Sample(9, 6, false)).save(QString::fromStdString(Dir.File("s.png"))));
  struct Case {
    const char* Name;
    std::vector<std::string> Options;
  };
  const Case Cases[] = {
      {"true.pcx", {"-type", "TrueColor"}},
      {"alpha.pcx", {"-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", "+channel"}},
      {"palette.pcx", {"-type", "Palette"}},
      {"sixteen.pcx", {"-colors", "16", "-type", "Palette"}},
      {"mono.pcx", {"-monochrome"}},
      {"pages.dcx", {}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<std::string> Args = {Dir.File("s.png")};
    Args.insert(Args.end(), C.Options.begin(), C.Options.end());
    Args.push_back(Dir.File(C.Name));
    ASSERT_EQ(Convert(Args), "");
    const std::string Data = ReadFile(Dir.File(C.Name));
    QImage Image;
    try {
      Image = IsDcx(Data) ? DecodeDcx(Data).at(0) : DecodePcx(Data);
    } catch (const Exception& Error) {
      ADD_FAILURE() << Error.Message();
      continue;
    }
    int32_t W = 0, H = 0;
    // The expected pixels come from the file just written, not from s.png, because options such as
    // -monochrome change the colours on the way.
    EXPECT_EQ(Pixels(Image), MagickPixels(Dir.File(C.Name), W, H));
  }
}

// 16 colours in four planes of one bit: plane P gives bit P of each pixel's palette index.
TEST(PcxTest, ReadsSixteenColoursInFourPlanes) {
  std::string Data(128, '\0');
  Data[0] = 0x0A;
  Data[1] = 5;
  Data[2] = 0;  // not run-length coded
  Data[3] = 1;
  // The right edge is inclusive and the left edge is 0, so 9 means ten pixels; the bottom edge
  // left at 0 gives one row.
  Data[8] = 9;  // 10 x 1 pixels
  Data[65] = 4;
  Data[66] = 2;  // two bytes a plane's line
  for (int I = 0; I < 16; ++I) {
    // Palette entries are three bytes from offset 16: index 5 is red 80, green 175, blue 5.
    Data[16 + 3 * I] = char(I * 16);
    Data[17 + 3 * I] = char(255 - I * 16);
    Data[18 + 3 * I] = char(I);
  }
  // Pixel X has the index X + 5 (the last two: 13 and 14 of a second byte).
  const int Index[10] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  for (int P = 0; P < 4; ++P)
    for (int B = 0; B < 2; ++B) {
      int Byte = 0;
      // The leftmost pixel takes the top bit. Plane 0 sees the low bits of 5 to 12, giving 0xAA in
      // its first byte; its second has just pixels 8 and 9, indexes 13 and 14, giving 0x80 with
      // six unused bits.
      for (int X = B * 8; X < B * 8 + 8 && X < 10; ++X)
        Byte |= ((Index[X] >> P) & 1) << (7 - X % 8);
      Data.push_back(char(Byte));
    }
  const QImage Image = DecodePcx(Data);
  ASSERT_EQ(Image.size(), QSize(10, 1));
  for (int X = 0; X < 10; ++X) {
    EXPECT_EQ(Image.pixel(X, 0), qRgb(Index[X] * 16, 255 - Index[X] * 16, Index[X])) << X;
  }
}

TEST(PcxTest, BrokenFilesAreRefused) {
  const std::string Good = EncodePcx(Sample(7, 5, false));
  // Overwrites bytes of a copy of Good from offset At, so a case differs from a readable file in
  // just the patched bytes. The patch must lie inside the file.
  auto With = [&Good](size_t At, std::initializer_list<uint8_t> Bytes) {
    std::string D = Good;
    for (uint8_t B : Bytes)
      D[At++] = char(B);
    return D;
  };
  std::string Paletted = Good.substr(0, 128);
  Paletted[3] = 8;
  Paletted[65] = 1;
  Paletted.append(16, '\x01');  // pixels of a 4 x 2 picture ...
  // Right edge 3 and bottom edge 1 make 4 x 2 pixels; with 8 bytes a line the two lines use
  // exactly the 16 bytes appended.
  Paletted[8] = 3;
  Paletted[10] = 1;
  Paletted[66] = 8;
  Paletted[67] = 0;
  // One mark byte and 256 colours of three bytes make 769, so the length is right and the mark is
  // what fails.
  std::string NoMarker = Paletted + std::string(769, '\0');  // ... palette without its 12 mark
  struct Case {
    const char* Name;
    std::string Data;
  };
  // Offset 128 is the first byte after the header: 0xFF there asks for a run of 63 bytes, more
  // than a row seven pixels wide holds.
  const Case Cases[] = {
      {"empty", ""},
      {"header cut", Good.substr(0, 100)},
      {"not a pcx", With(0, {0x0B})},
      {"pixels cut", Good.substr(0, Good.size() - 10)},
      {"right edge before left", With(4, {9, 0, 8, 0})},
      {"too wide", With(8, {0xFF, 0xFF})},
      {"unknown depth", With(3, {5})},
      {"unknown planes", With(65, {2})},
      {"line bytes too short", With(66, {2, 0})},
      {"line bytes zero", With(66, {0, 0})},
      {"run past the row", With(128, {0xFF, 0x00})},
      {"palette missing", Paletted},
      {"palette mark missing", NoMarker},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_THROW(DecodePcx(C.Data), EInvalidGraphic);
  }

  // With one page the file is a 4-byte signature, the page's offset at 4, a zero ending the list
  // at 8, and the page from 12.
  const std::string Dcx = EncodeDcx({Sample(3, 3, false)});
  auto DcxWith = [&Dcx](size_t At, uint32_t Offset) {
    std::string D = Dcx;
    for (int I = 0; I < 4; ++I)
      D[At + size_t(I)] = char((Offset >> (8 * I)) & 0xFF);
    return D;
  };
  // Two entries naming one page would decode its pixels twice from the same bytes.
  std::string Shared = Dcx.substr(0, 4) + Dcx.substr(4, 4) + Dcx.substr(4, 4) + std::string(4, '\0');
  Shared += Dcx.substr(12);
  // Comes to 16: signature, two entries and the ending zero. The copied entries still hold the
  // offset from before the list grew, so both are rewritten below.
  const uint32_t First = uint32_t(Shared.size() - (Dcx.size() - 12));
  for (int Entry : {1, 2})
    for (int I = 0; I < 4; ++I)
      Shared[size_t(4 * Entry + I)] = char((First >> (8 * I)) & 0xFF);
  std::string Endless = Dcx.substr(0, 4);
  for (int I = 0; I < 1100; ++I)
    Endless += Dcx.substr(4, 4);
  const Case DcxCases[] = {
      {"no pages", DcxWith(4, 0)},
      {"offset past the end", DcxWith(4, uint32_t(Dcx.size()))},
      {"offset into the list", DcxWith(4, 4)},
      {"list without end", Dcx.substr(0, 8)},
      {"more than 1023 pages", Endless},
      {"page broken", Dcx.substr(0, Dcx.size() - 5)},
      {"page named twice", Shared},
  };
  for (const Case& C : DcxCases) {
    SCOPED_TRACE(C.Name);
    EXPECT_THROW(DecodeDcx(C.Data), EInvalidGraphic);
  }
  // The same bytes with the second entry zeroed end the list after one page and decode, so the
  // refusal above is due to the repeated offset and not to the longer list.
  EXPECT_NO_THROW(DecodeDcx(Shared.substr(0, 8) + std::string(4, '\0') + Shared.substr(12)));
  EXPECT_THROW(EncodeDcx({}), EInvalidGraphic);
  // Only the pages asked for are decoded.
  const std::string Two = EncodeDcx({Sample(3, 3, false), Sample(2, 2, false)});
  EXPECT_EQ(DecodeDcx(Two, 1).size(), 1u);
  EXPECT_EQ(DecodeDcx(Two).size(), 2u);
}

}  // namespace
}  // namespace mvx
