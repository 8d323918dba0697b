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
  mvx::test::AddPictureItem(Doc, SolidBitmap(Width, Height, Color), SameLine ? -1 : 0);
}

void TPaintDocument::FormatFor(int32_t ClientWidth) {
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

uint32_t Rgb(const QImage& Image, int32_t X, int32_t Y) {
  return Image.pixel(X, Y) & 0xFFFFFF;
}

uint32_t Rgb(TColor Color) {
  const uint32_t C = uint32_t(ColorToRGB(Color));
  return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}

namespace {
template <typename Pred> TRect BoxWhere(const QImage& Image, Pred Matches) {
  TRect Box{Image.width(), Image.height(), 0, 0};
  for (int32_t Y = 0; Y < Image.height(); ++Y)
    for (int32_t X = 0; X < Image.width(); ++X)
      if (Matches(Rgb(Image, X, Y))) {
        Box.Left = std::min(Box.Left, X);
        Box.Top = std::min(Box.Top, Y);
        Box.Right = std::max(Box.Right, X + 1);
        Box.Bottom = std::max(Box.Bottom, Y + 1);
      }
  return Box.IsEmpty() ? TRect{} : Box;
}
}  // namespace

TRect BoxOf(const QImage& Image, uint32_t Color) {
  return BoxWhere(Image, [Color](uint32_t C) { return C == Color; });
}

TRect InkBox(const QImage& Image) {
  return BoxWhere(Image, [](uint32_t C) { return C != 0xFFFFFF; });
}

}  // namespace mvx::painttest
