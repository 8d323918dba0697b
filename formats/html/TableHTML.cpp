// A table as an HTML "table" element: attributes, CSS or both by the writer kind and the
// options; each cell's document by the same kind of writer, body only.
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

// What one table call derives from the table and the writer.
class TMVTableHTML {
public:
  TMVTableHTML(TMVTableItemInfo& Table, const TMVSaveOptions& Options, bool CSSVersion)
      : T(Table), O(Options), CSS(CSSVersion),
        UseCSS(CSSVersion || Options.Contains(mvsoForceNonTextCSS)),
        Spacing(int32_t(Round((Table.CellVSpacing() + Table.CellHSpacing()) / 2.0))),
        DefaultCellBorderCSS(CellBorderCSS(nullptr)) {}

  std::string MakeHTMLAttr(const std::string& Name, const std::string& Value,
                           const std::string& Default = "") const {
    if (Value.empty() || Value == Default)
      return "";
    return " " + Name + "=" + MakeHTMLStrValue(Value, O);
  }

  static std::string FormatHTMLLength(TMVHTMLLength Value, bool Quoted) {
    if (Value == 0)
      return "";
    const std::string Text =
        Value > 0 ? std::to_string(Value) : std::to_string(-int64_t(Value)) + "%";
    return Quoted ? "\"" + Text + "\"" : Text;
  }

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

  std::string CellBorderCSS(const TMVTableCellData* Cell) const {
    if (!UseCSS)
      return "";
    const TColor Color =
        Cell && Cell->BorderColor() != clNone ? Cell->BorderColor() : T.CellBorderColor();
    const TColor Light = Cell && Cell->BorderLightColor() != clNone ? Cell->BorderLightColor()
                                                                    : T.CellBorderLightColor();
    std::string Result;
    const bool SameAsTable = T.CellBorderWidth() == T.BorderWidth() && T.CellBorderWidth() <= 1;
    if (!SameAsTable && !(T.CellBorderWidth() == 1 && T.BorderWidth() > 1))
      AppendWithSpace(Result, Format("border-width : %dpx;", {T.CellBorderWidth()}));
    if (T.CellBorderWidth() > 0)
      AppendWithSpace(Result, CellBorderStyleCSS(Color, Light));
    return Result;
  }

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

  std::string TableBorderColorAttrs() const {
    if (CSS)
      return "";
    const std::string C = ::ColorToHTMLColor(T.BorderColor()),
                      L = ::ColorToHTMLColor(T.BorderLightColor());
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

  std::string TableBorderAttr() const {
    const bool CellsOnly = UseCSS && T.BorderWidth() <= 0 && T.CellBorderWidth() != 0;
    return " border=" + MakeHTMLIntValue(CellsOnly ? 1 : T.BorderWidth(), O);
  }

  // The sides hidden in Visible, as CSS.
  static std::string HiddenSidesCSS(const TMVBooleanRect& Visible) {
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

  static std::string StyleAttr(const std::string& Declarations) {
    return Declarations.empty() ? "" : " style=\"" + EscapeHTMLAttr(Declarations) + "\"";
  }

  TMVTableItemInfo& T;
  const TMVSaveOptions& O;
  const bool CSS;
  const bool UseCSS;
  const int32_t Spacing;
  const std::string DefaultCellBorderCSS;
};

bool Stretched(TMVItemBackgroundStyle Style) {
  return Style == mvbsStretched || Style == mvbsCentered;
}

}  // namespace

void TMVHTMLPageWriter::WriteTable(TMVTableItemInfo& Table, int32_t ItemNo) {
  const TMVTableHTML H(Table, P.Options, CSSVersion);
  const bool HasTableImage = Table.BackgroundImage() != nullptr;
  auto Location = [&](TGraphic* Graphic, TColor Color, int32_t Index, const std::string& FileName,
                      TCustomMVData& Owner) -> std::string {
    if (!Graphic)
      return "";
    return PictureLocation(*Graphic, Index, FileName, Color == clNone ? P.CurrentColor : Color,
                           Owner);
  };
  // Step 1: the table element.
  std::string TableCSS;
  if (H.UseCSS) {
    if (Table.BorderWidth() <= 0) {
      TableCSS = "border-width: 0px;";
    } else {
      const std::string C = ::ColorToHTMLColor(Table.BorderColor()),
                        L = ::ColorToHTMLColor(Table.BorderLightColor());
      switch (Table.BorderStyle()) {
      case mvtbLowered:
        TableCSS = "border-style: inset;";
        break;
      case mvtbColor:
        if (CSSVersion)
          TableCSS = "border-color: " + C + "; border-style: solid;";
        break;
      case mvtbRaisedColor:
        TableCSS = "border-color: " + L + " " + C + " " + C + " " + L + "; border-style: solid;";
        break;
      case mvtbLoweredColor:
        TableCSS = "border-color: " + C + " " + L + " " + L + " " + C + "; border-style: solid;";
        break;
      case mvtbRaised:
        break;
      }
    }
    if (Stretched(Table.BackgroundStyle()))
      AppendWithSpace(TableCSS,
                      "background-position: center center; background-repeat: no-repeat;");
    if (CSSVersion && HasTableImage)
      if (const std::string L = Location(Table.BackgroundImage(), Table.Color(), ItemNo,
                                         Table.BackgroundImageFileName(), Doc);
          !L.empty())
        AppendWithSpace(TableCSS, "background-image: url('" + EscapeHTMLURL(L) + "');");
    if (Table.Color() != clNone)
      AppendWithSpace(TableCSS, "background-color: " + ::ColorToHTMLColor(Table.Color()) + ";");
    if (H.Spacing < 0)
      AppendWithSpace(TableCSS, "border-collapse: collapse;");
    if (Table.BorderWidth() > 0)
      AppendWithSpace(TableCSS, TMVTableHTML::HiddenSidesCSS(Table.VisibleBorders()));
  }
  std::string TableBackground;
  if (!CSSVersion) {
    TableBackground = H.MakeHTMLAttr("bgcolor", ::ColorToHTMLColor(Table.Color(), true),
                                     ::ColorToHTMLColor(clNone, true));
    if (HasTableImage)
      if (const std::string L = Location(Table.BackgroundImage(), Table.Color(), ItemNo,
                                         Table.BackgroundImageFileName(), Doc);
          !L.empty())
        TableBackground += " background=\"" + EscapeHTMLURL(L) + "\"";
  }
  WriteLine(
      "<table" + H.MakeHTMLAttr("width", TMVTableHTML::FormatHTMLLength(Table.BestWidth(), true)) +
      H.TableBorderAttr() + H.MakeHTMLAttr("cellpadding", std::to_string(Table.CellVPadding())) +
      H.TableBorderColorAttrs() + H.MakeHTMLAttr("cellspacing", std::to_string(H.Spacing)) +
      TableBackground + TMVTableHTML::StyleAttr(TableCSS) + ">");
  // Step 2: the rows and their own cells (slots covered by a merged cell write nothing).
  for (int32_t R = 0; R < Table.GetRowCount(); ++R) {
    const TMVTableRow& Row = *Table.TableRows->GetRow(R);
    WriteLine("<tr" + H.MakeHTMLAttr("valign", TMVTableHTML::VAlignName(Row.VAlign)) + ">");
    for (int32_t C = 0; C < Row.SlotCount(); ++C) {
      TMVTableCellData* Cell = Row.GetCell(C);
      if (!Cell)
        continue;
      const TColor CellColor = Table.GetCellColor(*Cell);
      std::string CellBackground;
      if (!CSSVersion) {
        CellBackground = H.MakeHTMLAttr("bgcolor", ::ColorToHTMLColor(Cell->Color(), true),
                                        ::ColorToHTMLColor(Table.Color(), true));
        if (Cell->BackgroundImage())
          if (const std::string L = Location(Cell->BackgroundImage(), CellColor, -1,
                                             Cell->BackgroundImageFileName(), *Cell);
              !L.empty())
            CellBackground += " background=\"" + EscapeHTMLURL(L) + "\"";
      }
      std::string SizeAttrs;
      if (!(CSSVersion && XHTML()))
        SizeAttrs =
            H.MakeHTMLAttr("width", TMVTableHTML::FormatHTMLLength(Cell->BestWidth(), true)) +
            H.MakeHTMLAttr("height", TMVTableHTML::FormatHTMLLength(Cell->BestHeight(), true));
      std::string CellCSS = Cell->BorderColor() == clNone && Cell->BorderLightColor() == clNone
                                ? H.DefaultCellBorderCSS
                                : H.CellBorderCSS(Cell);
      if (H.UseCSS) {
        if (Cell->BackgroundImage()) {
          if (Stretched(Cell->BackgroundStyle()))
            AppendWithSpace(CellCSS,
                            "background-position: center center; background-repeat: no-repeat;");
          else if (Stretched(Table.BackgroundStyle()))
            AppendWithSpace(CellCSS, "background-position: left top; background-repeat: repeat;");
          if (CSSVersion)
            if (const std::string L = Location(Cell->BackgroundImage(), CellColor, -1,
                                               Cell->BackgroundImageFileName(), *Cell);
                !L.empty())
              AppendWithSpace(CellCSS, "background-image: url('" + EscapeHTMLURL(L) + "');");
        }
        if (Table.CellBorderWidth() > 0)
          AppendWithSpace(CellCSS, TMVTableHTML::HiddenSidesCSS(Cell->VisibleBorders()));
        if (Cell->Color() != Table.Color() && Cell->Color() != clNone)
          AppendWithSpace(CellCSS, "background-color: " + ::ColorToHTMLColor(Cell->Color()) + ";");
        if (CSSVersion && XHTML()) {
          if (const std::string W = TMVTableHTML::FormatHTMLLength(Cell->BestWidth(), false);
              !W.empty())
            AppendWithSpace(CellCSS, "width: " + W + ";");
          if (const std::string Ht = TMVTableHTML::FormatHTMLLength(Cell->BestHeight(), false);
              !Ht.empty())
            AppendWithSpace(CellCSS, "height: " + Ht + ";");
        }
      }
      Write("<td" + H.MakeHTMLAttr("colspan", std::to_string(Cell->ColSpan), "1") +
            H.MakeHTMLAttr("rowspan", std::to_string(Cell->RowSpan), "1") + SizeAttrs +
            H.MakeHTMLAttr("valign", TMVTableHTML::VAlignName(Cell->VAlign())) + CellBackground +
            TMVTableHTML::StyleAttr(CellCSS) + ">");
      if (!Cell->HasContent(false))
        WriteLine("<br" + TagEnd() + ">");
      else
        WriteNestedBody(*Cell->GetMVData(), CellColor);
      WriteLine("</td>");
    }
    WriteLine("</tr>");
  }
  WriteLine("</table>");
}

}  // namespace mvx
