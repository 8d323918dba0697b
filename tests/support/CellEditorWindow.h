// A cell editor's window for widget tests: a top-level window of its own at the editor's size,
// shown, so that a test can send the cell editor's window its events directly; or a child of
// the viewport of the editor around the table, as an application places it, so that the focus
// really moves between the two.
#pragma once

#include <QAbstractScrollArea>
#include <cstdint>
#include <memory>

#include "engine/model/CustomMVData.h"
#include "engine/tables/TableItem.h"
#include "platform/controls/Control.h"
#include "platform/controls/QtHost.h"

namespace mvx::test {

inline std::unique_ptr<TQtControlHost> MakeCellEditorWindow(TCustomControl& Editor) {
  auto Host = std::make_unique<TQtControlHost>(Editor);
  Host->Widget().resize(Editor.Width(), Editor.Height());
  Host->Widget().show();
  return Host;
}

// Null when Parent has no Qt window.
inline std::unique_ptr<TControlHost> MakeChildCellEditorWindow(TCustomControl& Editor, TCustomControl& Parent) {
  auto* ParentHost = dynamic_cast<TQtControlHost*>(Parent.Host());
  if (ParentHost == nullptr)
    return nullptr;
  auto Host = std::make_unique<TQtControlHost>(Editor, &ParentHost->Viewport());
  Host->Widget().show();
  return Host;
}

// Appends a Rows x Cols table of empty cells to Document (as its own paragraph); the table.
inline TMVTableItemInfo& AppendTable(TCustomMVData& Document, int32_t Rows, int32_t Cols) {
  auto Table = std::make_unique<TMVTableItemInfo>(Rows, Cols, &Document);
  TMVTableItemInfo& Result = *Table;
  Document.AddItem("", std::move(Table));
  return Result;
}

}  // namespace mvx::test
