// Free routines shared by the document readers and writers and by drawing and printing: text
// and string helpers, list numbering text, URL tests, colour modes, picture drawing, and the
// hook called for every picture a reader has restored.
//
// Routines that live elsewhere and are not repeated here: the picture-creation hook
// (CreateGraphic / SetCreateGraphicHook in platform/pictures/GraphicFactory.h), device scaling
// (platform/graphics/DeviceResolution.h), PointInBounds and ApplyColorModeToTextColor
// (FormatServices.h), colour luminance, grey, print colours, sub/superscript sizes, underline
// thickness and styled lines (StyleHelpers.h), Roman and alphabetic numbers (ListMarkers.h),
// HexDigitValue (TextPrimitives.h), the HTML escapes and attributes (ItemOutput.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/StyleHelpers.h"
#include "platform/Types.h"

class TBitmap;
class TCanvas;
class TMVRTFReaderProperties;
class TGraphic;
struct TMVDeviceResolution;
struct TOutlineTextMetric;

namespace mvx {

// --- Text and strings ------------------------------------------------------------------------

// The outline metrics of Canvas's current font (zero-filled, then filled), or null when the font
// has none.
std::unique_ptr<TOutlineTextMetric> GetCanvasOutlineTextMetrics(const TCanvas& Canvas);

// A new copy of Text (allocated with new[]; the caller deletes it with delete[]) when Copy is
// true and Text is not null; otherwise Text itself.
char* DupPCharIf(char* Text, bool Copy);
// Without ByContent: the same pointer. With it: both null, or both not null and equal.
bool SamePChars(const char* A, const char* B, bool ByContent);

// Every TAB replaced by Count blanks.
std::string ExpandTabs(std::string_view Text, int32_t Count);
// The same for UTF-16 text held in bytes (characters at even offsets, low byte first); an odd
// last byte is kept as it is.
std::string ExpandTabsW(std::string_view Bytes, int32_t Count);

// 1-based position of Byte within the first Length bytes of Buffer; 0 when absent, when Length
// is 0 or Buffer is null.
int32_t FindCharInBuffer(const char* Buffer, char Byte, size_t Length);

// Replaces the first occurrence of Find again and again, searching from the start each time,
// until none is left. Nothing happens for an empty Find or a Replace that holds Find (it would
// never end).
void ReplaceAllRescan(std::string& Text, std::string_view Find, std::string_view Replace);
// Replaces every occurrence from left to right; the search goes on after each inserted Replace.
void ReplaceAll(std::string& Text, std::string_view Find, std::string_view Replace);

// The hint of an item in an exported document. Kind 1 (HTML): title="hint"; kind 2 (RTF):
// \o "hint" with the hint escaped as a style name; other kinds: the hint unchanged. Double
// quotes inside the hint become apostrophes. Empty for an empty hint.
enum TMVExportHintKind { mvehHTML = 1, mvehRTF = 2 };
std::string MakeExportHint(int32_t Kind, std::string_view Hint);
// "\", "{" and "}" become "_", then bytes below 32 and above 127 are written as \'hh.
std::string EscapeRTFStyleName(std::string_view Name);

// Every "%" followed by two hex digits becomes that byte; CR and LF stay encoded unless
// KeepLineBreaks.
std::string DecodeURLEscapes(std::string_view Text, bool KeepLineBreaks);

// 1, 0 or -1.
int32_t GetSign(int32_t Value);

// --- URLs --------------------------------------------------------------------------------------

// True when Word, lower-cased, begins with and is longer than a known scheme or "www."/"ftp.".
bool IsURLText(std::string_view Word);
// True when Word holds "@" and its last "." comes after the first "@".
bool IsEmailAddress(std::string_view Word);

// --- Colours -------------------------------------------------------------------------------------

// A background colour as a colour mode prints it: as text colours for colour, printer colours
// and grey scale; white in both black-and-white modes. clNone stays.
TColor ApplyColorModeToBackColor(TColor Color, TMVColorMode ColorMode);

// --- Pictures ------------------------------------------------------------------------------------

// Called for every picture the RTF reader has read, before it goes into the document. The
// default does nothing; an empty hook restores it.
using TMVAfterImportGraphicHook = std::function<void(TGraphic& Graphic)>;
void SetAfterImportGraphicHook(TMVAfterImportGraphicHook Hook);
void AfterImportGraphic(TGraphic& Graphic);

// Gives a picture the palette Colors: a JPEG image is first switched to 8-bit pixels; a palette
// bitmap takes the colours; other pictures keep none. Nothing for a null picture.
void SetGraphicPalette(TGraphic* Graphic, const std::vector<TColor>& Colors);

// Draws Graphic at Left, Top. A negative Width or Height is the picture's own; with Resolution
// both are scaled from screen to device pixels. With Stretch the picture fills the box;
// otherwise only a bitmap is drawn (by BlitBitmapToDC), other pictures are not.
void DrawGraphicAt(TCanvas& Canvas, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                   const TMVDeviceResolution* Resolution, TGraphic& Graphic, bool Stretch);
// Copies Bitmap opaquely, stretched into the box X, Y, Width, Height of Canvas.
void BlitBitmapToDC(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Width, int32_t Height, TBitmap& Bitmap);

// --- RTF import settings ---------------------------------------------------------------------

// Makes the RTF import settings a view creates on first use (the formats library installs the
// maker; without one there are none and RTF does not load).
using TMVRTFReadPropertiesMaker = std::function<std::unique_ptr<TMVRTFReaderProperties>()>;
void SetRTFReadPropertiesMaker(TMVRTFReadPropertiesMaker Maker);
std::unique_ptr<TMVRTFReaderProperties> MakeRTFReadProperties();

}  // namespace mvx
