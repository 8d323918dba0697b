// TfrmChart: the chart designer window. The user builds a business chart in our chart editor
// dialog, keeps it in ".tee" chart files, exports it as a picture and hands it to the main
// window as a JPEG picture to put into the document.
#pragma once

#include <QDialog>
#include <QImage>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

#include "app/ui/ChartModel.h"

class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QCheckBox;
class QListWidget;
class QTableWidget;
class QToolBar;

namespace mvx::app {

// Our chart editor: the chart's title and legend, and its series (kind, name, colour, marks,
// points as label, value and colour). Works on a copy; Apply puts the copy into the chart.
class TChartEditorDialog : public QDialog {
  Q_OBJECT

public:
  TChartEditorDialog(const TChart& Chart, QWidget* Parent = nullptr);
  // Writes the dialog's chart into Chart (look, series and tools).
  void Apply(TChart& Chart);

  // The controls, named as on the form (tests find them by objectName).
  QLineEdit *TitleEdit = nullptr, *LegendEdit = nullptr, *SeriesTitle = nullptr;
  QCheckBox *LegendVisible = nullptr, *MarksVisible = nullptr;
  QListWidget* SeriesList = nullptr;
  QComboBox* SeriesKind = nullptr;
  QTableWidget* PointsGrid = nullptr;
  // Adds a series of the chosen kind / removes the chosen one.
  void AddSeries();
  void RemoveSeries();

private:
  void ShowSeries(int Index);
  void TakeSeries();
  std::unique_ptr<TChart> FWork;
  int FShown = -1;
};

class TfrmChart : public QMainWindow {
  Q_OBJECT

public:
  explicit TfrmChart(QWidget* Parent = nullptr);
  ~TfrmChart() override;

  TChart& Chart() { return *FChart; }
  // Draws the model again after a change made from outside.
  void ChartChanged();
  // The chart as shown: the view's pixels.
  QImage Picture();

  // The file dialogs; Filter is the export's choice, 1-based. Tests set AskFile in place of
  // the dialogs; it answers false for Cancel.
  enum TChartFileDialog { cfOpen, cfSave, cfExport };
  std::function<bool(TChartFileDialog Kind, std::string& File, int& Filter)> AskFile;
  // Called when the window has been closed (its opener's modal loop ends there).
  std::function<void()> OnClosed;
  // Runs the chart editor in place of its modal loop (tests set it); answers the result.
  std::function<int(TChartEditorDialog& Editor)> RunEditor;

  // The menu commands.
  void New1Click();
  void Open1Click();
  void Save1Click();
  void Exportto1Click();
  void Embed1Click();
  void Exit1Click();
  void Chart2Click();
  void PreviewClick();

  // Loads a chart file in place of the current chart; false (the chart unchanged) after a
  // message naming the file and the reason.
  bool LoadFile(const std::string& File);
  bool SaveFile(const std::string& File);
  // Export: Filter 1 BMP, 2 WMF, 3 EMF; the extension follows the filter.
  bool ExportFile(std::string File, int Filter);

  // The JPEG "Embed in Marrowlet" made (quality 100); empty unless it was used.
  const std::string& EmbeddedPicture() const { return FEmbedded; }
  // The status text.
  QString StatusText() const;

  QChartView* ChartView = nullptr;
  QToolBar* Commander = nullptr;

protected:
  void resizeEvent(QResizeEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  void Rebuild();
  void UpdateStatus();
  void Fail(const std::string& File, const std::string& Reason);

  std::unique_ptr<TChart> FChart;
  std::unique_ptr<TChart> FSpare;  // the designed look, without series and tools
  std::string FEmbedded;
  std::string FLastExport;
  QLabel* FStatus = nullptr;
};

}  // namespace mvx::app
