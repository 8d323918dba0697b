/*
 * Looks words up in a Hunspell dictionary through the library's C interface, on a handle that
 * lives from constructor to destructor. ForLanguage builds the two dictionary paths from a
 * language name. The single-byte calls convert to UTF-8 and pass through the UTF-8 ones, which
 * take the same lock before they touch the handle.
 */
#include "platform/spelling/SpellChecker.h"

#include <hunspell.h>
#include <sys/stat.h>

#include "platform/CodePage.h"

namespace {
bool FileExists(const std::string& Path) {
  struct stat Info {};
  return stat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode);
}
}  // namespace

std::unique_ptr<THunspellChecker> THunspellChecker::ForLanguage(const std::string& Language) {
  const std::string Base = "/usr/share/hunspell/" + Language;
  // A name with a slash would point into another folder, so it is refused before a path is tried.
  if (Language.empty() || Language.find('/') != std::string::npos || !FileExists(Base + ".aff") ||
      !FileExists(Base + ".dic"))
    return nullptr;
  auto Checker = std::make_unique<THunspellChecker>(Base + ".aff", Base + ".dic");
  if (!Checker->Valid())
    return nullptr;
  return Checker;
}

THunspellChecker::THunspellChecker(const std::string& AffFile, const std::string& DicFile) {
  // Hunspell_create hands back a handle even when it cannot open the files, so this check is what
  // keeps FHandle null and Valid() false.
  if (FileExists(AffFile) && FileExists(DicFile))
    FHandle = Hunspell_create(AffFile.c_str(), DicFile.c_str());
}

THunspellChecker::~THunspellChecker() {
  if (FHandle != nullptr)
    Hunspell_destroy(FHandle);
}

bool THunspellChecker::IsCorrect(const std::string& Word, uint32_t CodePage) const {
  return IsCorrectUtf8(mvx::WideToUtf8(mvx::AnsiToWide(CodePage, Word)));
}

bool THunspellChecker::IsCorrectUtf8(const std::string& Word) const {
  // c_str() ends at the first NUL, so a word holding one would be judged by its beginning alone.
  if (FHandle == nullptr || Word.empty() || Word.find('\0') != std::string::npos)
    return false;
  std::lock_guard<std::mutex> Lock(FLock);
  return Hunspell_spell(FHandle, Word.c_str()) != 0;
}

std::vector<std::string> THunspellChecker::Suggest(const std::string& Word,
                                                   uint32_t CodePage) const {
  std::vector<std::string> Result;
  for (const std::string& Suggestion :
       SuggestUtf8(mvx::WideToUtf8(mvx::AnsiToWide(CodePage, Word)))) {
    const WideString Wide = mvx::Utf8ToWide(Suggestion);
    std::string Single = mvx::WideToAnsi(CodePage, Wide);
    // A letter the code page lacks comes back as a substitute: such a word cannot be typed.
    if (mvx::AnsiToWide(CodePage, Single) == Wide)
      Result.push_back(std::move(Single));
  }
  return Result;
}

std::vector<std::string> THunspellChecker::SuggestUtf8(const std::string& Word) const {
  std::vector<std::string> Result;
  if (FHandle == nullptr || Word.empty() || Word.find('\0') != std::string::npos)
    return Result;
  std::lock_guard<std::mutex> Lock(FLock);
  char** List = nullptr;
  const int Count = Hunspell_suggest(FHandle, &List, Word.c_str());
  for (int I = 0; I < Count; ++I)
    if (List[I] != nullptr)
      Result.emplace_back(List[I]);
  // The list belongs to the library. Its strings were copied above, and it is freed while the lock
  // is still held.
  if (List != nullptr)
    Hunspell_free_list(FHandle, &List, Count);
  return Result;
}
