// Shared by the component's suites: an editor on the fixed-metrics font with a component
// pointed at it, and the forms a document, its style sheet and the meta element are compared by.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/edit/MarrowViewEdit.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/MVStyle.h"
#include "formats/xml/component/MarrowViewXML.h"
#include "tests/support/EditorFixture.h"

class TStream;
class TXMLTag;

namespace mvx::xmlcomptest {

// The items in the native format (without style tables), and the text and paragraph styles as
// component text.
std::string NativeForm(TCustomMVData& Data);
std::string StyleForm(TMVStyle& Style);
// The element with its attributes, text and children as one line of text.
std::string TagForm(const TXMLTag& Tag);
// The component's output as bytes.
std::string SaveXml(TMarrowViewXML& Component);
// Runs Read (a load or an insertion) over a memory stream holding Xml.
void FromBytes(const std::string& Xml, const std::function<void(TStream&)>& Read);

// An editor with paragraphs "one" and "two" and a component set to it.
class TComponentFixture {
public:
  TComponentFixture();
  TMarrowViewEdit& Editor() { return F->Editor; }
  TMVEditMVData& Data() { return F->Editor.EditData(); }
  // A second text style, bold and red, and its number.
  int32_t AddBoldStyle();
  // The document, its style sheet, the meta element and BaseFilePath as one string.
  std::string State();

  std::unique_ptr<mvx::test::TEditorFixture> F =
      std::make_unique<mvx::test::TEditorFixture>(320, 200);
  TMarrowViewXML Component;
};

}  // namespace mvx::xmlcomptest
