// TMVRTFReader: reads RTF from a stream or file and reports text runs, pictures, objects,
// sequence fields, notes, headers and footers, bookmarks, table structure, page breaks and
// progress through events. It builds no document itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/rtf/RTFKeywords.h"
#include "formats/rtf/RTFState.h"
#include "platform/Component.h"
#include "platform/Types.h"

class TGraphic;
class TStream;

enum TMVRTFPosition : uint8_t { rtf_ts_ContinuePara, rtf_ts_NewLine, rtf_ts_NewPara };
enum TMVRTFNoteEventType : uint8_t { rtf_ne_Character, rtf_ne_Start, rtf_ne_EndNote, rtf_ne_End };
enum TMVRTFProgressStage : uint8_t { mvprtfprStarting, mvprtfprRunning, mvprtfprEnding };
enum TMVRTFTableEventKind : uint8_t {
  mvf_tbl_TableStart,
  mvf_tbl_TableEnd,
  mvf_tbl_TableForcedEnd,
  mvf_tbl_RowEnd,
  mvf_tbl_CellEnd,
};
enum TMVRTFSeqType : uint8_t {
  rtf_seqDecimal,
  rtf_seqLowerAlpha,
  rtf_seqUpperAlpha,
  rtf_seqLowerRoman,
  rtf_seqUpperRoman,
};
enum TMVRTFHighlightConvert : uint8_t { rtf_hl_Ignore, rtf_hl_FixedColors, rtf_hl_ColorTable };

// Result codes of ReadFromStream and ReadFromFile.
enum : uint8_t {
  rtf_ec_OK = 0,
  rtf_ec_StackUnderflow = 1,   // a } without an open group
  rtf_ec_StackOverflow = 2,    // a new group's state could not be made (or nesting too deep)
  rtf_ec_UnmatchedBrace = 3,   // the input ended with groups open
  rtf_ec_InvalidHex = 4,       // \' not followed by a hexadecimal digit
  rtf_ec_BadTable = 5,         // a keyword entry of unknown kind
  rtf_ec_Assertion = 6,        // an unknown character mode
  rtf_ec_EndOfFile = 7,        // the input ended right after a backslash
  rtf_ec_CantOpen = 8,         // the file could not be opened
  rtf_ec_Exception = 9,        // an error escaped the reading (bounds, table nesting)
  rtf_ec_InvalidPicture = 10,  // undecodable picture, \pict in a picture, bad object data
  rtf_ec_Aborted = 11,         // an event handler raised an exception
};

// Reads one document at a time (ReadFromStream starts with Clear, so a reader can be reused).
// It owns its tables, its current state and the group stack. Handlers may read the current
// state, the tables, the picture and object records and Position while an event runs.
class TMVRTFReader : public TComponent {
public:
  TMVRTFReader();
  ~TMVRTFReader() override;
  std::string ClassName() const override { return "TMVRTFReader"; }

  // Deepest group nesting and table nesting a document may have; deeper input ends the
  // reading (result 2 for groups, 9 for tables). Real documents stay far below both.
  static constexpr int32_t MaxGroupDepth = 1000;
  static constexpr int32_t MaxTableLevel = 64;
  // Cells of one row definition and tab stops of one paragraph kept at most.
  static constexpr size_t MaxRowCells = 1000;
  static constexpr size_t MaxTabs = 256;
  // Field instructions and bookmark names, and numbering texts, kept at most (bytes).
  static constexpr size_t MaxFieldText = 65536;
  static constexpr size_t MaxNumberText = 1024;

  // --- Published properties ----------------------------------------------------------------
  uint32_t DefCodePage() const { return FDefCodePage; }
  void SetDefCodePage(uint32_t Value) { FDefCodePage = Value; }
  TMVRTFHighlightConvert ConvertHighlight() const { return FConvertHighlight; }
  void SetConvertHighlight(TMVRTFHighlightConvert Value) { FConvertHighlight = Value; }
  bool ExtractMetafileBitmaps() const { return FExtractMetafileBitmaps; }
  void SetExtractMetafileBitmaps(bool Value) { FExtractMetafileBitmaps = Value; }
  int32_t PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int32_t Value) { FPixelsPerInch = Value; }

  // --- Working data the document builder sets or reads --------------------------------------
  std::string BaseFolder;          // folder of relative linked-picture names
  bool TabsAsSeparateText = false; // every tab is delivered as a run of its own

  TMVRTFPosition Position() const { return FPosition; }
  TMVRTFReaderState& State() { return FState; }
  const TMVRTFFontList& FontTable() const { return FFontTable; }
  const TMVRTFColorList& ColorTable() const { return FColorTable; }
  const TMVRTFStyleSheet& StyleSheet() const { return FStyleSheet; }
  // The first style-sheet entry numbered Number, or null.
  const TMVRTFStyleSheetEntry* StyleEntry(int32_t Number) const;
  const TMVRTFListTable97& ListTable() const { return FListTable; }
  const TMVRTFListOverrideTable97& ListOverrideTable() const { return FListOverrideTable; }
  uint32_t CodePage() const { return FCodePage; }
  // The code page single-byte text of the current font is in: its character set's, or the
  // document's (\ansicpg, else DefCodePage) for the default character set and without a font
  // table.
  uint32_t TextCodePage() const;
  int32_t TableLevel() const { return FTableLevel; }
  uint8_t RowAlignment() const { return FRowAlignment; }
  bool RowAlignmentGiven() const { return FRowAlignmentGiven; }
  TMVRTFPicture* Picture() const { return FPicture.get(); }
  TMVRTFObject* Object() const { return FObject.get(); }

  // --- Events -------------------------------------------------------------------------------
  std::function<void(TMVRTFReader&, const AnsiString& Text, TMVRTFPosition)> OnNewText;
  std::function<void(TMVRTFReader&, const WideString& Text, TMVRTFPosition)> OnNewUnicodeText;
  // RTFPicture is null for linked pictures; Graphic is null for a picture whose data could not
  // be decoded. The handler takes the graphic (moves it out) when it keeps it, and sets
  // Inserted.
  std::function<void(TMVRTFReader&, TMVRTFPicture* RTFPicture, std::unique_ptr<TGraphic>& Graphic,
                     TMVRTFPosition, const std::string& FileName, bool& Inserted)>
      OnNewPicture;
  std::function<void(TMVRTFReader&, TMVRTFObject& RTFObject, TMVRTFPosition, bool& Inserted)>
      OnNewObject;
  std::function<void(TMVRTFReader&, const std::string& Location, std::unique_ptr<TGraphic>& Graphic,
                     bool& Invalid)>
      OnImportPicture;
  std::function<void(TMVRTFReader&, TMVRTFPosition, const std::string& SeqName, TMVRTFSeqType,
                     bool Reset, int32_t StartFrom)>
      OnNewSeq;
  std::function<void(TMVRTFReader&, TMVRTFNoteEventType, TMVRTFPosition)> OnNote;
  std::function<void(TMVRTFReader&, TMVRTFHeaderFooterType, bool Starting, bool& Supported)>
      OnHeaderFooter;
  std::function<void(TMVRTFReader&, TMVRTFTableEventKind, bool& Processed)> OnTable;
  std::function<void(TMVRTFReader&)> OnUpdateMarker;
  std::function<void(TMVRTFReader&)> OnRequiredPageBreak;
  std::function<void(TMVRTFReader&, const std::string& BookmarkName)> OnBookmarkStart;
  std::function<void(TMVRTFReader&, const std::string& Keyword, int32_t Param, bool HasParam,
                     std::string& Text, bool& DoDefault)>
      OnTranslateKeyword;
  std::function<void(TMVRTFReader&, TMVRTFProgressStage, uint8_t PercentDone)> OnProgress;
  std::function<void(TMVRTFReader&)> OnEndParsing;

  // --- Operations ---------------------------------------------------------------------------
  // 8 when the file cannot be opened, else the result of ReadFromStream.
  uint8_t ReadFromFile(const std::string& FileName);
  // Reads from the stream's position to its end; 0 on success, else an error code above.
  // What was delivered before an error stays delivered.
  uint8_t ReadFromStream(TStream& Stream);
  // Empties every table and the group stack and resets the state.
  void Clear();

private:
  // Reading characters.
  // The next byte of the input; false at its end. The bytes of the buffer are taken here, the
  // buffer is refilled out of line.
  bool GetChar(uint8_t& Ch) {
    if (!FPushedBack && FBufferIndex < FBufferCount) {
      Ch = FBuffer[size_t(FBufferIndex++)];
      FLastChar = Ch;
      return true;
    }
    return GetCharRefilling(Ch);
  }
  bool GetCharRefilling(uint8_t& Ch);
  void TakePlainRun();
  void UngetChar() { FPushedBack = true; }
  bool AtEnd() const {
    if (FPushedBack || FBufferIndex < FBufferCount)
      return false;
    return FStreamRead >= FStreamSize;
  }
  // Parse loop and its parts.
  uint8_t Parse();
  uint8_t ParseKeyword();
  uint8_t DispatchKeyword(const std::string& Keyword, int32_t Param, bool HasParam);
  uint8_t ApplyAction(const TMVRTFsymbol& Entry);
  uint8_t ApplyTypographic(const TMVRTFsymbol& Entry);
  uint8_t ApplySpecial(const TMVRTFsymbol& Entry, int32_t Param);
  uint8_t HandleChar(uint8_t Ch);
  uint8_t PushGroup();
  uint8_t PopGroup();
  uint8_t EndDestination(int32_t Destination, TMVRTFReaderState& Saved);
  uint8_t ChangeDestination(int32_t Code);
  uint8_t FinishParsing();
  // Properties (RTFReaderProperties.cpp).
  uint8_t ApplyProperty(int32_t Code, int32_t Value, bool HasParam, TMVRTFPropertyClass Class);
  uint8_t ApplyCharProperty(int32_t Code, int32_t Value);
  uint8_t ApplyParaProperty(int32_t Code, int32_t Value);
  uint8_t ApplyTableProperty(int32_t Code, int32_t Value);
  uint8_t ApplyFontTableProperty(int32_t Code, int32_t Value);
  uint8_t ApplyStyleSheetProperty(int32_t Code, int32_t Value);
  uint8_t ApplyNumberingProperty(TMVRTFMarkerProperties& Marker, int32_t Code, int32_t Value);
  uint8_t ApplyListProperty(int32_t Code, int32_t Value);
  uint8_t ApplyPictureProperty(int32_t Code, int32_t Value);
  uint8_t ApplyUnicode(int32_t Value);
  uint8_t ApplyHidden(bool Hidden);
  void ApplyBorderStyle(uint8_t Style);
  TMVRTFBorderSide* CurrentBorderSide();
  bool ColorAt(int32_t Index, TColor& Color) const;
  int32_t FontLookup(int32_t Number) const;
  // Text delivery.
  uint8_t OutputChar(uint8_t Ch, bool Sync, bool AllowClose);
  uint8_t OutputWideChar(char16_t Ch);
  uint8_t Flush(TMVRTFPosition& NewPosition, bool HasNewPosition);
  uint8_t FlushPending(bool Sync, bool AllowClose);
  uint8_t SyncTables(bool AllowClose);
  bool RaiseTable(TMVRTFTableEventKind Kind);
  uint8_t CloseNoteTables();
  void UpdateMarker();
  uint8_t FeedText(const std::string& Text);
  AnsiString ToAnsi(char16_t Ch) const;
  // Pictures, objects, fields and bookmarks (RTFReaderPictures.cpp).
  uint8_t ReadHexPicture(uint8_t First);
  uint8_t EndPicture();
  uint8_t LoadPicture(std::unique_ptr<TGraphic>& Graphic);
  uint8_t OfferPicture(TMVRTFPicture* Record, std::unique_ptr<TGraphic>& Graphic,
                       const std::string& FileName, bool& Inserted);
  uint8_t HandleObjectChar(uint8_t Ch);
  uint8_t EndObjectData();
  uint8_t EndFieldInstruction();
  uint8_t EndField();
  uint8_t IncludePicture(const std::string& Instruction);
  uint8_t SymbolField(const std::string& Instruction);
  uint8_t SeqField(const std::string& Instruction);
  std::unique_ptr<TGraphic> LoadLinkedPicture(const std::string& Name, bool& Invalid);

  // Published properties.
  uint32_t FDefCodePage = 0;
  TMVRTFHighlightConvert FConvertHighlight = rtf_hl_FixedColors;
  bool FExtractMetafileBitmaps = true;
  int32_t FPixelsPerInch = 0;

  // Input.
  TStream* FStream = nullptr;
  int64_t FStreamSize = 0;  // bytes from the start position to the end
  int64_t FStreamRead = 0;  // bytes taken from the stream so far
  std::vector<uint8_t> FBuffer;
  int64_t FBufferCount = 0;
  int64_t FBufferIndex = 0;  // 0-based index of the next byte
  uint8_t FLastChar = 0;
  bool FPushedBack = false;

  // Pending text: at most one of the two is non-empty.
  AnsiString FText;
  WideString FWideText;
  TMVRTFPosition FPosition = rtf_ts_NewPara;

  int32_t FDepth = 0;
  std::vector<std::unique_ptr<TMVRTFReaderState>> FStack;
  TMVRTFReaderState FState;

  int64_t FBinCount = 0;
  uint8_t FHexHigh = 0;      // picture and object data
  uint8_t FEscValue = 0;     // the byte of a \' escape being read
  bool FEscSecond = false;
  bool FHexIsHigh = true;
  bool FIgnorable = false;
  int32_t FSkipCount = 0;
  uint32_t FCodePage = 0;

  bool FShapePictureInserted = false;
  // A shape (or group of shapes) gave a picture or a text box: its \shprslt, the same content
  // for readers without shapes, is skipped.
  bool FShapeContentRead = false;
  std::string FShapePropertyName;  // the \sn of the shape property being read
  bool FObjectInserted = false;
  bool FProgress = false;
  bool FForceFlush = false;
  int32_t FTableLevel = 0;
  int32_t FPnSecLevel = 0;  // the level \pnseclvl defines

  TMVRTFFontList FFontTable;
  TMVRTFColorList FColorTable;
  TMVRTFStyleSheet FStyleSheet;
  TMVRTFListTable97 FListTable;
  TMVRTFListOverrideTable97 FListOverrideTable;
  // The index of the first entry with each number in the font table (\f), the style sheet, the
  // list table (\listid) and the override table (\ls), so that a look-up does not walk the
  // table: a document with many entries would take time growing with the square of their
  // number. Only the last entry of a table is numbered or renumbered, so the maps stay exact.
  std::unordered_map<int32_t, int32_t> FFontByNumber;
  std::unordered_map<int32_t, int32_t> FStyleByNumber;
  std::unordered_map<int32_t, int32_t> FListById;
  std::unordered_map<int32_t, int32_t> FOverrideByNumber;
  std::unique_ptr<TMVRTFPicture> FPicture;
  std::unique_ptr<TMVRTFObject> FObject;
  std::unique_ptr<TMVRTFMarkerProperties> FNumbering;
  uint8_t FRowAlignment = 0;
  bool FRowAlignmentGiven = false;
};
