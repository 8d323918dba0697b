/*
 * Gives clipboard format names their numbers and looks them up in both directions. One mutex
 * guards a vector of names, and a name's number is its position in that vector plus 0xC000, so no
 * separate table of numbers is kept. The four ClipboardFormat getters look their name up first and
 * register the engine's formats only when that fails.
 */
#include "engine/model/ClipboardFormats.h"

#include "platform/StringList.h"

namespace mvx {

TClipboardFormatRegistry& TClipboardFormatRegistry::Instance() {
  static TClipboardFormatRegistry Registry;  // built on first use, never at load time
  return Registry;
}

// The caller must already hold FLock: Register and Find call this with the lock taken, and the
// mutex is not recursive.
uint32_t TClipboardFormatRegistry::FindLocked(std::string_view Name) const {
  for (size_t I = 0; I < FNames.size(); ++I)
    if (SameText(FNames[I], Name))
      return FirstFormat + uint32_t(I);
  return 0;
}

uint32_t TClipboardFormatRegistry::Register(std::string_view Name) {
  if (Name.empty())
    return 0;
  std::lock_guard Guard(FLock);
  if (const uint32_t Known = FindLocked(Name))
    return Known;
  // There are 16384 numbers: with 16383 names stored the next one gets 0xFFFF, and with 16384 it
  // is refused.
  if (FNames.size() > LastFormat - FirstFormat)
    return 0;
  FNames.emplace_back(Name);
  return FirstFormat + uint32_t(FNames.size() - 1);
}

uint32_t TClipboardFormatRegistry::Find(std::string_view Name) const {
  std::lock_guard Guard(FLock);
  return FindLocked(Name);
}

std::string TClipboardFormatRegistry::NameOf(uint32_t Format) const {
  std::lock_guard Guard(FLock);
  // The lower bound is tested first because the unsigned subtraction would wrap for a smaller
  // number.
  if (Format < FirstFormat || Format - FirstFormat >= FNames.size())
    return std::string();
  return FNames[Format - FirstFormat];
}

void TClipboardFormatRegistry::ResetForTests() {
  std::lock_guard Guard(FLock);
  FNames.clear();
}

}  // namespace mvx

void RegisterClipboardFormats() {
  auto& Registry = mvx::TClipboardFormatRegistry::Instance();
  Registry.Register(CFSTR_MARROWLET);
  Registry.Register(CFSTR_RTF);
  Registry.Register(CFSTR_URL);
  Registry.Register(CFSTR_HTML);
}

namespace {
uint32_t FormatOf(const char* Name) {
  auto& Registry = mvx::TClipboardFormatRegistry::Instance();
  if (const uint32_t Format = Registry.Find(Name))
    return Format;
  RegisterClipboardFormats();
  return Registry.Find(Name);
}
}  // namespace

uint32_t ClipboardFormatNative() { return FormatOf(CFSTR_MARROWLET); }
uint32_t ClipboardFormatRTF() { return FormatOf(CFSTR_RTF); }
uint32_t ClipboardFormatURL() { return FormatOf(CFSTR_URL); }
uint32_t ClipboardFormatHTML() { return FormatOf(CFSTR_HTML); }
