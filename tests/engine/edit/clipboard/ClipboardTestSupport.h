// Shared by the paste, cut and drop suites: an editable document on the fixed-metrics test
// font, a listing of its items to compare with, its native save as the measure of "the same
// document", and the desktop clipboard (Qt, offscreen) installed for a test.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/edit/FixedAreaEditData.h"
#include "platform/graphics/Clipboard.h"
#include "tests/support/LayoutFixture.h"

namespace mvx::cliptest {

class TEditDoc : public mvx::test::TFixedFontDocument<TMVFixedAreaEditData> {
public:
  TEditDoc();
  // A text item in paragraph style ParaNo, or (ParaNo -1) on the line of the item before.
  void Add(const std::string& Text, int32_t ParaNo = 0, int32_t StyleNo = 0);
  void Format();
  // The caret at an item position (the document formatted first).
  void Caret(int32_t ItemNo, int32_t Offs);
  void Select(int32_t StartNo, int32_t StartOffs, int32_t EndNo, int32_t EndOffs);
  // The items: text as UTF-8, pictures as "[class WxH]", other items as "[StyleNo]"; "|"
  // between the items of a paragraph, "\n" before each later paragraph.
  std::string Dump() const;
  std::string Native();
  // The selection as "item:offset-item:offset", "" without one.
  std::string Selection();
  void Undo();
};

// The desktop clipboard installed for the lifetime of the object, emptied first.
class TDesktopClipboard {
public:
  TDesktopClipboard();
  ~TDesktopClipboard();
  TQtClipboard Clipboard;

private:
  TClipboard* FPrevious;
};

// A picture file's bytes: a Width x Height image in Qt's Format ("PNG", "JPEG", "BMP").
std::string PictureBytes(int32_t Width, int32_t Height, const char* Format);
// The native block of a document holding Text in style 0: its length, then the native bytes.
std::string NativeBlock(TMVStyle& Sheet, const std::string& Text);

}  // namespace mvx::cliptest
