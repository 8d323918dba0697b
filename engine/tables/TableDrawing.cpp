#include "engine/tables/TableDrawing.h"

#include <algorithm>

#include "engine/layout/FormattedData.h"
#include "engine/layout/PageDrawing.h"
#include "engine/model/FormatServices.h"
#include "engine/model/MVStyle.h"
#include "engine/tables/TableInplaceData.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableLayout.h"
#include "engine/tables/TableStorage.h"

TPenStyle TableGridStyleEditable = psDot;
TPenStyle TableGridStyleReadOnly = psClear;
TColor TableGridColor = clBtnFace;

namespace {

// Saves the canvas state for a scope.
class TCanvasState {
public:
  explicit TCanvasState(TCanvas& Canvas) : FCanvas(Canvas), FSaved(Canvas.SaveDC()) {}
  ~TCanvasState() {
    if (FSaved != 0)
      FCanvas.RestoreDC(FSaved);
  }
  TCanvasState(const TCanvasState&) = delete;
  TCanvasState& operator=(const TCanvasState&) = delete;

private:
  TCanvas& FCanvas;
  int32_t FSaved;
};

bool Intersects(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

TRect Intersection(const TRect& A, const TRect& B) {
  return TRect{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
               std::min(A.Bottom, B.Bottom)};
}

// A colour as the canvas takes it: lines by the text rule of the colour mode, fills by the
// background rule (the black-and-white modes fill nothing). clNone stays.
TColor LineColor(TColor Color, TMVColorMode Mode) {
  const TColor C = ApplyColorModeToTextColor(Color, Mode);
  return C == clNone ? clNone : TColor(ColorToRGB(C));
}

TColor FillColor(TColor Color, TMVColorMode Mode) {
  if (Color == clNone || Mode == mvcmBlackAndWhite || Mode == mvcmBlackOnWhite)
    return clNone;
  return LineColor(Color, Mode);
}

void FillBox(TCanvas& Canvas, const TRect& Box, TColor Color) {
  if (Color == clNone || Box.IsEmpty())
    return;
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(Color);
  Canvas.FillRect(Box);
}

// --- Border boxes -----------------------------------------------------------------------------

enum TBorderSide { bsdLeft, bsdTop, bsdRight, bsdBottom };

bool SideVisible(const TMVBooleanRect* Visible, TBorderSide Side) {
  if (Visible == nullptr)
    return true;
  switch (Side) {
  case bsdLeft: return Visible->Left();
  case bsdTop: return Visible->Top();
  case bsdRight: return Visible->Right();
  case bsdBottom: return Visible->Bottom();
  }
  return true;
}

// Draws one border box (DrawTableBorder).
class TBorderPainter {
public:
  TBorderPainter(TMVTableItemInfo& Table, TCanvas& Canvas, const TMVTableBorderBox& Box, const TRect& Clip)
      : FTable(Table), FCanvas(Canvas), FBox(Box), FClip(Clip) {}
  void Draw();

private:
  bool HalftonePrint() const {
    return FBox.Printing && FTable.PrintOptions().Contains(mvtoHalftoneBorders);
  }
  // A device finer than the screen gets wide pens one pixel wider.
  bool FinerDevice() const {
    const TMVDeviceResolution* R = FTable.DeviceResolution;
    return R != nullptr && R->DevicePixelsPerInchY > R->ScreenPixelsPerInchY;
  }
  // Lines with both end points included; vertical ones kept within a pixel of the clip.
  void HLine(int32_t X1, int32_t X2, int32_t Y);
  void VLine(int32_t X, int32_t Y1, int32_t Y2);
  // The band of a side on the device: left and right sides across, top and bottom down.
  int32_t SideWidth(TBorderSide Side) const {
    return Side == bsdLeft || Side == bsdRight ? FTable.ScaleX(FBox.Width) : FTable.ScaleY(FBox.Width);
  }
  bool NeighbourCovers(TBorderSide Side) const;
  void DrawGridForHiddenSides();
  void DrawThreeD();
  void DrawColor();
  void DrawRing(TBorderSide Side, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom, int32_t Inset);
  void DrawWideSide(TBorderSide Side, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom, int32_t Width);

  TMVTableItemInfo& FTable;
  TCanvas& FCanvas;
  const TMVTableBorderBox& FBox;
  TRect FClip;
  TPenStyle FGridStyle = psClear;
  bool FDrawGrid = false;
};

void TBorderPainter::HLine(int32_t X1, int32_t X2, int32_t Y) {
  FCanvas.MoveTo(X1, Y);
  FCanvas.LineTo(X2 + 1, Y);
}

void TBorderPainter::VLine(int32_t X, int32_t Y1, int32_t Y2) {
  Y1 = std::max(Y1, FClip.Top - 1);
  Y2 = std::min(Y2, FClip.Bottom + 1);
  if (Y1 > Y2)
    return;
  FCanvas.MoveTo(X, Y1);
  FCanvas.LineTo(X, Y2 + 1);
}

void TBorderPainter::Draw() {
  // Step 1.
  const TRect Box{FBox.Left, FBox.Top, FBox.Right, FBox.Bottom};
  if (!Intersects(Box, FClip))
    return;
  // Step 2: the application may draw the border itself.
  if (FTable.OnDrawBorder) {
    bool DoDefault = true;
    const TMVBooleanRect AllSides(true);
    FTable.OnDrawBorder(FTable, FCanvas, FBox.Left, FBox.Top, FBox.Right, FBox.Bottom, FBox.Width,
                        FBox.LightColor, FBox.Color, FBox.BackgroundColor, FBox.Style, FBox.Printing,
                        FBox.VisibleBorders != nullptr ? *FBox.VisibleBorders : AllSides, FBox.Row, FBox.Col,
                        DoDefault);
    if (!DoDefault)
      return;
  }
  // Step 3.
  FGridStyle = FBox.Editable ? TableGridStyleEditable : TableGridStyleReadOnly;
  FDrawGrid = FBox.ShowGrid && !FBox.Printing && FGridStyle != psClear;
  FCanvas.Pen().SetWidth(1);
  if (FBox.Width <= 0) {
    // Step 4: only the grid.
    if (FDrawGrid) {
      FCanvas.Pen().SetStyle(FGridStyle);
      FCanvas.Pen().SetColor(TColor(ColorToRGB(TableGridColor)));
      FCanvas.Brush().SetStyle(bsClear);
      FCanvas.Rectangle(FBox.Left, FBox.Top, FBox.Right, FBox.Bottom);
    }
  } else {
    if (FDrawGrid)
      DrawGridForHiddenSides();  // step 5
    if (FBox.Style == mvtbColor)
      DrawColor();  // step 7
    else
      DrawThreeD();  // step 6
  }
  FCanvas.Pen().SetStyle(psSolid);  // step 8
}

// Whether the cell's neighbour on Side overlaps its border there with a visible one of its
// own: at the table's edge the outer border over a negative border spacing, inside the table
// the facing side of the next cell over a negative cell spacing.
bool TBorderPainter::NeighbourCovers(TBorderSide Side) const {
  if (FBox.Row < 0)
    return false;
  const TMVTableRows& Rows = *FTable.TableRows;
  const TMVTableCellData* Cell = Rows.CellOrNull(FBox.Row, FBox.Col);
  if (Cell == nullptr)
    return false;
  const int32_t LastRow = FBox.Row + std::max(Cell->RowSpan, 1) - 1;
  const int32_t LastCol = FBox.Col + std::max(Cell->ColSpan, 1) - 1;
  const bool Vertical = Side == bsdTop || Side == bsdBottom;
  int32_t Row = FBox.Row, Col = FBox.Col;
  switch (Side) {
  case bsdLeft: --Col; break;
  case bsdTop: --Row; break;
  case bsdRight: Col = LastCol + 1; break;
  case bsdBottom: Row = LastRow + 1; break;
  }
  if (Row < 0 || Col < 0 || Row >= Rows.Count() || Col >= Rows.GetColCount()) {
    const int32_t Spacing = Vertical ? FTable.BorderVSpacing() : FTable.BorderHSpacing();
    return Spacing < 0 && FTable.BorderWidth() > 0 && SideVisible(&FTable.VisibleBorders(), Side);
  }
  if ((Vertical ? FTable.CellVSpacing() : FTable.CellHSpacing()) >= 0)
    return false;
  int32_t MainRow = 0, MainCol = 0;
  const TMVTableCellData* Next = Rows.GetMainCell(Row, Col, MainRow, MainCol);
  static constexpr TBorderSide Facing[] = {bsdRight, bsdBottom, bsdLeft, bsdTop};
  return Next != nullptr && SideVisible(&Next->VisibleBorders(), Facing[Side]);
}

// Step 5: a one-pixel grid line on every hidden side that no neighbour covers.
void TBorderPainter::DrawGridForHiddenSides() {
  FCanvas.Pen().SetStyle(FGridStyle);
  FCanvas.Pen().SetColor(TColor(ColorToRGB(TableGridColor)));
  const int32_t R = FBox.Right - 1, B = FBox.Bottom - 1;
  for (TBorderSide Side : {bsdLeft, bsdTop, bsdRight, bsdBottom}) {
    if (SideVisible(FBox.VisibleBorders, Side) || NeighbourCovers(Side))
      continue;
    switch (Side) {
    case bsdLeft: VLine(FBox.Left, FBox.Top, B); break;
    case bsdTop: HLine(FBox.Left, R, FBox.Top); break;
    case bsdRight: VLine(R, FBox.Top, B); break;
    case bsdBottom: HLine(FBox.Left, R, B); break;
    }
  }
  FCanvas.Pen().SetStyle(psSolid);
}

// The k-th one-pixel line of a side, inset by k (Right and Bottom inclusive).
void TBorderPainter::DrawRing(TBorderSide Side, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom,
                              int32_t Inset) {
  switch (Side) {
  case bsdLeft: VLine(Left + Inset, Top + Inset, Bottom - Inset); break;
  case bsdTop: HLine(Left + Inset, Right - Inset, Top + Inset); break;
  case bsdRight: VLine(Right - Inset, Top + Inset, Bottom - Inset); break;
  case bsdBottom: HLine(Left + Inset, Right - Inset, Bottom - Inset); break;
  }
}

// One line of the side's full width, centred in its band (printing with halftone borders).
void TBorderPainter::DrawWideSide(TBorderSide Side, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom,
                                  int32_t Width) {
  const bool Finer = FinerDevice();
  FCanvas.Pen().SetStyle(psInsideFrame);
  FCanvas.Pen().SetWidth(Finer ? Width + 1 : Width);
  if (Finer) {
    --Left;
    --Top;
  }
  const int32_t Half = Width / 2;
  switch (Side) {
  case bsdLeft: VLine(Left + Half, Top, Bottom); break;
  case bsdTop: HLine(Left, Right, Top + Half); break;
  case bsdRight: VLine(Right - Half, Top, Bottom); break;
  case bsdBottom: HLine(Left, Right, Bottom - Half); break;
  }
  FCanvas.Pen().SetWidth(1);
  FCanvas.Pen().SetStyle(psSolid);
}

// Step 6: raised and lowered borders, light top and left, dark bottom and right (or the other
// way round).
void TBorderPainter::DrawThreeD() {
  const int32_t Right = FBox.Right - 1, Bottom = FBox.Bottom - 1;
  const TColor Highlight = FBox.BackgroundColor == clBtnHighlight ? clBtnFace : clBtnHighlight;
  TColor First = Highlight, Second = clBtnShadow;
  switch (FBox.Style) {
  case mvtbRaised: break;
  case mvtbLowered: std::swap(First, Second); break;
  case mvtbRaisedColor: First = FBox.LightColor; Second = FBox.Color; break;
  case mvtbLoweredColor: First = FBox.Color; Second = FBox.LightColor; break;
  case mvtbColor: return;
  }
  const bool Halftone = HalftonePrint();
  const auto DrawSides = [&](TColor Color, TBorderSide A, TBorderSide B) {
    const TColor C = LineColor(Color, FBox.ColorMode);
    if (C == clNone)
      return;
    FCanvas.Pen().SetColor(C);
    for (TBorderSide Side : {A, B}) {
      if (!SideVisible(FBox.VisibleBorders, Side))
        continue;
      if (Halftone) {
        DrawWideSide(Side, FBox.Left, FBox.Top, Right, Bottom, SideWidth(Side));
        continue;
      }
      for (int32_t K = 0; K < SideWidth(Side); ++K)
        DrawRing(Side, FBox.Left, FBox.Top, Right, Bottom, K);
    }
  };
  DrawSides(First, bsdTop, bsdLeft);
  DrawSides(Second, bsdBottom, bsdRight);
}

// Step 7: a border of one colour: one wide rectangle when every side shows, else its sides.
void TBorderPainter::DrawColor() {
  const TColor C = LineColor(FBox.Color, FBox.ColorMode);
  if (C == clNone)
    return;
  const int32_t Width = FTable.ScaleY(FBox.Width);
  FCanvas.Pen().SetColor(C);
  // Printed, a border of four sides is one rectangle of a wide inside-frame pen (when its bands
  // are as wide across as down). On screen its
  // rings are drawn line by line instead: the same pixels, but exact for even widths too, which
  // a wide inside-frame rectangle of the Qt canvas places one pixel right of and below the box.
  const bool AllSides = FBox.VisibleBorders == nullptr || FBox.VisibleBorders->IsAll(true);
  if (AllSides && (FBox.Printing || Width <= 1) && SideWidth(bsdLeft) == Width) {
    const bool Finer = FinerDevice();
    FCanvas.Pen().SetStyle(psInsideFrame);
    FCanvas.Pen().SetWidth(Finer ? Width + 1 : Width);
    FCanvas.Brush().SetStyle(bsClear);
    FCanvas.Rectangle(FBox.Left - (Finer ? 1 : 0), FBox.Top - (Finer ? 1 : 0), FBox.Right, FBox.Bottom);
    FCanvas.Pen().SetWidth(1);
    return;
  }
  const int32_t Right = FBox.Right - 1, Bottom = FBox.Bottom - 1;
  const bool Overlapping = FTable.Options().Contains(mvtoOverlappingCorners);
  for (TBorderSide Side : {bsdLeft, bsdTop, bsdRight, bsdBottom}) {
    if (!SideVisible(FBox.VisibleBorders, Side))
      continue;
    if (HalftonePrint()) {
      DrawWideSide(Side, FBox.Left, FBox.Top, Right, Bottom, SideWidth(Side));
      continue;
    }
    for (int32_t K = 0; K < SideWidth(Side); ++K) {
      if (!Overlapping) {
        DrawRing(Side, FBox.Left, FBox.Top, Right, Bottom, K);
        continue;
      }
      // Every line runs the box's full length.
      const bool Vertical = Side == bsdLeft || Side == bsdRight;
      const int32_t At = Side == bsdLeft ? FBox.Left + K
                         : Side == bsdTop ? FBox.Top + K
                         : Side == bsdRight ? Right - K
                                            : Bottom - K;
      if (Vertical)
        VLine(At, FBox.Top, Bottom);
      else
        HLine(FBox.Left, Right, At);
    }
  }
}

// --- The table --------------------------------------------------------------------------------

// One painting of a table (PaintTable), its steps sharing the state below.
class TTablePainter {
public:
  TTablePainter(TMVTableItemInfo& Table, const TMVTableItemFormattingInfo& Layout, TCanvas& Canvas, int32_t X,
                int32_t Y, const TRect& Clip, const TMVStyle* Style, uint16_t Flags, TMVColorMode ColorMode)
      : FTable(Table), FLayout(Layout), FRows(*Table.TableRows), FCanvas(Canvas), FX(X), FY(Y), FClip(Clip),
        FStyle(Style), FFlags(Flags), FColorMode(ColorMode) {}
  void Paint();

private:
  int32_t SX(int32_t Value) const { return FTable.ScaleX(Value); }
  int32_t SY(int32_t Value) const { return FTable.ScaleY(Value); }
  bool Printing() const { return (FFlags & mvtpfPrinting) != 0; }
  // Table and cell colours print white with mvtoWhiteBackground.
  TColor BackgroundColor(TColor Color) const {
    if (Color != clNone && Printing() && FTable.PrintOptions().Contains(mvtoWhiteBackground))
      return clWhite;
    return Color;
  }
  bool LaidOut() const {
    return int32_t(FLayout.RowTopList.size()) == FRows.Count() &&
           int32_t(FLayout.ColumnLeftList.size()) == FRows.GetColCount();
  }
  void ChooseColours();
  void PaintBackground();
  bool VerticalRulesShown() const { return FTable.VRuleWidth() != 0 && FTable.VRuleColor() != clNone; }
  bool HorizontalRulesShown() const { return FTable.HRuleWidth() != 0 && FTable.HRuleColor() != clNone; }
  // How far in from the table's sides (vertical) and from its top and bottom (horizontal) the
  // outermost rules stand: the outer border and half the border spacing.
  int32_t OutermostVerticalRuleInset() const {
    return SX(FTable.BorderWidth() + FTable.BorderHSpacing() / 2);
  }
  int32_t OutermostHorizontalRuleInset() const {
    return SY(FTable.BorderWidth() + FTable.BorderVSpacing() / 2);
  }
  void PaintVerticalRules();
  void PaintHorizontalRules();
  void VerticalRule(int32_t X, int32_t Width, int32_t Top, int32_t Bottom);
  void HorizontalRule(int32_t Y, int32_t Width, int32_t Left, int32_t Right);
  void PaintOuterBorder();
  void PaintCellsReachingIn();
  void PaintRows();
  void PaintPageBreakMark(int32_t Row);
  TMVTableBorderBox BorderBoxAround(const TRect& R, int32_t Row, int32_t Col) const;
  void PaintCell(int32_t Row, int32_t Col, TMVTableCellData& Cell);
  void PaintCellBackground(TMVTableCellData& Cell, const TRect& Box, TColor Color, bool Selected);
  bool EditorOverflows(const TMVTableCellData& Cell) const;
  void HatchCell(const TRect& Box, TColor Color);
  void PaintCellBorder(int32_t Row, int32_t Col, TMVTableCellData& Cell, const TRect& Box);
  void PaintCellContents(TMVTableCellData& Cell, const TRect& Box, bool AllSelected);
  void PaintEditorContents(TMVTableCellData& Cell, const TRect& R);

  TMVTableItemInfo& FTable;
  const TMVTableItemFormattingInfo& FLayout;
  TMVTableRows& FRows;
  TCanvas& FCanvas;
  int32_t FX;
  int32_t FY;
  TRect FClip;
  const TMVStyle* FStyle;
  uint16_t FFlags;
  TMVColorMode FColorMode;
  TCustomMVFormattedData* FOwner = nullptr;
  TColor FSelColor = clNone;
  bool FEditable = false;
  TRect FTableRect{};
  int32_t FFirstRow = 0;
};

void TTablePainter::Paint() {
  ChooseColours();  // step 1
  FTable.DrawLeft = FX;
  FTable.DrawTop = FY;
  // Step 2: the rows from the first one the clip reaches.
  FTableRect = TRect{FX, FY, FX + FLayout.TableWidth, FY + FLayout.TableHeight};
  FFirstRow = FindStartIndex(FClip.Top - FY - SY(FTable.BorderWidth()), FLayout.RowTopList);
  PaintBackground();  // step 3
  FCanvas.Pen().SetWidth(1);  // step 4
  FCanvas.Pen().SetStyle(psSolid);
  if (LaidOut()) {
    PaintVerticalRules();    // step 5
    PaintHorizontalRules();  // step 6
  }
  PaintOuterBorder();  // step 7
  if (!LaidOut())
    return;
  PaintCellsReachingIn();  // step 8
  PaintRows();             // steps 10 and 11
}

// Step 1: the selection colour of a focused or unfocused view, and whether the table may be
// edited.
void TTablePainter::ChooseColours() {
  FOwner = FTable.FormattedOwner();
  FEditable = FTable.IsEditable();
  if (FStyle == nullptr)
    return;
  bool Focused = false;
  if (FOwner != nullptr)
    if (auto* Root = dynamic_cast<TCustomMVFormattedData*>(FOwner->GetAbsoluteRootData()))
      Focused = Root->IsControlFocused();
  FSelColor = Focused ? FStyle->SelColor() : FStyle->InactiveSelColor();
}

// Step 3: the table's background object, else its colour, under the part of the table in the
// clip.
void TTablePainter::PaintBackground() {
  const TRect Area = Intersection(FTableRect, FClip);
  if (Area.IsEmpty())
    return;
  if (TMVBackground* Background = FTable.TableBackground(); Background != nullptr) {
    Background->Draw(FCanvas, Area, 0, 0, FX, FY, FLayout.TableWidth, FLayout.TableHeight,
                     BackgroundColor(FTable.Color()), true, Printing());
    return;
  }
  FillBox(FCanvas, Area, FillColor(BackgroundColor(FTable.Color()), FColorMode));
}

// A rule of Width one-pixel lines starting Width / 2 before its position.
void TTablePainter::VerticalRule(int32_t X, int32_t Width, int32_t Top, int32_t Bottom) {
  Top = std::max(Top, FClip.Top - 1);
  Bottom = std::min(Bottom, FClip.Bottom + 1);
  for (int32_t K = 0; K < Width; ++K) {
    FCanvas.MoveTo(X - Width / 2 + K, Top);
    FCanvas.LineTo(X - Width / 2 + K, Bottom);
  }
}

void TTablePainter::HorizontalRule(int32_t Y, int32_t Width, int32_t Left, int32_t Right) {
  for (int32_t K = 0; K < Width; ++K) {
    FCanvas.MoveTo(Left, Y - Width / 2 + K);
    FCanvas.LineTo(Right, Y - Width / 2 + K);
  }
}

// Step 5: the vertical rules between the columns (and at the edges with VOutermostRule).
void TTablePainter::PaintVerticalRules() {
  if (!VerticalRulesShown())
    return;
  const int32_t Width = SX(FTable.VRuleWidth());
  FCanvas.Pen().SetColor(LineColor(FTable.VRuleColor(), FColorMode));
  int32_t Top = FTableRect.Top, Bottom = FTableRect.Bottom;
  if (HorizontalRulesShown() && FTable.HOutermostRule()) {
    const int32_t Inset = OutermostHorizontalRuleInset();
    Top += Inset;
    Bottom -= Inset;
  }
  const int32_t FirstCol = FindStartIndex(FClip.Left - FX, FLayout.ColumnLeftList);
  const int32_t HalfGap = (SX(FTable.CellHSpacing() + 2 * FTable.CellBorderWidth()) + 1) / 2;
  for (int32_t Col = std::max(FirstCol, 1); Col < int32_t(FLayout.ColumnLeftList.size()); ++Col) {
    const int32_t X = FLayout.ColumnLeftList[size_t(Col)] + FX - HalfGap;
    if (X - Width / 2 > FClip.Right)
      break;
    VerticalRule(X, Width, Top, Bottom);
  }
  if (!FTable.VOutermostRule())
    return;
  const int32_t Inset = OutermostVerticalRuleInset();
  if (FirstCol == 0)
    VerticalRule(FX + Inset, Width, Top, Bottom);
  VerticalRule(FX + FLayout.TableWidth - Inset - (Width % 2 != 0 ? 1 : 0), Width, Top, Bottom);
}

// Step 6: the horizontal rules between the rows (and at the top and bottom with
// HOutermostRule).
void TTablePainter::PaintHorizontalRules() {
  if (!HorizontalRulesShown())
    return;
  const int32_t Width = SY(FTable.HRuleWidth());
  FCanvas.Pen().SetColor(LineColor(FTable.HRuleColor(), FColorMode));
  int32_t Left = FTableRect.Left, Right = FTableRect.Right;
  if (VerticalRulesShown() && FTable.VOutermostRule()) {
    const int32_t Inset = OutermostVerticalRuleInset();
    Left += Inset;
    Right -= Inset;
  }
  if (FTable.HOutermostRule()) {
    const int32_t Inset = OutermostHorizontalRuleInset();
    if (FFirstRow <= 1)
      HorizontalRule(FTableRect.Top + Inset, Width, Left, Right);
    HorizontalRule(FTableRect.Bottom - Inset - 1 + (Width % 2 == 0 ? 1 : 0), Width, Left, Right);
  }
  const int32_t HalfGap = (SY(FTable.CellVSpacing() + 2 * FTable.CellBorderWidth()) + 1) / 2;
  for (int32_t Row = std::max(FFirstRow, 0) + 1; Row < int32_t(FLayout.RowTopList.size()); ++Row) {
    const int32_t Y = FLayout.RowTopList[size_t(Row)] + FY - HalfGap;
    if (Y - Width / 2 > FClip.Bottom)
      break;
    HorizontalRule(Y, Width, Left, Right);
  }
}

// A border box of the table's painting: the run's printing, editing, grid and colour mode.
TMVTableBorderBox TTablePainter::BorderBoxAround(const TRect& R, int32_t Row, int32_t Col) const {
  TMVTableBorderBox Box;
  Box.Left = R.Left;
  Box.Top = R.Top;
  Box.Right = R.Right;
  Box.Bottom = R.Bottom;
  Box.Printing = Printing();
  Box.Editable = FEditable;
  Box.ShowGrid = !FTable.Options().Contains(mvtoHideGridLines);
  Box.Row = Row;
  Box.Col = Col;
  Box.ColorMode = FColorMode;
  return Box;
}

// Step 7.
void TTablePainter::PaintOuterBorder() {
  TMVTableBorderBox Box = BorderBoxAround(FTableRect, -1, -1);
  Box.Width = FTable.BorderWidth();
  Box.Style = FTable.BorderStyle();
  Box.Color = FTable.BorderColor();
  Box.LightColor = FTable.BorderLightColor();
  Box.BackgroundColor = FOwner != nullptr ? FOwner->GetColor() : clNone;
  Box.VisibleBorders = &FTable.VisibleBorders();
  DrawTableBorder(FTable, FCanvas, Box, FClip);
}

// Step 8: cells that begin above the first painted row and reach into it are painted first.
void TTablePainter::PaintCellsReachingIn() {
  if (FFirstRow <= 0)
    return;
  for (int32_t Col = FRows.GetColCount() - 1; Col >= 0; --Col) {
    if (FRows.CellOrNull(FFirstRow, Col) != nullptr)
      continue;
    int32_t MainRow = 0, MainCol = 0;
    TMVTableCellData* Cell = FRows.GetMainCell(FFirstRow, Col, MainRow, MainCol);
    if (Cell == nullptr)
      continue;
    if (MainRow < FFirstRow)
      PaintCell(MainRow, MainCol, *Cell);
    Col = MainCol;  // the walk goes on left of the covering cell
  }
}

// Steps 10 and 11: every row and column the clip reaches, with the page-break marks.
void TTablePainter::PaintRows() {
  const int32_t CellBorder = SY(FTable.CellBorderWidth());
  for (int32_t Row = FFirstRow; Row < FRows.Count(); ++Row) {
    if (FY + FLayout.RowTopList[size_t(Row)] - CellBorder > FClip.Bottom)
      break;
    for (int32_t Col = 0; Col < FRows.GetColCount(); ++Col) {
      if (FX + FLayout.ColumnLeftList[size_t(Col)] - SX(FTable.CellBorderWidth()) > FClip.Right)
        break;
      if (TMVTableCellData* Cell = FRows.CellOrNull(Row, Col))
        PaintCell(Row, Col, *Cell);
    }
    if (Row > 0)
      PaintPageBreakMark(Row);
  }
}

void TTablePainter::PaintPageBreakMark(int32_t Row) {
  if (FStyle == nullptr || FOwner == nullptr || !FRows.GetRow(Row)->PageBreakBefore ||
      !FOwner->GetOptions().Contains(mvoShowPageBreaks))
    return;
  const int32_t Y = FY + FLayout.RowTopList[size_t(Row)] - SY(FTable.CellBorderWidth());
  const_cast<TMVStyle*>(FStyle)->DrawPageBreak(FCanvas, Y, -FX, mvpbPageBreak, nullptr, FOwner,
                                               FTable.GetItemNo(), 0);
}

void TTablePainter::PaintCell(int32_t Row, int32_t Col, TMVTableCellData& Cell) {
  // Step 1: the cell box on the canvas.
  const TRect Box{FX + Cell.Left, FY + Cell.Top, FX + Cell.Left + Cell.Width, FY + Cell.Top + Cell.Height};
  // Step 2: the selection colour for a selected table or cell (not in print), else the cell's.
  const bool AllSelected = (FFlags & mvtpfSelected) != 0;
  const bool Selected =
      AllSelected || (!Printing() && FSelColor != clNone && FTable.IsCellSelected(Row, Col));
  const TColor Color = Selected ? FSelColor : BackgroundColor(Cell.Color());
  if (!Printing() && EditorOverflows(Cell))
    HatchCell(Box, Color);  // step 3, the edited cell that hides part of its content
  else
    PaintCellBackground(Cell, Box, Color, Selected);  // step 3
  PaintCellContents(Cell, Box, AllSelected);  // step 4
  PaintCellBorder(Row, Col, Cell, Box);       // step 5
}

// The cell's background object (unless selected), else its colour, in the box; under the cell
// border too with mvtoCellBelowBorders.
void TTablePainter::PaintCellBackground(TMVTableCellData& Cell, const TRect& Box, TColor Color, bool Selected) {
  TRect Back = Box;
  if (FTable.Options().Contains(mvtoCellBelowBorders)) {
    const int32_t BX = SX(FTable.CellBorderWidth()), BY = SY(FTable.CellBorderWidth());
    Back = TRect{Box.Left - BX, Box.Top - BY, Box.Right + BX, Box.Bottom + BY};
  }
  const TRect Area = Intersection(Back, FClip);
  TMVBackground* Background = Cell.CellBackground();
  if (Background != nullptr && !Selected && !Area.IsEmpty())
    Background->Draw(FCanvas, Area, 0, 0, Back.Left, Back.Top, Back.Width(), Back.Height(), Color, true,
                     Printing());
  else
    FillBox(FCanvas, Area, FillColor(Color, FColorMode));
}

bool TTablePainter::EditorOverflows(const TMVTableCellData& Cell) const {
  return Cell.CellEditor() != nullptr && Cell.CellEditor() == FTable.InplaceEditor &&
         FTable.CellEditorOverflows();
}

// Forward diagonals in the cell border colour over the cell's colour (the window colour for
// none), the pattern starting at the cell's corner.
void TTablePainter::HatchCell(const TRect& Box, TColor Color) {
  const TRect Area = Intersection(Box, FClip);
  if (Area.IsEmpty())
    return;
  FillBox(FCanvas, Area, FillColor(Color == clNone ? clWindow : Color, FColorMode));
  const TPoint OldOrigin = FCanvas.BrushOrigin();
  const int32_t OldBkMode = FCanvas.BkMode();
  FCanvas.SetBrushOrigin(TPoint{Box.Left, Box.Top});
  FCanvas.SetBkMode(TRANSPARENT);
  FCanvas.Brush().SetStyle(bsFDiagonal);
  FCanvas.Brush().SetColor(LineColor(FTable.CellBorderColor(), FColorMode));
  FCanvas.FillRect(Area);
  FCanvas.Brush().SetStyle(bsSolid);
  FCanvas.SetBkMode(OldBkMode);
  FCanvas.SetBrushOrigin(OldOrigin);
}

// The cell border just outside the box, in the cell's colours or else the table's.
void TTablePainter::PaintCellBorder(int32_t Row, int32_t Col, TMVTableCellData& Cell, const TRect& Box) {
  const int32_t WidenX = SX(FTable.CellBorderWidth()), WidenY = SY(FTable.CellBorderWidth());
  TMVTableBorderBox Border = BorderBoxAround(
      TRect{Box.Left - WidenX, Box.Top - WidenY, Box.Right + WidenX, Box.Bottom + WidenY}, Row, Col);
  SetCellBorderLook(Border, FTable, Cell);
  DrawTableBorder(FTable, FCanvas, Border, FClip);
}

// The cell's document, clipped to its box, with its origin inside the padding and below the
// vertical-alignment offset; painted as selected when the whole table is.
void TTablePainter::PaintCellContents(TMVTableCellData& Cell, const TRect& Box, bool AllSelected) {
  const TRect Visible = Intersection(Box, FClip);
  if (Visible.IsEmpty())
    return;
  TCanvasState Saved(FCanvas);
  FCanvas.IntersectClipRect(Visible.Left, Visible.Top, Visible.Right, Visible.Bottom);
  const int32_t OriginX = Box.Left + SX(FTable.CellHPadding());
  const int32_t OriginY = Box.Top + SY(FTable.CellVPadding()) + Cell.GetVAlignOffset();
  const TPoint Org = FCanvas.WindowOrg();
  FCanvas.SetWindowOrg(Org.X - OriginX, Org.Y - OriginY);
  // PaintTo draws a document point p at p - (scroll position + R's corner): R is placed so that
  // the cell's point (0, 0) lands on the shifted origin.
  const TRect R{-Cell.GetHScrollPos(), -Cell.GetVScrollPos(), -Cell.GetHScrollPos() + Box.Width(),
                -Cell.GetVScrollPos() + Box.Height()};
  const uint32_t OldState = Cell.State();
  if (AllSelected)
    Cell.SetState(OldState | mvstAllSelected);
  if ((FFlags & mvtpfCellFlag) != 0)
    PaintEditorContents(Cell, R);
  Cell.PaintTo(FCanvas, R, false, false, (FFlags & mvtpfCellFlag) != 0, (FFlags & mvtpfPrintCellFlag) != 0);
  if (AllSelected)
    Cell.SetState(OldState);
  // A printed page is told of the cell's hyperlinks and checkpoints as of its own.
  if (const TMVPageDrawing* Page = Printing() ? mvx::PageDrawingInProgress() : nullptr)
    mvx::ReportDrawnItems(Cell, TPoint{OriginX, OriginY}, Visible, *Page);
}

// An edited cell's items are in its editor: drawn onto another canvas than the editor's window,
// the cell shows the editor's document, placed as the cell's would be (R is the cell's).
void TTablePainter::PaintEditorContents(TMVTableCellData& Cell, const TRect& R) {
  TMVTableInplaceEdit* Editor = FTable.CellEditor();
  if (Editor == nullptr || Editor->Cell() != &Cell)
    return;
  TMVTableInplaceMVData& Data = Editor->InplaceData();
  struct TPaintingInTable {
    TMVTableInplaceMVData& Data;
    explicit TPaintingInTable(TMVTableInplaceMVData& D) : Data(D) { Data.PaintingInTable = true; }
    ~TPaintingInTable() { Data.PaintingInTable = false; }
  } Painting(Data);
  Data.PaintTo(FCanvas, R, false, false, true, (FFlags & mvtpfPrintCellFlag) != 0);
}

}  // namespace

void PaintTable(TMVTableItemInfo& Table, const TMVTableItemFormattingInfo& Layout, TCanvas& Canvas, int32_t X,
                int32_t Y, const TRect& Clip, const TMVStyle* Style, uint16_t PaintFlags, TMVColorMode ColorMode) {
  TTablePainter(Table, Layout, Canvas, X, Y, Clip, Style, PaintFlags, ColorMode).Paint();
}

void SetCellBorderLook(TMVTableBorderBox& Box, const TMVTableItemInfo& Table, const TMVTableCellData& Cell) {
  Box.Width = Table.CellBorderWidth();
  Box.Style = Table.CellBorderStyle();
  Box.Color = Cell.BorderColor() != clNone ? Cell.BorderColor() : Table.CellBorderColor();
  Box.LightColor = Cell.BorderLightColor() != clNone ? Cell.BorderLightColor() : Table.CellBorderLightColor();
  Box.BackgroundColor = Table.Color();
  Box.VisibleBorders = &Cell.VisibleBorders();
}

void DrawTableBorder(TMVTableItemInfo& Table, TCanvas& Canvas, const TMVTableBorderBox& Box, const TRect& Clip) {
  TBorderPainter(Table, Canvas, Box, Clip).Draw();
}

void TMVTableItemInfo::PaintLineWide(TCanvas& Canvas, int32_t Left, int32_t, int32_t Top, const TMVStyle* Style,
                                     uint32_t DrawState) {
  uint16_t Flags = uint16_t(DrawState & (mvtpfCellFlag | mvtpfPrintCellFlag));
  if ((DrawState & mvdsSelected) != 0)
    Flags |= mvtpfSelected;
  PaintTable(*this, *Layout, Canvas, Left, Top, Canvas.ClipRect(), Style, Flags);
}

void PaintCellEditorBackground(const TMVTableItemInfo& Table, TCanvas& Canvas, const TMVTableCellData& Cell,
                               const TRect& Rect) {
  const TColor Color = Table.GetEffectiveColor(false);
  if (TMVBackground* Background = Table.TableBackground(); Background != nullptr) {
    // The editor's origin is the table's point (Left, Top + alignment offset) of the cell.
    Background->Draw(Canvas, Rect, 0, 0, -Cell.Left, -(Cell.Top + Cell.GetVAlignOffset()),
                     Table.Layout->TableWidth, Table.Layout->TableHeight, Color, false, false);
    return;
  }
  FillBox(Canvas, TRect{0, 0, Rect.Width(), Rect.Height()}, FillColor(Color, mvcmColor));
}
