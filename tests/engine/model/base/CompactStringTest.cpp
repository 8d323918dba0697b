/*
 * Checks a string class against std::string: assignment from lvalues, rvalues and views, copying
 * and moving, then comparison, conversion and concatenation. The expected values are plain
 * strings, so a lost byte or storage shared between copies shows as a mismatch.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/model/CompactString.h"

namespace {

// Whatever way a value comes in, the string holds exactly its bytes, and an empty one leaves
// nothing behind (no block, equal to "").
TEST(CompactString, AssignedValuesKeepTheirBytes) {
  // The explicit length keeps the NUL and the "b" after it; from the literal alone the string
  // would end at "a".
  const std::string WithNul("a\0b", 3);
  const std::string Values[] = {"", "tip", WithNul, std::string(200, 'x')};
  for (const std::string& Value : Values) {
    SCOPED_TRACE(Value.size());
    TMVCompactString FromLvalue, FromRvalue, FromView;
    // Two targets start filled, so assigning "" must also drop old contents; FromView starts
    // empty.
    FromLvalue = "old";
    FromRvalue = "old";
    FromLvalue = Value;
    FromRvalue = std::string(Value);
    FromView = std::string_view(Value);
    for (const TMVCompactString* S : {&FromLvalue, &FromRvalue, &FromView}) {
      EXPECT_EQ(S->str(), Value);
      EXPECT_EQ(S->size(), Value.size());
      EXPECT_EQ(S->empty(), Value.empty());
      EXPECT_TRUE(*S == Value);
      EXPECT_FALSE(*S != Value);
    }
  }
}

TEST(CompactString, CopiesAreIndependent) {
  TMVCompactString Source;
  Source = "first";
  TMVCompactString Copy(Source);
  TMVCompactString Assigned;
  Assigned = Source;
  Source = "second";
  EXPECT_EQ(Copy, "first");
  EXPECT_EQ(Assigned, "first");

  // Self-assignment: an operator that released its own contents before reading the source would
  // lose "second" here.
  const TMVCompactString& Same = Source;
  Source = Same;
  EXPECT_EQ(Source, "second");

  // Source is not read after this, so no state of a moved-from string is relied on.
  TMVCompactString Moved(std::move(Source));
  EXPECT_EQ(Moved, "second");
  Moved = "";
  EXPECT_TRUE(Moved.empty());
  EXPECT_EQ(Moved, TMVCompactString());
}

TEST(CompactString, ComparesAndConvertsLikeAString) {
  TMVCompactString A, B;
  A = "hint";
  B = "hint";
  EXPECT_TRUE(A == B);
  B = "hints";
  EXPECT_TRUE(A != B);
  EXPECT_TRUE(A != TMVCompactString());
  EXPECT_TRUE(TMVCompactString() == "");
  EXPECT_TRUE(std::string("hint") == A);

  const std::string Copy = A;
  const std::string_view View = A;
  EXPECT_EQ(Copy, "hint");
  EXPECT_EQ(View, "hint");
  EXPECT_EQ("[" + A + "]", "[hint]");
  EXPECT_EQ(std::string("<") + A, "<hint");
}

}  // namespace
