// Blocks of text and native content inserted at the caret of the editable data: text that
// starts paragraphs inside a numbered paragraph numbers each of them, a block joins the text
// items around it, the caret ends after (or before) it, only the paragraphs around it are laid
// out again with the later numbers redrawn, and undo and redo take the block back and give it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../insertion/InsertionTestSupport.h"
#include "engine/edit/FragmentInsertion.h"
#include "engine/edit/Paste.h"
#include "engine/edit/UndoList.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/model/TextItem.h"
#include "engine/model/EngineRegistration.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/ListStyles.h"
#include "platform/Stream.h"

namespace {

using mvx::inserttest::TInsertDocument;

using TInsert = std::function<bool(TMVEditMVData& Data)>;

// Native bytes of the document Text (in the notation of TInsertDocument).
std::string NativeOf(const std::string& Text) {
  TInsertDocument Source;
  Source.Load(Text);
  return Source.Native();
}

TInsert Native(const std::string& Text) {
  return [Bytes = NativeOf(Text)](TMVEditMVData& Data) {
    TMemoryStream Stream;
    Stream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
    Stream.SetPosition(0);
    return Data.InsertMVFAtCaret(Stream);
  };
}

TInsert Text(const std::string& Bytes, bool CaretBefore = false) {
  return [=](TMVEditMVData& Data) { return Data.InsertTextAtCaret(Bytes, false, CaretBefore); };
}

// ASCII Text as UTF-16LE.
TInsert UnicodeText(const std::string& Ascii) {
  std::string Wide;
  for (const char Ch : Ascii)
    Wide += std::string{Ch, '\0'};
  return [=](TMVEditMVData& Data) { return Data.InsertUnicodeTextAtCaret(Wide, false, false); };
}

// Text pasted from the clipboard at the caret.
TInsert Pasted(const std::string& Bytes) {
  return [=](TMVEditMVData& Data) {
    auto Fragment = mvx::MakeFragment(Data);
    return mvx::ReadTextFragment(Bytes, *Fragment, Data.CurrentTextStyle, Data.CurrentParaStyle) &&
           mvx::InsertFragmentAtCaret(Data, *Fragment, true);
  };
}

struct TCase {
  const char* Name;
  const char* Before;
  TInsert Insert;
  const char* After;
};

// The insertion, in one undo group as the editor opens it, changes Before into After with the
// layout a fresh format gives; undo brings Before back (laid out as fresh) and redo After.
void ExpectInsertion(TInsertDocument& T, const TCase& Case) {
  for (const int32_t Width : {400, 17}) {
    SCOPED_TRACE(std::string(Case.Name) + " at width " + std::to_string(Width));
    T.Doc.ClientWidth = Width;
    T.Load(Case.Before);
    const std::string Before = T.Native();
    T.Doc.BeginUndoGroup(mvutInsert, true);
    T.Doc.SetUndoGroupMode(true);
    EXPECT_TRUE(Case.Insert(T.Doc));
    T.Doc.SetUndoGroupMode(false);
    EXPECT_EQ(T.Dump(), Case.After);
    T.ExpectOneUndoStep(Before, true);
  }
  T.Doc.ClientWidth = 400;
}

TMVMarkerItemInfo* MarkerAt(TInsertDocument& T, int32_t ItemNo) {
  return dynamic_cast<TMVMarkerItemInfo*>(T.Doc.GetItem(ItemNo));
}

TEST(BlockInsertion, TextNumbersEveryParagraphItStartsInANumberedParagraph) {
  TInsertDocument T;
  const TCase Cases[] = {
      {"CR LF at the end", "#one^", Text("a\r\nb"), "#onea|#b^"},
      {"inside the text, before another item", "#o^ne|#two", Text("a\nb\nc"), "#oa|#b|#c^ne|#two"},
      {"right after the marker", "#^one", Text("x\r\ny"), "#x|#y^one"},
      {"an empty line", "#one^", Text("a\r\n\r\nb"), "#onea|#~|#b^"},
      {"the caret before the block", "#one^", Text("a\nb", true), "#one^a|#b"},
      {"UTF-16 text", "#one^", UnicodeText("a\nb"), "#onea|#b^"},
      {"a new line is no new paragraph", "#one^", UnicodeText("a\x0b" "b"), "#onea/b^"},
      {"a plain paragraph gets none", "one^|#two", Text("a\nb"), "onea|b^|#two"},
      {"the later numbers follow", "#one^|#2|#3|#4|#5|#6|#7|#8|#9", Text("a\nb"),
       "#onea|#b^|#2|#3|#4|#5|#6|#7|#8|#9"},
      {"the later numbers follow a paste", "#one^|#2|#3|#4|#5|#6|#7|#8|#9", Pasted("a\nb"),
       "#onea|#b^|#2|#3|#4|#5|#6|#7|#8|#9"},
  };
  for (const TCase& Case : Cases)
    ExpectInsertion(T, Case);
}

// A paste over a selection that takes the whole text of a numbered paragraph keeps the
// paragraph and its marker for what is pasted.
TEST(BlockInsertion, APasteOverANumberedParagraphsTextKeepsItsMarker) {
  TInsertDocument T;
  const TCase Cases[] = {
      {"up to a line", "#^two|~|^[-]|z", Pasted("x"), "#x^|[-]|z"},
      {"up to the end", "a|#^two|~^", Pasted("x"), "a|#x^"},
      {"into the next paragraph", "#^two|th^ree", Pasted("x"), "#x^ree"},
      {"from the middle of the paragraph before", "a^b|#two^|c", Pasted("x"), "ax^|c"},
  };
  for (const TCase& Case : Cases)
    ExpectInsertion(T, Case);
}

// The copies continue the count at the marker's list and level: no restart of their own.
TEST(BlockInsertion, MarkerCopiesKeepListAndLevelWithoutRestart) {
  TInsertDocument T;
  auto& Levels = T.Sheet.ListStyles().GetItem(0)->Levels();
  Levels.Add()->Assign(Levels.GetItem(0));
  T.Load("#one^");
  TMVMarkerItemInfo& Source = *MarkerAt(T, 0);
  Source.Level = 1;
  Source.Reset = true;
  Source.StartFrom = 5;
  Source.Unremovable = true;
  T.Doc.Format(false);
  T.PutCaret(1, 4);
  ASSERT_TRUE(T.Doc.InsertTextAtCaret("a\nb\nc", false, false));
  ASSERT_EQ(T.Dump(), "#onea|#b|#c^");
  for (const int32_t ItemNo : {2, 4}) {
    SCOPED_TRACE(ItemNo);
    const TMVMarkerItemInfo& Copy = *MarkerAt(T, ItemNo);
    EXPECT_EQ(Copy.ListNo, 0);
    EXPECT_EQ(Copy.Level, 1);
    EXPECT_FALSE(Copy.Reset);
    EXPECT_FALSE(Copy.Unremovable);
  }
}

// The editor's text-edit handler sees each text item that inserted text joined, once, and a
// tag it gives is undone with the insertion.
TEST(BlockInsertion, TheTextEditHandlerSeesTheJoinedItems) {
  TInsertDocument T;
  const struct {
    const char* Before;
    const char* Text;
    std::vector<std::string> Seen;
  } Cases[] = {
      {"Hel^lo", "x", {"Helxlo"}},
      {"Hel^lo", "a\nb", {"blo", "Hela"}},
      {"Hello^", "a\nb", {"Helloa"}},
      {"ab[T]^", "x", {}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Before + std::string(" + ") + Case.Text);
    T.Load(Case.Before);
    const std::string Before = T.Native();
    std::vector<std::string> Seen;
    T.Doc.OnItemTextEdit = [&](const std::string& Text, TMVTag& Tag, int32_t&, int32_t) {
      Seen.push_back(Text);
      Tag = int32_t(4);
    };
    T.Doc.BeginUndoGroup(mvutInsert, true);
    T.Doc.SetUndoGroupMode(true);
    ASSERT_TRUE(T.Doc.InsertTextAtCaret(Case.Text, false, false));
    T.Doc.SetUndoGroupMode(false);
    T.Doc.OnItemTextEdit = nullptr;
    EXPECT_EQ(Seen, Case.Seen);
    T.Doc.UndoHistory->Undo(T.Doc);
    EXPECT_EQ(T.Native(), Before);
  }
}

TEST(BlockInsertion, ANativeStreamJoinsTheTextAroundIt) {
  mvx::RegisterEngineItemClasses();  // list markers are read
  TInsertDocument T;
  const TCase Cases[] = {
      {"one paragraph continues the caret's text", "ab^cd", Native("xy"), "abxy^cd"},
      {"two paragraphs", "ab^cd", Native("x|y"), "abx|y^cd"},
      {"text of another style stays apart", "ab^cd", Native("{1}x"), "ab.{1}x^.cd"},
      {"a tab between the joins", "ab^cd", Native("x[T]y"), "abx[T]y^cd"},
      {"into an empty paragraph", "ab|^~|cd", Native("x|y"), "ab|x|y^|cd"},
      {"text after a line starts a paragraph", "ab^cd", Native("x|[-]"), "abx|[-]^|cd"},
      {"at the end of a numbered paragraph", "#ab^|#cd", Native("x|y"), "#abx|y^|#cd"},
      {"a marker first stays out of a paragraph", "ab^cd", Native("#x|y"), "abx|y^cd"},
      {"a later marker starts its paragraph", "ab^cd", Native("x|#y"), "abx|#y^cd"},
      {"numbered into numbered", "#ab^cd", Native("#x|#y"), "#abx|#y^cd"},
      {"a marker first into an empty paragraph", "ab|^~|cd", Native("#x|y"), "ab|#x|y^|cd"},
      {"a marker first replaces the marker of an empty paragraph", "ab|#^~|cd", Native("#x|y"), "ab|#x|y^|cd"},
      {"a line first starts a paragraph", "ab^cd", Native("[-]|x"), "ab|[-]|x^cd"},
      {"a line alone", "ab^cd", Native("[-]"), "ab|[-]^|cd"},
      {"a line into an empty paragraph", "ab|^~|cd", Native("[-]"), "ab|[-]^|cd"},
      {"at the start of the paragraph after a line", "[-]|^z", Native("x"), "[-]|x^z"},
      {"right after a line: a paragraph of its own", "[-]|z",
       [&T, Insert = Native("x")](TMVEditMVData& Data) {
         T.PutCaret(0, 1);
         return Insert(Data);
       },
       "[-]|x^|z"},
  };
  for (const TCase& Case : Cases)
    ExpectInsertion(T, Case);
}

// A reader inserting into the editor's document in editing mode puts its item at the caret as
// typed text goes (the block's joins come after the read); a read-only paragraph refuses it and the item stays the reader's; outside
// editing mode the item goes where the reader says.
TEST(BlockInsertion, AReaderInEditingModeInsertsAtTheCaret) {
  TInsertDocument T;
  while (T.Sheet.ParaStyles().Count() <= 1)
    T.Sheet.ParaStyles().Add()->Assign(T.Sheet.ParaStyles().Items(0));
  T.Para(1).SetOptions(TMVParaOptions{mvpaoReadOnly});
  struct TReaderCase {
    const char* Name;
    const char* Before;
    bool EditingMode;
    bool Inserted;
    const char* After;
  };
  const TReaderCase Cases[] = {
      {"splits the caret's text", "ab^cd|x", true, true, "ab.XY^.cd|x"},
      {"into a read-only paragraph", "<1>ab^cd|x", true, false, "<1>ab^cd|x"},
      {"outside editing mode, at the index", "ab^cd|x", false, true, "^abcd.XY|x"},
  };
  for (const TReaderCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    T.Load(Case.Before);
    T.Doc.InsertedWhileReading = false;
    std::unique_ptr<TCustomMVItemInfo> Item = std::make_unique<TMVTextItemInfo>(&T.Doc);
    Item->SetSameLineFlag(true);
    std::string Text = "XY";
    int32_t Index = 1, NewListNo = 0;
    bool EditorFlag = false;
    T.Doc.BeginUndoGroup(mvutInsert, true);
    EXPECT_EQ(T.Doc.InsertItemObject(Index, Text, NewListNo, EditorFlag, Case.EditingMode, Item),
              Case.Inserted);
    EXPECT_EQ(Item == nullptr, Case.Inserted);
    if (!Case.EditingMode)
      T.Doc.Format(false);
    EXPECT_EQ(T.Dump(), Case.After);
    EXPECT_EQ(T.Doc.InsertedWhileReading, Case.EditingMode && Case.Inserted);
    if (Case.EditingMode && Case.Inserted)
      EXPECT_EQ(T.Doc.GetItemTextRaw(Index), Text);
  }
}

}  // namespace
