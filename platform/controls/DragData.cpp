/*
 * Answers for dragged data held in a map: formats come sorted by name, and a missing one gives
 * empty bytes.
 */
#include "platform/controls/DragData.h"

std::vector<std::string> TMemoryDragData::Formats() const {
  std::vector<std::string> Result;
  for (const auto& [Format, Bytes] : FData)
    Result.push_back(Format);
  return Result;
}

std::string TMemoryDragData::Data(const std::string& Format) const {
  const auto It = FData.find(Format);
  return It == FData.end() ? std::string() : It->second;
}
