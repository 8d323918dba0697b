// The page setup of the "Layout" tab and printing: margins shown in inches or millimetres,
// the editor's text width following the printer's printable width, orientation and paper
// forms, the header and footer settings, the print and printer dialogs, and the pictures that
// stand for embedded controls on paper.
#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/actions/ActionsResource.h"
#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"
#include "app/ui/Ruler.h"
#include "engine/layout/ControlImages.h"
#include "engine/layout/FormControl.h"
#include "engine/layout/PrintComponent.h"
#include "engine/model/MarrowViewError.h"
#include "platform/Numbers.h"
#include "platform/Stream.h"
#include "platform/controls/FormControls.h"
#include "platform/controls/QtHost.h"
#include "platform/graphics/DeviceResolution.h"
#include "platform/pictures/Bitmap.h"
#include "platform/printing/Printer.h"

namespace mvx::app {

namespace {

// The orientation picture acts on a click.
class TClickLabel : public QLabel {
public:
  using QLabel::QLabel;
  // May stay empty: the release handler tests it first, because calling an empty std::function
  // throws.
  std::function<void()> Clicked;

protected:
  // The base class handles the event before the callback runs. The release of whichever mouse
  // button was pressed counts as the click.
  void mouseReleaseEvent(QMouseEvent* Event) override {
    QLabel::mouseReleaseEvent(Event);
    if (Clicked)
      Clicked();
  }
};

// The hourglass while it lives; the normal cursor again however the scope ends.
class TWaitCursor {
public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  // Qt keeps override cursors on a stack, so nested scopes work as long as one set is matched by
  // one restore. A copy would restore a second time for the same set, hence no copying.
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// A control drawn as it is, but without its border.
class TBorderlessControl : public IMVDrawableControl {
public:
  // Binds to the caller's control without copying it, so the wrapper must not outlive that
  // control. MVPrint1PrintComponent builds it as a temporary that lasts just for the call to
  // MakeControlImage.
  explicit TBorderlessControl(const IMVDrawableControl& Control) : FControl(Control) {}
  TMVControlKind Kind() const override { return FControl.Kind(); }
  int32_t Left() const override { return FControl.Left(); }
  int32_t Top() const override { return FControl.Top(); }
  int32_t Width() const override { return FControl.Width(); }
  int32_t Height() const override { return FControl.Height(); }
  std::u16string Text() const override { return FControl.Text(); }
  void AssignFontTo(TFont& Font) const override { FControl.AssignFontTo(Font); }
  TColor Color() const override { return FControl.Color(); }
  // The one answer that differs from the wrapped control; the other methods pass straight through,
  // painting included.
  bool SingleBorder() const override { return false; }
  bool Ctl3D() const override { return FControl.Ctl3D(); }
  TMVControlAlignment Alignment() const override { return FControl.Alignment(); }
  std::vector<const IMVDrawableControl*> Children() const override { return FControl.Children(); }
  void CreateHandles() const override { FControl.CreateHandles(); }
  void PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const override {
    FControl.PaintTo(Canvas, X, Y);
  }

private:
  const IMVDrawableControl& FControl;
};

// The colours the header and footer colour boxes offer.
constexpr std::pair<const char*, TColor> FontColors[] = {
    {"Black", clBlack},   {"Maroon", clMaroon},   {"Green", clGreen}, {"Olive", clOlive},
    {"Navy", clNavy},     {"Purple", clPurple},   {"Teal", clTeal},   {"Gray", clGray},
    {"Silver", clSilver}, {"Red", clRed},         {"Lime", clLime},   {"Yellow", clYellow},
    {"Blue", clBlue},     {"Fuchsia", clFuchsia}, {"Aqua", clAqua},   {"White", clWhite}};

// Builds a colour list whose item data, not its text, carries the value. ColorOf and ShowColor
// rely on that data, so an entry's text can be changed freely.
QComboBox* ColorBox(const char* Name, QWidget* Parent) {
  auto* Box = new QComboBox(Parent);
  Box->setObjectName(Name);
  for (const auto& [Text, Color] : FontColors) {
    QPixmap Swatch(12, 12);
    // A TColor holds red in its lowest byte, then green, then blue. 0x00FF0000 therefore gives red
    // 0, green 0 and blue 255, which is blue and not red.
    Swatch.fill(QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF));
    // Stored as qint64 because ShowColor searches with a qint64 as well; both sides of the
    // comparison have the same type.
    Box->addItem(QIcon(Swatch), Text, qint64(Color));
  }
  return Box;
}

// A box with no current entry has invalid data and yields black, so the header and footer settings
// still receive a usable colour.
TColor ColorOf(const QComboBox& Box) {
  const QVariant Data = Box.currentData();
  return Data.isValid() ? TColor(Data.toLongLong()) : clBlack;
}

// Selects Color, adding an entry for a colour the list does not hold.
void ShowColor(QComboBox& Box, TColor Color) {
  // Searching first keeps the list free of duplicates: a custom colour added once is found again
  // the next time it is shown.
  int Index = Box.findData(qint64(Color));
  if (Index < 0) {
    // The entry is named by its value in the form "#rrggbb", since a colour outside the table has
    // no name. It goes to the end and gets no swatch.
    const QString Name = QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF).name();
    Box.addItem(Name, qint64(Color));
    Index = Box.count() - 1;
  }
  Box.setCurrentIndex(Index);
}

// A text box shows its text aligned as it prints: 0 left, 1 right, 2 centred.
Qt::Alignment TextAlignment(int Alignment) {
  // The numbers are the positions in the alignment boxes, which are filled as Left, Right, Center.
  // Reordering those items would change the meaning of alignments already stored in the settings.
  const Qt::Alignment Horizontal = Alignment == 1   ? Qt::AlignRight
                                   : Alignment == 2 ? Qt::AlignHCenter
                                                    : Qt::AlignLeft;
  return Horizontal | Qt::AlignVCenter;
}

}  // namespace

// --- The tab ---------------------------------------------------------------------------------

void TForm1::CreateLayoutTab(QTabWidget& Tabs) {
  // Printed pages carry the header, footer and watermark.
  PagePrepaint = [this](TCustomMVPrint& Sender, int32_t PageNo, TCanvas& Canvas, bool Preview,
                        const TRect& PageRect, const TRect& PrintAreaRect) {
    // The handler is kept in a member and not set on the print component here; btnPrintClick
    // installs a callback on FPrint that forwards to it at the time a page is painted.
    MVPrint2PagePrepaint(Sender, PageNo, Canvas, Preview, PageRect, PrintAreaRect);
  };
  auto* Page = new QWidget(&Tabs);
  // LayoutTabActive and the translation of the tab captions find this page by its object name, so
  // the name must stay as it is, whatever the visible caption says.
  Page->setObjectName("TabLayout");
  auto* Grid = new QGridLayout(Page);
  Grid->setVerticalSpacing(2);
  // The object name is what LocalizeCaptions looks up to replace the English text given here, so
  // it has to match the name used there.
  auto Label = [Page](const char* Name, const char* Text) {
    auto* L = new QLabel(Text, Page);
    L->setObjectName(Name);
    return L;
  };
  // Makes one measurement box. Its Tag tells prTopChange which margin to write, which lets the six
  // boxes share one handler. S is captured by value because the local pointer is gone when the
  // signal arrives.
  auto Spin = [this, Page](const char* Name, int Tag) {
    auto* S = new QDoubleSpinBox(Page);
    S->setObjectName(Name);
    S->setProperty("Tag", Tag);
    connect(S, &QDoubleSpinBox::valueChanged, this, [this, S] { prTopChange(*S); });
    return S;
  };
  auto List = [Page](const char* Name, const QStringList& Items) {
    auto* Box = new QComboBox(Page);
    Box->setObjectName(Name);
    Box->addItems(Items);
    return Box;
  };

  // The margins.
  lblInches = Label("lblInches", "Margins (inches)");
  // Tags 0 to 3 are the print margins, kept in millimetres in FPrint; 4 and 5 are the editor's own
  // top and bottom margins, kept in screen pixels. Tag 6 is the first page number further down.
  // They must match the cases in prTopChange.
  prTop = Spin("prTop", 0);
  prLeft = Spin("prLeft", 1);
  prRight = Spin("prRight", 2);
  prBottom = Spin("prBottom", 3);
  tbEditorTop = Spin("tbEditorTop", 4);
  tbEditorBottom = Spin("tbEditorBottom", 5);
  Grid->addWidget(lblInches, 0, 0, 1, 4);
  Grid->addWidget(Label("lblTop", "Top"), 1, 0);
  Grid->addWidget(prTop, 1, 1);
  Grid->addWidget(Label("lblBottom", "Bottom"), 2, 0);
  Grid->addWidget(prBottom, 2, 1);
  Grid->addWidget(Label("lblLeft", "Left"), 3, 0);
  Grid->addWidget(prLeft, 3, 1);
  Grid->addWidget(Label("lblRight", "Right"), 4, 0);
  Grid->addWidget(prRight, 4, 1);
  Grid->addWidget(Label("LblTopIndent", "Top Indent"), 1, 2);
  Grid->addWidget(tbEditorTop, 1, 3);
  Grid->addWidget(Label("LblBottomIndent", "Bottom Indent"), 2, 2);
  Grid->addWidget(tbEditorBottom, 2, 3);
  cbMirror = new QCheckBox("Mirror Margins", Page);
  cbMirror->setObjectName("cbMirror");
  cbPBackGround = new QCheckBox("Print Background", Page);
  cbPBackGround->setObjectName("cbPBackGround");
  Grid->addWidget(cbMirror, 3, 2, 1, 2);
  Grid->addWidget(cbPBackGround, 4, 2, 1, 2);

  // The page.
  Grid->addWidget(Label("LblPageSize", "Page Size"), 0, 4);
  // Starts empty; FillPaperForms fills it from the printer's own list of forms.
  PageSizeCombo = List("PageSizeCombo", {});
  // Position 1 means landscape wherever this box is read or set, so the order of the two items is
  // fixed.
  cbOrientation = List("cbOrientation", {"Portrait", "Landscape"});
  auto* Picture = new TClickLabel(Page);
  Picture->setObjectName("Image5");
  Picture->setFixedSize(24, 24);
  Picture->setCursor(Qt::PointingHandCursor);
  Picture->Clicked = [this] { Image5Click(); };
  Image5 = Picture;
  spinFirstPage = new QSpinBox(Page);
  spinFirstPage->setObjectName("spinFirstPage");
  spinFirstPage->setProperty("Tag", 6);
  // Raising the minimum to 1 moves the box from its initial 0 to 1 and emits valueChanged. The
  // connection is made further down, after the header and footer boxes exist, because the handler
  // reads them.
  spinFirstPage->setRange(1, 10000);
  Grid->addWidget(PageSizeCombo, 1, 4);
  Grid->addWidget(cbOrientation, 2, 4);
  Grid->addWidget(Image5, 3, 4);
  Grid->addWidget(Label("LblFirstPage", "First Page Number"), 4, 4);
  Grid->addWidget(spinFirstPage, 5, 4);

  // The header and the footer.
  auto Line = [&](int Column, const char* Caption, const char* Edit, const char* Align,
                  const char* Font, const char* Color, const char* FirstPage,
                  const char* FirstPageText, const char* Type, QLineEdit*& EditBox,
                  QComboBox*& AlignBox, QComboBox*& FontBox, QComboBox*& ColorList,
                  QCheckBox*& FirstPageBox, QComboBox*& TypeGroup) {
    Grid->addWidget(Label(Caption, Column == 5 ? "Header (Default)" : "Footer (Default)"), 0,
                    Column);
    EditBox = new QLineEdit(Page);
    EditBox->setObjectName(Edit);
    AlignBox = List(Align, {"Left", "Right", "Center"});
    FontBox = List(Font, QFontDatabase::families());
    // An editable box lets the user name a font that is not installed here, and a stored name
    // missing from the list can still be shown. NoInsert keeps typed names out of the list.
    FontBox->setEditable(true);
    FontBox->setInsertPolicy(QComboBox::NoInsert);
    ColorList = ColorBox(Color, Page);
    FirstPageBox = new QCheckBox(FirstPageText, Page);
    FirstPageBox->setObjectName(FirstPage);
    TypeGroup = List(Type, {"All", "Odd", "Even"});
    Grid->addWidget(EditBox, 1, Column);
    Grid->addWidget(AlignBox, 2, Column);
    Grid->addWidget(FontBox, 3, Column);
    Grid->addWidget(ColorList, 4, Column);
    Grid->addWidget(FirstPageBox, 5, Column);
    Grid->addWidget(TypeGroup, 6, Column);
    // The connections come after the boxes are filled: adding the first item selects it and emits
    // a change. cbHeaderAlignChange reads the header and footer widgets together, and while the
    // header column is built the footer ones do not exist yet.
    connect(EditBox, &QLineEdit::textChanged, this, [this] { cbHeaderAlignChange(); });
    for (QComboBox* Box : {AlignBox, FontBox, ColorList, TypeGroup})
      connect(Box, &QComboBox::currentIndexChanged, this, [this] { cbHeaderAlignChange(); });
    // Typing a font name changes the text without choosing an entry, so the index signal alone
    // would miss it. Choosing from the list can emit both signals; the second run stores the same
    // values again.
    connect(FontBox, &QComboBox::currentTextChanged, this, [this] { cbHeaderAlignChange(); });
    connect(FirstPageBox, &QCheckBox::toggled, this, [this] { cbHeaderAlignChange(); });
  };
  Line(5, "defHeaderLbl", "headeredit", "cbHeaderAlign", "cbHeaderFont", "cbHeaderColor",
       "cbHOnFirstPage", "Header on First Page", "HPrintTypeGroup", headeredit, cbHeaderAlign,
       cbHeaderFont, cbHeaderColor, cbHOnFirstPage, HPrintTypeGroup);
  Line(6, "defFooterLbl", "FooterEdit", "cbFooterAlign", "cbFooterFont", "cbFooterColor",
       "cbFOnFirstPage", "Footer on First Page", "FPrintTypeGroup", FooterEdit, cbFooterAlign,
       cbFooterFont, cbFooterColor, cbFOnFirstPage, FPrintTypeGroup);
  // The empty column after the footer takes the spare width, so the settings stay packed to the
  // left when the window grows.
  Grid->setColumnStretch(7, 1);
  Tabs.addTab(Page, "Layout");

  connect(spinFirstPage, &QSpinBox::valueChanged, this, [this] { prTopChange(*spinFirstPage); });
  for (QCheckBox* Box : {cbMirror, cbPBackGround})
    connect(Box, &QCheckBox::toggled, this, [this] { cbHeaderAlignChange(); });
  // Reacts to changes made by code too. Image5Click depends on that, and code that merely shows
  // the printer's state must raise FUpdatingControls first.
  connect(cbOrientation, &QComboBox::currentIndexChanged, this, [this] { cbOrientationChange(); });
  // The activated signal comes from the user's choice and not from code, also when the same entry
  // is chosen again. Refilling the list in FillPaperForms therefore does not set the printer's
  // form.
  connect(PageSizeCombo, &QComboBox::activated, this, [this] { PageSizeComboCloseUp(); });

  // One print command: the button, the menu item and the shortcut run btnPrintClick in place
  // of the action pack's own printing.
  QAction* PrintAction = FActions.mvActionPrint1;
  // Removes the connections from this signal to the action pack before adding the window's own.
  // Without it one click would run both ways of printing.
  disconnect(PrintAction, &QAction::triggered, &FActions, nullptr);
  connect(PrintAction, &QAction::triggered, this, [this] { btnPrintClick(); });
  // The pack enables its commands afresh at every update: printing stays off without a printer.
  for (QAction* Action : {PrintAction, FActions.mvActionQuickPrint1})
    connect(Action, &QAction::changed, this, [this] { EnablePrinting(); });
  connect(FActions.mvActionPageSetup1, &QAction::triggered, this,
          [this] { MVAControlPanel1MarginsChanged(); });
  // Called once directly, because the changed signal does not come until something alters an
  // action.
  EnablePrinting();
  ShowOrientation(FOptions.Printer->Landscape());
}

// Can disable the two print commands but does not enable them; that is left to the action pack.
// Switching an action off emits changed and leads back here, and the test of isEnabled ends that
// round.
void TForm1::EnablePrinting() {
  if (FOptions.Printer->Installed())
    return;
  for (QAction* Action : {FActions.mvActionPrint1, FActions.mvActionQuickPrint1})
    if (Action->isEnabled())
      Action->setEnabled(false);
}

// Redraws the small sheet and records the orientation as a property of the label. It touches
// neither the printer nor the combo box, so callers have to keep those in step.
void TForm1::ShowOrientation(bool Landscape) {
  Image5->setProperty("Orientation", Landscape ? "Landscape" : "Portrait");
  QPixmap Sheet(24, 24);
  Sheet.fill(Qt::transparent);
  QPainter Painter(&Sheet);
  Painter.setPen(Qt::black);
  Painter.setBrush(Qt::white);
  // A pen one pixel wide adds a pixel to the drawn size: the landscape sheet covers columns 1 to
  // 22 and rows 5 to 19 of the 24 by 24 picture. Portrait is the same with the axes exchanged.
  Painter.drawRect(Landscape ? QRect(1, 5, 21, 14) : QRect(5, 1, 14, 21));
  // Painting has to end before the pixmap is handed to the label, since the painter is still
  // active on it until then.
  Painter.end();
  Image5->setPixmap(Sheet);
  Image5->repaint();
}

// --- Units -----------------------------------------------------------------------------------

bool TForm1::InchesShown() const {
  // Inches are the default while the unit box does not exist; its first entry stands for inches
  // and the others for millimetres.
  return DisplayFormat == nullptr || DisplayFormat->currentIndex() == 0;
}

// An inch is 25.4 mm, that is 127 / 5, hence the factor 5 / 127. 20 mm gives 0.787, which the box
// shows as 0.79.
double TForm1::MMToDisplayUnits(int MM) const {
  return InchesShown() ? MM * 5.0 / 127.0 : double(MM);
}

// The inverse of MMToDisplayUnits, rounded to whole millimetres. 0.79 inches gives 20.07 and so 20
// again: a box rounded to hundredths of an inch is off by at most 0.127 mm, too little to reach
// the next millimetre.
int TForm1::DisplayUnitsToMM(double Value) const {
  return int(Round(InchesShown() ? Value * 127.0 / 5.0 : Value));
}

// For the editor's own margins, which are kept in screen pixels. At 96 pixels per inch, 48 pixels
// show as 0.5 inches or 12.7 mm; the box then rounds the latter to 13.
double TForm1::PixelsToDisplayUnits(int Pixels) const {
  const double PPI = GetScreenPixelsPerInch();
  return InchesShown() ? Pixels / PPI : Pixels * 25.4 / PPI;
}

int TForm1::DisplayUnitsToPixels(double Value) const {
  const double PPI = GetScreenPixelsPerInch();
  return int(Round(InchesShown() ? Value * PPI : Value * PPI / 25.4));
}

int TForm1::MMToScreenPixels(int MM) {
  // Scaling the resolution by 5 and dividing by 127 keeps the 25.4 in integers. 25 mm at 96 pixels
  // per inch is 25 * 480 / 127 = 94.5 less a trace, so 94.
  return MulDiv(MM, GetScreenPixelsPerInch() * 5, 127);
}

// --- The printable width ---------------------------------------------------------------------

QSize TForm1::GetPrintableSize() const {
  const TDeviceCaps Caps = FOptions.Printer->DeviceCaps();
  const int32_t W = Caps.Width, H = Caps.Height;
  const int32_t Dx = Caps.PixelsPerInchX, Dy = Caps.PixelsPerInchY;
  // Without a resolution nothing can be scaled. The empty QSize has a width of -1, which
  // UpdatePageWidth raises to its minimum of 1.
  if (Dx <= 0 || Dy <= 0)
    return QSize();
  const int32_t Ox = Caps.PhysicalOffsetX, Oy = Caps.PhysicalOffsetY;
  // A device that reports no physical sheet size is treated as if its printable area were the
  // whole sheet.
  const int32_t Pw = Caps.PhysicalWidth > 0 ? Caps.PhysicalWidth : W;
  const int32_t Ph = Caps.PhysicalHeight > 0 ? Caps.PhysicalHeight : H;
  // The margins in device pixels from the sheet's edges; the right and bottom ones less the
  // strips the device cannot print.
  const int32_t L = MulDiv(FPrint->LeftMarginMM, Dx * 5, 127);
  const int32_t T = MulDiv(FPrint->TopMarginMM, Dy * 5, 127);
  // Ox + W - Pw is minus the strip at the right that cannot be printed. With a sheet of 2100, an
  // offset of 50 and a printable width of 2000, the strip is 50; a margin of 200 pixels leaves R =
  // 150.
  const int32_t R = MulDiv(FPrint->RightMarginMM, Dx * 5, 127) + Ox + W - Pw;
  const int32_t B = MulDiv(FPrint->BottomMarginMM, Dy * 5, 127) + Oy + H - Ph;
  // A margin narrower than the unprintable strip costs nothing more, hence the limit at 0. With
  // the sheet above and 200 pixels on both sides this is 2000 - (150 + 150) = 1700, the sheet's
  // 2100 less the two margins.
  const int32_t Width = W - (std::max(0, L - Ox) + std::max(0, R));
  const int32_t Height = H - (std::max(0, T - Oy) + std::max(0, B));
  const int32_t PPI = GetScreenPixelsPerInch();
  return QSize(MulDiv(Width, PPI, Dx), MulDiv(Height, PPI, Dy));
}

void TForm1::UpdatePageWidth() {
  // Fitting the text to the printer is no edit, so the flag is put back as it was after the new
  // layout. Callers that do record a change, such as cbHeaderAlignChange, set the flag before they
  // come here.
  const bool Modified = MarrowViewEdit1.Modified();
  if (FOptions.Printer->Installed()) {
    const int Width =
        GetPrintableSize().width() - MarrowViewEdit1.LeftMargin() - MarrowViewEdit1.RightMargin();
    // A text width of 0 would mean no limit at all. The header and footer boxes come here at
    // every key: the document is laid out again only for a new width.
    if (std::max(1, Width) != MarrowViewEdit1.MaxTextWidth()) {
      MarrowViewEdit1.BeginUpdate();
      MarrowViewEdit1.SetMaxTextWidth(std::max(1, Width));
      MarrowViewEdit1.EndUpdate();
      MarrowViewEdit1.Format();
      MarrowViewEdit1.Invalidate();
    }
  }
  MarrowViewEdit1.SetModified(Modified);
  // The button is looked up by name and may be missing, which counts as switched off. Live
  // spelling is started again after the layout, and just when a spelling handler is set.
  auto* AutoSpell = findChild<QAbstractButton*>("btnAutoSpell");
  if (AutoSpell != nullptr && AutoSpell->isChecked()) {
    if (MarrowViewEdit1.OnSpellingCheck)
      MarrowViewEdit1.StartLiveSpelling();
  } else {
    MarrowViewEdit1.StopLiveSpelling();
  }
  // Runs even when the width stayed the same or no printer is installed, because the callers may
  // have changed units, margins or orientation.
  RefreshRuler();
}

// --- Filling the controls --------------------------------------------------------------------

void TForm1::SetPageMarginUnits() {
  // Setting the controls emits their change signals. The flag keeps the handlers from writing
  // half-filled controls back into the settings and marking the document modified. The old value
  // is restored at the end, so the method can be called while another one is already updating.
  const bool Updating = FUpdatingControls;
  FUpdatingControls = true;
  const bool Inches = InchesShown();
  // LocalizeCaptions asks the ruler for the unit when it translates the margin label, so the ruler
  // must learn of the change here.
  Ruler->SetUnits(!Inches);
  for (QDoubleSpinBox* Spin : {prTop, prLeft, prRight, prBottom, tbEditorTop, tbEditorBottom}) {
    // Inches in hundredths up to 40, whole millimetres up to 100.
    Spin->setDecimals(Inches ? 2 : 0);
    // Decimals and range come before the values: a spin box rounds and limits a value by the
    // settings in force when it is set.
    Spin->setRange(0, Inches ? 40 : 100);
    Spin->setSingleStep(Inches ? 0.01 : 1);
  }
  prTop->setValue(MMToDisplayUnits(FPrint->TopMarginMM));
  prLeft->setValue(MMToDisplayUnits(FPrint->LeftMarginMM));
  prRight->setValue(MMToDisplayUnits(FPrint->RightMarginMM));
  prBottom->setValue(MMToDisplayUnits(FPrint->BottomMarginMM));
  tbEditorTop->setValue(PixelsToDisplayUnits(MarrowViewEdit1.TopMargin()));
  tbEditorBottom->setValue(PixelsToDisplayUnits(MarrowViewEdit1.BottomMargin()));
  const bool Landscape = FOptions.Printer->Landscape();
  cbOrientation->setCurrentIndex(Landscape ? 1 : 0);
  ShowOrientation(Landscape);
  const THeaderFooterSettings& S = FHeaderFooterSettings;
  spinFirstPage->setValue(S.FirstPageNumber);
  headeredit->setText(QString::fromStdString(S.HeaderInfo.Text));
  FooterEdit->setText(QString::fromStdString(S.FooterInfo.Text));
  cbHOnFirstPage->setChecked(S.HeaderInfo.PrintOnFirstPage);
  cbFOnFirstPage->setChecked(S.FooterInfo.PrintOnFirstPage);
  ShowColor(*cbHeaderColor, S.HeaderInfo.FontColor);
  ShowColor(*cbFooterColor, S.FooterInfo.FontColor);
  cbHeaderFont->setCurrentText(QString::fromStdString(S.HeaderInfo.FontName));
  cbFooterFont->setCurrentText(QString::fromStdString(S.FooterInfo.FontName));
  cbMirror->setChecked(FPrint->MirrorMargins);
  // The box asks whether the background is printed, whereas the component stores whether it is
  // transparent, so the value is inverted here and again in cbHeaderAlignChange.
  cbPBackGround->setChecked(!FPrint->TransparentBackground());
  cbHeaderAlign->setCurrentIndex(S.HeaderInfo.Alignment);
  cbFooterAlign->setCurrentIndex(S.FooterInfo.Alignment);
  headeredit->setAlignment(TextAlignment(S.HeaderInfo.Alignment));
  FooterEdit->setAlignment(TextAlignment(S.FooterInfo.Alignment));
  HPrintTypeGroup->setCurrentIndex(S.HeaderPrintType);
  FPrintTypeGroup->setCurrentIndex(S.FooterPrintType);
  lblInches->setText(TLanguageTables::Instance().S(Inches ? 598 : 597));
  FUpdatingControls = Updating;
}

// --- Changes ---------------------------------------------------------------------------------

void TForm1::prTopChange(QObject& Sender) {
  if (FUpdatingControls)
    return;
  double Value = 0;
  if (auto* Spin = qobject_cast<QDoubleSpinBox*>(&Sender))
    Value = Spin->value();
  else if (auto* Whole = qobject_cast<QSpinBox*>(&Sender))
    Value = Whole->value();
  switch (Sender.property("Tag").toInt()) {
  case 0:
    FPrint->TopMarginMM = DisplayUnitsToMM(Value);
    break;
  case 1:
    FPrint->LeftMarginMM = DisplayUnitsToMM(Value);
    break;
  case 2:
    FPrint->RightMarginMM = DisplayUnitsToMM(Value);
    break;
  case 3:
    FPrint->BottomMarginMM = DisplayUnitsToMM(Value);
    break;
  case 4:
    // The editor's own margins change its layout at once, so it is formatted here; UpdatePageWidth
    // would skip that when the text width stays the same.
    MarrowViewEdit1.SetTopMargin(DisplayUnitsToPixels(Value));
    MarrowViewEdit1.Format();
    MarrowViewEdit1.Invalidate();
    break;
  case 5:
    MarrowViewEdit1.SetBottomMargin(DisplayUnitsToPixels(Value));
    MarrowViewEdit1.Format();
    MarrowViewEdit1.Invalidate();
    break;
  case 6:
    FHeaderFooterSettings.FirstPageNumber = int(Trunc(Value));
    break;
  default:
    break;
  }
  cbHeaderAlignChange();
}

// The common end of the changes on this tab: it reads the header, footer and check boxes anew,
// whichever one changed, stores them, marks the document modified, saves the properties and refits
// the text. A new control needs a line here and one in SetPageMarginUnits.
void TForm1::cbHeaderAlignChange() {
  if (FUpdatingControls)
    return;
  THeaderFooterSettings& S = FHeaderFooterSettings;
  S.HeaderInfo.Text = headeredit->text().toStdString();
  S.FooterInfo.Text = FooterEdit->text().toStdString();
  S.HeaderPrintType = HPrintTypeGroup->currentIndex();
  S.FooterPrintType = FPrintTypeGroup->currentIndex();
  S.FirstPageNumber = spinFirstPage->value();
  S.HeaderInfo.Alignment = cbHeaderAlign->currentIndex();
  S.FooterInfo.Alignment = cbFooterAlign->currentIndex();
  headeredit->setAlignment(TextAlignment(S.HeaderInfo.Alignment));
  FooterEdit->setAlignment(TextAlignment(S.FooterInfo.Alignment));
  S.HeaderInfo.PrintOnFirstPage = cbHOnFirstPage->isChecked();
  S.HeaderInfo.FontColor = ColorOf(*cbHeaderColor);
  S.HeaderInfo.FontName = cbHeaderFont->currentText().toStdString();
  S.FooterInfo.PrintOnFirstPage = cbFOnFirstPage->isChecked();
  S.FooterInfo.FontColor = ColorOf(*cbFooterColor);
  S.FooterInfo.FontName = cbFooterFont->currentText().toStdString();
  FPrint->MirrorMargins = cbMirror->isChecked();
  FPrint->SetTransparentBackground(!cbPBackGround->isChecked());
  // Set before UpdatePageWidth, which remembers the flag on entry and restores it on leaving.
  MarrowViewEdit1.SetModified(true);
  ShowModifiedState(true);
  SaveDocProps();
  UpdatePageWidth();
}

// The orientation belongs to the printer and not to the document, so nothing is marked modified
// here. The printer has to be turned before UpdatePageWidth, which reads the width from the
// printer's current state.
void TForm1::cbOrientationChange() {
  if (FUpdatingControls)
    return;
  const bool Landscape = cbOrientation->currentIndex() == 1;
  ShowOrientation(Landscape);
  FOptions.Printer->SetLandscape(Landscape);
  UpdatePageWidth();
}

void TForm1::Image5Click() {
  // Changing the index is enough: its signal runs cbOrientationChange, which redraws the picture
  // and turns the printer.
  cbOrientation->setCurrentIndex(cbOrientation->currentIndex() == 1 ? 0 : 1);
}

void TForm1::FillPaperForms() {
  const bool Updating = FUpdatingControls;
  FUpdatingControls = true;
  PageSizeCombo->clear();
  const std::string Current = FOptions.Printer->PaperForm();
  // Stays -1 when the printer's current form is not in its own list; the box then shows no choice
  // and not a wrong one.
  int Selected = -1;
  for (const std::string& Form : FOptions.Printer->PaperForms()) {
    PageSizeCombo->addItem(QString::fromStdString(Form));
    // The last equal entry wins.
    if (Form == Current)
      Selected = PageSizeCombo->count() - 1;
  }
  PageSizeCombo->setCurrentIndex(Selected);
  FUpdatingControls = Updating;
}

void TForm1::PageSizeComboCloseUp() {
  FOptions.Printer->SetPaperForm(PageSizeCombo->currentText().toStdString());
  // The orientation in the box is given to the printer again after the form, so the user's choice
  // holds whatever the form change did to it. The width is measured last.
  const bool Landscape = cbOrientation->currentIndex() == 1;
  ShowOrientation(Landscape);
  FOptions.Printer->SetLandscape(Landscape);
  UpdatePageWidth();
}

void TForm1::DisplayFormatCloseUp() {
  // The ruler takes the units in SetPageMarginUnits.
  SetPageMarginUnits();
}

void TForm1::MVAControlPanel1MarginsChanged() {
  UpdatePageWidth();
  // Focus goes back to the text after page setup, but a window that is not shown is left alone.
  if (isVisible())
    FEditorHost->Viewport().setFocus();
}

void TForm1::PrinterSelection1Click() {
  auto* System = dynamic_cast<TMVQtPrinter*>(FOptions.Printer);
  // Another printer object has no queue to choose; the dialog still tells its settings.
  QPrinter Scratch;
  // With the Qt printer the dialog works directly on the printer the application uses, so an
  // accepted choice is already in place afterwards. That is why the code below just reads the
  // printer's state back.
  QPrintDialog Dialog(System != nullptr ? &System->QtPrinter() : &Scratch, this);
  Dialog.setObjectName("PrinterSelectionDialog");
  // When RunPrinterDialog is set it answers in place of the dialog, which is then not shown.
  const int Result = RunPrinterDialog ? RunPrinterDialog(Dialog) : Dialog.exec();
  if (Result != QDialog::Accepted)
    return;
  FillPaperForms();
  const bool Landscape = FOptions.Printer->Landscape();
  {
    const bool Updating = FUpdatingControls;
    // The box is following the printer here; without the flag its signal would run
    // cbOrientationChange and set the printer again.
    FUpdatingControls = true;
    cbOrientation->setCurrentIndex(Landscape ? 1 : 0);
    FUpdatingControls = Updating;
  }
  ShowOrientation(Landscape);
  UpdatePageWidth();
  // UpdatePageWidth leaves the layout alone when the width is unchanged; this call formats the
  // document in that case as well.
  MarrowViewEdit1.Format();
}

// --- Printing --------------------------------------------------------------------------------

bool TForm1::btnPrintClick() {
  TPrinter& Device = *FOptions.Printer;
  if (!Device.Installed())
    return false;
  // Whatever happens, the component lets go of the document (and of a hidden viewer's).
  struct TCleared {
    TMVPrint& Print;
    TMarrowViewEdit& Editor;
    ~TCleared() {
      Print.Clear();
      // The printer's layout of the editor's own items goes; the editor lays them out again.
      Editor.Format();
      Editor.Invalidate();
    }
  } Cleared{*FPrint, MarrowViewEdit1};
  int32_t Pages = 0;
  // Run before the dialog and again after it, because the dialog can change the paper or the
  // orientation and with them the pages. The callbacks are in place before FormatPages is called.
  auto Layout = [&] {
    FPrint->AssignSource(MarrowViewEdit1.EditData());
    FPrint->OnPagePrepaint = [this](TCustomMVPrint& Sender, int32_t PageNo, TCanvas& Canvas,
                                    bool Preview, const TRect& PageRect,
                                    const TRect& PrintAreaRect) {
      if (PagePrepaint)
        PagePrepaint(Sender, PageNo, Canvas, Preview, PageRect, PrintAreaRect);
    };
    FPrint->OnPrintComponent = [this](TCustomMVPrint&, IMVControl& PrintMe,
                                      std::unique_ptr<TBitmap>& Image, TCustomMainPtblMVData&) {
      MVPrint1PrintComponent(PrintMe, Image);
    };
    Pages = FPrint->FormatPages();
  };
  {
    // The wait cursor has a scope of its own so that it is gone before the dialog opens.
    TWaitCursor Wait;
    Layout();
    MarrowViewEdit1.AssignSoftPageBreaks(*FPrint);
    MarrowViewEdit1.Invalidate();
  }
  if (Pages == 0) {
    mvx::SystemBeep();
    return false;
  }

  auto* System = dynamic_cast<TMVQtPrinter*>(&Device);
  // Another printer object takes the dialog's answers from a printer of the dialog's own.
  QPrinter Scratch;
  QPrinter& Target = System != nullptr ? System->QtPrinter() : Scratch;
  if (System == nullptr) {
    // The dialog starts from the copies and collation the device already has; its answers are read
    // from Target below for both kinds of printer.
    Scratch.setCopyCount(Device.Copies());
    Scratch.setCollateCopies(Device.Collate());
  }
  const bool Selected = MarrowViewEdit1.SelectionExists();
  QPrintDialog Dialog(&Target, this);
  Dialog.setObjectName("PrDlg");
  QAbstractPrintDialog::PrintDialogOptions Options = QAbstractPrintDialog::PrintPageRange |
                                                     QAbstractPrintDialog::PrintCollateCopies |
                                                     QAbstractPrintDialog::PrintShowPageSize;
  if (Selected)
    Options |= QAbstractPrintDialog::PrintSelection;
  Dialog.setOptions(Options);
  // The limits come from the first layout, so the range offered fits the pages as they were before
  // the dialog.
  Dialog.setMinMax(1, Pages);
  Dialog.setFromTo(1, Pages);
  Dialog.setPrintRange(QAbstractPrintDialog::AllPages);
  // RunPrintDialog, when set, takes the dialog's place and returns the result itself.
  const int Result = RunPrintDialog ? RunPrintDialog(Dialog) : Dialog.exec();
  if (Result != QDialog::Accepted)
    return false;

  const QAbstractPrintDialog::PrintRange Range = Dialog.printRange();
  const int From = Dialog.fromPage(), To = Dialog.toPage();
  // Guards against a count below 1, which would ask for no output.
  const int Copies = std::max(1, Target.copyCount());
  const bool Collate = Target.collateCopies();
  const std::string Title = std::filesystem::path(FCurrentFileName).filename().string();
  // The message is kept and shown after the block, when the wait cursor has been removed.
  std::string Failure;
  {
    TWaitCursor Wait;
    try {
      Layout();
      // Both conditions are needed: the selection is printed just when one existed as the dialog
      // opened. Otherwise a page range is tried, and the whole document is the fallback.
      if (Range == QAbstractPrintDialog::Selection && Selected) {
        PrintSelection(Title, Copies, Collate);
      } else {
        MarrowViewEdit1.AssignSoftPageBreaks(*FPrint);
        // fromPage is 0 when no range was given, and the whole document is printed then. The upper
        // end is limited to the new layout: pages 3 to 10 chosen, with 8 pages left, print as 3 to
        // 8.
        if (Range == QAbstractPrintDialog::PageRange && From > 0)
          FPrint->PrintPages(From, std::min(To, FPrint->GetPagesCount()), Title, Copies, Collate);
        else
          FPrint->Print(Title, Copies, Collate);
      }
    } catch (const Exception& Error) {
      Failure = Error.Message();
    } catch (const std::exception& Error) {
      Failure = Error.what();
    }
    // A failed job is never left open.
    Device.Abort();
  }
  if (!Failure.empty()) {
    ShowError(Failure);
    return false;
  }
  return true;
}

// Called from btnPrintClick after its Layout, which has already installed the page and component
// callbacks on FPrint; this method sets none. Its exceptions are caught there and shown to the
// user.
void TForm1::PrintSelection(const std::string& Title, int Copies, bool Collate) {
  // The selection alone, in a viewer of its own set up as the editor is, through the native
  // format; its pages are laid out for it alone.
  TMarrowView Hidden;
  Hidden.SetStyle(MarrowViewEdit1.Style());
  Hidden.SetOptions(MarrowViewEdit1.Options());
  // The styles were taken from the editor above, so those in the stream are ignored on loading.
  Hidden.SetMVFTextStylesReadMode(mvf_sIgnore);
  Hidden.SetMVFParaStylesReadMode(mvf_sIgnore);
  TMemoryStream Stream;
  if (!MarrowViewEdit1.SaveMVFToStream(Stream, true))
    throw EMarrowViewError("The selection cannot be printed");
  // Writing leaves the position at the end; loading has to start from the beginning.
  Stream.SetPosition(0);
  if (!Hidden.LoadMVFFromStream(Stream))
    throw EMarrowViewError("The selection cannot be printed");
  // Declared after Hidden and therefore destroyed before it: FPrint lets go of the viewer's data
  // while that data still exists, also when an exception leaves the method.
  struct TCleared {
    TMVPrint& Print;
    ~TCleared() { Print.Clear(); }
  } Cleared{*FPrint};
  FPrint->AssignSource(Hidden.MVData());
  // A selection that gives no pages prints nothing and raises no error.
  if (FPrint->FormatPages() > 0)
    FPrint->Print(Title, Copies, Collate);
}

// Chooses the picture that stands for a control on paper: text boxes without border, combo boxes
// as their bare text, the rest as MakeControlImage draws them. An item that is no form control
// leaves Form null, the casts then fail, and it takes the last way.
void TForm1::MVPrint1PrintComponent(IMVControl& PrintMe, std::unique_ptr<TBitmap>& ComponentImage) {
  auto* Item = dynamic_cast<TMVFormControl*>(&PrintMe);
  TFormControl* Form = Item != nullptr ? &Item->Control() : nullptr;
  if (dynamic_cast<TEdit*>(Form) != nullptr || dynamic_cast<TMemo*>(Form) != nullptr) {
    // Text boxes print as their text, without the frame they have on the screen.
    ComponentImage = mvx::MakeControlImage(TBorderlessControl(*Item));
    return;
  }
  if (auto* Combo = dynamic_cast<TComboBox*>(Form)) {
    const int32_t Width = Item->Width(), Height = Item->Height();
    // A picture needs a positive size. An earlier image is dropped so that it cannot stand in for
    // this control.
    if (Width <= 0 || Height <= 0) {
      ComponentImage.reset();
      return;
    }
    auto Picture = std::make_unique<TBitmap>(Width, Height);
    TCanvas& Canvas = Picture->Canvas();
    Item->AssignFontTo(Canvas.Font());
    // The clear brush lets the text be drawn without a filled box behind it.
    Canvas.Brush().SetStyle(bsClear);
    const std::u16string& Text = Combo->Text();
    // The text stands on the lower edge: in a control 24 high with text 16 high it starts at 8.
    // Text taller than the control starts above it and loses its top.
    Canvas.TextOut(0, Height - Canvas.TextHeight(Text), Text);
    ComponentImage = std::move(Picture);
    return;
  }
  ComponentImage = mvx::MakeControlImage(PrintMe);
}

// Values outside 0 to 100 are limited for the bar, while its visibility follows the value as
// given: 130 shows 100 and hides the bar. The direct repaint makes progress visible even when the
// work does not return to the event loop.
void TForm1::ShowGaugeProgress(int Percent) {
  bsSkinGauge1->setValue(std::clamp(Percent, 0, 100));
  bsSkinGauge1->setVisible(Percent < 100);
  bsSkinGauge1->repaint();
}

}  // namespace mvx::app
