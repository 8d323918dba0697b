// TMVRTFReader: the input buffer, the parse loop, control words, groups, destinations, text
// delivery and table synchronisation.
#include "formats/rtf/RTFReader.h"

#include <limits>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Numbers.h"
#include "platform/Stream.h"
#include "platform/graphics/DeviceResolution.h"
#include "platform/graphics/Graphic.h"

using namespace mvx::rtf;

namespace {
constexpr int64_t BufferSize = 4096;
// Input of this length or shorter raises no progress events: exactly 20480 bytes stays silent,
// 20481 bytes gets the starting, running and ending events.
constexpr int64_t ProgressThreshold = 20480;

// Only ASCII letters count, so a digit, a space or a byte above 127 ends a control word.
bool IsLetter(uint8_t Ch) { return (Ch >= 'a' && Ch <= 'z') || (Ch >= 'A' && Ch <= 'Z'); }
bool IsDigit(uint8_t Ch) { return Ch >= '0' && Ch <= '9'; }
// Accepts either case and returns -1 for anything else, which Parse turns into rtf_ec_InvalidHex.
int HexValue(uint8_t Ch) {
  if (Ch >= '0' && Ch <= '9')
    return Ch - '0';
  if (Ch >= 'a' && Ch <= 'f')
    return Ch - 'a' + 10;
  if (Ch >= 'A' && Ch <= 'F')
    return Ch - 'A' + 10;
  return -1;
}
}  // namespace

TMVRTFReader::TMVRTFReader() = default;

TMVRTFReader::~TMVRTFReader() { Clear(); }

// Only a failure to open gives rtf_ec_CantOpen; an exception raised while reading is already
// turned into rtf_ec_Exception by ReadFromStream.
uint8_t TMVRTFReader::ReadFromFile(const std::string& FileName) {
  std::unique_ptr<TFileStream> File;
  try {
    File = std::make_unique<TFileStream>(FileName, fmOpenRead);
  } catch (const Exception&) {
    return rtf_ec_CantOpen;
  } catch (const std::exception&) {
    return rtf_ec_CantOpen;
  }
  return ReadFromStream(*File);
}

// Reads from the stream's current position to its end. The tables it fills are cleared at the
// start of a read and not at its end, so they stay available after the return.
uint8_t TMVRTFReader::ReadFromStream(TStream& Stream) {
  uint8_t Result = rtf_ec_Exception;
  try {
    FStream = &Stream;
    FStreamSize = Stream.Size() - Stream.Position();
    if (FStreamSize < 0)
      FStreamSize = 0;
    Clear();
    FBuffer.assign(size_t(BufferSize), 0);
    FBufferCount = 0;
    FBufferIndex = 0;
    FStreamRead = 0;
    FProgress = FStreamSize > ProgressThreshold && OnProgress;
    if (FProgress)
      OnProgress(*this, mvprtfprStarting, 0);
    Result = Parse();
  } catch (const Exception&) {
    Result = rtf_ec_Exception;
  } catch (const std::exception&) {
    Result = rtf_ec_Exception;
  }
  // The buffer's memory is given back after each read, and the pointer to the caller's stream is
  // dropped so that it cannot outlive the stream.
  FBuffer.clear();
  FBuffer.shrink_to_fit();
  FStream = nullptr;
  // The ending event follows a failed read as well. An exception from its handler is swallowed, so
  // that the result of the parse stands.
  try {
    if (FProgress)
      OnProgress(*this, mvprtfprEnding, 0);
  } catch (...) {
  }
  return Result;
}

void TMVRTFReader::Clear() {
  FStyleSheet.clear();
  FStyleByNumber.clear();
  FFontTable.clear();
  FFontByNumber.clear();
  FColorTable.clear();
  FListTable.clear();
  FListOverrideTable.clear();
  FListById.clear();
  FOverrideByNumber.clear();
  FStack.clear();
  FState.Reset();
  FText.clear();
  FWideText.clear();
  // The first run of a document starts a paragraph without any break before it.
  FPosition = rtf_ts_NewPara;
  FPushedBack = false;
  FPicture.reset();
  FObject.reset();
  FNumbering.reset();
  FCodePage = FDefCodePage;
  FSkipCount = 0;
  FDepth = 0;
  FTableLevel = 0;
  FForceFlush = false;
  FIgnorable = false;
  FEscSecond = false;
  FBinCount = 0;
  // The screen is asked only while no resolution is known; a value already set survives later
  // reads.
  if (FPixelsPerInch == 0)
    FPixelsPerInch = GetScreenPixelsPerInch();
  FShapePictureInserted = false;
  FShapeContentRead = false;
  FShapePropertyName.clear();
  FObjectInserted = false;
  FRowAlignment = 0;
  FRowAlignmentGiven = false;
}

// --- Reading characters -----------------------------------------------------------------------

bool TMVRTFReader::GetCharRefilling(uint8_t& Ch) {
  // FLastChar holds a single byte, so only the character read last can be given back.
  if (FPushedBack) {
    FPushedBack = false;
    Ch = FLastChar;
    return true;
  }
  if (FBufferIndex >= FBufferCount) {
    // The percentage counts the bytes read before this refill: 8192 of 40960 gives 20. FProgress
    // implies a size above the threshold at the start.
    if (FProgress)
      OnProgress(*this, mvprtfprRunning,
                 uint8_t(std::clamp<int64_t>(FStreamRead * 100 / FStreamSize, 0, 100)));
    const int64_t Remaining = FStreamSize - FStreamRead;
    // Nothing past the size measured at the start is requested. Once all of it is read, Wanted is
    // 0 and the code below reports the end.
    const int64_t Wanted = std::min(Remaining, BufferSize);
    const int64_t Got = Wanted > 0 ? FStream->Read(FBuffer.data(), Wanted) : 0;
    if (Got <= 0) {
      // The stream gave less than its size promised: that is the end of the input.
      FStreamSize = FStreamRead;
      FBufferCount = 0;
      FBufferIndex = 0;
      return false;
    }
    FStreamRead += Got;
    FBufferCount = Got;
    FBufferIndex = 0;
  }
  Ch = FBuffer[size_t(FBufferIndex++)];
  FLastChar = Ch;
  return true;
}

// After a character of the document's text, the bytes that follow it in the buffer and would
// each go the same way (no control word, group, line end or other control character) go to the
// text at once.
void TMVRTFReader::TakePlainRun() {
  // A pushed-back byte must be parsed first; copying from FBufferIndex now would put later bytes
  // ahead of it.
  if (FPushedBack)
    return;
  const int64_t Start = FBufferIndex;
  int64_t End = Start;
  while (End < FBufferCount) {
    const uint8_t C = FBuffer[size_t(End)];
    // Bytes above 127 stay in the run. A tab is below 32 and ends it, so that it reaches
    // OutputChar, which may deliver it as a run of its own.
    if (C < 32 || C == '\\' || C == '{' || C == '}')
      break;
    ++End;
  }
  if (End == Start)
    return;
  // Appending directly bypasses SyncTables and the check for pending UTF-16 text. That works
  // because HandleChar has just done both for the preceding character, and nothing in the run can
  // change the state.
  FText.append(reinterpret_cast<const char*>(FBuffer.data()) + Start, size_t(End - Start));
  FBufferIndex = End;
  FLastChar = FBuffer[size_t(End - 1)];
}

// --- The parse loop ---------------------------------------------------------------------------

uint8_t TMVRTFReader::Parse() {
  uint8_t Ch = 0;
  // Each pass takes one byte. The loop ends at the end of the input, at the brace that closes the
  // outermost group, or at the first result other than rtf_ec_OK.
  while (true) {
    if (AtEnd() || !GetChar(Ch))
      return FinishParsing();
    if (FDepth < 0)
      return rtf_ec_StackUnderflow;
    uint8_t Result = rtf_ec_OK;
    // This test comes before the switch because braces, backslashes and line ends are plain data
    // here. After \bin3 the count falls to 2, 1 and 0, and the third byte switches back to normal
    // mode.
    if (FState.CharMode == rtf_cm_Binary) {
      Result = HandleChar(Ch);
      // Binary mode lasts for the number of bytes \bin announced.
      if (--FBinCount < 1 && FState.CharMode == rtf_cm_Binary)
        FState.CharMode = rtf_cm_Normal;
      if (Result != rtf_ec_OK)
        return Result;
      continue;
    }
    switch (Ch) {
      // Line ends in the source are layout, not text, and are dropped even between the two digits
      // of a hex escape. Paragraph breaks come from keywords.
      case 13:
      case 10:
        continue;
      case '\\':
        Result = ParseKeyword();
        break;
      case '{':
        // A brace ends the skipping of replacement characters; a count left over would swallow
        // text on the other side of the group's boundary.
        FSkipCount = 0;
        Result = PushGroup();
        break;
      case '}':
        FSkipCount = 0;
        Result = PopGroup();
        if (Result == rtf_ec_OK && FDepth == 0)
          return FinishParsing();  // nothing after the outermost group is read
        break;
      default:
        if (FState.CharMode == rtf_cm_Normal) {
          if (FSkipCount > 0) {
            --FSkipCount;
          } else {
            Result = HandleChar(Ch);
            // Only in rdsNormal do plain bytes simply join FText; other destinations need
            // HandleChar to look at each byte.
            if (Result == rtf_ec_OK && FState.Destination == rdsNormal)
              TakePlainRun();
          }
        } else if (FState.CharMode == rtf_cm_Hex) {
          const int Digit = HexValue(Ch);
          if (Digit < 0)
            return rtf_ec_InvalidHex;
          if (!FEscSecond) {
            // The first digit is the high half: for \'e9 the 'e' stores 0xE0 and the '9' completes
            // 0xE9.
            FEscValue = uint8_t(Digit << 4);
            FEscSecond = true;
          } else {
            const uint8_t Byte = uint8_t(FEscValue | Digit);
            FEscSecond = false;
            FState.CharMode = rtf_cm_Normal;
            // A whole escape counts as one skipped character, so the count drops once for its two
            // digits.
            if (FSkipCount > 0)
              --FSkipCount;
            else
              Result = HandleChar(Byte);
          }
        } else {
          return rtf_ec_Assertion;
        }
        break;
    }
    if (Result != rtf_ec_OK)
      return Result;
  }
}

// Both regular ways out of Parse end here, and the depth tells them apart: 0 is a complete
// document, while a positive depth means that the input ended inside a group.
uint8_t TMVRTFReader::FinishParsing() {
  UpdateMarker();
  // Each level still open gets one forced end. The handler's answer is not asked for, since there
  // is no later chance to close the table.
  for (int32_t I = 0; I < FTableLevel; ++I)
    RaiseTable(mvf_tbl_TableForcedEnd);
  // The table starts with one entry and each ';' appends the next, so it holds one entry too many:
  // two semicolons make three entries, and two remain.
  if (!FColorTable.empty())
    FColorTable.pop_back();
  // Text still pending (single-byte or UTF-16) is delivered even when the input was cut short,
  // so that nothing read is lost.
  if (!FText.empty() || !FWideText.empty()) {
    const uint8_t Result = FlushPending(true, true);
    if (Result != rtf_ec_OK)
      return Result;
  }
  if (FDepth < 0)
    return rtf_ec_StackUnderflow;
  if (FDepth > 0)
    return rtf_ec_UnmatchedBrace;
  return rtf_ec_OK;
}

// --- Control words ----------------------------------------------------------------------------

uint8_t TMVRTFReader::ParseKeyword() {
  uint8_t Ch = 0;
  if (AtEnd() || !GetChar(Ch))
    return rtf_ec_EndOfFile;
  // A symbol is one character without a parameter, and it does not consume a following space: in
  // "\~ x" the space is text.
  if (!IsLetter(Ch))
    return DispatchKeyword(std::string(1, char(Ch)), 0, false);
  std::string Keyword(1, char(Ch));
  bool HaveEnd = false;  // Ch holds the character that ended the letters
  while (!AtEnd() && GetChar(Ch)) {
    if (!IsLetter(Ch)) {
      HaveEnd = true;
      break;
    }
    Keyword += char(Ch);
  }
  bool Negative = false;
  // The sign belongs to a parameter only when a digit follows. "\li-360" gives -360; in "\li-x"
  // the '-' is consumed, the x is pushed back and the keyword has no parameter.
  if (HaveEnd && Ch == '-') {
    Negative = true;
    // A '-' as the last byte of the input ends the keyword without a parameter.
    HaveEnd = !AtEnd() && GetChar(Ch);
  }
  bool HasParam = false;
  int64_t Value = 0;
  bool Overflow = false;
  if (HaveEnd && IsDigit(Ch)) {
    HasParam = true;
    while (true) {
      // Value stops growing once it passes 2147483647, so the 64-bit sum cannot overflow, yet the
      // remaining digits are still consumed and do not turn into text.
      if (!Overflow) {
        Value = Value * 10 + (Ch - '0');
        if (Value > std::numeric_limits<int32_t>::max())
          Overflow = true;
      }
      if (AtEnd() || !GetChar(Ch)) {
        // The input ended on a digit that belongs to the parameter, so there is nothing to push
        // back.
        HaveEnd = false;
        break;
      }
      if (!IsDigit(Ch))
        break;
    }
  }
  // One space after a control word is its delimiter and disappears; a second space is text. Any
  // other character is pushed back and parsed in its own right.
  if (HaveEnd && Ch != ' ')
    UngetChar();
  // A parameter too large for 32 bits reads as 0.
  int32_t Param = Overflow ? 0 : int32_t(Value);
  if (Negative)
    Param = -Param;
  return DispatchKeyword(Keyword, Param, HasParam);
}

// The bytes go to the current destination as content and are not parsed, so a brace or backslash
// in Text has no special meaning.
uint8_t TMVRTFReader::FeedText(const std::string& Text) {
  for (const char Ch : Text) {
    const uint8_t Result = HandleChar(uint8_t(Ch));
    if (Result != rtf_ec_OK)
      return Result;
  }
  return rtf_ec_OK;
}

// The handler sees the keyword first. Its replacement text is delivered before the keyword takes
// effect, and clearing DoDefault ends the processing there.
uint8_t TMVRTFReader::DispatchKeyword(const std::string& Keyword, int32_t Param, bool HasParam) {
  if (OnTranslateKeyword) {
    bool DoDefault = true;
    std::string Text;
    OnTranslateKeyword(*this, Keyword, Param, HasParam, Text, DoDefault);
    const uint8_t Result = FeedText(Text);
    if (Result != rtf_ec_OK)
      return Result;
    if (!DoDefault)
      return rtf_ec_OK;
  }
  const TMVRTFsymbol* Entry = FindKeyword(Keyword);
  // The mark left by \* concerns only the keyword right after it, so it is copied and cleared
  // before the lookup result is used.
  const bool Ignorable = FIgnorable;
  FIgnorable = false;
  if (!Entry) {
    // {\*\unknown ...} is skipped; {\unknown ...} is read as ordinary content.
    if (Ignorable)
      FState.Destination = rdsSkip;
    return rtf_ec_OK;
  }
  switch (Entry->Kind) {
    case rtf_kwd_Action:
      return ApplyAction(*Entry);
    case rtf_kwd_Typographic:
      return ApplyTypographic(*Entry);
    case rtf_kwd_Destination:
      return ChangeDestination(Entry->Code);
    case rtf_kwd_Property: {
      // HasParam decides and not the value, so an explicit 0 is passed on as 0 unless the entry
      // insists on its default.
      const int32_t Value = (Entry->UseDefault || !HasParam) ? Entry->DefaultValue : Param;
      if (FState.Destination == rdsNormal && Entry->Class == rtf_cls_Char) {
        // Text read so far keeps the formatting it was read with.
        const uint8_t Result = FlushPending(true, false);
        if (Result != rtf_ec_OK)
          return Result;
      }
      // The third argument tells ApplyProperty whether Value came from the input or from the
      // table.
      const uint8_t Result = ApplyProperty(Entry->Code, Value, HasParam && !Entry->UseDefault, Entry->Class);
      // The size of raised text comes as a group of its own, {\*\updnprop N}, before the \up
      // or \dn it goes with: the group around it takes it.
      if (Result == rtf_ec_OK && Ignorable && Entry->Code == ipropUpDownProportion && !FStack.empty())
        FStack.back()->CharProps.UpDownProportion = FState.CharProps.UpDownProportion;
      return Result;
    }
    case rtf_kwd_Special:
      return ApplySpecial(*Entry, Param);
  }
  return rtf_ec_BadTable;
}

// The keyword counts as one character: it uses up one pending skip, or its code goes through
// HandleChar like a byte that was read. Codes 10 and 13 thus become breaks in OutputChar.
uint8_t TMVRTFReader::ApplyAction(const TMVRTFsymbol& Entry) {
  if (FSkipCount > 0) {
    --FSkipCount;
    return rtf_ec_OK;
  }
  return HandleChar(uint8_t(Entry.Code));
}

// The character takes one of three ways: as UTF-16 when the main text has a Unicode handler, as
// the table's byte in other destinations, and otherwise converted to the code page of the run's
// font.
uint8_t TMVRTFReader::ApplyTypographic(const TMVRTFsymbol& Entry) {
  if (FSkipCount > 0) {
    --FSkipCount;
    return rtf_ec_OK;
  }
  if (FState.Destination == rdsNormal && OnNewUnicodeText)
    return OutputWideChar(char16_t(Entry.DefaultValue));
  if (FState.Destination != rdsNormal)
    return HandleChar(uint8_t(Entry.Code));
  // Single-byte text: the character in the code page of the run, so that no byte of another
  // page opens a double-byte character that swallows the next one. A page without the
  // character gets the keyword's stand-in byte when that is plain ASCII or the page is a
  // single-byte one.
  const uint32_t Page = TextCodePage();
  // For example, a DefaultValue of 0x2013 on page 1252 gives the byte 0x96. A result of "?" is
  // taken to mean that the page lacks the character.
  AnsiString Bytes;
  const std::u16string Wide(1, char16_t(Entry.DefaultValue));
  if (mvx::TryWideToAnsi(Page, Wide, Bytes) && !Bytes.empty() && Bytes != "?")
    return FeedText(Bytes);
  if (Entry.Code < 0x80 || !mvx::IsDBCSCodePage(Page))
    return HandleChar(uint8_t(Entry.Code));
  // An optional hyphen that the page cannot show is left out; other characters show as "?".
  return Entry.DefaultValue == 0xAD ? uint8_t(rtf_ec_OK) : HandleChar(uint8_t('?'));
}

uint8_t TMVRTFReader::ApplySpecial(const TMVRTFsymbol& Entry, int32_t Param) {
  switch (Entry.Code) {
    case rspBin:
      // \bin N takes the next N bytes as data; \bin0 (or less) takes none.
      if (Param > 0) {
        // ParseKeyword has already consumed the delimiting space, so in "\bin3 abc" the counted
        // bytes are a, b and c.
        FState.CharMode = rtf_cm_Binary;
        FBinCount = Param;
      }
      return rtf_ec_OK;
    case rspHex:
      if (FState.Destination != rdsSkip) {
        FState.CharMode = rtf_cm_Hex;
        FEscSecond = false;
      } else {
        // The two digits of a skipped escape are skipped characters.
        FState.CharMode = rtf_cm_Hex;
        FEscSecond = false;
      }
      return rtf_ec_OK;
    case rspIgnorable:
      if (FState.Destination != rdsSkip)
        FIgnorable = true;
      return rtf_ec_OK;
    default:
      return rtf_ec_BadTable;
  }
}

// --- Characters by destination ----------------------------------------------------------------

uint8_t TMVRTFReader::HandleChar(uint8_t Ch) {
  // The current destination alone decides where a byte goes. Destinations without a case of their
  // own, such as rdsSkip, drop it without an error.
  switch (FState.Destination) {
    case rdsNormal: {
      // The marker is brought up to date on both sides of a break: before it for the paragraph
      // that ends, and after it for the state that follows.
      const bool Break = OnUpdateMarker && (Ch == 10 || Ch == 13);
      if (Break)
        UpdateMarker();
      const uint8_t Result = OutputChar(Ch, true, true);
      if (Break && Result == rtf_ec_OK)
        UpdateMarker();
      return Result;
    }
    case rdsFontTable:
      // The exception leaves Parse and is reported by ReadFromStream as rtf_ec_Exception.
      if (FFontTable.empty())
        throw EReadError("Font table text before the first font");
      if (Ch != ';')
        FFontTable.back().Name += char(Ch);
      return rtf_ec_OK;
    case rdsStyleEntryPara:
    case rdsStyleEntryChar:
    case rdsStyleEntrySection:
      if (Ch != ';' && !FStyleSheet.empty())
        FStyleSheet.back().Name += char(Ch);
      return rtf_ec_OK;
    case rdsListName:
      if (!FListTable.empty())
        FListTable.back().Name += char(Ch);
      return rtf_ec_OK;
    case rdsLevelText:
      if (!FListTable.empty() && !FListTable.back().Levels.empty()) {
        auto& Level = FListTable.back().Levels.back();
        Level.Text += char(Ch);
        // TextW is extended only once it has a first character; until then Text alone holds the
        // level's text.
        if (!Level.TextW.empty())
          Level.TextW += mvx::AnsiToWide(FCodePage, std::string(1, char(Ch)), mvx::atwUseGlyphChars);
      }
      return rtf_ec_OK;
    case rdsLevelNumbers:
      if (!FListTable.empty() && !FListTable.back().Levels.empty())
        FListTable.back().Levels.back().Numbers += char(Ch);
      return rtf_ec_OK;
    case rdsTextAfter:
    case rdsTextBefore:
      if (FNumbering) {
        auto& Text = FState.Destination == rdsTextAfter ? FNumbering->TextAfter : FNumbering->TextBefore;
        // Bytes beyond the limit are dropped silently, so that a malformed group cannot grow the
        // text without bound. The shape property name, bookmark and field texts are limited in the
        // same way.
        if (Text.size() < MaxNumberText)
          Text += char(Ch);
      }
      return rtf_ec_OK;
    case rdsShapePropertyName:
      if (FShapePropertyName.size() < MaxNumberText)
        FShapePropertyName += char(Ch);
      return rtf_ec_OK;
    case rdsBookmarkStart:
      if (FState.BookmarkName.size() < MaxFieldText)
        FState.BookmarkName += char(Ch);
      return rtf_ec_OK;
    case rdsFieldInstruction:
      if (FState.FieldInstruction.size() < MaxFieldText)
        FState.FieldInstruction += char(Ch);
      return rtf_ec_OK;
    case rdsColorTable:
      // A semicolon ends the current colour by appending the next one, which starts as
      // clWindowText.
      if (Ch == ';')
        FColorTable.push_back(clWindowText);
      return rtf_ec_OK;
    case rdsPict:
      if (!FPicture)
        return rtf_ec_OK;
      // Binary data is stored byte for byte; outside binary mode the same picture arrives as hex
      // digits.
      if (FState.CharMode == rtf_cm_Binary) {
        FPicture->Data.Write(&Ch, 1);
        return rtf_ec_OK;
      }
      return ReadHexPicture(Ch);
    case rdsObjectData:
      return HandleObjectChar(Ch);
    default:
      return rtf_ec_OK;
  }
}

// --- Groups -----------------------------------------------------------------------------------

uint8_t TMVRTFReader::PushGroup() {
  // Every group copies the state; a bound on the depth bounds the memory this takes.
  if (FDepth >= MaxGroupDepth)
    return rtf_ec_StackOverflow;
  // The copy is what PopGroup returns to. FState itself carries on, so the new group inherits all
  // formatting and the destination.
  auto Saved = std::make_unique<TMVRTFReaderState>();
  Saved->Assign(FState);
  FStack.push_back(std::move(Saved));
  FState.CharMode = rtf_cm_Normal;
  ++FDepth;
  // Each group directly inside the style sheet is one style. It counts as a paragraph style until
  // a keyword says otherwise.
  if (FState.Destination == rdsStyleSheet) {
    TMVRTFStyleSheetEntry Entry;
    // The size before the entry is added is the entry's own index, so a style is followed by
    // itself by default: the third style gets 2.
    Entry.NextStyle = int32_t(FStyleSheet.size());
    FStyleSheet.push_back(std::move(Entry));
    // An entry already registered under the same number keeps its place, because try_emplace does
    // not overwrite.
    FStyleByNumber.try_emplace(FStyleSheet.back().Number, int32_t(FStyleSheet.size() - 1));
    FState.Destination = rdsStyleEntryPara;
  }
  return rtf_ec_OK;
}

namespace {
bool IsStyleEntry(int32_t Destination) {
  return Destination == rdsStyleEntryPara || Destination == rdsStyleEntryChar ||
         Destination == rdsStyleEntrySection;
}
}  // namespace

// The order matters: text and destination are finished while FState still describes the closing
// group, then the outer state is restored, and only then is anything handed to the outer group
// through FState.
uint8_t TMVRTFReader::PopGroup() {
  if (FStack.empty())
    return rtf_ec_StackUnderflow;
  if (FStack.size() == 1) {
    UpdateMarker();
    if (OnEndParsing)
      OnEndParsing(*this);
  }
  // The reference points into the top stack entry, which therefore has to stay until the pop_back
  // near the end.
  TMVRTFReaderState& Saved = *FStack.back();
  const int32_t Destination = FState.Destination;
  // Only the style's own group stores its formatting. A group nested inside it has a style entry
  // as its saved destination and is passed over.
  if (IsStyleEntry(Destination) && Saved.Destination == rdsStyleSheet && !FStyleSheet.empty()) {
    FStyleSheet.back().ParaProps = FState.ParaProps;
    FStyleSheet.back().CharProps.Assign(FState.CharProps);
  }
  uint8_t Result = rtf_ec_OK;
  if (Destination == rdsNormal) {
    // The run has to go out before the state is restored, or it would be delivered with the
    // formatting of the surrounding group.
    Result = FlushPending(false, false);
    if (Result != rtf_ec_OK)
      return Result;
  }
  // A destination ends with the group that set it. The inner group in {\fonttbl{\f0 Arial;}} has
  // rdsFontTable on both sides, so the font table ends only at the outer brace.
  if (Destination != Saved.Destination) {
    Result = EndDestination(Destination, Saved);
    if (Result != rtf_ec_OK)
      return Result;
  }
  // The instruction text and the skip-the-result flag belong to the field group; the text of a
  // group nested in the instruction ({\*\fldinst {HYPERLINK ...}}) is part of it.
  if (Destination == rdsFieldInstruction) {
    Saved.FieldInstruction = FState.FieldInstruction;
    Saved.SkipFieldResult = FState.SkipFieldResult;
  }
  const TMVRTFHeaderFooterType Kind = FState.HeaderFooterKind;
  if (Kind != Saved.HeaderFooterKind && (Kind == rtf_hf_Header || Kind == rtf_hf_Footer) &&
      OnHeaderFooter) {
    // Table events caused by the header or footer have to reach the handler before it is told that
    // this part is over.
    Result = SyncTables(true);
    if (Result != rtf_ec_OK)
      return Result;
    bool Supported = false;
    OnHeaderFooter(*this, Kind, false, Supported);
  }
  // The restore below overwrites both flags, so leaving a note or text box can be recognised only
  // from copies made now.
  const bool WasInNote = FState.InNote;
  const bool WasInShapeText = FState.InShapeText;
  FState.Assign(Saved);
  // A text box's paragraphs stand at its anchor; what follows them is a paragraph of its own.
  if (WasInShapeText && !FState.InShapeText)
    FPosition = rtf_ts_NewPara;
  if (WasInNote && !FState.InNote) {
    // This has to follow the restore, because CloseNoteTables takes the table level of the
    // surrounding paragraph from FState.
    Result = CloseNoteTables();
    if (Result != rtf_ec_OK)
      return Result;
    if (OnNote)
      OnNote(*this, rtf_ne_End, FPosition);
    // The breaks of the note's text are its own: what follows the note continues the
    // paragraph that holds it.
    FPosition = rtf_ts_ContinuePara;
  }
  if (Destination == rdsNumbering && FState.Destination != rdsNumbering && FNumbering) {
    // The finished numbering belongs to the paragraph around its group. Stored before the restore,
    // it would have been overwritten.
    FState.ParaProps.Marker = *FNumbering;
    FNumbering.reset();
  }
  FStack.pop_back();
  --FDepth;
  return rtf_ec_OK;
}

namespace {
// A font name that ends with a space and the suffix of its charset loses them ("Arial Cyr" in
// charset 204 is "Arial"), when the name is longer than the suffix.
void CleanFontName(TMVRTFFont& Font) {
  const char* Suffix = nullptr;
  switch (Font.Charset) {
    case 161: Suffix = "greek"; break;
    case 162: Suffix = "tur"; break;
    case 186: Suffix = "baltic"; break;
    case 204: Suffix = "cyr"; break;
    case 238: Suffix = "ce"; break;
    default: return;
  }
  // The space is part of the comparison, so in charset 238 "Arial CE" becomes "Arial" while
  // "Dance" keeps its last two letters.
  const std::string Tail = std::string(" ") + Suffix;
  const std::string& Name = Font.Name;
  if (Name.size() <= std::string_view(Suffix).size() || Name.size() < Tail.size())
    return;
  for (size_t I = 0; I < Tail.size(); ++I) {
    const char C = Name[Name.size() - Tail.size() + I];
    const char L = (C >= 'A' && C <= 'Z') ? char(C - 'A' + 'a') : C;
    if (L != Tail[I])
      return;
  }
  Font.Name.resize(Name.size() - Tail.size());
}

// The RTF length prefix: the first character's code says how many characters follow it.
void CutLengthPrefixed(AnsiString& Text) {
  if (Text.empty())
    return;
  // The prefix itself stays in the text, hence the 1. A first byte of 2 keeps three bytes, which
  // cuts off a closing ';' in fourth place; a text shorter than announced is left as it is.
  const size_t Length = 1 + uint8_t(Text[0]);
  if (Text.size() > Length)
    Text.resize(Length);
}
void CutLengthPrefixed(WideString& Text) {
  if (Text.empty())
    return;
  // Only the low byte of the first character is the count, matching the single-byte form.
  const size_t Length = 1 + size_t(Text[0] & 0xFF);
  if (Text.size() > Length)
    Text.resize(Length);
}
}  // namespace

// PopGroup calls this before it restores the outer state, so FState still holds what the closing
// group collected, such as the bookmark name.
uint8_t TMVRTFReader::EndDestination(int32_t Destination, TMVRTFReaderState& Saved) {
  (void)Saved;
  switch (Destination) {
    case rdsFontTable:
      // Names arrive byte by byte, so the suffixes can be removed only when the table is complete.
      for (auto& Font : FFontTable)
        CleanFontName(Font);
      return rtf_ec_OK;
    case rdsPict:
      return EndPicture();
    case rdsObject:
      FObject.reset();
      return rtf_ec_OK;
    case rdsObjectData:
      return EndObjectData();
    case rdsBookmarkStart:
      if (OnBookmarkStart)
        OnBookmarkStart(*this, FState.BookmarkName);
      FState.BookmarkName.clear();
      return rtf_ec_OK;
    case rdsField:
      return EndField();
    case rdsFieldInstruction:
      return EndFieldInstruction();
    case rdsLevelText:
      if (!FListTable.empty() && !FListTable.back().Levels.empty()) {
        auto& Level = FListTable.back().Levels.back();
        CutLengthPrefixed(Level.Text);
        CutLengthPrefixed(Level.TextW);
      }
      return rtf_ec_OK;
    case rdsLevelNumbers:
      if (!FListTable.empty() && !FListTable.back().Levels.empty())
        CutLengthPrefixed(FListTable.back().Levels.back().Numbers);
      return rtf_ec_OK;
    default:
      return rtf_ec_OK;
  }
}

// The change lasts until the current group closes. A destination that needs a certain parent is
// mostly skipped elsewhere, and inside a skipped group no keyword can switch reading back on.
uint8_t TMVRTFReader::ChangeDestination(int32_t Code) {
  int32_t& Destination = FState.Destination;
  if (Destination == rdsSkip)
    return rtf_ec_OK;
  switch (Code) {
    case rdsShpPict:
      Destination = rdsShpPict;
      return rtf_ec_OK;
    case rdsNonShpPict:
      // This group repeats a picture for readers that cannot use the \shppict form, so it is read
      // only if no such picture was inserted.
      Destination = FShapePictureInserted ? rdsSkip : rdsNormal;
      return rtf_ec_OK;
    case rdsPict:
      // There is room for one picture at a time, so a \pict inside another is an error.
      if (FPicture)
        return rtf_ec_InvalidPicture;
      if (OnNewPicture) {
        FPicture = std::make_unique<TMVRTFPicture>();
        // Both flags depend on the destination around \pict and have to be read before it is
        // overwritten below.
        FPicture->IsShapePicture = Destination == rdsShpPict;
        FPicture->InShape = Destination == rdsShapePicture;
      }
      Destination = rdsPict;
      FHexIsHigh = true;
      return rtf_ec_OK;
    case rdsFontTable:
      FFontTable.clear();
      FFontByNumber.clear();
      Destination = rdsFontTable;
      return rtf_ec_OK;
    case rdsStyleSheet:
      FStyleSheet.clear();
      FStyleByNumber.clear();
      Destination = rdsStyleSheet;
      return rtf_ec_OK;
    case rdsColorTable:
      FColorTable.clear();
      FColorTable.push_back(clWindowText);
      Destination = rdsColorTable;
      return rtf_ec_OK;
    case rdsBookmarkStart: {
      // Text read so far is delivered first, so that the bookmark event later comes after the text
      // that precedes it.
      const uint8_t Result = FlushPending(true, true);
      FState.BookmarkName.clear();
      Destination = rdsBookmarkStart;
      return Result;
    }
    case rdsField: {
      const uint8_t Result = FlushPending(true, true);
      Destination = rdsField;
      return Result;
    }
    case rdsFieldInstruction:
      // Outside a \field group the keyword leaves the destination alone, and the instruction text
      // is read as whatever surrounds it.
      if (Destination == rdsField) {
        FState.FieldInstruction.clear();
        FState.SkipFieldResult = false;
        FState.FieldPictureInserted = false;
        FState.PendingFieldPicture.reset();
        Destination = rdsFieldInstruction;
      }
      return rtf_ec_OK;
    case rdsFieldResult:
      // The flag travels from the instruction group to the field group in PopGroup, and from there
      // into this group through the copy of the state.
      if (FState.SkipFieldResult) {
        FState.SkipFieldResult = false;
        Destination = rdsSkip;
      } else {
        Destination = rdsNormal;
      }
      return rtf_ec_OK;
    case rdsNestTableProps:
      Destination = rdsNormal;
      return rtf_ec_OK;
    case rdsHeader:
    case rdsFooter: {
      const TMVRTFHeaderFooterType Kind = Code == rdsHeader ? rtf_hf_Header : rtf_hf_Footer;
      // The kind is set even if the handler then declines the part, so PopGroup raises the closing
      // event in that case too.
      FState.HeaderFooterKind = Kind;
      bool Supported = false;
      if (OnHeaderFooter) {
        if (const uint8_t Result = FlushPending(true, false); Result != rtf_ec_OK)
          return Result;
        OnHeaderFooter(*this, Kind, true, Supported);
      }
      if (!Supported)
        Destination = rdsSkip;
      return rtf_ec_OK;
    }
    case rdsFootnote:
      // Notes inside notes, headers or footers are skipped, as is every note when no handler is
      // set.
      if (!OnNote || FState.InNote || FState.HeaderFooterKind != rtf_hf_MainText) {
        Destination = rdsSkip;
        return rtf_ec_OK;
      }
      // Text before the note stays in the document the note is in.
      if (const uint8_t Result = FlushPending(true, false); Result != rtf_ec_OK)
        return Result;
      OnNote(*this, rtf_ne_Start, FPosition);
      FPosition = rtf_ts_NewPara;  // the note's text starts a paragraph of its own
      Destination = rdsNormal;
      // The note starts outside any table although its anchor may be in a cell. The level is set
      // to 0 without end events because the outer table remains open; CloseNoteTables takes the
      // level up again.
      FState.ParaProps.InTable = false;
      FState.ParaProps.NestingLevel = 0;
      FState.InNote = true;
      FTableLevel = 0;
      return rtf_ec_OK;
    case rdsNumbering:
      FNumbering = std::make_unique<TMVRTFMarkerProperties>();
      Destination = rdsNumbering;
      return rtf_ec_OK;
    case rdsTextAfter:
    case rdsTextBefore:
      Destination = Destination == rdsNumbering ? Code : int32_t(rdsSkip);
      return rtf_ec_OK;
    case rdsListTable:
      FListTable.clear();
      FListById.clear();
      Destination = rdsListTable;
      return rtf_ec_OK;
    case rdsList:
      if (Destination != rdsListTable) {
        Destination = rdsSkip;
        return rtf_ec_OK;
      }
      FListTable.emplace_back();
      FListById.try_emplace(FListTable.back().ListId, int32_t(FListTable.size() - 1));
      Destination = rdsList;
      return rtf_ec_OK;
    case rdsListName:
      if (Destination == rdsList)
        Destination = rdsListName;
      return rtf_ec_OK;
    case rdsListLevel:
      if (Destination != rdsList || FListTable.empty()) {
        Destination = rdsSkip;
        return rtf_ec_OK;
      }
      FListTable.back().Levels.emplace_back();
      Destination = rdsListLevel;
      return rtf_ec_OK;
    case rdsLevelText:
    case rdsLevelNumbers:
      Destination = Destination == rdsListLevel ? Code : int32_t(rdsSkip);
      return rtf_ec_OK;
    case rdsListOverrideTable:
      FListOverrideTable.clear();
      FOverrideByNumber.clear();
      Destination = rdsListOverrideTable;
      return rtf_ec_OK;
    case rdsListOverride:
      if (Destination != rdsListOverrideTable) {
        Destination = rdsSkip;
        return rtf_ec_OK;
      }
      FListOverrideTable.emplace_back();
      FOverrideByNumber.try_emplace(FListOverrideTable.back().Number,
                                    int32_t(FListOverrideTable.size() - 1));
      Destination = rdsListOverride;
      return rtf_ec_OK;
    case rdsOverrideLevel:
      if (Destination != rdsListOverride || FListOverrideTable.empty()) {
        Destination = rdsSkip;
        return rtf_ec_OK;
      }
      FListOverrideTable.back().Levels.emplace_back();
      Destination = rdsOverrideLevel;
      return rtf_ec_OK;
    case rdsObject:
      // Without a handler the object's group reads as normal text: its data is skipped for lack of
      // an rdsObject parent, and its \result is shown instead.
      if (OnNewObject) {
        FObject = std::make_unique<TMVRTFObject>();
        Destination = rdsObject;
      } else {
        Destination = rdsNormal;
      }
      return rtf_ec_OK;
    case rdsObjectData:
      if (Destination != rdsObject) {
        Destination = rdsSkip;
        return rtf_ec_OK;
      }
      FObjectInserted = false;
      FHexIsHigh = true;
      Destination = rdsObjectData;
      return rtf_ec_OK;
    case rdsResult:
      // The result is a substitute for the object, so it is read only when the object was not
      // inserted.
      Destination = FObjectInserted ? rdsSkip : rdsNormal;
      return rtf_ec_OK;
    // A shape's picture property gives a picture at the shape's anchor, a text box's text its
    // paragraphs there; the other properties are not read. A shape inside the instructions of
    // a group of shapes belongs to the group.
    case rdsShape:
      // A shape nested in a group's instructions does not clear the flag, so text read from one
      // member still suppresses the fallback of the whole group.
      if (Destination != rdsShapeInstructions)
        FShapeContentRead = false;
      Destination = rdsShape;
      return rtf_ec_OK;
    case rdsShapeInstructions:
      Destination = Destination == rdsShape ? int32_t(rdsShapeInstructions) : int32_t(rdsSkip);
      return rtf_ec_OK;
    case rdsShapeProperty:
      if (Destination != rdsShapeInstructions) {
        Destination = rdsSkip;
        return rtf_ec_OK;
      }
      FShapePropertyName.clear();
      Destination = rdsShapeProperty;
      return rtf_ec_OK;
    case rdsShapePropertyName:
      Destination = Destination == rdsShapeProperty ? int32_t(rdsShapePropertyName) : int32_t(rdsSkip);
      return rtf_ec_OK;
    case rdsShapePropertyValue:
      // The name group has to come before the value, as the name collected there decides whether
      // the value is read.
      Destination = Destination == rdsShapeProperty && FShapePropertyName == "pib" ? int32_t(rdsShapePicture)
                                                                                    : int32_t(rdsSkip);
      return rtf_ec_OK;
    case rdsShapeText: {
      if (Destination != rdsShapeInstructions) {
        Destination = rdsSkip;
        return rtf_ec_OK;
      }
      // Text before the shape stays before the text box's paragraphs.
      const uint8_t Result = FlushPending(true, false);
      FShapeContentRead = true;
      FState.InShapeText = true;
      FPosition = rtf_ts_NewPara;
      Destination = rdsNormal;
      return Result;
    }
    case rdsShapeResult:
      Destination = FShapeContentRead ? rdsSkip : rdsNormal;
      return rtf_ec_OK;
    default:
      Destination = rdsSkip;
      return rtf_ec_OK;
  }
}

// --- Text delivery ----------------------------------------------------------------------------

uint8_t TMVRTFReader::OutputChar(uint8_t Ch, bool Sync, bool AllowClose) {
  uint8_t Result = rtf_ec_OK;
  if (Sync) {
    Result = SyncTables(AllowClose);
    if (Result != rtf_ec_OK)
      return Result;
  }
  // The text before the tab goes out first and the tab then as a run of its own, which keeps their
  // order.
  if (Ch == 9 && TabsAsSeparateText) {
    Result = FlushPending(false, false);
    if (Result != rtf_ec_OK)
      return Result;
    FText += char(Ch);
    return FlushPending(false, false);
  }
  // A break delivers the text before it with the old position and is remembered in FPosition for
  // the run after it. Code 13 is a new line, 10 a new paragraph, and 0 only ends the run.
  if (Ch == 0 || Ch == 10 || Ch == 13) {
    TMVRTFPosition CharPosition =
        Ch == 0 ? rtf_ts_ContinuePara : (Ch == 13 ? rtf_ts_NewLine : rtf_ts_NewPara);
    TMVRTFPosition NewPosition = CharPosition;
    Result = Flush(NewPosition, Ch != 0);
    if (Result == rtf_ec_OK)
      FPosition = NewPosition != rtf_ts_ContinuePara ? NewPosition : CharPosition;
    return Result;
  }
  // At most one of the two buffers holds text at a time; filling both would lose the order between
  // byte and UTF-16 text.
  if (!FWideText.empty()) {
    Result = FlushPending(false, false);
    if (Result != rtf_ec_OK)
      return Result;
  }
  FText += char(Ch);
  return rtf_ec_OK;
}

uint8_t TMVRTFReader::OutputWideChar(char16_t Ch) {
  uint8_t Result = SyncTables(true);
  if (Result != rtf_ec_OK)
    return Result;
  if (!FText.empty()) {
    Result = FlushPending(false, false);
    if (Result != rtf_ec_OK)
      return Result;
  }
  // A zero adds nothing, but the pending byte text has been delivered by then.
  if (Ch != 0)
    FWideText += Ch;
  return rtf_ec_OK;
}

uint8_t TMVRTFReader::FlushPending(bool Sync, bool AllowClose) {
  if (Sync) {
    const uint8_t Result = SyncTables(AllowClose);
    if (Result != rtf_ec_OK)
      return Result;
  }
  // After a delivered run the next one continues the paragraph. If nothing was pending, Flush puts
  // a waiting break in here, so that it is not lost.
  TMVRTFPosition NewPosition = rtf_ts_ContinuePara;
  const uint8_t Result = Flush(NewPosition, false);
  if (Result == rtf_ec_OK)
    FPosition = NewPosition;
  return Result;
}

// Delivers the pending run with Position. HasNewPosition tells a break (a new line or
// paragraph) from a plain flush.
uint8_t TMVRTFReader::Flush(TMVRTFPosition& NewPosition, bool HasNewPosition) {
  // With "A\par\par B" the first break delivers A; the second finds no text but a waiting
  // paragraph break, and so delivers an empty run for the empty paragraph.
  if (FText.empty() && FWideText.empty() && !FForceFlush) {
    if (FPosition == rtf_ts_ContinuePara)
      return rtf_ec_OK;
    if (!HasNewPosition) {
      NewPosition = FPosition;  // a pending break is carried forward
      return rtf_ec_OK;
    }
    // Consecutive breaks: an empty run, so that each gives an empty line or paragraph.
  }
  FState.ParaProps.Finalize();
  uint8_t Result = rtf_ec_OK;
  // The buffers are emptied before a handler runs, so a run is not delivered a second time if the
  // handler throws.
  AnsiString Text = std::move(FText);
  WideString WideText = std::move(FWideText);
  FText.clear();
  FWideText.clear();
  try {
    if (OnNewUnicodeText && !WideText.empty()) {
      OnNewUnicodeText(*this, WideText, FPosition);
    } else if (OnNewText) {
      // Bytes of a charset-254 font are converted only now, with the font that is current on
      // delivery. An index outside the font table means no conversion.
      const int32_t FontIndex = FState.CharProps.FontIndex;
      if (FontIndex >= 0 && size_t(FontIndex) < FFontTable.size() &&
          FFontTable[size_t(FontIndex)].Charset == 254)
        for (char& Ch : Text)
          Ch = char(OemToAnsi(uint8_t(Ch)));
      OnNewText(*this, Text, FPosition);
    }
  } catch (...) {
    // An exception from a text handler is the way to stop reading: the code travels up to Parse,
    // which returns it.
    Result = rtf_ec_Aborted;
  }
  return Result;
}

// --- Tables -----------------------------------------------------------------------------------

bool TMVRTFReader::RaiseTable(TMVRTFTableEventKind Kind) {
  UpdateMarker();
  if (Kind == mvf_tbl_TableStart)
    FRowAlignmentGiven = false;
  // Without a handler the event counts as accepted, so SyncTables can still close its levels.
  bool Processed = true;
  if (OnTable)
    OnTable(*this, Kind, Processed);
  return Processed;
}

uint8_t TMVRTFReader::SyncTables(bool AllowClose) {
  // Raises the events that bring the open tables to the level of the current paragraph: from level
  // 1 to 3 it gives two starts. Opening is always allowed, while closing needs AllowClose and a
  // paragraph without NoTableClose.
  const auto& Para = FState.ParaProps;
  const int32_t Wanted = Para.InTable ? Para.NestingLevel : 0;
  if (Para.NoTableClose)
    AllowClose = false;
  if (Wanted > FTableLevel) {
    while (FTableLevel < Wanted) {
      RaiseTable(mvf_tbl_TableStart);
      ++FTableLevel;
    }
    return rtf_ec_OK;
  }
  if (!AllowClose)
    return rtf_ec_OK;
  while (FTableLevel > Wanted && FTableLevel > 0) {
    // When the handler refuses the end, the level stays open and the next synchronisation that may
    // close tables tries again.
    if (!RaiseTable(mvf_tbl_TableEnd))
      break;
    --FTableLevel;
  }
  return rtf_ec_OK;
}

uint8_t TMVRTFReader::CloseNoteTables() {
  while (FTableLevel > 0) {
    if (!RaiseTable(mvf_tbl_TableEnd))
      break;
    --FTableLevel;
  }
  const auto& Para = FState.ParaProps;
  // The tables around the note were never closed, so the level is set without events: a note in a
  // cell at level 2 returns to 2.
  FTableLevel = Para.InTable ? std::max(Para.NestingLevel, 0) : 0;
  return rtf_ec_OK;
}

// Fills in the marker properties that the numbering did not set itself from the current character
// formatting, then notifies the handler, which happens even when the paragraph has no marker.
void TMVRTFReader::UpdateMarker() {
  if (!OnUpdateMarker)
    return;
  if (auto& Marker = FState.ParaProps.Marker) {
    const auto& Char = FState.CharProps;
    if (!(Marker->OwnProps & rtf_own_Color))
      Marker->Color = Char.Color;
    if (!(Marker->OwnProps & rtf_own_Font))
      Marker->FontIndex = Char.FontIndex;
    if (!(Marker->OwnProps & rtf_own_Size))
      Marker->FontSize = Char.Size;
    // Only the given bit is replaced, so a marker with its own bold can still follow the text's
    // italic.
    const auto Take = [&](uint8_t Own, uint8_t Bit) {
      if (!(Marker->OwnProps & Own))
        Marker->FontStyle = uint8_t((Marker->FontStyle & ~Bit) | (Char.Style & Bit));
    };
    Take(rtf_own_Bold, rtf_fs_Bold);
    Take(rtf_own_Italic, rtf_fs_Italic);
    Take(rtf_own_StrikeOut, rtf_fs_StrikeOut);
  }
  OnUpdateMarker(*this);
}

uint32_t TMVRTFReader::TextCodePage() const {
  const int32_t FontIndex = FState.CharProps.FontIndex;
  // The code page of the document serves when the run's font is not in the table.
  if (FontIndex < 0 || size_t(FontIndex) >= FFontTable.size())
    return FCodePage;
  const uint8_t Charset = FFontTable[size_t(FontIndex)].Charset;
  // DEFAULT follows the document; OEM text was turned into Windows-1252 bytes on delivery.
  if (Charset == 1)
    return FCodePage;
  if (Charset == 254)
    return 1252;
  return mvx::CodePageOfCharset(Charset);
}

// Uses the code page of the document and not that of the run's font, unlike TextCodePage.
AnsiString TMVRTFReader::ToAnsi(char16_t Ch) const {
  return mvx::WideToAnsi(FCodePage, std::u16string(1, Ch));
}
