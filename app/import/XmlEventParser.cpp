// The event parser over expat. A DOCTYPE's internal subset is read as XML requires, but the
// parser never loads a DTD or an external entity (parameter-entity parsing is off and no
// external entity handler is set), and entity expansion is bounded.
#include "app/import/XmlEventParser.h"

// The system's expat is built with DTD support (which the expansion limits belong to); whether
// the limits took is checked on every parse.
#ifndef XML_DTD
#define XML_DTD 1
#endif
#include <expat.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>

#include "platform/FailureReason.h"

#if XML_MAJOR_VERSION < 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION < 4)
#error "expat 2.4 or later is needed (entity expansion protection)"
#endif

namespace mvx::app {

namespace {

struct TParserDeleter {
  void operator()(XML_ParserStruct* Parser) const { XML_ParserFree(Parser); }
};

struct TState {
  TXmlEventParser* Owner;
  std::string Pending;  // character data up to the next element event
};

bool IsBlank(char C) {
  return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

// Each run of white space one blank; text that is only white space gives nothing.
std::string Collapse(std::string_view Text) {
  std::string Out;
  bool Blank = false, Any = false;
  for (char C : Text) {
    if (IsBlank(C)) {
      Blank = true;
      continue;
    }
    if (Blank)
      Out += ' ';
    Blank = false;
    Any = true;
    Out += C;
  }
  if (!Any)
    return std::string();
  if (Blank)
    Out += ' ';
  return Out;
}

void FlushData(TState& State) {
  if (State.Pending.empty())
    return;
  std::string Text = State.Owner->NormalizeData ? Collapse(State.Pending) : State.Pending;
  State.Pending.clear();
  if (!Text.empty() && State.Owner->OnCharData)
    State.Owner->OnCharData(Text);
}

void XMLCALL StartElement(void* Data, const XML_Char* Name, const XML_Char** Attributes) {
  auto& State = *static_cast<TState*>(Data);
  FlushData(State);
  if (State.Owner->OnStartElement)
    State.Owner->OnStartElement(Name);
  // expat hands the attributes as name, value pairs in the order written.
  if (State.Owner->OnAttribute)
    for (const XML_Char** Pair = Attributes; Pair[0] != nullptr; Pair += 2)
      State.Owner->OnAttribute(Pair[0], Pair[1]);
}

void XMLCALL EndElement(void* Data, const XML_Char* Name) {
  auto& State = *static_cast<TState*>(Data);
  FlushData(State);
  if (State.Owner->OnEndElement)
    State.Owner->OnEndElement(Name);
}

void XMLCALL CharData(void* Data, const XML_Char* Text, int Length) {
  static_cast<TState*>(Data)->Pending.append(Text, size_t(Length));
}

}  // namespace

bool TXmlEventParser::ParseDataSource(const std::string& FileName) {
  FErrors.clear();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> File(std::fopen(FileName.c_str(), "rb"),
                                                       &std::fclose);
  auto ReadFailed = [&] {
    const std::string Reason = mvx::SystemErrorText(errno);
    mvx::RecordFailureReason(Reason);
    FErrors.push_back(FileName + ": " + Reason);
    return false;
  };
  if (!File)
    return ReadFailed();
  std::vector<char> Buffer(64 * 1024);
  return Parse([&](std::string_view& Piece) {
    const size_t Read = std::fread(Buffer.data(), 1, Buffer.size(), File.get());
    if (Read == 0 && std::ferror(File.get()))
      return ReadFailed();
    Piece = std::string_view(Buffer.data(), Read);
    return true;
  });
}

bool TXmlEventParser::ParseBuffer(std::string_view Xml) {
  FErrors.clear();
  // expat takes int lengths: the text goes in pieces.
  constexpr size_t PieceSize = 1 << 20;
  return Parse([&](std::string_view& Piece) {
    Piece = Xml.substr(0, PieceSize);
    Xml.remove_prefix(Piece.size());
    return true;
  });
}

bool TXmlEventParser::Parse(const std::function<bool(std::string_view& Piece)>& Next) {
  // Without a namespace separator names arrive as written, prefixes included.
  std::unique_ptr<XML_ParserStruct, TParserDeleter> Parser(XML_ParserCreate(nullptr));
  if (!Parser) {
    FErrors.push_back("Out of memory");
    return false;
  }
  XML_SetParamEntityParsing(Parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  if (!XML_SetBillionLaughsAttackProtectionMaximumAmplification(Parser.get(), MaxAmplification) ||
      !XML_SetBillionLaughsAttackProtectionActivationThreshold(Parser.get(), 1024 * 1024)) {
    FErrors.push_back("The XML parser cannot limit entity expansion");
    mvx::RecordFailureReason(FErrors.back());
    return false;
  }
  TState State{this, {}};
  XML_SetUserData(Parser.get(), &State);
  XML_SetElementHandler(Parser.get(), StartElement, EndElement);
  XML_SetCharacterDataHandler(Parser.get(), CharData);
  for (;;) {
    std::string_view Piece;
    if (!Next(Piece))
      return false;
    const bool Last = Piece.empty();
    if (XML_Parse(Parser.get(), Piece.data(), int(Piece.size()), Last) == XML_STATUS_ERROR) {
      const std::string Message = "Line " + std::to_string(XML_GetCurrentLineNumber(Parser.get())) +
                                  ", column " +
                                  std::to_string(XML_GetCurrentColumnNumber(Parser.get()) + 1) +
                                  ": " + XML_ErrorString(XML_GetErrorCode(Parser.get()));
      mvx::RecordFailureReason(Message);
      FErrors.push_back(Message);
      return false;
    }
    if (Last)
      break;
  }
  FlushData(State);
  return true;
}

}  // namespace mvx::app
