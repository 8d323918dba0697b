/*
 * Moves the shell's options and a window placement between plain structs and an INI file, and fits
 * a stored placement to the screens present. Reading uses the values already in the settings
 * struct as defaults, so the caller fills it with usable ones first. Storing runs both writers on
 * one in-memory file and updates the file on disk once, at the end.
 */
#include "app/shell/Settings.h"

#include "platform/Exception.h"
#include "platform/FailureReason.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace mvx::app {

namespace {

constexpr const char* SOptions = "Options";
constexpr const char* SPdf = "PDF";
constexpr const char* SForm = "Form";
constexpr const char* SImport = "Import";

// Valid indexes run from 0 to one less than a count, so an item added to a list needs its count
// raised here, or reading refuses it.
constexpr int SkinCount = 13;
constexpr int DefaultSkin = 8;
constexpr int DefaultLanguage = 2;
constexpr int FormatCount = 4;  // .mvd, .mvc, .rtf, .xml
constexpr int EmbedTypeCount = 4;
constexpr int LayoutCount = 3;
constexpr int PageModeCount = 3;

// The list index stored under Ident when it names an item of a list of Count items; Current
// otherwise (the list keeps its selection).
int ReadListIndex(const TCustomIniFile& Ini, const char* Section, const char* Ident, int Count,
                  int Current) {
  // With Count 4 and Current 0, a stored 3 is taken, while 4 or -1 gives 0. Current itself is not
  // checked, so it must already be a valid index.
  const int Value = Ini.ReadInteger(Section, Ident, Current);
  return Value >= 0 && Value < Count ? Value : Current;
}

}  // namespace

void ReadShellSettings(const TCustomIniFile& Ini, TShellSettings& S, int LanguageCount) {
  S.Tabs = Ini.ReadBool(SOptions, "Tabs", S.Tabs);
  S.Tools = Ini.ReadBool(SOptions, "Tools", S.Tools);
  S.ToolItems = Ini.ReadBool(SOptions, "ToolItems", S.ToolItems);
  S.Browser = Ini.ReadBool(SOptions, "Browser", S.Browser);
  S.AutoSize = Ini.ReadBool(SOptions, "AutoSize", S.AutoSize);

  // A skin or language that is not in its list falls back to the first-run choice rather than
  // leaving the list with nothing selected.
  S.ColorScheme = Ini.ReadInteger(SOptions, "ColorScheme", S.ColorScheme);
  if (S.ColorScheme < 0 || S.ColorScheme >= SkinCount)
    S.ColorScheme = DefaultSkin;
  S.Language = Ini.ReadInteger(SOptions, "Language", S.Language);
  // The fallback is index 2, so it names an item only when LanguageCount is at least 3.
  if (S.Language < 0 || S.Language >= LanguageCount)
    S.Language = DefaultLanguage;
  S.Format = ReadListIndex(Ini, SOptions, "Format", FormatCount, S.Format);
  S.Units = Ini.ReadInteger(SOptions, "Units", S.Units) != 0 ? 1 : 0;

  S.DefaultSize = Ini.ReadString(SOptions, "DefaultSize", S.DefaultSize);
  S.DefaultFont = Ini.ReadString(SOptions, "DefaultFont", S.DefaultFont);
  // An empty value counts as missing for these two keys, so a blank entry cannot wipe out the
  // built-in text.
  for (auto [Key, Value] :
       {std::pair{"MakerMail", &S.MakerMail}, std::pair{"MakerWebSite", &S.MakerWebSite}})
    if (std::string Read = Ini.ReadString(SOptions, Key, ""); !Read.empty())
      *Value = std::move(Read);
  S.PdfLaunch = Ini.ReadBool(SPdf, "Launch", S.PdfLaunch);
  S.PdfAuthor = Ini.ReadString(SPdf, "Author", S.PdfAuthor);
  S.WatermarkImage = Ini.ReadString(SOptions, "WatermarkImage", S.WatermarkImage);
  S.WatermarkText = Ini.ReadString(SOptions, "WatermarkText", S.WatermarkText);
  S.PdfEmbedType = ReadListIndex(Ini, SPdf, "EmbedType", EmbedTypeCount, S.PdfEmbedType);
  S.PdfLayout = ReadListIndex(Ini, SPdf, "Layout", LayoutCount, S.PdfLayout);
  // The page mode box has three items; a value outside them would leave the export with no
  // page mode at all.
  S.PdfPageMode = ReadListIndex(Ini, SPdf, "PageMode", PageModeCount, S.PdfPageMode);
  S.DefaultFolder = Ini.ReadString(SOptions, "DefaultFolder", S.DefaultFolder);
  const int TimeLimit = Ini.ReadInteger(SPdf, "ToolTimeLimit", S.PdfToolTimeLimit);
  // A limit below 1 is ignored and the current one stays; the two import limits below follow the
  // same rule.
  if (TimeLimit >= 1)
    S.PdfToolTimeLimit = TimeLimit;
  const int WpdLimit = Ini.ReadInteger(SImport, "WpdTimeLimit", S.WpdTimeLimit);
  if (WpdLimit >= 1)
    S.WpdTimeLimit = WpdLimit;
  const int ConverterLimit = Ini.ReadInteger(SImport, "ConverterTimeLimit", S.ConverterTimeLimit);
  if (ConverterLimit >= 1)
    S.ConverterTimeLimit = ConverterLimit;
}

// MakerMail, MakerWebSite and the three time limits are read by ReadShellSettings but not set
// here.
void WriteShellSettings(TCustomIniFile& Ini, const TShellSettings& S) {
  Ini.WriteBool(SOptions, "Tabs", S.Tabs);
  Ini.WriteBool(SOptions, "Tools", S.Tools);
  Ini.WriteBool(SOptions, "ToolItems", S.ToolItems);
  Ini.WriteBool(SOptions, "Browser", S.Browser);
  Ini.WriteBool(SOptions, "AutoSize", S.AutoSize);
  Ini.WriteInteger(SOptions, "ColorScheme", S.ColorScheme);
  Ini.WriteInteger(SOptions, "Language", S.Language);
  Ini.WriteInteger(SOptions, "Format", S.Format);
  Ini.WriteInteger(SOptions, "Units", S.Units != 0 ? 1 : 0);
  Ini.WriteString(SOptions, "DefaultSize", S.DefaultSize);
  Ini.WriteString(SOptions, "DefaultFont", S.DefaultFont);
  Ini.WriteString(SOptions, "WatermarkImage", S.WatermarkImage);
  Ini.WriteString(SOptions, "WatermarkText", S.WatermarkText);
  Ini.WriteString(SOptions, "DefaultFolder", S.DefaultFolder);
  Ini.WriteBool(SPdf, "Launch", S.PdfLaunch);
  Ini.WriteString(SPdf, "Author", S.PdfAuthor);
  Ini.WriteInteger(SPdf, "EmbedType", S.PdfEmbedType);
  Ini.WriteInteger(SPdf, "Layout", S.PdfLayout);
  Ini.WriteInteger(SPdf, "PageMode", S.PdfPageMode);
}

TFormPlacement ReadFormPlacement(const TCustomIniFile& Ini) {
  TFormPlacement P;
  // All four keys must be there, or the result is the default placement; Maximized may be missing
  // and then counts as false.
  for (const char* Key : {"Left", "Top", "Width", "Height"})
    if (!Ini.ValueExists(SForm, Key))
      return P;
  // INT_MIN marks a value that is not a number.
  P.X = Ini.ReadInteger(SForm, "Left", INT_MIN);
  P.Y = Ini.ReadInteger(SForm, "Top", INT_MIN);
  P.Width = Ini.ReadInteger(SForm, "Width", 0);
  P.Height = Ini.ReadInteger(SForm, "Height", 0);
  P.Maximized = Ini.ReadBool(SForm, "Maximized", false);
  // Negative positions pass, since a screen can lie left of or above the origin, but a size must
  // be positive.
  P.Valid = P.X != INT_MIN && P.Y != INT_MIN && P.Width > 0 && P.Height > 0;
  if (!P.Valid)
    P = TFormPlacement{};
  return P;
}

void WriteFormPlacement(TCustomIniFile& Ini, const TFormPlacement& P) {
  // An invalid placement sets no key, so it does not replace a placement Ini already holds.
  if (!P.Valid)
    return;
  Ini.WriteInteger(SForm, "Left", P.X);
  Ini.WriteInteger(SForm, "Top", P.Y);
  Ini.WriteInteger(SForm, "Width", P.Width);
  Ini.WriteInteger(SForm, "Height", P.Height);
  Ini.WriteBool(SForm, "Maximized", P.Maximized);
}

TFormPlacement PlaceOnScreen(const TFormPlacement& Placement,
                             const std::vector<TScreenArea>& Screens) {
  if (!Placement.Valid || Screens.empty())
    return Placement;
  // The shared area in 64 bits, as X + Width can exceed an int. Both sides are tested before
  // multiplying, because two negative sides would give a positive area.
  auto Overlap = [&](const TScreenArea& S) -> int64_t {
    const int64_t W =
        std::min<int64_t>(int64_t(Placement.X) + Placement.Width, int64_t(S.X) + S.Width) -
        std::max<int64_t>(Placement.X, S.X);
    const int64_t H =
        std::min<int64_t>(int64_t(Placement.Y) + Placement.Height, int64_t(S.Y) + S.Height) -
        std::max<int64_t>(Placement.Y, S.Y);
    return W > 0 && H > 0 ? W * H : 0;
  };
  // Only a strictly larger overlap replaces the choice, so ties go to the earlier screen, and a
  // window that touches no screen goes to the first.
  const TScreenArea* Best = &Screens.front();
  int64_t BestOverlap = Overlap(*Best);
  for (const TScreenArea& S : Screens)
    if (const int64_t O = Overlap(S); O > BestOverlap) {
      Best = &S;
      BestOverlap = O;
    }
  TFormPlacement P = Placement;
  // The size is cut before the position is clamped, so that on a screen of positive size the upper
  // bound is not below the lower. On a screen at 0 that is 1920 wide, a window 400 wide at 1800
  // moves to 1520; one 3000 wide becomes 1920 wide at 0.
  P.Width = std::min(P.Width, std::max(Best->Width, 1));
  P.Height = std::min(P.Height, std::max(Best->Height, 1));
  P.X = int(std::clamp<int64_t>(P.X, Best->X, int64_t(Best->X) + Best->Width - P.Width));
  P.Y = int(std::clamp<int64_t>(P.Y, Best->Y, int64_t(Best->Y) + Best->Height - P.Height));
  return P;
}

bool StoreShellSettings(const std::string& FileName, const TShellSettings& Settings,
                        const TFormPlacement& Placement, std::string& Error) {
  Error.clear();
  // Without this, a reason left by an earlier failure could be added to this error.
  mvx::ClearFailureReason();
  try {
    TMemIniFile Ini(FileName);
    WriteShellSettings(Ini, Settings);
    WriteFormPlacement(Ini, Placement);
    Ini.UpdateFile();
    return true;
  } catch (const Exception& E) {
    Error = E.Message();
  } catch (const std::exception& E) {
    Error = E.what();
  }
  // Reached only after an exception; both handlers share this step, which adds the recorded cause
  // to the message when there is one.
  if (!mvx::FailureReason().empty())
    Error += ": " + mvx::FailureReason();
  return false;
}

}  // namespace mvx::app
