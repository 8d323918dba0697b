// The chart designer's model: a chart with its title, legend, walls and axes, its series of
// points and its tools. Charts are kept in ".tee" files as a binary component stream of these
// registered classes; only these classes are read back from such a file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Persistent.h"
#include "platform/PropertyRegistry.h"
#include "platform/Stream.h"
#include "platform/Types.h"

namespace mvx::app {

// A file holds at most this many series, tools and points per series; a file that claims more
// is refused before anything is made for them.
inline constexpr int32_t MaxChartSeries = 256;
inline constexpr int32_t MaxChartTools = 16;
inline constexpr int32_t MaxSeriesPoints = 100000;

enum TLegendFrame { lfRectangle, lfRoundRect };

class TChartLegend : public TPersistent {
public:
  std::string ClassName() const override { return "TChartLegend"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  const AnsiString& Title() const { return FTitle; }
  void SetTitle(const AnsiString& Value) { FTitle = Value; }
  TLegendFrame Frame() const { return FFrame; }
  void SetFrame(TLegendFrame Value) { FFrame = Value; }
  // A top-to-bottom gradient from Color to EndColor when Gradient is set.
  bool Gradient() const { return FGradient; }
  void SetGradient(bool Value) { FGradient = Value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TColor EndColor() const { return FEndColor; }
  void SetEndColor(TColor Value) { FEndColor = Value; }

private:
  bool FVisible = true;
  AnsiString FTitle;
  TLegendFrame FFrame = lfRectangle;
  bool FGradient = false;
  TColor FColor = 0xFFFFFF;
  TColor FEndColor = 0xFFFFFF;
};

// The back wall of the plot area.
class TChartWalls : public TPersistent {
public:
  std::string ClassName() const override { return "TChartWalls"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  bool Gradient() const { return FGradient; }
  void SetGradient(bool Value) { FGradient = Value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TColor EndColor() const { return FEndColor; }
  void SetEndColor(TColor Value) { FEndColor = Value; }

private:
  bool FVisible = true;
  bool FGradient = false;
  TColor FColor = 0xFFFFFF;
  TColor FEndColor = 0xFFFFFF;
};

// An axis: its range is taken from the values unless Automatic is off.
class TChartAxis : public TPersistent {
public:
  std::string ClassName() const override { return "TChartAxis"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  const AnsiString& Title() const { return FTitle; }
  void SetTitle(const AnsiString& Value) { FTitle = Value; }
  bool Grid() const { return FGrid; }
  void SetGrid(bool Value) { FGrid = Value; }
  bool Automatic() const { return FAutomatic; }
  void SetAutomatic(bool Value) { FAutomatic = Value; }
  int32_t Minimum() const { return FMinimum; }
  void SetMinimum(int32_t Value) { FMinimum = Value; }
  int32_t Maximum() const { return FMaximum; }
  void SetMaximum(int32_t Value) { FMaximum = Value; }

private:
  bool FVisible = true;
  AnsiString FTitle;
  bool FGrid = true;
  bool FAutomatic = true;
  int32_t FMinimum = 0;
  int32_t FMaximum = 100;
};

class TSeriesMarks : public TPersistent {
public:
  std::string ClassName() const override { return "TSeriesMarks"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  // The value written at each point; Callout joins it to its point by a line.
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  bool Callout() const { return FCallout; }
  void SetCallout(bool Value) { FCallout = Value; }

private:
  bool FVisible = false;
  bool FCallout = false;
};

struct TChartPoint {
  std::string Label;
  double Value = 0;
  TColor Color = -1;  // -1 (clNone): the series' colour
  bool operator==(const TChartPoint&) const = default;
};

enum TSeriesKind { skBar, skLine, skArea, skPoint, skPie };

// Where the drag-marks tool left a point's mark: pixels right of and below its own place.
struct TMarkOffset {
  int32_t Point = 0;
  int32_t Dx = 0, Dy = 0;
  bool operator==(const TMarkOffset&) const = default;
};
// Marks move at most this far; a file that says more is refused.
inline constexpr int32_t MaxMarkOffset = 32767;

// A series; its kind is its class (TBarSeries, TLineSeries, TAreaSeries, TPointSeries,
// TPieSeries). The points are streamed as the defined property "Data": a list of their count,
// then label, value and colour of each; the moved marks as "MarkOffsets": their count, then
// point, right and down of each.
class TChartSeries : public TComponent {
public:
  std::string ClassName() const override { return "TChartSeries"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();
  void DefineProperties(TFiler& Filer) override;
  // A series has no components of its own: a stream that gives it one raises EReadError.
  void ReadChild(std::unique_ptr<TComponent> Child) override;

  virtual TSeriesKind Kind() const = 0;
  // A new series of that kind.
  static std::unique_ptr<TChartSeries> Create(TSeriesKind Kind);

  const AnsiString& Title() const { return FTitle; }
  void SetTitle(const AnsiString& Value) { FTitle = Value; }
  TColor SeriesColor() const { return FSeriesColor; }
  void SetSeriesColor(TColor Value) { FSeriesColor = Value; }
  // The name of the values, shown with them ("Bar").
  const AnsiString& ValuesName() const { return FValuesName; }
  void SetValuesName(const AnsiString& Value) { FValuesName = Value; }
  TSeriesMarks& Marks() { return FMarks; }
  const TSeriesMarks& Marks() const { return FMarks; }

  std::vector<TChartPoint>& Points() { return FPoints; }
  const std::vector<TChartPoint>& Points() const { return FPoints; }
  void Add(double Value, const std::string& Label = {}, TColor Color = -1) {
    FPoints.push_back({Label, Value, Color});
  }

  // The marks the user moved, by point (each point once, in the order they were first moved).
  const std::vector<TMarkOffset>& MarkOffsets() const { return FMarkOffsets; }
  void SetMarkOffsets(std::vector<TMarkOffset> Value) { FMarkOffsets = std::move(Value); }
  TMarkOffset MarkOffset(int32_t Point) const;
  void SetMarkOffset(int32_t Point, int32_t Dx, int32_t Dy);

private:
  AnsiString FTitle;
  TColor FSeriesColor = 0xFF0000;
  AnsiString FValuesName;
  TSeriesMarks FMarks;
  std::vector<TChartPoint> FPoints;
  std::vector<TMarkOffset> FMarkOffsets;
};

#define MVX_CHART_SERIES(Name, KindValue)                                                          \
  class Name : public TChartSeries {                                                               \
  public:                                                                                          \
    std::string ClassName() const override { return #Name; }                                       \
    const TTypeInfo& Type() const override { return StaticType(); }                                \
    static const TTypeInfo& StaticType();                                                          \
    TSeriesKind Kind() const override { return KindValue; }                                        \
  }
MVX_CHART_SERIES(TBarSeries, skBar);
MVX_CHART_SERIES(TLineSeries, skLine);
MVX_CHART_SERIES(TAreaSeries, skArea);
MVX_CHART_SERIES(TPointSeries, skPoint);
MVX_CHART_SERIES(TPieSeries, skPie);
#undef MVX_CHART_SERIES

enum TChartToolKind { ctSelector, ctPageNumber, ctDragMarks, ctAnnotation };

// A tool of the chart. Settings is the tool's text: the page number's format ("Page %d of
// %d"), the annotation's text.
class TChartTool : public TComponent {
public:
  std::string ClassName() const override { return "TChartTool"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();
  void ReadChild(std::unique_ptr<TComponent> Child) override;

  TChartToolKind Kind() const { return FKind; }
  void SetKind(TChartToolKind Value) { FKind = Value; }
  bool Active() const { return FActive; }
  void SetActive(bool Value) { FActive = Value; }
  const AnsiString& Settings() const { return FSettings; }
  void SetSettings(const AnsiString& Value) { FSettings = Value; }

private:
  TChartToolKind FKind = ctSelector;
  bool FActive = false;
  AnsiString FSettings;
};

// The chart: its look (title, legend, walls, axes, colour) as published properties, its
// series and tools as children, in that order.
class TChart : public TComponent {
public:
  TChart();
  std::string ClassName() const override { return "TChart"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  const AnsiString& Title() const { return FTitle; }
  void SetTitle(const AnsiString& Value) { FTitle = Value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TChartLegend& Legend() { return FLegend; }
  const TChartLegend& Legend() const { return FLegend; }
  TChartWalls& Walls() { return FWalls; }
  const TChartWalls& Walls() const { return FWalls; }
  TChartAxis& LeftAxis() { return FLeftAxis; }
  const TChartAxis& LeftAxis() const { return FLeftAxis; }
  TChartAxis& BottomAxis() { return FBottomAxis; }
  const TChartAxis& BottomAxis() const { return FBottomAxis; }

  int32_t SeriesCount() const { return int32_t(FSeries.size()); }
  TChartSeries& Series(int32_t Index) const { return *FSeries.at(size_t(Index)); }
  TChartSeries& AddSeries(std::unique_ptr<TChartSeries> Series);
  void DeleteSeries(int32_t Index);
  void RemoveAllSeries() { FSeries.clear(); }
  int32_t ToolCount() const { return int32_t(FTools.size()); }
  TChartTool& Tool(int32_t Index) const { return *FTools.at(size_t(Index)); }
  TChartTool& AddTool(TChartToolKind Kind, const std::string& Settings = {});
  void RemoveAllTools() { FTools.clear(); }

  // The look of Source (everything but series and tools) copied into this chart.
  void AssignLook(const TChart& Source);

  void GetChildren(const std::function<void(TComponent&)>& Proc) const override;
  // Takes series and tools; any other component, or more than the limits allow, raises
  // EReadError.
  void ReadChild(std::unique_ptr<TComponent> Child) override;

private:
  AnsiString FTitle;
  TColor FColor = 0xFFFFFF;
  TChartLegend FLegend;
  TChartWalls FWalls;
  TChartAxis FLeftAxis, FBottomAxis;
  std::vector<std::unique_ptr<TChartSeries>> FSeries;
  std::vector<std::unique_ptr<TChartTool>> FTools;
};

// Registers the chart classes (once; harmless again).
void RegisterChartClasses();

// The chart as a ".tee" file's bytes: the binary component stream.
std::string SaveChart(TChart& Chart);
// A new chart read from those bytes. Raises EReadError with the reason for bytes that are
// not a chart of ours: no component stream, a truncated one, another class, unknown
// properties, counts over the limits.
std::unique_ptr<TChart> LoadChart(const std::string& Bytes);

// The designed start chart: title "Example Chart", a legend titled "Legend" in a round
// rectangle with a gradient, gradient walls, one bar series "Series1" with values "Bar" and
// marks with callouts, and the four tools, inactive.
std::unique_ptr<TChart> MakeDesignedChart();

}  // namespace mvx::app
