// Shared by the table suites that drive a table with the mouse: the rectangle of selected
// cells as the tests compare and print it, and where a table's top-left corner lies in its
// view's client area.
#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <cstdint>
#include <ostream>

#include "engine/edit/EditMVData.h"
#include "engine/tables/TableItem.h"

namespace mvx::test {

// GetNormalizedSelectionBounds' answer: top row, left column, column and row counts.
struct TRect4 {
  int32_t Top, Left, Cols, Rows;
  bool operator==(const TRect4&) const = default;
};

inline std::ostream& operator<<(std::ostream& Out, const TRect4& R) {
  return Out << "top " << R.Top << " left " << R.Left << " cols " << R.Cols << " rows " << R.Rows;
}

// The table's top-left corner in the client area of the view showing Data.
inline QPoint TableOrigin(TMVEditMVData& Data, const TMVTableItemInfo& Table) {
  const int32_t ItemNo = Data.GetItemNo(&Table);
  for (int32_t I = 0; I < Data.DrawItems.Count(); ++I)
    if (Data.DrawItems[I]->ItemNo == ItemNo)
      return QPoint(Data.DrawItems[I]->Left - Data.GetHScrollPos(), Data.DrawItems[I]->Top - Data.GetVScrollPos());
  ADD_FAILURE() << "the table has no draw item";
  return {};
}

}  // namespace mvx::test
