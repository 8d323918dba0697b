/*
 * Holds an XML document as a tree of elements, reads it from text and writes it back as lines.
 * LoadFromString runs TXMLParser, which goes through the text once from front to back and hangs
 * each element below the innermost open one. Attribute values are kept in a code page, while text
 * is kept in one of three forms told apart by TextKind, which later picks the conversion for
 * saving. Characters XML cannot hold are written in a percent escape, announced by a marker
 * attribute that the parser removes again. Writing and reading share the nesting limit
 * MaxXMLDepth.
 */
#include "formats/xml/XMLTree.h"

#include <algorithm>

#include "platform/CodePage.h"
#include "platform/Format.h"
#include "platform/Stream.h"

namespace {

// Changes ASCII letters only and ignores the locale, so bytes from 128 up have to match exactly
// when names are compared.
char LowerAscii(char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C; }

bool SameNameIgnoringCase(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (LowerAscii(A[I]) != LowerAscii(B[I])) return false;
  return true;
}

// Blanks and control characters (bytes up to 32) removed at both ends.
std::string_view TrimControls(std::string_view S) {
  while (!S.empty() && uint8_t(S.front()) <= 32) S.remove_prefix(1);
  while (!S.empty() && uint8_t(S.back()) <= 32) S.remove_suffix(1);
  return S;
}

// Two bytes make one UTF-16 unit, low byte first: 41 00 becomes U+0041. An odd byte at the end is
// dropped.
std::u16string RawToWide(std::string_view Raw) {
  std::u16string Wide(Raw.size() / 2, u'\0');
  for (size_t I = 0; I < Wide.size(); ++I)
    Wide[I] = char16_t(uint8_t(Raw[2 * I]) | (uint8_t(Raw[2 * I + 1]) << 8));
  return Wide;
}

// The inverse of RawToWide, low byte first on any platform because it shifts the value and does
// not copy memory.
std::string WideToRaw(std::u16string_view Wide) {
  std::string Raw;
  Raw.reserve(Wide.size() * 2);
  for (char16_t C : Wide) {
    Raw += char(C & 0xFF);
    Raw += char(C >> 8);
  }
  return Raw;
}

void AppendReference(std::string& Out, uint32_t Value) {
  Out += "&#";
  Out += std::to_string(Value);
  Out += ';';
}

// Expects a Unicode scalar value, which ReadReference ensures. U+20AC takes the three-byte branch
// and gives E2 82 AC.
void AppendUTF8(std::string& Out, char32_t C) {
  if (C < 0x80) {
    Out += char(C);
  } else if (C < 0x800) {
    Out += char(0xC0 | (C >> 6));
    Out += char(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    Out += char(0xE0 | (C >> 12));
    Out += char(0x80 | ((C >> 6) & 0x3F));
    Out += char(0x80 | (C & 0x3F));
  } else {
    Out += char(0xF0 | (C >> 18));
    Out += char(0x80 | ((C >> 12) & 0x3F));
    Out += char(0x80 | ((C >> 6) & 0x3F));
    Out += char(0x80 | (C & 0x3F));
  }
}

void AppendUTF16(std::u16string& Out, char32_t C) {
  if (C < 0x10000) {
    Out += char16_t(C);
    return;
  }
  // A code point past U+FFFF becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper
  // ten bits give D83D and lower ten DE00.
  C -= 0x10000;
  Out += char16_t(0xD800 + (C >> 10));
  Out += char16_t(0xDC00 + (C & 0x3FF));
}

// A decimal reference at Text[Pos] ("&#"): its code point and its length. Answers false when
// there is no ";" after it (the rest is then ordinary text). Bad: digits that do not form a
// number naming a Unicode scalar value; the reference then stands for U+FFFD.
// Semicolon caches where the next ";" was found, so that text full of "&#" without one is
// still read in one pass.
bool ReadReference(std::string_view Text, size_t Pos, char32_t& Value, size_t& Length, bool& Bad, size_t& Semicolon) {
  // Callers start the cache at 0, which forces a search on the first call. It stays valid while it
  // lies at or past Pos + 2, and npos is final, since no later position can find a ";" either.
  // This requires the same Text and a rising Pos from call to call.
  if (Semicolon != std::string_view::npos && Semicolon < Pos + 2) Semicolon = Text.find(';', Pos + 2);
  const size_t End = Semicolon;
  if (End == std::string_view::npos) return false;
  // For "&#65;" at position 0, End is 4, the digits are "65" and Length becomes 5.
  const std::string_view Digits = Text.substr(Pos + 2, End - Pos - 2);
  uint64_t Number = 0;
  // The limit of eight digits keeps Number at 99999999 or less, so the sum below cannot overflow.
  bool Valid = !Digits.empty() && Digits.size() <= 8;
  for (char D : Digits) {
    if (D < '0' || D > '9') {
      Valid = false;
      break;
    }
    Number = Number * 10 + uint64_t(D - '0');
  }
  // Surrogate values and numbers past 0x10FFFF are no characters; letting them through would break
  // the UTF-8 and UTF-16 appenders.
  if (Valid && (Number > 0x10FFFF || (Number >= 0xD800 && Number <= 0xDFFF))) Valid = false;
  // Bad is set but not cleared here, so one flag collects the result of many calls.
  if (!Valid) Bad = true;
  Value = Valid ? char32_t(Number) : char32_t(0xFFFD);
  Length = End - Pos + 1;
  return true;
}

// The named entities the reader knows; Quot adds "&quot;" (attribute values).
bool ReadEntity(std::string_view Rest, bool Quot, char& Char, size_t& Length) {
  static constexpr struct {
    std::string_view Text;
    char Char;
  } Entities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&apos;", '\''}, {"&amp;", '&'}, {"&quot;", '"'}};
  for (const auto& E : Entities) {
    // In element text "&quot;" stays as it stands, which fits the writer: it leaves quotes in text
    // alone.
    if (E.Char == '"' && !Quot) continue;
    if (Rest.substr(0, E.Text.size()) == E.Text) {
      Char = E.Char;
      Length = E.Text.size();
      return true;
    }
  }
  return false;
}

// A raw CR LF pair or a TAB: one space, and its length; 0 for anything else.
size_t BlankRunAt(std::string_view Text, size_t Pos) {
  // Pos must be inside Text. A lone CR or LF gives 0 and is copied unchanged. Control characters
  // that belong to the content are written as references, so they do not pass through here.
  if (Text[Pos] == '\t') return 1;
  if (Text[Pos] == '\r' && Pos + 1 < Text.size() && Text[Pos + 1] == '\n') return 2;
  return 0;
}

// --- The format's own escape of characters XML does not allow ------------------------------

constexpr std::string_view EscapeMarker = "escaped";
constexpr char UpperHex[] = "0123456789ABCDEF";

// Control characters XML 1.0 allows neither as characters nor as references.
bool IsForbiddenControl(uint32_t C) { return C < 0x20 && C != '\t' && C != '\n' && C != '\r'; }

bool HasForbiddenByte(std::string_view Text) {
  return std::any_of(Text.begin(), Text.end(), [](char C) { return IsForbiddenControl(uint8_t(C)); });
}

bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }
bool IsLowSurrogate(char16_t C) { return C >= 0xDC00 && C <= 0xDFFF; }

// Whether the unit at I is one XML cannot hold (a pair of surrogates counts as one character).
bool IsForbiddenUnit(std::u16string_view Wide, size_t I) {
  // A surrogate is judged by its neighbour: D83D followed by DE00 is allowed in both places, while
  // either one alone is forbidden.
  const char16_t C = Wide[I];
  if (IsForbiddenControl(C) || C == 0xFFFE || C == 0xFFFF) return true;
  if (IsHighSurrogate(C)) return I + 1 >= Wide.size() || !IsLowSurrogate(Wide[I + 1]);
  return IsLowSurrogate(C) && (I == 0 || !IsHighSurrogate(Wide[I - 1]));
}

bool HasForbiddenUnit(std::u16string_view Wide) {
  for (size_t I = 0; I < Wide.size(); ++I)
    if (IsForbiddenUnit(Wide, I)) return true;
  return false;
}

// "%" and two hexadecimal digits, or "%u" and four.
template <class TString>
void AppendEscape(TString& Out, uint32_t Unit) {
  Out += '%';
  // Unit 1 becomes "%01", the percent sign itself "%25" and 0xFFFE "%uFFFE". The short form below
  // relies on the unit being under 0x100.
  if (Unit >= 0x100) {
    Out += 'u';
    for (int Shift = 12; Shift >= 0; Shift -= 4) Out += UpperHex[(Unit >> Shift) & 15];
    return;
  }
  Out += UpperHex[Unit >> 4];
  Out += UpperHex[Unit & 15];
}

std::string EscapeBytes(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size() + 8);
  for (char C : Text) {
    // The percent sign is escaped as well; otherwise the literal text "%41" would come back as
    // "A".
    if (C == '%' || IsForbiddenControl(uint8_t(C)))
      AppendEscape(Out, uint8_t(C));
    else
      Out += C;
  }
  return Out;
}

std::u16string EscapeUnits(std::u16string_view Wide) {
  std::u16string Out;
  Out.reserve(Wide.size() + 8);
  for (size_t I = 0; I < Wide.size(); ++I) {
    // The test looks at the source and not at Out, because the neighbours of a surrogate must be
    // the original ones.
    if (Wide[I] == u'%' || IsForbiddenUnit(Wide, I))
      AppendEscape(Out, Wide[I]);
    else
      Out += Wide[I];
  }
  return Out;
}

// Accepts both letter cases, although AppendEscape writes upper case. The -1 marks a character
// that is no digit.
int HexValue(char32_t C) {
  if (C >= '0' && C <= '9') return int(C - '0');
  if (C >= 'A' && C <= 'F') return int(C - 'A' + 10);
  if (C >= 'a' && C <= 'f') return int(C - 'a' + 10);
  return -1;
}

// The escape at Text[Pos] (a "%"): its unit and length; false when there is none, and the "%"
// then stands for itself.
template <class TChar>
bool ReadEscape(std::basic_string_view<TChar> Text, size_t Pos, uint32_t& Unit, size_t& Length) {
  // The letter "u" is no hexadecimal digit, so the short and the long form cannot be confused.
  const bool Long = Pos + 1 < Text.size() && Text[Pos + 1] == TChar('u');
  const size_t Digits = Long ? 4 : 2;
  const size_t First = Pos + (Long ? 2 : 1);
  // An escape cut off by the end of the text counts as none.
  if (First + Digits > Text.size()) return false;
  Unit = 0;
  for (size_t I = First; I < First + Digits; ++I) {
    const int Value = HexValue(char32_t(Text[I]));
    if (Value < 0) return false;
    Unit = Unit * 16 + uint32_t(Value);
  }
  // Counts the whole escape: 3 for "%1F", 6 for "%u0100". Unit and Length mean something only when
  // the answer is true.
  Length = First + Digits - Pos;
  return true;
}

// Single bytes: an escape names a byte; one of a unit past 255, which this writer never makes of
// bytes, goes through CodePage.
std::string UnescapeBytes(std::string_view Text, uint32_t CodePage) {
  std::string Out;
  Out.reserve(Text.size());
  for (size_t Pos = 0; Pos < Text.size();) {
    uint32_t Unit = 0;
    size_t Length = 0;
    // A percent sign without a valid escape is copied, so "100%" stays as it is.
    if (Text[Pos] != '%' || !ReadEscape(Text, Pos, Unit, Length)) {
      Out += Text[Pos++];
      continue;
    }
    if (Unit < 0x100)
      Out += char(Unit);
    else
      Out += mvx::WideToAnsi(CodePage, std::u16string(1, char16_t(Unit)));
    Pos += Length;
  }
  return Out;
}

// Works unit by unit, so an unpaired surrogate that was escaped returns exactly as it was.
std::u16string UnescapeUnits(std::u16string_view Text) {
  std::u16string Out;
  Out.reserve(Text.size());
  for (size_t Pos = 0; Pos < Text.size();) {
    uint32_t Unit = 0;
    size_t Length = 0;
    if (Text[Pos] != u'%' || !ReadEscape(Text, Pos, Unit, Length)) {
      Out += Text[Pos++];
      continue;
    }
    Out += char16_t(Unit);
    Pos += Length;
  }
  return Out;
}

}  // namespace

// --- Lists ---------------------------------------------------------------------------------

TXMLAttr* TXMLAttrList::Add(std::string Name, std::string Value) {
  // Attributes are allocated one by one, so a pointer handed out stays valid when the vector
  // grows, until that attribute is deleted. Names are not checked for duplicates; FindAttr then
  // finds the first.
  auto Attr = std::make_unique<TXMLAttr>();
  Attr->Name = std::move(Name);
  Attr->Value = std::move(Value);
  FItems.push_back(std::move(Attr));
  return FItems.back().get();
}

void TXMLAttrList::Delete(int32_t Index) {
  if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", {Index}));
  // Later attributes move down by one index.
  FItems.erase(FItems.begin() + Index);
}

TXMLAttr* TXMLAttrList::Items(int32_t Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", {Index}));
  return FItems[size_t(Index)].get();
}

TXMLAttr* TXMLAttrList::FindAttr(std::string_view Name) const {
  for (const auto& Attr : FItems)
    if (SameNameIgnoringCase(Attr->Name, Name)) return Attr.get();
  return nullptr;
}

TXMLTag* TXMLTagList::Add(std::string_view Name, TXMLTag* Parent, TXMLTree* Tree) {
  return Insert(Count(), Name, Parent, Tree);
}

TXMLTag* TXMLTagList::Insert(int32_t Index, std::string_view Name, TXMLTag* Parent, TXMLTree* Tree) {
  // Index may equal Count(), which appends; Add relies on that.
  if (Index < 0 || Index > Count()) throw EListError(Format("List index out of bounds (%d)", {Index}));
  // Name goes through the constructor as start markup, so text after a blank in it would be read
  // as attributes.
  auto Tag = std::make_unique<TXMLTag>(Name, Parent, Tree);
  TXMLTag* Result = Tag.get();
  FItems.insert(FItems.begin() + Index, std::move(Tag));
  return Result;
}

// Takes over an element built elsewhere and leaves its Parent, Level and Tree as they are, so it
// must have been created for the parent that owns this list.
TXMLTag* TXMLTagList::Append(std::unique_ptr<TXMLTag> Tag) {
  FItems.push_back(std::move(Tag));
  return FItems.back().get();
}

TXMLTag* TXMLTagList::Items(int32_t Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", {Index}));
  return FItems[size_t(Index)].get();
}

// Looks at the direct children only and answers the first match, or null.
TXMLTag* TXMLTagList::FindTag(std::string_view Name) const {
  for (const auto& Tag : FItems)
    if (SameNameIgnoringCase(Tag->Name, Name)) return Tag.get();
  return nullptr;
}

// --- Text helpers --------------------------------------------------------------------------

namespace mvx {

// Written as references, control characters survive a reload: a raw tab would be read as a space,
// but "&#9;" comes back as a tab.
std::string XMLEncodeControls(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (char C : Text) {
    if (uint8_t(C) < 32)
      AppendReference(Out, uint8_t(C));
    else
      Out += C;
  }
  return Out;
}

namespace {
std::string EncodeMarkupChars(std::string_view Text, bool Quot) {
  std::string Out;
  Out.reserve(Text.size() + Text.size() / 8);
  for (char C : Text) {
    switch (C) {
      case '&': Out += "&amp;"; break;
      case '<': Out += "&lt;"; break;
      case '>': Out += "&gt;"; break;
      case '"':
        // Quotes need care in attribute values alone, where ReadAttributes takes the next quote as
        // the end of the value.
        if (Quot) {
          Out += "&quot;";
          break;
        }
        [[fallthrough]];
      default: Out += C;
    }
  }
  // This has to come last: the references it adds contain "&", which the loop above would encode a
  // second time.
  return XMLEncodeControls(Out);
}
}  // namespace

std::string XMLEncodeText(std::string_view Text) { return EncodeMarkupChars(Text, false); }
std::string XMLEncodeAttr(std::string_view Text) { return EncodeMarkupChars(Text, true); }

// For output that is not UTF-8: everything outside 32 to 127 becomes a reference, so the result is
// plain ASCII and does not depend on a code page. Quotes are left alone, which suits element text
// but not attribute values.
std::string RawUnicodeToXMLRefs(std::string_view RawWide) {
  const std::u16string Wide = RawToWide(RawWide);
  std::string Out;
  for (size_t I = 0; I < Wide.size(); ++I) {
    char32_t C = Wide[I];
    if (C >= 0xD800 && C <= 0xDBFF && I + 1 < Wide.size() && Wide[I + 1] >= 0xDC00 && Wide[I + 1] <= 0xDFFF) {
      C = 0x10000 + ((C - 0xD800) << 10) + (Wide[I + 1] - 0xDC00);
      ++I;
    }
    if (C >= 0xD800 && C <= 0xDFFF) C = 0xFFFD;  // an unpaired surrogate has no character
    if (C == '&')
      Out += "&amp;";
    else if (C == '<')
      Out += "&lt;";
    else if (C == '>')
      Out += "&gt;";
    else if (C < 32 || C >= 128)
      AppendReference(Out, uint32_t(C));
    else
      Out += char(C);
  }
  return Out;
}

namespace {
// A character reference's code point as UTF-8, as its byte below 256, or in CodePage.
void AppendDecodedReference(std::string& Out, char32_t Value, TXMLDecodeTarget Target, uint32_t CodePage) {
  if (Target == xdtUTF8) return AppendUTF8(Out, Value);
  if (Value < 256) {
    Out += char(Value);
    return;
  }
  // Wide may hold two units here, so the character is converted as a whole and not unit by unit.
  std::u16string Wide;
  AppendUTF16(Wide, Value);
  Out += mvx::WideToAnsi(CodePage, Wide);
}
}  // namespace

// Decodes in one pass and does not look at its own output again, so "&amp;lt;" yields the text
// "&lt;" and no angle bracket. CodePage matters just for references from 256 up when the target is
// not UTF-8.
std::string XMLDecodeText(std::string_view Text, TXMLDecodeTarget Target, uint32_t CodePage, bool Quot, bool& Bad) {
  std::string Out;
  Out.reserve(Text.size());
  // The semicolon cache belongs to this Text and so starts anew with each call.
  size_t Pos = 0, Semicolon = 0;
  while (Pos < Text.size()) {
    if (const size_t Blank = BlankRunAt(Text, Pos)) {
      Out += ' ';
      Pos += Blank;
      continue;
    }
    if (Text[Pos] != '&') {
      Out += Text[Pos++];
      continue;
    }
    char Char = 0;
    size_t Length = 0;
    char32_t Value = 0;
    if (ReadEntity(Text.substr(Pos), Quot, Char, Length)) {
      Out += Char;
    } else if (Text.substr(Pos, 2) == "&#" && ReadReference(Text, Pos, Value, Length, Bad, Semicolon)) {
      AppendDecodedReference(Out, Value, Target, CodePage);
    } else {
      // An "&" that begins nothing known is ordinary text, and reading goes on right after it.
      Out += '&';
      Length = 1;
    }
    Pos += Length;
  }
  return Out;
}

std::u16string XMLDecodeWideRefs(std::string_view Text, bool& Bad) {
  std::u16string Out;
  std::string Run;
  // Plain bytes are gathered and converted together, because a character may take several bytes in
  // the code page and would be torn apart by converting them singly.
  auto FlushRun = [&] {
    Out += mvx::AnsiToWide(0, Run);
    Run.clear();
  };
  size_t Pos = 0, Semicolon = 0;
  while (Pos < Text.size()) {
    if (const size_t Blank = BlankRunAt(Text, Pos)) {
      Run += ' ';
      Pos += Blank;
      continue;
    }
    char Char = 0;
    size_t Length = 0;
    char32_t Value = 0;
    if (Text[Pos] == '&' && ReadEntity(Text.substr(Pos), false, Char, Length)) {
      Run += Char;
    } else if (Text.substr(Pos, 2) == "&#" && ReadReference(Text, Pos, Value, Length, Bad, Semicolon)) {
      // The bytes before the reference have to go out first, or the order of the text would
      // change.
      FlushRun();
      AppendUTF16(Out, Value);
    } else {
      Run += Text[Pos];
      Length = 1;
    }
    Pos += Length;
  }
  // Text after the last reference is still waiting in Run.
  FlushRun();
  return Out;
}

}  // namespace mvx

// --- Elements ------------------------------------------------------------------------------

namespace {

// Reads the attributes of a start markup from Rest (after the name): name "=" "value" pairs,
// values in double quotes only.
template <class TDecode>
void ReadAttributes(std::string_view Rest, TXMLAttrList& Attributes, TDecode Decode) {
  size_t Pos = 0;
  for (;;) {
    // Each pair is found by its "=", its opening quote and its closing quote. If one of them is
    // missing, reading ends quietly and the pairs found so far remain.
    const size_t Equals = Rest.find('=', Pos);
    if (Equals == std::string_view::npos) return;
    const size_t Open = Rest.find('"', Equals + 1);
    if (Open == std::string_view::npos) return;
    const size_t Close = Rest.find('"', Open + 1);
    if (Close == std::string_view::npos) return;
    // The name is what stands between the previous closing quote and the "=", so the blanks around
    // it have to be trimmed off.
    std::string Name(TrimControls(Rest.substr(Pos, Equals - Pos)));
    Attributes.Add(std::move(Name), Decode(Rest.substr(Open + 1, Close - Open - 1)));
    Pos = Close + 1;
  }
}

// Splits a start markup into its name and attributes.
template <class TDecode>
void ReadStartMarkup(std::string_view Source, TXMLTag& Tag, TDecode Decode) {
  const std::string_view Trimmed = TrimControls(Source);
  const size_t Space = Trimmed.find(' ');
  // Markup without a space is just a name and leaves the attributes alone.
  if (Space == std::string_view::npos) {
    Tag.Name = std::string(Trimmed);
    return;
  }
  Tag.Name = std::string(Trimmed.substr(0, Space));
  ReadAttributes(Trimmed.substr(Space), Tag.Attributes, Decode);
}

}  // namespace

// An element without a parent has level -1. That puts the tree at -1 and the document element at
// 0, which OpeningLine writes without a tab.
TXMLTag::TXMLTag(std::string_view Source, TXMLTag* Parent, TXMLTree* Tree)
    : Level(Parent != nullptr ? Parent->Level + 1 : -1), Parent(Parent), Tree(Tree) {
  // Required by the decoder but not reported: a constructor call has no way to answer that a
  // reference was bad.
  bool Bad = false;
  ReadStartMarkup(Source, *this,
                  [&](std::string_view V) { return mvx::XMLDecodeText(V, mvx::xdtAnsi, 0, true, Bad); });
}

TXMLTag::~TXMLTag() = default;

// Returns a reference to the attribute's value or to Default itself. When Default is a temporary,
// the result has to be used or copied within the same full expression.
const std::string& TXMLTag::AttrOr(std::string_view AttrName, const std::string& Default) const {
  const TXMLAttr* Attr = Attributes.FindAttr(AttrName);
  return Attr != nullptr ? Attr->Value : Default;
}

// Text of kind xtkAnsi is returned unchanged, without regard to CodePage; the other two kinds are
// converted through UTF-16.
std::string TXMLTag::TextInCodePage(uint32_t CodePage) const {
  switch (TextKind) {
    case xtkAnsi: return Text;
    case xtkRawWide: return mvx::WideToAnsi(CodePage, RawToWide(Text));
    case xtkUTF8: return mvx::WideToAnsi(CodePage, mvx::Utf8ToWide(Text));
  }
  return Text;
}

// Leaves the markup open, since the caller decides between " />" and ">". Attrs is a parameter so
// that WriteLinesAt can pass escaped copies in place of the element's own attributes.
std::string TXMLTag::OpeningLine(bool Indent, const TXMLAttrList& Attrs) const {
  std::string Line(Indent && Level > 0 ? size_t(Level) : 0, '\t');
  Line += '<';
  Line += Name;
  for (int32_t I = 0; I < Attrs.Count(); ++I) {
    const TXMLAttr& Attr = *Attrs.Items(I);
    Line += ' ';
    Line += Attr.Name;
    Line += "=\"";
    Line += mvx::XMLEncodeAttr(Attr.Value);
    Line += '"';
  }
  return Line;
}

// Source is either Text or its escaped form, and must be in the form TextKind names.
std::string TXMLTag::EncodedText(bool UTF8, const std::string& Source) const {
  switch (TextKind) {
    case xtkAnsi: {
      std::string Encoded = mvx::XMLEncodeText(Source);
      // Markup characters are encoded before the conversion to UTF-8; TextCodePage says how to
      // read the bytes.
      return UTF8 ? mvx::WideToUtf8(mvx::AnsiToWide(TextCodePage, Encoded)) : Encoded;
    }
    case xtkRawWide:
      if (UTF8) return mvx::XMLEncodeText(mvx::WideToUtf8(RawToWide(Source)));
      return mvx::RawUnicodeToXMLRefs(Source);
    case xtkUTF8:
      if (UTF8) return mvx::XMLEncodeText(Source);
      // Goes through raw UTF-16 so that both Unicode kinds share the reference writer.
      return mvx::RawUnicodeToXMLRefs(WideToRaw(mvx::Utf8ToWide(Source)));
  }
  return {};
}

namespace {

// Whether the element's text or an attribute value holds a character XML cannot hold.
bool NeedsEscape(const TXMLTag& Tag) {
  // One forbidden character anywhere makes the whole element use the escape, because the marker
  // covers all its attribute values and its text together.
  for (int32_t I = 0; I < Tag.Attributes.Count(); ++I)
    if (HasForbiddenByte(Tag.Attributes.Items(I)->Value)) return true;
  switch (Tag.TextKind) {
    case xtkAnsi: return HasForbiddenByte(Tag.Text);
    case xtkRawWide: return HasForbiddenUnit(RawToWide(Tag.Text));
    case xtkUTF8: return HasForbiddenUnit(mvx::Utf8ToWide(Tag.Text));
  }
  return false;
}

std::string EscapedText(const TXMLTag& Tag) {
  switch (Tag.TextKind) {
    case xtkAnsi: return EscapeBytes(Tag.Text);
    // The escape has to see whole units: in the raw bytes, 25 may be half of another character and
    // not a percent sign.
    case xtkRawWide: return WideToRaw(EscapeUnits(RawToWide(Tag.Text)));
    case xtkUTF8: return mvx::WideToUtf8(EscapeUnits(mvx::Utf8ToWide(Tag.Text)));
  }
  return Tag.Text;
}

// Mirrors EscapedText case by case. The code page plays a part for single-byte text only.
std::string UnescapedText(const TXMLTag& Tag, uint32_t CodePage) {
  switch (Tag.TextKind) {
    case xtkAnsi: return UnescapeBytes(Tag.Text, CodePage);
    case xtkRawWide: return WideToRaw(UnescapeUnits(RawToWide(Tag.Text)));
    case xtkUTF8: return mvx::WideToUtf8(UnescapeUnits(mvx::Utf8ToWide(Tag.Text)));
  }
  return Tag.Text;
}

}  // namespace

void TXMLTag::WriteLines(std::vector<std::string>& Lines, bool Indent, bool UTF8) const {
  WriteLinesAt(Lines, Indent, UTF8, 1);
}

void TXMLTag::WriteLinesAt(std::vector<std::string>& Lines, bool Indent, bool UTF8, int32_t Depth) const {
  // The element passed to WriteLines has depth 1, and the parser allows the same number of levels,
  // so this limit keeps documents from being written that the parser would refuse for their depth.
  if (Depth > MaxXMLDepth) throw EXMLError("The XML elements are nested too deeply");
  if (Name.empty()) return;  // an element nobody named (an unknown item left unfilled) is no markup
  // Meant for names, attributes and markup, which are in NameCodePage. Text must not pass through
  // it, as EncodedText has already put it into the target encoding.
  auto Convert = [&](std::string Line) {
    return UTF8 ? mvx::WideToUtf8(mvx::AnsiToWide(NameCodePage, Line)) : Line;
  };
  // Characters XML cannot hold go out in the format's escape, under the marker attribute.
  const TXMLAttrList* Attrs = &Attributes;
  const std::string* Body = &Text;
  TXMLAttrList EscapedAttrs;
  std::string Escaped;
  // The element itself stays unchanged; Attrs and Body are pointed at local copies.
  if (NeedsEscape(*this)) {
    for (int32_t I = 0; I < Attributes.Count(); ++I)
      EscapedAttrs.Add(Attributes.Items(I)->Name, EscapeBytes(Attributes.Items(I)->Value));
    EscapedAttrs.Add(std::string(EscapeMarker), "1");
    Escaped = EscapedText(*this);
    Attrs = &EscapedAttrs;
    Body = &Escaped;
  }
  std::string Line = OpeningLine(Indent, *Attrs);
  if (Body->empty() && Children.Count() == 0) {
    Lines.push_back(Convert(Line + " />"));
    return;
  }
  // Converted before the text is appended, so that the text is not converted twice.
  Line = Convert(Line + ">");
  if (!Body->empty()) Line += EncodedText(UTF8, *Body);
  if (Children.Count() == 0) {
    // Text and end markup share the line, because a break or indentation between them would be
    // read back as part of the text.
    Lines.push_back(Line + Convert("</" + Name + ">"));
    return;
  }
  Lines.push_back(std::move(Line));
  for (int32_t I = 0; I < Children.Count(); ++I) Children.Items(I)->WriteLinesAt(Lines, Indent, UTF8, Depth + 1);
  std::string Closing(Indent && Level > 0 ? size_t(Level) : 0, '\t');
  Lines.push_back(Closing + Convert("</" + Name + ">"));
}

// --- The parser ----------------------------------------------------------------------------

class TXMLParser {
public:
  TXMLParser(TXMLTree& Tree, std::string_view Text, uint32_t CodePage)
      : FTree(Tree), FText(Text), FCodePage(CodePage), FCurrent(&Tree) {}

  bool Run() {
    // Content from an earlier load is dropped first. Empty input then leaves a tree without
    // children and counts as complete.
    FTree.Children.Clear();
    FTree.Attributes.Clear();
    bool Finished = false;
    while (FPos < FText.size() && !Finished) Finished = !Step();
    if (!Finished && FCurrent != &FTree) FIncomplete = true;  // elements left open
    // Complete means that no markup was cut short, nothing was left open and no reference was bad.
    // The elements read up to then stay in the tree in either case.
    FTree.FComplete = !FIncomplete && !FBad;
    return FTree.FComplete;
  }

private:
  // One text run and the markup after it; false when parsing ends.
  bool Step() {
    const size_t Open = FText.find('<', FPos);
    if (Open == std::string_view::npos) {
      SetText(FText.substr(FPos));
      FPos = FText.size();
      return true;
    }
    if (Open > FPos) SetText(FText.substr(FPos, Open - FPos));
    FPos = Open;
    return ReadMarkup();
  }

  bool ReadMarkup() {
    const std::string_view Rest = FText.substr(FPos);
    // Character data, comments and instructions may contain ">" themselves, so they have to be
    // recognized before the general search for it.
    if (Rest.size() >= 9 && SameNameIgnoringCase(Rest.substr(0, 9), "<![CDATA[")) return ReadCData();
    if (Rest.substr(0, 4) == "<!--") return SkipPast("-->", 4);
    if (Rest.substr(0, 2) == "<?") return ReadInstruction();
    // The first ">" ends the markup, even between quotes. XMLEncodeAttr writes that character as
    // an entity, so values written here do not contain it.
    const size_t Close = FText.find('>', FPos);
    if (Close == std::string_view::npos) return Truncated();
    const std::string_view Content = TrimControls(FText.substr(FPos + 1, Close - FPos - 1));
    FPos = Close + 1;
    if (!Content.empty() && Content.front() == '/') return CloseElement();
    // A trailing slash means an element that is complete at once. It is cut off so that it does
    // not become part of the name.
    if (!Content.empty() && Content.back() == '/') return AddElement(Content.substr(0, Content.size() - 1), false);
    return AddElement(Content, true);
  }

  bool ReadCData() {
    const size_t End = FText.find("]]>", FPos + 9);
    if (End == std::string_view::npos) return Truncated();
    // The bytes are taken as they stand, without decoding entities or blanks, and TextKind is left
    // alone.
    FCurrent->Text = std::string(FText.substr(FPos + 9, End - FPos - 9));
    FPos = End + 3;
    return true;
  }

  // From is the length of the opening characters, so the two dashes that open a comment cannot
  // count as its end.
  bool SkipPast(std::string_view Terminator, size_t From) {
    const size_t End = FText.find(Terminator, FPos + From);
    if (End == std::string_view::npos) return Truncated();
    FPos = End + Terminator.size();
    return true;
  }

  bool ReadInstruction() {
    const size_t End = FText.find("?>", FPos + 2);
    if (End == std::string_view::npos) return Truncated();
    std::string Content(FText.substr(FPos + 2, End - FPos - 2));
    FPos = End + 2;
    if (FUTF8) Content = mvx::WideToAnsi(FCodePage, mvx::Utf8ToWide(Content));
    // A temporary element without parent or tree, used just to split the instruction into name and
    // attributes.
    TXMLTag Instruction("", nullptr, nullptr);
    ReadStartMarkup(Content, Instruction, [&](std::string_view V) { return DecodeAttr(V); });
    const TXMLAttr* Encoding = Instruction.Attributes.FindAttr("encoding");
    // Other instructions, and a declaration without an encoding, have no effect.
    if (SameNameIgnoringCase(Instruction.Name, "xml") && Encoding != nullptr) {
      FTree.Encoding = Encoding->Value;
      // Applies from here on; what came before was read in FCodePage. The stored encoding also
      // decides how the tree is written later.
      FUTF8 = SameNameIgnoringCase(Encoding->Value, "UTF-8");
    }
    return true;
  }

  bool CloseElement() {
    if (FCurrent == &FTree) return Truncated();  // an end markup with nothing open
    // Text is unescaped at the end of the element, when it is complete and its TextKind is
    // settled.
    if (FCurrent->FEscaped) FCurrent->Text = UnescapedText(*FCurrent, FCodePage);
    FCurrent = FCurrent->Parent;
    --FDepth;
    return true;
  }

  bool AddElement(std::string_view Content, bool Opens) {
    // FDepth counts the open elements, so this element would be one deeper. Going past the limit
    // ends the parse as incomplete.
    if (FDepth + 1 > MaxXMLDepth) return Truncated();
    // Created without a source, because the constructor would decode with code page 0; the next
    // line uses the decoder that knows the document's encoding.
    auto Child = std::make_unique<TXMLTag>("", FCurrent, &FTree);
    ReadStartMarkup(Content, *Child, [&](std::string_view V) { return DecodeAttr(V); });
    if (FUTF8) Child->Name = mvx::WideToAnsi(FCodePage, mvx::Utf8ToWide(Child->Name));
    TakeEscapeMarker(*Child);
    TXMLTag* Added = FCurrent->Children.Append(std::move(Child));
    if (Opens) {
      FCurrent = Added;
      ++FDepth;
    }
    return true;
  }

  // An element written with the escape marker: its attribute values are unescaped now, its
  // text when it ends; the marker itself is no attribute of the element.
  void TakeEscapeMarker(TXMLTag& Tag) {
    for (int32_t I = 0; I < Tag.Attributes.Count(); ++I) {
      const TXMLAttr& Attr = *Tag.Attributes.Items(I);
      if (Attr.Name != EscapeMarker || Attr.Value != "1") continue;
      // Attr refers to the entry deleted here and must not be used below. Removing the marker
      // first also keeps it out of the unescaping.
      Tag.Attributes.Delete(I);
      for (int32_t J = 0; J < Tag.Attributes.Count(); ++J)
        Tag.Attributes.Items(J)->Value = UnescapeBytes(Tag.Attributes.Items(J)->Value, FCodePage);
      // Tells CloseElement to unescape the text.
      Tag.FEscaped = true;
      return;
    }
  }

  std::string DecodeAttr(std::string_view Value) {
    if (!FUTF8) return mvx::XMLDecodeText(Value, mvx::xdtAnsi, FCodePage, true, FBad);
    // References are expanded to UTF-8 first, so that the value is uniform when it is converted to
    // the code page as a whole. The 0 has no effect with this target.
    return mvx::WideToAnsi(FCodePage, mvx::Utf8ToWide(mvx::XMLDecodeText(Value, mvx::xdtUTF8, 0, true, FBad)));
  }

  void SetText(std::string_view Run) {
    if (Run.empty()) return;
    // An element named "utext" keeps its text as raw UTF-16, so characters outside the code page
    // are not lost.
    const bool Unicode = FCurrent->Name == "utext";
    if (FUTF8) {
      std::string Decoded = mvx::XMLDecodeText(Run, mvx::xdtUTF8, 0, false, FBad);
      // Each run replaces the text before it. With children in between, the run after the last
      // child is the one that remains, which may be mere indentation.
      FCurrent->Text = Unicode ? WideToRaw(mvx::Utf8ToWide(Decoded)) : std::move(Decoded);
      FCurrent->TextKind = Unicode ? xtkRawWide : xtkUTF8;
      return;
    }
    FCurrent->Text = Unicode ? WideToRaw(mvx::XMLDecodeWideRefs(Run, FBad))
                             : mvx::XMLDecodeText(Run, mvx::xdtAnsi, FCodePage, false, FBad);
    FCurrent->TextKind = Unicode ? xtkRawWide : xtkAnsi;
  }

  // Answers false so that a caller can return it directly, which ends the loop in Run.
  bool Truncated() {
    FIncomplete = true;
    return false;
  }

  TXMLTree& FTree;
  // A view of the caller's text, which has to stay alive until Run returns.
  std::string_view FText;
  uint32_t FCodePage;
  // The innermost open element, or the tree itself when none is open.
  TXMLTag* FCurrent;
  size_t FPos = 0;
  int32_t FDepth = 0;
  bool FUTF8 = false;
  // This one stops the parse, while FBad merely records a bad reference and lets reading go on.
  bool FIncomplete = false;
  bool FBad = false;
};

// --- The tree ------------------------------------------------------------------------------

TXMLTree::TXMLTree(std::string Encoding) : TXMLTag("", nullptr, nullptr), Encoding(std::move(Encoding)) {
  // The tree is its own root. Its elements keep this pointer, so the tree has to stay at its
  // address while they are in use.
  Tree = this;
}

bool TXMLTree::IsUTF8() const { return SameNameIgnoringCase(Encoding, "UTF-8"); }

bool TXMLTree::LoadFromStream(TStream& Stream) {
  const int64_t Count = Stream.Remaining();
  // A negative count is treated as nothing to read.
  std::string Bytes(size_t(std::max<int64_t>(Count, 0)), '\0');
  if (Count > 0) Stream.ReadBuffer(Bytes.data(), Count);
  return LoadFromString(Bytes, 0);
}

bool TXMLTree::LoadFromString(std::string_view Text, uint32_t CodePage) {
  return TXMLParser(*this, Text, CodePage).Run();
}

void TXMLTree::SaveToStrings(std::vector<std::string>& Lines, bool Indent) const {
  Lines.clear();
  // Only the first child is written: a document has one root element, and the tree itself has no
  // markup. An empty tree gives no lines.
  if (Children.Count() > 0) Children.Items(0)->WriteLines(Lines, Indent, IsUTF8());
}

void TXMLTree::SaveToStream(TStream& Stream, bool Indent) const {
  std::vector<std::string> Lines;
  SaveToStrings(Lines, Indent);
  // The declaration names the same Encoding that decides, through IsUTF8, how the lines were
  // encoded, so both agree when the document is read again.
  std::string Out = "<?xml version=\"1.0\" encoding=\"" + Encoding + "\"?>\r\n";
  for (const std::string& Line : Lines) {
    Out += Line;
    Out += "\r\n";
  }
  Stream.WriteString(Out);
}
