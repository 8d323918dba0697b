// TPdfFrm: the "Pdf Preview" window. It shows the sheets the main window drew into its
// PrintPreview, pages through them, zooms, prints them and closes with result 0 ("Exit") or
// 3 ("PDF": the caller then creates the PDF). The main window builds the sheets.
#pragma once

#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QToolButton;
class TPrinter;

namespace mvx::app {

class TSheetPreview;

class TPdfFrm : public QDialog {
public:
  // The results the window closes with.
  static constexpr int ResultExit = 0;
  static constexpr int ResultCreatePdf = 3;

  explicit TPdfFrm(QWidget* Parent = nullptr);
  ~TPdfFrm() override;

  // The printer the pages go to (borrowed); null, or a printer that is not installed, leaves
  // printing disabled.
  TPrinter* Printer = nullptr;
  // The title of a print job.
  std::string PrintJobTitle = "Print Preview";

  // The page text ("2 of 5") and the buttons that can act now; while the sheets are being
  // built only the page text follows.
  void PrintPreviewChange();
  // Items 0..6 set 50 to 200 per cent, 7 fits the page width, 8 the whole page.
  void ZoomComboBoxChange();
  void FirstBtnClick();
  void PrevPageClick();
  void NextPageClick();
  void LastBtnClick();
  void ExitBtnClick();
  void PdfButtonClick();
  // All sheets, 1 to the total, on Printer in the preview's orientation (the printer's own is
  // given back afterwards). Nothing while the sheets are being built or printed, or without
  // a printer. A printer error is shown in a box.
  void PrintButtonClick();
  // "Page Width" and "100%".
  void bsSkinSpeedButton1Click();
  void bsSkinSpeedButton2Click();

  TSheetPreview* PrintPreview = nullptr;
  QToolButton *FirstBtn = nullptr, *PrevPage = nullptr, *NextPage = nullptr, *LastBtn = nullptr,
              *PdfButton = nullptr, *PrintButton = nullptr, *bsSkinSpeedButton1 = nullptr,
              *bsSkinSpeedButton2 = nullptr, *ExitBtn = nullptr;
  QLabel* PgNbr = nullptr;
  QComboBox* ZoomComboBox = nullptr;

protected:
  void showEvent(QShowEvent* Event) override;

private:
  bool CanPrint() const;
};

}  // namespace mvx::app
