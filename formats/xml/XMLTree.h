// The XML layer of the engine's XML document format: an in-memory tree of elements with
// attributes and character data, a forgiving single-pass parser that turns a whole file into
// that tree, and a writer that prints the tree one element per line after an XML declaration.
// It knows nothing of documents.
//
// The parser accepts what the format's writers have produced over time (raw "&" and "<" in
// attribute values, end markups that do not name the element they close) and records, beside
// the tree, whether the text was complete: every construct terminated, every element closed, no
// character reference it could not decode, and no element nested deeper than MaxXMLDepth.
// Callers that load a document refuse a tree that is not complete.
//
// Characters that XML 1.0 does not allow anywhere, not even as references (the control
// characters other than TAB, CR and LF, U+FFFE, U+FFFF and unpaired surrogates), are written in
// an escape of this format's own: an element whose text or attribute values hold one gets the
// attribute escaped="1", and in its text and values each such character is "%" and two
// hexadecimal digits (below U+0100) or "%u" and four, and "%" itself "%25". The parser undoes
// the escape and drops the marker, so that the tree reads back as it was written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"

class TStream;
class TXMLTag;
class TXMLTree;

// Raised by the writer for a tree nested deeper than MaxXMLDepth.
MVX_DECLARE_EXCEPTION(EXMLError, Exception);

// Elements nest at most this deep (the tree's top-level elements are at depth 1). A document
// with tables nested twenty deep stays far below it.
inline constexpr int32_t MaxXMLDepth = 256;

// The kinds of an element's Text.
enum TXMLTextKind : uint8_t {
  xtkAnsi = 0,    // single bytes in the element's TextCodePage
  xtkRawWide = 1, // UTF-16 code units, low byte first, in a byte string
  xtkUTF8 = 2     // UTF-8 bytes
};

class TXMLAttr {
public:
  std::string Name;   // as read, case kept
  std::string Value;  // decoded
};

// An owning list of attributes in document order.
class TXMLAttrList {
public:
  TXMLAttr* Add(std::string Name, std::string Value);
  // Removes and frees the attribute at Index; EListError outside the list.
  void Delete(int32_t Index);
  void Clear() { FItems.clear(); }
  int32_t Count() const { return int32_t(FItems.size()); }
  // Raises EListError for an index outside the list.
  TXMLAttr* Items(int32_t Index) const;
  // The first attribute whose name equals Name with ASCII letters lower-cased; null if none.
  TXMLAttr* FindAttr(std::string_view Name) const;

private:
  std::vector<std::unique_ptr<TXMLAttr>> FItems;
};

// An owning list of child elements in document order; clearing it frees the subtrees.
class TXMLTagList {
public:
  TXMLTag* Add(std::string_view Name, TXMLTag* Parent, TXMLTree* Tree);
  TXMLTag* Insert(int32_t Index, std::string_view Name, TXMLTag* Parent, TXMLTree* Tree);
  // Takes over an element made by the caller.
  TXMLTag* Append(std::unique_ptr<TXMLTag> Tag);
  void Clear() { FItems.clear(); }
  int32_t Count() const { return int32_t(FItems.size()); }
  TXMLTag* Items(int32_t Index) const;
  // The first child whose name equals Name ignoring ASCII case; null if none.
  TXMLTag* FindTag(std::string_view Name) const;

private:
  std::vector<std::unique_ptr<TXMLTag>> FItems;
};

class TXMLTag {
public:
  // Makes an element from the content of a start markup: a name, optionally followed by a
  // space and attributes in double quotes. Writers pass a bare name.
  TXMLTag(std::string_view Source, TXMLTag* Parent, TXMLTree* Tree);
  virtual ~TXMLTag();
  TXMLTag(const TXMLTag&) = delete;
  TXMLTag& operator=(const TXMLTag&) = delete;

  // Appends the element's lines: indented by Level TABs when Indent is on, UTF-8 when UTF8.
  // Raises EXMLError for a subtree nested deeper than MaxXMLDepth.
  void WriteLines(std::vector<std::string>& Lines, bool Indent, bool UTF8) const;

  std::string Name;
  std::string Text;
  int32_t Level = -1;
  TXMLTagList Children;
  TXMLAttrList Attributes;
  TXMLTag* Parent = nullptr;  // not owned
  TXMLTree* Tree = nullptr;   // not owned
  TXMLTextKind TextKind = xtkAnsi;
  uint32_t NameCodePage = 0;  // of the name and the attribute values, used when writing UTF-8
  uint32_t TextCodePage = 0;  // of single-byte Text, used when writing UTF-8

  // Convenience for the document routines: the value of an attribute found ignoring case, or
  // Default.
  const std::string& AttrOr(std::string_view AttrName, const std::string& Default) const;
  // Text as single bytes in CodePage, whatever its kind.
  std::string TextInCodePage(uint32_t CodePage) const;

private:
  friend class TXMLParser;
  void WriteLinesAt(std::vector<std::string>& Lines, bool Indent, bool UTF8, int32_t Depth) const;
  std::string OpeningLine(bool Indent, const TXMLAttrList& Attrs) const;
  std::string EncodedText(bool UTF8, const std::string& Source) const;
  // Read with the escape marker: the text is unescaped when the element ends.
  bool FEscaped = false;
};

// The invisible container of the top-level elements (Name empty, Level -1). Owns everything
// below it.
class TXMLTree : public TXMLTag {
public:
  explicit TXMLTree(std::string Encoding);

  // Reads the stream from its position to its end and parses it with code page 0.
  bool LoadFromStream(TStream& Stream);
  // Parses Text into the tree, replacing what it held. CodePage is the code page that names and
  // attribute values of a UTF-8 file are converted to (0: the system's); the text of its
  // elements stays UTF-8 (xtkUTF8, "utext" xtkRawWide), so that a reader converts each text to
  // the code page it belongs to. Never raises; answers Complete().
  bool LoadFromString(std::string_view Text, uint32_t CodePage);
  // The first top-level element's lines (the others are not written).
  void SaveToStrings(std::vector<std::string>& Lines, bool Indent) const;
  // The declaration line, then the element lines, each followed by CR LF.
  void SaveToStream(TStream& Stream, bool Indent) const;
  bool IsUTF8() const;

  // After a parse: false when the text ended inside a markup, comment, CDATA section or
  // processing instruction, an end markup stood at the top level, an element was left open,
  // a character reference could not be decoded or elements nested deeper than MaxXMLDepth.
  bool Complete() const { return FComplete; }

  std::string Encoding;
  std::string BaseFilePath;

private:
  friend class TXMLParser;
  bool FComplete = true;
};

namespace mvx {

// Text helpers on byte strings (each replaces every occurrence, left to right).
// Element text: "&", "<", ">" as entities, then XMLEncodeControls.
std::string XMLEncodeText(std::string_view Text);
// Attribute values: "&", "<", ">" and the double quote as entities, then XMLEncodeControls.
std::string XMLEncodeAttr(std::string_view Text);
// Every byte from 0 to 31 as a decimal reference (a zero byte included, so nothing is lost).
// The tree's writer escapes the ones XML does not allow before this step (see above).
std::string XMLEncodeControls(std::string_view Text);
// UTF-16 code units (raw, low byte first) as ASCII with "&", "<", ">", control characters and
// every character from U+0080 on as decimal references (one per code point).
std::string RawUnicodeToXMLRefs(std::string_view RawWide);

// How decoded character references and text become bytes.
enum TXMLDecodeTarget {
  xdtAnsi,  // references below 256 give that byte; others go through CodePage
  xdtUTF8   // references give their UTF-8 form (the text is UTF-8)
};
// Decodes entities ("&lt;", "&gt;", "&apos;", "&amp;", and "&quot;" when Quot), decimal
// references ("&#" digits ";") and turns CR LF pairs and TABs into spaces, in one pass, so
// that decoded text is never decoded again. Anything after "&" that is none of these stays as
// it is (old files carry raw "&" in attribute values). Bad is set for a reference that is not a
// decimal number or names no Unicode scalar value.
std::string XMLDecodeText(std::string_view Text, TXMLDecodeTarget Target, uint32_t CodePage, bool Quot, bool& Bad);
// The same for Unicode text of a file that is not UTF-8: runs between references go through
// the system code page, references give their UTF-16 units. The result is UTF-16.
std::u16string XMLDecodeWideRefs(std::string_view Text, bool& Bad);

}  // namespace mvx
