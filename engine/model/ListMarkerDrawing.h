// How a list marker is laid out against the paragraph indents and what it writes to RTF, HTML
// and plain text: the box arithmetic of measuring, the \listtext group and its list override
// number, the HTML list transitions and list-item style, the marker as HTML text, plain text.
#pragma once

#include <cstdint>
#include <string>

#include "engine/model/ItemOutput.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/StyleHelpers.h"
#include "platform/graphics/DeviceResolution.h"

class TCanvas;
class TMVIntegerList;
class TStream;

// The results of measuring a marker (device pixels when a resolution is given).
struct TMVMarkerBox {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Descent = 0;
  int32_t Overhang = 0;
  int32_t Offset = 0;  // where the content starts, relative to the box
  int32_t Shift = 0;   // extra offset of the content in right-to-left paragraphs
};

// Places content of ContentWidth x ContentHeight (already measured on the device) at the
// marker position of level V: the part left of MarkerIndent and the part right of it, widened
// to the gap up to the text. MinWidth: only the width the marker needs on the line.
TMVMarkerBox ArrangeMarkerBox(const TMVListLevel& V, int32_t ContentWidth, int32_t ContentHeight,
                              int32_t ContentDescent, bool MinWidth, bool RightToLeft,
                              const TMVDeviceResolution* Resolution);

// The marker font on Canvas: the level's font, its height from StyleResolution (pixels per
// inch; 0 keeps the font's own), no extra spacing, left-aligned text.
void SetMarkerFont(TCanvas& Canvas, TMVListLevel& V, int32_t StyleResolution);
// Measures the marker on Canvas (for a device when Resolution is given) and arranges its box.
// All zero for a marker without level info.
TMVMarkerBox MeasureMarker(const TMVMarkerItemInfo& Marker, const TMVListInfos& ListStyles, TCanvas& Canvas,
                           const TMVDeviceResolution* Resolution, bool MinWidth, bool RightToLeft,
                           int32_t StyleResolution = 0);
// Draws the marker's content at (X + JustifyExtra, Y): picture, image (counter kinds offset by
// Counter - 1; nothing outside the image list) or text on a clear background, its colour as
// ColorMode prints it.
void DrawMarker(const TMVMarkerItemInfo& Marker, const TMVListInfos& ListStyles, TCanvas& Canvas, int32_t X,
                int32_t Y, int32_t JustifyExtra, int32_t StyleResolution = 0, TMVColorMode ColorMode = mvcmColor);

// --- RTF -------------------------------------------------------------------------------------
// The counting pass: a restarting numbered marker (not an image-list counter) adds one to the
// entry ListNo of ListOverrideCounts.
void FillMarkerRTFTables(const TMVMarkerItemInfo& Marker, const TMVListInfos& ListStyles,
                         TMVIntegerList& ListOverrideCounts);
// "{\listtext\pard\plain<font> <text>\tab}\ls<n>\ilvl<level> " for text markers; pictures and
// images through the picture writers. FontRTF is the writer's formatting of the level's font.
// ListOverrides (entry ListNo: the current override number) and RunningOverrides (entry
// ListNo: the last number given to a restart) are the writer's per-list lists.
void SaveMarkerRTF(TStream& Stream, const TMVMarkerItemInfo& Marker, const TMVListInfos& ListStyles,
                   const TMVRTFOptions& Options, const std::string& FontRTF, const TMVIntegerList& ListOverrides,
                   TMVIntegerList& RunningOverrides, double TwipsPerPixel);

// --- HTML ------------------------------------------------------------------------------------
// Closes levels From down to To+1, opens From+1 up to To, and ends with an empty line when the
// level changed.
void WriteHTMLLevelTags(TStream& Stream, const TMVMarkerItemInfo& Marker, int32_t From, bool UseCSS,
                        const TMVListInfos& ListStyles, int32_t To);
// From the previous marker's lists to Marker's: the same list changes level; another list is
// closed entirely and Marker's levels opened.
void WriteHTMLListTransition(TStream& Stream, const TMVMarkerItemInfo& Marker, const TMVMarkerItemInfo* Previous,
                             bool UseCSS, const TMVListInfos& ListStyles);
// ' style="..."' for the list item of a marker's paragraph, or empty. ImageLocation: where the
// marker's picture or image was saved (empty: none). ParaLeftIndent / ParaFirstIndent: the
// paragraph style's indents.
std::string GetHTMLListItemStyle(const TMVMarkerItemInfo& Marker, const TMVListInfos& ListStyles,
                                 const std::string& ImageLocation, int32_t ParaLeftIndent, int32_t ParaFirstIndent);
// The Unicode value HTML shows for a Wingdings character code.
uint32_t WingdingsToUnicode(uint8_t Code);
// The marker as HTML text (written only with mvsoMarkersAsText). FontCSS: the CSS of the
// level's font; OpenTags / CloseTags: its font tags for the writer without CSS.
void SaveMarkerHTML(TStream& Stream, const TMVMarkerItemInfo& Marker, const TMVListInfos& ListStyles,
                    const TMVSaveOptions& Options, bool UseCSS, const std::string& ImageLocation,
                    const std::string& FontCSS, const std::string& OpenTags, const std::string& CloseTags);

// --- Plain text ------------------------------------------------------------------------------
// The marker and a blank; "* " for pictures and images; UTF-16LE bytes when Unicode is asked.
std::string MarkerAsText(const TMVMarkerItemInfo& Marker, const TMVListInfos& ListStyles, bool Unicode);
