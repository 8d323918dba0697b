// TMvHtmlImporter: the non-visual component that turns HTML text (a page, or the clipboard's
// "HTML Format") into the document of a viewer or editor, creating text, paragraph and list
// styles in that viewer's style sheet as it goes.
//
// It is a forgiving one-pass importer, not a browser: it understands a fixed set of tags and
// attributes, the classes and rules of the engine's own CSS writer, and the clipboard header.
// Everything else is skipped; malformed input is never reported. Pictures come only from the
// page's folder or below, or from data: URLs of picture types; nothing is fetched from the
// network.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Color.h"
#include "platform/Set.h"
#include "platform/graphics/Font.h"

class TBitmap;
class TCustomMarrowView;
class TCustomMVData;
class TGraphic;
class TMvHtmlImporter;

enum TMVHTMLOption { mvhtmloAutoHyperlinks, mvhtmloBasePathLinks, mvhtmloImgSrcToImageName };
using TMVHTMLOptions = TSet<TMVHTMLOption>;

// The bytes of the text: single-byte text in the style sheet's code page, or UTF-8 (added as
// Unicode).
enum TMVHTMLEncoding { mvhtmleANSI, mvhtmleUTF8 };

// A comment outside "style", its delimiters included.
using TMVHTMLCommentEvent =
    std::function<void(TMvHtmlImporter& Sender, const std::string& Comment)>;
using TMVHTMLNotifyEvent = std::function<void(TMvHtmlImporter& Sender)>;
// The first chance to supply a picture: Src as written, the tag's width and height (0 when
// absent); a picture put into Img belongs to the importer.
using TMVHTMLImageRequiredEvent =
    std::function<void(TMvHtmlImporter& Sender, const std::string& Src, int32_t Width,
                       int32_t Height, std::unique_ptr<TGraphic>& Img)>;

class TMvHtmlImporter {
public:
  TMvHtmlImporter();
  ~TMvHtmlImporter();
  TMvHtmlImporter(const TMvHtmlImporter&) = delete;
  TMvHtmlImporter& operator=(const TMvHtmlImporter&) = delete;

  // --- Properties ---
  // Clear the document and the style sheet's text, paragraph and list styles before importing.
  bool ClearDocument = true;
  // Add each text token as it comes instead of joining text up to the next tag.
  bool SeparateLines = false;
  // The target viewer or editor (borrowed). ImportHTMLText does nothing without one.
  TCustomMarrowView* MarrowView = nullptr;
  std::string DefaultFontName = "Times New Roman";
  // The font inside "pre".
  std::string DefaultCFontName = "Courier New";
  // Size of the base text style and of list marker fonts.
  int32_t DefaultFontSize = 12;
  int32_t DefaultCFontSize = 10;
  TColor DefaultColor = clWindowText;
  // Colour of hyperlink text unless "body" gives "link".
  TColor DefaultLinkCol = TColor(0xFF0000);
  TFontStyles DefaultLinkStyle = {fsUnderline};
  // Background colour of the style sheet before importing.
  TColor DefaultBGColor = clWindow;
  // List levels follow the nesting depth.
  bool EnforceListLevels = true;
  TMVHTMLOptions Options = {mvhtmloAutoHyperlinks, mvhtmloBasePathLinks};
  TMVHTMLEncoding Encoding = mvhtmleANSI;

  // --- Events ---
  TMVHTMLCommentEvent OnComment;
  // The tokenizer's line number changed; when assigned it replaces the line breaks of "pre".
  TMVHTMLNotifyEvent OnNewLine;
  TMVHTMLImageRequiredEvent OnImageRequired2;

  // --- Public state ---
  // The page's folder with its trailing separator: prefixed to relative links, and the only
  // folder (with its subfolders) pictures are read from. Empty: no picture file is read.
  std::string BasePath;
  // Text of the last "title" element.
  std::string Title;

  // --- Operations ---
  // Imports Text into MarrowView's document.
  void ImportHTMLText(std::string_view Text);
  // Imports the installed clipboard's "HTML Format" when it offers one; otherwise nothing.
  void ImportFromClipboard();
  // Reads the clipboard header of Data and imports its context with the fragment marked. The
  // block is UTF-8 by definition: it is imported in UTF-8 mode whatever Encoding says. Data
  // without a complete header, or with offsets that do not lie in order inside Data, imports
  // nothing.
  void ImportCFHTML(std::string_view Data);
  // After a clipboard import: the document data that received the fragment and the range of
  // its items; false when none was recorded. A last index that is negative or beyond the data's
  // item count becomes the last item.
  bool GetFragmentRange(TCustomMVData*& MVData, int32_t& FirstItemNo, int32_t& LastItemNo) const;
  // The picture of Src: OnImageRequired2, the viewer's OnImportPicture, a data: URL or a file
  // under BasePath; when none gives one, a copy of the style sheet's invalid picture. None for
  // an empty Src. The caller owns the result.
  std::unique_ptr<TGraphic> LoadHTMLPicture(const std::string& Src, int32_t Width, int32_t Height);
  // A bitmap copy of Graphic (assigned, else painted at the graphic's size); none for none.
  static std::unique_ptr<TBitmap> GraphicToBitmap(const TGraphic* Graphic);
  // BasePath followed by Path, unless Path contains ":", is absolute ("/...") or names a place
  // in the page ("#name").
  std::string MakeLinkPath(const std::string& Path) const;

  // The state of one import (folder-private, HtmlImport.h).
  struct TRun;

private:
  friend struct TRun;
  // The fragment of the last clipboard import.
  TCustomMVData* FFragmentData = nullptr;
  int32_t FFragmentFirst = -1;
  int32_t FFragmentLast = -1;
  // Set while a clipboard block is imported: its text carries the fragment's marks.
  bool FMarkedFragment = false;
};

namespace mvx {
// True when Page begins with a UTF-8 byte-order mark or declares charset UTF-8 in a meta
// element of its head part (<meta charset="utf-8">, or http-equiv with content
// "text/html; charset=UTF-8"), in any case.
bool HTMLDeclaresUTF8(std::string_view Page);
// The file a picture source names, when it may be read: Src resolved against PageFolder (links
// followed) must lie in PageFolder or below it. "" for network addresses (http:, https:, ftp:,
// "//host"), other URL schemes, an empty PageFolder and everything outside the folder.
std::string HTMLPicturePath(const std::string& PageFolder, const std::string& Src);
// The picture of a data: URL holding a base64 PNG, JPEG, GIF or BMP (known by its signature)
// of at most 16 MB decoded; none for anything else.
std::unique_ptr<TGraphic> LoadHTMLDataPicture(std::string_view Src);
}  // namespace mvx
