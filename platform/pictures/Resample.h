// The picture resampler: a new pixel size through one of seven filters, in two separable passes.
#pragma once

#include <cstdint>

#include "platform/graphics/Graphic.h"

// The filter codes, in the order of the resize dialog's filter box.
enum TResampleFilter : int32_t {
  rfNone,      // nearest neighbour, sampled at the pixel centres
  rfTriangle,  // linear, support 1
  rfHermite,   // cubic with B = C = 0, support 1
  rfBell,      // quadratic B-spline, support 1.5
  rfBSpline,   // cubic B-spline, support 2
  rfLanczos3,  // sinc windowed by sinc, three lobes
  rfMitchell   // cubic with B = C = 1/3, support 2
};

namespace mvx {

// The number of filters; a code outside 0..ResampleFilterCount-1 is not a filter.
inline constexpr int32_t ResampleFilterCount = 7;

// Resamples Source (0xAARRGGBB pixels) to Width x Height with Filter.
//
// Each axis is filtered on its own (two passes, in the order that needs fewer kernel taps).
// The weights of every output column and row are computed once. When a picture is shrunk the
// kernel is widened by the shrink factor, so every source pixel contributes. Source pixel x
// covers [x, x + 1): output pixel X samples the source at (X + 0.5) * source size / new size;
// taps outside the picture are dropped and the remaining weights renormalised. Colours are
// weighted by their alpha (premultiplied), so transparent pixels give no colour to their
// neighbours; a fully transparent result of a filter is 0. rfNone copies the source pixel
// under each output pixel's centre.
//
// The result has HasAlpha of Source. An empty Source, a Width or Height below 1 or a Filter
// outside the codes gives an empty result (0 x 0). Sizes are multiplied in 64 bits; the caller
// bounds the pixel count (std::bad_alloc when memory runs out).
TImageBits Resample(const TImageBits& Source, int32_t Width, int32_t Height,
                    TResampleFilter Filter);

}  // namespace mvx
