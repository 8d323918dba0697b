/*
 * Supplies free routines for text, URL tests, colours, pictures and RTF import settings. Most work
 * only on their arguments; the after-import hook and the settings maker are instead kept in
 * function-local statics, which a setter replaces and which are tested for being empty before each
 * call. Some routines build on others: RTF hints go through EscapeRTFStyleName, back colours
 * mostly through the text colour mapping, and DrawGraphicAt settles size and scale before it hands
 * an unstretched bitmap to BlitBitmapToDC.
 */
#include "engine/model/FormatSupport.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/model/FormatServices.h"
#include "engine/model/ItemOutput.h"
#include "engine/model/TextPrimitives.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DeviceResolution.h"
#include "platform/graphics/Font.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/JPEGImage.h"

namespace mvx {

// --- Text and strings ------------------------------------------------------------------------

std::unique_ptr<TOutlineTextMetric> GetCanvasOutlineTextMetrics(const TCanvas& Canvas) {
  auto Metric = std::make_unique<TOutlineTextMetric>();
  if (!Canvas.GetOutlineTextMetrics(*Metric))
    return nullptr;
  return Metric;
}

char* DupPCharIf(char* Text, bool Copy) {
  if (!Copy || Text == nullptr)
    return Text;
  const size_t Length = std::strlen(Text);
  char* Result = new char[Length + 1];
  // The extra byte carries the terminating zero along with the text.
  std::memcpy(Result, Text, Length + 1);
  return Result;
}

bool SamePChars(const char* A, const char* B, bool ByContent) {
  // With a null on either side the pointers are compared, so strcmp never receives null and a null
  // differs from an empty string.
  if (!ByContent || A == nullptr || B == nullptr)
    return A == B;
  return std::strcmp(A, B) == 0;
}

std::string ExpandTabs(std::string_view Text, int32_t Count) {
  const std::string Blanks(size_t(std::max(Count, 0)), ' ');
  std::string Result;
  Result.reserve(Text.size());
  for (char C : Text) {
    if (C == '\t')
      Result += Blanks;
    else
      Result += C;
  }
  return Result;
}

std::string ExpandTabsW(std::string_view Bytes, int32_t Count) {
  std::string Blanks;
  // The explicit length 2 keeps the zero high byte of each blank; a Count of zero or less leaves
  // Blanks empty, which deletes the tabs.
  for (int32_t I = 0; I < Count; ++I)
    Blanks.append(" \0", 2);
  std::string Result;
  Result.reserve(Bytes.size());
  size_t At = 0;
  // Going by whole pairs keeps a 9 in the high byte, as in character 0x0941, from being taken for
  // a TAB.
  for (; At + 1 < Bytes.size(); At += 2) {
    if (Bytes[At] == '\t' && Bytes[At + 1] == '\0')
      Result += Blanks;
    else
      Result.append(Bytes.substr(At, 2));
  }
  // At is now either the size, which appends nothing, or the index of an odd last byte.
  Result.append(Bytes.substr(At));
  return Result;
}

int32_t FindCharInBuffer(const char* Buffer, char Byte, size_t Length) {
  if (Buffer == nullptr || Length == 0)
    return 0;
  const void* Found = std::memchr(Buffer, static_cast<unsigned char>(Byte), Length);
  if (Found == nullptr)
    return 0;
  // The offset is shifted by one so that a match in the first byte gives 1 and 0 stays free for
  // "not found".
  return int32_t(static_cast<const char*>(Found) - Buffer) + 1;
}

void ReplaceAllRescan(std::string& Text, std::string_view Find, std::string_view Replace) {
  if (Find.empty() || Replace.find(Find) != std::string_view::npos)
    return;
  // Starting over also catches matches formed by earlier replacements: with two blanks replaced by
  // one, four blanks shrink to a single one, where ReplaceAll leaves two.
  for (size_t At = Text.find(Find); At != std::string::npos; At = Text.find(Find))
    Text.replace(At, Find.size(), Replace);
}

void ReplaceAll(std::string& Text, std::string_view Find, std::string_view Replace) {
  if (Find.empty())
    return;
  // Skipping the inserted text lets Replace contain Find: "a" replaced by "aa" turns "aba" into
  // "aabaa" and ends.
  for (size_t At = Text.find(Find); At != std::string::npos; At = Text.find(Find, At + Replace.size()))
    Text.replace(At, Find.size(), Replace);
}

std::string EscapeRTFStyleName(std::string_view Name) {
  std::string Plain(Name);
  for (char& C : Plain) {
    if (C == '\\' || C == '{' || C == '}')
      C = '_';
  }
  return EscapeRTFText(Plain);
}

std::string MakeExportHint(int32_t Kind, std::string_view Hint) {
  if (Hint.empty())
    return {};
  if (Kind != mvehHTML && Kind != mvehRTF)
    return std::string(Hint);
  std::string Text(Hint);
  // Both forms below wrap the hint in double quotes, so an inner one would end it early.
  std::replace(Text.begin(), Text.end(), '"', '\'');
  if (Kind == mvehHTML)
    return "title=\"" + Text + "\"";
  return "\\o \"" + EscapeRTFStyleName(Text) + "\"";
}

namespace {
bool IsHexDigit(char C) {
  return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f');
}
}  // namespace

std::string DecodeURLEscapes(std::string_view Text, bool KeepLineBreaks) {
  std::string Result;
  Result.reserve(Text.size());
  for (size_t At = 0; At < Text.size(); ++At) {
    // An incomplete or non-hex escape such as "%4" or "%zz" is copied literally, starting with its
    // percent sign.
    if (Text[At] != '%' || At + 2 >= Text.size() || !IsHexDigit(Text[At + 1]) || !IsHexDigit(Text[At + 2])) {
      Result += Text[At];
      continue;
    }
    const char Byte = char(HexDigitValue(Text[At + 1]) * 16 + HexDigitValue(Text[At + 2]));
    // Only the percent sign is added here; the next two rounds copy the digits, so "%0A" comes out
    // unchanged.
    if ((Byte == '\r' || Byte == '\n') && !KeepLineBreaks) {
      Result += Text[At];
      continue;
    }
    Result += Byte;
    // Together with the loop's own step this passes all three characters. The decoded byte is not
    // examined again, so "%2541" gives "%41".
    At += 2;
  }
  return Result;
}

int32_t GetSign(int32_t Value) { return Value > 0 ? 1 : Value < 0 ? -1 : 0; }

// --- URLs --------------------------------------------------------------------------------------

bool IsURLText(std::string_view Word) {
  static constexpr std::array<std::string_view, 11> Prefixes = {
      "http://", "ftp://", "file://", "gopher://", "mailto:", "https://", "news:",
      "telnet:", "wais:",  "www.",   "ftp."};
  std::string Lower(Word);
  for (char& C : Lower) {
    // Only ASCII letters are lowered, independent of the locale; the prefixes need no more.
    if (C >= 'A' && C <= 'Z')
      C = char(C - 'A' + 'a');
  }
  for (std::string_view Prefix : Prefixes) {
    if (Lower.size() > Prefix.size() && Lower.compare(0, Prefix.size(), Prefix) == 0)
      return true;
  }
  return false;
}

bool IsEmailAddress(std::string_view Word) {
  const size_t At = Word.find('@');
  const size_t Dot = Word.rfind('.');
  return At != std::string_view::npos && Dot != std::string_view::npos && Dot > At;
}

// --- Colours -------------------------------------------------------------------------------------

TColor ApplyColorModeToBackColor(TColor Color, TMVColorMode ColorMode) {
  if (Color == clNone)
    return Color;
  // Even a black background becomes white, so text that the same mode maps to black stays readable
  // on it.
  if (ColorMode == mvcmBlackAndWhite || ColorMode == mvcmBlackOnWhite)
    return clWhite;
  return ApplyColorModeToTextColor(Color, ColorMode);
}

// --- Pictures ------------------------------------------------------------------------------------

namespace {
TMVAfterImportGraphicHook& AfterImportHook() {
  static TMVAfterImportGraphicHook Hook;
  return Hook;
}
}  // namespace

void SetAfterImportGraphicHook(TMVAfterImportGraphicHook Hook) { AfterImportHook() = std::move(Hook); }

void AfterImportGraphic(TGraphic& Graphic) {
  if (AfterImportHook())
    AfterImportHook()(Graphic);
}

void SetGraphicPalette(TGraphic* Graphic, const std::vector<TColor>& Colors) {
  if (Graphic == nullptr)
    return;
  // For a JPEG only the pixel format changes; Colors is not used.
  if (auto* Jpeg = dynamic_cast<TJPEGImage*>(Graphic)) {
    Jpeg->SetPixelFormat(jf8Bit);
    return;
  }
  if (auto* Bitmap = dynamic_cast<TBitmap*>(Graphic))
    Bitmap->SetPaletteColors(Colors);
}

void DrawGraphicAt(TCanvas& Canvas, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                   const TMVDeviceResolution* Resolution, TGraphic& Graphic, bool Stretch) {
  // The picture's own size is filled in before the scaling, so it is scaled like a given one. Zero
  // is not negative and stays an empty box.
  if (Width < 0)
    Width = Graphic.Width();
  if (Height < 0)
    Height = Graphic.Height();
  if (Resolution != nullptr) {
    Width = ScreenToDeviceX(Width, *Resolution);
    Height = ScreenToDeviceY(Height, *Resolution);
  }
  if (Stretch) {
    Canvas.StretchDraw(TRect{Left, Top, Left + Width, Top + Height}, Graphic);
    return;
  }
  // Even without Stretch the bitmap is fitted to Width and Height, which differ from its own size
  // when the caller gave others or Resolution scaled them.
  if (auto* Bitmap = dynamic_cast<TBitmap*>(&Graphic))
    BlitBitmapToDC(Canvas, Left, Top, Width, Height, *Bitmap);
}

void BlitBitmapToDC(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Width, int32_t Height, TBitmap& Bitmap) {
  if (Bitmap.Empty() || Width <= 0 || Height <= 0)
    return;
  const TImageBits Bits = Bitmap.ImageBits(false);
  if (Bits.Width <= 0 || Bits.Height <= 0)
    return;
  // The source rectangle covers the whole bitmap, so any difference from the target box becomes
  // scaling, not cropping.
  Canvas.DrawImageBits(TRect{X, Y, X + Width, Y + Height}, Bits, TRect{0, 0, Bits.Width, Bits.Height});
}

// --- RTF import settings ---------------------------------------------------------------------

namespace {
TMVRTFReadPropertiesMaker& ReadPropertiesMaker() {
  static TMVRTFReadPropertiesMaker Maker;
  return Maker;
}
}  // namespace

void SetRTFReadPropertiesMaker(TMVRTFReadPropertiesMaker Maker) { ReadPropertiesMaker() = std::move(Maker); }

std::unique_ptr<TMVRTFReaderProperties> MakeRTFReadProperties() {
  // Calling an empty std::function would throw, so a missing maker is reported as null, which
  // callers must check for.
  if (!ReadPropertiesMaker())
    return nullptr;
  return ReadPropertiesMaker()();
}

}  // namespace mvx
