// The unit converter's catalogue: 25 quantities, their units and the arithmetic between them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mvx {

// One entry of a unit box: the unit's name and its code within the quantity.
struct TUnitEntry {
  std::string Name;
  int32_t Code = 0;
};

// The number of quantities; quantity indexes run from 0 ("Temperature") to UnitQuantityCount-1
// ("Computer Storage") in the order of the converter's quantity box.
inline constexpr int32_t UnitQuantityCount = 25;

// The quantity's name, or "" outside 0..UnitQuantityCount-1.
std::string UnitQuantityName(int32_t Quantity);

// The number of units of the quantity (0 outside); codes run from 0 to this count - 1.
int32_t UnitCount(int32_t Quantity);
// The unit's name, or "" for a quantity or code outside.
std::string UnitName(int32_t Quantity, int32_t Code);

// The quantity's units sorted by name in ICU's root collation, which does not change with the
// user's locale: the settings file stores positions in this list. Empty outside.
std::vector<TUnitEntry> SortedUnits(int32_t Quantity);

// Value (in unit Code) in the quantity's SI unit, and back: K, m, kg, m², m³, Pa, m/s, m/s², N, J,
// W, m² (volume per distance: fuel consumption), m³/s, kg/s, N·m, Bq, rad, s, lx, cd, cd/m², lm,
// rad/s, kg/m³ and bit. Temperatures are affine; units of distance per volume are the reciprocal
// of the fuel consumption (0 gives an infinite result). 0 for a quantity or code outside.
double UnitToSI(int32_t Quantity, int32_t Code, double Value);
double UnitFromSI(int32_t Quantity, int32_t Code, double Value);

// Value in unit FromCode converted into unit ToCode of the same quantity; 0 for a quantity or a
// code outside.
double ConvertUnits(int32_t Quantity, double Value, int32_t FromCode, int32_t ToCode);

}  // namespace mvx
