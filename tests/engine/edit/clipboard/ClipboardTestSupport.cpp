/*
 * Helpers that turn an editable document and the desktop clipboard into values a test can compare.
 * A test adds items, places the caret or a selection, runs an edit, then reads the result back as
 * a listing, as native bytes or as selection offsets. Comparing native bytes taken before an edit
 * and after its undo shows whether the document came back whole.
 */
#include "ClipboardTestSupport.h"

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <stdexcept>

#include "engine/edit/FragmentInsertion.h"
#include "engine/edit/UndoList.h"
#include "engine/model/ClipboardFormats.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/Stream.h"
#include "platform/graphics/Graphic.h"

namespace mvx::cliptest {

TEditDoc::TEditDoc() {
  Doc.SetOptions(TMVOptions{mvoClientTextWidth});
  Doc.ClientHeight = 1000;
  Doc.ClientWidth = 400;
}

void TEditDoc::Add(const std::string& Text, int32_t ParaNo, int32_t StyleNo) { Doc.AddTextNoTag(Text, StyleNo, ParaNo); }

void TEditDoc::Format() { Doc.Format(false); }

void TEditDoc::Caret(int32_t ItemNo, int32_t Offs) {
  // Positions are placed on a laid-out document, so one without draw items is formatted first; one
  // that has them is not laid out again here.
  if (Doc.DrawItems.Empty())
    Format();
  mvx::PlaceCaret(Doc, mvx::TMVItemPos{ItemNo, Offs});
}

void TEditDoc::Select(int32_t StartNo, int32_t StartOffs, int32_t EndNo, int32_t EndOffs) {
  if (Doc.DrawItems.Empty())
    Format();
  mvx::SelectRange(Doc, mvx::TMVItemPos{StartNo, StartOffs}, mvx::TMVItemPos{EndNo, EndOffs});
}

std::string TEditDoc::Dump() const {
  std::string Result;
  for (int32_t I = 0; I < Doc.GetItemCount(); ++I) {
    const TCustomMVItemInfo& Item = *Doc.GetItem(I);
    // The first item gets no separator, so an empty first paragraph shows as a leading line break:
    // "\ntwo\nthree".
    if (I > 0)
      Result += Doc.StartsParagraphAt(I) ? "\n" : "|";
    // Zero and above is text; a negative style is listed by its graphic if it has one, else by
    // number, as "[-1]".
    if (Item.StyleNo >= 0) {
      const WideString Text = Doc.GetItemTextW(I);
      Result += QString::fromUtf16(Text.data(), qsizetype(Text.size())).toStdString();
    } else if (TGraphic* Graphic = Item.GetGraphic()) {
      Result += "[" + Graphic->ClassName() + " " + std::to_string(Graphic->Width()) + "x" +
                std::to_string(Graphic->Height()) + "]";
    } else {
      Result += "[" + std::to_string(Item.StyleNo) + "]";
    }
  }
  return Result;
}

std::string TEditDoc::Native() {
  TMemoryStream Stream;
  if (!mvx::SaveMVFToStream(Doc, Stream, false, clNone, nullptr, nullptr))
    throw std::runtime_error("native save failed");
  // Copied by length, since native bytes may contain zeros that would end a C string early.
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

std::string TEditDoc::Selection() {
  mvx::TMVItemPos From, To;
  if (!mvx::GetOrderedSelection(Doc, From, To))
    return std::string();
  return std::to_string(From.ItemNo) + ":" + std::to_string(From.Offs) + "-" + std::to_string(To.ItemNo) + ":" +
         std::to_string(To.Offs);
}

void TEditDoc::Undo() { Doc.UndoHistory->Undo(Doc); }

// Clipboard is declared before FPrevious, so it is fully built when its address is installed.
TDesktopClipboard::TDesktopClipboard()
    : Clipboard([](uint32_t Format) { return TClipboardFormatRegistry::Instance().NameOf(Format); }),
      FPrevious(mvx::InstallClipboard(&Clipboard)) {
  QGuiApplication::clipboard()->clear();
}

TDesktopClipboard::~TDesktopClipboard() {
  // The earlier clipboard goes back before the member Clipboard is destroyed, so the installed
  // pointer never outlives its object.
  mvx::InstallClipboard(FPrevious);
  QGuiApplication::clipboard()->clear();
}

std::string PictureBytes(int32_t Width, int32_t Height, const char* Format) {
  QImage Image(Width, Height, QImage::Format_RGB32);
  Image.fill(Qt::darkCyan);
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  Image.save(&Buffer, Format);
  return Bytes.toStdString();
}

std::string NativeBlock(TMVStyle& Sheet, const std::string& Text) {
  TMVStandaloneData Source(&Sheet);
  Source.AddTextNoTag(Text, 0, 0);
  TMemoryStream Stream;
  if (!mvx::SaveMVFToStream(Source, Stream, false, clNone, nullptr, nullptr))
    throw std::runtime_error("native save failed");
  const std::string Bytes(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
  std::string Block(4, '\0');
  // Lowest byte first, not counting the prefix itself: 300 bytes give 2C 01 00 00.
  for (size_t I = 0; I < 4; ++I)
    Block[I] = char(uint8_t(Bytes.size() >> (8 * I)));
  return Block + Bytes;
}

}  // namespace mvx::cliptest
