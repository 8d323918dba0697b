// TQtCanvas: the canvas back end that paints with QPainter, on a QImage now and on any
// QPaintDevice (widgets, printers) through the same code.
#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/Canvas.h"

class QImage;
class QPaintDevice;
class QPainter;

// Draws on a device it borrows: the image (or device) must outlive the canvas. The painter is
// opened on the first drawing call and ended by Flush() or the destructor, so the owner of the
// image can read its pixels after Flush() and go on drawing afterwards.
class TQtCanvas : public TCanvas {
public:
  explicit TQtCanvas(QImage& Image);
  // A paint device with its resolution; Caps fills what the device itself cannot tell (physical
  // offsets of a printer page).
  TQtCanvas(QPaintDevice& Device, const TDeviceCaps& Caps);
  ~TQtCanvas() override;

  // Ends the painter so that the device's pixels are complete; drawing later opens it again.
  void Flush();
  // The painter, opened on demand, with the device state applied; for callers that draw with
  // Qt directly (widgets). Valid until Flush().
  QPainter& Painter();
  // From now on each drawing call reports the device area it may have changed (a little more
  // at times, never less), so that the owner of the device can show what was drawn; an empty
  // function stops the reports.
  void SetOnDrawn(std::function<void(const TRect& DeviceArea)> OnDrawn);

  void LineTo(int32_t X, int32_t Y) override;
  void Polyline(std::span<const TPoint> Points) override;
  void Polygon(std::span<const TPoint> Points) override;
  void PolyBezier(std::span<const TPoint> Points) override;
  void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  using TCanvas::Rectangle;
  void RoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3) override;
  void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  using TCanvas::Ellipse;
  void Arc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4) override;
  void Chord(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4) override;
  void Pie(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4) override;
  void FillRect(const TRect& R) override;
  void DrawFocusRect(const TRect& R) override;
  bool ExtTextOut(int32_t X, int32_t Y, uint32_t Options, const TRect* Rect, std::u16string_view Text,
                  std::span<const int32_t> Dx) override;
  using TCanvas::ExtTextOut;
  void DrawImageBits(const TRect& Dest, const TImageBits& Bits, const TRect& Source) override;
  bool GetImageBits(const TRect& DeviceRect, TImageBits& Bits) const override;
  TDeviceCaps DeviceCaps() const override;

  struct TImpl;

protected:
  void ClipChanged() override;
  void MappingChanged() override;

private:
  void Drawn(const TRect& DeviceArea) const;
  // The device box of a shape widened by the pen's reach past it.
  void DrawnShape(const TRect& DeviceBox) const;
  void DrawnLine(TPoint From, TPoint To) const;
  void DrawnRectangle(const TRect& DeviceBox) const;
  std::unique_ptr<TImpl> FImpl;
};
