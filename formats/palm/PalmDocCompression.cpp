#include "formats/palm/PalmDocCompression.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace mvx::palm {

namespace {
constexpr int32_t MaxDistance = 2047;
constexpr int32_t MinMatch = 3;
constexpr int32_t MaxMatch = 10;
constexpr uint8_t MaxEscapeRun = 8;
// The decoded form of one input byte is at most five bytes long (a pair gives ten).
constexpr size_t MaxExpansion = 5;

// Writes the coded bytes: pairs, space pairs and literals, with runs of escaped literals joined
// into escapes of up to eight bytes as they are written. Out must have room for two bytes per
// byte of text: no text codes longer than that.
class TEmitter {
public:
  explicit TEmitter(char* Out) : FStart(Out), FOut(Out) {}

  // Distance in bits 3 to 13, length minus 3 in bits 0 to 2, the first byte marked by bit 7.
  void Pair(int32_t Distance, int32_t Length) {
    FlushPendingSpace();
    const uint32_t Value = uint32_t(Distance) * 8 + uint32_t(Length - MinMatch);
    FOut[0] = char(0x80 | (Value >> 8));
    FOut[1] = char(Value);
    FOut += 2;
    FRunCount = nullptr;
  }

  void Literal(uint8_t A) {
    // Bytes that the decoder would read as a command travel behind an escape. So does 0, which
    // a decoder reads as a space: a NUL in the text comes back as a NUL.
    if (A <= 8 || A >= 128) {
      FlushPendingSpace();
      Escaped(A);
      return;
    }
    // The rest without branches, as spaces come where they will. A pending space and a byte
    // from 64 to 127 travel as one byte with bit 7 set; a pending space before anything else is
    // written as it is; a space itself waits for what follows.
    const bool Pairs = FPendingSpace && A >= 64;
    const bool IsSpace = A == ' ';
    FOut[0] = char(Pairs ? A + 128 : FPendingSpace ? ' ' : A);
    FOut[1] = char(A);
    FOut += FPendingSpace ? (Pairs || IsSpace ? 1 : 2) : (IsSpace ? 0 : 1);
    FPendingSpace = !Pairs && IsSpace;
    FRunCount = nullptr;
  }

  void FlushPendingSpace() {
    if (!FPendingSpace)
      return;
    FPendingSpace = false;
    Put(' ');
  }

  size_t Size() const { return size_t(FOut - FStart); }

private:
  void Put(uint8_t C) {
    *FOut++ = char(C);
    FRunCount = nullptr;
  }
  // Joins the byte to the escape just written while that holds fewer than eight bytes.
  void Escaped(uint8_t A) {
    if (FRunCount != nullptr && uint8_t(*FRunCount) < MaxEscapeRun) {
      ++*FRunCount;
      *FOut++ = char(A);
      return;
    }
    FRunCount = FOut;
    FOut[0] = char(1);
    FOut[1] = char(A);
    FOut += 2;
  }

  char* FStart;
  char* FOut;
  char* FRunCount = nullptr;  // the count byte of the open escape
  bool FPendingSpace = false;
};

// Finds, for each position of a piece, the longest earlier match of 3 to 10 bytes at most 2047
// bytes back: the same length a search through the whole window gives, found without it.
//
// Every position is chained to the previous one whose first three bytes have the same hash (a
// head per hash, a previous link per position of the window). Every earlier position that starts
// with the same three bytes lies on that chain, so walking it back to the edge of the window
// finds the longest match; the walk stops early at a match of the greatest length allowed.
// Chains are walked at most MaxChainSteps links, which only text built to defeat the hash reaches.
//
// Positions are kept with WindowSlots added, so that an empty head (0) lies out of reach of every
// position, like a link that leaves the window.
template <typename TIndex>
class TMatcher {
public:
  static constexpr int HashBits = 12;
  static constexpr int32_t WindowSlots = 2048;  // a power of two above MaxDistance
  static constexpr int32_t MaxChainSteps = 256;

  // Text is followed by at least 16 readable bytes.
  explicit TMatcher(const uint8_t* Text) : FText(Text) {
    std::fill(std::begin(FHead), std::end(FHead), TIndex(0));
  }

  // Chains position At to the previous one with the same hash; positions are chained in order.
  void Chain(int32_t At) { Chain(At, HashAt(At)); }

  // Chains H, then returns the longest match at H of at most Longest bytes (3 to 10): its
  // length and distance, or a length below 3 when there is none.
  int32_t ChainAndFind(int32_t H, int32_t Longest, int32_t& Distance) {
    const uint32_t Hash = HashAt(H);
    int32_t C = FHead[Hash];
    Chain(H, Hash);
    const uint64_t Head = Load(H);
    const uint64_t Tail = Load(H + 8);
    const int32_t Stored = H + WindowSlots;
    int32_t Best = MinMatch - 1;
    int32_t Steps = MaxChainSteps;
    // Written without branches inside: which candidate wins is not foreseeable.
    for (; Stored - C <= MaxDistance && Best < Longest && Steps-- > 0;
         C = FPrevious[C & (WindowSlots - 1)]) {
      const int32_t At = C - WindowSlots;
      int32_t Length = CommonLength(Head ^ Load(At));
      Length += Length == 8 ? CommonLength(Tail ^ Load(At + 8)) : 0;
      Length = std::min(Length, Longest);
      const bool Longer = Length > Best;
      Best = Longer ? Length : Best;
      Distance = Longer ? H - At : Distance;
    }
    return Best;
  }

private:
  void Chain(int32_t At, uint32_t Hash) {
    FPrevious[At & (WindowSlots - 1)] = FHead[Hash];
    FHead[Hash] = TIndex(At + WindowSlots);
  }
  uint64_t Load(int32_t At) const {
    uint64_t Word;
    std::memcpy(&Word, FText + At, sizeof Word);
    if constexpr (std::endian::native == std::endian::big)
      Word = __builtin_bswap64(Word);
    return Word;
  }
  // The number of equal leading bytes of two words, from their exclusive-or.
  static int32_t CommonLength(uint64_t Difference) {
    return std::countr_zero(Difference) / 8;  // 8 when they are equal
  }
  uint32_t HashAt(int32_t At) const {
    const uint32_t Key = uint32_t(Load(At)) & 0xFFFFFF;
    return (Key * 2654435761u) >> (32 - HashBits);
  }

  const uint8_t* FText;
  TIndex FHead[size_t(1) << HashBits];
  TIndex FPrevious[WindowSlots];
};

// Greedy parsing: at each position the longest match is coded as a pair, else the byte as a
// literal. A match never takes in the last byte of the piece, which is always left to a literal.
template <typename TIndex>
size_t Encode(const uint8_t* P, int32_t End, char* Out) {
  TEmitter Emit(Out);
  TMatcher<TIndex> Matcher(P);
  // The last position at which a match of three bytes still leaves the last byte free.
  const int32_t LastStart = End - 1 - MinMatch;
  int32_t H = 0;
  while (H < End) {
    int32_t Length = 0, Distance = 0;
    if (H <= LastStart)
      Length = Matcher.ChainAndFind(H, std::min(MaxMatch, End - 1 - H), Distance);
    if (Length >= MinMatch) {
      Emit.Pair(Distance, Length);
      // The positions inside the match are chained for the matches after it.
      const int32_t Next = H + Length;
      for (int32_t At = H + 1; At < Next && At <= LastStart; ++At)
        Matcher.Chain(At);
      H = Next;
    } else {
      Emit.Literal(P[H]);
      ++H;
    }
  }
  Emit.FlushPendingSpace();
  return Emit.Size();
}
}  // namespace

std::string CompressText(std::string_view Text) {
  // The matcher reads whole words: the piece gets 16 bytes of room after it.
  std::string Padded;
  Padded.reserve(Text.size() + 16);
  Padded.append(Text);
  Padded.append(16, '\0');
  const uint8_t* P = reinterpret_cast<const uint8_t*>(Padded.data());
  std::string Out(Text.size() * 2 + 1, '\0');
  const size_t Size = Text.size() < 0xFFFF - 2048
                          ? Encode<uint16_t>(P, int32_t(Text.size()), Out.data())
                          : Encode<uint32_t>(P, int32_t(Text.size()), Out.data());
  // The record is kept as long as the book is being written: it takes only the room it fills,
  // not the room the encoder had.
  return std::string(Out.data(), Size);
}

namespace {
// Room the decoder may write past the end of what it decodes: copies go in whole words.
constexpr size_t CopySlack = 16;

uint64_t LoadWord(const void* P) {
  uint64_t Word;
  std::memcpy(&Word, P, sizeof Word);
  return Word;
}

// How many of the eight bytes of Word (in memory order) are plain literals, 9 to 127, before
// the first that is not.
int PlainBytes(uint64_t Word) {
  constexpr uint64_t Ones = 0x0101010101010101ull;
  constexpr uint64_t Highs = 0x8080808080808080ull;
  if constexpr (std::endian::native == std::endian::big)
    Word = __builtin_bswap64(Word);
  // Bit 7 of each byte from 128 up, and of the lowest byte below 9 (the bytes above that one
  // may be marked wrongly by the borrow, but only the lowest mark counts).
  const uint64_t Marks = (Word & Highs) | ((Word - 9 * Ones) & ~Word & Highs);
  return Marks == 0 ? 8 : std::countr_zero(Marks) / 8;
}

// Decodes Record after the end of Text. Returns the offset in Record of the command that cannot
// be decoded, or -1 when all of it was.
int64_t DecodeInto(std::string_view Record, std::string& Text, TDecodeFault& Fault) {
  const size_t Start = Text.size();
  Text.resize(Start + Record.size() * MaxExpansion + CopySlack);
  char* const Base = Text.data() + Start;
  char* O = Base;
  const uint8_t* const First = reinterpret_cast<const uint8_t*>(Record.data());
  const uint8_t* I = First;
  const uint8_t* const End = I + Record.size();
  auto Fail = [&](const uint8_t* At, TDecodeFault Kind) {
    Text.resize(Start);
    Fault = Kind;
    return int64_t(At - First);
  };
  while (I < End) {
    // Plain literals, up to eight at a time while the record has eight bytes left.
    if (End - I >= 8) {
      const uint64_t Word = LoadWord(I);
      const int Plain = PlainBytes(Word);
      std::memcpy(O, &Word, sizeof Word);
      O += Plain;
      I += Plain;
      if (Plain == 8)
        continue;
    }
    const uint8_t C = *I++;
    if (C >= 9 && C <= 127) {
      *O++ = char(C);
    } else if (C >= 192) {
      O[0] = ' ';
      O[1] = char(C ^ 0x80);
      O += 2;
    } else if (C >= 128) {
      if (I >= End)
        return Fail(I - 1, dfPairCut);
      const uint32_t Value = ((uint32_t(C) << 8) | *I++) & 0x3FFF;
      const size_t Distance = Value >> 3;
      const size_t Length = (Value & 7) + MinMatch;
      if (Distance == 0)
        return Fail(I - 2, dfZeroDistance);
      if (Distance > size_t(O - Base))
        return Fail(I - 2, dfDistanceBeforeStart);
      const char* From = O - Distance;
      if (Distance >= 8) {
        // Two words, the second taken after the first is written: a copy from at least eight
        // bytes back reads only bytes already in place.
        std::memcpy(O, From, 8);
        std::memcpy(O + 8, From + 8, 8);
      } else {
        // The copy overlaps what it writes: one byte at a time.
        for (size_t K = 0; K < Length; ++K)
          O[K] = From[K];
      }
      O += Length;
    } else if (C == 0) {
      *O++ = ' ';
    } else {
      // The next c bytes as they are; they must all be in the record.
      if (size_t(C) > size_t(End - I))
        return Fail(I - 1, dfEscapeCut);
      std::memcpy(O, I, C);
      O += C;
      I += C;
    }
  }
  Text.resize(Start + size_t(O - Base));
  return -1;
}
}  // namespace

int64_t AppendDecompressedText(std::string_view Record, std::string& Text, TDecodeFault& Fault) {
  return DecodeInto(Record, Text, Fault);
}

bool DecompressText(std::string_view Record, std::string& Text) {
  Text.clear();
  TDecodeFault Fault = dfPairCut;
  if (DecodeInto(Record, Text, Fault) < 0)
    return true;
  Text.clear();
  return false;
}

const char* DecodeFaultText(TDecodeFault Fault) {
  switch (Fault) {
    case dfPairCut:
      return "a copy command is cut off by the end of the record";
    case dfZeroDistance:
      return "a copy command has a distance of 0";
    case dfDistanceBeforeStart:
      return "a copy command reaches back before the start of the record's text";
    case dfEscapeCut:
      return "a run of literal bytes is cut off by the end of the record";
  }
  return "the record is damaged";
}

}  // namespace mvx::palm
