/*
 * Sets up the merge grid for picking whole records and editing single cells, and reports the
 * picked rows in ascending order.
 */
#include "app/merge/MergeWidgets.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>

namespace mvx::app {

TMergeGrid::TMergeGrid(QWidget* Parent) : QTableView(Parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  setContextMenuPolicy(Qt::CustomContextMenu);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  setTabKeyNavigation(true);
}

std::vector<int> TMergeGrid::SelectedRows() const {
  std::vector<int> Rows;
  // There is no selection model before a model is set.
  if (!selectionModel())
    return Rows;
  for (const QModelIndex& Index : selectionModel()->selectedRows())
    Rows.push_back(Index.row());
  // Qt promises no order for selectedRows, while callers get record order.
  std::sort(Rows.begin(), Rows.end());
  return Rows;
}

}  // namespace mvx::app
