/*
 * Builds the document that the style and list tests edit, and turns its state into strings they
 * can compare. A test adds items and formats first, since selections and the caret are placed on
 * draw items. It then makes its change and compares the native save, the item listing or the
 * layout, often with undo and redo in between. A partial layout is held against that of a whole
 * format, which replaces it, so the partial one has to be read first.
 */
#include "StyleTestSupport.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/model/FontInfo.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/ListStyles.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/TextItem.h"
#include "platform/Stream.h"

namespace mvx::styletest {

TStyleDocument::TStyleDocument() {
  Sheet.TextStyles().Items(1)->SetSize(12);
  Sheet.ParaStyles().Items(1)->SetSpaceBefore(4);
  Sheet.TextStyles().Items(2)->SetUnicode(true);
  Sheet.TextStyles().Items(3)->SetProtection(TMVProtectOptions{mvprStyleSplitProtect});
  // The first pass makes list 0 with three levels, and the loop's step then sets Levels to 1 for
  // the bullet list. A numbered level's format string holds its own index, so level 0 has "%0:s."
  // and shows 5 as "5.".
  for (int32_t Levels = 3, ListNo = 0; ListNo < 2; ++ListNo, Levels = 1) {
    TMVListInfo& List = *Sheet.ListStyles().Add();
    for (int32_t L = 0; L < Levels; ++L) {
      TMVListLevel& Level = *List.Levels().Add();
      Level.SetListType(ListNo == 0 ? mvlstDecimal : mvlstBullet);
      Level.SetFormatString(ListNo == 0 ? "%" + std::to_string(L) + ":s." : "*");
    }
  }
  Doc.SetOptions(TMVOptions{mvoClientTextWidth});
  Doc.ClientWidth = 400;
  Doc.ClientHeight = 1000;
}

void TStyleDocument::Add(const std::string& Text, int32_t ParaNo, int32_t StyleNo) {
  auto Item = std::make_unique<TMVTextItemInfo>(&Doc);
  Item->StyleNo = StyleNo;
  Item->ParaNo = ParaNo;
  Doc.AddItem(Text, std::move(Item));
}

void TStyleDocument::Format() { Doc.Format(false); }

void TStyleDocument::Select(int32_t StartNo, int32_t StartOffs, int32_t EndNo, int32_t EndOffs) {
  Doc.SetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs);
  // The caret follows the selection's end, also when that end lies before the start.
  Doc.CaretDrawItem = Doc.SelEndDrawNo;
  Doc.BuildCaretPositions(Doc.SelEndOffs - 2);
}

void TStyleDocument::PutCaret(int32_t ItemNo, int32_t Offs) {
  Doc.Deselect(nullptr, false);
  int32_t DrawNo = -1, DrawOffs = 0;
  Doc.ItemPosToDrawItemPos(ItemNo, Offs, DrawNo, DrawOffs);
  // DrawNo keeps its -1 when no draw item was found for the place, and the caret cannot be put
  // there.
  if (DrawNo < 0)
    throw std::logic_error("no draw item for the caret");
  Doc.CaretDrawItem = DrawNo;
  Doc.BuildCaretPositions(DrawOffs - 2);
  Doc.UpdateCaret(false, false, false);
}

std::string TStyleDocument::Native() {
  TMemoryStream Stream;
  if (!mvx::SaveMVFToStream(Doc, Stream, false, clNone, nullptr, nullptr))
    throw std::runtime_error("native save failed");
  // The size is passed because the save is binary and can hold zero bytes.
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

std::string TStyleDocument::Items() {
  std::string S;
  for (int32_t I = 0; I < Doc.GetItemCount(); ++I) {
    const TCustomMVItemInfo& Item = *Doc.GetItem(I);
    if (!S.empty())
      S += ' ';
    if (Item.StartsParagraph())
      S += '/';
    // Markers and lines are picked out before the StyleNo < 0 test, which prints a class name.
    // UTF-16 text is given by its byte count, so "def" in style 2 reads "u6|2".
    if (const auto* Marker = dynamic_cast<const TMVMarkerItemInfo*>(&Item))
      S += "#" + std::to_string(Marker->ListNo) + "." + std::to_string(Marker->Level);
    else if (Item.StyleNo == mvsBreak)
      S += "-";
    else if (Item.StyleNo < 0)
      S += "[" + Item.ClassName() + "]";
    else if (Item.IsUnicode())
      S += "u" + std::to_string(Doc.GetItemTextRaw(I).size()) + "|" + std::to_string(Item.StyleNo);
    else
      S += Doc.GetItemTextRaw(I) + "|" + std::to_string(Item.StyleNo);
    if (Item.ParaNo != 0)
      S += "@" + std::to_string(Item.ParaNo);
  }
  return S;
}

std::string TStyleDocument::Selection() {
  int32_t StartNo = 0, EndNo = 0, StartOffs = 0, EndOffs = 0;
  Doc.GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, false);
  return std::to_string(StartNo) + ":" + std::to_string(StartOffs) + "-" + std::to_string(EndNo) + ":" +
         std::to_string(EndOffs);
}

void TStyleDocument::ExpectUndoable(const std::function<void()>& Change, const std::string& Expected) {
  const std::string Before = Native();
  Change();
  EXPECT_EQ(Items(), Expected);
  const std::string After = Native();
  // One undo has to take back the whole change, so Change must make a single undo step. The redo
  // below leaves the document changed for the caller.
  Undo();
  EXPECT_EQ(Native(), Before);
  Redo();
  EXPECT_EQ(Native(), After);
}

std::string TStyleDocument::Layout(const TCustomMVFormattedData& Data) {
  std::string S;
  for (int32_t D = 0; D < Data.DrawItems.Count(); ++D) {
    const TMVDrawLineInfo& I = *Data.DrawItems[D];
    // Neither text nor height is recorded, so a new list number shows through its width, as when
    // "9." becomes "10.".
    S += std::to_string(I.ItemNo) + ":" + std::to_string(I.Left) + "," + std::to_string(I.Top) + "," +
         std::to_string(I.Width) + " ";
  }
  return S;
}

std::string TStyleDocument::FullLayout() {
  Format();
  return Layout(Doc);
}

void TStyleDocument::InstallTextStyleConverter() {
  // The style met is ignored; UserData is the first argument given to ApplyTextStyleToSelection.
  Doc.StyleConverter = [](int32_t, int32_t, int32_t UserData, bool, int32_t& NewStyleNo, bool) {
    NewStyleNo = UserData;
  };
}

}  // namespace mvx::styletest
