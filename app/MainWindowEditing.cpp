// The main window's smaller editing commands: the date menu and the calendar, horizontal lines
// with a chosen width and colour, the word count, the format painter and block indentation;
// and the controls and menu entries of these, of the notes and of the hyperlink commands.
#include "app/MainWindow.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPaintEvent>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QToolBar>
#include <QToolButton>

#include <array>
#include <memory>

#include "app/PanelWidgets.h"
#include "app/actions/StyleConversions.h"
#include "app/ui/MessageBox.h"
#include "engine/edit/WordCount.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/TableServices.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"
#include "platform/controls/QtHost.h"

namespace mvx::app {

namespace {

// The "Date" menu's entries and their formats.
struct TDateEntry {
  // Becomes the action's object name, the key under which findChild can find it; the user never
  // sees it.
  const char* Name;
  // Handed to FormatDateTime, and also the entry's caption until the menu is opened for the first
  // time.
  const char* Format;
};
// The order is the menu's order, and an entry's position here is its index in FDateEntries and in
// FormatDateByIndex. Keep the declared size equal to the number of rows: a size too large would
// still compile and leave entries with null names and formats.
constexpr std::array<TDateEntry, 16> DateEntries = {{
    {"ddMMyy1", "dd-MM-yy"},
    {"ddMMyyyy1", "dd-MM-yyyy"},
    {"ddddddmmmmyyyy1", "dddd, dd mmmm yyyy"},
    {"ddmmmmyyyydddd1", "dd mmmm yyyy (dddd)"},
    {"ddmmmmyyyy1", "dd mmmm yyyy"},
    {"yymmdd1", "yy/mm/dd"},
    {"yyyymmdd1", "yyyy/mm/dd"},
    {"mmmmdd1", "mmmm, dd"},
    {"mmmmddyyyy1", "mmmm dd, yyyy"},
    {"ddmmmm1", "dd mmmm"},
    {"ddmmmyy1", "dd/mmm/yy"},
    {"ddmmmyyyy1", "dd/mmm/yyyy"},
    {"mmddyy1", "mm/dd/yy"},
    {"mmmddyy1", "mmm dd, yy"},
    {"mmmmddyy1", "mmmm dd, yy"},
    {"ddmmyyyy2", "dd.mm.yyyy"},
}};

// The pictures of the format painter's two states.
constexpr int SetQuickFormatPicture = 155;
// Goes into the button's ImageIndex property while a text style is remembered and waiting to be
// applied.
constexpr int ApplyQuickFormatPicture = 156;

// Red goes in the low byte, then green, then blue: QColor(40, 90, 200) gives 0xC85A28. Alpha is
// dropped.
TColor ToTColor(const QColor& Color) {
  return TColor(Color.red() | (Color.green() << 8) | (Color.blue() << 16));
}

// UTF-16 little-endian bytes, as the editor's Unicode insertion takes them.
std::string ToUTF16LE(const QString& Text) {
  // Holds raw bytes, not characters: "A" becomes 41 00. Zero bytes are normal in it, so its length
  // has to come from size(), not from a search for a terminator.
  std::string Bytes;
  Bytes.reserve(size_t(Text.size()) * 2);
  // A QChar is one UTF-16 unit, so a character beyond the basic plane takes two turns and its
  // surrogates stay in order: U+1F600 is D83D DE00 and is written 3D D8 00 DE.
  for (QChar C : Text) {
    Bytes += char(C.unicode() & 0xFF);
    Bytes += char(C.unicode() >> 8);
  }
  return Bytes;
}

// The parent owns the button. The caller still has to add it to a bar or layout and connect its
// click.
QToolButton* NewButton(const char* Name, const QString& Text, const QString& Hint,
                       QWidget* Parent) {
  auto* Button = new QToolButton(Parent);
  Button->setObjectName(Name);
  Button->setText(Text);
  Button->setToolTip(Hint);
  Button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return Button;
}

// The action belongs to Parent, but it shows in no menu until the caller adds it to one.
QAction* NewAction(const char* Name, const QString& Caption, QObject* Parent) {
  auto* Action = new QAction(Caption, Parent);
  Action->setObjectName(Name);
  return Action;
}

// The list entries of the width box, drawn by the window.
class TLineSizeDelegate : public QStyledItemDelegate {
public:
  TLineSizeDelegate(TForm1& Form, QObject* Parent) : QStyledItemDelegate(Parent), FForm(Form) {}
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override {
    // The row number is passed on as the entry's index, so the popup list and the closed box share
    // one drawing routine and show the same line for the same entry.
    FForm.LineSizeBoxComboBoxDrawItem(*Painter, Option.rect, Index.row(),
                                      (Option.state & QStyle::State_Selected) != 0);
  }

private:
  // Borrowed, not owned: the form must outlive the delegate, which holds because the delegate's
  // parent is a box inside the form's widgets.
  TForm1& FForm;
};

// The width box: its edit part shows the chosen entry drawn by the window.
class TLineSizeBox : public QComboBox {
public:
  TLineSizeBox(TForm1& Form, QWidget* Parent) : QComboBox(Parent), FForm(Form) {}

protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter Painter(this);
    QStyleOptionComboBox Option;
    initStyleOption(&Option);
    // The entry's number must not show in the closed box; the frame and arrow are drawn here and
    // the line itself further down.
    Option.currentText.clear();
    Painter.drawComplexControl(QStyle::CC_ComboBox, Option);
    // Index -1 is the state before the user picks a width; the box then stays an empty frame.
    if (currentIndex() < 0)
      return;
    // The style is asked for the edit field so that the line keeps clear of the drop-down arrow.
    const QRect Edit =
        style()->subControlRect(QStyle::CC_ComboBox, &Option, QStyle::SC_ComboBoxEditField, this);
    // Never drawn as selected: the highlight frame is meant for the entry under the cursor in the
    // list.
    FForm.LineSizeBoxComboBoxDrawItem(Painter, Edit, currentIndex(), false);
  }

private:
  TForm1& FForm;
};

}  // namespace

// --- Controls and menu entries ---------------------------------------------------------------

void TForm1::CreateEditingControls() {
  // Home: the format painter and block indentation.
  if (auto* FormatBar = findChild<QToolBar*>("dxBarManager1Bar3")) {
    FormatPainterBtn =
        NewButton("FormatPainterBtn", "FormatPainter", "Set Quick Format", FormatBar);
    // A dynamic property, which FormatPainterBtnClick later swaps together with the tool tip; the
    // two have to change as a pair.
    FormatPainterBtn->setProperty("ImageIndex", SetQuickFormatPicture);
    BlockDecreaseIndentBtn =
        NewButton("BlockDecreaseIndentBtn", "Block Indent -", "Block Decrease Indent", FormatBar);
    BlockIncreaseIndentBtn =
        NewButton("BlockIncreaseIndentBtn", "Block Indent +", "Block Increase Indent", FormatBar);
    for (QToolButton* Button : {FormatPainterBtn, BlockDecreaseIndentBtn, BlockIncreaseIndentBtn})
      FormatBar->addWidget(Button);
    connect(FormatPainterBtn, &QToolButton::clicked, this, [this] { FormatPainterBtnClick(); });
    connect(BlockDecreaseIndentBtn, &QToolButton::clicked, this,
            [this] { BlockDecreaseIndentBtnClick(); });
    connect(BlockIncreaseIndentBtn, &QToolButton::clicked, this,
            [this] { BlockIncreaseIndentBtnClick(); });
  }
  // Insert: the note buttons on the bar, the horizontal line's width, colour and update.
  QWidget* Insert = findChild<QWidget*>("TabInsert");
  if (auto* InsertBar = findChild<QToolBar*>("dxBarManager1Bar4")) {
    // These buttons run the same handlers as the entries under Insert > Reference, so a change to
    // either command reaches both places.
    FootnoteButton = NewButton("FootnoteButton", "Footnote", "Insert Footnote", InsertBar);
    EndNoteButton = NewButton("EndNoteButton", "Endnote", "Insert Endnote", InsertBar);
    InsertBar->addWidget(FootnoteButton);
    InsertBar->addWidget(EndNoteButton);
    connect(FootnoteButton, &QToolButton::clicked, this, [this] { Footnote1Click(); });
    connect(EndNoteButton, &QToolButton::clicked, this, [this] { Endnote1Click(); });
  }
  // Null when the tab is absent or laid out by something other than a grid. The line controls are
  // then not built, and their buttons are not connected either, so the handlers that use
  // LineSizeBox and Panel1 are not reached by a click.
  auto* Grid = Insert ? qobject_cast<QGridLayout*>(Insert->layout()) : nullptr;
  if (Grid == nullptr)
    return;
  auto* LineControls = new QWidget(Insert);
  auto* Row = new QHBoxLayout(LineControls);
  Row->setContentsMargins(0, 0, 0, 0);
  LineSizeBox = new TLineSizeBox(*this, LineControls);
  LineSizeBox->setObjectName("LineSizeBox");
  for (int Width = 1; Width <= 8; ++Width)
    LineSizeBox->addItem(QString::number(Width));
  // setItemDelegate does not take ownership; making the box the delegate's parent is what frees
  // it.
  LineSizeBox->setItemDelegate(new TLineSizeDelegate(*this, LineSizeBox));
  // Adding the first entry to an empty box selects it, so the choice is cleared after the loop.
  // Until the user picks a width, btnHOkClick inserts nothing.
  LineSizeBox->setCurrentIndex(-1);
  LineSizeBox->setMinimumWidth(80);
  auto* Swatch = new QLabel(LineControls);
  Swatch->setObjectName("Panel1");
  Swatch->setFixedSize(18, 18);
  // Without this the label would not paint its Window colour, and that palette entry is where the
  // chosen line colour is kept: drawing, inserting and updating all read it from here.
  Swatch->setAutoFillBackground(true);
  Swatch->setFrameShape(QFrame::Box);
  QPalette Black = Swatch->palette();
  Black.setColor(QPalette::Window, Qt::black);
  Swatch->setPalette(Black);
  Panel1 = Swatch;
  btnHUpdate = NewButton("btnHUpdate", "Update", "Update", LineControls);
  // The row reads "Width: [box] [swatch] Insert Update": the insert button joins it.
  Row->addWidget(LineSizeBox);
  Row->addWidget(Panel1);
  if (auto* Ok = findChild<QToolButton*>("btnHOk")) {
    // Taken out of the grid first so that only the row positions the button; adding it to the row
    // also makes LineControls its parent.
    Grid->removeWidget(Ok);
    Row->addWidget(Ok);
    connect(Ok, &QToolButton::clicked, this, [this] { btnHOkClick(); });
  }
  Row->addWidget(btnHUpdate);
  // Row 1, starting at column 3 and spanning one row and three columns, that is columns 3 to 5.
  Grid->addWidget(LineControls, 1, 3, 1, 3);
  if (auto* Color = findChild<QToolButton*>("btnHBreak"))
    connect(Color, &QToolButton::clicked, this, [this] { btnHBreakClick(); });
  connect(btnHUpdate, &QToolButton::clicked, this, [this] { btnHUpdateClick(); });
}

void TForm1::CreateEditingMenus() {
  QMenuBar* Bar = menuBar();
  // Each lookup gives null when the menu does not exist, and the block for that menu is then
  // skipped.
  auto* File1 = Bar->findChild<QMenu*>("File1");
  auto* Insert1 = Bar->findChild<QMenu*>("Insert1");
  auto* Tools1 = Bar->findChild<QMenu*>("Tools1");
  // File > Word Count, before the separator that precedes Exit.
  WordCount1 = NewAction("WordCount1", "Word Count", this);
  connect(WordCount1, &QAction::triggered, this, [this] { WordCount1Click(); });
  if (File1) {
    // Stays null when Exit1 is not found or is the first entry, and insertAction with null appends
    // at the end. With Exit1 at position 7, the word count goes in before item 6.
    QAction* Before = nullptr;
    const QList<QAction*> Items = File1->actions();
    for (qsizetype I = 0; I < Items.size(); ++I)
      if (Items[I]->objectName() == "Exit1" && I > 0)
        Before = Items[I - 1];
    File1->insertAction(Before, WordCount1);
  }
  if (Insert1) {
    // Insert > Reference > Footnote, Endnote.
    QMenu* Reference = Insert1->addMenu("Reference");
    Reference->setObjectName("Reference1");
    Footnote1 = NewAction("Footnote1", "Footnote", this);
    Endnote1 = NewAction("Endnote1", "Endnote", this);
    Footnote1->setToolTip("Insert Footnote");
    Endnote1->setToolTip("Insert Endnote");
    Reference->addAction(Footnote1);
    Reference->addAction(Endnote1);
    connect(Footnote1, &QAction::triggered, this, [this] { Footnote1Click(); });
    connect(Endnote1, &QAction::triggered, this, [this] { Endnote1Click(); });
    // Insert > Date: the captions are made when the menu opens.
    QMenu* Dates = Insert1->addMenu("Date");
    Dates->setObjectName("Date1");
    // The action that stands for the submenu inside Insert, which is what has to be enabled or
    // disabled to affect the whole submenu.
    Date1 = Dates->menuAction();
    Date1->setObjectName("Date1");
    // Actions are pushed in table order, which Date1Click relies on to match captions to formats.
    // Item is captured by value because each connection needs its own action after the loop has
    // moved on.
    for (const TDateEntry& Entry : DateEntries) {
      QAction* Item = NewAction(Entry.Name, Entry.Format, this);
      Dates->addAction(Item);
      FDateEntries.push_back(Item);
      connect(Item, &QAction::triggered, this, [this, Item] { InsertDateTimeClick(Item); });
    }
    // Runs before the menu is drawn, so the captions carry the current date each time it opens.
    connect(Dates, &QMenu::aboutToShow, this, [this] { Date1Click(); });
  }
  if (Tools1) {
    Tools1->addSeparator();
    ScanforHyperlinks1 = NewAction("ScanforHyperlinks1", "Scan for Hyperlinks", this);
    Tools1->addAction(ScanforHyperlinks1);
    connect(ScanforHyperlinks1, &QAction::triggered, this, [this] { ScanforHyperlinks1Click(); });
    QMenu* Remove = Tools1->addMenu("Remove");
    Remove->setObjectName("Remove1");
    Remove1 = Remove->menuAction();
    Remove1->setObjectName("Remove1");
    RemoveHyperlinks1 = NewAction("RemoveHyperlinks1", "Hyperlinks", this);
    Remove->addAction(RemoveHyperlinks1);
    // Remove1Click gets its turn just before the submenu appears, ahead of any click on its entry.
    connect(Remove, &QMenu::aboutToShow, this, [this] { Remove1Click(); });
    connect(RemoveHyperlinks1, &QAction::triggered, this, [this] { RemoveHyperlinks1Click(); });
  }

  // The calendar panel among the utilities.
  if (QLayout* Utilities = bsSkinPanel1->layout();
      auto* Column = qobject_cast<QBoxLayout*>(Utilities)) {
    auto* Group = new TRollPanel("Calendar", bsSkinPanel1);
    Group->setObjectName("CalendarPanel");
    auto* Calendar = new QCalendarWidget(&Group->Content());
    Calendar->setObjectName("Calendar1");
    Calendar->setToolTip("Double click to insert selected date");
    Calendar->setGridVisible(true);
    Group->ContentLayout().addWidget(Calendar);
    Calendar1 = Calendar;
    // Rolled up until the user opens it: open, it would make the window's least height its own.
    Group->SetRolledUp(true);
    // Double click (or Enter) on a day.
    connect(Calendar, &QCalendarWidget::activated, this, [this] { Calendar1DblClick(); });
    // Above the stretch that closes the column.
    Column->insertWidget(std::max(0, Column->count() - 1), Group);
  }

  // The note editor under the main editor, and the main editor's link events.
  CreateNoteEditor();
  // The editor's events are answered by lambdas that capture this form, so they must not be called
  // once the form is gone.
  MarrowViewEdit1.OnJump = [this](TCustomMarrowView&, int32_t Id) { MarrowViewEdit1Jump(Id); };
  MarrowViewEdit1.OnMVMouseMove = [this](TCustomMarrowView&, int32_t Id) {
    MarrowViewEdit1MVMouseMove(Id);
  };
  MarrowViewEdit1.OnReadHyperlink = [this](TCustomMarrowView&, const std::string& Target,
                                           const std::string&, TMVLoadFormat DocFormat,
                                           int32_t& StyleNo, TMVTag& ItemTag, std::string&) {
    // A plain web address gets the link style of a link the user inserts.
    if (DocFormat == mvlfURL) {
      // Starts as the incoming style, so the text keeps that style if GetLinkTextStyle leaves the
      // value alone.
      int NewStyleNo = StyleNo;
      GetLinkTextStyle(StyleNo, NewStyleNo, true);
      StyleNo = NewStyleNo;
    }
    // Done for every format, not just plain addresses: the item's tag is where the link target
    // lives, and the write and URL handlers below read it back from there.
    ItemTag = Target;
  };
  MarrowViewEdit1.OnWriteHyperlink =
      [this](TCustomMarrowView&, int32_t, TCustomMVData& MVData, int32_t ItemNo, TMVSaveFormat,
             std::string& Target, std::string&) { Target = TagToText(MVData.GetItemTag(ItemNo)); };
  MarrowViewEdit1.OnURLNeeded = [this](TCustomMarrowView&, int32_t Id, std::string& Url) {
    // Preset to "not found" so that a lookup that sets nothing leaves Url as the editor passed it.
    TCustomMVFormattedData* Data = nullptr;
    int32_t ItemNo = -1;
    MarrowViewEdit1.GetJumpLocation(Id, Data, ItemNo);
    if (Data != nullptr && ItemNo >= 0)
      Url = TagToText(Data->GetItemTag(ItemNo));
  };
}

// --- Dates -----------------------------------------------------------------------------------

QString TForm1::FormatDateByIndex(int Index) const {
  // Valid indexes are 0 to 15; others give a null string instead of reading past the table.
  if (Index < 0 || Index >= int(DateEntries.size()))
    return QString();
  return QString::fromStdString(FormatDateTime(DateEntries[size_t(Index)].Format, Now()));
}

void TForm1::Date1Click() {
  for (size_t I = 0; I < FDateEntries.size(); ++I)
    FDateEntries[I]->setText(FormatDateByIndex(int(I)));
}

void TForm1::InsertDateTimeClick(QAction* Sender) {
  if (Sender == nullptr)
    return;
  // Inserts the caption itself, so the text is exactly what the menu showed, as of the moment it
  // opened. The added space separates it from what is typed next.
  MarrowViewEdit1.InsertUnicodeText(ToUTF16LE(Sender->text() + ' '));
  // The menu or button took the focus; giving it back lets the user go on typing at the caret.
  FEditorHost->Viewport().setFocus();
}

void TForm1::Calendar1DblClick() {
  auto* Calendar = qobject_cast<QCalendarWidget*>(Calendar1);
  if (Calendar == nullptr)
    return;
  const QDate Day = Calendar->selectedDate();
  TDateTime Value = 0;
  // A date that cannot be encoded inserts nothing and leaves the focus where it was.
  if (!TryEncodeDate(Day.year(), Day.month(), Day.day(), Value))
    return;
  MarrowViewEdit1.InsertUnicodeText(
      ToUTF16LE(QString::fromStdString(FormatDateTime("dd/mm/yyyy", Value)) + ' '));
  FEditorHost->Viewport().setFocus();
}

// --- Horizontal lines ------------------------------------------------------------------------

void TForm1::LineSizeBoxComboBoxDrawItem(QPainter& Painter, const QRect& Rect, int Index,
                                         bool Selected) {
  // Paired with restore() at the end: the caller goes on using this painter, and the clip, pen and
  // brush set here must not leak into its next entry.
  Painter.save();
  Painter.setClipRect(Rect);
  Painter.fillRect(Rect, palette().color(QPalette::Base));
  // A solid line of the entry's width through the middle, 3 pixels in from either side.
  QPen Line(Panel1 ? Panel1->palette().color(QPalette::Window) : QColor(Qt::black));
  Line.setWidth(Index + 1);
  // A square cap would lengthen the line by half its width at each end, 4 pixels for width 8, and
  // so overrun the 3 pixel margin.
  Line.setCapStyle(Qt::FlatCap);
  Painter.setPen(Line);
  const int Middle = Rect.top() + Rect.height() / 2;
  Painter.drawLine(Rect.left() + 3, Middle, Rect.right() - 3, Middle);
  if (Selected) {
    QPen Frame(palette().color(QPalette::Highlight));
    Frame.setWidth(2);
    Frame.setJoinStyle(Qt::MiterJoin);
    Painter.setPen(Frame);
    Painter.setBrush(Qt::NoBrush);
    // Inside the entry's rectangle.
    Painter.drawRect(Rect.adjusted(1, 1, -1, -1));
  }
  Painter.restore();
}

void TForm1::btnHBreakClick() {
  QColor Color = Panel1->palette().color(QPalette::Window);
  // AskColor, when set, takes the place of the colour dialog. Cancelling the dialog gives an
  // invalid colour, and the swatch then keeps its old one.
  const bool Chosen = AskColor ? AskColor(Color) : [&] {
    const QColor Picked = QColorDialog::getColor(Color, this);
    if (!Picked.isValid())
      return false;
    Color = Picked;
    return true;
  }();
  if (Chosen) {
    QPalette Swatch = Panel1->palette();
    Swatch.setColor(QPalette::Window, Color);
    Panel1->setPalette(Swatch);
  }
  // The chosen width is drawn again in the new colour.
  LineSizeBox->setCurrentIndex(LineSizeBox->currentIndex());
  // Setting an index the box already has changes nothing by itself, so the repaint is asked for
  // explicitly.
  LineSizeBox->update();
}

void TForm1::btnHOkClick() {
  if (LineSizeBox->currentIndex() >= 0)
    MarrowViewEdit1.InsertBreak(uint8_t(LineSizeBox->currentIndex() + 1), 0,
                                ToTColor(Panel1->palette().color(QPalette::Window)));
  FEditorHost->Viewport().setFocus();
}

void TForm1::btnHUpdateClick() {
  // Acts only with no selection and the caret on a horizontal line; in other cases the click just
  // returns the focus to the editor.
  if (!MarrowViewEdit1.SelectionExists() && MarrowViewEdit1.GetCaretItemStyle() == mvsBreak) {
    uint8_t Width = 0, Style = 0;
    TColor Color = clNone;
    TMVTag Tag;
    // Read first so that the line's style and tag can be written back unchanged; the width and
    // colour read here are not used, as the controls supply those.
    MarrowViewEdit1.GetCurrentBreakInfo(Width, Style, Color, Tag);
    const int Chosen = LineSizeBox->currentIndex();
    MarrowViewEdit1.SetCurrentBreakInfo(uint8_t(Chosen >= 0 ? Chosen + 1 : 0), Style, Tag,
                                        ToTColor(Panel1->palette().color(QPalette::Window)));
  }
  FEditorHost->Viewport().setFocus();
}

// --- Word count ------------------------------------------------------------------------------

int TForm1::CountCharacters(TCustomMVData& Data) {
  int Count = 0;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    // Only items with a style number of 0 or more are text with a length to add; others count
    // solely through the documents nested in them.
    if (Data.GetItemStyleNo(I) >= 0)
      Count += Data.GetItemLength(I);
    TCustomMVItemInfo* Item = Data.GetItem(I);
    // Carries the place in the walk from mvsdFirst to each mvsdNext, so it is fresh for every
    // item.
    std::unique_ptr<TMVSubDataPosition> Position;
    // Nested documents are counted by recursion to any depth: 5 characters of text followed by an
    // item holding documents of 3 and 4 characters give 12.
    for (TCustomMVData* Sub = Item->GetSubMVData(Position, mvsdFirst); Sub != nullptr;
         Sub = Item->GetSubMVData(Position, mvsdNext))
      Count += CountCharacters(*Sub);
  }
  return Count;
}

void TForm1::WordCount1Click() {
  TWordCounter Counter;
  // Word boundaries come from the editor's own delimiters, so changing those changes this count;
  // the character count does not depend on them.
  const int Words = Counter.CountWords(MarrowViewEdit1.EditData(), MarrowViewEdit1.Delimiters());
  const int Characters = CountCharacters(MarrowViewEdit1.EditData());
  const QString Text =
      QString::fromStdString(FormatFloat("#,##0", Words)) + " words in current file.\r\n" +
      QString::fromStdString(FormatFloat("#,##0", Characters)) + " characters in current file.";
  SkinMessageBox(this, Text, "Word Count", QMessageBox::Ok, QMessageBox::Information);
}

// --- Format painter and block indentation ----------------------------------------------------

void TForm1::FormatPainterBtnClick() {
  // One button, two steps: -1 means no style is held, and this click remembers the one at the
  // caret. The next click applies it to the selection.
  if (FQuickFormatStyle == -1) {
    FQuickFormatStyle = MarrowViewEdit1.GetCurTextStyle();
  } else {
    // The style may have gone since it was remembered (a new document, unused styles deleted).
    if (FQuickFormatStyle >= MVStyle1.TextStyles().Count())
      mvx::SystemBeep();
    else if (MarrowViewEdit1.SelectionExists())
      MarrowViewEdit1.ApplyTextStyle(FQuickFormatStyle);
    // Cleared whether or not the style was applied, so a second click without a selection simply
    // cancels and the third starts afresh.
    FQuickFormatStyle = -1;
  }
  // Worked out after the change above, so the tool tip and picture announce what the next click
  // will do.
  const bool Set = FQuickFormatStyle == -1;
  FormatPainterBtn->setToolTip(Set ? "Set Quick Format" : "Apply Quick Format");
  FormatPainterBtn->setProperty("ImageIndex",
                                Set ? SetQuickFormatPicture : ApplyQuickFormatPicture);
}

// Differs from the increase command only in the constant handed to the paragraph style conversion.
void TForm1::BlockDecreaseIndentBtnClick() {
  MarrowViewEdit1.ApplyParaStyleConversion(mvscIndentDecrease);
}

void TForm1::BlockIncreaseIndentBtnClick() {
  MarrowViewEdit1.ApplyParaStyleConversion(mvscIndentIncrease);
}

}  // namespace mvx::app
