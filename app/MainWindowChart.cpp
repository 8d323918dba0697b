// TForm1's chart designer: the window is made for one modal use; the chart it embeds comes
// back as JPEG bytes and goes in at the caret.
#include "app/MainWindow.h"

#include <QEventLoop>

#include "app/ui/ChartDesigner.h"
#include "platform/Exception.h"
#include "platform/pictures/JPEGImage.h"

namespace mvx::app {

void TForm1::ChartEditor1Click() {
  auto Designer = std::make_unique<TfrmChart>(this);
  Designer->setWindowModality(Qt::ApplicationModal);
  Designer->setAttribute(Qt::WA_DeleteOnClose, false);
  if (ChartDesignerHook) {
    Designer->show();
    ChartDesignerHook(*Designer);
  } else {
    // The window's own loop, ended when it is closed by any road.
    QEventLoop Loop;
    Designer->OnClosed = [&Loop] { Loop.quit(); };
    Designer->show();
    Loop.exec();
    Designer->OnClosed = nullptr;
  }
  Designer->hide();
  const std::string Jpeg = Designer->EmbeddedPicture();
  if (Jpeg.empty())
    return;
  auto Picture = std::make_unique<TJPEGImage>();
  try {
    Picture->LoadFromBytes(Jpeg.data(), int64_t(Jpeg.size()));
  } catch (const Exception&) {
    return;  // a picture we made ourselves always loads; nothing to insert otherwise
  }
  MarrowViewEdit1.InsertPicture("", std::move(Picture), mvvaBaseline);
}

}  // namespace mvx::app
