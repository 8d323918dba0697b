/*
 * Converts values between units of measurement and names the units for display, from constant
 * tables in which a unit is one factor and, where needed, an offset or a reciprocal flag. A
 * quantity code indexes the list of quantities, and a unit code indexes that quantity's own table,
 * so a unit code means nothing without its quantity. A conversion goes through the SI value: the
 * source unit's entry turns the number into SI, the target unit's entry turns it back. Codes out
 * of range give an empty name, a count of zero or 0.0 rather than an error. Sorting for display
 * reorders copies that carry their codes, so table order stays free to define the codes.
 */
#include "app/ui/UnitCatalogue.h"

#include <algorithm>
#include <numbers>
#include <span>

#include <unicode/ucol.h>

namespace mvx {

namespace {

// One row of a unit table. An ordinary unit is linear, SI = Value * Factor + Offset; a reciprocal
// one is SI = 1 / (Value * Factor). UnitToSI and UnitFromSI both read the same row, so a unit
// needs no second constant for the way back.
struct TUnitDefinition {
  // Compared as UTF-8 when units are sorted, so names with letters such as é or ² must be UTF-8 in
  // the compiled literal.
  const char* Name;
  // Also the divisor on the way back from SI, so it must not be zero.
  double Factor;            // SI units per unit (reciprocal units: per SI unit's inverse)
  // Added after the multiplication, hence already in SI units and not in the unit's own degrees.
  // Réaumur has factor 1.25 and offset 273.15: 80 degrees give 80 * 1.25 + 273.15 = 373.15 K.
  double Offset = 0.0;      // the SI value of the unit's zero (temperatures)
  // When set, both conversions skip Offset, so a reciprocal unit cannot have a shifted zero.
  bool Reciprocal = false;  // the unit measures the inverse quantity (distance per volume)
};

// A quantity's name and a view of its unit table. The span owns nothing; it refers to the
// namespace-level arrays below, which live as long as the program, and takes its length from the
// array, so appending a unit needs no count to be updated.
struct TQuantity {
  const char* Name;
  std::span<const TUnitDefinition> Units;
};

// Exact definitions the units below are built from (metres, kilograms, seconds).
constexpr double Pi = std::numbers::pi;
// Inch, foot, yard and mile agree exactly: 12 * 0.0254 = 0.3048, three feet are 0.9144 and 5280
// feet are 1609.344. A change to one has to be carried to the others by hand, as they are separate
// literals.
constexpr double Inch = 0.0254;
constexpr double Foot = 0.3048;
constexpr double Yard = 0.9144;
constexpr double Mile = 1609.344;
// About 0.3048006 m, two parts in a million longer than Foot. The gap is tiny for one foot but
// grows to roughly 3 mm over a mile, so the survey units must keep using this constant.
constexpr double SurveyFoot = 1200.0 / 3937.0;
constexpr double NauticalMile = 1852.0;
// 1.6387064e-5 cubic metres; the US gallon and bushel are whole or decimal multiples of it.
constexpr double CubicInch = Inch * Inch * Inch;
// 231 * 1.6387064e-5 = 3.785411784e-3 cubic metres, or about 3.785 litres, against 4.546 litres
// for the UK gallon.
constexpr double GallonUS = 231.0 * CubicInch;
constexpr double GallonUK = 4.54609e-3;
constexpr double BushelUS = 2150.42 * CubicInch;
constexpr double LightSpeed = 299792458.0;
constexpr double Minute = 60.0;
constexpr double Hour = 3600.0;
constexpr double Day = 86400.0;
// 31,557,600 seconds. The light year is built on this year, while the decade, century and
// millennium use GregorianYear, which is 648 seconds shorter.
constexpr double JulianYear = 365.25 * Day;
constexpr double GregorianYear = 365.2425 * Day;
constexpr double AstronomicalUnit = 149597870700.0;
// Written out as a number because std::tan is not usable in constant expressions before C++26. It
// does not follow AstronomicalUnit by itself, so the two have to be kept in step.
constexpr double Parsec = 3.0856775814671916e16;  // AstronomicalUnit / tan(1 second of arc)
constexpr double Pound = 0.45359237;
// The common base of the avoirdupois, troy and apothecary weights: 7000 grains make a Pound, but
// 5760 make a troy pound.
constexpr double Grain = Pound / 7000.0;
constexpr double StandardGravity = 9.80665;
// The weight of one Pound under standard gravity, about 4.44822 newtons. Keep it apart from Pound,
// which is a mass; mixing them up shifts a result by a factor of 9.80665.
constexpr double PoundForce = Pound * StandardGravity;
constexpr double Atmosphere = 101325.0;
// Density times gravity, so multiplying by a column's height in metres gives its pressure: 0.001 m
// of mercury gives about 133.322 Pa.
constexpr double MercuryColumn = 13595.1 * StandardGravity;  // pascals per metre of mercury
constexpr double WaterColumn = 1000.0 * StandardGravity;     // pascals per metre of water
constexpr double CalorieIT = 4.1868;
constexpr double CalorieTh = 4.184;
constexpr double BtuIT = 1055.05585262;
// Evaluated from left to right: 4.184 J per gram and degree, times 453.59237 grams in a pound,
// times 5/9 of a kelvin per Fahrenheit degree, gives about 1054.35 J. That is slightly less than
// BtuIT, so the two BTU families are not interchangeable.
constexpr double BtuTh = CalorieTh * Pound * 1000.0 * 5.0 / 9.0;  // 1 lb of water by 1 °F
constexpr double ElectronVolt = 1.602176634e-19;
// 550 foot-pounds-force per second, about 745.70 W; the metric one is 75 kilogram-force metres per
// second, about 735.50 W.
constexpr double HorsepowerMechanical = 550.0 * PoundForce * Foot;
constexpr double HorsepowerMetric = 75.0 * StandardGravity;

// Each quantity's units in code order. The order is the codes' meaning: append, never insert.
constexpr TUnitDefinition TemperatureUnits[] = {
    {"Kelvin", 1.0, 0.0},
    {"Fahrenheit", 5.0 / 9.0, 459.67 * 5.0 / 9.0},
    {"Celsius", 1.0, 273.15},
    {"Réaumur", 1.25, 273.15},
    {"Rankine", 5.0 / 9.0, 0.0},
};

// SI unit: metre. Codes count from zero at the top, so Foot is 15 and Inch is 21. The rows run
// alphabetically up to Yard; Mile (Roman) comes after it, where it leaves the earlier codes as
// they are.
constexpr TUnitDefinition DistanceUnits[] = {
    {"Angstrom", 1e-10},
    {"Astronomical Unit", AstronomicalUnit},
    {"Barleycorn", Inch / 3.0},
    {"Cable (International)", NauticalMile / 10.0},
    {"Cable (US)", 720.0 * Foot},
    {"Centimeter", 1e-2},
    {"Chain", 66.0 * Foot},
    {"Chain (Engineer's)", 100.0 * Foot},
    {"Cubit", 18.0 * Inch},
    {"Decameter", 10.0},
    {"Decimeter", 0.1},
    {"Ell", 45.0 * Inch},
    {"Exameter", 1e18},
    {"Fathom", 6.0 * Foot},
    {"Femtometer", 1e-15},
    {"Foot", Foot},
    {"Foot (US Survey)", SurveyFoot},
    {"Furlong", 660.0 * Foot},
    {"Gigameter", 1e9},
    {"Hand", 4.0 * Inch},
    {"Hectometer", 100.0},
    {"Inch", Inch},
    {"Kilometer", 1e3},
    {"Kiloparsec", 1e3 * Parsec},
    {"League", 3.0 * Mile},
    {"Light Day", LightSpeed * Day},
    {"Light Hour", LightSpeed * Hour},
    {"Light Minute", LightSpeed * Minute},
    {"Light Second", LightSpeed},
    {"Light Year", LightSpeed * JulianYear},
    {"Line", Inch / 12.0},
    {"Link", 0.66 * Foot},
    {"Link (Engineer's)", Foot},
    {"Megameter", 1e6},
    {"Megaparsec", 1e6 * Parsec},
    {"Meter", 1.0},
    {"Microinch", 1e-6 * Inch},
    {"Micrometer", 1e-6},
    {"Mil", 1e-3 * Inch},
    {"Mile", Mile},
    {"Mile (US Survey)", 5280.0 * SurveyFoot},
    {"Millimeter", 1e-3},
    {"Nanometer", 1e-9},
    {"Nautical Mile", NauticalMile},
    {"Nautical Mile (UK)", 6080.0 * Foot},
    {"Palm", 3.0 * Inch},
    {"Parsec", Parsec},
    {"Petameter", 1e15},
    {"Pica", Inch / 6.0},
    {"Picometer", 1e-12},
    {"Point", Inch / 72.0},
    {"Rod", 16.5 * Foot},
    {"Rope", 20.0 * Foot},
    {"Span", 9.0 * Inch},
    {"Terameter", 1e12},
    {"Twip", Inch / 1440.0},
    {"Yard", Yard},
    {"Mile (Roman)", 1479.0},
};

// SI unit: kilogram, not gram, so the prefixes are shifted by a thousand: Gram is 1e-3 and
// Megagram 1e3. Slug and Hyl are masses derived from a force, the mass that one pound-force or
// kilogram-force accelerates by one foot or metre per second squared. The troy ounce has 480
// grains, the ordinary one 7000 / 16 = 437.5.
constexpr TUnitDefinition MassUnits[] = {
    {"Picogram", 1e-15},
    {"Nanogram", 1e-12},
    {"Microgram", 1e-9},
    {"Milligram", 1e-6},
    {"Centigram", 1e-5},
    {"Decigram", 1e-4},
    {"Gram", 1e-3},
    {"Decagram", 1e-2},
    {"Hectogram", 0.1},
    {"Kilogram", 1.0},
    {"Megagram", 1e3},
    {"Gigagram", 1e6},
    {"Teragram", 1e9},
    {"Tonne", 1e3},
    {"Kilotonne", 1e6},
    {"Megatonne", 1e9},
    {"Quintal", 100.0},
    {"Carat", 2e-4},
    {"Point (Carat)", 2e-6},
    {"Grain", Grain},
    {"Dram", Pound / 256.0},
    {"Ounce", Pound / 16.0},
    {"Pound", Pound},
    {"Stone", 14.0 * Pound},
    {"Quarter (UK)", 28.0 * Pound},
    {"Quarter (US)", 25.0 * Pound},
    {"Hundredweight (Long)", 112.0 * Pound},
    {"Hundredweight (Short)", 100.0 * Pound},
    {"Ton (Long)", 2240.0 * Pound},
    {"Ton (Short)", 2000.0 * Pound},
    {"Kip", 1000.0 * Pound},
    {"Ounce (Troy)", 480.0 * Grain},
    {"Pound (Troy)", 5760.0 * Grain},
    {"Pennyweight", 24.0 * Grain},
    {"Dram (Apothecary)", 60.0 * Grain},
    {"Scruple", 20.0 * Grain},
    {"Slug", PoundForce / Foot},
    {"Tola", 180.0 * Grain},
    {"Pound (Metric)", 0.5},
    {"Hyl", StandardGravity},
    {"Petagram", 1e12},
    {"Exagram", 1e15},
    {"Femtogram", 1e-18},
};

// SI unit: square metre. A squared length needs its number squared too: a rod is 16.5 feet, so a
// square rod is 272.25 square feet, and a section is 5280 * 5280 = 27878400 square survey feet.
// The circular units are the area of a circle one inch or one mil across, hence Pi / 4. Acre and
// Acre (US Survey) differ only in which foot they use.
constexpr TUnitDefinition AreaUnits[] = {
    {"Acre", 43560.0 * Foot * Foot},
    {"Acre (US Survey)", 43560.0 * SurveyFoot * SurveyFoot},
    {"Are", 100.0},
    {"Barn", 1e-28},
    {"Circular Inch", Pi / 4.0 * Inch * Inch},
    {"Circular Mil", Pi / 4.0 * 1e-6 * Inch * Inch},
    {"Decare", 1e3},
    {"Hectare", 1e4},
    {"Homestead", 160.0 * 43560.0 * SurveyFoot * SurveyFoot},
    {"Rood", 10890.0 * Foot * Foot},
    {"Section", 27878400.0 * SurveyFoot * SurveyFoot},
    {"Square Centimeter", 1e-4},
    {"Square Chain", 4356.0 * Foot * Foot},
    {"Square Decimeter", 1e-2},
    {"Square Foot", Foot * Foot},
    {"Square Inch", Inch * Inch},
    {"Square Kilometer", 1e6},
    {"Square Meter", 1.0},
    {"Square Micrometer", 1e-12},
    {"Square Mile", Mile * Mile},
    {"Square Millimeter", 1e-6},
    {"Square Nautical Mile", NauticalMile * NauticalMile},
    {"Square Rod", 272.25 * Foot * Foot},
    {"Square Yard", Yard * Yard},
    {"Township", 36.0 * 27878400.0 * SurveyFoot * SurveyFoot},
    {"Square Link", 0.4356 * Foot * Foot},
    {"Square Mil", 1e-6 * Inch * Inch},
};

constexpr TUnitDefinition VolumeUnits[] = {
    {"Cubic Millimeter", 1e-9},
    {"Cubic Centimeter", 1e-6},
    {"Cubic Decimeter", 1e-3},
    {"Cubic Meter", 1.0},
    {"Cubic Kilometer", 1e9},
    {"Cubic Inch", CubicInch},
    {"Cubic Foot", Foot * Foot * Foot},
    {"Cubic Yard", Yard * Yard * Yard},
    {"Cubic Mile", Mile * Mile * Mile},
    {"Liter", 1e-3},
    {"Milliliter", 1e-6},
    {"Centiliter", 1e-5},
    {"Deciliter", 1e-4},
    {"Decaliter", 1e-2},
    {"Hectoliter", 0.1},
    {"Kiloliter", 1.0},
    {"Microliter", 1e-9},
    {"Gallon (US)", GallonUS},
    {"Quart (US)", GallonUS / 4.0},
    {"Pint (US)", GallonUS / 8.0},
    {"Cup (US)", GallonUS / 16.0},
    {"Gill (US)", GallonUS / 32.0},
    {"Fluid Ounce (US)", GallonUS / 128.0},
    {"Tablespoon (US)", GallonUS / 256.0},
    {"Teaspoon (US)", GallonUS / 768.0},
    {"Fluid Dram (US)", GallonUS / 1024.0},
    {"Minim (US)", GallonUS / 61440.0},
    {"Barrel (Oil)", 42.0 * GallonUS},
    {"Barrel (US Liquid)", 31.5 * GallonUS},
    {"Hogshead (US)", 63.0 * GallonUS},
    {"Tun (US)", 252.0 * GallonUS},
    {"Bushel (US)", BushelUS},
    {"Peck (US)", BushelUS / 4.0},
    {"Dry Gallon (US)", BushelUS / 8.0},
    {"Dry Quart (US)", BushelUS / 32.0},
    {"Dry Pint (US)", BushelUS / 64.0},
    {"Barrel (US Dry)", 7056.0 * CubicInch},
    {"Gallon (UK)", GallonUK},
    {"Quart (UK)", GallonUK / 4.0},
    {"Pint (UK)", GallonUK / 8.0},
    {"Cup (UK)", GallonUK / 16.0},
    {"Gill (UK)", GallonUK / 32.0},
    {"Fluid Ounce (UK)", GallonUK / 160.0},
    {"Fluid Dram (UK)", GallonUK / 1280.0},
    {"Minim (UK)", GallonUK / 76800.0},
    {"Bushel (UK)", 8.0 * GallonUK},
    {"Peck (UK)", 2.0 * GallonUK},
    {"Barrel (UK)", 36.0 * GallonUK},
    {"Firkin (UK)", 9.0 * GallonUK},
    {"Kilderkin (UK)", 18.0 * GallonUK},
    {"Cup (Canadian)", GallonUK / 20.0},
    {"Cup (Metric)", 2.5e-4},
    {"Tablespoon (Metric)", 1.5e-5},
    {"Teaspoon (Metric)", 5e-6},
    {"Acre-Foot", 43560.0 * Foot * Foot * Foot},
    {"Acre-Inch", 3630.0 * Foot * Foot * Foot},
    {"Cord", 128.0 * Foot * Foot * Foot},
    {"Board Foot", 144.0 * CubicInch},
    {"Register Ton", 100.0 * Foot * Foot * Foot},
    {"Stere", 1.0},
    {"Megaliter", 1e3},
    {"Gigaliter", 1e6},
    {"Cubic Decameter", 1e3},
    {"Cubic Hectometer", 1e6},
    {"Nanoliter", 1e-12},
    {"Cubic Micrometer", 1e-18},
};

constexpr TUnitDefinition PressureUnits[] = {
    {"Pascal", 1.0},
    {"Kilopascal", 1e3},
    {"Megapascal", 1e6},
    {"Gigapascal", 1e9},
    {"Hectopascal", 100.0},
    {"Millipascal", 1e-3},
    {"Bar", 1e5},
    {"Millibar", 100.0},
    {"Microbar", 0.1},
    {"Kilobar", 1e8},
    {"Atmosphere", Atmosphere},
    {"Technical Atmosphere", StandardGravity * 1e4},
    {"Torr", Atmosphere / 760.0},
    {"Millitorr", Atmosphere / 760000.0},
    {"Millimeter of Mercury", MercuryColumn * 1e-3},
    {"Centimeter of Mercury", MercuryColumn * 1e-2},
    {"Inch of Mercury", MercuryColumn * Inch},
    {"Foot of Mercury", MercuryColumn * Foot},
    {"Millimeter of Water", WaterColumn * 1e-3},
    {"Centimeter of Water", WaterColumn * 1e-2},
    {"Meter of Water", WaterColumn},
    {"Inch of Water", WaterColumn * Inch},
    {"Foot of Water", WaterColumn * Foot},
    {"PSI", PoundForce / (Inch * Inch)},
    {"KSI", 1e3 * PoundForce / (Inch * Inch)},
    {"Pound-Force per Square Foot", PoundForce / (Foot * Foot)},
    {"Ounce-Force per Square Inch", PoundForce / 16.0 / (Inch * Inch)},
    {"Kilogram-Force per Square Meter", StandardGravity},
    {"Kilogram-Force per Square Centimeter", StandardGravity * 1e4},
    {"Kilogram-Force per Square Millimeter", StandardGravity * 1e6},
    {"Gram-Force per Square Centimeter", StandardGravity * 10.0},
    {"Dyne per Square Centimeter", 0.1},
    {"Ton-Force (Short) per Square Foot", 2000.0 * PoundForce / (Foot * Foot)},
    {"Ton-Force (Short) per Square Inch", 2000.0 * PoundForce / (Inch * Inch)},
    {"Ton-Force (Long) per Square Inch", 2240.0 * PoundForce / (Inch * Inch)},
    {"Poundal per Square Foot", Pound * Foot / (Foot * Foot)},
    {"Pieze", 1e3},
};

// SI unit: metre per second. A factor is the length in metres divided by the period in seconds:
// Kilometer per Hour is 1000 / 3600, about 0.27778, and Knot is 1852 / 3600, about 0.51444.
constexpr TUnitDefinition VelocityUnits[] = {
    {"Meter per Second", 1.0},
    {"Meter per Minute", 1.0 / Minute},
    {"Meter per Hour", 1.0 / Hour},
    {"Meter per Day", 1.0 / Day},
    {"Kilometer per Hour", 1e3 / Hour},
    {"Kilometer per Minute", 1e3 / Minute},
    {"Kilometer per Second", 1e3},
    {"Kilometer per Day", 1e3 / Day},
    {"Centimeter per Second", 1e-2},
    {"Centimeter per Minute", 1e-2 / Minute},
    {"Millimeter per Second", 1e-3},
    {"Millimeter per Minute", 1e-3 / Minute},
    {"Foot per Second", Foot},
    {"Foot per Minute", Foot / Minute},
    {"Foot per Hour", Foot / Hour},
    {"Inch per Second", Inch},
    {"Inch per Minute", Inch / Minute},
    {"Inch per Hour", Inch / Hour},
    {"Yard per Second", Yard},
    {"Yard per Minute", Yard / Minute},
    {"Yard per Hour", Yard / Hour},
    {"Mile per Second", Mile},
    {"Mile per Minute", Mile / Minute},
    {"Mile per Hour", Mile / Hour},
    {"Mile per Day", Mile / Day},
    {"Knot", NauticalMile / Hour},
    {"Knot (UK)", 6080.0 * Foot / Hour},
    {"Speed of Light", LightSpeed},
    {"Furlong per Fortnight", 660.0 * Foot / (14.0 * Day)},
    {"Centimeter per Hour", 1e-2 / Hour},
};

// SI unit: metre per second squared. Mile per Hour per Second needs just one division by Hour, as
// its second time unit is already the second: 1609.344 / 3600 = 0.44704.
constexpr TUnitDefinition AccelerationUnits[] = {
    {"Meter per Second²", 1.0},
    {"Gal", 1e-2},
    {"Foot per Second²", Foot},
    {"Inch per Second²", Inch},
    {"Standard Gravity", StandardGravity},
    {"Mile per Hour per Second", Mile / Hour},
};

// SI unit: newton. Kip here is a force of 1000 pounds-force; the Kip among the masses is 1000
// pounds. Both can stand because names are looked up within one quantity.
constexpr TUnitDefinition ForceUnits[] = {
    {"Newton", 1.0},
    {"Kilonewton", 1e3},
    {"Meganewton", 1e6},
    {"Giganewton", 1e9},
    {"Decanewton", 10.0},
    {"Centinewton", 1e-2},
    {"Millinewton", 1e-3},
    {"Micronewton", 1e-6},
    {"Dyne", 1e-5},
    {"Kilogram-Force", StandardGravity},
    {"Gram-Force", StandardGravity * 1e-3},
    {"Tonne-Force", StandardGravity * 1e3},
    {"Pound-Force", PoundForce},
    {"Ounce-Force", PoundForce / 16.0},
    {"Poundal", Pound * Foot},
    {"Kip", 1e3 * PoundForce},
    {"Ton-Force (Short)", 2000.0 * PoundForce},
    {"Ton-Force (Long)", 2240.0 * PoundForce},
    {"Sthene", 1e3},
    {"Kilopond", StandardGravity},
    {"Millipond", StandardGravity * 1e-6},
};

// SI unit: joule. Energy per hour times an hour must give the energy back, so Watt-Hour is simply
// 3600. The calorie and BTU rows come in two definitions that differ by less than 0.1 percent.
// Therm (US) has its own literal, 105480400 J, which is not 1e5 * BtuIT (about 105505585 J), so it
// must not be rewritten that way.
constexpr TUnitDefinition EnergyUnits[] = {
    {"Joule", 1.0},
    {"Kilojoule", 1e3},
    {"Megajoule", 1e6},
    {"Gigajoule", 1e9},
    {"Terajoule", 1e12},
    {"Petajoule", 1e15},
    {"Millijoule", 1e-3},
    {"Microjoule", 1e-6},
    {"Nanojoule", 1e-9},
    {"Erg", 1e-7},
    {"Calorie (IT)", CalorieIT},
    {"Calorie (Thermochemical)", CalorieTh},
    {"Kilocalorie (IT)", 1e3 * CalorieIT},
    {"Kilocalorie (Thermochemical)", 1e3 * CalorieTh},
    {"Megacalorie (IT)", 1e6 * CalorieIT},
    {"Watt-Second", 1.0},
    {"Watt-Hour", Hour},
    {"Kilowatt-Hour", 1e3 * Hour},
    {"Megawatt-Hour", 1e6 * Hour},
    {"Gigawatt-Hour", 1e9 * Hour},
    {"Terawatt-Hour", 1e12 * Hour},
    {"BTU (IT)", BtuIT},
    {"BTU (Thermochemical)", BtuTh},
    {"Thousand BTU (IT)", 1e3 * BtuIT},
    {"Million BTU (IT)", 1e6 * BtuIT},
    {"Therm (US)", 105480400.0},
    {"Quad", 1e15 * BtuIT},
    {"Foot-Pound-Force", PoundForce * Foot},
    {"Inch-Pound-Force", PoundForce * Inch},
    {"Foot-Poundal", Pound * Foot * Foot},
    {"Electronvolt", ElectronVolt},
    {"Kiloelectronvolt", 1e3 * ElectronVolt},
    {"Megaelectronvolt", 1e6 * ElectronVolt},
    {"Gigaelectronvolt", 1e9 * ElectronVolt},
    {"Teraelectronvolt", 1e12 * ElectronVolt},
    {"Horsepower-Hour", HorsepowerMechanical * Hour},
    {"Horsepower-Hour (Metric)", HorsepowerMetric * Hour},
    {"Ton of TNT", 4.184e9},
    {"Kiloton of TNT", 4.184e12},
    {"Megaton of TNT", 4.184e15},
    {"Tonne of Oil Equivalent", 41.868e9},
    {"Kilogram-Force Meter", StandardGravity},
    {"Gram-Force Centimeter", StandardGravity * 1e-5},
    {"Liter-Atmosphere", Atmosphere * 1e-3},
    {"Cubic Foot-Atmosphere", Atmosphere * Foot * Foot * Foot},
    {"Cubic Centimeter-Atmosphere", Atmosphere * 1e-6},
    {"Kilowatt-Day", 1e3 * Day},
};

// SI unit: watt. The energy constants divided by Minute or Hour give the rates. Ton of
// Refrigeration is 12000 BTU per hour, or about 3516.85 W. The electric and boiler horsepower are
// fixed literals, unlike the mechanical and metric ones.
constexpr TUnitDefinition PowerUnits[] = {
    {"Watt", 1.0},
    {"Kilowatt", 1e3},
    {"Megawatt", 1e6},
    {"Gigawatt", 1e9},
    {"Terawatt", 1e12},
    {"Milliwatt", 1e-3},
    {"Microwatt", 1e-6},
    {"Nanowatt", 1e-9},
    {"Horsepower", HorsepowerMechanical},
    {"Horsepower (Metric)", HorsepowerMetric},
    {"Horsepower (Electric)", 746.0},
    {"Horsepower (Boiler)", 9809.5},
    {"BTU (IT) per Second", BtuIT},
    {"BTU (IT) per Minute", BtuIT / Minute},
    {"BTU (IT) per Hour", BtuIT / Hour},
    {"BTU (Thermochemical) per Second", BtuTh},
    {"BTU (Thermochemical) per Minute", BtuTh / Minute},
    {"BTU (Thermochemical) per Hour", BtuTh / Hour},
    {"Calorie (IT) per Second", CalorieIT},
    {"Calorie (IT) per Minute", CalorieIT / Minute},
    {"Calorie (IT) per Hour", CalorieIT / Hour},
    {"Kilocalorie (IT) per Second", 1e3 * CalorieIT},
    {"Kilocalorie (IT) per Minute", 1e3 * CalorieIT / Minute},
    {"Kilocalorie (IT) per Hour", 1e3 * CalorieIT / Hour},
    {"Calorie (Thermochemical) per Second", CalorieTh},
    {"Calorie (Thermochemical) per Minute", CalorieTh / Minute},
    {"Calorie (Thermochemical) per Hour", CalorieTh / Hour},
    {"Kilocalorie (Thermochemical) per Second", 1e3 * CalorieTh},
    {"Kilocalorie (Thermochemical) per Minute", 1e3 * CalorieTh / Minute},
    {"Kilocalorie (Thermochemical) per Hour", 1e3 * CalorieTh / Hour},
    {"Foot-Pound-Force per Second", PoundForce * Foot},
    {"Foot-Pound-Force per Minute", PoundForce * Foot / Minute},
    {"Foot-Pound-Force per Hour", PoundForce * Foot / Hour},
    {"Erg per Second", 1e-7},
    {"Joule per Minute", 1.0 / Minute},
    {"Joule per Hour", 1.0 / Hour},
    {"Kilojoule per Minute", 1e3 / Minute},
    {"Kilojoule per Hour", 1e3 / Hour},
    {"Ton of Refrigeration", 12000.0 * BtuIT / Hour},
    {"Volt-Ampere", 1.0},
    {"Kilovolt-Ampere", 1e3},
    {"Megavolt-Ampere", 1e6},
    {"Petawatt", 1e15},
};

// SI unit: cubic metres of fuel per metre travelled, so 1 litre per 100 km is 1e-3 / 1e5 = 1e-8.
// Units that state distance per volume carry the reciprocal flag, and their factor is metres per
// cubic metre. For them a larger number means less consumption: 30 miles per US gallon gives 1 /
// (30 * 425143.7), about 7.84e-8, which is 7.84 litres per 100 km.
constexpr TUnitDefinition FuelConsumptionUnits[] = {
    {"Liter per 100 Kilometers", 1e-3 / 1e5},
    {"Liter per Kilometer", 1e-3 / 1e3},
    {"Kilometer per Liter", 1e3 / 1e-3, 0.0, true},
    {"Mile per Gallon (US)", Mile / GallonUS, 0.0, true},
    {"Mile per Gallon (UK)", Mile / GallonUK, 0.0, true},
    {"Mile per Liter", Mile / 1e-3, 0.0, true},
    {"Gallon (US) per 100 Miles", GallonUS / (100.0 * Mile)},
    {"Gallon (UK) per 100 Miles", GallonUK / (100.0 * Mile)},
};

// SI unit: cubic metre per second. Volumes are the same expressions as in the volume table,
// divided by the period. Acre-Foot per Year divides by a year of exactly 365 days, not by
// JulianYear or GregorianYear.
constexpr TUnitDefinition FlowUnits[] = {
    {"Cubic Meter per Second", 1.0},
    {"Cubic Meter per Minute", 1.0 / Minute},
    {"Cubic Meter per Hour", 1.0 / Hour},
    {"Cubic Meter per Day", 1.0 / Day},
    {"Liter per Second", 1e-3},
    {"Liter per Minute", 1e-3 / Minute},
    {"Liter per Hour", 1e-3 / Hour},
    {"Liter per Day", 1e-3 / Day},
    {"Cubic Foot per Second", Foot * Foot * Foot},
    {"Cubic Foot per Minute", Foot * Foot * Foot / Minute},
    {"Cubic Foot per Hour", Foot * Foot * Foot / Hour},
    {"Cubic Foot per Day", Foot * Foot * Foot / Day},
    {"Gallon (US) per Second", GallonUS},
    {"Gallon (US) per Minute", GallonUS / Minute},
    {"Gallon (US) per Hour", GallonUS / Hour},
    {"Gallon (US) per Day", GallonUS / Day},
    {"Gallon (UK) per Second", GallonUK},
    {"Gallon (UK) per Minute", GallonUK / Minute},
    {"Gallon (UK) per Hour", GallonUK / Hour},
    {"Gallon (UK) per Day", GallonUK / Day},
    {"Barrel (Oil) per Second", 42.0 * GallonUS},
    {"Barrel (Oil) per Minute", 42.0 * GallonUS / Minute},
    {"Barrel (Oil) per Hour", 42.0 * GallonUS / Hour},
    {"Barrel (Oil) per Day", 42.0 * GallonUS / Day},
    {"Milliliter per Second", 1e-6},
    {"Milliliter per Minute", 1e-6 / Minute},
    {"Milliliter per Hour", 1e-6 / Hour},
    {"Cubic Inch per Second", CubicInch},
    {"Cubic Inch per Minute", CubicInch / Minute},
    {"Cubic Inch per Hour", CubicInch / Hour},
    {"Cubic Yard per Second", Yard * Yard * Yard},
    {"Cubic Yard per Minute", Yard * Yard * Yard / Minute},
    {"Cubic Yard per Hour", Yard * Yard * Yard / Hour},
    {"Cubic Centimeter per Second", 1e-6},
    {"Cubic Centimeter per Minute", 1e-6 / Minute},
    {"Cubic Centimeter per Hour", 1e-6 / Hour},
    {"Acre-Foot per Day", 43560.0 * Foot * Foot * Foot / Day},
    {"Acre-Foot per Year", 43560.0 * Foot * Foot * Foot / (365.0 * Day)},
    {"Acre-Foot per Second", 43560.0 * Foot * Foot * Foot},
    {"Million Gallons (US) per Day", 1e6 * GallonUS / Day},
    {"Million Gallons (UK) per Day", 1e6 * GallonUK / Day},
    {"Fluid Ounce (US) per Second", GallonUS / 128.0},
    {"Fluid Ounce (US) per Minute", GallonUS / 128.0 / Minute},
    {"Hectoliter per Hour", 0.1 / Hour},
};

// SI unit: kilogram per second. Kept apart from the volume flow because converting between them
// would need a density, which no row holds.
constexpr TUnitDefinition FlowMassUnits[] = {
    {"Kilogram per Second", 1.0},
    {"Kilogram per Minute", 1.0 / Minute},
    {"Kilogram per Hour", 1.0 / Hour},
    {"Gram per Second", 1e-3},
    {"Gram per Minute", 1e-3 / Minute},
    {"Gram per Hour", 1e-3 / Hour},
    {"Kilogram per Day", 1.0 / Day},
    {"Pound per Second", Pound},
    {"Pound per Minute", Pound / Minute},
    {"Pound per Hour", Pound / Hour},
    {"Pound per Day", Pound / Day},
    {"Tonne per Hour", 1e3 / Hour},
    {"Tonne per Day", 1e3 / Day},
    {"Ton (Short) per Hour", 2000.0 * Pound / Hour},
    {"Ton (Long) per Hour", 2240.0 * Pound / Hour},
};

// SI unit: newton metre. It has the same dimension as the joule, and rows such as Kilogram-Force
// Meter have the same factor as in the energy table, but the codes differ and a conversion stays
// within one quantity.
constexpr TUnitDefinition TorqueUnits[] = {
    {"Newton Meter", 1.0},
    {"Kilonewton Meter", 1e3},
    {"Meganewton Meter", 1e6},
    {"Millinewton Meter", 1e-3},
    {"Newton Centimeter", 1e-2},
    {"Dyne Centimeter", 1e-7},
    {"Kilogram-Force Meter", StandardGravity},
    {"Kilogram-Force Centimeter", StandardGravity * 1e-2},
    {"Gram-Force Centimeter", StandardGravity * 1e-5},
    {"Pound-Force Foot", PoundForce * Foot},
    {"Pound-Force Inch", PoundForce * Inch},
    {"Ounce-Force Inch", PoundForce / 16.0 * Inch},
    {"Ounce-Force Foot", PoundForce / 16.0 * Foot},
    {"Poundal Foot", Pound * Foot * Foot},
};

// SI unit: becquerel, one decay per second; a curie is 3.7e10 of them.
constexpr TUnitDefinition RadioactivityUnits[] = {
    {"Becquerel", 1.0},
    {"Gigabecquerel", 1e9},
    {"Curie", 3.7e10},
    {"Millicurie", 3.7e7},
    {"Microcurie", 3.7e4},
    {"Rutherford", 1e6},
};

// SI unit: radian. Half a turn is 180 degrees, 200 gradians, 180 * 60 = 10800 minutes or 180 *
// 3600 = 648000 seconds of arc, which are the divisors of Pi here.
constexpr TUnitDefinition AnglesUnits[] = {
    {"Degree", Pi / 180.0},
    {"Gradian", Pi / 200.0},
    {"Minute of Arc", Pi / 10800.0},
    {"Radian", 1.0},
    {"Revolution", 2.0 * Pi},
    {"Second of Arc", Pi / 648000.0},
};

// SI unit: second. Calendar lengths vary, so the variants are named: Month (Average) is a twelfth
// of GregorianYear, 2629746 s or about 30.44 days, while Month (30 Days) is exactly 2592000 s.
constexpr TUnitDefinition TimeUnits[] = {
    {"Attosecond", 1e-18},
    {"Femtosecond", 1e-15},
    {"Picosecond", 1e-12},
    {"Nanosecond", 1e-9},
    {"Microsecond", 1e-6},
    {"Millisecond", 1e-3},
    {"Centisecond", 1e-2},
    {"Decisecond", 0.1},
    {"Second", 1.0},
    {"Kilosecond", 1e3},
    {"Megasecond", 1e6},
    {"Gigasecond", 1e9},
    {"Terasecond", 1e12},
    {"Shake", 1e-8},
    {"Minute", Minute},
    {"Hour", Hour},
    {"Day", Day},
    {"Week", 7.0 * Day},
    {"Fortnight", 14.0 * Day},
    {"Month (30 Days)", 30.0 * Day},
    {"Month (Average)", GregorianYear / 12.0},
    {"Year (365 Days)", 365.0 * Day},
    {"Leap Year", 366.0 * Day},
    {"Year (Julian)", JulianYear},
    {"Year (Gregorian)", GregorianYear},
    {"Decade", 10.0 * GregorianYear},
    {"Century", 100.0 * GregorianYear},
    {"Millennium", 1000.0 * GregorianYear},
};

// SI unit: lux, one lumen per square metre. A smaller area gives a larger factor: Foot-Candle is 1
// / 0.09290304, about 10.764 lux.
constexpr TUnitDefinition IlluminationUnits[] = {
    {"Lux", 1.0},
    {"Kilolux", 1e3},
    {"Millilux", 1e-3},
    {"Foot-Candle", 1.0 / (Foot * Foot)},
    {"Phot", 1e4},
    {"Milliphot", 10.0},
    {"Nox", 1e-3},
    {"Lumen per Square Inch", 1.0 / (Inch * Inch)},
    {"Lumen per Square Millimeter", 1e6},
};

// SI unit: candela. Hefner Unit is expressed through the international candle, 0.9 * 1.02 = 0.918,
// so changing 1.02 in one row means changing it in both.
constexpr TUnitDefinition LuminousIntensityUnits[] = {
    {"Candela", 1.0},
    {"Millicandela", 1e-3},
    {"Kilocandela", 1e3},
    {"Candle (International)", 1.02},
    {"Hefner Unit", 0.9 * 1.02},
};

// SI unit: candela per square metre, named Nit here. The lambert family and the apostilb contain 1
// / Pi, the others do not: Foot-Lambert is about 3.426, but Candela per Square Foot about 10.764.
constexpr TUnitDefinition LuminanceUnits[] = {
    {"Nit", 1.0},
    {"Stilb", 1e4},
    {"Lambert", 1e4 / Pi},
    {"Millilambert", 10.0 / Pi},
    {"Foot-Lambert", 1.0 / (Pi * Foot * Foot)},
    {"Apostilb", 1.0 / Pi},
    {"Candela per Square Inch", 1.0 / (Inch * Inch)},
    {"Candela per Square Foot", 1.0 / (Foot * Foot)},
};

// SI unit: lumen. One candela shining equally in every direction fills a solid angle of 4 * Pi,
// hence about 12.566 lumens.
constexpr TUnitDefinition LuminousFluxUnits[] = {
    {"Lumen", 1.0},
    {"Kilolumen", 1e3},
    {"Spherical Candlepower", 4.0 * Pi},
};

// SI unit: radian per second. Revolution per Minute is 2 * Pi / 60, about 0.10472.
constexpr TUnitDefinition AngularVelocityUnits[] = {
    {"Radian per Second", 1.0},
    {"Radian per Minute", 1.0 / Minute},
    {"Radian per Hour", 1.0 / Hour},
    {"Radian per Day", 1.0 / Day},
    {"Degree per Second", Pi / 180.0},
    {"Degree per Minute", Pi / 180.0 / Minute},
    {"Degree per Hour", Pi / 180.0 / Hour},
    {"Degree per Day", Pi / 180.0 / Day},
    {"Revolution per Second", 2.0 * Pi},
    {"Revolution per Minute", 2.0 * Pi / Minute},
    {"Revolution per Hour", 2.0 * Pi / Hour},
    {"Revolution per Day", 2.0 * Pi / Day},
    {"Gradian per Second", Pi / 200.0},
    {"Gradian per Minute", Pi / 200.0 / Minute},
};

// SI unit: kilogram per cubic metre. Gram per Liter is 1.0 because both the mass and the volume
// shrink by a thousand. The slug is again PoundForce / Foot, then divided by a cubic foot, about
// 515.38.
constexpr TUnitDefinition DensityUnits[] = {
    {"Kilogram per Cubic Meter", 1.0},
    {"Gram per Cubic Centimeter", 1e3},
    {"Gram per Liter", 1.0},
    {"Kilogram per Liter", 1e3},
    {"Pound per Cubic Foot", Pound / (Foot * Foot * Foot)},
    {"Pound per Cubic Inch", Pound / CubicInch},
    {"Pound per Gallon (US)", Pound / GallonUS},
    {"Pound per Gallon (UK)", Pound / GallonUK},
    {"Ounce per Cubic Inch", Pound / 16.0 / CubicInch},
    {"Slug per Cubic Foot", PoundForce / Foot / (Foot * Foot * Foot)},
};

// The base unit is the bit, so the byte rows are eight times the bit rows. Kilo, mega and so on
// are powers of 1000, kibi, mebi and so on powers of 1024: a Kilobyte is 8000 bits, a Kibibyte
// 8192. The binary factors are powers of two up to 2^63 and therefore exact in a double.
constexpr TUnitDefinition ComputerStorageUnits[] = {
    {"Bit", 1.0},
    {"Byte", 8.0},
    {"Kilobit", 1e3},
    {"Kilobyte", 8e3},
    {"Megabit", 1e6},
    {"Megabyte", 8e6},
    {"Gigabit", 1e9},
    {"Gigabyte", 8e9},
    {"Terabit", 1e12},
    {"Terabyte", 8e12},
    {"Petabit", 1e15},
    {"Petabyte", 8e15},
    {"Exabit", 1e18},
    {"Exabyte", 8e18},
    {"Kibibit", 1024.0},
    {"Kibibyte", 8192.0},
    {"Mebibit", 1048576.0},
    {"Mebibyte", 8388608.0},
    {"Gibibit", 1073741824.0},
    {"Gibibyte", 8589934592.0},
    {"Tebibit", 1099511627776.0},
    {"Tebibyte", 8796093022208.0},
    {"Pebibit", 1125899906842624.0},
    {"Pebibyte", 9007199254740992.0},
    {"Exbibit", 1152921504606846976.0},
    {"Exbibyte", 9223372036854775808.0},
    {"Nibble", 4.0},
    {"Word (16 Bits)", 16.0},
    {"Double Word (32 Bits)", 32.0},
    {"Quad Word (64 Bits)", 64.0},
};

// The position of a row is the quantity's code, as with the units, so new quantities go at the end
// and UnitQuantityCount grows with them.
constexpr TQuantity Quantities[] = {
    {"Temperature", TemperatureUnits},
    {"Distance", DistanceUnits},
    {"Mass", MassUnits},
    {"Area", AreaUnits},
    {"Volume", VolumeUnits},
    {"Pressure", PressureUnits},
    {"Velocity", VelocityUnits},
    {"Acceleration", AccelerationUnits},
    {"Force", ForceUnits},
    {"Energy", EnergyUnits},
    {"Power", PowerUnits},
    {"Fuel Consumption", FuelConsumptionUnits},
    {"Flow", FlowUnits},
    {"Flow (Mass)", FlowMassUnits},
    {"Torque", TorqueUnits},
    {"Radioactivity", RadioactivityUnits},
    {"Angles", AnglesUnits},
    {"Time", TimeUnits},
    {"Illumination", IlluminationUnits},
    {"Luminous Intensity", LuminousIntensityUnits},
    {"Luminance", LuminanceUnits},
    {"Luminous Flux", LuminousFluxUnits},
    {"Angular Velocity", AngularVelocityUnits},
    {"Density", DensityUnits},
    {"Computer Storage", ComputerStorageUnits},
};

// The range checks below compare with UnitQuantityCount and then index Quantities, so both must
// have the same length. Only the number is checked: swapping two rows still compiles but changes
// what their codes mean.
static_assert(std::size(Quantities) == UnitQuantityCount);

// Finds a unit's row, or null when either code is out of range; the name lookup and the
// conversions rely on it for their checks. The pointer refers to a constant table and stays valid
// for the whole run.
const TUnitDefinition* Definition(int32_t Quantity, int32_t Code) {
  if (Quantity < 0 || Quantity >= UnitQuantityCount)
    return nullptr;
  const std::span<const TUnitDefinition> Units = Quantities[Quantity].Units;
  // The negative test comes before the cast, so the comparison with the unsigned size sees only
  // codes from zero up.
  if (Code < 0 || size_t(Code) >= Units.size())
    return nullptr;
  return &Units[size_t(Code)];
}

// ICU's root collator, opened for one sort.
class TRootCollator {
public:
  // A failed open is not reported; it leaves the handle null, and Less then orders by bytes, so a
  // list is still sorted.
  TRootCollator() {
    UErrorCode Error = U_ZERO_ERROR;
    FCollator = ucol_open("", &Error);
    // ICU's warnings do not count as failures, so a collator opened with a warning is kept.
    if (U_FAILURE(Error))
      FCollator = nullptr;
  }
  ~TRootCollator() {
    if (FCollator)
      ucol_close(FCollator);
  }
  // The object owns its handle; a copy would close the same collator a second time.
  TRootCollator(const TRootCollator&) = delete;
  TRootCollator& operator=(const TRootCollator&) = delete;

  // Strict "comes before" for the sort: equal strings give false, as std::stable_sort requires.
  // Collation order differs from byte order: by bytes "PSI" precedes "Pascal", since capital S is
  // a lower code than small a, while by collation "Pascal" comes first.
  bool Less(const std::string& Left, const std::string& Right) const {
    if (!FCollator)
      return Left < Right;
    // Starts afresh for each comparison, as ICU functions do nothing when handed a code that
    // already holds a failure.
    UErrorCode Error = U_ZERO_ERROR;
    const UCollationResult Result =
        ucol_strcollUTF8(FCollator, Left.data(), int32_t(Left.size()), Right.data(),
                         int32_t(Right.size()), &Error);
    // A comparison that fails falls back to byte order for that pair alone.
    return U_SUCCESS(Error) ? Result == UCOL_LESS : Left < Right;
  }

private:
  UCollator* FCollator = nullptr;
};

}  // namespace

// An unknown code gives an empty string, which no quantity in the table has as its name.
std::string UnitQuantityName(int32_t Quantity) {
  if (Quantity < 0 || Quantity >= UnitQuantityCount)
    return {};
  return Quantities[Quantity].Name;
}

// Valid unit codes run from 0 to this count minus one. An unknown quantity counts zero units, so a
// loop over its codes, as in SortedUnits, does not run.
int32_t UnitCount(int32_t Quantity) {
  if (Quantity < 0 || Quantity >= UnitQuantityCount)
    return 0;
  return int32_t(Quantities[Quantity].Units.size());
}

std::string UnitName(int32_t Quantity, int32_t Code) {
  const TUnitDefinition* Unit = Definition(Quantity, Code);
  // The two branches meet in std::string, so the name is copied out of the table and the null case
  // yields an empty string.
  return Unit ? Unit->Name : std::string();
}

// Lists a quantity's units by name, with the code kept beside the name, since a position in this
// list is not a code. Temperature comes out as Celsius 2, Fahrenheit 1, Kelvin 0, Rankine 4,
// Réaumur 3. An unknown quantity gives an empty list.
std::vector<TUnitEntry> SortedUnits(int32_t Quantity) {
  std::vector<TUnitEntry> Entries;
  for (int32_t Code = 0; Code < UnitCount(Quantity); ++Code)
    Entries.push_back({UnitName(Quantity, Code), Code});
  const TRootCollator Collator;
  // Stable, so units whose names compare equal stay in code order and the list comes out the same
  // on each call.
  std::stable_sort(Entries.begin(), Entries.end(), [&](const TUnitEntry& A, const TUnitEntry& B) {
    return Collator.Less(A.Name, B.Name);
  });
  return Entries;
}

// Turns a value in the given unit into the quantity's SI value. An unknown code gives 0.0, which
// is also a possible real result, so the return value alone does not tell the two apart.
double UnitToSI(int32_t Quantity, int32_t Code, double Value) {
  const TUnitDefinition* Unit = Definition(Quantity, Code);
  if (!Unit)
    return 0.0;
  // An input of zero divides by zero here and gives infinity in IEEE arithmetic: zero miles per
  // gallon is unlimited consumption.
  if (Unit->Reciprocal)
    return 1.0 / (Value * Unit->Factor);
  // 32 °F becomes 32 * 5/9 + 459.67 * 5/9 = 17.778 + 255.372 = 273.15 K.
  return Value * Unit->Factor + Unit->Offset;
}

// The inverse of UnitToSI; the two formulas must be changed together, or a round trip no longer
// returns the starting value.
double UnitFromSI(int32_t Quantity, int32_t Code, double Value) {
  const TUnitDefinition* Unit = Definition(Quantity, Code);
  if (!Unit)
    return 0.0;
  // The same expression as in UnitToSI because it is its own inverse: if y = 1 / (x * F), then x =
  // 1 / (y * F).
  if (Unit->Reciprocal)
    return 1.0 / (Value * Unit->Factor);
  // The offset is in SI units, so it comes off before the division: 373.15 K gives (373.15 -
  // 255.372) / (5/9) = 212 °F.
  return (Value - Unit->Offset) / Unit->Factor;
}

// Converts between two units of one quantity by way of SI, so a linear unit and a reciprocal one
// combine without a special case. Both codes are checked first; without that, an unknown source
// would pass on 0.0 as if it were a real SI value, and 0 K would come out as -273.15 °C.
double ConvertUnits(int32_t Quantity, double Value, int32_t FromCode, int32_t ToCode) {
  if (!Definition(Quantity, FromCode) || !Definition(Quantity, ToCode))
    return 0.0;
  // Returns the number untouched. Going through SI could change the last digits by rounding, for
  // instance when 273.15 is added and taken off again. It stands after the check, so two equal but
  // unknown codes still give 0.0.
  if (FromCode == ToCode)
    return Value;
  return UnitFromSI(Quantity, ToCode, UnitToSI(Quantity, FromCode, Value));
}

}  // namespace mvx
