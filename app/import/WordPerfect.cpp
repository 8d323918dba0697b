// The WordPerfect converter's run and its listing typed into the hidden memo.
#include "app/import/WordPerfect.h"

#include <stdlib.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "app/import/RichMemo.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/Normalize.h"
#include "formats/rtf/RTFImport.h"
#include "formats/rtf/RTFReader.h"
#include "platform/FailureReason.h"
#include "platform/Process.h"

namespace mvx::app {

namespace {

namespace fs = std::filesystem;

// The lines of Text; a last line break ends the last line rather than starting an empty one.
std::vector<std::string_view> SplitLines(std::string_view Text) {
  // The lines are views into Text, so the caller's buffer must outlive them. "a\r\nb\n" gives "a"
  // and "b".
  std::vector<std::string_view> Lines;
  while (!Text.empty()) {
    const size_t End = Text.find('\n');
    std::string_view Line = Text.substr(0, End);
    if (!Line.empty() && Line.back() == '\r')
      Line.remove_suffix(1);
    Lines.push_back(Line);
    if (End == std::string_view::npos)
      break;
    Text.remove_prefix(End + 1);
  }
  return Lines;
}

std::string_view Trim(std::string_view Text) {
  const auto Blank = [](char C) { return C == ' ' || C == '\t' || C == '\r'; };
  while (!Text.empty() && Blank(Text.front()))
    Text.remove_prefix(1);
  while (!Text.empty() && Blank(Text.back()))
    Text.remove_suffix(1);
  return Text;
}

// The value of the listing property Key ("fo:color: ") on Line: what follows it up to the next
// ", " or the closing ")"; false when the key is not there.
bool Property(std::string_view Line, std::string_view Key, std::string_view& Value) {
  // Finds the first occurrence anywhere on the line. With "fo:color: " the line
  // "openSpan(fo:color: #FF0000, fo:font-size: 12.0000pt)" gives "#FF0000". Value is a view into
  // Line and stays untouched when the key is absent.
  const size_t At = Line.find(Key);
  if (At == std::string_view::npos)
    return false;
  Value = Line.substr(At + Key.size());
  const size_t Comma = Value.find(", ");
  if (Comma != std::string_view::npos)
    Value = Value.substr(0, Comma);
  else if (!Value.empty() && Value.back() == ')')
    Value.remove_suffix(1);
  return true;
}

bool IsHex(char C) {
  return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F');
}

// "#RRGGBB" as a colour (bytes blue, green, red); false for anything else.
bool ReadColor(std::string_view Value, TColor& Color) {
  if (Value.size() != 7 || Value[0] != '#')
    return false;
  // All six digits are checked first because from_chars would stop at a bad one and still give a
  // number for those before it.
  for (size_t I = 1; I < 7; ++I)
    if (!IsHex(Value[I]))
      return false;
  uint32_t RGB = 0;
  std::from_chars(Value.data() + 1, Value.data() + 7, RGB, 16);
  // Red and blue change places: "#FF8000" is read as 0xFF8000 and becomes 0x0080FF.
  Color = TColor(((RGB & 0xFF) << 16) | (RGB & 0xFF00) | ((RGB >> 16) & 0xFF));
  return true;
}

// The size of "12.0000pt": the number before "pt" when it is a whole number of points (its
// decimals all zero), 12 for any other. False when there is no "pt".
bool ReadSize(std::string_view Value, int32_t& Size) {
  if (!Value.ends_with("pt"))
    return false;
  Value.remove_suffix(2);
  // The fallback is set before the number is examined, so "10.5000pt" returns true with 12, and so
  // does a number outside the range below.
  Size = 12;
  const size_t Point = Value.find('.');
  const std::string_view Whole = Value.substr(0, Point);
  if (Point != std::string_view::npos &&
      Value.substr(Point + 1).find_first_not_of('0') != std::string_view::npos)
    return true;
  int32_t Points = 0;
  const auto [Stop, Error] = std::from_chars(Whole.data(), Whole.data() + Whole.size(), Points);
  // The sizes a paragraph can have (RTF gives a size in half points below 32768).
  if (Error == std::errc() && Stop == Whole.data() + Whole.size() && Points >= 1 && Points <= 1638)
    Size = Points;
  return true;
}

// The converter writes typographic quotes and the en dash as UTF-8; the document takes the
// plain characters.
std::string PlainPunctuation(std::string_view Text) {
  struct TReplacement {
    std::string_view From, To;
  };
  static constexpr TReplacement Replacements[] = {
      {"\xE2\x80\x99", "'"}, {"\xE2\x80\x9C", "\""}, {"\xE2\x80\x9D", "\""}, {"\xE2\x80\x93", " "}};
  std::string Out;
  Out.reserve(Text.size());
  // Bytes that start no replacement are copied one at a time, which keeps other UTF-8 sequences
  // whole. substr shortens itself near the end, so the comparison cannot read past Text.
  for (size_t I = 0; I < Text.size();) {
    bool Replaced = false;
    for (const TReplacement& R : Replacements)
      if (Text.substr(I, R.From.size()) == R.From) {
        Out += R.To;
        I += R.From.size();
        Replaced = true;
        break;
      }
    if (!Replaced)
      Out += Text[I++];
  }
  return Out;
}

void OpenParagraph(std::string_view Line, TRichMemo& Memo) {
  std::string_view Value;
  // Without this key the paragraph keeps the alignment InsertText handed on from the one before.
  if (Property(Line, "fo:text-align: ", Value)) {
    // The converter writes a right-aligned paragraph as "end".
    if (Value.find("right") != std::string_view::npos || Value == "end")
      Memo.SetAlignment(TRichMemo::taRight);
    else if (Value.find("center") != std::string_view::npos)
      Memo.SetAlignment(TRichMemo::taCenter);
    else
      Memo.SetAlignment(TRichMemo::taLeft);
  }
  if (Property(Line, "fo:break-before: ", Value) && Value == "page")
    Memo.SetPageBreak(true);
}

void OpenSpan(std::string_view Line, TRichMemo& Memo) {
  // Underline, italic and bold are decided afresh by each span, while colour, size and font name
  // persist from earlier spans when their key is missing. A malformed colour also leaves the
  // earlier one, since ReadColor writes only on success.
  TRichMemo::TAttributes& Typing = Memo.SelAttributes;
  Typing.Underline = Line.find("style:text-underline") != std::string_view::npos;
  std::string_view Value;
  if (Property(Line, "fo:color: ", Value))
    ReadColor(Value, Typing.Color);
  if (Property(Line, "fo:font-size: ", Value))
    ReadSize(Value, Typing.Size);
  if (Property(Line, "style:font-name: ", Value) && !Value.empty())
    Typing.FontName = std::string(Value);
  Typing.Italic = Property(Line, "fo:font-style: ", Value) && Value == "italic";
  Typing.Bold = Property(Line, "fo:font-weight: ", Value) && Value == "bold";
}

}  // namespace

std::string FindWpdConverter() {
  return mvx::FindProgram(WpdConverterProgram);
}

void ConvertWpdListingToRtf(std::string_view Listing, TRichMemo& Memo) {
  Memo.Clear();
  // Clear does not touch the typing attributes, so they are reset here; otherwise the last span of
  // an earlier listing would format this text.
  Memo.SelAttributes = TRichMemo::TAttributes{};
  const std::vector<std::string_view> Lines = SplitLines(Listing);
  if (Lines.size() < 3) {
    // Too short to be a listing: the converter's words become the text.
    Memo.SetLines(std::vector<std::string>(Lines.begin(), Lines.end()));
    return;
  }
  for (size_t I = 0; I < Lines.size(); ++I) {
    // An event is the word a line starts with, so text that holds an event's name stays text.
    const std::string_view Line = Trim(Lines[I]);
    std::string_view Value;
    if (Line.starts_with("openParagraph(")) {
      OpenParagraph(Line, Memo);
    } else if (Line.starts_with("openSpan(")) {
      OpenSpan(Line, Memo);
    } else if (Line.starts_with("defineOrderedListLevel(")) {
      // A start value of 3 types a tab, then "3." and two blanks. Bold stays off until a later
      // openSpan turns it on.
      if (Property(Line, "text:start-value: ", Value)) {
        Memo.SelAttributes.Bold = false;
        Memo.SelectionCollapse();
        Memo.InsertText("\t" + std::string(Value) + ".  ");
      }
    } else if (Line.starts_with("insertText(text: ")) {
      // 17 is the length of "insertText(text: ". Property is not used here because the text itself
      // may contain ", ". Only one ")" is dropped, so "insertText(text: (a))" gives "(a)".
      std::string_view Text = Line.substr(17);
      if (!Text.empty() && Text.back() == ')')
        Text.remove_suffix(1);
      Memo.SelectionCollapse();
      Memo.InsertText(PlainPunctuation(Text));
    } else if (Line.starts_with("closeParagraph(") || Line.starts_with("insertLineBreak(")) {
      // The next paragraph exists as soon as this one closes, and a following openParagraph only
      // sets its alignment and page break. A listing that ends by closing a paragraph therefore
      // leaves an empty one at the end.
      Memo.InsertText("\n");
    } else if (Line.starts_with("insertTab(")) {
      Memo.InsertText("\t");
    } else if (Line.starts_with("insertSpace(")) {
      Memo.InsertText(" ");
    } else if (Line.starts_with("closePageSpan(") && I + 3 < Lines.size()) {
      // The break lands on the paragraph being typed, normally the empty one opened by the last
      // closeParagraph. In a listing of 10 lines, indexes 0 to 6 can set it and 7 to 9 cannot.
      Memo.SetPageBreak(true);
    }
  }
}

bool RunWpdConverter(const std::string& File, const TWordPerfectOptions& Options,
                     std::string& Listing) {
  // Cleared first, so every failure below leaves the caller an empty listing.
  Listing.clear();
  std::error_code Failure;
  const fs::path Path = fs::absolute(File, Failure);
  if (Failure) {
    mvx::RecordFailureReason(Failure.message());
    return false;
  }
  // Folders are tested apart because on Linux one can be opened for reading and would pass the
  // next check. An error here, such as a missing file, gives false and is reported by that check.
  if (fs::is_directory(Path, Failure)) {
    mvx::RecordFailureReason("it is a folder, not a file");
    return false;
  }
  // The stream is a temporary, closed at once: it only finds out whether the file opens, so that
  // the system's reason is reported before any process starts.
  if (!std::ifstream(Path, std::ios::binary)) {
    mvx::RecordFailureReason(mvx::SystemErrorText(errno));
    return false;
  }
  const std::string Program = Options.Program.empty() ? FindWpdConverter() : Options.Program;
  if (Program.empty()) {
    mvx::RecordFailureReason(
        "the WordPerfect converter \"wpd2raw\" is not installed (Debian package libwpd-tools)");
    return false;
  }
  TRunOptions Run;
  // A limit of zero or less means 60 seconds. The value is widened to 64 bits before the
  // multiplication so a large one cannot overflow an int.
  Run.TimeLimitMs = int64_t(Options.TimeLimitSeconds > 0 ? Options.TimeLimitSeconds : 60) * 1000;
  Run.OutputLimit = Options.ListingLimit;
  Run.ErrorLimit = 64 << 10;
  // The absolute path starts with "/": no name reads as one of the converter's options.
  TRunResult Result = mvx::RunProgram({Program, Path.string()}, Run);
  if (!Result.Succeeded()) {
    std::string Reason = Result.Reason;
    // After a timeout the reason stands alone; otherwise the converter's first error line is added
    // if it is not blank. FirstLine is a named string because First is a view into it.
    if (!Result.TimedOut) {
      const std::string FirstLine = Result.ErrorOutput.substr(0, Result.ErrorOutput.find('\n'));
      const std::string_view First = Trim(FirstLine);
      if (!First.empty())
        Reason += ": " + std::string(First);
    }
    mvx::RecordFailureReason(Reason);
    return false;
  }
  // A cut listing counts as a failure even though the run succeeded. The shift turns bytes into
  // MiB, so the default limit reads as 256.
  if (Result.OutputCut) {
    mvx::RecordFailureReason("the WordPerfect converter's listing is longer than " +
                             std::to_string(Options.ListingLimit >> 20) + " MiB");
    return false;
  }
  Listing = std::move(Result.Output);
  return true;
}

bool ConvertWordPerfectToRtf(const std::string& File, const std::string& RtfFile,
                             const TWordPerfectOptions& Options, TRichMemo& Memo) {
  std::string Listing;
  if (!RunWpdConverter(File, Options, Listing))
    return false;
  ConvertWpdListingToRtf(Listing, Memo);
  const bool Written = Memo.SaveRTF(RtfFile);
  // Listing and RTF are finished with the memo by now, so its text is dropped whether or not the
  // file was written.
  Memo.Clear();
  if (!Written)
    mvx::RecordFailureReason("the converted document could not be written to " + RtfFile);
  return Written;
}

bool ReadWordPerfectDocument(const std::string& File, TCustomMVData& Document) {
  std::error_code Failure;
  // mkdtemp replaces the six X characters in place, so Folder must be a writable string and holds
  // the real path afterwards.
  std::string Folder = (fs::temp_directory_path(Failure) / "mvx-wpd-XXXXXX").string();
  if (Failure || ::mkdtemp(Folder.data()) == nullptr) {
    mvx::RecordFailureReason("no private temporary folder could be made: " +
                             mvx::SystemErrorText(errno));
    return false;
  }
  // Removes the folder on every return below. It is declared after the folder exists and after
  // Folder itself, whose reference it holds. The error_code form of remove_all reports a failed
  // removal without throwing out of the destructor.
  struct TRemove {
    const std::string& Folder;
    ~TRemove() {
      std::error_code Ignored;
      fs::remove_all(Folder, Ignored);
    }
  } Remove{Folder};
  TRichMemo Memo;
  const std::string RtfFile = Folder + "/document.rtf";
  if (!ConvertWordPerfectToRtf(File, RtfFile, TWordPerfectOptions{}, Memo))
    return false;
  // The RTF file has to be read before Remove goes out of scope and deletes it.
  const int32_t Result = mvx::LoadRTFFromFile(Document, RtfFile);
  if (Result != rtf_ec_OK) {
    mvx::RecordFailureReason("the converted document could not be read (RTF reader result " +
                             std::to_string(Result) + ")");
    return false;
  }
  // Runs only after a complete load; the failure returns above skip it.
  NormalizeDocumentData(Document);
  return true;
}

}  // namespace mvx::app
