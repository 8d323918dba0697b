#include "formats/palm/DocFile.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "formats/palm/PalmDocCompression.h"
#include "platform/CodePage.h"
#include "platform/FailureReason.h"

using namespace mvx::palm;

namespace {
constexpr size_t BookInfoSize = 16;
constexpr size_t PeanutInfoSize = 10;
constexpr size_t BookmarkRecordSize = 20;
constexpr size_t BookmarkNameSize = 16;
constexpr uint32_t BookInfoUniqueID = 0x6FA001;
constexpr uint32_t TextUniqueIDBase = 0x6FA000;

uint16_t BE16(const AnsiString& S, size_t At) {
  return uint16_t((uint8_t(S[At]) << 8) | uint8_t(S[At + 1]));
}
uint32_t BE32(const AnsiString& S, size_t At) {
  return (uint32_t(uint8_t(S[At])) << 24) | (uint32_t(uint8_t(S[At + 1])) << 16) |
         (uint32_t(uint8_t(S[At + 2])) << 8) | uint32_t(uint8_t(S[At + 3]));
}
void PutBE16(AnsiString& S, uint16_t V) {
  S.push_back(char(V >> 8));
  S.push_back(char(V));
}
void PutBE32(AnsiString& S, uint32_t V) {
  S.push_back(char(V >> 24));
  S.push_back(char(V >> 16));
  S.push_back(char(V >> 8));
  S.push_back(char(V));
}

bool SameText(const AnsiString& A, const char* B) {
  if (A.size() != std::strlen(B))
    return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (std::toupper(uint8_t(A[I])) != std::toupper(uint8_t(B[I])))
      return false;
  return true;
}

// The number of places in the sorted list Places that lie before Position.
int64_t CountBefore(const std::vector<int64_t>& Places, int64_t Position) {
  return std::lower_bound(Places.begin(), Places.end(), Position) - Places.begin();
}

int32_t ClampPosition(int64_t Value) {
  return int32_t(std::clamp<int64_t>(Value, INT32_MIN, INT32_MAX));
}

// Records are named in failure reasons as the file numbers them, from 0.
std::string RecordName(int32_t RecordNo) {
  return "record " + std::to_string(RecordNo - 1);
}

// Appends text to Out with every line feed, and every carriage return not followed by a line
// feed, turned into CR LF; an existing pair stays. The text may come in pieces (a pair may be
// split between two). With Inserted, the places in the text where a byte was added are listed
// there, in order. (No trail byte of a double-byte code page is a CR or an LF, so a character
// pair is never split here.)
class TLineBreakWidener {
public:
  TLineBreakWidener(AnsiString& Out, std::vector<int64_t>* Inserted)
      : FOut(Out), FInserted(Inserted) {}

  void Append(std::string_view Piece) {
    size_t I = 0;
    if (FPendingReturn && !Piece.empty()) {
      FPendingReturn = false;
      FOut.append("\r\n", 2);
      if (Piece[0] == '\n')
        I = 1;
      else
        Added(FOffset - 1);
    }
    if (Piece.find('\r', I) == std::string_view::npos) {
      // Line feeds only, as in the books this writer makes.
      for (size_t Feed = Piece.find('\n', I); Feed != std::string_view::npos;
           I = Feed + 1, Feed = Piece.find('\n', I)) {
        FOut.append(Piece.data() + I, Feed - I);
        FOut.append("\r\n", 2);
        Added(FOffset + int64_t(Feed));
      }
      FOut.append(Piece.data() + I, Piece.size() - I);
    } else {
      for (; I < Piece.size(); ++I) {
        const char C = Piece[I];
        if (C == '\r' && I + 1 == Piece.size()) {
          FPendingReturn = true;  // the next piece tells whether a line feed follows
        } else if (C == '\r' && Piece[I + 1] == '\n') {
          FOut.append("\r\n", 2);
          ++I;
        } else if (C == '\r' || C == '\n') {
          FOut.append("\r\n", 2);
          Added(FOffset + int64_t(I));
        } else {
          FOut.push_back(C);
        }
      }
    }
    FOffset += int64_t(Piece.size());
  }

  // A carriage return at the very end is a line break of its own.
  void Finish() {
    if (!FPendingReturn)
      return;
    FPendingReturn = false;
    FOut.append("\r\n", 2);
    Added(FOffset - 1);
  }

private:
  void Added(int64_t At) {
    if (FInserted)
      FInserted->push_back(At);
  }

  AnsiString& FOut;
  std::vector<int64_t>* FInserted;
  int64_t FOffset = 0;  // of the next piece, in the text as it came
  bool FPendingReturn = false;
};

// Text pieces compressed between two rounds of setting records and reporting progress.
constexpr int64_t CompressionBatch = 256;
// A thread compresses at least this many pieces of a batch, and at most this many threads work.
constexpr int64_t PiecesPerThread = 64;
constexpr unsigned MaxCompressionThreads = 4;

// Coded[k] becomes the compressed piece First + k of Stored (pieces of DocRecordSize bytes).
// The pieces do not depend on each other: threads take them one after the other.
void CompressPieces(std::string_view Stored, int64_t First, int64_t Last,
                    std::vector<AnsiString>& Coded) {
  Coded.assign(size_t(Last - First), AnsiString());
  std::atomic<int64_t> Next{First};
  std::exception_ptr Failure;
  std::mutex FailureLock;
  auto Work = [&] {
    try {
      for (int64_t Piece = Next++; Piece < Last; Piece = Next++)
        Coded[size_t(Piece - First)] =
            CompressText(Stored.substr(size_t(Piece * DocRecordSize), DocRecordSize));
    } catch (...) {
      const std::lock_guard<std::mutex> Hold(FailureLock);
      if (!Failure)
        Failure = std::current_exception();
      Next = Last;
    }
  };
  const unsigned Threads = unsigned(std::clamp<int64_t>(
      std::min<int64_t>((Last - First) / PiecesPerThread,
                        int64_t(std::max(1u, std::thread::hardware_concurrency()))),
      1, MaxCompressionThreads));
  std::vector<std::thread> Helpers;
  Helpers.reserve(Threads - 1);
  try {
    for (unsigned I = 1; I < Threads; ++I)
      Helpers.emplace_back(Work);
  } catch (const std::system_error&) {
    // No more threads to be had: those running and this one share the pieces.
  }
  Work();
  for (auto& Helper : Helpers)
    Helper.join();
  if (Failure)
    std::rethrow_exception(Failure);
}

// The question marks a conversion to CodePage wrote for characters the page lacks: those of
// Bytes that stand as characters of their own, less the ones Text held itself.
int64_t CountReplaced(uint32_t CodePage, std::u16string_view Text, std::string_view Bytes) {
  const uint32_t Page =
      mvx::IsValidCodePage(CodePage) ? mvx::ResolveCodePage(CodePage) : mvx::SystemCodePage();
  if (Page == mvx::CP_UTF8 || Bytes.find('?') == std::string_view::npos)
    return 0;
  int64_t Marks = 0;
  if (mvx::IsDBCSCodePage(Page)) {
    for (size_t I = 0; I < Bytes.size(); ++I) {
      if (Bytes[I] == '?')
        ++Marks;
      else if (mvx::IsDBCSLeadByte(Page, uint8_t(Bytes[I])))
        ++I;  // the trail byte
    }
  } else {
    Marks = std::count(Bytes.begin(), Bytes.end(), '?');
  }
  return std::max<int64_t>(0, Marks - std::count(Text.begin(), Text.end(), u'?'));
}
}  // namespace

// ---- Opening ---------------------------------------------------------------------------------

TDocFile::TDocFile(std::string AFileName) : TPalmPDB(std::move(AFileName), true) {
  if (SameText(DBType, "TEXT") && SameText(Creator, "READ"))
    IsPeanut = false;
  else if (SameText(DBType, "PNRD") && SameText(Creator, "PPRS"))
    IsPeanut = true;
  else {
    mvx::RecordFailureReasonAt("type \"" + DBType + "\" and creator \"" + Creator +
                                   "\" are those of neither a Palm DOC book (TEXt, REAd) nor a "
                                   "Peanut Press book (PNRD, PPRS)",
                               60);
    throw EInvalidDocFile(SNotDocFile);
  }
  ReadBookInfo();
  if (!IsPeanut)
    ReadBookmarks();
}

TDocFile::TDocFile(std::string AFileName, TNew) : TPalmPDB(std::move(AFileName), false) {}

std::unique_ptr<TDocFile> TDocFile::CreateNew(std::string FileName, bool Compress,
                                              const AnsiString& Title) {
  std::unique_ptr<TDocFile> Book(new TDocFile(std::move(FileName), TNew{}));
  Book->Name = Title.substr(0, 31);
  Book->DBType = "TEXt";
  Book->Creator = "REAd";
  Book->Backup = true;
  Book->Compressed = Compress;
  return Book;
}

TDocFile::~TDocFile() = default;

// Record 0: version (1 plain, 2 compressed), reserved, text length, text record count, record
// size, reading position. A Peanut Press book keeps the compression flag in bit 1 of byte 1 and
// the text record count plus one at offset 8.
void TDocFile::ReadBookInfo() {
  if (RecordCount() == 0) {
    mvx::RecordFailureReasonAt("the database has no record 0, which describes the book", 76);
    throw EInvalidDocFile(SErrorReadingDocFile);
  }
  AnsiString Info;
  try {
    Info = ReadRecord(1);
  } catch (const Exception&) {
    throw EInvalidDocFile(SErrorReadingDocFile);
  }
  const size_t Needed = IsPeanut ? PeanutInfoSize : BookInfoSize;
  if (Info.size() < Needed) {
    mvx::RecordFailureReasonAt("record 0, which describes the book, holds " +
                                   std::to_string(Info.size()) + " bytes, fewer than " +
                                   std::to_string(Needed),
                               Records(1)->Offset);
    throw EInvalidDocFile(SErrorReadingDocFile);
  }
  Compressed = (uint8_t(Info[1]) & 0x02) != 0;
  if (IsPeanut) {
    TextRecordCount = std::max(0, int32_t(BE16(Info, 8)) - 1);
    RecordSize = DocRecordSize;
    Position = 0;
    return;
  }
  TextRecordCount = BE16(Info, 8);
  RecordSize = BE16(Info, 10);
  Position = int32_t(BE32(Info, 12));
}

// Each record after the text is a bookmark: a NUL-padded name of 16 bytes and a big-endian
// position.
void TDocFile::ReadBookmarks() {
  Bookmarks.clear();
  if (int64_t(RecordCount()) < int64_t(TextRecordCount) + 2)
    return;
  for (int32_t No = TextRecordCount + 2; No <= RecordCount(); ++No) {
    AnsiString Data;
    try {
      Data = ReadRecord(No);
    } catch (const Exception&) {
      throw EInvalidDocFile(SErrorReadingDocFile);
    }
    if (Data.size() < BookmarkRecordSize) {
      mvx::RecordFailureReasonAt("bookmark " + RecordName(No) + " holds " +
                                     std::to_string(Data.size()) + " bytes, fewer than 20",
                                 Records(No)->Offset);
      throw EInvalidDocFile(SErrorReadingDocFile);
    }
    auto Mark = std::make_unique<TBookmark>();
    const size_t NameEnd = Data.find('\0');
    Mark->Name = Data.substr(0, std::min(NameEnd, BookmarkNameSize));
    Mark->Position = int32_t(BE32(Data, BookmarkNameSize));
    Bookmarks.push_back(std::move(Mark));
  }
  FBookmarksAtStoredPositions = true;
}

// ---- Reading the text ------------------------------------------------------------------------

AnsiString TDocFile::DecodeRecord(int32_t RecordNo) {
  AnsiString Text, Scratch;
  AppendRecordText(RecordNo, Text, Scratch);
  return Text;
}

// Scratch holds the stored bytes of a compressed or masked record on their way into Text.
void TDocFile::AppendRecordText(int32_t RecordNo, AnsiString& Text, AnsiString& Scratch) {
  if (RecordNo < 1 || RecordNo > TextRecordCount || RecordNo + 1 > RecordCount()) {
    if (RecordNo >= 1 && RecordNo <= TextRecordCount && RecordCount() > 0)
      mvx::RecordFailureReasonAt("record 0 announces " + std::to_string(TextRecordCount) +
                                     " text records, but the database holds only " +
                                     std::to_string(RecordCount() - 1) + " after it",
                                 Records(1)->Offset + 8);
    throw EInvalidDocFile(SErrorReadingDocFile);
  }
  const bool Stored = !IsPeanut && !Compressed;
  try {
    if (Stored) {
      AppendRecord(RecordNo + 1, Text);
      return;
    }
    Scratch.clear();
    AppendRecord(RecordNo + 1, Scratch);
  } catch (const Exception&) {
    throw EInvalidDocFile(SErrorReadingDocFile);
  }
  if (IsPeanut)
    for (char& C : Scratch)
      C = char(uint8_t(C) ^ PeanutMask);
  if (!Compressed) {
    Text += Scratch;
    return;
  }
  TDecodeFault Fault = dfPairCut;
  const int64_t FaultAt = AppendDecompressedText(Scratch, Text, Fault);
  if (FaultAt >= 0) {
    mvx::RecordFailureReasonAt("text " + RecordName(RecordNo + 1) + ": " + DecodeFaultText(Fault),
                               Records(RecordNo + 1)->Offset + FaultAt);
    throw EInvalidDocFile(SErrorReadingDocFile);
  }
}

AnsiString TDocFile::GetText() {
  AnsiString Text;
  std::vector<int64_t> Inserted;  // places in the text as stored where a CR was added
  TLineBreakWidener Widener(
      Text, FBookmarksAtStoredPositions && !Bookmarks.empty() ? &Inserted : nullptr);
  try {
    // Room for the text the book announces (within what a file of its size can hold) and for
    // a CR to every eighth byte.
    const int64_t Announced = std::min(
        int64_t(TextRecordCount) * std::max(RecordSize, DocRecordSize), FileSize * int64_t(8));
    Text.reserve(size_t(Announced + Announced / 8));
    // Each record is decoded on its own and widened into the text; a Peanut Press text loses
    // its markup first, which needs all of it.
    AnsiString Record, Scratch, Peanut;
    for (int32_t No = 1; No <= TextRecordCount; ++No) {
      AnsiString& Into = IsPeanut ? Peanut : Record;
      if (!IsPeanut)
        Record.clear();
      AppendRecordText(No, Into, Scratch);
      if (!IsPeanut)
        Widener.Append(Record);
    }
    if (IsPeanut)
      Widener.Append(RemovePeanutMarkup(Peanut));
    Widener.Finish();
  } catch (const Exception&) {
    throw EInvalidDocFile(SErrorReadingDocFile);
  } catch (const std::bad_alloc&) {
    mvx::RecordFailureReason("the text of the book does not fit in memory");
    throw EInvalidDocFile(SErrorReadingDocFile);
  } catch (const std::length_error&) {
    mvx::RecordFailureReason("the text of the book does not fit in memory");
    throw EInvalidDocFile(SErrorReadingDocFile);
  }
  if (FBookmarksAtStoredPositions) {
    for (auto& Mark : Bookmarks) {
      // A bookmark moves when its position lies after the break.
      Mark->WorkPosition =
          ClampPosition(int64_t(Mark->Position) + CountBefore(Inserted, int64_t(Mark->Position)));
      Mark->Position = Mark->WorkPosition;
    }
    FBookmarksAtStoredPositions = false;
  }
  return Text;
}

// Backslash escapes: "\a" and three digits give the character of that decimal code ("?" when
// they are not a number of a byte); "\" and one of b c i l n o p r s t u v x are dropped; a
// backslash before any other character is dropped and the character kept, except that a
// further backslash starts a new escape.
AnsiString TDocFile::RemovePeanutMarkup(const AnsiString& Text) {
  static constexpr const char* Dropped = "bcilnoprstuvx";
  AnsiString Out;
  Out.reserve(Text.size());
  size_t I = 0;
  while (I < Text.size()) {
    if (Text[I] != '\\') {
      Out.push_back(Text[I++]);
      continue;
    }
    ++I;  // the backslash
    if (I >= Text.size())
      break;
    const char C = Text[I];
    if (C == '\\')
      continue;  // a new escape starts here
    if (C == 'a') {
      const AnsiString Digits = Text.substr(I + 1, 3);
      int Code = 0;
      bool IsNumber = Digits.size() == 3;
      for (char D : Digits) {
        if (D < '0' || D > '9')
          IsNumber = false;
        else
          Code = Code * 10 + (D - '0');
      }
      Out.push_back(IsNumber && Code <= 255 ? char(Code) : '?');
      I += 1 + Digits.size();
      continue;
    }
    if (std::strchr(Dropped, C) != nullptr) {
      ++I;
      continue;
    }
    Out.push_back(C);
    ++I;
  }
  return Out;
}

// ---- Writing the book ------------------------------------------------------------------------

namespace {

// The text of a book on its way into its records. It comes in pieces of bytes in the book's
// code page and loses its carriage returns as it comes: CR LF and a lone CR both become the
// book's line feed, and each CR taken out of a pair moves the bookmarks after it back by one
// (into their working copies). Whole records are cut off and compressed a batch at a time, so a
// long text is never held whole.
class TBookWriter {
public:
  // Pieces: the number of text records the text makes, when known before it comes (progress is
  // reported only then); -1 when not.
  TBookWriter(TDocFile& Book, int64_t Pieces, const std::function<void(int)>& Progress)
      : FBook(Book), FPieces(Pieces), FProgress(Progress) {}
  TBookWriter(const TBookWriter&) = delete;
  TBookWriter& operator=(const TBookWriter&) = delete;
  // A batch still running when the book is given up is waited for.
  ~TBookWriter() {
    if (FRunning && FRunning->Worker.joinable())
      FRunning->Worker.join();
  }

  void Append(std::string_view Text) {
    Store(Text);
    if (FStored.size() >= size_t(CompressionBatch * DocRecordSize))
      SetRecords(false);
  }

  // The last records, record 0 and the bookmarks, then the file. Returns the number of text
  // records. Raises EInvalidPalmDatabase when the text and the bookmarks need more records
  // than a database holds (and writes nothing).
  int64_t Finish() {
    if (FPendingReturn)
      FStored.push_back('\n');
    FPendingReturn = false;
    if (StoredSize() == 0)
      FStored = " ";  // an empty text is one space
    const int64_t Count = (StoredSize() + DocRecordSize - 1) / DocRecordSize;
    if (1 + Count + int64_t(FBook.Bookmarks.size()) > MaxRecords) {
      mvx::RecordFailureReason("the text and its bookmarks need " +
                               std::to_string(1 + Count + int64_t(FBook.Bookmarks.size())) +
                               " records; a Palm database holds at most 65535");
      throw EInvalidPalmDatabase(STooManyRecords);
    }
    SetRecords(true);

    // Record 0 describes the book.
    AnsiString Info;
    PutBE16(Info, FBook.Compressed ? 2 : 1);
    PutBE16(Info, 0);
    PutBE32(Info, uint32_t(StoredSize()));
    PutBE16(Info, uint16_t(Count));
    PutBE16(Info, uint16_t(DocRecordSize));
    PutBE32(Info, 0);
    FBook.SetRecord(1, std::move(Info));
    FBook.SetRecordAttributes(1, praDirty, BookInfoUniqueID);

    // One 20-byte record per bookmark, at its position in the stored text.
    for (const auto& Mark : FBook.Bookmarks) {
      Mark->WorkPosition =
          ClampPosition(int64_t(Mark->Position) - CountBefore(FRemoved, int64_t(Mark->Position)));
      AnsiString Data = Mark->Name.substr(0, BookmarkNameSize);
      Data.resize(BookmarkNameSize, '\0');
      PutBE32(Data, uint32_t(Mark->WorkPosition));
      FBook.SetRecord(0, std::move(Data));
    }

    // The file, which also releases the record buffers.
    FBook.WriteFile();
    return Count;
  }

private:
  int64_t StoredSize() const { return FStoredBefore + int64_t(FStored.size()); }

  void Store(std::string_view Text) {
    size_t From = 0;
    if (FPendingReturn && !Text.empty()) {
      // The CR that ended the last piece.
      FPendingReturn = false;
      if (Text[0] == '\n')
        Removed(FOffset - 1);
      else
        FStored.push_back('\n');
    }
    for (size_t Return = Text.find('\r'); Return != std::string_view::npos;
         From = Return + 1, Return = Text.find('\r', From)) {
      FStored.append(Text.data() + From, Return - From);
      if (Return + 1 == Text.size()) {
        FPendingReturn = true;  // the next piece tells whether a line feed follows
        From = Text.size();
        break;
      }
      if (Text[Return + 1] == '\n')
        Removed(FOffset + int64_t(Return));
      else
        FStored.push_back('\n');
    }
    if (From < Text.size())
      FStored.append(Text.data() + From, Text.size() - From);
    FOffset += int64_t(Text.size());
  }

  void Removed(int64_t At) {
    if (!FBook.Bookmarks.empty())
      FRemoved.push_back(At);
  }

  // A batch of whole pieces of the stored text, compressed on threads of its own while the text
  // after it comes.
  struct TBatch {
    AnsiString Text;
    int64_t Pieces = 0;
    std::vector<AnsiString> Coded;
    std::exception_ptr Failure;
    std::thread Worker;
  };

  // The whole pieces of the stored text (and the last, shorter one at the end) go to a batch of
  // text records. Past the number of records a database holds they are only counted, for
  // Finish to say how many were needed.
  void SetRecords(bool Last) {
    const int64_t Whole = int64_t(FStored.size()) / DocRecordSize;
    const int64_t Pieces =
        Last ? (int64_t(FStored.size()) + DocRecordSize - 1) / DocRecordSize : Whole;
    const size_t Used = std::min(FStored.size(), size_t(Pieces * DocRecordSize));
    if (Pieces > 0 && 1 + FCut + Pieces + int64_t(FBook.Bookmarks.size()) <= MaxRecords) {
      auto Batch = std::make_unique<TBatch>();
      Batch->Text.swap(FStored);
      FStored.assign(Batch->Text, Used, AnsiString::npos);
      Batch->Text.resize(Used);
      Batch->Pieces = Pieces;
      Compress(*Batch);
      Collect();  // the batch before this one
      FRunning = std::move(Batch);
      FCut += Pieces;
    } else {
      FStored.erase(0, Used);
      FCut += Pieces;
    }
    FStoredBefore += int64_t(Used);
    if (Last)
      Collect();
  }

  void Compress(TBatch& Batch) {
    if (!FBook.Compressed)
      return;
    auto Work = [&Batch] {
      try {
        CompressPieces(Batch.Text, 0, Batch.Pieces, Batch.Coded);
      } catch (...) {
        Batch.Failure = std::current_exception();
      }
    };
    try {
      Batch.Worker = std::thread(Work);
    } catch (const std::system_error&) {
      Work();  // no thread to be had: compressed here and now
    }
  }

  // Waits for the running batch and sets its records in order; progress is the share of the
  // records set, reported here, on the thread that writes the book.
  void Collect() {
    if (!FRunning)
      return;
    const std::unique_ptr<TBatch> Batch = std::move(FRunning);
    if (Batch->Worker.joinable())
      Batch->Worker.join();
    if (Batch->Failure)
      std::rethrow_exception(Batch->Failure);
    for (int64_t Piece = 0; Piece < Batch->Pieces; ++Piece) {
      const int32_t No = int32_t(FSet + 2);
      if (FBook.Compressed)
        FBook.SetRecord(No, std::move(Batch->Coded[size_t(Piece)]));
      else
        FBook.SetRecord(No, Batch->Text.substr(size_t(Piece * DocRecordSize), DocRecordSize));
      FBook.SetRecordAttributes(No, praDirty, TextUniqueIDBase + uint32_t(No));
      ++FSet;
      if (FProgress && FPieces > 0) {
        const double Done = 100.0 * double(FSet) / double(FPieces);
        FProgress(std::clamp(int(std::nearbyint(Done)), 0, 100));
      }
    }
  }

  TDocFile& FBook;
  const int64_t FPieces;
  const std::function<void(int)>& FProgress;
  AnsiString FStored;         // stored text not yet in records
  int64_t FStoredBefore = 0;  // stored text already in records
  int64_t FCut = 0;           // pieces cut from the stored text
  int64_t FSet = 0;           // text records set
  int64_t FOffset = 0;        // of the next piece, in the text as it came
  bool FPendingReturn = false;
  std::vector<int64_t> FRemoved;     // places in the text as it came of the CRs taken out
  std::unique_ptr<TBatch> FRunning;  // the batch being compressed
};

// UTF-16 text on its way into a book: the little-endian bytes of its units come in writes of
// any length and go on in the code page as whole characters (a character and the marks that
// follow it are converted together, even when a write cuts between them).
class TWideBookText : public TStream {
public:
  TWideBookText(TBookWriter& Writer, uint32_t CodePage)
      : FWriter(Writer), FCodePage(CodePage),
        FPage(mvx::IsValidCodePage(CodePage) ? CodePage : mvx::CP_ACP) {}

  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Seek(int64_t, TSeekOrigin) override { return FWritten; }
  int64_t Write(const void* Buffer, int64_t Count) override {
    if (Count <= 0)
      return 0;
    const auto* Bytes = static_cast<const uint8_t*>(Buffer);
    int64_t At = 0;
    if (FHasOddByte) {
      FUnits.push_back(char16_t(FOddByte | (Bytes[0] << 8)));
      FHasOddByte = false;
      At = 1;
    }
    const size_t Old = FUnits.size();
    const size_t Units = size_t((Count - At) / 2);
    FUnits.resize(Old + Units);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(FUnits.data() + Old, Bytes + At, Units * 2);
      At += int64_t(Units * 2);
    } else {
      for (size_t I = Old; At + 1 < Count; At += 2)
        FUnits[I++] = char16_t(Bytes[At] | (Bytes[At + 1] << 8));
    }
    if (At < Count) {
      FOddByte = Bytes[At];
      FHasOddByte = true;
    }
    FWritten += Count;
    if (FUnits.size() >= ConvertUnits)
      Convert(false);
    return Count;
  }

  // What is left goes on (half a unit is dropped).
  void Finish() { Convert(true); }
  // The characters the code page lacks, written as "?".
  int64_t Replaced() const { return std::max<int64_t>(0, FReplaced); }

private:
  static constexpr size_t ConvertUnits = 32768;

  void Convert(bool Last) {
    const size_t Whole = Last ? FUnits.size() : mvx::WideWholeCharsLength(FUnits);
    if (Whole == 0)
      return;
    const std::u16string_view Piece(FUnits.data(), Whole);
    if (!mvx::TryWideToAnsi(FPage, Piece, FBytes))
      FBytes.assign(Piece.size(), '?');
    // Counted a piece at a time, the question marks of the text itself off each.
    FReplaced += CountReplaced(FCodePage, Piece, FBytes);
    FWriter.Append(FBytes);
    FUnits.erase(0, Whole);
  }

  TBookWriter& FWriter;
  const uint32_t FCodePage;
  const uint32_t FPage;   // the page converted to
  std::u16string FUnits;  // not yet converted
  AnsiString FBytes;
  uint8_t FOddByte = 0;
  bool FHasOddByte = false;
  int64_t FWritten = 0;
  int64_t FReplaced = 0;
};

}  // namespace

AnsiString TDocFile::CompressRecord(const AnsiString& Text) {
  return CompressText(Text);
}

void TDocFile::SaveText(std::u16string_view Text, uint32_t CodePage,
                        const std::function<void(int)>& Progress) {
  const AnsiString Bytes = mvx::WideToAnsi(CodePage, Text);
  FReplacedCharacters = CountReplaced(CodePage, Text, Bytes);
  SaveText(Bytes, Progress);
}

void TDocFile::SaveText(const std::function<void(TStream&)>& WriteText, uint32_t CodePage) {
  FreeRecords();
  const std::function<void(int)> NoProgress;
  TBookWriter Writer(*this, -1, NoProgress);
  TWideBookText Text(Writer, CodePage);
  WriteText(Text);
  Text.Finish();
  FReplacedCharacters = Text.Replaced();
  const int64_t Count = Writer.Finish();
  TextRecordCount = int32_t(Count);
  RecordSize = DocRecordSize;
  Position = 0;
  IsPeanut = false;
}

void TDocFile::SaveText(const AnsiString& Text, const std::function<void(int)>& Progress) {
  // 1. Entries and buffers of the book as it was go: a shorter text must not keep old records.
  FreeRecords();
  // 2. The number of records the text makes once its CR LF pairs are single line feeds (an
  // empty text is one space), checked before any work; record 0, the text records and the
  // bookmarks must fit the database's 16-bit count.
  int64_t Pairs = 0;
  for (size_t Return = Text.find('\r'); Return != AnsiString::npos;
       Return = Text.find('\r', Return + 1))
    if (Return + 1 < Text.size() && Text[Return + 1] == '\n')
      ++Pairs;
  const int64_t Stored = Text.empty() ? 1 : int64_t(Text.size()) - Pairs;
  const int64_t Count = (Stored + DocRecordSize - 1) / DocRecordSize;
  if (1 + Count + int64_t(Bookmarks.size()) > MaxRecords) {
    mvx::RecordFailureReason("the text and its bookmarks need " +
                             std::to_string(1 + Count + int64_t(Bookmarks.size())) +
                             " records; a Palm database holds at most 65535");
    throw EInvalidPalmDatabase(STooManyRecords);
  }
  // 3. The text records, record 0, the bookmarks and the file, a batch of records at a time.
  TBookWriter Writer(*this, Count, Progress);
  constexpr size_t Batch = size_t(CompressionBatch * DocRecordSize);
  for (size_t At = 0; At < Text.size(); At += Batch)
    Writer.Append(std::string_view(Text).substr(At, Batch));
  Writer.Finish();
  TextRecordCount = int32_t(Count);
  RecordSize = DocRecordSize;
  Position = 0;
  IsPeanut = false;
}
