// The grid's view of the mail merge data table: one column per field (its name the header),
// one row per record, each value editable in place.
#pragma once

#include <QAbstractTableModel>

namespace mvx::app {

class TMergeTable;

// Borrows the table; Reset after the table was opened or closed.
class TMergeTableModel : public QAbstractTableModel {
public:
  explicit TMergeTableModel(TMergeTable& Table, QObject* Parent = nullptr);

  void Reset();

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;
  QVariant headerData(int Section, Qt::Orientation Orientation,
                      int Role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;

private:
  TMergeTable& FTable;
};

}  // namespace mvx::app
