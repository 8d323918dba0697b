// The items of a document in the engine's XML document format: one element per item among the
// children of "document" (or of a table cell's "cell"), with the auxiliary "default",
// "pagebreak", "linebreak" and "check" elements, written from a range of a document and read
// into a document at a position.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/ItemInfo.h"
#include "engine/model/MVList.h"
#include "platform/Color.h"

class IMVControl;
class TCustomImageList;
class TCustomMVData;
class TMVStyle;
class TXMLTag;
struct TMVXMLImageLists;

// The defaults of items that name none; one record serves a document and all its cells.
struct TMVXMLItemDefaults {
  int32_t StyleNo = 0;
  int32_t ParaNo = 0;
  TMVVAlign VAlign = mvvaBaseline;
  TColor BreakColor = clNone;
  uint8_t BreakWidth = 1;
  bool IsFormatDefault() const;
};

// A control's properties as text, and a control made from such text (null: the item is not
// added). Without these events controls are written as the text form of their component stream
// and made only from classes registered as controls.
using TMVXMLSaveControlEvent = std::function<std::string(TCustomMVData& Data, int32_t ItemNo, IMVControl& Control)>;
using TMVXMLLoadControlEvent = std::function<std::unique_ptr<IMVControl>(const std::string& Data)>;
// Items without an element of their own (labels, sequences, notes, registered kinds): the
// handler fills Element (its name empty until set). Without the event such items are skipped.
using TMVXMLUnknownItemEvent = std::function<void(TCustomMVData& Data, int32_t ItemNo, TCustomMVItemInfo& Item,
                                                  TXMLTag& Element)>;
// An element the reader does not know; the handler may insert an item at Index of Data.
using TMVXMLUnknownTagEvent = std::function<void(const TXMLTag& Element, TCustomMVData& Data, int32_t Index)>;

// What writing needs beyond the range.
struct TMVXMLItemWriter {
  const TMVStyle& Style;
  TMVXMLItemDefaults Defaults;
  bool UseStyleNames = false;
  bool TagsAreStrings = false;
  bool SaveImgToFiles = false;
  bool SaveLineBreaks = false;  // "linebreak" where formatted lines begin (formatted documents)
  TMVXMLSaveControlEvent OnSaveControl;
  TMVXMLUnknownItemEvent OnUnknownItem;
  // The image lists of image-list bullets: (image list, image index) of each entry of the
  // "bullets" element, in its order.
  std::vector<std::pair<const TCustomImageList*, int32_t>> BulletImages;
  int32_t TableDepth = 0;
};

// What reading needs beyond the element.
struct TMVXMLItemReader {
  TMVStyle& Style;
  TMVXMLImageLists& ImageLists;
  TMVIntegerList TextStyleMap;
  TMVIntegerList ParaStyleMap;
  TMVIntegerList ListStyleMap;
  std::vector<TCustomImageList*> BulletLists;  // the "bullets" element's lists, in order
  TMVXMLItemDefaults Defaults;
  bool TagsAreStrings = false;
  bool IgnoreUnknownPictures = false;  // skip pictures of unregistered classes instead of failing
  bool IgnoreUnknownControls = false;  // skip controls of unregistered classes instead of failing
  TMVXMLLoadControlEvent OnLoadControl;
  TMVXMLUnknownTagEvent OnUnknownTag;
  int32_t TableDepth = 0;
};

// Tables nest at most this deep (a table in a cell of a table is at depth 2).
inline constexpr int32_t MaxXMLTableDepth = 64;

namespace mvx {

// Appends the elements of items StartItem..EndItem of Data (from StartOffs in the first to
// EndOffs in the last; -1 for whole items) to Element. WriteDefaults: a "default" element first
// when the writer's defaults differ from the format's.
void MVXMLSaveItems(TCustomMVData& Data, TXMLTag& Element, TMVXMLItemWriter& Writer, int32_t StartItem,
                    int32_t StartOffs, int32_t EndItem, int32_t EndOffs, bool WriteDefaults);
// Reads the children of Element into Data from ItemIndex on; ItemCount counts the items added.
// ReadDefaults: the first "default" child is read before anything else (the top level).
// Raises the platform's errors for what it cannot read; the items read so far stay.
void MVXMLLoadItems(TCustomMVData& Data, const TXMLTag& Element, TMVXMLItemReader& Reader, int32_t& ItemIndex,
                    int32_t& ItemCount, bool ReadDefaults);

// The common non-text attributes and "deleteprotect" (tables use them too).
void MVXMLSaveNonTextAttrs(TCustomMVData& Data, int32_t ItemNo, TXMLTag& Tag, const TMVXMLItemWriter& Writer);
// Reads one common attribute into Item; false for a name that is not one.
bool MVXMLLoadCommonAttr(TCustomMVItemInfo& Item, const std::string& Name, const std::string& Value,
                         const TMVXMLItemReader& Reader);
// Inserts a read item at Index of Data (paragraph rules first) and moves Index on.
void MVXMLAddLoadedItem(TCustomMVData& Data, std::unique_ptr<TCustomMVItemInfo> Item, std::string Text,
                        int32_t& Index, const TMVXMLItemReader& Reader);
// The paragraph style of a read item: -1 becomes the defaults', then the map; EListError for a
// number outside the map.
int32_t MVXMLMapParaNo(int32_t ParaNo, const TMVXMLItemReader& Reader);

}  // namespace mvx
