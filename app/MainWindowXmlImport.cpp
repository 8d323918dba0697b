// The parser events of the generic XML import: element names and character data typed into
// the hidden memo RMemo, whose content then becomes the document as RTF.
#include "app/MainWindow.h"

#include <charconv>

#include "app/import/RichMemo.h"

namespace mvx::app {

namespace {

std::string Upper(std::string Text) {
  for (char& C : Text)
    if (C >= 'a' && C <= 'z')
      C = char(C - 'a' + 'A');
  return Text;
}

// Text as a whole number in Base; false for anything else.
bool ParseNumber(const std::string& Text, int Base, int& Value) {
  if (Text.empty())
    return false;
  const char* End = Text.data() + Text.size();
  auto [Stop, Error] = std::from_chars(Text.data(), End, Value, Base);
  return Error == std::errc() && Stop == End;
}

}  // namespace

void TForm1::ParserStartOOoElement(const std::string& Name) {
  const std::string Key = Upper(Name);
  if (Key == "B")
    RMemo->SelAttributes.Bold = true;
  else if (Key == "I")
    RMemo->SelAttributes.Italic = true;
  else if (Key == "U")
    RMemo->SelAttributes.Underline = true;
}

void TForm1::ParserEndWordElement(const std::string& Name) {
  RMemo->SelectionCollapse();
  TRichMemo::TAttributes& Typing = RMemo->SelAttributes;
  if (Name == "pic:pic") {
    FInsidePicture = false;
  } else if (Name == "w:br" || Name == "w:pPr" || Name == "w:p" || Name == "w:framePr") {
    RMemo->InsertText("\n");
  } else if (Name == "w:color") {
    // The pending colour holds its bytes blue, green, red.
    int Color = 0;
    if (!FPendingColor.empty() && ParseNumber(FPendingColor, 16, Color))
      Typing.Color = TColor(Color);
  } else if (Name == "w:b") {
    Typing.Bold = true;
  } else if (Name == "w:i") {
    Typing.Italic = true;
  } else if (Name == "w:u") {
    Typing.Underline = true;
  } else if (Name == "w:sz") {
    // Half points.
    int Size = 0;
    if (!FPendingSize.empty() && FPendingSize.size() <= 3 && ParseNumber(FPendingSize, 10, Size) &&
        Size > 10)
      Typing.Size = Size / 2;
  }
}

void TForm1::ParserOOoCharData(const std::string& Text) {
  RMemo->SelectionCollapse();
  if (!Text.empty())
    RMemo->InsertText(Text);
  RMemo->SetAlignment(TRichMemo::taLeft);
}

}  // namespace mvx::app
