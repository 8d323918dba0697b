// List markers: the marker item that opens a list paragraph (TMVMarkerItemInfo, StyleNo -11),
// the document's marker list (TMVMarkerList) with its numbering, the marker text built from a
// level's format string, and the stream form of a marker list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/ItemInfo.h"
#include "engine/model/ItemPointerList.h"
#include "engine/model/ListStyles.h"

class TCustomMVData;
class TStream;
class TMVMarkerList;

namespace mvx {
// Above this the Roman form is no longer readable; such numbers (counters and start values
// come from files) are written in decimal instead of as an endless run of "M".
inline constexpr int32_t MaxRomanNumber = 3999;
// 1 = A, 26 = Z, 27 = AA; empty for 0 and below.
std::string IntToAlpha(int32_t Number);
// Greedy Roman numerals; "?" for 0 and below; decimal above MaxRomanNumber.
std::string IntToRoman(int32_t Number);
}  // namespace mvx

// The text of number N for one level of type Type (decimal, letters, Roman; decimal for the
// image-list counter; empty for the other kinds).
std::string NumberToListText(int32_t Number, TMVListType Type);
// The level LevelNo of list style ListNo; a number past the last level means the last level.
// None for a negative or unknown list number, a negative level, or a style without levels.
TMVListLevel* GetListStyleLevel(const TMVListInfos& ListStyles, int32_t ListNo, int32_t LevelNo);

class TMVMarkerItemInfo : public TMVRectItemInfo {
public:
  static const TMVItemClass ClassInfo;
  // As the item factory makes it: no list, level 0, not restarting.
  explicit TMVMarkerItemInfo(TCustomMVData* Document);
  // Counter 1, not yet in a list; a marker always starts its paragraph.
  static std::unique_ptr<TMVMarkerItemInfo> CreateEx(TCustomMVData* Document, int32_t ListNo, int32_t Level,
                                                     int32_t StartFrom, bool Reset);
  const TMVItemClass& ItemClass() const override { return ClassInfo; }

  // A text marker puts its level's font on the canvas it is measured or drawn on.
  bool GetBoolProperty(TMVItemQuery Query) const override;
  // Image-list markers and markers of a picture that is not a metafile print through a bitmap;
  // text markers (and a marker whose level cannot be found) draw onto the printer canvas.
  bool GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const override;
  // ListNo, Level, StartFrom, Reset and NoHTMLImageSize (not Counter or DisplayText).
  void AssignProperties(const TCustomMVItemInfo& Source) override;
  // Id 12 ("nohtmlsize"): any non-zero value sets NoHTMLImageSize.
  bool SetExtraIntProperty(TMVExtraItemProperty Prop, int32_t Value) override;
  bool GetExtraIntProperty(TMVExtraItemProperty Prop, int32_t& Value) const override;
  // The list style is used and renumbered like a paragraph style.
  void MarkUsedStyles(TMVDeleteUnusedStylesData& Data) override;
  void RenumberStyles(const TMVDeleteUnusedStylesData& Data) override;
  // Leaving for an undo record takes the marker out of its document's marker list (the rest
  // of its list is renumbered); coming back enters it again.
  void MovingToUndoList(int32_t ItemNo, TCustomMVData* Document) override;
  void MovingFromUndoList(int32_t ItemNo, TCustomMVData* Document) override;
  // Draws the marker's content with the list styles of Style.
  void Draw(TCanvas& Canvas, int32_t X, int32_t Y, const TMVStyle* Style, uint32_t DrawState) override;
  // Printing: text markers straight onto the printer canvas in its colour mode.
  void DrawOnPrinter(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Right, TMVColorMode ColorMode,
                     const TMVDeviceResolution& Resolution, const TMVStyle* Style) override;
  // Printing through a bitmap (image-list and non-metafile picture markers): the marker at
  // (JustifyExtra, 0) of the bitmap; true. The list styles come from Style.
  bool DrawToBitmapForPrint(TBitmap& Bitmap, TMVColorMode ColorMode, int32_t JustifyExtra, const TMVStyle& Style);
  // The item seam's form brings no style sheet, and without one the marker cannot find its
  // level: it answers false (nothing drawn), so printing must use the form above.
  bool DrawToBitmapForPrint(TBitmap& Bitmap, bool Preview, int32_t PartIndex,
                            const TMVMultiImagePrintInfo* DrawItem) override;

  TMVListLevel* GetLevelInfo(const TMVListInfos& ListStyles) const {
    return GetListStyleLevel(ListStyles, ListNo, Level);
  }
  TMVListLevel* GetLevelInfoAt(const TMVListInfos& ListStyles, int32_t LevelNo) const {
    return GetListStyleLevel(ListStyles, ListNo, LevelNo);
  }
  // The position in List (revalidating the cache); -1 when List is none or lacks the marker.
  int32_t GetIndexInList(const TMVMarkerList* List);
  // Recomputes DisplayText for the marker at Index of List.
  void UpdateMarkerText(const TMVListInfos& ListStyles, TMVMarkerList& List, int32_t Index);
  // The marker text and a blank (MarkerAsText with Style's list styles); empty without a sheet.
  std::string AsText(int32_t LineWidth, const std::string& Path, bool TextOnly, bool Unicode,
                     const TMVStyle* Style) const override;

  // Native format: the header tail "ListNo Level StartFrom Reset"; reading it answers false
  // when fewer than four integers are there (the record is bad). The only data line of its own
  // is "nohtmlsize=1".
  std::string GetMVFHeaderTail() const;
  bool ReadMVFHeaderTail(std::string_view Tail);

  int32_t MarkerWidth = 0;
  int32_t MarkerHeight = 0;
  int32_t MarkerDescent = 0;
  int32_t MarkerOverhang = 0;
  int32_t IndexInList = -1;
  int32_t ListNo = 0;
  int32_t Level = 0;
  int32_t Counter = 1;
  bool Reset = false;
  int32_t StartFrom = 0;
  std::string DisplayText;
  bool NoHTMLImageSize = false;
};

// The markers of one document in document order. Borrows document markers; markers read from
// a stream (which belong to no document) are owned by the list that read them.
class TMVMarkerList : public TMVItemPointerList<TMVMarkerItemInfo> {
public:
  TMVMarkerList() = default;
  TMVMarkerList(const TMVMarkerList&) = delete;
  TMVMarkerList& operator=(const TMVMarkerList&) = delete;

  void Clear();

  // Numbers the markers of the list of the marker at Start, from Start to the end.
  void Renumber(int32_t Start, const TMVListInfos& ListStyles);

  // The stream form: [int32 17*count+8] int32 0, int32 count, count records of ListNo int32,
  // Level int32, Reset byte, StartFrom int32, Counter int32, little-endian.
  void SaveToStream(TStream& Stream, int32_t Count, bool WithLength) const;
  // Raises EReadError for a stream that ends early or a count the bytes cannot hold.
  void LoadFromStream(TStream& Stream, TCustomMVData* Document, bool WithLength);
  // The bytes without length prefix as one line of hexadecimal digits and CR LF.
  void SaveHex(TStream& Stream, int32_t Count) const;
  void LoadHex(const std::string& Hex, TCustomMVData* Document);
  void LoadBinary(const std::string& Bytes, TCustomMVData* Document);

  // The markers preceding this document (printing a part of one); borrowed. Numbering never
  // looks there; the multi-level marker text does.
  TMVMarkerList* OuterList = nullptr;

private:
  std::vector<std::unique_ptr<TMVMarkerItemInfo>> FOwned;  // markers read from a stream
};

// Makes the item factory create markers for style number -11 (start-up).
void RegisterMarkerItemClass();

namespace mvx {
// Takes every list marker and sequence item of Document, and of the documents its items hold,
// out of the numbering lists they are in, renumbering nothing. For content that goes without
// ever having been shown (what a read that stopped early left unplaced): once its documents
// stop leading to their owners, its entries could no longer be found and taken out as it goes.
void ForgetNumbering(TCustomMVData& Document);
}  // namespace mvx

// The nearest marker before Index (of Marker, default List[Index]) in its list with a smaller
// level, continuing in OuterList; FoundIndex -1 and FoundList none when there is none.
bool FindParentMarker(TMVMarkerList& List, int32_t Index, TMVMarkerItemInfo* Marker, int32_t& FoundIndex,
                      TMVMarkerList*& FoundList);
