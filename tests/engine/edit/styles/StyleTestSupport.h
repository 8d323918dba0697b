// An editable document of the fixed-metrics font for the style and list suites: text styles 0
// plain, 1 plain at 12 points (wider and taller), 2 UTF-16, 3 protected against splitting; paragraph styles 0 and 1 (4 pixels above); a decimal
// list style 0 of three levels and a bullet list style 1. Its native save is the measure of
// "the same document", and a listing of its items says what a change did.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/edit/FixedAreaEditData.h"
#include "engine/edit/UndoList.h"
#include "tests/support/LayoutFixture.h"

namespace mvx::styletest {

class TStyleEditData : public TMVFixedAreaEditData {
public:
  using TMVFixedAreaEditData::TMVFixedAreaEditData;
  bool ClearsTagOnStyleApplication() const override { return ClearTags; }
  // Whole layouts are counted, so a test can tell that a change laid out only its part.
  void FormatDocument(bool KeepPosition, bool FullFormat, bool FlagA, bool FlagB, bool OnlyTail, TCanvas* Canvas,
                      int32_t Depth, bool NoScroll) override {
    ++Formats;
    TMVFixedAreaEditData::FormatDocument(KeepPosition, FullFormat, FlagA, FlagB, OnlyTail, Canvas, Depth, NoScroll);
  }
  bool ClearTags = false;
  int32_t Formats = 0;
};

class TStyleDocument : public mvx::test::TFixedFontDocument<TStyleEditData> {
public:
  TStyleDocument();
  // A text item in a new paragraph of style ParaNo, or (ParaNo -1) continuing the line.
  void Add(const std::string& Text, int32_t ParaNo = 0, int32_t StyleNo = 0);
  void Format();
  // The selection from StartNo:StartOffs to EndNo:EndOffs (the caret at the end).
  void Select(int32_t StartNo, int32_t StartOffs, int32_t EndNo, int32_t EndOffs);
  void PutCaret(int32_t ItemNo, int32_t Offs);
  std::string Native();
  // Each item as "text|style", "#list.level" for a marker, "-" for a line, "[table]"; a new
  // paragraph starts with "/" and a paragraph style other than 0 follows as "@n".
  std::string Items();
  // Every draw item's item, left, top and width.
  static std::string Layout(const TCustomMVFormattedData& Data);
  // The layout a whole format gives the document as it is now (which it then has).
  std::string FullLayout();
  // The converter of ApplyTextStyle: every text style becomes UserData.
  void InstallTextStyleConverter();
  void Undo() { Doc.UndoHistory->Undo(Doc); }
  void Redo() { Doc.RedoHistory->Redo(Doc); }
  // The selection as made, "start item:offset-end item:offset".
  std::string Selection();
  // Runs Change and checks the items it leaves; then undo must give back the native save
  // before it and redo the one after it.
  void ExpectUndoable(const std::function<void()>& Change, const std::string& Items);
};

}  // namespace mvx::styletest
