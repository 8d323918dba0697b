/*
 * Turns table items into "table" elements and back. Saving puts the table's properties on the
 * element as attributes, then adds a row element per row and a cell element per column slot and
 * passes each cell's items to the general item writer. Loading walks the same shape in reverse,
 * driven by the same name tables, so attribute names are stated once for both directions. Apart
 * from the row and column counts, a property at its default is left out, and a load then keeps
 * what the new table or cell started with. Writer and Reader carry the nesting depth through the
 * recursive calls.
 */
#include "formats/xml/XMLTables.h"

#include <algorithm>
#include <memory>

#include "engine/model/CustomMVData.h"
#include "engine/model/NativeDocument.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "formats/xml/XMLItems.h"
#include "formats/xml/XMLTree.h"
#include "formats/xml/XMLValues.h"
#include "platform/Format.h"
#include "platform/graphics/Graphic.h"

namespace mvx {

namespace {

// The index of a name is the numeric value of its TMVTableBorderStyle: saving indexes with the
// style, and ReadBorderStyle casts the index back. Names and enum values must therefore keep the
// same order.
const char* const BorderStyleNames[] = {"raised", "lowered", "color", "raisedcolor", "loweredcolor"};
// Indexed by TMVItemBackgroundStyle under the same rule, for tables as well as cells.
const char* const BackStyleNames[] = {"color", "stretch", "tile", "center"};
// Indexed by TMVCellVAlign and shared by rows and cells. Saving leaves out "top" for a row but
// "default" for a cell.
const char* const RowVAlignNames[] = {"top", "middle", "bottom", "default"};

// An option with WriteWhenClear counts as on by default, one without it as off, and the attribute
// appears just when the state departs from that. A set "editing" writes nothing and a cleared one
// writes "0"; a set "hidegridlines" writes "1" and a cleared one writes nothing.
constexpr struct {
  const char* Name;
  TMVTableOption Option;
  bool WriteWhenClear;  // "0" when not set; otherwise "1" when set
} OptionAttrs[] = {
    {"editing", mvtoEditing, true},
    {"rowsizing", mvtoRowSizing, true},
    {"colsizing", mvtoColSizing, true},
    {"rowselect", mvtoRowSelect, true},
    {"colselect", mvtoColSelect, true},
    {"rtfsavecellwidth", mvtoRTFSaveCellPixelBestWidth, false},
    {"rtfallowautofit", mvtoRTFAllowAutofit, false},
    {"hidegridlines", mvtoHideGridLines, false},
    {"cellbelowborder", mvtoCellBelowBorders, false},
    {"overlappingcorners", mvtoOverlappingCorners, false},
    {"ignorecontentwidth", mvtoIgnoreContentWidth, false},
    {"ignorecontentheight", mvtoIgnoreContentHeight, false},
};

// Print options follow the rule of OptionAttrs but live in a different set type, so they need
// their own array and their own loop when saving and loading.
constexpr struct {
  const char* Name;
  TMVTablePrintOption Option;
  bool WriteWhenClear;
} PrintOptionAttrs[] = {
    {"printhalftoneborders", mvtoHalftoneBorders, true},
    {"printsplitrows", mvtoRowsSplit, true},
    {"printwhiteback", mvtoWhiteBackground, false},
};

// Integer properties with their defaults.
struct TIntProperty {
  const char* Name;
  // The value at which saving leaves the attribute out. Loading does not apply it, so it has to
  // equal what a new TMVTableItemInfo starts with, or a saved table would come back changed.
  int32_t Default;
  int32_t (*Get)(const TMVTableItemInfo&);
  void (*Set)(TMVTableItemInfo&, int32_t);
};
// The order here is the order of the attributes in the element. An entry added here takes part in
// both saving and loading. The lambdas capture nothing, which lets them convert to the plain
// function pointers of the struct.
const TIntProperty IntProperties[] = {
    {"borderhspacing", 2, [](const TMVTableItemInfo& T) { return T.BorderHSpacing(); },
     [](TMVTableItemInfo& T, int32_t V) { T.SetBorderHSpacing(V); }},
    {"bordervspacing", 2, [](const TMVTableItemInfo& T) { return T.BorderVSpacing(); },
     [](TMVTableItemInfo& T, int32_t V) { T.SetBorderVSpacing(V); }},
    {"borderwidth", 0, [](const TMVTableItemInfo& T) { return T.BorderWidth(); },
     [](TMVTableItemInfo& T, int32_t V) { T.SetBorderWidth(V); }},
    {"cellborderwidth", 0, [](const TMVTableItemInfo& T) { return T.CellBorderWidth(); },
     [](TMVTableItemInfo& T, int32_t V) { T.SetCellBorderWidth(V); }},
    {"cellhspacing", 2, [](const TMVTableItemInfo& T) { return T.CellHSpacing(); },
     [](TMVTableItemInfo& T, int32_t V) { T.SetCellHSpacing(V); }},
    {"cellpadding", 1, [](const TMVTableItemInfo& T) { return T.CellPadding(); },
     [](TMVTableItemInfo& T, int32_t V) { T.SetCellPadding(V); }},
    {"cellvspacing", 2, [](const TMVTableItemInfo& T) { return T.CellVSpacing(); },
     [](TMVTableItemInfo& T, int32_t V) { T.SetCellVSpacing(V); }},
    {"hrulewidth", 0, [](const TMVTableItemInfo& T) { return T.HRuleWidth(); },
     [](TMVTableItemInfo& T, int32_t V) { T.SetHRuleWidth(V); }},
    {"vrulewidth", 0, [](const TMVTableItemInfo& T) { return T.VRuleWidth(); },
     [](TMVTableItemInfo& T, int32_t V) { T.SetVRuleWidth(V); }},
    {"headerrowcount", 0, [](const TMVTableItemInfo& T) { return T.HeadingRowCount(); },
     [](TMVTableItemInfo& T, int32_t V) { T.SetHeadingRowCount(V); }},
};

struct TColorProperty {
  const char* Name;
  TColor Default;
  TColor (*Get)(const TMVTableItemInfo&);
  void (*Set)(TMVTableItemInfo&, TColor);
};
// Saving picks entries by name: first those starting with "border", then those starting with
// "cell", then those containing "rule", while "color" is written by a line of its own. An entry
// that fits none of these would be read but not written.
const TColorProperty ColorProperties[] = {
    {"bordercolor", clWindowText, [](const TMVTableItemInfo& T) { return T.BorderColor(); },
     [](TMVTableItemInfo& T, TColor V) { T.SetBorderColor(V); }},
    {"borderlightcolor", clBtnHighlight, [](const TMVTableItemInfo& T) { return T.BorderLightColor(); },
     [](TMVTableItemInfo& T, TColor V) { T.SetBorderLightColor(V); }},
    {"cellbordercolor", clWindowText, [](const TMVTableItemInfo& T) { return T.CellBorderColor(); },
     [](TMVTableItemInfo& T, TColor V) { T.SetCellBorderColor(V); }},
    {"cellborderlightcolor", clBtnHighlight, [](const TMVTableItemInfo& T) { return T.CellBorderLightColor(); },
     [](TMVTableItemInfo& T, TColor V) { T.SetCellBorderLightColor(V); }},
    {"color", clWindow, [](const TMVTableItemInfo& T) { return T.Color(); },
     [](TMVTableItemInfo& T, TColor V) { T.SetColor(V); }},
    {"hrulecolor", clWindowText, [](const TMVTableItemInfo& T) { return T.HRuleColor(); },
     [](TMVTableItemInfo& T, TColor V) { T.SetHRuleColor(V); }},
    {"vrulecolor", clWindowText, [](const TMVTableItemInfo& T) { return T.VRuleColor(); },
     [](TMVTableItemInfo& T, TColor V) { T.SetVRuleColor(V); }},
};

// Picture file names are appended directly to this path when loading, so a path that is not empty
// has to end with its separator. A tag without a tree yields an empty path.
std::string FolderOf(const TXMLTag& Tag) { return Tag.Tree != nullptr ? Tag.Tree->BaseFilePath : std::string(); }

// Writes the picture in one of two forms: a file next to the document with its name in the
// attribute, or the class name and data inside the element. Base is the name offered for the file.
void SaveBackground(TXMLTag& Tag, TGraphic* Graphic, const std::string& Base, const TMVXMLItemWriter& Writer) {
  if (Graphic == nullptr || Graphic->Empty()) return;
  if (Writer.SaveImgToFiles) {
    XMLAddText(Tag, "backimgsource", XMLSavePictureFile(*Graphic, FolderOf(Tag), Base, XMLPictureExtension(*Graphic)));
    return;
  }
  // The class has to come before the data: ReadBackgroundAttr creates the picture from the class
  // and can fill it only once it exists.
  XMLAddText(Tag, "backimgclass", Graphic->ClassName());
  XMLAddText(Tag, "backimg", XMLPictureData(*Graphic));
}

// Fills the attributes of the table element alone; rows and cells are added afterwards by
// MVXMLSaveTable.
void SaveTableAttrs(const TMVTableItemInfo& Table, const std::string& Name, TXMLTag& Tag,
                    const TMVXMLItemWriter& Writer) {
  // Both counts are written even for a small table, because MVXMLLoadTable gives up on an element
  // that lacks either.
  XMLAddInt(Tag, "rows", Table.GetRowCount());
  XMLAddInt(Tag, "cols", Table.GetColCount());
  if (Table.BestWidth() != 0) XMLAddInt(Tag, "width", Table.BestWidth());
  // The colors are walked three times with different name filters, which keeps each group of
  // attributes beside the style it belongs with.
  for (const auto& P : ColorProperties)
    if (P.Get(Table) != P.Default && std::string(P.Name).rfind("border", 0) == 0) XMLAddColor(Tag, P.Name, P.Get(Table));
  // The defaults differ: a table border is raised unless stated otherwise, a cell border lowered.
  if (Table.BorderStyle() != mvtbRaised) XMLAddText(Tag, "borderstyle", BorderStyleNames[Table.BorderStyle()]);
  for (const auto& P : ColorProperties)
    if (P.Get(Table) != P.Default && std::string(P.Name).rfind("cell", 0) == 0) XMLAddColor(Tag, P.Name, P.Get(Table));
  if (Table.CellBorderStyle() != mvtbLowered)
    XMLAddText(Tag, "cellborderstyle", BorderStyleNames[Table.CellBorderStyle()]);
  for (const auto& P : IntProperties)
    if (P.Get(Table) != P.Default) XMLAddInt(Tag, P.Name, P.Get(Table));
  for (const auto& P : ColorProperties)
    if (P.Get(Table) != P.Default && std::string(P.Name).find("rule") != std::string::npos)
      XMLAddColor(Tag, P.Name, P.Get(Table));
  // The name "color" passes none of the three filters, so it is written here and appears once.
  if (Table.Color() != clWindow) XMLAddColor(Tag, "color", Table.Color());
  if (Table.HOutermostRule()) XMLAddSwitch(Tag, "houtermostrule", true);
  if (Table.VOutermostRule()) XMLAddSwitch(Tag, "voutermostrule", true);
  for (const auto& O : OptionAttrs) {
    const bool Set = Table.Options().Contains(O.Option);
    // For an option that is on by default this is true when it is clear, for the others when it is
    // set. The value written is the real state, so it is "0" in the first case and "1" in the
    // second.
    if (O.WriteWhenClear ? !Set : Set) XMLAddSwitch(Tag, O.Name, Set);
  }
  for (const auto& O : PrintOptionAttrs) {
    const bool Set = Table.PrintOptions().Contains(O.Option);
    if (O.WriteWhenClear ? !Set : Set) XMLAddSwitch(Tag, O.Name, Set);
  }
  if (Table.TextColSeparator() != "\r\n") XMLAddText(Tag, "textsavecolsep", Table.TextColSeparator());
  if (Table.TextRowSeparator() != "\r\n") XMLAddText(Tag, "textsaverowsep", Table.TextRowSeparator());
  if (!Table.BackgroundImageFileName().empty()) XMLAddText(Tag, "imagefilename", Table.BackgroundImageFileName());
  if (Table.BackgroundStyle() != mvbsColor) XMLAddText(Tag, "backstyle", BackStyleNames[Table.BackgroundStyle()]);
  // An unnamed table offers "bkgnd" as the base of its picture file name.
  SaveBackground(Tag, Table.BackgroundImage(), Name.empty() ? "bkgnd" : Name, Writer);
}

// Cell attributes follow the same leave-out rule, but a cell's neutral color is clNone, not a
// window color as for the table.
void SaveCellAttrs(const TMVTableCellData& Cell, TXMLTag& Tag, const TMVXMLItemWriter& Writer) {
  // A span of 1 is left out because ReadCell starts both spans at 1.
  if (Cell.RowSpan > 1) XMLAddInt(Tag, "rowspan", Cell.RowSpan);
  if (Cell.ColSpan > 1) XMLAddInt(Tag, "colspan", Cell.ColSpan);
  if (Cell.BestHeight() != 0) XMLAddInt(Tag, "height", Cell.BestHeight());
  if (Cell.BestWidth() != 0) XMLAddInt(Tag, "width", Cell.BestWidth());
  if (Cell.Color() != clNone) XMLAddColor(Tag, "color", Cell.Color());
  if (Cell.BorderColor() != clNone) XMLAddColor(Tag, "bordercolor", Cell.BorderColor());
  if (Cell.BorderLightColor() != clNone) XMLAddColor(Tag, "borderlightcolor", Cell.BorderLightColor());
  if (Cell.VAlign() != mvcVDefault) XMLAddText(Tag, "valign", RowVAlignNames[Cell.VAlign()]);
  if (Cell.BackgroundStyle() != mvbsColor) XMLAddText(Tag, "backstyle", BackStyleNames[Cell.BackgroundStyle()]);
  if (!Cell.BackgroundImageFileName().empty()) XMLAddText(Tag, "imagefilename", Cell.BackgroundImageFileName());
  SaveBackground(Tag, Cell.BackgroundImage(), "bkgnd", Writer);
  // Borders count as visible, so the hidden sides are the ones that get an attribute.
  if (!Cell.VisibleBorders().Left()) XMLAddSwitch(Tag, "leftbordervisible", false);
  if (!Cell.VisibleBorders().Right()) XMLAddSwitch(Tag, "rightbordervisible", false);
  if (!Cell.VisibleBorders().Top()) XMLAddSwitch(Tag, "topbordervisible", false);
  if (!Cell.VisibleBorders().Bottom()) XMLAddSwitch(Tag, "bottombordervisible", false);
}

// --- Reading -------------------------------------------------------------------------------

bool ReadBorderStyle(const std::string& Value, TMVTableBorderStyle& Style) {
  // The value is compared in lower case, so "Raised" is accepted. For an unknown name Style keeps
  // its value and the answer is false, which makes the caller leave the property alone.
  const std::string Lower = XMLLower(Value);
  for (uint8_t S = 0; S < 5; ++S)
    if (Lower == BorderStyleNames[S]) {
      Style = TMVTableBorderStyle(S);
      return true;
    }
  return false;
}

bool ReadBackStyle(const std::string& Value, TMVItemBackgroundStyle& Style) {
  if (Value == "color") {
    Style = mvbsColor;
    return true;
  }
  const std::string Lower = XMLLower(Value);
  // Index 0 was dealt with above, so the search covers "stretch", "tile" and "center".
  for (int32_t S = 1; S < 4; ++S)
    if (Lower == BackStyleNames[S]) {
      Style = TMVItemBackgroundStyle(S);
      return true;
    }
  return false;
}

// A background picture gathered from "backimgclass", "backimg" and "backimgsource".
std::unique_ptr<TGraphic> ReadBackgroundAttr(const std::string& Name, const std::string& Value,
                                             const std::string& Folder, std::unique_ptr<TGraphic>& Pending) {
  // Pending belongs to the caller and lives across its attribute loop, since the class and the
  // data arrive in separate calls.
  if (Name == "backimgclass") Pending = XMLCreatePicture(Value);
  // Data without a picture created before it is ignored. Moving Pending out leaves it null, so a
  // second "backimg" needs a new class first.
  if (Name == "backimg" && Pending) {
    XMLLoadPictureData(*Pending, Value);
    return std::move(Pending);
  }
  if (Name == "backimgsource") return XMLLoadPictureFile(Folder + Value);
  return nullptr;
}

template <class TSetType, class TEnum>
void ReadOption(const std::string& Value, TSetType& Set, TEnum Member) {
  // A value other than "0" or "1" leaves the option as it was.
  if (Value == "1") Set.Include(Member);
  if (Value == "0") Set.Exclude(Member);
}

// Answers true as soon as the name is known, even if the value changed nothing, so that
// ReadTableAttr stops looking.
bool ReadTableOptionAttr(TMVTableItemInfo& Table, const std::string& Name, const std::string& Value) {
  for (const auto& O : OptionAttrs)
    if (Name == O.Name) {
      // The set is changed as a copy and handed back whole through the setter.
      TMVTableOptions Options = Table.Options();
      ReadOption(Value, Options, O.Option);
      Table.SetOptions(Options);
      return true;
    }
  for (const auto& O : PrintOptionAttrs)
    if (Name == O.Name) {
      TMVTablePrintOptions Options = Table.PrintOptions();
      ReadOption(Value, Options, O.Option);
      Table.SetPrintOptions(Options);
      return true;
    }
  return false;
}

// Applies one attribute, whose name must already be in lower case. Names nobody knows fall through
// all branches without effect, so extra attributes do no harm.
void ReadTableAttr(TMVTableItemInfo& Table, const std::string& Name, const std::string& Value,
                   const std::string& Folder, std::unique_ptr<TGraphic>& Pending) {
  // The current value is passed as the fallback for text that is not a number.
  for (const auto& P : IntProperties)
    if (Name == P.Name) return P.Set(Table, XMLIntegerOr(Value, P.Get(Table)));
  for (const auto& P : ColorProperties)
    if (Name == P.Name) return P.Set(Table, XMLReadColor(Value));
  if (ReadTableOptionAttr(Table, Name, Value)) return;
  // Both stay unset until their Read function answers true, and the && in the branches below keeps
  // them from being used before that.
  TMVTableBorderStyle Border;
  TMVItemBackgroundStyle Back;
  if (Name == "width") Table.SetBestWidth(XMLIntegerOr(Value, Table.BestWidth()));
  else if (Name == "borderstyle" && ReadBorderStyle(Value, Border)) Table.SetBorderStyle(Border);
  else if (Name == "cellborderstyle" && ReadBorderStyle(Value, Border)) Table.SetCellBorderStyle(Border);
  else if (Name == "houtermostrule" || Name == "voutermostrule") {
    // Starting from the current state gives On a defined value whatever the attribute holds.
    bool On = Name[0] == 'h' ? Table.HOutermostRule() : Table.VOutermostRule();
    XMLReadSwitch(Value, On);
    Name[0] == 'h' ? Table.SetHOutermostRule(On) : Table.SetVOutermostRule(On);
  } else if (Name == "textsavecolsep") Table.SetTextColSeparator(Value);
  else if (Name == "textsaverowsep") Table.SetTextRowSeparator(Value);
  else if (Name == "imagefilename") Table.SetBackgroundImageFileName(Value);
  else if (Name == "backstyle" && ReadBackStyle(Value, Back)) Table.SetBackgroundStyle(Back);
  else if (auto Picture = ReadBackgroundAttr(Name, Value, Folder, Pending)) Table.AdoptBackgroundImage(std::move(Picture));
}

// Like ReadTableAttr, for a cell. The spans are handed back to ReadCell and not applied here,
// because merging needs both of them and they may come in either order.
void ReadCellAttr(TMVTableCellData& Cell, const std::string& Name, const std::string& Value,
                  const std::string& Folder, std::unique_ptr<TGraphic>& Pending, int32_t& RowSpan, int32_t& ColSpan) {
  TMVItemBackgroundStyle Back;
  bool Visible = true;
  if (Name == "height") Cell.SetBestHeight(XMLIntegerOr(Value, Cell.BestHeight()));
  else if (Name == "width") Cell.SetBestWidth(XMLIntegerOr(Value, Cell.BestWidth()));
  else if (Name == "color") Cell.SetColor(XMLReadColor(Value));
  else if (Name == "bordercolor") Cell.SetBorderColor(XMLReadColor(Value));
  else if (Name == "borderlightcolor") Cell.SetBorderLightColor(XMLReadColor(Value));
  else if (Name == "valign") {
    const std::string Lower = XMLLower(Value);
    for (uint8_t V = 0; V < 4; ++V)
      if (Lower == RowVAlignNames[V]) Cell.SetVAlign(TMVCellVAlign(V));
  } else if (Name == "imagefilename") Cell.SetBackgroundImageFileName(Value);
  else if (Name == "rowspan") RowSpan = XMLIntegerOr(Value, RowSpan);
  else if (Name == "colspan") ColSpan = XMLIntegerOr(Value, ColSpan);
  else if (Name == "backstyle" && ReadBackStyle(Value, Back)) Cell.SetBackgroundStyle(Back);
  else if (Name.size() > 13 && Name.substr(Name.size() - 13) == "bordervisible") {
    // The suffix "bordervisible" has 13 characters; asking for more than 13 keeps the substr start
    // from wrapping and leaves room for the side. "leftbordervisible" has 17, of which the first 4
    // name the side.
    XMLReadSwitch(Value, Visible);
    // This is a reference into the cell, so the setters act on the cell directly.
    TMVBooleanRect& Borders = Cell.VisibleBorders();
    if (Name == "leftbordervisible") Borders.SetLeft(Visible);
    if (Name == "rightbordervisible") Borders.SetRight(Visible);
    if (Name == "topbordervisible") Borders.SetTop(Visible);
    if (Name == "bottombordervisible") Borders.SetBottom(Visible);
  } else if (auto Picture = ReadBackgroundAttr(Name, Value, Folder, Pending))
    Cell.AdoptBackgroundImage(std::move(Picture));
}

// Fills one cell: attributes first, then the merge, then the items. The slot must hold a cell,
// which ReadRows checks before calling.
void ReadCell(TMVTableItemInfo& Table, int32_t Row, int32_t Col, const TXMLTag& Tag, TMVXMLItemReader& Reader) {
  TMVTableCellData& Cell = *Table.GetCell(Row, Col);
  int32_t RowSpan = 1, ColSpan = 1;
  std::unique_ptr<TGraphic> Pending;
  const std::string Folder = FolderOf(Tag);
  for (int32_t I = 0; I < Tag.Attributes.Count(); ++I) {
    const TXMLAttr& A = *Tag.Attributes.Items(I);
    ReadCellAttr(Cell, XMLLower(A.Name), A.Value, Folder, Pending, RowSpan, ColSpan);
  }
  // MergeCells takes the column span before the row span. The max lifts a zero or negative span to
  // 1: rowspan 3 with colspan 0 merges 1 column by 3 rows. Cell is used again afterwards, so the
  // merge has to leave this object in place.
  if (RowSpan > 1 || ColSpan > 1) Table.MergeCells(Row, Col, std::max(ColSpan, 1), std::max(RowSpan, 1), true);
  // Whatever the cell holds at this point is dropped, so that it ends up with the items of the
  // element alone.
  Cell.Clear();
  int32_t Index = 0, Count = 0;
  MVXMLLoadItems(Cell, Tag, Reader, Index, Count, false);
  // A cell always holds an item; one read without any gets an empty line.
  if (Cell.GetItemCount() == 0) Cell.AddTextNoTag("", 0, 0);
}

void ReadRows(TMVTableItemInfo& Table, const TXMLTag& Tag, TMVXMLItemReader& Reader) {
  // R counts all children and serves as the row number too, so an element of another name is
  // skipped but still takes up a row position. Columns work the same way with C.
  for (int32_t R = 0; R < Tag.Children.Count(); ++R) {
    const TXMLTag& RowTag = *Tag.Children.Items(R);
    if (XMLLower(RowTag.Name) != "row") continue;
    // Reached when elements of other names push a row element past the declared count.
    if (R >= Table.GetRowCount()) throw EListError(Format("List index out of bounds (%d)", {R}));
    const std::string VAlign = XMLLower(RowTag.AttrOr("valign", ""));
    // Text that matches no name, including a missing attribute, leaves the row's alignment
    // unchanged.
    for (uint8_t V = 0; V < 4; ++V)
      if (VAlign == RowVAlignNames[V]) Table.TableRows->GetRow(R)->VAlign = TMVCellVAlign(V);
    for (int32_t C = 0; C < RowTag.Children.Count(); ++C) {
      const TXMLTag& CellTag = *RowTag.Children.Items(C);
      if (XMLLower(CellTag.Name) != "cell") continue;
      if (C >= Table.TableRows->GetRow(R)->SlotCount()) throw EListError(Format("List index out of bounds (%d)", {C}));
      // A slot can be without a cell, for instance after an earlier span has been merged. Saving
      // writes an empty element for it, which is passed over here.
      if (Table.GetCell(R, C) != nullptr) ReadCell(Table, R, C, CellTag, Reader);
    }
  }
}

// The most children any child of the table element has.
int32_t WidestRow(const TXMLTag& Tag) {
  // Children are counted whatever their name, so this is an upper bound for the columns, found
  // without creating a table.
  int32_t Widest = 0;
  for (int32_t R = 0; R < Tag.Children.Count(); ++R) Widest = std::max(Widest, Tag.Children.Items(R)->Children.Count());
  return Widest;
}

}  // namespace

void MVXMLSaveTable(TCustomMVData& Data, int32_t ItemNo, TXMLTag& Tag, TMVXMLItemWriter& Writer) {
  // Checked before anything is added to Tag. The counter is in Writer because a table inside a
  // cell comes back here through MVXMLSaveItems.
  if (Writer.TableDepth >= MaxXMLTableDepth) throw EXMLError("The tables are nested too deeply");
  // The cast is unchecked: ItemNo must name a table item.
  auto& Table = static_cast<TMVTableItemInfo&>(*Data.GetItem(ItemNo));
  SaveTableAttrs(Table, Data.GetItemTextA(ItemNo), Tag, Writer);
  ++Writer.TableDepth;
  for (int32_t R = 0; R < Table.GetRowCount(); ++R) {
    TXMLTag& Row = *Tag.Children.Add("row", &Tag, Tag.Tree);
    const TMVCellVAlign VAlign = Table.TableRows->GetRow(R)->VAlign;
    if (VAlign != mvcTop) XMLAddText(Row, "valign", RowVAlignNames[VAlign]);
    for (int32_t C = 0; C < Table.GetColCount(); ++C) {
      // The element is added before the test for null, so that a cell's position among its
      // siblings stays equal to its column, which ReadRows relies on.
      TXMLTag& CellTag = *Row.Children.Add("cell", &Row, Tag.Tree);
      TMVTableCellData* Cell = Table.GetCell(R, C);
      if (Cell == nullptr) continue;
      SaveCellAttrs(*Cell, CellTag, Writer);
      MVXMLSaveItems(*Cell, CellTag, Writer, 0, -1, Cell->GetItemCount() - 1, -1, false);
    }
  }
  --Writer.TableDepth;
}

void MVXMLLoadTable(TCustomMVData& Data, const TXMLTag& Tag, TMVXMLItemReader& Reader, int32_t& Index) {
  int32_t Rows = 0, Cols = 0;
  if (!XMLReadInteger(Tag.AttrOr("rows", ""), Rows) || !XMLReadInteger(Tag.AttrOr("cols", ""), Cols)) return;
  // Both counts must be positive before they are compared with the elements present and passed to
  // the constructor.
  if (Rows <= 0 || Cols <= 0) return;
  // Every row and cell of the table stands in the file, so a count beyond the elements there is
  // not a table this file holds (and would cost memory the file does not pay for).
  if (Rows > Tag.Children.Count() || Cols > WidestRow(Tag)) return;
  if (Reader.TableDepth >= MaxXMLTableDepth) throw EXMLError("The tables are nested too deeply");
  auto Table = std::make_unique<TMVTableItemInfo>(Rows, Cols, &Data);
  // From here to the mapping below, ParaNo holds a number as the file counts it; -1 stays if the
  // attribute is missing.
  Table->ParaNo = -1;
  std::unique_ptr<TGraphic> Pending;
  const std::string Folder = FolderOf(Tag);
  for (int32_t I = 0; I < Tag.Attributes.Count(); ++I) {
    const TXMLAttr& A = *Tag.Attributes.Items(I);
    const std::string Name = XMLLower(A.Name);
    // Attributes shared with other kinds of items are consumed first and do not reach the table's
    // own names.
    if (MVXMLLoadCommonAttr(*Table, Name, A.Value, Reader)) continue;
    if (Name == "parastyleno") Table->ParaNo = XMLIntegerOr(A.Value, Table->ParaNo);
    if (Name == "deleteprotect") Table->SetExtraIntProperty(mvepDeleteProtect, A.Value == "1" ? 1 : 0);
    ReadTableAttr(*Table, Name, A.Value, Folder, Pending);
  }
  ++Reader.TableDepth;
  ReadRows(*Table, Tag, Reader);
  --Reader.TableDepth;
  // Mapped once, after the loop, so the result does not depend on where "parastyleno" stood among
  // the attributes.
  Table->ParaNo = MVXMLMapParaNo(Table->ParaNo, Reader);
  // The writer gives a table no text; what stands between its rows is indentation.
  MVXMLAddLoadedItem(Data, std::move(Table), std::string(), Index, Reader);
}

}  // namespace mvx
