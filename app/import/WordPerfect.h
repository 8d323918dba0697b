// The WordPerfect import: the outside converter "wpd2raw" (Debian's libwpd-tools) prints a
// document's events as a listing, one event a line; the listing is typed into the hidden memo,
// which becomes RTF. The converter gets the document's absolute path as its one argument, runs
// with a time limit, and its listing is read up to a bound; nothing is written beside the
// document.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TCustomMVData;

namespace mvx::app {

class TRichMemo;

// The converter's name on PATH.
inline constexpr const char* WpdConverterProgram = "wpd2raw";

struct TWordPerfectOptions {
  // The converter's full path; empty: looked up on PATH.
  std::string Program;
  // Seconds the converter may run before it is ended.
  int TimeLimitSeconds = 60;
  // The longest listing read; a longer one fails the conversion rather than giving part of the
  // document.
  size_t ListingLimit = size_t(256) << 20;
};

// The converter's full path; empty when it is not installed.
std::string FindWpdConverter();

// Types the listing (the converter's UTF-8 lines) into Memo, cleared first. A listing of fewer
// than three lines becomes the text as it is. Each line's event is the word it starts with
// (after its indentation):
//   openParagraph    the alignment of "fo:text-align" (right or end, center, else left); with
//                    "fo:break-before: page" the paragraph starts a new page;
//   openSpan         underline when a "style:text-underline" key is there, the colour of
//                    "fo:color: #RRGGBB", the size of "fo:font-size" (a whole number before
//                    "pt" gives that size, any other number 12), the font of "style:font-name",
//                    italic for "fo:font-style: italic" and bold for "fo:font-weight: bold"
//                    (either off otherwise);
//   defineOrderedListLevel  with "text:start-value": bold off, then a tab, the value, "." and
//                    two blanks;
//   insertText       the text (U+2019 becomes "'", U+201C and U+201D a double quote, the en
//                    dash U+2013 a blank);
//   insertTab, insertSpace  a tab, a blank;
//   closeParagraph, insertLineBreak  a new paragraph;
//   closePageSpan    a new page, unless it is one of the last three lines.
void ConvertWpdListingToRtf(std::string_view Listing, TRichMemo& Memo);

// Runs the converter on File and hands back its listing. False with the reason recorded
// (platform/FailureReason.h) when the file cannot be read, the converter is not installed,
// cannot start, fails (its first error line is given), takes longer than the time limit (it
// and what it started are ended) or prints more than the bound.
bool RunWpdConverter(const std::string& File, const TWordPerfectOptions& Options,
                     std::string& Listing);

// File converted through Memo into the RTF file RtfFile (written through a temporary file);
// Memo is left empty. False with the reason recorded; RtfFile is not written then.
bool ConvertWordPerfectToRtf(const std::string& File, const std::string& RtfFile,
                             const TWordPerfectOptions& Options, TRichMemo& Memo);

// For the document tool: File's document appended to Document through a private temporary
// folder, removed afterwards. False with the reason recorded.
bool ReadWordPerfectDocument(const std::string& File, TCustomMVData& Document);

}  // namespace mvx::app
