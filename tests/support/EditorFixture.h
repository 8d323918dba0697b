// An editor widget for tests: a TMarrowViewEdit on a style sheet in the fixed-metrics test font
// (7 pixels a character, 12 a line at 9 points), hosted in a real Qt widget (the offscreen
// platform in the widget suites), with the engine's beep counted and the document readable as
// its native save.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/edit/MarrowViewEdit.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/MVStyle.h"
#include "platform/controls/QtHost.h"

namespace mvx::test {

// Selects Length characters of item ItemNo of Editor's document from Offs (text offsets count
// from 1; Length 0 puts the caret there).
void SelectInEditor(TCustomMarrowViewEdit& Editor, int32_t ItemNo, int32_t Offs, int32_t Length);

// The texts of Data's items joined, in order (non-text items add their own text, mostly none).
inline std::string ItemsText(const TCustomMVData& Data) {
  std::string Text;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I)
    Text += Data.GetItemTextRaw(I);
  return Text;
}

class TEditorFixture {
public:
  // An editor of Width x Height pixels on the sheet; not shown yet.
  explicit TEditorFixture(int32_t Width = 320, int32_t Height = 200);
  ~TEditorFixture();
  TEditorFixture(const TEditorFixture&) = delete;
  TEditorFixture& operator=(const TEditorFixture&) = delete;

  // The paragraphs (text style 0, paragraph style 0) replace the document, which is formatted
  // with the caret at its start.
  void SetParagraphs(const std::vector<std::string>& Paragraphs);
  // Shows the widget, waits until it is active and has the focus, and formats the document.
  void Show();
  QWidget& Widget() const;
  QWidget& Viewport() const;

  // The document in the native format (what saving it writes).
  std::string NativeBytes();
  // The text of the document, paragraphs ended by "\n" (items of a paragraph joined).
  std::string Text();
  int32_t CaretItemNo();
  int32_t CaretOffset();
  // Selects Length characters of item ItemNo from Offs (text offsets count from 1).
  void Select(int32_t ItemNo, int32_t Offs, int32_t Length);

  TMVStyle Sheet;
  TMarrowViewEdit Editor;
  std::unique_ptr<TQtControlHost> Host;
  int32_t Beeps = 0;  // the engine's beeps since construction
};

}  // namespace mvx::test
