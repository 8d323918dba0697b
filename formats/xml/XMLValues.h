// The value forms of the engine's XML document format: integers, switches, colours, character
// sets and pictures as attribute values, and the names of picture files written beside the
// XML file. Every attribute value is a string; names are compared ignoring ASCII case.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

class TBitmap;
class TCustomImageList;
class TGraphic;
class TXMLTag;

// The image lists made while loading (the shared lists of image-list bullets, those of hotspots
// and of image-list list levels). Items and list levels only borrow them, so whoever loads keeps
// this alive as long as the document and its style sheet.
struct TMVXMLImageLists {
  TMVXMLImageLists();
  ~TMVXMLImageLists();
  TMVXMLImageLists(const TMVXMLImageLists&) = delete;
  TMVXMLImageLists& operator=(const TMVXMLImageLists&) = delete;
  std::vector<std::unique_ptr<TCustomImageList>> Lists;
  // A new list sized to Picture, holding Picture masked by its top-left pixel's colour when
  // Masked, else without a mask.
  TCustomImageList& AddNew(const TBitmap& Picture, bool Masked);
};

namespace mvx {

// Decimal with an optional minus sign, or "$" and hexadecimal digits; false (Value unchanged)
// for anything else or a number outside 32 bits.
bool XMLReadInteger(std::string_view Text, int32_t& Value);
// Value when Text is an integer, else Default.
int32_t XMLIntegerOr(std::string_view Text, int32_t Default);
// "1" sets Value, "0" clears it; anything else leaves it.
void XMLReadSwitch(std::string_view Text, bool& Value);
// A colour identifier or an integer; raises EConvertError for anything else.
TColor XMLReadColor(std::string_view Text);
std::string XMLColorText(TColor Color);
// The identifier of a character set of the format's table; false (nothing written) without one.
bool XMLCharsetText(uint8_t Charset, std::string& Text);
// The character set of an identifier (any case); false (Charset unchanged) when unknown.
bool XMLReadCharset(std::string_view Text, uint8_t& Charset);
// Lower-case ASCII copy (attribute and element names are compared this way).
std::string XMLLower(std::string_view Text);

// Appends attributes in the format's forms.
void XMLAddInt(TXMLTag& Tag, const char* Name, int32_t Value);
void XMLAddSwitch(TXMLTag& Tag, const char* Name, bool Value);
void XMLAddColor(TXMLTag& Tag, const char* Name, TColor Value);
void XMLAddText(TXMLTag& Tag, const char* Name, const std::string& Value);

// A picture's stream form as hexadecimal text, and back: a picture of the registered class
// ClassName reading the data. Raises EClassNotFound for a class the graphic registry does not
// know, and whatever the picture raises for data it cannot read.
std::string XMLPictureData(TGraphic& Graphic);
std::unique_ptr<TGraphic> XMLCreatePicture(const std::string& ClassName);
void XMLLoadPictureData(TGraphic& Graphic, std::string_view HexText);
// A picture file: its class from the file's content (or extension), loaded; raises the file
// errors, and EInvalidGraphic for a file no registered class reads.
std::unique_ptr<TGraphic> XMLLoadPictureFile(const std::string& FileName);
// The platform's default file extension of a picture's class ("bmp", "png", ...).
std::string XMLPictureExtension(const TGraphic& Graphic);

// A bitmap from picture data (hexadecimal BMP stream) or from a file.
std::unique_ptr<TBitmap> XMLBitmapFromData(std::string_view HexText);
std::unique_ptr<TBitmap> XMLBitmapFromFile(const std::string& FileName);

// Folder + Base + N + "." + Ext for the first N from 1 whose file does not exist; answers the
// name without the folder.
std::string MVXMLUniqueFileName(const std::string& Folder, const std::string& Base, const std::string& Ext);
// Saves Graphic into Folder under MVXMLUniqueFileName and answers the name.
std::string XMLSavePictureFile(TGraphic& Graphic, const std::string& Folder, const std::string& Base,
                               const std::string& Ext);

}  // namespace mvx
