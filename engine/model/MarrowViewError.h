// EMarrowViewError: the exception the document engine raises for misuse of a document (a bad
// item index, a missing checkpoint, a Unicode operation on odd bytes), with its fixed messages.
#pragma once

#include "platform/Exception.h"

MVX_DECLARE_EXCEPTION(EMarrowViewError, Exception);

namespace mvx {
// The engine's fixed messages, used exactly.
inline constexpr const char* SMVItemIndexOutOfBounds = "Item index is out of bounds";
inline constexpr const char* SMVWrongItemClass = "Can't get or set this kind of information for this item";
inline constexpr const char* SMVCheckpointExists = "Checkpoint already exists";
inline constexpr const char* SMVParameterNil = "Parameter can't be NIL";
inline constexpr const char* SMVInvalidCheckpoint = "Invalid checkpoint data";
inline constexpr const char* SMVTagsMismatch = "Can't assign Marrowlet to Marrowlet - tags types mismatch";
inline constexpr const char* SMVUnicodeOperation = "Can't perform Unicode operation";
inline constexpr const char* SMVItemTypeRegistered = "Can't register Marrowlet item type - this StyleNo is already registered";
inline constexpr const char* SMVComparePositions = "Error when comparing positions in the document";
inline constexpr const char* SMVInternalPrintingError = "Internal printing error";
}  // namespace mvx
