/*
 * Computes new pictures from old ones without changing the source. Each operation first brings the
 * picture to a 32-bit format with Argb, so that rows can be addressed as QRgb. Effects and
 * adjustments that look at one pixel at a time go through MapPixels; those that need the
 * neighbours go through Convolve. Both write the source's alpha back, and computed colours are
 * rounded and limited by Clamp.
 */
#include "platform/pictures/ImageEffects.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <cmath>

namespace mvx {
namespace {

// The format without alpha is kept apart, so an opaque source does not come back with an alpha
// channel.
QImage Argb(const QImage& Image) {
  return Image.hasAlphaChannel() ? Image.convertToFormat(QImage::Format_ARGB32)
                                 : Image.convertToFormat(QImage::Format_RGB32);
}

// Rounds halves away from zero before limiting: 127.5 gives 128, -3.2 gives 0 and 300 gives 255.
int Clamp(double V) { return std::clamp(int(std::lround(V)), 0, 255); }

// Runs Pixel over every pixel, replacing its colour.
template <typename F>
QImage MapPixels(const QImage& Source, F Pixel) {
  QImage Image = Argb(Source);
  for (int Y = 0; Y < Image.height(); ++Y) {
    QRgb* Line = reinterpret_cast<QRgb*>(Image.scanLine(Y));
    for (int X = 0; X < Image.width(); ++X)
      Line[X] = Pixel(Line[X]);
  }
  return Image;
}

// A 3 x 3 kernel (row by row) divided by Divisor, plus Offset; edges repeat the border.
QImage Convolve(const QImage& Source, const std::array<int, 9>& K, int Divisor, int Offset) {
  // In stays unchanged while Out is written; working in one image would feed already filtered
  // neighbours into the next pixels.
  const QImage In = Argb(Source);
  QImage Out = In;
  const int W = In.width(), H = In.height();
  for (int Y = 0; Y < H; ++Y) {
    QRgb* Line = reinterpret_cast<QRgb*>(Out.scanLine(Y));
    for (int X = 0; X < W; ++X) {
      int R = 0, G = 0, B = 0;
      for (int DY = -1; DY <= 1; ++DY) {
        const QRgb* Row = reinterpret_cast<const QRgb*>(In.constScanLine(std::clamp(Y + DY, 0, H - 1)));
        for (int DX = -1; DX <= 1; ++DX) {
          const QRgb P = Row[std::clamp(X + DX, 0, W - 1)];
          // The kernel runs row by row: the upper left neighbour uses K[0], the pixel itself K[4],
          // the lower right K[8].
          const int Weight = K[size_t((DY + 1) * 3 + DX + 1)];
          R += Weight * qRed(P);
          G += Weight * qGreen(P);
          B += Weight * qBlue(P);
        }
      }
      // Line[X] still holds the source pixel here, because Out began as a copy of In, so its alpha
      // can be taken from it. In a flat area the Emboss weights cancel out and Offset alone gives
      // 128.
      Line[X] = qRgba(Clamp(double(R) / Divisor + Offset), Clamp(double(G) / Divisor + Offset),
                      Clamp(double(B) / Divisor + Offset), qAlpha(Line[X]));
    }
  }
  return Out;
}

}  // namespace

QImage FlipVertical(const QImage& Image) { return Argb(Image).mirrored(false, true); }

QImage FlipHorizontal(const QImage& Image) { return Argb(Image).mirrored(true, false); }

QImage RotateLeft90(const QImage& Source) {
  const QImage In = Argb(Source);
  QImage Out(In.height(), In.width(), In.format());
  // The resolutions swap along with the sides, so the turned picture keeps its physical
  // proportions.
  Out.setDotsPerMeterX(In.dotsPerMeterY());
  Out.setDotsPerMeterY(In.dotsPerMeterX());
  // Pixel (X, Y) moves to column Y of row width - 1 - X: in a picture 4 wide, the top right pixel
  // (3, 0) lands at (0, 0).
  for (int Y = 0; Y < In.height(); ++Y) {
    const QRgb* Line = reinterpret_cast<const QRgb*>(In.constScanLine(Y));
    for (int X = 0; X < In.width(); ++X)
      reinterpret_cast<QRgb*>(Out.scanLine(In.width() - 1 - X))[Y] = Line[X];
  }
  return Out;
}

QImage Invert(const QImage& Image) {
  // For example 0x80102030 becomes 0x80EFDFCF.
  return MapPixels(Image, [](QRgb P) { return (P & 0xFF000000u) | (~P & 0x00FFFFFFu); });
}

QImage ApplyEffect(const QImage& Image, TImageEffect Effect) {
  switch (Effect) {
    case TImageEffect::Blur:
      return Convolve(Image, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0);
    case TImageEffect::Sharpen:
      return Convolve(Image, {0, -1, 0, -1, 5, -1, 0, -1, 0}, 1, 0);
    case TImageEffect::Emboss:
      return Convolve(Image, {1, 0, 0, 0, 0, 0, 0, 0, -1}, 1, 128);
    case TImageEffect::Greyscale:
      return MapPixels(Image, [](QRgb P) {
        const int L = Clamp(0.299 * qRed(P) + 0.587 * qGreen(P) + 0.114 * qBlue(P));
        return qRgba(L, L, L, qAlpha(P));
      });
    case TImageEffect::Sepia:
      return MapPixels(Image, [](QRgb P) {
        const double R = qRed(P), G = qGreen(P), B = qBlue(P);
        return qRgba(Clamp(0.393 * R + 0.769 * G + 0.189 * B),
                     Clamp(0.349 * R + 0.686 * G + 0.168 * B),
                     Clamp(0.272 * R + 0.534 * G + 0.131 * B), qAlpha(P));
      });
  }
  // Reached for a value outside the enumeration: the picture comes back 32-bit but otherwise
  // unchanged.
  return Argb(Image);
}

QImage AdjustColor(const QImage& Image, const TColorAdjustment& A) {
  const double Brightness = std::clamp(A.Brightness, -100, 100) * 2.55;
  const double Contrast = (100.0 + std::clamp(A.Contrast, -100, 100)) / 100.0;
  const double Saturation = (100.0 + std::clamp(A.Saturation, -100, 100)) / 100.0;
  // Clamping does not remove a NaN, so a Gamma that is not finite is replaced by 1, which has no
  // effect.
  const double Gamma = std::isfinite(A.Gamma) ? std::clamp(A.Gamma, 0.1, 10.0) : 1.0;
  // Brings the turn into 0..359, negative values included: -30 becomes 330.
  const int Hue = ((A.Hue % 360) + 360) % 360;
  // One table for brightness, contrast and gamma, applied to each channel.
  std::array<int, 256> Table{};
  for (int I = 0; I < 256; ++I) {
    // Contrast stretches around the middle, 127.5: at Contrast 50 the value 200 becomes 72.5 * 1.5
    // + 127.5 = 236.25. At -100 the factor is 0 and every value falls on the middle.
    double V = (I - 127.5) * Contrast + 127.5 + Brightness;
    // The limits must come before the power, since a negative base with a fractional exponent
    // gives NaN.
    V = std::clamp(V, 0.0, 255.0);
    Table[size_t(I)] = Clamp(255.0 * std::pow(V / 255.0, 1.0 / Gamma));
  }
  return MapPixels(Image, [&](QRgb P) {
    QRgb Q = qRgba(Table[size_t(qRed(P))], Table[size_t(qGreen(P))], Table[size_t(qBlue(P))],
                   qAlpha(P));
    // With no turn and unchanged saturation the trip through HSL is skipped, which saves time and
    // its rounding.
    if (Hue == 0 && Saturation == 1.0)
      return Q;
    const QColor C = QColor::fromRgba(Q).toHsl();
    if (C.hslHueF() < 0)  // grey has no hue to turn
      return Q;
    // Wraps past the full circle: hue 0.9 turned by 90 degrees is 1.15, which becomes 0.15.
    const float H = std::fmod(C.hslHueF() + float(Hue) / 360.0f, 1.0f);
    const float S = std::clamp(C.hslSaturationF() * float(Saturation), 0.0f, 1.0f);
    return QColor::fromHslF(H, S, C.lightnessF(), C.alphaF()).rgba();
  });
}

}  // namespace mvx
