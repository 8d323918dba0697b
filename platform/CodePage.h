// Byte strings in Windows code pages: conversion to and from UTF-16 and UTF-8, the system code
// page setting, the font-charset table, and double-byte lead bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Types.h"

namespace mvx {

// Code page numbers that stand for another code page, as the platform's conversion calls read
// them: the system's ANSI, OEM and Macintosh code pages, and the calling thread's ANSI one.
inline constexpr uint32_t CP_ACP = 0;
inline constexpr uint32_t CP_OEMCP = 1;
inline constexpr uint32_t CP_MACCP = 2;
inline constexpr uint32_t CP_THREAD_ACP = 3;
inline constexpr uint32_t CP_UTF8 = 65001;

// --- The system code page -------------------------------------------------------------------
// One process-wide setting, 1252 unless set. Reading and setting are atomic; the tests change
// it through TScopedSystemCodePage.
uint32_t SystemCodePage();
// Sets the system code page; a code page this layer cannot convert (or one of the stand-in
// numbers 0-3) is refused and leaves the setting as it was. Returns whether it was taken.
bool SetSystemCodePage(uint32_t CodePage);

// Sets the system code page for its own lifetime and restores the previous one afterwards.
class TScopedSystemCodePage {
public:
  explicit TScopedSystemCodePage(uint32_t CodePage);
  ~TScopedSystemCodePage();
  TScopedSystemCodePage(const TScopedSystemCodePage&) = delete;
  TScopedSystemCodePage& operator=(const TScopedSystemCodePage&) = delete;

private:
  uint32_t FPrevious;
};

// The OEM code page that goes with the system code page: the same page for the East Asian,
// Thai and Vietnamese pages (which serve as their own OEM page), 437 otherwise.
uint32_t OemCodePage();
// The Macintosh code page (10000, Mac Roman).
uint32_t MacCodePage();
// The stand-in numbers CP_ACP, CP_OEMCP, CP_MACCP and CP_THREAD_ACP replaced by the code page
// they stand for; every other number is returned unchanged.
uint32_t ResolveCodePage(uint32_t CodePage);

// --- What a code page is --------------------------------------------------------------------
// True for the code pages this layer converts: 437, 874, 932, 936, 949, 950, 1250-1258, 1361,
// 10000 and 65001, and the stand-in numbers 0-3.
bool IsValidCodePage(uint32_t CodePage);
// True for the double-byte pages 932, 936, 949, 950 and 1361 (after resolving stand-ins).
bool IsDBCSCodePage(uint32_t CodePage);
// Whether Byte opens a two-byte character in CodePage (the lead-byte ranges of the page);
// always false for single-byte pages, UTF-8 and unknown pages.
bool IsDBCSLeadByte(uint32_t CodePage, uint8_t Byte);

// The code page of a font character set (0 ANSI, 1 DEFAULT, 2 SYMBOL, 77 MAC, 128 SHIFTJIS,
// 129 HANGEUL, 130 JOHAB, 134 GB2312, 136 CHINESEBIG5, 161 GREEK, 162 TURKISH, 163 VIETNAMESE,
// 177 HEBREW, 178 ARABIC, 186 BALTIC, 204 RUSSIAN, 222 THAI, 238 EASTEUROPE, 255 OEM).
// DEFAULT, SYMBOL and every character set outside the table give the system code page; MAC
// gives MacCodePage() and OEM gives OemCodePage(). The result is never a stand-in number.
uint32_t CodePageOfCharset(uint8_t Charset);

// --- Conversions ----------------------------------------------------------------------------
// How bytes become UTF-16.
enum TAnsiToWideOption {
  atwPlain,
  // The control bytes 0x01-0x1F and 0x7F of the OEM page 437 become the glyphs that page
  // shows for them (U+263A, U+263B, ...); other pages have no glyph table and are unaffected.
  atwUseGlyphChars,
};

// Bytes in CodePage to UTF-16, each character as the Windows conversion reads it. A byte the
// page leaves undefined takes the value that conversion gives it (0x81 in 1252 is U+0081); in a
// double-byte page a lead byte always takes the next byte with it, and a pair without a
// mapping, or a lead byte at the very end, gives one "?". UTF-8 (65001) turns each ill-formed
// sequence into U+FFFD. Returns false, leaving Result empty, when the page is not one this
// layer converts (the caller then decides on a fallback).
bool TryAnsiToWide(uint32_t CodePage, std::string_view Text, WideString& Result,
                   TAnsiToWideOption Option = atwPlain);
// UTF-16 to bytes in CodePage. A character the page lacks is first composed with the combining
// marks that follow it, or split into its base letter and marks, keeping what the page has
// (e + U+0301 gives é in 1252; ế gives ê + U+0301 in 1258, ê alone in 1252); marks the page
// cannot show are dropped, and a character without any form in the page becomes the default
// character "?", one per UTF-16 code unit (so an unpaired surrogate gives one "?" and a
// character beyond U+FFFF gives two). UTF-8 turns an unpaired surrogate into U+FFFD. Returns
// false, leaving Result empty, when the page is not one this layer converts.
bool TryWideToAnsi(uint32_t CodePage, std::u16string_view Text, AnsiString& Result);

// The same with the fallback callers rely on: a code page that cannot be converted is replaced
// by the system code page; should that fail too, every byte (every code unit) becomes "?".
WideString AnsiToWide(uint32_t CodePage, std::string_view Text,
                      TAnsiToWideOption Option = atwPlain);
AnsiString WideToAnsi(uint32_t CodePage, std::u16string_view Text);

// Text that comes in pieces converts piece by piece as it would whole when each piece is cut
// where these say and the rest goes in front of the next piece (the last piece is converted
// whole).
// The length of the longest start of Text in CodePage (a page that cannot be converted counts
// as the system code page) whose conversion no later byte can change: all of it, except a
// character whose bytes may go on in the next piece (a lead byte of a double-byte page alone at
// the end; the start of a UTF-8 sequence).
size_t AnsiWholeCharsLength(uint32_t CodePage, std::string_view Text);
// The same for UTF-16 text converted to a code page: it ends before the last character that is
// not a combining mark, since the marks after a character are composed with it.
size_t WideWholeCharsLength(std::u16string_view Text);

// UTF-8 and UTF-16; ill-formed input (bad UTF-8 sequences, unpaired surrogates) becomes U+FFFD.
WideString Utf8ToWide(std::string_view Text);
std::string WideToUtf8(std::u16string_view Text);

// --- Stepping over characters of byte strings -----------------------------------------------
// Index of the character after the one starting at Index, for text in CodePage: Index + 2 after
// a lead byte of a double-byte page with a byte after it, Index + 1 otherwise; never past the
// end (Text.size() at or past the end).
size_t AnsiNextCharIndex(uint32_t CodePage, std::string_view Text, size_t Index);
// Index of the start of the character that ends at Index (a trail byte is told from a lead
// byte by walking from the start, as lead and trail ranges overlap); 0 at or before the start.
// An Index past the end is taken as Text.size().
size_t AnsiPrevCharIndex(uint32_t CodePage, std::string_view Text, size_t Index);

// Steps back over the characters of Text from Index (taken as Text.size() past the end), one
// character per Prev(), with the answers of AnsiPrevCharIndex. Each AnsiPrevCharIndex call has
// to walk back over the whole run of lead bytes before Index to know where a character starts;
// the stepper keeps what it learnt of the run, so stepping back over a whole text is linear.
class TAnsiCharStepper {
public:
  TAnsiCharStepper(uint32_t CodePage, std::string_view Text, size_t Index);
  size_t Position() const { return FPosition; }
  // Moves to the start of the character that ends at Position() and answers it; 0 stays 0.
  size_t Prev();

private:
  uint32_t FCodePage;
  bool FDoubleByte;
  std::string_view FText;
  size_t FPosition;
  // Lead bytes known to lie at [FRunStart, FRunEnd), with none just before FRunStart.
  size_t FRunStart = 0;
  size_t FRunEnd = 0;
};

}  // namespace mvx
