// Drag and drop of an editable document: the selection offered to a drag (TMVDropSource), the
// readers of dropped data, and the editor's drop handling (TMVEditorDragDrop) with its effects
// and its one undo step. The drag itself runs through the platform's drag service (Qt, or in
// memory for tests).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/edit/FragmentInsertion.h"
#include "engine/layout/DropSource.h"
#include "platform/Set.h"
#include "platform/controls/DragData.h"
#include "platform/graphics/DragDrop.h"

class TBitmap;
class TCustomMVData;
class TCustomMVFormattedData;
class TDragDropService;
class TMVEditMVData;

// What a drop does.
enum TMVOleDropEffect : uint8_t { mvdeNone, mvdeCopy, mvdeMove, mvdeLink };
using TMVOleDropEffects = TSet<TMVOleDropEffect>;

// The formats an editor accepts from a drop.
enum TMVDragDropFormat : uint8_t {
  mvddText,
  mvddUnicodeText,
  mvddBitmap,
  mvddMetafile,
  mvddFiles,
  mvddMVF,
  mvddRTF,
  mvddURL,
};
using TMVDragDropFormats = TSet<TMVDragDropFormat>;

namespace mvx {
// The system's DROPEFFECT bits (copy 1, move 2, link 4) as a set, and one effect back as its bit.
TMVOleDropEffects MVOleEffectsToMV(uint32_t DropEffects);
uint32_t MVDropEffectToOle(TMVOleDropEffect Effect);
// Every format.
TMVDragDropFormats AllDragDropFormats();

// --- Readers of dropped data; each answers nothing for data that is not there or not sound ---
// The native block: the 32-bit length prefix gives the size (nothing for a block shorter than 4
// bytes, or one whose length runs past its end); other formats: the whole block.
std::string GetDroppedStream(const TFormatDragData& Data, uint32_t Format);
// Single-byte text up to its first zero.
bool GetDroppedString(const TFormatDragData& Data, uint32_t Format, std::string& Text);
// The CF_UNICODETEXT bytes cut at the first zero unit.
bool GetDroppedUnicodeString(const TFormatDragData& Data, std::string& Bytes);
// With TryDIB a device-independent bitmap (CF_DIB: its header, a colour table of 2, 16 or 256
// entries for 1, 4 and 8 bits a pixel, or of the count the header gives, then the pixels);
// otherwise, or when that fails, CF_BITMAP. Null when neither reads.
std::unique_ptr<TBitmap> GetDroppedBitmap(const TFormatDragData& Data, bool TryDIB);
std::vector<std::string> GetDroppedFileNames(const TFormatDragData& Data);
// The title of a dropped link: the first name of a "FileGroupDescriptor" block (the name field
// of 260 characters at byte 76) without its last four characters when it is longer than four;
// "" otherwise.
std::string DroppedLinkTitle(const TFormatDragData& Data);
}  // namespace mvx

// The data a control is given by its drag events (by MIME type), seen by format number: each
// format under its MIME type (mvx::ClipboardMimeType), plain text in any character set also as
// UTF-16 text, a URI list as the file list. Borrows Data for the time of the event.
class TMVMimeDragData : public TFormatDragData {
public:
  explicit TMVMimeDragData(const TDragData& Data) : FData(Data) {}
  std::vector<uint32_t> Formats() const override;
  bool HasFormat(uint32_t Format) const override;
  std::string GetData(uint32_t Format) const override;

private:
  std::string PlainTextType() const;  // the first "text/plain" type offered, "" without one
  const TDragData& FData;
};

// Drag and drop of one editor over its editable data (borrowed). The editor calls the target
// operations from its drop events with document coordinates, and BeginDrag when the user drags
// the selection.
class TMVEditorDragDrop {
public:
  explicit TMVEditorDragDrop(TMVEditMVData& Data) : FData(Data) {}

  // --- Source ---
  // Drags the selection through Service, as the document's own drag (the data's InitDragging,
  // DoDragDrop and DoneDragging): copy is always allowed, move when the document may be
  // changed. A move into another place deletes the selection after the target took the data;
  // a move inside this document is the target's own single undo step; a drop that does
  // nothing changes nothing here. Answers the DROPEFFECT the target reported.
  uint32_t BeginDrag(TDragDropService& Service);
  // Whether a drag of this document runs.
  bool Dragging() const;
  // The data of the running drag: a drop that comes from this editor passes it to the target
  // operations (rather than the platform's copy of it), so that the drop moves.
  const TFormatDragData* OwnDragData() const;

  // --- Target ---
  // The effect a drop at the document point would have (DRAG_EFFECT_NONE when the data holds
  // nothing acceptable or nothing may be inserted there). Ctrl held copies instead of moving.
  uint32_t DragOver(const TFormatDragData& Data, bool CtrlDown, int32_t X, int32_t Y, uint32_t Allowed);
  // Drops at the document point; answers the effect done: none when nothing was inserted (the
  // document, and the dragged selection, as before), a move or a copy, and link for a copy that
  // was not allowed.
  uint32_t Drop(const TFormatDragData& Data, bool CtrlDown, int32_t X, int32_t Y, uint32_t Allowed);
  // The same at an item position.
  uint32_t DropAt(const TFormatDragData& Data, bool CtrlDown, mvx::TMVItemPos At, uint32_t Allowed);

  // Whether a dropped format (by number, or by MIME type as the control's drag events give it)
  // is one AcceptDragDropFormats admits. "HTML Format" ("text/html") counts as rich text with
  // mvddRTF, and only while an HTML reader is installed.
  bool AcceptsFormat(uint32_t Format) const;
  bool AcceptsMimeFormat(const std::string& MimeType) const;
  // The format a drop of this editor's own drag reads: the first AcceptDragDropFormats admits
  // of native, RTF, the selected picture, UTF-16 text and text, when Data offers it; 0 for none.
  uint32_t OwnDragFormat(const TFormatDragData& Data) const;

  TMVDragDropFormats AcceptDragDropFormats = mvx::AllDragDropFormats();
  // A read-only document takes drops (the document flag that allows it).
  bool DropIntoReadOnly = false;
  // The editor's OnOleDrop (the document point of the drop): clearing DoDefault takes the drop
  // over; Effect is what it did.
  std::function<void(const TFormatDragData& Data, int32_t X, int32_t Y, uint32_t& Effect, bool& DoDefault)> OnOleDrop;
  // The editor's OnReadHyperlink for a dropped link: the title to insert, its style and tag.
  std::function<void(const std::string& Target, int32_t& StyleNo, int32_t& Tag, std::string& Name)> OnReadHyperlink;
  // The editor's OnDropFiles: clearing DoDefault takes the files over; a FileAction other than 0
  // counts as a drop.
  std::function<void(const std::vector<std::string>& Files, int32_t& FileAction, bool& DoDefault)> OnDropFiles;

private:
  // The position of a document point; false when there is none.
  bool PositionAt(int32_t X, int32_t Y, mvx::TMVItemPos& Pos);
  bool CanDropAt(mvx::TMVItemPos At) const;
  bool InsideSelection(mvx::TMVItemPos At) const;
  // The fragment the dropped data gives, in the order the formats are tried; false when none.
  bool ReadDropped(const TFormatDragData& Data, uint32_t Format, TCustomMVData& Fragment);
  bool IsEditable() const;

  TMVEditMVData& FData;
  int32_t FDropX = 0, FDropY = 0;          // the point of the drop running (0 for DropAt)
};
