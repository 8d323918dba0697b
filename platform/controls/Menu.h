// TPopupMenu: a menu a control shows at a point (the context menu of a view, the drop-down of
// the smart-popup button). Items have a caption, a shortcut, enabled and checked states and a
// click handler, and may hold items of their own. The control's host shows the menu: a QMenu on
// the Qt host, a recorded request on the headless host, which a test answers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"

class TComponent;

// An item owns its sub-items; the menu owns its top items.
class TMenuItem {
public:
  TMenuItem() = default;
  explicit TMenuItem(std::string Caption) : Caption(std::move(Caption)) {}
  TMenuItem(const TMenuItem&) = delete;
  TMenuItem& operator=(const TMenuItem&) = delete;

  // Adds a sub-item and answers it (borrowed; this item owns it).
  TMenuItem& Add(const std::string& ItemCaption);
  int32_t Count() const { return int32_t(FItems.size()); }
  TMenuItem& Items(int32_t Index) const { return *FItems.at(size_t(Index)); }
  // A caption of "-" is a separator.
  bool IsSeparator() const { return Caption == "-"; }
  // Runs OnClick when the item is enabled and not a separator.
  void Click();

  std::string Caption;
  uint16_t ShortCut = 0;  // virtual key in the low byte, the modifier bits above
  bool Enabled = true;
  bool Checked = false;
  bool Visible = true;
  std::function<void(TMenuItem& Sender)> OnClick;

private:
  std::vector<std::unique_ptr<TMenuItem>> FItems;
};

class TPopupMenu : public TComponent {
public:
  std::string ClassName() const override { return "TPopupMenu"; }

  TMenuItem& Items() { return FItems; }
  const TMenuItem& Items() const { return FItems; }
  // Shown by a right click (or the menu key) on a control that has this menu.
  bool AutoPopup = true;
  // The control the menu was last shown for (borrowed; set before each showing).
  TComponent* PopupComponent = nullptr;
  // Before the menu shows (items may be changed here).
  std::function<void(TPopupMenu& Sender)> OnPopup;

private:
  TMenuItem FItems;
};
