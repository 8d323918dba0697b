// Pasting and cutting with the clipboard in an editable document, and the readers that turn
// the blocks of the clipboard (and of dropped data) into a fragment to insert: the native
// format with its length prefix, RTF and HTML through the readers the formats library installs,
// single-byte and UTF-16 text, pictures and lists of files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TCustomMVData;
class TMVEditMVData;
class TMVStandaloneData;
class TStream;

namespace mvx {

// Reads RTF from Stream into Fragment (an empty document on the editor's style sheet); linked
// pictures are found from BasePath. True when the RTF could be read. The formats library
// installs it; without one nothing reads RTF.
using TRTFFragmentReader = std::function<bool(TStream& Stream, TCustomMVData& Fragment, const std::string& BasePath)>;
void SetRTFFragmentReader(TRTFFragmentReader Reader);
bool HasRTFFragmentReader();

// Reads HTML from Block into Fragment (an empty document on the editor's style sheet): the
// clipboard's "HTML Format" block (it begins with "Version:") by its header and fragment, any
// other block as a page; relative pictures and links are taken from BasePath. True when
// Fragment then holds something. The formats library installs it; without one nothing reads
// HTML, and neither paste nor drop offers it.
using TMVHTMLFragmentReader =
    std::function<bool(std::string_view Block, TCustomMVData& Fragment, const std::string& BasePath)>;
void SetHTMLFragmentReader(TMVHTMLFragmentReader Reader);
bool HasHTMLFragmentReader();

// The clipboard formats of pictures other programs place as files: "PNG" and "JFIF".
uint32_t ClipboardFormatPNG();
uint32_t ClipboardFormatJPEG();

// An empty fragment for Data: its style sheet and reading settings; its reading progress is
// reported to Data.
std::unique_ptr<TMVStandaloneData> MakeFragment(TMVEditMVData& Data);
// The fragment readers. Each answers false, leaving Fragment empty, for data it cannot read.
// Native: a 32-bit little-endian length N and N bytes of the native format; bytes after them
// are ignored; N larger than the bytes that follow is refused.
bool ReadNativeFragment(std::string_view Block, TCustomMVData& Fragment);
bool ReadRTFFragment(std::string_view Block, TCustomMVData& Fragment, const std::string& BasePath);
bool ReadHTMLFragment(std::string_view Block, TCustomMVData& Fragment, const std::string& BasePath);
// Text up to its first zero (byte, or UTF-16 unit), in text style StyleNo and paragraph style
// ParaNo; line ends become paragraphs. A block of odd length or without text reads nothing.
bool ReadTextFragment(std::string_view Block, TCustomMVData& Fragment, int32_t StyleNo, int32_t ParaNo);
bool ReadUnicodeTextFragment(std::string_view Block, TCustomMVData& Fragment, int32_t StyleNo, int32_t ParaNo);
// A picture file (BMP, PNG, JPEG, GIF, metafile: whatever a registered class reads, found by
// its signature) as one picture item named Name.
bool ReadPictureFragment(std::string_view Block, TCustomMVData& Fragment, const std::string& Name, int32_t ParaNo);
// A metafile (placeable WMF or EMF) as one picture item named Name, shown at the metafile's
// own size (the item's display width and height set to it). A placeable header that gives 0
// units per inch is read as 1440 per inch.
bool ReadMetafileFragment(std::string_view Block, TCustomMVData& Fragment, const std::string& Name, int32_t ParaNo);
// Every file of the list that loads as a picture, one picture item each, with its path as the
// item's file-name property (and as its name with FileNameAsItemName); files that fail to
// load are passed over. True when Fragment then holds any item.
bool ReadPictureFilesFragment(const std::vector<std::string>& Files, TCustomMVData& Fragment, bool FileNameAsItemName,
                              int32_t ParaNo);

// The folder of the page an "HTML Format" block was copied from, taken from its "SourceURL:"
// line: a local folder ending with "\" for "file://" addresses, a web folder ending with "/"
// (and keeping "http://") for web addresses; "" without the line.
std::string HTMLBasePath(std::string_view Block);

}  // namespace mvx

// The clipboard operations of one editor on its editable data. The editor answers whether a
// change may start (BeforeChange) and may take a paste over (OnPaste); the data is borrowed,
// and the clipboard is the one installed (mvx::Clipboard), which copying writes too. Each operation that inserts is one undo group; a refused or failed one
// changes nothing.
class TMVClipboardPaste {
public:
  explicit TMVClipboardPaste(TMVEditMVData& Data) : FData(Data) {}

  bool CanPaste() const;
  bool CanPasteMVF() const;
  bool CanPasteRTF() const;
  // "HTML Format" on the clipboard and an HTML reader installed.
  bool CanPasteHTML() const;
  // The answer to EM_CANPASTE: 0 for read-only data; for Format 0 CanPaste; for the standard
  // formats 1, 2, 3, 13 and 15 (the low word) whether the clipboard holds it; for the RTF and
  // native formats CanPasteRTF and CanPasteMVF; 0 for any other.
  int32_t EMCanPaste(uint32_t Format) const;

  // The native format, else RTF, else HTML (each passed over when it reads nothing), else the
  // fallback. Answers whether the document changed; an exception on the way beeps and answers
  // false.
  bool Paste();
  // UTF-16 text (or single-byte text when the current style is not Unicode and both are
  // there), else single-byte text, else picture files, else a picture.
  bool PasteFallback();
  bool PasteMVF();
  // Whether the document changed (RTF that reads but holds nothing changes nothing).
  bool PasteRTF();
  // The clipboard's "HTML Format" block through the installed reader; the same answer.
  bool PasteHTML();
  bool PasteText();
  bool PasteUnicodeText();
  // A bitmap, or a PNG or JPEG picture, named by the clipboard's text with TextAsName.
  bool PastePicture(uint32_t Format, bool TextAsName);
  // The metafile picture (CF_METAFILEPICT), named as PastePicture names.
  bool PasteMetafile(bool TextAsName);
  bool PasteGraphicFiles(bool FileNameAsItemName);
  // Copies the selection and deletes it when it was copied.
  bool CutToClipboard();
  std::string GetClipboardHTMLBasePath() const;

  // The editor's refusal test (read-only, protection); every change is allowed without it.
  std::function<bool()> BeforeChange;
  // The root editor's OnPaste: clearing DoDefault takes the paste over.
  std::function<void(bool& DoDefault)> OnPaste;

private:
  bool Allowed() const { return !BeforeChange || BeforeChange(); }
  // PlainText: the fragment was read from text (its paragraphs continue a numbered one).
  bool InsertFragment(TCustomMVData& Fragment, bool PlainText = false);
  bool CurrentStyleIsUnicode() const;

  TMVEditMVData& FData;
};
