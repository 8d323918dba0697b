#include "formats/xml/component/MarrowViewXML.h"

#include "formats/xml/XMLTree.h"

TMarrowViewXML::TMarrowViewXML()
    : FMetaTree(std::make_unique<TXMLTree>("")), FImageLists(std::make_unique<TMVXMLImageLists>()) {
  FMeta = FMetaTree->Children.Add("meta", FMetaTree.get(), FMetaTree.get());
}

TMarrowViewXML::~TMarrowViewXML() = default;

void TMarrowViewXML::LoadFromFile(const std::string&) {}
void TMarrowViewXML::LoadFromStream(TStream&) {}
void TMarrowViewXML::InsertFromFile(const std::string&) {}
void TMarrowViewXML::InsertFromStream(TStream&) {}
void TMarrowViewXML::SaveToFile(const std::string&) {}
void TMarrowViewXML::SaveToStream(TStream&) {}
const TXMLTag& TMarrowViewXML::Meta() const { return *FMeta; }
