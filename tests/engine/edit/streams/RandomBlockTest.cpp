// Blocks of text, native content and pasted text inserted at random places of a mixed
// document: after each one the layout equals a fresh format and tables and lines stand in
// paragraphs of their own; undoing every insertion gives back the first document, redoing them
// the last.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../insertion/InsertionTestSupport.h"
#include "engine/edit/FragmentInsertion.h"
#include "engine/edit/Paste.h"
#include "engine/edit/UndoList.h"
#include "engine/model/EngineRegistration.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/Stream.h"

namespace {

using mvx::inserttest::TInsertData;
using mvx::inserttest::TInsertDocument;

const char* const Texts[] = {"word", "a\r\nb", "\r\n", "x\ny\rz", "p\fq", "one\ttwo", "tail\r\n\r\n"};
const char* const Documents[] = {"xy", "x|y", "{1}x.y", "[-]|z", "#n|m", "x[T]y", "~|w"};

std::string NativeOf(const std::string& Text) {
  TInsertDocument Source;
  Source.Load(Text);
  return Source.Native();
}

void PutCaretAnywhere(TInsertDocument& T, std::mt19937& Random) {
  const int32_t ItemNo = int32_t(Random() % uint32_t(T.Doc.GetItemCount()));
  const int32_t Start = T.Doc.GetItemStyleNo(ItemNo) >= 0 ? 1 : 0, End = T.Doc.GetItemEndOffset(ItemNo);
  T.PutCaret(ItemNo, Start + int32_t(Random() % uint32_t(End - Start + 1)));
}

void InsertAnything(TInsertDocument& T, std::mt19937& Random, const std::vector<std::string>& Natives) {
  TInsertData& D = T.Doc;
  const std::string Text = Texts[Random() % std::size(Texts)];
  D.BeginUndoGroup(mvutInsert, true);
  D.SetUndoGroupMode(true);
  switch (Random() % 3) {
  case 0:
    D.InsertTextAtCaret(Text, false, Random() % 4 == 0);
    break;
  case 1: {
    const std::string& Bytes = Natives[Random() % Natives.size()];
    TMemoryStream Stream;
    Stream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
    Stream.SetPosition(0);
    D.InsertMVFAtCaret(Stream);
    break;
  }
  default: {
    if (Random() % 2 == 0) {
      // Over a selection from the caret to another place.
      const int32_t FromNo = D.GetCaretItemNo(), FromOffs = D.GetCaretOffset();
      PutCaretAnywhere(T, Random);
      T.Select(FromNo, FromOffs, D.GetCaretItemNo(), D.GetCaretOffset());
    }
    auto Fragment = mvx::MakeFragment(D);
    if (mvx::ReadTextFragment(Text, *Fragment, D.CurrentTextStyle, D.CurrentParaStyle))
      mvx::InsertFragmentAtCaret(D, *Fragment, true);
  }
  }
  D.SetUndoGroupMode(false);
}

// Tables and lines stand in paragraphs of their own, a list marker starts its paragraph and
// has an item after it on its line, and the items of a paragraph share its style.
bool ParagraphsAreWhole(const TInsertData& D) {
  for (int32_t I = 0; I < D.GetItemCount(); ++I) {
    if (D.GetItemStyleNo(I) == mvsListMarker &&
        (!D.StartsParagraphAt(I) || I + 1 >= D.GetItemCount() || D.StartsNewLineAt(I + 1)))
      return false;
    if (D.GetItem(I)->GetBoolProperty(mviqFullLine) &&
        (!D.StartsParagraphAt(I) || (I + 1 < D.GetItemCount() && !D.StartsParagraphAt(I + 1))))
      return false;
    if (I > 0 && !D.StartsParagraphAt(I) && D.GetItemParaNo(I) != D.GetItemParaNo(I - 1))
      return false;
  }
  return true;
}

TEST(RandomBlocks, EveryInsertionUndoesAndRedoes) {
  mvx::RegisterEngineItemClasses();  // list markers are read
  std::vector<std::string> Natives;
  for (const char* Document : Documents)
    Natives.push_back(NativeOf(Document));
  for (const int32_t Width : {400, 40}) {
    SCOPED_TRACE("width " + std::to_string(Width));
    TInsertDocument T;
    T.Doc.ClientWidth = Width;
    T.Load("First words here.|{1}Bold[T]tail/second line|#one|#two|~|[-]|<1>last paragraph|x");
    const std::string First = T.Native();
    std::mt19937 Random{uint32_t(Width)};
    for (int32_t Step = 0; Step < 150; ++Step) {
      SCOPED_TRACE("step " + std::to_string(Step) + " in " + T.Dump());
      PutCaretAnywhere(T, Random);
      InsertAnything(T, Random, Natives);
      std::string Difference;
      ASSERT_TRUE(T.LayoutIsFresh(Difference)) << Difference;
      ASSERT_TRUE(ParagraphsAreWhole(T.Doc)) << T.Dump();
    }
    T.ExpectUndoAllRedoAll(First);
  }
}

}  // namespace
