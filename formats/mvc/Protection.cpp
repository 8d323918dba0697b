/*
 * Passes buffers, streams, files and text through a chain of linked TProtection objects. The other
 * entry points end up in ProcessBuffer, which calls CodeBuffer on each object that has the action
 * enabled, and BeginAction and EndAction bracket a whole run along the chain. One progress handler
 * is shared by all objects, and FillWipeBytes stands apart, producing overwrite data.
 */
#include "formats/mvc/Protection.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <vector>

#include "formats/mvc/StringFormat.h"
#include "platform/Stream.h"

namespace {

// Empty until SetProtectionProgress stores a handler, which is why ReportProgress tests it before
// calling.
mvx::TProtectionProgress& ProgressHandler() {
  static mvx::TProtectionProgress Handler;
  return Handler;
}

void ReportProgress(TProtection* Sender, int64_t Done, int64_t Total) {
  if (ProgressHandler())
    ProgressHandler()(Sender, Done, Total);
}

bool SameNameIgnoringCase(const std::string& A, const std::string& B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
           return std::tolower(static_cast<unsigned char>(X)) ==
                  std::tolower(static_cast<unsigned char>(Y));
         });
}

bool Blank(const std::string& Text) {
  return std::all_of(Text.begin(), Text.end(),
                     [](char C) { return std::isspace(static_cast<unsigned char>(C)); });
}

}  // namespace

void TProtection::SetProtection(std::shared_ptr<TProtection> Protection) {
  // Looks for this object along the new chain, since a loop would make the recursive calls below
  // endless. A null argument passes and simply removes the link.
  for (const TProtection* Link = Protection.get(); Link; Link = Link->FProtection.get())
    if (Link == this)
      throw EProtection("Circular Protection detected, Protection Object is invalid.");
  FProtection = std::move(Protection);
}

void TProtection::SetActionEnabled(TPAction Action, bool On) {
  if (On)
    FActions = uint8_t(FActions | (1u << Action));
  else
    FActions = uint8_t(FActions & ~(1u << Action));
}

void TProtection::BeginAction(TPAction Action) {
  if (FProtection)
    FProtection->BeginAction(Action);
}

void TProtection::EndAction(TPAction Action) {
  if (FProtection)
    FProtection->EndAction(Action);
}

// Decryption runs the chain in reverse. If A links to B, encryption applies B and then A, so
// decryption must apply A and then B.
void TProtection::ProcessBuffer(uint8_t* Buffer, int64_t Size, TPAction Action) {
  if (Action == paDecrypt) {
    if (ActionEnabled(Action))
      CodeBuffer(Buffer, Size, Action);
    if (FProtection)
      FProtection->ProcessBuffer(Buffer, Size, Action);
    return;
  }
  if (FProtection)
    FProtection->ProcessBuffer(Buffer, Size, Action);
  if (ActionEnabled(Action))
    CodeBuffer(Buffer, Size, Action);
}

int64_t TProtection::ProcessMemory(uint8_t* Buffer, int64_t Size, TPAction Action) {
  BeginAction(Action);
  ProcessBuffer(Buffer, Size, Action);
  EndAction(Action);
  return Size;
}

void TProtection::ProcessStream(TStream& Source, TStream& Target, TPAction Action,
                                int64_t Size) {
  // A negative size means the whole source from its start; otherwise work begins at the current
  // position. 10000 bytes go through as 4096, 4096 and 1808.
  if (Size < 0) {
    Source.Seek(0, soBeginning);
    Size = Source.Size();
  }
  const bool InPlace = &Source == &Target;
  BeginAction(Action);
  ReportProgress(this, 0, Size);
  std::vector<uint8_t> Piece(4096);
  int64_t Done = 0;
  while (Done < Size) {
    const int64_t Count = std::min<int64_t>(4096, Size - Done);
    const int64_t At = Source.Position();
    Source.ReadBuffer(Piece.data(), Count);
    ProcessBuffer(Piece.data(), Count, Action);
    if (Action != paDigest) {
      // Reading moved the shared position on, so it goes back to where the piece began. After the
      // write it stands at the next unread byte.
      if (InPlace)
        Target.Seek(At, soBeginning);
      Target.WriteBuffer(Piece.data(), Count);
    }
    Done += Count;
    ReportProgress(this, Done, Size);
  }
  EndAction(Action);
  ReportProgress(this, 0, 0);
}

void TProtection::ProcessFile(const std::string& SourceName, const std::string& TargetName,
                              TPAction Action) {
  if (Action == paDigest) {
    TFileStream Source(SourceName, fmOpenRead | fmShareDenyWrite);
    ProcessStream(Source, Source, Action, -1);
    return;
  }
  // A blank or equal target name means working in place. Otherwise the result goes to a separate
  // target.
  if (!Blank(TargetName) && !SameNameIgnoringCase(SourceName, TargetName)) {
    TFileStream Source(SourceName, fmOpenRead | fmShareDenyWrite);
    TAtomicFileStream Target(TargetName);
    ProcessStream(Source, Target, Action, -1);
    // Comes last, so an exception while processing skips the commit.
    Target.Commit();
    return;
  }
  TFileStream File(SourceName, fmOpenReadWrite | fmShareExclusive);
  ProcessStream(File, File, Action, -1);
}

std::string TProtection::ProcessText(const std::string& Text, TPAction Action,
                                     int32_t TextFormat) {
  // Decryption takes formatted text and returns raw bytes; the other actions take raw bytes and
  // return formatted text.
  std::string Bytes = Action == paDecrypt
                          ? mvx::TextToBytes(Text.data(), int64_t(Text.size()), TextFormat)
                          : Text;
  ProcessMemory(reinterpret_cast<uint8_t*>(Bytes.data()), int64_t(Bytes.size()), Action);
  if (Action == paDecrypt)
    return Bytes;
  return mvx::BytesToText(Bytes.data(), int64_t(Bytes.size()), TextFormat);
}

namespace mvx {

void SetProtectionProgress(TProtectionProgress Progress) { ProgressHandler() = std::move(Progress); }

void FillWipeBytes(uint8_t* Buffer, int64_t Size) {
  using namespace std::chrono;
  const auto Now = system_clock::now().time_since_epoch();
  const uint64_t Counter = uint64_t(steady_clock::now().time_since_epoch().count());
  // Mixes the milliseconds within the current day with both halves of a steady clock count.
  uint32_t State = uint32_t(duration_cast<milliseconds>(Now).count() % 86400000) ^
                   uint32_t(Counter) ^ uint32_t(Counter >> 32);
  for (int64_t I = 0; I < Size; ++I) {
    // The old contents feed the generator, so Buffer must be readable before the call. The
    // multiplication wraps at 2^32, and the top byte of the state is written back.
    State ^= Buffer[I];
    State = State * 134775813u + 1;
    Buffer[I] = uint8_t(State >> 24);
  }
}

}  // namespace mvx
