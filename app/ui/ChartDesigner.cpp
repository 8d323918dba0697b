/*
 * Shows a TChart as a Qt chart and lets the user edit, load, save, export, embed and preview it.
 * FChart is the model: New, a load and an accepted edit change it and then call Rebuild, which
 * makes a fresh QChart with its own marks and handles, and PlaceOverlays sets these over the plot
 * area. Mouse events reach the window's tools through TChartCanvas before Qt handles them. The
 * editor dialog works on a private copy, which Apply writes back.
 */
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
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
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

// A TColor has red in its lowest byte, so 0x0000FF is red. Qt's packed colours have blue there,
// which is why the channels are taken apart one by one.
QColor ToQColor(TColor C) {
  return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF));
}

// The inverse of ToQColor; the alpha channel is dropped.
TColor FromQColor(const QColor& C) {
  return TColor(C.red() | (C.green() << 8) | (C.blue() << 16));
}

// The chart's strings are bytes in the local 8-bit encoding. Passing the length keeps a zero byte
// inside the string from cutting it short.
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
  // In this mode 0 and 1 are the top and bottom of the shape being filled, so the same brush fits
  // walls and legend of whatever size.
  G.setCoordinateMode(QGradient::ObjectBoundingMode);
  G.setColorAt(0, ToQColor(From));
  G.setColorAt(1, ToQColor(To));
  return QBrush(G);
}

std::string ReplaceExtension(const std::string& File, const char* Extension) {
  const size_t Slash = File.find_last_of('/');
  const size_t Dot = File.find_last_of('.');
  // A dot counts only after the last slash: with ".tee", "a.b/plan" becomes "a.b/plan.tee", while
  // "a.b/plan.bmp" becomes "a.b/plan.tee" too. An empty Extension just removes the old one.
  if (Dot != std::string::npos && (Slash == std::string::npos || Dot > Slash))
    return File.substr(0, Dot) + Extension;
  return File + Extension;
}

// The order must match the values of TSeriesKind, because the editor casts between the kind and
// the index in its list.
const char* const KindNames[] = {"Bar", "Line", "Area", "Point", "Pie"};

// Copies a chart through its file form: the only complete copy of series and tools.
std::unique_ptr<TChart> CopyChart(const TChart& Chart) {
  return LoadChart(SaveChart(const_cast<TChart&>(Chart)));
}

}  // namespace

// A point's mark: its value in a white box with a grey frame, placed above the point (out
// from the middle on a pie) and moved by the offset the drag-marks tool left; with a callout a
// line joins it to its point. Coordinates are the chart's.
class TMarkItem : public QGraphicsItem {
public:
  // Series and Point are indexes into the chart, not pointers, so a mark is usable only until
  // series or points are added or removed; Rebuild then makes new marks.
  TMarkItem(int32_t Series, int32_t Point, const QString& Text, bool Callout, QGraphicsItem* Parent)
      : QGraphicsItem(Parent), FSeries(Series), FPoint(Point), FText(Text), FCallout(Callout) {
    setZValue(10);
  }
  int32_t Series() const { return FSeries; }
  int32_t Point() const { return FPoint; }
  // Anchor: the point; Direction: the way out from it (a unit vector); Offset: the move.
  void Place(const QPointF& Anchor, const QPointF& Direction, const QPointF& Offset) {
    // Has to come before FAnchor and FBox change, since boundingRect is computed from them and the
    // scene must still learn the old area to repaint it.
    prepareGeometryChange();
    FAnchor = Anchor;
    const QSizeF Size = TextSize() + QSizeF(6, 2);
    // Straight up, without a callout and with a box 30 by 16, Reach is 4 + 16 / 2 = 12, which
    // leaves the box's lower edge 4 above the point.
    const double Gap = FCallout ? 14 : 4;
    // The box's middle on the line out, far enough that the box does not cover the point.
    const double Reach = Gap + (std::abs(Direction.x()) * Size.width() + std::abs(Direction.y()) * Size.height()) / 2;
    const QPointF Middle = Anchor + Direction * Reach + Offset;
    FBox = QRectF(Middle - QPointF(Size.width() / 2, Size.height() / 2), Size);
  }
  QRectF Box() const { return FBox; }
  QRectF boundingRect() const override {
    // The callout line runs outside the box, so the area has to include the anchor. It is given a
    // size of 1 by 1 because united() ignores a null rectangle; the extra unit on each side leaves
    // room for the pen.
    return FBox.united(QRectF(FAnchor, QSizeF(1, 1))).adjusted(-1, -1, 1, 1);
  }
  void paint(QPainter* Painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    Painter->setRenderHint(QPainter::Antialiasing, false);
    if (FCallout) {
      Painter->setPen(QPen(Qt::black, 0));
      // Clamping the anchor to the box gives the box's nearest point, where the line ends. An
      // anchor inside the box gives a line of no length.
      const QPointF End(std::clamp(FAnchor.x(), FBox.left(), FBox.right()),
                        std::clamp(FAnchor.y(), FBox.top(), FBox.bottom()));
      Painter->drawLine(FAnchor, End);
    }
    Painter->setPen(QPen(Qt::gray, 0));
    Painter->setBrush(Qt::white);
    Painter->drawRect(FBox);
    Painter->setPen(Qt::black);
    Painter->setFont(QFont());  // the font the box was measured in
    Painter->drawText(FBox, Qt::AlignCenter, FText);
  }

private:
  QSizeF TextSize() const {
    const QFontMetricsF Metrics{QFont()};
    return {Metrics.horizontalAdvance(FText), Metrics.height()};
  }
  int32_t FSeries, FPoint;
  QString FText;
  bool FCallout;
  QPointF FAnchor;
  QRectF FBox;
};

// The selector's handles on the picked series: a small black square at each of its points,
// a larger open square around the picked point.
class THandlesItem : public QGraphicsItem {
public:
  explicit THandlesItem(QGraphicsItem* Parent) : QGraphicsItem(Parent) { setZValue(20); }
  // Takes points in the chart's coordinates. An empty list makes the bounding rectangle empty,
  // which is how the handles disappear; a Picked of -1 draws the small squares alone.
  void Set(std::vector<QPointF> Points, int Picked) {
    prepareGeometryChange();
    FPoints = std::move(Points);
    FPicked = Picked;
  }
  QRectF boundingRect() const override {
    QRectF R;
    // The 12 by 12 square around each point covers the larger open square, 10 by 10, together with
    // its pen.
    for (const QPointF& P : FPoints)
      R = R.united(QRectF(P - QPointF(6, 6), QSizeF(12, 12)));
    return R;
  }
  void paint(QPainter* Painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    Painter->setRenderHint(QPainter::Antialiasing, false);
    for (size_t I = 0; I < FPoints.size(); ++I) {
      const QPointF& P = FPoints[I];
      Painter->fillRect(QRectF(P - QPointF(2, 2), QSizeF(5, 5)), Qt::black);
      if (int(I) == FPicked) {
        Painter->setPen(QPen(Qt::black, 0));
        Painter->setBrush(Qt::NoBrush);
        Painter->drawRect(QRectF(P - QPointF(5, 5), QSizeF(10, 10)));
      }
    }
  }

private:
  std::vector<QPointF> FPoints;
  int FPicked = -1;
};

// The chart view: the mouse goes to the window's tools first.
class TChartCanvas : public QChartView {
public:
  explicit TChartCanvas(TfrmChart& Owner) : QChartView(&Owner), FOwner(Owner) {}

protected:
  void mousePressEvent(QMouseEvent* Event) override {
    // A press that a tool has taken is kept from QChartView, so that it does not act on it as
    // well.
    if (Event->button() == Qt::LeftButton && FOwner.MousePress(ChartPos(Event)))
      Event->accept();
    else
      QChartView::mousePressEvent(Event);
  }
  void mouseMoveEvent(QMouseEvent* Event) override {
    if (FOwner.MouseMove(ChartPos(Event)))
      Event->accept();
    else
      QChartView::mouseMoveEvent(Event);
  }
  void mouseReleaseEvent(QMouseEvent* Event) override {
    if (Event->button() == Qt::LeftButton && FOwner.MouseRelease(ChartPos(Event)))
      Event->accept();
    else
      QChartView::mouseReleaseEvent(Event);
  }

private:
  QPointF ChartPos(QMouseEvent* Event) const {
    // Goes from the widget's pixels through the scene to the chart's own coordinates, the ones
    // that marks, anchors and HitTest use.
    return chart()->mapFromScene(mapToScene(Event->position().toPoint()));
  }
  TfrmChart& FOwner;
};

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
    // The value starts as "0" because TakeSeries drops a row without a number. The label and
    // colour cells get no item, which TakeSeries allows for.
    PointsGrid->setItem(PointsGrid->rowCount() - 1, 1, new QTableWidgetItem("0"));
  });

  for (int32_t I = 0; I < FWork->SeriesCount(); ++I)
    SeriesList->addItem(Q(FWork->Series(I).Name()));
  // The fields still belong to the series being left, so they are stored before the new one is
  // shown; the other way round its edits would be lost.
  connect(SeriesList, &QListWidget::currentRowChanged, this, [this](int Row) {
    TakeSeries();
    ShowSeries(Row);
  });
  // Comes after the connection, so that this row change fills the fields through the handler.
  if (FWork->SeriesCount() > 0)
    SeriesList->setCurrentRow(0);
}

void TChartEditorDialog::ShowSeries(int Index) {
  // Set even when Index is out of range: TakeSeries tests it and then stores nothing.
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
  // TakeSeries does not read this box back; its choice is the kind AddSeries creates.
  SeriesKind->setCurrentIndex(int(Series.Kind()));
  PointsGrid->setRowCount(int(Series.Points().size()));
  for (int R = 0; R < PointsGrid->rowCount(); ++R) {
    const TChartPoint& P = Series.Points()[size_t(R)];
    PointsGrid->setItem(R, 0, new QTableWidgetItem(Q(P.Label)));
    PointsGrid->setItem(R, 1, new QTableWidgetItem(QString::number(P.Value, 'g', 15)));
    // A negative colour means that the point has none of its own, shown as an empty cell.
    PointsGrid->setItem(R, 2,
                        new QTableWidgetItem(P.Color < 0 ? QString() : ToQColor(P.Color).name()));
  }
}

// The shown series' fields and points back into the working chart.
void TChartEditorDialog::TakeSeries() {
  // FShown is -1 while no series owns the fields, and may be out of range after a removal.
  if (FShown < 0 || FShown >= FWork->SeriesCount())
    return;
  TChartSeries& Series = FWork->Series(FShown);
  Series.SetTitle(S(SeriesTitle->text()));
  Series.Marks().SetVisible(MarksVisible->isChecked());
  // The points are built anew from the grid, so rows added or emptied there change their number.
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
    // An empty or unknown colour name leaves the point with its default colour.
    if (auto* Item = PointsGrid->item(R, 2); Item && QColor::isValidColorName(Item->text()))
      P.Color = FromQColor(QColor::fromString(Item->text()));
    Points.push_back(std::move(P));
  }
  Series.Points() = std::move(Points);
}

void TChartEditorDialog::AddSeries() {
  // Stores the edits of the series shown so far, before FShown lets go of it below.
  TakeSeries();
  auto Series = TChartSeries::Create(TSeriesKind(std::max(0, SeriesKind->currentIndex())));
  // The first free "SeriesN".
  std::string Name;
  // With Series1 and Series3 in the chart the new one is Series2. The loop ends because the chart
  // has a finite number of series.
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
  // The colour follows from the number of series already there and wraps round: the seventh series
  // has 6 % 6 = 0 and takes the first colour again.
  Series->SetSeriesColor(Palette[size_t(FWork->SeriesCount()) % std::size(Palette)]);
  FWork->AddSeries(std::move(Series));
  // The fields are already stored, so the row change below must only show the new series.
  FShown = -1;
  SeriesList->addItem(Q(Name));
  SeriesList->setCurrentRow(SeriesList->count() - 1);
}

void TChartEditorDialog::RemoveSeries() {
  const int Row = SeriesList->currentRow();
  if (Row < 0)
    return;
  // Without this, the row change caused by the removal would store the deleted series' fields into
  // the one that moves into its place.
  FShown = -1;
  FWork->DeleteSeries(Row);
  delete SeriesList->takeItem(Row);
  // Taking the item out can run the row handler with an index from before the row was gone, so the
  // series is shown again by its final index.
  ShowSeries(SeriesList->currentRow());
}

void TChartEditorDialog::Apply(TChart& Chart) {
  // The fields of the series on show are not yet in FWork; they are stored only on a row change,
  // an addition or here.
  TakeSeries();
  FWork->SetTitle(S(TitleEdit->text()));
  FWork->Legend().SetTitle(S(LegendEdit->text()));
  FWork->Legend().SetVisible(LegendVisible->isChecked());
  auto Copy = CopyChart(*FWork);
  Chart.RemoveAllSeries();
  Chart.RemoveAllTools();
  Chart.AssignLook(*Copy);
  for (int32_t I = 0; I < Copy->SeriesCount(); ++I) {
    // Each series is made afresh in the target, so a property that is not carried over by one of
    // these lines is lost on OK. A new series property has to be added here too.
    auto Series = TChartSeries::Create(Copy->Series(I).Kind());
    Series->SetName(Copy->Series(I).Name());
    Series->SetTitle(Copy->Series(I).Title());
    Series->SetSeriesColor(Copy->Series(I).SeriesColor());
    Series->SetValuesName(Copy->Series(I).ValuesName());
    Series->Marks().SetVisible(Copy->Series(I).Marks().Visible());
    Series->Marks().SetCallout(Copy->Series(I).Marks().Callout());
    Series->Points() = Copy->Series(I).Points();
    Series->SetMarkOffsets(Copy->Series(I).MarkOffsets());
    Chart.AddSeries(std::move(Series));
  }
  for (int32_t I = 0; I < Copy->ToolCount(); ++I) {
    // The dialog has no controls for tools; they are put back as they were, since the target's own
    // were removed above.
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

  ChartView = new TChartCanvas(*this);
  ChartView->setObjectName("Chart1");
  ChartView->setRenderHint(QPainter::Antialiasing);
  setCentralWidget(ChartView);

  // Hands the action back so that the toolbar can hold the same QAction as the menu, with one
  // caption and one handler for both.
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
  // Needs ChartView and FStatus, so it comes after both are made.
  Rebuild();
}

TfrmChart::~TfrmChart() = default;

void TfrmChart::ChartChanged() {
  Rebuild();
}

void TfrmChart::Rebuild() {
  const TChart& M = *FChart;
  // These pointers lead into the QChart on show, which is deleted further down. A drag in progress
  // ends here, because its mark goes too.
  FShownSeries.clear();
  FMarks.clear();
  FHandles = nullptr;
  FDragged = nullptr;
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
  // Qt's legend has no title: ours stands above the entries, inside the legend's frame, which
  // is made high enough (and wide enough) for it.
  if (M.Legend().Visible() && !M.Legend().Title().empty()) {
    // As a child of the legend the title moves, hides and is deleted with it.
    auto* Title = new QGraphicsSimpleTextItem(Q(M.Legend().Title()), L);
    QFont Font = Title->font();
    Font.setBold(true);
    Title->setFont(Font);
    qreal Left = 0, Top = 0, Right = 0, Bottom = 0;
    L->layout()->getContentsMargins(&Left, &Top, &Right, &Bottom);
    const QRectF Box = Title->boundingRect();
    Title->setPos(Left + 2, Top);
    // The entries are pushed down by the title's height: with a top margin of 4 and a title 15
    // high the new margin is 4 + 15 + 2 = 21.
    L->layout()->setContentsMargins(Left, Top + Box.height() + 2, Right, Bottom);
    L->setMinimumWidth(Left + Box.width() + 4 + Right);
  }

  // The category labels: those of the longest series with labels, else the point numbers.
  QStringList Categories;
  bool HasAxisSeries = false;
  // Starting both at 0 keeps zero in the automatic range, even when all values lie on one side of
  // it.
  double Low = 0, High = 0;
  for (int32_t I = 0; I < M.SeriesCount(); ++I) {
    const TChartSeries& Series = M.Series(I);
    if (Series.Kind() == skPie)
      continue;
    HasAxisSeries = true;
    // Among series of equal length the first one keeps its labels. A point without a label shows
    // its number, counted from 1.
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
  // Both stay null when the chart has only pies or no series; the code that attaches axes depends
  // on that.
  QBarCategoryAxis* AxisX = nullptr;
  QValueAxis* AxisY = nullptr;
  if (HasAxisSeries) {
    AxisX = new QBarCategoryAxis;
    // A chart whose series have no points still gets one category, so that the axis is not empty.
    AxisX->append(Categories.isEmpty() ? QStringList{"1"} : Categories);
    AxisX->setTitleText(Q(M.BottomAxis().Title()));
    AxisX->setVisible(M.BottomAxis().Visible());
    AxisX->setGridLineVisible(M.BottomAxis().Grid());
    C->addAxis(AxisX, Qt::AlignBottom);
    AxisY = new QValueAxis;
    if (M.LeftAxis().Automatic()) {
      const double Span = High - Low;
      // Adds a tenth of the span on each side that has values: -50 and 100 give a span of 150 and
      // a range of -65 to 115. With only zeros the range is 0 to 1, so it is not empty.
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
    QAbstractSeries* Made = nullptr;
    switch (Series.Kind()) {
    case skBar: {
      auto* Bars = new QBarSeries;
      auto* Set = new QBarSet(Q(Series.Title()));
      Set->setColor(Color);
      for (const TChartPoint& P : Series.Points())
        Set->append(P.Value);
      Bars->append(Set);
      Made = Bars;
      break;
    }
    case skLine:
    case skArea:
    case skPoint: {
      QXYSeries* Xy = Series.Kind() == skPoint ? static_cast<QXYSeries*>(new QScatterSeries)
                                               : static_cast<QXYSeries*>(new QLineSeries);
      // Point P stands at x = P, which is the middle of category P on the category axis, so lines
      // and points line up with the bars.
      for (size_t P = 0; P < Series.Points().size(); ++P)
        Xy->append(double(P), Series.Points()[P].Value);
      Xy->setColor(Color);
      if (Series.Kind() == skArea) {
        // With no lower line given, the area is filled down to the horizontal axis.
        auto* Area = new QAreaSeries(static_cast<QLineSeries*>(Xy));
        Area->setColor(Color);
        Area->setBorderColor(Color.darker());
        Made = Area;
      } else {
        Made = Xy;
      }
      break;
    }
    case skPie: {
      auto* Pie = new QPieSeries;
      for (const TChartPoint& P : Series.Points()) {
        // Negative values are drawn as nothing; PieSpan counts them the same way, so that marks
        // and clicks match the slices.
        QPieSlice* Slice = Pie->append(Q(P.Label), std::max(0.0, P.Value));
        if (P.Color >= 0)
          Slice->setColor(ToQColor(P.Color));
      }
      Made = Pie;
      break;
    }
    }
    Made->setName(Q(Series.Title()));
    // Has to come before attachAxis, which Qt refuses for a series that is not yet in a chart.
    C->addSeries(Made);
    // One entry for each series, pies included, so that an index into FChart's series is also an
    // index here; Anchor and HitTest rely on it.
    FShownSeries.push_back(Made);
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
      // Replaces both places at once, so the default text reads "Page 1 of 1".
      Text.replace("%d", "1");
    } else if (Tool.Kind() == ctAnnotation) {
      Text = Q(Tool.Settings());
    }
    if (Text.isEmpty())
      continue;
    auto* Item = new QGraphicsSimpleTextItem(Text, C);
    Item->setPos(6, TextY);
    // Page numbers and annotations share one column that grows down from the top left corner.
    TextY += 18;
  }

  // Our own marks, so that the drag-marks tool can move each of them.
  for (int32_t I = 0; I < M.SeriesCount(); ++I) {
    const TChartSeries& Series = M.Series(I);
    if (!Series.Marks().Visible())
      continue;
    for (size_t P = 0; P < Series.Points().size(); ++P)
      FMarks.push_back(new TMarkItem(I, int32_t(P), QString::number(Series.Points()[P].Value, 'g', 15),
                                     Series.Marks().Callout(), C));
  }
  FHandles = new THandlesItem(C);
  // After an edit or a load the picked series or point may no longer exist. The selection is
  // dropped then, because Anchor would read past the end of the points.
  if (FSelectedSeries >= M.SeriesCount() ||
      (FSelectedSeries >= 0 && FSelectedPoint >= int32_t(M.Series(FSelectedSeries).Points().size())))
    FSelectedSeries = FSelectedPoint = -1;

  // QChartView does not delete the chart it had: setChart leaves that one to the caller. Deleting
  // it also removes the old marks and handles, which are its children.
  QChart* Old = ChartView->chart();
  ChartView->setChart(C);
  delete Old;
  // Qt may lay the chart out later and does so again at each resize. The marks and handles do not
  // follow by themselves, so they are placed anew each time the plot area changes.
  connect(C, &QChart::plotAreaChanged, this, [this] { PlaceOverlays(); });
  PlaceOverlays();
  UpdateStatus();
}

bool TfrmChart::ToolActive(TChartToolKind Kind) const {
  for (int32_t I = 0; I < FChart->ToolCount(); ++I)
    if (FChart->Tool(I).Kind() == Kind && FChart->Tool(I).Active())
      return true;
  return false;
}

namespace {

// A pie fills 70 per cent of the smaller side of the plot area, Qt's default.
constexpr double PieShare = 0.7;

// The share of the circle before point Point and the point's own, of a pie's values (negative
// values count as nothing, as drawn).
std::pair<double, double> PieSpan(const TChartSeries& Series, int32_t Point) {
  double Total = 0, Before = 0;
  for (size_t P = 0; P < Series.Points().size(); ++P) {
    const double V = std::max(0.0, Series.Points()[P].Value);
    if (int32_t(P) < Point)
      Before += V;
    Total += V;
  }
  // With no positive value there is no circle to share out, and the division below would be by
  // zero.
  if (Total <= 0)
    return {0, 0};
  // For the values 1, -2 and 3 the total is 4, so point 2 starts at 0.25 and takes 0.75.
  return {Before / Total, std::max(0.0, Series.Points()[size_t(Point)].Value) / Total};
}

// The way out from the pie's middle at a share of the circle, clockwise from the top.
QPointF PieDirection(double Share) {
  // The y axis points down on the screen, hence the minus: share 0 gives (0, -1), the top, and
  // 0.25 gives (1, 0), the right.
  const double Angle = Share * 2 * M_PI;
  return {std::sin(Angle), -std::cos(Angle)};
}

}  // namespace

// Gives the place of a point in the chart's coordinates: for a pie the middle of the slice's outer
// edge, otherwise the mapped value. Both indexes must be valid, and the series must already be in
// FShownSeries.
QPointF TfrmChart::Anchor(int32_t Series, int32_t Point) const {
  const TChartSeries& S = FChart->Series(Series);
  QChart* C = ChartView->chart();
  if (S.Kind() == skPie) {
    const QRectF Plot = C->plotArea();
    const double Radius = std::min(Plot.width(), Plot.height()) * PieShare / 2;
    const auto [Before, Own] = PieSpan(S, Point);
    return Plot.center() + PieDirection(Before + Own / 2) * Radius;
  }
  return C->mapToPosition(QPointF(Point, S.Points()[size_t(Point)].Value), FShownSeries[size_t(Series)]);
}

void TfrmChart::PlaceOverlays() {
  if (!FHandles)
    return;
  for (TMarkItem* Mark : FMarks) {
    const TChartSeries& S = FChart->Series(Mark->Series());
    // The mark of a negative value goes below its point, where y is larger, so that it stays clear
    // of the bar.
    QPointF Direction(0, S.Points()[size_t(Mark->Point())].Value < 0 ? 1 : -1);
    if (S.Kind() == skPie) {
      const auto [Before, Own] = PieSpan(S, Mark->Point());
      Direction = PieDirection(Before + Own / 2);
    }
    // The offset is added to the automatic place and not stored as a position, so a moved mark
    // still follows its point when the window is resized.
    const TMarkOffset Offset = S.MarkOffset(Mark->Point());
    Mark->Place(Anchor(Mark->Series(), Mark->Point()), Direction, QPointF(Offset.Dx, Offset.Dy));
  }
  std::vector<QPointF> Points;
  if (FSelectedSeries >= 0)
    for (size_t P = 0; P < FChart->Series(FSelectedSeries).Points().size(); ++P)
      Points.push_back(Anchor(FSelectedSeries, int32_t(P)));
  // With nothing selected Points is empty, which removes the handles.
  FHandles->Set(std::move(Points), FSelectedPoint);
}

// Finds the point under Pos, looking at marks first and then at the series from top to bottom. On
// a miss it returns false and leaves Series and Point untouched.
bool TfrmChart::HitTest(const QPointF& Pos, int32_t& Series, int32_t& Point) const {
  // A mark stands for its point.
  for (auto It = FMarks.rbegin(); It != FMarks.rend(); ++It)
    if ((*It)->Box().contains(Pos)) {
      Series = (*It)->Series();
      Point = (*It)->Point();
      return true;
    }
  QChart* C = ChartView->chart();
  // The last series is drawn on top: it is asked first.
  for (int32_t I = FChart->SeriesCount() - 1; I >= 0; --I) {
    const TChartSeries& S = FChart->Series(I);
    const int32_t Count = int32_t(S.Points().size());
    if (S.Kind() == skPie) {
      const QRectF Plot = C->plotArea();
      const QPointF Out = Pos - Plot.center();
      const double Radius = std::min(Plot.width(), Plot.height()) * PieShare / 2;
      if (std::hypot(Out.x(), Out.y()) > Radius)
        continue;
      // The inverse of PieDirection: a click right of the middle gives 0.25; one to the left gives
      // -0.25, which the next lines turn into 0.75.
      double Share = std::atan2(Out.x(), -Out.y()) / (2 * M_PI);
      if (Share < 0)
        Share += 1;
      for (int32_t P = 0; P < Count; ++P) {
        const auto [Before, Own] = PieSpan(S, P);
        // The span excludes its end, so a click on a border belongs to one slice only, and a slice
        // of no size cannot be hit.
        if (Own > 0 && Share >= Before && Share < Before + Own) {
          Series = I;
          Point = P;
          return true;
        }
      }
      continue;
    }
    for (int32_t P = Count - 1; P >= 0; --P) {
      const QPointF At = Anchor(I, P);
      // Within 6 units of the point counts as a hit for bars too, so a bar of value 0 can still be
      // picked.
      bool Hit = std::hypot(At.x() - Pos.x(), At.y() - Pos.y()) <= 6;
      if (S.Kind() == skBar) {
        // The bar: half its category wide (Qt's default), from the axis to the value.
        const QPointF A = C->mapToPosition(QPointF(P - 0.25, 0), FShownSeries[size_t(I)]);
        const QPointF B = C->mapToPosition(QPointF(P + 0.25, S.Points()[size_t(P)].Value), FShownSeries[size_t(I)]);
        // The bar's top has a smaller y than its foot, so the rectangle has a negative height for
        // a positive value; contains needs it normalized.
        Hit = Hit || QRectF(A, B).normalized().contains(Pos);
      }
      if (Hit) {
        Series = I;
        Point = P;
        return true;
      }
    }
  }
  return false;
}

bool TfrmChart::MousePress(const QPointF& Pos) {
  // Dragging comes before selecting, so with both tools active a press on a mark starts a drag and
  // leaves the selection alone. The marks are searched from the last, which is drawn on top.
  if (ToolActive(ctDragMarks))
    for (auto It = FMarks.rbegin(); It != FMarks.rend(); ++It)
      if ((*It)->Box().contains(Pos)) {
        FDragged = *It;
        FDragStart = Pos;
        FDragOffset = FChart->Series(FDragged->Series()).MarkOffset(FDragged->Point());
        return true;
      }
  // Without the selector the press goes on to Qt's own handling.
  if (!ToolActive(ctSelector))
    return false;
  int32_t Series = -1, Point = -1;
  // A press on an empty place clears the selection; the event still counts as taken.
  if (!HitTest(Pos, Series, Point))
    Series = Point = -1;
  FSelectedSeries = Series;
  FSelectedPoint = Point;
  PlaceOverlays();
  return true;
}

bool TfrmChart::MouseMove(const QPointF& Pos) {
  if (!FDragged)
    return false;
  const QPointF Moved = Pos - FDragStart;
  // The whole way from the press is added to the offset kept at the press, so rounding does not
  // build up over many small moves: a Dx of 5 and a way of 2.6 give 5 + 3 = 8.
  FChart->Series(FDragged->Series())
      .SetMarkOffset(FDragged->Point(), FDragOffset.Dx + int32_t(std::lround(Moved.x())),
                     FDragOffset.Dy + int32_t(std::lround(Moved.y())));
  // Only the overlays are placed again; a Rebuild here would delete the mark that is being
  // dragged.
  PlaceOverlays();
  return true;
}

bool TfrmChart::MouseRelease(const QPointF& Pos) {
  if (!FDragged)
    return false;
  // Takes in the last stretch, as the release may come at a place no move event reported.
  MouseMove(Pos);
  FDragged = nullptr;
  return true;
}

QImage TfrmChart::Picture() {
  // Taken from the view as it stands, so the picture has the window's current size in pixels, the
  // one the status bar shows.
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
  // When AskFile is set it stands in for Qt's file dialog; false from it means cancelled. Save and
  // export use it the same way.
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
    // Checked before the buffer is sized, so an oversized file costs no memory.
    if (Size > 64 * 1024 * 1024)
      throw EReadError("The file is too large for a chart");
    Bytes.resize(size_t(Size));
    Stream.ReadBuffer(Bytes.data(), Size);
  } catch (const Exception& E) {
    Fail(File, E.Message());
    return false;
  }
  // Parsed into a chart of its own, so a file that cannot be read leaves the one on show as it
  // was.
  std::unique_ptr<TChart> Read;
  try {
    Read = LoadChart(Bytes);
  } catch (const EReadError& E) {
    Fail(File, "it is not a chart file of this program (" + E.Message() + ")");
    return false;
  }
  Read->SetName("Chart1");
  FChart = std::move(Read);
  // Must follow the exchange at once: the marks hold series and point indexes of the chart that
  // was just replaced.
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
    // Done before the stream is opened, so that a failure in it does not involve the file.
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
    // ExportFile counts formats from 1. A filter that is not found gives -1 + 1 = 0, which it
    // turns into the bitmap.
    Filter = int(Filters.indexOf(Selected)) + 1;
  }
  // Remembered only after a success and without the extension, so that the next export can offer
  // the name for another format.
  if (ExportFile(File, Filter))
    FLastExport = ReplaceExtension(File, "");
}

bool TfrmChart::ExportFile(std::string File, int Filter) {
  static const char* const Extensions[] = {".bmp", ".wmf", ".emf"};
  if (Filter < 1 || Filter > 3)
    Filter = 1;
  // The chosen format decides the extension, not the typed name: "plan.bmp" with filter 3 is
  // written as "plan.emf".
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
  // Comes after FEmbedded is set, because closing calls OnClosed, and the picture has to be there
  // by then.
  close();
}

void TfrmChart::Exit1Click() {
  close();
}

void TfrmChart::Chart2Click() {
  TChartEditorDialog Editor(*FChart, this);
  // RunEditor, when set, takes the place of the modal loop and gives the dialog's result.
  const int Result = RunEditor ? RunEditor(Editor) : Editor.exec();
  if (Result != QDialog::Accepted)
    return;
  Editor.Apply(*FChart);
  Rebuild();
}

void TfrmChart::PreviewClick() {
  QPrinter Printer(QPrinter::HighResolution);
  QPrintPreviewDialog Preview(&Printer, this);
  // The preview asks for this again whenever it needs the page, for instance after a change of
  // paper. The view is drawn through the painter, scaled to the page, and not copied from the
  // screen.
  connect(&Preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* Target) {
    QPainter Painter(Target);
    ChartView->render(&Painter);
  });
  Preview.exec();
}

}  // namespace mvx::app
