// The widgets of the "Mail Merge" tab: the data grid, whose rows the user selects (several at
// once), and the "Output Type" radio group.
#pragma once

#include <QGroupBox>
#include <QStringList>
#include <QTableView>

#include <vector>

class QButtonGroup;

namespace mvx::app {

// Whole rows are selected, several with Ctrl and Shift; the popup menu opens on a right click.
class TMergeGrid : public QTableView {
public:
  explicit TMergeGrid(QWidget* Parent = nullptr);
  // The selected rows in record order.
  std::vector<int> SelectedRows() const;
};

// A titled group of radio buttons, one chosen.
class TRadioGroup : public QGroupBox {
public:
  TRadioGroup(const QString& Title, const QStringList& Items, QWidget* Parent = nullptr);
  int ItemIndex() const;
  void SetItemIndex(int Index);
  int Count() const;
  QString Item(int Index) const;

private:
  QButtonGroup* FButtons = nullptr;
};

}  // namespace mvx::app
