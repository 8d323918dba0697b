/*
 * Keeps one reason text per thread, where an empty text means that nothing is recorded, so
 * recording an empty reason leaves the place open.
 */
#include "platform/FailureReason.h"

#include <cstring>

namespace mvx {

namespace {
thread_local std::string CurrentReason;
}  // namespace

void ClearFailureReason() { CurrentReason.clear(); }

void RecordFailureReason(std::string Reason) {
  if (CurrentReason.empty()) CurrentReason = std::move(Reason);
}

void RecordFailureReasonAt(std::string Reason, int64_t ByteOffset) {
  if (!CurrentReason.empty()) return;
  // "Bad count" with offset 12 is stored as "Bad count at byte 12".
  CurrentReason = std::move(Reason) + " at byte " + std::to_string(ByteOffset);
}

// The reference shows later changes on this thread; copy the text to keep it past a clear.
const std::string& FailureReason() { return CurrentReason; }

std::string FailureReasonOr(const std::string& Fallback) {
  return CurrentReason.empty() ? Fallback : CurrentReason;
}

std::string SystemErrorText(int ErrorNumber) {
  char Buffer[256];
  // The GNU form returns a pointer that may or may not be the buffer.
  const char* Text = strerror_r(ErrorNumber, Buffer, sizeof Buffer);
  if (Text == nullptr || *Text == '\0') return "error " + std::to_string(ErrorNumber);
  return Text;
}

}  // namespace mvx
