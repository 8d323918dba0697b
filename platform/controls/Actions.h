// Standard actions: commands a form offers in its menus and tool bars (copy, select all) that
// the focused control carries out and keeps enabled or disabled. A control answers whether it
// took an action (ExecuteAction, UpdateAction of TCustomControl).
#pragma once

#include <functional>
#include <string>

class TBasicAction {
public:
  virtual ~TBasicAction() = default;
  bool Enabled = true;
};

// The standard edit actions.
class TEditCopy : public TBasicAction {};
class TEditSelectAll : public TBasicAction {};
