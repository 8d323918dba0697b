#include "app/merge/MergeWidgets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QRadioButton>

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
  if (!selectionModel())
    return Rows;
  for (const QModelIndex& Index : selectionModel()->selectedRows())
    Rows.push_back(Index.row());
  std::sort(Rows.begin(), Rows.end());
  return Rows;
}

TRadioGroup::TRadioGroup(const QString& Title, const QStringList& Items, QWidget* Parent)
    : QGroupBox(Title, Parent), FButtons(new QButtonGroup(this)) {
  auto* Row = new QHBoxLayout(this);
  for (int I = 0; I < Items.size(); ++I) {
    auto* Button = new QRadioButton(Items[I], this);
    FButtons->addButton(Button, I);
    Row->addWidget(Button);
  }
  SetItemIndex(0);
}

int TRadioGroup::ItemIndex() const {
  return FButtons->checkedId();
}

void TRadioGroup::SetItemIndex(int Index) {
  if (QAbstractButton* Button = FButtons->button(Index))
    Button->setChecked(true);
}

int TRadioGroup::Count() const {
  return int(FButtons->buttons().size());
}

QString TRadioGroup::Item(int Index) const {
  QAbstractButton* Button = FButtons->button(Index);
  return Button ? Button->text() : QString();
}

}  // namespace mvx::app
