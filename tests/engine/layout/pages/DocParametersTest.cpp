// Page setup: defaults and the lines they write, units, twips and RTF keywords, and the page
// parameters through a native-format save and load, where a damaged value fails the load.
#include "engine/model/DocParameters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "engine/model/MVMemoryStream.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/Exception.h"
#include "platform/FailureReason.h"
#include "platform/graphics/DeviceResolution.h"

using namespace mvx;

namespace {

using Lines = std::vector<std::string>;

// Lines are written for values that differ from the inch defaults, so a new object writes none,
// while the same page measured in millimeters differs in every length.
TEST(DocParameters, DefaultsWriteNothingAndOtherUnitsWriteEveryLength) {
  TMVDocParameters P;
  EXPECT_TRUE(P.IsDefault());
  EXPECT_EQ(P.GetMVFLineCount(), 0);

  P.Units = mvuMillimeters;
  // Changing Units does not convert the lengths; this call sets them to the defaults expressed in
  // the new unit, for example a margin of 1.25 inches as 31.75.
  P.ResetInCurrentUnits();
  EXPECT_FALSE(P.IsDefault());
  // The inch defaults are rounded, so the paper is not quite 210 by 297 mm.
  EXPECT_EQ(P.GetMVFLines(), (Lines{"Units=2", "PageHeight=297.0000000044", "PageWidth=209.99999999916", "LeftMargin=31.75",
                                    "RightMargin=31.75", "TopMargin=25.4", "BottomMargin=25.4", "HeaderY=12.7",
                                    "FooterY=12.7"}));

  TMVDocParameters L;
  L.Orientation = poLandscape;
  EXPECT_EQ(L.GetMVFLines(), (Lines{"Orientation=1"}));
  L.LeftMargin = 2.5;
  L.MirrorMargins = true;
  L.ZoomMode = mvzmPageWidth;
  EXPECT_EQ(L.GetMVFLines(), (Lines{"Orientation=1", "LeftMargin=2.5", "ZoomMode=1", "MirrorMargins=1"}));

  TMVDocParameters Copy;
  Copy.Assign(&L);
  EXPECT_EQ(Copy.GetMVFLines(), L.GetMVFLines());
}

// Names are case-sensitive: "leftmargin=9" is skipped like the lines without a name or an equals
// sign, and LeftMargin stays 2.5. Unknown lines do not fail the load.
TEST(DocParameters, ReadsLinesAndSkipsWhatItDoesNotKnow) {
  TMVDocParameters P;
  ASSERT_TRUE(P.LoadFromMVFLines({"LeftMargin=2.5", "no equals sign", "leftmargin=9", "=3", "ZoomPercent=150",
                                  "MirrorMargins=0", "Units=5"}));
  EXPECT_EQ(P.LeftMargin, 2.5L);
  EXPECT_EQ(P.ZoomPercent, 150);
  EXPECT_FALSE(P.MirrorMargins);
  EXPECT_EQ(P.Units, mvuPoints);
  for (const char* Value : {"1", "yes", ""}) {
    P.ReadMVFLine(std::string("MirrorMargins=") + Value);
    EXPECT_TRUE(P.MirrorMargins) << Value;
    // Back to false, so that the next value has to switch the flag on by itself.
    P.MirrorMargins = false;
  }
}

// Units=6 is just past the last unit, points (5). The other lines try a negative ordinal, text, a
// fraction for a whole number, a number too large for 32 bits, a decimal comma and infinity.
TEST(DocParameters, OrdinalsOutsideTheirEnumerationAndBadNumbersAreRefused) {
  const struct {
    const char* Line;
  } Cases[] = {{"Units=6"}, {"Units=-1"}, {"Orientation=2"}, {"ZoomMode=3"}, {"ZoomMode=255"},
               {"Units=x"}, {"ZoomPercent=1.5"}, {"ZoomPercent=99999999999"}, {"TopMargin=1,5"},
               {"TopMargin=inf"}, {"PageWidth="}};
  for (const auto& C : Cases) {
    TMVDocParameters P;
    // Values other than the defaults, so that a refused line that reset or changed them would
    // show.
    P.Units = mvuPicas;
    P.ZoomMode = mvzmFullPage;
    EXPECT_THROW(P.ReadMVFLine(C.Line), EConvertError) << C.Line;
    // Nothing of the refused line is kept.
    EXPECT_EQ(P.Units, mvuPicas) << C.Line;
    EXPECT_EQ(P.ZoomMode, mvzmFullPage) << C.Line;
    EXPECT_EQ(P.TopMargin, 1.0L) << C.Line;
    std::string Reason;
    // Unlike a single refused line, a failed load drops everything: the valid Orientation before
    // the bad line and the units and zoom set above all return to their defaults.
    EXPECT_FALSE(P.LoadFromMVFLines({"Orientation=1", C.Line}, &Reason)) << C.Line;
    EXPECT_TRUE(P.IsDefault()) << C.Line;
    EXPECT_FALSE(Reason.empty());
  }
}

TEST(DocParameters, NumbersUseAPointWhateverTheLocale) {
  // Copied into a string because a later setlocale call may overwrite the text this pointer refers
  // to.
  const std::string Saved = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "de_DE.utf8") == nullptr)
    GTEST_SKIP() << "no locale with a decimal comma";
  TMVDocParameters P;
  P.LeftMargin = 2.5;
  const Lines Written = P.GetMVFLines();
  TMVDocParameters Read;
  const bool Ok = Read.LoadFromMVFLines(Written);
  // Restored before the checks, since a failing ASSERT_TRUE returns at once and would leave the
  // comma locale to later tests.
  std::setlocale(LC_NUMERIC, Saved.c_str());
  EXPECT_EQ(Written, (Lines{"LeftMargin=2.5"}));
  ASSERT_TRUE(Ok);
  EXPECT_EQ(Read.LeftMargin, 2.5L);
}

TEST(DocParameters, TwipsAndRTFKeywords) {
  TMVDocParameters P;
  EXPECT_EQ(P.UnitsToTwips(P.PageWidth), 11906);
  EXPECT_EQ(P.UnitsToTwips(P.PageHeight), 16838);
  EXPECT_EQ(P.GetRTFText(), "\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440"
                            "\\viewscale100\\viewzk0\r\n");
  P.Units = mvuMillimeters;
  EXPECT_EQ(P.UnitsToTwips(25.4L), 1440);
  EXPECT_EQ(P.TwipsToUnits(720), 12.7L);

  // The pixel resolution is shared state, so it is reset before and after. 96 pixels are one inch
  // at 96 per inch, 1440 twips, but 0.8 inch at 120, 1152 twips.
  ResetScreenPixelsPerInch();
  P.Units = mvuPixels;
  EXPECT_EQ(P.UnitsToTwips(96), 1440);
  ASSERT_TRUE(SetScreenPixelsPerInch(120));
  EXPECT_EQ(P.UnitsToTwips(96), 1152);
  ResetScreenPixelsPerInch();

  TMVDocParameters L;
  // Landscape adds its keyword but does not swap paper width and height.
  L.Orientation = poLandscape;
  L.HeaderY = 0.25;
  // RTF numbers the zoom modes differently: \viewzk1 is the full page, while ZoomMode=1 in the
  // native lines is page width.
  L.ZoomMode = mvzmFullPage;
  L.MirrorMargins = true;
  EXPECT_EQ(L.GetRTFText(), "\\landscape\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440"
                            "\\headery360\\viewscale100\\viewzk1\\margmirror\r\n");
}

// Style is declared first because Data takes its address and must be destroyed before it.
struct TNativeDoc {
  TMVStyle Style;
  TMVStandaloneData Data{&Style};
};

std::string Save(TCustomMVData& Data) {
  TMVMemoryStream Stream;
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
  EXPECT_TRUE(SaveMVFToStream(Data, Stream, false, clNone, nullptr, nullptr));
  return Stream.Bytes();
}

bool Load(TCustomMVData& Data, const std::string& Bytes) {
  TMVMemoryStream Stream;
  Stream.WriteString(Bytes);
  // Back to the start, so that loading reads the bytes just written.
  Stream.SetPosition(0);
  TColor Color = clNone;
  return LoadMVFFromStream(Data, Stream, Color, nullptr, nullptr);
}

TEST(DocParameters, TravelThroughTheNativeFormat) {
  TMVDocParameters P;
  P.Units = mvuCentimeters;
  P.ResetInCurrentUnits();
  P.Orientation = poLandscape;
  P.LeftMargin = 1.7L;
  P.ZoomPercent = 75;
  P.ZoomMode = mvzmFullPage;
  P.MirrorMargins = true;

  TNativeDoc Source;
  Source.Data.AddTextNoTag("x", 0, 0);
  Source.Data.DocParameters() = P.GetMVFLines();
  const std::string Bytes = Save(Source.Data);
  EXPECT_NE(Bytes.find("-9 13 0 0 0 0 7\r\nUnits=1\r\nOrientation=1\r\nPageHeight=29.70000000044\r\n"), std::string::npos);

  TNativeDoc Target;
  ASSERT_TRUE(Load(Target.Data, Bytes));
  TMVDocParameters Read;
  ASSERT_TRUE(Read.LoadFromMVFLines(Target.Data.DocParameters()));
  EXPECT_EQ(Read.GetMVFLines(), P.GetMVFLines());
  EXPECT_EQ(Read.Units, mvuCentimeters);
  EXPECT_EQ(Read.ZoomMode, mvzmFullPage);

  // A value outside its enumeration fails the load and the target keeps what it had.
  for (const char* Bad : {"Units=6", "Orientation=7", "ZoomMode=3", "ZoomPercent=a"}) {
    std::string Damaged = Bytes;
    const size_t At = Damaged.find("Units=1");
    // Replaces the seven characters of "Units=1" and leaves the rest as saved, so the bad value
    // alone can make the load fail.
    Damaged.replace(At, 7, Bad);
    TNativeDoc Kept;
    Kept.Data.AddTextNoTag("kept", 0, 0);
    Kept.Data.DocParameters() = {"Units=2"};
    // Cleared for each value, so that the message checked below cannot come from an earlier round.
    ClearFailureReason();
    EXPECT_FALSE(Load(Kept.Data, Damaged)) << Bad;
    EXPECT_NE(FailureReason().find("page parameter"), std::string::npos) << FailureReason();
    EXPECT_EQ(Kept.Data.DocParameters(), (Lines{"Units=2"})) << Bad;
    EXPECT_EQ(Kept.Data.GetItemCount(), 1) << Bad;
  }
}

}  // namespace
