// TForm1's pictures: the image manager of the side panel and Insert Picture.
#include "app/MainWindow.h"

#include <QFileInfo>

#include "app/actions/ActionsResource.h"
#include "app/ui/ChartDesigner.h"
#include "app/ui/ChartExport.h"
#include "app/ui/ImageManager.h"
#include "app/ui/MessageBox.h"
#include "platform/Exception.h"
#include "platform/pictures/JPEGImage.h"

namespace mvx::app {

QWidget* TForm1::CreateImageManager(QWidget* Parent) {
  ImageManager1 = new TImageManager(Parent);
  ImageManager1->DocumentFolder = [this] { return FDocumentFolder; };
  ImageManager1->ResizePicture = [this](QImage& Picture) { return ResizePicture(Picture); };
  ImageManager1->OnErase = [this] { Image3Click(); };
  // Insert > Picture and the tool button run the window's own command, which also knows chart
  // files.
  QAction* Insert = FActions.mvActionInsertPicture1;
  QObject::disconnect(Insert, nullptr, &FActions, nullptr);
  connect(Insert, &QAction::triggered, this, [this] { Picture1Click(); });
  return ImageManager1;
}

void TForm1::LoadIntoImageManager(const std::string& File) { ImageManager1->LoadFile(File); }

void TForm1::Picture1Click() {
  static const QString Filter = QStringLiteral(
      "All (*.bmp *.jpg *.gif *.png *.tee *.ico *.emf *.wmf);;Bitmaps (*.bmp);;Icons (*.ico);;"
      "Enhanced Metafiles (*.emf);;Metafiles (*.wmf)");
  QString Chosen;
  if (!FActions.AskFileName || !FActions.AskFileName(Filter, false, Chosen) || Chosen.isEmpty())
    return;
  const std::string Name = Chosen.toStdString();
  if (QFileInfo(Chosen).suffix().toUpper() == "TEE") {
    // A chart file goes in as the picture of its chart, as the chart designer embeds it; a
    // file that is no chart of ours is reported by the designer's reader.
    TfrmChart Designer(this);
    if (!Designer.LoadFile(Name))
      return;
    const std::string Jpeg = PictureToJPEG(Designer.Picture(), 100);
    auto Picture = std::make_unique<TJPEGImage>();
    try {
      Picture->LoadFromBytes(Jpeg.data(), int64_t(Jpeg.size()));
    } catch (const Exception& Error) {
      SkinMessageBox(this, "The chart file " + Chosen + " could not be inserted: " +
                               QString::fromStdString(Error.Message()),
                     "Insert Picture", QMessageBox::Ok, QMessageBox::Warning);
      return;
    }
    MarrowViewEdit1.InsertPicture("", std::move(Picture), mvvaBaseline);
    return;
  }
  FActions.InsertPictureFile(Name);
}

}  // namespace mvx::app
