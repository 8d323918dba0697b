// THunspellChecker: words checked against a Hunspell dictionary. The live-spelling thread of a
// viewer asks it through the viewer's spelling event; the program installs it as that event's
// handler.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct Hunhandle;

class THunspellChecker {
public:
  // The dictionary of Language ("en_US") from the system's dictionary folder
  // (/usr/share/hunspell); null when it is not installed.
  static std::unique_ptr<THunspellChecker> ForLanguage(const std::string& Language);
  // The dictionary in AffFile and DicFile; Valid() tells whether it could be read.
  THunspellChecker(const std::string& AffFile, const std::string& DicFile);
  ~THunspellChecker();
  THunspellChecker(const THunspellChecker&) = delete;
  THunspellChecker& operator=(const THunspellChecker&) = delete;

  bool Valid() const { return FHandle != nullptr; }
  // Whether the dictionary knows Word, single-byte text in CodePage (1252 by default). Safe
  // from any thread (one check at a time). False for an invalid checker.
  bool IsCorrect(const std::string& Word, uint32_t CodePage = 1252) const;
  // The same for UTF-8 text.
  bool IsCorrectUtf8(const std::string& Word) const;
  // The dictionary's suggestions for Word, best first, in the same code page (suggestions
  // that have no form in it are left out); none for an invalid checker or an empty word.
  std::vector<std::string> Suggest(const std::string& Word, uint32_t CodePage = 1252) const;
  std::vector<std::string> SuggestUtf8(const std::string& Word) const;

private:
  Hunhandle* FHandle = nullptr;
  mutable std::mutex FLock;
};
