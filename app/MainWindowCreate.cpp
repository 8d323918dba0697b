// The main window's creation: its components in their panels, its menus, the settings read at
// creation and written at close, and the window's place.
#include "app/MainWindow.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/PanelWidgets.h"
#include "app/actions/ActionsResource.h"
#include "app/import/XmlEventParser.h"
#include "app/ui/BrowserPanel.h"
#include "app/ui/FileWindows.h"
#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"
#include "app/ui/PdfExtract.h"
#include "app/import/RichMemo.h"
#include "app/import/XmlTyping.h"
#include "app/ui/Ruler.h"
#include "app/ui/Skins.h"
#include "engine/layout/PrintComponent.h"
#include "formats/html/import/MvHtmlImporter.h"
#include "formats/xml/component/MarrowViewXML.h"
#include "platform/IniFile.h"
#include "platform/controls/QtHost.h"
#include "platform/printing/Printer.h"
#include "platform/spelling/SpellChecker.h"

namespace mvx::app {

namespace {

// A label that acts on a click: the panels' arrows.
class TArrowLabel : public QLabel {
public:
  // The 14 x 14 pixels match the size 14 that ReadSettings gives a collapsed panel, in height or
  // width. The panels' layouts have no margins, so a collapsed panel still shows its whole arrow
  // and can be opened again. Change the two sizes together.
  TArrowLabel(const char* Name, QWidget* Parent) : QLabel(Parent) {
    setObjectName(Name);
    setFixedSize(14, 14);
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
  }
  // May stay empty: the release handler tests it before the call. The handlers set below capture
  // the window, which owns the label through its panel and so outlives it.
  std::function<void()> Clicked;

protected:
  // The base class handles the release first, then the handler runs, so a handler may resize or
  // hide the panel the label stands in.
  void mouseReleaseEvent(QMouseEvent* Event) override {
    QLabel::mouseReleaseEvent(Event);
    if (Clicked)
      Clicked();
  }
};

// Gives back the pointer with its own type, so a widget can be made, named and stored in one
// expression. The names are more than decoration: findChild looks up "btnAutoSpell", "Import1" and
// "SaveAs1", and a renamed widget would quietly no longer be found.
template <class T> T* Named(T* Widget, const char* Name) {
  Widget->setObjectName(Name);
  return Widget;
}

QLabel* NamedLabel(const char* Name, const QString& Text, QWidget* Parent) {
  return Named(new QLabel(Text, Parent), Name);
}

QToolButton* NamedButton(const char* Name, const QString& Text, QWidget* Parent) {
  auto* Button = Named(new QToolButton(Parent), Name);
  Button->setText(Text);
  Button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return Button;
}

// A button or menu item that carries out Source and follows its enabled and checked state.
// (The action pack's actions are not placed in the window themselves, so each shortcut belongs
// to one menu item only.)
void FollowAction(QToolButton* Button, QAction* Source) {
  // The action's caption and hint, in the current language, when the action gets new ones (the
  // window may give the button its own afterwards).
  auto Caption = std::make_shared<QString>();
  // Sync is copied into the connection below, while the first call uses the local one. The shared
  // pointer makes both copies work on the same remembered caption; a plain string captured by
  // value would give each its own.
  auto Sync = [Button, Source, Caption] {
    Button->setEnabled(Source->isEnabled());
    // Checkable has to be set before checked, because Qt ignores setChecked on a button that is
    // not checkable.
    Button->setCheckable(Source->isCheckable());
    if (Source->isCheckable())
      Button->setChecked(Source->isChecked());
    // A change of the enabled or checked state also arrives here, and it must not overwrite a
    // caption the window has given the button since. The texts are therefore copied only when they
    // differ from those last seen. The first run copies them in any case: Caption is empty then,
    // while the joined text holds at least the '|'.
    if (*Caption != Source->text() + '|' + Source->toolTip()) {
      *Caption = Source->text() + '|' + Source->toolTip();
      Button->setText(Source->text());
      Button->setToolTip(Source->toolTip());
    }
  };
  // Runs once by hand, since the source reports later changes only and the button must start with
  // the right state.
  Sync();
  // The button is the connection's context, so the connection ends with the button and Sync cannot
  // reach a deleted one. Sync changes the button and not the source, so it does not set off
  // another change.
  QObject::connect(Source, &QAction::changed, Button, Sync);
  // A click has already flipped a checkable button. Triggering the source flips the source too,
  // and its changed signal then brings the button to the source's real state. That setChecked
  // emits no clicked, so the click does not repeat itself.
  QObject::connect(Button, &QToolButton::clicked, Source, [Source] { Source->trigger(); });
}

// The menu item's counterpart of the button version. It also takes over the shortcut, and it
// follows the caption alone, without the hint.
void FollowAction(QAction* Item, QAction* Source) {
  auto Caption = std::make_shared<QString>();
  auto Sync = [Item, Source, Caption] {
    Item->setEnabled(Source->isEnabled());
    Item->setCheckable(Source->isCheckable());
    if (Source->isCheckable())
      Item->setChecked(Source->isChecked());
    // Copied at each change of the source, so a shortcut reassigned in the action pack shows up in
    // the menu too.
    Item->setShortcut(Source->shortcut());
    // The remembered caption starts empty, so a source with a text replaces the item's own caption
    // at the first run, and a source without one leaves it standing.
    if (*Caption != Source->text()) {
      *Caption = Source->text();
      Item->setText(Source->text());
    }
  };
  Sync();
  QObject::connect(Source, &QAction::changed, Item, Sync);
  // The item hands the command on and does nothing itself. Enabled state and shortcut came from
  // the source, so both roads to the command obey the same conditions.
  QObject::connect(Item, &QAction::triggered, Source, [Source] { Source->trigger(); });
}

// The range starts at 0 and ends at Max inclusive; Qt clamps a value set outside it.
QSpinBox* NamedSpin(const char* Name, int Max, QWidget* Parent) {
  auto* Spin = Named(new QSpinBox(Parent), Name);
  Spin->setRange(0, Max);
  return Spin;
}

// The order of Items matters to callers that store the current index, as the settings do for the
// file format and the units.
QComboBox* NamedList(const char* Name, const QStringList& Items, QWidget* Parent) {
  auto* Box = Named(new QComboBox(Parent), Name);
  Box->addItems(Items);
  return Box;
}

}  // namespace

// The order of the steps counts. The editor gets its style sheet before a host shows it, the menus
// and events need the widgets, and FormCreate comes last because it reads the settings into
// controls the earlier steps have made. Actions is kept by reference and must outlive the window.
TForm1::TForm1(TmvActionsResource& Actions, TForm1Options Options)
    : FActions(Actions), FOptions(std::move(Options)) {
  setObjectName("Form1");
  setWindowTitle("MVX");
  resize(1000, 700);
  // A printer passed in the options stays the caller's. Without one the window makes its own and
  // keeps it in FOwnPrinter, so from here on FOptions.Printer is not null, and the print component
  // can be made from it.
  if (FOptions.Printer == nullptr) {
    FOwnPrinter = std::make_unique<TMVQtPrinter>();
    FOptions.Printer = FOwnPrinter.get();
  }
  FPrint = std::make_unique<TMVPrint>(*FOptions.Printer);
  MarrowViewEdit1.SetStyle(&MVStyle1);
  CreateWidgets();
  CreateMenus();
  ConnectEditor();
  CreateFileComponents();
  CreateOpenComponents();
  FormCreate();
}

TForm1::~TForm1() {
  // The editor goes before its window; its events point into this window, and its spelling
  // thread into the dictionary.
  MarrowViewEdit1.StopLiveSpelling();
  // Cleared after live spelling has been stopped, since MarrowViewEdit1SpellingCheck runs on the
  // spelling thread and reads the dictionary. The other handlers follow, so that nothing the
  // editor reports during the teardown below runs code of a half-destroyed window.
  MarrowViewEdit1.OnSpellingCheck = nullptr;
  MarrowViewEdit1.OnChange = nullptr;
  MarrowViewEdit1.OnSelect = nullptr;
  MarrowViewEdit1.OnCaretMove = nullptr;
  MarrowViewEdit1.OnCurTextStyleChanged = nullptr;
  MarrowViewEdit1.OnProgress = nullptr;
  MarrowViewEdit1.OnSaveComponentToFile = nullptr;
  MarrowViewEdit1.OnSaveRTFExtra = nullptr;
  MarrowViewEdit1.OnDropFiles = nullptr;
  MarrowViewXML1.reset();
  // The action pack is held by reference and lives on after the window. Its handlers capture this
  // window and its editor pointer leads into it, so both are taken back here.
  FActions.OnDocumentFileChange = nullptr;
  FActions.CustomFileOperation = nullptr;
  FActions.SetEditor(nullptr);
  // The host was made over MarrowViewEdit1 and its widget stands inside the window's layout. It is
  // released here, before the members and the child widgets go in their own order.
  FEditorHost.reset();
  // The attachments that EmailIt writes lie below the work folder, so they last as long as the
  // window does.
  RemoveWorkFolder(FFolders);
}

// Usable from the constructor's creation of FPrint onwards. The method is const, yet the component
// it gives back can be changed, as ViewPageBreaks1Click does when it assigns a source and formats
// pages.
TMVPrint& TForm1::Print() const {
  return *FPrint;
}

// --- Components ----------------------------------------------------------------------------

void TForm1::CreateWidgets() {
  // The window is built from top to bottom: bars, properties panel, the middle row, a splitter and
  // the options panel. The middle row runs from left to right: image manager, splitter, ruler with
  // editor, splitter, utilities. The order of the addWidget calls is the order on the screen.
  auto* Central = new QWidget(this);
  Central->setObjectName("ClientArea");
  setCentralWidget(Central);
  auto* Column = new QVBoxLayout(Central);
  Column->setContentsMargins(0, 0, 0, 0);
  Column->setSpacing(0);
  Column->addWidget(CreateToolBars());
  Column->addWidget(CreatePropertiesPanel());

  auto* Middle = new QWidget(Central);
  Middle->setObjectName("MiddleArea");
  auto* Row = new QHBoxLayout(Middle);
  Row->setContentsMargins(0, 0, 0, 0);
  Row->setSpacing(0);
  Row->addWidget(CreateImageManagerPanel());
  // This splitter gets its target at once, because CreateImageManagerPanel has just made
  // bsSkinPanel4. Splitter1 and Splitter3 stand before their panels in the layout, so they start
  // with a null target and are given one later.
  Splitter2 = Named(new TPanelSplitter(bsSkinPanel4, TPanelSplitter::spLeft, Middle), "Splitter2");
  Splitter2->Moved = [this] { Splitter2Moved(); };
  Row->addWidget(Splitter2);

  auto* EditorColumn = new QWidget(Middle);
  auto* EditorLayout = new QVBoxLayout(EditorColumn);
  EditorLayout->setContentsMargins(0, 0, 0, 0);
  EditorLayout->setSpacing(0);
  Ruler = Named(new TRuler(EditorColumn), "Ruler");
  EditorLayout->addWidget(Ruler);
  MarrowViewEdit1.SetBounds(0, 0, 600, 400);
  // The host turns the editor, which is a plain member and no Qt widget, into something a layout
  // can hold. Its widget takes the editor's object name.
  FEditorHost = std::make_unique<TQtControlHost>(MarrowViewEdit1, EditorColumn);
  FEditorHost->Widget().setObjectName("MarrowViewEdit1");
  // Lets the window's eventFilter see the viewport's events before the viewport handles them.
  FEditorHost->Viewport().installEventFilter(this);
  EditorLayout->addWidget(&FEditorHost->Widget(), 1);
  // The stretch of 1 gives the editor column the spare width, while the panels at its sides keep
  // theirs.
  Row->addWidget(EditorColumn, 1);

  Splitter1 = Named(new TPanelSplitter(nullptr, TPanelSplitter::spRight, Middle), "Splitter1");
  Row->addWidget(Splitter1);
  Row->addWidget(CreateUtilitiesPanel());
  // bsSkinPanel1 exists only since CreateUtilitiesPanel ran in the line above, so the target
  // cannot be set any earlier.
  Splitter1->SetTarget(bsSkinPanel1);
  Splitter1->Moved = [this] { Splitter1Moved(); };
  Column->addWidget(Middle, 1);

  // Must exist before CreateOptionsPanel runs: that method sets this splitter's Moved handler and
  // its target. Swapping the steps would make it use a splitter that has not been created.
  Splitter3 = Named(new TPanelSplitter(nullptr, TPanelSplitter::spBottom, Central), "Splitter3");
  Column->addWidget(Splitter3);
  Column->addWidget(CreateOptionsPanel());
  CreateStatusBar();
}

QWidget* TForm1::CreateToolBars() {
  // Four docks: the first holds the file and edit bars above the ribbon; the others stand in
  // the utilities, options and image-manager panels.
  auto* Dock = Named(new QWidget(this), "dxBarDockControl1");
  // A child widget paints its own palette's background only with this set; otherwise the parent's
  // background shows through.
  Dock->setAutoFillBackground(true);
  auto* Row = new QHBoxLayout(Dock);
  Row->setContentsMargins(0, 0, 0, 0);
  Row->setSpacing(0);
  // FDocks and FToolBars do not run in step. The first dock holds two bars, so the format dock is
  // FDocks[1] while its bar is FToolBars[2]. Do not use an index of one list in the other.
  FDocks.push_back(Dock);

  auto* FileBar = Named(new QToolBar(Dock), "dxBarManager1Bar1");
  btnNew = NamedButton("btnNew", "New", FileBar);
  btnOpen = NamedButton("btnOpen", "Open", FileBar);
  btnSave = NamedButton("btnSave", "Save", FileBar);
  btnSaveAs = NamedButton("btnSaveAs", "Save As", FileBar);
  btnPDF = NamedButton("btnPDF", "PDF", FileBar);
  btnPrint = NamedButton("btnPrint", "Print", FileBar);
  btnQuickPrint = NamedButton("btnQuickPrint", "Quick Print", FileBar);
  btnPdfPreview = NamedButton("btnPdfPreview", "PDF Preview", FileBar);
  for (QToolButton* Button :
       {btnNew, btnOpen, btnSave, btnSaveAs, btnPDF, btnPrint, btnQuickPrint, btnPdfPreview})
    FileBar->addWidget(Button);
  // New, Save and Save As run by their Tag.
  for (auto [Button, Tag] :
       {std::pair{btnNew, 1}, std::pair{btnSave, 2}, std::pair{btnSaveAs, 3}}) {
    // The number is kept on the button as a property and is also copied into the click handler.
    // The copy is written Tag = Tag because a structured binding cannot be captured by name before
    // C++20.
    Button->setProperty("Tag", Tag);
    connect(Button, &QToolButton::clicked, this, [this, Tag = Tag] { btnFileClick(Tag); });
  }
  // The flag is a member that keeps its last value, so it is set at each click before Open1Click
  // runs. The menu's Open item does the same.
  connect(btnOpen, &QToolButton::clicked, this, [this] {
    FShowOpenWindow = true;
    Open1Click();
  });
  // Print and Quick Print take their enabled state and caption from the action pack. The two PDF
  // buttons next to them call the window's own methods and follow no action.
  FollowAction(btnPrint, FActions.mvActionPrint1);
  FollowAction(btnQuickPrint, FActions.mvActionQuickPrint1);
  connect(btnPDF, &QToolButton::clicked, this, [this] { ConvertoPDF1Click(); });
  connect(btnPdfPreview, &QToolButton::clicked, this, [this] { PreviewPDFClick(); });
  Row->addWidget(FileBar);
  FToolBars.push_back(FileBar);

  auto* EditBar = Named(new QToolBar(Dock), "dxBarManager1Bar2");
  // These buttons carry out the pack's actions, so they are enabled and disabled together with the
  // Edit menu items that follow the same sources.
  const std::pair<const char*, QAction*> EditButtons[] = {
      {"btnUndo", FActions.mvActionUndo1},   {"btnRedo", FActions.mvActionRedo1},
      {"btnCut", FActions.mvActionCut1},     {"btnCopy", FActions.mvActionCopy1},
      {"btnPaste", FActions.mvActionPaste1}, {"btnFind", FActions.mvActionFind1}};
  for (const auto& [Name, Source] : EditButtons) {
    auto* Button = NamedButton(Name, Source->text(), EditBar);
    FollowAction(Button, Source);
    EditBar->addWidget(Button);
  }
  // Live spelling runs while this button is down.
  auto* AutoSpell = NamedButton("btnAutoSpell", "Spelling", EditBar);
  // A click flips the button first and then emits clicked, so btnFileClick(10) finds the new
  // state. setChecked emits no clicked, which is why FollowLiveSpellingOption sets the button and
  // then calls btnFileClick(10) itself. It finds the button by its name.
  AutoSpell->setCheckable(true);
  AutoSpell->setProperty("Tag", 10);
  connect(AutoSpell, &QToolButton::clicked, this, [this] { btnFileClick(10); });
  EditBar->addWidget(AutoSpell);
  // The spell check, the thesaurus and the spelling options run by their Tag.
  for (auto [Name, Caption, Tag] :
       {std::tuple{"btnSpellCheck", "Spell Check", 11}, std::tuple{"btnThesaurus", "Thesaurus", 12},
        std::tuple{"btnSpellSetup", "Spelling Options", 13}}) {
    auto* Button = NamedButton(Name, Caption, EditBar);
    Button->setProperty("Tag", Tag);
    connect(Button, &QToolButton::clicked, this, [this, Tag = Tag] { btnFileClick(Tag); });
    EditBar->addWidget(Button);
  }
  Row->addWidget(EditBar);
  // The stretch takes the spare width, so both bars stay together at the left.
  Row->addStretch(1);
  FToolBars.push_back(EditBar);
  // The edit bar moves below the file bar when the row is too narrow for both.
  Dock->installEventFilter(this);
  return Dock;
}

QWidget* TForm1::CreatePropertiesPanel() {
  bsSkinPanel3 = Named(new QWidget(this), "bsSkinPanel3");
  auto* Layout = new QHBoxLayout(bsSkinPanel3);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  auto* Arrow = new TArrowLabel("Image4", bsSkinPanel3);
  // The handler is set through Arrow because TArrowLabel is local to this source, and the window's
  // member cannot have that type. The other three panels' arrows are made the same way.
  Arrow->Clicked = [this] { Image4Click(); };
  Image4 = Arrow;
  Layout->addWidget(Image4, 0, Qt::AlignTop);
  PgControl = Named(new QTabWidget(bsSkinPanel3), "PgControl");
  Layout->addWidget(PgControl, 1);

  // Home: fonts, styles, paragraphs.
  auto* Home = Named(new QWidget(PgControl), "TabHome");
  auto* HomeGrid = new QGridLayout(Home);
  auto* FormatDock = Named(new QWidget(Home), "dxBarDockControl2");
  FormatDock->setAutoFillBackground(true);
  FDocks.push_back(FormatDock);
  auto* FormatDockRow = new QHBoxLayout(FormatDock);
  FormatDockRow->setContentsMargins(0, 0, 0, 0);
  auto* FormatBar = Named(new QToolBar(FormatDock), "dxBarManager1Bar3");
  FormatDockRow->addWidget(FormatBar);
  FToolBars.push_back(FormatBar);
  HomeGrid->addWidget(NamedLabel("LblFont", "Font", Home), 0, 0);
  cmbFont = Named(new QComboBox(Home), "cmbFont");
  cmbFont->setEditable(true);
  // Text typed into the box is not added to the list, so the list keeps the installed families
  // alone.
  cmbFont->setInsertPolicy(QComboBox::NoInsert);
  cmbFont->setMinimumWidth(160);
  cmbFont->addItems(QFontDatabase::families());
  cmbFont->installEventFilter(this);
  // The line edit inside an editable box is an object of its own. A filter on the box alone would
  // miss the events delivered to the line edit, so both get one; the size box below is treated
  // alike.
  cmbFont->lineEdit()->installEventFilter(this);
  HomeGrid->addWidget(cmbFont, 0, 1);
  cmbFontSize = Named(new QComboBox(Home), "cmbFontSize");
  cmbFontSize->setEditable(true);
  cmbFontSize->setInsertPolicy(QComboBox::NoInsert);
  for (int Size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    cmbFontSize->addItem(QString::number(Size));
  cmbFontSize->installEventFilter(this);
  cmbFontSize->lineEdit()->installEventFilter(this);
  HomeGrid->addWidget(cmbFontSize, 0, 2);
  // activated comes from a choice by the user and not from a change made in code, so filling the
  // boxes from the settings or the caret's style does not apply a font. The flag tells which box
  // was used: true for the font name, false for the size.
  connect(cmbFont, &QComboBox::activated, this, [this] { ApplyFontBoxes(true); });
  connect(cmbFontSize, &QComboBox::activated, this, [this] { ApplyFontBoxes(false); });

  struct TFontButton {
    const char* Name;
    const char* Text;
    int Tag;
  };
  for (const TFontButton& B :
       {TFontButton{"btnFont", "Font...", 0}, TFontButton{"btnFontGrow", "A+", 1},
        TFontButton{"btnFontShrink", "A-", 2}}) {
    auto* Button = NamedButton(B.Name, B.Text, FormatBar);
    Button->setProperty("Tag", B.Tag);
    // One handler serves the three buttons and tells them apart by the tag: 0 opens the font
    // choice, 1 enlarges and 2 reduces.
    connect(Button, &QToolButton::clicked, this, [this, Tag = B.Tag] { btnFontClick(Tag); });
    FormatBar->addWidget(Button);
  }
  const std::pair<const char*, QAction*> FormatButtons[] = {
      {"btnBold", FActions.mvActionBold1},
      {"btnItalic", FActions.mvActionItalic1},
      {"btnUnderline", FActions.mvActionUnderline1},
      {"btnAlignLeft", FActions.mvActionAlignLeft1},
      {"btnAlignCenter", FActions.mvActionAlignCenter1},
      {"btnAlignRight", FActions.mvActionAlignRight1},
      {"btnJustify", FActions.mvActionJustify1},
      {"btnBullets", FActions.mvActionBullets1},
      {"btnNumbering", FActions.mvActionNumbering1}};
  for (const auto& [Name, Source] : FormatButtons) {
    auto* Button = NamedButton(Name, Source->text(), FormatBar);
    FollowAction(Button, Source);
    FormatBar->addWidget(Button);
  }
  btnSuper = NamedButton("btnSuper", "x\u00b2", FormatBar);
  btnSub = NamedButton("btnSub", "x\u2082", FormatBar);
  btnIncIndent = NamedButton("btnIncIndent", "Indent +", FormatBar);
  btnDecIndent = NamedButton("btnDecIndent", "Indent -", FormatBar);
  // Both stay down while their style is in force, so they need the checkable state that the indent
  // buttons beside them do without.
  btnSuper->setCheckable(true);
  btnSub->setCheckable(true);
  for (QToolButton* Button : {btnSuper, btnSub, btnIncIndent, btnDecIndent})
    FormatBar->addWidget(Button);
  // The two conversions are told apart by number alone: 10 belongs to this button and 9 to btnSub.
  connect(btnSuper, &QToolButton::clicked, this, [this] {
    MarrowViewEdit1.ApplyStyleConversion(10);
    // The click has flipped the button whatever the conversion did. The handler for a changed text
    // style is therefore run directly, without waiting for the editor to report a change.
    MarrowViewEdit1CurTextStyleChanged();
  });
  connect(btnSub, &QToolButton::clicked, this, [this] {
    MarrowViewEdit1.ApplyStyleConversion(9);
    MarrowViewEdit1CurTextStyleChanged();
  });
  // The indent commands work on paragraph styles, not text styles, and have numbers of their own:
  // 2 for more indent, 3 for less.
  connect(btnIncIndent, &QToolButton::clicked, this,
          [this] { MarrowViewEdit1.ApplyParaStyleConversion(2); });
  connect(btnDecIndent, &QToolButton::clicked, this,
          [this] { MarrowViewEdit1.ApplyParaStyleConversion(3); });
  HomeGrid->addWidget(FormatDock, 1, 0, 1, 4);
  HomeGrid->addWidget(NamedLabel("LblParagraph", "Paragraph", Home), 2, 0);
  HomeGrid->addWidget(NamedLabel("LblStyles", "Styles >", Home), 2, 1);
  HomeGrid->setColumnStretch(3, 1);
  // The tabs stand in the order in which they are added. ReadSettings selects index 0 at the
  // start, so Home has to remain the first one.
  PgControl->addTab(Home, "Home");

  // Insert: pictures, links, files, lines, breaks.
  auto* Insert = Named(new QWidget(PgControl), "TabInsert");
  auto* InsertGrid = new QGridLayout(Insert);
  auto* InsertDock = Named(new QWidget(Insert), "dxBarDockControl3");
  InsertDock->setAutoFillBackground(true);
  FDocks.push_back(InsertDock);
  auto* InsertDockRow = new QHBoxLayout(InsertDock);
  InsertDockRow->setContentsMargins(0, 0, 0, 0);
  auto* InsertBar = Named(new QToolBar(InsertDock), "dxBarManager1Bar4");
  InsertDockRow->addWidget(InsertBar);
  FToolBars.push_back(InsertBar);
  const std::pair<const char*, QAction*> InsertButtons[] = {
      {"InsPictureBtn", FActions.mvActionInsertPicture1},
      {"InsHyperBtn", FActions.mvActionInsertHyperlink1},
      {"btnInsFile", FActions.mvActionInsertFile1},
      {"btnInsHLine", FActions.mvActionInsertHLine1},
      {"btnInsTable", FActions.mvActionInsertTable1}};
  for (const auto& [Name, Source] : InsertButtons) {
    auto* Button = NamedButton(Name, Source->text(), InsertBar);
    FollowAction(Button, Source);
    InsertBar->addWidget(Button);
  }
  auto* PageBreak = NamedButton("btnPageBreak", "Page Break", InsertBar);
  connect(PageBreak, &QToolButton::clicked, this, [this] { MarrowViewEdit1.InsertPageBreak(); });
  InsertBar->addWidget(PageBreak);
  auto* InsCsv = NamedButton("BtnInsCsv", "Delimited Table Import", InsertBar);
  InsCsv->setToolTip("Insert Delimited File Table");
  connect(InsCsv, &QToolButton::clicked, this, [this] { BtnInsCsvClick(); });
  InsertBar->addWidget(InsCsv);
  // Gets the bar after the fixed buttons are in place, so whatever it adds stands to their right.
  CreateFieldCommands(*InsertBar);
  InsertGrid->addWidget(InsertDock, 0, 0, 1, 7);
  InsertGrid->addWidget(NamedLabel("LblHLine", "Horizontal Line", Insert), 1, 0);
  InsertGrid->addWidget(NamedButton("btnHBreak", "Color", Insert), 1, 1);
  InsertGrid->addWidget(NamedLabel("lblBreakWidth", "Width:", Insert), 1, 2);
  InsertGrid->addWidget(NamedButton("btnHOk", "Insert", Insert), 1, 3);
  InsertGrid->setColumnStretch(6, 1);
  PgControl->addTab(Insert, "Insert");
  CreateBookmarksTab();

  // Table: the table-wide commands and the caret table's rule, spacing and padding.
  auto* Table = Named(new QWidget(PgControl), "TabTable");
  auto* TableGrid = new QGridLayout(Table);
  TableGrid->addWidget(NamedLabel("LblTable", "Table", Table), 0, 0);
  const std::pair<const char*, QAction*> TableButtons[] = {
      {"btnTableInsert", FActions.mvActionInsertTable1},
      {"btnTableProperties", FActions.mvActionTableProperties1},
      {"btnInsertColumn", FActions.mvActionInsertColumn1}};
  // The counter runs on through both loops: the label has column 0, the three action buttons take
  // 1 to 3 and the four commands 4 to 7. The stretch in column 8 further down lies just beyond
  // them, and a further button would have to move it.
  int Column = 1;
  for (const auto& [Name, Source] : TableButtons) {
    auto* Button = NamedButton(Name, Source->text(), Table);
    FollowAction(Button, Source);
    TableGrid->addWidget(Button, 0, Column++);
  }
  // These four are made without a click handler. CreateTableCommands gets the whole tab further
  // down, once they and the rule controls exist.
  const std::pair<const char*, const char*> TableCommands[] = {
      {"btnTableToText", "Table to Text"},
      {"btnSplitTable", "Split Table"},
      {"btnSortAscending", "Sort Ascending"},
      {"btnSortDescending", "Sort Descending"}};
  for (const auto& [Name, Text] : TableCommands)
    TableGrid->addWidget(NamedButton(Name, Text, Table), 0, Column++);
  // The horizontal rule's width is chosen with the arrows only.
  cbHRule = Named(new QCheckBox("Visible", Table), "cbHRule");
  spinRuleWidth = NamedSpin("spinRuleWidth", 4, Table);
  // QSpinBox keeps its line edit protected, so it is reached as a child. Read-only blocks typing
  // but leaves the arrows, which keep the value between 0 and 4.
  spinRuleWidth->findChild<QLineEdit*>()->setReadOnly(true);
  btnRuleColor = NamedButton("btnRuleColor", "Color", Table);
  spinCellSpace = NamedSpin("spinCellSpace", 20, Table);
  spinCellPad = NamedSpin("spinCellPad", 20, Table);
  // They start disabled, since no table is under the caret yet. The list's type is spelled out
  // because the five pointers have different classes, from which no common element type could be
  // deduced.
  for (QWidget* W : std::initializer_list<QWidget*>{cbHRule, spinRuleWidth, btnRuleColor,
                                                    spinCellSpace, spinCellPad})
    W->setEnabled(false);
  TableGrid->addWidget(NamedLabel("LblHRule", "Horizontal Rule", Table), 1, 0);
  TableGrid->addWidget(cbHRule, 1, 1);
  TableGrid->addWidget(spinRuleWidth, 1, 2);
  TableGrid->addWidget(btnRuleColor, 1, 3);
  TableGrid->addWidget(NamedLabel("LblCellSpace", "Cell Spacing", Table), 1, 4);
  TableGrid->addWidget(spinCellSpace, 1, 5);
  TableGrid->addWidget(NamedLabel("LblCellPad", "Cell Padding", Table), 1, 6);
  TableGrid->addWidget(spinCellPad, 1, 7);
  TableGrid->setColumnStretch(8, 1);
  // Has to come after the controls above, which it receives as children of the tab.
  CreateTableCommands(*Table);
  PgControl->addTab(Table, "Table");

  // Layout: margins, page size and orientation, header and footer.
  CreateLayoutTab(*PgControl);
  CreateNUpButtons();

  CreateEditingControls();
  // Connected last on purpose: adding the first tab already changes the current index from -1 to
  // 0, and an earlier connection would run PgControlChange while the panel is still being built.
  connect(PgControl, &QTabWidget::currentChanged, this, [this] { PgControlChange(); });
  return bsSkinPanel3;
}

QWidget* TForm1::CreateUtilitiesPanel() {
  bsSkinPanel1 = Named(new QWidget(this), "bsSkinPanel1");
  auto* Layout = new QVBoxLayout(bsSkinPanel1);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(2);
  auto* Arrow = new TArrowLabel("Image1", bsSkinPanel1);
  Arrow->Clicked = [this] { Image1Click(); };
  Image1 = Arrow;
  Layout->addWidget(Image1);

  // The group's roll state is kept in the settings as ToolItems, where true means rolled up. Its
  // widgets go into Content(), not into the panel itself.
  bsSkinExPanel10 = Named(new TRollPanel("Tools", bsSkinPanel1), "bsSkinExPanel10");
  auto* ToolsDock = Named(new QWidget(&bsSkinExPanel10->Content()), "dxBarDockControl4");
  ToolsDock->setAutoFillBackground(true);
  FDocks.push_back(ToolsDock);
  auto* ToolsDockRow = new QVBoxLayout(ToolsDock);
  ToolsDockRow->setContentsMargins(0, 0, 0, 0);
  auto* ToolsBar = Named(new QToolBar(ToolsDock), "dxBarManager1Bar5");
  // A tool bar lies flat by default; here the buttons stand below one another in the narrow side
  // panel.
  ToolsBar->setOrientation(Qt::Vertical);
  ToolsDockRow->addWidget(ToolsBar);
  FToolBars.push_back(ToolsBar);
  auto* Calculator = NamedButton("bsSkinSpeedButton1", "Calculator", ToolsBar);
  connect(Calculator, &QToolButton::clicked, this, [this] { bsSkinSpeedButton1Click(); });
  ToolsBar->addWidget(Calculator);
  auto* Pads = NamedButton("bsSkinSpeedButton25", "Scratch Pads", ToolsBar);
  Pads->setToolTip("ScratchPads");
  connect(Pads, &QToolButton::clicked, this, [this] { ScratchPadsClick(); });
  ToolsBar->addWidget(Pads);
  auto* Spreadsheet = NamedButton("bsSkinSpeedButton26", "Spreadsheet", ToolsBar);
  connect(Spreadsheet, &QToolButton::clicked, this, [this] { ShowSpreadsheet(); });
  ToolsBar->addWidget(Spreadsheet);
  auto* QuickConverter = NamedButton("bsSkinSpeedButton27", "Quick File Converter", ToolsBar);
  QuickConverter->setToolTip("Quick File Converter");
  connect(QuickConverter, &QToolButton::clicked, this, [this] { QuickFileConverterClick(); });
  ToolsBar->addWidget(QuickConverter);
  auto* Converter = NamedButton("btnInitConverter", "Unit Converter", ToolsBar);
  Converter->setToolTip("Init Converter");
  connect(Converter, &QToolButton::clicked, this, [this] { UnitConverterClick(); });
  ToolsBar->addWidget(Converter);
  bsSkinExPanel10->ContentLayout().addWidget(ToolsDock);
  Layout->addWidget(bsSkinExPanel10);

  bsSkinExPanel6 = Named(new TRollPanel("Browser", bsSkinPanel1), "bsSkinExPanel6");
  BrowserPanel = Named(new TBrowserPanel(&bsSkinExPanel6->Content()), "BrowserPanel");
  bsSkinExPanel6->ContentLayout().addWidget(BrowserPanel);
  // The panel reports the path as a QString, and toStdString passes it on as UTF-8, the form the
  // window's std::string file names have.
  connect(BrowserPanel, &TBrowserPanel::FileActivated, this,
          [this](const QString& Path) { JamShellList1DblClick(Path.toStdString()); });
  // The stretch of 1 lets the browser take the height that the tools group leaves.
  Layout->addWidget(bsSkinExPanel6, 1);
  Layout->addStretch(0);
  return bsSkinPanel1;
}

QWidget* TForm1::CreateImageManagerPanel() {
  bsSkinPanel4 = Named(new QWidget(this), "bsSkinPanel4");
  auto* Layout = new QVBoxLayout(bsSkinPanel4);
  Layout->setContentsMargins(0, 0, 0, 0);
  auto* Arrow = new TArrowLabel("Image3", bsSkinPanel4);
  Arrow->Clicked = [this] { Image3Click(); };
  Image3 = Arrow;
  Layout->addWidget(Image3);
  // The content has a container of its own, separate from the arrow above it. Collapsing can then
  // hide the container and still leave the arrow, as ReadSettings does at the start.
  bsSkinPanel8 = Named(new QWidget(bsSkinPanel4), "bsSkinPanel8");
  auto* Content = new QHBoxLayout(bsSkinPanel8);
  Content->setContentsMargins(0, 0, 0, 0);
  Content->addWidget(CreateImageManager(bsSkinPanel8));
  Layout->addWidget(bsSkinPanel8, 1);
  return bsSkinPanel4;
}

QWidget* TForm1::CreateOptionsPanel() {
  bsSkinPanel5 = Named(new QWidget(this), "bsSkinPanel5");
  auto* Layout = new QHBoxLayout(bsSkinPanel5);
  Layout->setContentsMargins(0, 0, 0, 0);
  auto* Arrow = new TArrowLabel("Image2", bsSkinPanel5);
  Arrow->Clicked = [this] { Image2Click(); };
  Image2 = Arrow;
  Layout->addWidget(Image2, 0, Qt::AlignTop);
  OptionsPages = Named(new QTabWidget(bsSkinPanel5), "bsSkinPageControl1");
  Layout->addWidget(OptionsPages, 1);

  // The settings methods also use controls that are not made in this method, such as Author,
  // AutoLaunch and FontEmbedBox. They must exist by the time FormCreate runs.
  CreatePdfTabs(*OptionsPages);

  auto* Settings = Named(new QWidget(OptionsPages), "TabSettings");
  auto* SettingsGrid = new QGridLayout(Settings);
  LanguageComboBox = Named(new QComboBox(Settings), "LanguageComboBox");
  // The position in this list is what the settings store as the language. ReadSettings passes the
  // number of names along when it reads the value.
  for (const std::string& Name : TLanguageTables::Names())
    LanguageComboBox->addItem(QString::fromStdString(Name));
  bsSkinComboBox1 = Named(new QComboBox(Settings), "bsSkinComboBox1");
  for (const TSkinInfo& Skin : SkinList())
    bsSkinComboBox1->addItem(Skin.Name);
  // The order is tied to the Extensions table in FormCreate, which is indexed with this box's
  // current index: 0 gives .mvd, 1 .mvc, 2 .rtf and 3 .xml. The index is also what the settings
  // store.
  DefFormat = NamedList("DefFormat", {"*.mvd", "*.mvc", "*.rtf", "*.xml"}, Settings);
  // Index 0 stands for inches and 1 for millimetres, the same numbers the Units setting holds.
  DisplayFormat = NamedList("DisplayFormat", {"Inches", "Millimeters"}, Settings);
  defFont = Named(new QLineEdit(Settings), "defFont");
  defSize = Named(new QLineEdit(Settings), "defSize");
  WaterMarkText = Named(new QLineEdit(Settings), "WaterMarkText");
  AutoSizeTF = Named(new QCheckBox("AutoSize Text Fields", Settings), "AutoSizeTF");
  // The label also stores the value: WriteSettings reads the default folder back from its text.
  // Text added for display would end up in the settings file.
  DefSaveToLabel = NamedLabel("DefSaveToLabel", "", Settings);
  auto* SelectFolder = NamedButton("bsSkinSpeedButton29", "Select Folder", Settings);
  auto* Register = NamedButton("btnRegisterFileTypes", "Register File Types", Settings);
  SettingsGrid->addWidget(NamedLabel("bsSkinStdLabel2", "Language", Settings), 0, 0);
  SettingsGrid->addWidget(LanguageComboBox, 0, 1);
  SettingsGrid->addWidget(NamedLabel("LblSkin", "Skin", Settings), 1, 0);
  SettingsGrid->addWidget(bsSkinComboBox1, 1, 1);
  SettingsGrid->addWidget(NamedLabel("DefFormatLbl", "Save Format (Default)", Settings), 2, 0);
  SettingsGrid->addWidget(DefFormat, 2, 1);
  SettingsGrid->addWidget(NamedLabel("LblDisplayFormat", "Display Format", Settings), 0, 2);
  SettingsGrid->addWidget(DisplayFormat, 0, 3);
  SettingsGrid->addWidget(NamedLabel("bsSkinStdLabel17", "Font (Default)", Settings), 1, 2);
  SettingsGrid->addWidget(defFont, 1, 3);
  SettingsGrid->addWidget(defSize, 1, 4);
  SettingsGrid->addWidget(NamedLabel("LblWatermark", "Watermark", Settings), 2, 2);
  SettingsGrid->addWidget(WaterMarkText, 2, 3);
  CreateWatermarkControls(Settings);
  SettingsGrid->addWidget(AutoSizeTF, 0, 5);
  SettingsGrid->addWidget(SelectFolder, 1, 5);
  SettingsGrid->addWidget(DefSaveToLabel, 1, 6);
  SettingsGrid->addWidget(Register, 2, 5);
  SettingsGrid->setColumnStretch(7, 1);
  // Language reacts to activated, so setting the index in code applies nothing and ReadSettings
  // has to call LanguageComboBoxCloseUp itself. The skin and unit boxes react to
  // currentIndexChanged, which code sets off too; ReadSettings blocks their signals for that
  // reason.
  connect(LanguageComboBox, &QComboBox::activated, this, [this] { LanguageComboBoxCloseUp(); });
  connect(bsSkinComboBox1, &QComboBox::currentIndexChanged, this,
          [this] { bsSkinComboBox1Change(); });
  connect(DisplayFormat, &QComboBox::currentIndexChanged, this, [this] { DisplayFormatCloseUp(); });
  connect(SelectFolder, &QToolButton::clicked, this, [this] { bsSkinSpeedButton29Click(); });
  connect(Register, &QToolButton::clicked, this, [this] { RegisterFileTypesClick(); });
  OptionsPages->addTab(Settings, "Settings");

  CreateMailMergeTab(*OptionsPages);

  Splitter3->Moved = [this] { Splitter3Moved(); };
  // Splitter3 was made before this panel, with no target. From here on it has the panel it
  // resizes.
  Splitter3->SetTarget(bsSkinPanel5);
  return bsSkinPanel5;
}

void TForm1::CreateStatusBar() {
  auto* Bar = Named(new QStatusBar(this), "bsSkinStatusBar1");
  setStatusBar(Bar);
  auto* Glyph = NamedLabel("PanelModifiedGlyph", "", Bar);
  // The fixed size holds the place even while the glyph is empty, so the text beside it does not
  // jump when the glyph comes and goes.
  Glyph->setFixedSize(18, 16);
  Bar->addWidget(Glyph);
  PanelModified = NamedLabel("PanelModified", "", Bar);
  PanelModified->setMinimumWidth(90);
  InfoPanel = NamedLabel("InfoPanel", "", Bar);
  InfoPanel->setMinimumWidth(30);
  bsSkinGauge1 = Named(new QProgressBar(Bar), "bsSkinGauge1");
  // The range fits the Percent value that the editor's progress event delivers. The gauge is
  // hidden until it is needed.
  bsSkinGauge1->setRange(0, 100);
  bsSkinGauge1->setMaximumWidth(160);
  bsSkinGauge1->hide();
  WordCountPanel = NamedLabel("WordCountPanel", "", Bar);
  Bar->addWidget(PanelModified);
  Bar->addWidget(InfoPanel);
  Bar->addWidget(bsSkinGauge1);
  // Takes the rest of the bar, which keeps the panels before it at the left.
  Bar->addWidget(WordCountPanel, 1);
}

void TForm1::CreateMenus() {
  auto* Bar = Named(new QMenuBar(this), "MainMenu1");
  setMenuBar(Bar);
  // Adds a menu to the bar and gives the same name to the menu and to its action, so either can be
  // found with findChild. Submenus are made by hand, since this helper puts its menus on the bar.
  auto Menu = [Bar](const char* Name, const char* Caption) {
    QMenu* M = Bar->addMenu(Caption);
    M->setObjectName(Name);
    M->menuAction()->setObjectName(Name);
    return M;
  };
  // Makes one menu item. Source ties it to an action of the pack, Run gives it a handler of the
  // window, and with neither it is disabled. The action is a child of the window, not of the menu,
  // so findChild on the window finds it by name.
  auto Item = [this](QMenu* M, const char* Name, const char* Caption, QAction* Source,
                     std::function<void()> Run = {}) {
    auto* A = new QAction(Caption, this);
    A->setObjectName(Name);
    // An item with nothing to run yet belongs to a command of a later version.
    if (!Source && !Run)
      A->setEnabled(false);
    // FollowAction replaces Caption with the source's text if it has one. The caption given in the
    // calls below is therefore what the items with a Run handler show.
    if (Source)
      FollowAction(A, Source);
    if (Run)
      connect(A, &QAction::triggered, this, std::move(Run));
    M->addAction(A);
    return A;
  };

  QMenu* File1 = Menu("File1", "&File");
  auto* New1 = Item(File1, "New1", "&New", nullptr, [this] { New1Click(); });
  // New, Open and Save run the window's own methods and do not follow the pack's actions. Their
  // shortcuts are copied once, at creation; where the action has none, the platform's standard key
  // is used.
  New1->setShortcut(FActions.mvActionNew1->shortcut().isEmpty()
                        ? QKeySequence::New
                        : FActions.mvActionNew1->shortcut());
  auto* Open1 = Item(File1, "Open1", "&Open...", nullptr, [this] {
    FShowOpenWindow = true;
    Open1Click();
  });
  Open1->setShortcut(FActions.mvActionOpen1->shortcut().isEmpty()
                         ? QKeySequence::Open
                         : FActions.mvActionOpen1->shortcut());
  auto* Save1 = Item(File1, "Save1", "&Save", nullptr, [this] { Save1Click(); });
  Save1->setShortcut(FActions.mvActionSave1->shortcut().isEmpty()
                         ? QKeySequence::Save
                         : FActions.mvActionSave1->shortcut());
  // EmailIt looks this item up by its name and sends nothing while it is disabled.
  Item(File1, "SaveAs1", "Save &As...", nullptr, [this] { SaveAs1Click(); });
  // CreateCommandParts finds the item by this name and gives it a hint when no converter is
  // installed.
  Item(File1, "Import1", "Import...", nullptr, [this] { Import1Click(); });
  QMenu* Emailas1 = File1->addMenu("Email as");
  Emailas1->setObjectName("Emailas1");
  Emailas1->menuAction()->setObjectName("Emailas1");
  // The number selects the attachment: 0 for PDF, 1 for RTF. EmailIt refuses other values. Its
  // result is dropped here, as it reports its failures itself.
  Item(Emailas1, "PDFAttachment1", "PDF Attachment", nullptr, [this] { EmailIt(0); });
  Item(Emailas1, "RTFAttachment1", "RTF Attachment", nullptr, [this] { EmailIt(1); });
  File1->addSeparator();
  Item(File1, "PageSetup1", "Page Set&up...", FActions.mvActionPageSetup1);
  Item(File1, "PrintPreview1", "Print Pre&view", nullptr, [this] { NUpPrintClick(); });
  Item(File1, "PdfPrintPreview1", "PDF Print Preview", nullptr, [this] { PreviewPDFClick(); });
  Item(File1, "PrinterSelection1", "Printer Selection...", nullptr, [this] { PrinterSelection1Click(); });
  Item(File1, "Print1", "&Print...", FActions.mvActionPrint1);
  File1->addSeparator();
  auto* Exit1 = Item(File1, "Exit1", "E&xit", nullptr, [this] { Exit1Click(); });
  Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  QMenu* Edit1 = Menu("Edit1", "&Edit");
  Item(Edit1, "Undo1", "&Undo", FActions.mvActionUndo1);
  Item(Edit1, "Redo1", "&Redo", FActions.mvActionRedo1);
  Edit1->addSeparator();
  Item(Edit1, "Cut1", "Cu&t", FActions.mvActionCut1);
  Item(Edit1, "Copy1", "&Copy", FActions.mvActionCopy1);
  Item(Edit1, "Paste1", "&Paste", FActions.mvActionPaste1);
  // Works on a selection only: without one, Delete1Click leaves the document alone.
  Item(Edit1, "Delete1", "&Delete", nullptr, [this] { Delete1Click(); });
  Item(Edit1, "SelectAll1", "Select &All", FActions.mvActionSelectAll1);
  // Both commands start from the word at the caret. With 0 the selection runs from the start of
  // the document to the end of that word, with 1 from the start of the word to the end of the
  // document.
  Item(Edit1, "SelectfromTop1", "Select from Top", nullptr, [this] { SelectSpecial(0); });
  Item(Edit1, "SelecttoBottom1", "Select to Bottom", nullptr, [this] { SelectSpecial(1); });
  Edit1->addSeparator();
  Item(Edit1, "Find1", "&Find...", FActions.mvActionFind1);
  Item(Edit1, "Replace1", "R&eplace...", FActions.mvActionReplace1);

  QMenu* Insert1 = Menu("Insert1", "&Insert");
  Item(Insert1, "Picture1", "&Picture...", FActions.mvActionInsertPicture1);
  Item(Insert1, "File2", "&File...", FActions.mvActionInsertFile1);
  Item(Insert1, "HorizontalLine1", "&Horizontal Line", FActions.mvActionInsertHLine1);
  Item(Insert1, "Hyperlink1", "Hyperlin&k...", FActions.mvActionInsertHyperlink1);
  Item(Insert1, "InsertPageBreak1", "Insert Page Break", nullptr,
       [this] { MarrowViewEdit1.InsertPageBreak(); });
  Item(Insert1, "TableofContents1", "Table of Contents", nullptr, [this] { InsertTableOfContentsClick(); });
  Item(Insert1, "DelimitedTableImport1", "Delimited Table Import", nullptr, [this] { BtnInsCsvClick(); });

  QMenu* Format1 = Menu("Format1", "F&ormat");
  Item(Format1, "Font1", "&Font...", FActions.mvActionFont1);
  Item(Format1, "Paragraph1", "&Paragraph...", nullptr);
  Item(Format1, "Bold1", "&Bold", FActions.mvActionBold1);
  Item(Format1, "Italic1", "&Italic", FActions.mvActionItalic1);
  Item(Format1, "Underline1", "&Underline", FActions.mvActionUnderline1);
  Item(Format1, "Border1", "Border", nullptr);

  QMenu* Table1 = Menu("able1", "&Table");
  Item(Table1, "InsertTable1", "&Insert Table...", FActions.mvActionInsertTable1);
  Item(Table1, "InsertColumn1", "Insert &Column", FActions.mvActionInsertColumn1);
  Item(Table1, "TableProperties1", "Table &Properties...", FActions.mvActionTableProperties1);
  Item(Table1, "SelectTable1", "Select &Table (Cells)", nullptr);

  QMenu* Tools1 = Menu("Tools1", "T&ools");
  Item(Tools1, "Calculator1", "&Calculator...", nullptr, [this] { bsSkinSpeedButton1Click(); });
  Item(Tools1, "ScratchPads1", "Scratch Pads", nullptr, [this] { ScratchPadsClick(); });
  Item(Tools1, "Spreadsheet1", "Spreadsheet", nullptr, [this] { ShowSpreadsheet(); });
  Item(Tools1, "QuickFileConverter1", "Quick File Converter", nullptr, [this] { QuickFileConverterClick(); });
  Item(Tools1, "UnitConverter1", "Unit Converter", nullptr, [this] { UnitConverterClick(); });
  // Item gives back the new action, so the status tip can be set on it directly.
  Item(Tools1, "ChartEditor1", "Chart Editor", nullptr, [this] { ChartEditor1Click(); })
      ->setStatusTip("Open Chart Designer");
  Item(Tools1, "ReplaceTextwField1", "Replace Text with Field", nullptr,
       [this] { ReplaceTextwFieldClick(); });
  Tools1->addSeparator();
  Item(Tools1, "ViewPageBreaks1", "View Page Breaks", nullptr, [this] { ViewPageBreaks1Click(); });
  Item(Tools1, "SpellCheck1", "Spell Check", nullptr, [this] { SpellCheck1Click(); });
  Item(Tools1, "hesaurus1", "Thesaurus", nullptr, [this] { hesaurus1Click(); });

  QMenu* Help1 = Menu("Help1", "&Help");
  auto* Contents = Item(Help1, "HelpContents1", "&Contents", nullptr, [this] { HelpClick(); });
  Contents->setShortcut(QKeySequence(Qt::Key_F1));
  Item(Help1, "Help2", "Help", nullptr, [this] { Help2Click(); });
  Help1->addSeparator();
  Item(Help1, "EmailOstrivane1", "Email Ostrivane", nullptr, [this] { EmailOstrivane1Click(); });
  Item(Help1, "OstrivaneWebsite1", "Ostrivane Website", nullptr,
       [this] { OstrivaneWebsite1Click(); });
  // The converters of the import; the Import item tells whether there are any.
  CreateCommandParts();
  // Runs last, when the menus and items above exist and can be found by name.
  CreateEditingMenus();
}

void TForm1::ConnectEditor() {
  // The pack's actions work on the editor given here. The destructor takes it back with a null
  // pointer.
  FActions.SetEditor(&MarrowViewEdit1);
  FActions.SetDialogParent(this);
  // Runs at once, within the editor's operation, unlike the selection and caret events below,
  // which are put off.
  MarrowViewEdit1.OnChange = [this](TCustomMarrowViewEdit&) { MarrowViewEdit1Change(); };
  MarrowViewEdit1.OnCurTextStyleChanged = [this](TCustomMarrowViewEdit&) {
    MarrowViewEdit1CurTextStyleChanged();
  };
  // The consequences of a selection change or a caret move (command states, word count, font
  // boxes) run once the editor has finished the operation that made it: the editor is in the
  // middle of that operation when it reports it, and the queries they make would disturb it.
  // A caret move reports a selection change too: selections made with the keyboard move it.
  MarrowViewEdit1.OnSelect = [this](TCustomMarrowView&) { PostSelect(false); };
  MarrowViewEdit1.OnCaretMove = [this](TCustomMarrowViewEdit&) { PostSelect(true); };
  MarrowViewEdit1.OnProgress = [this](TCustomMarrowView&, TMVLongOperation, TMVProgressStage Stage,
                                      uint8_t Percent) { MarrowViewEdit1Progress(Stage, Percent); };
  // The editor asks which style replaces StyleNo, and the answer goes back through the NewStyleNo
  // reference. UserData tells which conversion was asked for. The paragraph version below works
  // alike.
  MarrowViewEdit1.OnStyleConversion = [this](TCustomMarrowViewEdit&, int32_t StyleNo,
                                             int32_t UserData, bool, int32_t& NewStyleNo) {
    StyleConversion(StyleNo, UserData, NewStyleNo);
  };
  MarrowViewEdit1.OnParaStyleConversion = [this](TCustomMarrowViewEdit&, int32_t StyleNo,
                                                 int32_t UserData, bool, int32_t& NewStyleNo) {
    ParaStyleConversion(StyleNo, UserData, NewStyleNo);
  };
  // Key is passed on by reference, so a change made to it by the handler would reach the editor.
  MarrowViewEdit1.OnKeyDown = [this](TCustomControl&, TKey& Key, TShiftState Shift) {
    MarrowViewEdit1KeyDown(Key, Shift);
  };
  MarrowViewEdit1.OnKeyPress = [this](TCustomControl&, char16_t& Key) {
    MarrowViewEdit1KeyPress(Key);
  };
  MarrowViewEdit1.OnClick = [this](TCustomControl&) { MarrowViewEdit1Click(); };
  // The three indents are stored before the call because ApplyRulerIndents takes no arguments. It
  // needs the full set from one report, not a mix of old and new values.
  connect(Ruler, &TRuler::IndentsChanged, this, [this](int Left, int Right, int First) {
    FRulerLeft = Left;
    FRulerRight = Right;
    FRulerFirst = First;
    ApplyRulerIndents();
  });
}

// Gathers any number of reports into one later run. A selection made with the keyboard may report
// a selection, then a caret move, then a selection again; the handlers then run once, with the
// caret's part included.
void TForm1::PostSelect(bool CaretMoved) {
  // Recorded before the early return. If the first report was a selection and a caret move follows
  // while the run is already posted, the move would otherwise be lost. A later selection with
  // false does not erase it.
  FCaretMovePosted = FCaretMovePosted || CaretMoved;
  if (FSelectPosted)
    return;
  FSelectPosted = true;
  // A delay of 0 means as soon as the event loop gets control again, after the editor's operation
  // has returned. The window is the context, so a pending run is dropped if the window goes first.
  QTimer::singleShot(0, this, [this] {
    // Both flags are read and cleared before the handlers run. A report that the handlers
    // themselves cause then posts a new run; cleared afterwards, it would be swallowed.
    const bool Moved = FCaretMovePosted;
    FSelectPosted = false;
    FCaretMovePosted = false;
    if (Moved) {
      // The action pack's states are refreshed first, then the window's own commands, then the
      // ruler and the caret's handler. A plain selection change skips this block and goes straight
      // to MarrowViewEdit1Select.
      FActions.UpdateStates();
      UpdateCommandStates();
      RefreshRuler();
      MarrowViewEdit1CaretMove();
    }
    MarrowViewEdit1Select();
  });
}

// --- FormCreate ------------------------------------------------------------------------------

void TForm1::FormCreate() {
  // Step 3: the private state.
  FDesignMode = false;
  FMailMergeAbort = false;
  FSuspendCommandUpdate = false;
  FAskPdfFileName = true;
  FShowOpenWindow = true;
  FLastOpenFolder.clear();
  FWatermarkImageFile.clear();
  FFileToOpen.clear();
  FSavedFileName.clear();
  // Stays raised while ReadSettings fills the controls and is lowered as the last step of
  // FormCreate. Steps added to the setup belong between the two.
  FUpdatingControls = true;
  // Step 5: every road that gives the document a file comes here.
  FActions.OnDocumentFileChange = [this](TMarrowViewEdit& Editor, bool IsNew, int FileFormat,
                                         const std::string& FileName) {
    mvActionSave1DocumentFileChange(Editor, IsNew, FileFormat, FileName);
  };
  // Step 6: the folders.
  std::string Warning;
  // A problem with the folders does not stop the window; it is written to stderr. The folders must
  // be known before ReadSettings, which reads MVX.ini from one of them.
  FFolders = SetUpShellFolders(Warning);
  if (!Warning.empty())
    std::fprintf(stderr, "mvx: %s\n", Warning.c_str());
  FTempFolder = FFolders.Temp;
  FSettingsFolder = FFolders.Settings;
  FWorkFolder = FFolders.Work;
  FDocumentFolder = FFolders.Document;
  FExtractFolder = FFolders.Extract;
  // When this is false, ReadSettings stays with the defaults, WriteSettings stores nothing, and
  // the import passes the converter an empty profile folder.
  FSettingsUsable = FFolders.SettingsUsable;
  // Step 7.
  FDocumentPassword.clear();
  // Step 9: the settings.
  ReadSettings();
  // Step 10: the new document's name follows the default format.
  static const char* const Extensions[] = {".mvd", ".mvc", ".rtf", ".xml"};
  // Read after ReadSettings has set the box. Index 2 gives "Untitled.rtf"; an index outside 0 to
  // 3, such as the -1 of a box with no choice, falls back to "Untitled.mvd".
  const int Format = DefFormat->currentIndex();
  FCurrentFileName =
      std::string("Untitled") + (Format >= 0 && Format < 4 ? Extensions[Format] : ".mvd");
  // A name without a folder, since the document has no file yet. EmailIt takes its stem for the
  // attachment, so this one would be sent as "Untitled.pdf" or "Untitled.rtf".
  FDocumentName = FCurrentFileName;
  setWindowTitle(QString::fromStdString("MVX - " + FCurrentFileName));
  // Step 11.
  FUpdatingControls = false;
}

// Starts from default settings, lays the stored ones over them and carries them into the controls.
// The panels are first collapsed and then opened as the settings say. The language comes near the
// end, once the controls have their values, and the window's place last.
void TForm1::ReadSettings() {
  FSettings = TShellSettings();
  TFormPlacement Placement;
  if (FSettingsUsable) {
    const TMemIniFile Ini(FSettingsFolder + "MVX.ini");
    ReadShellSettings(Ini, FSettings, int(TLanguageTables::Names().size()));
    Placement = ReadFormPlacement(Ini);
  }
  // 9.1: panels and groups.
  SetPropertiesPanelHeight(14);
  // The panels are put into their collapsed state by hand, with size, hidden content and arrow, so
  // that the clicks further down start from a known state.
  PgControl->hide();
  SetArrow(Image4, "down", "Show Properties Panel");
  SetUtilitiesPanelWidth(14);
  SetArrow(Image1, "left", "Show Utilities Panel");
  SetImageManagerWidth(14);
  bsSkinPanel8->hide();
  SetArrow(Image3, "right", "Show Image Manager");
  // Image4Click and Image1Click are the handlers of the panels' arrows. From the collapsed state
  // set above they open the panel, so a click is made only where the settings say it was open.
  if (FSettings.Tabs)
    Image4Click();
  if (FSettings.Tools)
    Image1Click();
  // The two keys hold the groups' roll states: true is rolled up.
  bsSkinExPanel10->SetRolledUp(FSettings.ToolItems);
  bsSkinExPanel6->SetRolledUp(FSettings.Browser);
  AutoSizeTF->setChecked(FSettings.AutoSize);
  // 9.2: first pages, the options panel collapsed, the bar colour.
  OptionsPages->setCurrentIndex(0);
  {
    // Keeps PgControlChange from running for a page selected by the setup and not by the user.
    const QSignalBlocker Block(PgControl);
    PgControl->setCurrentIndex(0);
  }
  // The settings hold no state for this panel, so it is collapsed at each start.
  SetOptionsPanelHeight(14);
  SetArrow(Image2, "up", "Show Options Panel");
  FBarColor = QColor(230, 230, 230);
  // 9.3: skin, language and default format.
  {
    // The signal is blocked and the handler called by hand below, so the skin is applied exactly
    // once. Relying on the signal would fail for a stored index the box already has, because
    // nothing changes then.
    const QSignalBlocker Block(bsSkinComboBox1);
    bsSkinComboBox1->setCurrentIndex(FSettings.ColorScheme);
  }
  bsSkinComboBox1Change();
  LanguageComboBox->setCurrentIndex(FSettings.Language);
  DefFormat->setCurrentIndex(FSettings.Format);
  // 9.4: units.
  {
    const QSignalBlocker Block(DisplayFormat);
    // A stored value other than 0 counts as millimetres. WriteSettings writes just 0 or 1 back.
    DisplayFormat->setCurrentIndex(FSettings.Units != 0 ? 1 : 0);
  }
  // The blocked signal would have reached DisplayFormatCloseUp; the margin boxes' units are set
  // directly instead.
  SetPageMarginUnits();
  // 9.5 - 9.8.
  FActions.SetStartFolder(FDocumentFolder);
  defSize->setText(QString::fromStdString(FSettings.DefaultSize));
  defFont->setText(QString::fromStdString(FSettings.DefaultFont));
  AutoLaunch->setChecked(FSettings.PdfLaunch);
  Author->setText(QString::fromStdString(FSettings.PdfAuthor));
  FWatermarkImageFile = FSettings.WatermarkImage;
  // A file that exists but is no readable picture is forgotten. A path that does not exist is kept
  // and goes back into the settings when the window closes.
  if (!FWatermarkImageFile.empty() && std::filesystem::exists(FWatermarkImageFile)) {
    QImageReader Reader(QString::fromStdString(FWatermarkImageFile));
    if (!Reader.canRead())
      FWatermarkImageFile.clear();
  }
  WaterMarkText->setText(QString::fromStdString(FSettings.WatermarkText));
  FontEmbedBox->setCurrentIndex(FSettings.PdfEmbedType);
  rgPageLayout->setCurrentIndex(FSettings.PdfLayout);
  PageModeBox->setCurrentIndex(FSettings.PdfPageMode);
  DefSaveToLabel->setText(QString::fromStdString(FSettings.DefaultFolder));
  // 9.9: the default font in the font boxes.
  const QString Font = QString::fromStdString(FSettings.DefaultFont);
  // In an editable box such as cmbFont, setCurrentText puts the name into the edit field even if
  // the list does not hold that font.
  for (QComboBox* Box : {cmbFont, cbHeaderFont, cbFooterFont})
    Box->setCurrentText(Font);
  // 9.10: the language.
  try {
    // A failure with the language tables is reported on stderr, and the window still opens.
    LanguageComboBoxCloseUp();
  } catch (const Exception& E) {
    std::fprintf(stderr, "mvx: %s\n", E.Message().c_str());
  }
  // The window's place, kept on a screen.
  if (Placement.Valid) {
    std::vector<TScreenArea> Screens;
    // The available area leaves out task bars and docks, so the window is not placed beneath them.
    for (const QScreen* Screen : QGuiApplication::screens()) {
      const QRect Area = Screen->availableGeometry();
      Screens.push_back(TScreenArea{Area.x(), Area.y(), Area.width(), Area.height()});
    }
    const TFormPlacement OnScreen = PlaceOnScreen(Placement, Screens);
    setGeometry(OnScreen.X, OnScreen.Y, OnScreen.Width, OnScreen.Height);
    // The normal geometry was set just before, so leaving the maximized state brings the window
    // back to that size. The other state flags are kept.
    if (OnScreen.Maximized)
      setWindowState(windowState() | Qt::WindowMaximized);
  }
}

// The counterpart of ReadSettings. FSettings is updated, not built anew, so values without a
// control here, such as the maker's addresses and the converter's time limit, are stored again as
// they were read.
void TForm1::WriteSettings() {
  // A collapsed panel measures 14, so a height of 14 is stored as closed and one of 15 as open.
  // The utilities panel's width is judged the same way.
  FSettings.Tabs = bsSkinPanel3->height() > 14;
  FSettings.Tools = bsSkinPanel1->width() > 14;
  // The roll states are stored as they are, true for rolled up, the opposite sense of the two
  // panel flags above.
  FSettings.ToolItems = bsSkinExPanel10->RolledUp();
  FSettings.Browser = bsSkinExPanel6->RolledUp();
  FSettings.AutoSize = AutoSizeTF->isChecked();
  FSettings.ColorScheme = bsSkinComboBox1->currentIndex();
  FSettings.Language = LanguageComboBox->currentIndex();
  FSettings.Format = DefFormat->currentIndex();
  FSettings.Units = DisplayFormat->currentIndex() == 1 ? 1 : 0;
  FSettings.DefaultSize = defSize->text().toStdString();
  FSettings.DefaultFont = defFont->text().toStdString();
  FSettings.WatermarkImage = FWatermarkImageFile;
  FSettings.WatermarkText = WaterMarkText->text().toStdString();
  FSettings.DefaultFolder = DefSaveToLabel->text().toStdString();
  FSettings.PdfLaunch = AutoLaunch->isChecked();
  FSettings.PdfAuthor = Author->text().toStdString();
  FSettings.PdfEmbedType = FontEmbedBox->currentIndex();
  FSettings.PdfLayout = rgPageLayout->currentIndex();
  FSettings.PdfPageMode = PageModeBox->currentIndex();
  if (!FSettingsUsable)
    return;  // the run's one line about it was written at start
  TFormPlacement Placement;
  // For a maximized window this is the place it returns to, not the full screen it fills. Without
  // a valid normal geometry the current one is used.
  const QRect Normal = normalGeometry().isValid() ? normalGeometry() : geometry();
  Placement.X = Normal.x();
  Placement.Y = Normal.y();
  Placement.Width = Normal.width();
  Placement.Height = Normal.height();
  Placement.Maximized = isMaximized();
  // Marks the placement as usable; ReadSettings leaves the window where it is when the flag is
  // missing.
  Placement.Valid = true;
  std::string Error;
  // A failed write is reported on stderr and holds nothing up, so the window still closes.
  if (!StoreShellSettings(FSettingsFolder + "MVX.ini", FSettings, Placement, Error))
    std::fprintf(stderr, "mvx: %s\n", Error.c_str());
}

// --- Closing ---------------------------------------------------------------------------------

bool TForm1::FormCloseQuery() {
  // Yes closes only when the document was stored: a cancelled or failed save keeps the window
  // and the document as they are.
  if (!AskSaveChanges() || !SpreadsheetCloseQuery())
    return false;
  // Reached only after both the document and the spreadsheet have agreed to close. A cancelled
  // close therefore writes no settings.
  WriteSettings();
  return true;
}

// The single gate for closing, whether it comes from the window's frame or from Exit. Once a close
// has been agreed, FClosing lets a further close event pass without asking about the document
// again.
void TForm1::closeEvent(QCloseEvent* Event) {
  if (FClosing || FormCloseQuery()) {
    FClosing = true;
    Event->accept();
    return;
  }
  // Tells Qt to keep the window open; FClosing is still false, so the next attempt asks again.
  Event->ignore();
}

void TForm1::Exit1Click() {
  // Goes through closeEvent, so leaving by the menu asks the same questions and stores the same
  // settings as closing the window.
  close();
}

}  // namespace mvx::app
