/*
 * Answers numbered texts in the selected language. The compiled "number=text" tables are parsed
 * together at the first use and kept in the order of LanguageEntries, so one index serves both
 * lists. Select moves that index in the shared Instance; S, H and Charset read through it, and S
 * turns to English when the selected table lacks a number.
 */
#include "app/ui/Languages.h"

#include "app/ui/LanguageData.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace mvx::app {

namespace {

// The registered languages in the order of the language list, with the resource file that holds
// each one's table.
struct TLanguageEntry {
  const char* Name;
  const char* Stem;
};

constexpr TLanguageEntry LanguageEntries[] = {
    {"Czech", "Czech"},
    {"Dutch (NL)", "Dutch"},
    {"English (US)", "English"},
    {"Francais", "French"},
    {"German", "German"},
    {"Hungarian", "Hungarian"},
    {"Italian", "Italian"},
    {"Lithuanian", "Lithuanian"},
    {"Norsk (Bokmål)", "Norwegian"},
    {"Polish", "Polish"},
    {"Portuguese (Brazilian)", "Portuguese"},
    {"Slovak", "Slovak"},
    {"Spanish", "Spanish"},
    {"Svenska", "Swedish"},
    {"Turkish", "Turkish"},
};
constexpr int LanguageCount = static_cast<int>(std::size(LanguageEntries));
// Position of "English (US)" above, counted from 0. A row put in before it must move this too, as
// the starting language, the fallback in S and MessageNumbers rest on it.
constexpr int EnglishIndex = 2;

struct TLanguageTable {
  int Charset = 0;
  std::map<int, QString> Messages;
};

bool ParseInteger(std::string_view Text, int& Value) {
  if (Text.empty())
    return false;
  auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  // The whole text has to be one number from 0 up: "12x" stops before its end, and "-1" is read
  // but refused.
  return Error == std::errc() && End == Text.data() + Text.size() && Value >= 0;
}

// Reads one "number=text" table. The tables are our own resources, so a line that does not read
// is a fault of the build and stops the program at the first use of the tables.
TLanguageTable ParseTable(std::string_view Stem, std::string_view Text) {
  TLanguageTable Table;
  int LineNumber = 0;
  while (!Text.empty()) {
    size_t End = Text.find('\n');
    std::string_view Line = Text.substr(0, End);
    Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
    ++LineNumber;
    if (!Line.empty() && Line.back() == '\r')
      Line.remove_suffix(1);
    if (Line.empty() || Line.front() == ';')
      continue;
    // The first equals sign divides the line, so "5=a=b" is number 5 with the text "a=b".
    size_t Equals = Line.find('=');
    auto Fail = [&] {
      throw ELanguageError("Bad line " + std::to_string(LineNumber) + " in the language table " +
                           std::string(Stem));
    };
    if (Equals == std::string_view::npos)
      Fail();
    std::string_view Key = Line.substr(0, Equals);
    std::string_view Value = Line.substr(Equals + 1);
    if (Key == "Charset") {
      if (!ParseInteger(Value, Table.Charset))
        Fail();
      continue;
    }
    int Number = 0;
    // emplace answers false for a number seen before, so a duplicate counts as a bad line too.
    if (!ParseInteger(Key, Number) ||
        !Table.Messages.emplace(Number, QString::fromUtf8(Value.data(), Value.size())).second)
      Fail();
  }
  return Table;
}

const std::vector<TLanguageTable>& Tables() {
  // Built once, for all languages together: one bad table makes the first call throw whichever
  // language is selected, and a later call tries again.
  static const std::vector<TLanguageTable> List = [] {
    std::vector<TLanguageTable> Result;
    for (const TLanguageEntry& Entry : LanguageEntries) {
      const auto& Files = detail::LanguageFiles();
      auto File = std::find_if(Files.begin(), Files.end(),
                               [&](const detail::TLanguageFile& F) { return F.Stem == Entry.Stem; });
      if (File == Files.end())
        throw ELanguageError(std::string("No language table for ") + Entry.Name);
      Result.push_back(ParseTable(File->Stem, File->Text));
    }
    return Result;
  }();
  return List;
}

int IndexOf(const std::string& Name) {
  for (int I = 0; I < LanguageCount; ++I)
    if (Name == LanguageEntries[I].Name)
      return I;
  return -1;
}

}  // namespace

const std::vector<std::string>& TLanguageTables::Names() {
  static const std::vector<std::string> List = [] {
    std::vector<std::string> Result;
    for (const TLanguageEntry& Entry : LanguageEntries)
      Result.emplace_back(Entry.Name);
    return Result;
  }();
  return List;
}

TLanguageTables& TLanguageTables::Instance() {
  static TLanguageTables Instance;
  return Instance;
}

TLanguageTables::TLanguageTables() : FCurrent(LanguageEntries[EnglishIndex].Name), FIndex(EnglishIndex) {}

void TLanguageTables::Select(const std::string& Name) {
  // Checked before either field changes, so an unknown name leaves the current language in place.
  int Index = IndexOf(Name);
  if (Index < 0)
    throw ELanguageError("Invalid language: " + Name);
  FIndex = Index;
  FCurrent = Name;
}

int TLanguageTables::Charset() const { return Tables()[FIndex].Charset; }

QString TLanguageTables::S(int Number) const {
  const auto& Own = Tables()[FIndex].Messages;
  // An entry with empty text counts as found; only a missing number goes on to English, and one
  // missing there too gives a null string.
  if (auto It = Own.find(Number); It != Own.end())
    return It->second;
  const auto& English = Tables()[EnglishIndex].Messages;
  if (auto It = English.find(Number); It != English.end())
    return It->second;
  return QString();
}

QString TLanguageTables::H(int Number) const { return " " + S(Number) + " "; }

// The map keeps its keys sorted, so the numbers come in ascending order; one found only in another
// language is not listed.
std::vector<int> TLanguageTables::MessageNumbers() {
  std::vector<int> Numbers;
  for (const auto& [Number, Text] : Tables()[EnglishIndex].Messages)
    Numbers.push_back(Number);
  return Numbers;
}

bool TLanguageTables::HasOwnText(const std::string& Language, int Number) {
  int Index = IndexOf(Language);
  // Looks at the language's own table without the English fallback; an unknown language answers
  // false instead of throwing.
  return Index >= 0 && Tables()[Index].Messages.count(Number) > 0;
}

}  // namespace mvx::app
