// Private to formats/rtf/RTFWriter*.cpp: the tables one save shares between the main document
// and its nested ones, the state of writing one document, and the steps the writer's files call
// in each other.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/CustomMVData.h"
#include "engine/model/MVList.h"
#include "engine/model/NativeDocument.h"
#include "formats/rtf/RTFWriter.h"
#include "platform/Stream.h"

class TCustomMVFontInfo;
class TCustomMVParaInfo;
class TFont;
class TMVListLevel;
class TMVStyle;
class TMVTableItemInfo;

namespace mvx::rtfwriter {

// Output gathered in memory and handed to the target stream in large blocks, so that the many
// small pieces of a document cost one append each.
class TBufferedOutput : public TStream {
public:
  explicit TBufferedOutput(TStream& Target) : FTarget(Target) { FBuffer.reserve(BlockSize); }
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void Put(std::string_view Text) {
    FBuffer.append(Text);
    if (FBuffer.size() >= BlockSize)
      Flush();
  }
  void Flush();

private:
  static constexpr size_t BlockSize = 1 << 16;
  TStream& FTarget;
  std::string FBuffer;
  int64_t FFlushed = 0;
};

// The tables of one save: made by the outermost call, borrowed by the nested ones.
struct TSharedTables {
  TMVColorList Colors;
  std::vector<int32_t> StyleToFont;
  TMVRTFFontTable Fonts;
  TMVIntegerList ListOverrideCounters;
  TMVIntegerList ListOverrideBases;
  std::vector<int32_t> ListIds;  // the "\listid" of each list style
  double TwipsPerPixel = 15;
  // The "\ansicpg" of the file: the style sheet's default code page made concrete.
  uint32_t CodePage = 1252;
  TMVRTFOptions Options;
  const TMVRTFWriteSettings* Settings = nullptr;
  std::string Path;  // folder for files item writers make, with its trailing separator
};

// The state of writing one document (the main one or a nested one).
struct TWriteContext {
  TWriteContext(TBufferedOutput& Out, TCustomMVData& Document, TSharedTables& Tables, int32_t Level);

  TBufferedOutput& Out;
  TCustomMVData& Document;
  TMVStyle& Style;
  TSharedTables& Tables;
  int32_t Level;
  int32_t CurrentParaNo = -1;
  int32_t CurrentTextStyleNo = -1;
  const TMVListLevel* LastListLevel = nullptr;
  int32_t CheckpointCount = 0;
  bool SkipNextPar = true;
  // "\lsN\ilvlM" of the marker that began the paragraph, repeated after each "\plain" of the
  // paragraph: some readers take "\plain" for the end of the list reference too.
  std::string ListReference;

  int32_t Twips(int32_t Pixels) const;
  int32_t ColorIndex(TColor Color) const { return Tables.Colors.IndexOf(int32_t(Color)); }
  std::string Extra(TMVRTFSaveArea Area, const void* Obj, int32_t Index1, int32_t Index2, bool InStyleSheet) const;
};

// The style sheet a document writes with; raises when it has none.
TMVStyle& StyleSheetOf(const TCustomMVData& Document);

// --- Tables of the header (RTFWriterHeader.cpp) ---
// The colours of the styles (when AddStyleColors) and of the document's items, in the order
// the numbers are given; the list-override counters with them.
void BuildColorTable(TCustomMVData& Document, TSharedTables& Tables, bool AddStyleColors);
void BuildFontTable(const TMVStyle& Style, TSharedTables& Tables);
// The style sheet's default code page with the stand-in numbers resolved; the system code page
// for one that single-byte RTF cannot declare (UTF-8, or a page the platform does not convert).
uint32_t FileCodePage(const TMVStyle& Style);
void WriteHeader(TWriteContext& Context);
// The marker font of a level; a level that has none yet gets the default one made, as on any
// first reading of it.
const TFont& LevelFont(const TMVListLevel& Level);
// "\f \b \i \ul \strike \fs \lang \cf" of a list-marker font.
std::string FontFormatting(const TFont& Font, const TMVStyle& Style, const TSharedTables& Tables);

// --- Paragraphs and text (RTFWriterText.cpp) ---
void WriteParaFormatting(TWriteContext& Context, int32_t ParaNo, bool InStyleSheet, const TCustomMVItemInfo* Marker);
void WriteTextStyle(TWriteContext& Context, int32_t StyleNo, bool InStyleSheet);
// The list-level indents "\li \fi \jclisttab \tx" in twips.
std::string LevelIndents(const TMVListLevel& Level, double TwipsPerPixel);

// --- The document body (RTFWriter.cpp) ---
// Writes Range of Context's document; the outermost call (Outermost) also the header and the
// closing brace.
void WriteDocument(TWriteContext& Context, const TMVStoreRange& Range, bool Selection, bool Outermost);
// A nested document (a cell's, a note's) at Level, into the same output with the same tables.
void WriteNestedDocument(TBufferedOutput& Out, TCustomMVData& Document, TSharedTables& Tables, int32_t Level);

// --- Items (RTFWriterItems.cpp) ---
// Adds the colours an item writes and counts its list overrides.
void FillItemTables(TCustomMVData& Document, int32_t ItemNo, TSharedTables& Tables);
// The item's own RTF.
void WriteItem(TWriteContext& Context, int32_t ItemNo);

// --- Tables (RTFWriterTables.cpp) ---
void FillTableTables(TMVTableItemInfo& Table, TSharedTables& Tables);
void WriteTable(TWriteContext& Context, TMVTableItemInfo& Table);

}  // namespace mvx::rtfwriter
