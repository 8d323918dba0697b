#include "formats/html/import/HtmlParser.h"

namespace mvx {

THtmlParser::THtmlParser(std::string_view Text, int32_t Encoding, uint32_t CodePage)
    : Encoding(Encoding), CodePage(CodePage), FText(Text) {}

void THtmlParser::NextToken() {
  TokenKind = htmltkText;
  TokenData.clear();
  Attributes.clear();
  FPosition = FText.size();
}

void THtmlParser::ReadComment() {}
void THtmlParser::ReadTag() {}
void THtmlParser::ReadText() {}
void THtmlParser::AppendEntity(std::string_view) {}

std::string GetHTMLAttr(const std::vector<std::string>&, std::string_view) { return {}; }
TColor HTMLColorToColor(std::string_view) { return 0; }
int32_t HTMLListTypeCode(std::string_view, int32_t Default) { return Default; }
TMVAlignment HTMLAlignToAlignment(const std::vector<std::string>&, TMVAlignment Default) { return Default; }
int32_t HTMLSizeToFontSize(int32_t) { return 12; }
int32_t FontSizeToHTMLSize(int32_t) { return 3; }
std::string GetCSSValue(std::string_view, std::string_view) { return {}; }

}  // namespace mvx
