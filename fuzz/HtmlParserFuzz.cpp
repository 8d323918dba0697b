// Tokenizes the input as an HTML page and reads its style elements (and the whole input) as
// style sheets into a viewer. A first byte below 0x10 picks the mode (bit 0 UTF-8, bit 1 "pre"
// text, bits 2-3 the code page: 1252, 1251, 932, 65001) and the rest is the page; otherwise the
// whole input is the page, read as UTF-8 when it names "utf-8" anywhere (so the seeds are plain
// pages). Every token must move the read position on, in the cleaned text and in the input (whose
// end it ends at); the line number must count only the line feeds of text; valid UTF-8 must stay
// valid in UTF-8 mode; every class the reader maps must name a style of the sheet. Only the first
// 64 KiB are read.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/layout/MarrowView.h"
#include "engine/model/MVStyle.h"
#include "formats/html/import/HtmlParser.h"
#include "formats/html/import/StyleSheetReader.h"
#include "fuzz/FuzzApplication.h"
#include "platform/pictures/Bitmap.h"

// The system's font configuration keeps its tables for the life of the process, and the
// application, which is never destroyed, its fonts: neither is a leak of the reader.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace {

constexpr size_t MaxInput = 65536;

void Check(bool Condition) {
  if (!Condition)
    std::abort();
}

// Whether Text is well-formed UTF-8 (no surrogates, no overlong forms).
bool IsUtf8(std::string_view Text) {
  for (size_t I = 0; I < Text.size();) {
    const auto C = uint8_t(Text[I]);
    size_t Length = C < 0x80 ? 1 : (C >> 5) == 6 ? 2 : (C >> 4) == 14 ? 3 : (C >> 3) == 30 ? 4 : 0;
    if (Length == 0 || I + Length > Text.size())
      return false;
    uint32_t Code = Length == 1 ? C : C & (0x7F >> Length);
    for (size_t K = 1; K < Length; ++K) {
      const auto T = uint8_t(Text[I + K]);
      if ((T >> 6) != 2)
        return false;
      Code = (Code << 6) | (T & 0x3F);
    }
    static constexpr uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (Code < Least[Length] || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
      return false;
    I += Length;
  }
  return true;
}

// Gives a small bitmap for every picture the style sheet names.
class TTarget : public mvx::THtmlStyleSheetTarget {
public:
  std::unique_ptr<TGraphic> LoadPicture(const std::string& Src) override {
    Check(!Src.empty());
    return std::make_unique<TBitmap>(2, 2);
  }
};

bool ContainsUtf8Name(std::string_view Page) {
  std::string Lower(Page);
  for (char& C : Lower)
    C = char(std::tolower(uint8_t(C)));
  return Lower.find("utf-8") != std::string::npos;
}

void CheckMaps(const TTarget& Target, const TMVStyle& Sheet) {
  Check(Target.TextStyleMap.size() <=
        size_t(mvx::MaxStyleSheetClass) + 1 + size_t(Sheet.TextStyles().Count()));
  for (const int32_t StyleNo : Target.TextStyleMap)
    Check(StyleNo >= -1 && StyleNo < Sheet.TextStyles().Count());
  for (const mvx::TMVParas& Para : Target.ParaStyleMap)
    Check(Para.ParaNo >= -1 && Para.ParaNo < Sheet.ParaStyles().Count());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
  mvx::fuzz::StartApplication("fuzz_html_parser");
  if (Size == 0)
    return 0;
  static constexpr uint32_t CodePages[] = {1252, 1251, 932, 65001};
  const bool HasMode = Bytes[0] < 0x10;
  const std::string Page(reinterpret_cast<const char*>(Bytes + (HasMode ? 1 : 0)),
                         std::min(Size - (HasMode ? 1 : 0), MaxInput));
  const uint8_t Mode = HasMode ? Bytes[0] : ContainsUtf8Name(Page) ? 1 : 0;
  const bool UTF8 = Mode & 1;

  mvx::THtmlParser Parser(Page, UTF8 ? mvx::HtmlEncodingUTF8 : mvx::HtmlEncodingANSI,
                          CodePages[(Mode >> 2) & 3]);
  Parser.CollapseSpaces = !(Mode & 2);
  Parser.LastEndedWithSpace = true;
  Check(Parser.Text().size() <= Page.size());
  const bool CheckUtf8 = UTF8 && IsUtf8(Page);

  TMVStyle Sheet;
  TMarrowView View;
  View.SetStyle(&Sheet);
  TTarget Target;
  Target.TextStyleMap.push_back(0);
  Target.ParaStyleMap.push_back({"left", 0});

  size_t LineFeeds = 0;
  bool InStyle = false;
  while (!Parser.AtEnd()) {
    const size_t Before = Parser.Position();
    const size_t SourceBefore = Parser.SourcePosition();
    Parser.NextToken();
    Check(Parser.Position() > Before && Parser.Position() <= Parser.Text().size());
    Check(Parser.SourcePosition() > SourceBefore && Parser.SourcePosition() <= Page.size());
    const std::string_view Consumed(Parser.Text().data() + Before, Parser.Position() - Before);
    switch (Parser.TokenKind) {
    case mvx::htmltkText:
      Check(Parser.Attributes.empty());
      LineFeeds += size_t(std::count(Consumed.begin(), Consumed.end(), '\n'));
      if (CheckUtf8)
        Check(IsUtf8(Parser.TokenData));
      break;
    case mvx::htmltkComment:
      Check(Parser.Attributes.empty() && Parser.TokenData == Consumed);
      break;
    case mvx::htmltkTag:
      InStyle = Parser.TokenData == "style" || (InStyle && Parser.TokenData != "/style");
      for (const std::string& Attribute : Parser.Attributes) {
        const std::string Value = Attribute.substr(std::min(Attribute.find('='), Attribute.size()));
        mvx::HTMLColorToColor(Value);
        mvx::HTMLListTypeCode(Value, 0);
        Check(mvx::GetCSSValue(Value, "color").size() <= 100);
      }
      mvx::GetHTMLAttr(Parser.Attributes, "style");
      mvx::HTMLAlignToAlignment(Parser.Attributes, mvaLeft);
      continue;
    }
    Check(Parser.LineNo == int32_t(1 + LineFeeds));
    if (InStyle)
      mvx::ReadStyleSheet(Target, Parser.TokenData, View);
  }
  Check(Parser.SourcePosition() == Page.size());
  mvx::ReadStyleSheet(Target, Page, View);
  CheckMaps(Target, Sheet);
  return 0;
}
