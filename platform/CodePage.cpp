#include "platform/CodePage.h"

#include "platform/CodePageTable.h"

#include <unicode/normalizer2.h>
#include <unicode/ucnv.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace mvx {

namespace {

std::atomic<uint32_t> GSystemCodePage{1252};

// Where each page's table comes from. ICU has no Johab table, so 1361 is read through
// glibc's iconv.
enum TTableSource { tsICU, tsIconv };

struct TCodePageSource {
  uint32_t CodePage;
  bool DoubleByte;
  TTableSource Source;
  const char* ConverterName;
};

constexpr TCodePageSource CodePageSources[] = {
    {437, false, tsICU, "ibm-437_P100-1995"}, {874, false, tsICU, "windows-874"},
    {932, true, tsICU, "windows-932"},        {936, true, tsICU, "windows-936-2000"},
    {949, true, tsICU, "windows-949-2000"},   {950, true, tsICU, "windows-950-2000"},
    {1250, false, tsICU, "windows-1250"},     {1251, false, tsICU, "windows-1251"},
    {1252, false, tsICU, "windows-1252"},     {1253, false, tsICU, "windows-1253"},
    {1254, false, tsICU, "windows-1254"},     {1255, false, tsICU, "windows-1255"},
    {1256, false, tsICU, "windows-1256"},     {1257, false, tsICU, "windows-1257"},
    {1258, false, tsICU, "windows-1258"},     {1361, true, tsIconv, "JOHAB"},
    {10000, false, tsICU, "macintosh"},
};
constexpr size_t CodePageSourceCount = sizeof(CodePageSources) / sizeof(CodePageSources[0]);

// Single bytes the Windows conversion defines where the ICU tables (or iconv) do not, or
// defines otherwise. The unused bytes of these pages map to private-use characters there, and
// 0xCA of 1255 is the Hebrew holam haser for vav. (The unused bytes 0x80-0x9F of every page
// map to U+0080-U+009F; ICU's tables already do so.)
struct TByteOverride {
  uint32_t CodePage;
  uint8_t Byte;
  char16_t Unit;
};

constexpr TByteOverride ByteOverrides[] = {
    {437, 0xE6, 0x00B5},  // IBM's table reads the Greek mu; the Windows page the micro sign
    {932, 0x80, 0x0080},  {932, 0xA0, 0xF8F0},  {932, 0xFD, 0xF8F1},  {932, 0xFE, 0xF8F2},
    {932, 0xFF, 0xF8F3},  {1253, 0xAA, 0xF8F9}, {1253, 0xD2, 0xF8FA}, {1253, 0xFF, 0xF8FB},
    {1255, 0xCA, 0x05BA}, {1255, 0xD9, 0xF88D}, {1255, 0xDA, 0xF88E}, {1255, 0xDB, 0xF88F},
    {1255, 0xDC, 0xF890}, {1255, 0xDD, 0xF891}, {1255, 0xDE, 0xF892}, {1255, 0xDF, 0xF893},
    {1255, 0xFB, 0xF894}, {1255, 0xFC, 0xF895}, {1255, 0xFF, 0xF896}, {1257, 0xA1, 0xF8FC},
    {1257, 0xA5, 0xF8FD},
};

// Pairs of the Johab page that glibc leaves undefined: the all-fill code, and the letters
// written as a final consonant alone (read as the compatibility jamo, like their initial forms).
// And one that glibc defines from a later edition of the Korean standard (the circled ieung u,
// U+327E), which the Windows pages lack (0xA2E8 of 949 is undefined too).
struct TPairOverride {
  uint32_t CodePage;
  uint16_t Pair;
  char16_t Unit;
};

constexpr TPairOverride PairOverrides[] = {
    {1361, 0x8441, 0x3000}, {1361, 0x8442, 0x3131}, {1361, 0x8443, 0x3132},
    {1361, 0x8445, 0x3134}, {1361, 0x8448, 0x3137}, {1361, 0x8449, 0x3139},
    {1361, 0x8451, 0x3141}, {1361, 0x8453, 0x3142}, {1361, 0x8455, 0x3145},
    {1361, 0x8456, 0x3146}, {1361, 0x8457, 0x3147}, {1361, 0x8458, 0x3148},
    {1361, 0x8459, 0x314A}, {1361, 0x845A, 0x314B}, {1361, 0x845B, 0x314C},
    {1361, 0x845C, 0x314D}, {1361, 0x845D, 0x314E}, {1361, 0xD9E8, detail::NoChar},
};

// The glyphs page 437 shows for its control bytes 0x01-0x1F (index 1-31) and 0x7F (index 0).
constexpr char16_t OemGlyphs[32] = {
    0x2302, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Lead-byte ranges of the double-byte pages.
bool IsLeadByteOf(uint32_t CodePage, uint8_t Byte) {
  switch (CodePage) {
  case 932:
    return (Byte >= 0x81 && Byte <= 0x9F) || (Byte >= 0xE0 && Byte <= 0xFC);
  case 936:
  case 949:
  case 950:
    return Byte >= 0x81 && Byte <= 0xFE;
  case 1361:
    return (Byte >= 0x84 && Byte <= 0xD3) || (Byte >= 0xD8 && Byte <= 0xDE) ||
           (Byte >= 0xE0 && Byte <= 0xF9);
  default:
    return false;
  }
}

const TCodePageSource* SourceOf(uint32_t CodePage, size_t* Slot = nullptr) {
  for (size_t I = 0; I < CodePageSourceCount; ++I)
    if (CodePageSources[I].CodePage == CodePage) {
      if (Slot)
        *Slot = I;
      return &CodePageSources[I];
    }
  return nullptr;
}

// One character through a converter, both ways. Each call starts from a reset converter, so
// nothing of one sequence leaks into the next.
class TTableReader {
public:
  virtual ~TTableReader() = default;
  virtual bool Ok() const = 0;
  // The single UTF-16 unit the bytes make, or NoChar.
  virtual char16_t ToUnit(const char* Bytes, size_t Count) = 0;
  // The one or two bytes of a unit (packed as in TCodePageTable::Reverse), or NoBytes.
  virtual uint16_t ToBytes(char16_t Unit) = 0;
};

uint16_t PackBytes(const unsigned char* Bytes, size_t Count) {
  if (Count == 1)
    return Bytes[0];
  if (Count == 2)
    return uint16_t(Bytes[0] << 8 | Bytes[1]);
  return detail::NoBytes;
}

class TICUReader : public TTableReader {
public:
  explicit TICUReader(const char* Name) {
    UErrorCode Error = U_ZERO_ERROR;
    FConverter = ucnv_open(Name, &Error);
    if (U_FAILURE(Error)) {
      FConverter = nullptr;
      return;
    }
    // Only what the table defines: a stop at every undefined sequence, and no one-way
    // fallback mappings.
    ucnv_setToUCallBack(FConverter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &Error);
    ucnv_setFromUCallBack(FConverter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &Error);
    ucnv_setFallback(FConverter, false);
  }
  ~TICUReader() override {
    if (FConverter)
      ucnv_close(FConverter);
  }
  bool Ok() const override { return FConverter != nullptr; }
  char16_t ToUnit(const char* Bytes, size_t Count) override {
    UChar Out[4];
    UErrorCode Error = U_ZERO_ERROR;
    const int32_t Length = ucnv_toUChars(FConverter, Out, 4, Bytes, int32_t(Count), &Error);
    if (U_FAILURE(Error) || Length != 1)
      return detail::NoChar;
    return Out[0];
  }
  uint16_t ToBytes(char16_t Unit) override {
    char Out[8];
    UErrorCode Error = U_ZERO_ERROR;
    const UChar In = Unit;
    const int32_t Length = ucnv_fromUChars(FConverter, Out, 8, &In, 1, &Error);
    if (U_FAILURE(Error))
      return detail::NoBytes;
    return PackBytes(reinterpret_cast<unsigned char*>(Out), size_t(Length));
  }

private:
  UConverter* FConverter = nullptr;
};

class TIconvReader : public TTableReader {
public:
  explicit TIconvReader(const char* Name)
      : FDecoder(iconv_open("UTF-16LE", Name)), FEncoder(iconv_open(Name, "UTF-16LE")) {}
  ~TIconvReader() override {
    if (FDecoder != Invalid())
      iconv_close(FDecoder);
    if (FEncoder != Invalid())
      iconv_close(FEncoder);
  }
  bool Ok() const override { return FDecoder != Invalid() && FEncoder != Invalid(); }
  char16_t ToUnit(const char* Bytes, size_t Count) override {
    unsigned char Out[8];
    const size_t Length = Run(FDecoder, Bytes, Count, Out, sizeof(Out));
    if (Length != 2)
      return detail::NoChar;
    return char16_t(Out[0] | Out[1] << 8);
  }
  uint16_t ToBytes(char16_t Unit) override {
    const char In[2] = {char(Unit & 0xFF), char(Unit >> 8)};
    unsigned char Out[8];
    const size_t Length = Run(FEncoder, In, 2, Out, sizeof(Out));
    return PackBytes(Out, Length);
  }

private:
  static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }
  // Converts the whole input, or returns 0.
  static size_t Run(iconv_t Cd, const char* In, size_t InCount, unsigned char* Out,
                    size_t OutCapacity) {
    iconv(Cd, nullptr, nullptr, nullptr, nullptr);
    char* InPtr = const_cast<char*>(In);
    size_t InLeft = InCount;
    char* OutPtr = reinterpret_cast<char*>(Out);
    size_t OutLeft = OutCapacity;
    if (iconv(Cd, &InPtr, &InLeft, &OutPtr, &OutLeft) == size_t(-1) || InLeft != 0)
      return 0;
    if (iconv(Cd, nullptr, nullptr, &OutPtr, &OutLeft) == size_t(-1))
      return 0;
    return OutCapacity - OutLeft;
  }
  iconv_t FDecoder;
  iconv_t FEncoder;
};

std::unique_ptr<detail::TCodePageTable> BuildTable(const TCodePageSource& Source) {
  std::unique_ptr<TTableReader> Reader;
  if (Source.Source == tsICU)
    Reader = std::make_unique<TICUReader>(Source.ConverterName);
  else
    Reader = std::make_unique<TIconvReader>(Source.ConverterName);
  if (!Reader->Ok())
    return nullptr;

  auto Table = std::make_unique<detail::TCodePageTable>();
  Table->CodePage = Source.CodePage;
  Table->DoubleByte = Source.DoubleByte;
  Table->Single.fill(detail::NoChar);
  for (int Byte = 0; Byte < 256; ++Byte) {
    Table->Lead[Byte] = IsLeadByteOf(Source.CodePage, uint8_t(Byte));
    if (Table->Lead[Byte])
      continue;
    // Every page keeps 7-bit ASCII as it is, whatever the converter's table says (IBM's 437
    // swaps 0x1A, 0x1C and 0x7F; glibc's Johab reads 0x5C as the won sign).
    if (Byte < 0x80) {
      Table->Single[Byte] = char16_t(Byte);
      continue;
    }
    const char In = char(Byte);
    Table->Single[Byte] = Reader->ToUnit(&In, 1);
  }
  for (const TByteOverride& Override : ByteOverrides)
    if (Override.CodePage == Source.CodePage)
      Table->Single[Override.Byte] = Override.Unit;

  if (Source.DoubleByte) {
    Table->Double.assign(65536, detail::NoChar);
    for (int Lead = 0x80; Lead < 256; ++Lead) {
      if (!Table->Lead[Lead])
        continue;
      for (int Trail = 0; Trail < 256; ++Trail) {
        const char In[2] = {char(Lead), char(Trail)};
        Table->Double[size_t(Lead) << 8 | size_t(Trail)] = Reader->ToUnit(In, 2);
      }
    }
    for (const TPairOverride& Override : PairOverrides)
      if (Override.CodePage == Source.CodePage)
        Table->Double[Override.Pair] = Override.Unit;
  }

  // UTF-16 to bytes. A single-byte page is the exact inverse of its byte table. A double-byte
  // page takes the converter's own choice where several pairs read as one character (the
  // NEC and IBM duplicates of 932), but only mappings that read back as the same character.
  Table->Reverse.assign(65536, detail::NoBytes);
  auto ReadsBackAs = [&](uint16_t Bytes, char16_t Unit) {
    if (Bytes == detail::NoBytes)
      return false;
    if (Bytes < 0x100)
      return !Table->Lead[Bytes] && Table->Single[Bytes] == Unit;
    return Table->Lead[Bytes >> 8] && Table->Double[Bytes] == Unit;
  };
  if (Source.DoubleByte) {
    for (uint32_t Unit = 0x80; Unit < 0x10000; ++Unit) {
      if (Unit >= 0xD800 && Unit <= 0xDFFF)
        continue;
      const uint16_t Bytes = Reader->ToBytes(char16_t(Unit));
      if (ReadsBackAs(Bytes, char16_t(Unit)))
        Table->Reverse[Unit] = Bytes;
    }
    for (int Lead = 0x80; Lead < 256; ++Lead) {
      if (!Table->Lead[Lead])
        continue;
      for (int Trail = 0; Trail < 256; ++Trail) {
        const size_t Pair = size_t(Lead) << 8 | size_t(Trail);
        const char16_t Unit = Table->Double[Pair];
        if (Unit != detail::NoChar && Table->Reverse[Unit] == detail::NoBytes)
          Table->Reverse[Unit] = uint16_t(Pair);
      }
    }
  }
  for (int Byte = 255; Byte >= 0; --Byte) {
    const char16_t Unit = Table->Single[Byte];
    if (Unit == detail::NoChar)
      continue;
    if (Byte < 0x80 || Table->Reverse[Unit] == detail::NoBytes)
      Table->Reverse[Unit] = uint16_t(Byte);
  }
  return Table;
}

// The combining marks start at U+0300: no character below it has a combining class or is a
// non-spacing or enclosing mark, so text of such characters needs no look-up of its own.
constexpr char32_t FirstCombiningMark = 0x0300;

bool IsMarkToCompose(char32_t CodePoint) {
  if (CodePoint < FirstCombiningMark)
    return false;
  if (u_getCombiningClass(CodePoint) != 0)
    return true;
  const int8_t Category = u_charType(CodePoint);
  return Category == U_NON_SPACING_MARK || Category == U_ENCLOSING_MARK;
}

char32_t CodePointAt(std::u16string_view Text, size_t Index, size_t& Units) {
  const char16_t Unit = Text[Index];
  if (U16_IS_LEAD(Unit) && Index + 1 < Text.size() && U16_IS_TRAIL(Text[Index + 1])) {
    Units = 2;
    return U16_GET_SUPPLEMENTARY(Unit, Text[Index + 1]);
  }
  Units = 1;
  return Unit;
}

void AppendBytes(AnsiString& Result, uint16_t Bytes) {
  if (Bytes >= 0x100)
    Result.push_back(char(Bytes >> 8));
  Result.push_back(char(Bytes & 0xFF));
}

void AppendUtf8(std::string& Result, char32_t CodePoint) {
  if (CodePoint < 0x80) {
    Result.push_back(char(CodePoint));
  } else if (CodePoint < 0x800) {
    Result.push_back(char(0xC0 | CodePoint >> 6));
    Result.push_back(char(0x80 | (CodePoint & 0x3F)));
  } else if (CodePoint < 0x10000) {
    Result.push_back(char(0xE0 | CodePoint >> 12));
    Result.push_back(char(0x80 | (CodePoint >> 6 & 0x3F)));
    Result.push_back(char(0x80 | (CodePoint & 0x3F)));
  } else {
    Result.push_back(char(0xF0 | CodePoint >> 18));
    Result.push_back(char(0x80 | (CodePoint >> 12 & 0x3F)));
    Result.push_back(char(0x80 | (CodePoint >> 6 & 0x3F)));
    Result.push_back(char(0x80 | (CodePoint & 0x3F)));
  }
}

// Encodes one character cluster: the code point at Index and the combining marks after it.
// Returns the number of code units used.
size_t EncodeCluster(const detail::TCodePageTable& Table, std::u16string_view Text, size_t Index,
                     AnsiString& Result) {
  size_t Units = 0;
  const char32_t First = CodePointAt(Text, Index, Units);
  size_t End = Index + Units;
  std::u32string Marks;
  while (End < Text.size()) {
    size_t MarkUnits = 0;
    const char32_t Mark = CodePointAt(Text, End, MarkUnits);
    if (!IsMarkToCompose(Mark))
      break;
    Marks.push_back(Mark);
    End += MarkUnits;
  }
  const uint16_t Direct = Table.EncodeOf(First);
  if (Direct != detail::NoBytes && Marks.empty()) {
    AppendBytes(Result, Direct);
    return Units;
  }

  UErrorCode Error = U_ZERO_ERROR;
  const icu::Normalizer2* Nfc = icu::Normalizer2::getNFCInstance(Error);
  const icu::Normalizer2* Nfd = icu::Normalizer2::getNFDInstance(Error);
  if (U_FAILURE(Error)) {
    Result.append(Units, '?');
    return Units;
  }

  // The base and the marks still to place: the character as it stands when the page has it,
  // else its canonical decomposition (base letter first).
  char32_t Base = First;
  std::u32string Pending;
  bool BaseFromText = true;
  if (Direct == detail::NoBytes) {
    icu::UnicodeString Decomposed;
    if (Nfd->getDecomposition(UChar32(First), Decomposed) && Decomposed.length() > 0) {
      Base = char32_t(Decomposed.char32At(0));
      for (int32_t I = Decomposed.moveIndex32(0, 1); I < Decomposed.length();
           I = Decomposed.moveIndex32(I, 1))
        Pending.push_back(char32_t(Decomposed.char32At(I)));
      BaseFromText = false;
    }
  }
  const size_t DecomposedMarks = Pending.size();
  Pending += Marks;

  // Compose the base with the marks after it for as long as the page has the composite.
  size_t Next = 0;
  while (Next < Pending.size()) {
    const UChar32 Composite = Nfc->composePair(UChar32(Base), UChar32(Pending[Next]));
    if (Composite < 0 || Table.EncodeOf(char32_t(Composite)) == detail::NoBytes)
      break;
    Base = char32_t(Composite);
    ++Next;
  }
  const uint16_t BaseBytes = Table.EncodeOf(Base);
  if (BaseBytes != detail::NoBytes) {
    AppendBytes(Result, BaseBytes);
  } else {
    // Nothing of the character is in the page; the marks its decomposition gave go with it.
    Result.append(Units, '?');
    if (!BaseFromText && Next < DecomposedMarks)
      Next = DecomposedMarks;
  }
  // Marks the page has stand as characters of their own; the others are dropped.
  for (; Next < Pending.size(); ++Next) {
    const uint16_t MarkBytes = Table.EncodeOf(Pending[Next]);
    if (MarkBytes != detail::NoBytes)
      AppendBytes(Result, MarkBytes);
  }
  return End - Index;
}

}  // namespace

namespace detail {

const TCodePageTable* CodePageTableOf(uint32_t CodePage) {
  size_t Slot = 0;
  const TCodePageSource* Source = SourceOf(ResolveCodePage(CodePage), &Slot);
  if (!Source)
    return nullptr;
  struct TCache {
    std::once_flag Once[CodePageSourceCount];
    std::unique_ptr<TCodePageTable> Tables[CodePageSourceCount];
  };
  static TCache Cache;
  std::call_once(Cache.Once[Slot], [&] { Cache.Tables[Slot] = BuildTable(*Source); });
  return Cache.Tables[Slot].get();
}

}  // namespace detail

uint32_t SystemCodePage() {
  return GSystemCodePage.load(std::memory_order_relaxed);
}

bool SetSystemCodePage(uint32_t CodePage) {
  if (CodePage <= CP_THREAD_ACP || !IsValidCodePage(CodePage))
    return false;
  GSystemCodePage.store(CodePage, std::memory_order_relaxed);
  return true;
}

TScopedSystemCodePage::TScopedSystemCodePage(uint32_t CodePage) : FPrevious(SystemCodePage()) {
  SetSystemCodePage(CodePage);
}

TScopedSystemCodePage::~TScopedSystemCodePage() {
  SetSystemCodePage(FPrevious);
}

uint32_t OemCodePage() {
  switch (const uint32_t System = SystemCodePage()) {
  case 874:
  case 932:
  case 936:
  case 949:
  case 950:
  case 1258:
  case 1361:
    return System;
  default:
    return 437;
  }
}

uint32_t MacCodePage() {
  return 10000;
}

uint32_t ResolveCodePage(uint32_t CodePage) {
  switch (CodePage) {
  case CP_ACP:
  case CP_THREAD_ACP:
    return SystemCodePage();
  case CP_OEMCP:
    return OemCodePage();
  case CP_MACCP:
    return MacCodePage();
  default:
    return CodePage;
  }
}

bool IsValidCodePage(uint32_t CodePage) {
  const uint32_t Resolved = ResolveCodePage(CodePage);
  return Resolved == CP_UTF8 || SourceOf(Resolved) != nullptr;
}

bool IsDBCSCodePage(uint32_t CodePage) {
  const TCodePageSource* Source = SourceOf(ResolveCodePage(CodePage));
  return Source && Source->DoubleByte;
}

bool IsDBCSLeadByte(uint32_t CodePage, uint8_t Byte) {
  return IsLeadByteOf(ResolveCodePage(CodePage), Byte);
}

uint32_t CodePageOfCharset(uint8_t Charset) {
  switch (Charset) {
  case 0:  // ANSI
    return 1252;
  case 77:  // MAC
    return MacCodePage();
  case 128:  // SHIFTJIS
    return 932;
  case 129:  // HANGEUL
    return 949;
  case 130:  // JOHAB
    return 1361;
  case 134:  // GB2312
    return 936;
  case 136:  // CHINESEBIG5
    return 950;
  case 161:  // GREEK
    return 1253;
  case 162:  // TURKISH
    return 1254;
  case 163:  // VIETNAMESE
    return 1258;
  case 177:  // HEBREW
    return 1255;
  case 178:  // ARABIC
    return 1256;
  case 186:  // BALTIC
    return 1257;
  case 204:  // RUSSIAN
    return 1251;
  case 222:  // THAI
    return 874;
  case 238:  // EASTEUROPE
    return 1250;
  case 255:  // OEM
    return OemCodePage();
  default:  // DEFAULT, SYMBOL and the unknown ones
    return SystemCodePage();
  }
}

bool TryAnsiToWide(uint32_t CodePage, std::string_view Text, WideString& Result,
                   TAnsiToWideOption Option) {
  Result.clear();
  const uint32_t Resolved = ResolveCodePage(CodePage);
  if (Resolved == CP_UTF8) {
    Result = Utf8ToWide(Text);
    return true;
  }
  const detail::TCodePageTable* Table = detail::CodePageTableOf(Resolved);
  if (!Table)
    return false;
  const bool Glyphs = Option == atwUseGlyphChars && Resolved == 437;
  // Never more units than bytes: the result is written in place and cut to its length.
  Result.resize(Text.size());
  char16_t* Out = Result.data();
  for (size_t Index = 0; Index < Text.size();) {
    char16_t Unit = detail::NoChar;
    const size_t Count = Table->DecodeAt(Text, Index, Unit);
    if (Glyphs && Count == 1) {
      const uint8_t Byte = static_cast<uint8_t>(Text[Index]);
      if (Byte == 0x7F)
        Unit = OemGlyphs[0];
      else if (Byte >= 0x01 && Byte <= 0x1F)
        Unit = OemGlyphs[Byte];
    }
    *Out++ = Unit == detail::NoChar ? u'?' : Unit;
    Index += Count;
  }
  Result.resize(size_t(Out - Result.data()));
  return true;
}

bool TryWideToAnsi(uint32_t CodePage, std::u16string_view Text, AnsiString& Result) {
  Result.clear();
  const uint32_t Resolved = ResolveCodePage(CodePage);
  if (Resolved == CP_UTF8) {
    Result = WideToUtf8(Text);
    return true;
  }
  const detail::TCodePageTable* Table = detail::CodePageTableOf(Resolved);
  if (!Table)
    return false;
  // Room for a byte a unit, as text of the page's own characters takes; a cluster that needs
  // more makes room for itself and what follows it.
  const size_t Size = Text.size();
  Result.resize(Size);
  size_t Out = 0;
  AnsiString Cluster;
  const char16_t* const Units = Text.data();
  const uint16_t* const Reverse = Table->Reverse.data();
  for (size_t Index = 0; Index < Size;) {
    // A character the page has as one byte, with no mark after it, is that byte (most text is
    // such characters); the rest are composed or split with their marks.
    char* Dest = Result.data() + Out;
    size_t Next = Index;
    for (; Next < Size; ++Next) {
      const char16_t Unit = Units[Next];
      if (Unit >= FirstCombiningMark || (Next + 1 < Size && Units[Next + 1] >= FirstCombiningMark))
        break;
      const uint16_t Bytes = Reverse[Unit];
      if (Bytes >= 0x100)
        break;
      *Dest++ = char(Bytes);
    }
    Out += Next - Index;
    Index = Next;
    if (Index == Size)
      break;
    Cluster.clear();
    Index += EncodeCluster(*Table, Text, Index, Cluster);
    const size_t Needed = Out + Cluster.size() + (Size - Index);
    if (Needed > Result.size())
      Result.resize(std::max(Needed, 2 * Result.size()));
    std::copy(Cluster.begin(), Cluster.end(), Result.begin() + ptrdiff_t(Out));
    Out += Cluster.size();
  }
  Result.resize(Out);
  return true;
}

WideString AnsiToWide(uint32_t CodePage, std::string_view Text, TAnsiToWideOption Option) {
  WideString Result;
  if (TryAnsiToWide(CodePage, Text, Result, Option))
    return Result;
  if (CodePage != CP_ACP && TryAnsiToWide(CP_ACP, Text, Result, Option))
    return Result;
  return WideString(Text.size(), u'?');
}

AnsiString WideToAnsi(uint32_t CodePage, std::u16string_view Text) {
  AnsiString Result;
  if (TryWideToAnsi(CodePage, Text, Result))
    return Result;
  if (CodePage != CP_ACP && TryWideToAnsi(CP_ACP, Text, Result))
    return Result;
  return AnsiString(Text.size(), '?');
}

WideString Utf8ToWide(std::string_view Text) {
  // Never more units than bytes: the result is written in place and cut to its length.
  WideString Result(Text.size(), u'\0');
  char16_t* Out = Result.data();
  const size_t Size = Text.size();
  auto ByteAt = [&](size_t I) { return static_cast<uint8_t>(Text[I]); };
  for (size_t Index = 0; Index < Size;) {
    const uint8_t Lead = ByteAt(Index);
    if (Lead < 0x80) {
      *Out++ = Lead;
      ++Index;
      continue;
    }
    // The well-formed sequences: how many continuation bytes follow, and the range the first
    // of them must lie in (the others are 0x80-0xBF). An ill-formed sequence is replaced by one
    // U+FFFD for its longest well-formed start (at least one byte).
    size_t Needed = 0;
    uint8_t Low = 0x80, High = 0xBF;
    char32_t CodePoint = 0;
    if (Lead >= 0xC2 && Lead <= 0xDF) {
      Needed = 1;
      CodePoint = Lead & 0x1F;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
      Needed = 2;
      CodePoint = Lead & 0x0F;
      if (Lead == 0xE0)
        Low = 0xA0;
      else if (Lead == 0xED)
        High = 0x9F;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
      Needed = 3;
      CodePoint = Lead & 0x07;
      if (Lead == 0xF0)
        Low = 0x90;
      else if (Lead == 0xF4)
        High = 0x8F;
    } else {
      *Out++ = 0xFFFD;
      ++Index;
      continue;
    }
    size_t Used = 1;
    bool WellFormed = true;
    for (size_t K = 0; K < Needed; ++K) {
      if (Index + Used >= Size) {
        WellFormed = false;
        break;
      }
      const uint8_t Byte = ByteAt(Index + Used);
      const uint8_t Min = K == 0 ? Low : 0x80;
      const uint8_t Max = K == 0 ? High : 0xBF;
      if (Byte < Min || Byte > Max) {
        WellFormed = false;
        break;
      }
      CodePoint = CodePoint << 6 | (Byte & 0x3F);
      ++Used;
    }
    if (!WellFormed) {
      *Out++ = 0xFFFD;
    } else if (CodePoint < 0x10000) {
      *Out++ = char16_t(CodePoint);
    } else {
      // Four bytes: two units.
      *Out++ = char16_t(U16_LEAD(CodePoint));
      *Out++ = char16_t(U16_TRAIL(CodePoint));
    }
    Index += Used;
  }
  Result.resize(size_t(Out - Result.data()));
  return Result;
}

std::string WideToUtf8(std::u16string_view Text) {
  std::string Result;
  Result.reserve(Text.size());
  for (size_t Index = 0; Index < Text.size();) {
    size_t Units = 0;
    const char32_t CodePoint = CodePointAt(Text, Index, Units);
    AppendUtf8(Result, U_IS_SURROGATE(CodePoint) ? 0xFFFD : CodePoint);
    Index += Units;
  }
  return Result;
}

size_t AnsiWholeCharsLength(uint32_t CodePage, std::string_view Text) {
  if (Text.empty())
    return 0;
  const uint32_t Page = IsValidCodePage(CodePage) ? ResolveCodePage(CodePage) : SystemCodePage();
  if (Page == CP_UTF8) {
    // Every byte that is not a continuation byte (0x80-0xBF) starts a step of the conversion:
    // no sequence takes it in. So the last such byte is a safe place to cut, and a needed one
    // when it opens a sequence that has fewer than four bytes here (it may go on).
    const size_t Size = Text.size();
    for (size_t Back = 1; Back <= std::min<size_t>(Size, 4); ++Back) {
      const uint8_t Byte = static_cast<uint8_t>(Text[Size - Back]);
      if ((Byte & 0xC0) != 0x80)
        return Byte >= 0xC0 && Back < 4 ? Size - Back : Size;
    }
    return Size;
  }
  if (!IsDBCSCodePage(Page))
    return Text.size();
  // A lead byte takes the byte after it, whatever that is: only a lead byte left alone at the
  // end waits.
  const size_t Last = AnsiPrevCharIndex(Page, Text, Text.size());
  return Last == Text.size() - 1 && IsLeadByteOf(Page, static_cast<uint8_t>(Text[Last]))
             ? Last
             : Text.size();
}

size_t WideWholeCharsLength(std::u16string_view Text) {
  // A character that is not a combining mark starts a cluster of its own; the marks before it
  // belong to the cluster before, and all of them are in Text.
  for (size_t Index = Text.size(); Index-- > 0;) {
    const char16_t Unit = Text[Index];
    if (Unit < FirstCombiningMark)
      return Index;
    char32_t CodePoint = Unit;
    if (U16_IS_TRAIL(Unit) && Index > 0 && U16_IS_LEAD(Text[Index - 1]))
      CodePoint = U16_GET_SUPPLEMENTARY(Text[--Index], Unit);
    if (!IsMarkToCompose(CodePoint))
      return Index;
  }
  return 0;
}

size_t AnsiNextCharIndex(uint32_t CodePage, std::string_view Text, size_t Index) {
  if (Index >= Text.size())
    return Text.size();
  if (IsDBCSLeadByte(CodePage, static_cast<uint8_t>(Text[Index])) && Index + 1 < Text.size())
    return Index + 2;
  return Index + 1;
}

size_t AnsiPrevCharIndex(uint32_t CodePage, std::string_view Text, size_t Index) {
  return TAnsiCharStepper(CodePage, Text, Index).Prev();
}

TAnsiCharStepper::TAnsiCharStepper(uint32_t CodePage, std::string_view Text, size_t Index)
    : FCodePage(ResolveCodePage(CodePage)),
      FDoubleByte(IsDBCSCodePage(FCodePage)),
      FText(Text),
      FPosition(std::min(Index, Text.size())) {}

// A byte outside the lead ranges always ends a character (it is a single byte or a trail byte),
// so characters start afresh just after it, and a run of lead bytes after it is read in pairs:
// the character before Position starts one byte back when an even number of lead bytes (none
// included) precede that byte in the run, two bytes back when an odd number do.
size_t TAnsiCharStepper::Prev() {
  if (FPosition == 0)
    return 0;
  if (!FDoubleByte || FPosition == 1)
    return --FPosition;
  const size_t Before = FPosition - 2;
  if (!IsLeadByteOf(FCodePage, static_cast<uint8_t>(FText[Before])))
    return --FPosition;
  if (Before < FRunStart || Before >= FRunEnd) {
    FRunStart = Before;
    while (FRunStart > 0 && IsLeadByteOf(FCodePage, static_cast<uint8_t>(FText[FRunStart - 1])))
      --FRunStart;
    FRunEnd = Before + 1;
  }
  const size_t Leads = Before + 1 - FRunStart;
  FPosition -= Leads % 2 == 1 ? 2 : 1;
  return FPosition;
}

}  // namespace mvx
