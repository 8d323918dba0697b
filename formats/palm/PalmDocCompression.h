// Folder-private: the PalmDOC record compression (an LZ77 variant with space pairs).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mvx::palm {

// The compressed form of one piece of text (normally at most 4096 bytes). Every byte value
// survives the round trip through DecompressText.
std::string CompressText(std::string_view Text);

// Decodes one compressed record into Text. Returns false, with Text cleared, when the record
// is damaged: a copy whose distance is 0 or reaches before the start of the output, an escape
// whose bytes run past the end of the record, or a pair whose second byte is missing.
bool DecompressText(std::string_view Record, std::string& Text);

// What is wrong with a damaged record.
enum TDecodeFault {
  dfPairCut,              // a pair's second byte is missing
  dfZeroDistance,         // a pair copies from distance 0
  dfDistanceBeforeStart,  // a pair copies from before the start of the record's text
  dfEscapeCut,            // an escape announces more bytes than the record has left
};

// Decodes one compressed record after the end of Text (which the record's copies never reach
// into). Returns -1 when the whole record was decoded; else the offset in Record of the command
// that could not be, with Fault saying why and Text as it was.
int64_t AppendDecompressedText(std::string_view Record, std::string& Text, TDecodeFault& Fault);

// The fault in words, for a failure reason.
const char* DecodeFaultText(TDecodeFault Fault);

}  // namespace mvx::palm
