// Palm DOC e-books (type "TEXt", creator "REAd"), read and written, and Peanut Press books
// (type "PNRD", creator "PPRS"), read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/palm/PalmDatabase.h"
#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/Types.h"

MVX_DECLARE_EXCEPTION(EInvalidDocFile, Exception);

namespace mvx::palm {
inline constexpr const char* SNotDocFile = "This is not a valid Doc file";
inline constexpr const char* SErrorReadingDocFile = "Error reading Doc file";

// Size of an uncompressed text record of a new book.
inline constexpr int32_t DocRecordSize = 4096;
// Every byte of a Peanut Press text record is stored exclusive-or this mask.
inline constexpr uint8_t PeanutMask = 0xA5;
}  // namespace mvx::palm

// A named place in the text.
struct TBookmark {
  AnsiString Name;       // at most 16 characters in the file
  int32_t Position = 0;  // character offset into the text
  // Working copy of the position while line breaks are converted.
  int32_t WorkPosition = 0;
};

// An e-book: record 0 describes the book, records 1 to TextRecordCount hold the text in pieces
// of 4096 bytes (each optionally compressed), and the records after them are bookmarks. Text
// leaves the book with CR LF line breaks and enters it with CR LF or a lone CR turned into the
// book's line feed. Text is handled as bytes in the book's code page. Every failure also records
// what was wrong and where (mvx::RecordFailureReason), as the database layer does.
class TDocFile : public TPalmPDB {
public:
  // Opens a book: the database layer's EInvalidPalmDatabase first; EInvalidDocFile "This is not
  // a valid Doc file" when the type and creator are neither Palm DOC nor Peanut Press;
  // EInvalidDocFile "Error reading Doc file" when record 0 or a bookmark record is missing or
  // too short.
  explicit TDocFile(std::string FileName);
  // A new empty book named Title (cut to 31 characters); nothing is written until SaveText.
  static std::unique_ptr<TDocFile> CreateNew(std::string FileName, bool Compress,
                                             const AnsiString& Title);
  ~TDocFile() override;

  // The whole text with CR LF line breaks; bookmark positions are moved to match. Raises
  // EInvalidDocFile "Error reading Doc file" (and returns nothing) when a text record is
  // missing or damaged.
  AnsiString GetText();
  // Writes the book: the text in records of 4096 bytes, then one record per bookmark (the
  // records of a long text are compressed by up to four threads). Progress, when given,
  // receives the percentage done (0 to 100) after each text record, on the calling thread. Raises
  // EInvalidPalmDatabase "A Palm database holds at most 65535 records" when the text and
  // bookmarks need more records than a database holds; file errors pass to the caller.
  void SaveText(const AnsiString& Text, const std::function<void(int)>& Progress = {});
  // The same for UTF-16 text, which is written in CodePage (a page this system cannot convert
  // gives the system code page). Characters the page lacks are written as "?";
  // ReplacedCharacters() then tells how many question marks stand for them (a character beyond
  // U+FFFF is two UTF-16 units and gives two).
  void SaveText(std::u16string_view Text, uint32_t CodePage,
                const std::function<void(int)>& Progress = {});
  // The same for UTF-16 text that WriteText gives, in pieces, to the stream it is handed (the
  // little-endian bytes of its units): the text is converted, cut into records and compressed
  // as it comes, and never held whole. No progress is reported, the length not being known
  // before. An exception from WriteText passes to the caller, and nothing is written then.
  void SaveText(const std::function<void(TStream&)>& WriteText, uint32_t CodePage);
  // The number of characters the last SaveText of UTF-16 text wrote as "?"; 0 before any.
  int64_t ReplacedCharacters() const { return FReplacedCharacters; }
  // One text record (1 to TextRecordCount), unmasked and decompressed as needed. Raises
  // EInvalidDocFile "Error reading Doc file" when the record is missing or damaged.
  AnsiString DecodeRecord(int32_t RecordNo);
  // The PalmDOC compression of one piece of text.
  static AnsiString CompressRecord(const AnsiString& Text);

  bool Compressed = false;
  int32_t TextRecordCount = 0;
  int32_t RecordSize = mvx::palm::DocRecordSize;
  int32_t Position = 0;  // the reading position kept in record 0; read, not used
  std::vector<std::unique_ptr<TBookmark>> Bookmarks;
  bool IsPeanut = false;

private:
  struct TNew {};
  TDocFile(std::string FileName, TNew);

  void ReadBookInfo();
  void ReadBookmarks();
  void AppendRecordText(int32_t RecordNo, AnsiString& Text, AnsiString& Scratch);
  static AnsiString RemovePeanutMarkup(const AnsiString& Text);

  // The bookmark positions are still those stored in the file, counted in the text before its
  // line breaks were converted; GetText moves them once.
  bool FBookmarksAtStoredPositions = false;
  int64_t FReplacedCharacters = 0;
};
