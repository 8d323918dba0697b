/*
 * Builds small documents for the painting tests and turns them into pixels that can be measured. A
 * test adds text and pictures, calls FormatFor to create the draw items, then passes the document
 * to Paint and examines the returned image, for example with InkBox.
 */
#include "PaintTestSupport.h"

#include "engine/layout/DocumentBackground.h"
#include "platform/Color.h"
#include "platform/pictures/Bitmap.h"

namespace mvx::painttest {

TPaintDocument::TPaintDocument() {
  for (int32_t I = 0; I < Sheet.TextStyles().Count(); ++I)
    Sheet.TextStyles().Items(I)->SetColor(clBlack);
  Doc.ClientHeight = 400;
}

void TPaintDocument::Add(const std::string& Text, int32_t ParaNo) {
  Doc.AddTextNoTag(Text, 0, ParaNo);
}

void TPaintDocument::AddPicture(int32_t Width, int32_t Height, TColor Color, bool SameLine) {
  // -1 continues the current line; 0 starts a new paragraph of style 0.
  mvx::test::AddPictureItem(Doc, SolidBitmap(Width, Height, Color), SameLine ? -1 : 0);
}

void TPaintDocument::FormatFor(int32_t ClientWidth) {
  // The width goes first because Format lays the lines out for it.
  Doc.ClientWidth = ClientWidth;
  Doc.Format(false);
}

std::unique_ptr<TBitmap> SolidBitmap(int32_t Width, int32_t Height, TColor Color) {
  auto Bitmap = std::make_unique<TBitmap>(Width, Height);
  Bitmap->Canvas().Brush().SetColor(Color);
  Bitmap->Canvas().FillRect(TRect{0, 0, Width, Height});
  return Bitmap;
}

QImage Paint(TCustomMVFormattedData& Doc, int32_t Width, int32_t Height, bool Background) {
  QImage Image(Width, Height, QImage::Format_RGB32);
  // A new QImage has undefined pixels, and InkBox relies on untouched ones being white.
  Image.fill(Qt::white);
  {
    TQtCanvas Canvas(Image);
    const TRect Client{0, 0, Width, Height};
    if (Background)
      Doc.PaintBackground(Canvas, Client);
    Doc.PaintTo(Canvas, Client, false, false, false, false);
  }
  return Image;
}

TRect InkBox(const QImage& Image) {
  return mvx::test::BoxWhere(Image, [](uint32_t C) { return C != 0xFFFFFF; });
}

}  // namespace mvx::painttest
