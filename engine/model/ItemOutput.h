// What non-text items write for the RTF, HTML and plain-text writers: the RTF picture writer
// (also used by list markers), the horizontal line and tab forms, and the HTML image tags. Every
// value placed inside a double-quoted HTML attribute is escaped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <string_view>

#include "engine/model/CustomMVData.h"  // TMVRTFOptions
#include "platform/Set.h"
#include "platform/Types.h"

class TBitmap;
class TCustomImageList;
class TGraphic;
class TStream;
class TMVBreakItemInfo;
class TMVBulletItemInfo;
class TMVGraphicItemInfo;

// The save options of the HTML writers and of the items they ask, by bit of the 16-bit option
// word (the enumeration value is the bit number).
enum TMVSaveOption {
  mvsoOverrideImages,
  mvsoFirstOnly,
  mvsoMiddleOnly,
  mvsoLastOnly,
  mvsoDefault0Style,
  mvsoNoHypertextImageBorders,
  mvsoImageSizes,
  mvsoForceNonTextCSS,
  mvsoUseCheckpointsNames,
  mvsoMarkersAsText,
  mvsoInlineCSS,
  mvsoNoDefCSSStyle,
  mvsoUseItemImageFileNames,
  mvsoXHTML,
  mvsoUTF8
};
using TMVSaveOptions = TSet<TMVSaveOption>;

namespace mvx {
// RTF text: "\", "{" and "}" escaped, bytes below 32 and above 127 as \'hh.
std::string EscapeRTFText(std::string_view Text);
// HTML text: "&", "<", ">" and '"' as entities.
std::string EscapeHTMLText(std::string_view Text);
// A value for a double-quoted attribute (the same four characters escaped).
std::string EscapeHTMLAttr(std::string_view Text);
// '"value"' in XHTML, bare otherwise.
std::string MakeHTMLIntValue(int32_t Value, const TMVSaveOptions& Options);
// "noshade" or, in XHTML, noshade="noshade".
std::string MakeHTMLBoolAttr(const std::string& Name, const TMVSaveOptions& Options);
// " /" in XHTML, else empty.
std::string GetXHTMLTagEnd(const TMVSaveOptions& Options);
// "#rrggbb".
std::string ColorToHTMLColor(TColor Color);
// title="hint", escaped.
std::string MakeExportHint(std::string_view Hint);
}  // namespace mvx

// --- RTF -------------------------------------------------------------------------------------
// "{\pict" scaling body "}" for Graphic shown at ShownWidth x ShownHeight; nothing without a
// graphic. SkipScaling: an animator asked for no scaling.
void WriteRTFPicture(TStream& Stream, TGraphic* Graphic, int32_t ShownWidth, int32_t ShownHeight,
                     bool SkipScaling, const TMVRTFOptions& Options, double TwipsPerPixel);
// Picture bytes after Skip bytes: "{\binN bytes}" when binary is asked, else hexadecimal.
void WriteRTFPictureData(TStream& Stream, const std::string& Bytes, size_t Skip, const TMVRTFOptions& Options);
// "{\pict ...}" for image Index of Images: a bitmap with mvrtfSaveBitmapDefault, else a plain
// metafile with the image drawn on it; always hexadecimal, never scaled. Nothing without an
// image list or for an index outside it.
void WriteRTFImageListPicture(TStream& Stream, const TCustomImageList* Images, int32_t Index,
                              const TMVRTFOptions& Options);
// The horizontal line's paragraph with its bottom border.
std::string GetBreakRTF(const TMVBreakItemInfo& Item, int32_t NestingLevel, int32_t ColorIndex,
                        double TwipsPerPixel);
// The horizontal line in plain text: a row as long as the text's line width (at least one).
std::string GetBreakText(const TMVBreakItemInfo& Item, int32_t TextLineWidth);

// --- HTML ------------------------------------------------------------------------------------
// One image already saved during an HTML export.
struct TMVHTMLBulletInfo {
  std::string FileName;
  TColor BackColor = clNone;
  const TCustomImageList* ImageList = nullptr;  // borrowed
  int32_t ImageIndex = 0;
  const TGraphic* Picture = nullptr;  // borrowed; none for image-list images
};
using TMVHTMLBulletInfos = std::vector<TMVHTMLBulletInfo>;
// The document's image saver: saves the bitmap and answers its location (empty: not saved).
using TMVHTMLImageSaver = std::function<std::string(TBitmap& Image)>;
// Saves image Index of Images (or Picture) on BackColor once per export: an image saved
// before for the same source and colour is reused. Answers the location, or empty.
std::string SaveHTMLBulletImage(const TCustomImageList* Images, int32_t Index, const TGraphic* Picture,
                                TColor BackColor, TMVHTMLBulletInfos& Saved, const TMVHTMLImageSaver& SaveImage);

// "<img ... src="location">" for a picture item; empty when Location is empty.
std::string GetPictureImageTag(const TMVGraphicItemInfo& Item, const std::string& Location,
                               const TMVSaveOptions& Options, bool CSSWriter);
// The size attributes of a bullet or marker image: " border=0 " or " ", then sizes.
std::string GetHTMLImageSizeAttrs(const TMVSaveOptions& Options, int32_t Width, int32_t Height, bool NoSize);
// "<img ... src="location">" for a bullet or hotspot; empty when Location is empty.
std::string GetBulletImageTag(const TMVBulletItemInfo& Item, const std::string& Location,
                              const TMVSaveOptions& Options, bool CSSWriter);
// "<hr ...>" for a horizontal line.
std::string GetBreakHTML(const TMVBreakItemInfo& Item, const TMVSaveOptions& Options, bool CSSWriter);
// The filler of a tab: the leader (or " &nbsp;") repeated to fill SpacesInTab spaces.
std::string GetTabHTML(const std::string& Leader, int32_t SpacesInTab);
