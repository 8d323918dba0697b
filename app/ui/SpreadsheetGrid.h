// The spreadsheet window's grid: the table model over one sheet of a book, the header painter
// with its gradient, and the undo command that changes cells.
#pragma once

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QUndoCommand>
#include <functional>
#include <optional>
#include <vector>

#include "formats/xls/SpreadBook.h"

namespace mvx::app {

// Shows the cells of the book's active sheet: the shown text (or the formula when formulas are
// shown), the font and the alignment of each cell's style. Edits go through OnEdit, which the
// window turns into undoable commands. The book is borrowed.
class TSpreadTableModel : public QAbstractTableModel {
  Q_OBJECT

public:
  explicit TSpreadTableModel(TSpreadBook& Book, QObject* Parent = nullptr);
  // Shows another book (the window's book after a load or a new book).
  void SetBook(TSpreadBook& Book);

  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

  int32_t Sheet() const { return FSheet; }
  void SetSheet(int32_t Sheet);
  bool ShowFormulas() const { return FShowFormulas; }
  void SetShowFormulas(bool Show);
  bool R1C1() const { return FR1C1; }
  void SetR1C1(bool R1C1);
  // Every cell may show something else (a recalculation, an undo); the selection stays.
  void Refresh();

  // Called with the row, the column and the typed text.
  std::function<void(int32_t Row, int32_t Col, const std::string& Text)> OnEdit;

private:
  TSpreadBook* FBook;
  int32_t FSheet = 0;
  bool FShowFormulas = false;
  bool FR1C1 = false;
};

// The role under which the model gives a cell's border lines: Left | Right << 8 | Top << 16 |
// Bottom << 24, by the line codes of TSpreadLineStyle.
inline constexpr int BordersRole = Qt::UserRole + 1;

// Paints a cell as usual, then its border lines: thin 1 pixel, medium 2, thick 3, double two
// lines, dashed and dotted as such.
class TSpreadCellDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
};

// The header painter: the corner in the button face colour; every other section a gradient of
// 256 bands from white to the button shadow colour (top to bottom on the column header, left to
// right on the row header), reversed for the sections of selected cells, framed in the shadow
// colour, with its text drawn 2 pixels lower.
// Paints one header section so: Rect filled with the bands, running down (Down) or to the
// right, from white to Shadow or (Selected) back; the frame in Shadow; Text centred, TextDrop
// lower. The print draws its headers with it too.
void PaintHeaderSection(QPainter& Painter, const QRect& Rect, const QString& Text, bool Down, bool Selected,
                        const QColor& Shadow, const QColor& TextColor, int TextDrop);

class TMyPainter : public QHeaderView {
  Q_OBJECT

public:
  explicit TMyPainter(Qt::Orientation Orientation, QWidget* Parent = nullptr);

protected:
  void paintSection(QPainter* Painter, const QRect& Rect, int Section) const override;
};

// One undoable change of cells: their contents before and after (none: the cell was empty).
// Redo and undo put the contents in place and call OnApplied.
class TCellsCommand : public QUndoCommand {
public:
  struct TChange {
    int32_t Row = 0, Col = 0;
    std::optional<TSpreadCell> Before, After;
  };
  TCellsCommand(TSpreadBook& Book, int32_t Sheet, std::vector<TChange> Changes, const QString& Text,
                std::function<void()> OnApplied);
  void redo() override;
  void undo() override;

private:
  void Apply(bool After);
  TSpreadBook& FBook;
  int32_t FSheet;
  std::vector<TChange> FChanges;
  std::function<void()> FOnApplied;
};

// One undoable change of a whole sheet (cells moved by an insertion or deletion, which may
// change formulas on every sheet): the sheets before and after.
class TSheetsCommand : public QUndoCommand {
public:
  TSheetsCommand(TSpreadBook& Book, std::vector<TSpreadSheet> Before, std::vector<TSpreadSheet> After,
                 const QString& Text, std::function<void()> OnApplied);
  void redo() override;
  void undo() override;

private:
  void Apply(const std::vector<TSpreadSheet>& Sheets);
  TSpreadBook& FBook;
  std::vector<TSpreadSheet> FBefore, FAfter;
  std::function<void()> FOnApplied;
};

}  // namespace mvx::app
