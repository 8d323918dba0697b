// TMVSmartPopupButton: the small button a view shows at a corner of one item (a misspelt word,
// a pasted block) that opens a menu of actions for it. The viewer's data keeps one at most; the
// button is drawn by the viewer over the document and answers clicks and the shortcut of the
// viewer's smart-popup settings.
#pragma once

#include <cstdint>
#include <string>

#include "engine/layout/ControlData.h"
#include "platform/Types.h"

class TCanvas;
class TCustomMVFormattedData;
class TCustomMVItemInfo;

// Borrows its document and item (the item of the document it was shown for), and the settings.
class TMVSmartPopupButton : public IMVSmartPopupButton {
public:
  static constexpr int32_t Size = 16;  // width and height

  TMVSmartPopupButton(TMVSmartPopupProperties& Properties, TCustomMVFormattedData& Data, int32_t ItemNo);
  ~TMVSmartPopupButton() override;

  TCustomMVFormattedData& Data() const { return FData; }
  TCustomMVItemInfo* Item() const { return FItem; }
  int32_t ItemNo() const { return FItemNo; }
  // The button's place in the root document's coordinates (before scrolling).
  int32_t DocumentX() const { return FDocumentX; }
  int32_t DocumentY() const { return FDocumentY; }
  // Places the button at its corner of the item's first draw item, inside the area given by
  // MaxX and MaxY (pixels of the root document). False when the item has no draw item (the
  // button must go). A stored index that no longer holds the item is looked up again.
  bool Place(int32_t MaxX, int32_t MaxY);

  bool Hover = false;
  // Drawn at the client point (Left, Top): filled in Color (HoverColor while hovered), framed in
  // LineColor (HoverLineColor), with a down arrow for the drop-down kind.
  void Paint(TCanvas& Canvas, int32_t Left, int32_t Top) const;

  // IMVSmartPopupButton
  void Repaint() override { ++RepaintRequests; }
  void SetHint(const std::string& Value) override { Hint = Value; }

  std::string Hint;
  int32_t RepaintRequests = 0;

private:
  TMVSmartPopupProperties& FProperties;
  TCustomMVFormattedData& FData;
  TCustomMVItemInfo* FItem;
  int32_t FItemNo;
  int32_t FDocumentX = 0;
  int32_t FDocumentY = 0;
};
