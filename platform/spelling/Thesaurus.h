// TThesaurus: meanings and synonyms of words from a MyThes thesaurus (an index file and a data
// file), as the thesaurus dialog offers them.
#pragma once

#include <memory>
#include <string>
#include <vector>

class MyThes;

// One synonym of a meaning. Note is the thesaurus's remark on it without its parentheses
// ("similar term", "antonym", ...), empty when it has none.
struct TThesaurusTerm {
  std::string Term;
  std::string Note;
  bool operator==(const TThesaurusTerm&) const = default;
};

// One meaning of a word: its part of speech ("adj", "noun", ...; empty when the thesaurus gives
// none) and its terms, the first of which names the meaning.
struct TThesaurusMeaning {
  std::string PartOfSpeech;
  std::vector<TThesaurusTerm> Terms;
};

class TThesaurus {
public:
  // The thesaurus of Language ("en_US") from the system's folder (/usr/share/mythes); null when
  // it is not installed.
  static std::unique_ptr<TThesaurus> ForLanguage(const std::string& Language);
  // The thesaurus in IndexFile and DataFile; Valid() tells whether they could be read.
  TThesaurus(const std::string& IndexFile, const std::string& DataFile);
  ~TThesaurus();
  TThesaurus(const TThesaurus&) = delete;
  TThesaurus& operator=(const TThesaurus&) = delete;

  bool Valid() const { return FThes != nullptr; }
  // The meanings of Word (UTF-8; any case), in the thesaurus's order, with UTF-8 texts; none
  // for a word it does not hold, an empty word or an invalid thesaurus. Not safe from several
  // threads at once.
  std::vector<TThesaurusMeaning> Lookup(const std::string& Word) const;

private:
  std::unique_ptr<MyThes> FThes;
  // The code page of the thesaurus's texts; 0 for UTF-8.
  uint32_t FCodePage = 0;
};
