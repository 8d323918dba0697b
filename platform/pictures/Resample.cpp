#include "platform/pictures/Resample.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace mvx {

namespace {

// A tiny bias on the sample positions: a centre that falls exactly on a pixel edge takes the
// pixel to its right, the same on every machine.
constexpr double PositionBias = 1.0e-12;

// The kernels, as functions of the distance |x| from the sample position in source pixels
// (before widening).
double CubicBC(double X, double B, double C) {
  if (X < 1.0)
    return ((12.0 - 9.0 * B - 6.0 * C) * X * X * X + (-18.0 + 12.0 * B + 6.0 * C) * X * X +
            (6.0 - 2.0 * B)) /
           6.0;
  if (X < 2.0)
    return ((-B - 6.0 * C) * X * X * X + (6.0 * B + 30.0 * C) * X * X + (-12.0 * B - 48.0 * C) * X +
            (8.0 * B + 24.0 * C)) /
           6.0;
  return 0.0;
}

double Sinc(double X) {
  if (X == 0.0)
    return 1.0;
  const double A = std::numbers::pi * X;
  return std::sin(A) / A;
}

double KernelWeight(TResampleFilter Filter, double X) {
  X = std::fabs(X);
  switch (Filter) {
  case rfNone:
    return X <= 0.5 ? 1.0 : 0.0;
  case rfTriangle:
    return X < 1.0 ? 1.0 - X : 0.0;
  case rfHermite:
    return CubicBC(X, 0.0, 0.0);
  case rfBell:
    if (X < 0.5)
      return 0.75 - X * X;
    return X < 1.5 ? 0.5 * (X - 1.5) * (X - 1.5) : 0.0;
  case rfBSpline:
    return CubicBC(X, 1.0, 0.0);
  case rfLanczos3:
    return X < 3.0 ? Sinc(X) * Sinc(X / 3.0) : 0.0;
  case rfMitchell:
    return CubicBC(X, 1.0 / 3.0, 1.0 / 3.0);
  }
  return 0.0;
}

double KernelSupport(TResampleFilter Filter) {
  switch (Filter) {
  case rfNone:
    return 0.5;
  case rfTriangle:
  case rfHermite:
    return 1.0;
  case rfBell:
    return 1.5;
  case rfBSpline:
  case rfMitchell:
    return 2.0;
  case rfLanczos3:
    return 3.0;
  }
  return 0.0;
}

// The source pixels and weights of every output index of one axis.
struct TAxisWeights {
  std::vector<int64_t> Start;  // first source index of each output index
  std::vector<int32_t> Count;  // number of source indexes from Start on
  std::vector<size_t> Offset;  // where each output index's weights begin in Weights
  std::vector<float> Weights;  // normalised: each output index's weights add up to 1
  int32_t MaxCount = 0;
};

TAxisWeights MakeAxisWeights(int64_t SourceSize, int64_t TargetSize, TResampleFilter Filter) {
  TAxisWeights Axis;
  const double Factor = double(TargetSize) / double(SourceSize);
  // Shrinking widens the kernel by the shrink factor; Scale maps source distances back onto it.
  double Widen = std::max(1.0 / Factor + PositionBias, 1.0);
  double Support = Widen * KernelSupport(Filter);
  if (Support < 0.5) {
    Support = 0.5;
    Widen = 1.0;
  }
  const double Scale = 1.0 / Widen;
  Axis.Start.resize(size_t(TargetSize));
  Axis.Count.resize(size_t(TargetSize));
  Axis.Offset.resize(size_t(TargetSize));
  std::vector<double> Taps;
  for (int64_t X = 0; X < TargetSize; ++X) {
    const double Centre = (double(X) + 0.5) / Factor + PositionBias;
    int64_t Start = int64_t(std::max(Centre - Support + 0.5, 0.0));
    int64_t Stop = int64_t(std::min(Centre + Support + 0.5, double(SourceSize)));
    Taps.clear();
    double Density = 0.0;
    for (int64_t S = Start; S < Stop; ++S) {
      Taps.push_back(KernelWeight(Filter, Scale * (double(S) - Centre + 0.5)));
      Density += Taps.back();
    }
    if (Taps.empty() || Density == 0.0) {
      // Cannot happen for the kernels above; the nearest pixel keeps the result defined.
      Start = std::clamp(int64_t(Centre), int64_t(0), SourceSize - 1);
      Taps.assign(1, 1.0);
      Density = 1.0;
    }
    Axis.Start[size_t(X)] = Start;
    Axis.Count[size_t(X)] = int32_t(Taps.size());
    Axis.Offset[size_t(X)] = Axis.Weights.size();
    for (double W : Taps)
      Axis.Weights.push_back(float(W / Density));
    Axis.MaxCount = std::max(Axis.MaxCount, int32_t(Taps.size()));
  }
  return Axis;
}

// Working pixels are four floats: blue, green and red premultiplied by alpha, then alpha, all
// on the scale 0..255. The four travel together as one vector (GCC's and Clang's vector
// extension), so each tap of a kernel is one multiply and one add for the whole pixel.
using TPixel4 = float __attribute__((vector_size(16)));
using TPixelRow = std::vector<TPixel4>;

// The pixel as blue, green, red and alpha (255 when the picture has no alpha).
TPixel4 Channels(uint32_t P, bool HasAlpha) {
  return TPixel4{float(P & 0xFF), float((P >> 8) & 0xFF), float((P >> 16) & 0xFF),
                 HasAlpha ? float(P >> 24) : 255.0f};
}

// What Weight times the premultiplied pixel adds to a sum: its colours scaled by the alpha.
TPixel4 PremultiplyScale(float Alpha, float Weight) {
  const float Colour = Weight * Alpha * (1.0f / 255.0f);
  return TPixel4{Colour, Colour, Colour, Weight};
}

void UnpackRow(const uint32_t* Source, int64_t Width, bool HasAlpha, TPixel4* Row) {
  for (int64_t X = 0; X < Width; ++X) {
    const TPixel4 P = Channels(Source[X], HasAlpha);
    Row[X] = P * PremultiplyScale(P[3], 1.0f);
  }
}

// Adds Weight times the source row to Sum, premultiplying on the way as UnpackRow does, so
// that both give the same sums to the bit.
void AccumulateSourceRow(const uint32_t* Source, int64_t Width, bool HasAlpha, float Weight,
                         TPixel4* Sum) {
  for (int64_t X = 0; X < Width; ++X) {
    const TPixel4 P = Channels(Source[X], HasAlpha);
    Sum[X] += Weight * (P * PremultiplyScale(P[3], 1.0f));
  }
}

void AccumulateRow(const TPixel4* Row, int64_t Width, float Weight, TPixel4* Sum) {
  for (int64_t X = 0; X < Width; ++X)
    Sum[X] += Weight * Row[X];
}

void FilterRowHorizontally(const TPixel4* Row, const TAxisWeights& Axis, int64_t Width,
                           TPixel4* Out) {
  for (int64_t X = 0; X < Width; ++X) {
    const float* W = Axis.Weights.data() + Axis.Offset[size_t(X)];
    const TPixel4* P = Row + Axis.Start[size_t(X)];
    TPixel4 Sum = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t K = 0; K < Axis.Count[size_t(X)]; ++K)
      Sum += W[K] * P[K];
    Out[X] = Sum;
  }
}

// The intermediate picture is a picture: alpha within 0..255, each colour within 0..alpha.
// Negative lobes must not carry an overshoot from the first pass into the second.
void ClampRow(TPixel4* Row, int64_t Width) {
  for (int64_t X = 0; X < Width; ++X) {
    TPixel4& P = Row[X];
    P[3] = std::clamp(P[3], 0.0f, 255.0f);
    for (int C = 0; C < 3; ++C)
      P[C] = std::clamp(P[C], 0.0f, P[3]);
  }
}

uint32_t ToByte(float Value) {
  return uint32_t(std::clamp(Value, 0.0f, 255.0f) + 0.5f);
}

void PackRow(const TPixel4* Row, int64_t Width, bool HasAlpha, uint32_t* Out) {
  for (int64_t X = 0; X < Width; ++X) {
    const TPixel4& P = Row[X];
    const float A = std::clamp(P[3], 0.0f, 255.0f);
    const uint32_t Alpha = HasAlpha ? ToByte(A) : 0xFFu;
    if (Alpha == 0 || A <= 0.0f) {
      Out[X] = Alpha << 24;
      continue;
    }
    const float Unpremultiply = 255.0f / A;
    Out[X] = (Alpha << 24) | (ToByte(P[2] * Unpremultiply) << 16) |
             (ToByte(P[1] * Unpremultiply) << 8) | ToByte(P[0] * Unpremultiply);
  }
}

TImageBits ResampleNearest(const TImageBits& Source, int64_t Width, int64_t Height) {
  auto SourceIndexes = [](int64_t SourceSize, int64_t TargetSize) {
    const double Factor = double(TargetSize) / double(SourceSize);
    std::vector<int64_t> Indexes(static_cast<size_t>(TargetSize));
    for (int64_t X = 0; X < TargetSize; ++X) {
      const double Centre = (double(X) + 0.5) / Factor + PositionBias;
      Indexes[size_t(X)] = std::clamp(int64_t(Centre), int64_t(0), SourceSize - 1);
    }
    return Indexes;
  };
  const std::vector<int64_t> Columns = SourceIndexes(Source.Width, Width);
  const std::vector<int64_t> Rows = SourceIndexes(Source.Height, Height);
  TImageBits Result;
  Result.Width = int32_t(Width);
  Result.Height = int32_t(Height);
  Result.HasAlpha = Source.HasAlpha;
  Result.Pixels.resize(size_t(Width) * size_t(Height));
  for (int64_t Y = 0; Y < Height; ++Y) {
    const uint32_t* In = Source.Pixels.data() + size_t(Rows[size_t(Y)]) * size_t(Source.Width);
    uint32_t* Out = Result.Pixels.data() + size_t(Y) * size_t(Width);
    for (int64_t X = 0; X < Width; ++X)
      Out[X] = In[Columns[size_t(X)]];
  }
  return Result;
}

// Rows across first: each source row is filtered to the new width once and kept in a ring of
// as many rows as the widest vertical kernel needs.
void ResampleRowsFirst(const TImageBits& Source, TImageBits& Result, const TAxisWeights& Across,
                       const TAxisWeights& Down) {
  const int64_t SourceWidth = Source.Width;
  const int64_t Width = Result.Width;
  const size_t RingSize = size_t(Down.MaxCount);
  TPixelRow Ring(RingSize * static_cast<size_t>(Width));
  std::vector<int64_t> RingRow(RingSize, -1);  // the source row each ring slot holds
  TPixelRow Unpacked(static_cast<size_t>(SourceWidth));
  TPixelRow Sum(static_cast<size_t>(Width));
  for (int64_t Y = 0; Y < Result.Height; ++Y) {
    std::fill(Sum.begin(), Sum.end(), TPixel4{0.0f, 0.0f, 0.0f, 0.0f});
    const float* W = Down.Weights.data() + Down.Offset[size_t(Y)];
    for (int32_t K = 0; K < Down.Count[size_t(Y)]; ++K) {
      const int64_t Row = Down.Start[size_t(Y)] + K;
      const size_t Slot = size_t(Row) % RingSize;
      TPixel4* Filtered = Ring.data() + Slot * size_t(Width);
      if (RingRow[Slot] != Row) {
        UnpackRow(Source.Pixels.data() + size_t(Row) * size_t(SourceWidth), SourceWidth,
                  Source.HasAlpha, Unpacked.data());
        FilterRowHorizontally(Unpacked.data(), Across, Width, Filtered);
        ClampRow(Filtered, Width);
        RingRow[Slot] = Row;
      }
      AccumulateRow(Filtered, Width, W[K], Sum.data());
    }
    PackRow(Sum.data(), Width, Source.HasAlpha, Result.Pixels.data() + size_t(Y) * size_t(Width));
  }
}

// The most memory the columns-first pass spends on unpacked source rows; beyond it (a tall
// picture shrunk many times over) each tap unpacks its source pixel again.
constexpr size_t MaxUnpackedRingBytes = size_t(64) << 20;

// Columns down first: each output row sums its source rows at the source width, then that row
// is filtered to the new width. Source rows are unpacked once into a ring of as many rows as the
// widest vertical kernel needs, when that ring is not too large.
void ResampleColumnsFirst(const TImageBits& Source, TImageBits& Result, const TAxisWeights& Across,
                          const TAxisWeights& Down) {
  const int64_t SourceWidth = Source.Width;
  const int64_t Width = Result.Width;
  const size_t RingSize = size_t(Down.MaxCount);
  const bool UseRing = RingSize * size_t(SourceWidth) * sizeof(TPixel4) <= MaxUnpackedRingBytes;
  TPixelRow Ring(UseRing ? RingSize * static_cast<size_t>(SourceWidth) : 0);
  std::vector<int64_t> RingRow(UseRing ? RingSize : 0, -1);  // the row each ring slot holds
  TPixelRow Sum(static_cast<size_t>(SourceWidth));
  TPixelRow Filtered(static_cast<size_t>(Width));
  for (int64_t Y = 0; Y < Result.Height; ++Y) {
    std::fill(Sum.begin(), Sum.end(), TPixel4{0.0f, 0.0f, 0.0f, 0.0f});
    const float* W = Down.Weights.data() + Down.Offset[size_t(Y)];
    for (int32_t K = 0; K < Down.Count[size_t(Y)]; ++K) {
      const int64_t Row = Down.Start[size_t(Y)] + K;
      const uint32_t* Pixels = Source.Pixels.data() + size_t(Row) * size_t(SourceWidth);
      if (!UseRing) {
        AccumulateSourceRow(Pixels, SourceWidth, Source.HasAlpha, W[K], Sum.data());
        continue;
      }
      const size_t Slot = size_t(Row) % RingSize;
      TPixel4* Unpacked = Ring.data() + Slot * size_t(SourceWidth);
      if (RingRow[Slot] != Row) {
        UnpackRow(Pixels, SourceWidth, Source.HasAlpha, Unpacked);
        RingRow[Slot] = Row;
      }
      AccumulateRow(Unpacked, SourceWidth, W[K], Sum.data());
    }
    ClampRow(Sum.data(), SourceWidth);
    FilterRowHorizontally(Sum.data(), Across, Width, Filtered.data());
    PackRow(Filtered.data(), Width, Source.HasAlpha,
            Result.Pixels.data() + size_t(Y) * size_t(Width));
  }
}

}  // namespace

TImageBits Resample(const TImageBits& Source, int32_t Width, int32_t Height,
                    TResampleFilter Filter) {
  const int64_t SourceWidth = Source.Width;
  const int64_t SourceHeight = Source.Height;
  if (SourceWidth < 1 || SourceHeight < 1 || Width < 1 || Height < 1 || Filter < 0 ||
      Filter >= ResampleFilterCount || int64_t(Source.Pixels.size()) < SourceWidth * SourceHeight)
    return {};
  if (Filter == rfNone)
    return ResampleNearest(Source, Width, Height);

  const TAxisWeights Across = MakeAxisWeights(SourceWidth, Width, Filter);
  const TAxisWeights Down = MakeAxisWeights(SourceHeight, Height, Filter);
  TImageBits Result;
  Result.Width = Width;
  Result.Height = Height;
  Result.HasAlpha = Source.HasAlpha;
  Result.Pixels.resize(size_t(Width) * size_t(Height));
  // Rows first filters every source row across and then the new rows down; columns first sums
  // every new row at the old width and then filters it across. The cheaper order runs.
  const double TapsAcross = Across.MaxCount, TapsDown = Down.MaxCount;
  const double RowsFirstWork =
      double(SourceHeight) * Width * TapsAcross + double(Height) * Width * TapsDown;
  const double ColumnsFirstWork =
      double(Height) * SourceWidth * TapsDown + double(Height) * Width * TapsAcross;
  if (RowsFirstWork < ColumnsFirstWork)
    ResampleRowsFirst(Source, Result, Across, Down);
  else
    ResampleColumnsFirst(Source, Result, Across, Down);
  return Result;
}

}  // namespace mvx
