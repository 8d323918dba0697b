// Device resolution: the screen's and an output device's pixels per inch, and the screen dpi
// the whole program scales with (96 unless a setting overrides it).
#pragma once

#include <cstdint>

class TCanvas;

// Four signed 32-bit values in this order: screen X, screen Y, device X, device Y.
struct TMVDeviceResolution {
  int32_t ScreenPixelsPerInchX = 96;
  int32_t ScreenPixelsPerInchY = 96;
  int32_t DevicePixelsPerInchX = 96;
  int32_t DevicePixelsPerInchY = 96;
  friend bool operator==(const TMVDeviceResolution&, const TMVDeviceResolution&) = default;
  // The device has the screen's resolution on both axes: nothing scales.
  bool OneToOne() const {
    return ScreenPixelsPerInchX == DevicePixelsPerInchX && ScreenPixelsPerInchY == DevicePixelsPerInchY;
  }
};

// The screen's pixels per inch: 96 unless overridden. The override stands in for a display's
// own resolution so that layout never depends on the machine it runs on; values outside
// 24..2400 are refused (false) and the old value stays.
int32_t GetScreenPixelsPerInch();
bool SetScreenPixelsPerInch(int32_t Value);
// Back to the default of 96.
void ResetScreenPixelsPerInch();

// The device values from Canvas (LOGPIXELSX, LOGPIXELSY), the screen values from
// GetScreenPixelsPerInch.
void InitDeviceResolution(TMVDeviceResolution& Resolution, const TCanvas& Canvas);

// MulDiv(Value, device dpi, screen dpi) on one axis, and back.
int32_t ScreenToDeviceX(int32_t Value, const TMVDeviceResolution& Resolution);
int32_t ScreenToDeviceY(int32_t Value, const TMVDeviceResolution& Resolution);
int32_t DeviceToScreenX(int32_t Value, const TMVDeviceResolution& Resolution);
int32_t DeviceToScreenY(int32_t Value, const TMVDeviceResolution& Resolution);
