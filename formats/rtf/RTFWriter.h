// The RTF writer: a document, a stretch of it or its selection as RTF, with the font, colour,
// style and list tables every part shares, the paragraphs and text runs, the items' own RTF and
// tables (nested ones included). Also the RTF text escapes the item writers share, and the start-up
// call that gives the viewer and copying their RTF writer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/model/DocumentEvents.h"  // TMVRTFSaveArea
#include "engine/model/NativeDocument.h"  // TMVStoreRange
#include "platform/Color.h"

class TCustomMVData;
class TMVDocParameters;
class TMVListLevel;
class TStream;

// Extra text for an area: Obj is the style, the table or null; Index1 and Index2 the style
// index or the row and cell (-1 when not used). Text is written unchanged.
using TMVSaveRTFExtraEvent = std::function<void(TMVRTFSaveArea Area, const void* Obj, int32_t Index1,
                                                int32_t Index2, bool InStyleSheet, std::string& Text)>;
// Gives the target and the field switches of hyperlink Id (item ItemNo of Document). Extras may
// hold a NUL: switches before it go in front of the target, the rest after it.
using TMVWriteHyperlinkEvent = std::function<void(TCustomMVData& Document, int32_t ItemNo, int32_t Id,
                                                  std::string& Target, std::string& Extras)>;

// What a save takes besides the document. Extra text and hyperlink targets are asked of the
// document (SaveRTFExtra, WriteHyperlink, SaveItemToFile, SaveComponentToFile: its absolute
// root answers, a viewer's document with the viewer's events); a hook set here answers instead.
// A root without a viewer writes no extra text, hyperlink targets from the items' string tags
// and hints as "\o" switches.
struct TMVRTFWriteSettings {
  TColor Color = clWindow;                          // the control's colour, put in the colour table
  // Null: the root's page setup (its viewer's), else the root's page-parameter lines, if any.
  const TMVDocParameters* DocParameters = nullptr;
  TMVSaveRTFExtraEvent OnSaveRTFExtra;
  TMVWriteHyperlinkEvent OnWriteHyperlink;
};

namespace mvx {

// Writes Range of Data (null: the whole document) as one RTF document. Answers false when
// anything raised while writing; nothing escapes. A document without items still gives a
// complete RTF group with its header.
bool SaveRTFRangeToStream(TCustomMVData& Data, TStream& Stream, const TMVStoreRange* Range,
                          const TMVRTFWriteSettings& Settings);
// The whole document, or its selection when SelectionOnly (a formatted document's selection;
// nothing selected writes the header and an empty body).
bool SaveRTFToStream(TCustomMVData& Data, TStream& Stream, bool SelectionOnly, const TMVRTFWriteSettings& Settings);
// Writes a temporary file beside FileName and renames it over FileName only when everything
// was written; on failure the old file stays. Linked files of items go beside FileName.
bool SaveRTFToFile(TCustomMVData& Data, const std::string& FileName, bool SelectionOnly,
                   const TMVRTFWriteSettings& Settings);

// Gives the viewer its RTF save (TMVDocumentWriters::SaveRTF) and copying its RTF clipboard
// format. Start-up code calls it once; calling it again changes nothing.
void InstallRTFWriter();

// --- Escapes shared by the item and table writers ---
// Unless Raw, "\", "{" and "}" get a backslash; then bytes below 32 and above 127 become \'hh;
// with SpecialKeywords the bytes 0x95 and 0xA0 become "\bullet " and "\~".
std::string EscapeRTFText(std::string_view Text, bool Raw, bool SpecialKeywords);
// A hyperlink target inside the field's quotes: every byte that a field instruction or the
// reader's argument split would change ('"', '\', '{', '}', '%', blanks, control and non-ASCII
// bytes) is written as a percent escape, which reading decodes back to the same byte.
std::string EscapeRTFFieldArgument(std::string_view Text);
// A bookmark name: every byte that is not an ASCII letter or digit becomes "_".
std::string EscapeRTFBookmarkName(std::string_view Name);
// UTF-16 text: ASCII through EscapeRTFText, the typographic characters as keywords (unless Raw),
// anything else as "\uN " with, when Duplicate, its single-byte form in CodePage after it.
std::string RTFUnicodeText(std::u16string_view Text, uint32_t CodePage, bool Raw, bool Duplicate);
// Single-byte text in CodePage for a file whose code page is FileCodePage: escaped bytes when
// the two are one single-byte page; otherwise every character outside ASCII as "\uN " (or its
// keyword), followed by its bytes in CodePage when Duplicate, so that no reader has to know
// the font's character set, and no trail byte of a double-byte character is read on its own.
std::string RTFSingleByteText(std::string_view Text, uint32_t CodePage, uint32_t FileCodePage, bool Duplicate);
// The two arguments of "{\leveltext%s;}{\levelnumbers%s;}" for Level. A numbering pattern that
// the formatter refuses (more places than the nine level numbers, an index past them, a place of
// the wrong kind) gives a bullet instead.
void BuildRTFLevelText(const TMVListLevel& Level, uint32_t CodePage, bool Duplicate, std::string& LevelText,
                       std::string& LevelNumbers);

}  // namespace mvx
