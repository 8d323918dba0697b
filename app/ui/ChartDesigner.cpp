#include "app/ui/ChartDesigner.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScatterSeries>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "app/ui/ChartExport.h"
#include "app/ui/MessageBox.h"
#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/JPEGImage.h"

namespace mvx::app {

namespace {

QColor ToQColor(TColor C) {
  return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF));
}

TColor FromQColor(const QColor& C) {
  return TColor(C.red() | (C.green() << 8) | (C.blue() << 16));
}

QString Q(const std::string& S) {
  return QString::fromLocal8Bit(S.data(), qsizetype(S.size()));
}

std::string S(const QString& Q) {
  return Q.toLocal8Bit().toStdString();
}

QBrush GradientBrush(bool Gradient, TColor From, TColor To) {
  if (!Gradient)
    return QBrush(ToQColor(From));
  QLinearGradient G(0, 0, 0, 1);
  G.setCoordinateMode(QGradient::ObjectBoundingMode);
  G.setColorAt(0, ToQColor(From));
  G.setColorAt(1, ToQColor(To));
  return QBrush(G);
}

std::string ReplaceExtension(const std::string& File, const char* Extension) {
  const size_t Slash = File.find_last_of('/');
  const size_t Dot = File.find_last_of('.');
  if (Dot != std::string::npos && (Slash == std::string::npos || Dot > Slash))
    return File.substr(0, Dot) + Extension;
  return File + Extension;
}

const char* const KindNames[] = {"Bar", "Line", "Area", "Point", "Pie"};

// Copies a chart through its file form: the only complete copy of series and tools.
std::unique_ptr<TChart> CopyChart(const TChart& Chart) {
  return LoadChart(SaveChart(const_cast<TChart&>(Chart)));
}

}  // namespace

// --- The chart editor ----------------------------------------------------------------------

TChartEditorDialog::TChartEditorDialog(const TChart& Chart, QWidget* Parent)
    : QDialog(Parent), FWork(CopyChart(Chart)) {
  setObjectName("ChartEditor1");
  setWindowTitle("Editing Chart");
  auto* Layout = new QVBoxLayout(this);
  auto* Form = new QFormLayout;
  TitleEdit = new QLineEdit(Q(FWork->Title()), this);
  TitleEdit->setObjectName("TitleEdit");
  LegendEdit = new QLineEdit(Q(FWork->Legend().Title()), this);
  LegendEdit->setObjectName("LegendEdit");
  LegendVisible = new QCheckBox("Show legend", this);
  LegendVisible->setObjectName("LegendVisible");
  LegendVisible->setChecked(FWork->Legend().Visible());
  Form->addRow("Title:", TitleEdit);
  Form->addRow("Legend:", LegendEdit);
  Form->addRow(QString(), LegendVisible);
  Layout->addLayout(Form);

  auto* Row = new QHBoxLayout;
  SeriesList = new QListWidget(this);
  SeriesList->setObjectName("SeriesList");
  Row->addWidget(SeriesList);
  auto* Side = new QVBoxLayout;
  SeriesKind = new QComboBox(this);
  SeriesKind->setObjectName("SeriesKind");
  for (const char* K : KindNames)
    SeriesKind->addItem(K);
  auto* Add = new QPushButton("Add", this);
  Add->setObjectName("AddSeries");
  auto* Remove = new QPushButton("Delete", this);
  Remove->setObjectName("DeleteSeries");
  SeriesTitle = new QLineEdit(this);
  SeriesTitle->setObjectName("SeriesTitle");
  MarksVisible = new QCheckBox("Marks", this);
  MarksVisible->setObjectName("MarksVisible");
  Side->addWidget(SeriesKind);
  Side->addWidget(Add);
  Side->addWidget(Remove);
  Side->addWidget(SeriesTitle);
  Side->addWidget(MarksVisible);
  Side->addStretch();
  Row->addLayout(Side);
  Layout->addLayout(Row);

  PointsGrid = new QTableWidget(0, 3, this);
  PointsGrid->setObjectName("PointsGrid");
  PointsGrid->setHorizontalHeaderLabels({"Label", "Value", "Colour"});
  Layout->addWidget(PointsGrid);
  auto* More = new QPushButton("Add point", this);
  More->setObjectName("AddPoint");
  Layout->addWidget(More);

  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Layout->addWidget(Buttons);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(Add, &QPushButton::clicked, this, [this] { AddSeries(); });
  connect(Remove, &QPushButton::clicked, this, [this] { RemoveSeries(); });
  connect(More, &QPushButton::clicked, this, [this] {
    PointsGrid->insertRow(PointsGrid->rowCount());
    PointsGrid->setItem(PointsGrid->rowCount() - 1, 1, new QTableWidgetItem("0"));
  });

  for (int32_t I = 0; I < FWork->SeriesCount(); ++I)
    SeriesList->addItem(Q(FWork->Series(I).Name()));
  connect(SeriesList, &QListWidget::currentRowChanged, this, [this](int Row) {
    TakeSeries();
    ShowSeries(Row);
  });
  if (FWork->SeriesCount() > 0)
    SeriesList->setCurrentRow(0);
}

void TChartEditorDialog::ShowSeries(int Index) {
  FShown = Index;
  PointsGrid->setRowCount(0);
  const bool Valid = Index >= 0 && Index < FWork->SeriesCount();
  SeriesTitle->setEnabled(Valid);
  MarksVisible->setEnabled(Valid);
  if (!Valid)
    return;
  const TChartSeries& Series = FWork->Series(Index);
  SeriesTitle->setText(Q(Series.Title()));
  MarksVisible->setChecked(Series.Marks().Visible());
  SeriesKind->setCurrentIndex(int(Series.Kind()));
  PointsGrid->setRowCount(int(Series.Points().size()));
  for (int R = 0; R < PointsGrid->rowCount(); ++R) {
    const TChartPoint& P = Series.Points()[size_t(R)];
    PointsGrid->setItem(R, 0, new QTableWidgetItem(Q(P.Label)));
    PointsGrid->setItem(R, 1, new QTableWidgetItem(QString::number(P.Value, 'g', 15)));
    PointsGrid->setItem(R, 2,
                        new QTableWidgetItem(P.Color < 0 ? QString() : ToQColor(P.Color).name()));
  }
}

// The shown series' fields and points back into the working chart.
void TChartEditorDialog::TakeSeries() {
  if (FShown < 0 || FShown >= FWork->SeriesCount())
    return;
  TChartSeries& Series = FWork->Series(FShown);
  Series.SetTitle(S(SeriesTitle->text()));
  Series.Marks().SetVisible(MarksVisible->isChecked());
  std::vector<TChartPoint> Points;
  for (int R = 0; R < PointsGrid->rowCount(); ++R) {
    TChartPoint P;
    if (auto* Item = PointsGrid->item(R, 0))
      P.Label = S(Item->text());
    bool Ok = false;
    if (auto* Item = PointsGrid->item(R, 1))
      P.Value = Item->text().toDouble(&Ok);
    if (!Ok || !std::isfinite(P.Value))
      continue;  // a row without a number is no point
    if (auto* Item = PointsGrid->item(R, 2); Item && QColor::isValidColorName(Item->text()))
      P.Color = FromQColor(QColor::fromString(Item->text()));
    Points.push_back(std::move(P));
  }
  Series.Points() = std::move(Points);
}

void TChartEditorDialog::AddSeries() {
  TakeSeries();
  auto Series = TChartSeries::Create(TSeriesKind(std::max(0, SeriesKind->currentIndex())));
  // The first free "SeriesN".
  std::string Name;
  for (int N = 1;; ++N) {
    Name = "Series" + std::to_string(N);
    bool Used = false;
    for (int32_t I = 0; I < FWork->SeriesCount(); ++I)
      Used = Used || SameIdent(FWork->Series(I).Name(), Name);
    if (!Used)
      break;
  }
  Series->SetName(Name);
  Series->SetTitle(Name);
  static const TColor Palette[] = {0x0000FF, 0x00A000, 0xFF8000, 0x00C0FF, 0x800080, 0x808000};
  Series->SetSeriesColor(Palette[size_t(FWork->SeriesCount()) % std::size(Palette)]);
  FWork->AddSeries(std::move(Series));
  FShown = -1;
  SeriesList->addItem(Q(Name));
  SeriesList->setCurrentRow(SeriesList->count() - 1);
}

void TChartEditorDialog::RemoveSeries() {
  const int Row = SeriesList->currentRow();
  if (Row < 0)
    return;
  FShown = -1;
  FWork->DeleteSeries(Row);
  delete SeriesList->takeItem(Row);
  ShowSeries(SeriesList->currentRow());
}

void TChartEditorDialog::Apply(TChart& Chart) {
  TakeSeries();
  FWork->SetTitle(S(TitleEdit->text()));
  FWork->Legend().SetTitle(S(LegendEdit->text()));
  FWork->Legend().SetVisible(LegendVisible->isChecked());
  auto Copy = CopyChart(*FWork);
  Chart.RemoveAllSeries();
  Chart.RemoveAllTools();
  Chart.AssignLook(*Copy);
  for (int32_t I = 0; I < Copy->SeriesCount(); ++I) {
    auto Series = TChartSeries::Create(Copy->Series(I).Kind());
    Series->SetName(Copy->Series(I).Name());
    Series->SetTitle(Copy->Series(I).Title());
    Series->SetSeriesColor(Copy->Series(I).SeriesColor());
    Series->SetValuesName(Copy->Series(I).ValuesName());
    Series->Marks().SetVisible(Copy->Series(I).Marks().Visible());
    Series->Marks().SetCallout(Copy->Series(I).Marks().Callout());
    Series->Points() = Copy->Series(I).Points();
    Chart.AddSeries(std::move(Series));
  }
  for (int32_t I = 0; I < Copy->ToolCount(); ++I) {
    TChartTool& T = Chart.AddTool(Copy->Tool(I).Kind(), Copy->Tool(I).Settings());
    T.SetName(Copy->Tool(I).Name());
    T.SetActive(Copy->Tool(I).Active());
  }
}

// --- The designer window -------------------------------------------------------------------

TfrmChart::TfrmChart(QWidget* Parent) : QMainWindow(Parent), FChart(MakeDesignedChart()) {
  RegisterChartClasses();
  setObjectName("frmChart");
  setWindowTitle("Chart Designer");
  // The spare chart keeps the designed look for "New".
  FSpare = std::make_unique<TChart>();
  FSpare->AssignLook(*FChart);

  ChartView = new QChartView(this);
  ChartView->setObjectName("Chart1");
  ChartView->setRenderHint(QPainter::Antialiasing);
  setCentralWidget(ChartView);

  auto Act = [this](QMenu* Menu, const char* Name, const char* Caption, void (TfrmChart::*Run)()) {
    QAction* A = Menu->addAction(Caption);
    A->setObjectName(Name);
    connect(A, &QAction::triggered, this, [this, Run] { (this->*Run)(); });
    return A;
  };
  QMenu* File1 = menuBar()->addMenu("&File");
  File1->setObjectName("File1");
  QAction* New = Act(File1, "New1", "New", &TfrmChart::New1Click);
  QAction* Open = Act(File1, "Open1", "Open", &TfrmChart::Open1Click);
  QAction* Save = Act(File1, "Save1", "Save", &TfrmChart::Save1Click);
  QAction* Export = Act(File1, "Exportto1", "Export to ...", &TfrmChart::Exportto1Click);
  Act(File1, "Embed1", "Embed in Marrowlet", &TfrmChart::Embed1Click);
  File1->addSeparator();
  Act(File1, "Exit1", "Exit", &TfrmChart::Exit1Click);
  QMenu* Edit1 = menuBar()->addMenu("&Edit");
  Edit1->setObjectName("Edit1");
  QAction* Edit = Act(Edit1, "Chart2", "Chart", &TfrmChart::Chart2Click);

  Commander = addToolBar("Commander");
  Commander->setObjectName("TeeCommander1");
  Commander->addAction(New);
  Commander->addAction(Open);
  Commander->addAction(Save);
  Commander->addAction(Export);
  Commander->addSeparator();
  Commander->addAction(Edit);
  QAction* Preview = Commander->addAction("Print Preview");
  Preview->setObjectName("ChartPreviewer1");
  connect(Preview, &QAction::triggered, this, [this] { PreviewClick(); });

  FStatus = new QLabel(this);
  FStatus->setObjectName("StatusBar1");
  statusBar()->addWidget(FStatus, 1);
  resize(640, 480);
  Rebuild();
}

TfrmChart::~TfrmChart() = default;

void TfrmChart::ChartChanged() {
  Rebuild();
}

void TfrmChart::Rebuild() {
  const TChart& M = *FChart;
  auto* C = new QChart;
  C->setAnimationOptions(QChart::NoAnimation);
  C->setTitle(Q(M.Title()));
  C->setBackgroundBrush(QBrush(ToQColor(M.Color())));
  C->setBackgroundRoundness(0);
  C->setPlotAreaBackgroundVisible(M.Walls().Visible());
  C->setPlotAreaBackgroundBrush(
      GradientBrush(M.Walls().Gradient(), M.Walls().Color(), M.Walls().EndColor()));
  C->setPlotAreaBackgroundPen(QPen(Qt::gray));

  QLegend* L = C->legend();
  L->setVisible(M.Legend().Visible());
  L->setAlignment(Qt::AlignRight);
  L->setBackgroundVisible(true);
  L->setBrush(GradientBrush(M.Legend().Gradient(), M.Legend().Color(), M.Legend().EndColor()));
  L->setPen(QPen(Qt::black));

  // The category labels: those of the longest series with labels, else the point numbers.
  QStringList Categories;
  bool HasAxisSeries = false;
  double Low = 0, High = 0;
  for (int32_t I = 0; I < M.SeriesCount(); ++I) {
    const TChartSeries& Series = M.Series(I);
    if (Series.Kind() == skPie)
      continue;
    HasAxisSeries = true;
    if (qsizetype(Series.Points().size()) > Categories.size()) {
      Categories.clear();
      for (size_t P = 0; P < Series.Points().size(); ++P)
        Categories << (Series.Points()[P].Label.empty() ? QString::number(P + 1)
                                                        : Q(Series.Points()[P].Label));
    }
    for (const TChartPoint& P : Series.Points()) {
      Low = std::min(Low, P.Value);
      High = std::max(High, P.Value);
    }
  }
  QBarCategoryAxis* AxisX = nullptr;
  QValueAxis* AxisY = nullptr;
  if (HasAxisSeries) {
    AxisX = new QBarCategoryAxis;
    AxisX->append(Categories.isEmpty() ? QStringList{"1"} : Categories);
    AxisX->setTitleText(Q(M.BottomAxis().Title()));
    AxisX->setVisible(M.BottomAxis().Visible());
    AxisX->setGridLineVisible(M.BottomAxis().Grid());
    C->addAxis(AxisX, Qt::AlignBottom);
    AxisY = new QValueAxis;
    if (M.LeftAxis().Automatic()) {
      const double Span = High - Low;
      AxisY->setRange(Low < 0 ? Low - Span * 0.1 : 0, High > 0 ? High + Span * 0.1 : 1);
    } else {
      AxisY->setRange(M.LeftAxis().Minimum(), M.LeftAxis().Maximum());
    }
    AxisY->setTitleText(Q(M.LeftAxis().Title()));
    AxisY->setVisible(M.LeftAxis().Visible());
    AxisY->setGridLineVisible(M.LeftAxis().Grid());
    C->addAxis(AxisY, Qt::AlignLeft);
  }

  for (int32_t I = 0; I < M.SeriesCount(); ++I) {
    const TChartSeries& Series = M.Series(I);
    const QColor Color = ToQColor(Series.SeriesColor());
    const bool Marks = Series.Marks().Visible();
    QAbstractSeries* Made = nullptr;
    switch (Series.Kind()) {
    case skBar: {
      auto* Bars = new QBarSeries;
      auto* Set = new QBarSet(Q(Series.Title()));
      Set->setColor(Color);
      for (const TChartPoint& P : Series.Points())
        Set->append(P.Value);
      Bars->append(Set);
      Bars->setLabelsVisible(Marks);
      Bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
      Made = Bars;
      break;
    }
    case skLine:
    case skArea:
    case skPoint: {
      QXYSeries* Xy = Series.Kind() == skPoint ? static_cast<QXYSeries*>(new QScatterSeries)
                                               : static_cast<QXYSeries*>(new QLineSeries);
      for (size_t P = 0; P < Series.Points().size(); ++P)
        Xy->append(double(P), Series.Points()[P].Value);
      Xy->setPointLabelsVisible(Marks);
      Xy->setPointLabelsFormat("@yPoint");
      Xy->setColor(Color);
      if (Series.Kind() == skArea) {
        auto* Area = new QAreaSeries(static_cast<QLineSeries*>(Xy));
        Area->setColor(Color);
        Area->setBorderColor(Color.darker());
        Area->setPointLabelsVisible(Marks);
        Made = Area;
      } else {
        Made = Xy;
      }
      break;
    }
    case skPie: {
      auto* Pie = new QPieSeries;
      for (const TChartPoint& P : Series.Points()) {
        QPieSlice* Slice = Pie->append(Q(P.Label), std::max(0.0, P.Value));
        if (P.Color >= 0)
          Slice->setColor(ToQColor(P.Color));
        Slice->setLabelVisible(Marks);
      }
      Made = Pie;
      break;
    }
    }
    Made->setName(Q(Series.Title()));
    C->addSeries(Made);
    if (Series.Kind() != skPie && AxisX) {
      Made->attachAxis(AxisX);
      Made->attachAxis(AxisY);
    }
  }

  // Active tools that draw: the page number and the annotation.
  int TextY = 4;
  for (int32_t I = 0; I < M.ToolCount(); ++I) {
    const TChartTool& Tool = M.Tool(I);
    if (!Tool.Active())
      continue;
    QString Text;
    if (Tool.Kind() == ctPageNumber) {
      // One page: both numbers are 1.
      Text = Q(Tool.Settings().empty() ? std::string("Page %d of %d") : Tool.Settings());
      Text.replace("%d", "1");
    } else if (Tool.Kind() == ctAnnotation) {
      Text = Q(Tool.Settings());
    }
    if (Text.isEmpty())
      continue;
    auto* Item = new QGraphicsSimpleTextItem(Text, C);
    Item->setPos(6, TextY);
    TextY += 18;
  }

  QChart* Old = ChartView->chart();
  ChartView->setChart(C);
  delete Old;
  UpdateStatus();
}

QImage TfrmChart::Picture() {
  return ChartView->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QString TfrmChart::StatusText() const {
  return FStatus->text();
}

void TfrmChart::UpdateStatus() {
  FStatus->setText(QString("Chart Size (pixels): %1 w  x  %2 h")
                       .arg(ChartView->width())
                       .arg(ChartView->height()));
}

void TfrmChart::resizeEvent(QResizeEvent* Event) {
  QMainWindow::resizeEvent(Event);
  UpdateStatus();
}

void TfrmChart::changeEvent(QEvent* Event) {
  QMainWindow::changeEvent(Event);
  if (Event->type() == QEvent::ActivationChange)
    UpdateStatus();
}

void TfrmChart::closeEvent(QCloseEvent* Event) {
  QMainWindow::closeEvent(Event);
  if (OnClosed)
    OnClosed();
}

void TfrmChart::Fail(const std::string& File, const std::string& Reason) {
  SkinMessageBox(this, Q("Cannot use the chart file " + File + ": " + Reason), "Chart Designer",
                 QMessageBox::Ok, QMessageBox::Warning);
}

void TfrmChart::New1Click() {
  FChart->RemoveAllSeries();
  FChart->RemoveAllTools();
  FChart->AssignLook(*FSpare);
  Rebuild();
}

void TfrmChart::Open1Click() {
  std::string File;
  int Filter = 1;
  if (AskFile) {
    if (!AskFile(cfOpen, File, Filter))
      return;
  } else {
    const QString Name =
        QFileDialog::getOpenFileName(this, "Open", QString(), "Chart Files (*.tee)");
    if (Name.isEmpty())
      return;
    File = Name.toStdString();
  }
  LoadFile(File);
}

bool TfrmChart::LoadFile(const std::string& File) {
  std::string Bytes;
  try {
    TFileStream Stream(File, fmOpenRead | fmShareDenyWrite);
    const int64_t Size = Stream.Size();
    if (Size > 64 * 1024 * 1024)
      throw EReadError("The file is too large for a chart");
    Bytes.resize(size_t(Size));
    Stream.ReadBuffer(Bytes.data(), Size);
  } catch (const Exception& E) {
    Fail(File, E.Message());
    return false;
  }
  std::unique_ptr<TChart> Read;
  try {
    Read = LoadChart(Bytes);
  } catch (const EReadError& E) {
    Fail(File, "it is not a chart file of this program (" + E.Message() + ")");
    return false;
  }
  Read->SetName("Chart1");
  FChart = std::move(Read);
  Rebuild();
  return true;
}

void TfrmChart::Save1Click() {
  std::string File;
  int Filter = 1;
  if (AskFile) {
    if (!AskFile(cfSave, File, Filter))
      return;
  } else {
    const QString Name =
        QFileDialog::getSaveFileName(this, "Save", QString(), "Chart Files (*.tee)");
    if (Name.isEmpty())
      return;
    File = Name.toStdString();
  }
  SaveFile(ReplaceExtension(File, ".tee"));
}

bool TfrmChart::SaveFile(const std::string& File) {
  try {
    const std::string Bytes = SaveChart(*FChart);
    TAtomicFileStream Stream(File);
    Stream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
    Stream.Commit();
    return true;
  } catch (const Exception& E) {
    Fail(File, E.Message());
    return false;
  }
}

void TfrmChart::Exportto1Click() {
  std::string File = FLastExport;
  int Filter = 1;
  if (AskFile) {
    if (!AskFile(cfExport, File, Filter))
      return;
  } else {
    QString Selected;
    const QStringList Filters = {"Bitmap (*.bmp)", "Windows Metafile (*.wmf)",
                                 "Windows Enhanced Metafile (*.emf)"};
    const QString Name = QFileDialog::getSaveFileName(this, "Export to", Q(FLastExport),
                                                      Filters.join(";;"), &Selected);
    if (Name.isEmpty())
      return;
    File = Name.toStdString();
    Filter = int(Filters.indexOf(Selected)) + 1;
  }
  if (ExportFile(File, Filter))
    FLastExport = ReplaceExtension(File, "");
}

bool TfrmChart::ExportFile(std::string File, int Filter) {
  static const char* const Extensions[] = {".bmp", ".wmf", ".emf"};
  if (Filter < 1 || Filter > 3)
    Filter = 1;
  File = ReplaceExtension(File, Extensions[Filter - 1]);
  try {
    std::string Bytes;
    if (Filter == 1)
      Bytes = PictureToBMP(Picture());
    else
      Bytes = ChartToMetafile(*ChartView, Filter == 2);
    TAtomicFileStream Stream(File);
    Stream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
    Stream.Commit();
    return true;
  } catch (const Exception& E) {
    Fail(File, E.Message());
    return false;
  }
}

void TfrmChart::Embed1Click() {
  // The picture goes to the main window in memory; no file is involved.
  FEmbedded = PictureToJPEG(Picture(), 100);
  close();
}

void TfrmChart::Exit1Click() {
  close();
}

void TfrmChart::Chart2Click() {
  TChartEditorDialog Editor(*FChart, this);
  const int Result = RunEditor ? RunEditor(Editor) : Editor.exec();
  if (Result != QDialog::Accepted)
    return;
  Editor.Apply(*FChart);
  Rebuild();
}

void TfrmChart::PreviewClick() {
  QPrinter Printer(QPrinter::HighResolution);
  QPrintPreviewDialog Preview(&Printer, this);
  connect(&Preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* Target) {
    QPainter Painter(Target);
    ChartView->render(&Painter);
  });
  Preview.exec();
}

}  // namespace mvx::app
