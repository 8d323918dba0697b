/*
 * Saves and loads a document through the XML format in memory and turns documents into strings
 * that tests can compare. SaveXml and LoadXml are the two halves of a round trip; NativeForm and
 * NativeStyles then describe the content and the style sheet separately. LoadXml returns its
 * result for the caller to check, while the other steps that can fail record a gtest expectation.
 */
#include "tests/formats/xml/XMLTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/model/MVMemoryStream.h"
#include "engine/model/NativeDocument.h"
#include "platform/ComponentStream.h"
#include "platform/FailureReason.h"
#include "platform/ObjectText.h"
#include "platform/Stream.h"
#include "tests/support/TestSupport.h"

namespace mvx::xmltest {

std::string SaveXml(TXmlDoc& Doc, const TMVXMLSaveOptions& Options) {
  TMemoryStream Stream;
  EXPECT_TRUE(SaveXMLToStream(Doc.Data, Doc.Style, Stream, Options)) << FailureReason();
  return Stream.Bytes();
}

bool LoadXml(TXmlDoc& Doc, const std::string& Xml, const TMVXMLLoadOptions& Options, TMVXMLImageLists& Lists) {
  // A reason left by an earlier operation could otherwise be taken for this load's.
  ClearFailureReason();
  TMemoryStream Stream;
  Stream.WriteString(Xml);
  // Writing leaves the position at the end, so the load needs it moved back to the first byte.
  Stream.SetPosition(0);
  return LoadXMLFromStream(Doc.Data, Doc.Style, Stream, Options, Lists);
}

std::string NativeForm(TCustomMVData& Data) {
  // The options belong to Data and are put back after the save, even a failed one, since
  // EXPECT_TRUE does not return.
  const TMVFOptions Saved = Data.GetMVFOptions();
  TMVFOptions Options = Saved;
  for (TMVFOption O : {mvfoSaveTextStyles, mvfoSaveParaStyles, mvfoSaveBack, mvfoSaveLayout, mvfoSaveDocProperties})
    Options.Exclude(O);
  Data.SetMVFOptions(Options);
  TMVMemoryStream Stream;
  EXPECT_TRUE(SaveMVFToStream(Data, Stream, false, clNone, nullptr, nullptr)) << FailureReason();
  Data.SetMVFOptions(Saved);
  return Stream.Bytes();
}

std::string NativeStyles(TXmlDoc& Doc) {
  std::string Out;
  // A list style's identity is its own and not kept by the format: its levels are compared.
  std::vector<TCollection*> Collections{&Doc.Style.TextStyles(), &Doc.Style.ParaStyles()};
  for (int32_t I = 0; I < Doc.Style.ListStyles().Count(); ++I)
    Collections.push_back(&Doc.Style.ListStyles().GetItem(I)->Levels());
  for (TCollection* Styles : Collections) {
    TMemoryStream Stream;
    WriteCollection(Stream, *Styles);
    // The separator shows where each collection ends, so text moving between neighbours changes
    // the result.
    Out += Stream.Bytes() + "|";
  }
  return Out;
}

// GTEST_SKIP returns from this helper only; the calling test carries on after the call.
void ExpectXmllintAccepts(const std::string& Xml) {
  if (mvx::test::FindTool("xmllint").empty()) GTEST_SKIP() << "xmllint is not installed";
  const mvx::test::ToolResult Result = mvx::test::RunTool({"xmllint", "--noout", "-"}, Xml, 60);
  EXPECT_EQ(Result.ExitCode, 0) << Result.Errors;
}

}  // namespace mvx::xmltest
