// The settings file "MVX.ini": the window's options and PDF settings, and the window's place.
#pragma once

#include <string>
#include <vector>

class TCustomIniFile;

namespace mvx::app {

// One field per key, with the value a first run has. Integers are item indexes of the window's
// lists.
struct TShellSettings {
  // Section "Options".
  bool Tabs = false;      // properties panel expanded
  bool Tools = false;     // utilities panel expanded
  bool ToolItems = true;  // "Tools" group rolled out
  bool Browser = false;   // "Browser" group rolled out
  bool AutoSize = true;   // text fields size themselves
  int ColorScheme = 8;    // skin, 0..12
  int Language = 2;       // interface language in the sorted list ("English (US)")
  int Format = 1;         // default format: 0 .mvd, 1 .mvc, 2 .rtf, 3 .xml
  int Units = 0;          // 0 inches, 1 millimetres
  std::string DefaultSize = "10";
  std::string DefaultFont = "Arial";
  std::string WatermarkImage;
  std::string WatermarkText;
  std::string DefaultFolder;  // default "Save To" folder
  // The maker's mail and web-site addresses of the Help menu (read only, as the time limits
  // below: a user who wants others adds the keys; an empty value keeps these).
  std::string MakerMail = "support@mvx.example";
  std::string MakerWebSite = "https://mvx.example/";
  // Section "PDF".
  bool PdfLaunch = true;  // open the PDF file after the export
  std::string PdfAuthor;
  int PdfEmbedType = 2;  // "Full Font Set", "Full Charset", "Used Glyphs Only", "Not Embedded"
  int PdfLayout = 1;     // "Single Page", "Continuous", "Two Column"
  int PdfPageMode = 0;   // "Normal", "Thumbnails", "Full Screen"
  // The seconds each outside program of the PDF text extractor may run (read only: a user who
  // needs more time adds the key; a value below 1 keeps the default).
  int PdfToolTimeLimit = 300;
  // Section "Import": the seconds the WordPerfect converter and each run of a document
  // converter may take (read only, as the PDF tools' limit).
  int WpdTimeLimit = 60;
  int ConverterTimeLimit = 120;

  bool operator==(const TShellSettings&) const = default;
};

// Reads the keys that are present over Settings (missing keys keep what Settings holds).
// ColorScheme outside 0..12 becomes 8; Language outside 0..LanguageCount-1 becomes 2; Format,
// PdfEmbedType, PdfLayout and PdfPageMode outside their lists keep what Settings holds; any
// Units other than 0 is millimetres (1).
void ReadShellSettings(const TCustomIniFile& Ini, TShellSettings& Settings, int LanguageCount);

// Writes every key, "Options" in the table's order and then "PDF". Does not update the file.
void WriteShellSettings(TCustomIniFile& Ini, const TShellSettings& Settings);

// The main window's normal (not maximized) geometry and whether it was maximized, in section
// "Form". Valid is false when the section holds no usable geometry.
struct TFormPlacement {
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool Maximized = false;
  bool Valid = false;

  bool operator==(const TFormPlacement&) const = default;
};

TFormPlacement ReadFormPlacement(const TCustomIniFile& Ini);
void WriteFormPlacement(TCustomIniFile& Ini, const TFormPlacement& Placement);

// A screen's available area.
struct TScreenArea {
  int X = 0, Y = 0, Width = 0, Height = 0;
};

// The placement moved (and, when larger, shrunk) so that the window lies on the screen it
// overlaps most, or on the first screen when it overlaps none; an invalid placement or an
// empty screen list is returned as it is.
TFormPlacement PlaceOnScreen(const TFormPlacement& Placement,
                             const std::vector<TScreenArea>& Screens);

// Writes Settings and Placement into the ini file FileName, keeping its other sections, and
// updates the file. Returns false with Error (one line naming the file and the reason) when
// the file cannot be written; never throws.
bool StoreShellSettings(const std::string& FileName, const TShellSettings& Settings,
                        const TFormPlacement& Placement, std::string& Error);

}  // namespace mvx::app
