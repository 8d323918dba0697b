/*
 * Sets up the documents that undo tests edit and compare. A sheet fixes the fonts and paragraph
 * styles first, and each document is then laid out against that sheet and its canvas, so the sheet
 * has to outlive it. The helpers append one item at a time, and the two builders combine them into
 * a fixed or a random document and format it last. Saving to a string lets a test compare the
 * states before an edit and after its undo byte by byte.
 */
#include "UndoTestSupport.h"

#include <memory>
#include <mutex>
#include <stdexcept>

#include "engine/model/ControlItem.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/PictureItem.h"
#include "engine/model/TextItem.h"
#include "platform/Stream.h"
#include "platform/graphics/Font.h"
#include "platform/pictures/Bitmap.h"
#include "tests/support/FixedFont.h"
#include "tests/support/TestSupport.h"

namespace mvx::undotest {

TUndoSheet::TUndoSheet() {
  mvx::test::RegisterFixedFont();
  for (int32_t I = 0; I < Sheet.TextStyles().Count(); ++I) {
    Sheet.TextStyles().Items(I)->SetFontName("MVX Fixed Test");
    Sheet.TextStyles().Items(I)->SetSize(9);
  }
  Sheet.TextStyles().Items(2)->SetUnicode(true);
  // The sheet starts with two paragraph styles; the second becomes the spaced one.
  Sheet.ParaStyles().Items(1)->Assign(Sheet.ParaStyles().Items(0));
  // Set after the Assign, which would otherwise copy style 0's spacing over it.
  Sheet.ParaStyles().Items(1)->SetSpaceBefore(4);
  while (Sheet.ParaStyles().Count() < 3)
    Sheet.ParaStyles().Add()->Assign(Sheet.ParaStyles().Items(0));
  Sheet.ParaStyles().Items(2)->SetOptions(TMVParaOptions{mvpaoStyleProtect});
}

TUndoDocument::TUndoDocument(TUndoSheet& Sheet) : TMVFixedAreaEditData(&Sheet.Sheet, &Sheet.Canvas) {
  ClientWidth = 300;
  ClientHeight = 1000;
  LeftMargin = RightMargin = 5;
}

void TUndoDocument::AddTextItem(const std::string& Text, int32_t StyleNo, int32_t ParaNo) {
  auto Item = std::make_unique<TMVTextItemInfo>(this);
  Item->StyleNo = StyleNo;
  Item->ParaNo = ParaNo;
  AddItem(Text, std::move(Item));
}

void TUndoDocument::AddTab(int32_t ParaNo) {
  auto Item = std::make_unique<TMVTabItemInfo>(this);
  Item->ParaNo = ParaNo;
  AddItem("", std::move(Item));
}

void TUndoDocument::AddPicture(int32_t ParaNo) {
  auto Item = std::make_unique<TMVGraphicItemInfo>(this, std::make_unique<TBitmap>(4, 3), mvvaBaseline);
  Item->ParaNo = ParaNo;
  AddItem("picture", std::move(Item));
}

TUndoControl& TUndoDocument::AddControl(int32_t Width, int32_t Height, int32_t ParaNo) {
  auto Control = std::make_unique<TUndoControl>(Width, Height);
  // Taken before the move, which leaves Control null. Moving the pointer does not move the object,
  // so the reference holds for as long as the item keeps the control.
  TUndoControl& Result = *Control;
  auto Item = std::make_unique<TMVControlItemInfo>(this, std::move(Control), mvvaBaseline);
  Item->ParaNo = ParaNo;
  AddItem("control", std::move(Item));
  return Result;
}

std::string TUndoDocument::Native() {
  TMemoryStream Stream;
  // Throwing keeps two failed saves from comparing as equal strings.
  if (!mvx::SaveMVFToStream(*this, Stream, false, clNone, nullptr, nullptr))
    throw std::runtime_error("native save failed");
  // Pointer and length are both passed because the bytes may contain zeros.
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

void BuildSample(TUndoDocument& Doc) {
  Doc.AddTextItem("Hello world", 0, 0);
  Doc.SetItemTag(0, int32_t(5));
  Doc.AddTextItem(" bold", 1, -1);
  Doc.AddTab(-1);
  Doc.AddTextItem("after tab", 0, -1);
  Doc.AddBreak();
  Doc.AddTextItem("second para", 0, 1);
  Doc.AddCheckpointToItem(5, int32_t(0), "cp", false);
  Doc.AddPicture(-1);
  Doc.AddTextItem("third", 0, 2);
  // The indexes in this function count every item, including the tab (2), the break (4) and the
  // picture (6). An item inserted earlier shifts them all.
  Doc.SetPageBreakAt(7, true);
  Doc.AddTextItem("more", 0, -1);
  Doc.AddTextItem("last", 0, 2);
  Doc.GetItem(9)->SetNewLineFlag(true);
  Doc.AddCheckpoint("end", false, int32_t(0));
  Doc.Format(false);
}

void BuildRandom(TUndoDocument& Doc, std::mt19937& Random, int32_t Paragraphs) {
  static const char* const Words[] = {"alpha", "be", "gamma delta", "e", "zeta eta theta", "iota"};
  // Gives 0 to Count - 1, so Count must be above zero. Each call advances Random, so an added or
  // removed draw changes the choices after it for the same seed.
  auto Pick = [&](int32_t Count) { return int32_t(Random() % uint32_t(Count)); };
  for (int32_t P = 0; P < Paragraphs; ++P) {
    if (Pick(6) == 0) {
      Doc.AddBreak();
      continue;
    }
    const int32_t Items = 1 + Pick(4);
    for (int32_t I = 0; I < Items; ++I) {
      // Only the first item picks a paragraph style; the -1 of the others keeps them on its line.
      const int32_t ParaNo = I == 0 ? Pick(3) : -1;
      switch (Pick(5)) {
        case 0: Doc.AddTab(ParaNo); break;
        case 1: Doc.AddPicture(ParaNo); break;
        // Picks 2, 3 and 4 land here, so about three items in five are text.
        default: Doc.AddTextItem(Words[Pick(6)], Pick(2), ParaNo); break;
      }
      if (Pick(7) == 0)
        Doc.AddCheckpointToItem(Doc.GetItemCount() - 1, int32_t(Pick(3)), "cp" + std::to_string(P), false);
    }
  }
  Doc.Format(false);
}

}  // namespace mvx::undotest
