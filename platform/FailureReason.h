// Why the last load or save on this thread failed, in words a user can read.
//
// Load and save operations return a success flag and catch every exception; what went wrong
// would be lost with the exception. The code that knows most (the reader that met a bad count,
// the stream that got an error from the system) records the reason here before it fails, and
// the caller that reports to the user (mvx-doc, later the main window) prints it beside the
// file name. The first reason recorded since the last ClearFailureReason wins: it is the one
// nearest to the fault; outer layers record theirs only when nothing was recorded yet.
#pragma once

#include <cstdint>
#include <string>

namespace mvx {

// Forgets any recorded reason. Call before starting the operation whose failure is reported.
void ClearFailureReason();

// Records Reason when no reason is recorded yet; does nothing otherwise.
void RecordFailureReason(std::string Reason);

// As RecordFailureReason, with " at byte N" appended: for bad data found at an offset.
void RecordFailureReasonAt(std::string Reason, int64_t ByteOffset);

// The recorded reason, or "" when none was recorded.
const std::string& FailureReason();

// The reason, or Fallback when none was recorded.
std::string FailureReasonOr(const std::string& Fallback);

// The system's words for an errno value (strerror), never empty.
std::string SystemErrorText(int ErrorNumber);

}  // namespace mvx
