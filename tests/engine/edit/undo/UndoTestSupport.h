// An editable document of the fixed-metrics test font for undo tests, its native save as the
// measure of "the same document", and a small generated document for property tests.
#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/edit/FixedAreaEditData.h"
#include "engine/model/MVStyle.h"
#include "platform/graphics/QtCanvas.h"

namespace mvx::undotest {

// Text styles: 0 regular, 1 a second style, 2 a UTF-16 style. Paragraph styles: 0, 1 spaced,
// 2 style-protected.
struct TUndoSheet {
  TUndoSheet();
  TMVStyle Sheet;
  QImage Image{16, 16, QImage::Format_RGB32};
  TQtCanvas Canvas{Image};
};

// A control that is only a rectangle. Each time its width or height is set it counts whether
// Watched (when set) held it as the control being resized.
class TUndoControl : public IMVControl {
public:
  TUndoControl(int32_t Width, int32_t Height) : FWidth(Width), FHeight(Height) {}
  int32_t Left() const override { return FLeft; }
  void SetLeft(int32_t Value) override { FLeft = Value; }
  int32_t Top() const override { return FTop; }
  void SetTop(int32_t Value) override { FTop = Value; }
  int32_t Width() const override { return FWidth; }
  void SetWidth(int32_t Value) override {
    NoteSizeSet();
    FWidth = Value;
  }
  int32_t Height() const override { return FHeight; }
  void SetHeight(int32_t Value) override {
    NoteSizeSet();
    FHeight = Value;
  }
  int32_t Tag() const override { return FTag; }
  void SetTag(int32_t Value) override { FTag = Value; }
  bool Visible() const override { return FVisible; }
  void SetVisible(bool Value) override { FVisible = Value; }
  IMVControl* Parent() const override { return FParent; }
  void SetParent(IMVControl* Value) override { FParent = Value; }
  bool CanTakeFocus() const override { return false; }
  void SetFocus() override {}

  const TMVEditMVData* Watched = nullptr;
  int32_t SetsWhileHeld = 0;
  int32_t SetsNotHeld = 0;

private:
  void NoteSizeSet() {
    if (Watched != nullptr)
      ++(Watched->ControlBeingResized == this ? SetsWhileHeld : SetsNotHeld);
  }
  int32_t FLeft = 0, FTop = 0, FWidth, FHeight, FTag = 0;
  bool FVisible = true;
  IMVControl* FParent = nullptr;
};

class TUndoDocument : public TMVFixedAreaEditData {
public:
  explicit TUndoDocument(TUndoSheet& Sheet);
  // Item Index's text item (style StyleNo, paragraph ParaNo), appended; ParaNo -1 continues the
  // line of the item before.
  void AddTextItem(const std::string& Text, int32_t StyleNo, int32_t ParaNo);
  void AddTab(int32_t ParaNo);
  void AddPicture(int32_t ParaNo);
  // A control item holding a TUndoControl of Width x Height; the control is answered.
  TUndoControl& AddControl(int32_t Width, int32_t Height, int32_t ParaNo);
  // The whole document in the native format.
  std::string Native();
  void DoItemAction(TMVItemAction Action, TCustomMVItemInfo* Item, std::string& Text) override {
    Actions.push_back(Action);
    if (ChangeText)
      ChangeText(Action, Text);
    TMVFixedAreaEditData::DoItemAction(Action, Item, Text);
  }
  std::vector<TMVItemAction> Actions;
  // Given the text of every item notification, as an event handler may change it.
  std::function<void(TMVItemAction Action, std::string& Text)> ChangeText;
};

// 0 "Hello world" (tag 5) | 1 " bold" (style 1) | 2 tab | 3 "after tab" | 4 line | 5 "second
// para" (paragraph 1, checkpoint "cp") | 6 picture | 7 "third" (paragraph 2, protected, page break) | 8
// "more" | 9 "last" (new line) and the pending checkpoint "end"; formatted.
void BuildSample(TUndoDocument& Doc);

// A document of Paragraphs paragraphs of text, tab, picture and line items drawn from Random;
// formatted.
void BuildRandom(TUndoDocument& Doc, std::mt19937& Random, int32_t Paragraphs);

}  // namespace mvx::undotest
