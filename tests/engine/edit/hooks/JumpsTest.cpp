// Hyperlinks of an editable document: active only while asked (never touched in a read-only
// editor or a viewer), built from the laid-out hyperlink draw items, and active for the time
// of a save from an editor.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/edit/FixedAreaEditData.h"
#include "tests/support/LayoutFixture.h"

namespace {

// "see " then a hyperlink "here" (its own text style), then " now".
struct TLinkDocument {
  TLinkDocument() {
    const int32_t Link = mvx::test::AddTextStyle(D.Sheet);
    D.Sheet.TextStyles().Items(Link)->SetJump(true);
    D.Sheet.TextStyles().Items(Link)->SetJumpCursor(-21);
    D.Doc.AddTextNoTag("see ", 0, 0);
    D.Doc.AddTextNoTag("here", Link, -1);
    D.Doc.AddTextNoTag(" now", 0, -1);
    D.Doc.Format(false);
  }
  bool Active() const { return (D.Doc.GetControlFlags() & mvflBuildJumps) != 0; }
  mvx::test::TFixedFontDocument<TMVFixedAreaEditData> D;
};

TEST(EditorJumps, ActivatedAndDeactivatedAsAsked) {
  struct {
    const char* Name;
    bool ReadOnly, Force;
    bool AfterActivate, AfterDeactivate;
  } const Cases[] = {
      {"editable", false, false, true, false},
      {"read-only: stays inactive unless forced", true, false, false, false},
      {"read-only, forced: active and kept", true, true, true, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TLinkDocument T;
    T.D.Doc.DeactivateJumps();
    ASSERT_FALSE(T.Active());
    T.D.Doc.ReadOnly = C.ReadOnly;
    T.D.Doc.Interaction().HoverJumpId = 0;
    T.D.Doc.ActivateJumps(C.Force);
    EXPECT_EQ(T.Active(), C.AfterActivate);
    if (C.AfterActivate) {
      ASSERT_EQ(T.D.Doc.Jumps.Count(), 1);
      const TMVJumpInfo& Jump = *T.D.Doc.Jumps[0];
      const TMVDrawLineInfo& Link = *T.D.Doc.DrawItems[Jump.DrawItemNo];
      EXPECT_EQ(Link.ItemNo, 1);
      EXPECT_EQ(std::vector<int32_t>({Jump.Left, Jump.Top, Jump.Width, Jump.Height}),
                std::vector<int32_t>({Link.Left, Link.Top, Link.Width, Link.Height}));
      EXPECT_EQ(Jump.Width, 4 * mvx::test::FixedCharWidth);
      EXPECT_EQ(Jump.Id, T.D.Doc.GetItem(1)->JumpId);
      EXPECT_EQ(Jump.Cursor, -21);
      EXPECT_EQ(T.D.Doc.Interaction().HoverJumpId, -1);
    }
    T.D.Doc.DeactivateJumps();
    EXPECT_EQ(T.Active(), C.AfterDeactivate);
    EXPECT_EQ(T.D.Doc.Jumps.Count(), C.AfterDeactivate ? 1 : 0);
  }
}

TEST(EditorJumps, ActiveWhileSavingFromAnEditor) {
  for (const bool Editor : {true, false}) {
    SCOPED_TRACE(Editor ? "editor" : "viewer");
    TLinkDocument T;
    T.D.Doc.DeactivateJumps();
    if (!Editor) T.D.Doc.SetControlFlags(uint16_t(T.D.Doc.GetControlFlags() & ~mvflEditor));
    int32_t JumpsWhileWriting = -1;
    EXPECT_FALSE(T.D.Doc.SaveWithActiveJumps([&] {
      JumpsWhileWriting = T.D.Doc.Jumps.Count();
      return false;  // the writer's answer goes back as it is
    }));
    EXPECT_EQ(JumpsWhileWriting, Editor ? 1 : 0);
    EXPECT_FALSE(T.Active());
    // A writer that raises leaves them inactive as well.
    EXPECT_THROW(T.D.Doc.SaveWithActiveJumps([]() -> bool { throw std::runtime_error("disk full"); }),
                 std::runtime_error);
    EXPECT_FALSE(T.Active());
  }
}

}  // namespace
