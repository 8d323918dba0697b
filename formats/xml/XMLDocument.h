// A document in the engine's XML document format: the root element ("mvdxml") with the style
// sheet ("style"), the shared image lists of image-list bullets ("bullets") and the items with
// the document's settings ("document"), and the entry points that save a document to a stream
// or file and load one from there.
//
// Loading is all or nothing: the file is parsed and read into a scratch document with a copy
// of the style sheet, and only a complete read replaces the target's items and style sheet. A
// file that is cut short, has no "mvdxml" root element, holds a character reference that names
// no character, nests deeper than the limits, names a picture or control class that is not
// registered for that place (unless the document's options skip such items), or has any value
// that does not convert is refused and the target is left as it was.
#pragma once

#include <cstdint>
#include <string>

#include "formats/xml/XMLItems.h"
#include "formats/xml/XMLStyles.h"
#include "formats/xml/XMLValues.h"

class TCustomMarrowView;
class TCustomMVData;
class TMVPrint;
class TMVStyle;
class TStream;
class TXMLTag;

struct TMVXMLSaveOptions {
  std::string Encoding = "UTF-8";
  bool Indent = true;
  bool SaveStyles = true;
  bool SaveStyleNames = true;
  bool UseStyleNames = false;   // items name their styles instead of numbering them
  bool SaveImgToFiles = false;  // pictures go into files beside the XML file
  bool SaveBackground = true;   // the document's option switches on "document"
  bool SaveLineBreaks = false;  // where the formatted lines of the document begin
  TMVPrint* Print = nullptr;    // its margins and print settings go into "print"
  TCustomMarrowView* View = nullptr;  // with SaveBackground, the viewer's settings too
  TMVXMLItemDefaults Defaults;
  TMVXMLSaveControlEvent OnSaveControl;
  TMVXMLUnknownItemEvent OnUnknownItem;
};

struct TMVXMLLoadOptions {
  TStyleLoadingMode StyleLoadingMode = slmReplace;
  bool LoadTagMode = true;     // "stringtags" decides whether tags are strings
  bool LoadBackground = true;  // the option switches on "document" are taken over
  TMVPrint* Print = nullptr;   // takes the settings of "print" (after a complete read)
  TCustomMarrowView* View = nullptr;  // with LoadBackground, takes the viewer's settings
  TMVXMLLoadControlEvent OnLoadControl;
  TMVXMLUnknownTagEvent OnUnknownTag;
};

namespace mvx {

// The name of the root element.
inline constexpr const char* MVXMLRootName = "mvdxml";

// Fills the empty Root from items StartItem..EndItem of Data (offsets as MVXMLSaveItems).
void MVXMLSaveDocument(TCustomMVData& Data, const TMVStyle& Style, TXMLTag& Root, const TMVXMLSaveOptions& Options,
                       int32_t StartItem, int32_t StartOffs, int32_t EndItem, int32_t EndOffs);
// Reads Root into Data (appending at its end) and Style. Raises what the reading raises; Data
// and Style then hold what was read so far, so callers read into scratch copies.
void MVXMLLoadDocument(TCustomMVData& Data, TMVStyle& Style, const TXMLTag& Root, const TMVXMLLoadOptions& Options,
                       TMVXMLImageLists& ImageLists);

// The "print" element: margins, header and footer positions in millimetres and the switches.
void MVXMLSavePrint(TXMLTag& Element, const TMVPrint& Print);
void MVXMLLoadPrint(const TXMLTag& Element, TMVPrint& Print);

// The whole document. No exception escapes; a failure records its reason (platform/
// FailureReason.h). The file is written to a temporary file renamed over FileName; pictures
// saved to files go into FileName's folder.
bool SaveXMLToStream(TCustomMVData& Data, const TMVStyle& Style, TStream& Stream, const TMVXMLSaveOptions& Options);
bool SaveXMLToFile(TCustomMVData& Data, const TMVStyle& Style, const std::string& FileName,
                   const TMVXMLSaveOptions& Options);
// Replaces Data's items (and, by the loading mode, Style's styles) with the file's. The image
// lists the items and list levels refer to are added to ImageLists, which the caller keeps as
// long as the document. False, with Data, Style and ImageLists unchanged, for a file that is
// refused. BaseFilePath: the folder of picture files named in the file.
bool LoadXMLFromStream(TCustomMVData& Data, TMVStyle& Style, TStream& Stream, const TMVXMLLoadOptions& Options,
                       TMVXMLImageLists& ImageLists, const std::string& BaseFilePath = std::string());
bool LoadXMLFromFile(TCustomMVData& Data, TMVStyle& Style, const std::string& FileName,
                     const TMVXMLLoadOptions& Options, TMVXMLImageLists& ImageLists);
// The same from a root element already parsed (whatever its name), for callers that choose the
// root themselves; picture files are looked for in the root's tree's BaseFilePath.
bool LoadXMLFromRoot(TCustomMVData& Data, TMVStyle& Style, const TXMLTag& Root, const TMVXMLLoadOptions& Options,
                     TMVXMLImageLists& ImageLists);
// Inserts the stream's items at Index of Data (0..item count), joining the styles by the
// loading mode (an editor passes its insertion mode). The stream is read into a scratch copy
// first, so a refused stream changes nothing; otherwise it is read again into Data. On
// success FirstItem is the index the first inserted item got and ItemCount the number of
// items inserted. The document's own settings ("stringtags", options, viewer) are not taken.
bool InsertXMLFromStreamAt(TCustomMVData& Data, TMVStyle& Style, TStream& Stream, int32_t Index,
                           const TMVXMLLoadOptions& Options, TMVXMLImageLists& ImageLists, int32_t& FirstItem,
                           int32_t& ItemCount, const std::string& BaseFilePath = std::string());
// Whether Root would insert at Index of Data without a failure, tried on copies (Data and Style
// stay as they are); false with the reason recorded. For callers that must know before they
// change anything else.
bool CheckXMLInsertion(const TCustomMVData& Data, const TMVStyle& Style, const TXMLTag& Root, int32_t Index,
                       const TMVXMLLoadOptions& Options);
// The same from a root element already parsed, without the trial run: callers try Root with
// CheckXMLInsertion first (a failure then leaves what was inserted so far).
bool InsertXMLFromRootAt(TCustomMVData& Data, TMVStyle& Style, const TXMLTag& Root, int32_t Index,
                         const TMVXMLLoadOptions& Options, TMVXMLImageLists& ImageLists, int32_t& FirstItem,
                         int32_t& ItemCount);

}  // namespace mvx
