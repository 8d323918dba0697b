// Markers and sequence items of a real document: entered in document order (cells included),
// renumbered as items come and go, and the paragraph list marker operations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ContainerFixture.h"
#include "engine/model/Labels.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/MVList.h"
#include "engine/model/MVStyle.h"
#include "engine/model/Notes.h"
#include "engine/model/TextItem.h"
#include "platform/StringList.h"

namespace {

using Strings = std::vector<std::string>;

// A sheet with two decimal lists, "%0:s." each, and a document on it.
class Numbering : public ::testing::Test {
protected:
  Numbering() {
    for (int I = 0; I < 2; ++I) {
      TMVListLevel& Level = *Sheet.ListStyles().Add()->Levels().Add();
      Level.SetListType(mvlstDecimal);
      Level.SetFormatString("%0:s.");
    }
  }
  // A paragraph "Text" at Index.
  void InsertPara(TCustomMVData& Doc, int32_t Index, const std::string& Text) {
    std::string T = Text;
    int32_t NewListNo = 0;
    bool EditorFlag = false;
    std::unique_ptr<TCustomMVItemInfo> Item = mvx::test::MakeText(&Doc, 0, 0, 0);
    Doc.InsertItemObject(Index, T, NewListNo, EditorFlag, false, Item);
  }
  void InsertItem(TCustomMVData& Doc, int32_t Index, std::unique_ptr<TCustomMVItemInfo> Item) {
    std::string T;
    int32_t NewListNo = 0;
    bool EditorFlag = false;
    ASSERT_TRUE(Doc.InsertItemObject(Index, T, NewListNo, EditorFlag, false, Item));
  }
  Strings MarkerTexts(TCustomMVData& Doc) {
    Strings Result;
    if (TMVMarkerList* List = Doc.GetMarkers(false))
      for (int32_t I = 0; I < List->Count(); ++I)
        Result.push_back(std::to_string(List->Items(I)->ListNo) + ":" + List->Items(I)->DisplayText);
    return Result;
  }
  Strings SeqTexts(TCustomMVData& Doc) {
    Strings Result;
    if (TMVSeqList* List = Doc.GetSeqList(false))
      for (int32_t I = 0; I < List->Count(); ++I)
        Result.push_back(List->Items(I)->SeqName + List->Items(I)->Text);
    return Result;
  }

  TMVStyle Sheet;
  mvx::test::TTestRootData Doc{&Sheet};
};

TEST_F(Numbering, MarkersFollowInsertionsAndDeletions) {
  for (const char* T : {"a", "b", "c", "d"})
    InsertPara(Doc, Doc.GetItemCount(), T);
  EXPECT_EQ(Doc.GetMarkers(false), nullptr);
  // Markers set out of order still number in document order.
  EXPECT_EQ(Doc.SetListMarker(2, 0, 0, 1, -1, false), 2);  // before "c"
  EXPECT_EQ(Doc.SetListMarker(0, 0, 0, 1, -1, false), 0);  // before "a"
  EXPECT_EQ(Doc.SetListMarker(5, 1, 0, 1, -1, false), 5);  // before "d", the other list
  EXPECT_EQ(Doc.SetListMarker(2, 0, 0, 1, -1, false), 2);  // before "b"
  EXPECT_EQ(mvx::test::Texts(Doc), "#|a|#|b|#|c|#|d");
  EXPECT_EQ(MarkerTexts(Doc), (Strings{"0:1.", "0:2.", "0:3.", "1:1."}));
  // The item after a new marker continues its line; the marker starts the paragraph.
  EXPECT_TRUE(Doc.GetItem(2)->StartsParagraph());
  EXPECT_TRUE(Doc.GetItem(3)->GetSameLineFlag());

  // Deleting the first marker renumbers its list, even when the next entry is another list's.
  Doc.DeleteItems(0, 1);
  EXPECT_EQ(MarkerTexts(Doc), (Strings{"0:1.", "0:2.", "1:1."}));
  Doc.DeleteItems(Doc.GetItemCount() - 2, 1);  // the marker of list 1
  Doc.DeleteItems(3, 1);                       // the marker before "c"
  EXPECT_EQ(MarkerTexts(Doc), (Strings{"0:1."}));
  // The last one leaving destroys the list.
  Doc.DeleteItems(1, 1);
  EXPECT_EQ(Doc.GetMarkers(false), nullptr);
}

TEST_F(Numbering, SettingAnExistingMarkerChangesItInPlace) {
  InsertPara(Doc, 0, "a");
  InsertPara(Doc, 1, "b");
  Doc.SetListMarker(0, 0, 0, 1, -1, false);
  Doc.SetListMarker(1, 0, 0, 1, -1, false);  // "a" continues the marker's line: same paragraph
  EXPECT_EQ(Doc.GetItemCount(), 3);
  EXPECT_EQ(Doc.SetListMarker(2, 0, 0, 7, -1, true), 2);
  EXPECT_EQ(MarkerTexts(Doc), (Strings{"0:1.", "0:7."}));
  int32_t ListNo = -1, Level = -1, StartFrom = -1;
  bool Reset = false;
  EXPECT_EQ(Doc.GetListMarker(4, ListNo, Level, StartFrom, Reset), -1);
  EXPECT_EQ(Doc.GetListMarker(3, ListNo, Level, StartFrom, Reset), 2);
  EXPECT_EQ(StartFrom, 7);
  EXPECT_TRUE(Reset);
  // An index past the end appends a marker with the last item's paragraph style.
  EXPECT_EQ(Doc.SetListMarker(-1, 1, 0, 1, -1, false), 4);
  TMVIntegerList Lists;
  Lists.Add(0);
  EXPECT_EQ(Doc.FindLastMarkerOfLists(-1, Lists), 1);
  EXPECT_EQ(Doc.FindLastMarkerOfLists(1, Lists), -1);
}

TEST_F(Numbering, MarkersInCellsShareTheRootListInDocumentOrder) {
  InsertPara(Doc, 0, "before");
  auto Table = std::make_unique<mvx::test::TTestTableItem>(&Doc);
  mvx::test::TTestCellData& Cell0 = Table->AddCell();
  mvx::test::TTestCellData& Cell1 = Table->AddCell();
  InsertItem(Doc, 1, std::move(Table));
  InsertPara(Doc, 2, "after");
  InsertPara(Cell0, 0, "c0");
  InsertPara(Cell1, 0, "c1");
  Doc.SetListMarker(2, 0, 0, 1, -1, false);
  Cell1.SetListMarker(0, 0, 0, 1, -1, false);
  Cell0.SetListMarker(0, 0, 0, 1, -1, false);
  Doc.SetListMarker(0, 0, 0, 1, -1, false);
  ASSERT_EQ(Cell0.GetMarkers(false), Doc.GetMarkers(false));
  EXPECT_EQ(MarkerTexts(Doc), (Strings{"0:1.", "0:2.", "0:3.", "0:4."}));
  EXPECT_EQ(static_cast<TMVMarkerItemInfo*>(Cell1.GetItem(0))->DisplayText, "3.");
  // Deleting the whole table takes its markers out of the root's list.
  Doc.DeleteItems(2, 1);
  EXPECT_EQ(MarkerTexts(Doc), (Strings{"0:1.", "0:2."}));
}

TEST_F(Numbering, SequencesAndNotesNumberByName) {
  auto Seq = [&](const char* Name) { return std::make_unique<TMVSeqItemInfo>(&Doc, Name, mvseqDecimal, 0, 0, false); };
  InsertItem(Doc, 0, Seq("fig"));
  InsertItem(Doc, 1, Seq("tab"));
  InsertItem(Doc, 0, Seq("FIG"));
  InsertItem(Doc, 3, std::make_unique<TMVFootnoteItemInfo>(&Doc));
  EXPECT_EQ(SeqTexts(Doc), (Strings{"FIG1", "fig2", "tab1", "@footnote@1"}));
  // Deleting the first renumbers its sequence although a different one follows in the list.
  Doc.DeleteItems(0, 1);
  Doc.DeleteItems(0, 1);
  EXPECT_EQ(SeqTexts(Doc), (Strings{"tab1", "@footnote@1"}));
  TStringList Names;
  Names.SetSorted(true);
  Names.Add("tab");
  EXPECT_EQ(Doc.FindLastSeqOfNames(-1, Names), 0);
  EXPECT_EQ(Doc.FindLastSeqOfNames(0, Names), -1);
  Doc.Clear();
  EXPECT_EQ(Doc.GetSeqList(false), nullptr);
}

TEST_F(Numbering, NoteDocumentsNumberTheirOwnContent) {
  auto Note = std::make_unique<TMVFootnoteItemInfo>(&Doc);
  TMVNoteData& NoteDoc = *Note->Document;
  InsertItem(Doc, 0, std::move(Note));
  EXPECT_EQ(NoteDoc.GetAbsoluteRootData(), &Doc);
  EXPECT_EQ(NoteDoc.GetMVStyle(), &Sheet);
  InsertPara(NoteDoc, 0, "n");
  NoteDoc.SetListMarker(0, 0, 0, 1, -1, false);
  InsertPara(Doc, 1, "m");
  Doc.SetListMarker(1, 0, 0, 1, -1, false);
  ASSERT_NE(NoteDoc.GetMarkers(false), nullptr);
  EXPECT_NE(NoteDoc.GetMarkers(false), Doc.GetMarkers(false));
  EXPECT_EQ(MarkerTexts(NoteDoc), (Strings{"0:1."}));
  EXPECT_EQ(MarkerTexts(Doc), (Strings{"0:1."}));
  EXPECT_EQ(SeqTexts(Doc), (Strings{"@footnote@1"}));
  EXPECT_EQ(NoteDoc.GetNoteText(), "1");
}

TEST_F(Numbering, UndoMovesLeaveAndReenterTheList) {
  for (const char* T : {"a", "b"})
    InsertPara(Doc, Doc.GetItemCount(), T);
  Doc.SetListMarker(0, 0, 0, 1, -1, false);
  Doc.SetListMarker(2, 0, 0, 1, -1, false);
  TCustomMVItemInfo* First = Doc.GetItem(0);
  First->MovingToUndoList(0, &Doc);
  EXPECT_EQ(MarkerTexts(Doc), (Strings{"0:1."}));
  First->MovingFromUndoList(0, &Doc);
  EXPECT_EQ(MarkerTexts(Doc), (Strings{"0:1.", "0:2."}));
}

}  // namespace
