// Private to formats/html: the state of one HTML body being written and the routines the two
// writers share (checkpoints, hyperlinks, item text, items, notes, hooks).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/html/HTMLWriter.h"

class TCustomMVItemInfo;
class TCustomMVNoteItemInfo;
class TMVListLevel;
class TMVMarkerItemInfo;
class TMVStyle;
class TMVTableItemInfo;
class TStream;

namespace mvx {

// Nested bodies (cells in cells) deeper than this are refused: no real document reaches it, and
// the writer's recursion stays bounded.
inline constexpr int32_t MaxHTMLNesting = 64;
// The prefix of unnamed checkpoint anchors (the CSS writer's caller may choose another).
inline constexpr const char* DefaultCheckpointPrefix = "MarrowletCheckpoint";

// Escaping for each place document text is put: page text, a double-quoted attribute value,
// and a URL inside such a value.
std::string EscapeHTMLTextBlanks(std::string_view Text);
std::string EscapeHTMLURL(std::string_view URL);
// Named character references other than the five of XML as numeric ones.
std::string NumericEntityReferences(const std::string& Text);

// One body of one document. Borrows everything it is given.
class TMVHTMLPageWriter {
public:
  TMVHTMLPageWriter(TCustomMVData& Document, TMVStyle& Sheet, TStream& Stream,
                    TMVHTMLSaveParams& Params, bool CSSVersion, int32_t Depth);
  virtual ~TMVHTMLPageWriter() = default;

  // Head, body and end as the part options select.
  void WritePage();

protected:
  virtual void WriteHead() = 0;
  virtual void WriteBody() = 0;
  virtual void WriteEnd() = 0;

  // --- Shared routines ---
  void Write(const std::string& Text);
  void WriteLine(const std::string& Text);
  std::string CRLF() const { return "\r\n"; }
  bool UTF8() const;
  bool XHTML() const;
  std::string TagEnd() const;
  std::string Utf8FromCodePage(const std::string& Text, uint32_t CodePage) const;
  // The title escaped as text, in UTF-8 under mvsoUTF8.
  std::string PageTitle() const;
  // The charset name the page declares (UTF-8 or text style 0's charset), maybe empty.
  std::string CharsetName() const;
  void WriteXMLDeclaration();
  void WriteCharsetMeta();
  void WriteExtraText(TMVHTMLSaveArea Area, bool LeadingBlank);
  void WriteParaBoundary(int32_t ItemNo, bool Opening);
  void WriteCheckpoint(int32_t ItemNo, bool LeadingLineEnd, const std::string& Prefix);
  void WritePendingCheckpoint(const std::string& Prefix);
  std::string GetHyperlinkOpenTag(int32_t ItemNo, const std::string& ExtraAttributes);
  bool IsHyperlink(int32_t ItemNo) const;
  bool IsHTMLTextStyle(int32_t StyleNo) const;
  // The item's hint as a title attribute (empty without a hint).
  std::string HintAttr(int32_t ItemNo) const;
  std::string GetItemText(int32_t ItemNo, bool SymbolEntities);
  // The export hook's text or the item's own HTML.
  void WriteItemHTML(int32_t ItemNo);
  void WriteNotes(const TMVItemClass& NoteClass);
  void WriteNoteRule();
  // The body of Nested written by the same kind of writer (cells, notes).
  void WriteNestedBody(TCustomMVData& Nested, TColor Color);
  std::string BackgroundImageLocation(const TMVBackground& Background);
  // Saves a picture as the next numbered file beside the page (unless the application's hook
  // places it) and answers its location. A name in use is replaced only when it is one of the
  // page's own pictures or under mvsoOverrideImages, and never when it is not a plain file.
  std::string SavePicture(TCustomMVData& Owner, TGraphic& Graphic, TColor BackColor);
  // A file name inside the page's folder as a name relative to it; others unchanged.
  std::string RelativeToPage(const std::string& FileName) const;
  // Where a picture is: its own file name (mvsoUseItemImageFileNames), the hook's answer, or the
  // file it is saved to.
  std::string PictureLocation(TGraphic& Graphic, int32_t ItemNo, const std::string& FileName,
                              TColor BackColor, TCustomMVData& Owner);
  // The caller's picture hook, or else the document's (its viewer's OnHTMLSaveImage): it may
  // give the location of picture ItemNo of Owner (-1 a background) and clear DoDefault.
  void AskImageLocation(TCustomMVData& Owner, int32_t ItemNo, TColor BackColor, std::string& Location,
                        bool& DoDefault);
  // List tags from the open lists to those of Marker's item (null: close every open list). A
  // deeper level opens inside the open item of the level above, so that lists nest as HTML
  // wants them.
  void WriteListTransition(const TMVMarkerItemInfo* Marker);
  // Writes the opening tag of Marker's list item, after WriteListTransition.
  void OpenListItemTag(const std::string& Tag);
  // Ends the open list item's paragraph before the paragraph at ItemNo (the item count at the
  // end): the item is closed unless that paragraph is a list item nested in it.
  void CloseOpenListItem(int32_t ItemNo);
  bool NestsInOpenListItem(int32_t ItemNo) const;
  void CloseListLevelsAbove(int32_t Level);
  const TMVListLevel* MarkerLevel(int32_t ItemNo) const;
  TMVMarkerItemInfo* MarkerAt(int32_t ItemNo) const;

  // --- Tables (TableHTML.cpp) ---
  void WriteTable(TMVTableItemInfo& Table, int32_t ItemNo);

  virtual std::unique_ptr<TMVHTMLPageWriter> MakeNested(TCustomMVData& Nested,
                                                        TMVHTMLSaveParams& Params) = 0;

  TCustomMVData& Doc;
  TMVStyle& Sheet;
  TStream& Out;
  TMVHTMLSaveParams& P;
  const bool CSSVersion;
  const int32_t Depth;
  TMVHTMLBulletInfos OwnBulletImages;
  TMVHTMLBulletInfos* BulletImages;
  // The open lists, outermost first, with their closing tag and whether an item is open in
  // each; all of one list (OpenListNo, -1 when none is open).
  struct TOpenListLevel {
    int32_t Level;
    std::string CloseTag;
    bool ItemOpen;
  };
  std::vector<TOpenListLevel> OpenListLevels;
  int32_t OpenListNo = -1;
  bool ListItemOpen = false;  // the paragraph being written is a list item
  int32_t CheckpointCount = 0;
};

std::unique_ptr<TMVHTMLPageWriter> MakeClassicWriter(TCustomMVData& Document, TMVStyle& Sheet,
                                                     TStream& Stream, TMVHTMLSaveParams& Params,
                                                     int32_t Depth);
std::unique_ptr<TMVHTMLPageWriter> MakeCSSWriter(TCustomMVData& Document, TMVStyle& Sheet,
                                                 TStream& Stream, TMVHTMLSaveParams& Params,
                                                 int32_t Depth);

}  // namespace mvx
