// Ini files in the format Windows writes: "[Section]" lines, "Key=Value" lines, CR LF line
// ends; section and key names compare ignoring ASCII case, and the first match wins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TStringList;

namespace mvx {
inline constexpr const char* SIniFileWriteError = "Unable to write to %s";
inline constexpr const char* SIniFileInvalidName = "Invalid ini file name '%s'";
}  // namespace mvx

// What every ini file offers; style and settings code takes a TCustomIniFile& so that it works
// on any of them. The typed reads and writes go through ReadString and WriteString.
class TCustomIniFile {
public:
  explicit TCustomIniFile(std::string FileName) : FFileName(std::move(FileName)) {}
  virtual ~TCustomIniFile() = default;
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;

  const std::string& FileName() const { return FFileName; }

  virtual std::string ReadString(std::string_view Section, std::string_view Ident,
                                 const std::string& Default) const = 0;
  virtual void WriteString(std::string_view Section, std::string_view Ident, std::string_view Value) = 0;
  // Decimal, or hexadecimal after "$" or "0x"; anything else (or a value beyond 32 bits) gives
  // Default.
  int32_t ReadInteger(std::string_view Section, std::string_view Ident, int32_t Default) const;
  void WriteInteger(std::string_view Section, std::string_view Ident, int32_t Value);
  // True when the value read as an integer is not 0.
  bool ReadBool(std::string_view Section, std::string_view Ident, bool Default) const;
  // Writes "1" or "0".
  void WriteBool(std::string_view Section, std::string_view Ident, bool Value);

  // The keys of the first section of that name, in file order.
  virtual void ReadSection(std::string_view Section, TStringList& Strings) const = 0;
  // Every section name, each once, in file order.
  virtual void ReadSections(TStringList& Strings) const = 0;
  // The "Key=Value" pairs of a section.
  virtual void ReadSectionValues(std::string_view Section, TStringList& Strings) const = 0;
  virtual bool SectionExists(std::string_view Section) const = 0;
  virtual bool ValueExists(std::string_view Section, std::string_view Ident) const = 0;
  virtual void EraseSection(std::string_view Section) = 0;
  virtual void DeleteKey(std::string_view Section, std::string_view Ident) = 0;
  // Writes what is held back to the file.
  virtual void UpdateFile() = 0;

private:
  std::string FFileName;
};

// The whole file is held in memory: reading it never touches the disk again, and UpdateFile
// writes it back (to a temporary file beside it, renamed into place). Lines the class does not
// change (comments, blank lines, unknown lines) are written back as they were read. A file that
// is missing or cannot be read is an empty file.
//
// Values are read as Windows reads them: spaces around the value are dropped, and so is one
// pair of matching quotes around it. A section name, key or value that would break the line
// structure (a line break anywhere, "]" in a section name, "=" in a key, a key or section name
// that is empty, or a key starting with ";" or "[") is refused with EIniFileException
// "Invalid ini file name '<name>'"; a value's line breaks become spaces.
class TMemIniFile : public TCustomIniFile {
public:
  explicit TMemIniFile(std::string FileName);

  std::string ReadString(std::string_view Section, std::string_view Ident,
                         const std::string& Default) const override;
  void WriteString(std::string_view Section, std::string_view Ident, std::string_view Value) override;
  void ReadSection(std::string_view Section, TStringList& Strings) const override;
  void ReadSections(TStringList& Strings) const override;
  void ReadSectionValues(std::string_view Section, TStringList& Strings) const override;
  bool SectionExists(std::string_view Section) const override;
  bool ValueExists(std::string_view Section, std::string_view Ident) const override;
  void EraseSection(std::string_view Section) override;
  void DeleteKey(std::string_view Section, std::string_view Ident) override;
  // Raises EIniFileException "Unable to write to <file>" when the file cannot be written.
  void UpdateFile() override;

  // The file's bytes as UpdateFile writes them.
  std::string Contents() const;
  // Replaces what is held by the text of an ini file (for tests and for callers that keep ini
  // text elsewhere).
  void SetContents(std::string_view Text);

protected:
  // Called after every change; TIniFile writes the file here.
  virtual void Changed() {}

private:
  struct TLine {
    std::string Text;   // the line as written
    std::string Key;    // trimmed key, for key lines
    bool IsKey = false;
  };
  struct TSection {
    std::string Name;       // trimmed, as written
    bool HasHeader = true;  // false for the lines before the first section
    std::vector<TLine> Lines;
  };

  const TSection* FindSection(std::string_view Name) const;
  TSection* FindSection(std::string_view Name);
  static const TLine* FindKey(const TSection& Section, std::string_view Ident);
  static std::string ValueOf(const TLine& Line);

  std::vector<TSection> FSections;
};

// An ini file whose every change is written to disk at once, as the system's own ini calls do.
class TIniFile : public TMemIniFile {
public:
  using TMemIniFile::TMemIniFile;

protected:
  void Changed() override { UpdateFile(); }
};
