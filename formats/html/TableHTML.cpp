// A table as an HTML "table" element: attributes, CSS or both by the writer kind and the
// options; each cell's document by the same kind of writer, body only.
#include <algorithm>
#include <functional>

#include "engine/model/HTMLSupport.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/StyleHelpers.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableStorage.h"
#include "formats/html/HTMLPageWriter.h"
#include "platform/Format.h"
#include "platform/Numbers.h"

namespace mvx {

namespace {

// Where a background picture is: (picture, colour under it, item index, its file name, the
// document that saves it); empty when it is not saved.
using TMVLocateBackground =
    std::function<std::string(TGraphic&, TColor, int32_t, const std::string&, TCustomMVData&)>;

// Both styles are written as one centred picture that does not repeat; callers use this to choose
// between that and tiling.
bool Stretched(TMVItemBackgroundStyle Style) {
  return Style == mvbsStretched || Style == mvbsCentered;
}

// What one table call derives from the table and the writer, and the table's and cells' tags.
class TMVTableHTML {
public:
  // Spacing is the mean of the two gaps, rounded: gaps of 2 and 4 give 3. DefaultCellBorderCSS is
  // worked out last by a member function that reads T and UseCSS, so those two must be initialised
  // before it.
  TMVTableHTML(TMVTableItemInfo& Table, const TMVSaveOptions& Options, bool CSSVersion,
               TMVLocateBackground LocateBackground)
      : T(Table), O(Options), CSS(CSSVersion), XHTML(Options.Contains(mvsoXHTML)),
        UseCSS(CSSVersion || Options.Contains(mvsoForceNonTextCSS)),
        Locate(std::move(LocateBackground)),
        Spacing(int32_t(Round((Table.CellVSpacing() + Table.CellHSpacing()) / 2.0))),
        DefaultCellBorderCSS(CellBorderCSS(nullptr)) {}

  // The result brings its own leading blank, so calls can be chained straight after a tag name. An
  // empty value, or one equal to Default, yields nothing: a colspan of "1" is left out.
  std::string MakeHTMLAttr(const std::string& Name, const std::string& Value,
                           const std::string& Default = "") const {
    if (Value.empty() || Value == Default)
      return "";
    return " " + Name + "=" + MakeHTMLStrValue(Value, O);
  }

  // A positive length is a plain number, a negative one a percentage and zero means not set: 120
  // gives 120, -50 gives 50%. The value is widened before the sign is turned, so that the lowest
  // 32-bit number does not overflow.
  static std::string FormatHTMLLength(TMVHTMLLength Value, bool Quoted) {
    if (Value == 0)
      return "";
    const std::string Text =
        Value > 0 ? std::to_string(Value) : std::to_string(-int64_t(Value)) + "%";
    return Quoted ? "\"" + Text + "\"" : Text;
  }

  // The default alignment gives an empty name, which MakeHTMLAttr drops, so a cell without its own
  // alignment follows its row's valign.
  static std::string VAlignName(TMVCellVAlign VAlign) {
    switch (VAlign) {
    case mvcTop:
      return "top";
    case mvcMiddle:
      return "middle";
    case mvcBottom:
      return "bottom";
    case mvcVDefault:
      break;
    }
    return "";
  }

  // Without a Cell this gives the border of an ordinary cell, which the constructor keeps in
  // DefaultCellBorderCSS. With one, each of the two colours falls back to the table's separately,
  // so a cell may override just one.
  std::string CellBorderCSS(const TMVTableCellData* Cell) const {
    if (!UseCSS)
      return "";
    const TColor Color =
        Cell && Cell->BorderColor() != clNone ? Cell->BorderColor() : T.CellBorderColor();
    const TColor Light = Cell && Cell->BorderLightColor() != clNone ? Cell->BorderLightColor()
                                                                    : T.CellBorderLightColor();
    std::string Result;
    // The width is left out where the table's border attribute already gives it, since browsers
    // draw 1-pixel cell borders for any non-zero value. Table 3 with cells 1, or both 1, or both
    // 0, writes no width; table 2 with cells 2 writes 2px, and table 0 with cells 1 writes 1px.
    const bool SameAsTable = T.CellBorderWidth() == T.BorderWidth() && T.CellBorderWidth() <= 1;
    if (!SameAsTable && !(T.CellBorderWidth() == 1 && T.BorderWidth() > 1))
      AppendWithSpace(Result, Format("border-width : %dpx;", {T.CellBorderWidth()}));
    if (T.CellBorderWidth() > 0)
      AppendWithSpace(Result, CellBorderStyleCSS(Color, Light));
    return Result;
  }

  // CSS takes four border colours in the order top, right, bottom, left. A raised border therefore
  // lists light, dark, dark, light, which lights the top and left sides; a lowered one swaps the
  // two.
  std::string CellBorderStyleCSS(TColor Color, TColor Light) const {
    const std::string C = ::ColorToHTMLColor(Color), L = ::ColorToHTMLColor(Light);
    switch (T.CellBorderStyle()) {
    case mvtbRaised:
      return "border-style: outset;";
    case mvtbLowered:
      return "border-style: inset;";
    case mvtbColor:
      return "border-color: " + C + "; border-style: solid;";
    case mvtbRaisedColor:
      return "border-color : " + L + " " + C + " " + C + " " + L + "; border-style: solid;";
    case mvtbLoweredColor: {
      const bool TableDrawsIt =
          Color == T.BorderColor() && Light == T.BorderLightColor() &&
          (T.BorderStyle() == mvtbRaisedColor || T.BorderStyle() == mvtbLoweredColor);
      return TableDrawsIt
                 ? ""
                 : "border-color : " + C + " " + L + " " + L + " " + C + "; border-style: solid;";
    }
    }
    return "";
  }

  // Attributes for the classic writer; the CSS writer puts the colours into TableBorderCSS. A
  // lowered border is a raised one with the light and dark colours exchanged. The plain bevels
  // name no colours and leave them to the browser.
  std::string TableBorderColorAttrs() const {
    if (CSS)
      return "";
    // Quoted: "#" may not stand in an unquoted attribute value.
    const std::string C = ::ColorToHTMLColor(T.BorderColor(), true),
                      L = ::ColorToHTMLColor(T.BorderLightColor(), true);
    switch (T.BorderStyle()) {
    case mvtbColor:
      return MakeHTMLAttr("bordercolor", C);
    case mvtbRaisedColor:
      return MakeHTMLAttr("bordercolorlight", L) + MakeHTMLAttr("bordercolordark", C);
    case mvtbLoweredColor:
      return MakeHTMLAttr("bordercolorlight", C) + MakeHTMLAttr("bordercolordark", L);
    case mvtbRaised:
    case mvtbLowered:
      break;
    }
    return "";
  }

  // A border of 0 would also take the borders off the cells. When the table has none but its cells
  // do, 1 is written instead, and TableBorderCSS removes the table's own frame with a zero width;
  // this needs CSS, hence the test of UseCSS.
  std::string TableBorderAttr() const {
    const bool CellsOnly = UseCSS && T.BorderWidth() <= 0 && T.CellBorderWidth() != 0;
    return " border=" + MakeHTMLIntValue(CellsOnly ? 1 : T.BorderWidth(), O);
  }

  // The sides hidden in Visible, as CSS.
  static std::string HiddenSidesCSS(const TMVBooleanRect& Visible) {
    // Callers append this after the border declarations, because a later "border-top: none" has to
    // override the style set before it. With all four sides visible the result is empty.
    std::string Result;
    if (!Visible.Top())
      AppendWithSpace(Result, "border-top: none;");
    if (!Visible.Right())
      AppendWithSpace(Result, "border-right: none;");
    if (!Visible.Bottom())
      AppendWithSpace(Result, "border-bottom: none;");
    if (!Visible.Left())
      AppendWithSpace(Result, "border-left: none;");
    return Result;
  }

  // The declarations are escaped as attribute text because they may hold quotes, as in url('...').
  // No declarations means no attribute at all.
  static std::string StyleAttr(const std::string& Declarations) {
    return Declarations.empty() ? "" : " style=\"" + EscapeHTMLAttr(Declarations) + "\"";
  }

  // The location of a background picture (none: empty).
  std::string BackgroundLocation(TGraphic* Picture, TColor Color, int32_t ItemNo,
                                 const std::string& FileName, TCustomMVData& Owner) const {
    // Locating a picture can save it, so it should happen once per picture. The CSS writer gets
    // here from TableCSS and CellCSS, the classic one from BackgroundAttrs, and never both for the
    // same tag.
    return Picture ? EscapeHTMLURL(Locate(*Picture, Color, ItemNo, FileName, Owner)) : "";
  }

  std::string TableBorderCSS() const {
    // The zero is spelled out because TableBorderAttr may have written a border of 1 for the sake
    // of the cells.
    if (T.BorderWidth() <= 0)
      return "border-width: 0px;";
    const std::string C = ::ColorToHTMLColor(T.BorderColor()),
                      L = ::ColorToHTMLColor(T.BorderLightColor());
    switch (T.BorderStyle()) {
    case mvtbLowered:
      return "border-style: inset;";
    case mvtbColor:
      // The classic writer gives this colour through the bordercolor attribute instead.
      return CSS ? "border-color: " + C + "; border-style: solid;" : "";
    case mvtbRaisedColor:
      return "border-color: " + L + " " + C + " " + C + " " + L + "; border-style: solid;";
    case mvtbLoweredColor:
      return "border-color: " + C + " " + L + " " + L + " " + C + "; border-style: solid;";
    // Nothing to add: browsers draw a table with a border attribute as raised by default.
    case mvtbRaised:
      break;
    }
    return "";
  }

  // Order matters here: the hidden sides come last so that they override the border style at the
  // start. Without UseCSS the empty result makes StyleAttr leave the attribute out.
  std::string TableCSS(int32_t ItemNo, TCustomMVData& Owner) const {
    if (!UseCSS)
      return "";
    std::string Result = TableBorderCSS();
    if (Stretched(T.BackgroundStyle()))
      AppendWithSpace(Result, "background-position: center center; background-repeat: no-repeat;");
    // In the classic writer the picture itself comes from the background attribute, while the
    // position and repeat rules above still apply to it.
    if (CSS)
      if (const std::string L = BackgroundLocation(T.BackgroundImage(), T.Color(), ItemNo,
                                                   T.BackgroundImageFileName(), Owner);
          !L.empty())
        AppendWithSpace(Result, "background-image: url('" + L + "');");
    if (T.Color() != clNone)
      AppendWithSpace(Result, "background-color: " + ::ColorToHTMLColor(T.Color()) + ";");
    // The mean decides: gaps of 2 and -6 average -2 and collapse the borders. Otherwise the CSS
    // writer states the gaps here and the classic one in CellSpacingAttr.
    if (Spacing < 0)
      AppendWithSpace(Result, "border-collapse: collapse;");
    else if (CSS)
      AppendWithSpace(Result, BorderSpacingCSS());
    if (T.BorderWidth() > 0)
      AppendWithSpace(Result, HiddenSidesCSS(T.VisibleBorders()));
    return Result;
  }

  // The classic writer's background attributes; ParentColor is left out as the default.
  std::string BackgroundAttrs(TGraphic* Picture, TColor PictureColor, TColor Color,
                              const std::string& FileName, TCustomMVData& Owner, int32_t ItemNo,
                              TColor ParentColor) const {
    // PictureColor is the colour under the picture when it is saved, Color the one written as
    // bgcolor. They differ for a cell, whose picture gets the result of GetCellColor while bgcolor
    // takes the cell's own colour.
    if (CSS)
      return "";
    std::string Result = MakeHTMLAttr("bgcolor", ::ColorToHTMLColor(Color, true),
                                      ::ColorToHTMLColor(ParentColor, true));
    if (const std::string L = BackgroundLocation(Picture, PictureColor, ItemNo, FileName, Owner);
        !L.empty())
      Result += " background=\"" + L + "\"";
    return Result;
  }

  // The gaps between cells: horizontal, then vertical when it differs.
  std::string BorderSpacingCSS() const {
    // CSS allows no negative spacing, so a negative gap counts as 0: horizontal -1 and vertical 5
    // average 2, so the borders stay separate with "0px 5px".
    const int32_t H = std::max(T.CellHSpacing(), 0), V = std::max(T.CellVSpacing(), 0);
    return H == V ? Format("border-spacing: %dpx;", {H})
                  : Format("border-spacing: %dpx %dpx;", {H, V});
  }

  // The gap between cells as an attribute, for the classic writer. Negative spacing makes the
  // borders of neighbouring cells overlap: collapsed borders in CSS, else cells that touch.
  std::string CellSpacingAttr() const {
    if (CSS || (Spacing < 0 && UseCSS))
      return "";
    // A zero is written out too, since browsers put a gap between cells when the attribute is
    // absent.
    return MakeHTMLAttr("cellspacing", std::to_string(std::max(Spacing, 0)));
  }

  // Passing clNone as the parent colour leaves bgcolor out for a table without a colour. With
  // mvsoForceNonTextCSS the classic writer adds a style attribute beside its plain ones.
  std::string TableOpenTag(int32_t ItemNo, TCustomMVData& Owner) const {
    return "<table" + MakeHTMLAttr("width", FormatHTMLLength(T.BestWidth(), true)) +
           TableBorderAttr() + MakeHTMLAttr("cellpadding", std::to_string(T.CellVPadding())) +
           TableBorderColorAttrs() + CellSpacingAttr() +
           BackgroundAttrs(T.BackgroundImage(), T.Color(), T.Color(), T.BackgroundImageFileName(),
                           Owner, ItemNo, clNone) +
           StyleAttr(TableCSS(ItemNo, Owner)) + ">";
  }

  // For XHTML from the CSS writer the sizes go into the style attribute, in CellCSS.
  std::string CellSizeAttrs(const TMVTableCellData& Cell) const {
    if (CSS && XHTML)
      return "";
    return MakeHTMLAttr("width", FormatHTMLLength(Cell.BestWidth(), true)) +
           MakeHTMLAttr("height", FormatHTMLLength(Cell.BestHeight(), true));
  }

  // CellColor serves only as the colour under the cell's picture; the background declaration uses
  // the cell's own colour.
  std::string CellCSS(TMVTableCellData& Cell, TColor CellColor) const {
    const bool OwnBorderColors = Cell.BorderColor() != clNone || Cell.BorderLightColor() != clNone;
    // Most of the work is shared: a cell with no border colour of its own reuses the text computed
    // once for the table.
    std::string Result = OwnBorderColors ? CellBorderCSS(&Cell) : DefaultCellBorderCSS;
    if (!UseCSS)
      return Result;
    if (Cell.BackgroundImage()) {
      // A cell picture that tiles inside a table with a centred one has its position and repeat
      // stated in full; if neither is centred, the browser's default tiling is enough.
      if (Stretched(Cell.BackgroundStyle()))
        AppendWithSpace(Result,
                        "background-position: center center; background-repeat: no-repeat;");
      else if (Stretched(T.BackgroundStyle()))
        AppendWithSpace(Result, "background-position: left top; background-repeat: repeat;");
      // The cell is passed as the owner of its picture, with -1 for the item index because a
      // background is not an item.
      if (CSS)
        if (const std::string L = BackgroundLocation(Cell.BackgroundImage(), CellColor, -1,
                                                     Cell.BackgroundImageFileName(), Cell);
            !L.empty())
          AppendWithSpace(Result, "background-image: url('" + L + "');");
    }
    // As for the table, this must follow the border style it overrides, and it is pointless when
    // cells have no border.
    if (T.CellBorderWidth() > 0)
      AppendWithSpace(Result, HiddenSidesCSS(Cell.VisibleBorders()));
    // A cell coloured like the table, or not at all, lets the table's background show through and
    // needs no declaration.
    if (Cell.Color() != T.Color() && Cell.Color() != clNone)
      AppendWithSpace(Result, "background-color: " + ::ColorToHTMLColor(Cell.Color()) + ";");
    if (CSS && XHTML) {
      if (const std::string W = FormatHTMLLength(Cell.BestWidth(), false); !W.empty())
        AppendWithSpace(Result, "width: " + W + ";");
      if (const std::string H = FormatHTMLLength(Cell.BestHeight(), false); !H.empty())
        AppendWithSpace(Result, "height: " + H + ";");
    }
    return Result;
  }

  // Spans of 1 are the HTML default and are left out. The table's colour is passed as the parent,
  // so an equal cell colour writes no bgcolor.
  std::string CellOpenTag(TMVTableCellData& Cell) const {
    const TColor CellColor = T.GetCellColor(Cell);
    return "<td" + MakeHTMLAttr("colspan", std::to_string(Cell.ColSpan), "1") +
           MakeHTMLAttr("rowspan", std::to_string(Cell.RowSpan), "1") + CellSizeAttrs(Cell) +
           MakeHTMLAttr("valign", VAlignName(Cell.VAlign())) +
           BackgroundAttrs(Cell.BackgroundImage(), CellColor, Cell.Color(),
                           Cell.BackgroundImageFileName(), Cell, -1, T.Color()) +
           StyleAttr(CellCSS(Cell, CellColor)) + ">";
  }

  // T and O are references, so this object must not outlive the table or the options; WriteTable
  // keeps it for one call.
  TMVTableItemInfo& T;
  const TMVSaveOptions& O;
  const bool CSS;
  const bool XHTML;
  // True for the CSS writer, and for the classic one when mvsoForceNonTextCSS asks for styles
  // beside the attributes. CSS alone tells which writer is at work.
  const bool UseCSS;
  const TMVLocateBackground Locate;
  // Its sign chooses between collapsed borders (negative) and separate ones.
  const int32_t Spacing;
  // Must stay declared after T and UseCSS: members are initialised in declaration order, and its
  // value is computed from both.
  const std::string DefaultCellBorderCSS;
};

}  // namespace

// The helper builds the tags as strings, and this method writes them in page order. Building a tag
// can already save a background picture through the callback, which uses this writer's parameters,
// so pictures are numbered in the order of the tags.
void TMVHTMLPageWriter::WriteTable(TMVTableItemInfo& Table, int32_t ItemNo) {
  // A background colour of none shows what is under the table.
  const TMVTableHTML H(Table, P.Options, CSSVersion,
                       [this](TGraphic& Picture, TColor Color, int32_t Index,
                              const std::string& FileName, TCustomMVData& Owner) {
                         return PictureLocation(Picture, Index, FileName,
                                                Color == clNone ? P.CurrentColor : Color, Owner);
                       });
  WriteLine(H.TableOpenTag(ItemNo, Doc));
  // The rows and their own cells: a slot covered by a merged cell writes nothing, an empty cell
  // a line break so that it keeps its height, any other its document, body only.
  for (int32_t R = 0; R < Table.GetRowCount(); ++R) {
    const TMVTableRow& Row = *Table.TableRows->GetRow(R);
    WriteLine("<tr" + H.MakeHTMLAttr("valign", TMVTableHTML::VAlignName(Row.VAlign)) + ">");
    for (int32_t C = 0; C < Row.SlotCount(); ++C) {
      TMVTableCellData* Cell = Row.GetCell(C);
      // The browser fills this slot from the colspan and rowspan of the merged cell, so an extra
      // td here would push the rest of the row aside.
      if (!Cell)
        continue;
      Write(H.CellOpenTag(*Cell));
      if (Cell->HasContent(false))
        WriteNestedBody(*Cell->GetMVData(), Table.GetCellColor(*Cell));
      else
        WriteLine("<br" + TagEnd() + ">");
      WriteLine("</td>");
    }
    WriteLine("</tr>");
  }
  WriteLine("</table>");
}

}  // namespace mvx
