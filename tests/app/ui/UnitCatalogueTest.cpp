// The unit catalogue against GNU units, and the order of its unit boxes.
#include "app/ui/UnitCatalogue.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Checks the catalogue's unit names, counts, sizes, conversions and sort order, taking most
// expected numbers from the external units program. A hand-written table pairs a catalogue name
// with an expression that units can read, and the position of a quantity in that table is the
// number the catalogue knows it by. The size and temperature tests look a unit up by name, send
// its expression through GnuUnits or TryGnuUnits, and compare the parsed number with the
// catalogue's by relative error. The tests of counts, of arguments out of range and of sorting
// need no external program and hold their expected values as literals.
struct TUnitReference {
  // Matched with == against mvx::UnitName, so spelling, case, brackets and accents must agree byte
  // for byte, as in "Réaumur" or "Foot (US Survey)". A renamed catalogue unit needs the same
  // change here.
  const char* Name;        // our unit
  // A bar is a numeric fraction that binds tighter than anything around it, so "1|12 inch" is a
  // twelfth of an inch. A space multiplies and binds tighter than the slash, so "liter/100 km"
  // divides by the whole 100 km and "acrefoot/365 day" by the whole year.
  const char* Expression;  // the same amount in GNU units' notation
};

// One quantity with its units. The row's place in the table carries meaning, as the tests index
// References() with the catalogue's quantity number; the order of the units inside a row does not,
// because they are found by name.
struct TQuantityReference {
  // Compared with mvx::UnitQuantityName at the same index, which shows up a row that was moved or
  // inserted in the wrong place. It also labels failures.
  const char* Quantity;
  const char* SIUnit;  // what UnitToSI gives, in GNU units' notation
  // Its length has to equal the catalogue's unit count for this quantity, so a unit added to the
  // catalogue needs an entry here and a new number in the Counts array of the first test.
  std::vector<TUnitReference> Units;
};

// Every unit of the catalogue, as GNU units writes it. Temperatures are the names of its
// temperature functions; units of distance per volume are checked as m^-2.
const std::vector<TQuantityReference>& References() {
  // Built on the first call and kept for the rest of the run. Rows follow the catalogue's
  // numbering from 0: Temperature is 0, Distance 1, Pressure 5, Fuel Consumption 11 and Computer
  // Storage 24. Tests use these numbers directly, so a new row in the middle would shift the
  // meaning of those after it.
  static const std::vector<TQuantityReference> Table = {
    {"Temperature", "K", {
        {"Kelvin", "tempK"},
        {"Fahrenheit", "tempF"},
        {"Celsius", "tempC"},
        {"Réaumur", "tempreaumur"},
        {"Rankine", "tempR"},
    }},
    {"Distance", "m", {
        {"Angstrom", "angstrom"},
        {"Astronomical Unit", "au"},
        {"Barleycorn", "1|3 inch"},
        {"Cable (International)", "cable"},
        {"Cable (US)", "120 fathom"},
        {"Centimeter", "cm"},
        {"Chain", "chain"},
        {"Chain (Engineer's)", "engineerschain"},
        {"Cubit", "18 inch"},
        {"Decameter", "dam"},
        {"Decimeter", "dm"},
        {"Ell", "45 inch"},
        {"Exameter", "Em"},
        {"Fathom", "fathom"},
        {"Femtometer", "fm"},
        {"Foot", "ft"},
        {"Foot (US Survey)", "surveyfoot"},
        {"Furlong", "furlong"},
        {"Gigameter", "Gm"},
        {"Hand", "hand"},
        {"Hectometer", "hm"},
        {"Inch", "inch"},
        {"Kilometer", "km"},
        {"Kiloparsec", "kiloparsec"},
        {"League", "3 mile"},
        {"Light Day", "c day"},
        {"Light Hour", "c hour"},
        {"Light Minute", "c min"},
        {"Light Second", "c s"},
        {"Light Year", "lightyear"},
        {"Line", "1|12 inch"},
        {"Link", "link"},
        {"Link (Engineer's)", "engineerslink"},
        {"Megameter", "Mm"},
        {"Megaparsec", "megaparsec"},
        {"Meter", "m"},
        {"Microinch", "microinch"},
        {"Micrometer", "micrometer"},
        {"Mil", "mil"},
        {"Mile", "mile"},
        {"Mile (US Survey)", "surveymile"},
        {"Millimeter", "mm"},
        {"Nanometer", "nm"},
        {"Nautical Mile", "nmi"},
        {"Nautical Mile (UK)", "6080 ft"},
        {"Palm", "3 inch"},
        {"Parsec", "parsec"},
        {"Petameter", "Pm"},
        {"Pica", "1|6 inch"},
        {"Picometer", "pm"},
        {"Point", "computerpoint"},
        {"Rod", "rod"},
        {"Rope", "20 ft"},
        {"Span", "9 inch"},
        {"Terameter", "terameter"},
        {"Twip", "1|1440 inch"},
        {"Yard", "yard"},
        {"Mile (Roman)", "1479 m"},
    }},
    {"Mass", "kg", {
        {"Picogram", "pg"},
        {"Nanogram", "ng"},
        {"Microgram", "microgram"},
        {"Milligram", "mg"},
        {"Centigram", "cg"},
        {"Decigram", "dg"},
        {"Gram", "g"},
        {"Decagram", "dag"},
        {"Hectogram", "hectogram"},
        {"Kilogram", "kg"},
        {"Megagram", "Mg"},
        {"Gigagram", "Gg"},
        {"Teragram", "Tg"},
        {"Tonne", "tonne"},
        {"Kilotonne", "kilotonne"},
        {"Megatonne", "megatonne"},
        {"Quintal", "100 kg"},
        {"Carat", "carat"},
        {"Point (Carat)", "2 mg"},
        {"Grain", "grain"},
        {"Dram", "dram"},
        {"Ounce", "oz"},
        {"Pound", "lb"},
        {"Stone", "stone"},
        {"Quarter (UK)", "28 lb"},
        {"Quarter (US)", "25 lb"},
        {"Hundredweight (Long)", "112 lb"},
        {"Hundredweight (Short)", "100 lb"},
        {"Ton (Long)", "longton"},
        {"Ton (Short)", "shortton"},
        {"Kip", "1000 lb"},
        {"Ounce (Troy)", "troyounce"},
        {"Pound (Troy)", "troypound"},
        {"Pennyweight", "pennyweight"},
        {"Dram (Apothecary)", "apdram"},
        {"Scruple", "scruple"},
        {"Slug", "slug"},
        {"Tola", "180 grain"},
        {"Pound (Metric)", "500 g"},
        {"Hyl", "kgf s^2 / m"},
        {"Petagram", "Pg"},
        {"Exagram", "Eg"},
        {"Femtogram", "fg"},
    }},
    {"Area", "m^2", {
        {"Acre", "acre"},
        {"Acre (US Survey)", "43560 surveyfoot^2"},
        {"Are", "are"},
        {"Barn", "barn"},
        {"Circular Inch", "circularinch"},
        {"Circular Mil", "circularmil"},
        {"Decare", "1000 m^2"},
        {"Hectare", "hectare"},
        {"Homestead", "160 43560 surveyfoot^2"},
        {"Rood", "1|4 acre"},
        {"Section", "surveymile^2"},
        {"Square Centimeter", "cm^2"},
        {"Square Chain", "chain^2"},
        {"Square Decimeter", "dm^2"},
        {"Square Foot", "ft^2"},
        {"Square Inch", "inch^2"},
        {"Square Kilometer", "km^2"},
        {"Square Meter", "m^2"},
        {"Square Micrometer", "micrometer^2"},
        {"Square Mile", "mile^2"},
        {"Square Millimeter", "mm^2"},
        {"Square Nautical Mile", "nmi^2"},
        {"Square Rod", "rod^2"},
        {"Square Yard", "yard^2"},
        {"Township", "36 surveymile^2"},
        {"Square Link", "link^2"},
        {"Square Mil", "mil^2"},
    }},
    {"Volume", "m^3", {
        {"Cubic Millimeter", "mm^3"},
        {"Cubic Centimeter", "cm^3"},
        {"Cubic Decimeter", "dm^3"},
        {"Cubic Meter", "m^3"},
        {"Cubic Kilometer", "km^3"},
        {"Cubic Inch", "inch^3"},
        {"Cubic Foot", "ft^3"},
        {"Cubic Yard", "yard^3"},
        {"Cubic Mile", "mile^3"},
        {"Liter", "liter"},
        {"Milliliter", "ml"},
        {"Centiliter", "cl"},
        {"Deciliter", "dl"},
        {"Decaliter", "dal"},
        {"Hectoliter", "hl"},
        {"Kiloliter", "kl"},
        {"Microliter", "microliter"},
        {"Gallon (US)", "usgallon"},
        {"Quart (US)", "usquart"},
        {"Pint (US)", "uspint"},
        {"Cup (US)", "uscup"},
        {"Gill (US)", "usgill"},
        {"Fluid Ounce (US)", "usfloz"},
        {"Tablespoon (US)", "ustablespoon"},
        {"Teaspoon (US)", "usteaspoon"},
        {"Fluid Dram (US)", "1|8 usfloz"},
        {"Minim (US)", "1|480 usfloz"},
        {"Barrel (Oil)", "42 usgallon"},
        {"Barrel (US Liquid)", "31.5 usgallon"},
        {"Hogshead (US)", "63 usgallon"},
        {"Tun (US)", "252 usgallon"},
        {"Bushel (US)", "usbushel"},
        {"Peck (US)", "uspeck"},
        {"Dry Gallon (US)", "drygallon"},
        {"Dry Quart (US)", "dryquart"},
        {"Dry Pint (US)", "drypint"},
        {"Barrel (US Dry)", "7056 inch^3"},
        {"Gallon (UK)", "brgallon"},
        {"Quart (UK)", "brquart"},
        {"Pint (UK)", "brpint"},
        {"Cup (UK)", "1|2 brpint"},
        {"Gill (UK)", "1|4 brpint"},
        {"Fluid Ounce (UK)", "brfloz"},
        {"Fluid Dram (UK)", "1|8 brfloz"},
        {"Minim (UK)", "1|480 brfloz"},
        {"Bushel (UK)", "8 brgallon"},
        {"Peck (UK)", "2 brgallon"},
        {"Barrel (UK)", "36 brgallon"},
        {"Firkin (UK)", "9 brgallon"},
        {"Kilderkin (UK)", "18 brgallon"},
        {"Cup (Canadian)", "8 brfloz"},
        {"Cup (Metric)", "250 ml"},
        {"Tablespoon (Metric)", "15 ml"},
        {"Teaspoon (Metric)", "5 ml"},
        {"Acre-Foot", "acrefoot"},
        {"Acre-Inch", "acre inch"},
        {"Cord", "cord"},
        {"Board Foot", "boardfoot"},
        {"Register Ton", "100 ft^3"},
        {"Stere", "stere"},
        {"Megaliter", "megaliter"},
        {"Gigaliter", "gigaliter"},
        {"Cubic Decameter", "dam^3"},
        {"Cubic Hectometer", "hm^3"},
        {"Nanoliter", "nanoliter"},
        {"Cubic Micrometer", "micrometer^3"},
    }},
    {"Pressure", "Pa", {
        {"Pascal", "Pa"},
        {"Kilopascal", "kPa"},
        {"Megapascal", "MPa"},
        {"Gigapascal", "GPa"},
        {"Hectopascal", "hPa"},
        {"Millipascal", "mPa"},
        {"Bar", "bar"},
        {"Millibar", "millibar"},
        {"Microbar", "microbar"},
        {"Kilobar", "kilobar"},
        {"Atmosphere", "atm"},
        {"Technical Atmosphere", "at"},
        {"Torr", "torr"},
        {"Millitorr", "millitorr"},
        {"Millimeter of Mercury", "mmHg"},
        {"Centimeter of Mercury", "cm Hg"},
        {"Inch of Mercury", "inHg"},
        {"Foot of Mercury", "ft Hg"},
        {"Millimeter of Water", "mmH2O"},
        {"Centimeter of Water", "cm H2O"},
        {"Meter of Water", "m H2O"},
        {"Inch of Water", "inH2O"},
        {"Foot of Water", "ft H2O"},
        {"PSI", "psi"},
        {"KSI", "ksi"},
        {"Pound-Force per Square Foot", "lbf/ft^2"},
        {"Ounce-Force per Square Inch", "ounce force/inch^2"},
        {"Kilogram-Force per Square Meter", "kgf/m^2"},
        {"Kilogram-Force per Square Centimeter", "kgf/cm^2"},
        {"Kilogram-Force per Square Millimeter", "kgf/mm^2"},
        {"Gram-Force per Square Centimeter", "gram force/cm^2"},
        {"Dyne per Square Centimeter", "dyne/cm^2"},
        {"Ton-Force (Short) per Square Foot", "tonf/ft^2"},
        {"Ton-Force (Short) per Square Inch", "tonf/inch^2"},
        {"Ton-Force (Long) per Square Inch", "2240 lbf/inch^2"},
        {"Poundal per Square Foot", "poundal/ft^2"},
        {"Pieze", "pieze"},
    }},
    {"Velocity", "m/s", {
        {"Meter per Second", "m/s"},
        {"Meter per Minute", "m/min"},
        {"Meter per Hour", "m/hour"},
        {"Meter per Day", "m/day"},
        {"Kilometer per Hour", "km/hour"},
        {"Kilometer per Minute", "km/min"},
        {"Kilometer per Second", "km/s"},
        {"Kilometer per Day", "km/day"},
        {"Centimeter per Second", "cm/s"},
        {"Centimeter per Minute", "cm/min"},
        {"Millimeter per Second", "mm/s"},
        {"Millimeter per Minute", "mm/min"},
        {"Foot per Second", "ft/s"},
        {"Foot per Minute", "ft/min"},
        {"Foot per Hour", "ft/hour"},
        {"Inch per Second", "inch/s"},
        {"Inch per Minute", "inch/min"},
        {"Inch per Hour", "inch/hour"},
        {"Yard per Second", "yard/s"},
        {"Yard per Minute", "yard/min"},
        {"Yard per Hour", "yard/hour"},
        {"Mile per Second", "mile/s"},
        {"Mile per Minute", "mile/min"},
        {"Mile per Hour", "mph"},
        {"Mile per Day", "mile/day"},
        {"Knot", "knot"},
        {"Knot (UK)", "6080 ft/hour"},
        {"Speed of Light", "c"},
        {"Furlong per Fortnight", "furlong/fortnight"},
        {"Centimeter per Hour", "cm/hour"},
    }},
    {"Acceleration", "m/s^2", {
        {"Meter per Second²", "m/s^2"},
        {"Gal", "galileo"},
        {"Foot per Second²", "ft/s^2"},
        {"Inch per Second²", "inch/s^2"},
        {"Standard Gravity", "gravity"},
        {"Mile per Hour per Second", "mph/s"},
    }},
    {"Force", "N", {
        {"Newton", "N"},
        {"Kilonewton", "kN"},
        {"Meganewton", "MN"},
        {"Giganewton", "GN"},
        {"Decanewton", "daN"},
        {"Centinewton", "cN"},
        {"Millinewton", "mN"},
        {"Micronewton", "microN"},
        {"Dyne", "dyne"},
        {"Kilogram-Force", "kgf"},
        {"Gram-Force", "gram force"},
        {"Tonne-Force", "tonne force"},
        {"Pound-Force", "lbf"},
        {"Ounce-Force", "ounce force"},
        {"Poundal", "poundal"},
        {"Kip", "kip"},
        {"Ton-Force (Short)", "shortton force"},
        {"Ton-Force (Long)", "longton force"},
        {"Sthene", "sthene"},
        {"Kilopond", "kilopond"},
        {"Millipond", "millipond"},
    }},
    {"Energy", "J", {
        {"Joule", "J"},
        {"Kilojoule", "kJ"},
        {"Megajoule", "MJ"},
        {"Gigajoule", "GJ"},
        {"Terajoule", "TJ"},
        {"Petajoule", "PJ"},
        {"Millijoule", "mJ"},
        {"Microjoule", "microJ"},
        {"Nanojoule", "nJ"},
        {"Erg", "erg"},
        {"Calorie (IT)", "calorie_IT"},
        {"Calorie (Thermochemical)", "calorie_th"},
        {"Kilocalorie (IT)", "kilocalorie_IT"},
        {"Kilocalorie (Thermochemical)", "kilocalorie_th"},
        {"Megacalorie (IT)", "megacalorie_IT"},
        {"Watt-Second", "W s"},
        {"Watt-Hour", "W hour"},
        {"Kilowatt-Hour", "kWh"},
        {"Megawatt-Hour", "MW hour"},
        {"Gigawatt-Hour", "GW hour"},
        {"Terawatt-Hour", "TW hour"},
        {"BTU (IT)", "btu_IT"},
        {"BTU (Thermochemical)", "btu_th"},
        {"Thousand BTU (IT)", "1000 btu_IT"},
        {"Million BTU (IT)", "1e6 btu_IT"},
        {"Therm (US)", "therm"},
        {"Quad", "quad"},
        {"Foot-Pound-Force", "ft lbf"},
        {"Inch-Pound-Force", "inch lbf"},
        {"Foot-Poundal", "ft poundal"},
        {"Electronvolt", "eV"},
        {"Kiloelectronvolt", "keV"},
        {"Megaelectronvolt", "MeV"},
        {"Gigaelectronvolt", "GeV"},
        {"Teraelectronvolt", "TeV"},
        {"Horsepower-Hour", "hp hour"},
        {"Horsepower-Hour (Metric)", "metrichorsepower hour"},
        {"Ton of TNT", "ton tnt"},
        {"Kiloton of TNT", "kiloton tnt"},
        {"Megaton of TNT", "megaton tnt"},
        {"Tonne of Oil Equivalent", "toe"},
        {"Kilogram-Force Meter", "kgf m"},
        {"Gram-Force Centimeter", "gram force cm"},
        {"Liter-Atmosphere", "liter atm"},
        {"Cubic Foot-Atmosphere", "ft^3 atm"},
        {"Cubic Centimeter-Atmosphere", "cm^3 atm"},
        {"Kilowatt-Day", "kW day"},
    }},
    {"Power", "W", {
        {"Watt", "W"},
        {"Kilowatt", "kW"},
        {"Megawatt", "MW"},
        {"Gigawatt", "GW"},
        {"Terawatt", "TW"},
        {"Milliwatt", "mW"},
        {"Microwatt", "microW"},
        {"Nanowatt", "nW"},
        {"Horsepower", "hp"},
        {"Horsepower (Metric)", "metrichorsepower"},
        {"Horsepower (Electric)", "electrichorsepower"},
        {"Horsepower (Boiler)", "boilerhorsepower"},
        {"BTU (IT) per Second", "btu_IT/s"},
        {"BTU (IT) per Minute", "btu_IT/min"},
        {"BTU (IT) per Hour", "btu_IT/hour"},
        {"BTU (Thermochemical) per Second", "btu_th/s"},
        {"BTU (Thermochemical) per Minute", "btu_th/min"},
        {"BTU (Thermochemical) per Hour", "btu_th/hour"},
        {"Calorie (IT) per Second", "calorie_IT/s"},
        {"Calorie (IT) per Minute", "calorie_IT/min"},
        {"Calorie (IT) per Hour", "calorie_IT/hour"},
        {"Kilocalorie (IT) per Second", "kilocalorie_IT/s"},
        {"Kilocalorie (IT) per Minute", "kilocalorie_IT/min"},
        {"Kilocalorie (IT) per Hour", "kilocalorie_IT/hour"},
        {"Calorie (Thermochemical) per Second", "calorie_th/s"},
        {"Calorie (Thermochemical) per Minute", "calorie_th/min"},
        {"Calorie (Thermochemical) per Hour", "calorie_th/hour"},
        {"Kilocalorie (Thermochemical) per Second", "kilocalorie_th/s"},
        {"Kilocalorie (Thermochemical) per Minute", "kilocalorie_th/min"},
        {"Kilocalorie (Thermochemical) per Hour", "kilocalorie_th/hour"},
        {"Foot-Pound-Force per Second", "ft lbf/s"},
        {"Foot-Pound-Force per Minute", "ft lbf/min"},
        {"Foot-Pound-Force per Hour", "ft lbf/hour"},
        {"Erg per Second", "erg/s"},
        {"Joule per Minute", "J/min"},
        {"Joule per Hour", "J/hour"},
        {"Kilojoule per Minute", "kJ/min"},
        {"Kilojoule per Hour", "kJ/hour"},
        {"Ton of Refrigeration", "12000 btu_IT/hour"},
        {"Volt-Ampere", "V A"},
        {"Kilovolt-Ampere", "kV A"},
        {"Megavolt-Ampere", "MV A"},
        {"Petawatt", "PW"},
    }},
    {"Fuel Consumption", "m^2", {
        {"Liter per 100 Kilometers", "liter/100 km"},
        {"Liter per Kilometer", "liter/km"},
        {"Kilometer per Liter", "km/liter"},
        {"Mile per Gallon (US)", "mile/usgallon"},
        {"Mile per Gallon (UK)", "mile/brgallon"},
        {"Mile per Liter", "mile/liter"},
        {"Gallon (US) per 100 Miles", "usgallon/100 mile"},
        {"Gallon (UK) per 100 Miles", "brgallon/100 mile"},
    }},
    {"Flow", "m^3/s", {
        {"Cubic Meter per Second", "m^3/s"},
        {"Cubic Meter per Minute", "m^3/min"},
        {"Cubic Meter per Hour", "m^3/hour"},
        {"Cubic Meter per Day", "m^3/day"},
        {"Liter per Second", "liter/s"},
        {"Liter per Minute", "liter/min"},
        {"Liter per Hour", "liter/hour"},
        {"Liter per Day", "liter/day"},
        {"Cubic Foot per Second", "ft^3/s"},
        {"Cubic Foot per Minute", "ft^3/min"},
        {"Cubic Foot per Hour", "ft^3/hour"},
        {"Cubic Foot per Day", "ft^3/day"},
        {"Gallon (US) per Second", "usgallon/s"},
        {"Gallon (US) per Minute", "usgallon/min"},
        {"Gallon (US) per Hour", "usgallon/hour"},
        {"Gallon (US) per Day", "usgallon/day"},
        {"Gallon (UK) per Second", "brgallon/s"},
        {"Gallon (UK) per Minute", "brgallon/min"},
        {"Gallon (UK) per Hour", "brgallon/hour"},
        {"Gallon (UK) per Day", "brgallon/day"},
        {"Barrel (Oil) per Second", "42 usgallon/s"},
        {"Barrel (Oil) per Minute", "42 usgallon/min"},
        {"Barrel (Oil) per Hour", "42 usgallon/hour"},
        {"Barrel (Oil) per Day", "42 usgallon/day"},
        {"Milliliter per Second", "ml/s"},
        {"Milliliter per Minute", "ml/min"},
        {"Milliliter per Hour", "ml/hour"},
        {"Cubic Inch per Second", "inch^3/s"},
        {"Cubic Inch per Minute", "inch^3/min"},
        {"Cubic Inch per Hour", "inch^3/hour"},
        {"Cubic Yard per Second", "yard^3/s"},
        {"Cubic Yard per Minute", "yard^3/min"},
        {"Cubic Yard per Hour", "yard^3/hour"},
        {"Cubic Centimeter per Second", "cm^3/s"},
        {"Cubic Centimeter per Minute", "cm^3/min"},
        {"Cubic Centimeter per Hour", "cm^3/hour"},
        {"Acre-Foot per Day", "acrefoot/day"},
        {"Acre-Foot per Year", "acrefoot/365 day"},
        {"Acre-Foot per Second", "acrefoot/s"},
        {"Million Gallons (US) per Day", "1e6 usgallon/day"},
        {"Million Gallons (UK) per Day", "1e6 brgallon/day"},
        {"Fluid Ounce (US) per Second", "usfloz/s"},
        {"Fluid Ounce (US) per Minute", "usfloz/min"},
        {"Hectoliter per Hour", "hl/hour"},
    }},
    {"Flow (Mass)", "kg/s", {
        {"Kilogram per Second", "kg/s"},
        {"Kilogram per Minute", "kg/min"},
        {"Kilogram per Hour", "kg/hour"},
        {"Gram per Second", "g/s"},
        {"Gram per Minute", "g/min"},
        {"Gram per Hour", "g/hour"},
        {"Kilogram per Day", "kg/day"},
        {"Pound per Second", "lb/s"},
        {"Pound per Minute", "lb/min"},
        {"Pound per Hour", "lb/hour"},
        {"Pound per Day", "lb/day"},
        {"Tonne per Hour", "tonne/hour"},
        {"Tonne per Day", "tonne/day"},
        {"Ton (Short) per Hour", "shortton/hour"},
        {"Ton (Long) per Hour", "longton/hour"},
    }},
    {"Torque", "N m", {
        {"Newton Meter", "N m"},
        {"Kilonewton Meter", "kN m"},
        {"Meganewton Meter", "MN m"},
        {"Millinewton Meter", "mN m"},
        {"Newton Centimeter", "N cm"},
        {"Dyne Centimeter", "dyne cm"},
        {"Kilogram-Force Meter", "kgf m"},
        {"Kilogram-Force Centimeter", "kgf cm"},
        {"Gram-Force Centimeter", "gram force cm"},
        {"Pound-Force Foot", "lbf ft"},
        {"Pound-Force Inch", "lbf inch"},
        {"Ounce-Force Inch", "ounce force inch"},
        {"Ounce-Force Foot", "ounce force ft"},
        {"Poundal Foot", "poundal ft"},
    }},
    {"Radioactivity", "Bq", {
        {"Becquerel", "Bq"},
        {"Gigabecquerel", "GBq"},
        {"Curie", "curie"},
        {"Millicurie", "millicurie"},
        {"Microcurie", "microcurie"},
        {"Rutherford", "rutherford"},
    }},
    {"Angles", "radian", {
        {"Degree", "degree"},
        {"Gradian", "gon"},
        {"Minute of Arc", "arcmin"},
        {"Radian", "radian"},
        {"Revolution", "revolution"},
        {"Second of Arc", "arcsec"},
    }},
    {"Time", "s", {
        {"Attosecond", "as"},
        {"Femtosecond", "fs"},
        {"Picosecond", "ps"},
        {"Nanosecond", "ns"},
        {"Microsecond", "microsecond"},
        {"Millisecond", "ms"},
        {"Centisecond", "cs"},
        {"Decisecond", "decisecond"},
        {"Second", "s"},
        {"Kilosecond", "ks"},
        {"Megasecond", "Ms"},
        {"Gigasecond", "gigasecond"},
        {"Terasecond", "Ts"},
        {"Shake", "shake"},
        {"Minute", "min"},
        {"Hour", "hour"},
        {"Day", "day"},
        {"Week", "week"},
        {"Fortnight", "fortnight"},
        {"Month (30 Days)", "30 day"},
        {"Month (Average)", "1|12 gregorianyear"},
        {"Year (365 Days)", "commonyear"},
        {"Leap Year", "leapyear"},
        {"Year (Julian)", "julianyear"},
        {"Year (Gregorian)", "gregorianyear"},
        {"Decade", "10 gregorianyear"},
        {"Century", "100 gregorianyear"},
        {"Millennium", "1000 gregorianyear"},
    }},
    {"Illumination", "lux", {
        {"Lux", "lux"},
        {"Kilolux", "kilolux"},
        {"Millilux", "millilux"},
        {"Foot-Candle", "footcandle"},
        {"Phot", "phot"},
        {"Milliphot", "milliphot"},
        {"Nox", "nox"},
        {"Lumen per Square Inch", "lumen/inch^2"},
        {"Lumen per Square Millimeter", "lumen/mm^2"},
    }},
    {"Luminous Intensity", "cd", {
        {"Candela", "cd"},
        {"Millicandela", "mcd"},
        {"Kilocandela", "kcd"},
        {"Candle (International)", "candle"},
        {"Hefner Unit", "hefnerunit"},
    }},
    {"Luminance", "cd/m^2", {
        {"Nit", "nit"},
        {"Stilb", "stilb"},
        {"Lambert", "lambert"},
        {"Millilambert", "millilambert"},
        {"Foot-Lambert", "footlambert"},
        {"Apostilb", "apostilb"},
        {"Candela per Square Inch", "cd/inch^2"},
        {"Candela per Square Foot", "cd/ft^2"},
    }},
    {"Luminous Flux", "lm", {
        {"Lumen", "lumen"},
        {"Kilolumen", "kilolumen"},
        {"Spherical Candlepower", "4 pi cd sr"},
    }},
    {"Angular Velocity", "radian/s", {
        {"Radian per Second", "radian/s"},
        {"Radian per Minute", "radian/min"},
        {"Radian per Hour", "radian/hour"},
        {"Radian per Day", "radian/day"},
        {"Degree per Second", "degree/s"},
        {"Degree per Minute", "degree/min"},
        {"Degree per Hour", "degree/hour"},
        {"Degree per Day", "degree/day"},
        {"Revolution per Second", "revolution/s"},
        {"Revolution per Minute", "revolution/min"},
        {"Revolution per Hour", "revolution/hour"},
        {"Revolution per Day", "revolution/day"},
        {"Gradian per Second", "gon/s"},
        {"Gradian per Minute", "gon/min"},
    }},
    {"Density", "kg/m^3", {
        {"Kilogram per Cubic Meter", "kg/m^3"},
        {"Gram per Cubic Centimeter", "g/cm^3"},
        {"Gram per Liter", "g/liter"},
        {"Kilogram per Liter", "kg/liter"},
        {"Pound per Cubic Foot", "lb/ft^3"},
        {"Pound per Cubic Inch", "lb/inch^3"},
        {"Pound per Gallon (US)", "lb/usgallon"},
        {"Pound per Gallon (UK)", "lb/brgallon"},
        {"Ounce per Cubic Inch", "oz/inch^3"},
        {"Slug per Cubic Foot", "slug/ft^3"},
    }},
    {"Computer Storage", "bit", {
        {"Bit", "bit"},
        {"Byte", "byte"},
        {"Kilobit", "kilobit"},
        {"Kilobyte", "kilobyte"},
        {"Megabit", "megabit"},
        {"Megabyte", "megabyte"},
        {"Gigabit", "gigabit"},
        {"Gigabyte", "gigabyte"},
        {"Terabit", "terabit"},
        {"Terabyte", "terabyte"},
        {"Petabit", "petabit"},
        {"Petabyte", "petabyte"},
        {"Exabit", "exabit"},
        {"Exabyte", "exabyte"},
        {"Kibibit", "kibibit"},
        {"Kibibyte", "kibibyte"},
        {"Mebibit", "mebibit"},
        {"Mebibyte", "mebibyte"},
        {"Gibibit", "gibibit"},
        {"Gibibyte", "gibibyte"},
        {"Tebibit", "tebibit"},
        {"Tebibyte", "tebibyte"},
        {"Pebibit", "pebibit"},
        {"Pebibyte", "pebibyte"},
        {"Exbibit", "exbibit"},
        {"Exbibyte", "exbibyte"},
        {"Nibble", "nibble"},
        {"Word (16 Bits)", "16 bit"},
        {"Double Word (32 Bits)", "32 bit"},
        {"Quad Word (64 Bits)", "64 bit"},
    }},
  };
  // Callers get a reference to the one static table, so the pointers to its entries that
  // AgreesWithGnuUnits takes stay valid.
  return Table;
}

// What GNU units makes of Expression in Unit, printed with all the digits of a double; nothing
// when it cannot (a unit of another dimension).
std::optional<double> TryGnuUnits(const std::string& Expression, const std::string& Unit) {
  // The -t option leaves just the number in the output and also makes units strict: it refuses to
  // turn a value into its reciprocal to fit the target. The caller depends on that refusal to
  // recognise distance per volume. With 17 significant digits a double survives the trip through
  // text unchanged.
  const mvx::test::ToolResult R =
      mvx::test::RunTool({"units", "-t", "-o", "%.17g", Expression, Unit});
  // strtod sets this to the first character it did not use, which tells a parsed zero from text
  // that holds no number. It points into R.Output, so R has to outlive the checks below.
  char* End = nullptr;
  const double Value = std::strtod(R.Output.c_str(), &End);
  // Three conditions make a result: a zero exit code, at least one character read as a number, and
  // a line end straight after it. Output that begins with digits but carries on with other text is
  // therefore turned down, not cut short.
  if (R.ExitCode != 0 || End == R.Output.c_str() || *End != '\n')
    return std::nullopt;
  return Value;
}

// For callers that must have a number: it runs TryGnuUnits and turns a missing result into a test
// failure naming the expression and the target unit. The failure is not fatal, because a function
// that returns a value cannot use the ASSERT macros.
double GnuUnits(const std::string& Expression, const std::string& Unit) {
  const std::optional<double> Value = TryGnuUnits(Expression, Unit);
  if (!Value)
    ADD_FAILURE() << "units cannot give " << Expression << " in " << Unit;
  // NaN stands in for the missing number. Comparisons with NaN are false, so the EXPECT_LE or
  // EXPECT_NEAR that receives it fails as well and cannot pass by chance.
  return Value.value_or(NAN);
}

// The tolerance scales with the reference, so one bound serves sizes from femtometers to
// megaparsecs: for a mile, 1609.344 m, it allows about 1.6e-9 m. A reference of 0, such as 0
// kelvin, leaves no tolerance and demands exactly 0, which passes because the comparison includes
// equality.
void ExpectRelativelyNear(double Ours, double Reference) {
  EXPECT_LE(std::fabs(Ours - Reference), 1e-12 * std::fabs(Reference))
      << "ours " << Ours << ", GNU units " << Reference;
}

// Ties the catalogue, the reference table and the literal counts together by index. The other
// tests rely on this match when they use one number for both the catalogue and References().
TEST(UnitCatalogue, HasTheQuantitiesAndTheirUnitCounts) {
  // One count per quantity, in catalogue order, written out and not derived from either side. A
  // unit dropped from both the catalogue and the reference table would still be noticed here.
  const int32_t Counts[] = {5, 58, 43, 27, 66, 37, 30, 6, 21, 47, 43, 8, 44,
                            15, 14, 6, 6, 28, 9, 5, 8, 3, 14, 10, 30};
  // Fatal, unlike the checks in the loop, since the loop indexes the reference table up to
  // UnitQuantityCount and a shorter table would be read past its end.
  ASSERT_EQ(References().size(), size_t(mvx::UnitQuantityCount));
  for (int32_t Q = 0; Q < mvx::UnitQuantityCount; ++Q) {
    SCOPED_TRACE(References()[size_t(Q)].Quantity);
    EXPECT_EQ(mvx::UnitQuantityName(Q), References()[size_t(Q)].Quantity);
    // The catalogue and the reference table are each held against the same literal, so a failure
    // shows which of the two has drifted.
    EXPECT_EQ(mvx::UnitCount(Q), Counts[Q]);
    EXPECT_EQ(References()[size_t(Q)].Units.size(), size_t(Counts[Q]));
  }
  // Pins a number to a name without going through the table, so reordering the catalogue and the
  // table together does not go unnoticed.
  EXPECT_EQ(mvx::UnitQuantityName(1), "Distance");
  // The valid numbers run from 0 to 24, so -1 and 25 are the nearest ones outside on either side.
  EXPECT_EQ(mvx::UnitQuantityName(-1), "");
  EXPECT_EQ(mvx::UnitQuantityName(25), "");
}

// Every unit's size in SI units, to 1e-12 relative.
TEST(UnitCatalogue, AgreesWithGnuUnits) {
  // Stands before the first call that runs units, because the expected values below all come from
  // that program.
  MVX_REQUIRE_TOOL("units");
  // Starts at 1 because quantity 0 is temperature: its expressions are function names that need an
  // argument, and its scales have an offset, so the size of one unit does not describe them.
  // TemperaturesAgreeWithGnuUnits covers it.
  for (int32_t Q = 1; Q < mvx::UnitQuantityCount; ++Q) {
    const TQuantityReference& Reference = References()[size_t(Q)];
    // Walks the catalogue and not the table, so a catalogue unit without a reference is found.
    // Codes run from 0 to UnitCount(Q) - 1 in the catalogue's own order.
    for (int32_t Code = 0; Code < mvx::UnitCount(Q); ++Code) {
      const std::string Name = mvx::UnitName(Q, Code);
      // ExpectRelativelyNear prints just the two numbers; this trace adds the quantity and unit
      // they belong to.
      SCOPED_TRACE(std::string(Reference.Quantity) + ": " + Name);
      // Stays null when no entry carries the catalogue's name. The search goes by name because the
      // code is the catalogue's index and the table does not promise the same order within a row.
      const TUnitReference* Unit = nullptr;
      for (const TUnitReference& Candidate : Reference.Units)
        if (Name == Candidate.Name)
          Unit = &Candidate;
      // Fatal because Unit is dereferenced just below. One unmatched name therefore ends the test
      // for the units after it too.
      ASSERT_NE(Unit, nullptr) << "no reference";
      // The SI value of 1 unit is its scale factor, 1000 for a kilometer. For 1 kilometer per
      // liter it is the consumption of a liter per kilometer, 0.001 m^3 / 1000 m = 1e-6 m^2; units
      // refuses km/liter in m^2 and gives 1e6 m^-2, which matches 1 / Si. An expression that units
      // cannot read at all also reaches the second branch, where GnuUnits reports it.
      const double Si = mvx::UnitToSI(Q, Code, 1.0);
      // A unit of distance per volume is no volume per distance: its size is in m^-2, and
      // ours gives the consumption that 1 of it means.
      if (const std::optional<double> Size = TryGnuUnits(Unit->Expression, Reference.SIUnit))
        ExpectRelativelyNear(Si, *Size);
      else
        ExpectRelativelyNear(1.0 / Si, GnuUnits(Unit->Expression, "m^-2"));
    }
  }
}

// Temperatures are affine: each scale at several points, in kelvin and back.
TEST(UnitCatalogue, TemperaturesAgreeWithGnuUnits) {
  MVX_REQUIRE_TOOL("units");
  const TQuantityReference& Reference = References()[0];
  // Goes through the table this time, as the expression is needed for each scale. The count test
  // keeps the row as long as the catalogue's list.
  for (const TUnitReference& Unit : Reference.Units) {
    // -1 marks a name that has not been found, as valid codes start at 0.
    int32_t Code = -1;
    for (int32_t C = 0; C < mvx::UnitCount(0); ++C)
      if (mvx::UnitName(0, C) == Unit.Name)
        Code = C;
    // Stops the test before a code of -1 could reach UnitToSI and UnitFromSI, where the failure
    // would look like a wrong conversion and not a missing unit.
    ASSERT_GE(Code, 0) << Unit.Name;
    // Two points settle an affine scale, and the rest confirm it. At 0 only the offset counts, so
    // 0 Celsius must give 273.15 K; the larger values bring in the scale factor as well.
    for (double Value : {0.0, 100.0, 451.0, 1234.5}) {
      SCOPED_TRACE(std::string(Unit.Name) + " " + std::to_string(Value));
      // Builds a call such as "tempF(451.000000)". std::to_string keeps six decimals, which is
      // exact for these values; a test value with more decimals would reach units rounded while
      // the catalogue got the full number.
      const std::string Call = std::string(Unit.Expression) + "(" + std::to_string(Value) + ")";
      const double Kelvin = GnuUnits(Call, "K");
      ExpectRelativelyNear(mvx::UnitToSI(0, Code, Value), Kelvin);
      // The way back starts from the kelvin value that units gave, not from our own result, so
      // errors in the two directions cannot cancel out. The tolerance is absolute, about 1.2e-9,
      // and taken from the largest test value: a relative one would be zero at 0, where
      // subtracting the offset can leave a rounding residue.
      EXPECT_NEAR(mvx::UnitFromSI(0, Code, Kelvin), Value, 1e-12 * 1234.5);
    }
  }
}

// Turns a unit name into its catalogue code by a linear search, so the conversion cases can name
// units and do not depend on the order of codes.
int32_t CodeOf(int32_t Quantity, const std::string& Name) {
  for (int32_t Code = 0; Code < mvx::UnitCount(Quantity); ++Code)
    if (mvx::UnitName(Quantity, Code) == Name)
      return Code;
  // Not fatal, so the caller goes on with -1; this message is what points to a misspelt name as
  // the cause of the mismatch that follows.
  ADD_FAILURE() << "no unit " << Name;
  return -1;
}

// Conversions between two units as the window makes them, against GNU units converting
// directly; the fuel cases cross between consumption and distance per volume.
TEST(UnitCatalogue, ConvertsBetweenUnitsAsGnuUnitsDoes) {
  MVX_REQUIRE_TOOL("units");
  struct {
    // The catalogue's number for the quantity, the same index as in References(); both units of a
    // case must belong to it.
    int32_t Quantity;
    // Catalogue names, not units notation: CodeOf looks them up, so they must match exactly.
    const char* From;
    const char* To;
    // The amount in the From unit. The expression below repeats it as text, so the two have to be
    // changed together.
    double Value;
    // The source amount in units notation. The fuel cases take the reciprocal themselves, as units
    // in strict mode will not: 1 / (30 mile/usgallon) is a volume per distance and can be
    // expressed in liter/100 km, giving about 7.84. The temperature cases call the scale's
    // function.
    const char* Expression;
    // The target in units notation. For a temperature it is the bare function name, which units
    // applies in reverse: tempF(98.6) in tempC gives 37.
    const char* Unit;
  } const Cases[] = {
      {0, "Fahrenheit", "Celsius", 98.6, "tempF(98.6)", "tempC"},
      {0, "Réaumur", "Rankine", -20.0, "tempreaumur(-20)", "tempR"},
      {1, "Mile", "Kilometer", 26.2, "26.2 mile", "km"},
      {4, "Gallon (UK)", "Gallon (US)", 3.0, "3 brgallon", "usgallon"},
      {5, "PSI", "Bar", 32.0, "32 psi", "bar"},
      {11, "Mile per Gallon (US)", "Liter per 100 Kilometers", 30.0, "1 / (30 mile/usgallon)",
       "liter/100 km"},
      {11, "Liter per 100 Kilometers", "Mile per Gallon (UK)", 6.5, "1 / (6.5 liter/100 km)",
       "mile/brgallon"},
      {24, "Gibibyte", "Megabyte", 2.0, "2 gibibyte", "megabyte"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string(Case.From) + " to " + Case.To);
    // The value comes second, ahead of the two codes. Source and target are both plain integers,
    // so swapping them would compile and convert the wrong way.
    const double Ours = mvx::ConvertUnits(Case.Quantity, Case.Value,
                                          CodeOf(Case.Quantity, Case.From),
                                          CodeOf(Case.Quantity, Case.To));
    ExpectRelativelyNear(Ours, GnuUnits(Case.Expression, Case.Unit));
  }
}

// Tries each argument just past its range. The result must be exactly 0, which is also what 0
// kelvin gives in SI, so a caller cannot take a 0 as proof of a bad code.
TEST(UnitCatalogue, GivesZeroOutsideTheCatalogue) {
  // With 25 quantities, 25 is the first number past the end. Codes 0 and 1 are valid in many
  // quantities, so the quantity alone is at fault here.
  EXPECT_EQ(mvx::ConvertUnits(25, 1.0, 0, 1), 0.0);
  EXPECT_EQ(mvx::ConvertUnits(-1, 1.0, 0, 1), 0.0);
  // Distance has 58 units, so 57 is its last code. This line tests the source code and the next
  // one the target, since each needs its own check.
  EXPECT_EQ(mvx::ConvertUnits(1, 1.0, 58, 0), 0.0);
  EXPECT_EQ(mvx::ConvertUnits(1, 1.0, 0, -1), 0.0);
  // Temperature has five units with codes 0 to 4. UnitToSI is called directly here, so its own
  // range check is tested and not just that of ConvertUnits.
  EXPECT_EQ(mvx::UnitToSI(0, 5, 1.0), 0.0);
  EXPECT_TRUE(mvx::SortedUnits(25).empty());
  // Mass has 43 units, which makes 43 the first code past its end, although larger codes are valid
  // for quantities such as Distance.
  EXPECT_EQ(mvx::UnitName(2, 43), "");
}

// The boxes hold every unit once, in the root collation's order, which puts capitals among
// the small letters and the accented e with the plain one: stored positions mean the same
// units under every locale.
TEST(UnitCatalogue, SortsNamesByRootCollation) {
  // Collects the names of a quantity in box order and checks on the way that each entry's code
  // leads back to its name. Sorting must move code and name together, or picking a name in a box
  // would convert with another unit.
  const auto Names = [](int32_t Quantity) {
    std::vector<std::string> Result;
    for (const mvx::TUnitEntry& Entry : mvx::SortedUnits(Quantity)) {
      // Code is the unit's number in the catalogue, not its position in the sorted list.
      EXPECT_EQ(mvx::UnitName(Quantity, Entry.Code), Entry.Name);
      Result.push_back(Entry.Name);
    }
    return Result;
  };
  // Compares the whole list, so a missing or repeated unit fails as well as a wrong order. Rankine
  // comes before Réaumur because a sorts before e, with or without the accent.
  EXPECT_EQ(Names(0), (std::vector<std::string>{"Celsius", "Fahrenheit", "Kelvin", "Rankine",
                                                "Réaumur"}));
  const std::vector<std::string> Pressure = Names(5);
  // The full count, the same 37 as in the first test, shows that sorting neither lost nor added
  // entries before single positions are compared.
  ASSERT_EQ(Pressure.size(), 37u);
  const auto Position = [&](const std::string& Name) {
    // The distance from the start is the zero-based position in the box; a name that is absent
    // would count as 37, one past the last.
    return std::find(Pressure.begin(), Pressure.end(), Name) - Pressure.begin();
  };
  EXPECT_LT(Position("Kilopascal"), Position("KSI"));  // a byte order puts "KS" before "Ki"
  // The second letters decide once case is set aside: a comes before s. By bytes the capital S of
  // PSI would come before the small a of Pascal and reverse the two.
  EXPECT_LT(Position("Pascal"), Position("PSI"));
  const std::vector<std::string> Distance = Names(1);
  // Fatal because index 57 is read below, and a shorter list would be read past its end.
  ASSERT_EQ(Distance.size(), 58u);
  // Fixes the first two places and the last one. Both first names begin with A, so n before s
  // decides between them.
  EXPECT_EQ(Distance[0], "Angstrom");
  EXPECT_EQ(Distance[1], "Astronomical Unit");
  EXPECT_EQ(Distance[57], "Yard");
}

}  // namespace
