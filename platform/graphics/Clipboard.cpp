/*
 * Moves data between the program and a clipboard as blocks of bytes keyed by platform format
 * numbers. The base class counts nested opens and wraps each write in an open and close, leaving
 * the storage to the Do methods of two back ends: one keeps blocks in a map with a log of events,
 * the other translates them to MIME types for Qt. The Qt back end gathers its writes in FPending
 * and hands them to the desktop at the last close, so several writes between one Open and Close
 * are published together. HTML is held there as a bare page and gains or loses its offset header
 * on the way through. Clipboard() gives the installed object, or an in-memory one when none is
 * installed.
 */
#include "platform/graphics/Clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <cctype>
#include <cstdio>
#include <new>
#include <optional>

#include "platform/CodePage.h"
#include "platform/Stream.h"
#include "platform/graphics/Graphic.h"

// --- TClipboard ------------------------------------------------------------------------------

class TClipboard::TWriteScope {
public:
  // Opens for the length of one write. When Open fails the constructor throws, so the destructor
  // doesn't run and no Close goes unpaired. Inside a caller's own Open this only raises the count
  // and lowers it again.
  explicit TWriteScope(TClipboard& Clipboard) : FClipboard(Clipboard) {
    if (!FClipboard.Open())
      throw EClipboardException(mvx::SCannotOpenClipboard);
  }
  ~TWriteScope() { FClipboard.Close(); }
  TWriteScope(const TWriteScope&) = delete;
  TWriteScope& operator=(const TWriteScope&) = delete;

private:
  TClipboard& FClipboard;
};

// Only the first open reaches DoOpen. The count rises after that succeeds, so a failed Open must
// not be matched with a Close.
bool TClipboard::Open() {
  if (FOpenCount == 0 && !DoOpen())
    return false;
  ++FOpenCount;
  return true;
}

// The outermost Close runs DoClose; a Close with nothing open is ignored, so the count can't go
// below zero.
void TClipboard::Close() {
  if (FOpenCount == 0)
    return;
  if (--FOpenCount == 0)
    DoClose();
}

void TClipboard::Clear() {
  TWriteScope Scope(*this);
  DoClear();
}

// Fails in two ways: a clipboard that can't be opened throws from the scope, outside the try,
// while a refused block or exhausted memory gives false.
bool TClipboard::SetBlock(uint32_t Format, std::string_view Bytes) {
  TWriteScope Scope(*this);
  try {
    return DoSetBlock(Format, Bytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// CF_TEXT is null-terminated, so the block is one byte longer than Text: "abc" becomes 4 bytes.
// Reserving that size first keeps the one allocation made here inside the try.
bool TClipboard::SetTextBuf(std::string_view Text) {
  std::string Block;
  try {
    Block.reserve(Text.size() + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  Block.append(Text);
  Block.push_back('\0');
  return SetBlock(CF_TEXT, Block);
}

// The class name must match exactly, so a descendant with another name is refused. That happens
// before anything is opened, which leaves the clipboard's contents as they were.
void TClipboard::AssignGraphic(TGraphic& Graphic) {
  const std::string Class = Graphic.ClassName();
  uint32_t Format = 0;
  if (Class == "TBitmap")
    Format = CF_BITMAP;
  else if (Class == "TMetafile")
    Format = CF_ENHMETAFILE;
  else
    throw EClipboardException(mvx::SUnsupportedClipboardFormat);
  TMemoryStream Stream;
  Graphic.SaveToStream(Stream);
  // A view into the stream's memory, not a copy: Stream has to outlive the SetBlock call.
  const std::string_view Bytes(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
  if (!SetBlock(Format, Bytes))
    throw EOutOfMemory("Out of memory");
}

// --- TMemoryClipboard ------------------------------------------------------------------------

std::string TMemoryClipboard::GetBlock(uint32_t Format) const {
  // A missing format and a stored empty block both come back as an empty string.
  const auto Found = Formats.find(Format);
  return Found != Formats.end() ? Found->second : std::string();
}

// A busy clipboard refuses before anything is logged, so Events holds only opens that succeeded.
bool TMemoryClipboard::DoOpen() {
  if (Busy)
    return false;
  Events.emplace_back("open");
  return true;
}

void TMemoryClipboard::DoClose() {
  Events.emplace_back("close");
}

void TMemoryClipboard::DoClear() {
  Events.emplace_back("clear");
  Formats.clear();
}

bool TMemoryClipboard::DoSetBlock(uint32_t Format, std::string_view Bytes) {
  // A negative limit means none. With a limit of 4, a block of 4 bytes is stored and one of 5 is
  // refused, leaving the log and the old block untouched.
  if (MemoryLimit >= 0 && int64_t(Bytes.size()) > MemoryLimit)
    return false;
  Events.push_back("set " + std::to_string(Format));
  Formats[Format] = std::string(Bytes);
  return true;
}

// --- The HTML block ---------------------------------------------------------------------------

namespace {

constexpr std::string_view HTMLVersionKey = "Version:";

char LowerAscii(char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C; }

// The first place of Needle (lower case) in Text at From or after, in any case; npos for none.
size_t FindNoCase(std::string_view Text, std::string_view Needle, size_t From = 0) {
  if (Needle.size() > Text.size())
    return std::string_view::npos;
  for (size_t I = From; I + Needle.size() <= Text.size(); ++I) {
    size_t J = 0;
    while (J < Needle.size() && LowerAscii(Text[I + J]) == Needle[J])
      ++J;
    if (J == Needle.size())
      return I;
  }
  return std::string_view::npos;
}

// The page as UTF-8: UTF-16 with a byte-order mark converted, a UTF-8 byte-order mark dropped.
std::string PageAsUTF8(std::string_view Page) {
  // The mark is compared as bytes; substr shortens itself on a page smaller than the mark, which
  // then simply doesn't match.
  const auto Starts = [&](std::string_view Mark) { return Page.substr(0, Mark.size()) == Mark; };
  if (Starts("\xEF\xBB\xBF"))
    return std::string(Page.substr(3));
  const bool Little = Starts("\xFF\xFE"), Big = Starts("\xFE\xFF");
  if (!Little && !Big)
    return std::string(Page);
  std::u16string Units;
  Units.reserve(Page.size() / 2);
  // Starts after the two mark bytes and joins pairs by byte order: FF FE 41 00 gives 0x0041. An
  // odd last byte is dropped.
  for (size_t I = 2; I + 1 < Page.size(); I += 2) {
    const uint16_t First = uint8_t(Page[I]), Second = uint8_t(Page[I + 1]);
    Units.push_back(char16_t(Little ? First | Second << 8 : First << 8 | Second));
  }
  const QByteArray Bytes = QString::fromUtf16(Units.data(), qsizetype(Units.size())).toUtf8();
  return std::string(Bytes.constData(), size_t(Bytes.size()));
}

// The bounds of the fragment in a page: between the two markers, else the body's content,
// else the whole.
std::pair<size_t, size_t> FragmentOfPage(std::string_view Page) {
  static constexpr std::string_view StartMarker = "<!--startfragment-->";
  static constexpr std::string_view EndMarker = "<!--endfragment-->";
  // Both markers must be present, the end one after the start one; otherwise the body decides.
  const size_t Start = FindNoCase(Page, StartMarker);
  if (Start != std::string_view::npos) {
    const size_t End = FindNoCase(Page, EndMarker, Start + StartMarker.size());
    if (End != std::string_view::npos)
      return {Start + StartMarker.size(), End};
  }
  for (size_t Body = FindNoCase(Page, "<body"); Body != std::string_view::npos;
       Body = FindNoCase(Page, "<body", Body + 1)) {
    const size_t After = Body + 5;
    if (After < Page.size() && Page[After] != '>' && Page[After] != '/' &&
        !std::isspace(static_cast<unsigned char>(Page[After])))
      continue;  // another element whose name begins with "body"
    // Skips the attributes of the tag, so the content starts after its closing bracket. Without a
    // closing body tag it runs to the end of the page.
    const size_t Open = Page.find('>', After);
    if (Open == std::string_view::npos)
      break;
    const size_t Close = FindNoCase(Page, "</body", Open + 1);
    return {Open + 1, Close == std::string_view::npos ? Page.size() : Close};
  }
  return {0, Page.size()};
}

// The signed decimal number after Key in the header; none without the key or digits.
std::optional<int64_t> HeaderNumber(std::string_view Block, std::string_view Key) {
  // Takes the first occurrence of Key, which is the header's as long as the header comes before
  // the page and has that key.
  const size_t Found = Block.find(Key);
  if (Found == std::string_view::npos)
    return std::nullopt;
  size_t At = Found + Key.size();
  const bool Negative = At < Block.size() && Block[At] == '-';
  if (Negative || (At < Block.size() && Block[At] == '+'))
    ++At;
  int64_t Value = 0;
  size_t Digits = 0;
  for (; At < Block.size() && Block[At] >= '0' && Block[At] <= '9'; ++At, ++Digits) {
    // Eighteen digits always fit in int64_t, so stopping at a nineteenth keeps the multiplication
    // from overflowing.
    if (Digits == 18)
      return std::nullopt;  // no block is that long
    Value = Value * 10 + (Block[At] - '0');
  }
  if (Digits == 0)
    return std::nullopt;
  return Negative ? -Value : Value;
}

}  // namespace

// A page that already starts with the version key is returned unchanged, so a ready-made block
// doesn't get a second header.
std::string mvx::CFHTMLFromPage(std::string_view Page) {
  if (Page.substr(0, HTMLVersionKey.size()) == HTMLVersionKey)
    return std::string(Page);
  // The conversion has to come before the offsets are taken, since they count bytes of the UTF-8
  // text that ends up in the block.
  const std::string Html = PageAsUTF8(Page);
  const auto [FragmentStart, FragmentEnd] = FragmentOfPage(Html);
  static constexpr const char* HeaderFormat =
      "Version:0.9\r\nStartHTML:%010lld\r\nEndHTML:%010lld\r\nStartFragment:%010lld\r\nEndFragment:%010lld\r\n";
  // Numbers are padded to ten digits, so a header of zeros is as long as the real one: 105 bytes.
  // For the page "<body>hi</body>" the fragment is at 6 to 8, giving StartHTML 105, EndHTML 120,
  // StartFragment 111 and EndFragment 113.
  const int HeaderSize = std::snprintf(nullptr, 0, HeaderFormat, 0LL, 0LL, 0LL, 0LL);
  const long long Base = HeaderSize;
  // One byte extra for the null snprintf writes; the resize below removes it before the page is
  // appended.
  std::string Block(size_t(HeaderSize) + 1, '\0');
  std::snprintf(Block.data(), Block.size(), HeaderFormat, Base, Base + (long long)Html.size(),
                Base + (long long)FragmentStart, Base + (long long)FragmentEnd);
  Block.resize(size_t(HeaderSize));
  Block += Html;
  return Block;
}

// Undoes CFHTMLFromPage by cutting out the part from StartHTML to EndHTML. When the header is
// absent, incomplete or inconsistent the whole input is returned rather than nothing.
std::string mvx::PageOfCFHTML(std::string_view Block) {
  if (Block.substr(0, HTMLVersionKey.size()) != HTMLVersionKey)
    return std::string(Block);
  std::optional<int64_t> StartHTML = HeaderNumber(Block, "StartHTML:"), EndHTML = HeaderNumber(Block, "EndHTML:");
  const std::optional<int64_t> StartFragment = HeaderNumber(Block, "StartFragment:"),
                               EndFragment = HeaderNumber(Block, "EndFragment:");
  if (!StartHTML || !EndHTML || !StartFragment || !EndFragment)
    return std::string(Block);
  // A negative offset, such as -1, stands for no surrounding page, so the fragment's own bound is
  // used.
  if (*StartHTML < 0)
    StartHTML = StartFragment;
  if (*EndHTML < 0)
    EndHTML = EndFragment;
  // The offsets come from the block itself; this order keeps the fragment within the page and the
  // page within the block, so the substr below can't throw or wrap round.
  if (!(0 <= *StartHTML && *StartHTML <= *StartFragment && *StartFragment <= *EndFragment &&
        *EndFragment <= *EndHTML && *EndHTML <= int64_t(Block.size())))
    return std::string(Block);
  return std::string(Block.substr(size_t(*StartHTML), size_t(*EndHTML - *StartHTML)));
}

// --- TQtClipboard ----------------------------------------------------------------------------

namespace {

constexpr const char* HTMLMimeType = "text/html";

std::string MimeTypeOfName(const std::string& Name) {
  if (Name.empty())
    return std::string();
  // Other programs know these two by their usual types.
  if (QString::fromStdString(Name).compare(QStringLiteral("Rich Text Format"),
                                           Qt::CaseInsensitive) == 0)
    return "text/rtf";
  if (QString::fromStdString(Name).compare(QStringLiteral("HTML Format"), Qt::CaseInsensitive) == 0)
    return "text/html";
  // Pictures other programs place in their own file formats.
  if (QString::fromStdString(Name).compare(QStringLiteral("PNG"), Qt::CaseInsensitive) == 0)
    return "image/png";
  if (QString::fromStdString(Name).compare(QStringLiteral("JFIF"), Qt::CaseInsensitive) == 0)
    return "image/jpeg";
  // Other names become lower-case words joined by single dashes: "My Format (2)" gives
  // "application/x-mvx-my-format-2". A dash is written only when another letter or digit follows,
  // so none is left at the end, and the prefix's own dash absorbs leading separators.
  std::string Type = "application/x-mvx-";
  bool Separated = false;
  for (const char Char : Name) {
    if (std::isalnum(static_cast<unsigned char>(Char))) {
      if (Separated && Type.back() != '-')
        Type.push_back('-');
      Type.push_back(char(std::tolower(static_cast<unsigned char>(Char))));
      Separated = false;
    } else {
      Separated = true;
    }
  }
  return Type;
}

// Text in some character set (not a list of URIs, which Qt also answers as text).
bool HasPlainText(const QMimeData& Data) {
  for (const QString& Type : Data.formats())
    if (Type.startsWith(QStringLiteral("text/plain")))
      return true;
  return false;
}

// Null while there is no application object, as Qt's clipboard needs one; callers have to check.
QClipboard* DesktopClipboard() {
  return QGuiApplication::instance() != nullptr ? QGuiApplication::clipboard() : nullptr;
}

}  // namespace

TQtClipboard::TQtClipboard(std::function<std::string(uint32_t)> NameOfFormat)
    : FNameOfFormat(std::move(NameOfFormat)) {}

// Defaulted here, where QMimeData is a complete type, as deleting FPending requires. Formats still
// pending are dropped, not published.
TQtClipboard::~TQtClipboard() = default;

// An empty result means the format can't be carried: HasFormat then answers false, GetBlock an
// empty string and DoSetBlock refuses. CF_BITMAP and CF_DIB share one type, so they also share one
// stored block.
std::string mvx::ClipboardMimeType(uint32_t Format, const std::function<std::string(uint32_t)>& NameOfFormat) {
  switch (Format) {
  case CF_TEXT:
    return "text/plain;charset=windows-" + std::to_string(mvx::SystemCodePage());
  case CF_UNICODETEXT:
    return "text/plain;charset=utf-16le";
  case CF_BITMAP:
  case CF_DIB:
    return "image/bmp";
  case CF_ENHMETAFILE:
    return "image/emf";
  case CF_METAFILEPICT:
    return "image/wmf";
  case CF_HDROP:
    return "text/uri-list";
  default:
    break;
  }
  // Only numbers from 0xC000 up, the platform's range for registered formats, are looked up by
  // name.
  if (Format < 0xC000 || !NameOfFormat)
    return std::string();
  return MimeTypeOfName(NameOfFormat(Format));
}

std::string TQtClipboard::MimeTypeOf(uint32_t Format) const {
  return mvx::ClipboardMimeType(Format, FNameOfFormat);
}

// While the clipboard is open, reads see the pending formats, including writes not yet published.
// The pointer stays owned by FPending or the desktop clipboard and should be used at once, since a
// change of contents can invalidate it.
const QMimeData* TQtClipboard::Current() const {
  if (FPending)
    return FPending.get();
  QClipboard* Desktop = DesktopClipboard();
  return Desktop != nullptr ? Desktop->mimeData() : nullptr;
}

bool TQtClipboard::HasFormat(uint32_t Format) const {
  const std::string Type = MimeTypeOf(Format);
  const QMimeData* Data = Current();
  if (Type.empty() || Data == nullptr)
    return false;
  // Other programs place text in a character set of their choice: it reads as UTF-16 text.
  return Data->hasFormat(QString::fromStdString(Type)) || (Format == CF_UNICODETEXT && HasPlainText(*Data));
}

std::string TQtClipboard::GetBlock(uint32_t Format) const {
  const std::string Type = MimeTypeOf(Format);
  const QMimeData* Data = Current();
  if (Type.empty() || Data == nullptr)
    return std::string();
  const QString MimeType = QString::fromStdString(Type);
  // The exact UTF-16 type is preferred; other plain text is decoded by Qt and rebuilt as a
  // null-terminated little-endian block, so U+20AC is stored as AC 20.
  if (Format == CF_UNICODETEXT && !Data->hasFormat(MimeType) && HasPlainText(*Data)) {
    const QString Text = Data->text();
    std::string Block;
    for (const QChar Char : Text) {
      Block.push_back(char(Char.unicode() & 0xFF));
      Block.push_back(char(Char.unicode() >> 8));
    }
    Block.append(2, '\0');
    return Block;
  }
  const QByteArray Held = Data->data(MimeType);
  // Callers expect the offset header, while the desktop holds a bare page; DoSetBlock does the
  // reverse.
  if (Type == HTMLMimeType)
    return mvx::CFHTMLFromPage(std::string_view(Held.constData(), size_t(Held.size())));
  return std::string(Held.constData(), size_t(Held.size()));
}

bool TQtClipboard::DoOpen() {
  QClipboard* Desktop = DesktopClipboard();
  if (Desktop == nullptr)
    return false;
  // A fresh object is needed because the desktop owns its current one. The old formats are copied
  // in, since publishing replaces everything the desktop holds.
  FPending = std::make_unique<QMimeData>();
  // Formats stay until the clipboard is emptied, as they would on the system's clipboard.
  if (const QMimeData* Old = Desktop->mimeData())
    for (const QString& Type : Old->formats())
      FPending->setData(Type, Old->data(Type));
  return true;
}

void TQtClipboard::DoClose() {
  QClipboard* Desktop = DesktopClipboard();
  if (Desktop != nullptr && FPending)
    Desktop->setMimeData(FPending.release());  // the desktop clipboard owns it now
  // Matters when the desktop clipboard has gone: the pending formats are then discarded. After a
  // release the pointer is already null.
  FPending.reset();
}

// Empties only the pending set; the desktop keeps its contents until DoClose.
void TQtClipboard::DoClear() {
  if (FPending)
    FPending->clear();
}

bool TQtClipboard::DoSetBlock(uint32_t Format, std::string_view Bytes) {
  const std::string Type = MimeTypeOf(Format);
  if (Type.empty() || !FPending)
    return false;
  if (Type == HTMLMimeType) {
    const std::string Page = mvx::PageOfCFHTML(Bytes);
    FPending->setData(QString::fromStdString(Type), QByteArray(Page.data(), qsizetype(Page.size())));
    return true;
  }
  // The exact bytes are kept under the format's own type, so GetBlock returns them unchanged; the
  // plain text or image added below is an extra form of the same data.
  FPending->setData(QString::fromStdString(Type),
                    QByteArray(Bytes.data(), qsizetype(Bytes.size())));
  // What other programs read.
  if (Format == CF_UNICODETEXT) {
    std::u16string Units;
    // Stops at the terminating null, which isn't part of the text, and ignores an odd last byte.
    for (size_t I = 0; I + 1 < Bytes.size(); I += 2) {
      const char16_t Unit = char16_t(uint8_t(Bytes[I]) | (uint16_t(uint8_t(Bytes[I + 1])) << 8));
      if (Unit == 0)
        break;
      Units.push_back(Unit);
    }
    FPending->setText(QString::fromUtf16(Units.data(), qsizetype(Units.size())));
  } else if (Format == CF_TEXT &&
             !FPending->hasFormat(QString::fromStdString(MimeTypeOf(CF_UNICODETEXT)))) {
    // Without a null, find gives npos and the whole block is taken. This branch is skipped when
    // Unicode text is already pending, so the fuller text wins in whichever order the two are set.
    const std::string_view Text = Bytes.substr(0, Bytes.find('\0'));
    const WideString Wide = mvx::AnsiToWide(mvx::CP_ACP, Text);
    FPending->setText(QString::fromUtf16(Wide.data(), qsizetype(Wide.size())));
  } else if (Format == CF_BITMAP) {
    const QImage Image = QImage::fromData(QByteArray(Bytes.data(), qsizetype(Bytes.size())), "BMP");
    // A block that doesn't decode as BMP is still kept as bytes; only the image form is left out.
    if (!Image.isNull())
      FPending->setImageData(Image);
  }
  return true;
}

// --- The clipboard in use --------------------------------------------------------------------

namespace mvx {

namespace {
TClipboard* InstalledClipboard = nullptr;  // borrowed from whoever installed it
}  // namespace

TClipboard& Clipboard() {
  if (InstalledClipboard != nullptr)
    return *InstalledClipboard;
  static TMemoryClipboard Fallback;  // built on first use, never at load time
  return Fallback;
}

// Ownership stays with the caller, who must keep the object alive while it is installed. The
// returned pointer lets a caller put the previous one back; passing null returns Clipboard() to
// the fallback.
TClipboard* InstallClipboard(TClipboard* Clipboard) {
  TClipboard* Previous = InstalledClipboard;
  InstalledClipboard = Clipboard;
  return Previous;
}

}  // namespace mvx
