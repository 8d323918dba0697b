// The selection of a formatted document as the data of a drag (TMVDropSource): made by the
// document when the user starts dragging its selection, read by the drop target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/DragDrop.h"

class TCustomMVFormattedData;

// Every format it offers is rendered when it is made, before the selection can change (a moved
// selection is deleted while the target still reads), and it answers only those formats. In
// order: the native format (with its length prefix), RTF (when a selection writer is
// installed), single-byte text, UTF-16 text, and the selected picture as CF_BITMAP (a bitmap)
// or CF_ENHMETAFILE (a metafile). Nothing without a selection.
class TMVDropSource : public TFormatDragData {
public:
  explicit TMVDropSource(TCustomMVFormattedData& Data);
  std::vector<uint32_t> Formats() const override { return FData.Formats(); }
  bool HasFormat(uint32_t Format) const override { return FData.HasFormat(Format); }
  std::string GetData(uint32_t Format) const override { return FData.GetData(Format); }

private:
  TMemoryFormatData FData;
};
