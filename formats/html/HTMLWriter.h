// Writing a document as an HTML page: the classic writer (font tags and attributes) and the CSS
// writer (a style sheet with a class per style, or inline styles; XHTML on request). Both write
// the head, the body and the end as the options select; items, tables and notes inside write
// their own parts through the same kind of writer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/model/CustomMVData.h"
#include "engine/model/ItemOutput.h"
#include "formats/html/HTMLOptions.h"
#include "platform/Types.h"

class TMVBackground;
class TStream;

// What a caller may add to or decide for a page instead of the document: without a hook the
// writer asks the document (SaveHTMLExtra, WriteHyperlink, HTMLSaveImage; its absolute root
// answers, a viewer's document with the viewer's events). The texts are written unchanged (they
// are the application's own markup).
struct TMVHTMLHooks {
  // Extra text for an area of the page.
  std::function<std::string(TMVHTMLSaveArea Area, bool CSSVersion)> SaveHTMLExtra;
  // Text at a paragraph's start (Opening) or end.
  std::function<std::string(TCustomMVData& Document, int32_t ItemNo, bool Opening, bool CSSVersion)>
      ParaBoundary;
  // The location of a picture (item ItemNo, -1 for a background); clear DoDefault to keep the
  // writer from saving it.
  std::function<void(TCustomMVData& Document, int32_t ItemNo, const std::string& Path,
                     TColor BackgroundColor, std::string& Location, bool& DoDefault)>
      SaveImage;
  // The target and the extra anchor attributes of hyperlink Id (item ItemNo of Document). The
  // target is written as a URL; Extras unchanged.
  std::function<void(int32_t Id, TCustomMVData& Document, int32_t ItemNo, std::string& Target,
                     std::string& Extras)>
      WriteHyperlink;
};

// The arguments of one page (or, for nested documents, one body).
struct TMVHTMLSaveParams {
  std::string Path;          // folder of the page; pictures are saved relative to it
  std::string Title;         // page title (document text: escaped)
  std::string ImagesPrefix;  // prefix of saved picture file names
  // The pictures named ImagesPrefix + number are this page's own: a save replaces those of an
  // earlier one instead of adding new names. Otherwise a name in use is skipped (unless
  // mvsoOverrideImages).
  bool ReplaceOwnPictures = false;
  TMVSaveOptions Options;
  TColor Color = clNone;     // page colour
  int32_t ImageCounter = 0;  // number of the next saved picture; updated by the call
  int32_t LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;
  const TMVBackground* Background = nullptr;  // borrowed; none: no background picture
  // Bullet pictures saved so far, shared by nested calls; none: the call keeps its own.
  TMVHTMLBulletInfos* BulletImages = nullptr;
  const TMVHTMLHooks* Hooks = nullptr;  // borrowed; none: no hooks
  // CSS writer only.
  std::string ExtraStyles;       // CSS written after the document's style sheet
  std::string ExternalCSS;       // address of a style sheet linked instead of the document's
  std::string CheckpointPrefix;  // prefix of unnamed checkpoint anchors ("MarrowletCheckpoint")
  TColor CurrentColor = clNone;  // background under the text being written; set by the call
};

namespace mvx {

// The classic writer. False when the document has no style sheet or writing raised; what was
// written stays in the stream.
bool SaveHTMLToStream(TCustomMVData& Document, TStream& Stream, TMVHTMLSaveParams& Params);
// The CSS writer, with the same results.
bool SaveCSSHTMLToStream(TCustomMVData& Document, TStream& Stream, TMVHTMLSaveParams& Params);

// A page file: written to a temporary file beside FileName that replaces it only when the
// whole page was written (an existing file is left as it was otherwise). Path is the file's
// folder. Without an ImagesPrefix the pictures are named after the page ("page_1.png" for
// "page.html") and are the page's own (ReplaceOwnPictures). False on any failure.
bool SaveHTMLToFile(TCustomMVData& Document, const std::string& FileName, TMVHTMLSaveParams& Params,
                    bool Classic);
bool SaveHTMLToFile(TCustomMVData& Document, const std::string& FileName, const std::string& Title,
                    const TMVSaveOptions& Options, bool Classic);

// Makes the viewer's HTML saves write the viewer's document with its colour, margins and
// background (the option word as SaveOptionsFromBits): SaveHTML with the classic writer,
// SaveHTMLEx with the CSS writer.
void InstallHTMLWriters();

}  // namespace mvx
