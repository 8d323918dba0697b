// The parser events of the XML and package imports and the package pictures' placing: the
// window's names for the typing object's handlers and the package road's picture functions.
#include "app/MainWindow.h"

#include "app/import/PackageImport.h"
#include "app/import/XmlTyping.h"

namespace mvx::app {

void TForm1::ParserStartOOoElement(const std::string& Name) {
  Typing->StartOOoElement(Name);
}

void TForm1::ParserEndOOoElement(const std::string& Name) {
  Typing->EndOOoElement(Name);
}

void TForm1::ParserOOoAttribute(const std::string& Name, const std::string& Value) {
  Typing->OOoAttribute(Name, Value);
}

void TForm1::ParserOOoCharData(const std::string& Text) {
  Typing->OOoCharData(Text);
}

void TForm1::ParserStartWordElement(const std::string& Name) {
  Typing->StartWordElement(Name);
}

void TForm1::ParserEndWordElement(const std::string& Name) {
  Typing->EndWordElement(Name);
}

void TForm1::ParserWordAttribute(const std::string& Name, const std::string& Value) {
  Typing->WordAttribute(Name, Value);
}

void TForm1::ParserWordCharData(const std::string& Text) {
  Typing->WordCharData(Text);
}

void TForm1::ReplaceMarkersWithPicture(const std::string& Marker, const std::string& File) {
  mvx::app::ReplaceMarkersWithPicture(MarrowViewEdit1, Marker, File);
}

void TForm1::InsertPackagePictures(const std::string& Folder) {
  mvx::app::InsertPackagePictures(MarrowViewEdit1, Folder);
}

}  // namespace mvx::app
