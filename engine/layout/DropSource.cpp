/*
 * Renders the selection of a formatted document into a set of clipboard formats, all in the
 * constructor, so later reads ask nothing of the document. The normalized selection bounds drive
 * the native block, while the other formats take the selection from the document itself. A native
 * block, RTF or picture that cannot be produced is left out without stopping the rest.
 */
#include "engine/layout/DropSource.h"

#include "engine/layout/ClipboardCopy.h"
#include "engine/layout/FormattedData.h"
#include "engine/model/ClipboardFormats.h"
#include "engine/model/NativeDocument.h"
#include "platform/Stream.h"
#include "platform/graphics/Clipboard.h"
#include "platform/graphics/Graphic.h"

namespace {

std::string BytesOf(TMemoryStream& Stream) {
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

// The native block of the selection, its length in the first four bytes; empty when it fails.
std::string NativeBlock(TCustomMVFormattedData& Data, const TMVStoreRange& Range) {
  TMemoryStream Stream;
  const uint8_t Zero[4] = {0, 0, 0, 0};
  Stream.WriteBuffer(Zero, 4);
  if (!mvx::SaveMVFRangeToStream(Data, Stream, mvrkSelection, Range, clNone, nullptr, nullptr))
    return std::string();
  std::string Block = BytesOf(Stream);
  // The four zero bytes written first are not counted, and the lowest byte goes first: 300 bytes
  // of content give 2C 01 00 00.
  const uint32_t Length = uint32_t(Block.size() - 4);
  for (size_t I = 0; I < 4; ++I)
    Block[I] = char(uint8_t(Length >> (8 * I)));
  return Block;
}

}  // namespace

TMVDropSource::TMVDropSource(TCustomMVFormattedData& Data) {
  TMVStoreRange Range;
  Data.GetSelectionBounds(Range.StartNo, Range.EndNo, Range.StartOffs, Range.EndOffs, true);
  if (Range.StartNo < 0 || Range.EndNo < 0)
    return;
  if (std::string Block = NativeBlock(Data, Range); !Block.empty())
    FData.Set(ClipboardFormatNative(), std::move(Block));
  if (const mvx::TSelectionRTFWriter& Writer = mvx::SelectionRTFWriter()) {
    TMemoryStream Stream;
    if (Writer(Data, Stream, clNone, nullptr))
      FData.Set(ClipboardFormatRTF(), BytesOf(Stream));
  }
  std::string Text = Data.GetSelText(false);
  // The terminating null is part of the stored data; the UTF-16 text below is held as bytes, so
  // its terminator takes two.
  Text.push_back('\0');
  FData.Set(CF_TEXT, std::move(Text));
  std::string Wide = Data.GetSelText(true);
  Wide.append(2, '\0');
  FData.Set(CF_UNICODETEXT, std::move(Wide));
  if (TGraphic* Graphic = Data.GetSelectedImage()) {
    const std::string Class = Graphic->ClassName();
    const uint32_t Format = Class == "TBitmap" ? CF_BITMAP : Class == "TMetafile" ? CF_ENHMETAFILE : 0;
    if (Format != 0) {
      TMemoryStream Stream;
      Graphic->SaveToStream(Stream);
      FData.Set(Format, BytesOf(Stream));
    }
  }
}
