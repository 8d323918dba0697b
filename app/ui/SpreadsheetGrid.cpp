/*
 * Feeds one sheet of a borrowed book to a Qt table view and carries out undoable changes to that
 * book. The view asks the model for a cell's text, font, alignment and packed border lines, and
 * the delegate unpacks those lines and draws them over the finished cell. An edit leaves through
 * the OnEdit callback without touching the book; the two undo commands write the cells and then
 * call OnApplied, where their creator can refresh the view. Model and commands only point to the
 * book, so it must outlive them or, for the model, be replaced through SetBook.
 */
#include "app/ui/SpreadsheetGrid.h"

#include <QFont>
#include <QPainter>

#include "formats/xls/FormulaEngine.h"

namespace mvx::app {

TSpreadTableModel::TSpreadTableModel(TSpreadBook& Book, QObject* Parent)
    : QAbstractTableModel(Parent), FBook(&Book) {}

// The sheet index returns to 0 because the old one may not exist in the new book. The reset also
// makes attached views drop their selection.
void TSpreadTableModel::SetBook(TSpreadBook& Book) {
  beginResetModel();
  FBook = &Book;
  FSheet = 0;
  endResetModel();
}

// The grid has a fixed size however few cells are stored, so data() must cope with cells that do
// not exist. A valid parent has no children, as the table is flat.
int TSpreadTableModel::rowCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : mvx::xls::MaxRows; }
int TSpreadTableModel::columnCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : mvx::xls::MaxColumns;
}

QVariant TSpreadTableModel::data(const QModelIndex& Index, int Role) const {
  // An index past the last sheet shows blank cells instead of reading outside the book.
  if (!Index.isValid() || FSheet >= FBook->SheetCount())
    return {};
  const TSpreadSheet& Sheet = FBook->Sheet(FSheet);
  const TSpreadCell* Cell = Sheet.Cell(Index.row(), Index.column());
  if (!Cell)
    return {};
  // A style index out of range becomes null, and the roles below then fall back to the default
  // font, general alignment and no border lines.
  const TSpreadStyle* Style = size_t(Cell->Style) < FBook->Styles.size() ? &FBook->Styles[size_t(Cell->Style)] : nullptr;
  switch (Role) {
    case Qt::DisplayRole:
      if (FShowFormulas && !Cell->Formula.empty())
        return QString::fromStdString(CellEditText(*Cell, Index.row(), Index.column(), FR1C1 ? rsR1C1 : rsA1));
      return QString::fromStdString(CellDisplayText(*FBook, Sheet, Index.row(), Index.column()));
    case Qt::EditRole:
      return QString::fromStdString(CellEditText(*Cell, Index.row(), Index.column(), FR1C1 ? rsR1C1 : rsA1));
    case Qt::FontRole: {
      if (!Style || size_t(Style->Font) >= FBook->Fonts.size())
        return {};
      const TSpreadFont& F = FBook->Fonts[size_t(Style->Font)];
      QFont Font(QString::fromStdString(F.Name));
      // A twip is 1/20 point, so a height of 200 gives 10 points.
      Font.setPointSizeF(F.HeightTwips / 20.0);
      Font.setBold(F.Bold);
      Font.setItalic(F.Italic);
      Font.setUnderline(F.Underline);
      Font.setStrikeOut(F.StrikeOut);
      return Font;
    }
    case Qt::TextAlignmentRole: {
      const TSpreadHorzAlign Align = Style ? Style->HorzAlign : haGENERAL;
      // Left is the fallback: general alignment moves only numbers to the right, and an alignment
      // not tested below stays left.
      Qt::Alignment Horizontal = Qt::AlignLeft;
      if (Align == haCENTER)
        Horizontal = Qt::AlignHCenter;
      else if (Align == haRIGHT || (Align == haGENERAL && Cell->Value.Kind == TSpreadValue::svNumber))
        Horizontal = Qt::AlignRight;
      else if (Align == haJUSTIFY)
        Horizontal = Qt::AlignJustify;
      return QVariant::fromValue(Horizontal | Qt::AlignBottom);
    }
    case BordersRole: {
      if (!Style)
        return {};
      const TSpreadBorders& B = Style->Borders;
      // One byte for each edge: code 1 on the left and code 2 at the bottom give 0x02000001. The
      // delegate must unpack in the same order.
      return uint32_t(B.Left) | uint32_t(B.Right) << 8 | uint32_t(B.Top) << 16 | uint32_t(B.Bottom) << 24;
    }
    default: return {};
  }
}

void TSpreadCellDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  // The base class paints first, since its background would otherwise cover the lines. A cell
  // without stored content has no BordersRole value, which reads as 0 and ends the work early.
  QStyledItemDelegate::paint(Painter, Option, Index);
  const uint32_t Lines = Index.data(BordersRole).toUInt();
  if (Lines == 0)
    return;
  Painter->save();
  const QRect R = Option.rect;
  auto Draw = [&](uint8_t Line, QPoint A, QPoint B, QPoint Inward) {
    if (Line == lsNoLine)
      return;
    QPen Pen(Qt::black);
    Pen.setWidth(Line == lsMedium ? 2 : Line == lsThick ? 3 : 1);
    if (Line == lsDashed)
      Pen.setStyle(Qt::DashLine);
    else if (Line == lsDotted)
      Pen.setStyle(Qt::DotLine);
    Painter->setPen(Pen);
    Painter->drawLine(A, B);
    // The second line runs 2 pixels further into the cell, leaving a gap of one: a left edge at x
    // = 10 gets its partner at x = 12.
    if (Line == lsDouble)
      Painter->drawLine(A + 2 * Inward, B + 2 * Inward);
  };
  // The cast keeps the lowest byte after the shift, so 0x02000001 gives 1 here and 2 for the
  // bottom edge.
  Draw(uint8_t(Lines), R.topLeft(), R.bottomLeft(), QPoint(1, 0));
  Draw(uint8_t(Lines >> 8), R.topRight(), R.bottomRight(), QPoint(-1, 0));
  Draw(uint8_t(Lines >> 16), R.topLeft(), R.topRight(), QPoint(0, 1));
  Draw(uint8_t(Lines >> 24), R.bottomLeft(), R.bottomRight(), QPoint(0, -1));
  Painter->restore();
}

// True means that the edit was handed to OnEdit, not that the cell now holds this text. No
// dataChanged is emitted here, so the receiver has to call Refresh.
bool TSpreadTableModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
  if (!Index.isValid() || Role != Qt::EditRole || !OnEdit)
    return false;
  OnEdit(Index.row(), Index.column(), Value.toString().toStdString());
  return true;
}

Qt::ItemFlags TSpreadTableModel::flags(const QModelIndex& Index) const {
  return QAbstractTableModel::flags(Index) | Qt::ItemIsEditable;
}

QVariant TSpreadTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Role != Qt::DisplayRole)
    return {};
  if (Orientation == Qt::Vertical)
    return Section + 1;
  return FR1C1 ? QString::number(Section + 1) : QString::fromStdString(ColumnName(Section));
}

// A reset, unlike Refresh, clears the view's selection and current cell.
void TSpreadTableModel::SetSheet(int32_t Sheet) {
  beginResetModel();
  FSheet = Sheet;
  endResetModel();
}

void TSpreadTableModel::SetShowFormulas(bool Show) {
  FShowFormulas = Show;
  Refresh();
}

void TSpreadTableModel::SetR1C1(bool R1C1) {
  FR1C1 = R1C1;
  emit headerDataChanged(Qt::Horizontal, 0, mvx::xls::MaxColumns - 1);
}

// One signal spans the whole grid and names no roles, so views treat every role as changed.
void TSpreadTableModel::Refresh() {
  emit dataChanged(index(0, 0), index(mvx::xls::MaxRows - 1, mvx::xls::MaxColumns - 1));
}

TMyPainter::TMyPainter(Qt::Orientation Orientation, QWidget* Parent) : QHeaderView(Orientation, Parent) {
  // A plain QHeaderView is not clickable by default; without this, a click on a header would not
  // select its row or column.
  setSectionsClickable(true);
  setHighlightSections(true);
}

void PaintHeaderSection(QPainter& Painter, const QRect& Rect, const QString& Text, bool Down, bool Selected,
                        const QColor& Shadow, const QColor& TextColor, int TextDrop) {
  Painter.save();
  const QColor White(Qt::white);
  // Selection only swaps the two end colours; the band loop stays the same.
  const QColor From = Selected ? Shadow : White, To = Selected ? White : Shadow;
  // 256 bands; band i covers i/256 .. (i+1)/256 of the section and has the colour i/255 of
  // the way.
  const int Length = Down ? Rect.height() : Rect.width();
  for (int I = 0; I < 256; ++I) {
    // Each band starts where the previous one ended, so rounding leaves no gaps. With a length of
    // 20, bands 0 to 11 are empty and skipped, and band 12 covers pixel 0 (240 / 256 = 0, 260 /
    // 256 = 1).
    const int Start = Length * I / 256, End = Length * (I + 1) / 256;
    if (End <= Start)
      continue;
    const double T = I / 255.0;
    const QColor Band(int(From.red() + (To.red() - From.red()) * T), int(From.green() + (To.green() - From.green()) * T),
                      int(From.blue() + (To.blue() - From.blue()) * T));
    const QRect Part = Down ? QRect(Rect.left(), Rect.top() + Start, Rect.width(), End - Start)
                            : QRect(Rect.left() + Start, Rect.top(), End - Start, Rect.height());
    Painter.fillRect(Part, Band);
  }
  Painter.setPen(Shadow);
  Painter.setBrush(Qt::NoBrush);
  // A one pixel pen draws a rectangle one pixel wider and higher than its size, so the frame is
  // shrunk to stay inside the section.
  Painter.drawRect(Rect.adjusted(0, 0, -1, -1));
  Painter.setPen(TextColor);
  Painter.drawText(Rect.translated(0, TextDrop), Qt::AlignCenter, Text);
  Painter.restore();
}

void TMyPainter::paintSection(QPainter* Painter, const QRect& Rect, int Section) const {
  if (!Rect.isValid())
    return;
  bool Selected = false;
  // One selected cell is enough to mark its row or column; the whole section need not be selected.
  if (const QItemSelectionModel* Selection = selectionModel())
    Selected = orientation() == Qt::Horizontal
                   ? Selection->columnIntersectsSelection(Section, rootIndex())
                   : Selection->rowIntersectsSelection(Section, rootIndex());
  const QString Text = model() ? model()->headerData(Section, orientation(), Qt::DisplayRole).toString() : QString();
  PaintHeaderSection(*Painter, Rect, Text, orientation() == Qt::Horizontal, Selected, palette().color(QPalette::Dark),
                     palette().color(QPalette::ButtonText), 2);
}

TCellsCommand::TCellsCommand(TSpreadBook& Book, int32_t Sheet, std::vector<TChange> Changes, const QString& Text,
                             std::function<void()> OnApplied)
    : QUndoCommand(Text), FBook(Book), FSheet(Sheet), FChanges(std::move(Changes)), FOnApplied(std::move(OnApplied)) {}

// QUndoStack::push calls redo at once, so pushing the command makes the change.
void TCellsCommand::redo() { Apply(true); }
void TCellsCommand::undo() { Apply(false); }

void TCellsCommand::Apply(bool After) {
  // When the sheet is gone, nothing is written and OnApplied is not called either.
  if (FSheet >= FBook.SheetCount())
    return;
  TSpreadSheet& Sheet = FBook.Sheet(FSheet);
  // Undo walks the list in the same order as redo, so a cell should appear only once: listed
  // twice, it would end with the second Before.
  for (const TChange& Change : FChanges) {
    const std::optional<TSpreadCell>& Content = After ? Change.After : Change.Before;
    // The whole cell is replaced, its style index included. Without content the cell is removed
    // rather than left blank, so undo restores its absence.
    if (Content)
      Sheet.EnsureCell(Change.Row, Change.Col) = *Content;
    else
      Sheet.RemoveCell(Change.Row, Change.Col);
  }
  if (FOnApplied)
    FOnApplied();
}

TSheetsCommand::TSheetsCommand(TSpreadBook& Book, std::vector<TSpreadSheet> Before, std::vector<TSpreadSheet> After,
                               const QString& Text, std::function<void()> OnApplied)
    : QUndoCommand(Text), FBook(Book), FBefore(std::move(Before)), FAfter(std::move(After)),
      FOnApplied(std::move(OnApplied)) {}

void TSheetsCommand::redo() { Apply(FAfter); }
void TSheetsCommand::undo() { Apply(FBefore); }

// Sheets are matched by position up to the shorter count: two saved sheets applied to a book of
// three leave the third alone. Styles and fonts belong to the book and are not saved here, so the
// style indexes in the saved cells must stay valid.
void TSheetsCommand::Apply(const std::vector<TSpreadSheet>& Sheets) {
  for (int32_t I = 0; I < FBook.SheetCount() && size_t(I) < Sheets.size(); ++I)
    FBook.Sheet(I) = Sheets[size_t(I)];
  if (FOnApplied)
    FOnApplied();
}

}  // namespace mvx::app
