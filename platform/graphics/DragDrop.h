// Drag and drop: the data a drag carries (blocks of bytes by clipboard format number, as on the
// clipboard), the effects a drop may have, and the service that runs a drag. Two back ends: the
// desktop's through Qt (QDrag, QMimeData with the formats' MIME types, file lists as URIs), and
// one in memory for tests, where a drag is handed to a function that plays the drop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QMimeData;
class QObject;

// The drop-effect bits (the system's values: copy 1, move 2, link 4).
inline constexpr uint32_t DRAG_EFFECT_NONE = 0;
inline constexpr uint32_t DRAG_EFFECT_COPY = 1;
inline constexpr uint32_t DRAG_EFFECT_MOVE = 2;
inline constexpr uint32_t DRAG_EFFECT_LINK = 4;

// What a drag carries by clipboard format number, read by the drop target. Only the formats
// offered are answered.
class TFormatDragData {
public:
  virtual ~TFormatDragData() = default;
  // The formats in the order the source offers them.
  virtual std::vector<uint32_t> Formats() const = 0;
  virtual bool HasFormat(uint32_t Format) const = 0;
  // The bytes of Format; "" when it is not offered.
  virtual std::string GetData(uint32_t Format) const = 0;
};

// Data held in memory: what a drag source renders before the drag starts, or what a test drops.
class TMemoryFormatData : public TFormatDragData {
public:
  // Adds Format (or replaces its bytes, keeping its place).
  void Set(uint32_t Format, std::string Bytes);
  std::vector<uint32_t> Formats() const override;
  bool HasFormat(uint32_t Format) const override;
  std::string GetData(uint32_t Format) const override;

private:
  std::vector<std::pair<uint32_t, std::string>> FBlocks;
};

// Data dropped by another program through Qt (borrowed; valid while the drop event runs).
// Every format of ours is found under its MIME type; besides, plain text in any character set
// counts as UTF-16 text, a URI list as a file list (CF_HDROP), and "image/png" and
// "image/jpeg" as the "PNG" and "JFIF" formats when those are registered.
class TQtFormatData : public TFormatDragData {
public:
  // NameOfFormat gives the name of a registered format number.
  TQtFormatData(const QMimeData& Data, std::function<std::string(uint32_t)> NameOfFormat);
  std::vector<uint32_t> Formats() const override;
  bool HasFormat(uint32_t Format) const override;
  std::string GetData(uint32_t Format) const override;

private:
  const QMimeData& FData;
  std::function<std::string(uint32_t)> FNameOfFormat;
};

// Qt data for another program: every format under its MIME type, text also as plain text and a
// file list also as URLs.
std::unique_ptr<QMimeData> MakeMimeData(const TFormatDragData& Data, const std::function<std::string(uint32_t)>& NameOfFormat);

// Runs a drag: blocks until it ends and answers the effect the target reported (one of the
// DROPEFFECT values, DRAG_EFFECT_NONE when cancelled or refused). Allowed is a set of bits.
class TDragDropService {
public:
  virtual ~TDragDropService() = default;
  virtual uint32_t DoDragDrop(const TFormatDragData& Data, uint32_t Allowed) = 0;
};

// The desktop's drag through QDrag from Source (the widget the drag starts in; borrowed).
class TQtDragDrop : public TDragDropService {
public:
  TQtDragDrop(QObject* Source, std::function<std::string(uint32_t)> NameOfFormat);
  uint32_t DoDragDrop(const TFormatDragData& Data, uint32_t Allowed) override;

private:
  QObject* FSource;
  std::function<std::string(uint32_t)> FNameOfFormat;
};

// A drag in memory: OnDrag plays the drop (without it the drag is cancelled). Drags counts them.
class TMemoryDragDrop : public TDragDropService {
public:
  uint32_t DoDragDrop(const TFormatDragData& Data, uint32_t Allowed) override;
  std::function<uint32_t(const TFormatDragData& Data, uint32_t Allowed)> OnDrag;
  int32_t Drags = 0;
};

namespace mvx {
// A URI list ("text/uri-list": one URI a line, CR LF or LF, '#' starts a comment) as local
// file names: "file:" URIs of this host only, percent escapes decoded. Other URIs are left out.
std::vector<std::string> FileNamesFromUriList(std::string_view List);
// Absolute file names as a URI list with CR LF line ends.
std::string UriListFromFileNames(const std::vector<std::string>& FileNames);
}  // namespace mvx
