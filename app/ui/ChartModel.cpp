/*
 * Builds a chart in memory, copies its look to another chart, and turns it into a binary component
 * stream and back. The StaticType tables list the published properties, and CopyProperties walks
 * the same tables, so a property added there is also copied by AssignLook. Points and moved marks
 * are not in the tables: DefineProperties reads and writes them by hand as lists. Series and tools
 * travel as child components, handed out by GetChildren and taken in by ReadChild. LoadChart
 * registers the classes before it reads, because the stream names the classes to create.
 */
#include "app/ui/ChartModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "platform/ComponentStream.h"
#include "platform/Exception.h"

namespace mvx::app {

namespace {

// The smallest a point can take in the stream: an empty short string, a value and a colour
// as 8-bit integers, two bytes each.
constexpr int64_t MinPointBytes = 6;

// Copies every published property of Source into Dest (same class), descending into owned
// objects.
void CopyProperties(const TPersistent& Source, TPersistent& Dest) {
  // Dest must have Source's class, since properties found through Source's type are set on both
  // objects without a check.
  for (const TPropInfo* P : Source.Type().AllProperties()) {
    // Name and Tag belong to the individual component, so the target keeps its own.
    if (SameIdent(P->Name, "Name") || SameIdent(P->Name, "Tag"))
      continue;
    // The property's kind picks the accessor. A class property is not replaced: the recursion
    // fills the object Dest already owns, so both getters must return non-null. Here they return
    // addresses of members.
    if (P->IsOrdinal())
      P->SetOrd(Dest, P->GetOrd(Source));
    else if (P->Kind == pkString)
      P->SetStr(Dest, P->GetStr(Source));
    else if (P->Kind == pkWideString)
      P->SetWideStr(Dest, P->GetWideStr(Source));
    else if (P->Kind == pkClass)
      CopyProperties(*P->GetObject(Source), *P->GetObject(Dest));
  }
}

}  // namespace

const TTypeInfo& TChartLegend::StaticType() {
  return DefineType<TChartLegend, TPersistent>("TChartLegend", [](auto& B) {
    B.Boolean("Visible", &TChartLegend::Visible, &TChartLegend::SetVisible, true);
    B.String("Title", &TChartLegend::Title, &TChartLegend::SetTitle);
    // The names stand in the order of TLegendFrame's values, lfRectangle 0 and lfRoundRect 1; a
    // new frame goes at the same place in both lists.
    B.Enumeration("Frame", {"lfRectangle", "lfRoundRect"}, &TChartLegend::Frame,
                  &TChartLegend::SetFrame, lfRectangle);
    B.Boolean("Gradient", &TChartLegend::Gradient, &TChartLegend::SetGradient, false);
    B.Color("Color", &TChartLegend::Color, &TChartLegend::SetColor, clWhite);
    B.Color("EndColor", &TChartLegend::EndColor, &TChartLegend::SetEndColor, clWhite);
  });
}

const TTypeInfo& TChartWalls::StaticType() {
  return DefineType<TChartWalls, TPersistent>("TChartWalls", [](auto& B) {
    B.Boolean("Visible", &TChartWalls::Visible, &TChartWalls::SetVisible, true);
    B.Boolean("Gradient", &TChartWalls::Gradient, &TChartWalls::SetGradient, false);
    B.Color("Color", &TChartWalls::Color, &TChartWalls::SetColor, clWhite);
    B.Color("EndColor", &TChartWalls::EndColor, &TChartWalls::SetEndColor, clWhite);
  });
}

const TTypeInfo& TChartAxis::StaticType() {
  return DefineType<TChartAxis, TPersistent>("TChartAxis", [](auto& B) {
    B.Boolean("Visible", &TChartAxis::Visible, &TChartAxis::SetVisible, true);
    B.String("Title", &TChartAxis::Title, &TChartAxis::SetTitle);
    B.Boolean("Grid", &TChartAxis::Grid, &TChartAxis::SetGrid, true);
    B.Boolean("Automatic", &TChartAxis::Automatic, &TChartAxis::SetAutomatic, true);
    // The last argument repeats the field's initial value from the class, here 0 and below 100.
    // Change the two together.
    B.Integer("Minimum", &TChartAxis::Minimum, &TChartAxis::SetMinimum, 0);
    B.Integer("Maximum", &TChartAxis::Maximum, &TChartAxis::SetMaximum, 100);
  });
}

const TTypeInfo& TSeriesMarks::StaticType() {
  return DefineType<TSeriesMarks, TPersistent>("TSeriesMarks", [](auto& B) {
    B.Boolean("Visible", &TSeriesMarks::Visible, &TSeriesMarks::SetVisible, false);
    B.Boolean("Callout", &TSeriesMarks::Callout, &TSeriesMarks::SetCallout, false);
  });
}

const TTypeInfo& TChartSeries::StaticType() {
  return DefineType<TChartSeries, TComponent>("TChartSeries", [](auto& B) {
    B.String("Title", &TChartSeries::Title, &TChartSeries::SetTitle);
    B.Color("SeriesColor", &TChartSeries::SeriesColor, &TChartSeries::SetSeriesColor, clRed);
    B.String("ValuesName", &TChartSeries::ValuesName, &TChartSeries::SetValuesName);
    // The getter hands out a writable pointer to the member even from a const series. There is no
    // setter, as the marks object lives as long as its series and is only filled in place.
    B.Object("Marks", [](const TChartSeries& S) { return &const_cast<TChartSeries&>(S).Marks(); });
  });
}

// The concrete series add no properties of their own, so the builder is empty and the parent type
// TChartSeries supplies the list. The registered name is the class name itself, the same text
// ClassName() returns.
#define MVX_CHART_SERIES_TYPE(Name)                                                                \
  const TTypeInfo& Name::StaticType() {                                                            \
    return DefineType<Name, TChartSeries>(#Name, [](auto&) {});                                    \
  }
MVX_CHART_SERIES_TYPE(TBarSeries)
MVX_CHART_SERIES_TYPE(TLineSeries)
MVX_CHART_SERIES_TYPE(TAreaSeries)
MVX_CHART_SERIES_TYPE(TPointSeries)
MVX_CHART_SERIES_TYPE(TPieSeries)
#undef MVX_CHART_SERIES_TYPE

std::unique_ptr<TChartSeries> TChartSeries::Create(TSeriesKind Kind) {
  // skBar leaves the switch and shares the final return with a value outside the enumeration, so
  // the result is never null.
  switch (Kind) {
  case skLine:
    return std::make_unique<TLineSeries>();
  case skArea:
    return std::make_unique<TAreaSeries>();
  case skPoint:
    return std::make_unique<TPointSeries>();
  case skPie:
    return std::make_unique<TPieSeries>();
  case skBar:
    break;
  }
  return std::make_unique<TBarSeries>();
}

void TChartSeries::DefineProperties(TFiler& Filer) {
  Filer.DefineProperty(
      "Data",
      [this](TReader& Reader) {
        Reader.ReadListBegin();
        const int32_t Count = Reader.ReadInteger();
        // The count is checked against the bytes left before anything is reserved, so a short file
        // cannot demand a large allocation. A count of 1000 needs at least 6000 bytes after the
        // current position; with 5999 it is refused.
        const int64_t Left = Reader.Stream().Size() - Reader.Stream().Position();
        if (Count < 0 || Count > MaxSeriesPoints || int64_t(Count) * MinPointBytes > Left)
          throw EReadError("Point count out of range");
        // Points are gathered in a local vector and moved into the series only after the list end
        // is read. An exception halfway leaves FPoints as it was.
        std::vector<TChartPoint> Points;
        Points.reserve(size_t(Count));
        for (int32_t I = 0; I < Count; ++I) {
          TChartPoint P;
          P.Label = Reader.ReadString();
          const long double Value = Reader.ReadFloat();
          // Tested while still long double, which on some platforms holds values too large for a
          // double. NaN and infinities fail isfinite; 1e300 itself passes, and anything beyond it
          // in either direction is refused.
          if (!std::isfinite(Value) || std::fabs(Value) > 1e300L)
            throw EReadError("Point value out of range");
          P.Value = double(Value);
          P.Color = Reader.ReadInteger();
          Points.push_back(std::move(P));
        }
        Reader.ReadListEnd();
        FPoints = std::move(Points);
      },
      [this](TWriter& Writer) {
        // Must write exactly what the reader above expects, in the same order: count, then label,
        // value and colour. The final argument leaves "Data" out of the stream when there are no
        // points.
        Writer.WriteListBegin();
        Writer.WriteInteger(int64_t(FPoints.size()));
        for (const TChartPoint& P : FPoints) {
          Writer.WriteString(P.Label);
          Writer.WriteFloat(P.Value);
          Writer.WriteInteger(P.Color);
        }
        Writer.WriteListEnd();
      },
      !FPoints.empty());
  Filer.DefineProperty(
      "MarkOffsets",
      [this](TReader& Reader) {
        Reader.ReadListBegin();
        const int32_t Count = Reader.ReadInteger();
        const int64_t Left = Reader.Stream().Size() - Reader.Stream().Position();
        // Three integers of two bytes at least each.
        if (Count < 0 || Count > MaxSeriesPoints || int64_t(Count) * 6 > Left)
          throw EReadError("Mark count out of range");
        std::vector<TMarkOffset> Offsets;
        Offsets.reserve(size_t(Count));
        // Holds the points already placed. For marks on points 3, 5 and 3 the third insert fails
        // and the file is refused, because MarkOffset stops at the first match and would never
        // reach the later entry.
        std::set<int32_t> Seen;
        for (int32_t I = 0; I < Count; ++I) {
          TMarkOffset M;
          M.Point = Reader.ReadInteger();
          M.Dx = Reader.ReadInteger();
          M.Dy = Reader.ReadInteger();
          if (M.Point < 0 || M.Point >= MaxSeriesPoints || std::abs(M.Dx) > MaxMarkOffset ||
              std::abs(M.Dy) > MaxMarkOffset)
            throw EReadError("Mark position out of range");
          if (!Seen.insert(M.Point).second)
            throw EReadError("A mark is placed twice");
          Offsets.push_back(M);
        }
        Reader.ReadListEnd();
        FMarkOffsets = std::move(Offsets);
      },
      [this](TWriter& Writer) {
        Writer.WriteListBegin();
        Writer.WriteInteger(int64_t(FMarkOffsets.size()));
        for (const TMarkOffset& M : FMarkOffsets) {
          Writer.WriteInteger(M.Point);
          Writer.WriteInteger(M.Dx);
          Writer.WriteInteger(M.Dy);
        }
        Writer.WriteListEnd();
      },
      !FMarkOffsets.empty());
}

// Linear search for the first entry of the point. A mark that was never moved gives a zero offset,
// so callers need no separate test.
TMarkOffset TChartSeries::MarkOffset(int32_t Point) const {
  for (const TMarkOffset& M : FMarkOffsets)
    if (M.Point == Point)
      return M;
  return {Point, 0, 0};
}

// Clamps first, so the stored offset stays within what the reader accepts: a Dx of 40000 becomes
// 32767, and -40000 becomes -32767. An existing entry is updated in place, which keeps the order
// of first moves; moving a mark back to 0, 0 keeps its entry too.
void TChartSeries::SetMarkOffset(int32_t Point, int32_t Dx, int32_t Dy) {
  Dx = std::clamp(Dx, -MaxMarkOffset, MaxMarkOffset);
  Dy = std::clamp(Dy, -MaxMarkOffset, MaxMarkOffset);
  for (TMarkOffset& M : FMarkOffsets)
    if (M.Point == Point) {
      M.Dx = Dx;
      M.Dy = Dy;
      return;
    }
  FMarkOffsets.push_back({Point, Dx, Dy});
}

// Child is still owned by the parameter when this throws, so the rejected component is freed.
void TChartSeries::ReadChild(std::unique_ptr<TComponent> Child) {
  throw EReadError("A " + Child->ClassName() + " is not part of a series");
}

void TChartTool::ReadChild(std::unique_ptr<TComponent> Child) {
  throw EReadError("A " + Child->ClassName() + " is not part of a tool");
}

const TTypeInfo& TChartTool::StaticType() {
  return DefineType<TChartTool, TComponent>("TChartTool", [](auto& B) {
    // The names follow the order of TChartToolKind, so ctPageNumber is 1 and ctAnnotation is 3;
    // extend both lists together.
    B.Enumeration("Kind", {"ctSelector", "ctPageNumber", "ctDragMarks", "ctAnnotation"},
                  &TChartTool::Kind, &TChartTool::SetKind, ctSelector);
    B.Boolean("Active", &TChartTool::Active, &TChartTool::SetActive, false);
    B.String("Settings", &TChartTool::Settings, &TChartTool::SetSettings);
  });
}

TChart::TChart() = default;

const TTypeInfo& TChart::StaticType() {
  return DefineType<TChart, TComponent>("TChart", [](auto& B) {
    B.String("Title", &TChart::Title, &TChart::SetTitle);
    B.Color("Color", &TChart::Color, &TChart::SetColor, clWhite);
    // Legend, walls and axes are published as objects inside the chart, which is how AssignLook
    // reaches their colours and titles. Series and tools are left out here and so are not part of
    // the look.
    B.Object("Legend", [](const TChart& C) { return &const_cast<TChart&>(C).Legend(); });
    B.Object("Walls", [](const TChart& C) { return &const_cast<TChart&>(C).Walls(); });
    B.Object("LeftAxis", [](const TChart& C) { return &const_cast<TChart&>(C).LeftAxis(); });
    B.Object("BottomAxis", [](const TChart& C) { return &const_cast<TChart&>(C).BottomAxis(); });
  });
}

// Takes ownership; Series must not be null, as it is dereferenced on return. The vector holds
// pointers, so the returned reference survives later additions and ends when the series is
// deleted.
TChartSeries& TChart::AddSeries(std::unique_ptr<TChartSeries> Series) {
  FSeries.push_back(std::move(Series));
  return *FSeries.back();
}

// An index outside the list is ignored: with three series, -1 and 3 do nothing. Deleting destroys
// the series and moves the later ones down by one index.
void TChart::DeleteSeries(int32_t Index) {
  if (Index >= 0 && Index < SeriesCount())
    FSeries.erase(FSeries.begin() + Index);
}

// The new tool is inactive and has no name yet; the returned reference lets the caller set one, as
// MakeDesignedChart does.
TChartTool& TChart::AddTool(TChartToolKind Kind, const std::string& Settings) {
  auto Tool = std::make_unique<TChartTool>();
  Tool->SetKind(Kind);
  Tool->SetSettings(Settings);
  FTools.push_back(std::move(Tool));
  return *FTools.back();
}

void TChart::AssignLook(const TChart& Source) {
  CopyProperties(Source, *this);
}

// Series come before tools, in list order. ReadChild sorts children by class, so it does not
// depend on this order, but the order within either list is kept.
void TChart::GetChildren(const std::function<void(TComponent&)>& Proc) const {
  for (const auto& S : FSeries)
    Proc(*S);
  for (const auto& T : FTools)
    Proc(*T);
}

void TChart::ReadChild(std::unique_ptr<TComponent> Child) {
  if (auto* S = dynamic_cast<TChartSeries*>(Child.get())) {
    // Checked before ownership is given up, so a refused child is still freed. With 255 series
    // held one more is taken; with 256 it is refused.
    if (SeriesCount() >= MaxChartSeries)
      throw EReadError("Too many series");
    Child.release();
    FSeries.emplace_back(S);
    return;
  }
  if (auto* T = dynamic_cast<TChartTool*>(Child.get())) {
    if (ToolCount() >= MaxChartTools)
      throw EReadError("Too many tools");
    Child.release();
    FTools.emplace_back(T);
    return;
  }
  throw EReadError("A " + Child->ClassName() + " is not part of a chart");
}

// TChartSeries is abstract and cannot be created from a stream, so only its concrete kinds are
// listed. Legend, walls, axes and marks are absent because they are members of their owners, not
// components created by name.
void RegisterChartClasses() {
  RegisterClass<TChart>();
  RegisterClass<TBarSeries>();
  RegisterClass<TLineSeries>();
  RegisterClass<TAreaSeries>();
  RegisterClass<TPointSeries>();
  RegisterClass<TPieSeries>();
  RegisterClass<TChartTool>();
}

std::string SaveChart(TChart& Chart) {
  TMemoryStream Stream;
  mvx::WriteComponent(Stream, Chart);
  return Stream.Bytes();
}

std::unique_ptr<TChart> LoadChart(const std::string& Bytes) {
  RegisterChartClasses();
  // "TPF0" is the signature that opens a binary component stream; other input is turned away
  // before a reader sees it.
  if (Bytes.size() < 4 || Bytes.compare(0, 4, "TPF0") != 0)
    throw EReadError("Not a chart file of this program");
  TMemoryStream Stream;
  Stream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
  // Writing leaves the position at the end, so it is set back for the reader to start at the
  // signature.
  Stream.SetPosition(0);
  std::unique_ptr<TComponent> Read;
  try {
    // An unknown class or a wrong cast is reported as EReadError, the first with its own message;
    // other exceptions pass through unchanged.
    Read = mvx::ReadNewComponent(Stream, "TChart");
  } catch (const EClassNotFound& E) {
    throw EReadError(E.Message());
  } catch (const EInvalidCast&) {
    throw EReadError("Not a chart file of this program");
  }
  auto* Chart = dynamic_cast<TChart*>(Read.get());
  if (Chart == nullptr)
    throw EReadError("Not a chart file of this program");
  // Released only after the cast has succeeded; until then Read owns the component and frees it if
  // the function throws.
  Read.release();
  return std::unique_ptr<TChart>(Chart);
}

std::unique_ptr<TChart> MakeDesignedChart() {
  auto Chart = std::make_unique<TChart>();
  Chart->SetName("Chart1");
  Chart->SetTitle("Example Chart");
  TChartLegend& L = Chart->Legend();
  L.SetTitle("Legend");
  L.SetFrame(lfRoundRect);
  L.SetGradient(true);
  L.SetColor(clWhite);
  L.SetEndColor(0xE0C0A0);
  TChartWalls& W = Chart->Walls();
  W.SetGradient(true);
  W.SetColor(0xF8F0E8);
  W.SetEndColor(0xD0B090);
  auto Bar = std::make_unique<TBarSeries>();
  Bar->SetName("Series1");
  Bar->SetTitle("Series1");
  Bar->SetValuesName("Bar");
  Bar->Marks().SetVisible(true);
  Bar->Marks().SetCallout(true);
  const char* Labels[] = {"Jan", "Feb", "Mar", "Apr", "May"};
  const double Values[] = {125, 310, 215, 450, 380};
  // Labels and values pair up by index, so "Mar" gets 215; the bound must match the length of both
  // arrays. No colour is passed, so the points keep -1 and take the series' colour.
  for (int I = 0; I < 5; ++I)
    Bar->Add(Values[I], Labels[I]);
  // Bar is empty after this move, so its settings and points have to be in place before it.
  Chart->AddSeries(std::move(Bar));
  Chart->AddTool(ctSelector).SetName("ChartTool1");
  Chart->AddTool(ctPageNumber, "Page %d of %d").SetName("ChartTool2");
  Chart->AddTool(ctDragMarks).SetName("ChartTool3");
  Chart->AddTool(ctAnnotation).SetName("ChartTool4");
  return Chart;
}

}  // namespace mvx::app
