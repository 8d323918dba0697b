// Table drawing: a laid-out table painted onto a canvas — its background, the rules between
// rows and columns, its outer border, every cell's background, contents and border, the cell
// selection, the page-break marks of rows and the dotted grid that shows invisible borders
// while editing. The table item's painting overrides call these.
#pragma once

#include <cstdint>

#include "engine/model/StyleHelpers.h"
#include "engine/tables/TableItem.h"
#include "platform/Color.h"
#include "platform/Types.h"
#include "platform/graphics/Canvas.h"

class TMVStyle;
class TMVTableItemFormattingInfo;

// Pen style of the grid lines of invisible borders in an editable table, and otherwise; and
// their colour. Program-wide settings.
extern TPenStyle TableGridStyleEditable;  // psDot
extern TPenStyle TableGridStyleReadOnly;  // psClear: no grid
extern TColor TableGridColor;             // clBtnFace

// Paint flags the caller gives.
inline constexpr uint16_t mvtpfSelected = 1;       // the whole table item is selected
inline constexpr uint16_t mvtpfPrinting = 8;
inline constexpr uint16_t mvtpfPrintFlagB = 16;    // handed on to the cells' printable data
inline constexpr uint16_t mvtpfPrintFlagA = 32;
inline constexpr uint16_t mvtpfCellFlag = 1024;    // handed on to the cells' own painting
inline constexpr uint16_t mvtpfPrintCellFlag = 2048;

// One border box for DrawTableBorder: the box (right and bottom exclusive), its width and
// colours, how it is drawn, which sides show, and the cell it belongs to (-1, -1: the outer
// border).
struct TMVTableBorderBox {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Width = 0;
  TColor LightColor = clNone;
  TColor Color = clNone;
  TColor BackgroundColor = clNone;
  TMVTableBorderStyle Style = mvtbColor;
  bool Printing = false;
  bool Editable = false;
  bool ShowGrid = false;
  const TMVBooleanRect* VisibleBorders = nullptr;  // borrowed; null: all four sides
  int32_t Row = -1;
  int32_t Col = -1;
  TMVColorMode ColorMode = mvcmColor;
};

// Paints Table with its top-left corner at (X, Y) from its Layout: the parts inside Clip
// (canvas coordinates). Style gives the selection colours and the page-break marks (null:
// none); colours go through ColorMode. DrawLeft and DrawTop take X and Y.
void PaintTable(TMVTableItemInfo& Table, const TMVTableItemFormattingInfo& Layout, TCanvas& Canvas, int32_t X,
                int32_t Y, const TRect& Clip, const TMVStyle* Style, uint16_t PaintFlags,
                TMVColorMode ColorMode = mvcmColor);

// Gives Box the look of Cell's border: the table's cell border width and style, the cell's
// colours or else the table's, the table's colour behind, the cell's visible sides.
void SetCellBorderLook(TMVTableBorderBox& Box, const TMVTableItemInfo& Table, const TMVTableCellData& Cell);

// Draws one border box (OnDrawBorder first, which may take over); nothing when the box lies
// outside Clip.
void DrawTableBorder(TMVTableItemInfo& Table, TCanvas& Canvas, const TMVTableBorderBox& Box, const TRect& Clip);

// The background under a cell editor's Rect (the editor's client coordinates: its corner is the
// cell's, below the alignment offset; the canvas covers Rect): the table's background object
// placed as behind the cell, else the table's effective colour (its own, else its paragraph's);
// nothing for no colour.
void PaintCellEditorBackground(const TMVTableItemInfo& Table, TCanvas& Canvas, const TMVTableCellData& Cell,
                               const TRect& Rect);
