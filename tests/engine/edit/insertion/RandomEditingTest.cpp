// Edits at random places of a mixed document: after each one the layout equals a fresh format,
// and undoing every edit gives back the first document, redoing them the last.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "InsertionTestSupport.h"
#include "engine/edit/UndoList.h"
#include "engine/model/PictureItem.h"
#include "engine/model/TextItem.h"
#include "platform/pictures/Bitmap.h"

namespace {

using mvx::inserttest::TInsertData;
using mvx::inserttest::TInsertDocument;

// A random caret position: an item and an offset inside it.
void PutCaretAnywhere(TInsertDocument& T, std::mt19937& Random) {
  const int32_t ItemNo = int32_t(Random() % uint32_t(T.Doc.GetItemCount()));
  const int32_t End = T.Doc.GetItemEndOffset(ItemNo);
  const int32_t Start = T.Doc.GetItemStyleNo(ItemNo) >= 0 ? 1 : 0;
  T.PutCaret(ItemNo, Start + int32_t(Random() % uint32_t(End - Start + 1)));
}

void EditAnywhere(TInsertDocument& T, std::mt19937& Random) {
  TInsertData& D = T.Doc;
  switch (Random() % 14) {
  case 0:
    D.TypeChar(char('a' + Random() % 26));
    break;
  case 1:
    D.TypeChar(' ');
    break;
  case 2:
    D.DeleteCharBackward(Random() % 4 == 0, false, false);
    break;
  case 3:
    D.DeleteCharForward(Random() % 4 == 0, false);
    break;
  case 4:
    D.InsertParagraphBreak(false, false);
    break;
  case 5:
    D.InsertParagraphBreak(true, false);
    break;
  case 6: {
    D.BeginUndoGroup(mvutInsert, true);
    std::string Text, Extra;
    if (Random() % 3 == 0)
      D.InsertItemAtCaret(std::make_unique<TMVBreakItemInfo>(&D), Text, true, false, false, Extra);
    else
      D.InsertItemAtCaret(
          std::make_unique<TMVGraphicItemInfo>(&D, std::make_unique<TBitmap>(9, 9), mvvaBaseline),
          Text, true, false, false, Extra);
    D.Change(true);
    break;
  }
  case 7: {
    // A selection from the caret to another random place.
    const int32_t FromNo = D.GetCaretItemNo(), FromOffs = D.GetCaretOffset();
    PutCaretAnywhere(T, Random);
    T.Select(FromNo, FromOffs, D.GetCaretItemNo(), D.GetCaretOffset());
    D.DeleteSelection();
    break;
  }
  case 8:
    D.CurrentTextStyle = int32_t(Random() % 3);
    D.TypeChar('x');
    break;
  default:
    D.TypeChar(char('a' + Random() % 26));
    break;
  }
}

// Every list marker is followed by an item of its own line, a paragraph has one paragraph
// style, and a full-line item stands in a paragraph of its own.
bool ParagraphsAreWhole(const TInsertData& D) {
  const int32_t Count = D.GetItemCount();
  for (int32_t I = 0; I < Count; ++I) {
    if (D.GetItemStyleNo(I) == mvsListMarker && (I + 1 >= Count || D.StartsNewLineAt(I + 1)))
      return false;
    if (I > 0 && !D.StartsParagraphAt(I) && D.GetItemParaNo(I) != D.GetItemParaNo(I - 1))
      return false;
    const bool FullLine = D.GetItem(I)->GetBoolProperty(mviqFullLine);
    if (FullLine && (!D.StartsParagraphAt(I) || (I + 1 < Count && !D.StartsParagraphAt(I + 1))))
      return false;
  }
  return true;
}

TEST(RandomEditing, EveryEditUndoesAndRedoes) {
  for (const int32_t Width : {400, 60}) {
    SCOPED_TRACE("width " + std::to_string(Width));
    TInsertDocument T;
    T.Doc.ClientWidth = Width;
    T.Load("First words here.|{1}Bold[P]tail/second line|#one|#two|~|<1>last paragraph|x");
    const std::string First = T.Native();
    std::mt19937 Random{uint32_t(Width)};
    for (int32_t Step = 0; Step < 300; ++Step) {
      SCOPED_TRACE("step " + std::to_string(Step) + " in " + T.Dump());
      if (Random() % 3 == 0)
        PutCaretAnywhere(T, Random);
      EditAnywhere(T, Random);
      std::string Difference;
      ASSERT_TRUE(T.LayoutIsFresh(Difference)) << Difference;
      ASSERT_TRUE(ParagraphsAreWhole(T.Doc));
    }
    T.ExpectUndoAllRedoAll(First);
  }
}

}  // namespace
