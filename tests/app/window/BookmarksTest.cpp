// Bookmarks on the main window, used as the user uses them: the "Bookmarks" tab adds, renames
// and deletes the bookmark at the caret (undoably), refuses a name the document holds already and
// jumps to a bookmark chosen from its list, into table cells too; "Insert Table of Contents" puts
// a heading and a link per bookmark at the caret, and the links lead back to the exact names.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/ui/BookmarkList.h"
#include "engine/edit/FragmentInsertion.h"
#include "engine/model/FontInfo.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/Normalize.h"
#include "engine/model/ParaInfo.h"
#include "formats/html/import/MvHtmlImporter.h"
#include "platform/CodePage.h"
#include "tests/app/window/EditingSupport.h"
#include "tests/app/window/WindowFixture.h"

namespace mvx::test {
namespace {

// --- Fixtures and the user's steps -----------------------------------------------------------

// The window's document replaced by an HTML page, laid out, with nothing to undo.
void LoadHTML(TWindow& W, const std::string& Page) {
  W->MvHtmlImporter1->ImportHTMLText(Page);
  NormalizeDocumentData(W.Editor().EditData());
  W.Editor().Format();
  W.Editor().ClearUndo();
  W.Editor().SetModified(false);
  QApplication::processEvents();
}

// Bookmarks before, in, nested in and after a table, the last one a screen and more below:
// listed in the order before, cellA, deep, cellC, after.
std::string TablePage() {
  std::string Page =
      "<html><body><p><a name=\"before\"></a>Before the table.</p>"
      "<table border=1>"
      "<tr><td><a name=\"cellA\"></a>A</td>"
      "<td>B<table border=1><tr><td><a name=\"deep\"></a>Deep</td></tr></table></td></tr>"
      "<tr><td><a name=\"cellC\"></a>C</td><td>D</td></tr>"
      "</table>";
  for (int Line = 0; Line < 60; ++Line)
    Page += "<p>Filler line " + std::to_string(Line) + "</p>";
  return Page + "<p><a name=\"after\"></a>After the table.</p></body></html>";
}

void Click(QAbstractButton* Button) {
  ASSERT_NE(Button, nullptr);
  ASSERT_TRUE(Button->isVisible());
  QTest::mouseClick(Button, Qt::LeftButton);
  QApplication::processEvents();
}

// The properties panel opened on the "Bookmarks" tab.
void OpenTab(TWindow& W) {
  // Wide enough for the Insert tab's whole tool bar; the new layout settles before the user
  // goes on (it resets the tab).
  if (W->width() < 1400) {
    W->resize(1400, 800);
    QApplication::processEvents();
    QApplication::processEvents();
  }
  if (!W->PgControl->isVisible())
    W->Image4Click();
  W->PgControl->setCurrentWidget(W.Find("TabBookmarks"));
  QApplication::processEvents();
}

// "Insert Bookmark", the name typed over what it proposes, then "Add" (or "OK").
void AddBookmark(TWindow& W, const char* Typed) {
  OpenTab(W);
  Click(W->btnEditBookmark);
  W->BMName->clear();
  QTest::keyClicks(W->BMName, Typed);
  Click(W->btnAddBM);
}

// The bookmark names of the whole document, as the tab lists them.
std::vector<std::string> Listed(TWindow& W) {
  W->frmList->Clear();
  W->FillBookmarkList(W.Editor().EditData());
  return W->frmList->Names();
}

// "Go to Bookmark": the combo box clicked (entered, its list dropped down), the entry Shown
// chosen with the keyboard.
void ChooseBookmark(TWindow& W, const QString& Shown) {
  OpenTab(W);
  QComboBox* Combo = W->BMComboBox;
  QTest::mouseClick(Combo, Qt::LeftButton);
  QApplication::processEvents();
  const int Index = Combo->findText(Shown);
  ASSERT_GE(Index, 0) << Shown.toStdString();
  QAbstractItemView* List = Combo->view();
  ASSERT_TRUE(List->isVisible());
  List->setCurrentIndex(List->model()->index(Index, 0));
  QTest::keyClick(List, Qt::Key_Return);
  QApplication::processEvents();
  QApplication::processEvents();
}

// How many cell editors are open inside one another.
int OpenCellEditors(TWindow& W) {
  int Depth = 0;
  for (TCustomMarrowViewEdit* E = W.Editor().GetNestedEditor(); E != nullptr;
       E = E->GetNestedEditor())
    ++Depth;
  return Depth;
}

// The bookmark at the innermost caret, with the caret's offset: "name@offset", "-" for none.
std::string CaretBookmark(TWindow& W) {
  TCustomMarrowViewEdit& Inner = W.Editor().GetInnermostEditor();
  TMVCPInfo* Checkpoint = Inner.GetCheckpointAtCaret();
  if (Checkpoint == nullptr)
    return "-";
  TMVTag Tag;
  std::string Name;
  bool RaiseEvent = false;
  Inner.EditData().GetCheckpointInfo(Checkpoint, Tag, Name, RaiseEvent);
  return Name + "@" + std::to_string(Inner.GetCaretOffset());
}

// The document's links in order: shown text and target.
std::vector<std::pair<std::string, std::string>> Links(TWindow& W) {
  std::vector<std::pair<std::string, std::string>> Found;
  TCustomMVData& Data = W.Editor().EditData();
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    const int32_t Style = Data.GetItemStyleNo(I);
    if (Style < 0 || !W->MVStyle1.TextStyles().Items(Style)->Jump())
      continue;
    const TMVTag Tag = Data.GetItemTag(I);
    const auto* Target = std::get_if<std::string>(&Tag);
    Found.emplace_back(QString::fromStdU16String(Data.GetItemTextW(I)).toStdString(),
                       Target ? *Target : "(number)");
  }
  return Found;
}

// The item whose text is Text, -1 when none.
int32_t ItemOfText(TWindow& W, const QString& Text) {
  TCustomMVData& Data = W.Editor().EditData();
  for (int32_t I = 0; I < Data.GetItemCount(); ++I)
    if (Data.GetItemStyleNo(I) >= 0 && QString::fromStdU16String(Data.GetItemTextW(I)) == Text)
      return I;
  return -1;
}

// The first table of the document.
int32_t TableItem(TWindow& W) {
  TCustomMVData& Data = W.Editor().EditData();
  for (int32_t I = 0; I < Data.GetItemCount(); ++I)
    if (Data.GetItemStyleNo(I) == mvsTable)
      return I;
  return -1;
}

// --- Adding, renaming, deleting ----------------------------------------------------------------

TEST(Bookmarks, AddRenameDeleteAndUndo) {
  TWindowHome Home;
  TWindow W;
  W.Type("Chapter one");
  W.PlaceCaret(0, 3);
  OpenTab(W);
  // At rest the name is closed and nothing can be added.
  EXPECT_FALSE(W->BMName->isEnabled());
  EXPECT_FALSE(W->btnAddBM->isEnabled());

  Click(W->btnEditBookmark);
  EXPECT_EQ(W->BMStatusLabel->text(), "Adding New Bookmark");
  EXPECT_TRUE(W->BMName->isEnabled());
  EXPECT_TRUE(W->BMName->hasFocus());
  EXPECT_EQ(W->BMName->text(), "");
  EXPECT_EQ(W->btnAddBM->text(), "Add");
  EXPECT_FALSE(W->btnAddBM->isEnabled());
  EXPECT_FALSE(W->btnDeleteBM->isEnabled());
  QTest::keyClicks(W->BMName, "first");
  EXPECT_TRUE(W->btnAddBM->isEnabled());
  Click(W->btnAddBM);
  EXPECT_EQ(Listed(W), std::vector<std::string>{"first"});
  EXPECT_TRUE(W.Editor().Modified());
  // The tab is back at rest.
  EXPECT_EQ(W->BMStatusLabel->text(), "Bookmark");
  EXPECT_EQ(W->BMName->text(), "");
  EXPECT_FALSE(W->BMName->isEnabled());
  EXPECT_FALSE(W->btnAddBM->isEnabled());

  // On a bookmark the tab edits it.
  Click(W->btnEditBookmark);
  EXPECT_EQ(W->BMStatusLabel->text(), "Edit existing Bookmark");
  EXPECT_EQ(W->BMName->text(), "first");
  EXPECT_EQ(W->btnAddBM->text(), "OK");
  EXPECT_TRUE(W->btnAddBM->isEnabled());
  EXPECT_TRUE(W->btnDeleteBM->isEnabled());
  W->BMName->clear();
  QTest::keyClicks(W->BMName, "second");
  Click(W->btnAddBM);
  EXPECT_EQ(Listed(W), std::vector<std::string>{"second"});

  W.Actions->mvActionUndo1->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Listed(W), std::vector<std::string>{"first"});

  Click(W->btnEditBookmark);
  Click(W->btnDeleteBM);
  EXPECT_TRUE(Listed(W).empty());
  EXPECT_FALSE(W->btnDeleteBM->isEnabled());
  W.Actions->mvActionUndo1->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Listed(W), std::vector<std::string>{"first"});
}

TEST(Bookmarks, TypedNamesAreStoredOrRefused) {
  struct TCase {
    const char* Typed;
    std::vector<std::string> After;  // the document's names afterwards
    bool Refused;                    // the box came and the document stayed as it was
  };
  // The document holds "intro" on its first line; the caret is on the second.
  const TCase Cases[] = {
      {"#chapter one", {"intro", "chapter_one"}, false},
      {" two  words ", {"intro", "_two__words_"}, false},
      {"Intro", {"intro", "Intro"}, false},
      {"intro", {"intro"}, true},
      {"#intro", {"intro"}, true},
      {"#", {"intro"}, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Typed);
    TWindowHome Home;
    TWindow W;
    LoadHTML(W, "<p><a name=\"intro\"></a>Introduction</p><p>Body</p>");
    W.PlaceCaret(ItemOfText(W, "Body"), 1);
    const std::string Before = NativeItems(W.Editor());
    W.Boxes.clear();
    AddBookmark(W, Case.Typed);
    EXPECT_EQ(Listed(W), Case.After);
    if (Case.Refused) {
      ASSERT_EQ(W.Boxes.size(), 1u);
      EXPECT_EQ(W.Boxes[0].Text, "That Bookmark already exists");
      EXPECT_EQ(W.Boxes[0].Title, mvx::app::TLanguageTables::Instance().S(226).toStdString());
    } else {
      EXPECT_TRUE(W.Boxes.empty());
    }
    if (Case.After.size() == 1) {
      EXPECT_EQ(NativeItems(W.Editor()), Before);
      EXPECT_FALSE(W.Editor().Modified());
    }
  }
}

TEST(Bookmarks, ConfirmingABookmarkUnderItsOwnNameIsRefused) {
  TWindowHome Home;
  TWindow W;
  LoadHTML(W, "<p><a name=\"intro\"></a>Introduction</p>");
  W.PlaceCaret(0, 1);
  OpenTab(W);
  Click(W->btnEditBookmark);
  ASSERT_EQ(W->btnAddBM->text(), "OK");
  Click(W->btnAddBM);
  ASSERT_EQ(W.Boxes.size(), 1u);
  EXPECT_EQ(W.Boxes[0].Text, "That Bookmark already exists");
  EXPECT_EQ(Listed(W), std::vector<std::string>{"intro"});
}

TEST(Bookmarks, TheSelectionProposesTheName) {
  struct TCase {
    const char* Name;
    QString FromText;  // the item the selection starts in, and the offset there
    int32_t FromOffs;
    QString ToText;
    int32_t ToOffs;
    QString Proposed;
  };
  const QString Sixty(60, 'x'), SixtyOne(61, 'x');
  const TCase Cases[] = {
      {"a word", "A very short line", 8, "A very short line", 13, "short"},
      {"sixty characters", SixtyOne, 1, SixtyOne, 61, Sixty},
      {"sixty-one characters", SixtyOne, 1, SixtyOne, 62, ""},
      {"two lines", "A very short line", 8, "Next line", 5, ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    LoadHTML(W, "<p>A very short line</p><p>Next line</p><p>" + SixtyOne.toStdString() + "</p>");
    mvx::SelectRange(W.Editor().EditData(), {ItemOfText(W, Case.FromText), Case.FromOffs},
                     {ItemOfText(W, Case.ToText), Case.ToOffs});
    QApplication::processEvents();
    ASSERT_TRUE(W.Editor().SelectionExists());
    OpenTab(W);
    Click(W->btnEditBookmark);
    EXPECT_EQ(W->BMName->text(), Case.Proposed);
    EXPECT_EQ(W->btnAddBM->isEnabled(), !Case.Proposed.isEmpty());
  }
}

TEST(Bookmarks, CheckpointTagsFromTexts) {
  TWindowHome Home;
  TWindow W;
  struct TCase {
    const char* Text;
    bool StringTags;
    TMVTag Tag;
  };
  const TCase Cases[] = {
      {"", true, 0},
      {"0", true, 0},
      {"a b  c", true, std::string("a_b__c")},
      {"12", true, std::string("12")},
      {"", false, 0},
      {"0", false, 0},
      {"42", false, 42},
      {"4 2", false, 0},
      {"x", false, 0},
  };
  const TMVOptions Options = W.Editor().Options();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Text) + (Case.StringTags ? " (string tags)" : " (numbers)"));
    TMVOptions Tags = Options;
    W.Editor().SetOptions(Case.StringTags ? Tags.Include(mvoTagsArePChars)
                                          : Tags.Exclude(mvoTagsArePChars));
    EXPECT_EQ(W->MakeCheckpointTag(Case.Text), Case.Tag);
  }
  W.Editor().SetOptions(Options);
}

// --- Going to a bookmark -----------------------------------------------------------------------

TEST(Bookmarks, CellBookmarksAreListedInDocumentOrderAndJumpedTo) {
  TWindowHome Home;
  TWindow W;
  LoadHTML(W, TablePage());
  const std::vector<std::string> Order = {"before", "cellA", "deep", "cellC", "after"};
  EXPECT_EQ(Listed(W), Order);
  // The combo box lists them the same way when it is entered.
  OpenTab(W);
  W->BMComboBox->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(W->BMComboBox->count(), int(Order.size()));
  for (size_t I = 0; I < Order.size(); ++I)
    EXPECT_EQ(W->BMComboBox->itemText(int(I)).toStdString(), Order[I]);
  EXPECT_EQ(W->BMComboBox->currentIndex(), -1);

  // From one to the next, in and out of cells: the cell editors holding the bookmark open and
  // the caret stands at the start of its item.
  const std::pair<const char*, int> Jumps[] = {{"after", 0},  {"deep", 2},  {"cellA", 1},
                                               {"before", 0}, {"cellC", 1}, {"deep", 2},
                                               {"after", 0}};
  for (const auto& [Name, Editors] : Jumps) {
    SCOPED_TRACE(Name);
    ChooseBookmark(W, Name);
    EXPECT_EQ(OpenCellEditors(W), Editors);
    EXPECT_EQ(CaretBookmark(W), std::string(Name) + "@1");
  }
  // The last one lay far below the first screen: it is in view now.
  int32_t Left = 0, Top = 0;
  ASSERT_TRUE(
      W.Editor().EditData().GetItemClientCoords(ItemOfText(W, "After the table."), Left, Top));
  EXPECT_GE(Top, 0);
  EXPECT_LT(Top, W.Viewport().height());
}

TEST(Bookmarks, ClosingTheListWithoutAChoiceGoesNowhere) {
  TWindowHome Home;
  TWindow W;
  LoadHTML(W, TablePage());
  W.PlaceCaret(0, 3);
  OpenTab(W);
  QTest::mouseClick(W->BMComboBox, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_TRUE(W->BMComboBox->view()->isVisible());
  QTest::keyClick(W->BMComboBox->view(), Qt::Key_Escape);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(OpenCellEditors(W), 0);
  EXPECT_EQ(W.Editor().GetCaretItemNo(), 0);
  EXPECT_EQ(W.Editor().GetCaretOffset(), 3);
  EXPECT_FALSE(W->GoToBookmark(W.Editor(), "Before")) << "names are compared with case";
}

// --- The table of contents ---------------------------------------------------------------------

// The three commands that insert it.
const std::pair<const char*, std::function<void(TWindow&)>> TocCommands[] = {
    {"Bookmarks tab",
     [](TWindow& W) {
       OpenTab(W);
       Click(W->bsSkinSpeedButton4);
     }},
    {"Insert tab",
     [](TWindow& W) {
       OpenTab(W);
       W->PgControl->setCurrentWidget(W.Find("TabInsert"));
       QApplication::processEvents();
       Click(W->bsSkinSpeedButton17);
     }},
    {"Insert menu",
     [](TWindow& W) {
       W.Find<QAction>("TableofContents1")->trigger();
       QApplication::processEvents();
     }},
};

TEST(Bookmarks, TheTableOfContentsLinksEveryBookmarkInOrder) {
  for (const auto& [Command, Run] : TocCommands) {
    SCOPED_TRACE(Command);
    TWindowHome Home;
    TWindow W;
    LoadHTML(W, "<p><a name=\"one\"></a>First</p>"
                "<table><tr><td><a name=\"two\"></a>Cell</td></tr></table>"
                "<p><a name=\"three\"></a>Last</p>");
    W.PlaceCaret(0, 1);
    const std::string Before = NativeItems(W.Editor());
    Run(W);
    const std::vector<std::pair<std::string, std::string>> Expected = {
        {"one", "#one"}, {"two", "#two"}, {"three", "#three"}};
    EXPECT_EQ(Links(W), Expected);
    const int32_t Heading = ItemOfText(W, "Table Of Contents");
    ASSERT_GE(Heading, 0);
    TCustomMVData& Data = W.Editor().EditData();
    EXPECT_TRUE(
        W->MVStyle1.TextStyles().Items(Data.GetItemStyleNo(Heading))->Style().Contains(fsBold));
    EXPECT_EQ(W->MVStyle1.ParaStyles().Items(Data.GetItemParaNo(Heading))->Alignment(), mvaCenter);
    // The heading stands before the links, the document's own text after them.
    EXPECT_LT(Heading, ItemOfText(W, "one"));
    EXPECT_LT(ItemOfText(W, "three"), ItemOfText(W, "First"));
    EXPECT_TRUE(W.Editor().Modified());
    // One undo takes all of it away.
    W.Actions->mvActionUndo1->trigger();
    QApplication::processEvents();
    EXPECT_EQ(NativeItems(W.Editor()), Before);
  }
}

TEST(Bookmarks, NoTableOfContentsWithoutBookmarksOrInATable) {
  TWindowHome Home;
  TWindow W;
  W.Type("No bookmarks here");
  const std::string Before = NativeItems(W.Editor());
  const int32_t UndoBefore = W.Editor().GetUndoType();
  for (const auto& [Command, Run] : TocCommands) {
    SCOPED_TRACE(Command);
    Run(W);
    EXPECT_EQ(NativeItems(W.Editor()), Before);
    EXPECT_EQ(W.Editor().GetUndoType(), UndoBefore);
  }

  LoadHTML(W, "<p><a name=\"one\"></a>First</p><table><tr><td>Cell</td></tr></table>");
  QAbstractButton* Buttons[] = {W->bsSkinSpeedButton4, W->bsSkinSpeedButton17};
  QAction* Item = W.Find<QAction>("TableofContents1");
  W.PlaceCaret(0, 1);
  for (QAbstractButton* Button : Buttons)
    EXPECT_TRUE(Button->isEnabled()) << Button->objectName().toStdString();
  EXPECT_TRUE(Item->isEnabled());
  W.PlaceCaret(TableItem(W), 0);
  for (QAbstractButton* Button : Buttons)
    EXPECT_FALSE(Button->isEnabled()) << Button->objectName().toStdString();
  EXPECT_FALSE(Item->isEnabled());
}

TEST(Bookmarks, NamesHoldingMarkupComeBackAsTheirOwnTargets) {
  TWindowHome Home;
  TWindow W;
  // Names a careless page would read as markup: a tag, a reference, a quote that ends the
  // attribute and a picture (names read from a file may hold blanks).
  const std::vector<std::string> Names = {
      "a<b",        "Tom&Jerry", "say\"hi\"", "&amp;lt;", "x\"><img src=\"/etc/logo.png\">",
      "</a><b>bold"};
  std::string Page = "<html><body>";
  for (size_t I = 0; I <= Names.size(); ++I)
    Page += "<p>Line " + std::to_string(I) + "</p>";
  LoadHTML(W, Page + "</body></html>");
  for (size_t I = 0; I < Names.size(); ++I)
    W.Editor().SetCheckpointAt(int32_t(I), 0, Names[I], false);
  ASSERT_EQ(Listed(W), Names);
  // A name beyond ASCII is bytes of the document's code page; it shows as its characters.
  const std::string Accented = WideToAnsi(W->MVStyle1.DefCodePage(), u"Caf\u00e9_menu");
  W.Editor().SetCheckpointAt(int32_t(Names.size()), 0, Accented, false);
  W.PlaceCaret(0, 1);
  W->InsertTableOfContentsClick();
  std::vector<std::pair<std::string, std::string>> Expected;
  for (const std::string& Name : Names)
    Expected.emplace_back(Name, "#" + Name);
  Expected.emplace_back("Caf\u00e9_menu", "#" + Accented);
  EXPECT_EQ(Links(W), Expected);
  // Nothing but text and the two rules came in.
  TCustomMVData& Data = W.Editor().EditData();
  for (int32_t I = 0; I < Data.GetItemCount(); ++I)
    EXPECT_TRUE(Data.GetItemStyleNo(I) >= 0 || Data.GetItemStyleNo(I) == mvsBreak)
        << "item " << I << " of style " << Data.GetItemStyleNo(I);
  EXPECT_EQ(ItemOfText(W, "bold"), -1);
}

TEST(Bookmarks, AContentsLinkClickedJumpsIntoItsCell) {
  TWindowHome Home;
  TWindow W;
  LoadHTML(W, TablePage());
  W.PlaceCaret(0, 1);
  W->InsertTableOfContentsClick();
  ClickLink(W, ItemOfText(W, "deep"));
  EXPECT_EQ(OpenCellEditors(W), 2);
  EXPECT_EQ(CaretBookmark(W), "deep@1");
}

// --- A document of another program -----------------------------------------------------------

// LibreOffice's RTF of a text with a bookmark before, in and after a table, opened by the Open
// road: the bookmarks are listed in order, the one in the cell is jumped into and all are linked.
TEST(Bookmarks, ALibreOfficeDocumentsBookmarks) {
  MVX_REQUIRE_TOOL("soffice");
  TWindowHome Home;
  TempDir Dir;
  WriteFileBytes(
      Dir.File("in.fodt"),
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
      " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
      " office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
      "<office:body><office:text>"
      "<text:p><text:bookmark text:name=\"Intro\"/>Introduction</text:p>"
      "<table:table table:name=\"T1\"><table:table-column table:number-columns-repeated=\"2\"/>"
      "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Cell one</text:p>"
      "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>"
      "<text:bookmark text:name=\"InCell\"/>Cell two</text:p></table:table-cell></table:table-row>"
      "</table:table>"
      "<text:p><text:bookmark text:name=\"End\"/>The end</text:p>"
      "</office:text></office:body></office:document>");
  // soffice keeps its profile in HOME, which must be writable.
  RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless", "--convert-to", "rtf", "--outdir",
           Dir.Path(), Dir.File("in.fodt")},
          {}, 300);
  if (!std::filesystem::exists(Dir.File("in.rtf")))
    GTEST_SKIP() << "soffice made no RTF";
  TWindow W;
  W->FFileToOpen = Dir.File("in.rtf");
  W->FShowOpenWindow = false;
  ASSERT_TRUE(W->Open1Click());
  QApplication::processEvents();
  EXPECT_EQ(Listed(W), (std::vector<std::string>{"Intro", "InCell", "End"}));
  ChooseBookmark(W, "InCell");
  EXPECT_EQ(OpenCellEditors(W), 1);
  EXPECT_EQ(CaretBookmark(W), "InCell@1");
  ChooseBookmark(W, "Intro");
  EXPECT_EQ(OpenCellEditors(W), 0);
  EXPECT_EQ(CaretBookmark(W), "Intro@1");
  W->InsertTableOfContentsClick();
  EXPECT_EQ(Links(W), (std::vector<std::pair<std::string, std::string>>{
                          {"Intro", "#Intro"}, {"InCell", "#InCell"}, {"End", "#End"}}));
}

}  // namespace
}  // namespace mvx::test
