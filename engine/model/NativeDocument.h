// Writing a document as native-format records and reading such a stream into a document, by
// loading (replacing the content) or inserting at an item index. Every operation answers a
// success flag and lets no exception escape; a failure records its reason (platform/
// FailureReason.h): for bad data what was wrong, the line and the byte offset.
//
// A stream in memory is read where it is and written directly; any other stream is read a
// window at a time and written through a buffer.
//
// A stream that fails to read leaves the target as it was (items, styles, page setup and
// properties): a read parses the whole stream before it touches a document that has items. A
// load into a document without items (and without a checkpoint waiting for one) takes the items
// as they are read; the document is cleared first, and cleared again after a failure, which
// leaves it as empty as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/model/NativeRecords.h"
#include "platform/Color.h"
#include "platform/graphics/DeviceResolution.h"

class TCustomMVData;
class TGraphic;
class TStream;

// Background styles of the background record.
enum TBackgroundStyle {
  bsNoBitmap,
  bsStretched,
  bsTiled,
  bsTiledAndScrolled,
  bsCentered,
  bsTopLeft,
  bsTopRight,
  bsBottomLeft,
  bsBottomRight
};

// The background style as table cells and items see it.
enum TMVItemBackgroundStyle { mvbsColor, mvbsStretched, mvbsTiled, mvbsCentered };

class TCanvas;
class TCustomMVFormattedData;

// A view's or a table cell's background: a picture (Picture, the background record's), how it
// is placed behind the document, and a copy of the picture adapted to the document's palette
// that is drawn in its place when present. Owns both pictures. The native format reads and
// writes Style and Picture; the remaining members belong to the layout and are defined in
// engine/layout/DocumentBackground.cpp.
class TMVBackground {
public:
  TMVBackground();
  // CreateImage: Picture starts as an empty TBitmap.
  explicit TMVBackground(bool CreateImage);
  ~TMVBackground();
  TMVBackground(const TMVBackground&) = delete;
  TMVBackground& operator=(const TMVBackground&) = delete;

  TGraphic* GetImage() const { return Picture.get(); }
  TMVItemBackgroundStyle GetItemBackgroundStyle() const;
  void SetItemBackgroundStyle(TMVItemBackgroundStyle Value);
  // No picture placed: bsNoBitmap with no picture or an empty one.
  bool IsEmpty() const;
  // A non-empty picture placed by a style other than bsNoBitmap.
  bool HasImage() const;
  // The picture stays still while the text scrolls (scrolling must repaint, not move pixels).
  bool IsFixedToView() const;
  // The colour must be filled under the picture: it is transparent or covers only part.
  bool NeedsColorFill() const;
  void FreeImages();
  // Copy: Picture becomes a copy of Graphic (of its class, made by the graphic factory);
  // otherwise Picture takes ownership of Graphic. Then the palette copy follows MVData's
  // palette mode (MVData may be null: no copy).
  void AssignImage(std::unique_ptr<TGraphic> Graphic, const TCustomMVFormattedData* MVData, bool Copy);
  void UpdatePaletteCopy(TMVPaletteAction Action, uintptr_t LogPalette);
  // Paints area R of a view Width x Height; see DocumentBackground.cpp.
  void Draw(TCanvas& Canvas, const TRect& R, int32_t HScroll, int32_t VScroll, int32_t XOffset, int32_t YOffset,
            int32_t Width, int32_t Height, TColor Color, bool Clip, bool PrintMode) const;
  // Paints R of a printed area Area in device units (table cells); PageBackground fills a
  // device rectangle with the page background under a transparent tile (may be empty).
  void Print(TCanvas& Canvas, const TRect& R, const TRect& Area, const TMVDeviceResolution& Scale, TColor Color,
             bool Stretch, uintptr_t LogPalette,
             const std::function<void(TCanvas& Canvas, const TRect& DeviceRect)>& PageBackground) const;

  TBackgroundStyle Style = bsNoBitmap;
  std::unique_ptr<TGraphic> Picture;
  std::unique_ptr<TGraphic> ImageCopy;
};

// Reader warnings (the document's byte setting after a read).
inline constexpr uint8_t mvfwUnknownPicture = 1;
inline constexpr uint8_t mvfwUnknownControl = 2;
inline constexpr uint8_t mvfwStyleIndex = 4;
inline constexpr uint8_t mvfwImageIndex = 8;
inline constexpr uint8_t mvfwConvertedToUnicode = 16;
inline constexpr uint8_t mvfwConvertedToAnsi = 32;
inline constexpr uint8_t mvfwInvalidPicture = 64;
inline constexpr uint8_t mvfwStyleTableError = 128;

// What a write covers.
enum TMVRangeKind {
  mvrkDocument,   // the whole document
  mvrkSelection,  // a selection
  mvrkPart        // one printed part: its first and last paragraph may be cut
};

// A stretch of a document: items StartNo..EndNo, from offset StartOffs in the first to EndOffs
// in the last. A text item's offsets count characters from 1 (before the first) to length + 1
// (after the last); a non-text item has 0 before it and 1 after it.
struct TMVStoreRange {
  int32_t StartNo = 0;
  int32_t EndNo = -1;
  int32_t StartOffs = 0;
  int32_t EndOffs = 1;
};

namespace mvx {

// Writes Range of the document as a selection or as a printed part. A part sets the layout's
// first- and last-paragraph-cut flags (and the list of a cut first paragraph's marker) before
// writing it; a selection writes no background or layout and, when it starts inside a listed
// paragraph, the paragraph's marker first. A range the document does not have fails before
// anything is written. Nothing is written, and the result is true, for a document without items.
bool SaveMVFRangeToStream(TCustomMVData& Data, TStream& Stream, TMVRangeKind Kind, const TMVStoreRange& Range,
                          TColor Color, const TMVBackground* Background, TMVLayoutInfo* Layout);

// The whole document (SelectionOnly false) or its selection. Nothing is written, and the
// result is true, for a document without items.
bool SaveMVFToStream(TCustomMVData& Data, TStream& Stream, bool SelectionOnly, TColor Color,
                     const TMVBackground* Background, const TMVLayoutInfo* Layout);
// Writes a temporary file beside FileName and renames it over FileName only when everything
// was written; on failure the old file stays.
bool SaveMVFToFile(TCustomMVData& Data, const std::string& FileName, bool SelectionOnly, TColor Color,
                   const TMVBackground* Background, const TMVLayoutInfo* Layout);

// Replaces the document's content with the stream's (style tables replace the style sheet's,
// the layout, background, colour, properties and page parameters are taken over).
bool LoadMVFFromStream(TCustomMVData& Data, TStream& Stream, TColor& Color, TMVLayoutInfo* Layout,
                       TMVBackground* Background);
bool LoadMVFFromFile(TCustomMVData& Data, const std::string& FileName, TColor& Color, TMVLayoutInfo* Layout,
                     TMVBackground* Background);
// Inserts the stream's items at Index (a paste). Style tables are matched or merged per the
// reading modes; the target's page setup and properties are left as they are unless
// DocumentWide.
bool InsertMVFFromStreamAt(TCustomMVData& Data, TStream& Stream, int32_t Index, bool DocumentWide,
                           TMVLayoutInfo* Layout, TMVBackground* Background, TColor& Color);

}  // namespace mvx

// --- The selection in the native format (NativeSelection.cpp) ---
namespace mvx {

// Writes the selection Selection of Data (its ends in either order, as the moving end left
// them) as a native-format selection: style tables, the marker of a listed paragraph it starts
// inside, then the selected items and pieces of text. A selection with no extent (both ends at
// one place, or the end of an item and the start of the next item of its line) and no
// selection at all (an end below item 0) write nothing and answer true. Ends outside the
// document fail with nothing written.
bool SaveMVFSelection(TCustomMVData& Data, TStream& Stream, const TMVStoreRange& Selection, TColor Color,
                      const TMVBackground* Background);

}  // namespace mvx
// --- End of the selection in the native format ---
