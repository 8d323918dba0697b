// The system clipboard: formats by number (the standard ones below, and named ones registered
// from 0xC000 up), each holding a block of bytes. Two back ends: the desktop clipboard through
// Qt, every format under a MIME type of its own, and an in-memory clipboard for tests and for a
// program run without a desktop.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"

class QMimeData;
class TGraphic;

MVX_DECLARE_EXCEPTION(EClipboardException, Exception);

// Standard clipboard formats, by the system's numbers.
inline constexpr uint32_t CF_TEXT = 1;    // single-byte text ending in a zero byte
inline constexpr uint32_t CF_BITMAP = 2;  // here: the picture's BMP file
inline constexpr uint32_t CF_METAFILEPICT = 3;
inline constexpr uint32_t CF_DIB = 8;
inline constexpr uint32_t CF_UNICODETEXT = 13;  // UTF-16 little-endian text ending in a zero unit
inline constexpr uint32_t CF_ENHMETAFILE = 14;  // here: the picture's metafile file
inline constexpr uint32_t CF_HDROP = 15;  // here: a list of file URIs, one a line ("text/uri-list")

namespace mvx {
// The MIME type of a format: "text/rtf" for "Rich Text Format", "text/html" for "HTML Format",
// "image/png" for "PNG", "image/jpeg" for "JFIF", "application/x-mvx-" and the lower-cased name
// with "-" for every run of other characters for other names; the standard formats have types
// of their own. NameOfFormat gives the registered name of a format from 0xC000 up. "" for an
// unknown number.
std::string ClipboardMimeType(uint32_t Format, const std::function<std::string(uint32_t)>& NameOfFormat);

// The desktop's "text/html" holds a page as it is (UTF-8, or UTF-16 with a byte-order mark);
// the clipboard's "HTML Format" is a block with a header of byte offsets ("Version:",
// "StartHTML:", "EndHTML:", "StartFragment:", "EndFragment:") before UTF-8 HTML.
// CFHTMLFromPage wraps a page into such a block: the page converted to UTF-8 is the context,
// and the fragment is what lies between "<!--StartFragment-->" and "<!--EndFragment-->" when
// both are there, else the body element's content, else the whole page. A page that already
// begins with "Version:" is returned as it is.
std::string CFHTMLFromPage(std::string_view Page);
// The HTML of an "HTML Format" block: its context, StartHTML to EndHTML (a negative StartHTML
// or EndHTML standing for StartFragment or EndFragment). A block whose header does not read, or
// whose offsets do not lie in order inside it, is returned as it is.
std::string PageOfCFHTML(std::string_view Block);

inline constexpr const char* SCannotOpenClipboard = "Cannot open clipboard";
inline constexpr const char* SUnsupportedClipboardFormat = "Unsupported clipboard format";
}  // namespace mvx

// The clipboard as the engine uses it. Open and Close nest: only the outermost pair opens and
// closes the back end, so a writer that opens the clipboard around its own work may run inside
// a caller's open clipboard. Every write opens the clipboard around itself when the caller has
// not. Not copyable.
class TClipboard {
public:
  TClipboard() = default;
  virtual ~TClipboard() = default;
  TClipboard(const TClipboard&) = delete;
  TClipboard& operator=(const TClipboard&) = delete;

  // False when another program holds the clipboard (nothing is opened then).
  bool Open();
  // Closes one Open; the last one hands what was placed over to the system.
  void Close();
  bool IsOpen() const { return FOpenCount > 0; }

  // Empties the clipboard; raises EClipboardException "Cannot open clipboard" when it cannot be
  // opened.
  void Clear();
  // Places Bytes as Format, replacing what the format held. False when no block of that size can
  // be had; the format then keeps what it held. Raises as Clear does.
  bool SetBlock(uint32_t Format, std::string_view Bytes);
  // Places Text as CF_TEXT with its terminating zero byte; false as SetBlock.
  bool SetTextBuf(std::string_view Text);
  // Places a picture in the format of its class: a TBitmap as CF_BITMAP, a TMetafile as
  // CF_ENHMETAFILE, each as the bytes its SaveToStream writes. Raises EClipboardException
  // "Unsupported clipboard format" for any other class (nothing is placed), and as Clear does.
  void AssignGraphic(TGraphic& Graphic);

  // Reading: whether Format is present, and its bytes ("" when absent).
  virtual bool HasFormat(uint32_t Format) const = 0;
  virtual std::string GetBlock(uint32_t Format) const = 0;

protected:
  virtual bool DoOpen() = 0;
  virtual void DoClose() = 0;
  virtual void DoClear() = 0;
  virtual bool DoSetBlock(uint32_t Format, std::string_view Bytes) = 0;

private:
  // Opens around one write unless the caller holds the clipboard open.
  class TWriteScope;
  int32_t FOpenCount = 0;
};

// The clipboard held in memory. Busy stands for another program holding the clipboard (Open
// fails); a block longer than MemoryLimit cannot be had (negative: no limit). Events records
// what reached the back end, in order: "open", "close", "clear" and "set <format number>".
class TMemoryClipboard : public TClipboard {
public:
  bool HasFormat(uint32_t Format) const override { return Formats.count(Format) != 0; }
  std::string GetBlock(uint32_t Format) const override;

  std::map<uint32_t, std::string> Formats;
  std::vector<std::string> Events;
  bool Busy = false;
  int64_t MemoryLimit = -1;

protected:
  bool DoOpen() override;
  void DoClose() override;
  void DoClear() override;
  bool DoSetBlock(uint32_t Format, std::string_view Bytes) override;
};

// The desktop clipboard through QGuiApplication's clipboard (which must exist). Formats placed
// while the clipboard is open are collected and handed over together at the last Close; until
// then the desktop keeps what it had, and formats not cleared are carried over. Each format
// goes under MimeTypeOf; besides, UTF-16 text (or else single-byte text, in the system code
// page) is also offered as plain text and a bitmap as an image, for other programs. "HTML
// Format" goes to "text/html" without its header (mvx::PageOfCFHTML), as other programs place
// it there, and reads back with one (mvx::CFHTMLFromPage).
class TQtClipboard : public TClipboard {
public:
  // NameOfFormat gives the registered name of a format from 0xC000 up ("" for an unknown one).
  explicit TQtClipboard(std::function<std::string(uint32_t)> NameOfFormat);
  ~TQtClipboard() override;

  bool HasFormat(uint32_t Format) const override;
  std::string GetBlock(uint32_t Format) const override;
  // mvx::ClipboardMimeType with this clipboard's names.
  std::string MimeTypeOf(uint32_t Format) const;

protected:
  bool DoOpen() override;
  void DoClose() override;
  void DoClear() override;
  bool DoSetBlock(uint32_t Format, std::string_view Bytes) override;

private:
  const QMimeData* Current() const;

  std::function<std::string(uint32_t)> FNameOfFormat;
  std::unique_ptr<QMimeData> FPending;  // formats collected while open
};

namespace mvx {
// The clipboard copy and paste use: the one installed by start-up (or a test), else a
// process-wide in-memory clipboard. Install returns the one installed before; the caller keeps
// ownership of what it installs and must reinstall the previous one before destroying it.
TClipboard& Clipboard();
TClipboard* InstallClipboard(TClipboard* Clipboard);
}  // namespace mvx
