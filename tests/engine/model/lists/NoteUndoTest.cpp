/*
 * Checks that replacing the text of a note can be undone and redone through the lists an editor
 * provides. ReplaceDocumentFromStream puts the new text into the note and reports to the sink,
 * which the note's document reaches through the main document. Performing a record restores the
 * saved text and produces the opposite record, so one edit can travel between the two lists any
 * number of times. The tests build the document first and connect the sink afterwards, which keeps
 * the building steps out of the lists.
 */
#include "engine/model/EditServices.h"
#include "engine/model/MVStyle.h"
#include "engine/model/Notes.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/Exception.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

namespace {

// The editor's two lists as far as the model uses them: records go to the undo list while
// recording and to the redo list while an undo is performed.
class TTestUndoSink : public IMVUndoSink {
public:
  // The document is held by reference, so it must outlive the sink; the fixture declares Main
  // before Sink for that reason.
  explicit TTestUndoSink(TCustomMVData& Document) : FDocument(Document) {}
  void BeginUndoGroup(int32_t UndoType, bool Notify) override {
    GroupTypes.push_back(UndoType);
    Notified += Notify ? 1 : 0;
  }
  // A limit of 0 means that no records are kept, though the sink can still be told of changes.
  bool HasActiveUndoList() const override { return Limit > 0; }
  void AddUndoInfo(std::unique_ptr<TMVUndoInfo> Info) override {
    (FUndoing ? RedoList : UndoList).push_back(std::move(Info));
  }
  // A new edit makes the redo records useless, since they restore states that no longer follow
  // from the current one.
  void NotifyChangeClearRedo() override {
    ++Changes;
    RedoList.clear();
  }
  void Undo() { Perform(UndoList, true); }
  void Redo() { Perform(RedoList, false); }

  int32_t Limit = 100;
  std::vector<int32_t> GroupTypes;
  int32_t Notified = 0;
  int32_t Changes = 0;
  std::vector<std::unique_ptr<TMVUndoInfo>> UndoList, RedoList;

private:
  // Serves both directions, because a record's Undo swaps in the saved state whichever list it
  // came from. FUndoing is set just for the call: the opposite record created meanwhile goes to
  // the redo list during an undo and to the undo list during a redo.
  void Perform(std::vector<std::unique_ptr<TMVUndoInfo>>& List, bool Undoing) {
    ASSERT_FALSE(List.empty());
    // The record is taken out before it runs, since running it adds a new one and the sizes
    // checked afterwards count on the old one being gone.
    std::unique_ptr<TMVUndoInfo> Info = std::move(List.back());
    List.pop_back();
    FUndoing = Undoing;
    Info->Undo(FDocument);
    FUndoing = false;
  }
  TCustomMVData& FDocument;
  bool FUndoing = false;
};

// "before" then a footnote whose text is given; the new note text comes as a native stream.
class NoteUndoFixture : public ::testing::Test {
protected:
  // Makes "before" item 0 and the footnote item 1, which is the item number the undo record is
  // expected to hold. An empty text adds nothing, so the note document then has no items at all.
  TMVFootnoteItemInfo& AddNote(const std::string& NoteText) {
    Main.AddTextNoTag("before", 0, 0);
    auto Item = std::make_unique<TMVFootnoteItemInfo>(&Main);
    // The reference is taken before the pointer is moved into the document; the object itself
    // stays where it is.
    TMVFootnoteItemInfo& Note = *Item;
    Main.AddItem("", std::move(Item));
    if (!NoteText.empty())
      Note.Document->AddTextNoTag(NoteText, 0, 0);
    return Note;
  }
  // Uses a temporary note as the source, so the bytes have the same form as a real note document
  // and the note under test is not touched.
  std::unique_ptr<TMemoryStream> NativeText(const std::string& Text) {
    TMVFootnoteItemInfo Source(&Main);
    Source.Document->AddTextNoTag(Text, 0, 0);
    auto Stream = std::make_unique<TMemoryStream>();
    EXPECT_TRUE(Source.Document->SaveToMVFStream(*Stream));
    return Stream;
  }
  // Items are joined with a bar, so text that was wrongly split in two would show up as "new
  // |note" instead of passing.
  static std::string NoteText(const TCustomMVNoteItemInfo& Note) {
    std::string Result;
    for (int32_t I = 0; I < Note.Document->GetItemCount(); ++I)
      Result += (I ? "|" : "") + Note.Document->GetItemTextRaw(I);
    return Result;
  }
  TMVStyle Style;
  TMVStandaloneData Main{&Style};
  TTestUndoSink Sink{Main};
};

}  // namespace

TEST_F(NoteUndoFixture, ReplaceUndoRedo) {
  TMVFootnoteItemInfo& Note = AddNote("old note");
  Main.SetUndoSink(&Sink);
  EXPECT_EQ(Note.Document->GetUndoSink(), &Sink);  // the note document finds the root's lists
  // Style saving is switched on first, so that the later comparison can tell whether the options
  // were put back after the record was made.
  TMVFOptions Options = Main.GetMVFOptions();
  Options.Include(mvfoSaveTextStyles);
  Options.Include(mvfoSaveParaStyles);
  Main.SetMVFOptions(Options);

  ASSERT_TRUE(Note.ReplaceDocumentFromStream(NativeText("new note").get()));
  EXPECT_EQ(NoteText(Note), "new note");
  EXPECT_EQ(Sink.GroupTypes, std::vector<int32_t>{mvutItemProperty});
  EXPECT_EQ(Sink.Notified, 1);
  EXPECT_EQ(Sink.Changes, 1);
  EXPECT_EQ(Main.GetMVFOptions(), Options);  // style saving is left out only for the record
  ASSERT_EQ(Sink.UndoList.size(), 1u);
  // The cast gives a null pointer for a record of another class, which the next check reports
  // before any field is read.
  auto* Info = dynamic_cast<TMVUndoChangeDocInfo*>(Sink.UndoList[0].get());
  ASSERT_NE(Info, nullptr);
  EXPECT_EQ(Info->ItemNo, 1);
  EXPECT_EQ(Info->Kind, mvurkItemModified);
  EXPECT_FALSE(Info->RequiresFormat());
  ASSERT_NE(Info->SavedDocument, nullptr);

  Sink.Undo();
  EXPECT_EQ(NoteText(Note), "old note");
  EXPECT_TRUE(Sink.UndoList.empty());
  ASSERT_EQ(Sink.RedoList.size(), 1u);

  // The redo must leave a fresh record in the undo list, and the final undo proves that this
  // second record holds the old text too.
  Sink.Redo();
  EXPECT_EQ(NoteText(Note), "new note");
  EXPECT_TRUE(Sink.RedoList.empty());
  ASSERT_EQ(Sink.UndoList.size(), 1u);
  Sink.Undo();
  EXPECT_EQ(NoteText(Note), "old note");
}

// An empty document is a state of its own: the undo must bring back zero items, not one item with
// empty text.
TEST_F(NoteUndoFixture, UndoingAnEditOfAnEmptyNoteLeavesItEmpty) {
  TMVFootnoteItemInfo& Note = AddNote("");
  Main.SetUndoSink(&Sink);
  ASSERT_TRUE(Note.ReplaceDocumentFromStream(NativeText("typed").get()));
  EXPECT_EQ(NoteText(Note), "typed");
  Sink.Undo();
  EXPECT_EQ(Note.Document->GetItemCount(), 0);
  Sink.Redo();
  EXPECT_EQ(NoteText(Note), "typed");

  // Emptying a note is undone too.
  ASSERT_TRUE(Note.ReplaceDocumentFromStream(nullptr));
  EXPECT_EQ(Note.Document->GetItemCount(), 0);
  Sink.Undo();
  EXPECT_EQ(NoteText(Note), "typed");
}

// Covers two ways of having no list: no sink connected, and a sink whose HasActiveUndoList answers
// false. In the second case the group and the change are announced, but no record arrives.
TEST_F(NoteUndoFixture, WithoutAnActiveListTheNoteIsReplacedPlainly) {
  TMVFootnoteItemInfo& Note = AddNote("old note");
  // No lists at all.
  ASSERT_TRUE(Note.ReplaceDocumentFromStream(NativeText("first").get()));
  EXPECT_EQ(NoteText(Note), "first");
  EXPECT_TRUE(Sink.GroupTypes.empty());

  // An editor whose undo limit is 0 still hears of the change but keeps no record.
  Main.SetUndoSink(&Sink);
  Sink.Limit = 0;
  ASSERT_TRUE(Note.ReplaceDocumentFromStream(NativeText("second").get()));
  EXPECT_EQ(NoteText(Note), "second");
  EXPECT_EQ(Sink.GroupTypes.size(), 1u);
  EXPECT_EQ(Sink.Changes, 1);
  EXPECT_TRUE(Sink.UndoList.empty());
}

// The record names an item by number, so it must check the class of what it finds there. Item 0 is
// plain text, and the result is an exception rather than a change to the wrong item.
TEST_F(NoteUndoFixture, UndoAtAnItemThatIsNoNoteIsAnInvalidCast) {
  AddNote("old note");
  TMVUndoChangeDocInfo Info;
  Info.ItemNo = 0;  // "before"
  EXPECT_THROW(Info.Undo(Main), EInvalidCast);
}
