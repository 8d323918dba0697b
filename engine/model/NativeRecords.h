// The record layer of the native document format (mvd): line writers, hexadecimal and binary
// data, field parsers for header lines, the layout block, and a line reader over a byte buffer
// that checks every length against the bytes it has. The document writer and reader, the
// item data lines, style tables, list markers, notes and tables share these helpers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/model/ItemInfo.h"
#include "platform/Stream.h"
#include "platform/Types.h"

class TMVMarkerList;
class TMVMemoryStream;

// Record types of the format that are not item kinds (see also ItemInfo.h).
inline constexpr int32_t mvfVersionMajor = 1;
inline constexpr int32_t mvfVersionMinor = 3;

// Kinds of the extra-data record (type -9).
enum TMVFExtraKind {
  mvfxTextStyles = 1,
  mvfxParaStyles = 2,
  mvfxLayout = 3,
  mvfxListStyles = 4,
  mvfxDocProperties = 5,
  mvfxPrevMarkers = 6,
  mvfxDocParameters = 7
};

// Save-format field values.
inline constexpr int32_t mvfsfText = 0;       // text or hexadecimal lines
inline constexpr int32_t mvfsfNoBody = 1;     // the picture or control is not stored
inline constexpr int32_t mvfsfBinary = 2;     // the last data line is a binary block
inline constexpr int32_t mvfsfUnicodeHex = 3; // UTF-16 text in hexadecimal

// The layout block. Margins and widths are pixels; the cut flags and the first list number and
// level describe a part that starts or ends inside a paragraph.
struct TMVLayoutInfo {
  bool Loaded = false;
  int32_t LeftMargin = 0;
  int32_t RightMargin = 0;
  int32_t TopMargin = 0;
  int32_t BottomMargin = 0;
  int32_t MinTextWidth = 0;
  int32_t MaxTextWidth = 0;
  uint8_t BiDiMode = 0;  // TMVBiDiMode
  bool FirstParagraphAborted = false;
  bool LastParagraphAborted = false;
  int32_t FirstMarkerListNo = -1;
  int32_t FirstMarkerLevel = 0;
  // Where a load puts the markers that precede a loaded part when the document keeps no list
  // of preceding markers of its own; borrowed, none by default.
  TMVMarkerList* PrevMarkers = nullptr;
};

namespace mvx {

// --- Writing ---------------------------------------------------------------------------------

void MVFWriteString(TStream& Stream, std::string_view S);
void MVFWriteStringLine(TStream& Stream, std::string_view S);
// A text data line: UTF-16 in hexadecimal (IsUTF16 and AsHex) or the bytes as they are, then
// CR LF; raw UTF-16 (IsUTF16 without AsHex) is ended by U+2029 instead.
void MVFWriteTextLine(TStream& Stream, std::string_view S, bool IsUTF16, bool AsHex);
// A binary block: the byte count as a signed 32-bit little-endian number, then the bytes.
// Blocks of 2 GiB or more cannot be counted and raise EWriteError.
void MVFWriteBinaryBlock(TStream& Stream, std::string_view Bytes);
void MVFWriteStreamBinary(TCustomMemoryStream& Source, TStream& Stream);

// True when S holds a byte that would end a line early: NUL, CR or LF.
bool MVFBreaksLine(std::string_view S);
// A value that must stay on one line (a hint, a name, a label, a file name): NUL, CR and LF
// would end the line early and make the file unreadable, so each becomes a space.
std::string MVFSingleLine(std::string_view S);
// A quoted string field: the value on one line, inner double quotes doubled.
std::string MVFQuote(std::string_view S);
// Document property lines: CR becomes byte 1 and LF byte 2, and back.
std::string MVFEscapeLineBreaks(std::string_view S);
std::string MVFUnescapeLineBreaks(std::string_view S);

// --- Hexadecimal ----------------------------------------------------------------------------

std::string MVFStringToHexText(std::string_view Bytes);
std::string MVFStreamToHexText(TCustomMemoryStream& Stream);
// False (nothing written) for an odd length; otherwise the stream's size becomes half the
// length and pairs are converted up to the first pair that is not two hexadecimal digits
// (false; the bytes before it are written). The position is left at 0.
bool MVFHexTextToStream(std::string_view Text, TMemoryStream& Stream);
// Empty for an odd length; otherwise the bytes of the pairs up to the first invalid pair.
std::string MVFHexTextToString(std::string_view Text);
// Strict form: false for an odd length (Bytes empty) or an invalid pair (Bytes holds the bytes
// of the pairs before it, so the bad pair starts at character 2 * Bytes.size()).
bool MVFHexTextToBytes(std::string_view Text, std::string& Bytes);
std::string MVFWideStringToHexText(std::u16string_view Text);
std::u16string MVFHexTextToWideString(std::string_view Text);

// --- Header fields --------------------------------------------------------------------------
// Each parser consumes its field from the front of Cursor.

// The characters up to a space or the end; the space is consumed. True when not empty.
bool MVFReadWord(std::string_view& Cursor, std::string& Word);
// An optional "-" and decimal digits ended by a space (consumed) or the end. A lone "-" reads
// as 0. Any other character, an empty field or a value outside 32 bits answers false.
inline bool MVFReadInteger(std::string_view& Cursor, int32_t& Value);
// A double quote, the text with doubled inner quotes, a closing quote, one optional space.
bool MVFReadQuotedString(std::string_view& Cursor, std::string& Text);
// Integer tags: a decimal integer. String tags: a quoted string when quoted tags are allowed
// and the field starts with a quote, else the word ("0" means no tag).
inline bool MVFReadTag(std::string_view& Cursor, bool TagsAreStrings, bool QuotedTagsAllowed, TMVTag& Tag);
// The string tag form of MVFReadTag.
bool MVFReadStringTag(std::string_view& Cursor, bool QuotedTagsAllowed, TMVTag& Tag);
// The decimal integer; the quoted string; "0" for an empty string tag.
std::string MVFTagToText(const TMVTag& Tag);
// True at the end of the line (nothing, or only a line end, left).
inline bool MVFAtLineEnd(std::string_view Cursor) {
  return Cursor.empty() || Cursor.front() == '\r' || Cursor.front() == '\n';
}

// --- Layout block ---------------------------------------------------------------------------

// Kind 0 (with margins) or 1, the length, and the fields; the cut fields only when a cut flag
// is set.
std::string MVFLayoutToBytes(const TMVLayoutInfo& Layout, bool WithMargins);
// Reads a layout block from Bytes. Raises EMarrowViewError "Invalid Mvd format" for a block
// that is shorter than its kind needs or whose length is beyond the bytes given; fields past
// what the reader knows are skipped. Sets Loaded.
void MVFReadLayout(std::string_view Bytes, TMVLayoutInfo& Layout);

// --- Buffered writing -----------------------------------------------------------------------

// Collects the many small writes of a save (a header, a line, its line end) and hands them to
// Target in large ones: a file gets one system call per buffer instead of two per line. Seek,
// Size and SetSize hand over what is collected first. Flush() must be called when the writing
// is done; the destructor drops what is left (a failed save has nothing to keep). Target is
// borrowed. Errors of Target (EWriteError) come out of the write or the flush that met them.
// A TMVMemoryStream target is grown ahead of the writes, doubling its capacity each time, so a
// long save does not move its block once per 256 KB step; what is left unused is given back
// when the buffer is destroyed, leaving the capacity the stream's own steps would have given.
class TMVFWriteBuffer : public TStream {
public:
  explicit TMVFWriteBuffer(TStream& Target);
  ~TMVFWriteBuffer() override;
  TMVFWriteBuffer(const TMVFWriteBuffer&) = delete;
  TMVFWriteBuffer& operator=(const TMVFWriteBuffer&) = delete;

  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override;
  void SetSize(int64_t NewSize) override;
  void Flush();

private:
  static constexpr size_t Capacity = size_t(1) << 16;
  // Hands Count bytes to the target, first making room in a memory target.
  void WriteThrough(const void* Buffer, int64_t Count);
  // Gives a memory target back the room made for it and not used.
  void ReleaseSpare();

  TStream& FTarget;
  TMVMemoryStream* FMemory = nullptr;  // the target, when it is a memory stream
  int64_t FCapacityBefore = 0;         // its capacity before the first write
  std::string FBuffer;
};

// --- Line reader ----------------------------------------------------------------------------

// Reads lines, binary blocks and UTF-16 lines, never past the end of the data. Every read
// answers false (nothing consumed) when the data does not hold what is asked for.
//
// The data is either a byte buffer the reader borrows, or a stream read from its position to
// its end through a window of about a megabyte (a binary block larger than that widens the
// window to hold it). A line or block a read answers stays valid until the next read.
//
// Positions are byte offsets from the start of the data. Lines are counted from 1: each text
// line, UTF-16 line and binary block is one line.
class TMVFLineReader {
public:
  explicit TMVFLineReader(std::string_view Data) : FData(Data), FEnd(Data.size()) {}
  // Raises EReadError when the stream cannot be read.
  explicit TMVFLineReader(TStream& Source);

  bool AtEnd() const { return Position() >= FEnd; }
  size_t Position() const { return FBase + FPos; }
  size_t Remaining() const { return FEnd - Position(); }
  // The number of the last line read, 0 before the first.
  int64_t LineNo() const { return FLineNo; }

  // The bytes up to the first NUL, CR or LF (or the end); false at the end of the data. A NUL cannot end a line the writer
  // wrote, so a line stopped by one answers false.
  bool ReadTextLine(std::string_view& Line);
  // After a text line: one CR, then one LF, when present.
  void SkipLineEnd() {
    if (Have(1) && FData[FPos] == '\r') ++FPos;
    if (Have(1) && FData[FPos] == '\n') ++FPos;
  }
  // Before a binary block or UTF-16 lines the line must end with exactly CR LF.
  bool RequireCRLF();
  // A signed 32-bit little-endian count and that many bytes; a negative count or one beyond the
  // data answers false.
  bool ReadBinaryBlock(std::string_view& Bytes);
  // 16-bit units up to (not including) U+2029, which is consumed. False when no whole U+2029
  // follows.
  bool ReadUTF16Line(std::string_view& Bytes);

private:
  // Makes at least Count bytes from the position available when the data has them; false when
  // it ends sooner (everything left is then available).
  bool Have(size_t Count) { return FData.size() - FPos >= Count || Fill(Count); }
  // Have() when the bytes at hand are too few: reads on from the stream.
  bool Fill(size_t Count);
  // ReadTextLine for a line that reaches the end of the window.
  bool ReadLineBeyondWindow(std::string_view& Line);

  std::string_view FData;  // the borrowed data, or the window
  size_t FPos = 0;         // in FData
  size_t FBase = 0;        // the offset of FData[0] in the data
  size_t FEnd = 0;         // the size of the data
  TStream* FSource = nullptr;
  std::string FWindow;
  int64_t FLineNo = 0;
};

// --- Inline definitions ----------------------------------------------------------------------

// Header fields are read by the million when a long document loads: this one is kept where
// the reader's calls can take it in.
inline bool MVFReadInteger(std::string_view& Cursor, int32_t& Value) {
  const char* P = Cursor.data();
  const char* const End = P + Cursor.size();
  // Most fields of a text record's header are one digit and a space.
  if (End - P >= 2 && unsigned(uint8_t(P[0])) - unsigned('0') <= 9 && P[1] == ' ') {
    Value = P[0] - '0';
    Cursor.remove_prefix(2);
    return true;
  }
  const bool Negative = P != End && *P == '-';
  P += Negative ? 1 : 0;
  const char* const FirstDigit = P;
  uint64_t Magnitude = 0;
  for (; P != End; ++P) {
    const unsigned Digit = unsigned(uint8_t(*P)) - unsigned('0');
    if (Digit > 9) break;
    Magnitude = Magnitude * 10 + Digit;
    if (Magnitude > uint64_t(INT32_MAX) + 1) return false;
  }
  // Only a space or the end may follow; an empty field is not a number, but a lone "-" reads
  // as 0.
  if (P != End && *P != ' ') return false;
  if (P == FirstDigit && !Negative) return false;
  if (!Negative && Magnitude > uint64_t(INT32_MAX)) return false;
  Value = Negative ? int32_t(-int64_t(Magnitude)) : int32_t(Magnitude);
  Cursor.remove_prefix(size_t(P - Cursor.data()) + (P != End ? 1 : 0));
  return true;
}

inline bool MVFReadTag(std::string_view& Cursor, bool TagsAreStrings, bool QuotedTagsAllowed, TMVTag& Tag) {
  if (TagsAreStrings) return MVFReadStringTag(Cursor, QuotedTagsAllowed, Tag);
  int32_t Value = 0;
  if (!MVFReadInteger(Cursor, Value)) return false;
  Tag = Value;
  return true;
}

}  // namespace mvx
