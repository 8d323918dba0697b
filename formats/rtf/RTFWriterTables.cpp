// The RTF writer's tables: one RTF row per table row with its properties, cell definitions and
// the cells' documents (written one nesting level deeper), the nested-table forms inside cells,
// and the engine's own keywords that carry the table's and cells' best sizes unchanged.
#include "formats/rtf/RTFWriterContext.h"

#include "engine/layout/FormattedData.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ParaInfo.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableLayout.h"
#include "engine/tables/TableStorage.h"
#include "platform/Numbers.h"
#include "platform/pictures/Bitmap.h"

namespace mvx::rtfwriter {

namespace {

// The width a table is laid out for when it has never been laid out.
constexpr int32_t UnformattedDocWidth = 600;

void AddBorderColors(TMVColorList& Colors, TMVTableBorderStyle Style, TColor Color, TColor LightColor) {
  switch (Style) {
    case mvtbRaised:
    case mvtbLowered:
      for (TColor System : {clBtnHighlight, clBtnShadow, clBtnFace})
        Colors.AddUnique(System);
      return;
    case mvtbColor: Colors.AddUnique(Color); return;
    case mvtbRaisedColor:
    case mvtbLoweredColor:
      Colors.AddUnique(Color);
      Colors.AddUnique(LightColor);
      return;
  }
}

// Visits every slot that holds its own cell, row by row.
template <typename TVisit>
void ForEachCell(const TMVTableItemInfo& Table, TVisit Visit) {
  const TMVTableRows& Rows = *Table.TableRows;
  for (int32_t R = 0; R < Rows.Count(); ++R)
    for (int32_t C = 0; C < Rows.GetRow(R)->SlotCount(); ++C)
      if (TMVTableCellData* Cell = Rows.GetRow(R)->CellOrNull(C))
        Visit(*Cell);
}

// "\brdroutset", "\brdrinset" or a single line with its colour, and the width in twips.
std::string BorderSpecification(const TWriteContext& Context, TMVTableBorderStyle Style, int32_t Width, TColor Color) {
  const std::string W = std::to_string(Width);
  switch (Style) {
    case mvtbRaised: return "\\brdroutset\\brdrw" + W;
    case mvtbLowered: return "\\brdrinset\\brdrw" + W;
    case mvtbColor:
    case mvtbRaisedColor:
    case mvtbLoweredColor: break;
  }
  return "\\brdrs\\brdrw" + W + "\\brdrcf" + std::to_string(Context.ColorIndex(Color));
}

struct TTableBorder {
  TMVTableBorderStyle Style;
  int32_t Width;  // pixels
  TColor Color;
  TColor LightColor;
  const char* Prefix;  // "tr" or "cl"
  const TMVBooleanRect& Sides;
};

std::string TableBorders(const TWriteContext& Context, const TTableBorder& Border) {
  if (Border.Width <= 0)
    return "";
  const int32_t Twips = Context.Twips(Border.Width);
  const TColor LeftTop = Border.Style == mvtbRaisedColor ? Border.LightColor : Border.Color;
  const TColor RightBottom = Border.Style == mvtbLoweredColor ? Border.LightColor : Border.Color;
  const std::string Prefix = std::string("\\") + Border.Prefix;
  std::string Out;
  const auto Side = [&](bool Visible, const char* Name, TColor Color) {
    if (Visible)
      Out += Prefix + Name + BorderSpecification(Context, Border.Style, Twips, Color);
  };
  Side(Border.Sides.Left(), "brdrl", LeftTop);
  Side(Border.Sides.Top(), "brdrt", LeftTop);
  Side(Border.Sides.Right(), "brdrr", RightBottom);
  Side(Border.Sides.Bottom(), "brdrb", RightBottom);
  return Out;
}

// Twips of half a spacing in pixels.
std::string HalfTwips(const TWriteContext& Context, int32_t Pixels) {
  return std::to_string(int32_t(Round(Pixels * Context.Tables.TwipsPerPixel / 2)));
}

std::string TableWidthKeywords(const TWriteContext& Context, const TMVTableItemInfo& Table) {
  const TMVHTMLLength Width = Table.BestWidth();
  if (Width > 0)
    return "\\trwWidth" + std::to_string(Context.Twips(Width + 2 * Table.BorderWidth())) + "\\trftsWidth3";
  if (Width < 0)
    return "\\trwWidth" + std::to_string(-int64_t(Width) * 50) + "\\trftsWidth2";
  return Table.Options().Contains(mvtoRTFAllowAutofit) ? "\\trftsWidth1\\trautofit1" : "\\trftsWidth1";
}

std::string RowAlignment(const TWriteContext& Context, const TMVTableItemInfo& Table) {
  const TParaInfos& Paras = Context.Style.ParaStyles();
  if (Table.ParaNo < 0 || Table.ParaNo >= Paras.Count())
    return "";
  switch (Paras.Items(Table.ParaNo)->Alignment()) {
    case mvaRight: return "\\trqr";
    case mvaCenter: return "\\trqc";
    default: return "";
  }
}

class TTableWriter {
public:
  TTableWriter(TWriteContext& Context, TMVTableItemInfo& Table)
      : FContext(Context), FTable(Table), FNested(Context.Level > 0), FItap(std::to_string(Context.Level + 1)) {}

  void Write() {
    LayOutIfNeeded();  // step 1
    FAlignment = RowAlignment(FContext, FTable);  // step 2
    for (int32_t R = 0; R < FTable.GetRowCount(); ++R)
      FNested ? WriteNestedRow(R) : WriteRow(R);  // step 3
    // A table inside a cell leaves the paragraph of that cell's level open again: the cell (or
    // its next paragraph) goes on at the containing table's depth.
    if (FNested)
      FContext.Out.Put("\\pard\\intbl\\itap" + std::to_string(FContext.Level) + " ");
    FContext.SkipNextPar = true;  // step 4: "\row" ended the paragraph
    // The cells left "\intbl" behind for readers that do not keep paragraph formatting in
    // groups: the next paragraph starts with "\pard".
    FContext.CurrentParaNo = -1;
  }

private:
  void LayOutIfNeeded() {
    if (FTable.Layout->TableWidth != 0)
      return;
    TCustomMVFormattedData* Owner = FTable.FormattedOwner();
    if (TCanvas* Canvas = Owner ? Owner->GetFormatCanvas() : nullptr) {
      FTable.CalcSizeForDocWidth(UnformattedDocWidth, *Canvas);
      return;
    }
    TBitmap Scratch;
    Scratch.SetSize(1, 1);
    FTable.CalcSizeForDocWidth(UnformattedDocWidth, Scratch.Canvas());
  }

  // A row of a table in the main text: its definition, then its cells, each in a group.
  void WriteRow(int32_t R) {
    FContext.Out.Put("{" + RowDefinition(R) + "\\pard\\intbl\\itap" + FItap + "{");
    const TMVTableRow& Row = *FTable.TableRows->GetRow(R);
    for (int32_t C = 0; C < Row.SlotCount(); ++C)
      if (IsWrittenSlot(R, C))
        WriteCellContent(Row, C);
    FContext.Out.Put("}\\pard\\intbl\\itap" + FItap + "\\row}");
  }

  // A row of a table inside a cell, the way readers of nested tables expect it: the cells'
  // paragraphs at the table's depth, each cell ended by "\nestcell"; then the row's definition
  // in "\*\nesttableprops", ended there by "\nestrow"; then "\nonesttables" with a paragraph
  // end for readers that know no nested tables (they show each row as a paragraph). Readers
  // take the text of the definition's group for properties only, so no cell text goes there.
  void WriteNestedRow(int32_t R) {
    const TMVTableRow& Row = *FTable.TableRows->GetRow(R);
    for (int32_t C = 0; C < Row.SlotCount(); ++C)
      if (IsWrittenSlot(R, C))
        WriteNestedCellContent(Row, C);
    FContext.Out.Put("{\\*\\nesttableprops" + RowDefinition(R) + "\\nestrow}{\\nonesttables\\par}");
  }

  // Steps 3.2 to 3.14: the row's properties and its cell definitions.
  std::string RowDefinition(int32_t R) const {
    std::string Out = RowProperties(R);
    Out += FContext.Extra(mv_rtfs_RowProps, &FTable, R, -1, false);
    const TMVTableRow& Row = *FTable.TableRows->GetRow(R);
    for (int32_t C = 0; C < Row.SlotCount(); ++C)
      if (IsWrittenSlot(R, C))
        Out += CellDefinition(R, C);
    return Out;
  }

  // Steps 3.2 to 3.12.
  std::string RowProperties(int32_t R) const {
    const TMVTableItemInfo& T = FTable;
    std::string Out = "\\trowd" + FAlignment + "\\trgaph" +
                      HalfTwips(FContext, (T.CellHPadding() + T.CellBorderWidth()) * 2 + T.CellHSpacing()) +
                      "\\trleft0\\itap" + FItap;
    if (R < T.HeadingRowCount())
      Out += "\\trhdr";
    if (const int32_t Height = T.TableRows->GetRow(R)->GetBestHeight(); Height > 0)
      Out += "\\trrh" + std::to_string(FContext.Twips(Height));
    Out += PaddingAndSpacing(R) + TableWidthKeywords(FContext, T);
    if (!T.PrintOptions().Contains(mvtoRowsSplit))
      Out += "\\trkeep\\trkeepfollow";
    if (R == T.GetRowCount() - 1 && !FNested)
      Out += "\\lastrow";
    Out += "\\marrowviewtbw" + std::to_string(T.BestWidth());
    return Out + TableBorders(FContext, {T.BorderStyle(), T.BorderWidth(), T.BorderColor(), T.BorderLightColor(),
                                         "tr", T.VisibleBorders()});
  }

  // Steps 3.5 to 3.7: the outer rows take the border spacing above or below them.
  std::string PaddingAndSpacing(int32_t R) const {
    const TMVTableItemInfo& T = FTable;
    const std::string H = std::to_string(FContext.Twips(T.CellHPadding()));
    const std::string V = std::to_string(FContext.Twips(T.CellVPadding()));
    const std::string Spacing = HalfTwips(FContext, T.CellHSpacing());
    const bool Last = R == T.GetRowCount() - 1;
    return "\\trpaddl" + H + "\\trpaddt" + V + "\\trpaddr" + H + "\\trpaddb" + V +
           "\\trpaddfl3\\trpaddft3\\trpaddfr3\\trpaddfb3" + "\\trspdl" + Spacing + "\\trspdr" + Spacing +
           "\\trspdfl3\\trspdfr3" + "\\trspdt" + HalfTwips(FContext, R == 0 ? T.BorderVSpacing() : T.CellVSpacing()) +
           "\\trspdft3" + "\\trspdb" + HalfTwips(FContext, Last ? T.BorderVSpacing() : T.CellVSpacing()) +
           "\\trspdfb3";
  }

  // A slot merged into a cell on its left writes nothing of its own.
  bool IsWrittenSlot(int32_t R, int32_t C) const {
    int32_t MainRow = R, MainCol = C;
    return FTable.TableRows->GetMainCell(R, C, MainRow, MainCol) != nullptr && MainCol >= C;
  }

  std::string CellWidth(const TMVTableCellData& Cell) const {
    const TMVHTMLLength Width = Cell.BestWidth();
    std::string Out;
    if (Width < 0)
      Out = "\\clwWidth" + std::to_string(-int64_t(Width) * 50) + "\\clftsWidth2";
    else if (Width == 0)
      Out = "\\clftsWidth1";
    else if (FTable.Options().Contains(mvtoRTFSaveCellPixelBestWidth))
      Out = "\\clwWidth" + std::to_string(FContext.Twips(Width)) + "\\clftsWidth3";
    else
      Out = "\\clwWidth0";
    return Out + "\\marrowviewcbw" + std::to_string(Width) + "\\marrowviewcbh" + std::to_string(Cell.BestHeight());
  }

  // The right edge of the cell's last column, half a spacing further.
  int32_t RightEdge(int32_t LastCol) const {
    const TMVTableItemFormattingInfo& Layout = *FTable.Layout;
    const size_t Col = size_t(std::max(LastCol, 0));
    const int32_t X = Col < Layout.ColumnLeftList.size() && Col < Layout.ColumnWidthList.size()
                          ? Layout.ColumnLeftList[Col] + Layout.ColumnWidthList[Col]
                          : Layout.TableWidth;
    const double Twips = FContext.Tables.TwipsPerPixel;
    return int32_t(Round(X * Twips + FTable.CellHSpacing() * Twips / 2));
  }

  // Step 3.14 for slot C of row R.
  std::string CellDefinition(int32_t R, int32_t C) const {
    int32_t MainRow = R, MainCol = C;
    const TMVTableCellData& Cell = *FTable.TableRows->GetMainCell(R, C, MainRow, MainCol);
    const bool Own = MainRow == R;
    std::string Out;
    if (!Own)
      Out += "\\clvmrg";
    else if (Cell.RowSpan > 1)
      Out += "\\clvmgf";
    if (Own)
      Out += CellWidth(Cell);
    const TColor BorderColor = Cell.BorderColor() != clNone ? Cell.BorderColor() : FTable.CellBorderColor();
    const TColor LightColor = Cell.BorderLightColor() != clNone ? Cell.BorderLightColor() : FTable.CellBorderLightColor();
    Out += TableBorders(FContext, {FTable.CellBorderStyle(), FTable.CellBorderWidth(), BorderColor, LightColor, "cl",
                                   Cell.VisibleBorders()});
    const TColor Color = Cell.Color() != clNone ? Cell.Color() : FTable.Color();
    if (Color != clNone)
      Out += "\\clcbpat" + std::to_string(FContext.ColorIndex(Color));
    if (Cell.GetEffectiveVAlign() == mvcMiddle)
      Out += "\\clvertalc";
    else if (Cell.GetEffectiveVAlign() == mvcBottom)
      Out += "\\clvertalb";
    Out += FContext.Extra(mv_rtfs_CellProps, &FTable, R, C, false);
    return Out + "\\cellx" + std::to_string(RightEdge(MainCol + Cell.ColSpan - 1));
  }

  // Step 3.16: a slot covered from above writes an empty cell.
  void WriteCellContent(const TMVTableRow& Row, int32_t C) {
    FContext.Out.Put("{");
    if (TMVTableCellData* Cell = Row.CellOrNull(C))
      WriteNestedDocument(FContext.Out, *Cell->GetMVData(), FContext.Tables, FContext.Level + 1);
    FContext.Out.Put("\\cell}");
  }

  // The same inside a cell, without a group: the cell's paragraphs carry their depth.
  void WriteNestedCellContent(const TMVTableRow& Row, int32_t C) {
    TMVTableCellData* Cell = Row.CellOrNull(C);
    if (Cell && Cell->GetMVData()->GetItemCount() > 0)
      WriteNestedDocument(FContext.Out, *Cell->GetMVData(), FContext.Tables, FContext.Level + 1);
    else
      FContext.Out.Put("\\pard\\intbl\\itap" + FItap + " ");
    FContext.Out.Put("\\nestcell ");
  }

  TWriteContext& FContext;
  TMVTableItemInfo& FTable;
  const bool FNested;
  const std::string FItap;  // the nesting level of the table's cells
  std::string FAlignment;
};

}  // namespace

void FillTableTables(TMVTableItemInfo& Table, TSharedTables& Tables) {
  TMVColorList& Colors = Tables.Colors;
  Colors.AddUnique(Table.Color());
  AddBorderColors(Colors, Table.BorderStyle(), Table.BorderColor(), Table.BorderLightColor());
  AddBorderColors(Colors, Table.CellBorderStyle(), Table.CellBorderColor(), Table.CellBorderLightColor());
  if (Table.VRuleWidth() > 0)
    Colors.AddUnique(Table.VRuleColor());
  if (Table.HRuleWidth() > 0)
    Colors.AddUnique(Table.HRuleColor());
  ForEachCell(Table, [&](TMVTableCellData& Cell) {
    Colors.AddUnique(Cell.Color());
    Colors.AddUnique(Cell.BorderColor());
    Colors.AddUnique(Cell.BorderLightColor());
    BuildColorTable(Cell, Tables, false);
  });
}

void WriteTable(TWriteContext& Context, TMVTableItemInfo& Table) { TTableWriter(Context, Table).Write(); }

}  // namespace mvx::rtfwriter
