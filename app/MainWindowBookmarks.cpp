// The main window's bookmarks: the "Bookmarks" tab that adds, renames and deletes the bookmark at
// the caret and jumps to one chosen from a list, the jump of "#name" links, and the table of
// contents, a list of links to every bookmark made through the HTML importer.
//
// Bookmarks are the editor's checkpoints. Their names are bytes of the document's code page;
// the controls show them converted, and every comparison is made on the bytes, case counting.
#include "app/MainWindow.h"

#include <QAction>
#include <QByteArray>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <charconv>
#include <functional>
#include <string>
#include <vector>

#include "app/actions/ActionsResource.h"
#include "app/ui/BookmarkList.h"
#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"
#include "engine/model/ItemOutput.h"
#include "engine/model/Normalize.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "formats/html/import/MvHtmlImporter.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/controls/QtHost.h"

namespace mvx::app {

namespace {

// The fixed-list combo box of "Go to Bookmark": it reports being entered and its list closing.
class TBookmarkComboBox : public QComboBox {
public:
  using QComboBox::QComboBox;
  std::function<void()> OnEnter, OnCloseUp;

  void hidePopup() override {
    QComboBox::hidePopup();
    // The list closes before a choice made with the keyboard becomes current: the close-up
    // runs once the choice has been made.
    QTimer::singleShot(0, this, [this] {
      if (OnCloseUp)
        OnCloseUp();
    });
  }

protected:
  void focusInEvent(QFocusEvent* Event) override {
    QComboBox::focusInEvent(Event);
    // The focus coming back from the combo box's own list is no entering.
    if (Event->reason() != Qt::PopupFocusReason && OnEnter)
      OnEnter();
  }
};

QToolButton* BookmarkButton(const char* Name, const QString& Text, QWidget* Parent) {
  auto* Button = new QToolButton(Parent);
  Button->setObjectName(Name);
  Button->setText(Text);
  Button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return Button;
}

QLabel* BookmarkLabel(const char* Name, const QString& Text, QWidget* Parent) {
  auto* Label = new QLabel(Text, Parent);
  Label->setObjectName(Name);
  return Label;
}

// The checkpoint name of Data's item ItemNo, or false when the item carries none.
bool ItemBookmark(TCustomMVData& Data, int32_t ItemNo, std::string& Name) {
  const TMVCPInfo* Checkpoint = Data.GetItemCheckpoint(ItemNo);
  if (Checkpoint == nullptr)
    return false;
  TMVTag Tag;
  bool RaiseEvent = false;
  Data.GetCheckpointInfo(Checkpoint, Tag, Name, RaiseEvent);
  return true;
}

// Where a bookmark was found: the cells that hold it, outermost first, and its item in the
// innermost one's current document (or in the searched document when there are none).
struct TBookmarkPlace {
  std::vector<TMVTableCellData*> Cells;
  int32_t ItemNo = -1;
};

// The first bookmark called Name in Data, in the order the list shows them.
bool FindBookmark(TCustomMVData& Data, const std::string& Name, TBookmarkPlace& Place) {
  std::string Found;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    if (ItemBookmark(Data, I, Found) && Found == Name) {
      Place.ItemNo = I;
      return true;
    }
    auto* Table = dynamic_cast<TMVTableItemInfo*>(Data.GetItem(I));
    if (Table == nullptr)
      continue;
    for (int32_t Row = 0; Row < Table->GetRowCount(); ++Row)
      for (int32_t Col = 0; Col < Table->GetColCount(); ++Col) {
        TMVTableCellData* Cell = Table->GetCell(Row, Col);
        if (Cell == nullptr || !FindBookmark(*Cell->GetMVData(), Name, Place))
          continue;
        Place.Cells.insert(Place.Cells.begin(), Cell);
        return true;
      }
  }
  return false;
}

// The bookmark's top in the document's coordinates, or -1 when its document is not laid out.
int32_t BookmarkTop(TCustomMVData& Data, const TBookmarkPlace& Place) {
  TCustomMVData& Holder = Place.Cells.empty() ? Data : *Place.Cells.back()->GetMVData();
  auto* Formatted = dynamic_cast<TCustomMVFormattedData*>(&Holder);
  const TMVCPInfo* Checkpoint = Holder.GetItemCheckpoint(Place.ItemNo);
  if (Formatted == nullptr || Checkpoint == nullptr)
    return -1;
  try {
    int32_t X = 0, Y = 0;
    // A cell places its content in the document, also while its editor holds the items.
    if (!Place.Cells.empty())
      Place.Cells.back()->GetOrigin(X, Y);
    else
      Formatted->GetOrigin(X, Y);
    return Y + Formatted->GetCheckpointY(Checkpoint);
  } catch (const Exception&) {
    return -1;
  }
}

// The table of contents as an HTML page, one line per entry.
std::string TableOfContentsHTML(const std::vector<std::string>& Names) {
  std::vector<std::string> Lines = {
      "<HTML><HEAD></HEAD><BODY>",
      "<BR><div align=\"center\"><P><B>Table Of Contents</B></P></DIV><HR><BR><font size=\"-1\">"};
  for (const std::string& Name : Names) {
    // The importer reads the references back to the same bytes.
    const std::string Safe = mvx::EscapeHTMLAttr(Name);
    Lines.push_back("<a href=\"#" + Safe + "\">" + Safe + "</a> <BR><BR>");
  }
  Lines.push_back("</font><BR><HR><BR><BR></BODY></HTML>");
  std::string Page;
  for (const std::string& Line : Lines)
    Page += Line + "\r\n";
  return Page;
}

void EnableWidget(QWidget* Widget, bool Enabled) {
  if (Widget != nullptr)
    Widget->setEnabled(Enabled);
}

}  // namespace

// --- Creation ----------------------------------------------------------------------------------

void TForm1::CreateBookmarksTab() {
  frmList = new TfrmList(this);

  auto* Tab = new QWidget(PgControl);
  Tab->setObjectName("TabBookmarks");
  auto* Grid = new QGridLayout(Tab);
  btnEditBookmark = BookmarkButton("btnEditBookmark", "Insert Bookmark", Tab);
  btnEditBookmark->setToolTip("Insert Bookmark");
  BMStatusLabel = BookmarkLabel("BMStatusLabel", "Bookmark", Tab);
  BMName = new QLineEdit(Tab);
  BMName->setObjectName("BMName");
  BMName->setEnabled(false);
  btnAddBM = BookmarkButton("btnAddBM", "Add", Tab);
  btnAddBM->setEnabled(false);
  btnDeleteBM = BookmarkButton("btnDeleteBM", "Delete", Tab);
  btnDeleteBM->setEnabled(false);
  bsSkinStdLabel9 = BookmarkLabel("bsSkinStdLabel9", "Go to Bookmark", Tab);
  auto* Combo = new TBookmarkComboBox(Tab);
  Combo->setObjectName("BMComboBox");
  Combo->setEditable(false);
  Combo->setMinimumContentsLength(20);
  Combo->OnEnter = [this] { BMComboBoxEnter(); };
  Combo->OnCloseUp = [this] { BMComboBoxCloseUp(); };
  BMComboBox = Combo;
  bsSkinSpeedButton4 = BookmarkButton("bsSkinSpeedButton4", "Insert Table of Contents", Tab);
  bsSkinSpeedButton4->setToolTip("Insert Table of Contents");
  Grid->addWidget(btnEditBookmark, 0, 0);
  Grid->addWidget(BMStatusLabel, 0, 1);
  Grid->addWidget(BMName, 0, 2);
  Grid->addWidget(btnAddBM, 0, 3);
  Grid->addWidget(btnDeleteBM, 0, 4);
  Grid->addWidget(bsSkinStdLabel9, 1, 1);
  Grid->addWidget(BMComboBox, 1, 2);
  Grid->addWidget(bsSkinSpeedButton4, 2, 0, 1, 2);
  Grid->setColumnStretch(5, 1);
  Grid->setRowStretch(3, 1);
  PgControl->addTab(Tab, "Bookmarks");

  // The Insert tab's button stands at the end of its tool bar.
  if (auto* InsertBar = PgControl->findChild<QToolBar*>("dxBarManager1Bar4")) {
    bsSkinSpeedButton17 = BookmarkButton("bsSkinSpeedButton17", "Table of Contents", InsertBar);
    bsSkinSpeedButton17->setToolTip("Insert Table of Contents");
    InsertBar->addWidget(bsSkinSpeedButton17);
    connect(bsSkinSpeedButton17, &QToolButton::clicked, this,
            [this] { InsertTableOfContentsClick(); });
  }

  connect(btnEditBookmark, &QToolButton::clicked, this, [this] { btnEditBookmarkClick(); });
  connect(BMName, &QLineEdit::textChanged, this, [this] { BMNameChange(); });
  connect(btnAddBM, &QToolButton::clicked, this, [this] { btnAddBMClick(); });
  connect(btnDeleteBM, &QToolButton::clicked, this, [this] { btnDeleteBMClick(); });
  connect(bsSkinSpeedButton4, &QToolButton::clicked, this,
          [this] { InsertTableOfContentsClick(); });
}

void TForm1::ResetBookmarkCommands() {
  if (BMName == nullptr)
    return;  // the tab is not made yet
  BMName->clear();
  BMName->setEnabled(false);
  BMStatusLabel->setText("Bookmark");
  btnAddBM->setEnabled(false);
  btnDeleteBM->setEnabled(false);
  const bool InTable = FActions.mvActionTableProperties1->isEnabled();
  EnableWidget(bsSkinSpeedButton4, !InTable);
  EnableWidget(bsSkinSpeedButton17, !InTable);
  if (auto* Item = findChild<QAction*>("TableofContents1"))
    Item->setEnabled(!InTable);
}

// --- The list of names and the jump --------------------------------------------------------------

void TForm1::FillBookmarkList(TCustomMVData& Data) {
  const uint32_t CodePage = MVStyle1.DefCodePage();
  std::string Name;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    if (ItemBookmark(Data, I, Name))
      frmList->AddName(Name, QString::fromStdU16String(AnsiToWide(CodePage, Name)));
    auto* Table = dynamic_cast<TMVTableItemInfo*>(Data.GetItem(I));
    if (Table == nullptr)
      continue;
    for (int32_t Row = 0; Row < Table->GetRowCount(); ++Row)
      for (int32_t Col = 0; Col < Table->GetColCount(); ++Col)
        if (TMVTableCellData* Cell = Table->GetCell(Row, Col))
          FillBookmarkList(*Cell->GetMVData());
  }
}

bool TForm1::GoToBookmark(TCustomMarrowViewEdit& Editor, const std::string& Name) {
  return GoToBookmarkInData(Editor.EditData(), Editor, Name);
}

bool TForm1::GoToBookmarkInData(TCustomMVData& Data, TCustomMarrowView& Viewer,
                                const std::string& Name) {
  TBookmarkPlace Place;
  if (!FindBookmark(Data, Name, Place))
    return false;
  // Measured before any cell editor opens: opening one lends it the cell's items.
  const int32_t Top = BookmarkTop(Data, Place);
  // The cells open from the outside in: a table in a cell edits a cell of its own only while
  // the cell around it is being edited (its items are then that editor's). Each editor's
  // document holds the cell's items in their order, so the item number stays valid.
  TCustomMVData* Target = &Data;
  if (Place.Cells.empty() && dynamic_cast<TMVTableCellData*>(&Data) != nullptr)
    Target = Data.Edit();
  for (TMVTableCellData* Cell : Place.Cells)
    Target = Cell->Edit();
  if (Top >= 0)
    Viewer.ScrollTo(Top);
  // A cell whose editor did not open (editing refused) has no caret to take.
  auto* Caret = dynamic_cast<TCustomMVFormattedData*>(Target);
  if (Caret == nullptr || dynamic_cast<TMVTableCellData*>(Target) != nullptr)
    return true;
  const int32_t Offs = Target->GetItemStyleNo(Place.ItemNo) >= 0 ? 1 : 0;
  Caret->SetSelectionItemBounds(Place.ItemNo, Offs, Place.ItemNo, Offs);
  return true;
}

TMVTag TForm1::MakeCheckpointTag(const std::string& Text) const {
  if (Text.empty() || Text == "0")
    return 0;
  if (MarrowViewEdit1.Options().Contains(mvoTagsArePChars)) {
    std::string Tag = Text;
    std::replace(Tag.begin(), Tag.end(), ' ', '_');
    return Tag;
  }
  int32_t Number = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Number);
  return Error == std::errc() && End == Text.data() + Text.size() ? Number : 0;
}

// --- The tab's commands --------------------------------------------------------------------------

namespace {

// The innermost editor takes the focus: the cell editor while a cell is edited.
void FocusEditor(TMarrowViewEdit& Editor, TQtControlHost& Host) {
  TCustomMarrowViewEdit& Inner = Editor.GetInnermostEditor();
  if (&Inner != &Editor && Inner.CanFocus())
    Inner.SetFocus();
  else
    Host.Viewport().setFocus();
}

}  // namespace

void TForm1::btnEditBookmarkClick() {
  const bool Suspended = FSuspendCommandUpdate;
  FSuspendCommandUpdate = true;
  BMComboBox->clear();
  TCustomMarrowViewEdit& Inner = MarrowViewEdit1.GetInnermostEditor();
  if (TMVCPInfo* Checkpoint = MarrowViewEdit1.GetCheckpointAtCaret()) {
    TMVTag Tag;
    std::string Name;
    bool RaiseEvent = false;
    Inner.EditData().GetCheckpointInfo(Checkpoint, Tag, Name, RaiseEvent);
    BMStatusLabel->setText("Edit existing Bookmark");
    BMName->setText(QString::fromStdU16String(AnsiToWide(MVStyle1.DefCodePage(), Name)));
    btnAddBM->setText("OK");
    btnDeleteBM->setEnabled(true);
  } else {
    BMStatusLabel->setText("Adding New Bookmark");
    QString Proposed =
        Inner.SelectionExists() ? QString::fromStdU16String(Inner.GetSelTextW()) : QString();
    // A passage of more than one line, or a long one, is no name.
    if (Proposed.contains('\r') || Proposed.contains('\n') || Proposed.size() > 60)
      Proposed.clear();
    BMName->setText(Proposed);
    btnAddBM->setText("Add");
    btnDeleteBM->setEnabled(false);
  }
  BMNameChange();
  BMName->setEnabled(true);
  BMName->setFocus();
  FSuspendCommandUpdate = Suspended;
}

void TForm1::BMNameChange() {
  btnAddBM->setEnabled(!BMName->text().trimmed().isEmpty());
}

void TForm1::btnAddBMClick() {
  QString Text = BMName->text();
  if (Text.startsWith('#'))
    Text.remove(0, 1);
  Text.replace(' ', '_');
  const std::string Name = WideToAnsi(MVStyle1.DefCodePage(), Text.toStdU16String());
  frmList->Clear();
  FillBookmarkList(MarrowViewEdit1.EditData());
  const std::vector<std::string> Names = frmList->Names();
  if (std::find(Names.begin(), Names.end(), Name) != Names.end()) {
    SkinMessageBox(this, "That Bookmark already exists", TLanguageTables::Instance().S(226),
                   QMessageBox::Ok, QMessageBox::Critical);
  } else if (!Name.empty()) {
    // "#" alone leaves no name: nothing a link could name is added.
    MarrowViewEdit1.SetCheckpointAtCaret(MakeCheckpointTag(""), Name, false);
  }
  // The state the editor is in: a refused name changed nothing.
  ShowModifiedState(MarrowViewEdit1.Modified());
  FocusEditor(MarrowViewEdit1, EditorHost());
  UpdateCommandStates();
}

void TForm1::btnDeleteBMClick() {
  MarrowViewEdit1.RemoveCheckpointAtCaret();
  ShowModifiedState(MarrowViewEdit1.Modified());
  FocusEditor(MarrowViewEdit1, EditorHost());
  UpdateCommandStates();
}

void TForm1::BMComboBoxEnter() {
  BMComboBox->clear();
  frmList->Clear();
  FillBookmarkList(MarrowViewEdit1.EditData());
  const uint32_t CodePage = MVStyle1.DefCodePage();
  for (const std::string& Name : frmList->Names())
    BMComboBox->addItem(QString::fromStdU16String(AnsiToWide(CodePage, Name)),
                        QByteArray::fromStdString(Name));
  // Nothing is chosen until the user chooses.
  BMComboBox->setCurrentIndex(-1);
}

void TForm1::BMComboBoxCloseUp() {
  const int Chosen = BMComboBox->currentIndex();
  if (Chosen >= 0)
    GoToBookmark(MarrowViewEdit1, BMComboBox->itemData(Chosen).toByteArray().toStdString());
  FocusEditor(MarrowViewEdit1, EditorHost());
}

// --- The table of contents -----------------------------------------------------------------------

void TForm1::InsertTableOfContentsClick() {
  frmList->Clear();
  FillBookmarkList(MarrowViewEdit1.EditData());
  const std::vector<std::string> Names = frmList->Names();
  if (Names.empty())
    return;
  const std::string Page = TableOfContentsHTML(Names);

  // A hidden viewer of its own style sheet, like the editor, receives the page.
  TMVStyle Sheet;
  Sheet.SetTextStyles(MVStyle1.TextStyles());
  Sheet.SetParaStyles(MVStyle1.ParaStyles());
  Sheet.SetListStyles(MVStyle1.ListStyles());
  Sheet.SetDefCodePage(TMVCodePage(MVStyle1.DefCodePage()));
  TMarrowViewEdit Hidden;
  Hidden.SetStyle(&Sheet);
  Hidden.SetOptions(MarrowViewEdit1.Options());
  Hidden.SetMVFOptions(MarrowViewEdit1.MVFOptions());
  Hidden.OnReadHyperlink = MarrowViewEdit1.OnReadHyperlink;
  TMvHtmlImporter& Importer = *MvHtmlImporter1;
  struct TRestore {
    TMvHtmlImporter& Importer;
    TCustomMarrowView* Target;
    std::string BasePath;
    TMVHTMLEncoding Encoding;
    ~TRestore() {
      Importer.MarrowView = Target;
      Importer.BasePath = BasePath;
      Importer.Encoding = Encoding;
    }
  } Restore{Importer, Importer.MarrowView, Importer.BasePath, Importer.Encoding};
  Importer.MarrowView = &Hidden;
  // The page names no file: no folder is read.
  Importer.BasePath.clear();
  Importer.Encoding = mvhtmleANSI;
  TMemoryStream Fragment;
  try {
    Importer.ImportHTMLText(Page);
    NormalizeDocumentData(Hidden.EditData());
    if (!Hidden.SaveMVFToStream(Fragment, false))
      return;
  } catch (const Exception&) {
    return;
  } catch (const std::exception&) {
    return;
  }
  Fragment.SetPosition(0);
  MarrowViewEdit1.InsertMVFFromStream(Fragment);
  MarrowViewEdit1.Format();
  FocusEditor(MarrowViewEdit1, EditorHost());
  MarrowViewEdit1CurTextStyleChanged();
}

}  // namespace mvx::app
