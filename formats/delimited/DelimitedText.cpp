/*
 * Turns a file's bytes into UTF-8 text and cuts that text into records. Decoding picks the
 * encoding from a byte order mark or, without one, from whether the bytes are well-formed UTF-8.
 * The record reader then walks the decoded text from a position it keeps between calls and returns
 * views into it, so the text must outlive the reader and its records.
 */
#include "formats/delimited/DelimitedText.h"

#include <cstring>

#include "platform/CodePage.h"

namespace mvx {
namespace {

bool StartsWith(std::string_view Bytes, std::string_view Prefix) {
  return Bytes.substr(0, Prefix.size()) == Prefix;
}

std::string FromUtf16(std::string_view Bytes, bool BigEndian) {
  if (Bytes.size() % 2 != 0)
    throw EDelimitedError("the UTF-16 text ends in half a character");
  std::u16string Units(Bytes.size() / 2, u'\0');
  for (size_t I = 0; I < Units.size(); ++I) {
    // Through uint8_t, so that a byte above 0x7F is not sign-extended into the other half of the
    // unit.
    const uint8_t A = uint8_t(Bytes[2 * I]), B = uint8_t(Bytes[2 * I + 1]);
    Units[I] = char16_t(BigEndian ? (A << 8) | B : (B << 8) | A);
  }
  return WideToUtf8(Units);
}

}  // namespace

bool IsValidUtf8(std::string_view Bytes) {
  const size_t Size = Bytes.size();
  size_t I = 0;
  while (I < Size) {
    const uint8_t Lead = uint8_t(Bytes[I]);
    if (Lead < 0x80) {
      ++I;
      continue;
    }
    size_t Length = 0;
    uint32_t Min = 0;
    uint32_t Value = 0;
    // C0 and C1 could only begin overlong forms, and a lead above F4 would pass U+10FFFF.
    if (Lead >= 0xC2 && Lead <= 0xDF) {
      Length = 2, Min = 0x80, Value = Lead & 0x1F;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
      Length = 3, Min = 0x800, Value = Lead & 0x0F;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
      Length = 4, Min = 0x10000, Value = Lead & 0x07;
    } else {
      return false;
    }
    if (Length > Size - I)
      return false;
    for (size_t K = 1; K < Length; ++K) {
      const uint8_t Trail = uint8_t(Bytes[I + K]);
      if ((Trail & 0xC0) != 0x80)
        return false;
      Value = (Value << 6) | (Trail & 0x3F);
    }
    // E0 80 80 gives 0, below 0x800, so it is an overlong form; ED A0 80 gives 0xD800, a
    // surrogate. Both are rejected.
    if (Value < Min || Value > 0x10FFFF || (Value >= 0xD800 && Value <= 0xDFFF))
      return false;
    I += Length;
  }
  return true;
}

TDelimitedText DecodeDelimitedBytes(std::string_view Bytes) {
  TDelimitedText Result;
  if (StartsWith(Bytes, "\xEF\xBB\xBF")) {
    Result.Encoding = deUTF8BOM;
    // Ill-formed sequences after the mark become U+FFFD, as in any UTF-8 reading.
    Result.Text = WideToUtf8(Utf8ToWide(Bytes.substr(3)));
  } else if (StartsWith(Bytes, "\xFF\xFE")) {
    Result.Encoding = deUTF16LE;
    Result.Text = FromUtf16(Bytes.substr(2), false);
  } else if (StartsWith(Bytes, "\xFE\xFF")) {
    Result.Encoding = deUTF16BE;
    Result.Text = FromUtf16(Bytes.substr(2), true);
  } else if (IsValidUtf8(Bytes)) {
    Result.Encoding = deUTF8;
    Result.Text.assign(Bytes);
  } else {
    // Reached only without a mark and with at least one byte sequence that is not UTF-8; pure
    // ASCII was taken by the branch above.
    Result.Encoding = deSystemCodePage;
    Result.Text = WideToUtf8(AnsiToWide(CP_ACP, Bytes));
  }
  // Tested after decoding, because UTF-16 bytes hold zeros for ordinary characters.
  if (Result.Text.find('\0') != std::string::npos)
    throw EDelimitedError("the file holds a NUL character (it is no delimited text file)");
  return Result;
}

TDelimitedRecords::TDelimitedRecords(std::string_view Text, std::string_view Delimiter)
    : FText(Text), FDelimiter(Delimiter) {}

std::optional<std::string_view> TDelimitedRecords::Next() {
  if (FPosition >= FText.size())
    return std::nullopt;
  FUnterminated = false;
  const size_t Start = FPosition;
  // Without a delimiter the field starts are unknown, so the record's end is found from the quotes
  // alone.
  const size_t End = FDelimiter.empty() ? RecordEndByQuotes() : RecordEnd();
  FPosition = End;
  // A line end that closes the text moves the position to the text's size, so "a" and one LF give
  // one record, with no empty second one.
  if (End < FText.size())
    FPosition += FText.compare(End, 2, "\r\n") == 0 ? 2 : 1;  // CR LF, LF or CR
  ++FCount;
  return FText.substr(Start, End - Start);
}

size_t TDelimitedRecords::RecordEnd() {
  const size_t Size = FText.size();
  const char First = FDelimiter[0];
  size_t I = FPosition;
  // A quote opens a quoted part only at a field's start: in a"b the quote is ordinary, and the
  // next line end still closes the record.
  bool FieldStart = true;
  while (I < Size) {
    const char C = FText[I];
    if (FieldStart && C == '"') {
      // The quoted part; a doubled quote stays inside it.
      ++I;
      while (true) {
        const void* Quote = std::memchr(FText.data() + I, '"', Size - I);
        if (!Quote) {
          FUnterminated = true;
          return Size;
        }
        I = size_t(static_cast<const char*>(Quote) - FText.data()) + 1;
        if (I < Size && FText[I] == '"') {
          ++I;
          continue;
        }
        break;
      }
      FieldStart = false;
      continue;
    }
    FieldStart = false;
    if (C == '\r' || C == '\n')
      return I;
    if (C == First && FText.compare(I, FDelimiter.size(), FDelimiter) == 0) {
      I += FDelimiter.size();
      FieldStart = true;
      continue;
    }
    ++I;
  }
  return Size;
}

size_t TDelimitedRecords::RecordEndByQuotes() {
  const size_t Size = FText.size();
  bool Quoted = false;
  for (size_t I = FPosition; I < Size; ++I) {
    const char C = FText[I];
    // A doubled quote flips the state twice and so leaves it unchanged.
    if (C == '"')
      Quoted = !Quoted;
    else if (!Quoted && (C == '\r' || C == '\n'))
      return I;
  }
  FUnterminated = Quoted;
  return Size;
}

}  // namespace mvx
