#include "platform/graphics/Clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <cctype>
#include <new>

#include "platform/CodePage.h"
#include "platform/Stream.h"
#include "platform/graphics/Graphic.h"

// --- TClipboard ------------------------------------------------------------------------------

class TClipboard::TWriteScope {
public:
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

bool TClipboard::Open() {
  if (FOpenCount == 0 && !DoOpen())
    return false;
  ++FOpenCount;
  return true;
}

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

bool TClipboard::SetBlock(uint32_t Format, std::string_view Bytes) {
  TWriteScope Scope(*this);
  try {
    return DoSetBlock(Format, Bytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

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
  const std::string_view Bytes(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
  if (!SetBlock(Format, Bytes))
    throw EOutOfMemory("Out of memory");
}

// --- TMemoryClipboard ------------------------------------------------------------------------

std::string TMemoryClipboard::GetBlock(uint32_t Format) const {
  const auto Found = Formats.find(Format);
  return Found != Formats.end() ? Found->second : std::string();
}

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
  if (MemoryLimit >= 0 && int64_t(Bytes.size()) > MemoryLimit)
    return false;
  Events.push_back("set " + std::to_string(Format));
  Formats[Format] = std::string(Bytes);
  return true;
}

// --- TQtClipboard ----------------------------------------------------------------------------

namespace {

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

QClipboard* DesktopClipboard() {
  return QGuiApplication::instance() != nullptr ? QGuiApplication::clipboard() : nullptr;
}

}  // namespace

TQtClipboard::TQtClipboard(std::function<std::string(uint32_t)> NameOfFormat)
    : FNameOfFormat(std::move(NameOfFormat)) {}

TQtClipboard::~TQtClipboard() = default;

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
  if (Format < 0xC000 || !NameOfFormat)
    return std::string();
  return MimeTypeOfName(NameOfFormat(Format));
}

std::string TQtClipboard::MimeTypeOf(uint32_t Format) const {
  return mvx::ClipboardMimeType(Format, FNameOfFormat);
}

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
  return Data->data(MimeType).toStdString();
}

bool TQtClipboard::DoOpen() {
  QClipboard* Desktop = DesktopClipboard();
  if (Desktop == nullptr)
    return false;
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
  FPending.reset();
}

void TQtClipboard::DoClear() {
  if (FPending)
    FPending->clear();
}

bool TQtClipboard::DoSetBlock(uint32_t Format, std::string_view Bytes) {
  const std::string Type = MimeTypeOf(Format);
  if (Type.empty() || !FPending)
    return false;
  FPending->setData(QString::fromStdString(Type),
                    QByteArray(Bytes.data(), qsizetype(Bytes.size())));
  // What other programs read.
  if (Format == CF_UNICODETEXT) {
    std::u16string Units;
    for (size_t I = 0; I + 1 < Bytes.size(); I += 2) {
      const char16_t Unit = char16_t(uint8_t(Bytes[I]) | (uint16_t(uint8_t(Bytes[I + 1])) << 8));
      if (Unit == 0)
        break;
      Units.push_back(Unit);
    }
    FPending->setText(QString::fromUtf16(Units.data(), qsizetype(Units.size())));
  } else if (Format == CF_TEXT &&
             !FPending->hasFormat(QString::fromStdString(MimeTypeOf(CF_UNICODETEXT)))) {
    const std::string_view Text = Bytes.substr(0, Bytes.find('\0'));
    const WideString Wide = mvx::AnsiToWide(mvx::CP_ACP, Text);
    FPending->setText(QString::fromUtf16(Wide.data(), qsizetype(Wide.size())));
  } else if (Format == CF_BITMAP) {
    const QImage Image = QImage::fromData(QByteArray(Bytes.data(), qsizetype(Bytes.size())), "BMP");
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

TClipboard* InstallClipboard(TClipboard* Clipboard) {
  TClipboard* Previous = InstalledClipboard;
  InstalledClipboard = Clipboard;
  return Previous;
}

}  // namespace mvx
