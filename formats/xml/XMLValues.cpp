/*
 * Converts integers, switches, colours, character sets and pictures to and from the strings held
 * in XML attributes, and keeps the image lists made from loaded pictures. Reading helpers either
 * report failure and leave the caller's variable alone, or raise where no default makes sense.
 * Embedded pictures pass through a memory stream and hexadecimal text in both directions; pictures
 * kept outside the XML get a numbered file name that is not yet taken. The functions share no
 * state beyond a constant character set table.
 */
#include "formats/xml/XMLValues.h"

#include <charconv>

#include "engine/model/NativeRecords.h"
#include "formats/xml/XMLTree.h"
#include "platform/Color.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/Stream.h"
#include "platform/graphics/Graphic.h"
#include "platform/pictures/GraphicFactory.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/ImageList.h"
#include "platform/pictures/Picture.h"

namespace mvx {

namespace {

// The character sets the format names; others are not written.
constexpr struct {
  // Both directions search this table from the top. Each number and each name occurs once, so a
  // value that is written reads back as itself.
  uint8_t Value;
  const char* Ident;
} Charsets[] = {
    {0, "ANSI_CHARSET"},         {1, "DEFAULT_CHARSET"},      {2, "SYMBOL_CHARSET"},      {77, "MAC_CHARSET"},
    {128, "SHIFTJIS_CHARSET"},   {129, "HANGEUL_CHARSET"},    {130, "JOHAB_CHARSET"},     {134, "GB2312_CHARSET"},
    {136, "CHINESEBIG5_CHARSET"}, {161, "GREEK_CHARSET"},     {162, "TURKISH_CHARSET"},   {177, "HEBREW_CHARSET"},
    {178, "ARABIC_CHARSET"},     {186, "BALTIC_CHARSET"},     {204, "RUSSIAN_CHARSET"},   {222, "THAI_CHARSET"},
    {238, "EASTEUROPE_CHARSET"}, {255, "OEM_CHARSET"},
};

}  // namespace

// The explicit range test keeps this independent of the locale; bytes from 0x80 up pass through
// unchanged, so UTF-8 text is not damaged.
std::string XMLLower(std::string_view Text) {
  std::string Out(Text);
  for (char& C : Out)
    if (C >= 'A' && C <= 'Z') C = char(C - 'A' + 'a');
  return Out;
}

bool XMLReadInteger(std::string_view Text, int32_t& Value) {
  if (Text.empty()) return false;
  int64_t Number = 0;
  const char* First = Text.data();
  const char* Last = Text.data() + Text.size();
  std::from_chars_result Result{};
  // The dollar sign is skipped by hand because from_chars knows no such prefix. "$FF" gives 255
  // and "$FFFFFFFF" gives -1, while a lone "$" or a minus sign after it fails.
  if (Text.front() == '$') {
    uint64_t Unsigned = 0;
    Result = std::from_chars(First + 1, Last, Unsigned, 16);
    if (Result.ec != std::errc() || Unsigned > 0xFFFFFFFFu) return false;
    Number = int64_t(int32_t(uint32_t(Unsigned)));  // eight digits: two's complement
  } else {
    // Parsing into 64 bits lets the range test see numbers just outside 32 bits: 2147483648
    // parses, then is refused. from_chars accepts neither leading spaces nor a plus sign.
    Result = std::from_chars(First, Last, Number, 10);
    if (Result.ec != std::errc() || Number < INT32_MIN || Number > INT32_MAX) return false;
  }
  // The whole text must be consumed: "12px" stops at the "p" and is refused. Value is assigned
  // only after this last test, which XMLIntegerOr relies on.
  if (Result.ptr != Last) return false;
  Value = int32_t(Number);
  return true;
}

int32_t XMLIntegerOr(std::string_view Text, int32_t Default) {
  // The by-value parameter doubles as the result: a failed read leaves the default in it, so the
  // return value can be ignored.
  XMLReadInteger(Text, Default);
  return Default;
}

void XMLReadSwitch(std::string_view Text, bool& Value) {
  if (Text == "1") Value = true;
  if (Text == "0") Value = false;
}

TColor XMLReadColor(std::string_view Text) {
  TColor Color = 0;
  // Identifiers are tried first; only text that is not one goes on to the integer reader.
  if (IdentToColor(std::string(Text), Color)) return Color;
  int32_t Number = 0;
  if (!XMLReadInteger(Text, Number))
    throw EConvertError(Format("'%s' is not a valid integer value", {std::string(Text)}));
  return TColor(Number);
}

std::string XMLColorText(TColor Color) { return ColorToString(Color); }

bool XMLCharsetText(uint8_t Charset, std::string& Text) {
  for (const auto& C : Charsets)
    if (C.Value == Charset) {
      Text = C.Ident;
      return true;
    }
  return false;
}

bool XMLReadCharset(std::string_view Text, uint8_t& Charset) {
  const std::string Lower = XMLLower(Text);
  for (const auto& C : Charsets)
    if (XMLLower(C.Ident) == Lower) {
      Charset = C.Value;
      return true;
    }
  return false;
}

void XMLAddInt(TXMLTag& Tag, const char* Name, int32_t Value) { Tag.Attributes.Add(Name, std::to_string(Value)); }
void XMLAddSwitch(TXMLTag& Tag, const char* Name, bool Value) { Tag.Attributes.Add(Name, Value ? "1" : "0"); }
void XMLAddColor(TXMLTag& Tag, const char* Name, TColor Value) { Tag.Attributes.Add(Name, XMLColorText(Value)); }
void XMLAddText(TXMLTag& Tag, const char* Name, const std::string& Value) { Tag.Attributes.Add(Name, Value); }

std::string XMLPictureData(TGraphic& Graphic) {
  TMemoryStream Stream;
  Graphic.SaveToStream(Stream);
  return MVFStreamToHexText(Stream);
}

std::unique_ptr<TGraphic> XMLCreatePicture(const std::string& ClassName) {
  std::unique_ptr<TGraphic> Graphic = CreateGraphic(ClassName);
  if (!Graphic) throw EClassNotFound(Format("Class %s not found", {ClassName}));
  return Graphic;
}

void XMLLoadPictureData(TGraphic& Graphic, std::string_view HexText) {
  TMemoryStream Stream;
  if (!MVFHexTextToStream(HexText, Stream)) throw EInvalidGraphic("The picture data is not hexadecimal");
  // Rewinds so that the graphic reads from the first byte, wherever decoding left the position.
  Stream.SetPosition(0);
  Graphic.LoadFromStream(Stream);
}

std::unique_ptr<TGraphic> XMLLoadPictureFile(const std::string& FileName) {
  TPicture Picture;
  Picture.LoadFromFile(FileName);
  if (Picture.Graphic() == nullptr) throw EInvalidGraphic(Format("%s is not a picture", {FileName}));
  // Picture is local to this function, so the caller receives a clone that it owns.
  return Picture.Graphic()->Clone();
}

std::string XMLPictureExtension(const TGraphic& Graphic) { return Graphic.DefaultExtension(); }

std::unique_ptr<TBitmap> XMLBitmapFromData(std::string_view HexText) {
  auto Bitmap = std::make_unique<TBitmap>();
  XMLLoadPictureData(*Bitmap, HexText);
  return Bitmap;
}

std::unique_ptr<TBitmap> XMLBitmapFromFile(const std::string& FileName) {
  auto Bitmap = std::make_unique<TBitmap>();
  Bitmap->LoadFromFile(FileName);
  return Bitmap;
}

// Folder is joined as it stands, so it must end with a path separator. With "img1.png" present,
// Base "img" and Ext "png" give "img2.png". Nothing is created here: until the file is saved,
// another call returns the same name.
std::string MVXMLUniqueFileName(const std::string& Folder, const std::string& Base, const std::string& Ext) {
  for (int32_t N = 1;; ++N) {
    std::string Name = Base + std::to_string(N) + "." + Ext;
    if (!FileExists(Folder + Name)) return Name;
  }
}

std::string XMLSavePictureFile(TGraphic& Graphic, const std::string& Folder, const std::string& Base,
                               const std::string& Ext) {
  std::string Name = MVXMLUniqueFileName(Folder, Base, Ext);
  Graphic.SaveToFile(Folder + Name);
  return Name;
}

}  // namespace mvx

// Defined here, where the image list header is included, because unique_ptr needs the complete
// type to destroy its elements.
TMVXMLImageLists::TMVXMLImageLists() = default;
TMVXMLImageLists::~TMVXMLImageLists() = default;

TCustomImageList& TMVXMLImageLists::AddNew(const TBitmap& Picture, bool Masked) {
  auto List = std::make_unique<TCustomImageList>(Picture.Width(), Picture.Height());
  if (Masked)
    List->AddMasked(Picture, Picture.Pixel(0, 0));
  else
    List->Add(Picture, nullptr);
  // The vector holds pointers, so its growth does not move the lists, and references returned
  // earlier stay valid while their entries remain.
  Lists.push_back(std::move(List));
  return *Lists.back();
}
