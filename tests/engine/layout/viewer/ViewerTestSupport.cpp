/*
 * Prepares what the viewer tests share: a style sheet in a registered fixed font, filler
 * paragraphs, and an image of the document painted without a window. PrepareSheet comes first,
 * since text is measured in its font.
 */
#include "ViewerTestSupport.h"

#include <mutex>
#include <stdexcept>

#include "engine/edit/ViewerServices.h"
#include "engine/model/FontInfo.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/QtCanvas.h"
#include "tests/support/FixedFont.h"
#include "tests/support/TestSupport.h"

namespace mvx::viewertest {

void PrepareSheet(TMVStyle& Sheet) {
  mvx::test::RegisterFixedFont();
  // Makes sure that the style at JumpStyle exists before it is indexed below; a sheet with more
  // styles keeps them.
  while (Sheet.TextStyles().Count() < 2)
    Sheet.TextStyles().Add();
  for (int32_t I = 0; I < Sheet.TextStyles().Count(); ++I) {
    TFontInfo* Style = Sheet.TextStyles().Items(I);
    Style->SetFontName("MVX Fixed Test");
    Style->SetSize(9);
    Style->SetColor(clBlack);
    Style->SetJump(I == JumpStyle);
  }
  // Set after the loop, which has just made all styles black.
  Sheet.TextStyles().Items(JumpStyle)->SetColor(clBlue);
}

void AddParagraphs(TCustomMarrowView& View, int32_t Count) {
  for (int32_t I = 0; I < Count; ++I)
    View.AddTextNoTag("Paragraph " + std::to_string(I) + " holds words enough to wrap in a narrow window",
                      0, 0);
}

QImage PaintDirectly(TCustomMarrowView& View, int32_t Width, int32_t Height) {
  QImage Image(Width, Height, QImage::Format_RGB32);
  Image.fill(Qt::white);
  {
    // The inner block ends the canvas before the image is returned.
    TQtCanvas Canvas(Image);
    const TRect Client{0, 0, Width, Height};
    View.MVData().PaintBackground(Canvas, Client);
    View.MVData().PaintTo(Canvas, Client, false, false, false, false);
  }
  return Image;
}

void InstallLinearText() { mvx::InstallViewerServices(); }

}  // namespace mvx::viewertest
