/*
 * Converts between raw bytes and printable text through a registry of format objects found by
 * number. BytesToText and TextToBytes cut the input, look up the format, ask its CanConvert and
 * then run EncodeText or DecodeText. The coders read their characters through the virtual
 * Alphabet, so the lowercase hexadecimal and XX formats reuse their parents' code with another
 * table. The registry is shared by the whole process and changes without a lock. Small byte
 * helpers for exclusive-or, byte order and comparison stand at the end.
 */
#include "formats/mvc/StringFormat.h"

#include <algorithm>
#include <memory>

namespace {

// Order matters in all five tables: a character's index is its coding value, and the tolerated
// separators must follow the coding characters. Here the other case of the letters stands among
// the separators, so mixed-case input passes the check.
constexpr const char HexUpper[] = "0123456789ABCDEFX$ abcdefhHx()[]{},;:-_/\\*+\"'\t\n\r";
constexpr const char HexLower[] = "0123456789abcdefX$ ABCDEFhHx()[]{},;:-_/\\*+\"'\t\n\r";
constexpr const char Mime64[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/= $()[]{},;:-_\\*\"'\t\n\r";
// The backquote stands for zero; the space sits at index 64 and so counts as a separator, not as a
// value.
constexpr const char UU[] =
    "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_ \t\n\r";
constexpr const char XX[] =
    "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz \"()[]'\t\n\r";

bool AllIn(const std::string& Input, const std::string& Alphabet) {
  for (char C : Input)
    if (Alphabet.find(C) == std::string::npos)
      return false;
  return true;
}

// Index of C among the first 64 characters of Alphabet, or -1.
int Index64(const std::string& Alphabet, char C) {
  // A missing character gives npos, which is far above 64, so one comparison rejects both
  // separators and strangers.
  const size_t At = Alphabet.find(C);
  return At < 64 ? int(At) : -1;
}

// Four characters of Alphabet for a big-endian 24-bit group.
void EncodeGroup(const std::string& Alphabet, uint32_t Group, std::string& Out) {
  // Takes six bits at a time from the top: 0x4D616E gives 19, 22, 5 and 46, which is "TWFu" in the
  // MIME alphabet.
  for (int Shift = 18; Shift >= 0; Shift -= 6)
    Out += Alphabet[(Group >> Shift) & 63];
}

// Bytes past the end count as zero, so a short last group still fills 24 bits.
uint32_t GroupOf(const std::string& Bytes, size_t At) {
  uint32_t Group = 0;
  for (size_t I = 0; I < 3; ++I)
    Group = Group << 8 | (At + I < Bytes.size() ? uint8_t(Bytes[At + I]) : 0);
  return Group;
}

// Pattern must contain "%s"; without it At is npos and replace throws std::out_of_range.
std::string Formatted(const char* Pattern, const std::string& Value) {
  std::string Text = Pattern;
  const size_t At = Text.find("%s");
  return Text.replace(At, 2, Value);
}

// The pointers are not owned, so a registered format must outlive its use here. List order is
// search order.
struct TRegistry {
  std::vector<const TStringFormat*> Formats;
};

// Built on the first call, which lets start-up code in other units register formats whatever the
// order of static initialization.
TRegistry& Registry() {
  static const TStringFormat Copy;
  static const TStringFormat_HEX Hex;
  static const TStringFormat_HEXL HexL;
  static const TStringFormat_MIME64 Mime;
  static const TStringFormat_UU Uu;
  static const TStringFormat_XX Xx;
  static TRegistry Instance{{&Copy, &Hex, &HexL, &Mime, &Uu, &Xx}};
  return Instance;
}

// With a positive Length, zero bytes inside the data are kept; a negative one stops at the first
// zero.
std::string Slice(const char* Data, int64_t Length) {
  if (!Data || Length == 0)
    return {};
  if (Length < 0)
    return std::string(Data);
  return std::string(Data, size_t(Length));
}

}  // namespace

bool TStringFormat::CanConvert(const std::string&, bool) const { return true; }

std::string TStringFormat_HEX::Alphabet() const { return HexUpper; }
std::string TStringFormat_HEXL::Alphabet() const { return HexLower; }
std::string TStringFormat_MIME64::Alphabet() const { return Mime64; }
std::string TStringFormat_UU::Alphabet() const { return UU; }
std::string TStringFormat_XX::Alphabet() const { return XX; }

// The MIME format inherits this check and applies it to its own alphabet.
bool TStringFormat_HEX::CanConvert(const std::string& Input, bool Decoding) const {
  return !Decoding || AllIn(Input, Alphabet());
}

std::string TStringFormat_HEX::EncodeText(const std::string& Bytes) const {
  const std::string Digits = Alphabet().substr(0, 16);
  std::string Out;
  Out.reserve(Bytes.size() * 2);
  // The casts to uint8_t matter where char is signed: a byte such as 0xAF would otherwise give a
  // negative index.
  for (char B : Bytes) {
    Out += Digits[uint8_t(B) >> 4];
    Out += Digits[uint8_t(B) & 15];
  }
  return Out;
}

// Digits in either case; the first X or $ starts the output afresh (a "0x" or "$" prefix),
// later ones and every other character are ignored; an unpaired last digit is dropped.
std::string TStringFormat_HEX::DecodeText(const std::string& Text) const {
  std::string Out;
  bool PrefixSeen = false;
  int High = -1;
  for (char C : Text) {
    int Digit = -1;
    if (C >= '0' && C <= '9')
      Digit = C - '0';
    else if (C >= 'a' && C <= 'f')
      Digit = C - 'a' + 10;
    else if (C >= 'A' && C <= 'F')
      Digit = C - 'A' + 10;
    if (Digit < 0) {
      // In "0x1F" the leading 0 is already held in High; dropping it here lets 1 and F pair up as
      // 0x1F.
      if ((C == 'x' || C == 'X' || C == '$') && !PrefixSeen) {
        PrefixSeen = true;
        Out.clear();
        High = -1;
      }
      continue;
    }
    if (High < 0) {
      High = Digit;
      continue;
    }
    Out += char(High << 4 | Digit);
    High = -1;
  }
  return Out;
}

std::string TStringFormat_MIME64::EncodeText(const std::string& Bytes) const {
  const std::string Letters = Alphabet();
  std::string Out;
  for (size_t I = 0; I < Bytes.size(); I += 3) {
    EncodeGroup(Letters, GroupOf(Bytes, I), Out);
    // Left counts the bytes from this group on. One byte, 0x4D, encodes as "TQAA", and its last
    // two characters become "=", giving "TQ==".
    const size_t Left = Bytes.size() - I;
    if (Left < 3)
      Out.replace(Out.size() - (3 - Left), 3 - Left, 3 - Left, '=');
  }
  return Out;
}

// Only the 64 letters and "=" count (other characters are skipped); the counted characters are
// padded with "=" to whole groups of four.
std::string TStringFormat_MIME64::DecodeText(const std::string& Text) const {
  const std::string Letters = Alphabet();
  std::string Significant;
  for (char C : Text)
    if (C == '=' || Index64(Letters, C) >= 0)
      Significant += C;
  while (Significant.size() % 4 != 0)
    Significant += '=';
  std::string Out;
  for (size_t I = 0; I < Significant.size(); I += 4) {
    uint32_t Group = 0;
    int Pads = 0;
    for (size_t J = 0; J < 4; ++J) {
      const char C = Significant[I + J];
      Group <<= 6;
      if (C == '=')
        ++Pads;
      else
        Group |= uint32_t(Index64(Letters, C));
    }
    // Each "=" takes one byte off the group: "TQ==" holds 0x4D0000 with two pads and yields just
    // 0x4D. With three or more pads nothing is written.
    for (int K = 0; K < 3 - Pads && K < 3; ++K)
      Out += char(Group >> (16 - 8 * K));
  }
  return Out;
}

// Lines of at most 45 bytes: a length character, then four characters per three bytes; no line
// breaks between lines.
std::string TStringFormat_UU::EncodeText(const std::string& Bytes) const {
  const std::string Letters = Alphabet();
  std::string Out;
  for (size_t Line = 0; Line < Bytes.size(); Line += 45) {
    const size_t Length = std::min<size_t>(45, Bytes.size() - Line);
    // The length is written as a coding character: a full line of 45 starts with "M" in UU and "h"
    // in XX.
    Out += Letters[Length];
    for (size_t I = 0; I < Length; I += 3) {
      uint32_t Group = 0;
      for (size_t J = 0; J < 3; ++J)
        Group = Group << 8 | (I + J < Length ? uint8_t(Bytes[Line + I + J]) : 0);
      EncodeGroup(Letters, Group, Out);
    }
  }
  return Out;
}

std::string TStringFormat_UU::DecodeText(const std::string& Text) const {
  const std::string Letters = Alphabet();
  const std::string Invalid = Formatted("Input is not an valid %s Format.", DisplayName());
  std::string Out;
  size_t At = 0;
  // A character outside the alphabet is no separator, so at a line start it ends in the exception
  // below.
  auto IsSeparator = [&](char C) {
    const size_t Where = Letters.find(C);
    return Where != std::string::npos && Where >= 64;
  };
  for (;;) {
    while (At < Text.size() && IsSeparator(Text[At]))
      ++At;
    if (At >= Text.size())
      return Out;
    const int Length = Index64(Letters, Text[At++]);
    if (Length < 0 || Length > 45)
      throw EStringFormat(Invalid);
    for (int Done = 0; Done < Length;) {
      uint32_t Group = 0;
      int Got = 0;
      while (Got < 4 && At < Text.size()) {
        const int Value = Index64(Letters, Text[At++]);
        if (Value < 0)
          continue;
        Group = Group << 6 | uint32_t(Value);
        ++Got;
      }
      // Moves a group cut off by the end of the text to its full position: "!30" has length 1 and
      // values 19 and 16, and the shift by 12 gives 0x4D0000, hence the byte 0x4D.
      Group <<= 6 * (4 - Got);
      for (int K = 0; K < 3 && Done < Length; ++K, ++Done)
        Out += char(Group >> (16 - 8 * K));
      if (Got < 4)
        return Out;
    }
  }
}

// Every character from the alphabet; each line start holds a length of at most 45 followed by
// (4 x length + 2) / 3 coding characters; the text ends exactly at a line end.
bool TStringFormat_UU::CanConvert(const std::string& Input, bool Decoding) const {
  if (!Decoding)
    return true;
  const std::string Letters = Alphabet();
  if (!AllIn(Input, Letters))
    return false;
  size_t Needed = 0;
  bool AtLineStart = true;
  for (char C : Input) {
    const int Value = Index64(Letters, C);
    if (Value < 0)
      continue;
    if (AtLineStart) {
      if (Value > 45)
        return false;
      // Counts the characters that carry data, not the encoder's filler. The byte 0x4D encodes as
      // "!30``": length 1 needs two characters, and each filler backquote then reads as an empty
      // line of length 0, which leaves AtLineStart true.
      Needed = (4 * size_t(Value) + 2) / 3;
      AtLineStart = Needed == 0;
      continue;
    }
    // Needed is above zero whenever this is reached, because a zero length keeps AtLineStart set;
    // the unsigned count cannot wrap.
    if (--Needed == 0)
      AtLineStart = true;
  }
  return AtLineStart;
}

namespace mvx {

void RegisterTextFormats(const std::vector<const TStringFormat*>& Formats) {
  auto& List = Registry().Formats;
  for (const TStringFormat* Format : Formats) {
    // Id -1 is skipped because FindTextFormat turns it into the default id, so such an entry could
    // not be found.
    if (!Format || Format->FormatId() == -1)
      continue;
    bool Replaced = false;
    for (auto& Entry : List)
      if (Entry->FormatId() == Format->FormatId()) {
        Entry = Format;
        Replaced = true;
      }
    if (!Replaced)
      List.push_back(Format);
  }
}

// The default is looked up by its id too, so registering another format under that id changes what
// -1 means.
const TStringFormat* FindTextFormat(int32_t Id) {
  if (Id == -1)
    Id = DefaultTextFormat;
  for (const TStringFormat* Format : Registry().Formats)
    if (Format->FormatId() == Id)
      return Format;
  return nullptr;
}

namespace {
const TStringFormat& FormatOrRaise(int32_t Id) {
  const TStringFormat* Format = FindTextFormat(Id);
  if (!Format)
    throw EStringFormat("String Format \"" + std::to_string(Id) + "\" not exists.");
  return *Format;
}
}  // namespace

std::string BytesToText(const char* Bytes, int64_t Length, int32_t Id) {
  const std::string Input = Slice(Bytes, Length);
  // Tested before the lookup, so empty input gives an empty result even with an unknown id.
  if (Input.empty() || Id == 0)
    return {};
  const TStringFormat& Format = FormatOrRaise(Id);
  if (!Format.CanConvert(Input, false))
    throw EStringFormat(Formatted("Input can not be convert to %s Format.", Format.DisplayName()));
  return Format.EncodeText(Input);
}

std::string TextToBytes(const char* Text, int64_t Length, int32_t Id) {
  const std::string Input = Slice(Text, Length);
  if (Input.empty() || Id == 0)
    return {};
  const TStringFormat& Format = FormatOrRaise(Id);
  // The check is stricter than the decoders: the hexadecimal one would skip a "G", but here it
  // raises.
  if (!Format.CanConvert(Input, true))
    throw EStringFormat(Formatted("Input is not an valid %s Format.", Format.DisplayName()));
  return Format.DecodeText(Input);
}

// Target may be A or B itself, since both bytes are read before the result is stored.
void XorBuffers(const uint8_t* A, const uint8_t* B, int64_t Count, uint8_t* Target) {
  for (int64_t I = 0; I < Count; ++I)
    Target[I] = A[I] ^ B[I];
}

uint32_t SwapBytes32(uint32_t Value) { return __builtin_bswap32(Value); }

// Works in place; a count of zero or less changes nothing.
void SwapBytes32(uint32_t* Values, int64_t Count) {
  for (int64_t I = Count; I-- > 0;)
    Values[I] = SwapBytes32(Values[I]);
}

// Bytes compare as unsigned, so 0x80 against 0x01 gives 127. A size of zero or less counts as
// equal.
int CompareMemory(const uint8_t* P, const uint8_t* Q, int64_t Size) {
  for (int64_t I = 0; I < Size; ++I)
    if (P[I] != Q[I])
      return int(P[I]) - int(Q[I]);
  return 0;
}

}  // namespace mvx
