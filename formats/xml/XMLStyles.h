// The style sheet in the engine's XML document format: the "style" element with one "font" per
// text style, one "para" per paragraph style and one "list" per list style, and how a loaded
// sheet joins the one in use, filling the maps that translate the file's style numbers.
#pragma once

#include <string>

class TMVIntegerList;
class TMVStyle;
class TXMLTag;
struct TMVXMLImageLists;

enum TStyleLoadingMode { slmIgnore, slmReplace, slmMerge, slmMap };


namespace mvx {

// Writes the content of Element ("style") from Style.
void MVXMLSaveStyles(TXMLTag& Element, const TMVStyle& Style, bool SaveStyleNames, bool SaveImgToFiles);
// Reads Element (may be null) into Style by Mode and fills the maps. Raises the platform's
// errors (an unknown picture class, a bad colour, a tab position that is not an integer).
// The image lists of image-list levels go into Lists (none are made without it).
void MVXMLLoadStyles(const TXMLTag* Element, TMVStyle& Style, TStyleLoadingMode Mode, TMVIntegerList& ListStyleMap,
                     TMVIntegerList& ParaStyleMap, TMVIntegerList& TextStyleMap, TMVXMLImageLists* Lists);
// The first style whose name equals Name ignoring ASCII case; -1 when none.
int32_t MVXMLFindTextStyle(const TMVStyle& Style, const std::string& Name);
int32_t MVXMLFindParaStyle(const TMVStyle& Style, const std::string& Name);
int32_t MVXMLFindListStyle(const TMVStyle& Style, const std::string& Name);

}  // namespace mvx
