// CCITT Group 4 (ITU-T T.6) coding of 1-bit rows, with the run-length code tables of ITU-T T.4.

#include <cstdint>
#include <vector>

#include "pdf/PDFImage.h"

namespace {

// Codes written as their bits, most significant first.
const char* const WhiteTerminating[64] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100"};

const char* const BlackTerminating[64] = {
    "0000110111",   "010",          "11",           "10",           "011",          "0011",
    "0010",         "00011",        "000101",       "000100",       "0000100",      "0000101",
    "0000111",      "00000100",     "00000111",     "000011000",    "0000010111",   "0000011000",
    "0000001000",   "00001100111",  "00001101000",  "00001101100",  "00000110111",  "00000101000",
    "00000010111",  "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010", "000011010011",
    "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
    "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111",
    "000001100100", "000001100101", "000001010010", "000001010011", "000000100100", "000000110111",
    "000000111000", "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111"};

// Make-up codes of 64 to 1728, in steps of 64.
const char* const WhiteMakeUp[27] = {
    "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
    "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
    "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
    "011011011", "010011000", "010011001", "010011010", "011000",    "010011011"};

const char* const BlackMakeUp[27] = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",
    "000000110100",  "000000110101",  "0000001101100", "0000001101101", "0000001001010",
    "0000001001011", "0000001001100", "0000001001101", "0000001110010", "0000001110011",
    "0000001110100", "0000001110101", "0000001110110", "0000001110111", "0000001010010",
    "0000001010011", "0000001010100", "0000001010101", "0000001011010", "0000001011011",
    "0000001100100", "0000001100101"};

// Make-up codes of 1792 to 2560, shared by both colours.
const char* const ExtendedMakeUp[13] = {
    "00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
    "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
    "000000011101", "000000011110", "000000011111"};

const char* const PassCode = "0001";
const char* const HorizontalCode = "001";
// Vertical mode codes for a1 - b1 = -3 .. 3 (VL3 .. V0 .. VR3).
const char* const VerticalCodes[7] = {"0000010", "000010", "010", "1", "011", "000011", "0000011"};
const char* const EolCode = "000000000001";

class TCCITTCompression {
public:
  TCCITTCompression(TStream& Target, int32_t Width) : FTarget(Target), FWidth(Width) {}

  // Row: colours of the pixels, 1 black and 0 white. Reference: the previous coded row.
  void CodeRow(const std::vector<uint8_t>& Row, const std::vector<uint8_t>& Reference);
  void Finish();

private:
  void PutCode(const char* Bits);
  void PutRun(int32_t Run, bool Black);
  void PutByte();

  TStream& FTarget;
  int32_t FWidth;
  uint8_t FByte = 0;
  int FFree = 8;
  std::vector<uint8_t> FOutput;
};

void TCCITTCompression::PutByte() {
  FOutput.push_back(FByte);
  if (FOutput.size() >= 4096) {
    FTarget.WriteBuffer(FOutput.data(), int64_t(FOutput.size()));
    FOutput.clear();
  }
  FByte = 0;
  FFree = 8;
}

void TCCITTCompression::PutCode(const char* Bits) {
  for (const char* P = Bits; *P; ++P) {
    --FFree;
    if (*P == '1')
      FByte |= uint8_t(1u << FFree);
    if (FFree == 0)
      PutByte();
  }
}

// A run: make-up codes of 2560 while 2624 or more remain, then the make-up code of the largest
// multiple of 64 not above the rest, then the terminating code of what is left.
void TCCITTCompression::PutRun(int32_t Run, bool Black) {
  while (Run >= 2624) {
    PutCode(ExtendedMakeUp[12]);
    Run -= 2560;
  }
  if (Run >= 64) {
    const int32_t MakeUp = Run / 64;  // 1 .. 40
    if (MakeUp <= 27)
      PutCode(Black ? BlackMakeUp[MakeUp - 1] : WhiteMakeUp[MakeUp - 1]);
    else
      PutCode(ExtendedMakeUp[MakeUp - 28]);
    Run -= MakeUp * 64;
  }
  PutCode(Black ? BlackTerminating[Run] : WhiteTerminating[Run]);
}

// The changing elements of T.6: positions whose colour differs from the pixel before them, with
// an imaginary white pixel before the row. Positions run to FWidth (the end of the row).
void TCCITTCompression::CodeRow(const std::vector<uint8_t>& Row,
                                const std::vector<uint8_t>& Reference) {
  const int32_t W = FWidth;
  auto Pixel = [W](const std::vector<uint8_t>& Line, int32_t X) -> uint8_t {
    return (X < 0 || X >= W) ? 0 : Line[size_t(X)];
  };
  // First position after Start whose colour is not Colour.
  auto NextOther = [W](const std::vector<uint8_t>& Line, int32_t Start, uint8_t Colour) {
    int32_t X = Start + 1;
    while (X < W && Line[size_t(X)] == Colour)
      ++X;
    return X;
  };
  int32_t A0 = -1;
  uint8_t Colour = 0;
  while (A0 < W) {
    const int32_t A1 = NextOther(Row, A0, Colour);
    const int32_t A2 = A1 < W ? NextOther(Row, A1, uint8_t(1 - Colour)) : W;
    // b1: the first changing element of the reference row right of a0 whose colour is not a0's.
    int32_t B1 = A0 + 1;
    while (B1 < W && !(Pixel(Reference, B1) != Colour && Pixel(Reference, B1 - 1) == Colour))
      ++B1;
    const int32_t B2 = B1 < W ? NextOther(Reference, B1, uint8_t(1 - Colour)) : W;
    if (B2 < A1) {
      PutCode(PassCode);
      A0 = B2;
      continue;
    }
    const int32_t Delta = A1 - B1;
    if (Delta >= -3 && Delta <= 3) {
      PutCode(VerticalCodes[Delta + 3]);
      A0 = A1;
      Colour = uint8_t(1 - Colour);
      continue;
    }
    PutCode(HorizontalCode);
    const int32_t Start = A0 < 0 ? 0 : A0;
    PutRun(A1 - Start, Colour == 1);
    PutRun(A2 - A1, Colour == 0);
    A0 = A2;
  }
}

void TCCITTCompression::Finish() {
  PutCode(EolCode);
  PutCode(EolCode);
  if (FFree < 8)
    PutByte();
  if (!FOutput.empty())
    FTarget.WriteBuffer(FOutput.data(), int64_t(FOutput.size()));
  FOutput.clear();
}

int32_t Luminance(TColor Colour) {
  const uint32_t C = uint32_t(Colour);
  return int32_t((C & 0xFF) * 299 + ((C >> 8) & 0xFF) * 587 + ((C >> 16) & 0xFF) * 114) / 1000;
}

}  // namespace

void mvx::CCITTG4Compress(const uint8_t* Rows, int64_t RowBytes, int32_t Width, int32_t Height,
                          TStream& Target) {
  TCCITTCompression Coder(Target, Width);
  std::vector<uint8_t> Reference(size_t(Width > 0 ? Width : 0), 0);
  std::vector<uint8_t> Row(Reference.size(), 0);
  for (int32_t Y = 0; Y < Height && Width > 0; ++Y) {
    const uint8_t* Source = Rows + int64_t(Y) * RowBytes;
    for (int32_t X = 0; X < Width; ++X)
      Row[size_t(X)] = uint8_t((Source[X / 8] >> (7 - X % 8)) & 1);
    Coder.CodeRow(Row, Reference);
    Reference.swap(Row);
  }
  Coder.Finish();
}

void mvx::CCITTCompressMono(const TMonoBits& Bits, TStream& Target) {
  // The coder takes a set bit as black. Which bit value is black depends on the palette: a
  // picture whose entry 0 is white would otherwise come out inverted.
  const bool ZeroIsBlack = Luminance(Bits.Palette[0]) <= Luminance(Bits.Palette[1]);
  const int64_t RowBytes = (int64_t(Bits.Width) + 7) / 8;
  std::vector<uint8_t> Rows(size_t(RowBytes * Bits.Height), 0);
  for (int32_t Y = 0; Y < Bits.Height; ++Y)
    for (int64_t I = 0; I < RowBytes; ++I) {
      const uint8_t Byte = Bits.Rows[size_t(int64_t(Y) * Bits.RowBytes + I)];
      Rows[size_t(int64_t(Y) * RowBytes + I)] = ZeroIsBlack ? uint8_t(~Byte) : Byte;
    }
  CCITTG4Compress(Rows.data(), RowBytes, Bits.Width, Bits.Height, Target);
}

void mvx::CCITTCompressBits(const TImageBits& Bits, TStream& Target) {
  const int64_t RowBytes = (int64_t(Bits.Width) + 7) / 8;
  std::vector<uint8_t> Rows(size_t(RowBytes * Bits.Height), 0);
  for (int32_t Y = 0; Y < Bits.Height; ++Y)
    for (int32_t X = 0; X < Bits.Width; ++X) {
      const uint32_t P = Bits.Pixel(X, Y);
      // 0xAARRGGBB to TColor 0x00BBGGRR.
      const TColor Colour = TColor(((P >> 16) & 0xFF) | (P & 0xFF00) | ((P & 0xFF) << 16));
      if (Luminance(Colour) < 128)
        Rows[size_t(int64_t(Y) * RowBytes + X / 8)] |= uint8_t(0x80 >> (X % 8));
    }
  CCITTG4Compress(Rows.data(), RowBytes, Bits.Width, Bits.Height, Target);
}
