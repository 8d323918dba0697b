/*
 * Holds the basic text operations of the engine. Item text is a byte string: single-byte
 * characters or, with mvioUnicode, UTF-16 units stored low byte first, addressed by 1-based
 * character positions that CharRange turns into byte ranges. On this rest HTML escaping, measuring
 * that discounts zero-width characters, caret placing and drawing of bidirectional text from one
 * shared placement, line breaking by a pair table, code page conversion and encoding detection.
 * Measuring uses the font that is on the canvas, so the caller sets it first. The two globals
 * below alter how text is measured and prepared for display.
 */
#include "engine/model/TextPrimitives.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstring>

#include "engine/model/FontInfo.h"
#include "engine/model/MarrowViewError.h"
#include "platform/CodePage.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "platform/graphics/Canvas.h"

// When false, GetTextExtentExCore measures Unicode text prefix by prefix instead of with one
// canvas call, and PrepareTextForDisplay leaves all-caps Unicode text in its original case.
bool WideApiAvailable = true;
// A bit mask. PrepareTextForDisplay tests bit 8: when it is clear, soft hyphens are not made
// visible even if the caller asks for special characters.
uint8_t ShownSpecialCharacters = 15;

namespace {

// The casts to uint8_t keep a byte of 0x80 or more from being sign-extended into the other half.
// Bytes 0x41 0x04 give 0x0441 whatever the byte order of the machine.
char16_t UnitAt(const std::string& Raw, size_t I) {
  return char16_t(uint8_t(Raw[2 * I]) | (uint8_t(Raw[2 * I + 1]) << 8));
}

// A last odd byte is dropped without notice. Callers that must not lose it call RaiseIfOdd first
// or put the byte back themselves, as PrepareTextForDisplay does.
WideString BytesToWide(const std::string& Raw) {
  WideString W(Raw.size() / 2, u'\0');
  for (size_t I = 0; I < W.size(); ++I)
    W[I] = UnitAt(Raw, I);
  return W;
}

std::string WideToBytes(std::u16string_view W) {
  std::string Raw(W.size() * 2, '\0');
  for (size_t I = 0; I < W.size(); ++I) {
    Raw[2 * I] = char(W[I] & 0xFF);
    Raw[2 * I + 1] = char(W[I] >> 8);
  }
  return Raw;
}

void RaiseIfOdd(const std::string& Raw) {
  if (Raw.size() % 2 != 0)
    throw EMarrowViewError(mvx::SMVUnicodeOperation);
}

bool IsUnicode(uint8_t Options) { return (Options & mvioUnicode) != 0; }

// The byte range of characters From..From+Count-1 (1-based), clipped to the text.
void CharRange(const std::string& Text, int64_t From, int64_t Count, uint8_t Options, size_t& Start, size_t& Length) {
  const int64_t Unit = IsUnicode(Options) ? 2 : 1;
  const int64_t Chars = int64_t(Text.size()) / Unit;
  // The part of the range before character 1 is cut off, not shifted: From -1 with Count 5 covers
  // -1 to 3, so Count becomes 3 and From 1. The arithmetic is 64-bit so that a very large Count,
  // meaning "to the end", cannot overflow.
  if (From < 1) {
    Count += From - 1;
    From = 1;
  }
  // A range that lies outside the text comes back as offset 0 and length 0, which is valid for
  // substr on any string, the empty one included.
  if (Count < 0 || From > Chars) {
    Start = 0;
    Length = 0;
    return;
  }
  Count = std::min(Count, Chars - From + 1);
  Start = size_t((From - 1) * Unit);
  Length = size_t(Count * Unit);
}

}  // namespace

uint32_t CharsetToCodePage(uint8_t Charset) {
  switch (Charset) {
    case 0: return 1252;
    case 77: return 2;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 1252;
    case 255: return 1;
    // Charsets without an entry, such as 1, give 0, the same page that the conversions below fall
    // back to when the requested one fails.
    default: return 0;
  }
}

int32_t CharsetToLanguageId(uint8_t Charset) {
  switch (Charset) {
    case 0:
    case 1:
    case 178:
    case 186:
    case 238: return 0;
    case 128: return 1041;
    case 129: return 1042;
    case 130: return 2066;
    case 134: return 2052;
    case 136: return 1028;
    case 161: return 1032;
    case 162: return 1055;
    case 163: return 1066;
    case 177: return 1037;
    case 204: return 1049;
    case 222: return 1054;
    default: return 1024;
  }
}

// The sublanguage goes into the bits from 10 up, and the high word of Id is kept. Id 9 with
// sublanguage 1 gives 9 + 1024 = 1033, or 0x0409. Bits are combined with OR, so a sublanguage
// already present in Id is not cleared.
int32_t LanguageIdOf(int32_t Id, int32_t SubLanguage) {
  const uint32_t Low = (uint32_t(Id) | (uint32_t(SubLanguage) << 10)) & 0xFFFF;
  return int32_t((uint32_t(Id) & 0xFFFF0000u) | Low);
}

// The sort order fills the high word and the language identifier the low one; anything above 16
// bits in LanguageId is cut off.
int32_t LocaleIdOf(int32_t LanguageId, int32_t SortId) {
  return int32_t((uint32_t(SortId) << 16) | (uint32_t(LanguageId) & 0xFFFF));
}

int32_t LanguageToLocaleId(int32_t LanguageId) { return LocaleIdOf(LanguageIdOf(LanguageId, 1), 0); }

// PreviousWasSpace carries the state from one character to the next, so one variable must be
// passed through the whole text in order. Starting it as true turns a leading space into a
// no-break space. IsLast does the same for a trailing one.
std::string EscapeHTMLChar(char Char, bool NoEscape, bool& PreviousWasSpace, bool IsLast) {
  std::string Result;
  if (NoEscape) {
    Result = Char;
  } else if (Char == '&') {
    Result = "&amp;";
  } else if (Char == '<') {
    Result = "&lt;";
  } else if (Char == '>') {
    Result = "&gt;";
  } else if (Char == ' ') {
    // Browsers fold runs of spaces: the first of a run stays a space, every other one and a
    // space at either end of the text becomes a no-break space so that it is kept.
    if (PreviousWasSpace || IsLast) {
      Result = "&nbsp;";
    } else {
      // The early return keeps the flag set; every other path clears it below. So three spaces
      // inside a text come out as plain, no-break, plain.
      PreviousWasSpace = true;
      return " ";
    }
  } else {
    Result = Char;
  }
  PreviousWasSpace = false;
  return Result;
}

// An empty result means that the character needs no entity; RawUnicodeToHTMLText tests for exactly
// that.
std::string HTMLEntityOf(char16_t Char) {
  switch (Char) {
    case u'&': return "&amp;";
    case u'<': return "&lt;";
    case u'>': return "&gt;";
    case 0x00A0: return "&nbsp;";
    default: return {};
  }
}

std::string RawUnicodeToHTMLEntities(const std::string& Raw, bool NoEscape) {
  std::string Result;
  const size_t Units = Raw.size() / 2;
  bool PreviousWasSpace = true;
  for (size_t I = 0; I < Units; ++I) {
    const char16_t U = UnitAt(Raw, I);
    // Units below 128 go through the ordinary escaping, so markup characters are replaced only
    // when NoEscape is false. Everything above becomes a reference in either case, which leaves
    // the output pure ASCII.
    if (U < 128) {
      Result += EscapeHTMLChar(char(U), NoEscape, PreviousWasSpace, I + 1 == Units);
      continue;
    }
    if (U == 0x00A0) {
      Result += "&nbsp;";
      continue;
    }
    // A surrogate pair stands for one character and gets one reference.
    uint32_t CodePoint = U;
    if (U >= 0xD800 && U <= 0xDBFF && I + 1 < Units) {
      const char16_t Low = UnitAt(Raw, I + 1);
      if (Low >= 0xDC00 && Low <= 0xDFFF) {
        // Each half supplies 10 bits above 0x10000. The pair D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600, written as the decimal number 128512. The index then steps over
        // the low half.
        CodePoint = 0x10000 + ((uint32_t(U) - 0xD800) << 10) + (uint32_t(Low) - 0xDC00);
        ++I;
      }
    }
    Result += "&#" + std::to_string(CodePoint) + ";";
    PreviousWasSpace = false;
  }
  return Result;
}

// Unlike RawUnicodeToHTMLEntities, this writes characters outside ASCII as UTF-8. Plain characters
// collect in Run, and each entity flushes Run first so that the output keeps its order. Spaces
// follow the same rule as in EscapeHTMLChar.
std::string RawUnicodeToHTMLText(const std::string& Raw, bool NoEscape) {
  const WideString W = BytesToWide(Raw);
  if (NoEscape)
    return mvx::WideToUtf8(W);
  std::string Result;
  WideString Run;  // kept together so that surrogate pairs convert as one character
  auto Flush = [&] {
    Result += mvx::WideToUtf8(Run);
    Run.clear();
  };
  bool PreviousWasSpace = true;
  for (size_t I = 0; I < W.size(); ++I) {
    const char16_t U = W[I];
    if (U == u' ') {
      if (PreviousWasSpace || I + 1 == W.size()) {
        Flush();
        Result += "&nbsp;";
        PreviousWasSpace = false;
      } else {
        Run += U;
        PreviousWasSpace = true;
      }
      continue;
    }
    const std::string Entity = HTMLEntityOf(U);
    if (!Entity.empty()) {
      Flush();
      Result += Entity;
      // A no-break space leaves the flag alone, so a plain space after it is still judged by what
      // came before it.
      if (U != 0x00A0)
        PreviousWasSpace = false;
      continue;
    }
    Run += U;
    PreviousWasSpace = false;
  }
  Flush();
  return Result;
}

// --- Item text -------------------------------------------------------------------------------
int32_t ItemTextLength(const std::string& Text, uint8_t Options) {
  return int32_t(IsUnicode(Options) ? Text.size() / 2 : Text.size());
}

void ItemTextCopy(const std::string& Text, int32_t From, int32_t Count, uint8_t Options, std::string& Result) {
  size_t Start, Length;
  CharRange(Text, From, Count, Options, Start, Length);
  // substr builds a separate string before the assignment, so Result may be the same object as
  // Text.
  Result = Text.substr(Start, Length);
}

void ItemTextDelete(std::string& Text, int32_t Pos, int32_t Count, uint8_t Options) {
  size_t Start, Length;
  CharRange(Text, Pos, Count, Options, Start, Length);
  if (Length > 0)
    Text.erase(Start, Length);
}

// SubText must already be in the encoding that Options describes, as its bytes go in unchanged. A
// position below 1 inserts at the start and one past the end appends. The clamp counts whole
// characters, so a Unicode unit is not split.
void ItemTextInsert(const std::string& SubText, std::string& Text, int32_t Pos, uint8_t Options) {
  const int64_t Unit = IsUnicode(Options) ? 2 : 1;
  const int64_t Chars = int64_t(Text.size()) / Unit;
  const int64_t At = std::clamp<int64_t>(Pos, 1, Chars + 1);
  Text.insert(size_t((At - 1) * Unit), SubText);
}

// Only the ordinary space counts: in Unicode text the low byte must be the space and the high byte
// 0, so a no-break space answers false. A position outside the text also answers false.
bool ItemTextIsSpaceAt(const std::string& Text, int32_t Pos, uint8_t Options) {
  if (Pos < 1 || Pos > ItemTextLength(Text, Options))
    return false;
  if (IsUnicode(Options))
    return Text[2 * size_t(Pos - 1)] == ' ' && Text[2 * size_t(Pos - 1) + 1] == 0;
  return Text[size_t(Pos - 1)] == ' ';
}

// Zero-width characters are taken out of the result for Unicode text only; single-byte text is
// measured as the canvas reports it.
int32_t ItemTextWidth(const std::string& Text, const TCanvas& Canvas, uint8_t Options) {
  if (IsUnicode(Options)) {
    const WideString W = BytesToWide(Text);
    TSize Size;
    GetWideTextExtent(Canvas, W.data(), int32_t(W.size()), Size);
    return Size.cx;
  }
  return Canvas.TextWidth(std::string_view(Text));
}

// Fit and Extents count characters, not bytes. For an empty text Fit becomes 0 and Extents is left
// as the caller passed it.
void ItemTextExtentEx(const TCanvas& Canvas, const std::string& Text, int32_t MaxWidth, int32_t& Fit,
                      std::vector<int32_t>* Extents, uint8_t Options) {
  TSize Size;
  if (IsUnicode(Options)) {
    const WideString W = BytesToWide(Text);
    GetTextExtentExCore(Canvas, W.data(), int32_t(W.size()), MaxWidth, Fit, Extents, Options, Size);
  } else {
    GetTextExtentExCore(Canvas, Text.data(), int32_t(Text.size()), MaxWidth, Fit, Extents, Options, Size);
  }
}

// --- Measuring -------------------------------------------------------------------------------
bool IsZeroWidthChar(char16_t Char) { return Char == 0x200B || Char == 0x200D || Char == 0x2060; }

// These three measure what the current font really gives the characters, since a font may draw a
// supposedly zero-width character with an advance. The callers subtract that amount.
int32_t ZeroWidthSpaceWidth(const TCanvas& Canvas) { return Canvas.TextWidth(std::u16string_view(u"\u200B")); }
int32_t ZeroWidthJoinerWidth(const TCanvas& Canvas) { return Canvas.TextWidth(std::u16string_view(u"\u200D")); }
int32_t WordJoinerWidth(const TCanvas& Canvas) { return Canvas.TextWidth(std::u16string_view(u"\u2060")); }

namespace {

// The widths of the three zero-width characters, each measured on first need only.
class TZeroWidths {
public:
  explicit TZeroWidths(const TCanvas& Canvas) : FCanvas(Canvas) {}
  int32_t Of(char16_t Char) {
    // Any character other than the first two falls into slot 2, so Of may be called only with one
    // that passed IsZeroWidthChar.
    const int Index = Char == 0x200B ? 0 : Char == 0x200D ? 1 : 2;
    if (FWidth[Index] < 0)
      FWidth[Index] = Index == 0 ? ZeroWidthSpaceWidth(FCanvas)
                      : Index == 1 ? ZeroWidthJoinerWidth(FCanvas)
                                   : WordJoinerWidth(FCanvas);
    return FWidth[Index];
  }

private:
  const TCanvas& FCanvas;
  // -1 means not measured yet; 0 is a valid measured width and is not measured again. The values
  // belong to the font on the canvas, so an object must not outlive a font change.
  int32_t FWidth[3] = {-1, -1, -1};
};

}  // namespace

void GetWideTextExtent(const TCanvas& Canvas, const char16_t* Chars, int32_t Count, TSize& Size) {
  // A negative Count is treated as an empty text. Without this the conversion to size_t would make
  // a huge length.
  const std::u16string_view Text(Chars, size_t(std::max(Count, 0)));
  Size = Canvas.TextExtent(Text);
  TZeroWidths Widths(Canvas);
  for (char16_t C : Text)
    if (IsZeroWidthChar(C))
      Size.cx -= Widths.Of(C);
}

void GetTextExtentExCore(const TCanvas& Canvas, const void* Chars, int32_t Count, int32_t MaxExtent, int32_t& Fit,
                         std::vector<int32_t>* Extents, uint8_t Options, TSize& Size) {
  // Only Fit is set here; Size and Extents keep what the caller had in them.
  if (Count <= 0) {
    Fit = 0;
    return;
  }
  if (!IsUnicode(Options)) {
    Canvas.GetTextExtentExPoint(std::string_view(static_cast<const char*>(Chars), size_t(Count)), MaxExtent, &Fit,
                                Extents, Size);
    return;
  }
  const std::u16string_view Text(static_cast<const char16_t*>(Chars), size_t(Count));
  const bool HasZeroWidth = std::any_of(Text.begin(), Text.end(), IsZeroWidthChar);
  if (WideApiAvailable) {
    std::vector<int32_t> Local;
    // Taking out zero-width characters needs the extents even when the caller did not ask for
    // them, so a local vector stands in. Without such characters no extents are requested on the
    // caller's behalf.
    std::vector<int32_t>* Used = Extents ? Extents : HasZeroWidth ? &Local : nullptr;
    Canvas.GetTextExtentExPoint(Text, MaxExtent, &Fit, Used, Size);
    if (!HasZeroWidth || !Used)
      return;
    std::vector<int32_t>& E = *Used;
    E.resize(size_t(Count), 0);
    bool Subtracted = false;
    for (size_t J = 0; J < Text.size(); ++J) {
      if (!IsZeroWidthChar(Text[J]))
        continue;
      // Extents are cumulative, so a character's own width is the difference to the one before.
      // Earlier subtractions changed both values equally and do not disturb it. Extents 10, 14, 24
      // with a zero-width character in the middle become 10, 10, 20.
      const int32_t Width = J == 0 ? E[0] : E[J] - E[J - 1];
      if (Width == 0)
        continue;
      for (size_t K = J; K < E.size(); ++K)
        E[K] -= Width;
      Subtracted = true;
    }
    // Removing widths pulls later characters to the left, so some that were beyond the limit may
    // now fit and Fit moves on. A negative MaxExtent means no limit.
    if (Subtracted && MaxExtent >= 0)
      while (Fit < Count && E[size_t(Fit)] < MaxExtent)
        ++Fit;
    return;
  }
  // Without the wide extent call: measure every prefix and take the zero-width characters out.
  if (Extents)
    Extents->assign(size_t(Count), 0);
  TZeroWidths Widths(Canvas);
  int32_t ZeroWidthSoFar = 0;
  Fit = Count;
  for (int32_t I = 1; I <= Count; ++I) {
    if (IsZeroWidthChar(Text[size_t(I - 1)]))
      ZeroWidthSoFar += Widths.Of(Text[size_t(I - 1)]);
    // The whole prefix is measured each time, not the single character, so that kerning and
    // shaping between neighbours count. The cost grows with the square of the length.
    const int32_t Width = Canvas.TextWidth(Text.substr(0, size_t(I))) - ZeroWidthSoFar;
    if (MaxExtent >= 0 && Width > MaxExtent) {
      Fit = I - 1;
      break;
    }
    if (Extents)
      (*Extents)[size_t(I - 1)] = Width;
  }
  Size = Canvas.TextExtent(Text);
}

// --- Bidirectional text ----------------------------------------------------------------------
namespace {

// The canvas's visual placement of Text: Order (logical to visual), the advances in visual
// order, the right-to-left class (2) of each logical character, and the reverse map. False when
// the placement disagrees with Width (by more than a pixel) or has no height.
struct TBiDiPlacement {
  WideString Wide;
  std::vector<uint32_t> Order;
  std::vector<int32_t> Advance;
  // 2 for strong right-to-left characters, 1 for all others; indexed by logical position.
  std::vector<uint8_t> Class;
  // Visual slot to logical character, with -1 for a slot that no character claims.
  std::vector<int32_t> Reverse;
};

bool PlaceBiDiText(const TCanvas& Canvas, const std::string& Text, uint8_t Options, int32_t Width,
                   TBiDiPlacement& P) {
  const bool Unicode = IsUnicode(Options);
  const size_t N = size_t(ItemTextLength(Text, Options));
  P.Wide = Unicode ? BytesToWide(Text) : WideString();
  // For single-byte text the font decides whether ligatures are tried; for Unicode text they
  // always are.
  const bool TryLigatures = Unicode || (Canvas.GetFontLanguageInfo() & GCP_LIGATE) != 0;
  auto Place = [&](uint32_t Flags, TGCPResults& R) {
    return Unicode ? Canvas.GetCharacterPlacement(std::u16string_view(P.Wide), 0, Flags, R)
                   : Canvas.GetCharacterPlacement(std::string_view(Text), 0, Flags, R);
  };
  TGCPResults Results;
  uint32_t LigatedSize = 0;
  if (TryLigatures)
    LigatedSize = Place(GCP_DIACRITIC | GCP_LIGATE | GCP_GLYPHSHAPE | GCP_REORDER, Results);
  Results = TGCPResults();
  // Placed a second time without ligatures, because a ligature merges characters and the order and
  // advances are needed for each one. The ligated size, when there is one, still serves for the
  // comparison with Width, as that is how the text appears.
  uint32_t Size = Place(GCP_DIACRITIC | GCP_GLYPHSHAPE | GCP_REORDER, Results);
  if (TryLigatures)
    Size = LigatedSize;
  // The low word of the size is the width and the high word the height. 0x00100078 means 120 wide
  // and 16 high, which agrees with a Width of 119 to 121 and is refused for 122.
  if (std::abs(int32_t(Size & 0xFFFF) - Width) > 1 || (Size >> 16) == 0)
    return false;
  // A single-byte text whose characters are not one byte each (a double-byte code page) has no
  // placement per byte to go by.
  if (Results.Order.size() != N || Results.Dx.size() != N)
    return false;
  // Single-byte text is widened only to look up the direction of each character, and the length is
  // checked because the classes are matched by index.
  if (!Unicode)
    P.Wide = mvx::AnsiToWide(mvx::CodePageOfCharset(Canvas.Font().Charset()), Text);
  if (P.Wide.size() != N)
    return false;
  P.Order = Results.Order;
  P.Advance = Results.Dx;
  P.Class.assign(N, 0);
  P.Reverse.assign(N, -1);
  for (size_t K = 0; K < N; ++K) {
    // The platform classes every strong right-to-left character 2; neutrals, digits and
    // left-to-right characters are not.
    P.Class[K] = mvx::IsRightToLeftClass(mvx::BidiClassOf(P.Wide[K])) ? 2 : 1;
    // An order outside the text is ignored, which leaves a slot unclaimed; if two characters name
    // the same slot, the later one keeps it.
    if (P.Order[K] < N)
      P.Reverse[P.Order[K]] = int32_t(K);
  }
  return true;
}

}  // namespace

// Positions receives one entry more than there are characters: entry 0 is the caret before the
// first character, entry K the caret after character K. When the answer is false every entry is
// -1, and the caller has to place the caret in another way.
bool GetBiDiCaretPositions(const TCanvas& Canvas, const std::string& Text, std::vector<int32_t>& Positions,
                           uint8_t Options, int32_t Width) {
  const size_t N = size_t(ItemTextLength(Text, Options));
  Positions.assign(N + 1, -1);
  if (N == 0)
    return false;
  TBiDiPlacement P;
  if (!PlaceBiDiText(Canvas, Text, Options, Width, P))
    return false;
  bool Gap = false;
  int32_t X = 0;
  for (size_t J = 0; J < N; ++J) {
    const int32_t Logical = P.Reverse[J];
    if (Logical < 0) {
      Gap = true;
      continue;
    }
    const size_t K = size_t(Logical);
    // The advance belongs to the character shown at this slot, so the zero-width test looks at
    // that character, not at the one stored at the same logical index.
    if (IsUnicode(Options) && IsZeroWidthChar(P.Wide[K]))
      P.Advance[J] = 0;
    // The caret after a right-to-left character stands at its left edge, after a left-to-right one
    // at its right edge plus one pixel. Two right-to-left characters 10 and 12 wide give 22, 12,
    // 0; left-to-right they give 0, 11, 23.
    if (P.Class[K] == 2) {
      Positions[K + 1] = X;
      if (K == 0)
        Positions[0] = X + P.Advance[J];
    } else {
      Positions[K + 1] = X + P.Advance[J] + 1;
      if (K == 0)
        Positions[0] = X;
    }
    X += P.Advance[J];
  }
  // Slots and characters are equal in number, so an empty slot means that some character has none
  // of its own. Such a character takes the caret position of the one before it. Filling upwards
  // ensures that this neighbour is already settled.
  if (Gap)
    for (size_t K = 0; K <= N; ++K)
      if (Positions[K] < 0)
        Positions[K] = K == 0 ? 0 : Positions[K - 1];
  return true;
}

bool GetBiDiTextRangeX(const TCanvas& Canvas, const std::string& Text, int32_t From, int32_t Count, uint8_t Options,
                       int32_t Width, int32_t& Left, int32_t& Right) {
  std::vector<int32_t> Positions;
  if (!GetBiDiCaretPositions(Canvas, Text, Positions, Options, Width))
    return false;
  // The range lies between the caret before character From and the caret after its last character:
  // From 2 with Count 3 reads entries 1 and 4. The sums are 64-bit so that large arguments fail
  // the check below and do not wrap round.
  const int64_t First = int64_t(From) - 1, Last = int64_t(From) + Count - 1;
  if (First < 0 || Count < 0 || Last >= int64_t(Positions.size()))
    return false;
  Left = Positions[size_t(First)];
  Right = Positions[size_t(Last)];
  // In right-to-left text the later caret lies further left.
  if (Right < Left)
    std::swap(Left, Right);
  return true;
}

// Paints characters From..To (1-based, inclusive) by drawing the complete text at the same origin
// each time and clipping it to the wanted slots. Letters thus keep the joined shapes they have in
// context. False means that nothing was drawn.
bool DrawBiDiTextRange(int32_t X, int32_t Y, int32_t Width, int32_t Height, const std::string& Text,
                       TCanvas& Canvas, int32_t From, int32_t To, uint8_t Options) {
  const int32_t N = ItemTextLength(Text, Options);
  if (N == 0)
    return false;
  TBiDiPlacement P;
  if (!PlaceBiDiText(Canvas, Text, Options, Width, P))
    return false;
  From = std::max(From, 1);
  To = std::min(To, N);
  // Left edge of every visual slot.
  std::vector<int32_t> SlotLeft(size_t(N) + 1, 0);
  // The extra entry at the end holds the right edge of the last slot, which the clip rectangle
  // below reads as MaxSlot + 1.
  for (int32_t J = 0; J < N; ++J)
    SlotLeft[size_t(J) + 1] = SlotLeft[size_t(J)] + P.Advance[size_t(J)];
  std::vector<bool> Drawn(size_t(N), false);
  auto InRange = [&](int32_t K) { return K + 1 >= From && K + 1 <= To && !Drawn[size_t(K)]; };
  for (;;) {
    int32_t Start = -1;
    // Takes the leftmost slot that still has an undrawn character of the range. Each pass marks at
    // least that character as drawn, so the loop ends.
    for (int32_t J = 0; J < N && Start < 0; ++J)
      if (P.Reverse[size_t(J)] >= 0 && InRange(P.Reverse[size_t(J)]))
        Start = P.Reverse[size_t(J)];
    if (Start < 0)
      break;
    int32_t First = Start, Last = Start;
    // A run grows only while logical neighbours also stand in ascending neighbouring slots. With
    // the order 0, 1, 4, 3, 2 the first pass covers slots 0 and 1 together, and slots 2, 3 and 4
    // take one pass each.
    while (Last + 1 < N && InRange(Last + 1) && P.Order[size_t(Last) + 1] == P.Order[size_t(Last)] + 1)
      ++Last;
    while (First > 0 && InRange(First - 1) && P.Order[size_t(First) - 1] + 1 == P.Order[size_t(First)])
      --First;
    uint32_t MinSlot = P.Order[size_t(First)], MaxSlot = P.Order[size_t(First)];
    for (int32_t K = First; K <= Last; ++K) {
      Drawn[size_t(K)] = true;
      MinSlot = std::min(MinSlot, P.Order[size_t(K)]);
      MaxSlot = std::max(MaxSlot, P.Order[size_t(K)]);
    }
    const TRect Clip{X + SlotLeft[MinSlot], Y, X + SlotLeft[MaxSlot + 1], Y + Height};
    if (IsUnicode(Options))
      Canvas.ExtTextOut(X, Y, ETO_CLIPPED | ETO_OPAQUE, &Clip, std::u16string_view(P.Wide), {});
    else
      Canvas.ExtTextOut(X, Y, ETO_CLIPPED | ETO_OPAQUE, &Clip, std::string_view(Text), {});
  }
  return true;
}

bool TryDrawBiDiTextRange(int32_t X, int32_t Y, int32_t Width, int32_t Height, const std::string& Text,
                          TCanvas& Canvas, int32_t From, int32_t To, uint8_t Options, bool BiDi) {
  // False covers both text that is not bidirectional and a placement that failed; in either case
  // nothing was painted and the caller has to draw the range itself.
  return BiDi && DrawBiDiTextRange(X, Y, Width, Height, Text, Canvas, From, To, Options);
}

// --- Line breaking ---------------------------------------------------------------------------
// The engine's own pair table (an older form of the Unicode line-breaking annex); rows are the
// class before the candidate break, columns the class after it.
const uint8_t LineBreakPairTable[20][20] = {
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1},  // OP
    {0, 2, 1, 1, 2, 2, 2, 2, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 2, 1},  // CL
    {2, 2, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1},  // QU
    {1, 2, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1},  // GL
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 2, 1},  // NS
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 2, 1},  // EX
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 2, 1},  // SY
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 2, 1},  // IS
    {1, 2, 1, 1, 1, 2, 2, 2, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 2, 1},  // PR
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 2, 1},  // PO
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0, 2, 1},  // NU
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 2, 1},  // AL
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 2, 1},  // ID
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 2, 1},  // IN
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 2, 1},  // HY
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 2, 1},  // BA
    {1, 2, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1},  // BB
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 0, 1, 1, 0, 2, 2, 1},  // B2
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1},  // ZW
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 2, 1},  // CM
};

namespace {

// Covers the characters below 0x100 without asking the Unicode library. Whatever no case names,
// letters and the space among them, becomes lbAL; FindLineBreakBefore steps over spaces in its
// scan and does not look up their class there.
TMVLineBreakClass LatinLineBreakClass(char16_t C) {
  if (C <= 0x08 || C == 0x0B || (C >= 0x0E && C <= 0x1F) || (C >= 0x7F && C <= 0x9F))
    return lbCM;
  switch (C) {
    case 0x09: case 0x7C: case 0xAD: return lbBA;
    case 0x21: case 0x3F: return lbEX;
    case 0x22: case 0x27: case 0xAB: case 0xBB: return lbQU;
    case 0x24: case 0x2B: case 0x5C: case 0xA3: case 0xA4: case 0xA5: case 0xB1: return lbPR;
    case 0x25: case 0xA2: case 0xB0: return lbPO;
    case 0x28: case 0x5B: case 0x7B: return lbOP;
    case 0x29: case 0x5D: case 0x7D: return lbCL;
    case 0x2C: case 0x2E: case 0x3A: case 0x3B: return lbIS;
    case 0x2D: return lbHY;
    case 0x2F: return lbSY;
    case 0xA0: return lbGL;
    case 0xB4: return lbBB;
    default: break;
  }
  if (C >= 0x30 && C <= 0x39)
    return lbNU;
  return lbAL;
}

}  // namespace

TMVLineBreakClass GetLineBreakClass(char16_t Char) {
  if (Char < 0x100)
    return LatinLineBreakClass(Char);
  // The lookup sees a single UTF-16 unit, so half of a surrogate pair falls to the default, lbAL.
  // The table gives lbAL next to lbAL a 1, which forbids a break without a space, so a pair is not
  // torn apart.
  switch (u_getIntPropertyValue(UChar32(Char), UCHAR_LINE_BREAK)) {
    case U_LB_OPEN_PUNCTUATION: return lbOP;
    // Closing parentheses were split from CL after the table was made.
    case U_LB_CLOSE_PUNCTUATION: case U_LB_CLOSE_PARENTHESIS: return lbCL;
    case U_LB_QUOTATION: return lbQU;
    case U_LB_GLUE: case U_LB_WORD_JOINER: return lbGL;
    // Small kana were split from NS after the table was made.
    case U_LB_NONSTARTER: case U_LB_CONDITIONAL_JAPANESE_STARTER: return lbNS;
    case U_LB_EXCLAMATION: return lbEX;
    case U_LB_BREAK_SYMBOLS: return lbSY;
    case U_LB_INFIX_NUMERIC: return lbIS;
    case U_LB_PREFIX_NUMERIC: return lbPR;
    case U_LB_POSTFIX_NUMERIC: return lbPO;
    case U_LB_NUMERIC: return lbNU;
    case U_LB_ALPHABETIC: case U_LB_HEBREW_LETTER: return lbAL;
    // Hangul syllables and leading jamo break like ideographs; vowel and trailing jamo stay with
    // what precedes them. Emoji bases were ideographs before they got classes of their own.
    case U_LB_IDEOGRAPHIC: case U_LB_H2: case U_LB_H3: case U_LB_JL:
    case U_LB_E_BASE: case U_LB_E_MODIFIER: return lbID;
    case U_LB_JV: case U_LB_JT: return lbCM;
    case U_LB_INSEPARABLE: return lbIN;
    case U_LB_HYPHEN: return lbHY;
    case U_LB_BREAK_AFTER: return lbBA;
    case U_LB_BREAK_BEFORE: return lbBB;
    case U_LB_BREAK_BOTH: return lbB2;
    case U_LB_ZWSPACE: return lbZW;
    case U_LB_COMBINING_MARK: case U_LB_ZWJ: return lbCM;
    default: return lbAL;  // AI, SA, XX, SG, CB, BK, CR, LF, SP, NL, RI and newer classes
  }
}

// Answers the index of the last character that stays on the line, or -1 when there is no place to
// break. In "ab cd" with Index 4 the scan finds no break between c and d, then one after b, and
// answers 2, so the next line starts with c.
int32_t FindLineBreakBefore(const char16_t* Chars, int32_t Index, bool SkipSpaceAtIndex) {
  if (Index < 0)
    return -1;
  // Only one space is stepped over, and the search then starts from the character before it. If
  // that is the first character or none, there is nothing to break before.
  if (SkipSpaceAtIndex && Chars[Index] == u' ') {
    --Index;
    if (Index <= 0)
      return -1;
  }
  uint8_t After = GetLineBreakClass(Chars[Index]);
  for (int32_t I = Index - 1; I >= 0; --I) {
    if (Chars[I] == u' ')
      continue;
    const uint8_t Before = GetLineBreakClass(Chars[I]);
    // 0 allows a break directly between the two classes, 1 only when spaces stand between them, 2
    // forbids it even across spaces. The classes serve as indexes, so their enumeration must keep
    // the order of the table's rows and columns.
    uint8_t V = LineBreakPairTable[Before][After];
    if (V == 1 && Chars[I + 1] != u' ')
      V = 2;
    if (V < 2) {
      // Spaces after the break stay at the end of the upper line, so that the next line does not
      // begin with one. The limit of Index - 1 keeps the answer before Index.
      while (I + 1 <= Index - 1 && Chars[I + 1] == u' ')
        ++I;
      return I;
    }
    // Spaces are skipped without changing After, so the characters on both sides of them are
    // compared as a pair.
    After = Before;
  }
  return -1;
}

// --- Code pages and locales ------------------------------------------------------------------
uint32_t GetKeyboardCodePage() { return mvx::SystemCodePage(); }

int32_t GetKeyboardLanguageId() {
  // Language identifiers of the locales the user's setting names.
  static const struct {
    const char* Locale;
    int32_t Id;
  } Table[] = {
      {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh", 0x0804}, {"en_GB", 0x0809}, {"pt_BR", 0x0416},
      {"ar", 0x0401}, {"bg", 0x0402}, {"cs", 0x0405}, {"da", 0x0406}, {"de", 0x0407}, {"el", 0x0408},
      {"en", 0x0409}, {"es", 0x0C0A}, {"fi", 0x040B}, {"fr", 0x040C}, {"he", 0x040D}, {"hu", 0x040E},
      {"it", 0x0410}, {"ja", 0x0411}, {"ko", 0x0412}, {"nl", 0x0413}, {"nb", 0x0414}, {"pl", 0x0415},
      {"pt", 0x0816}, {"ro", 0x0418}, {"ru", 0x0419}, {"hr", 0x041A}, {"sk", 0x041B}, {"sv", 0x041D},
      {"th", 0x041E}, {"tr", 0x041F}, {"uk", 0x0422}, {"sl", 0x0424}, {"et", 0x0425}, {"lv", 0x0426},
      {"lt", 0x0427}, {"vi", 0x042A},
  };
  const std::string Locale = mvx::SystemLocale();
  // The first match wins, so a locale with a region has to stand before its bare language: with
  // "zh" first, "zh_TW" would give 0x0804. A region without an entry falls to its language, as
  // "de_AT" does to "de".
  for (const auto& E : Table) {
    const size_t L = std::strlen(E.Locale);
    // The character after the match must be a separator, so that a short code does not match the
    // start of a longer one. It is read only when the locale is longer than the entry.
    if (Locale.compare(0, L, E.Locale) == 0 && (Locale.size() == L || Locale[L] == '_' || Locale[L] == '-'))
      return E.Id;
  }
  return 0x0409;
}

// A character that is not a hexadecimal digit gives 0, just as '0' does, so the result cannot be
// used to detect bad input.
int32_t HexDigitValue(char Char) {
  if (Char >= '0' && Char <= '9')
    return Char - '0';
  if (Char >= 'a' && Char <= 'f')
    return Char - 'a' + 10;
  if (Char >= 'A' && Char <= 'F')
    return Char - 'A' + 10;
  return 0;
}

// --- Conversions -----------------------------------------------------------------------------
WideString RawUnicodeToWideString(const std::string& Raw) {
  RaiseIfOdd(Raw);
  return BytesToWide(Raw);
}

std::string WideStringToRawUnicode(std::u16string_view Wide) { return WideToBytes(Wide); }

std::string AnsiToRawUnicode(uint32_t CodePage, const std::string& Text) {
  if (Text.empty())
    return {};
  WideString W;
  // Tries the requested page, then page 0 unless that was the one requested. If both fail, every
  // byte becomes a question mark, so 3 bytes give 6 bytes of raw Unicode and the caller still gets
  // text of a matching length.
  if (mvx::TryAnsiToWide(CodePage, Text, W, mvx::atwUseGlyphChars) ||
      (CodePage != 0 && mvx::TryAnsiToWide(0, Text, W, mvx::atwUseGlyphChars)))
    return WideToBytes(W);
  return WideToBytes(WideString(Text.size(), u'?'));
}

std::string AnsiToUTF8ByCodePage(uint32_t CodePage, const std::string& Text) {
  if (Text.empty())
    return {};
  return mvx::WideToUtf8(BytesToWide(AnsiToRawUnicode(CodePage, Text)));
}

AnsiString RawUnicodeToAnsi(uint32_t CodePage, const std::string& Raw) {
  // The odd-length check raises before anything is converted. The fallbacks mirror
  // AnsiToRawUnicode, with one question mark for each UTF-16 unit, so a surrogate pair gives two.
  RaiseIfOdd(Raw);
  if (Raw.empty())
    return {};
  const WideString W = BytesToWide(Raw);
  AnsiString Result;
  if (mvx::TryWideToAnsi(CodePage, W, Result) || (CodePage != 0 && mvx::TryWideToAnsi(0, W, Result)))
    return Result;
  return AnsiString(W.size(), '?');
}

std::string KeyboardAnsiToRawUnicode(const std::string& Text) { return AnsiToRawUnicode(GetKeyboardCodePage(), Text); }

bool CanConvertToCodePage(uint32_t CodePage, const std::string& Raw) {
  RaiseIfOdd(Raw);
  // Only a page that converts both ways, and text that comes back unchanged from it: a
  // character the page lacks turns into "?" or loses a mark on the way.
  const WideString W = BytesToWide(Raw);
  AnsiString Bytes;
  WideString Back;
  // Page 0 is not tried as a substitute here, unlike in the conversions above, because the
  // question is about this page alone.
  return mvx::TryWideToAnsi(CodePage, W, Bytes) && mvx::TryAnsiToWide(CodePage, Bytes, Back) &&
         Back == W;
}

// Swaps in place, so 0x4100 becomes 0x0041, and a second call restores the buffer.
void SwapUTF16ByteOrder(char16_t* Units, int32_t Count) {
  for (int32_t I = 0; I < Count; ++I)
    Units[I] = char16_t((Units[I] >> 8) | (Units[I] << 8));
}

// Moves the caller's pointer past the mark and lowers the count, so whoever owns the buffer must
// keep the original pointer to free it. A swapped mark means the other byte order, and the units
// after it are then swapped in place.
void HandleUnicodeBOM(char16_t*& Units, int32_t& Count) {
  if (Count <= 0)
    return;
  if (Units[0] == 0xFEFF) {
    ++Units;
    --Count;
  } else if (Units[0] == 0xFFFE) {
    ++Units;
    --Count;
    SwapUTF16ByteOrder(Units, Count);
  }
}

// --- Files -----------------------------------------------------------------------------------
int32_t DetectTextFileEncoding(TStream& Stream) {
  try {
    const int64_t Size = Stream.Size() - Stream.Position();
    if (Size <= 0)
      return mvteEmpty;
    if (Size % 2 != 0)
      return mvteOddSize;
    uint8_t Mark[2];
    Stream.ReadBuffer(Mark, 2);
    // Both byte orders give the same answer; HandleUnicodeBOM later tells them apart.
    if ((Mark[0] == 0xFF && Mark[1] == 0xFE) || (Mark[0] == 0xFE && Mark[1] == 0xFF))
      return mvteUnicode;
    // Only the bytes after the first two are searched: they decided nothing but the mark.
    std::string Sample(size_t(std::min<int64_t>(Size - 2, 500)), '\0');
    if (!Sample.empty())
      Stream.ReadBuffer(Sample.data(), int64_t(Sample.size()));
    // A zero byte is taken as the sign of UTF-16, where ASCII characters have a zero high byte. A
    // file of just two bytes without a mark leaves an empty sample and counts as mvteAnsi.
    return Sample.find('\0') != std::string::npos ? mvteUnicode : mvteAnsi;
  } catch (...) {
    return mvteError;
  }
}

// A file that cannot be opened raises in the constructor and also ends as mvteError.
int32_t DetectTextFileEncoding(const std::string& FileName) {
  try {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    return DetectTextFileEncoding(Stream);
  } catch (...) {
    return mvteError;
  }
}

// --- Display ---------------------------------------------------------------------------------
void PrepareTextForDisplay(const std::string& Text, const TFontInfo& TextStyle, bool KeepLastChar,
                           bool SpecialCharactersShown, bool RemoveZeroWidth, std::string& Result) {
  if (!(ShownSpecialCharacters & 8))
    SpecialCharactersShown = false;
  const bool Unicode = TextStyle.Unicode();
  if (TextStyle.StyleEx().Contains(mvfsAllCaps)) {
    if (!Unicode) {
      Result = mvx::AnsiUpperCase(Text);
    } else if (WideApiAvailable) {
      Result = WideToBytes(mvx::WideUpperCase(BytesToWide(Text)));
      // BytesToWide dropped the odd last byte, so it is added again to keep the length.
      if (Text.size() % 2 != 0)
        Result += Text.back();
    } else {
      Result = Text;
    }
  } else {
    Result = Text;
  }
  // Everything below works on UTF-16 units, so single-byte text is finished here.
  if (!Unicode)
    return;
  size_t N = Result.size() / 2;
  // Leaves the last unit out of the replacement, so a soft hyphen at the end of the text stays a
  // real one. When special characters are shown it is replaced like the others.
  if (KeepLastChar && !SpecialCharactersShown && N > 0)
    --N;
  const char16_t SoftHyphenShownAs = SpecialCharactersShown ? 0x00AC : 0x200B;
  for (size_t I = 0; I < N; ++I)
    if (UnitAt(Result, I) == 0x00AD) {
      Result[2 * I] = char(SoftHyphenShownAs & 0xFF);
      Result[2 * I + 1] = char(SoftHyphenShownAs >> 8);
    }
  // Runs after the replacement on purpose: soft hyphens that became 0x200B above are removed here
  // too, while those shown as 0x00AC stay, as does a kept last one. The result can therefore be
  // shorter than Text, and indexes no longer correspond.
  if (RemoveZeroWidth) {
    std::string Kept;
    Kept.reserve(Result.size());
    for (size_t I = 0; I < Result.size() / 2; ++I)
      if (!IsZeroWidthChar(UnitAt(Result, I)))
        Kept.append(Result, 2 * I, 2);
    if (Result.size() % 2 != 0)
      Kept += Result.back();
    Result = std::move(Kept);
  }
}

// --- Search ----------------------------------------------------------------------------------
const char16_t* FindWideCharInBuffer(const char16_t* Units, char16_t Char, int32_t Count) {
  // The count alone ends the search; a zero unit is compared like any other. A count of 0 or less
  // finds nothing.
  for (int32_t I = 0; I < Count; ++I)
    if (Units[I] == Char)
      return Units + I;
  return nullptr;
}

// Both strings must end with a zero unit. An empty Sub matches at the start of Str.
const char16_t* FindWideSubstring(const char16_t* Str, const char16_t* Sub) {
  if (*Sub == 0)
    return Str;
  for (; *Str; ++Str) {
    size_t I = 0;
    // The terminator of Str differs from any unit of Sub that is not zero, so the comparison stops
    // there and does not read past the end.
    while (Sub[I] && Str[I] == Sub[I])
      ++I;
    if (Sub[I] == 0)
      return Str;
  }
  return nullptr;
}
