// Footnotes and endnotes: note marks that are numbered sequence items ("@footnote@",
// "@endnote@") carrying a document of their own (TMVNoteData), the note-reference item that
// shows the number of the note it stands in, the helpers that walk a document's notes, and the
// text style of note numbers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/CustomMVData.h"
#include "engine/model/EditServices.h"
#include "engine/model/Labels.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/SubData.h"

class TCustomMVNoteItemInfo;
class TMemoryStream;
class TMVStyle;
class TStream;

// The document of a note: a sub-document of the main document (style sheet and options come
// from there; parent and roots are its absolute root; its flag word is its own) whose list
// markers and sequences are numbered within the note.
class TMVNoteData : public TMVSubData {
public:
  TMVNoteData(TCustomMVNoteItemInfo* Owner, TCustomMVData* MainDocument);
  std::string ClassName() const override { return "TMVNoteData"; }

  TCustomMVNoteItemInfo* Owner() const { return FNoteOwner; }

  // The owning note's number text (empty without an owner).
  std::string GetNoteText() const override;

private:
  TCustomMVNoteItemInfo* FNoteOwner;  // back link
};

class TCustomMVNoteItemInfo : public TMVSeqItemInfo {
public:
  static const TMVItemClass ClassInfo;
  TCustomMVNoteItemInfo(TCustomMVData* Document, const char* SeqName, int32_t TextStyleNo, int32_t StartFrom,
                        bool Reset);
  const TMVItemClass& ItemClass() const override { return ClassInfo; }

  // The style sheet prescribes the numbering; setting it does nothing.
  void SetNumberType(TMVSeqType) override {}
  void SetOwnerData(TCustomMVData* Document) override;
  // The source note's document is copied through the native format.
  void AssignProperties(const TCustomMVItemInfo& Source) override;

  // The note's RTF group: the opener, the note text (written by the RTF writer through
  // WriteDocument), and "}".
  virtual const char* RTFGroupOpener() const = 0;
  void SaveNoteRTF(TStream& Stream, const std::function<void(TStream&, TCustomMVData&)>& WriteDocument) const;
  // <a href="#footnoteN">number</a>.
  virtual const char* HTMLAnchorName() const = 0;
  void SaveHTML(TStream& Stream) const override;

  // Native format: eight lines (and the extras before the last), the last the note document
  // in hexadecimal (text mode) or as a binary block's bytes.
  std::vector<std::string> GetMVFLines(const std::string& ItemName) const override;
  bool ReadMVFLine(const std::string& Line, int32_t LineIndex) override;
  // The last line of a record of Count lines: the note document (hexadecimal unless Binary).
  bool ReadMVFDocumentLine(const std::string& Line, bool Binary);

  // Clears the note's document and loads Stream into it (none: leaves it empty). When the
  // editor records undo, the former document is kept in a record first; ItemNo is the note's
  // index in its document (-1: looked up).
  bool ReplaceDocument(TStream* Stream, int32_t ItemNo);
  // The note editor's store of edited note text: one undoable step of its own.
  bool ReplaceDocumentFromStream(TStream* Stream);

  std::unique_ptr<TMVNoteData> Document;

protected:
  TMVStyle* StyleSheet() const;
};

class TMVFootnoteItemInfo : public TCustomMVNoteItemInfo {
public:
  static const TMVItemClass ClassInfo;
  explicit TMVFootnoteItemInfo(TCustomMVData* Document, int32_t TextStyleNo = 0, int32_t StartFrom = 0,
                               bool Reset = false);
  const TMVItemClass& ItemClass() const override { return ClassInfo; }
  TMVSeqType GetNumberType() const override;
  const char* RTFGroupOpener() const override { return "\\chftn{\\footnote "; }
  const char* HTMLAnchorName() const override { return "footnote%d"; }
  // With page-wise numbers the mark is measured with the number text of 4.
  std::string GetTextForMeasure() const override;
};

class TMVEndnoteItemInfo : public TCustomMVNoteItemInfo {
public:
  static const TMVItemClass ClassInfo;
  explicit TMVEndnoteItemInfo(TCustomMVData* Document, int32_t TextStyleNo = 0, int32_t StartFrom = 0,
                              bool Reset = false);
  const TMVItemClass& ItemClass() const override { return ClassInfo; }
  TMVSeqType GetNumberType() const override;
  const char* RTFGroupOpener() const override { return "\\chftn{\\footnote\\ftnalt "; }
  const char* HTMLAnchorName() const override { return "endnote%d"; }
};

// Takes back a replacement of a note's document: the note at ItemNo gets SavedDocument (its
// former content in the native format; none: empty) again, which records the reverse step.
class TMVUndoChangeDocInfo : public TMVUndoItemNoInfo {
public:
  TMVUndoChangeDocInfo();
  ~TMVUndoChangeDocInfo() override;
  // Raises EInvalidCast when the item at ItemNo is not a note.
  void Undo(TCustomMVData& Document) override;
  // The main text's layout does not change.
  bool RequiresFormat() const override { return false; }

  std::unique_ptr<TMemoryStream> SavedDocument;
};

// Inside a note's text: the number of that note.
class TMVNoteReferenceItemInfo : public TMVLabelItemInfo {
public:
  static const TMVItemClass ClassInfo;
  explicit TMVNoteReferenceItemInfo(TCustomMVData* Document, int32_t TextStyleNo = 0);
  const TMVItemClass& ItemClass() const override { return ClassInfo; }
  std::string GetDisplayText() const override;
  // Takes the current note number (before measuring or writing).
  void UpdateFromDocument();
  void SaveHTML(TStream& Stream) const override;
  // "\chftn ": the RTF automatic note number.
  void SaveRTF(TStream& Stream) const override;
  std::vector<std::string> GetMVFLines(const std::string& ItemName) const override;
  bool ReadMVFLine(const std::string& Line, int32_t LineIndex) override;
};

// Binds -204, -203 and -205 to the note classes (start-up).
void RegisterNoteItemTypes();

// The note text of a document (TCustomMVData::GetNoteText): the owning note's number in a note
// document, the viewer's NoteText in a viewer's; empty without a document.
std::string GetNoteText(const TCustomMVData* Document);

// The first item of Class after Item (from the start when none) in List; none when there is
// no such item or no list.
TCustomMVNoteItemInfo* GetNextNoteOfClass(const TMVSeqList* List, const TCustomMVItemInfo* Item,
                                          const TMVItemClass& Class);

// The text style like TextStyleNo but superscript and protected from automatic switching,
// found or added (non-standard) at the end.
int32_t GetNoteNumberTextStyleNo(TMVStyle& Style, int32_t TextStyleNo);
