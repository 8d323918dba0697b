// The editor as a user meets it, on the documents LibreOffice and pandoc write (UserEditor.h):
// the mouse places the caret and the selection where the pointer is, typed text lands there,
// the arrows enter a table whose cell editor stands over its cell and takes the keys, the caret
// stays on its line after undo, and the view follows its scroll bar.
#include <gtest/gtest.h>

#include <QScrollBar>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/model/ItemInfo.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableItem.h"
#include "tests/platform/controls/usermeets/UserEditor.h"
#include "tests/support/WordMarks.h"

// QRects in failure messages.
static void PrintTo(const QRect& R, std::ostream* Out) {
  *Out << R.x() << "," << R.y() << " " << R.width() << "x" << R.height();
}

namespace mvx::test {
namespace {

struct TDocument {
  const char* Name;
  std::string (*Make)();
  const char* FirstCell;  // the text of the table's first cell
  bool ListMarkers;       // the bullets are list markers (else a bullet character and a tab)
};

std::ostream& operator<<(std::ostream& Out, const TDocument& D) {
  return Out << D.Name;
}

// An item position.
struct TPos {
  int32_t ItemNo;
  int32_t Offs;
  bool operator==(const TPos&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const TPos& P) {
  return Out << P.ItemNo << ":" << P.Offs;
}

// The texts of the document's items joined.
std::string ItemsText(TCustomMVData& Data) {
  std::string Text;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I)
    Text += Data.GetItemTextRaw(I);
  return Text;
}

class UserMeetsTest : public testing::TestWithParam<TDocument> {
public:
  void SetUp() override {
    // Each document is made once for the suite: soffice takes its time.
    static std::map<std::string, std::string> Made;
    const TDocument& Document = GetParam();
    if (Made.count(Document.Name) == 0)
      Made[Document.Name] = Document.Make();
    if (Made[Document.Name].empty())
      GTEST_SKIP() << Document.Name << " made no RTF";
    E = std::make_unique<TUserEditor>(Made[Document.Name]);
    ASSERT_TRUE(E->Loaded);
    for (const char* Text : {"Heading one", "several", "Bullet alpha", "Bullet beta",
                             "Text after the list.", "Heading two", "Last paragraph."})
      ASSERT_GE(E->FindItem(Text), 0) << Text;
  }

  // Where a text lies: the item holding Text, Offs counted from Text's first character (0: just
  // before it).
  TPos In(const std::string& Text, int32_t Offs = 0) {
    const int32_t ItemNo = E->FindItem(Text);
    const int32_t Start = int32_t(E->Data().GetItemTextRaw(ItemNo).find(Text));
    return TPos{ItemNo, Start + 1 + Offs};
  }
  QPoint PointOf(TPos P) { return E->PointOf(P.ItemNo, P.Offs); }
  TPos Caret() { return TPos{E->Editor.GetCaretItemNo(), E->Editor.GetCaretOffset()}; }
  // The anchor and the moving end of the selection.
  std::pair<TPos, TPos> Selection() {
    int32_t StartNo = 0, EndNo = 0, StartOffs = 0, EndOffs = 0;
    E->Data().GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, false);
    return {TPos{StartNo, StartOffs}, TPos{EndNo, EndOffs}};
  }

  std::unique_ptr<TUserEditor> E;
};

TEST_P(UserMeetsTest, AClickPlacesTheCaretWhereThePointerIs) {
  struct TCase {
    const char* Name;
    const char* Text;
    int32_t Offs;
  };
  const TCase Cases[] = {
      {"in the first heading", "Heading one", 4},
      {"in a paragraph", "several", 3},
      {"in a bullet's text", "Bullet beta", 7},
      {"at a paragraph's start", "Text after the list.", 0},
      {"in the second heading", "Heading two", 8},
      {"in the last paragraph", "Last paragraph.", 5},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TPos Target = In(Case.Text, Case.Offs);
    const QPoint At = PointOf(Target);
    E->Click(At);
    EXPECT_EQ(Caret(), Target);
    EXPECT_EQ(Selection(), std::make_pair(Target, Target));
    // The caret is drawn there: the one column the caret inverts, on the clicked line.
    const QRect Drawn = E->DrawnCaret();
    EXPECT_EQ(Drawn.left(), At.x() - 1);
    EXPECT_TRUE(Drawn.contains(At - QPoint(1, 0)));
  }
}

// A selection a program sets (the editor's SetSelectionBounds, the editing library's
// PlaceCaret and SelectRange) moves the drawn caret from where a click put it to the
// selection's moving end.
TEST_P(UserMeetsTest, TheDrawnCaretFollowsASelectionSetByAProgram) {
  using TSelect = void (*)(TUserEditor& E, TPos From, TPos To);
  struct TCase {
    const char* Name;
    TSelect Select;
    bool Range;  // From..To, else the caret at To
  };
  const TCase Cases[] = {
      {"SetSelectionBounds, a caret",
       [](TUserEditor& E, TPos, TPos To) { E.Editor.SetSelectionBounds(To.ItemNo, To.Offs, To.ItemNo, To.Offs); },
       false},
      {"SetSelectionBounds, a range",
       [](TUserEditor& E, TPos From, TPos To) {
         E.Editor.SetSelectionBounds(From.ItemNo, From.Offs, To.ItemNo, To.Offs);
       },
       true},
      {"PlaceCaret",
       [](TUserEditor& E, TPos, TPos To) { mvx::PlaceCaret(E.Data(), TMVItemPos{To.ItemNo, To.Offs}); }, false},
      {"SelectRange",
       [](TUserEditor& E, TPos From, TPos To) {
         mvx::SelectRange(E.Data(), TMVItemPos{From.ItemNo, From.Offs}, TMVItemPos{To.ItemNo, To.Offs});
       },
       true},
  };
  const TPos Clicked = In("Heading one", 4);
  const TPos From = In("several", 0);
  const TPos To = In("several", 5);
  const QPoint AtClick = PointOf(Clicked);
  const QPoint AtTo = PointOf(To);
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    E->Click(AtClick);
    ASSERT_EQ(E->DrawnCaret().left(), AtClick.x() - 1);
    Case.Select(*E, Case.Range ? From : To, To);
    EXPECT_EQ(Caret(), To);
    EXPECT_EQ(Selection(), std::make_pair(Case.Range ? From : To, To));
    const QRect Drawn = E->DrawnCaret();
    EXPECT_EQ(Drawn.left(), AtTo.x() - 1);
    EXPECT_TRUE(Drawn.contains(AtTo - QPoint(1, 0)));
    EXPECT_FALSE(Drawn.contains(AtClick - QPoint(1, 0)));
  }
}

// The style sheet selects by words (its default): a double click selects the word under the
// pointer, a click inside the selection puts the caret there, and Shift+click extends the
// selection to the end (or start) of the word it hits, or to the pointer between words.
TEST_P(UserMeetsTest, ADoubleClickSelectsTheWordAndShiftClickExtendsTheSelection) {
  ASSERT_EQ(E->Sheet.SelectionMode(), mvsmWord);
  const TPos Word = In("several");
  const QPoint InWord = PointOf(In("several", 3));
  const QPoint OnBullet = PointOf(In("Bullet alpha", 4));
  const TPos Click = In("Text after the list.", 4);
  const QPoint AtClick = PointOf(Click);
  const TPos Before = In("First paragraph", 5);
  const QPoint AtBefore = PointOf(Before);

  E->DoubleClick(InWord);
  EXPECT_EQ(Selection(), std::make_pair(Word, In("several", 7)));
  EXPECT_EQ(Caret(), In("several", 7));
  EXPECT_EQ(E->Editor.GetSelText(), "several");
  // A click inside the selection (no drag follows) puts the caret there.
  E->Click(InWord);
  EXPECT_EQ(Selection(), std::make_pair(In("several", 3), In("several", 3)));
  EXPECT_EQ(Caret(), In("several", 3));
  E->DoubleClick(InWord);

  // Into "Bullet": the selection takes it whole.
  E->Click(OnBullet, Qt::ShiftModifier);
  EXPECT_EQ(Selection(), std::make_pair(Word, In("Bullet alpha", 6)));
  EXPECT_EQ(Caret(), In("Bullet alpha", 6));

  // A click after "Text", then Shift+click after "First": the selection runs backwards.
  E->Click(AtClick);
  E->Click(AtBefore, Qt::ShiftModifier);
  EXPECT_EQ(Selection(), std::make_pair(Click, Before));
  EXPECT_EQ(Caret(), Before);
}

TEST_P(UserMeetsTest, TypingAfterAClickLandsThere) {
  struct TCase {
    const char* Name;
    const char* Text;
    int32_t Offs;
    std::string Typed;  // the item's text afterwards
  };
  const TCase Cases[] = {
      {"in a heading", "Heading one", 7, "HeadingZ one"},
      {"in a paragraph", "several", 3, "First paragraph with sevZeral words in it."},
      {"in a bullet's text", "Bullet alpha", 6, "BulletZ alpha"},
      {"after the picture", " here.", 5, " hereZ."},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TPos Target = In(Case.Text, Case.Offs);
    E->Click(PointOf(Target));
    E->Type("Z");
    EXPECT_EQ(E->Data().GetItemTextRaw(Target.ItemNo), Case.Typed);
    E->Editor.Undo();
  }
}

// A click on a bullet (a list marker) puts the caret at the start of its item's text; on the
// picture, the picture is selected (it can be resized) with the caret after it.
TEST_P(UserMeetsTest, AClickOnABulletOrThePicture) {
  const TPos Text = In("Bullet beta");
  if (GetParam().ListMarkers) {
    ASSERT_EQ(E->Data().GetItemStyleNo(Text.ItemNo - 1), mvsListMarker);
    const int32_t Marker = E->Data().FindItemFirstDrawItem(Text.ItemNo - 1);
    const TMVDrawLineInfo& M = *E->Data().DrawItems[Marker];
    E->Click(QPoint(M.Left + M.Width / 2, M.Top + M.Height / 2 - E->Data().GetVScrollPos()));
    EXPECT_EQ(Caret(), Text);
    E->Type("Z");
    EXPECT_EQ(E->Data().GetItemTextRaw(Text.ItemNo), "ZBullet beta");
  }

  const int32_t Picture = E->FindItemOfStyle(mvsPicture);
  ASSERT_GE(Picture, 0);
  const TMVDrawLineInfo& P = *E->Data().DrawItems[E->Data().FindItemFirstDrawItem(Picture)];
  E->Click(QPoint(P.Left + P.Width / 2, P.Top + P.Height / 2 - E->Data().GetVScrollPos()));
  EXPECT_EQ(Selection(), std::make_pair(TPos{Picture, 0}, TPos{Picture, 1}));
  EXPECT_EQ(Caret(), (TPos{Picture, 1}));
  EXPECT_NE(E->Data().GetSelectedImage(), nullptr);
}

// Down from the paragraph above the table opens the editor of the cell below the caret, its
// window a child of the view over exactly that cell and without scroll bars; keys go into the
// cell; leaving it with Tab, the cell shows what was typed, where the editor showed it.
TEST_P(UserMeetsTest, ArrowingIntoACellAndTyping) {
  const int32_t TableNo = E->FindItemOfStyle(mvsTable);
  ASSERT_GE(TableNo, 0);
  auto& Table = static_cast<TMVTableItemInfo&>(*E->Data().GetItem(TableNo));
  const std::string Around = ItemsText(E->Data());
  E->Click(PointOf(In("Text after the list.", 1)));
  E->Key(Qt::Key_Down);
  TMVTableInplaceEdit* Editor = Table.CellEditor();
  ASSERT_NE(Editor, nullptr);
  ASSERT_EQ(Editor->EditData().GetItemTextRaw(0), GetParam().FirstCell);
  const auto CellInView = [&] {
    int32_t Left = 0, Top = 0;
    EXPECT_TRUE(E->Data().GetItemClientCoords(TableNo, Left, Top));
    const TMVTableCellData& Cell = *Editor->Cell();
    const int32_t VOffset = std::max(0, Cell.GetVAlignOffset());
    return QRect(Left + Cell.Left, Top + Cell.Top + VOffset, Cell.Width, Cell.Height - VOffset);
  };
  auto* Host = dynamic_cast<TQtControlHost*>(Editor->Host());
  ASSERT_NE(Host, nullptr);
  EXPECT_EQ(Host->Widget().parentWidget(), &E->Viewport());
  EXPECT_EQ(Host->Widget().geometry(), CellInView());
  EXPECT_TRUE(E->Viewport().rect().contains(Host->Widget().geometry()));
  EXPECT_FALSE(Host->Widget().verticalScrollBar()->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), &Host->Widget());

  E->Type("Z");
  EXPECT_EQ(Editor->EditData().GetItemTextRaw(0), std::string("Z") + GetParam().FirstCell);
  EXPECT_EQ(ItemsText(E->Data()), Around) << "nothing typed around the table";
  EXPECT_EQ(Host->Widget().geometry(), CellInView());
  const QRect Cell = CellInView();
  const int32_t CaretX = Cell.left() + Editor->CaretRect().Left;
  const QImage Editing = E->Grab();
  TMVTableCellData* First = Editor->Cell();
  E->Key(Qt::Key_Tab);
  ASSERT_NE(Table.CellEditor(), nullptr);
  EXPECT_NE(Table.CellEditor()->Cell(), First);
  EXPECT_EQ(First->GetItemTextRaw(0), std::string("Z") + GetParam().FirstCell);
  const QImage Left = E->Grab();
  int32_t Differing = 0;
  const QRect Inside = Cell.adjusted(1, 1, -1, -1);  // the grid line is under the editor
  for (int32_t Y = Inside.top(); Y <= Inside.bottom(); ++Y)
    for (int32_t X = Inside.left(); X <= Inside.right(); ++X)
      Differing += X != CaretX && Editing.pixel(X, Y) != Left.pixel(X, Y);
  EXPECT_EQ(Differing, 0);
}

// With a cell editor open and something typed in it, a click in the text above or below the
// table closes the editor: the cell holds what was typed, the caret is under the pointer and
// the keys go to the document again.
TEST_P(UserMeetsTest, AClickOutsideTheTableClosesTheCellEditor) {
  const int32_t TableNo = E->FindItemOfStyle(mvsTable);
  ASSERT_GE(TableNo, 0);
  auto& Table = static_cast<TMVTableItemInfo&>(*E->Data().GetItem(TableNo));
  const QPoint AboveTable = PointOf(In("Text after the list.", 1));
  struct TCase {
    const char* Name;
    const char* Text;
    int32_t Offs;
    const char* Typed;  // the clicked item's text after a "Y" typed there
  };
  const TCase Cases[] = {
      {"above the table", "Text after the list.", 4, "TextY after the list."},
      {"below the table", "Last paragraph.", 4, "LastY paragraph."},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TPos Target = In(Case.Text, Case.Offs);
    const QPoint At = PointOf(Target);
    E->Click(AboveTable);
    E->Key(Qt::Key_Down);
    TMVTableInplaceEdit* Editor = Table.CellEditor();
    ASSERT_NE(Editor, nullptr);
    TMVTableCellData* Cell = Editor->Cell();
    E->Type("Z");
    const std::string InCell = Editor->EditData().GetItemTextRaw(0);
    ASSERT_EQ(InCell.substr(0, 1), "Z");

    E->Click(At);
    EXPECT_EQ(Table.CellEditor(), nullptr);
    EXPECT_EQ(E->Editor.GetNestedEditor(), nullptr);
    EXPECT_EQ(Cell->GetItemTextRaw(0), InCell);
    EXPECT_EQ(Caret(), Target);
    EXPECT_TRUE(E->Editor.Focused());
    E->Type("Y");
    EXPECT_EQ(E->Data().GetItemTextRaw(Target.ItemNo), Case.Typed);
    E->Editor.Undo();
  }
}

// The document's repaint callback hears of the editor's repaints (the whole view invalidated,
// painted at once, a rectangle invalidated) and of those of a cell editor open in it.
TEST_P(UserMeetsTest, TheDocumentsRepaintCallbackHearsOfEveryViewInIt) {
  struct TCall {
    TCustomControl* Control;
    TMVRepaintKind Kind;
    TRect Rect;
  };
  std::vector<TCall> Calls;
  const auto Record = [&Calls](TCustomControl& Control, TMVRepaintKind Kind, const TRect& Rect) {
    Calls.push_back(TCall{&Control, Kind, Rect});
  };
  E->Data().Interaction().OnRepaint = Record;
  const TRect Part{10, 20, 110, 40};
  struct TCase {
    const char* Name;
    std::function<void(TCustomMarrowViewEdit& View)> Repaint;
    TMVRepaintKind Kind;
    bool WholeView;  // the view's client rectangle, else Part
  };
  const TCase Cases[] = {
      {"Invalidate", [](TCustomMarrowViewEdit& View) { View.Invalidate(); }, mvrkInvalidate, true},
      {"Update", [](TCustomMarrowViewEdit& View) { View.Update(); }, mvrkUpdate, true},
      {"a rectangle of the document",
       [&Part](TCustomMarrowViewEdit& View) { View.MVData().InvalidateRect(Part); }, mvrkInvalidateRect, false},
  };
  const auto Check = [&](TCustomMarrowViewEdit& View) {
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(Case.Name);
      Calls.clear();
      Case.Repaint(View);
      ASSERT_EQ(Calls.size(), 1u);
      EXPECT_EQ(Calls[0].Control, &View);
      EXPECT_EQ(Calls[0].Kind, Case.Kind);
      EXPECT_EQ(Calls[0].Rect, Case.WholeView ? View.ClientRect() : Part);
    }
  };
  {
    SCOPED_TRACE("the editor");
    Check(E->Editor);
  }

  const int32_t TableNo = E->FindItemOfStyle(mvsTable);
  ASSERT_GE(TableNo, 0);
  auto& Table = static_cast<TMVTableItemInfo&>(*E->Data().GetItem(TableNo));
  E->Click(PointOf(In("Text after the list.", 1)));
  E->Key(Qt::Key_Down);
  TMVTableInplaceEdit* Editor = Table.CellEditor();
  ASSERT_NE(Editor, nullptr);
  // The cell editor took a copy of the callback when it opened; the document's own is the one
  // called, whatever it is now.
  Editor->MVData().Interaction().OnRepaint = nullptr;
  E->Data().Interaction().OnRepaint = Record;
  Calls.clear();
  E->Type("Z");
  EXPECT_TRUE(std::any_of(Calls.begin(), Calls.end(), [&](const TCall& C) { return C.Control == Editor; }))
      << "typing in the cell repaints the cell editor";
  SCOPED_TRACE("the cell editor");
  Check(*Editor);
}

// Live spelling goes on in an open cell editor as in the document around the table: a word
// made misspelt there is marked once the caret leaves it, and loses its mark when it is put
// right, while the editor stays open.
TEST_P(UserMeetsTest, LiveSpellingChecksWordsEditedInACell) {
  E->Editor.OnSpellingCheck = [](const std::string& Word, int32_t) { return Word.find("qq") != std::string::npos; };
  E->Editor.StartLiveSpelling();
  ASSERT_TRUE(E->Editor.LiveSpellingRunning());
  const int32_t TableNo = E->FindItemOfStyle(mvsTable);
  ASSERT_GE(TableNo, 0);
  auto& Table = static_cast<TMVTableItemInfo&>(*E->Data().GetItem(TableNo));
  const std::string FirstCell = GetParam().FirstCell;
  // The first word of the cell with "qq" before it.
  const std::string Marked = "1:" + std::to_string(FirstCell.find(' ') == std::string::npos
                                                        ? FirstCell.size() + 2
                                                        : FirstCell.find(' ') + 2);
  struct TCase {
    const char* Name;
    bool InCell;
  };
  const TCase Cases[] = {{"in the document", false}, {"in a cell", true}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TCustomMVData* Data = &E->Data();
    int32_t ItemNo = E->FindItem("Last paragraph.");
    std::string Expected = "1:6";  // "qqLast"
    if (Case.InCell) {
      E->Click(PointOf(In("Text after the list.", 1)));
      E->Key(Qt::Key_Down);
      TMVTableInplaceEdit* Editor = Table.CellEditor();
      ASSERT_NE(Editor, nullptr);
      Data = &Editor->EditData();
      ItemNo = 0;
      Expected = Marked;
      E->Key(Qt::Key_Home);
    } else {
      E->Click(PointOf(In("Last paragraph.")));
    }
    const auto MarksBecome = [&](const std::string& Marks) {
      return QTest::qWaitFor([&] { return MarksOf(*Data, ItemNo) == Marks; }, 5000);
    };
    ASSERT_TRUE(MarksBecome(""));
    E->Type("qq");
    E->Key(Qt::Key_End);
    EXPECT_TRUE(MarksBecome(Expected)) << MarksOf(*Data, ItemNo);
    E->Key(Qt::Key_Home);
    E->Key(Qt::Key_Delete);
    E->Key(Qt::Key_Delete);
    E->Key(Qt::Key_End);
    EXPECT_TRUE(MarksBecome("")) << MarksOf(*Data, ItemNo);
    EXPECT_EQ(Table.CellEditor() != nullptr, Case.InCell);
  }
}

// A new paragraph typed after the last one and undone through the editor's Undo (what a menu
// calls): the caret is drawn at the end of the last paragraph, on its line.
TEST_P(UserMeetsTest, TheCaretAfterUndoIsOnItsLine) {
  const TPos End = In("Last paragraph.", 15);
  E->Click(PointOf(End));
  ASSERT_EQ(Caret(), End);
  E->Key(Qt::Key_Return);
  E->Type("more");
  while (E->Editor.GetUndoType() != 0)
    E->Editor.Undo();
  EXPECT_EQ(Caret(), End);
  const QRect Drawn = E->DrawnCaret();
  const TRect Told = E->Editor.CaretRect();
  EXPECT_EQ(Drawn, QRect(Told.Left, Told.Top, Told.Width(), Told.Height()));
  const TMVDrawLineInfo& Line = *E->Data().DrawItems[E->Data().FindItemFirstDrawItem(End.ItemNo)];
  const int32_t LineTop = Line.Top - E->Data().GetVScrollPos();
  EXPECT_LE(Drawn.top(), LineTop);
  EXPECT_GE(Drawn.bottom(), LineTop + Line.Height - 1);
  EXPECT_LE(Drawn.bottom(), LineTop + Line.Height + 2);
}

// The vertical bar's value set by a program shows the same view as the editor scrolled to
// that place itself; a click there places the caret under the pointer.
TEST_P(UserMeetsTest, TheViewFollowsItsScrollBar) {
  QScrollBar& Bar = *E->Host->Widget().verticalScrollBar();
  ASSERT_GT(Bar.maximum(), 0) << "the document is taller than the view";
  const int Value = Bar.maximum();
  E->Editor.ScrollToVPos(Value);
  const QImage Scrolled = E->Grab();
  E->Editor.ScrollToVPos(0);
  ASSERT_EQ(Bar.value(), 0);
  Bar.setValue(Value);
  EXPECT_EQ(E->Editor.VPos(), Value);
  EXPECT_TRUE(E->Grab() == Scrolled);
  const TPos Target = In("Last paragraph.", 4);
  E->Click(PointOf(Target));
  EXPECT_EQ(Caret(), Target);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, UserMeetsTest,
    testing::Values(TDocument{"LibreOffice", LibreOfficeDocument, "Merged top", true},
                    TDocument{"pandoc", PandocDocument, "Left", false}),
    [](const testing::TestParamInfo<TDocument>& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace mvx::test
