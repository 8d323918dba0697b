// TMVOfficeConverter: imports documents of formats the program has no reader for through the
// document converters installed on the machine. Each converter is a program found on PATH when
// the list is first needed; it turns the file into RTF in a private folder of its own, and the
// RTF is loaded with the engine's RTF reader. Only import is done.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TCustomMarrowView;
class TCustomMVData;

namespace mvx {

// One converter: its display name, the program that runs it and the file masks it reads
// ("*.doc;*.dot").
struct TMVOfficeConverterInfo {
  std::string Name;
  std::string Path;
  std::string Filter;
};

using TMVOfficeCnvList = std::vector<TMVOfficeConverterInfo>;

class TMVOfficeConverter {
public:
  // What a conversion's ErrorCode says besides 0 (done).
  static constexpr uint16_t ecCannotStart = 1;     // the program cannot be started
  static constexpr uint16_t ecNoRTF = 2;           // it ended without writing RTF
  static constexpr uint16_t ecNoFolder = 3;        // the private folder or profile cannot be made
  static constexpr uint16_t ecExitStatus = 0x100;  // + the program's exit status
  static constexpr uint16_t ecTimeout = 0x200;     // it did not end in time

  // Leave out the converters' HTML masks.
  bool ExcludeHTMLImportConverter = false;
  // Kept for the form's settings; they change nothing.
  bool ExcludeHTMLExportConverter = false;
  bool PreviewMode = false;
  // The filter's descriptions show the masks too.
  bool ExtensionsInFilter = false;
  // Raised with 0 when a conversion starts and 100 when it has ended.
  std::function<void(TMVOfficeConverter& Sender, int Percent)> OnConverting;
  // Seconds a conversion may take before its program is ended.
  int TimeLimitSeconds = 120;
  // The folder under which the office suite's private profile is kept (the settings folder);
  // empty: a private folder of the conversion's own.
  std::string ProfileFolder;

  uint16_t ErrorCode = 0;

  // The converters, found on PATH on first use (LibreOffice's soffice, pandoc, abiword, in this
  // order), with the masks each reads; HTML's left out with ExcludeHTMLImportConverter as it is
  // then. The list stays as it was made.
  const TMVOfficeCnvList& GetImportConverters();
  // The first converter whose masks take FileName's extension (in any letter case); -1 for none.
  int ConverterFor(const std::string& FileName);
  // For each converter "Name|masks" (with ExtensionsInFilter "Name (masks)|masks"), joined by
  // "|"; empty when none is installed.
  void GetImportFilter(std::string& Filter);
  // Converts FileName with converter Index (from 0) into RTF(); false on any failure, ErrorCode
  // telling which (an Index that names no converter: ecCannotStart). The program gets the
  // file's absolute path and writes into a private temporary folder, removed afterwards; it
  // runs for at most TimeLimitSeconds, then it and what it started are ended.
  bool ImportRTF(const std::string& FileName, int Index);
  // ImportRTF, then the RTF appended to Editor's document; true only when both succeeded.
  // Nothing reaches the editor after a failed conversion; RTF the editor cannot read leaves
  // ErrorCode 0 and FailureText saying so.
  bool ImportToEditor(const std::string& FileName, TCustomMarrowView& Editor, int Index);
  // The RTF of the last conversion (ImportToEditor empties it once the editor has read it).
  const std::string& RTF() const { return FRTF; }
  // Why the last conversion failed, for the message: the program's first error line or what
  // could not be made.
  const std::string& FailureText() const { return FFailureText; }

private:
  bool FListBuilt = false;
  TMVOfficeCnvList FList;
  std::string FRTF;
  std::string FFailureText;
};

// For the document tool: File's document appended to Document through the first converter
// whose masks take it. False with the reason recorded (platform/FailureReason.h).
bool ReadConvertedDocument(const std::string& File, TCustomMVData& Document);

}  // namespace mvx
