// The exception class of the PDF writer and its fixed English messages.
#pragma once

#include "platform/Exception.h"

MVX_DECLARE_EXCEPTION(TPDFException, Exception);

namespace mvx {
inline constexpr const char* SPdfInProgress = "Generation PDF file in progress";
inline constexpr const char* SPdfNotActive = "Generation PDF file not activated";
inline constexpr const char* SPdfOnePassPage = "Cannot access to page in One Pass mode";
inline constexpr const char* SPdfOutOfRange = "Out of range";
inline constexpr const char* SPdfCannotChange = "Cannot change this value";
inline constexpr const char* SPdfNoFontData = "Cannot receive data for font ";
}  // namespace mvx
