/*
 * Shows one picture in a zoomable view and lets the user load, edit and save it. The view holds
 * the only current picture: loading, pasting and erasing go through SetPicture(), which also sets
 * type and resolution, while edits go through Replace(), which keeps both. Each of the two drops
 * the selection and refreshes the information shown as the view's tooltip. File work collects its
 * failures in a reason text and reports them in one message, leaving the current picture alone.
 * The effect and colour dialogs preview on a reduced copy and compute the full picture only when
 * asked for their result.
 */
#include "app/ui/ImageManager.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "app/ui/ImageResize.h"
#include "app/ui/MessageBox.h"
#include "platform/Exception.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/GIFImage.h"
#include "pdf/PDFDocument.h"
#include "platform/graphics/Canvas.h"
#include "platform/metafile/Metafile.h"
#include "platform/pictures/Pcx.h"
#include "platform/pictures/PictureErrors.h"

namespace mvx::app {
namespace {

constexpr const char* OpenFilter =
    "All graphics (*.jpg *.jpeg *.gif *.tif *.tiff *.pcx *.dcx *.png *.bmp *.emf *.wmf *.ico "
    "*.ppm *.pbm);;JPEG (*.jpg *.jpeg);;GIF (*.gif);;TIFF (*.tif *.tiff);;PCX (*.pcx);;"
    "PNG (*.png);;BMP (*.bmp);;OS/2 BMP (*.bmp);;ICO (*.ico);;PPM/PBM (*.ppm *.pbm)";
constexpr const char* SaveFilter =
    "JPEG (*.jpg);;GIF (*.gif);;TIFF (*.tif);;PCX (*.pcx);;PNG (*.png);;BMP (*.bmp);;"
    "OS/2 BMP (*.bmp);;Multipage PCX (*.dcx);;PDF (*.pdf)";
// Must match its entry in SaveFilter letter for letter: the Save button compares it with the
// filter the dialog gives back.
constexpr const char* Os2Filter = "OS/2 BMP (*.bmp)";

// Gives only the part after the last dot, in lower case: "Photo.old.TIFF" gives "tiff", a name
// without a dot an empty text.
QString Lower(const std::string& FileName) {
  return QFileInfo(QString::fromStdString(FileName)).suffix().toLower();
}

// Ok tells whether the file opened; an empty file gives true and an empty text.
std::string ReadAll(const std::string& FileName, bool& Ok) {
  std::ifstream In(FileName, std::ios::binary);
  Ok = bool(In);
  return Ok ? std::string(std::istreambuf_iterator<char>(In), {}) : std::string();
}

// Writes Data through a temporary file renamed over FileName.
bool WriteAtomically(const std::string& FileName, const std::string& Data, QString& Reason) {
  // The temporary file lies beside the target, so the rename stays within one file system and an
  // existing file keeps its contents until the new one is complete.
  const std::string Temporary = FileName + ".tmp~";
  {
    std::ofstream Out(Temporary, std::ios::binary | std::ios::trunc);
    Out.write(Data.data(), std::streamsize(Data.size()));
    // Closing flushes what is still buffered, so a full disk may show only here; the state is
    // tested after it for that reason.
    Out.close();
    if (!Out) {
      std::remove(Temporary.c_str());
      Reason = "the file could not be written";
      return false;
    }
  }
  if (std::rename(Temporary.c_str(), FileName.c_str()) != 0) {
    std::remove(Temporary.c_str());
    Reason = "the file could not be replaced";
    return false;
  }
  return true;
}

// Qt keeps dots per metre, and an inch is 0.0254 m: 3780 x 0.0254 = 96.012, rounded to 96. The
// horizontal value stands for both directions.
int DpiOf(const QImage& Image) {
  return int(std::lround(Image.dotsPerMeterX() * 0.0254));
}

TImageBits BitsOf(const QImage& Image) {
  // In this format each pixel is one QRgb, so the rows below can be copied whole.
  const QImage Argb = Image.convertToFormat(QImage::Format_ARGB32);
  TImageBits Bits;
  Bits.Width = Argb.width();
  Bits.Height = Argb.height();
  // Asked of the source picture, since the converted one has an alpha channel in every case.
  Bits.HasAlpha = Image.hasAlphaChannel();
  Bits.Pixels.reserve(size_t(Bits.Width) * size_t(Bits.Height));
  for (int Y = 0; Y < Argb.height(); ++Y) {
    const QRgb* Line = reinterpret_cast<const QRgb*>(Argb.constScanLine(Y));
    Bits.Pixels.insert(Bits.Pixels.end(), Line, Line + Argb.width());
  }
  return Bits;
}

// Fits the picture into 240 x 180 with its proportions kept, enlarging small ones too: 400 x 400
// becomes 180 x 180.
QPixmap Thumbnail(const QImage& Image) {
  return QPixmap::fromImage(Image.scaled(240, 180, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

}  // namespace

// --- The view ----------------------------------------------------------------------------

TImageView::TImageView(QWidget* Parent) : QWidget(Parent) {
  setMinimumSize(120, 120);
  // Without tracking, move events come only while a mouse button is held.
  setMouseTracking(false);
}

void TImageView::SetPicture(const QImage& Picture) {
  FPicture = Picture;
  // The selection is in pixels of the old picture and would mean nothing on the new one.
  FSelection = {};
  update();
}

void TImageView::SetAutoFit(bool Value) {
  FAutoFit = Value;
  update();
}

// With fit on, the smaller of the two ratios is taken so that the whole picture shows: 1200 x 400
// in a view of 600 x 400 gives min(0.5, 1.0), that is 50 percent. FZoom is left untouched
// meanwhile and counts again when fit goes off.
double TImageView::Zoom() const {
  if (!FAutoFit || FPicture.isNull())
    return FZoom;
  return 100.0 * std::min(double(width()) / FPicture.width(), double(height()) / FPicture.height());
}

void TImageView::SetZoom(double Percent) {
  // The lower bound keeps FZoom from reaching zero; ToPicture() divides by the scale made from it.
  FZoom = std::clamp(Percent, 1.0, 10000.0);
  update();
}

void TImageView::SetSelection(const QRect& Value) {
  // Cut to the picture, so a rectangle wholly outside it, or an empty one, clears the selection.
  // OnSelectionChanged is not called from here, only at the end of a drag.
  FSelection = Value.intersected(FPicture.rect());
  update();
}

// A picture smaller than the view is centred, a larger one starts at the top left corner. For
// example, 100 pixels at 200 percent take 200 of a view 300 wide, so the picture starts at 50 and
// view position 150 is pixel (150 - 50) / 2 = 50.
QPointF TImageView::ToPicture(const QPointF& Point) const {
  const double Scale = Zoom() / 100.0;
  const QPointF Origin((width() - FPicture.width() * Scale) / 2, (height() - FPicture.height() * Scale) / 2);
  const QPointF Start(std::max(0.0, Origin.x()), std::max(0.0, Origin.y()));
  return (Point - Start) / Scale;
}

// The inverse of ToPicture(). Both must work out the same start point, or the selection drawn
// would drift from the pixels the mouse picked.
QPointF TImageView::FromPicture(const QPointF& Point) const {
  const double Scale = Zoom() / 100.0;
  const QPointF Origin((width() - FPicture.width() * Scale) / 2, (height() - FPicture.height() * Scale) / 2);
  const QPointF Start(std::max(0.0, Origin.x()), std::max(0.0, Origin.y()));
  return Start + Point * Scale;
}

QPoint TImageView::ClampedPixel(const QPointF& ViewPoint) const {
  const QPointF P = ToPicture(ViewPoint);
  // The upper bound is the width, not the width less one, because the result is an edge between
  // pixels: in a picture 100 wide, a drag from 0 past the right side ends at 100 and so takes in
  // the last column.
  return {std::clamp(int(std::floor(P.x())), 0, FPicture.width()),
          std::clamp(int(std::floor(P.y())), 0, FPicture.height())};
}

void TImageView::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  Painter.fillRect(rect(), Qt::white);
  if (FPicture.isNull())
    return;
  // The picture's two corners in view coordinates; squares and picture are both drawn into this
  // rectangle.
  const QRectF Target(FromPicture({0, 0}), FromPicture(QPointF(FPicture.width(), FPicture.height())));
  // The chessboard shows through transparent pixels.
  for (int Y = int(Target.top()); Y < Target.bottom(); Y += 8)
    for (int X = int(Target.left()); X < Target.right(); X += 8)
      if (((X - int(Target.left())) / 8 + (Y - int(Target.top())) / 8) % 2)
        Painter.fillRect(QRectF(X, Y, 8, 8).intersected(Target), QColor(204, 204, 204));
  Painter.drawImage(Target, FPicture);
  if (!FSelection.isEmpty()) {
    Painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    Painter.setBrush(Qt::NoBrush);
    // QRect::right() is the last pixel inside, so one is added to reach the outer edge: left 10
    // and width 5 give right 14 and an edge at 15.
    Painter.drawRect(QRectF(FromPicture(FSelection.topLeft()),
                            FromPicture(QPointF(FSelection.right() + 1, FSelection.bottom() + 1))));
  }
}

void TImageView::mousePressEvent(QMouseEvent* Event) {
  // Other buttons go to the base class and leave the selection alone, so it is still there when
  // the context menu offers to crop it.
  if (Event->button() != Qt::LeftButton || FPicture.isNull())
    return QWidget::mousePressEvent(Event);
  FDragging = true;
  FAnchor = ClampedPixel(Event->position());
  // A new press drops the old selection at once; a click without a drag therefore ends with none.
  FSelection = {};
  update();
}

void TImageView::mouseMoveEvent(QMouseEvent* Event) {
  if (!FDragging)
    return;
  const QPoint Here = ClampedPixel(Event->position());
  // The smaller coordinate becomes the corner and the distance the size, so a drag may go in any
  // direction: from 40 back to 10 gives left 10 and width 30.
  FSelection = QRect(QPoint(std::min(FAnchor.x(), Here.x()), std::min(FAnchor.y(), Here.y())),
                     QSize(std::abs(Here.x() - FAnchor.x()), std::abs(Here.y() - FAnchor.y())));
  update();
}

void TImageView::mouseReleaseEvent(QMouseEvent* Event) {
  if (!FDragging)
    return QWidget::mouseReleaseEvent(Event);
  // Takes in the final position. FDragging must still be true here, or the move handler would
  // return without doing anything.
  mouseMoveEvent(Event);
  FDragging = false;
  // Told once per drag, also when a plain click has left the selection empty.
  if (OnSelectionChanged)
    OnSelectionChanged();
}

// --- The manager -------------------------------------------------------------------------

TImageManager::TImageManager(QWidget* Parent) : QWidget(Parent) {
  setObjectName("ImageManager");
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(2, 2, 2, 2);
  auto* Buttons = new QHBoxLayout;
  Buttons->setSpacing(1);
  auto Button = [this, Buttons](const char* Name, const char* Hint, void (TImageManager::*Click)()) {
    auto* B = new QToolButton(this);
    B->setObjectName(Name);
    B->setText(Hint);
    B->setToolTip(Hint);
    connect(B, &QToolButton::clicked, this, Click);
    Buttons->addWidget(B);
    return B;
  };
  bsSkinSpeedButton5 = Button("bsSkinSpeedButton5", "Open", &TImageManager::bsSkinSpeedButton5Click);
  bsSkinSpeedButton6 = Button("bsSkinSpeedButton6", "Save", &TImageManager::bsSkinSpeedButton6Click);
  bsSkinSpeedButton7 = Button("bsSkinSpeedButton7", "Flip vertical", &TImageManager::bsSkinSpeedButton7Click);
  bsSkinSpeedButton8 = Button("bsSkinSpeedButton8", "Flip horizontal", &TImageManager::bsSkinSpeedButton8Click);
  bsSkinSpeedButton9 = Button("bsSkinSpeedButton9", "Rotate 90 degrees", &TImageManager::bsSkinSpeedButton9Click);
  bsSkinSpeedButton10 = Button("bsSkinSpeedButton10", "Invert", &TImageManager::bsSkinSpeedButton10Click);
  Layout->addLayout(Buttons);
  Buttons = new QHBoxLayout;
  Buttons->setSpacing(1);
  bsSkinSpeedButton11 = Button("bsSkinSpeedButton11", "Effects", &TImageManager::bsSkinSpeedButton11Click);
  bsSkinSpeedButton12 = Button("bsSkinSpeedButton12", "Adjust color", &TImageManager::bsSkinSpeedButton12Click);
  bsSkinSpeedButton13 = Button("bsSkinSpeedButton13", "Resize", &TImageManager::bsSkinSpeedButton13Click);
  bsSkinSpeedButton14 = Button("bsSkinSpeedButton14", "Copy", &TImageManager::bsSkinSpeedButton14Click);
  bsSkinSpeedButton15 = Button("bsSkinSpeedButton15", "Paste", &TImageManager::bsSkinSpeedButton15Click);
  bsSkinSpeedButton18 = Button("bsSkinSpeedButton18", "Erase", &TImageManager::bsSkinSpeedButton18Click);
  Layout->addLayout(Buttons);

  auto* Zoom = new QHBoxLayout;
  bsSkinStdLabel6 = new QLabel("Zoom", this);
  bsSkinStdLabel6->setObjectName("bsSkinStdLabel6");
  TrackBar5 = new QSlider(Qt::Horizontal, this);
  TrackBar5->setObjectName("TrackBar5");
  TrackBar5->setRange(5, 400);
  TrackBar5->setSingleStep(5);
  TrackBar5->setPageStep(5);
  // Set before the signal is connected: TrackBar5Change() uses ImageEnView1, which is made further
  // down.
  TrackBar5->setValue(100);
  cb4 = new QCheckBox("Fit", this);
  cb4->setObjectName("cb4");
  bsSkinStdLabel7 = new QLabel("(100%)", this);
  bsSkinStdLabel7->setObjectName("bsSkinStdLabel7");
  bsSkinStdLabel8 = new QLabel("<a href=\"#\">100%</a>", this);
  bsSkinStdLabel8->setObjectName("bsSkinStdLabel8");
  connect(TrackBar5, &QSlider::valueChanged, this, &TImageManager::TrackBar5Change);
  // clicked comes from the user only, so setChecked() elsewhere does not run cb4Click().
  connect(cb4, &QCheckBox::clicked, this, &TImageManager::cb4Click);
  connect(bsSkinStdLabel8, &QLabel::linkActivated, this, [this] { bsSkinStdLabel8Click(); });
  for (QWidget* W : std::initializer_list<QWidget*>{bsSkinStdLabel6, TrackBar5, cb4, bsSkinStdLabel7, bsSkinStdLabel8})
    Zoom->addWidget(W);
  Layout->addLayout(Zoom);

  ImageEnView1 = new TImageView(this);
  ImageEnView1->setObjectName("ImageEnView1");
  // The stretch factor gives the view the height left over by the rows above.
  Layout->addWidget(ImageEnView1, 1);
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  Crop1 = PopupMenu1->addAction("Crop", this, &TImageManager::Crop1Click);
  Crop1->setObjectName("Crop1");
  SelectNone1 = PopupMenu1->addAction("Select None", this, &TImageManager::SelectNone1Click);
  SelectNone1->setObjectName("SelectNone1");
  ImageEnView1->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position arrives in the view's own coordinates, while a popup needs screen coordinates.
  connect(ImageEnView1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { PopupMenu1->popup(ImageEnView1->mapToGlobal(At)); });
  UpdateImageInfo();
}

std::string TImageManager::Folder() const { return DocumentFolder ? DocumentFolder() : std::string(); }

void TImageManager::Report(const QString& Text) {
  SkinMessageBox(this, Text, "Image Manager", QMessageBox::Ok, QMessageBox::Warning);
}

// Picks a decoder, then takes the picture over only if no reason for failure was found. DCX is
// recognised by its contents alone, PCX by contents and extension together, metafiles by
// extension, and the rest is left to Qt. On failure the picture shown and its file name stay as
// they were.
bool TImageManager::LoadFile(const std::string& FileName) {
  const QString Name = QString::fromStdString(FileName);
  QImage Loaded;
  QString Type, Reason;
  int Dpi = 0;
  bool Ok = false;
  const std::string Data = ReadAll(FileName, Ok);
  if (!Ok)
    Reason = "the file could not be read";
  else {
    try {
      if (IsDcx(Data)) {
        // Only the first picture of the file is taken.
        Loaded = DecodeDcx(Data, 1).at(0);
        Type = "DCX";
        Dpi = DpiOf(Loaded);
      } else if (IsPcx(Data) && (Lower(FileName) == "pcx" || Lower(FileName) == "dcx")) {
        Loaded = DecodePcx(Data, &Dpi);
        Type = "PCX";
      } else if (Lower(FileName) == "emf" || Lower(FileName) == "wmf") {
        // Metafiles are drawn at their own size onto a white picture.
        TMetafile Metafile;
        Metafile.LoadFromFile(FileName);
        // Checked before a bitmap of that size is made.
        CheckPictureSize(Metafile.Width(), Metafile.Height(), "Metafile is not valid");
        TBitmap Bitmap(Metafile.Width(), Metafile.Height(), pf32bit);
        Bitmap.Canvas().Brush().SetColor(clWhite);
        Bitmap.Canvas().FillRect(TRect{0, 0, Metafile.Width(), Metafile.Height()});
        Bitmap.Canvas().StretchDraw(TRect{0, 0, Metafile.Width(), Metafile.Height()}, Metafile);
        const TImageBits Bits = Bitmap.ImageBits();
        // Dpi stays 0 for a metafile, which SetPicture() turns into 96.
        Loaded = QImage(Bits.Width, Bits.Height, QImage::Format_RGB32);
        for (int Y = 0; Y < Bits.Height; ++Y)
          std::copy_n(Bits.Pixels.data() + size_t(Y) * size_t(Bits.Width), Bits.Width,
                      reinterpret_cast<QRgb*>(Loaded.scanLine(Y)));
        Type = Lower(FileName).toUpper();
      } else {
        QImageReader Reader(Name);
        // An orientation stored in the file is not applied; the pixels come in as they are stored.
        Reader.setAutoTransform(false);
        Type = QString::fromLatin1(Reader.format()).toUpper();
        Loaded = Reader.read();
        if (Loaded.isNull())
          Reason = Reader.errorString();
        Dpi = DpiOf(Loaded);
      }
    } catch (const Exception& Error) {
      Reason = QString::fromStdString(Error.Message());
    }
    // Multiplied in 64 bits, since 50000 x 50000 is 2.5 billion and does not fit an int. The test
    // is made for pictures from all the decoders above.
    if (Reason.isEmpty() && int64_t(Loaded.width()) * Loaded.height() > MaxResizePixels)
      Reason = "the picture has more than 100 million pixels";
  }
  // A decoder may give a null picture without a reason; the message then says "unknown format".
  if (Loaded.isNull() || !Reason.isEmpty()) {
    Report("The picture " + Name + " could not be opened: " + (Reason.isEmpty() ? "unknown format" : Reason) + ".");
    return false;
  }
  // Set only after success, since the Save button builds its proposal from this name.
  FImageFileName = FileName;
  SetPicture(Loaded, Type, Dpi);
  return true;
}

// The extension alone picks the encoder; Os2 counts only for "bmp". Name and information change
// only after the write succeeded.
bool TImageManager::SaveFile(const std::string& FileName, bool Os2) {
  const QString Name = QString::fromStdString(FileName);
  const QImage& Image = Picture();
  const QString Ext = Lower(FileName);
  // Empty at the end means success. The results of WriteAtomically() are not looked at, because it
  // fills Reason whenever it fails.
  QString Reason;
  if (Image.isNull())
    Reason = "there is no picture";
  else
    try {
      if (Ext == "pcx")
        WriteAtomically(FileName, EncodePcx(Image), Reason);
      else if (Ext == "dcx")
        WriteAtomically(FileName, EncodeDcx({Image}), Reason);
      else if (Ext == "bmp" && Os2)
        WriteAtomically(FileName, EncodeOs2Bmp(Image), Reason);
      else if (Ext == "pdf") {
        // One page of the picture's size in inches, the picture filling it.
        TPDFDocument Document;
        Document.SetFileName(FileName);
        // With the picture's own resolution, pixel counts can serve as page measures: 600 pixels
        // at 300 dpi make a page 2 inches wide.
        Document.SetResolution(FDpi);
        Document.SetCompression(ctFlate);
        Document.StartDocument();
        TPDFPage& Page = *Document.CurrentPage();
        Page.SetWidth(Image.width());
        Page.SetHeight(Image.height());
        const int32_t Index = Document.AddImage(BitsOf(Image), 0);
        Page.CanvasShowImage(Index, 0, 0, Image.width(), Image.height(), 0);
        Document.FinishDocument();
      } else if (Ext == "gif") {
        // The GIF class is given the pixels by way of a TBitmap.
        TBitmap Bitmap;
        Bitmap.SetImageBits(BitsOf(Image));
        TGIFImage Gif;
        Gif.Assign(&Bitmap);
        Gif.SaveToFile(FileName);
      } else if (QImageWriter::supportedImageFormats().contains(Ext.toLatin1()) &&
                 (Ext == "jpg" || Ext == "jpeg" || Ext == "png" || Ext == "bmp" || Ext == "tif" ||
                  Ext == "tiff")) {
        QImageWriter Writer;
        Writer.setFormat(Ext.toLatin1());
        // Encoded in memory first, so an encoder that fails leaves an existing file untouched.
        QByteArray Bytes;
        QBuffer Buffer(&Bytes);
        Buffer.open(QIODevice::WriteOnly);
        Writer.setDevice(&Buffer);
        if (Writer.write(Image))
          WriteAtomically(FileName, Bytes.toStdString(), Reason);
        else
          Reason = Writer.errorString();
      } else
        Reason = "the program does not write ." + Ext + " files";
    } catch (const Exception& Error) {
      Reason = QString::fromStdString(Error.Message());
    }
  if (!Reason.isEmpty()) {
    Report("The picture " + Name + " could not be saved: " + Reason + ".");
    return false;
  }
  FImageFileName = FileName;
  // Only these three change the type shown; after another kind of save the earlier one stays.
  if (Ext == "pcx" || Ext == "dcx" || Ext == "gif")
    FFileType = Ext.toUpper();
  UpdateImageInfo();
  return true;
}

void TImageManager::SetPicture(const QImage& Picture, const QString& FileType, int Dpi) {
  FFileType = FileType;
  // Zero or less means unknown and becomes 96, which also keeps ImageInfo() from dividing by zero.
  // FImageFileName is not touched here; callers set or clear it themselves.
  FDpi = Dpi > 0 ? Dpi : 96;
  ImageEnView1->SetPicture(Picture);
  UpdateImageInfo();
}

// For edits of the current picture: type, resolution and file name stay, the selection goes.
void TImageManager::Replace(const QImage& Picture) {
  ImageEnView1->SetPicture(Picture);
  UpdateImageInfo();
}

// A null picture gives 0 x 0. The size in inches is pixels divided by dpi, as double to keep the
// fraction: 100 pixels at 96 dpi show as 1.04, with the decimal sign of the user's locale.
QString TImageManager::ImageInfo() const {
  const QImage& Image = Picture();
  const QLocale Locale;
  const int W = Image.isNull() ? 0 : Image.width(), H = Image.isNull() ? 0 : Image.height();
  return "FileType: " + FFileType + "\n\r" + "Dimensions: " + QString::number(W) + " x " +
         QString::number(H) + " pixels\n\r" + "Resolution: " + QString::number(FDpi) + " dpi\n\r" +
         "Size: " + Locale.toString(double(W) / FDpi, 'f', 2) + " x " +
         Locale.toString(double(H) / FDpi, 'f', 2) + " (inches)";
}

void TImageManager::UpdateImageInfo() { ImageEnView1->setToolTip(ImageInfo()); }

void TImageManager::bsSkinSpeedButton5Click() {
  std::string Name;
  // A callback, when set, takes the place of the file dialog; from either one an empty name means
  // that nothing was chosen.
  if (AskOpenName)
    Name = AskOpenName();
  else
    Name = QFileDialog::getOpenFileName(this, "Open", QString::fromStdString(Folder()), OpenFilter)
               .toStdString();
  if (!Name.empty())
    LoadFile(Name);
}

void TImageManager::bsSkinSpeedButton6Click() {
  if (Picture().isNull())
    return;
  const QFileInfo Info(QString::fromStdString(FImageFileName));
  // The proposal loses its last extension only, "/a/b.c.png" becoming "/a/b.c", so that the old
  // extension does not stick when another type is chosen.
  const std::string Proposed =
      FImageFileName.empty() ? std::string() : (Info.path() + "/" + Info.completeBaseName()).toStdString();
  bool Os2 = false;
  std::string Name;
  if (AskSaveName)
    Name = AskSaveName(Proposed, Os2);
  else {
    QString Filter;
    // Without a proposal the dialog starts in the document's folder.
    Name = QFileDialog::getSaveFileName(this, "Save", QString::fromStdString(Proposed.empty() ? Folder() : Proposed),
                                        SaveFilter, &Filter)
               .toStdString();
    // Both BMP kinds end in ".bmp", so only the chosen filter tells them apart.
    Os2 = Filter == Os2Filter;
  }
  if (!Name.empty())
    SaveFile(Name, Os2);
}

void TImageManager::bsSkinSpeedButton7Click() {
  if (!Picture().isNull())
    Replace(FlipVertical(Picture()));
}

void TImageManager::bsSkinSpeedButton8Click() {
  if (!Picture().isNull())
    Replace(FlipHorizontal(Picture()));
}

void TImageManager::bsSkinSpeedButton9Click() {
  if (!Picture().isNull())
    Replace(RotateLeft90(Picture()));
}

void TImageManager::bsSkinSpeedButton10Click() {
  if (!Picture().isNull())
    Replace(Invert(Picture()));
}

void TImageManager::bsSkinSpeedButton11Click() {
  if (Picture().isNull())
    return;
  TEffectsDialog Dialog(Picture(), this);
  // RunModal, when set, stands in for exec(). The result is computed after the dialog has closed,
  // while the object still exists.
  if ((RunModal ? RunModal(Dialog) : Dialog.exec()) == QDialog::Accepted)
    Replace(Dialog.Result());
}

void TImageManager::bsSkinSpeedButton12Click() {
  if (Picture().isNull())
    return;
  TAdjustDialog Dialog(Picture(), this);
  if ((RunModal ? RunModal(Dialog) : Dialog.exec()) == QDialog::Accepted)
    Replace(Dialog.Result());
}

void TImageManager::bsSkinSpeedButton13Click() {
  if (Picture().isNull())
    return;
  // Work is done on a copy; QImage shares its pixels until one side writes, so the current picture
  // stays as it is if nothing comes of the resize.
  QImage Image = Picture();
  bool Changed = false;
  if (ResizePicture)
    Changed = ResizePicture(Image);
  else {
    TfResize Dialog(this);
    Changed = Dialog.Execute(Image);
  }
  if (Changed)
    Replace(Image);
}

void TImageManager::bsSkinSpeedButton14Click() {
  if (!Picture().isNull())
    QApplication::clipboard()->setImage(Picture());
}

void TImageManager::bsSkinSpeedButton15Click() {
  const QImage Image = QApplication::clipboard()->image();
  // A clipboard without a picture gives a null one and changes nothing. A pasted picture has no
  // file type, and its resolution falls back to 96 if it carries none.
  if (!Image.isNull())
    SetPicture(Image, {}, DpiOf(Image));
}

void TImageManager::bsSkinSpeedButton18Click() {
  // Cleared so that a later save does not propose the name of the erased picture.
  FImageFileName.clear();
  SetPicture(QImage());
  if (OnErase)
    OnErase();
}

void TImageManager::TrackBar5Change() {
  ImageEnView1->SetZoom(TrackBar5->value());
  // While fit is on the label keeps reading "(Fit)", though the view still stores the new zoom.
  if (!cb4->isChecked())
    bsSkinStdLabel7->setText("(" + QString::number(TrackBar5->value()) + "%)");
}

void TImageManager::cb4Click() {
  if (cb4->isChecked()) {
    ImageEnView1->SetAutoFit(true);
    TrackBar5->setEnabled(false);
    bsSkinStdLabel7->setText("(Fit)");
    return;
  }
  ImageEnView1->SetAutoFit(false);
  TrackBar5->setEnabled(true);
  // The slider's value is applied again, so zoom and label agree once fit is off.
  ImageEnView1->SetZoom(TrackBar5->value());
  bsSkinStdLabel7->setText("(" + QString::number(TrackBar5->value()) + "%)");
}

void TImageManager::bsSkinStdLabel8Click() {
  // setChecked() does not emit clicked, so the steps of cb4Click() are done here. The box is
  // cleared first, so that a slider change already finds fit off.
  cb4->setChecked(false);
  TrackBar5->setValue(100);
  ImageEnView1->SetAutoFit(false);
  TrackBar5->setEnabled(true);
  // A slider standing at 100 sends no change signal, so zoom and label are set directly as well.
  ImageEnView1->SetZoom(100);
  bsSkinStdLabel7->setText("(100%)");
}

void TImageManager::Crop1Click() {
  const QRect Selection = ImageEnView1->Selection();
  // An empty rectangle must stop here: QImage::copy() takes a null one to mean the whole picture.
  if (Selection.isEmpty() || Picture().isNull())
    return;
  Replace(Picture().copy(Selection));
}

void TImageManager::SelectNone1Click() { ImageEnView1->SetSelection({}); }

// --- The preview dialogs -----------------------------------------------------------------

namespace {

// The original's thumbnail beside the preview's (returned), then OK and Cancel: the lower
// part of the effects and colour dialogs.
QLabel* AddPreviewAndButtons(QDialog& Dialog, QVBoxLayout& Layout, const QImage& Picture) {
  auto* Pictures = new QHBoxLayout;
  auto* Original = new QLabel(&Dialog);
  Original->setPixmap(Thumbnail(Picture));
  // Stays empty until the calling dialog runs its Preview().
  auto* Preview = new QLabel(&Dialog);
  Pictures->addWidget(Original);
  Pictures->addWidget(Preview);
  Layout.addLayout(Pictures);
  auto* Box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
  QObject::connect(Box, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
  QObject::connect(Box, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
  Layout.addWidget(Box);
  return Preview;
}

}  // namespace

TEffectsDialog::TEffectsDialog(const QImage& Picture, QWidget* Parent)
    : QDialog(Parent), FPicture(Picture) {
  setObjectName("EffectsDialog");
  setWindowTitle("Effects");
  auto* Layout = new QVBoxLayout(this);
  EffectBox = new QComboBox(this);
  EffectBox->setObjectName("EffectBox");
  // The order is fixed: Effect() casts the index straight to TImageEffect, so a moved or inserted
  // entry needs the same change there.
  EffectBox->addItems({"Blur", "Sharpen", "Emboss", "Greyscale", "Sepia"});
  Layout->addWidget(EffectBox);
  FPreview = AddPreviewAndButtons(*this, *Layout, FPicture);
  connect(EffectBox, &QComboBox::currentIndexChanged, this, &TEffectsDialog::Preview);
  // Filling the box selected the first entry before the signal was connected, so the first preview
  // is asked for here.
  Preview();
}

TImageEffect TEffectsDialog::Effect() const { return TImageEffect(EffectBox->currentIndex()); }

// Applies the effect to the full picture anew at each call.
QImage TEffectsDialog::Result() const { return ApplyEffect(FPicture, Effect()); }

void TEffectsDialog::Preview() {
  // The picture is reduced before the effect runs, so a change costs at most 240 x 180 pixels
  // however large the original is.
  FPreview->setPixmap(Thumbnail(ApplyEffect(FPicture.scaled(240, 180, Qt::KeepAspectRatio), Effect())));
}

TAdjustDialog::TAdjustDialog(const QImage& Picture, QWidget* Parent)
    : QDialog(Parent), FPicture(Picture) {
  setObjectName("AdjustDialog");
  setWindowTitle("Adjust color");
  auto* Layout = new QVBoxLayout(this);
  auto* Form = new QFormLayout;
  auto Slider = [this, Form](const char* Name, const char* Label, int Min, int Max, int Value) {
    auto* S = new QSlider(Qt::Horizontal, this);
    S->setObjectName(Name);
    S->setRange(Min, Max);
    // Range and value are set before the connection below; Preview() reads all five sliders and
    // FPreview, which do not exist yet at this point.
    S->setValue(Value);
    Form->addRow(Label, S);
    connect(S, &QSlider::valueChanged, this, &TAdjustDialog::Preview);
    return S;
  };
  Brightness = Slider("Brightness", "Brightness", -100, 100, 0);
  Contrast = Slider("Contrast", "Contrast", -100, 100, 0);
  Saturation = Slider("Saturation", "Saturation", -100, 100, 0);
  Hue = Slider("Hue", "Hue", -180, 180, 0);
  // Sliders hold whole numbers, so gamma is kept in tenths: 1 to 50 stands for 0.1 to 5.0, and the
  // start value 10 for 1.0.
  Gamma = Slider("Gamma", "Gamma", 1, 50, 10);
  Layout->addLayout(Form);
  FPreview = AddPreviewAndButtons(*this, *Layout, FPicture);
  Preview();
}

TColorAdjustment TAdjustDialog::Adjustment() const {
  return {Brightness->value(), Contrast->value(), Saturation->value(), Hue->value(),
          Gamma->value() / 10.0};
}

QImage TAdjustDialog::Result() const { return AdjustColor(FPicture, Adjustment()); }

void TAdjustDialog::Preview() {
  // Runs at every slider step, hence on the reduced copy; Result() applies the same adjustment to
  // the full picture.
  FPreview->setPixmap(Thumbnail(AdjustColor(FPicture.scaled(240, 180, Qt::KeepAspectRatio), Adjustment())));
}

}  // namespace mvx::app
