/*
 * Presents a TMergeTable to Qt's item views: reads and edits go straight to the table, and no
 * value is stored here. The counts are taken from the table at each call, so views learn of an
 * opened or closed table through Reset. Edits made through setData are announced with dataChanged.
 */
#include "app/merge/MergeTableModel.h"

#include "app/merge/MergeTable.h"

namespace mvx::app {
namespace {

QString FromUtf8(const std::string& Text) {
  return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
}

}  // namespace

TMergeTableModel::TMergeTableModel(TMergeTable& Table, QObject* Parent)
    : QAbstractTableModel(Parent), FTable(Table) {}

void TMergeTableModel::Reset() {
  beginResetModel();
  endResetModel();
}

int TMergeTableModel::rowCount(const QModelIndex& Parent) const {
  // A valid parent is a cell, and the cells of a flat table have no children.
  return Parent.isValid() || !FTable.Active() ? 0 : FTable.RecordCount();
}

int TMergeTableModel::columnCount(const QModelIndex& Parent) const {
  return Parent.isValid() || !FTable.Active() ? 0 : FTable.FieldCount();
}

QVariant TMergeTableModel::data(const QModelIndex& Index, int Role) const {
  // The table's Value throws for an index out of range, so outdated indexes are stopped here.
  if (!Index.isValid() || Index.row() >= rowCount() || Index.column() >= columnCount() ||
      (Role != Qt::DisplayRole && Role != Qt::EditRole))
    return {};
  return FromUtf8(FTable.Value(Index.row(), Index.column()));
}

bool TMergeTableModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
  if (!Index.isValid() || Role != Qt::EditRole || Index.row() >= rowCount() ||
      Index.column() >= columnCount())
    return false;
  FTable.SetValue(Index.row(), Index.column(), Value.toString().toStdString());
  // Tells attached views to fetch the cell again.
  emit dataChanged(Index, Index, {Qt::DisplayRole, Qt::EditRole});
  return true;
}

QVariant TMergeTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Role != Qt::DisplayRole)
    return {};
  // Record 0 is headed 1.
  if (Orientation == Qt::Vertical)
    return Section + 1;
  if (Section < 0 || Section >= columnCount())
    return {};
  return FromUtf8(FTable.FieldName(Section));
}

Qt::ItemFlags TMergeTableModel::flags(const QModelIndex& Index) const {
  if (!Index.isValid())
    return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

}  // namespace mvx::app
