/*
 * Lets the user choose a new pixel size and filter and resamples a picture with them.
 * TfResize::Execute takes the caller's picture as FSource, fills the boxes and both views from it,
 * runs the dialog and, on OK, resamples the caller's own picture. Previews replace just the
 * picture of the second view. The width and height boxes drive each other through their
 * textChanged handlers, with FUpdating breaking the loop. Pixels travel through ToBits,
 * mvx::Resample and ToImage. The two TResizeView objects report wheel and mouse moves through
 * callbacks, by which the dialog keeps their zooms and hints alike.
 */
#include "app/ui/ImageResize.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/ui/MessageBox.h"

namespace mvx::app {

namespace {

// The longest side SizeAllowed lets through. MaxResizePixels limits the product as well: 32767 x
// 3051 is 99,972,117 pixels and passes, 32767 x 3052 is 100,004,884 and does not.
constexpr int32_t MaxSide = 32767;
constexpr int SpinStep = 10;

TImageBits ToBits(const QImage& Image) {
  const QImage Argb = Image.convertToFormat(QImage::Format_ARGB32);
  TImageBits Bits;
  Bits.Width = Argb.width();
  Bits.Height = Argb.height();
  // Asked of Image, not of Argb: after the conversion Argb has an alpha channel even when the
  // source had none.
  Bits.HasAlpha = Image.hasAlphaChannel();
  Bits.Pixels.resize(size_t(Bits.Width) * size_t(Bits.Height));
  for (int Y = 0; Y < Bits.Height; ++Y) {
    const auto* Line = reinterpret_cast<const uint32_t*>(Argb.constScanLine(Y));
    std::copy(Line, Line + Bits.Width, Bits.Pixels.begin() + ptrdiff_t(Y) * Bits.Width);
  }
  return Bits;
}

QImage ToImage(const TImageBits& Bits) {
  // Bits.Pixels must hold Width x Height words, row after row without padding. RGB32 ignores the
  // top byte, so a picture without alpha stays opaque whatever the resampling left there.
  QImage Image(Bits.Width, Bits.Height,
               Bits.HasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int Y = 0; Y < Bits.Height; ++Y) {
    auto* Line = reinterpret_cast<uint32_t*>(Image.scanLine(Y));
    const auto Row = Bits.Pixels.begin() + ptrdiff_t(Y) * Bits.Width;
    std::copy(Row, Row + Bits.Width, Line);
  }
  return Image;
}

// The box's text as a whole number; 0 when it is none (or does not fit 32 bits).
int32_t BoxNumber(const QLineEdit* Box) {
  bool Number = false;
  // toInt takes the whole text or nothing, so "12.5" and "" give 0. "-5" comes through as -5 and
  // is refused by the size checks in Execute and PreviewClick.
  const int Value = Box->text().trimmed().toInt(&Number);
  return Number ? Value : 0;
}

// Other * Numerator / Denominator rounded to the nearest whole number, halves to even.
int64_t Proportional(int64_t Other, int64_t Numerator, int64_t Denominator) {
  if (Denominator <= 0)
    return 0;
  // In an 800 x 600 picture a width of 401 gives 401 * 600 / 800 = 300.75, so 301. nearbyint
  // follows the current rounding mode, by default halves to even: 301.5 and 302.5 both become 302.
  return int64_t(std::nearbyint(double(Other) * double(Numerator) / double(Denominator)));
}

}  // namespace

// --- The view ------------------------------------------------------------------------------

TResizeView::TResizeView(QWidget* Parent) : QWidget(Parent) {
  setMinimumSize(200, 200);
  // Without tracking, move events come only while a button is held, and OnMouseMoved would miss
  // plain hovering.
  setMouseTracking(true);
}

void TResizeView::SetPicture(const QImage& Picture) {
  FPicture = Picture;
  update();
}

void TResizeView::SetAutoFit(bool Value) {
  FAutoFit = Value;
  update();
}

void TResizeView::SetMouseZoom(bool Value) {
  FMouseZoom = Value;
  setCursor(Value ? Qt::CrossCursor : Qt::ArrowCursor);
}

double TResizeView::Zoom() const {
  if (!FAutoFit || FPicture.isNull())
    return FZoom;
  // The tighter side decides: 1000 x 500 in a view of 400 x 400 gives min(0.4, 0.8), so 40 per
  // cent. The cap at 1.0 keeps small pictures at their own size.
  const double Fit =
      std::min(double(width()) / FPicture.width(), double(height()) / FPicture.height());
  return 100.0 * std::min(Fit, 1.0);
}

void TResizeView::SetZoom(double Percent) {
  // The zoom is stored even while fitting and takes effect when fitting ends. OnZoomChanged is not
  // called here, so one view can set the other's zoom without starting a round of callbacks.
  FZoom = std::clamp(Percent, 1.0, 6400.0);
  update();
}

void TResizeView::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  // The chessboard on white shows through transparent pixels.
  constexpr int Square = 8;
  Painter.fillRect(rect(), Qt::white);
  for (int Y = 0; Y < height(); Y += Square)
    for (int X = (Y / Square % 2) * Square; X < width(); X += 2 * Square)
      Painter.fillRect(X, Y, Square, Square, QColor(204, 204, 204));
  if (FPicture.isNull())
    return;
  const double Scale = Zoom() / 100.0;
  const QSizeF Size(FPicture.width() * Scale, FPicture.height() * Scale);
  const QRectF Target(QPointF((width() - Size.width()) / 2, (height() - Size.height()) / 2), Size);
  Painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  Painter.drawImage(Target, FPicture);
}

void TResizeView::wheelEvent(QWheelEvent* Event) {
  if (!FMouseZoom || FAutoFit) {
    QWidget::wheelEvent(Event);
    return;
  }
  SetZoom(Event->angleDelta().y() > 0 ? FZoom * 1.25 : FZoom / 1.25);
  if (OnZoomChanged)
    OnZoomChanged();
  Event->accept();
}

void TResizeView::mouseMoveEvent(QMouseEvent* Event) {
  QWidget::mouseMoveEvent(Event);
  if (OnMouseMoved)
    OnMouseMoved();
}

void TResizeView::mousePressEvent(QMouseEvent* Event) {
  setCursor(FMouseZoom ? Qt::CrossCursor : Qt::ClosedHandCursor);
  QWidget::mousePressEvent(Event);
}

void TResizeView::mouseReleaseEvent(QMouseEvent* Event) {
  setCursor(FMouseZoom ? Qt::CrossCursor : Qt::ArrowCursor);
  QWidget::mouseReleaseEvent(Event);
}

// --- The dialog ----------------------------------------------------------------------------

TfResize::TfResize(QWidget* Parent) : QDialog(Parent) {
  setObjectName("fResize");
  setWindowTitle("Resize");
  auto Group = [this](const char* Title) {
    auto* Box = new QGroupBox(Title, this);
    // FormActivate colours the boxes gathered in FGroups through their palettes; the fill must be
    // on for that colour to be painted.
    Box->setAutoFillBackground(true);
    FGroups.push_back(Box);
    return Box;
  };
  auto Named = [](auto* Widget, const char* Name) {
    Widget->setObjectName(Name);
    return Widget;
  };

  auto* Views = new QHBoxLayout;
  ImageEnView1 = Named(new TResizeView(this), "ImageEnView1");
  ImageEnView2 = Named(new TResizeView(this), "ImageEnView2");
  for (auto [View, Caption] : {std::pair{ImageEnView1, "Original"}, {ImageEnView2, "Result"}}) {
    auto* Column = new QVBoxLayout;
    Column->addWidget(new QLabel(Caption, this));
    Column->addWidget(View, 1);
    Views->addLayout(Column, 1);
  }

  auto* SizeGroup = Group("Size");
  auto* SizeGrid = new QGridLayout(SizeGroup);
  auto SizeRow = [&](int Row, const char* Caption, const char* EditName, const char* UpName,
                     const char* DownName, QLineEdit*& Edit, QToolButton*& Up, QToolButton*& Down) {
    Edit = Named(new QLineEdit(SizeGroup), EditName);
    Up = Named(new QToolButton(SizeGroup), UpName);
    Up->setArrowType(Qt::UpArrow);
    Down = Named(new QToolButton(SizeGroup), DownName);
    Down->setArrowType(Qt::DownArrow);
    SizeGrid->addWidget(new QLabel(Caption, SizeGroup), Row, 0);
    SizeGrid->addWidget(Edit, Row, 1);
    SizeGrid->addWidget(Up, Row, 2);
    SizeGrid->addWidget(Down, Row, 3);
    // A spin button steps when pressed; its release may preview the stepped size.
    connect(Up, &QToolButton::pressed, this, [this, Edit] { Step(Edit, SpinStep); });
    connect(Down, &QToolButton::pressed, this, [this, Edit] { Step(Edit, -SpinStep); });
    for (QToolButton* Button : {Up, Down})
      connect(Button, &QToolButton::released, this, [this] { SpinReleased(); });
  };
  SizeRow(0, "Width (pixels)", "Edit1", "UpDown1Up", "UpDown1Down", Edit1, UpDown1Up, UpDown1Down);
  SizeRow(1, "Height (pixels)", "Edit2", "UpDown2Up", "UpDown2Down", Edit2, UpDown2Up, UpDown2Down);
  CheckBox1 = Named(new QCheckBox("Maintain aspect ratio", SizeGroup), "CheckBox1");
  CheckBox1->setChecked(true);
  SizeGrid->addWidget(CheckBox1, 2, 0, 1, 4);
  ResetBtn = Named(new QPushButton("Reset", SizeGroup), "ResetBtn");
  SizeGrid->addWidget(ResetBtn, 3, 0);

  auto* FilterGroup = Group("Filter");
  auto* FilterRow = new QHBoxLayout(FilterGroup);
  ComboBox1 = Named(new QComboBox(FilterGroup), "ComboBox1");
  // ChosenFilter casts the position in this list to TResampleFilter, so the order here must match
  // that enumeration.
  ComboBox1->addItems({"None", "Triangle", "Hermite", "Bell", "BSpline", "Lanczos3", "Mitchell"});
  PeviewButton = Named(new QPushButton("Preview", FilterGroup), "PeviewButton");
  SpeedButtonLockPreview = Named(new QToolButton(FilterGroup), "SpeedButtonLockPreview");
  SpeedButtonLockPreview->setText("Lock");
  SpeedButtonLockPreview->setToolTip("Lock Preview");
  SpeedButtonLockPreview->setCheckable(true);
  FilterRow->addWidget(ComboBox1, 1);
  FilterRow->addWidget(PeviewButton);
  FilterRow->addWidget(SpeedButtonLockPreview);

  auto* ViewGroup = Group("View");
  auto* ViewRow = new QHBoxLayout(ViewGroup);
  ViewZoom = Named(new QRadioButton("Zoom", ViewGroup), "ViewZoom");
  ViewAutoFit = Named(new QRadioButton("Auto Fit", ViewGroup), "ViewAutoFit");
  ViewAutoFit->setChecked(true);
  ViewRow->addWidget(ViewZoom);
  ViewRow->addWidget(ViewAutoFit);

  Button1 = Named(new QPushButton("OK", this), "Button1");
  Button1->setDefault(true);
  Button2 = Named(new QPushButton("Cancel", this), "Button2");
  for (QPushButton* Button : {ResetBtn, PeviewButton})
    Button->setAutoDefault(false);

  auto* Controls = new QHBoxLayout;
  Controls->addWidget(SizeGroup);
  Controls->addWidget(FilterGroup);
  Controls->addWidget(ViewGroup);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  Buttons->addWidget(Button1);
  Buttons->addWidget(Button2);
  auto* Column = new QVBoxLayout(this);
  Column->addLayout(Views, 1);
  Column->addLayout(Controls);
  Column->addLayout(Buttons);

  // textChanged also fires for setText, so a spin step reaches these handlers just as typing does;
  // FUpdating tells them when to keep still.
  connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
  connect(ResetBtn, &QPushButton::clicked, this, [this] { ResetBtnClick(); });
  connect(PeviewButton, &QPushButton::clicked, this, [this] { PreviewClick(); });
  connect(ComboBox1, &QComboBox::activated, this, [this] { UpDown1Up->setFocus(); });
  // The two radio buttons share a parent and exclude each other, so the toggled signal of this one
  // covers both directions.
  connect(ViewZoom, &QRadioButton::toggled, this, [this] { ViewRadioGroupClick(); });
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  for (TResizeView* View : {ImageEnView1, ImageEnView2}) {
    TResizeView* Other = View == ImageEnView1 ? ImageEnView2 : ImageEnView1;
    View->OnZoomChanged = [this, View] { ShowZoomCaption(*View); };
    // A wheel step zooms one view alone; the next mouse move over it passes the zoom on to the
    // other.
    View->OnMouseMoved = [this, View, Other] {
      if (!View->AutoFit())
        Other->SetZoom(View->Zoom());
      const QString Hint = QString::asprintf("Zoom (%-4.2f%%)", View->Zoom());
      View->setToolTip(Hint);
      Other->setToolTip(Hint);
    };
  }
  // ViewAutoFit was checked before the signal was connected, so the views and the caption get
  // their first state here.
  ViewRadioGroupClick();
}

bool TfResize::Execute(QImage& Picture, const QColor& BarColor) {
  FSource = Picture;
  FBarColor = BarColor;
  FormActivate();
  const int Result = RunModal ? RunModal(*this) : exec();
  if (Result != QDialog::Accepted)
    return false;
  const int32_t Width = ChosenWidth(), Height = ChosenHeight();
  // The order matters: a size of 0 or an empty picture ends quietly before SizeAllowed, which may
  // show a message.
  if (Width <= 0 || Height <= 0 || Picture.isNull() || !SizeAllowed(Width, Height))
    return false;
  try {
    // Works from the caller's picture, not from the preview, so the losses of earlier previews do
    // not add up. Picture is assigned last, so a bad_alloc from Resample leaves it as it was.
    const TImageBits Resampled = mvx::Resample(ToBits(Picture), Width, Height, ChosenFilter());
    if (Resampled.Pixels.empty())
      return false;
    Picture = ToImage(Resampled);
    return true;
  } catch (const std::bad_alloc&) {
    ReportNoMemory();
    return false;
  }
}

int32_t TfResize::ChosenWidth() const {
  return BoxNumber(Edit1);
}
int32_t TfResize::ChosenHeight() const {
  return BoxNumber(Edit2);
}

TResampleFilter TfResize::ChosenFilter() const {
  return TResampleFilter(std::clamp(ComboBox1->currentIndex(), 0, ResampleFilterCount - 1));
}

void TfResize::FormActivate() {
  for (QGroupBox* Box : FGroups) {
    QPalette Colours = Box->palette();
    Colours.setColor(QPalette::Window, FBarColor);
    Box->setPalette(Colours);
  }
  ResetBtnClick();
}

// Puts back the source picture and its size, dropping earlier previews. The aspect check box, the
// preview lock and the view mode are not touched and carry over from one showing to the next.
void TfResize::ResetBtnClick() {
  ImageEnView1->SetPicture(FSource);
  ImageEnView2->SetPicture(FSource);
  FOriginalWidth = FSource.width();
  FOriginalHeight = FSource.height();
  FUpdating = true;
  Edit1->setText(QString::number(FOriginalWidth));
  Edit2->setText(QString::number(FOriginalHeight));
  FUpdating = false;
  ComboBox1->setCurrentIndex(0);
  Edit1->setFocus();
}

// The ratio comes from the original size, not from earlier box values, so rounding does not build
// up while typing. Without FUpdating the answer would come back and overwrite the typed number: at
// 800 x 600, 402 gives 301.5, so 302, and 302 would turn the 402 into 403. An empty box sets the
// other to 0.
void TfResize::Edit1Change() {
  if (FUpdating || !CheckBox1->isChecked())
    return;
  FUpdating = true;
  Edit2->setText(QString::number(Proportional(BoxNumber(Edit1), FOriginalHeight, FOriginalWidth)));
  FUpdating = false;
}

void TfResize::Edit2Change() {
  if (FUpdating || !CheckBox1->isChecked())
    return;
  FUpdating = true;
  Edit1->setText(QString::number(Proportional(BoxNumber(Edit2), FOriginalWidth, FOriginalHeight)));
  FUpdating = false;
}

void TfResize::Step(QLineEdit* Box, int Delta) {
  // An empty box counts as 0, so one step up gives 10; 5 stepped down stops at 1. The box that
  // follows is not clamped and may leave the range, which SizeAllowed and the checks for 0 catch
  // later.
  const int32_t Value = std::clamp(BoxNumber(Box) + Delta, 1, MaxSide);
  Box->setText(QString::number(Value));
}

void TfResize::SpinReleased() {
  if (SpeedButtonLockPreview->isChecked())
    PreviewClick();
}

bool TfResize::SizeAllowed(int32_t Width, int32_t Height) {
  if (Width <= MaxSide && Height <= MaxSide && int64_t(Width) * Height <= MaxResizePixels)
    return true;
  // The pixel limit is written out in the text and has to be changed together with
  // MaxResizePixels.
  SkinMessageBox(this,
                 QString("A picture of %1 x %2 pixels is too large: at most %3 pixels a side "
                         "and 100,000,000 pixels in all can be made.")
                     .arg(Width)
                     .arg(Height)
                     .arg(MaxSide),
                 "Resize", QMessageBox::Ok, QMessageBox::Warning);
  return false;
}

void TfResize::ReportNoMemory() {
  SkinMessageBox(this, "There is not enough memory for a picture of this size.", "Resize",
                 QMessageBox::Ok, QMessageBox::Warning);
}

void TfResize::PreviewClick() {
  const int32_t Width = ChosenWidth(), Height = ChosenHeight();
  if (Width <= 0 || Height <= 0 || ImageEnView2->Picture().isNull() || !SizeAllowed(Width, Height))
    return;
  // bad_alloc is caught inside so that the reset below is still reached; left at true, the flag
  // would stop the boxes from following each other.
  FUpdating = true;
  // The preview resamples what the result view shows: a second preview works on the first.
  try {
    const TImageBits Resampled =
        mvx::Resample(ToBits(ImageEnView2->Picture()), Width, Height, ChosenFilter());
    if (!Resampled.Pixels.empty())
      ImageEnView2->SetPicture(ToImage(Resampled));
  } catch (const std::bad_alloc&) {
    ReportNoMemory();
  }
  FUpdating = false;
}

void TfResize::ViewRadioGroupClick() {
  const bool Zooming = ViewZoom->isChecked();
  for (TResizeView* View : {ImageEnView1, ImageEnView2}) {
    // Both settings go together because wheelEvent zooms only with mouse zooming on and fitting
    // off. FZoom survives the fitting, so going back to "Zoom" restores the last percentage.
    View->SetAutoFit(!Zooming);
    View->SetMouseZoom(Zooming);
  }
  ShowZoomCaption(*ImageEnView1);
}

void TfResize::ShowZoomCaption(const TResizeView& View) {
  ViewZoom->setText(QString::asprintf("Zoom (%-4.2f%%)", View.Zoom()));
}

}  // namespace mvx::app
