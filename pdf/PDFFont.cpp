#include "pdf/PDFFont.h"

#include <algorithm>
#include <cctype>

#include "pdf/PDFDocument.h"

namespace {

std::string UpperCase(std::string Text) {
  for (char& Ch : Text)
    Ch = char(std::toupper(static_cast<unsigned char>(Ch)));
  return Text;
}

// Advance widths of the printable ASCII codes 32 to 126 of Helvetica.
constexpr int16_t HelveticaAscii[95] = {
    278,  278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // 32-47
    556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 48-63
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // 64-79
    667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // 80-95
    333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // 96-111
    556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};      // 112-126

// Standard numbers 0 to 13 and their BaseFont names.
constexpr const char* StandardNames[14] = {
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Symbol",      "ZapfDingbats"};

// The standard number for a face (after renaming) and style, or -1 for no standard face.
int StandardNumberOf(const std::string& UpperFace, TFontStyles Style) {
  const int Variant = (Style.Contains(fsBold) ? 1 : 0) + (Style.Contains(fsItalic) ? 2 : 0);
  if (UpperFace == "HELVETICA")
    return Variant;
  if (UpperFace == "TIMES")
    return 4 + Variant;
  if (UpperFace == "COURIER")
    return 8 + Variant;
  if (UpperFace == "SYMBOL")
    return 12;
  if (UpperFace == "ZAPFDINGBATS")
    return 13;
  return -1;
}

}  // namespace

int32_t TPDFFont::GetCharWidth(uint8_t Code) const {
  if (FCJK)
    return 1000;
  const int Number = FStandardNumber - 1;
  if (Number >= 8 && Number <= 11)
    return 600;
  if (Code >= 32 && Code <= 126)
    return HelveticaAscii[Code - 32];
  return 0;
}

void TPDFFont::Save(TPDFDocument& Document) {
  Document.StartObject(FFontNumber);
  Document.WriteText("/Type /Font");
  Document.WriteText("/Subtype /Type1");
  Document.WriteText("/BaseFont /" + FBaseFont);
  const std::string Upper = UpperCase(FBaseFont);
  if (Upper != "SYMBOL" && Upper != "ZAPFDINGBATS")
    Document.WriteText("/Encoding /WinAnsiEncoding");
  Document.WriteText("/FirstChar 32");
  Document.WriteText("/LastChar 255");
  Document.CloseDictionary();
  Document.CloseObject();
}

void TPDFFonts::SetActiveFont(const std::string& FaceName, TFontStyles Style, int32_t Charset) {
  (void)Charset;
  std::string Face = UpperCase(FaceName);
  if (Face == "ARIAL")
    Face = "HELVETICA";
  else if (Face == "COURIER NEW")
    Face = "COURIER";
  else if (Face == "TIMES NEW ROMAN")
    Face = "TIMES";
  TFontStyles Kept;
  if (Style.Contains(fsBold))
    Kept.Include(fsBold);
  if (Style.Contains(fsItalic))
    Kept.Include(fsItalic);
  int Number = StandardNumberOf(Face, Kept);
  if (Number < 0)
    Number = StandardNumberOf("HELVETICA", Kept);
  const std::string Name = StandardNames[Number];
  int32_t Index = FindFont(Name, Kept, 0);
  if (Index < 0) {
    TPDFFont& Font = AddFont();
    Font.FStandard = true;
    Font.FBaseFont = Name;
    Font.FFaceName = Name;
    Font.FStandardNumber = uint8_t(Number + 1);
    Font.FStyle = Kept;
    Font.FCharset = 0;
    Font.FAlias = "F" + std::to_string(Number);
    Index = Count() - 1;
  }
  FActiveIndex = Index;
  FActive = &Font(Index);
}

int32_t TPDFFonts::FindFont(const std::string& Name, TFontStyles Style, int32_t Charset) const {
  const std::string Upper = UpperCase(Name);
  for (size_t I = 0; I < FFonts.size(); ++I) {
    const TPDFFont& Font = *FFonts[I];
    if (UpperCase(Font.FFaceName) == Upper && Font.FStyle == Style && Font.FCharset == Charset)
      return int32_t(I);
  }
  return -1;
}

TPDFFont& TPDFFonts::AddFont() {
  FFonts.push_back(std::make_unique<TPDFFont>());
  FFonts.back()->FFontNumber = FDocument.NewObjectNumber();
  return *FFonts.back();
}

void TPDFFonts::Clear() {
  FActive = nullptr;
  FActiveIndex = -1;
  FFonts.clear();
}
