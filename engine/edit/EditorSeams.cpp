/*
 * Reaches the editor by downcasting the root document, then asks that editor's root editor.
 */
#include "engine/edit/EditorSeams.h"

#include "engine/edit/MarrowViewEdit.h"
#include "engine/edit/MarrowViewEditData.h"

namespace mvx {

bool RootEditorAllowsChange(const TCustomMVData& Data) {
  const auto* Root = dynamic_cast<const TMVEditorMVData*>(Data.GetAbsoluteRootData());
  // A root of another class also casts to null.
  if (Root == nullptr || Root->Editor() == nullptr)
    return true;
  return Root->Editor()->GetRootEditor().CanChange();
}

}  // namespace mvx
