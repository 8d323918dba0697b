// TfrmChart: the chart designer window. The user builds a business chart in our chart editor
// dialog, keeps it in ".tee" chart files, exports it as a picture and hands it to the main
// window as a JPEG picture to put into the document.
#pragma once

#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QPointF>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/ChartModel.h"

class QAbstractSeries;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QCheckBox;
class QListWidget;
class QTableWidget;
class QToolBar;

namespace mvx::app {

class TMarkItem;
class THandlesItem;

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

  // What the selector tool picked with the mouse: a series and one of its points (-1: none).
  // A click beside every series picks nothing.
  int32_t SelectedSeries() const { return FSelectedSeries; }
  int32_t SelectedPoint() const { return FSelectedPoint; }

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
  friend class TChartCanvas;
  void Rebuild();
  void UpdateStatus();
  void Fail(const std::string& File, const std::string& Reason);
  bool ToolActive(TChartToolKind Kind) const;
  // The marks, the legend's title and the selection's handles follow the plot area.
  void PlaceOverlays();
  // Where point Point of series Series sits in the chart, and the series and point under Pos
  // (false when none is).
  QPointF Anchor(int32_t Series, int32_t Point) const;
  bool HitTest(const QPointF& Pos, int32_t& Series, int32_t& Point) const;
  // The mouse on the chart, in chart coordinates; true when a tool took the event.
  bool MousePress(const QPointF& Pos);
  bool MouseMove(const QPointF& Pos);
  bool MouseRelease(const QPointF& Pos);

  std::unique_ptr<TChart> FChart;
  std::unique_ptr<TChart> FSpare;  // the designed look, without series and tools
  std::string FEmbedded;
  std::string FLastExport;
  QLabel* FStatus = nullptr;
  // The shown chart's parts: Qt's series by model series (null for none), our marks and the
  // selection's handles (items of the shown chart, which owns them).
  std::vector<QAbstractSeries*> FShownSeries;
  std::vector<TMarkItem*> FMarks;
  THandlesItem* FHandles = nullptr;
  int32_t FSelectedSeries = -1, FSelectedPoint = -1;
  // The mark being dragged, where the drag started and the mark's offset then.
  TMarkItem* FDragged = nullptr;
  QPointF FDragStart;
  TMarkOffset FDragOffset;
};

}  // namespace mvx::app
