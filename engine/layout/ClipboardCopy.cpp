// Copying the selection to the clipboard in the formats the control's options ask for.
#include "engine/layout/ClipboardCopy.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/layout/FormattedData.h"
#include "engine/model/ClipboardFormats.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/PlainText.h"
#include "engine/model/TextPrimitives.h"
#include "platform/Stream.h"
#include "platform/graphics/Clipboard.h"

namespace mvx {

namespace {
TSelectionRTFWriter& RTFWriter() {
  static TSelectionRTFWriter Writer;  // built on first use, never at load time
  return Writer;
}

std::string BytesOf(TMemoryStream& Stream) {
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

// Places one format; a block that cannot be had stops the copy.
void PlaceBlock(TClipboard& Clipboard, uint32_t Format, const std::string& Bytes) {
  if (!Clipboard.SetBlock(Format, Bytes))
    throw EMarrowViewError(SMVNoMemory);
}

// Closes the clipboard however the copy ends.
class TOpenClipboard {
public:
  explicit TOpenClipboard(TClipboard& Clipboard) : FClipboard(Clipboard) {
    if (!FClipboard.Open())
      throw EClipboardException(SCannotOpenClipboard);
  }
  ~TOpenClipboard() { FClipboard.Close(); }
  TOpenClipboard(const TOpenClipboard&) = delete;
  TOpenClipboard& operator=(const TOpenClipboard&) = delete;

private:
  TClipboard& FClipboard;
};
}  // namespace

void SetSelectionRTFWriter(TSelectionRTFWriter Writer) {
  RTFWriter() = std::move(Writer);
}

const TSelectionRTFWriter& SelectionRTFWriter() {
  return RTFWriter();
}

}  // namespace mvx

// --- Copying ---------------------------------------------------------------------------------

bool TCustomMVFormattedData::CopyToClipboard(TColor Color, const TMVBackground* Background) {
  // Step 1: a cell being edited copies its own selection, without the document's colour.
  if (TCustomMVFormattedData* Sub = GetSelectionSubData())
    return Sub->CopyToClipboard(clNone, nullptr);

  // Steps 2 and 3.
  const TMVOptions Options = GetOptions();
  auto* Root = dynamic_cast<TCustomMVFormattedData*>(GetRootData());
  const bool HasOnCopy = Root != nullptr && Root->OnCopy;
  const bool Enabled = Options.Contains(mvoAutoCopyText) ||
                       Options.Contains(mvoAutoCopyUnicodeText) ||
                       Options.Contains(mvoAutoCopyRTF) || Options.Contains(mvoAutoCopyImage) ||
                       Options.Contains(mvoAutoCopyMVF) || HasOnCopy;
  if (!Enabled || !SelectionExists(true, true))
    return Enabled;

  // Step 4. The clipboard is opened before it is emptied, so that no other program can place
  // anything between the two, and it is closed again on every way out.
  TClipboard& Clipboard = mvx::Clipboard();
  mvx::TOpenClipboard Open(Clipboard);
  try {
    Clipboard.Clear();
    if (HasOnCopy)
      Root->OnCopy(*Root);  // step 5
    if (Options.Contains(mvoAutoCopyMVF))
      CopyMVF(Color, Background);  // step 6
    // Step 7: where the wide calls exist, UTF-16 text alone stands for both text formats.
    if (Options.Contains(mvoAutoCopyText) &&
        !(WideApiAvailable && Options.Contains(mvoAutoCopyUnicodeText)))
      CopyText();
    if (Options.Contains(mvoAutoCopyImage))
      CopyImage();  // step 8
    if (Options.Contains(mvoAutoCopyUnicodeText))
      CopyUnicodeText();  // step 9
    if (Options.Contains(mvoAutoCopyRTF))
      CopyRTF(Color, Background);  // step 10
  } catch (const std::bad_alloc&) {
    throw EMarrowViewError(mvx::SMVNoMemory);
  }
  return Enabled;  // step 11: closed by Open's end
}

void TCustomMVFormattedData::CopyMVF(TColor Color, const TMVBackground* Background) {
  // A 4-byte little-endian length, then that many bytes of the selection in the native format.
  TMemoryStream Stream;
  const uint8_t Zero[4] = {0, 0, 0, 0};
  Stream.WriteBuffer(Zero, 4);
  TMVStoreRange Range;
  GetSelectionBounds(Range.StartNo, Range.EndNo, Range.StartOffs, Range.EndOffs, true);
  // A table holding a selection of cells is the selection: it writes those cells.
  if (InteractionOrNone().ChosenItem != nullptr &&
      InteractionOrNone().ChosenItem->HasOwnSelection()) {
    const int32_t ItemNo = GetItemNo(InteractionOrNone().ChosenItem);
    Range = TMVStoreRange{ItemNo, ItemNo, 0, 1};
  }
  if (Range.StartNo >= 0 && Range.EndNo >= 0)
    mvx::SaveMVFSelection(*this, Stream, Range, Color, Background);
  std::string Block = mvx::BytesOf(Stream);
  const uint32_t Length = uint32_t(int32_t(Block.size() - 4));
  for (size_t I = 0; I < 4; ++I)
    Block[I] = char(uint8_t(Length >> (8 * I)));
  mvx::PlaceBlock(mvx::Clipboard(), ClipboardFormatNative(), Block);
}

void TCustomMVFormattedData::CopyText() {
  if (!SelectionExists(false, false))
    return;
  if (!mvx::Clipboard().SetTextBuf(GetSelText(false)))
    throw EMarrowViewError(mvx::SMVNoMemory);
}

void TCustomMVFormattedData::CopyUnicodeText() {
  if (!SelectionExists(false, false))
    return;
  std::string Block = GetSelText(true);
  Block.append(2, '\0');  // the terminating zero code unit
  mvx::PlaceBlock(mvx::Clipboard(), CF_UNICODETEXT, Block);
}

void TCustomMVFormattedData::CopyImage() {
  TGraphic* Graphic = GetSelectedImage();
  if (Graphic == nullptr)
    return;
  // A picture class the clipboard cannot take is left out; the other formats still go.
  try {
    mvx::Clipboard().AssignGraphic(*Graphic);
  } catch (const Exception&) {
  } catch (const std::exception&) {
  }
}

void TCustomMVFormattedData::CopyRTF(TColor Color, const TMVBackground* Background) {
  const mvx::TSelectionRTFWriter& Writer = mvx::RTFWriter();
  if (!Writer)
    return;
  TMemoryStream Stream;
  if (!Writer(*this, Stream, Color, Background))
    return;
  mvx::PlaceBlock(mvx::Clipboard(), ClipboardFormatRTF(), mvx::BytesOf(Stream));
}
