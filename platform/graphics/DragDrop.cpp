/*
 * Carries blocks of bytes, keyed by clipboard format number, through drag and drop. A drag starts
 * from format data held in memory, which is turned into Qt MIME data and run as a QDrag, with the
 * resulting action translated back to an effect value. In the other direction, Qt MIME data is
 * read as numbered formats, with plain text and URLs standing in where the format's own MIME type
 * is absent. File lists travel as URI text, and a pair of functions converts them to and from
 * paths. An in-memory drag passes the same data to a callback instead of Qt.
 */
#include "platform/graphics/DragDrop.h"

#include <QByteArray>
#include <QDrag>
#include <QList>
#include <QMimeData>
#include <QString>
#include <QUrl>
#include <cctype>

#include "platform/graphics/Clipboard.h"

// --- TMemoryFormatData ---------------------------------------------------------------------------

void TMemoryFormatData::Set(uint32_t Format, std::string Bytes) {
  // A format set again keeps its place in the list, so Formats reports the order in which formats
  // were first set, and no format appears twice.
  for (auto& Block : FBlocks)
    if (Block.first == Format) {
      Block.second = std::move(Bytes);
      return;
    }
  FBlocks.emplace_back(Format, std::move(Bytes));
}

std::vector<uint32_t> TMemoryFormatData::Formats() const {
  std::vector<uint32_t> Result;
  for (const auto& Block : FBlocks)
    Result.push_back(Block.first);
  return Result;
}

bool TMemoryFormatData::HasFormat(uint32_t Format) const {
  for (const auto& Block : FBlocks)
    if (Block.first == Format)
      return true;
  return false;
}

// An absent format and an empty block both give ""; HasFormat tells them apart.
std::string TMemoryFormatData::GetData(uint32_t Format) const {
  for (const auto& Block : FBlocks)
    if (Block.first == Format)
      return Block.second;
  return std::string();
}

// --- File lists as URIs ------------------------------------------------------------------------

namespace mvx {

namespace {
int HexValue(char C) {
  if (C >= '0' && C <= '9')
    return C - '0';
  if (C >= 'a' && C <= 'f')
    return C - 'a' + 10;
  if (C >= 'A' && C <= 'F')
    return C - 'A' + 10;
  return -1;
}

// Only Text is lower-cased, so Prefix must already be in lower case. The cast keeps bytes above
// 127 from reaching tolower as negative values, which it does not accept.
bool StartsWithNoCase(std::string_view Text, std::string_view Prefix) {
  if (Text.size() < Prefix.size())
    return false;
  for (size_t I = 0; I < Prefix.size(); ++I)
    if (std::tolower(static_cast<unsigned char>(Text[I])) != Prefix[I])
      return false;
  return true;
}

// The path of one "file:" URI, or "" when it names no local file.
std::string PathOfUri(std::string_view Uri) {
  if (!StartsWithNoCase(Uri, "file:"))
    return std::string();
  Uri.remove_prefix(5);
  if (Uri.substr(0, 2) == "//") {
    Uri.remove_prefix(2);
    const size_t Slash = Uri.find('/');
    if (Slash == std::string_view::npos)
      return std::string();
    const std::string_view Host = Uri.substr(0, Slash);
    if (!Host.empty() && !StartsWithNoCase(Host, "localhost"))
      return std::string();
    Uri.remove_prefix(Slash);
  }
  if (Uri.empty() || Uri[0] != '/')
    return std::string();
  std::string Path;
  for (size_t I = 0; I < Uri.size(); ++I) {
    // "%20" becomes 2 * 16 + 0 = 32, a space. A "%" without two hex digits after it is kept as an
    // ordinary character.
    if (Uri[I] == '%' && I + 2 < Uri.size() && HexValue(Uri[I + 1]) >= 0 && HexValue(Uri[I + 2]) >= 0) {
      const char Byte = char(HexValue(Uri[I + 1]) * 16 + HexValue(Uri[I + 2]));
      if (Byte == '\0')
        return std::string();  // a file name never holds a zero byte
      Path.push_back(Byte);
      I += 2;
    } else {
      Path.push_back(Uri[I]);
    }
  }
  return Path;
}
}  // namespace

std::vector<std::string> FileNamesFromUriList(std::string_view List) {
  std::vector<std::string> Result;
  while (!List.empty()) {
    const size_t End = List.find('\n');
    std::string_view Line = List.substr(0, End);
    List = End == std::string_view::npos ? std::string_view() : List.substr(End + 1);
    // Lines may end in CR LF, and a block may carry terminating zero bytes; either would otherwise
    // become part of the last file name.
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == '\0'))
      Line.remove_suffix(1);
    // In a URI list, a line starting with "#" is a comment.
    if (Line.empty() || Line[0] == '#')
      continue;
    std::string Path = PathOfUri(Line);
    if (!Path.empty())
      Result.push_back(std::move(Path));
  }
  return Result;
}

std::string UriListFromFileNames(const std::vector<std::string>& FileNames) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string Result;
  for (const std::string& Name : FileNames) {
    Result += "file://";
    for (const char C : Name) {
      // Unsigned, so that the shift below yields an index from 0 to 15 for bytes above 127 too.
      const auto Byte = static_cast<unsigned char>(C);
      if (std::isalnum(Byte) || C == '/' || C == '-' || C == '_' || C == '.' || C == '~') {
        Result.push_back(C);
      } else {
        Result.push_back('%');
        Result.push_back(Digits[Byte >> 4]);
        Result.push_back(Digits[Byte & 15]);
      }
    }
    Result += "\r\n";
  }
  return Result;
}

}  // namespace mvx

// --- Qt ----------------------------------------------------------------------------------------

namespace {

QString TypeOf(uint32_t Format, const std::function<std::string(uint32_t)>& NameOfFormat) {
  return QString::fromStdString(mvx::ClipboardMimeType(Format, NameOfFormat));
}

// Writes each unit low byte first and ends with a zero unit: "A" becomes the bytes 41 00 00 00.
std::string Utf16Block(const QString& Text) {
  std::string Bytes;
  Bytes.reserve(size_t(Text.size()) * 2 + 2);
  for (const QChar Char : Text) {
    Bytes.push_back(char(Char.unicode() & 0xFF));
    Bytes.push_back(char(Char.unicode() >> 8));
  }
  Bytes.append(2, '\0');
  return Bytes;
}

// Text of a UTF-16 block up to its first zero unit.
QString TextOfUtf16Block(const std::string& Bytes) {
  QString Text;
  // Stepping by whole pairs ignores an odd byte at the end. Surrogate pairs survive because their
  // two units are appended one after the other.
  for (size_t I = 0; I + 1 < Bytes.size(); I += 2) {
    const char16_t Unit = char16_t(uint8_t(Bytes[I]) | (uint16_t(uint8_t(Bytes[I + 1])) << 8));
    if (Unit == 0)
      break;
    Text.append(QChar(Unit));
  }
  return Text;
}

// Matches by prefix, so that a type with parameters, such as "text/plain;charset=utf-8", counts
// too.
bool HasPlainText(const QMimeData& Data) {
  for (const QString& Type : Data.formats())
    if (Type.startsWith(QStringLiteral("text/plain")))
      return true;
  return false;
}

constexpr uint32_t StandardFormats[] = {CF_TEXT, CF_BITMAP, CF_DIB, CF_UNICODETEXT, CF_ENHMETAFILE, CF_HDROP};

}  // namespace

TQtFormatData::TQtFormatData(const QMimeData& Data, std::function<std::string(uint32_t)> NameOfFormat)
    : FData(Data), FNameOfFormat(std::move(NameOfFormat)) {}

// The scan of registered formats stops at the first number without a name, so it relies on names
// being registered without gaps from 0xC000 up.
std::vector<uint32_t> TQtFormatData::Formats() const {
  std::vector<uint32_t> Result;
  // Registered formats first (the engine's own come before the standard ones), then the rest.
  if (FNameOfFormat)
    for (uint32_t Format = 0xC000; Format <= 0xFFFF && !FNameOfFormat(Format).empty(); ++Format)
      if (HasFormat(Format))
        Result.push_back(Format);
  for (const uint32_t Format : StandardFormats)
    if (HasFormat(Format))
      Result.push_back(Format);
  return Result;
}

// The format's own MIME type is tried first, then what other programs offer: plain text for
// CF_UNICODETEXT and URLs for CF_HDROP. GetData goes through the same steps in the same order, so
// keep the two in line.
bool TQtFormatData::HasFormat(uint32_t Format) const {
  const QString Type = TypeOf(Format, FNameOfFormat);
  if (Type.isEmpty())
    return false;
  if (FData.hasFormat(Type))
    return true;
  if (Format == CF_UNICODETEXT)
    return HasPlainText(FData);
  if (Format == CF_HDROP)
    return FData.hasUrls();
  return false;
}

std::string TQtFormatData::GetData(uint32_t Format) const {
  const QString Type = TypeOf(Format, FNameOfFormat);
  if (Type.isEmpty())
    return std::string();
  if (FData.hasFormat(Type))
    return FData.data(Type).toStdString();
  if (Format == CF_UNICODETEXT && HasPlainText(FData))
    return Utf16Block(FData.text());
  if (Format == CF_HDROP && FData.hasUrls()) {
    std::vector<std::string> Names;
    // URLs that are not local files are left out, so a drag of web links alone gives an empty list
    // although HasFormat is true.
    for (const QUrl& Url : FData.urls())
      if (Url.isLocalFile())
        Names.push_back(Url.toLocalFile().toStdString());
    return mvx::UriListFromFileNames(Names);
  }
  return std::string();
}

// Formats without a MIME type are skipped. Text and file lists are also set through Qt's own
// setters, so that programs that do not know the numbered formats can still take them.
std::unique_ptr<QMimeData> MakeMimeData(const TFormatDragData& Data, const std::function<std::string(uint32_t)>& NameOfFormat) {
  auto Mime = std::make_unique<QMimeData>();
  for (const uint32_t Format : Data.Formats()) {
    const QString Type = TypeOf(Format, NameOfFormat);
    if (Type.isEmpty())
      continue;
    const std::string Bytes = Data.GetData(Format);
    Mime->setData(Type, QByteArray(Bytes.data(), qsizetype(Bytes.size())));
    if (Format == CF_UNICODETEXT) {
      Mime->setText(TextOfUtf16Block(Bytes));
    } else if (Format == CF_HDROP) {
      QList<QUrl> Urls;
      for (const std::string& Name : mvx::FileNamesFromUriList(Bytes))
        Urls.append(QUrl::fromLocalFile(QString::fromStdString(Name)));
      Mime->setUrls(Urls);
    }
  }
  return Mime;
}

TQtDragDrop::TQtDragDrop(QObject* Source, std::function<std::string(uint32_t)> NameOfFormat)
    : FSource(Source), FNameOfFormat(std::move(NameOfFormat)) {}

uint32_t TQtDragDrop::DoDragDrop(const TFormatDragData& Data, uint32_t Allowed) {
  if (FSource == nullptr)
    return DRAG_EFFECT_NONE;
  // QDrag must be on the heap, since Qt disposes of it; it also takes ownership of the MIME data,
  // hence the release.
  auto* Drag = new QDrag(FSource);  // Qt deletes it when the drag ends
  Drag->setMimeData(MakeMimeData(Data, FNameOfFormat).release());
  Qt::DropActions Actions;
  if ((Allowed & DRAG_EFFECT_COPY) != 0)
    Actions |= Qt::CopyAction;
  if ((Allowed & DRAG_EFFECT_MOVE) != 0)
    Actions |= Qt::MoveAction;
  if ((Allowed & DRAG_EFFECT_LINK) != 0)
    Actions |= Qt::LinkAction;
  // exec returns only once the drag is over, with the action that was carried out. A cancelled or
  // refused drag lands in the default case.
  switch (Drag->exec(Actions)) {
  case Qt::CopyAction:
    return DRAG_EFFECT_COPY;
  case Qt::MoveAction:
  case Qt::TargetMoveAction:
    return DRAG_EFFECT_MOVE;
  case Qt::LinkAction:
    return DRAG_EFFECT_LINK;
  default:
    return DRAG_EFFECT_NONE;
  }
}

// The drag is counted even when no callback is set; the callback's answer is returned as it is,
// without comparing it with Allowed.
uint32_t TMemoryDragDrop::DoDragDrop(const TFormatDragData& Data, uint32_t Allowed) {
  ++Drags;
  return OnDrag ? OnDrag(Data, Allowed) : DRAG_EFFECT_NONE;
}
