// The HTML tokenizer of the importer and the helpers that turn HTML and CSS values into engine
// values (colours, font-size levels, list marker types, alignments, CSS declarations).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/model/ParaInfo.h"
#include "platform/Types.h"

namespace mvx {

// What the last NextToken read.
enum THtmlTokenKind { htmltkComment, htmltkText, htmltkTag };

// The encodings the tokenizer decodes entities for.
inline constexpr int32_t HtmlEncodingANSI = 0;
inline constexpr int32_t HtmlEncodingUTF8 = 1;

// One row of the entity table: the name (case-sensitive) and the byte it stands for (Windows
// code page 1252).
struct TCTableEntry {
  const char* Name;
  uint8_t Code;
};
// The 100 rows of the entity table: nbsp, quot, amp, lt, gt and the Latin-1 names 161 to 255.
extern const TCTableEntry HtmlEntityTable[100];

// Where cleaning removed text: for each removal, the position in the text it left and the number
// of characters removed up to there, so that positions can be taken back to the text given.
class THtmlRemovals {
public:
  void Add(size_t At, size_t Length);
  // The position in the text before this cleaning step of Position in the text after it; text
  // removed right at Position counts as passed.
  size_t Source(size_t Position) const;

private:
  std::vector<std::pair<size_t, size_t>> FRemovedBefore;
};

// A forgiving tokenizer over single-byte text (a code page, or UTF-8 bytes). The constructor
// keeps a cleaned copy of the text: every script element ("<script" in any case up to the next
// "/script>" in any case, or to the end) and every "</br>" are removed. Each NextToken reads one
// comment, text run or tag and never fails; every step is linear in the text it consumes.
class THtmlParser {
public:
  // Encoding: HtmlEncodingANSI or HtmlEncodingUTF8; CodePage: the page that entities (names of
  // the table as well as numbers) are converted to in ANSI mode, "?" for a character it lacks.
  explicit THtmlParser(std::string_view Text, int32_t Encoding = HtmlEncodingANSI,
                       uint32_t CodePage = 1252);

  // Reads the next token into TokenKind, TokenData and Attributes. At the end it reads an empty
  // text token.
  void NextToken();
  bool AtEnd() const { return FPosition >= FText.size(); }
  // Characters of the cleaned text consumed so far.
  size_t Position() const { return FPosition; }
  // The same position in the text given to the constructor (removed script elements and closing
  // breaks before it counted), for comparing with offsets into that text.
  size_t SourcePosition() const;
  // The cleaned text.
  const std::string& Text() const { return FText; }

  // The last token: a comment with its delimiters, the decoded text, or the tag name (its case
  // kept; a closing tag's name begins with "/").
  THtmlTokenKind TokenKind = htmltkText;
  std::string TokenData;
  // The last tag's attributes as "name=value", or "name" alone for an attribute without a value;
  // empty after a comment or text. A value's complete references (a name of the table or a
  // decimal number, then ";") are decoded as in text; any other "&" stays as written, so a link
  // keeps its query.
  std::vector<std::string> Attributes;
  // When true, runs of white space in text become one space (the importer clears it in "pre").
  bool CollapseSpaces = true;
  // True when the last non-empty text ended with a space; a text starting with white space then
  // loses its first space.
  bool LastEndedWithSpace = false;
  // Line feeds consumed by text, counted from 1.
  int32_t LineNo = 1;
  int32_t Encoding = HtmlEncodingANSI;
  uint32_t CodePage = 1252;

private:
  void ReadComment();
  void ReadTag();
  void ReadText();
  void AppendEntity(std::string_view Name);
  void AppendCharacter(std::string& Out, uint32_t Code) const;
  std::string DecodeAttributeValue(std::string_view Value) const;

  std::string FText;
  size_t FPosition = 0;
  THtmlRemovals FScripts;
  THtmlRemovals FBreaks;
};

// The value of attribute Name (compared ignoring case) in a list of the tokenizer's attributes;
// empty when there is none with a value (a bare attribute is never found).
std::string GetHTMLAttr(const std::vector<std::string>& Attributes, std::string_view Name);
// One of the 16 HTML colour names (any case) or a hexadecimal RRGGBB number, "#" optional, as
// an engine colour (red in the low byte); black when the text does not read.
TColor HTMLColorToColor(std::string_view Text);
// The list marker type of a "type" value: "disc" 1, "circle" 2, "square" 3 (any case), "1" 4,
// "a" 5, "A" 6, "i" 7, "I" 8; Default otherwise. 0 stands for no marker.
int32_t HTMLListTypeCode(std::string_view Text, int32_t Default);
// The "align" attribute (any case): left, right, center, justify; Default otherwise.
TMVAlignment HTMLAlignToAlignment(const std::vector<std::string>& Attributes, TMVAlignment Default);
// The font-size levels of "font size" as the importer reads them (the writers keep their own
// mapping, mvx::FontSizeToHTMLSize of engine/model/HTMLSupport.h, hence the namespace).
namespace htmlimport {
// Levels 1 to 7 are 8, 10, 12, 14, 16, 18 and 20 points; levels outside are clamped.
int32_t HTMLSizeToFontSize(int32_t Level);
// The smallest level from 1 to 6 whose size is at least Size, else 7.
int32_t FontSizeToHTMLSize(int32_t Size);
}  // namespace htmlimport
// The value of property Name in a CSS declaration text. Name is found as a plain substring (the
// first occurrence wins, so "color" also finds the end of "background-color"); the value is read
// from at most the next 100 characters: spaces and colons skipped, then a quoted value to the
// next quote, or a value up to ")", ";", ">", "]" or "}". Empty when Name is absent.
std::string GetCSSValue(std::string_view StyleText, std::string_view Name);

}  // namespace mvx
