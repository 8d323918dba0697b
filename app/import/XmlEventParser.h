// TXmlEventParser: an event parser for XML files and texts. It reports element starts, their
// attributes, element ends and character data to handlers, with names as written (prefixes
// kept), and collects error messages when the document is not well-formed. It reads no DTD and
// no external entity, and it refuses documents whose entities expand far beyond their size.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mvx::app {

class TXmlEventParser {
public:
  // Names and text are UTF-8.
  std::function<void(const std::string& Name)> OnStartElement;
  // Each attribute of the element just started, in the order written, right after its
  // OnStartElement.
  std::function<void(const std::string& Name, const std::string& Value)> OnAttribute;
  std::function<void(const std::string& Name)> OnEndElement;
  std::function<void(const std::string& Text)> OnCharData;
  // Character data with its white space collapsed (each run one blank); data that is only
  // white space is not reported.
  bool NormalizeData = false;

  // Parses the file, reading it in pieces. False when it cannot be read or is not
  // well-formed: Errors then hold the messages (line, column and what is wrong).
  bool ParseDataSource(const std::string& FileName);
  // The same for a document held in memory.
  bool ParseBuffer(std::string_view Xml);
  const std::vector<std::string>& Errors() const { return FErrors; }

  // The most a document's entities may grow it: beyond this factor (and 1 MB of output) the
  // parse stops with an error.
  static constexpr float MaxAmplification = 100.0f;

private:
  // Runs the parser over the pieces Next hands out (false: a read error, already recorded;
  // an empty piece ends the document).
  bool Parse(const std::function<bool(std::string_view& Piece)>& Next);
  std::vector<std::string> FErrors;
};

}  // namespace mvx::app
