// The clipboard formats the engine registers by name, and the process-wide registry that gives
// every named format its number (the clipboard back ends map numbers to MIME types through it).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace mvx {

// Named clipboard formats, as the system's registration gives them: the first registration of
// a name takes the next number from 0xC000 up, and registering the same name again (names
// compare ignoring ASCII case) returns the same number. Numbers are never reused. Safe to call
// from any thread.
class TClipboardFormatRegistry {
public:
  static constexpr uint32_t FirstFormat = 0xC000;
  static constexpr uint32_t LastFormat = 0xFFFF;

  static TClipboardFormatRegistry& Instance();

  // The number of the named format, registering it when new; 0 for an empty name or when all
  // numbers are taken.
  uint32_t Register(std::string_view Name);
  // The number of a registered name, or 0.
  uint32_t Find(std::string_view Name) const;
  // The name of a registered number, or "".
  std::string NameOf(uint32_t Format) const;
  // Forgets every name. For tests only: identifiers handed out before become stale.
  void ResetForTests();

private:
  TClipboardFormatRegistry() = default;
  uint32_t FindLocked(std::string_view Name) const;

  mutable std::mutex FLock;
  std::vector<std::string> FNames;  // FNames[I] has number FirstFormat + I
};

}  // namespace mvx

inline constexpr const char* CFSTR_MARROWLET = "Marrowlet Format";
inline constexpr const char* CFSTR_RTF = "Rich Text Format";
inline constexpr const char* CFSTR_URL = "UniformResourceLocator";
inline constexpr const char* CFSTR_HTML = "HTML Format";

// Registers the engine's four formats, in this order: "Marrowlet Format", "Rich Text Format",
// "UniformResourceLocator", "HTML Format". Start-up calls it once; calling it again changes
// nothing. Nothing is unregistered at exit.
void RegisterClipboardFormats();

// The four identifiers (each registers the formats first if start-up has not).
uint32_t ClipboardFormatNative();
uint32_t ClipboardFormatRTF();
uint32_t ClipboardFormatURL();
uint32_t ClipboardFormatHTML();
