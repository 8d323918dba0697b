// What each non-text item kind puts into its native-format record: the header tail, the
// extra-property lines, the picture and control data, and how those lines are read back.
// Horizontal lines, tabs, pictures, hyperlink pictures, controls, bullets and hotspots.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/ItemInfo.h"

class TCustomMVData;
class TGraphic;
class TCustomImageList;
class TCustomMVData;
class TStream;

namespace mvx {

// Makes an empty picture of a class named in a file, or null when the class is not one the
// program registered. The application installs the picture library's factory; without one no
// picture class is known.
using TMVFGraphicFactory = std::function<std::unique_ptr<TGraphic>(const std::string& ClassName)>;
void SetMVFGraphicFactory(TMVFGraphicFactory Factory);

// Bullets and hotspots name their image list by a number the viewer chooses: TagOf answers the
// number written for a list, Needed the list a number read back stands for (null for none).
// Without them lists are written as 0 and none is found, so such items are not read.
using TMVFImageListTagOf = std::function<int32_t(const TCustomImageList& Images)>;
using TMVFImageListNeeded = std::function<TCustomImageList*(TCustomMVData& Data, int32_t Number)>;
void SetMVFImageLists(TMVFImageListTagOf TagOf, TMVFImageListNeeded Needed);
std::unique_ptr<TGraphic> MVFCreateGraphic(const std::string& ClassName);

struct TMVFItemReadState;

// The native record of an item kind that lives above the model (tables): its whole record
// written by Save (header included), and its data lines answered by LineIsBinary and read by
// ReadLine (false: the record is bad). SaveSelection writes the record of only what is selected
// inside the item (a table's selected cells), for a selection that is the item's own. Set for a
// StyleNo, a handler is asked before the kinds of the model; an empty handler removes it.
struct TMVFItemHandler {
  using TSave = std::function<void(TStream& Stream, TCustomMVData& Data, int32_t ItemNo, bool ContinueLine)>;
  TSave Save;
  TSave SaveSelection;
  std::function<bool(int32_t SaveFormat, int32_t LineIndex, int32_t Count)> LineIsBinary;
  std::function<bool(TCustomMVItemInfo& Item, std::string_view Line, int32_t LineIndex, int32_t Count,
                     int32_t SaveFormat, TMVFItemReadState& State)>
      ReadLine;
};
void SetMVFItemHandler(int32_t StyleNo, TMVFItemHandler Handler);

// The header tail of a non-text item (without the space before it).
std::string MVFItemHeaderTail(const TCustomMVItemInfo& Item);
// The "name=value" lines whose value differs from the default, in the order the kind writes
// them. String values are kept on one line.
std::vector<std::string> MVFItemExtraPropertyLines(const TCustomMVItemInfo& Item);
// The whole record of non-text item ItemNo of Data. ContinueLine: the item is the first of a
// saved range that starts inside a line.
void SaveItemMVF(TStream& Stream, TCustomMVData& Data, int32_t ItemNo, bool ContinueLine);
// Whether Item's kind writes a selection of its own (TMVFItemHandler::SaveSelection).
bool ItemSavesOwnSelection(const TCustomMVItemInfo& Item);
// While one lives, SaveItemMVF writes Item with its kind's SaveSelection: only what is selected
// inside it. The writes of one thread are concerned only.
class TMVFOwnSelectionSave {
public:
  explicit TMVFOwnSelectionSave(const TCustomMVItemInfo& Item);
  ~TMVFOwnSelectionSave();
  TMVFOwnSelectionSave(const TMVFOwnSelectionSave&) = delete;
  TMVFOwnSelectionSave& operator=(const TMVFOwnSelectionSave&) = delete;

private:
  const TCustomMVItemInfo* FPrevious;
};

// Reading. The reader owns the line framing; these answer what a line holds.
struct TMVFItemReadState {
  uint8_t Warnings = 0;
  bool IgnoreUnknownPictures = false;
  bool IgnoreUnknownControls = false;
  std::string Name;  // line 0: the item's text in the document
  std::string ClassName;  // a control's class line, when the control factory makes that class
  // What a picture whose data cannot be loaded shows instead (the style sheet's); none drops
  // such a picture.
  const TGraphic* InvalidPicture = nullptr;
  // The document read into (asked for image lists) and whether an image index beyond its list
  // becomes 0 (else the header is bad).
  TCustomMVData* Data = nullptr;
  bool ConvLargeImageIndexToZero = false;
  // Why a line reader answered false, when it knows more than that the line is not valid.
  std::string Reason;
};
// Reads the tail after the tag field; false when it is not of the kind's form.
bool ReadItemMVFHeaderTail(TCustomMVItemInfo& Item, std::string_view Cursor, TMVFItemReadState& State);
// Whether the item reads its data lines (unknown kinds and tables of another Part skip them).
bool ItemReadsMVFLines(const TCustomMVItemInfo& Item);
// Whether data line LineIndex of Count is a binary block for this save format.
bool ItemMVFLineIsBinary(const TCustomMVItemInfo& Item, int32_t SaveFormat, int32_t LineIndex, int32_t Count);
// One data line (a text line or a binary block's bytes); false stops the read.
bool ReadItemMVFLine(TCustomMVItemInfo& Item, std::string_view Line, int32_t LineIndex, int32_t Count,
                     int32_t SaveFormat, TMVFItemReadState& State);

}  // namespace mvx
