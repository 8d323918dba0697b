// TNUp: the "Print Preview" window. The printed pages of the main window's print component lie
// on sheets one, two or four to a sheet or as booklet sides (NUpLayout), shown on a sheet
// preview, printed by range, copies and odd or even (a booklet on a one-sided printer in two
// passes with the paper turned in between), saved one sheet at a time as EMF or all together
// as a PDF file.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/export/PdfExport.h"
#include "app/preview/NUpLayout.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QSpinBox;
class QToolButton;
class TCanvas;
class TCustomMVPrint;
class TPDFDocument;
class TPrinter;

namespace mvx::app {

class TSheetPreview;

// The texts of the two passes of a booklet printed by hand on both sides.
inline constexpr const char* SDuplexLaser =
    "When first side has finished printing:\r\nRemove the paper from the output tray, place it "
    "back,\r\n"
    "in the input tray face down, without turning pages.\r\nPress the OK button when ready to "
    "print second side.";
inline constexpr const char* SDuplexFlip =
    "When first side has finished printing:\r\nRemove the paper from the output tray, flip it "
    "over,\r\n"
    "and place it back in the input tray.\r\nPress the OK button when ready to print second side.";

// The window borrows the print component (its pages already laid out) and the printer; both
// must outlive it. It turns the printer for its sheets; the opener gives the printer its
// orientation back.
class TNUp : public QDialog {
  Q_OBJECT

public:
  TNUp(TCustomMVPrint& MVPrint1, TPrinter& Printer, QWidget* Parent = nullptr);
  ~TNUp() override;

  // --- Filled by the opener before the window shows ---
  // The title shown in the caption ("Print Preview" in English).
  void SetTitle(const QString& Title);
  const QString& Title() const { return FTitle; }
  // Whether the document's pages lie in landscape: fixed while the window is open.
  bool Landscape = false;
  // The document's display name (print job title, the offered file names) and its folder.
  std::string PrintJobTitle;
  std::string DocumentFolder;
  // The PDF writer's settings (the main window's PDF tabs); FileName is chosen in the window.
  TPdfExportSettings PdfSettings;
  // Ends the setting up: from now on zoom and mode changes act.
  void FinishSettingUp();

  // --- Seams (tests set them) ---
  // Asks to go on with the second pass of a manual duplex (OK: true). Default: a message box.
  std::function<bool(const std::string& Text)> AskDuplex;
  // Shows a failure ("Save failed"). Default: a message box.
  std::function<void(const std::string& Text)> ShowFailure;
  // Runs a save dialog in place of exec; answers the dialog's result.
  std::function<int(QFileDialog& Dialog)> RunFileWindow;

  // --- Operations ---
  TNUpMode Mode() const;
  // The first activation: reads the printer and lays the sheets out (once; showing the window
  // does it too).
  void FormActivate();
  // Lays all pages out again on new sheets; nothing before the first activation.
  void Rebuild();
  // The sheets of the last rebuild, in hundredths of an inch.
  const TNUpLayout& Layout() const { return FLayout; }
  const TNUpPaper& Paper() const { return FPaper; }
  // The same sheets as pages of a PDF file FileName; false (a failure shown, no file left)
  // when the writer fails.
  bool MakePdf(const std::string& FileName);
  // The paper size shown in Label1, e.g. 8.5" x 11".
  QString PaperText() const;

  // --- Event handlers ---
  void NPUpChange();
  void ShowBordersClick();
  void PStyleClick();
  void ZoomComboBoxChange();
  void PrintButtonClick();
  void SaveEmfClick();
  void SavePdfClick();
  void FirstBtnClick();
  void PrevPageClick();
  void NextPageClick();
  void LastBtnClick();
  void FormClose();

  // --- Controls, named as on the form ---
  TSheetPreview* Preview = nullptr;
  QComboBox *NPUp = nullptr, *PStyle = nullptr, *ZoomComboBox = nullptr;
  QCheckBox *ShowBorders = nullptr, *Proportional = nullptr, *LaserBox = nullptr;
  QSpinBox *FromPage = nullptr, *ToPage = nullptr, *NumCopies = nullptr;
  QToolButton *PrintButton = nullptr, *SaveEmf = nullptr, *bsSkinSpeedButton1 = nullptr,
              *FirstBtn = nullptr, *PrevPage = nullptr, *NextPage = nullptr, *LastBtn = nullptr,
              *bsSkinSpeedButton2 = nullptr, *bsSkinSpeedButton3 = nullptr, *ExitBtn = nullptr;
  QLabel *PgNbr = nullptr, *Label1 = nullptr, *Label6 = nullptr;
  QLabel* PStyleCaption = nullptr;  // the caption of PStyle

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  void CreateControls();
  void ConnectPreview();
  // Step by step of a rebuild: the sheets' orientation and paper, the drawing, the controls.
  void TakePaper(bool SheetTurned);
  void BuildPages();
  void DrawSheet(TCanvas& Canvas, const TNUpSheet& Sheet, int32_t Resolution);
  void UpdateControls();
  void EnablePrint();
  void ManualDuplex();
  bool AskFile(const QString& Caption, const QString& Filter, const std::string& Name,
               const std::string& Extension, std::string& FileName);
  void Fail(const std::string& Text);

  TCustomMVPrint& FPrint;
  TPrinter& FPrinter;
  QString FTitle = "Print Preview";
  bool FSettingUp = true;
  bool FFirstActivation = true;
  bool FClosed = false;
  TNUpLayout FLayout;
  TNUpPaper FPaper;
};

}  // namespace mvx::app
