// What an RTF read built, written compactly so that tests can compare it with what the file
// means: the shape and cell texts of its tables, and its list markers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/model/MVStyle.h"
#include "engine/model/StandaloneMVData.h"

class TCustomMVData;
class TMVRTFImportSettings;
class TMVTableItemInfo;

namespace mvx::test {

// A document read from RTF with the file-faithful settings (styles added, so markers are made).
struct TReadRTF {
  explicit TReadRTF(const std::string& Rtf);
  // Read with Settings instead.
  TReadRTF(const std::string& Rtf, TMVRTFImportSettings& Settings);
  static std::unique_ptr<TReadRTF> FromFile(const std::string& FileName);
  TMVStyle Sheet;
  TMVStandaloneData Doc{&Sheet};
  int32_t Result = -1;

private:
  TReadRTF() = default;
};

// The document LibreOffice's RTF of an HTML page reads to; null, with the reason in Why, when
// LibreOffice made no RTF.
std::unique_ptr<TReadRTF> ReadLibreOfficeRTF(const std::string& Html, std::string& Why);

// The table items of Document, not those nested in them.
std::vector<TMVTableItemInfo*> TablesOf(const TCustomMVData& Document);
// Text of a document's items, paragraphs joined by a blank; a table in it as "[shape]".
std::string DocumentText(const TCustomMVData& Document);
// Rows joined by "/", cells by "|"; a cell is its text, then "^cN" / "^rN" for spans above 1.
std::string Shape(const TMVTableItemInfo& Table);
// Whether every slot of the grid is a cell or covered by exactly one merged cell.
bool GridIsWhole(const TMVTableItemInfo& Table);
// The list markers of Document in order as "level:text", the text being what the marker shows.
std::vector<std::string> Markers(const TCustomMVData& Document, const TMVStyle& Sheet);

}  // namespace mvx::test
