// The parser events of the XML imports. OpenDocument text is typed as its paragraphs' content,
// with the looks of its automatic styles; Office Open XML as the text of its runs, with each
// run's own properties. Pictures become marker texts (their file's path) that the package road
// replaces with the pictures once the text is in the editor.
#include "app/import/XmlTyping.h"

#include <charconv>

#include "app/import/XmlEventParser.h"

namespace mvx::app {

namespace {

std::string Upper(std::string Text) {
  for (char& C : Text)
    if (C >= 'a' && C <= 'z')
      C = char(C - 'a' + 'A');
  return Text;
}

// Text as a whole number in Base; false for anything else.
bool ParseNumber(std::string_view Text, int Base, int& Value) {
  if (Text.empty())
    return false;
  const char* End = Text.data() + Text.size();
  auto [Stop, Error] = std::from_chars(Text.data(), End, Value, Base);
  return Error == std::errc() && Stop == End;
}

bool AllDigits(std::string_view Text, bool Hex) {
  if (Text.empty())
    return false;
  for (char C : Text) {
    const bool Digit = C >= '0' && C <= '9';
    const bool Letter = (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F');
    if (!Digit && !(Hex && Letter))
      return false;
  }
  return true;
}

bool IsBlank(char C) {
  return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

bool OnlyBlanks(std::string_view Text) {
  for (char C : Text)
    if (!IsBlank(C))
      return false;
  return true;
}

// An automatic style's name: "P", "T" or "fr" followed by a whole number.
bool IsAutomaticStyleName(const std::string& Value) {
  std::string_view Number;
  if (Value.size() > 1 && (Value[0] == 'P' || Value[0] == 'T'))
    Number = std::string_view(Value).substr(1);
  else if (Value.size() > 2 && Value.compare(0, 2, "fr") == 0)
    Number = std::string_view(Value).substr(2);
  return AllDigits(Number, false);
}

// "RRGGBB" as the memo's colour (bytes blue, green, red).
bool ReadRGB(std::string_view Hex, TColor& Color) {
  int Value = 0;
  if (Hex.size() != 6 || !AllDigits(Hex, true) || !ParseNumber(Hex, 16, Value))
    return false;
  Color = TColor(((Value & 0xFF) << 16) | (Value & 0xFF00) | ((Value >> 16) & 0xFF));
  return true;
}

// A switch element's "w:val": absent or anything but "0", "false", "off" (or "none" for an
// underline) turns the style on.
bool SwitchValue(const std::string& Value) {
  return Value != "0" && Value != "false" && Value != "off" && Value != "none";
}

}  // namespace

// --- The style index ---------------------------------------------------------------------

void TPackageStyleIndex::Clear() {
  FStyles.clear();
  FTargets.clear();
}

bool TPackageStyleIndex::ReadStyles(std::string_view ContentXml) {
  Clear();
  TXmlEventParser Parser;
  int32_t Depth = 0;  // elements open inside the current "style:style"
  TProperties* Current = nullptr;
  bool StyleStarted = false;
  Parser.OnStartElement = [&](const std::string& Name) {
    StyleStarted = false;
    if (Current != nullptr) {
      ++Depth;
      return;
    }
    if (Name == "style:style") {
      StyleStarted = true;
      Depth = 1;
    }
  };
  Parser.OnAttribute = [&](const std::string& Name, const std::string& Value) {
    if (StyleStarted && Name == "style:name") {
      Current = &FStyles[Value];
      Current->clear();
      StyleStarted = false;
      return;
    }
    // The first of each property wins, as a look-up in the style's text finds it.
    if (Current != nullptr)
      Current->emplace(Name, Value);
  };
  Parser.OnEndElement = [&](const std::string&) {
    if (Current != nullptr && --Depth == 0)
      Current = nullptr;
    StyleStarted = false;
  };
  if (Parser.ParseBuffer(ContentXml))
    return true;
  Clear();
  return false;
}

bool TPackageStyleIndex::ReadRelationships(std::string_view RelsXml) {
  Clear();
  TXmlEventParser Parser;
  bool InRelationship = false;
  std::string Id, Target;
  auto Keep = [&] {
    if (InRelationship && !Id.empty())
      FTargets.emplace(Id, Target);
    InRelationship = false;
  };
  Parser.OnStartElement = [&](const std::string& Name) {
    Keep();
    InRelationship = Name == "Relationship";
    Id.clear();
    Target.clear();
  };
  Parser.OnAttribute = [&](const std::string& Name, const std::string& Value) {
    if (Name == "Id")
      Id = Value;
    else if (Name == "Target")
      Target = Value;
  };
  Parser.OnEndElement = [&](const std::string&) { Keep(); };
  if (Parser.ParseBuffer(RelsXml))
    return true;
  Clear();
  return false;
}

const TPackageStyleIndex::TProperties* TPackageStyleIndex::Style(const std::string& Name) const {
  const auto Found = FStyles.find(Name);
  return Found == FStyles.end() ? nullptr : &Found->second;
}

std::string TPackageStyleIndex::Target(const std::string& Id) const {
  const auto Found = FTargets.find(Id);
  return Found == FTargets.end() ? std::string() : Found->second;
}

// --- State and binding -------------------------------------------------------------------

void TXmlTyping::Reset(const std::string& FontName, int32_t Size) {
  FMemo.Clear();
  FDefaults = TRichMemo::TAttributes{};
  if (!FontName.empty())
    FDefaults.FontName = FontName;
  FDefaults.Size = Size;
  FMemo.SelAttributes = FDefaults;
  FMemo.SetAlignment(TRichMemo::taLeft);
  FLastAttributeValue.clear();
  FPendingColor.clear();
  FPendingSize.clear();
  FInsidePicture = false;
  FPictures.clear();
  FOpen.clear();
  FParagraphDepth = 0;
  FDefinitionDepth = 0;
  FSpanLooks.clear();
  FSpaces = 0;
  FTextDepth = 0;
  FSkipDepth = 0;
}

void TXmlTyping::DefaultLook() {
  FMemo.SelAttributes = FDefaults;
}

void TXmlTyping::BindGenericXml(TXmlEventParser& Parser) {
  FOpenDocument = false;
  FWord = false;
  Parser.NormalizeData = true;
  Parser.OnStartElement = [this](const std::string& Name) { StartOOoElement(Name); };
  Parser.OnEndElement = [this](const std::string& Name) { EndWordElement(Name); };
  Parser.OnCharData = [this](const std::string& Text) { OOoCharData(Text); };
  Parser.OnAttribute = nullptr;
}

void TXmlTyping::BindOpenDocument(TXmlEventParser& Parser) {
  FOpenDocument = true;
  FWord = false;
  Parser.NormalizeData = false;
  Parser.OnStartElement = [this](const std::string& Name) { StartOOoElement(Name); };
  Parser.OnEndElement = [this](const std::string& Name) { EndOOoElement(Name); };
  Parser.OnCharData = [this](const std::string& Text) { OOoCharData(Text); };
  Parser.OnAttribute = [this](const std::string& Name, const std::string& Value) {
    OOoAttribute(Name, Value);
  };
}

void TXmlTyping::BindWord(TXmlEventParser& Parser) {
  FOpenDocument = false;
  FWord = true;
  Parser.NormalizeData = false;
  Parser.OnStartElement = [this](const std::string& Name) { StartWordElement(Name); };
  Parser.OnEndElement = [this](const std::string& Name) { EndWordElement(Name); };
  Parser.OnCharData = [this](const std::string& Text) { WordCharData(Text); };
  Parser.OnAttribute = [this](const std::string& Name, const std::string& Value) {
    WordAttribute(Name, Value);
  };
}

// --- OpenDocument ------------------------------------------------------------------------

void TXmlTyping::StartOOoElement(const std::string& Name) {
  TRichMemo::TAttributes& Typing = FMemo.SelAttributes;
  const std::string Key = Upper(Name);
  if (Key == "B")
    Typing.Bold = true;
  else if (Key == "I")
    Typing.Italic = true;
  else if (Key == "U")
    Typing.Underline = true;
  if (!FOpenDocument)
    return;
  FOpen.push_back(Name);
  // Style definitions, the text that tracked changes took out and a picture's title and
  // description are no text of the document.
  if (FDefinitionDepth > 0 || Name == "office:automatic-styles" ||
      Name == "office:font-face-decls" || Name == "text:tracked-changes" || Name == "svg:title" ||
      Name == "svg:desc") {
    ++FDefinitionDepth;
    return;
  }
  if (Name == "text:p" || Name == "text:h") {
    // A paragraph starts in the document's look; its style follows as an attribute.
    if (FParagraphDepth++ == 0)
      DefaultLook();
  } else if (Name == "text:span") {
    FSpanLooks.push_back(Typing);
  } else if (Name == "text:s") {
    FSpaces = 1;
  }
}

void TXmlTyping::EndOOoElement(const std::string& Name) {
  TRichMemo::TAttributes& Typing = FMemo.SelAttributes;
  if (!FOpen.empty())
    FOpen.pop_back();
  if (FDefinitionDepth > 0) {
    --FDefinitionDepth;
    return;
  }
  const std::string Key = Upper(Name);
  if (Key == "B") {
    Typing.Bold = false;
  } else if (Key == "I") {
    Typing.Italic = false;
  } else if (Key == "U") {
    Typing.Underline = false;
  } else if (Name == "text:h" || Name == "text:p") {
    FMemo.InsertText("\n");
    // The next paragraph starts left; this one keeps the alignment its style gave it.
    FMemo.SetAlignment(TRichMemo::taLeft);
    if (FParagraphDepth > 0)
      --FParagraphDepth;
  } else if (Name == "text:span") {
    // The look of the span's style ends with it.
    if (!FSpanLooks.empty()) {
      Typing = FSpanLooks.back();
      FSpanLooks.pop_back();
    }
  } else if (Name == "text:line-break") {
    FMemo.InsertText("\n");
  } else if (Name == "text:tab") {
    FMemo.InsertText("\t");
  } else if (Name == "text:s") {
    FMemo.InsertText(std::string(size_t(FSpaces), ' '));
    FSpaces = 0;
  }
  Typing.Bold = false;
  Typing.Italic = false;
  Typing.Underline = false;
}

void TXmlTyping::OOoCharData(const std::string& Text) {
  FMemo.SelectionCollapse();
  if (!FOpenDocument) {
    // Nothing of any other XML sets an alignment: its text stays left.
    if (!Text.empty())
      FMemo.InsertText(Text);
    FMemo.SetAlignment(TRichMemo::taLeft);
    return;
  }
  // Only paragraphs hold text; inside them every white-space character is a blank, and a run
  // of them one blank.
  if (FParagraphDepth == 0 || FDefinitionDepth > 0 || Text.empty())
    return;
  std::string Typed;
  Typed.reserve(Text.size());
  for (char C : Text) {
    if (IsBlank(C)) {
      if (!Typed.empty() && Typed.back() == ' ')
        continue;
      C = ' ';
    }
    Typed += C;
  }
  FMemo.InsertText(Typed);
}

void TXmlTyping::OOoAttribute(const std::string& Name, const std::string& Value) {
  if (FDefinitionDepth > 0)
    return;
  TRichMemo::TAttributes& Typing = FMemo.SelAttributes;
  // Step 1.
  Typing.Bold = false;
  Typing.Italic = false;
  Typing.Underline = false;
  FLastAttributeValue = Value;
  // Step 2: a value that does not read changes nothing.
  int Number = 0;
  if (Name == "FontName") {
    Typing.FontName = Value;
    return;
  }
  if (Name == "PointSize") {
    if (ParseNumber(Value, 10, Number) && Number > 0)
      Typing.Size = Number;
    return;
  }
  if (Name == "Color") {
    if (ParseNumber(Value, 10, Number))
      Typing.Color = TColor(Number);
    return;
  }
  if (Name == "text:c" && !FOpen.empty() && FOpen.back() == "text:s") {
    if (ParseNumber(Value, 10, Number) && Number > 0)
      FSpaces = Number < MaxSpaces ? Number : MaxSpaces;
    return;
  }
  // Step 3: only pictures the package itself brought.
  if (Name == "xlink:href") {
    const size_t At = Value.find("Pictures/");
    if (At == std::string::npos)
      return;
    const std::string File = Value.substr(At + 9);
    if (PackagePictures.count(File) == 0)
      return;
    const std::string Path = PictureFolder + File;
    FPictures.push_back(Path);
    FMemo.SelectionCollapse();
    FMemo.InsertText(Path + "\n");
    return;
  }
  // Step 4.
  if (!IsAutomaticStyleName(Value))
    return;
  if (const TPackageStyleIndex::TProperties* Style = Index.Style(Value))
    ApplyStyle(*Style);
}

void TXmlTyping::ApplyStyle(const TPackageStyleIndex::TProperties& Style) {
  TRichMemo::TAttributes& Typing = FMemo.SelAttributes;
  auto Property = [&](const char* Key, std::string& Value) {
    const auto Found = Style.find(Key);
    if (Found == Style.end())
      return false;
    Value = Upper(Found->second.substr(0, 20));
    return true;
  };
  auto Alignment = [](const std::string& Value) {
    if (Value == "RIGHT" || Value == "END")
      return TRichMemo::taRight;
    if (Value == "CENTER")
      return TRichMemo::taCenter;
    return TRichMemo::taLeft;
  };
  std::string Value;
  // A style without an alignment of its own leaves the paragraph's; "fo:text-align" wins.
  if (Property("style:horizontal-pos", Value))
    FMemo.SetAlignment(Alignment(Value));
  if (Property("fo:text-align", Value))
    FMemo.SetAlignment(Alignment(Value));
  Typing.Underline = Property("style:text-underline-style", Value) && Value != "NONE";
  if (Property("fo:color", Value) && Value.size() == 7 && Value[0] == '#')
    ReadRGB(std::string_view(Value).substr(1), Typing.Color);
  if (Property("fo:font-weight", Value) && Value.rfind("BOLD", 0) == 0)
    Typing.Bold = true;
  if (Property("fo:font-style", Value) && Value.rfind("ITALIC", 0) == 0)
    Typing.Italic = true;
  if (const auto Font = Style.find("style:font-name"); Font != Style.end() && !Font->second.empty())
    Typing.FontName = Font->second;
  if (Property("fo:font-size", Value)) {
    const size_t Points = Value.find("PT");
    int Size = 0;
    Typing.Size = Points != std::string::npos &&
                          ParseNumber(std::string_view(Value).substr(0, Points), 10, Size) &&
                          Size > 0
                      ? Size
                      : 12;
  }
}

// --- Office Open XML ---------------------------------------------------------------------

void TXmlTyping::StartWordElement(const std::string& Name) {
  const bool InParagraphProperties = !FOpen.empty() && FOpen.back() == "w:pPr";
  FOpen.push_back(Name);
  // Field codes, deleted text, the looks before a tracked change, the paragraph mark's look and
  // the fallback copy of what a newer element holds are no part of the document's text.
  if (FSkipDepth > 0 || Name == "w:instrText" || Name == "w:delText" || Name == "w:rPrChange" ||
      Name == "w:pPrChange" || Name == "mc:Fallback" ||
      (Name == "w:rPr" && InParagraphProperties)) {
    ++FSkipDepth;
    return;
  }
  if (Name == "pic:pic") {
    FInsidePicture = true;
  } else if (Name == "w:r") {
    // A run's look is its own properties on the document's defaults.
    DefaultLook();
  } else if (Name == "w:t") {
    ++FTextDepth;
  }
}

void TXmlTyping::WordAttribute(const std::string& Name, const std::string& Value) {
  FLastAttributeValue = Value;
  if (FSkipDepth > 0)
    return;
  TRichMemo::TAttributes& Typing = FMemo.SelAttributes;
  const std::string& Element = FOpen.empty() ? std::string() : FOpen.back();
  if (Name == "r:embed" && FInsidePicture) {
    const std::string Target = Index.Target(Value);
    if (Target.rfind("media/", 0) != 0)
      return;
    const std::string File = Target.substr(6);
    if (PackagePictures.count(File) == 0)
      return;
    FMemo.SelectionCollapse();
    FMemo.InsertText(PictureFolder + Upper(File) + "-");
    return;
  }
  if (Name == "w:b") {
    Typing.Bold = true;
  } else if (Name == "w:i") {
    Typing.Italic = true;
  } else if (Name == "w:u") {
    Typing.Underline = true;
  } else if (Name == "w:ascii") {
    Typing.FontName = Value;
  } else if (Name == "w:val") {
    if (Element == "w:jc") {
      FMemo.SetAlignment(Value == "center"                    ? TRichMemo::taCenter
                         : Value == "right" || Value == "end" ? TRichMemo::taRight
                                                              : TRichMemo::taLeft);
    } else if (Element == "w:color") {
      // Six hex digits RRGGBB, kept blue, green, red; "auto" and the like keep the colour.
      FPendingColor.clear();
      if (Value.size() == 6 && AllDigits(Value, true))
        FPendingColor = Value.substr(4, 2) + Value.substr(2, 2) + Value.substr(0, 2);
    } else if (Element == "w:sz") {
      FPendingSize = Value.size() <= 3 && AllDigits(Value, false) ? Value : std::string();
    } else if ((Element == "w:b" || Element == "w:i" || Element == "w:u") && !SwitchValue(Value)) {
      // An explicit "off": the end of the element then switches nothing on.
      FOpen.back() += "-off";
    }
  }
}

void TXmlTyping::EndWordElement(const std::string& Name) {
  std::string Element = Name;
  if (!FOpen.empty()) {
    Element = FOpen.back();
    FOpen.pop_back();
  }
  if (FSkipDepth > 0) {
    --FSkipDepth;
    return;
  }
  if (Name == "w:t" && FTextDepth > 0)
    --FTextDepth;
  FMemo.SelectionCollapse();
  TRichMemo::TAttributes& Typing = FMemo.SelAttributes;
  if (Name == "pic:pic") {
    FInsidePicture = false;
  } else if (Name == "w:br" || Name == "w:p" ||
             (!FWord && (Name == "w:pPr" || Name == "w:framePr"))) {
    // A document's paragraph properties end no paragraph: its text follows them.
    FMemo.InsertText("\n");
    // The next paragraph starts left; this one keeps its "w:jc".
    if (Name == "w:p")
      FMemo.SetAlignment(TRichMemo::taLeft);
  } else if (Name == "w:tab") {
    // A tab in a run (not a tab stop of the paragraph's properties).
    if (FOpen.empty() || FOpen.back() == "w:r")
      FMemo.InsertText("\t");
  } else if (Name == "w:color") {
    // Blue, green, red: the colour's own byte order.
    int Color = 0;
    if (!FPendingColor.empty() && ParseNumber(FPendingColor, 16, Color))
      Typing.Color = TColor(Color);
  } else if (Name == "w:b" && Element == Name) {
    Typing.Bold = true;
  } else if (Name == "w:i" && Element == Name) {
    Typing.Italic = true;
  } else if (Name == "w:u" && Element == Name) {
    Typing.Underline = true;
  } else if (Name == "w:sz") {
    // Half points.
    int Size = 0;
    if (!FPendingSize.empty() && FPendingSize.size() <= 3 && ParseNumber(FPendingSize, 10, Size) &&
        Size > 10)
      Typing.Size = Size / 2;
  }
}

void TXmlTyping::WordCharData(const std::string& Text) {
  // Document text lies in "w:t"; white space between elements is none.
  if (FSkipDepth > 0 || (FTextDepth == 0 && OnlyBlanks(Text)))
    return;
  FMemo.SelectionCollapse();
  if (!Text.empty())
    FMemo.InsertText(Text);
  TRichMemo::TAttributes& Typing = FMemo.SelAttributes;
  Typing.Bold = false;
  Typing.Italic = false;
  Typing.Underline = false;
}

}  // namespace mvx::app
