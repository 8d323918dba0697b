/*
 * Finds the meanings and synonyms of a word in a MyThes index and data file. ForLanguage tries the
 * possible file names, and the constructor keeps the library object only when the files gave an
 * encoding. Lookup lowers the word, converts it to that encoding, and copies the library's answer
 * out as UTF-8 before it frees it.
 */
#include "platform/spelling/Thesaurus.h"

#include <mythes.hxx>
#include <sys/stat.h>

#include <cstring>

#include "platform/CodePage.h"
#include "platform/Unicode.h"

namespace {

bool FileExists(const std::string& Path) {
  struct stat Info {};
  return stat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode);
}

// "blissful (similar term)" is the term "blissful" with the note "similar term".
TThesaurusTerm SplitTerm(const std::string& Text) {
  // For "blissful (similar term)", 23 characters, Open is 8: the term is the first 8, the note the
  // 23 - 8 - 3 = 12 characters from 10 on. Text without a closing note, or with nothing before it,
  // stays whole as the term.
  TThesaurusTerm Result{Text, {}};
  if (Text.size() < 3 || Text.back() != ')')
    return Result;
  // The last " (" counts, so earlier parentheses stay part of the term.
  const size_t Open = Text.rfind(" (");
  if (Open == std::string::npos || Open == 0)
    return Result;
  Result.Term = Text.substr(0, Open);
  Result.Note = Text.substr(Open + 2, Text.size() - Open - 3);
  return Result;
}

}  // namespace

std::unique_ptr<TThesaurus> TThesaurus::ForLanguage(const std::string& Language) {
  if (Language.empty() || Language.find('/') != std::string::npos)
    return nullptr;
  // Debian names the files after the language and the format's version.
  for (const std::string& Base :
       {"/usr/share/mythes/th_" + Language + "_v2", "/usr/share/mythes/th_" + Language}) {
    if (!FileExists(Base + ".idx") || !FileExists(Base + ".dat"))
      continue;
    auto Thesaurus = std::make_unique<TThesaurus>(Base + ".idx", Base + ".dat");
    // Files that exist but cannot be read do not end the search; the next name gets its turn.
    if (Thesaurus->Valid())
      return Thesaurus;
  }
  return nullptr;
}

TThesaurus::TThesaurus(const std::string& IndexFile, const std::string& DataFile) {
  if (!FileExists(IndexFile) || !FileExists(DataFile))
    return;
  auto Thes = std::make_unique<MyThes>(IndexFile.c_str(), DataFile.c_str());
  // The library keeps its state to itself: a thesaurus that could not be read has no encoding.
  const char* Encoding = Thes->get_th_encoding();
  if (Encoding == nullptr)
    return;
  // Code page 1252 has the printable characters of ISO8859-1 at the same places, so it can serve
  // for that encoding.
  if (std::strcmp(Encoding, "UTF-8") != 0)
    FCodePage = std::strcmp(Encoding, "ISO8859-1") == 0 ? 1252 : 0;
  FThes = std::move(Thes);
}

TThesaurus::~TThesaurus() = default;

std::vector<TThesaurusMeaning> TThesaurus::Lookup(const std::string& Word) const {
  std::vector<TThesaurusMeaning> Result;
  if (!FThes || Word.empty() || Word.find('\0') != std::string::npos)
    return Result;
  // The index holds lower-case words.
  const WideString Lower = mvx::WideLowerCase(mvx::Utf8ToWide(Word));
  const std::string Key =
      FCodePage == 0 ? mvx::WideToUtf8(Lower) : mvx::WideToAnsi(FCodePage, Lower);
  auto Text = [this](const char* Value) {
    if (Value == nullptr)
      return std::string();
    return FCodePage == 0 ? std::string(Value) : mvx::WideToUtf8(mvx::AnsiToWide(FCodePage, Value));
  };
  mentry* Meanings = nullptr;
  // The length is that of the converted key in bytes, which can differ from the length of Word.
  const int Count = FThes->Lookup(Key.c_str(), int(Key.size()), &Meanings);
  if (Meanings == nullptr)
    return Result;
  for (int I = 0; I < Count; ++I) {
    const mentry& Entry = Meanings[I];
    TThesaurusMeaning Meaning;
    // The definition is the part of speech, a blank and the first term.
    const std::string Definition = Text(Entry.defn);
    // "(noun) joy" has its closing parenthesis at 5, which gives "noun". A definition without
    // parentheses leaves the part of speech empty.
    if (Definition.size() > 2 && Definition.front() == '(') {
      const size_t Close = Definition.find(')');
      if (Close != std::string::npos)
        Meaning.PartOfSpeech = Definition.substr(1, Close - 1);
    }
    for (int J = 0; J < Entry.count; ++J)
      if (Entry.psyns != nullptr && Entry.psyns[J] != nullptr)
        Meaning.Terms.push_back(SplitTerm(Text(Entry.psyns[J])));
    // The first term names the meaning, so one without terms is dropped.
    if (!Meaning.Terms.empty())
      Result.push_back(std::move(Meaning));
  }
  // The array is the library's to free, with the count it returned; by now Result holds copies of
  // its texts.
  FThes->CleanUpAfterLookup(&Meanings, Count);
  return Result;
}
