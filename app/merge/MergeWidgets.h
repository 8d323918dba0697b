// The widgets of the "Mail Merge" tab: the data grid, whose rows the user selects (several at
// once); the "Output Type" radio group is a TRadioGroup.
#pragma once

#include <QStringList>
#include <QTableView>

#include <vector>

#include "app/ui/RadioGroup.h"

namespace mvx::app {

// Whole rows are selected, several with Ctrl and Shift; the popup menu opens on a right click.
class TMergeGrid : public QTableView {
public:
  explicit TMergeGrid(QWidget* Parent = nullptr);
  // The selected rows in record order.
  std::vector<int> SelectedRows() const;
};

}  // namespace mvx::app
