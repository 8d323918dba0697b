#include "engine/model/NativeRecords.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/model/MVMemoryStream.h"
#include "engine/model/MarrowViewError.h"
#include "platform/Exception.h"
#include "platform/Stream.h"

namespace mvx {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

// Every byte's two upper-case digits, so that writing takes one look-up per byte.
constexpr std::array<char, 512> HexPairs = [] {
  std::array<char, 512> Result{};
  for (int B = 0; B < 256; ++B) {
    Result[size_t(2 * B)] = HexDigits[B >> 4];
    Result[size_t(2 * B + 1)] = HexDigits[B & 15];
  }
  return Result;
}();

// The value of every character as a hexadecimal digit; NotHex for the others. Or-ing two
// values tests both characters at once.
constexpr uint16_t NotHex = 0x100;
constexpr std::array<uint16_t, 256> HexValues = [] {
  std::array<uint16_t, 256> Result{};
  for (int C = 0; C < 256; ++C) {
    Result[size_t(C)] = NotHex;
    if (C >= '0' && C <= '9') Result[size_t(C)] = uint16_t(C - '0');
    if (C >= 'A' && C <= 'F') Result[size_t(C)] = uint16_t(C - 'A' + 10);
    if (C >= 'a' && C <= 'f') Result[size_t(C)] = uint16_t(C - 'a' + 10);
  }
  return Result;
}();

// The byte of the pair at Text[I], or -1 when either character is not a hexadecimal digit.
int HexPair(std::string_view Text, size_t I) {
  const uint16_t High = HexValues[uint8_t(Text[I])];
  const uint16_t Low = HexValues[uint8_t(Text[I + 1])];
  if (((High | Low) & NotHex) != 0) return -1;
  return High * 16 + Low;
}

// Decodes the pairs of Text (an even number of characters) into Out up to the first invalid
// pair; answers the number of bytes written.
size_t DecodeHexPairs(std::string_view Text, char* Out) {
  const size_t Pairs = Text.size() / 2;
  const auto* In = reinterpret_cast<const uint8_t*>(Text.data());
  size_t I = 0;
#if defined(__SSE2__)
  // Eight pairs at a time while all sixteen characters are digits: '0'-'9' are checked as they
  // are, letters with the lower-case bit set ('A'-'F' become 'a'-'f'); a digit's value is its
  // low four bits, 9 more for a letter. A chunk with any other character is left to the loop
  // below, which finds where it stops.
  const __m128i Zero = _mm_set1_epi8('0' - 1);
  const __m128i Nine = _mm_set1_epi8('9' + 1);
  const __m128i LowerA = _mm_set1_epi8('a' - 1);
  const __m128i LowerF = _mm_set1_epi8('f' + 1);
  const __m128i LowBytes = _mm_set1_epi16(0x00FF);
  for (; I + 8 <= Pairs; I += 8) {
    const __m128i Chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In + 2 * I));
    const __m128i Folded = _mm_or_si128(Chunk, _mm_set1_epi8(0x20));
    const __m128i Digit = _mm_and_si128(_mm_cmpgt_epi8(Chunk, Zero), _mm_cmplt_epi8(Chunk, Nine));
    const __m128i Letter =
        _mm_and_si128(_mm_cmpgt_epi8(Folded, LowerA), _mm_cmplt_epi8(Folded, LowerF));
    if (_mm_movemask_epi8(_mm_or_si128(Digit, Letter)) != 0xFFFF) break;
    const __m128i Values = _mm_add_epi8(_mm_and_si128(Chunk, _mm_set1_epi8(0x0F)),
                                        _mm_and_si128(Letter, _mm_set1_epi8(9)));
    // Each 16-bit lane holds the high digit in its low byte and the low digit above it.
    const __m128i High = _mm_and_si128(Values, LowBytes);
    const __m128i Low = _mm_srli_epi16(Values, 8);
    const __m128i Bytes = _mm_or_si128(_mm_slli_epi16(High, 4), Low);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Out + I), _mm_packus_epi16(Bytes, Bytes));
  }
#endif
  for (; I < Pairs; ++I) {
    const uint16_t High = HexValues[In[2 * I]];
    const uint16_t Low = HexValues[In[2 * I + 1]];
    if (((High | Low) & NotHex) != 0) return I;
    Out[I] = char((High << 4) | Low);
  }
  return Pairs;
}

// Encodes Bytes into Out (two characters a byte), a pair copied at a time.
void EncodeHexPairs(std::string_view Bytes, char* Out) {
  const auto* In = reinterpret_cast<const uint8_t*>(Bytes.data());
  for (size_t I = 0; I < Bytes.size(); ++I) std::memcpy(Out + 2 * I, HexPairs.data() + 2 * size_t(In[I]), 2);
}

bool IsLineStop(char C) { return C == '\0' || C == '\r' || C == '\n'; }

// The first NUL, CR or LF in [Begin, End), or End. Sixteen bytes are compared at a time where
// the processor can (eight otherwise), first only for a byte below 14, which text seldom holds
// but a line stop always is; only the rest is looked at byte by byte.
[[gnu::always_inline]] inline const char* FindLineStop(const char* Begin, const char* End) {
  const char* P = Begin;
#if defined(__SSE2__)
  const __m128i Cr = _mm_set1_epi8('\r');
  const __m128i Lf = _mm_set1_epi8('\n');
  const __m128i Nul = _mm_setzero_si128();
  const __m128i Thirteen = _mm_set1_epi8(13);
  while (End - P >= 16) {
    const __m128i Chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(Chunk, Thirteen), Chunk)) != 0) {
      const __m128i CrOrLf = _mm_or_si128(_mm_cmpeq_epi8(Chunk, Cr), _mm_cmpeq_epi8(Chunk, Lf));
      const __m128i Stops = _mm_or_si128(CrOrLf, _mm_cmpeq_epi8(Chunk, Nul));
      const int Mask = _mm_movemask_epi8(Stops);
      if (Mask != 0) return P + __builtin_ctz(unsigned(Mask));
    }
    P += 16;
  }
#else
  constexpr uint64_t Ones = 0x0101010101010101ull;
  constexpr uint64_t Highs = 0x8080808080808080ull;
  while (End - P >= 8) {
    uint64_t Word;
    std::memcpy(&Word, P, 8);
    if (((Word - Ones * 14) & ~Word & Highs) != 0)
      for (int I = 0; I < 8; ++I)
        if (IsLineStop(P[I])) return P + I;
    P += 8;
  }
#endif
  for (; P < End; ++P)
    if (IsLineStop(*P)) return P;
  return End;
}

// The first whole 16-bit unit U+2029 (little-endian) in the units from Begin, or null when
// none ends before End. Eight units are compared at a time where the processor can.
const char* FindParagraphSeparator(const char* Begin, const char* End) {
  const char* P = Begin;
#if defined(__SSE2__)
  const __m128i Separator = _mm_set1_epi16(0x2029);
  while (End - P >= 16) {
    const __m128i Chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
    // Both bytes of a unit match or neither counts; the low byte's bit decides.
    const int Mask = _mm_movemask_epi8(_mm_cmpeq_epi16(Chunk, Separator)) & 0x5555;
    if (Mask != 0) return P + __builtin_ctz(unsigned(Mask));
    P += 16;
  }
#endif
  for (; End - P >= 2; P += 2)
    if (P[0] == '\x29' && P[1] == '\x20') return P;
  return nullptr;
}

void AppendInt32LE(std::string& Out, int32_t Value) {
  const auto U = uint32_t(Value);
  for (int Shift = 0; Shift < 32; Shift += 8) Out.push_back(char((U >> Shift) & 0xFF));
}

int32_t Int32LEAt(std::string_view Bytes, size_t Offset) {
  uint32_t U = 0;
  for (int I = 3; I >= 0; --I) U = (U << 8) | uint8_t(Bytes[Offset + size_t(I)]);
  return int32_t(U);
}

}  // namespace

// --- Writing ---------------------------------------------------------------------------------

void MVFWriteString(TStream& Stream, std::string_view S) {
  if (!S.empty()) Stream.WriteBuffer(S.data(), int64_t(S.size()));
}

void MVFWriteStringLine(TStream& Stream, std::string_view S) {
  MVFWriteString(Stream, S);
  MVFWriteString(Stream, "\r\n");
}

void MVFWriteTextLine(TStream& Stream, std::string_view S, bool IsUTF16, bool AsHex) {
  if (IsUTF16 && AsHex) {
    // Encoded a piece at a time: a long text needs no copy of twice its size.
    char Piece[8192];
    while (!S.empty()) {
      const std::string_view Part = S.substr(0, sizeof Piece / 2);
      EncodeHexPairs(Part, Piece);
      Stream.WriteBuffer(Piece, int64_t(Part.size() * 2));
      S.remove_prefix(Part.size());
    }
    MVFWriteString(Stream, "\r\n");
    return;
  }
  MVFWriteString(Stream, S);
  if (IsUTF16)
    MVFWriteString(Stream, std::string_view("\x29\x20", 2));
  else
    MVFWriteString(Stream, "\r\n");
}

void MVFWriteBinaryBlock(TStream& Stream, std::string_view Bytes) {
  if (Bytes.size() > size_t(std::numeric_limits<int32_t>::max()))
    throw EWriteError("Binary block too large for the native format");
  std::string Count;
  AppendInt32LE(Count, int32_t(Bytes.size()));
  MVFWriteString(Stream, Count);
  MVFWriteString(Stream, Bytes);
}

void MVFWriteStreamBinary(TCustomMemoryStream& Source, TStream& Stream) {
  MVFWriteBinaryBlock(Stream, Source.Bytes());
}

bool MVFBreaksLine(std::string_view S) { return FindLineStop(S.data(), S.data() + S.size()) != S.data() + S.size(); }

std::string MVFSingleLine(std::string_view S) {
  std::string Result(S);
  for (char& C : Result)
    if (C == '\0' || C == '\r' || C == '\n') C = ' ';
  return Result;
}

std::string MVFQuote(std::string_view S) {
  std::string Result = "\"";
  for (char C : MVFSingleLine(S)) {
    Result.push_back(C);
    if (C == '"') Result.push_back('"');
  }
  Result.push_back('"');
  return Result;
}

std::string MVFEscapeLineBreaks(std::string_view S) {
  std::string Result(S);
  for (char& C : Result) {
    if (C == '\r') C = '\x01';
    else if (C == '\n') C = '\x02';
  }
  return Result;
}

std::string MVFUnescapeLineBreaks(std::string_view S) {
  std::string Result(S);
  for (char& C : Result) {
    if (C == '\x01') C = '\r';
    else if (C == '\x02') C = '\n';
  }
  return Result;
}

// --- Hexadecimal ----------------------------------------------------------------------------

std::string MVFStringToHexText(std::string_view Bytes) {
  std::string Result;
  Result.resize(Bytes.size() * 2);
  EncodeHexPairs(Bytes, Result.data());
  return Result;
}

std::string MVFStreamToHexText(TCustomMemoryStream& Stream) {
  return MVFStringToHexText(
      std::string_view(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size())));
}

bool MVFHexTextToStream(std::string_view Text, TMemoryStream& Stream) {
  if (Text.size() % 2 != 0) return false;
  Stream.SetSize(int64_t(Text.size() / 2));
  Stream.SetPosition(0);
  const size_t Decoded = Text.empty() ? 0 : DecodeHexPairs(Text, static_cast<char*>(Stream.Memory()));
  // The bytes after a bad pair read as zeros, as a stream of that size would.
  if (Decoded < Text.size() / 2)
    std::memset(static_cast<char*>(Stream.Memory()) + Decoded, 0, Text.size() / 2 - Decoded);
  return Decoded == Text.size() / 2;
}

std::string MVFHexTextToString(std::string_view Text) {
  std::string Result;
  MVFHexTextToBytes(Text, Result);
  return Result;
}

bool MVFHexTextToBytes(std::string_view Text, std::string& Bytes) {
  Bytes.clear();
  if (Text.size() % 2 != 0) return false;
  Bytes = std::string(Text.size() / 2, '\0');  // made to size: a resize may round up the room
  const size_t Decoded = DecodeHexPairs(Text, Bytes.data());
  Bytes.resize(Decoded);
  return Decoded * 2 == Text.size();
}

std::string MVFWideStringToHexText(std::u16string_view Text) {
  std::string Result;
  Result.reserve(Text.size() * 4);
  for (char16_t U : Text)
    for (int Shift = 12; Shift >= 0; Shift -= 4) Result.push_back(HexDigits[(U >> Shift) & 15]);
  return Result;
}

std::u16string MVFHexTextToWideString(std::string_view Text) {
  std::u16string Result;
  if (Text.size() % 4 != 0) return Result;
  for (size_t I = 0; I < Text.size(); I += 4) {
    const int High = HexPair(Text, I);
    const int Low = HexPair(Text, I + 2);
    if (High < 0 || Low < 0) break;
    Result.push_back(char16_t(High * 256 + Low));
  }
  return Result;
}

// --- Header fields --------------------------------------------------------------------------

bool MVFReadWord(std::string_view& Cursor, std::string& Word) {
  const size_t End = Cursor.find(' ');
  Word = std::string(Cursor.substr(0, End));
  Cursor.remove_prefix(End == std::string_view::npos ? Cursor.size() : End + 1);
  return !Word.empty();
}

bool MVFReadQuotedString(std::string_view& Cursor, std::string& Text) {
  if (Cursor.empty() || Cursor.front() != '"') return false;
  std::string Result;
  size_t I = 1;
  for (;;) {
    if (I >= Cursor.size()) return false;  // no closing quote
    const char C = Cursor[I++];
    if (C != '"') {
      Result.push_back(C);
      continue;
    }
    if (I < Cursor.size() && Cursor[I] == '"') {
      Result.push_back('"');
      ++I;
      continue;
    }
    break;
  }
  if (I < Cursor.size() && Cursor[I] == ' ') ++I;
  Cursor.remove_prefix(I);
  Text = std::move(Result);
  return true;
}

bool MVFReadStringTag(std::string_view& Cursor, bool QuotedTagsAllowed, TMVTag& Tag) {
  std::string Text;
  if (QuotedTagsAllowed && !Cursor.empty() && Cursor.front() == '"') {
    if (!MVFReadQuotedString(Cursor, Text)) return false;
    Tag = Text;
    return true;
  }
  if (!MVFReadWord(Cursor, Text)) return false;
  if (Text == "0")
    Tag = std::string();
  else
    Tag = Text;
  return true;
}

std::string MVFTagToText(const TMVTag& Tag) {
  if (const auto* Value = std::get_if<int32_t>(&Tag)) return std::to_string(*Value);
  const auto& Text = std::get<std::string>(Tag);
  if (Text.empty()) return "0";
  return MVFQuote(Text);
}

// --- Layout block ---------------------------------------------------------------------------

namespace {
constexpr int32_t LayoutMarginsLength = 25;  // six 32-bit fields and the direction byte
constexpr int32_t LayoutCutLength = 16;      // four 32-bit fields
}  // namespace

std::string MVFLayoutToBytes(const TMVLayoutInfo& Layout, bool WithMargins) {
  const bool Cut = Layout.FirstParagraphAborted || Layout.LastParagraphAborted;
  const int32_t Length = (WithMargins ? LayoutMarginsLength : 0) + (Cut ? LayoutCutLength : 0);
  std::string Out;
  AppendInt32LE(Out, WithMargins ? 0 : 1);
  AppendInt32LE(Out, Length);
  if (WithMargins) {
    for (int32_t V : {Layout.LeftMargin, Layout.RightMargin, Layout.TopMargin, Layout.BottomMargin,
                      Layout.MinTextWidth, Layout.MaxTextWidth})
      AppendInt32LE(Out, V);
    Out.push_back(char(Layout.BiDiMode));
  }
  if (Cut) {
    AppendInt32LE(Out, Layout.FirstParagraphAborted ? 1 : 0);
    AppendInt32LE(Out, Layout.LastParagraphAborted ? 1 : 0);
    AppendInt32LE(Out, Layout.FirstMarkerListNo);
    AppendInt32LE(Out, Layout.FirstMarkerLevel);
  }
  return Out;
}

void MVFReadLayout(std::string_view Bytes, TMVLayoutInfo& Layout) {
  constexpr const char* Invalid = "Invalid Mvd format";
  if (Bytes.size() < 8) throw EMarrowViewError(Invalid);
  const int32_t Kind = Int32LEAt(Bytes, 0);
  const int32_t Length = Int32LEAt(Bytes, 4);
  // The length must fit the bytes that are there; a block cannot claim more.
  if (Length < 0 || int64_t(Length) > int64_t(Bytes.size()) - 8) throw EMarrowViewError(Invalid);
  std::string_view Body = Bytes.substr(8, size_t(Length));
  TMVLayoutInfo Result = Layout;
  if (Kind == 0) {
    if (Length < LayoutMarginsLength) throw EMarrowViewError(Invalid);
    Result.LeftMargin = Int32LEAt(Body, 0);
    Result.RightMargin = Int32LEAt(Body, 4);
    Result.TopMargin = Int32LEAt(Body, 8);
    Result.BottomMargin = Int32LEAt(Body, 12);
    Result.MinTextWidth = Int32LEAt(Body, 16);
    Result.MaxTextWidth = Int32LEAt(Body, 20);
    Result.BiDiMode = uint8_t(Body[24]);
    Body.remove_prefix(size_t(LayoutMarginsLength));
  }
  if (Body.size() >= size_t(LayoutCutLength)) {
    Result.FirstParagraphAborted = Int32LEAt(Body, 0) != 0;
    Result.LastParagraphAborted = Int32LEAt(Body, 4) != 0;
    Result.FirstMarkerListNo = Int32LEAt(Body, 8);
    Result.FirstMarkerLevel = Int32LEAt(Body, 12);
  }
  Result.Loaded = true;
  Layout = Result;
}

// --- Buffered writing -----------------------------------------------------------------------

TMVFWriteBuffer::TMVFWriteBuffer(TStream& Target) : FTarget(Target), FMemory(dynamic_cast<TMVMemoryStream*>(&Target)) {
  if (FMemory != nullptr) FCapacityBefore = FMemory->Capacity();
}

TMVFWriteBuffer::~TMVFWriteBuffer() {
  try {
    ReleaseSpare();
  } catch (...) {
    // The block stays larger than needed; its contents are whole.
  }
}

void TMVFWriteBuffer::WriteThrough(const void* Buffer, int64_t Count) {
  if (FMemory != nullptr) {
    const int64_t At = std::max<int64_t>(FMemory->Position(), 0);
    const int64_t Capacity = FMemory->Capacity();
    if (Count > std::numeric_limits<int64_t>::max() - At) throw EWriteError(mvx::SWriteError);
    const int64_t End = At + Count;
    if (End > Capacity)
      FMemory->SetCapacityFor(Capacity > std::numeric_limits<int64_t>::max() / 2 ? End : std::max(End, 2 * Capacity));
  }
  FTarget.WriteBuffer(Buffer, Count);
}

void TMVFWriteBuffer::ReleaseSpare() {
  if (FMemory == nullptr) return;
  constexpr int64_t Step = TMVMemoryStream::MemoryDelta;
  const int64_t Size = FMemory->Size();
  const int64_t Used = Size > std::numeric_limits<int64_t>::max() - (Step - 1) ? Size : (Size + (Step - 1)) & ~(Step - 1);
  const int64_t Keep = std::max(FCapacityBefore, Used);
  if (FMemory->Capacity() > Keep) FMemory->SetCapacityFor(Keep);
}

int64_t TMVFWriteBuffer::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  if (FBuffer.size() + size_t(Count) > Capacity) {
    Flush();
    if (size_t(Count) >= Capacity) {
      WriteThrough(Buffer, Count);
      return Count;
    }
  }
  if (FBuffer.capacity() < Capacity) FBuffer.reserve(Capacity);
  FBuffer.append(static_cast<const char*>(Buffer), size_t(Count));
  return Count;
}

void TMVFWriteBuffer::Flush() {
  if (FBuffer.empty()) return;
  // Emptied first: a target that fails must not see the same bytes again from a later flush.
  std::string Pending;
  Pending.swap(FBuffer);
  WriteThrough(Pending.data(), int64_t(Pending.size()));
  Pending.clear();
  FBuffer.swap(Pending);
}

int64_t TMVFWriteBuffer::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (Origin == soCurrent && Offset == 0) return FTarget.Seek(0, soCurrent) + int64_t(FBuffer.size());
  Flush();
  return FTarget.Seek(Offset, Origin);
}

int64_t TMVFWriteBuffer::Size() {
  Flush();
  return FTarget.Size();
}

void TMVFWriteBuffer::SetSize(int64_t NewSize) {
  Flush();
  FTarget.SetSize(NewSize);
}

// --- Line reader ----------------------------------------------------------------------------

namespace {
constexpr size_t WindowSize = size_t(1) << 20;
}  // namespace

TMVFLineReader::TMVFLineReader(TStream& Source) : FSource(&Source) {
  const int64_t Left = Source.Size() - Source.Position();
  FEnd = Left > 0 ? size_t(Left) : 0;
}

bool TMVFLineReader::Fill(size_t Count) {
  const size_t Available = FData.size() - FPos;
  if (Available >= Count) return true;
  const size_t Left = FEnd - Position();
  if (FSource == nullptr || Available == Left) return false;
  // Keep the unread bytes, drop the rest, and read up to a window (or what Count needs) more.
  const size_t Keep = Available;
  const size_t Wanted = std::min(Left, std::max(Count, Keep + WindowSize));
  if (FPos > 0) {
    std::memmove(FWindow.data(), FWindow.data() + FPos, Keep);
    FBase += FPos;
    FPos = 0;
  }
  FWindow.resize(Wanted);
  FSource->ReadBuffer(FWindow.data() + Keep, int64_t(Wanted - Keep));
  FData = FWindow;
  return Wanted >= Count;
}

bool TMVFLineReader::ReadTextLine(std::string_view& Line) {
  if (AtEnd()) return false;  // no line left
  const char* const Begin = FData.data() + FPos;
  const char* const End = FData.data() + FData.size();
  const char* const Stop = FindLineStop(Begin, End);
  // A line that runs to the end of a window goes on in the bytes not read yet.
  if (Stop == End && FSource != nullptr) return ReadLineBeyondWindow(Line);
  if (Stop != End && *Stop == '\0') return false;
  Line = std::string_view(Begin, size_t(Stop - Begin));
  FPos += Line.size();
  ++FLineNo;
  return true;
}

bool TMVFLineReader::ReadLineBeyondWindow(std::string_view& Line) {
  size_t Scanned = FData.size() - FPos;  // bytes after the position known to hold no line end
  size_t End = 0;
  for (;;) {
    // The window may move and grow here; the data ends where it stops growing.
    if (!Have(Scanned + 1)) {
      End = FData.size();
      break;
    }
    const char* Begin = FData.data() + FPos;
    const char* Stop = FindLineStop(Begin + Scanned, FData.data() + FData.size());
    if (Stop != FData.data() + FData.size()) {
      End = FPos + size_t(Stop - Begin);
      break;
    }
    Scanned = FData.size() - FPos;
  }
  if (End < FData.size() && FData[End] == '\0') return false;
  Line = FData.substr(FPos, End - FPos);
  FPos = End;
  ++FLineNo;
  return true;
}

bool TMVFLineReader::RequireCRLF() {
  if (!Have(2) || FData[FPos] != '\r' || FData[FPos + 1] != '\n') return false;
  FPos += 2;
  return true;
}

bool TMVFLineReader::ReadBinaryBlock(std::string_view& Bytes) {
  if (!Have(4)) return false;
  const int32_t Count = Int32LEAt(FData, FPos);
  if (Count < 0 || int64_t(Count) > int64_t(Remaining()) - 4) return false;
  if (!Have(4 + size_t(Count))) return false;
  Bytes = FData.substr(FPos + 4, size_t(Count));
  FPos += 4 + size_t(Count);
  ++FLineNo;
  return true;
}

bool TMVFLineReader::ReadUTF16Line(std::string_view& Bytes) {
  size_t I = FPos;
  for (;;) {
    const char* Unit = FindParagraphSeparator(FData.data() + I, FData.data() + FData.size());
    if (Unit != nullptr) {
      const size_t At = size_t(Unit - FData.data());
      Bytes = FData.substr(FPos, At - FPos);
      FPos = At + 2;
      ++FLineNo;
      return true;
    }
    const size_t Scanned = (FData.size() - FPos) & ~size_t(1);
    if (!Have(Scanned + 2)) return false;
    I = FPos + Scanned;  // the window may have moved
  }
}

}  // namespace mvx
