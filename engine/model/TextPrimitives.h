// Text primitives for single-byte and UTF-16 item text: character-set tables, conversions,
// HTML escaping and the line-breaking classes by which UTF-16 text may be broken.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Types.h"

// Code page of a font character set (0 the system's ANSI page, 1 OEM, 2 Macintosh).
uint32_t CharsetToCodePage(uint8_t Charset);
// Language identifier of a font character set; 1024 for a set outside the table.
int32_t CharsetToLanguageId(uint8_t Charset);
// Id with SubLanguage shifted left by 10 ORed into its low 16 bits.
int32_t LanguageIdOf(int32_t Id, int32_t SubLanguage);
int32_t LocaleIdOf(int32_t LanguageId, int32_t SortId);
int32_t LanguageToLocaleId(int32_t LanguageId);

// 7-bit text with every character outside 7-bit ASCII written as a character reference, one per
// code point (a surrogate pair is one reference). Leading and final spaces and every second
// space of a run become "&nbsp;". An odd byte count drops the last byte.
std::string RawUnicodeToHTMLEntities(const std::string& Raw, bool NoEscape);
