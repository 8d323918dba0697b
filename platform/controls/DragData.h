// TDragData: what is dragged over a control from this or another program, by format (a MIME
// type such as "text/plain"), and the drop effects both sides speak of.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Drop effects, as bits.
inline constexpr uint32_t DROPEFFECT_NONE = 0;
inline constexpr uint32_t DROPEFFECT_COPY = 1;
inline constexpr uint32_t DROPEFFECT_MOVE = 2;
inline constexpr uint32_t DROPEFFECT_LINK = 4;

class TDragData {
public:
  virtual ~TDragData() = default;
  virtual std::vector<std::string> Formats() const = 0;
  virtual bool HasFormat(const std::string& Format) const = 0;
  // The bytes in Format; empty when it is not there.
  virtual std::string Data(const std::string& Format) const = 0;
};

// Dragged data held in memory (a drag made by the program, a test).
class TMemoryDragData : public TDragData {
public:
  void SetData(const std::string& Format, std::string Bytes) { FData[Format] = std::move(Bytes); }
  std::vector<std::string> Formats() const override;
  bool HasFormat(const std::string& Format) const override { return FData.count(Format) != 0; }
  std::string Data(const std::string& Format) const override;

private:
  std::map<std::string, std::string> FData;
};
