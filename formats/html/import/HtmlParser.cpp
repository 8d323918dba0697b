#include "formats/html/import/HtmlParser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "platform/CodePage.h"

namespace mvx {

namespace {

bool IsSpace(char C) {
  return C == ' ' || C == '\t' || C == '\n' || C == '\r';
}

char LowerAscii(char C) {
  return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C;
}

bool SameTextAscii(std::string_view A, std::string_view B) {
  if (A.size() != B.size())
    return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (LowerAscii(A[I]) != LowerAscii(B[I]))
      return false;
  return true;
}

// Whether Text holds Word at At, compared ignoring case.
bool HasWordAt(std::string_view Text, size_t At, std::string_view Word) {
  return At <= Text.size() && Text.size() - At >= Word.size() &&
         SameTextAscii(Text.substr(At, Word.size()), Word);
}

// The first Word (ignoring case) at or after From; npos when there is none. Word's first
// character is not a letter, so a partial match never hides an earlier start and the scan
// stays linear.
size_t FindWordIgnoringCase(std::string_view Text, size_t From, std::string_view Word) {
  for (size_t At = Text.find(Word[0], From); At != std::string_view::npos;
       At = Text.find(Word[0], At + 1))
    if (HasWordAt(Text, At, Word))
      return At;
  return std::string_view::npos;
}

// The text without its script elements ("<script" in any case up to the next "/script>" in any
// case, or to the end) and then without "</br>" (written so; capitals stay). Each removal works
// on the text the previous one left, so a break that only closes up once a script is gone is
// removed as well. Each pass records where it removed text (see THtmlRemovals).
std::string RemoveScripts(std::string_view Text, THtmlRemovals& Removals) {
  std::string Result;
  Result.reserve(Text.size());
  size_t From = 0;
  while (From < Text.size()) {
    const size_t Open = FindWordIgnoringCase(Text, From, "<script");
    if (Open == std::string_view::npos) {
      Result.append(Text.substr(From));
      break;
    }
    Result.append(Text.substr(From, Open - From));
    const size_t Close = FindWordIgnoringCase(Text, Open + 7, "/script>");
    const size_t End = Close == std::string_view::npos ? Text.size() : Close + 8;
    Removals.Add(Result.size(), End - Open);
    From = End;
  }
  return Result;
}

std::string RemoveClosingBreaks(std::string_view Text, THtmlRemovals& Removals) {
  std::string Result;
  Result.reserve(Text.size());
  size_t From = 0;
  while (From < Text.size()) {
    const size_t Break = Text.find("</br>", From);
    if (Break == std::string_view::npos) {
      Result.append(Text.substr(From));
      break;
    }
    Result.append(Text.substr(From, Break - From));
    Removals.Add(Result.size(), 5);
    From = Break + 5;
  }
  return Result;
}

void AppendUtf8(std::string& Out, uint32_t Code) {
  if (Code >= 0xD800 && Code <= 0xDFFF)
    Code = 0xFFFD;  // a lone surrogate has no UTF-8 form
  if (Code < 0x80) {
    Out += char(Code);
  } else if (Code < 0x800) {
    Out += char(0xC0 | (Code >> 6));
    Out += char(0x80 | (Code & 0x3F));
  } else {
    Out += char(0xE0 | (Code >> 12));
    Out += char(0x80 | ((Code >> 6) & 0x3F));
    Out += char(0x80 | (Code & 0x3F));
  }
}

// The byte of an entity name of the table; 0 when the name is not there.
uint8_t FindEntity(std::string_view Name) {
  if (Name.size() < 2 || Name.size() > 6)
    return 0;
  for (const TCTableEntry& Entry : HtmlEntityTable)
    if (Entry.Name[0] == Name[0] && Name == Entry.Name)
      return Entry.Code;
  return 0;
}

// The decimal number of a numeric reference; 0 when the text is not a number from 1 to 65535
// (a hexadecimal reference reads as no number).
uint32_t NumericReference(std::string_view Digits) {
  if (Digits.empty() || Digits.size() > 5)
    return 0;
  uint32_t Value = 0;
  const auto [End, Error] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Value);
  if (Error != std::errc() || End != Digits.data() + Digits.size() || Value > 65535)
    return 0;
  return Value;
}

}  // namespace

// --- The tokenizer ----------------------------------------------------------------------------

THtmlParser::THtmlParser(std::string_view Text, int32_t Encoding, uint32_t CodePage)
    : Encoding(Encoding), CodePage(CodePage) {
  const std::string WithoutScripts = RemoveScripts(Text, FScripts);
  FText = RemoveClosingBreaks(WithoutScripts, FBreaks);
}

void THtmlRemovals::Add(size_t At, size_t Length) {
  FRemovedBefore.emplace_back(At,
                              (FRemovedBefore.empty() ? 0 : FRemovedBefore.back().second) + Length);
}

size_t THtmlRemovals::Source(size_t Position) const {
  // The last removal at or before Position.
  const auto After = std::upper_bound(FRemovedBefore.begin(), FRemovedBefore.end(), Position,
                                      [](size_t P, const auto& R) { return P < R.first; });
  return After == FRemovedBefore.begin() ? Position : Position + std::prev(After)->second;
}

size_t THtmlParser::SourcePosition() const {
  return FScripts.Source(FBreaks.Source(FPosition));
}

void THtmlParser::NextToken() {
  TokenData.clear();
  Attributes.clear();
  SelfClosing = false;
  if (AtEnd()) {
    TokenKind = htmltkText;
    return;
  }
  if (FText.compare(FPosition, 4, "<!--") == 0)
    ReadComment();
  else if (FText[FPosition] == '<')
    ReadTag();
  else
    ReadText();
}

// A comment runs through the next "-->", or, unterminated, to the end of the text.
void THtmlParser::ReadComment() {
  TokenKind = htmltkComment;
  const size_t Close = FText.find("-->", FPosition + 4);
  const size_t End = Close == std::string::npos ? FText.size() : Close + 3;
  TokenData.assign(FText, FPosition, End - FPosition);
  FPosition = End;
}

void THtmlParser::ReadTag() {
  TokenKind = htmltkTag;
  const size_t Size = FText.size();
  size_t P = FPosition + 1;
  // The character after "<" always belongs to the name, so a closing tag's name keeps its "/".
  const size_t NameStart = P;
  if (P < Size)
    ++P;
  while (P < Size && !IsSpace(FText[P]) && FText[P] != '/' && FText[P] != '>')
    ++P;
  TokenData.assign(FText, NameStart, P - NameStart);
  if (P < Size && IsSpace(FText[P])) {
    while (P < Size && FText[P] != '>') {
      while (P < Size && IsSpace(FText[P]))
        ++P;
      if (P >= Size || FText[P] == '>')
        break;
      const size_t AttrStart = P;
      while (P < Size && !IsSpace(FText[P]) && FText[P] != '=' && FText[P] != '>')
        ++P;
      std::string Attribute(FText, AttrStart, P - AttrStart);
      while (P < Size && IsSpace(FText[P]))
        ++P;
      if (P >= Size || FText[P] != '=') {
        Attributes.push_back(std::move(Attribute));
        continue;
      }
      ++P;
      while (P < Size && IsSpace(FText[P]))
        ++P;
      Attribute += '=';
      if (P < Size && FText[P] == '"') {
        // A quoted value runs to the next double quote (or the end); the closing quote and one
        // space after it are passed over.
        const size_t ValueStart = ++P;
        const size_t Quote = FText.find('"', P);
        P = Quote == std::string::npos ? Size : Quote;
        Attribute +=
            DecodeAttributeValue(std::string_view(FText).substr(ValueStart, P - ValueStart));
        if (P < Size)
          ++P;
        if (P < Size && FText[P] == ' ')
          ++P;
      } else {
        const size_t ValueStart = P;
        while (P < Size && !IsSpace(FText[P]) && FText[P] != '>')
          ++P;
        Attribute +=
            DecodeAttributeValue(std::string_view(FText).substr(ValueStart, P - ValueStart));
      }
      Attributes.push_back(std::move(Attribute));
    }
  }
  if (P < Size && FText[P] == '/')
    ++P;
  if (P < Size && FText[P] == '>') {
    SelfClosing = FText[P - 1] == '/';
    ++P;
  }
  FPosition = P;
}

// A text run goes up to the next "<", or through the next line feed.
void THtmlParser::ReadText() {
  TokenKind = htmltkText;
  const size_t Size = FText.size();
  size_t End = FPosition;
  while (End < Size && FText[End] != '<' && FText[End] != '\n')
    ++End;
  if (End < Size && FText[End] == '\n') {
    ++End;
    ++LineNo;
  }
  const std::string_view Run(FText.data() + FPosition, End - FPosition);
  FPosition = End;

  bool InSpaces = false;
  for (size_t I = 0; I < Run.size();) {
    const char C = Run[I];
    if (CollapseSpaces && IsSpace(C)) {
      if (!InSpaces)
        TokenData += ' ';
      InSpaces = true;
      ++I;
      continue;
    }
    InSpaces = false;
    if (C != '&') {
      TokenData += C;
      ++I;
      continue;
    }
    // The entity name runs to the next ";" or to the end of the run; a line end closing the run
    // is not part of it, so an unknown name does not carry the line break into its text.
    size_t NameEnd = Run.find(';', I + 1);
    bool HasSemicolon = NameEnd != std::string_view::npos;
    if (!HasSemicolon) {
      NameEnd = Run.size();
      while (NameEnd > I + 1 && (Run[NameEnd - 1] == '\n' || Run[NameEnd - 1] == '\r'))
        --NameEnd;
    }
    AppendEntity(Run.substr(I + 1, NameEnd - I - 1));
    I = HasSemicolon ? NameEnd + 1 : NameEnd;
  }

  if (CollapseSpaces && LastEndedWithSpace && !Run.empty() && IsSpace(Run[0]) && !TokenData.empty())
    TokenData.erase(0, 1);
  if (!TokenData.empty())
    LastEndedWithSpace = TokenData.back() == ' ';
  if (!CollapseSpaces) {
    // Carriage return and line feed become one carriage return.
    size_t Out = 0;
    for (size_t In = 0; In < TokenData.size(); ++In) {
      TokenData[Out++] = TokenData[In];
      if (TokenData[In] == '\r' && In + 1 < TokenData.size() && TokenData[In + 1] == '\n')
        ++In;
    }
    TokenData.resize(Out);
  }
}

void THtmlParser::AppendEntity(std::string_view Name) {
  uint32_t Code = FindEntity(Name);
  if (Code == 0 && !Name.empty() && Name[0] == '#') {
    Code = NumericReference(Name.substr(1));
    if (Code == 0)
      return;  // not a number from 1 to 65535: nothing
  }
  if (Code == 0) {
    // An unknown name stays as written, with a semicolon.
    TokenData += '&';
    bool InSpaces = false;
    for (const char C : Name) {
      if (CollapseSpaces && IsSpace(C)) {
        if (!InSpaces)
          TokenData += ' ';
        InSpaces = true;
        continue;
      }
      InSpaces = false;
      TokenData += C;
    }
    TokenData += ';';
    return;
  }
  AppendCharacter(TokenData, Code);
}

void THtmlParser::AppendCharacter(std::string& Out, uint32_t Code) const {
  // The table's bytes are code page 1252, whose upper half here is Latin-1 as in Unicode.
  if (Encoding == HtmlEncodingUTF8) {
    AppendUtf8(Out, Code);
    return;
  }
  if (Code < 0x80 || (Code < 0x100 && ResolveCodePage(CodePage) == 1252)) {
    Out += char(Code);
    return;
  }
  const char16_t Wide[1] = {char16_t(Code)};
  // A character the page lacks comes back as "?".
  const AnsiString Bytes = WideToAnsi(CodePage, std::u16string_view(Wide, 1));
  Out += Bytes.empty() ? std::string("?") : std::string(Bytes);
}

std::string THtmlParser::DecodeAttributeValue(std::string_view Value) const {
  std::string Result;
  Result.reserve(Value.size());
  for (size_t I = 0; I < Value.size(); ++I) {
    if (Value[I] != '&') {
      Result += Value[I];
      continue;
    }
    // Names are at most six characters and numbers five digits after "#".
    const size_t Semicolon = Value.substr(I + 1, 7).find(';');
    if (Semicolon == std::string_view::npos) {
      Result += '&';
      continue;
    }
    const std::string_view Name = Value.substr(I + 1, Semicolon);
    uint32_t Code = FindEntity(Name);
    if (Code == 0 && !Name.empty() && Name[0] == '#')
      Code = NumericReference(Name.substr(1));
    if (Code == 0) {
      Result += '&';
      continue;
    }
    AppendCharacter(Result, Code);
    I += Semicolon + 1;
  }
  return Result;
}

// --- Value helpers ----------------------------------------------------------------------------

std::string GetHTMLAttr(const std::vector<std::string>& Attributes, std::string_view Name) {
  for (const std::string& Attribute : Attributes) {
    const size_t Equals = Attribute.find('=');
    if (Equals == std::string::npos)
      continue;  // a bare attribute has no value
    if (SameTextAscii(std::string_view(Attribute).substr(0, Equals), Name))
      return Attribute.substr(Equals + 1);
  }
  return {};
}

TColor HTMLColorToColor(std::string_view Text) {
  struct TNamedColor {
    const char* Name;
    uint32_t Rgb;  // as written in HTML: 0xRRGGBB
  };
  static constexpr TNamedColor Names[] = {
      {"white", 0xFFFFFF},  {"black", 0x000000},  {"red", 0xFF0000},     {"green", 0x008000},
      {"blue", 0x0000FF},   {"aqua", 0x00FFFF},   {"fuchsia", 0xFF00FF}, {"gray", 0x808080},
      {"lime", 0x00FF00},   {"maroon", 0x800000}, {"navy", 0x000080},    {"olive", 0x808000},
      {"purple", 0x800080}, {"silver", 0xC0C0C0}, {"teal", 0x008080},    {"yellow", 0xFFFF00},
  };
  while (!Text.empty() && IsSpace(Text.front()))
    Text.remove_prefix(1);
  while (!Text.empty() && IsSpace(Text.back()))
    Text.remove_suffix(1);
  uint32_t Rgb = 0;
  bool Named = false;
  for (const TNamedColor& Color : Names)
    if (SameTextAscii(Text, Color.Name)) {
      Rgb = Color.Rgb;
      Named = true;
      break;
    }
  if (!Named) {
    if (!Text.empty() && Text.front() == '#')
      Text.remove_prefix(1);
    uint32_t Value = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value, 16);
    // A number that does not read (or is longer than 32 bits) gives black.
    if (!Text.empty() && Text.size() <= 8 && Error == std::errc() &&
        End == Text.data() + Text.size())
      Rgb = Value;
  }
  return TColor(((Rgb & 0xFF) << 16) | (Rgb & 0xFF00) | ((Rgb >> 16) & 0xFF));
}

int32_t HTMLListTypeCode(std::string_view Text, int32_t Default) {
  if (SameTextAscii(Text, "disc"))
    return 1;
  if (SameTextAscii(Text, "circle"))
    return 2;
  if (SameTextAscii(Text, "square"))
    return 3;
  static constexpr std::array<std::string_view, 5> Exact{"1", "a", "A", "i", "I"};
  for (size_t I = 0; I < Exact.size(); ++I)
    if (Text == Exact[I])
      return int32_t(I) + 4;
  return Default;
}

TMVAlignment HTMLAlignToAlignment(const std::vector<std::string>& Attributes,
                                  TMVAlignment Default) {
  const std::string Align = GetHTMLAttr(Attributes, "align");
  if (SameTextAscii(Align, "left"))
    return mvaLeft;
  if (SameTextAscii(Align, "right"))
    return mvaRight;
  if (SameTextAscii(Align, "center"))
    return mvaCenter;
  if (SameTextAscii(Align, "justify"))
    return mvaJustify;
  return Default;
}

namespace htmlimport {

namespace {
constexpr std::array<int32_t, 7> LevelSizes{8, 10, 12, 14, 16, 18, 20};
}

int32_t HTMLSizeToFontSize(int32_t Level) {
  return LevelSizes[size_t(std::clamp(Level, 1, 7) - 1)];
}

int32_t FontSizeToHTMLSize(int32_t Size) {
  for (int32_t Level = 1; Level <= 6; ++Level)
    if (LevelSizes[size_t(Level - 1)] >= Size)
      return Level;
  return 7;
}

}  // namespace htmlimport

std::string GetCSSValue(std::string_view StyleText, std::string_view Name) {
  if (Name.empty())
    return {};
  const size_t At = StyleText.find(Name);
  if (At == std::string_view::npos)
    return {};
  std::string_view Rest = StyleText.substr(At + Name.size(), 100);
  while (!Rest.empty() && (Rest.front() == ' ' || Rest.front() == ':'))
    Rest.remove_prefix(1);
  if (Rest.empty())
    return {};
  if (Rest.front() == '"' || Rest.front() == '\'') {
    Rest.remove_prefix(1);
    return std::string(Rest.substr(0, Rest.find_first_of("\"'")));
  }
  return std::string(Rest.substr(0, Rest.find_first_of(");>]}")));
}

}  // namespace mvx
