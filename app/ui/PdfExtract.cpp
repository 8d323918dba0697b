#include "app/ui/PdfExtract.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>

namespace mvx::app {

struct TfrmExtract::TRun {};

TfrmExtract::TfrmExtract(const std::string& ExtractFolder, QWidget* Parent)
    : QDialog(Parent), FOutputRoot(ExtractFolder) {}

TfrmExtract::~TfrmExtract() = default;

void TfrmExtract::SetFileName(const std::string& FileName) { FFileName = FileName; }
int TfrmExtract::ShowModal() { return exec(); }
void TfrmExtract::RunWithoutModalLoop() {}
bool TfrmExtract::Running() const { return FRun != nullptr; }
void TfrmExtract::ClearOutputFolder() {}
void TfrmExtract::CountPpmImages() {}
void TfrmExtract::FormActivate() {}
void TfrmExtract::LoadBtnClick() {}
void TfrmExtract::ExecuteBtnClick() {}
void TfrmExtract::SetOpenDialogAnswer(std::function<QString()>) {}
void TfrmExtract::showEvent(QShowEvent* Event) { QDialog::showEvent(Event); }
void TfrmExtract::resizeEvent(QResizeEvent* Event) { QDialog::resizeEvent(Event); }
void TfrmExtract::done(int Result) { QDialog::done(Result); }
void TfrmExtract::StartDecrypt() {}
void TfrmExtract::StartImages() {}
void TfrmExtract::StartHtml() {}
void TfrmExtract::ProgramEnded() {}
void TfrmExtract::Finished() {}
void TfrmExtract::Failed(const QString&, const QString&) {}
void TfrmExtract::EndRun() {}

}  // namespace mvx::app
