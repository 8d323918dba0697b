// TMVRTFDocumentBuilder: the working data of one RTF read. It takes the reader's events, chooses
// or adds the text and paragraph styles of each run, and places the items it makes into the
// target document, a note's document, a header or footer, or (through the table builder) a
// table cell. Tables and lists are built by TMVRTFTableBuilder and TMVRTFListBuilder, whose
// defaults keep cell text as plain paragraphs and make no list markers.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/ItemInfo.h"
#include "engine/model/ParaInfo.h"
#include "formats/rtf/RTFImport.h"
#include "formats/rtf/RTFReader.h"

class TCustomMVData;
class TCustomMVNoteItemInfo;
class TMVStyle;
class TMVRTFDocumentBuilder;
class TParaInfo;
class TFontInfo;

// Table rows and cells of the read. TableEvent gets every table event of the reader (Processed
// starts true); ItemPlaced is told of every item placed, in whatever document.
class TMVRTFTableBuilder {
public:
  virtual ~TMVRTFTableBuilder() = default;
  virtual void TableEvent(TMVRTFTableEventKind /*Kind*/, bool& /*Processed*/) {}
  // True while a table is being finished: the paragraph that follows gets no list marker then.
  virtual bool FinishingTable() const { return false; }
  virtual void ItemPlaced(TCustomMVData& /*Document*/, int32_t /*Index*/) {}
  // A note's text starts and ends. The reader stops the tables around a note without table
  // events (table levels inside the note count from 0) and takes them up again after it, so the
  // tables open at EnterNote wait until the matching LeaveNote.
  virtual void EnterNote() {}
  virtual void LeaveNote() {}
  // After the read (also after a failed one).
  virtual void Finish() {}
};

// List markers of the read. UpdateMarker gets the reader's marker event; InsertParagraphMarker
// is asked before the first item of every paragraph (not for markers and tables) and answers
// true when it placed a marker, which the item then follows on the same line.
class TMVRTFListBuilder {
public:
  virtual ~TMVRTFListBuilder() = default;
  virtual void UpdateMarker() {}
  virtual bool InsertParagraphMarker() { return false; }
  // After the read: completes the marker update and frees the list maps.
  virtual void Finish() {}
};

// The name of a font of the font table as the text styles keep it (UTF-8): its bytes are in the
// code page of the font's character set, the document's for the default set.
std::string FontNameText(const TMVRTFReader& Reader, const TMVRTFFont& Font);
// Tells the font catalogue the kind the font table gives the face Name (\froman, \fswiss,
// \fmodern, \fscript, \fdecor), so that where the face is not installed its text is drawn in
// a face of that kind.
void DeclareFontFamily(const TMVRTFFont& Font, const std::string& Name);

// Made for every read; RTFImportTables.cpp and RTFImportLists.cpp define them.
std::unique_ptr<TMVRTFTableBuilder> MakeRTFTableBuilder(TMVRTFDocumentBuilder& Builder);
std::unique_ptr<TMVRTFListBuilder> MakeRTFListBuilder(TMVRTFDocumentBuilder& Builder);

// The read stops: the document refused the content (result 11, nothing changed).
class EMVRTFInsertRefused : public std::runtime_error {
public:
  EMVRTFInsertRefused() : std::runtime_error("The document refused the RTF content") {}
};

class TMVRTFDocumentBuilder {
public:
  TMVRTFDocumentBuilder(TMVRTFImportSettings& Settings, TCustomMVData& Target, int32_t InsertIndex, bool Inserting);
  ~TMVRTFDocumentBuilder();
  TMVRTFDocumentBuilder(const TMVRTFDocumentBuilder&) = delete;
  TMVRTFDocumentBuilder& operator=(const TMVRTFDocumentBuilder&) = delete;

  // Hooks the handlers to Reader and sets it up (the reader outlives the builder's use of it).
  void Attach(TMVRTFReader& Reader);
  // After the read: completes the lists and tables. With a refused insertion, the styles this
  // read added are taken out of the style sheet again.
  void Finish(bool Refused);

  // --- What the table and list builders use ----------------------------------------------------
  TMVRTFReader& Reader() const { return *FReader; }
  TMVRTFImportSettings& Settings() const { return FSettings; }
  TCustomMVData& Target() const { return FTarget; }
  TCustomMVData& Current() const { return *FCurrent; }
  TMVStyle* StyleSheet() const { return FStyle; }
  bool Inserting() const { return FInserting; }
  // round(twips x screen pixels per inch / 1440).
  int32_t TwipsToPixels(int32_t Twips) const;

  // Places Item (with its text bytes) at Position in the current document; see PlaceItem in
  // RTFImportBuilder.cpp for the steps. Answers the item's index there, or -1 when the document
  // did not take it. IsMarkerOrTable: no list marker is put before it.
  int32_t PlaceItem(std::unique_ptr<TCustomMVItemInfo> Item, std::string Text, TMVRTFPosition Position,
                    bool IsMarkerOrTable = false);
  // Makes Document the current one until PopDocument; the current document is kept on a stack.
  void PushDocument(TCustomMVData& Document);
  void PopDocument();

  // The styles of the current run (RTFImportStyles.cpp). Unicode: the text is UTF-16;
  // Hyperlink: it is hypertext; NoteReference: a note's reference mark.
  int32_t ChooseTextStyle(bool Unicode, bool Hyperlink, bool NoteReference = false);
  int32_t ChooseParaStyle(TMVRTFPosition Position);
  // The paragraph style of empty cells and of table items, for Alignment.
  int32_t DefaultParaStyle(TMVAlignment Alignment);
  int32_t DefaultTextStyle() const;

  // The index of the last item placed into the target (the result of an insertion), or -1.
  int32_t LastTargetIndex() const { return FLastTargetIndex; }
  // Whether the target refused the first item (the read then ends with result 11).
  bool Refused() const { return FRefused; }

private:
  // A document left for a sub-document; for a note, the note item being read and its place.
  struct TDocumentRecord {
    TCustomMVData* Document = nullptr;
    std::unique_ptr<TCustomMVNoteItemInfo> Note;
    TMVRTFPosition Position = rtf_ts_NewPara;
  };
  struct TPendingReference {
    bool Active = false;
    TMVRTFPosition Position = rtf_ts_ContinuePara;
    int32_t TextStyleNo = 0;
    int32_t ParaNo = 0;
    TCustomMVData* Document = nullptr;
  };

  // Handlers.
  void NewText(const AnsiString& Text, TMVRTFPosition Position);
  void NewUnicodeText(const WideString& Text, TMVRTFPosition Position);
  void NewPicture(TMVRTFPicture* RTFPicture, std::unique_ptr<TGraphic>& Graphic, TMVRTFPosition Position,
                  const std::string& FileName, bool& Inserted);
  void NewSeq(TMVRTFPosition Position, const std::string& Name, TMVRTFSeqType Type, bool Reset, int32_t StartFrom);
  void Note(TMVRTFNoteEventType Event, TMVRTFPosition Position);
  void HeaderFooter(TMVRTFHeaderFooterType Kind, bool Starting, bool& Supported);
  void RequiredPageBreak();
  void BookmarkStart(const std::string& Name);
  void EndParsing();

  // Text runs.
  // A single-byte run as the reader gave it, with the code page it is in.
  struct TSourceRun {
    const AnsiString* Bytes = nullptr;
    uint32_t CodePage = 0;
  };
  void AddTextRun(const WideString& Text, TMVRTFPosition Position, bool Unicode, const TSourceRun* Source);
  bool SkipsRun() const;
  TMVRTFPosition AdjustPosition(TMVRTFPosition Position) const;
  std::string StoredText(const WideString& Text, int32_t StyleNo, uint32_t& Options, const TSourceRun* Source) const;
  // Hyperlinks.
  bool InHyperlink() const;
  void ReadHyperlink(int32_t& StyleNo, TMVTag& Tag, std::string& Hint) const;
  // Placing.
  void SetLineFlags(TCustomMVData& Document, int32_t Index, TCustomMVItemInfo& Item, TMVRTFPosition Position) const;
  int32_t PlaceIntoSubDocument(std::unique_ptr<TCustomMVItemInfo> Item, std::string Text, TMVRTFPosition Position);
  int32_t PlaceIntoTarget(std::unique_ptr<TCustomMVItemInfo> Item, std::string Text, TMVRTFPosition Position);
  void AttachBookmark(TCustomMVData& Document, int32_t Index);
  // Notes.
  void StartNote(TMVRTFPosition Position);
  void MakeEndnote();
  void EndNote();
  void PlacePendingReference();
  // Styles (RTFImportStyles.cpp).
  int32_t ClosestTextStyle(bool Unicode, bool Hyperlink, bool NoteReference) const;
  int32_t EqualOrNewTextStyle(bool Unicode, bool Hyperlink, bool NoteReference);
  int32_t ClosestParaStyle() const;
  int32_t EqualOrNewParaStyle();
  void FillTextStyle(TFontInfo& Style, bool Unicode, bool Hyperlink, bool NoteReference) const;

  // The character formatting a text style was chosen for.
  struct TTextStyleKey {
    int32_t FontIndex = 0;
    AnsiString FontNameOverride;
    int32_t Size = 0;
    TColor Color = 0, BackColor = 0, UnderlineColor = 0;
    uint8_t Style = 0, StyleEx = 0, UnderlineKind = 0;
    int32_t CharScaleX = 0, CharSpacing = 0;
    uint8_t SubSuperScript = 0;
    int32_t VShift = 0, UpDownProportion = 0;
    bool Unicode = false, Hyperlink = false, NoteReference = false;
    friend bool operator==(const TTextStyleKey&, const TTextStyleKey&) = default;
  };

  TMVRTFImportSettings& FSettings;
  TCustomMVData& FTarget;
  TCustomMVData* FCurrent;
  TMVStyle* FStyle = nullptr;
  TMVRTFReader* FReader = nullptr;
  bool FInserting;
  bool FRefused = false;
  int32_t FInsertIndex;
  bool FFirstItem = true;
  int32_t FLastTargetIndex = -1;
  std::string FPendingBookmark;
  TCustomMVData* FPageBreakDocument = nullptr;  // the document a pending page break belongs to
  std::vector<TDocumentRecord> FDocumentStack;
  TPendingReference FPendingReference;
  int32_t FDefaultParaStyle = -1;  // cached for left alignment
  std::vector<std::pair<TTextStyleKey, int32_t>> FTextStyleCache;  // at most eight, replaced in turn
  size_t FTextStyleCacheNext = 0;
  int32_t FTextStylesAtStart = 0;
  int32_t FParaStylesAtStart = 0;
  std::unique_ptr<TMVRTFTableBuilder> FTables;
  std::unique_ptr<TMVRTFListBuilder> FLists;
};
