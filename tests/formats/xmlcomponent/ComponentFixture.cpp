#include "tests/formats/xmlcomponent/ComponentFixture.h"

#include <gtest/gtest.h>

#include "engine/model/MVMemoryStream.h"
#include "engine/model/NativeDocument.h"
#include "engine/tables/TableItem.h"
#include "formats/xml/XMLTree.h"
#include "platform/ComponentStream.h"
#include "platform/FailureReason.h"
#include "platform/Stream.h"
#include "tests/support/LayoutFixture.h"

namespace mvx::xmlcomptest {

std::string NativeForm(TCustomMVData& Data) {
  const TMVFOptions Saved = Data.GetMVFOptions();
  TMVFOptions Options = Saved;
  for (TMVFOption O : {mvfoSaveTextStyles, mvfoSaveParaStyles, mvfoSaveBack, mvfoSaveLayout,
                       mvfoSaveDocProperties})
    Options.Exclude(O);
  Data.SetMVFOptions(Options);
  TMVMemoryStream Stream;
  EXPECT_TRUE(SaveMVFToStream(Data, Stream, false, clNone, nullptr, nullptr)) << FailureReason();
  Data.SetMVFOptions(Saved);
  return Stream.Bytes();
}

std::string StyleForm(TMVStyle& Style) {
  std::string Out;
  for (TCollection* Styles : {static_cast<TCollection*>(&Style.TextStyles()),
                              static_cast<TCollection*>(&Style.ParaStyles())}) {
    TMemoryStream Stream;
    WriteCollection(Stream, *Styles);
    Out += Stream.Bytes() + "|";
  }
  return Out;
}

std::string TagForm(const TXMLTag& Tag) {
  std::string Out = "<" + Tag.Name;
  for (int32_t I = 0; I < Tag.Attributes.Count(); ++I)
    Out += " " + Tag.Attributes.Items(I)->Name + "=" + Tag.Attributes.Items(I)->Value;
  Out += ">" + Tag.Text;
  for (int32_t I = 0; I < Tag.Children.Count(); ++I)
    Out += TagForm(*Tag.Children.Items(I));
  return Out + "</>";
}

std::string SaveXml(TMarrowViewXML& Component) {
  TMemoryStream Stream;
  Component.SaveToStream(Stream);
  return Stream.Bytes();
}

void FromBytes(const std::string& Xml, const std::function<void(TStream&)>& Read) {
  TMemoryStream Stream;
  Stream.WriteString(Xml);
  Stream.SetPosition(0);
  Read(Stream);
}

TComponentFixture::TComponentFixture() {
  mvx::RegisterTableItemType();
  F->SetParagraphs({"one", "two"});
  Component.MarrowView = &F->Editor;
}

int32_t TComponentFixture::AddBoldStyle() {
  const int32_t StyleNo = mvx::test::AddTextStyle(F->Sheet);
  F->Sheet.TextStyles().Items(StyleNo)->SetStyle({fsBold});
  F->Sheet.TextStyles().Items(StyleNo)->SetColor(clRed);
  F->Sheet.TextStyles().Items(StyleNo)->SetStyleName("Bold red");
  return StyleNo;
}

std::string TComponentFixture::State() {
  return NativeForm(Data()) + "\n" + StyleForm(F->Sheet) + "\n" + TagForm(Component.Meta()) + "\n" +
         Component.BaseFilePath;
}

}  // namespace mvx::xmlcomptest
