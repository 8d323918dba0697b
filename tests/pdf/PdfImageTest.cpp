/*
 * Tests how the PDF writer deflates streams, codes black and white rows as CCITT Group 4, and
 * builds image objects from pixels, bitmaps and JPEG data. The coders are checked directly against
 * known bytes, or by decoding their output again with zlib or libtiff. The document tests hand
 * setup and drawing callbacks to WritePdf, then search the returned file bytes or read what
 * pdfimages lists for the file. Images are added to the document first and shown on a page through
 * the number that adding them returned.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <future>
#include <random>
#include <sstream>

#include "pdf/CompressionStream.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFException.h"
#include "platform/pictures/Bitmap.h"
#include "tests/pdf/PdfTestSupport.h"

using namespace mvx::test;

namespace {

// Size goes in as the capacity of the buffer and comes back as the inflated length, to which Out
// is then cut. Data that inflates to more than 1 MiB fails the expectation, so larger samples need
// a larger buffer here.
std::string Inflate(const std::string& Data) {
  std::string Out(1 << 20, '\0');
  uLongf Size = uLongf(Out.size());
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(Out.data()), &Size,
                       reinterpret_cast<const Bytef*>(Data.data()), uLong(Data.size())),
            Z_OK);
  Out.resize(Size);
  return Out;
}

// Rows holds whole bytes per row, the leftmost pixel in the top bit and a set bit meaning black.
// Width 5200 gives 650 bytes per row, width 9 would give 2.
std::string G4(const std::vector<uint8_t>& Rows, int32_t Width, int32_t Height) {
  TMemoryStream Out;
  mvx::CCITTG4Compress(Rows.data(), (Width + 7) / 8, Width, Height, Out);
  return Out.Bytes();
}

// Pixel is 0xAARRGGBB. A width or height of 0 gives an empty pixel list, which the rejection test
// relies on.
TImageBits Solid(int32_t Width, int32_t Height, uint32_t Pixel) {
  TImageBits Bits;
  Bits.Width = Width;
  Bits.Height = Height;
  Bits.Pixels.assign(size_t(Width) * size_t(Height), Pixel);
  return Bits;
}

// The target already holds "head", so this also shows that the deflated data is appended behind
// what is there and leaves it untouched.
TEST(PdfCompressionStream, DeflatesAndRefusesReadingAndSeeking) {
  TMemoryStream Target;
  Target.WriteString("head");
  const std::string Text(100000, 'z');
  {
    TCompressionStream Stream(Target);
    Stream.WriteString(Text.substr(0, 500));
    Stream.WriteString(Text.substr(500));
    // Asking for the current position is the one seek that is answered. It counts the bytes before
    // compression: 500 + 99500 = 100000.
    EXPECT_EQ(Stream.Seek(0, soCurrent), 100000);
    char Byte;
    EXPECT_THROW(Stream.Read(&Byte, 1), ECompressionError);
    EXPECT_THROW(Stream.Seek(0, soBeginning), ECompressionError);
    // The zlib data must be complete before Target is read, as uncompress reports Z_OK only for a
    // stream with its end and checksum.
    Stream.Finish();
  }
  const std::string Bytes = Target.Bytes();
  EXPECT_EQ(Bytes.substr(0, 4), "head");
  EXPECT_EQ(uint8_t(Bytes[4]), 0x78);  // zlib wrapper
  EXPECT_EQ(Inflate(Bytes.substr(4)), Text);
}

// Texts handed to the queue come back deflated, each to its own future, also when the queue is
// gone before they are asked for.
TEST(PdfCompressionStream, QueueDeflatesEveryTextHandedOver) {
  std::vector<std::future<std::string>> Results;
  std::vector<std::string> Texts;
  {
    TDeflateQueue Queue;
    for (int I = 0; I < 40; ++I) {
      // Length, letter and number suffix vary, so a result delivered to the wrong future would not
      // match. The lengths run from 1000 to 2443 before the suffix; the letter repeats after 26
      // texts, but the length and the number still differ.
      Texts.push_back(std::string(size_t(1000 + 37 * I), char('a' + I % 26)) + std::to_string(I));
      Results.push_back(Queue.Deflate(Texts.back()));
    }
  }
  for (size_t I = 0; I < Texts.size(); ++I)
    EXPECT_EQ(Inflate(Results[I].get()), Texts[I]) << I;
}

// The expected bits are 1 for the row, then 000000000001 twice, 25 bits in all, and seven zero
// bits to fill the fourth byte: 80 08 00 80. The length 4 is given because the string holds a zero
// byte.
TEST(PdfCCITT, WhiteRowCodesToTheStandardVector) {
  // One vertical-mode code, two EOL codes, zero fill.
  EXPECT_EQ(G4({0x00}, 8, 1), std::string("\x80\x08\x00\x80", 4));
}

TEST(PdfCCITT, PaletteDecidesWhichBitIsBlack) {
  TMonoBits WhiteFirst;
  WhiteFirst.Width = 8;
  WhiteFirst.Height = 1;
  WhiteFirst.RowBytes = 4;  // DIB rows are padded
  // Only the first byte carries pixels. The 0xAA bytes are padding and would change the output if
  // the coder read them as part of the row.
  WhiteFirst.Rows = {0x00, 0xAA, 0xAA, 0xAA};
  WhiteFirst.Palette[0] = 0xFFFFFF;
  WhiteFirst.Palette[1] = 0x000000;
  TMemoryStream A;
  mvx::CCITTCompressMono(WhiteFirst, A);
  EXPECT_EQ(A.Bytes(), std::string("\x80\x08\x00\x80", 4));  // all white
  TMonoBits BlackFirst = WhiteFirst;
  // Inverting both the bits and the palette leaves the picture all white, so the coded bytes must
  // stay the same.
  BlackFirst.Rows[0] = 0xFF;
  std::swap(BlackFirst.Palette[0], BlackFirst.Palette[1]);
  TMemoryStream B;
  mvx::CCITTCompressMono(BlackFirst, B);
  EXPECT_EQ(B.Bytes(), A.Bytes());
  TMemoryStream C;
  // The same white row given as 32-bit pixels, which have no palette, must also code to the same
  // bytes.
  mvx::CCITTCompressBits(Solid(8, 1, 0xFFFFFFFF), C);
  EXPECT_EQ(C.Bytes(), A.Bytes());
}

// A little-endian TIFF holding one Group 4 strip, white is zero, so a set bit is black as in
// the coder's input.
std::string G4Tiff(const std::string& Strip, int32_t Width, int32_t Height) {
  // The header gives the byte order, the number 42 (the '*') and the offset 8 of the directory
  // that follows directly. The explicit length keeps the zero bytes.
  std::string T("II*\0\x08\0\0\0", 8);
  auto U16 = [&](uint16_t V) { T += char(V & 0xFF), T += char(V >> 8); };
  auto U32 = [&](uint32_t V) { U16(uint16_t(V & 0xFFFF)), U16(uint16_t(V >> 16)); };
  const uint16_t Count = 8;
  // Header 8, entry count 2, eight entries of 12 bytes and the closing 4 bytes make 110, where the
  // strip starts. Count must match the number of Entry calls below, or this offset is wrong.
  const uint32_t DataOffset = 8 + 2 + Count * 12 + 4;
  // An entry is tag, type, a count of one and a four-byte value field. A SHORT (type 3) sits in
  // the first two bytes of that field and is filled up with zeros; a LONG (type 4) takes all four.
  auto Entry = [&](uint16_t Tag, uint16_t Type, uint32_t Value) {
    U16(Tag), U16(Type), U32(1);
    if (Type == 3)
      U16(uint16_t(Value)), U16(0);
    else
      U32(Value);
  };
  // TIFF wants the entries in ascending order of their tags, so a new one has to go in at its
  // place.
  U16(Count);
  Entry(256, 4, uint32_t(Width));         // ImageWidth
  Entry(257, 4, uint32_t(Height));        // ImageLength
  Entry(258, 3, 1);                       // BitsPerSample
  Entry(259, 3, 4);                       // Compression: CCITT T.6
  Entry(262, 3, 0);                       // PhotometricInterpretation: WhiteIsZero
  Entry(273, 4, DataOffset);              // StripOffsets
  Entry(278, 4, uint32_t(Height));        // RowsPerStrip
  Entry(279, 4, uint32_t(Strip.size()));  // StripByteCounts
  // A next-directory offset of zero ends the list: the file has a single image.
  U32(0);
  return T + Strip;
}

// Builds a random picture, codes it, wraps it as a TIFF and lets tiffcp decode it. The decoded
// bytes, read from the dump of tiffinfo, must equal the packed source rows, so the coder is judged
// by a decoder that is not its own.
TEST(PdfCCITT, StripDecodedByLibtiffEqualsTheSourceBits) {
  MVX_REQUIRE_TOOL("tiffcp");
  MVX_REQUIRE_TOOL("tiffinfo");
  // Rows of random runs, short and long, so that every mode and the make-up codes (up to the
  // extended ones beyond 2560) are used; similar neighbouring rows give vertical and pass modes.
  const int32_t Width = 5200, Height = 40;
  const int32_t RowBytes = (Width + 7) / 8;
  // The fixed seed gives the same picture on each run, so a failure can be repeated.
  std::mt19937 Random(11);
  std::vector<uint8_t> Rows(size_t(RowBytes) * Height, 0);
  std::vector<uint8_t> Previous(size_t(Width), 0);
  for (int32_t Y = 0; Y < Height; ++Y) {
    std::vector<uint8_t> Row(size_t(Width), 0);
    if (Y % 3 == 2) {
      Row = Previous;  // shifted copy of the previous row
      // Each pixel takes its left neighbour's value with a chance of one in four. Going from right
      // to left reads neighbours that are still unchanged; the other way a value could be carried
      // along through many pixels.
      for (int32_t X = Width - 1; X > 0; --X)
        Row[size_t(X)] = Row[size_t(X) - (Random() % 4 == 0)];
    } else {
      uint8_t Colour = uint8_t(Random() & 1);
      for (int32_t X = 0; X < Width;) {
        const int32_t Kind = int32_t(Random() % 10);
        // Six of ten runs are 1 to 8 pixels long, three are 0 to 299 and one is 0 to 2999. A run
        // of 0 draws nothing and only flips the colour, so two neighbouring runs then join into a
        // longer one.
        const int32_t Run = Kind < 6   ? 1 + int32_t(Random() % 8)
                            : Kind < 9 ? int32_t(Random() % 300)
                                       : int32_t(Random() % 3000);
        for (int32_t I = 0; I < Run && X < Width; ++I, ++X)
          Row[size_t(X)] = Colour;
        Colour ^= 1;
      }
    }
    // Packs the pixels with the leftmost in the top bit: X = 10 sets 0x20 in byte 1 of its row.
    for (int32_t X = 0; X < Width; ++X)
      if (Row[size_t(X)])
        Rows[size_t(Y * RowBytes + X / 8)] |= uint8_t(0x80 >> (X % 8));
    Previous = Row;
  }
  TempDir Dir;
  WriteFileBytes(Dir.File("g4.tif"), G4Tiff(G4(Rows, Width, Height), Width, Height));
  const ToolResult Copy =
      RunTool({"tiffcp", "-c", "none", Dir.File("g4.tif"), Dir.File("raw.tif")});
  ASSERT_EQ(Copy.ExitCode, 0) << Copy.Errors;
  // libtiff can print warnings about the coded data and still exit with 0, so the error output
  // must be empty as well.
  EXPECT_EQ(Copy.Errors, "");
  const ToolResult Dump = RunTool({"tiffinfo", "-d", Dir.File("raw.tif")});
  ASSERT_EQ(Dump.ExitCode, 0) << Dump.Errors;
  // tiffinfo -d lists the decoded strips as hexadecimal bytes after each "Strip" line.
  std::string Decoded;
  std::istringstream Lines(Dump.Output);
  std::string Line;
  bool InStrip = false;
  while (std::getline(Lines, Line)) {
    if (Line.rfind("Strip", 0) == 0) {
      InStrip = true;
      continue;
    }
    // Skips the tag listing in front of the first strip, whose words could otherwise pass for
    // hexadecimal bytes.
    if (!InStrip)
      continue;
    std::istringstream Words(Line);
    std::string Word;
    while (Words >> Word)
      if (Word.size() == 2 && isxdigit(uint8_t(Word[0])) && isxdigit(uint8_t(Word[1])))
        Decoded += char(std::stoi(Word, nullptr, 16));
  }
  // The size is 650 * 40 = 26000 bytes. Checking it first tells a misread dump from wrongly coded
  // pixels.
  ASSERT_EQ(Decoded.size(), Rows.size()) << Dump.Output.substr(0, 400);
  EXPECT_TRUE(Decoded == std::string(Rows.begin(), Rows.end()));
}

// The alpha byte is dropped and the order is red, green, blue. The 5 x 2 image has rows of 15
// bytes and must give 30; rows padded to four bytes would give 32.
TEST(PdfImage, FlateSamplesAreRgbRowsWithoutPadding) {
  TImageBits Bits = Solid(2, 1, 0xFF030201);  // red 3, green 2, blue 1
  TPDFImage Image(Bits, nullptr, ikFlate);
  EXPECT_EQ(Inflate(Image.Data().Bytes()), std::string("\x03\x02\x01\x03\x02\x01", 6));
  TPDFImage Wide(Solid(5, 2, 0xFF102030), nullptr, ikFlate);
  EXPECT_EQ(Inflate(Wide.Data().Bytes()).size(), 30u);
}

// Every case has a single contradiction: 15 pixels where 4 x 4 needs 16, a width of 0, rows of 2
// bytes where 20 pixels need 3, and JPEG data that is empty, cut short, without a frame header or
// not JPEG at all.
TEST(PdfImage, RejectsInconsistentInput) {
  TImageBits Short = Solid(4, 4, 0);
  Short.Pixels.resize(15);
  EXPECT_THROW(TPDFImage(Short, nullptr, ikFlate), TPDFException);
  EXPECT_THROW(TPDFImage(Solid(0, 3, 0), nullptr, ikFlate), TPDFException);
  TMonoBits Mono;
  Mono.Width = 20;
  Mono.Height = 2;
  Mono.RowBytes = 2;  // too short for 20 pixels
  Mono.Rows.assign(8, 0);
  EXPECT_THROW(TPDFImage(Mono, nullptr), TPDFException);
  for (const std::string& Jpeg :
       {std::string(), std::string("\xFF\xD8", 2), std::string("\xFF\xD8\xFF\xC0\x00\x30", 6),
        std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), std::string("not a jpeg")})
    EXPECT_THROW(TPDFImage(Jpeg, nullptr), TPDFException);
}

// A baseline JPEG fixture of 16 x 8 pixels (three components).
std::string JpegFixture() {
  return ReadFileBytes(DataPath("pdf/rgb-16x8.jpg"));
}

// Adds five images and shows one of them twice. The file must hold exactly five image objects:
// showing again does not write again, and adding equal pixels again does not reuse the earlier
// object.
TEST(PdfImage, XObjectsOfEveryKindAreListedByPdfimages) {
  TempDir Dir;
  const std::string Path = Dir.File("images.pdf");
  TMonoBits Mono;
  Mono.Width = 30;
  Mono.Height = 10;
  Mono.RowBytes = 4;
  Mono.Rows.assign(40, 0x0F);
  const std::string Bytes = WritePdf(
      Path, [](TPDFDocument& D) { D.SetCompression(ctFlate); },
      [&](TPDFDocument& D) {
        const int32_t Rgb = D.AddImage(Solid(5, 3, 0xFF336699), 0);
        const int32_t Jpeg = D.AddJPEGImage(JpegFixture());
        const int32_t Fax = D.AddMonoImage(Mono);
        const int32_t Again = D.AddImage(Solid(5, 3, 0xFF336699), 0);  // a second, separate image
        const int32_t Gray = D.AddJPEGImage(ReadFileBytes(DataPath("pdf/gray-16x8.jpg")));
        EXPECT_TRUE(D.Images().Image(Gray).Grayscale());
        D.CurrentPage()->ShowImage(Rgb, 10, 10, 50, 30, 0);
        D.CurrentPage()->ShowImage(Jpeg, 100, 10, 64, 32, 30);
        D.AddPage();
        D.CurrentPage()->ShowImage(Rgb, 10, 10, 50, 30, 0);  // written once, shown twice
        D.CurrentPage()->ShowImage(Fax, 10, 100, 30, 10, 0);
        D.CurrentPage()->ShowImage(Again, 10, 200, 30, 10, 0);
        D.CurrentPage()->ShowImage(Gray, 10, 300, 30, 10, 0);
        // Five images were added, so 9 is no valid image number and must be refused.
        EXPECT_THROW(D.CurrentPage()->ShowImage(9, 0, 0, 1, 1, 0), TPDFException);
      });
  EXPECT_NE(Bytes.find("/DecodeParms [<</K -1 /Columns 30 /Rows 10>>]\r\n"), std::string::npos);
  EXPECT_NE(Bytes.find("/Filter [/CCITTFaxDecode]\r\n"), std::string::npos);
  EXPECT_NE(Bytes.find("/Im3 "), std::string::npos);
  size_t Objects = 0;
  for (size_t At = Bytes.find("/Subtype /Image"); At != std::string::npos;
       At = Bytes.find("/Subtype /Image", At + 1))
    ++Objects;
  EXPECT_EQ(Objects, 5u);
  EXPECT_TRUE(QpdfAccepts(Path));
  MVX_REQUIRE_TOOL("pdfimages");
  const ToolResult List = RunTool({"pdfimages", "-list", Path});
  ASSERT_EQ(List.ExitCode, 0) << List.Errors;
  // Columns: page num type width height color comp bpc enc interp object ...
  std::vector<std::string> Rows;
  std::istringstream Lines(List.Output);
  for (std::string Line; std::getline(Lines, Line);) {
    std::istringstream Words(Line);
    std::string Word, Joined;
    // Takes the first nine columns without the second. A line starting "1 0 image 5 3 rgb 3 8
    // image" becomes "1 image 5 3 rgb 3 8 image ", with the space at the end that Wanted has too.
    for (int I = 0; Words >> Word && I < 9; ++I)
      if (I != 1)  // the running number
        Joined += Word + " ";
    Rows.push_back(Joined);
  }
  auto Row = [&](int Page, int Width, int Height, const char* Colour, int Components, int Bpc,
                 const char* Enc) {
    const std::string Wanted = std::to_string(Page) + " image " + std::to_string(Width) + " " +
                               std::to_string(Height) + " " + Colour + " " +
                               std::to_string(Components) + " " + std::to_string(Bpc) + " " + Enc +
                               " ";
    EXPECT_NE(std::find(Rows.begin(), Rows.end(), Wanted), Rows.end()) << Wanted << "\n"
                                                                       << List.Output;
  };
  Row(1, 5, 3, "rgb", 3, 8, "image");
  Row(1, 16, 8, "rgb", 3, 8, "jpeg");
  Row(2, 30, 10, "gray", 1, 1, "ccitt");
  Row(2, 16, 8, "gray", 1, 8, "jpeg");
}

// No user password is set, so qpdf opens the file without one. Its check also decodes the streams,
// so image data that was encrypted wrongly would not inflate.
TEST(PdfImage, EncryptedImagesStillDecode) {
  MVX_REQUIRE_TOOL("qpdf");
  TempDir Dir;
  const std::string Path = Dir.File("secret-images.pdf");
  WritePdf(
      Path,
      [](TPDFDocument& D) {
        D.SetProtectionEnabled(true);
        D.SetProtectionKeyLength(kl128);
        D.SetCompression(ctFlate);
      },
      [](TPDFDocument& D) {
        D.CurrentPage()->ShowImage(D.AddImage(Solid(4, 4, 0xFF808080), 0), 0, 0, 8, 8, 0);
      });
  EXPECT_TRUE(QpdfAccepts(Path));
}

}  // namespace

namespace {

TEST(PdfImage, BitmapsOfEveryKind) {
  TBitmap Mono(16, 4, pf1bit);
  Mono.SetPaletteColors({0xFFFFFF, 0x000000});  // white at index 0
  for (int32_t Y = 0; Y < 4; ++Y)
    for (int32_t X = 0; X < 16; ++X)
      Mono.SetPixel(X, Y, Y == 1 ? 0x000000 : 0xFFFFFF);
  ASSERT_EQ(static_cast<const uint8_t*>(Mono.ScanLine(0))[0], 0x00);  // white is bit 0 here
  TBitmap Colour(9, 5, pf24bit);
  // A colour has red in its low byte, then green, then blue. The factors 20 and 40 keep both
  // channels at 160 or less, so neither runs into the next.
  for (int32_t Y = 0; Y < 5; ++Y)
    for (int32_t X = 0; X < 9; ++X)
      Colour.SetPixel(X, Y, TColor(X * 20 | (Y * 40) << 8 | 0x800000));
  // The row of black pixels is coded as black whatever index the palette gives it.
  TPDFImage Fax(Mono, nullptr, ikCCITT);
  // Four rows of two bytes; the black row Y = 1 is bytes 2 and 3.
  std::vector<uint8_t> Rows(8, 0);
  Rows[2] = Rows[3] = 0xFF;
  EXPECT_EQ(Fax.Data().Bytes(), G4(Rows, 16, 4));
  EXPECT_EQ(Fax.BitsPerComponent(), 1);
  TPDFImage Flate(Colour, nullptr, ikFlate);
  const std::string Samples = Inflate(Flate.Data().Bytes());
  ASSERT_EQ(Samples.size(), 9u * 5 * 3);
  // Pixel 10 is row 1 times 9 plus column 1. Its red is 20 (0x14), its green 40 (0x28) and its
  // blue 0x80.
  EXPECT_EQ(Samples.substr(3 * 10, 3),
            std::string("\x14\x28\x80", 3));  // x 1, y 1: red, green, blue
  EXPECT_THROW(TPDFImage(Colour, nullptr, 7), TPDFException);

  TempDir Dir;
  const std::string Path = Dir.File("bitmaps.pdf");
  WritePdf(
      Path, [](TPDFDocument& D) { D.SetJPEGQuality(50); },
      [&](TPDFDocument& D) {
        // The second argument of AddImage picks the coding: pdfimages lists 0 as image, 1 as jpeg
        // and 4 as ccitt.
        TPDFPage& Page = *D.CurrentPage();
        Page.ShowImage(D.AddImage(Colour, 0), 0, 0, 90, 50, 0);
        Page.ShowImage(D.AddImage(Colour, 1), 0, 100, 90, 50, 0);
        Page.ShowImage(D.AddImage(Mono, 4), 0, 200, 160, 40, 0);
        Page.ShowImage(D.AddImage(Colour.ImageBits(), 1), 0, 300, 90, 50, 0);
      });
  EXPECT_TRUE(QpdfAccepts(Path));
  MVX_REQUIRE_TOOL("pdfimages");
  const ToolResult List = RunTool({"pdfimages", "-list", Path});
  // The spaces are part of the match, so this depends on the column layout of pdfimages.
  EXPECT_NE(List.Output.find("      9     5  rgb     3   8  image"), std::string::npos)
      << List.Output;
  EXPECT_NE(List.Output.find("      9     5  rgb     3   8  jpeg"), std::string::npos)
      << List.Output;
  EXPECT_NE(List.Output.find("     16     4  gray    1   1  ccitt"), std::string::npos)
      << List.Output;
}

}  // namespace

namespace {

// In one-pass mode the image object must stand before the page object in the file, and an image
// that was added but not shown must not be written.
TEST(PdfImage, OnePassWritesShownImagesWithTheirPageOnly) {
  TempDir Dir;
  const std::string Bytes = WritePdf(
      Dir.File("onepass-images.pdf"), [](TPDFDocument& D) { D.SetOnePass(true); },
      [](TPDFDocument& D) {
        const int32_t Shown = D.AddImage(Solid(2, 2, 0xFF0000FF), 0);
        D.AddImage(Solid(3, 3, 0xFF00FF00), 0);  // never shown
        D.CurrentPage()->ShowImage(Shown, 0, 0, 10, 10, 0);
        D.AddPage();
      });
  const size_t Image = Bytes.find("/Subtype /Image");
  ASSERT_NE(Image, std::string::npos);
  EXPECT_EQ(Bytes.find("/Subtype /Image", Image + 1), std::string::npos);
  // The line end in the search text keeps it from matching "/Type /Pages".
  EXPECT_LT(Image, Bytes.find("/Type /Page\r\n"));
  // The width tells that the one image written is the 2 x 2 one that was shown, not the 3 x 3 one.
  EXPECT_NE(Bytes.find("/Width 2\r\n"), std::string::npos);
}

}  // namespace
