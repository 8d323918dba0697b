// The editable data's hooks in a real editor widget: dragging the selection out (the effects
// offered, a move deleting it), the drop caret kept by the root, writers run with active
// hyperlinks, Ctrl activating them without a new layout, the change report, the caret-move
// report when a chosen item is released, the resizer made again by formatting, and operations
// on the caret item of a document without items.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/edit/ItemResizer.h"
#include "engine/edit/UndoList.h"
#include "engine/layout/MarrowView.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/PictureItem.h"
#include "formats/rtf/RTFWriter.h"
#include "platform/controls/DragData.h"
#include "platform/graphics/Clipboard.h"
#include "platform/graphics/DragDrop.h"
#include "platform/pictures/Bitmap.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/LayoutFixture.h"

namespace {

using mvx::test::TEditorFixture;

constexpr const char* PlainText = "text/plain;charset=utf-8";

// Service plays the desktop's part in a drag: its OnDrag handler acts as the drop target, receives
// the dragged data and the allowed effects, and returns the effect the target took. The editor
// then acts on that answer, for instance by deleting the text that was moved.
class EditorHooksTest : public testing::Test {
protected:
  EditorHooksTest() {
    F.SetParagraphs({"Hello world"});
    F.Show();
    F.Editor.DragService = &Service;
  }
  TMVEditMVData& Data() { return F.Editor.EditData(); }
  // The client point inside character Char (from 1) of the first draw item of item ItemNo.
  TPoint PointAt(int32_t ItemNo, int32_t Char) {
    // Draw items are placed in document coordinates, so the scroll positions are subtracted to get
    // a client point. Character 9 gives eight character widths plus 3 pixels from the item's left
    // edge. The 3 pixels land just inside the character near its left side, so a drop there goes
    // in front of it.
    const TMVDrawLineInfo& D = *Data().DrawItems[Data().FindItemFirstDrawItem(ItemNo)];
    return TPoint{D.Left + (Char - 1) * mvx::test::FixedCharWidth + 3 - Data().GetHScrollPos(),
                  D.Top + D.Height / 2 - Data().GetVScrollPos()};
  }
  // Runs a whole drop in the order a drag source causes it: enter, over, then drop. A refusal on
  // entering ends it at once, and otherwise the effect of the drop itself is returned, ready to be
  // handed back as the result of the drag.
  uint32_t DropAt(const TDragData& Dropped, TPoint At, uint32_t Effects) {
    if (F.Editor.DragEnter(Dropped, 0, At, Effects) == DROPEFFECT_NONE)
      return DROPEFFECT_NONE;
    F.Editor.DragOver(0, At, Effects);
    return F.Editor.Drop(Dropped, 0, At, Effects);
  }
  // The text of style 0 may not be deleted.
  void Protect(bool On) {
    // The protection sits in the shared sheet and so covers all text of style 0. Tests that loop
    // over cases must switch it off again before the next case.
    F.Sheet.TextStyles().Items(0)->SetProtection(On ? TMVProtectOptions{mvprModifyProtect} : TMVProtectOptions{});
  }
  // Starts the drag of the selection as the editor does after a press inside it.
  void StartDrag() {
    // Posting only queues the message. The drag runs inside Pump, so OnDrag has been called and
    // the editor has handled its result by the time this returns.
    F.Editor.PostMessage(std::make_unique<TControlMessage>(WM_MVSTARTDRAG));
    F.Editor.Queue().Pump();
  }

  TEditorFixture F;
  TMemoryDragDrop Service;
};

// --- Dragging ---------------------------------------------------------------------------------

TEST_F(EditorHooksTest, PressingInTheSelectionDragsItAndADropElsewhereInTheEditorMovesIt) {
  // The drop happens within the drag: OnDrag is called while the editor is still pumping the start
  // message, and it drops into the same editor. Were the text taken from Platform, "ignored" would
  // turn up in the document.
  TMemoryDragData Platform;  // what the desktop hands the target; the editor reads its own drag
  Platform.SetData(PlainText, "ignored");
  uint32_t Offered = 0;
  Service.OnDrag = [&](const TFormatDragData&, uint32_t Allowed) {
    Offered = Allowed;
    return DropAt(Platform, PointAt(0, 1), Allowed);
  };
  F.Select(0, 7, 5);  // "world"
  // "world" takes up characters 7 to 11, so character 9 is its "r", well inside the selection. A
  // press there starts a drag instead of placing the caret.
  const TPoint In = PointAt(0, 9);
  QTest::mousePress(&F.Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(In.X, In.Y));
  // The drag has to run while the button is still down, so the queue is pumped between the press
  // and the release.
  F.Editor.Queue().Pump();
  QTest::mouseRelease(&F.Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(In.X, In.Y));
  EXPECT_EQ(Service.Drags, 1);
  EXPECT_EQ(Offered, DRAG_EFFECT_COPY | DRAG_EFFECT_MOVE);
  EXPECT_EQ(F.Text(), "worldHello \n");
  // Inserting "world" at the front and deleting it from its old place form one undo step, which is
  // why the single Undo below restores the whole text.
  EXPECT_EQ(Data().UndoHistory->Count(), 1);
  // The drag source exists only for the time of the drag. A pointer left here would make a later
  // drop look like one coming from this editor.
  EXPECT_EQ(Data().Interaction().DropSource, nullptr);
  F.Editor.Undo();
  EXPECT_EQ(F.Text(), "Hello world\n");
}

// A move deletes the source text, so it is offered only where that deletion is acceptable. Each
// case drags the same word, and only the read-only state, the viewer flags and the protection
// differ.
TEST_F(EditorHooksTest, MovingIsOfferedOnlyWhereTheSelectionMayGo) {
  const struct {
    const char* Name;
    bool ReadOnly;
    uint16_t ExtraFlags;
    bool Protected;
    uint32_t Offered;
  } Cases[] = {
      {"editable", false, 0, false, DRAG_EFFECT_COPY | DRAG_EFFECT_MOVE},
      {"read-only: copying only", true, 0, false, DRAG_EFFECT_COPY},
      {"read-only, content may be dragged out", true, mvflDropIntoReadOnly, false,
       DRAG_EFFECT_COPY | DRAG_EFFECT_MOVE},
      {"text that may not be deleted: copying only", false, 0, true, DRAG_EFFECT_COPY},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The flags are kept as they were before the case adds its own, so that mvflDropIntoReadOnly
    // does not carry over into the next case.
    const uint16_t Flags = F.Editor.ViewerFlags();
    F.Editor.SetViewerFlags(uint16_t(Flags | C.ExtraFlags));
    F.Editor.SetReadOnly(C.ReadOnly);
    Protect(C.Protected);
    uint32_t Offered = 0;
    Service.OnDrag = [&](const TFormatDragData& Dragged, uint32_t Allowed) {
      Offered = Allowed;
      // The text format carries a closing null character. The length 6 is given because a string
      // built from the literal alone would stop after "world" and never match.
      EXPECT_EQ(Dragged.GetData(CF_TEXT), std::string("world\0", 6));
      // The target takes nothing, so the text must stay whole even in the cases where a move was
      // offered.
      return DRAG_EFFECT_NONE;
    };
    F.Select(0, 7, 5);
    StartDrag();
    EXPECT_EQ(Offered, C.Offered);
    EXPECT_EQ(F.Text(), "Hello world\n");
    F.Editor.SetReadOnly(false);
    F.Editor.SetViewerFlags(Flags);
    Protect(false);
  }
}

TEST_F(EditorHooksTest, AMoveElsewhereDeletesTheSelectionThroughTheEditor) {
  const struct {
    const char* Name;
    bool ReadOnly, Protected;
    const char* After;
    int32_t UndoType, Changes;
  } Cases[] = {
      {"editable: one deletion group", false, false, "Hello \n", 1, 1},
      {"read-only: the editor refuses the deletion", true, false, "Hello world\n", 0, 0},
      {"text that may not be deleted stays", false, true, "Hello world\n", 0, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The first case really deletes the word, so text and undo history are set up afresh for each
    // case. Otherwise the undo type could come from an earlier one.
    F.SetParagraphs({"Hello world"});
    F.Editor.ClearUndo();
    // With this flag a read-only editor offers the move as well. The second case therefore gets as
    // far as the deletion and shows that the editor itself refuses it, not merely that no move was
    // on offer.
    F.Editor.SetViewerFlags(uint16_t(F.Editor.ViewerFlags() | mvflDropIntoReadOnly));
    F.Editor.SetReadOnly(C.ReadOnly);
    Protect(C.Protected);
    int32_t Changes = 0;
    F.Editor.OnChange = [&](TCustomMarrowViewEdit&) { ++Changes; };
    Service.OnDrag = [](const TFormatDragData&, uint32_t) { return DRAG_EFFECT_MOVE; };  // another program took it
    F.Select(0, 7, 5);
    StartDrag();
    // In the first case "world" goes and the space before it stays, with one change report. In the
    // other two the target claims a move, yet text, undo history and change count stay untouched.
    EXPECT_EQ(F.Text(), C.After);
    EXPECT_EQ(F.Editor.GetUndoType(), C.UndoType);
    EXPECT_EQ(Changes, C.Changes);
    // The handler refers to the local Changes, so it is removed before that variable goes out of
    // scope at the end of the case.
    F.Editor.OnChange = nullptr;
    F.Editor.SetReadOnly(false);
    Protect(false);
  }
}

TEST_F(EditorHooksTest, AViewerGivenADragServiceOffersItsSelectionForCopying) {
  TMarrowView Viewer;
  Viewer.SetStyle(&F.Sheet);
  Viewer.SetBounds(0, 0, 300, 100);
  TQtControlHost Host(Viewer);
  Host.Widget().resize(300, 100);
  Viewer.AddTextNoTag("Hello world", 0, 0);
  Viewer.Format();
  // Offsets count from 1 and the end lies behind the last selected character: 7 to 12 covers the
  // five letters of "world" in a text of 11 characters.
  Viewer.MVData().SetSelectionBounds(0, 0, 7, 12);
  // A plain viewer gets the service through its interaction state, whereas the fixture's editor
  // gets it through DragService.
  Viewer.MVData().Interaction().DragDropService = &Service;
  uint32_t Offered = 0;
  std::string Dragged;
  Service.OnDrag = [&](const TFormatDragData& Data, uint32_t Allowed) {
    Offered = Allowed;
    Dragged = Data.GetData(CF_TEXT);
    return DRAG_EFFECT_MOVE;  // a target that moves anyway takes nothing from a viewer
  };
  Viewer.PostMessage(std::make_unique<TControlMessage>(WM_MVSTARTDRAG));
  Viewer.Queue().Pump();
  EXPECT_EQ(Offered, DRAG_EFFECT_COPY);
  EXPECT_EQ(Dragged, std::string("world\0", 6));
  EXPECT_EQ(Viewer.MVData().GetItemTextRaw(0), "Hello world");
  EXPECT_EQ(Viewer.MVData().Interaction().DropSource, nullptr);
}

// The caret is counted by its users: the first acquire creates it, later ones return the same
// object, and it goes with the last release. Two acquires and one release therefore leave it
// shown.
TEST_F(EditorHooksTest, TheDropCaretLivesWhileItHasUsers) {
  EXPECT_FALSE(Data().IsDragDropCaretShown());
  TMVDragDropCaretInfo* First = Data().AcquireDragDropCaret();
  ASSERT_NE(First, nullptr);
  EXPECT_EQ(Data().AcquireDragDropCaret(), First);
  Data().ReleaseDragDropCaret();
  EXPECT_TRUE(Data().IsDragDropCaretShown());
  EXPECT_EQ(Data().GetDragDropCaretInfo(), First);
  Data().ReleaseDragDropCaret();
  EXPECT_FALSE(Data().IsDragDropCaretShown());
  Data().ReleaseDragDropCaret();  // one release too many does nothing
  EXPECT_EQ(Data().GetDragDropCaretInfo(), nullptr);
  // The editor's drag events use it the same way.
  TMemoryDragData Dropped;
  Dropped.SetData(PlainText, "x");
  // The test holds the caret itself while a drag enters and leaves. DragLeave may give up only the
  // editor's own use, so the caret must still be there until the test releases it.
  Data().AcquireDragDropCaret();
  F.Editor.DragEnter(Dropped, 0, PointAt(0, 1), DROPEFFECT_COPY);
  F.Editor.DragLeave();
  EXPECT_TRUE(Data().IsDragDropCaretShown());
  Data().ReleaseDragDropCaret();
}

// --- Hyperlinks -------------------------------------------------------------------------------

// "see " then the hyperlink "here" in its own text style, then " now".
void AddLinkParagraph(TCustomMarrowView& View, int32_t Link) {
  // The paragraph number -1 makes an item continue the line, so the three texts form one paragraph
  // and the link is item 1.
  View.Clear();
  View.AddTextNoTag("see ", 0, 0);
  View.AddTextNoTag("here", Link, -1);
  View.AddTextNoTag(" now", 0, -1);
  View.Format();
}

class EditorJumpsTest : public EditorHooksTest {
protected:
  // Runs after the base constructor and replaces its "Hello world" with the link paragraph. The
  // link style is marked as a jump before formatting, since the jumps are built from the laid-out
  // items.
  EditorJumpsTest() {
    Link = mvx::test::AddTextStyle(F.Sheet);
    F.Sheet.TextStyles().Items(Link)->SetJump(true);
    AddLinkParagraph(F.Editor, Link);
  }
  static bool Active(TCustomMarrowView& View) { return (View.ViewerFlags() & mvflBuildJumps) != 0; }
  int32_t Link = 0;
};

// During tells whether the jumps are active while a writer runs, After whether they still are once
// it returns. An editable editor switches them on just for the writer, a read-only one has them on
// throughout, and a viewer keeps the state it had.
TEST_F(EditorJumpsTest, WritersRunWithTheJumpsActiveInAnEditorOnly) {
  TMarrowView Viewer;
  Viewer.SetStyle(&F.Sheet);
  AddLinkParagraph(Viewer, Link);
  const struct {
    const char* Name;
    TCustomMarrowView* View;
    bool ReadOnly;
    bool During, After;
  } Cases[] = {
      {"editable editor", &F.Editor, false, true, false},
      {"read-only editor", &F.Editor, true, true, true},
      {"viewer", &Viewer, false, Active(Viewer), Active(Viewer)},
  };
  // This is a reference to the writers shared by all views, so the handlers set below replace them
  // everywhere. The copy in Saved puts them back at the end, because the handlers refer to locals
  // of the loop and must not be called later.
  TMVDocumentWriters& Writers = mvx::ViewerDocumentWriters();
  const TMVDocumentWriters Saved = Writers;
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    F.Editor.SetReadOnly(C.ReadOnly);
    std::vector<bool> During;
    Writers.SaveRTF = [&](TCustomMarrowView& View, TStream&, bool) {
      During.push_back(Active(View));
      // The count is checked for the editor only: the active flag alone would not show that the
      // one link was really collected.
      if (&View == &F.Editor)
        EXPECT_EQ(View.MVData().Jumps.Count(), 1);
      return true;
    };
    Writers.SaveHTML = [&](TCustomMarrowView& View, const std::string&, const std::string&, const std::string&,
                           uint32_t) {
      During.push_back(Active(View));
      return false;  // the writer's answer comes back as it is
    };
    TMVMemoryStream Stream;
    EXPECT_TRUE(C.View->SaveRTFToStream(Stream, false));
    EXPECT_EQ(Active(*C.View), C.After);
    EXPECT_FALSE(C.View->SaveHTML("unused.html", "", "", 0));
    EXPECT_EQ(Active(*C.View), C.After);
    // Each case saves once as RTF and once as HTML, so exactly two entries are expected, both with
    // the state named in the case. A writer that was never called would make the list too short.
    EXPECT_EQ(During, std::vector<bool>(2, C.During));
    F.Editor.SetReadOnly(false);
  }
  Writers = Saved;
}

TEST_F(EditorJumpsTest, RTFFromAnEditableEditorWritesTheLinkAndLeavesTheJumpsInactive) {
  // Puts the real RTF writer in place, so this test covers the path from the activated jumps to
  // the link in the written text.
  mvx::InstallRTFWriter();
  std::vector<int32_t> Asked;
  F.Editor.OnURLNeeded = [&](TCustomMarrowView& View, int32_t Id, std::string& Url) {
    // The writer asks for the target while the jumps are active, and exactly once, as the
    // paragraph has a single link. Whatever is put into Url must appear in the output.
    EXPECT_TRUE(Active(View));
    Asked.push_back(Id);
    Url = "http://example.com/here";
  };
  ASSERT_FALSE(Active(F.Editor));
  TMVMemoryStream Stream;
  ASSERT_TRUE(F.Editor.SaveRTFToStream(Stream, false));
  EXPECT_EQ(Asked.size(), 1u);
  EXPECT_NE(Stream.Bytes().find("HYPERLINK \"http://example.com/here\""), std::string::npos) << Stream.Bytes();
  EXPECT_FALSE(Active(F.Editor));
  EXPECT_EQ(Data().Jumps.Count(), 0);
}

TEST_F(EditorJumpsTest, CtrlActivatesTheJumpsWithoutANewLayout) {
  // Holds the addresses of the draw items, not their contents. A new layout that came out
  // identical would still consist of other objects, so comparing pointers tells keeping the layout
  // from repeating it.
  std::vector<const TMVDrawLineInfo*> Layout;
  for (int32_t I = 0; I < Data().DrawItems.Count(); ++I)
    Layout.push_back(Data().DrawItems[I]);
  auto SameLayout = [&] {
    if (Data().DrawItems.Count() != int32_t(Layout.size()))
      return false;
    for (int32_t I = 0; I < Data().DrawItems.Count(); ++I)
      if (Data().DrawItems[I] != Layout[size_t(I)])
        return false;
    return true;
  };
  TKey Key = VK_CONTROL;
  F.Editor.KeyDown(Key, ssCtrl);
  EXPECT_TRUE(Active(F.Editor));
  ASSERT_EQ(Data().Jumps.Count(), 1);
  EXPECT_EQ(Data().DrawItems[Data().Jumps[0]->DrawItemNo]->ItemNo, 1);
  EXPECT_TRUE(SameLayout());
  // Set again so that KeyUp receives the Ctrl key whatever KeyDown left in the variable. The empty
  // shift state passed along means that Ctrl is no longer held.
  Key = VK_CONTROL;
  F.Editor.KeyUp(Key, 0);
  EXPECT_FALSE(Active(F.Editor));
  EXPECT_EQ(Data().Jumps.Count(), 0);
  EXPECT_TRUE(SameLayout());
}

// --- Change and caret-move reports ------------------------------------------------------------

TEST_F(EditorHooksTest, TheChangeReportSetsModifiedAndDropsThePendingTagUnlessKept) {
  const struct {
    const char* Name;
    bool ClearRedo, KeepTag;
    int32_t RedoLeft;
    int32_t TagAfter;
  } Cases[] = {
      {"clearing redo", true, false, 0, 0},
      {"keeping redo", false, false, 1, 0},
      {"keeping the pending tag", true, true, 0, 7},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    F.SetParagraphs({"Hello world"});
    F.Editor.ClearUndo();
    F.Select(0, 1, 0);
    // Typing and undoing leaves one entry in the redo list and none to undo, which gives
    // NotifyChange something to clear or to keep.
    F.Editor.InsertText("x", false);
    F.Editor.Undo();
    ASSERT_NE(F.Editor.GetRedoType(), 0);
    // The edit above may have set the flag already. It is reset so that the check below can
    // succeed only through NotifyChange.
    F.Editor.SetModified(false);
    int32_t Changes = 0;
    F.Editor.OnChange = [&](TCustomMarrowViewEdit&) { ++Changes; };
    Data().PendingTag = int32_t(7);
    Data().KeepPendingTag = C.KeepTag;
    Data().NotifyChange(C.ClearRedo);
    EXPECT_TRUE(F.Editor.Modified());
    EXPECT_EQ(Changes, 1);
    // Only the presence of a redo entry is compared: RedoLeft is 1 when something can still be
    // redone and 0 when the list was cleared.
    EXPECT_EQ(F.Editor.GetRedoType() != 0 ? 1 : 0, C.RedoLeft);
    EXPECT_EQ(Data().PendingTag, TMVTag(int32_t(C.TagAfter)));
    // The setting belongs to the document and outlives the case, so it is taken back here for the
    // next one.
    Data().KeepPendingTag = false;
    F.Editor.OnChange = nullptr;
  }
}

TEST_F(EditorHooksTest, ReleasingAChosenItemReportsACaretMoveUnlessEventsAreOff) {
  const struct {
    const char* Name;
    bool Chosen, Excepted;
    uint32_t State;
    int32_t Moves;
  } Cases[] = {
      {"a chosen item released", true, false, 0, 1},
      {"nothing chosen", false, false, 0, 0},
      {"the chosen item is kept", true, true, 0, 0},
      {"no events", true, false, mvstNoEvents, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TCustomMVItemInfo* Item = Data().GetItem(0);
    // The chosen item is set directly, without the selection code, so that a caret-move report
    // counted below can only come from UnassignChosenMVData.
    Data().Interaction().ChosenItem = C.Chosen ? Item : nullptr;
    Data().SetState(Data().State() | C.State);
    int32_t Moves = 0;
    F.Editor.OnCaretMove = [&](TCustomMarrowViewEdit&) { ++Moves; };
    Data().UnassignChosenMVData(C.Excepted ? Item : nullptr);
    EXPECT_EQ(Moves, C.Moves);
    // Passing the chosen item as the exception keeps it chosen and reports nothing. In the other
    // cases nothing is chosen afterwards, and with mvstNoEvents the item is still released, only
    // silently.
    EXPECT_EQ(Data().Interaction().ChosenItem, C.Excepted ? Item : nullptr);
    F.Editor.OnCaretMove = nullptr;
    Data().Interaction().ChosenItem = nullptr;
    Data().SetState(Data().State() & ~C.State);
  }
}

// --- The resizer and formatting ---------------------------------------------------------------

TEST_F(EditorHooksTest, FormattingMakesTheResizerForTheNewLayout) {
  F.Editor.Clear();
  mvx::test::AddPictureItem(Data(), std::make_unique<TBitmap>(40, 30), 0);
  F.Editor.Format();
  // A picture spans offsets 0 to 1, so a length of 1 from offset 0 selects all of it. Selecting a
  // single picture is what brings up the resizer.
  F.Select(0, 0, 1);
  ASSERT_NE(Data().ItemResizer, nullptr);
  // Widening the picture from 40 to 60 makes the old handles wrong, and the new layout replaces
  // the draw item they refer to. The resizer must therefore point to the current draw item and
  // have its width.
  Data().GetItem(0)->SetExtraIntProperty(mvepImageWidth, 60);
  F.Editor.Reformat();
  ASSERT_NE(Data().ItemResizer, nullptr);
  const TMVItemResizer& Resizer = *Data().ItemResizer;
  ASSERT_EQ(Resizer.DrawItemNo, 0);
  EXPECT_EQ(Resizer.DrawItem, Data().DrawItems[0]);
  EXPECT_EQ(Resizer.ItemWidth, Data().DrawItems[0]->Width);  // the handles of the wider picture
  // Formatting that drops the selection drops the handles.
  Data().Deselect(nullptr, false);
  F.Editor.Format();
  EXPECT_EQ(Data().ItemResizer, nullptr);
}

TEST(EditorWithoutWindow, FormattingShowsNoCaretAndRaisesNothing) {
  TEditorFixture F;
  F.SetParagraphs({"Hello", "world"});
  F.Show();
  F.Host.reset();  // the window goes
  EXPECT_NO_THROW(F.Editor.Format());
  // The second run starts from the state the first one left behind without a window, so both must
  // get by without a caret.
  EXPECT_NO_THROW(F.Editor.Format());
}

// --- Operations on the caret item -------------------------------------------------------------

TEST_F(EditorHooksTest, CaretItemOperationsInADocumentWithoutItemsAreRefused) {
  const struct {
    const char* Name;
    std::function<void(TCustomMarrowViewEdit&)> Run;
    bool Refused;  // else the empty text item the caret needs takes the change
  } Cases[] = {
      {"SetCurrentBreakInfo", [](TCustomMarrowViewEdit& E) { E.SetCurrentBreakInfo(2, 0, int32_t(0), clRed); }, true},
      {"SetCurrentPictureInfo",
       [](TCustomMarrowViewEdit& E) { E.SetCurrentPictureInfo("", std::make_unique<TBitmap>(2, 2), int32_t(0), mvvaBaseline); },
       true},
      {"SetCurrentItemExtraIntProperty",
       [](TCustomMarrowViewEdit& E) { E.SetCurrentItemExtraIntProperty(mvepImageWidth, 5, true); }, false},
      {"SetCurrentItemExtraStrProperty",
       [](TCustomMarrowViewEdit& E) { E.SetCurrentItemExtraStrProperty(mvespHint, "hint", true); }, false},
      {"ConvertToHotPicture", [](TCustomMarrowViewEdit& E) { E.ConvertToHotPicture(-1); }, false},
      {"ConvertToPicture", [](TCustomMarrowViewEdit& E) { E.ConvertToPicture(-1); }, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    F.Editor.Clear();
    F.Editor.ClearUndo();
    // The fixture's beep counter runs on over all cases, so each case compares with its value at
    // the start.
    const int32_t Beeps = F.Beeps;
    EXPECT_NO_THROW(C.Run(F.Editor));
    if (C.Refused) {
      // A refusal must leave no trace: the document still has no items, nothing can be undone, and
      // one beep more than before tells the user.
      EXPECT_EQ(F.Editor.EditData().GetItemCount(), 0);
      EXPECT_EQ(F.Editor.GetUndoType(), 0);
      EXPECT_EQ(F.Beeps, Beeps + 1);
    }
  }
}

}  // namespace
