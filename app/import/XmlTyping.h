// TXmlTyping: the parser events of the XML imports, typing formatted text into the hidden memo.
// One set serves any XML (element names and text), one OpenDocument text ("content.xml") and
// one Office Open XML ("word/document.xml"). The object keeps what the events share: the last
// attribute value, the pending colour and size, whether a picture is being read, the list of
// pictures typed as markers and the style index of the package (built by a first pass over the
// same XML, or over the relationships of an Office Open XML document).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/import/RichMemo.h"

namespace mvx::app {

class TXmlEventParser;

// What the first pass keeps of a package: for each automatic style ("style:style" by
// "style:name") the attributes of the style element and of everything inside it, by name; for
// each relationship ("Relationship" by "Id") its target.
class TPackageStyleIndex {
public:
  using TProperties = std::map<std::string, std::string>;

  void Clear();
  bool Empty() const { return FStyles.empty() && FTargets.empty(); }
  // The automatic styles of an OpenDocument text; false (the index empty) when it is no
  // well-formed XML.
  bool ReadStyles(std::string_view ContentXml);
  // The relationships of an Office Open XML part.
  bool ReadRelationships(std::string_view RelsXml);

  // Null when there is no such style.
  const TProperties* Style(const std::string& Name) const;
  // "" when there is no such relationship.
  std::string Target(const std::string& Id) const;

private:
  std::map<std::string, TProperties> FStyles;
  std::map<std::string, std::string> FTargets;
};

class TXmlTyping {
public:
  // Types into Memo (borrowed).
  explicit TXmlTyping(TRichMemo& Memo) : FMemo(Memo) {}

  // Before a document: the memo emptied, its typing attributes the defaults (no style, left,
  // FontName (the memo's own when empty), Size), the pending values, the flag and the picture
  // list cleared. The style index and the package's pictures stay as they were set.
  void Reset(const std::string& FontName, int32_t Size);

  // The folder the package's pictures were written to (with a trailing "/") and their file
  // names: a picture reference counts only when it names one of them.
  std::string PictureFolder;
  std::set<std::string> PackagePictures;
  TPackageStyleIndex Index;

  // The marker texts of an OpenDocument import's pictures, in the order typed (each is the
  // picture file's path).
  const std::vector<std::string>& Pictures() const { return FPictures; }
  const std::string& LastAttributeValue() const { return FLastAttributeValue; }
  const std::string& PendingColor() const { return FPendingColor; }
  const std::string& PendingSize() const { return FPendingSize; }
  bool InsidePicture() const { return FInsidePicture; }

  // The handlers a parse is bound to: any XML (collapsed data, no attributes), OpenDocument and
  // Office Open XML (data as written).
  void BindGenericXml(TXmlEventParser& Parser);
  void BindOpenDocument(TXmlEventParser& Parser);
  void BindWord(TXmlEventParser& Parser);

  // --- OpenDocument (the generic road uses the start element and character data too) ---
  void StartOOoElement(const std::string& Name);
  void EndOOoElement(const std::string& Name);
  void OOoAttribute(const std::string& Name, const std::string& Value);
  void OOoCharData(const std::string& Text);

  // --- Office Open XML (the generic road uses the end element too) ---
  void StartWordElement(const std::string& Name);
  void EndWordElement(const std::string& Name);
  void WordAttribute(const std::string& Name, const std::string& Value);
  void WordCharData(const std::string& Text);

  // The most blanks one "text:s" element types.
  static constexpr int32_t MaxSpaces = 1000;

private:
  // The attributes of an automatic style applied to the typing attributes.
  void ApplyStyle(const TPackageStyleIndex::TProperties& Style);
  // The typing attributes back to the document's defaults (bold, italic and underline off).
  void DefaultLook();

  TRichMemo& FMemo;
  TRichMemo::TAttributes FDefaults;
  std::string FLastAttributeValue;
  // Six hex digits in blue, green, red order, and one to three digits of half points.
  std::string FPendingColor, FPendingSize;
  bool FInsidePicture = false;
  std::vector<std::string> FPictures;
  // The open elements' names, innermost last (for the element an attribute belongs to).
  std::vector<std::string> FOpen;
  // OpenDocument: the text is typed as paragraphs' content; the look in force where each open
  // span began; the blanks of the open "text:s".
  bool FOpenDocument = false;
  int32_t FParagraphDepth = 0;
  // Inside what is no text of the document: the style definitions (whose names are no
  // references to styles), text taken out by tracked changes, pictures' titles.
  int32_t FDefinitionDepth = 0;
  std::vector<TRichMemo::TAttributes> FSpanLooks;
  int32_t FSpaces = 0;
  // Office Open XML: bound to its events; inside "w:t", inside text that is no document text.
  bool FWord = false;
  int32_t FTextDepth = 0, FSkipDepth = 0;
};

}  // namespace mvx::app
