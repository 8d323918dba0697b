// The text of a delimited file: its bytes decoded into UTF-8 by the encoding rules, and the
// records (lines) read from that text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Exception.h"

// A delimited file that cannot be imported; the message says why, in words for the user.
MVX_DECLARE_EXCEPTION(EDelimitedError, Exception);

namespace mvx {

enum TDelimitedEncoding { deUTF8BOM, deUTF16LE, deUTF16BE, deUTF8, deSystemCodePage };

struct TDelimitedText {
  std::string Text;  // UTF-8, without the byte-order mark
  TDelimitedEncoding Encoding = deUTF8;
};

// A UTF-8 byte-order mark means UTF-8, a UTF-16 little- or big-endian mark UTF-16; otherwise the
// bytes are UTF-8 when they are valid UTF-8, else text in the system code page. The mark never
// reaches the text. EDelimitedError for UTF-16 that ends in half a character and for a NUL
// character anywhere (no delimited text holds one).
TDelimitedText DecodeDelimitedBytes(std::string_view Bytes);

// Whether Bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view Bytes);

// Reads the records of a decoded text one after the other. A record ends at CR LF, LF or CR;
// the line end after the last record makes no empty record. A quoted field (one beginning
// with a double quote where a field begins) runs to its closing quote across line ends. With
// no delimiter the reader cannot know where fields begin: a line end then ends the record when
// the record has an even number of quotes so far (enough to guess the delimiter from).
class TDelimitedRecords {
public:
  // Both borrowed; they must outlive the reader.
  TDelimitedRecords(std::string_view Text, std::string_view Delimiter);
  // The next record (without its line end), none at the end of the text.
  std::optional<std::string_view> Next();
  // The last record ended inside a quoted field: the text ended before the closing quote.
  bool Unterminated() const { return FUnterminated; }
  // Where the next record starts, in bytes of the text; and the number of records read.
  size_t Position() const { return FPosition; }
  int64_t Count() const { return FCount; }

private:
  size_t RecordEnd();
  size_t RecordEndByQuotes();

  std::string_view FText;
  std::string_view FDelimiter;
  size_t FPosition = 0;
  int64_t FCount = 0;
  bool FUnterminated = false;
};

}  // namespace mvx
