// The codes of header and footer texts ("&p" the page number, "&P" the page count, "&i" and
// "&I" the same in roman numerals, "&d" the date, "&t" the time, "&&" an ampersand) and the
// rule of which pages carry a header or footer line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/pages/HeaderFooter.h"
#include "platform/DateTime.h"

namespace mvx::app {

// Upper-case roman numerals of N (M, CM, D, CD, C, XC, L, XL, X, IX, V, IV, I); empty for 0
// and below.
std::string PageNumberToRoman(int32_t N);

// Text (UTF-8) with its codes replaced, scanned from the left: an "&" followed by a code
// character stands for the replacement, an "&" followed by anything else stays as it is with
// that character (which then begins no code), and the character after a code is examined
// afresh ("&&p" gives "&p"). Page numbers count from FirstPageNumber: page PageNumber of
// PageCount shows PageNumber + FirstPageNumber - 1. "&d" and "&t" are the short date and the
// short time of the system locale at Source's time.
std::string ExpandHeaderFooterCodes(std::string_view Text, int32_t PageNumber, int32_t PageCount,
                                    int32_t FirstPageNumber, TClock& Source = mvx::Clock());

// Whether page PageNumber (counted from 1, whatever the first page number) has the line:
// never with an empty text, not on page 1 unless PrintOnFirstPage, only on odd pages with
// print type 1 and only on even pages with print type 2.
bool HeaderFooterOnPage(const THFInfo& Info, int32_t PrintType, int32_t PageNumber);

// The short date and the short time of the system locale (UTF-8).
std::string ShortDateText(TDateTime Value);
std::string ShortTimeText(TDateTime Value);

}  // namespace mvx::app
