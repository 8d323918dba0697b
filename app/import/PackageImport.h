// The package road: an OpenDocument text (.odt, .ott, .odm, .sxw, .stw) or an Office Open XML
// document (.docx, .dotx) typed through the hidden memo into an editor, its pictures in place.
// It needs no window: the main window runs it on a scratch editor, the document tool on a
// hidden one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/edit/UrlDetection.h"

class TCustomMarrowViewEdit;
class TCustomMVData;

namespace mvx::app {

class TXmlTyping;

enum TPackageKind { pkOpenDocument, pkWord };

struct TPackageImportOptions {
  // The private folder of the work files: "Tmp.rtf" and the subfolder "Pictures" are made
  // there and removed again.
  std::string WorkFolder;
  // The typing attributes the text starts with.
  std::string FontName = "Arial";
  int32_t Size = 10;
  // The style of the hyperlinks made of the URLs in the text (none: a blue, underlined jump
  // style like the text's).
  TURLStyleCallback URLStyle;
};

enum TPackageImportResult {
  pirImported,
  // No ZIP archive, or the package lacks its main part: the caller says "Unable to load
  // document. May be locked by another application!".
  pirNoPackage,
  // Any other reason (a refused entry, XML that is not well-formed, a work file that cannot
  // be written), recorded with mvx::RecordFailureReason.
  pirFailed
};

// The kind a file's extension names (".DOCX" and ".DOTX" Office Open XML, any other
// OpenDocument), compared without regard to case.
TPackageKind PackageKindOf(const std::string& File);

// Whether File opens as a package and holds the main part of its kind: pirImported when it
// does, pirFailed for an archive refused for its number of entries. Reads no entry.
TPackageImportResult ProbePackage(const std::string& File);

// Replaces Editor's document with the package File's, formatted, not modified. A failure before
// the converted text is loaded (every one the package itself can cause) leaves the editor as
// it was. The work folder's files are removed afterwards.
TPackageImportResult ImportPackage(const std::string& File, const TPackageImportOptions& Options,
                                   TCustomMarrowViewEdit& Editor);
// The same for a package held in memory, of the kind given.
TPackageImportResult ImportPackageBytes(std::string_view Bytes, TPackageKind Kind,
                                        const TPackageImportOptions& Options,
                                        TCustomMarrowViewEdit& Editor);

// The picture markers' replacement: every occurrence of Marker in Editor's text (any case)
// replaced by the picture of File, made through CreateGraphic; a picture that does not load
// leaves nothing where its marker was.
void ReplaceMarkersWithPicture(TCustomMarrowViewEdit& Editor, const std::string& Marker,
                               const std::string& File);
// The Office Open XML pictures of Folder (with its trailing "/") at their markers, then every
// remaining occurrence of Folder's path removed from the text.
void InsertPackagePictures(TCustomMarrowViewEdit& Editor, const std::string& Folder);

// The document tool's reading: Document's items and styles replaced by the package's, through
// a hidden editor on Document's style sheet, with a private work folder of its own. False (the
// reason recorded) when the file does not read.
bool ReadPackageDocument(const std::string& File, TCustomMVData& Document);

}  // namespace mvx::app
