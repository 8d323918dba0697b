/*
 * Checks the weights used to score how alike two styles are, where a higher result means a closer
 * match and a strong difference goes negative. It also checks the table of theme functions when no
 * theme library is loaded.
 */
#include "engine/model/StyleMatching.h"
#include "engine/model/VisualStyles.h"

#include <gtest/gtest.h>

#include "platform/Color.h"

namespace {

struct TIntCase {
  int32_t A, B, W, Expected;
};
// The result is W * (1 - |A - B| / |A|), with 1 as the divisor when A is 0. It is not symmetric:
// 10 against 12 gives 800, but 12 against 10 gives 833.
constexpr TIntCase IntCases[] = {
    {10, 10, 1000, 1000}, {10, 15, 1000, 500}, {10, 30, 1000, -1000}, {0, 0, 1000, 1000},
    {0, 3, 1000, -2000},  {-4, -2, 100, 50},   {10, 12, 1000, 800},   {12, 10, 1000, 833},
    {0, 1, 1000, 0},      {4, 5, 2, 2},  // 1.5 rounds to the even 2
};

TEST(StyleMatching, IntegerWeights) {
  for (const TIntCase& C : IntCases) {
    SCOPED_TRACE(testing::Message() << C.A << " " << C.B << " " << C.W);
    EXPECT_EQ(GetIntMatchWeight(C.A, C.B, C.W), C.Expected);
  }
}

TEST(StyleMatching, ColorWeights) {
  // Two absent colours score 3 * W1 + W2, here 30000 + 50000.
  EXPECT_EQ(GetColorMatchWeight(clNone, clNone, 10000, 50000), 80000);
  EXPECT_EQ(GetColorMatchWeight(clNone, clRed, 3333, 3000), 0);
  EXPECT_EQ(GetColorMatchWeight(clRed, clNone, 3333, 3000), 0);
  EXPECT_EQ(GetColorMatchWeight(clRed, clRed, 3333, 3000), 3000);
  EXPECT_EQ(GetColorMatchWeight(clBlack, clWhite, 3333, 3000), -9999);
  // Two dark colours differ but both count as not light, so W2 is still added.
  EXPECT_EQ(GetColorMatchWeight(0x000000, 0x404040, 255, 7), -3 * 64 + 7);
  // System colours are resolved: clWindowText is black.
  EXPECT_EQ(GetColorMatchWeight(clWindowText, clBlack, 3333, 3000), 3000);
}

// Callers must test an entry for null before calling through it.
TEST(VisualStyles, EveryEntryAbsentWithoutThemeLibrary) {
  const mvx::TVisualStyles& V = mvx::VisualStyles();
  EXPECT_EQ(V.Module, nullptr);
  EXPECT_EQ(V.IsThemeActive, nullptr);
  EXPECT_EQ(V.OpenThemeData, nullptr);
  EXPECT_EQ(V.DrawThemeBackground, nullptr);
  EXPECT_EQ(V.IsThemeBackgroundPartiallyTransparent, nullptr);
}

}  // namespace
