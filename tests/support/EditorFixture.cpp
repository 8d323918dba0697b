/*
 * Builds an editor in a Qt host and reads its state back for tests. The sheet gets its font before
 * the editor takes it, SetParagraphs then refills and formats the document, and the readers walk
 * the editor's own data.
 */
#include "tests/support/EditorFixture.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>

#include "engine/edit/EditMVData.h"
#include "engine/edit/FragmentInsertion.h"
#include "engine/model/MVMemoryStream.h"
#include "tests/support/LayoutFixture.h"

namespace mvx::test {

TEditorFixture::TEditorFixture(int32_t Width, int32_t Height) {
  UseFixedFont(Sheet);
  mvx::SetBeepHook([this] { ++Beeps; });
  Editor.SetStyle(&Sheet);
  Editor.SetBounds(0, 0, Width, Height);
  Host = std::make_unique<TQtControlHost>(Editor);
  Host->Widget().resize(Width, Height);
}

TEditorFixture::~TEditorFixture() {
  // The hook captures this, so it has to go before the fixture does.
  mvx::SetBeepHook(nullptr);
  Host.reset();
}

void TEditorFixture::SetParagraphs(const std::vector<std::string>& Paragraphs) {
  Editor.Clear();
  for (const std::string& Text : Paragraphs)
    Editor.AddTextNoTag(Text, 0, 0);
  Editor.Format();
  TMVEditMVData& Data = Editor.EditData();
  // Draw items are looked at after Format; when there are none, the caret is left alone.
  if (!Data.DrawItems.Empty()) {
    Data.CaretDrawItem = 0;
    Data.PlaceCaretAtDrawItemStart();
  }
}

void TEditorFixture::Show() {
  Host->Widget().show();
  Host->Widget().activateWindow();
  QTest::qWaitForWindowActive(&Host->Widget());
  // The focus goes to the viewport, not to the outer widget that was activated.
  Host->Viewport().setFocus();
  Editor.Format();
  QApplication::processEvents();
}

QWidget& TEditorFixture::Widget() const { return Host->Widget(); }

QWidget& TEditorFixture::Viewport() const { return Host->Viewport(); }

std::string TEditorFixture::NativeBytes() {
  TMVMemoryStream Stream;
  Editor.SaveMVFToStream(Stream, false);
  return Stream.Bytes();
}

std::string TEditorFixture::Text() {
  const TMVEditMVData& Data = Editor.EditData();
  std::string Result;
  for (int32_t i = 0; i < Data.GetItemCount(); ++i) {
    // A break goes before each paragraph but the first, and the return adds the last one: items
    // "ab" and "c" in one paragraph and "d" in the next give "abc\nd\n".
    if (i > 0 && Data.StartsParagraphAt(i))
      Result += '\n';
    Result += Data.GetItemTextRaw(i);
  }
  return Data.GetItemCount() > 0 ? Result + '\n' : Result;
}

int32_t TEditorFixture::CaretItemNo() { return Editor.GetCaretItemNo(); }

int32_t TEditorFixture::CaretOffset() { return Editor.GetCaretOffset(); }

void TEditorFixture::Select(int32_t ItemNo, int32_t Offs, int32_t Length) {
  SelectInEditor(Editor, ItemNo, Offs, Length);
}

void SelectInEditor(TCustomMarrowViewEdit& Editor, int32_t ItemNo, int32_t Offs, int32_t Length) {
  // Offs 2 and Length 3 give the positions 2 and 5, around characters 2 to 4.
  mvx::SelectRange(Editor.EditData(), mvx::TMVItemPos{ItemNo, Offs}, mvx::TMVItemPos{ItemNo, Offs + Length});
}

}  // namespace mvx::test
