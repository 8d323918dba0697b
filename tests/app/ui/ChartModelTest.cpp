// The chart model and its ".tee" file: round trips through the binary and the object text form,
// and the files the reader refuses.
#include "app/ui/ChartModel.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Exception.h"
#include "platform/ObjectText.h"

namespace mvx::app {
namespace {

// Goes through the binary form, so two charts compare equal here when everything the file stores
// is equal, and a mismatch prints as readable object text.
std::string TextOf(TChart& Chart) {
  return ObjectBinaryToText(SaveChart(Chart));
}

// A chart with one series of every kind, point colours and labels, changed axes and an active
// tool: everything the file holds differs from its default somewhere.
std::unique_ptr<TChart> RichChart() {
  auto Chart = MakeDesignedChart();
  Chart->SetColor(0x10E0F0);
  Chart->LeftAxis().SetTitle("Sales");
  Chart->LeftAxis().SetAutomatic(false);
  Chart->LeftAxis().SetMinimum(-50);
  Chart->LeftAxis().SetMaximum(700);
  Chart->BottomAxis().SetGrid(false);
  Chart->Walls().SetVisible(false);
  const TSeriesKind Kinds[] = {skLine, skArea, skPoint, skPie};
  // Numbering starts at 2 because the designed chart already brings the bar series "Series1". The
  // four kinds added here become Series2 to Series5, at indexes 1 to 4.
  int N = 2;
  for (TSeriesKind Kind : Kinds) {
    auto S = TChartSeries::Create(Kind);
    S->SetName("Series" + std::to_string(N));
    S->SetTitle("Kind " + std::to_string(N));
    S->SetSeriesColor(0x00FF00 + N);
    // The points cover values that are easy to lose on the way. 1.5 * N is whole for N = 2 (3) and
    // fractional for N = 3 (4.5), the label holds the quote character that delimits strings in
    // object text, and 1e9 + 0.125 needs more digits than single precision has. The second and
    // third points leave the colour at its default.
    S->Add(1.5 * N, "a'b", 0x123456);
    S->Add(-0.25, "");
    S->Add(1e9 + 0.125, "big");
    // The chart takes over the series and S is empty afterwards, so names, colours and points have
    // to be set before this call.
    Chart->AddSeries(std::move(S));
    ++N;
  }
  Chart->Tool(1).SetActive(true);
  Chart->Tool(3).SetSettings("Note");
  return Chart;
}

TEST(ChartModel, RoundTripKeepsEveryPart) {
  auto Chart = RichChart();
  const std::string Bytes = SaveChart(*Chart);
  const std::string Text = ObjectBinaryToText(Bytes);
  // The chart read back from the text form (where whole values become integers) writes the
  // same bytes and the same text.
  auto Back = LoadChart(ObjectTextToBinary(Text));
  // Comparing saved bytes covers all stored properties at once. The separate checks below also
  // catch a value that was already missing from the first save, which would compare equal on both
  // sides.
  EXPECT_EQ(SaveChart(*Back), Bytes);
  EXPECT_EQ(TextOf(*Back), Text);

  EXPECT_EQ(Back->Title(), "Example Chart");
  EXPECT_EQ(Back->Legend().Title(), "Legend");
  EXPECT_EQ(Back->Legend().Frame(), lfRoundRect);
  EXPECT_EQ(Back->LeftAxis().Minimum(), -50);
  EXPECT_FALSE(Back->Walls().Visible());
  ASSERT_EQ(Back->SeriesCount(), 5);
  const TSeriesKind Expected[] = {skBar, skLine, skArea, skPoint, skPie};
  for (int I = 0; I < 5; ++I)
    EXPECT_EQ(Back->Series(I).Kind(), Expected[I]) << I;
  EXPECT_EQ(Back->Series(0).Name(), "Series1");
  EXPECT_TRUE(Back->Series(0).Marks().Callout());
  EXPECT_EQ(Back->Series(4).Points(), Chart->Series(4).Points());
  ASSERT_EQ(Back->ToolCount(), 4);
  EXPECT_EQ(Back->Tool(1).Kind(), ctPageNumber);
  EXPECT_TRUE(Back->Tool(1).Active());
  EXPECT_EQ(Back->Tool(1).Settings(), "Page %d of %d");
  EXPECT_FALSE(Back->Tool(0).Active());
}

TEST(ChartModel, AssignLookCopiesTheLookButNoSeries) {
  auto Designed = MakeDesignedChart();
  auto Chart = RichChart();
  Chart->SetTitle("Other");
  Chart->Legend().SetVisible(false);
  // RichChart starts from the designed chart, so title, legend, walls and left axis are changed
  // beforehand; otherwise the checks below would pass even if nothing were copied.
  Chart->AssignLook(*Designed);
  EXPECT_EQ(Chart->Title(), "Example Chart");
  EXPECT_TRUE(Chart->Legend().Visible());
  EXPECT_TRUE(Chart->Walls().Visible());
  EXPECT_TRUE(Chart->LeftAxis().Automatic());
  EXPECT_EQ(Chart->SeriesCount(), 5);  // series and tools are not part of the look
  EXPECT_EQ(Chart->Name(), "Chart1");
}

// Object text of a chart whose one bar series holds Body as its "Data" value.
std::string WithData(const std::string& Body) {
  // Body is inserted as it stands, so the caller supplies the list's parentheses and line breaks.
  // A list begins with its point count, followed by three entries for each point: the label, the
  // value and a number. "(1 'a' 1.5 0)" is thus one complete point.
  return "object Chart1: TChart\r\n  Title = 'T'\r\n  object Series1: TBarSeries\r\n"
         "    Data = " +
         Body + "\r\n  end\r\nend\r\n";
}

std::string ManySeries(int Count) {
  std::string Text = "object Chart1: TChart\r\n";
  for (int I = 0; I < Count; ++I)
    Text += "  object S" + std::to_string(I) + ": TLineSeries\r\n  end\r\n";
  return Text + "end\r\n";
}

TEST(ChartModel, BadFilesAreRefused) {
  const std::string Good = SaveChart(*MakeDesignedChart());
  struct Case {
    const char* What;
    std::string Bytes;
  };
  // The cases building on WithData mostly change one thing in an otherwise valid list. With count
  // 2 but a single point the reader runs out of entries, and with 7 in place of 'a' the label is
  // not a string. The truncated cases cut a good file at different depths, down to its last byte.
  const Case Cases[] = {
      {"empty", ""},
      {"not a component stream", "PK\x03\x04 some archive"},
      {"text form instead of binary", ObjectBinaryToText(Good)},
      {"signature only", "TPF0"},
      {"truncated in the header", Good.substr(0, 10)},
      {"truncated in a series", Good.substr(0, Good.size() / 2)},
      {"last byte missing", Good.substr(0, Good.size() - 1)},
      {"unknown class", ObjectTextToBinary("object X: TFancyChart\r\nend\r\n")},
      {"another class of ours", ObjectTextToBinary("object X: TChartTool\r\nend\r\n")},
      {"unknown property", ObjectTextToBinary("object X: TChart\r\n  Depth = 3\r\nend\r\n")},
      {"a chart inside a chart",
       ObjectTextToBinary("object X: TChart\r\n  object Y: TChart\r\n  end\r\nend\r\n")},
      {"a component inside a series",
       ObjectTextToBinary(
           "object X: TChart\r\n  object S: TBarSeries\r\n    object T: TChartTool\r\n"
           "    end\r\n  end\r\nend\r\n")},
      {"too many series", ObjectTextToBinary(ManySeries(MaxChartSeries + 1))},
      {"negative point count", ObjectTextToBinary(WithData("(\r\n -1)"))},
      {"point count over the limit", ObjectTextToBinary(WithData("(\r\n 100001)"))},
      {"point count beyond the data",
       ObjectTextToBinary(WithData("(\r\n 5000\r\n 'a'\r\n 1.5\r\n 0)"))},
      {"count larger than the points",
       ObjectTextToBinary(WithData("(\r\n 2\r\n 'a'\r\n 1.5\r\n 0)"))},
      {"label of the wrong kind", ObjectTextToBinary(WithData("(\r\n 1\r\n 7\r\n 1.5\r\n 0)"))},
      {"points not a list", ObjectTextToBinary(WithData("3"))},
  };
  // The table is built before this loop, so its texts must convert to binary without error; the
  // refusal under test has to come from LoadChart, as an EReadError.
  for (const Case& C : Cases)
    EXPECT_THROW(LoadChart(C.Bytes), EReadError) << C.What;
  // The limits themselves are accepted.
  EXPECT_EQ(LoadChart(ObjectTextToBinary(ManySeries(MaxChartSeries)))->SeriesCount(),
            MaxChartSeries);
  // This list differs from the "count larger than the points" case only in its count, 1 instead of
  // 2, which shows that the count causes that refusal and not the surrounding text.
  EXPECT_EQ(LoadChart(ObjectTextToBinary(WithData("(\r\n 1\r\n 'a'\r\n 1.5\r\n 0)")))
                ->Series(0)
                .Points()
                .size(),
            1u);
}

}  // namespace
}  // namespace mvx::app
