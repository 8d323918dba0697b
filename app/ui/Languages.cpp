#include "app/ui/Languages.h"

namespace mvx::app {

const std::vector<std::string>& TLanguageTables::Names() {
  static const std::vector<std::string> List = {
      "Czech",   "Dutch (NL)",     "English (US)", "Francais",    "German",
      "Hungarian", "Italian",      "Lithuanian",   "Norsk (Bokmål)", "Polish",
      "Portuguese (Brazilian)", "Slovak", "Spanish", "Svenska",   "Turkish"};
  return List;
}

TLanguageTables& TLanguageTables::Instance() {
  static TLanguageTables Tables;
  return Tables;
}

TLanguageTables::TLanguageTables() : FCurrent("English (US)"), FIndex(2) {}

void TLanguageTables::Select(const std::string& Name) {
  const auto& List = Names();
  for (size_t I = 0; I < List.size(); ++I)
    if (List[I] == Name) {
      FCurrent = Name;
      FIndex = static_cast<int>(I);
      return;
    }
  throw ELanguageError("Invalid language: " + Name);
}

int TLanguageTables::Charset() const { return 0; }

QString TLanguageTables::S(int Number) const { return QString(); }

QString TLanguageTables::H(int Number) const { return " " + S(Number) + " "; }

std::vector<int> TLanguageTables::MessageNumbers() { return {}; }

bool TLanguageTables::HasOwnText(const std::string& Language, int Number) { return false; }

}  // namespace mvx::app
