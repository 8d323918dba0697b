// Style templates streamed with the style sheet: their text and paragraph formatting and the
// sets of properties they define come back, and the base properties of a template's own styles
// are neither written nor accepted.
#include <gtest/gtest.h>

#include "engine/model/EngineRegistration.h"
#include "engine/model/MVStyle.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/StyleTemplates.h"
#include "platform/ComponentStream.h"
#include "platform/PropertyRegistry.h"
#include "platform/Stream.h"

namespace {

std::string Bytes(TMemoryStream& Stream) {
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

TEST(StyleTemplateStreaming, FormattingAndValidSetsRoundTripThroughTheSheet) {
  mvx::RegisterEngineItemClasses();
  TMVStyle Sheet;
  TMVStyleTemplate& Heading = *Sheet.StyleTemplates().Add();
  Heading.SetName("Heading");
  // Assigned from named styles of the sheet: the names and bases must not travel along.
  TFontInfo Font;
  Font.SetStyleName("Body text");
  Font.SetFontName("Serif");
  Font.SetSize(18);
  Font.SetColor(0x0000FF);
  Heading.SetTextStyle(Font);
  TParaInfo Para;
  Para.SetStyleName("Body para");
  Para.SetBaseStyleNo(0);
  Para.SetSpaceBefore(12);
  Para.SetAlignment(mvaCenter);
  Para.SetBiDiMode(mvbdRightToLeft);
  Heading.SetParaStyle(Para);
  Heading.SetValidTextProperties({mvfiFontName, mvfiSize, mvfiColor});
  Heading.SetValidParaProperties1({mvpiSpaceBefore, mvpiAlignment});
  Heading.SetValidParaProperties2({mvpiKeepWithNext, mvpiBiDiMode});

  TMemoryStream Stream;
  mvx::WriteComponent(Stream, Sheet);
  const std::string Written = Bytes(Stream);
  EXPECT_NE(Written.find("TextStyle.FontName"), std::string::npos);
  EXPECT_NE(Written.find("ParaStyle.SpaceBefore"), std::string::npos);
  for (const char* Absent : {"TextStyle.StyleName", "ParaStyle.StyleName", "ParaStyle.BaseStyleNo",
                             "TextStyle.Standard", "StyleTemplateId"})
    EXPECT_EQ(Written.find(Absent), std::string::npos) << Absent;

  Stream.SetPosition(0);
  TMVStyle Back;
  mvx::ReadComponent(Stream, Back);
  ASSERT_EQ(Back.StyleTemplates().Count(), 1);
  TMVStyleTemplate& Read = *Back.StyleTemplates().GetItem(0);
  EXPECT_EQ(Read.Name(), "Heading");
  EXPECT_EQ(Read.TextStyle().FontName(), "Serif");
  EXPECT_EQ(Read.TextStyle().Size(), 18);
  EXPECT_EQ(Read.TextStyle().Color(), TColor(0x0000FF));
  EXPECT_EQ(Read.ParaStyle().SpaceBefore(), 12);
  EXPECT_EQ(Read.ParaStyle().Alignment(), mvaCenter);
  EXPECT_EQ(Read.ParaStyle().BiDiMode(), mvbdRightToLeft);
  EXPECT_EQ(Read.TextStyle().StyleName(), "");
  EXPECT_EQ(Read.ValidTextProperties(), (TMVFontInfoProperties{mvfiFontName, mvfiSize, mvfiColor}));
  EXPECT_EQ(Read.ValidParaProperties1(), (TMVParaInfoProperties{mvpiSpaceBefore, mvpiAlignment}));
  EXPECT_EQ(Read.ValidParaProperties2(), (TMVParaInfoProperties{mvpiKeepWithNext, mvpiBiDiMode}));
  EXPECT_EQ(Read.GetId(), Heading.GetId());

  // The read template applies as the original does.
  TFontInfo Target;
  Read.ApplyToTextStyle(Target, nullptr, true);
  EXPECT_EQ(Target.FontName(), "Serif");
  EXPECT_EQ(Target.Size(), 18);
}

TEST(StyleTemplateStreaming, EmptyValidSetsAreLeftOut) {
  mvx::RegisterEngineItemClasses();
  TMVStyle Sheet;
  Sheet.StyleTemplates().Add();
  TMemoryStream Stream;
  mvx::WriteComponent(Stream, Sheet);
  EXPECT_EQ(Bytes(Stream).find("ValidTextProperties"), std::string::npos);
  EXPECT_EQ(Bytes(Stream).find("ValidParaProperties"), std::string::npos);
}

// Property access by name is what a reader uses for "TextStyle.StyleName" and the like.
TEST(StyleTemplateStreaming, BasePropertiesByNameAreRefused) {
  TMVStyleTemplate Template;
  EXPECT_THROW(SetStrProp(Template.TextStyle(), "StyleName", "x"), EMarrowViewError);
  EXPECT_THROW(SetOrdProp(Template.ParaStyle(), "BaseStyleNo", 2), EMarrowViewError);
  EXPECT_THROW(SetOrdProp(Template.TextStyle(), "StyleTemplateId", 5), EMarrowViewError);
  EXPECT_THROW(SetOrdProp(Template.ParaStyle(), "Standard", 0), EMarrowViewError);
  SetOrdProp(Template.TextStyle(), "Size", 30);
  EXPECT_EQ(Template.TextStyle().Size(), 30);
}

}  // namespace
