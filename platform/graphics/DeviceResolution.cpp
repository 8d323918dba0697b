/*
 * Converts lengths between the screen's resolution and an output device's. One process-wide screen
 * dpi is kept in an atomic and copied, with the canvas's own dpi, into a resolution record. The
 * four conversions then work from that record alone, one axis at a time, so a record already
 * filled does not follow a later change of the screen dpi.
 */
#include "platform/graphics/DeviceResolution.h"

#include <atomic>

#include "platform/graphics/Canvas.h"

namespace {

constexpr int32_t DefaultScreenPixelsPerInch = 96;

// Being local to the function, the value is initialised on first use, so static initialisers
// elsewhere may call in.
std::atomic<int32_t>& ScreenPixelsPerInch() {
  static std::atomic<int32_t> Value{DefaultScreenPixelsPerInch};
  return Value;
}

// Value * Numerator / Denominator rounded half away from zero; -1 for a zero divisor or a
// result beyond 32 bits, as the platform's MulDiv answers.
int32_t Scale(int32_t Value, int32_t Numerator, int32_t Denominator) {
  if (Denominator == 0)
    return -1;
  const int64_t Product = int64_t(Value) * Numerator;
  const bool Negative = (Product < 0) != (Denominator < 0);
  const int64_t A = Product < 0 ? -Product : Product;
  const int64_t B = Denominator < 0 ? -int64_t(Denominator) : Denominator;
  // Adding half the divisor to magnitudes rounds halves away from zero for both signs: 10 from 96
  // to 600 dpi is (6000 + 48) / 96 = 63, and -10 gives -63.
  const int64_t Q = (A + B / 2) / B;
  const int64_t Result = Negative ? -Q : Q;
  if (Result > INT32_MAX || Result < INT32_MIN)
    return -1;
  return int32_t(Result);
}

}  // namespace

int32_t GetScreenPixelsPerInch() { return ScreenPixelsPerInch().load(); }

bool SetScreenPixelsPerInch(int32_t Value) {
  if (Value < 24 || Value > 2400)
    return false;
  ScreenPixelsPerInch().store(Value);
  return true;
}

void ResetScreenPixelsPerInch() { ScreenPixelsPerInch().store(DefaultScreenPixelsPerInch); }

void InitDeviceResolution(TMVDeviceResolution& Resolution, const TCanvas& Canvas) {
  Resolution.ScreenPixelsPerInchX = GetScreenPixelsPerInch();
  Resolution.ScreenPixelsPerInchY = GetScreenPixelsPerInch();
  Resolution.DevicePixelsPerInchX = Canvas.GetDeviceCaps(LOGPIXELSX);
  Resolution.DevicePixelsPerInchY = Canvas.GetDeviceCaps(LOGPIXELSY);
}

int32_t ScreenToDeviceX(int32_t Value, const TMVDeviceResolution& R) {
  return Scale(Value, R.DevicePixelsPerInchX, R.ScreenPixelsPerInchX);
}
int32_t ScreenToDeviceY(int32_t Value, const TMVDeviceResolution& R) {
  return Scale(Value, R.DevicePixelsPerInchY, R.ScreenPixelsPerInchY);
}
int32_t DeviceToScreenX(int32_t Value, const TMVDeviceResolution& R) {
  return Scale(Value, R.ScreenPixelsPerInchX, R.DevicePixelsPerInchX);
}
int32_t DeviceToScreenY(int32_t Value, const TMVDeviceResolution& R) {
  return Scale(Value, R.ScreenPixelsPerInchY, R.DevicePixelsPerInchY);
}
