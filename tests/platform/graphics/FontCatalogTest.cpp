// Finding faces: enumeration, the stand-ins for common faces, face choice by style, and the
// canvas font object.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "GraphicsTestSupport.h"
#include "platform/graphics/Font.h"

using namespace mvx::test;

TEST(FontCatalog, EnumeratesAFaceOncePerCharacterSet) {
  RegisterFixedFont();
  const std::vector<TFontFaceInfo> Faces = EnumFontFaces("mvx fixed test");
  std::set<uint8_t> Charsets;
  for (const TFontFaceInfo& Face : Faces) {
    EXPECT_EQ(Face.FaceName, "mvx fixed test");
    EXPECT_TRUE(Face.TrueType);
    EXPECT_TRUE(Face.GlyfOutlines);
    EXPECT_EQ(Face.Weight, 400);
    EXPECT_FALSE(Face.Italic);
    Charsets.insert(Face.Charset);
  }
  EXPECT_EQ(Charsets, (std::set<uint8_t>{ANSI_CHARSET, GREEK_CHARSET, TURKISH_CHARSET, HEBREW_CHARSET, ARABIC_CHARSET,
                                         BALTIC_CHARSET, RUSSIAN_CHARSET, EASTEUROPE_CHARSET}));
  EXPECT_EQ(Faces.size(), Charsets.size());
  EXPECT_TRUE(EnumFontFaces("No Such Face Anywhere").empty());
}

TEST(FontCatalog, CommonFacesStandInThroughMetricCompatibleOnes) {
  struct TCase {
    const char* Face;
    uint8_t PitchAndFamily;
    const char* Family;
  };
  const TCase Cases[] = {
      {"Arial", 0, "Liberation Sans"},          {"times new roman", 0, "Liberation Serif"},
      {"Courier New", 0, "Liberation Mono"},    {"Liberation Serif", 0, "Liberation Serif"},
      {"DejaVu Sans Mono", 0, "DejaVu Sans Mono"}, {"Wingdings", 0, "DejaVu Sans"},
      {"Some Typewriter", FIXED_PITCH, "DejaVu Sans Mono"}, {"Some Roman", 0x10, "DejaVu Serif"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Face);
    EXPECT_EQ(ResolveFontFamily(Case.Face, Case.PitchAndFamily), Case.Family);
  }
  // Exact questions answer exactly: the stand-in is not the face.
  EXPECT_TRUE(FontFamilyInstalled("liberation sans"));
  EXPECT_FALSE(FontFamilyInstalled("Wingdings"));
  // Enumerating a mapped face lists its stand-in's styles under the asked name.
  const std::vector<TFontFaceInfo> Arial = EnumFontFaces("Arial");
  ASSERT_FALSE(Arial.empty());
  bool Bold = false, Italic = false;
  for (const TFontFaceInfo& Face : Arial) {
    EXPECT_EQ(Face.FaceName, "Arial");
    EXPECT_NE(Face.FullName.find("Liberation Sans"), std::string::npos);
    Bold = Bold || Face.Weight >= 700;
    Italic = Italic || Face.Italic;
  }
  EXPECT_TRUE(Bold);
  EXPECT_TRUE(Italic);
}

// A face that is not installed falls back to one of its kind: fontconfig knows many faces by
// name, and the logical font's family (modern, roman, swiss) decides for the rest.
TEST(FontCatalog, MissingFacesFallBackToAFaceOfTheirKind) {
  constexpr uint8_t Modern = 0x30, Roman = 0x10, Swiss = 0x20;
  struct TCase {
    const char* Face;
    uint8_t PitchAndFamily;
    uint8_t Kind;
  };
  const TCase Cases[] = {
      {"Consolas", 0, Modern},         {"Georgia", 0, Roman},
      {"Calibri", 0, Swiss},           {"Unheard Of Face", Modern, Modern},
      {"Unheard Of Face", Roman, Roman}, {"Unheard Of Face", Swiss, Swiss},
      {"Unheard Of Face", FIXED_PITCH, Modern}, {"Unheard Of Face", 0, Swiss},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Face) + " " + std::to_string(Case.PitchAndFamily));
    TLogFont Log;
    Log.lfHeight = -20;
    Log.lfFaceName = Case.Face;
    Log.lfPitchAndFamily = Case.PitchAndFamily;
    TTextMetric Metric;
    TFontHandle::Create(Log)->GetTextMetrics(Metric);
    EXPECT_EQ(Metric.tmPitchAndFamily & 0xF0, Case.Kind) << TFontHandle::Create(Log)->ActualFamily();
    EXPECT_EQ(ResolveFontFamily(Case.Face, Case.PitchAndFamily), TFontHandle::Create(Log)->ActualFamily());
  }
}

TEST(FontCatalog, HandlesChooseTheFaceOfTheStyle) {
  RegisterFixedFont();
  TLogFont Log;
  Log.lfHeight = -20;
  Log.lfFaceName = "Arial";
  Log.lfWeight = FW_BOLD;
  Log.lfItalic = 1;
  const auto BoldItalic = TFontHandle::Create(Log);
  EXPECT_NE(BoldItalic->FileName().find("LiberationSans-BoldItalic"), std::string::npos);
  EXPECT_FALSE(BoldItalic->SimulatedBold());
  TOutlineTextMetric Outline;
  ASSERT_TRUE(BoldItalic->GetOutlineTextMetrics(Outline));
  EXPECT_LT(Outline.otmItalicAngle, 0);  // leans right
  // The fixed font has no bold face: bold is simulated and widens every character by one.
  Log.lfFaceName = FixedFontFamily;
  Log.lfItalic = 0;
  const auto Bold = TFontHandle::Create(Log);
  EXPECT_TRUE(Bold->SimulatedBold());
  EXPECT_EQ(Bold->Advances(u"A"), (std::vector<int32_t>{13}));
  TTextMetric Metric;
  Bold->GetTextMetrics(Metric);
  EXPECT_EQ(Metric.tmWeight, FW_BOLD);
  // lfWidth sets the average width; advances follow it.
  Log.lfWeight = FW_NORMAL;
  Log.lfWidth = 6;
  EXPECT_EQ(TFontHandle::Create(Log)->Advances(u"AB"), (std::vector<int32_t>{6, 6}));
}

TEST(CanvasFont, SizeHeightAndChangeNotification) {
  RegisterFixedFont();
  TFont Font;
  EXPECT_EQ(Font.PixelsPerInch(), 96);
  int Changes = 0;
  Font.OnChange = [&](TFont&) { ++Changes; };
  Font.SetSize(12);
  EXPECT_EQ(Font.Height(), -16);
  EXPECT_EQ(Font.Size(), 12);
  EXPECT_EQ(Changes, 1);
  Font.SetHeight(-16);  // the same value: no change
  Font.SetName(FixedFontFamily);
  EXPECT_EQ(Changes, 2);
  const auto Handle = Font.Handle();
  EXPECT_EQ(Font.Handle(), Handle);  // kept while nothing changes
  Font.SetColor(0x123456);
  EXPECT_EQ(Changes, 3);
  EXPECT_EQ(Font.Handle(), Handle);  // the colour is not part of the logical font
  Font.SetStyle({fsBold, fsUnderline});
  EXPECT_NE(Font.Handle(), Handle);
  EXPECT_EQ(Font.LogFont().lfWeight, FW_BOLD);
  EXPECT_EQ(Font.LogFont().lfUnderline, 1);
  // A change of resolution keeps the height.
  Font.SetPixelsPerInch(72);
  EXPECT_EQ(Font.Height(), -16);
  EXPECT_EQ(Font.Size(), 16);

  TFont Copy;
  Copy.Assign(&Font);
  EXPECT_EQ(Copy.LogFont(), Font.LogFont());
  EXPECT_EQ(Copy.Color(), 0x123456);
  TFont Same;
  Same.SetName(FixedFontFamily);
  Same.SetHeight(-16);
  Same.SetStyle({fsBold, fsUnderline});
  EXPECT_EQ(Same.Handle(), Font.Handle());  // one realised font for one logical font

  TLogFont Log = Font.LogFont();
  Log.lfWidth = 5;
  Log.lfItalic = 1;
  const auto Created = TFontHandle::Create(Log);
  Font.SetHandle(Created);
  EXPECT_EQ(Font.Width(), 5);
  EXPECT_TRUE(Font.Style().Contains(fsItalic));
  EXPECT_EQ(Font.Handle(), Created);
}
