// The interface languages: for each of the 15 languages a table of texts by message number and
// the character set its form fonts take. English holds every number the application uses; the
// other languages fall back to English per message.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "platform/Exception.h"

namespace mvx::app {

MVX_DECLARE_EXCEPTION(ELanguageError, Exception);

class TLanguageTables {
public:
  // The language names, sorted alphabetically; index 2 is "English (US)".
  static const std::vector<std::string>& Names();
  // The tables the application uses; starts in "English (US)".
  static TLanguageTables& Instance();

  TLanguageTables();

  // Makes Name the current language; an unknown name throws ELanguageError
  // "Invalid language: " + Name and keeps the current one.
  void Select(const std::string& Name);
  const std::string& Current() const { return FCurrent; }
  // The character set of the current language (0 western, 238 east European, 186 Baltic,
  // 162 Turkish).
  int Charset() const;
  // Message Number of the current language, else the English one, else empty.
  QString S(int Number) const;
  // The message as a hint: a blank, S(Number), a blank.
  QString H(int Number) const;

  // Every message number that has an English text, ascending.
  static std::vector<int> MessageNumbers();
  // Whether Language's own table (no fallback) has a text for Number.
  static bool HasOwnText(const std::string& Language, int Number);

private:
  std::string FCurrent;
  int FIndex;
};

}  // namespace mvx::app
