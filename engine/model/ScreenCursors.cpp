#include "engine/model/ScreenCursors.h"

#include <map>
#include <mutex>

namespace {
std::mutex& CursorLock() {
  static std::mutex Lock;
  return Lock;
}
std::map<TCursor, TMVScreenCursor>& Cursors() {
  static std::map<TCursor, TMVScreenCursor> Table;
  return Table;
}
}  // namespace

namespace mvx {

void SetScreenCursor(TCursor Number, const TMVScreenCursor& Cursor) {
  std::lock_guard<std::mutex> Guard(CursorLock());
  Cursors()[Number] = Cursor;
}

std::optional<TMVScreenCursor> FindScreenCursor(TCursor Number) {
  std::lock_guard<std::mutex> Guard(CursorLock());
  const auto It = Cursors().find(Number);
  if (It == Cursors().end())
    return std::nullopt;
  return It->second;
}

void RegisterEngineCursors() {
  // Every platform the program runs on has a hand cursor, so the program's own jump cursor
  // ("MV_JUMP_CURSOR") is never needed in its place.
  SetScreenCursor(crJump, TMVScreenCursor{mvcurHand, ""});
  SetScreenCursor(crLineSelect, TMVScreenCursor{mvcurFlipArrow, "MV_FLIPARROW_CURSOR"});
}

}  // namespace mvx
