// The main window's status and commands: the font boxes and the style conversions behind the
// ribbon's buttons, the status bar (gauge, word count), the command states after each caret
// move, the ruler, and the buttons of the "Tools" group and the "Settings" tab.
#include "app/MainWindow.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/actions/ActionsResource.h"
#include "app/actions/StyleConversions.h"
#include "app/actions/WordCount.h"
#include "app/shell/FileTypes.h"
#include "app/ui/Calculator.h"
#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"
#include "app/ui/Ruler.h"
#include "engine/layout/PrintComponent.h"
#include "engine/model/FontInfo.h"
#include "engine/model/ParaInfo.h"
#include "engine/tables/TableItem.h"
#include "platform/controls/QtHost.h"

namespace mvx::app {

namespace {

// A whole decimal number, nothing else.
bool ParseInt(const std::string& Text, int& Value) {
  const char* End = Text.data() + Text.size();
  // from_chars takes a minus sign but no plus sign or spaces, and a number too large for int gives
  // an error.
  auto [Stop, Error] = std::from_chars(Text.data(), End, Value);
  // "12pt" stops at the "p" and is refused, yet Value has already become 12, so callers may use
  // Value only when the result is true.
  return !Text.empty() && Error == std::errc() && Stop == End;
}

// Widgets are looked up first, so an action is reached only when no widget below Root has that
// name. A name found nowhere is ignored.
void EnableNamed(QWidget& Root, const char* Name, bool Enabled) {
  if (auto* W = Root.findChild<QWidget*>(Name))
    W->setEnabled(Enabled);
  else if (auto* A = Root.findChild<QAction*>(Name))
    A->setEnabled(Enabled);
}

}  // namespace

// --- Font boxes and styles ------------------------------------------------------------------

void TForm1::MarrowViewEdit1CurTextStyleChanged() {
  // The old flag is put back at the end, not simply cleared, because MarrowViewEdit1Select calls
  // this with the flag already set and still relies on it afterwards.
  const bool Updating = FUpdatingControls;
  FUpdatingControls = true;
  const int32_t StyleNo = MarrowViewEdit1.GetCurTextStyle();
  // A style number outside the sheet leaves the boxes and buttons as they were.
  if (StyleNo >= 0 && StyleNo < MVStyle1.TextStyles().Count()) {
    const TFontInfo& Font = *MVStyle1.TextStyles().Items(StyleNo);
    cmbFont->setCurrentText(QString::fromStdString(Font.FontName()));
    cmbFontSize->setCurrentText(QString::number(Font.Size()));
    btnSuper->setChecked(Font.VShift() == SuperscriptShift);
    btnSub->setChecked(Font.VShift() == SubscriptShift);
  }
  FUpdatingControls = Updating;
}

void TForm1::cmbFontChange() {
  // Filling the box from the caret's style must not apply that font to the document, so changes
  // made under the flag are dropped.
  if (FUpdatingControls)
    return;
  // The lookup below ignores case, so "arial" finds "Arial"; the text goes on to the action as
  // typed.
  const QString Name = cmbFont->currentText();
  // Only a font of the list can be applied; the document stays as it was otherwise.
  if (cmbFont->findText(Name, Qt::MatchFixedString) < 0) {
    mvx::SystemBeep();
    return;
  }
  if (FActions.ApplyFontName(Name.toStdString()))
    ShowModifiedState(true);
}

void TForm1::cmbFontSizeChange() {
  if (FUpdatingControls)
    return;
  int Size = 0;
  // Only whole sizes pass: " 12 " is trimmed to 12, while "12.5" stops at the point and beeps.
  if (!ParseInt(cmbFontSize->currentText().trimmed().toStdString(), Size)) {
    mvx::SystemBeep();
    return;
  }
  if (FActions.ApplyFontSize(Size))
    ShowModifiedState(true);
}

void TForm1::ApplyFontBoxes(bool Name) {
  if (Name)
    cmbFontChange();
  else
    cmbFontSizeChange();
  // The focus goes back to the document even when the entry was refused with a beep.
  FEditorHost->Viewport().setFocus();
}

// The buttons go through the actions, so a disabled action does nothing here either. Tags without
// a case, such as 3 and 4, are ignored.
void TForm1::btnFontClick(int Tag) {
  switch (Tag) {
  case 0:
    FActions.mvActionFont1->trigger();
    break;
  case 1:
    FActions.mvActionFontGrow1->trigger();
    break;
  case 2:
    FActions.mvActionFontShrink1->trigger();
    break;
  case 5:
    FActions.mvActionQuickPrint1->trigger();
    break;
  case 6:
    FActions.mvActionPrintPreview1->trigger();
    break;
  default:
    break;
  }
}

void TForm1::StyleConversion(int32_t StyleNo, int32_t UserData, int32_t& NewStyleNo) {
  NewStyleNo = ConvertSubSuperscript(MVStyle1, StyleNo, UserData);
}

void TForm1::ParaStyleConversion(int32_t StyleNo, int32_t UserData, int32_t& NewStyleNo) {
  // ApplyRulerIndents passes this code. FRulerLeft, FRulerRight and FRulerFirst must hold the new
  // indents before it is called, since they are read only here, while a style is being converted.
  if (UserData == mvscRulerIndents) {
    NewStyleNo = ParaStyleLike(MVStyle1, StyleNo, [this](TParaInfo& Para) {
      Para.SetLeftIndent(FRulerLeft);
      Para.SetRightIndent(FRulerRight);
      Para.SetFirstIndent(FRulerFirst);
    });
    return;
  }
  NewStyleNo = ConvertBlockIndent(MVStyle1, StyleNo, UserData);
}

// --- The ruler -------------------------------------------------------------------------------

void TForm1::RefreshRuler() {
  const int32_t ParaNo = MarrowViewEdit1.GetCurParaStyle();
  if (ParaNo < 0 || ParaNo >= MVStyle1.ParaStyles().Count())
    return;
  const TParaInfo& Para = *MVStyle1.ParaStyles().Items(ParaNo);
  // The text area lies between the editor's margins.
  const int Left = MarrowViewEdit1.LeftMargin();
  const int TextWidth = FEditorHost->Viewport().width() - Left - MarrowViewEdit1.RightMargin();
  // Scrolling right moves the origin left with the text: a margin of 20 scrolled by 50 puts it at
  // -30. The width handed over next is held at 0 when the margins exceed the viewport.
  Ruler->SetOrigin(Left - MarrowViewEdit1.HPos());
  Ruler->SetIndents(Para.LeftIndent(), Para.RightIndent(), Para.FirstIndent(),
                    std::max(TextWidth, 0));
}

void TForm1::ApplyRulerIndents() {
  // The dragged markers give the selected paragraphs their indents.
  MarrowViewEdit1.ApplyParaStyleConversion(mvscRulerIndents);
}

// --- Status ----------------------------------------------------------------------------------

void TForm1::MarrowViewEdit1Progress(TMVProgressStage Stage, int Percent) {
  switch (Stage) {
  case mvpstgEnding:
    bsSkinGauge1->hide();
    break;
  case mvpstgStarting:
    bsSkinGauge1->setValue(0);
    bsSkinGauge1->show();
    break;
  case mvpstgRunning:
    bsSkinGauge1->setValue(Percent);
    // repaint() draws at once; update() would wait for the event loop, which may not run until the
    // long operation is over.
    bsSkinGauge1->repaint();
    break;
  }
}

void TForm1::MarrowViewEdit1Select() {
  const bool Updating = FUpdatingControls;
  FUpdatingControls = true;
  const bool Selected = MarrowViewEdit1.SelectionExists();
  EnableNamed(*this, "Delete1", Selected);
  MarrowViewEdit1CurTextStyleChanged();
  FUpdatingControls = Updating;
  WordCountPanel->setText(Selected ? WordCountText(CountSelectedWords(MarrowViewEdit1))
                                   : QString());
}

void TForm1::MarrowViewEdit1Change() {
  // While the ruler has the focus its markers are the source of the indents, so they are not
  // reloaded from the document.
  if (Ruler->hasFocus())
    return;
  ShowModifiedState(true);
  RefreshRuler();
}

void TForm1::UpdateCommandStates() {
  FUpdatingControls = false;
  // ApplyTableQuickProperties suspends this update while it copies the controls into the table.
  // Reloading them halfway would replace values it has yet to read.
  if (Ruler->hasFocus() || FSuspendCommandUpdate)
    return;
  const bool Modified = MarrowViewEdit1.Modified();
  btnSave->setEnabled(Modified);
  EnableNamed(*this, "Save1", Modified);
  EnableNamed(*this, "btnHUpdate", FActions.mvActionItemProperties1->isEnabled());
  // The table and bookmark controls start from nothing.
  for (QWidget* W : std::initializer_list<QWidget*>{cbHRule, spinRuleWidth, spinCellSpace,
                                                    spinCellPad, btnRuleColor})
    W->setEnabled(false);
  ResetBookmarkCommands();
  // In a table or not.
  const bool InTable = FActions.mvActionTableProperties1->isEnabled();
  // InTable is read from an action's enabled state, not from the caret, so the actions must be up
  // to date before this runs. The page break commands get the opposite state.
  for (const char* Name : {"btnTableToText", "btnSplitTable", "bsSkinButtonGroup1"})
    EnableNamed(*this, Name, InTable);
  for (const char* Name : {"btnPageBreak", "InsertPageBreak1"})
    EnableNamed(*this, Name, !InTable);
  // DoTableSort tests this same action before it sorts, so the buttons and the command agree.
  const bool Sort = FActions.mvActionInsertColumn1->isEnabled();
  EnableNamed(*this, "btnSortAscending", Sort);
  EnableNamed(*this, "btnSortDescending", Sort);
  UpdateFieldCommandStates(InTable);
  if (FSuspendCommandUpdate)
    return;
  // setChecked does not emit clicked, the signal HRuleVisibleClick is connected to, so clearing
  // the box here changes no table.
  if (!InTable)
    cbHRule->setChecked(false);
  TCustomMarrowViewEdit* Editor = nullptr;
  TCustomMVItemInfo* Item = nullptr;
  if (!MarrowViewEdit1.FindCaretItemOfClass("TMVTableItemInfo", Editor, Item))
    return;
  auto* Table = dynamic_cast<TMVTableItemInfo*>(Item);
  if (Table == nullptr)
    return;
  // Each setValue below emits valueChanged, which leads to SpinHRuleChange. Without the flag,
  // loading the padding would at once write the other controls, still holding old values, into
  // this table.
  FUpdatingControls = true;
  spinCellPad->setValue(Table->CellPadding());
  cbHRule->setChecked(Table->HRuleWidth() > 0);
  spinRuleWidth->setValue(Table->HRuleWidth() > 0 ? Table->HRuleWidth() : 0);
  const TColor Color = Table->HRuleColor();
  // A TColor keeps red in its lowest byte: 0x398DDF gives red 0xDF, green 0x8D and blue 0x39.
  ShowRuleColor(QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF));
  // One box shows both spacings as their mean, so 2 and 4 show as 3. The next quick change writes
  // that single value to both directions.
  spinCellSpace->setValue((Table->CellHSpacing() + Table->CellVSpacing()) / 2);
  for (QWidget* W : std::initializer_list<QWidget*>{cbHRule, spinRuleWidth, spinCellSpace,
                                                    spinCellPad, btnRuleColor})
    W->setEnabled(true);
  FUpdatingControls = false;
}

// --- Tools and settings ----------------------------------------------------------------------

void TForm1::bsSkinSpeedButton1Click() {
  TCalculatorDialog Calculator(this);
  // A hook that is set takes the place of the dialog, and its false counts as cancelling.
  if (CalculatorHook ? !CalculatorHook(Calculator) : Calculator.exec() != QDialog::Accepted)
    return;
  MarrowViewEdit1.InsertText(Calculator.ValueText().toStdString() + " ", false);
}

void TForm1::bsSkinSpeedButton29Click() {
  const QString Start = DefSaveToLabel->text().isEmpty() ? QString::fromStdString(FDocumentFolder)
                                                         : DefSaveToLabel->text();
  QString Folder;
  if (AskFolder) {
    // Cancelling, here or in the dialog below, leaves the label's folder unchanged.
    if (!AskFolder(Start, Folder))
      return;
  } else {
    Folder = QFileDialog::getExistingDirectory(this, "Select Folder", Start);
    if (Folder.isEmpty())
      return;
  }
  // The stored folder ends in a slash: "/data" becomes "/data/", and "/" stays as it is.
  if (!Folder.endsWith('/'))
    Folder += '/';
  DefSaveToLabel->setText(Folder);
}

void TForm1::RegisterFileTypesClick() {
  std::string Error;
  const std::string Program = QCoreApplication::applicationFilePath().toStdString();
  if (RegisterFileTypes(Program, Error))
    return;
  ShowError(Error);
}

void TForm1::HelpClick() {
  // The help page beside the program (installed), else in the source tree's resources.
  const QDir Program(QCoreApplication::applicationDirPath());
  for (const QString& Candidate :
       {Program.filePath("help/index.html"), Program.filePath("../share/mvx/help/index.html"),
        QString(MVX_HELP_FILE)}) {
    // The first page that exists wins; when none does, the click has no effect.
    if (QFileInfo::exists(Candidate)) {
      const QUrl Page = QUrl::fromLocalFile(QFileInfo(Candidate).absoluteFilePath());
      if (OpenHelpPage)
        OpenHelpPage(Page);
      else
        QDesktopServices::openUrl(Page);
      return;
    }
  }
}

void TForm1::ShowError(const std::string& Text) {
  // Written before the box opens, so the text is on stderr while the box still waits for an
  // answer.
  std::fprintf(stderr, "mvx: %s\n", Text.c_str());
  SkinMessageBox(this, QString::fromStdString(Text), TLanguageTables::Instance().S(226),
                 QMessageBox::Ok);
}

// --- Events of the window's parts -----------------------------------------------------------

bool TForm1::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::Paint && Watched == &FEditorHost->Viewport() && FShown &&
      !FFirstFrameReported) {
    // Reported once the paint has been delivered: the frame is then on the screen.
    FFirstFrameReported = true;
    // The zero timer fires only after control returns to the event loop. With this as its context,
    // the call is dropped if the window is destroyed first.
    if (FOptions.OnFirstDocumentFrame)
      QTimer::singleShot(0, this, [this] { FOptions.OnFirstDocumentFrame(); });
    // False lets the viewport go on to paint; true would swallow its first paint.
    return false;
  }
  // Only the first dock's size matters here, and the empty test must come before front(). The
  // event is then passed on as usual.
  if (Event->type() == QEvent::Resize && !FDocks.empty() && Watched == FDocks.front())
    FitFileBars();
  if (Event->type() == QEvent::KeyPress) {
    const auto* Key = static_cast<QKeyEvent*>(Event);
    const bool Enter = Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter;
    // Typing in an editable box reaches its line edit, so both objects are checked.
    const bool FontBox = Watched == cmbFont || Watched == cmbFont->lineEdit();
    const bool SizeBox = Watched == cmbFontSize || Watched == cmbFontSize->lineEdit();
    if (Enter && (FontBox || SizeBox)) {
      // One of the two boxes is certain here, so a false FontBox means the size box.
      ApplyFontBoxes(FontBox);
      return true;  // the key is swallowed
    }
  }
  return QMainWindow::eventFilter(Watched, Event);
}

}  // namespace mvx::app
