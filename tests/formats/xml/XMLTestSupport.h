// Shared by the XML suites: a document on its own style sheet, saving and loading it through
// the XML format in memory, and the forms documents are compared by.
#pragma once

#include <string>

#include "engine/model/MVStyle.h"
#include "engine/model/StandaloneMVData.h"
#include "formats/xml/XMLDocument.h"

namespace mvx::xmltest {

struct TXmlDoc {
  TMVStyle Style;
  TMVStandaloneData Data{&Style};
};

std::string SaveXml(TXmlDoc& Doc, const TMVXMLSaveOptions& Options = {});
bool LoadXml(TXmlDoc& Doc, const std::string& Xml, const TMVXMLLoadOptions& Options, TMVXMLImageLists& Lists);
// The items in the native format (without style tables).
std::string NativeForm(TCustomMVData& Data);
// The style sheet's text, paragraph and list styles as component text.
std::string NativeStyles(TXmlDoc& Doc);
// xmllint --noout accepts Xml (skipped where xmllint is missing).
void ExpectXmllintAccepts(const std::string& Xml);

}  // namespace mvx::xmltest
