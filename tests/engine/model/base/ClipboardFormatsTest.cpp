/*
 * Checks that the four clipboard formats get consecutive identifiers from 0xC000 in one shared
 * registry, whose names match without regard to case. The fixture resets that registry around each
 * test, so the exact numbers expected here do not depend on which test ran before.
 */
#include "engine/model/ClipboardFormats.h"

#include <gtest/gtest.h>

namespace {
class ClipboardFormats : public testing::Test {
protected:
  void SetUp() override { mvx::TClipboardFormatRegistry::Instance().ResetForTests(); }
  void TearDown() override { mvx::TClipboardFormatRegistry::Instance().ResetForTests(); }
};
}  // namespace

TEST_F(ClipboardFormats, TheFourNamesAreRegisteredOnceInOrder) {
  RegisterClipboardFormats();
  RegisterClipboardFormats();  // again: nothing changes
  auto& Registry = mvx::TClipboardFormatRegistry::Instance();
  EXPECT_EQ(ClipboardFormatNative(), 0xC000u);
  EXPECT_EQ(ClipboardFormatRTF(), 0xC001u);
  EXPECT_EQ(ClipboardFormatURL(), 0xC002u);
  EXPECT_EQ(ClipboardFormatHTML(), 0xC003u);
  EXPECT_EQ(Registry.NameOf(ClipboardFormatNative()), "Marrowlet Format");
  EXPECT_EQ(Registry.NameOf(ClipboardFormatRTF()), "Rich Text Format");
  EXPECT_EQ(Registry.NameOf(ClipboardFormatURL()), "UniformResourceLocator");
  EXPECT_EQ(Registry.NameOf(ClipboardFormatHTML()), "HTML Format");
  EXPECT_EQ(Registry.Find("html format"), ClipboardFormatHTML());  // names ignore case
  EXPECT_EQ(Registry.Register("HTML FORMAT"), ClipboardFormatHTML());
  // Still the fifth number: neither the repeated registration nor the lookups above used one up.
  EXPECT_EQ(Registry.Register("Other"), 0xC004u);
  EXPECT_EQ(Registry.Register(""), 0u);
  EXPECT_EQ(Registry.Find("Missing"), 0u);
  EXPECT_EQ(Registry.NameOf(0xBFFF), "");
  EXPECT_EQ(Registry.NameOf(0xC005), "");
}

// Asking for the last format first must register all four in order; registered alone, it would get
// 0xC000.
TEST_F(ClipboardFormats, IdentifiersRegisterTheFormatsWhenStartUpHasNot) {
  EXPECT_EQ(ClipboardFormatHTML(), 0xC003u);  // the order holds even when asked out of order
  EXPECT_EQ(ClipboardFormatNative(), 0xC000u);
}
