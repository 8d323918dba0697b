/*
 * Adds owned heap items, whose references survive later additions, and runs click handlers.
 */
#include "platform/controls/Menu.h"

TMenuItem& TMenuItem::Add(const std::string& ItemCaption) {
  FItems.push_back(std::make_unique<TMenuItem>(ItemCaption));
  return *FItems.back();
}

void TMenuItem::Click() {
  if (Enabled && !IsSeparator() && OnClick)
    OnClick(*this);
}
