/*
 * Turns a viewer's settings into attributes of one XML tag and back. Saving takes two calls, so
 * the caller can put other attributes between them. Loading is one pass over the attributes in
 * file order: the name is lower-cased, LoadViewSetting handles what viewers and editors share, and
 * the rest goes to LoadViewerKindSetting, which splits by the viewer's class. The name tables at
 * the top serve both directions. A name that matches nothing is passed over.
 */
#include "formats/xml/XMLViewSettings.h"

#include "engine/edit/MarrowViewEdit.h"
#include "engine/layout/MarrowView.h"
#include "engine/model/NativeDocument.h"
#include "formats/xml/XMLTree.h"
#include "formats/xml/XMLValues.h"
#include "platform/graphics/Graphic.h"
#include "platform/pictures/Bitmap.h"

namespace mvx {

namespace {

// Saving looks a row up by style, loading by name. The names must stay lower case because loading
// compares them with lower-cased text.
constexpr struct {
  const char* Name;
  TBackgroundStyle Style;
} BackStyles[] = {{"color", bsNoBitmap},
                  {"stretch", bsStretched},
                  {"tile", bsTiledAndScrolled},
                  {"fixedtile", bsTiled},
                  {"center", bsCentered}};

// The position in each of these three tables is the enum value: saving indexes with it and loading
// casts the index back, so the order must follow the enums. The text "rtl" gives 2 and loads as
// TMVBiDiMode(2).
const char* const CPEventNames[] = {"none", "sectionstart", "visible"};
const char* const BiDiNames[] = {"none", "ltr", "rtl"};
const char* const TabNavigationNames[] = {"none", "tab", "ctrltab"};

// Switches whose "1" turns the option on. The attribute ignoretab has the opposite sense to
// mvoWantTabs and is therefore handled apart from this table.
constexpr struct {
  const char* Name;
  TMVEditorOption Option;
} EditorSwitches[] = {{"cleartagbystylechange", mvoClearTagOnStyleApp},
                      {"ctrljump", mvoCtrlJumps},
                      {"ignoreenter", mvoDoNotWantReturns},
                      {"langautoswitch", mvoAutoSwitchLang}};

// The index of Value (any case) in Names, or -1.
template <size_t N>
int32_t IndexOf(const char* const (&Names)[N], const std::string& Value) {
  const std::string Lower = XMLLower(Value);
  for (size_t I = 0; I < N; ++I)
    if (Lower == Names[I]) return int32_t(I);
  return -1;
}

bool HasPicture(const TCustomMarrowView& View) {
  const TGraphic* Picture = View.Background().Picture.get();
  return Picture != nullptr && !Picture->Empty();
}

void SaveBackground(TXMLTag& Element, TCustomMarrowView& View, bool SaveImgToFiles) {
  const TBackgroundStyle Style = View.BackgroundStyle();
  for (const auto& B : BackStyles)
    if (B.Style == Style) XMLAddText(Element, "backstyle", B.Name);
  // The colour is written only where it can show: with no picture, or around a centred one.
  // Otherwise the attribute is left out, and a later load keeps the colour the viewer has.
  if (Style == bsNoBitmap || Style == bsCentered || !HasPicture(View)) XMLAddColor(Element, "backcolor", View.Color());
  if (Style == bsNoBitmap || !HasPicture(View)) return;
  TGraphic& Picture = *View.Background().Picture;
  TBitmap Bitmap;
  Bitmap.Assign(&Picture);
  if (SaveImgToFiles) {
    // The folder is joined without a separator, so BaseFilePath must end in one, and Element needs
    // a tree here. The attribute gets the bare name, which loading puts behind its own folder.
    Bitmap.SaveToFile(Element.Tree->BaseFilePath + "backimg.bmp");
    XMLAddText(Element, "backimgsource", "backimg.bmp");
  } else {
    XMLAddText(Element, "backimg", XMLPictureData(Bitmap));
  }
}

void LoadEditorSwitch(TCustomMarrowViewEdit& Editor, const std::string& Name, const std::string& Value) {
  TMVEditorOptions Options = Editor.EditorOptions();
  for (const auto& S : EditorSwitches)
    if (Name == S.Name) {
      // A value other than "1" or "0" leaves the option as it was.
      if (Value == "1") Options.Include(S.Option);
      if (Value == "0") Options.Exclude(S.Option);
    }
  if (Name == "ignoretab") {
    if (Value == "1") Options.Exclude(mvoWantTabs);
    if (Value == "0") Options.Include(mvoWantTabs);
  }
  Editor.SetEditorOptions(Options);
}

void LoadViewerKindSetting(TCustomMarrowView& View, const std::string& Name, const std::string& Value) {
  // An editor stops here, so tabnavigation and allowselection in a file have no effect on it, just
  // as saving leaves them out for an editor.
  if (auto* Editor = dynamic_cast<TCustomMarrowViewEdit*>(&View)) return LoadEditorSwitch(*Editor, Name, Value);
  if (Name == "tabnavigation") {
    const int32_t Kind = IndexOf(TabNavigationNames, Value);
    if (Kind >= 0) View.SetTabNavigation(TMVTabNavigationType(Kind));
  }
  if (Name == "allowselection") {
    TMVOptions Options = View.MVData().GetOptions();
    if (Value == "1") Options.Include(mvoAllowSelection);
    if (Value == "0") Options.Exclude(mvoAllowSelection);
    View.MVData().SetOptions(Options);
  }
}

void LoadViewSetting(TCustomMarrowView& View, const std::string& Name, const std::string& Value,
                     const std::string& Folder) {
  // Works on a copy of the viewer's value: if XMLReadSwitch leaves it alone, the setter gets the
  // value the viewer already had.
  auto Switch = [&](bool Current) {
    XMLReadSwitch(Value, Current);
    return Current;
  };
  if (Name == "backstyle") {
    for (const auto& B : BackStyles)
      if (XMLLower(Value) == B.Name) View.SetBackgroundStyle(B.Style);
  } else if (Name == "backcolor") View.SetColor(XMLReadColor(Value));
  else if (Name == "backimg") View.Background().Picture = XMLBitmapFromData(Value);
  else if (Name == "backimgsource") View.Background().Picture = XMLBitmapFromFile(Folder + Value);
  else if (Name == "hscrollbarvisible") View.SetHScrollVisible(Switch(View.HScrollVisible()));
  else if (Name == "vscrollbarvisible") View.SetVScrollVisible(Switch(View.VScrollVisible()));
  else if (Name == "vsmallstep") View.SetVSmallStep(XMLIntegerOr(Value, View.VSmallStep()));
  else if (Name == "maxtextwidth") View.SetMaxTextWidth(XMLIntegerOr(Value, View.MaxTextWidth()));
  else if (Name == "mintextwidth") View.SetMinTextWidth(XMLIntegerOr(Value, View.MinTextWidth()));
  else if (Name == "leftmargin") View.SetLeftMargin(XMLIntegerOr(Value, View.LeftMargin()));
  else if (Name == "rightmargin") View.SetRightMargin(XMLIntegerOr(Value, View.RightMargin()));
  else if (Name == "topmargin") View.SetTopMargin(XMLIntegerOr(Value, View.TopMargin()));
  else if (Name == "bottommargin") View.SetBottomMargin(XMLIntegerOr(Value, View.BottomMargin()));
  else if (Name == "checkevent") {
    // An unlisted word gives -1, which must not reach the cast; the setting then stays.
    const int32_t Kind = IndexOf(CPEventNames, Value);
    if (Kind >= 0) View.SetCPEventKind(TMVCPEventKind(Kind));
  } else if (Name == "bidimode") {
    const int32_t Mode = IndexOf(BiDiNames, Value);
    if (Mode >= 0) View.SetBiDiMode(TMVBiDiMode(Mode));
  } else
    LoadViewerKindSetting(View, Name, Value);
}

}  // namespace

void MVXMLSaveViewSettings(TXMLTag& Element, TCustomMarrowView& View, bool SaveImgToFiles) {
  SaveBackground(Element, View, SaveImgToFiles);
  XMLAddSwitch(Element, "hscrollbarvisible", View.HScrollVisible());
  XMLAddSwitch(Element, "vscrollbarvisible", View.VScrollVisible());
  XMLAddInt(Element, "vsmallstep", View.VSmallStep());
  XMLAddInt(Element, "maxtextwidth", View.MaxTextWidth());
  XMLAddInt(Element, "mintextwidth", View.MinTextWidth());
  XMLAddInt(Element, "leftmargin", View.LeftMargin());
  XMLAddInt(Element, "rightmargin", View.RightMargin());
  XMLAddInt(Element, "topmargin", View.TopMargin());
  XMLAddInt(Element, "bottommargin", View.BottomMargin());
}

void MVXMLSaveViewKindSettings(TXMLTag& Element, const TCustomMarrowView& View) {
  XMLAddText(Element, "checkevent", CPEventNames[View.CPEventKind()]);
  XMLAddText(Element, "bidimode", BiDiNames[View.BiDiMode()]);
  const auto* Editor = dynamic_cast<const TCustomMarrowViewEdit*>(&View);
  if (Editor == nullptr) {
    XMLAddText(Element, "tabnavigation", TabNavigationNames[View.TabNavigation()]);
    XMLAddSwitch(Element, "allowselection", View.MVData().GetOptions().Contains(mvoAllowSelection));
    return;
  }
  const TMVEditorOptions Options = Editor->EditorOptions();
  for (const auto& S : EditorSwitches) XMLAddSwitch(Element, S.Name, Options.Contains(S.Option));
  XMLAddSwitch(Element, "ignoretab", !Options.Contains(mvoWantTabs));
}

void MVXMLLoadViewSettings(const TXMLTag& Element, TCustomMarrowView& View) {
  // A tag outside a tree has no folder, so picture names are then used as written.
  const std::string Folder = Element.Tree != nullptr ? Element.Tree->BaseFilePath : std::string();
  // Each attribute takes effect at once, and one that raises leaves those before it applied. A
  // caller that needs all or nothing has to try the tag on another viewer first.
  for (int32_t I = 0; I < Element.Attributes.Count(); ++I) {
    const TXMLAttr& A = *Element.Attributes.Items(I);
    LoadViewSetting(View, XMLLower(A.Name), A.Value, Folder);
  }
}

}  // namespace mvx
