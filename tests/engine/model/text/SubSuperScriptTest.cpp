// Sub- and superscript heights of a face that carries no script sizes: a copy of the fixed test
// font without its OS/2 table, registered under a family of its own.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>

#include "TextTestSupport.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/TextStyleRendering.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/QtCanvas.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr const char* PlainFamily = "MVX NoOS2 Test";

// Replaces every occurrence of From by To (same length) in Bytes; the count found.
int ReplaceAll(std::string& Bytes, const std::string& From, const std::string& To) {
  int Found = 0;
  for (size_t At = Bytes.find(From); At != std::string::npos; At = Bytes.find(From, At + To.size())) {
    Bytes.replace(At, From.size(), To);
    ++Found;
  }
  return Found;
}

std::string Utf16BE(const std::string& Ascii) {
  std::string R;
  for (char C : Ascii) {
    R += '\0';
    R += C;
  }
  return R;
}

// The fixed font with its "OS/2" directory entry renamed (the table is then absent to every
// reader) and its family name changed in the name table. Registered once per process; the
// directory is kept for the whole run because the font system reads the file lazily.
void RegisterPlainFont() {
  static mvx::test::TempDir Dir;
  static std::once_flag Once;
  std::call_once(Once, [] {
    std::ifstream In(mvx::test::DataPath("graphics/MVXFixedTest.ttf"), std::ios::binary);
    std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    const uint16_t Tables = uint16_t(uint8_t(Bytes.at(4)) << 8 | uint8_t(Bytes.at(5)));
    bool Renamed = false;
    for (uint16_t I = 0; I < Tables; ++I) {
      const size_t Entry = 12 + size_t(I) * 16;
      if (Bytes.compare(Entry, 4, "OS/2") == 0) {
        Bytes.replace(Entry, 4, "XS/2");
        Renamed = true;
      }
    }
    if (!Renamed || ReplaceAll(Bytes, Utf16BE(mvx::texttest::FixedFamily), Utf16BE(PlainFamily)) == 0)
      throw std::runtime_error("the fixed test font changed its layout");
    const std::string Path = Dir.File("NoOS2.ttf");
    std::ofstream(Path, std::ios::binary).write(Bytes.data(), std::streamsize(Bytes.size()));
    if (!RegisterFontFile(Path))
      throw std::runtime_error("cannot register " + Path);
  });
}

class ScriptSizeFixture : public testing::Test {
protected:
  void SetUp() override {
    RegisterPlainFont();
    mvx::texttest::RegisterFixedFont();
    Image.fill(Qt::white);
  }
  QImage Image{20, 20, QImage::Format_RGB32};
  TQtCanvas Canvas{Image};
  TMVStyle Sheet;
};

TEST_F(ScriptSizeFixture, FaceWithoutScriptSizesTakesTwoThirdsOfTheHeight) {
  // The premise: the face is drawn with, and its outline metrics carry no script sizes.
  Canvas.Font().SetName(PlainFamily);
  Canvas.Font().SetHeight(-16);
  ASSERT_EQ(Canvas.Font().Handle()->ActualFamily(), PlainFamily);
  TOutlineTextMetric Outline;
  Canvas.GetOutlineTextMetrics(Outline);
  ASSERT_EQ(Outline.otmptSubscriptSize.Y, 0);
  ASSERT_EQ(Outline.otmptSuperscriptSize.Y, 0);

  TFontInfo& Style = *Sheet.TextStyles().Items(0);
  struct {
    int32_t FontHeight;
    int32_t Expected;
  } const Cases[] = {{-16, 11}, {-14, 9}, {-13, 9}, {12, 8}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.FontHeight);
    Canvas.Font().SetHeight(C.FontHeight);
    Style.SetSubSuperScriptType(mvsssSubscript);
    EXPECT_EQ(Style.GetSubSuperScriptHeight(Canvas), C.Expected);
    Style.SetSubSuperScriptType(mvsssSuperScript);
    EXPECT_EQ(Style.GetSubSuperScriptHeight(Canvas), C.Expected);
  }
  Style.SetSubSuperScriptType(mvsssNormal);
  EXPECT_EQ(Style.GetSubSuperScriptHeight(Canvas), 0);
}

TEST_F(ScriptSizeFixture, ApplyingAScriptStyleOfSuchAFace) {
  // 12 points at 96 dpi: height -16, so the subscript is 11 pixels high, whether the canvas
  // font is adjusted or created anew for a width scale.
  for (int32_t Scale : {100, 50}) {
    SCOPED_TRACE(Scale);
    TFontInfo& Style = *Sheet.TextStyles().Items(1);
    Style.SetFontName(PlainFamily);
    Style.SetSize(12);
    Style.SetCharScale(Scale);
    Style.SetSubSuperScriptType(mvsssSubscript);
    Sheet.ApplyStyle(Canvas, 1, mvbdUnspecified, false, nullptr, false);
    EXPECT_EQ(Canvas.Font().Height(), -11);
    Sheet.ApplyStyle(Canvas, 1, mvbdUnspecified, false, nullptr, true);
    EXPECT_EQ(Canvas.Font().Height(), -16);
  }
  // A face with script sizes keeps its own.
  TFontInfo& Fixed = *Sheet.TextStyles().Items(2);
  Fixed.SetFontName(mvx::texttest::FixedFamily);
  Fixed.SetSize(12);
  Sheet.ApplyStyle(Canvas, 2, mvbdUnspecified, false, nullptr, false);
  TOutlineTextMetric Outline;
  ASSERT_TRUE(Canvas.GetOutlineTextMetrics(Outline));
  ASSERT_GT(Outline.otmptSuperscriptSize.Y, 0);
  Fixed.SetSubSuperScriptType(mvsssSuperScript);
  Sheet.ApplyStyle(Canvas, 2, mvbdUnspecified, false, nullptr, false);
  EXPECT_EQ(Canvas.Font().Height(), -Outline.otmptSuperscriptSize.Y);
}

}  // namespace
