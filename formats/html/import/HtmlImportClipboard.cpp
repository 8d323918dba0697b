// The clipboard's "HTML Format": its header, the fragment it marks, and the UTF-8 test of pages.
//
// The block is UTF-8 by definition and its offsets count bytes of the block. The importer cuts
// the context at the fragment's offsets and puts a mark of its own at each cut, so that where
// the fragment lies does not depend on what the tokenizer removes before it (scripts).
#include "formats/html/import/HtmlImport.h"

#include <optional>

#include "engine/layout/MarrowView.h"
#include "engine/model/ClipboardFormats.h"
#include "engine/model/CustomMVData.h"
#include "platform/Unicode.h"
#include "platform/graphics/Clipboard.h"

using namespace mvx::htmlimport;

namespace mvx::htmlimport {
// The comments the importer puts at the fragment's bounds; no page of the clipboard holds them
// (a control character cannot come from a real page's comment here).
const std::string_view FragmentStartMark = "<!--\x01mvx-fragment-start\x01-->";
const std::string_view FragmentEndMark = "<!--\x01mvx-fragment-end\x01-->";
}  // namespace mvx::htmlimport

namespace {

// The signed decimal number after the first Key of the header; none when it does not read.
std::optional<int64_t> HeaderNumber(std::string_view Data, std::string_view Key) {
  const size_t At = Data.find(Key);
  if (At == std::string_view::npos)
    return std::nullopt;
  size_t I = At + Key.size();
  while (I < Data.size() && (Data[I] == ' ' || Data[I] == '\t'))
    ++I;
  bool Negative = false;
  if (I < Data.size() && (Data[I] == '-' || Data[I] == '+'))
    Negative = Data[I++] == '-';
  int64_t Value = 0;
  size_t Digits = 0;
  for (; I < Data.size() && Data[I] >= '0' && Data[I] <= '9'; ++I, ++Digits) {
    if (Value > (INT64_MAX - 9) / 10)
      return std::nullopt;
    Value = Value * 10 + (Data[I] - '0');
  }
  if (Digits == 0)
    return std::nullopt;
  return Negative ? -Value : Value;
}

bool IsSpace(char Ch) {
  return Ch == ' ' || Ch == '\t' || Ch == '\r' || Ch == '\n' || Ch == '\f';
}

std::string LowerAscii(std::string_view Text) {
  std::string Result(Text);
  for (char& Ch : Result)
    if (Ch >= 'A' && Ch <= 'Z')
      Ch = char(Ch - 'A' + 'a');
  return Result;
}

}  // namespace

void TMvHtmlImporter::ImportFromClipboard() {
  TClipboard& Clipboard = mvx::Clipboard();
  const uint32_t Format = ClipboardFormatHTML();
  if (!Clipboard.HasFormat(Format))
    return;
  ImportCFHTML(Clipboard.GetBlock(Format));
}

void TMvHtmlImporter::ImportCFHTML(std::string_view Data) {
  FFragmentData = nullptr;
  FFragmentFirst = FFragmentLast = -1;
  if (Data.substr(0, 8) != "Version:")
    return;
  std::optional<int64_t> StartHTML = HeaderNumber(Data, "StartHTML:");
  std::optional<int64_t> EndHTML = HeaderNumber(Data, "EndHTML:");
  const std::optional<int64_t> StartFragment = HeaderNumber(Data, "StartFragment:");
  const std::optional<int64_t> EndFragment = HeaderNumber(Data, "EndFragment:");
  if (!StartHTML || !EndHTML || !StartFragment || !EndFragment)
    return;
  if (*StartHTML < 0)
    StartHTML = StartFragment;
  if (*EndHTML < 0)
    EndHTML = EndFragment;
  // The offsets must lie in order inside the block.
  const int64_t Size = int64_t(Data.size());
  if (!(0 <= *StartHTML && *StartHTML <= *StartFragment && *StartFragment <= *EndFragment &&
        *EndFragment <= *EndHTML && *EndHTML <= Size))
    return;
  const size_t SourceURL = Data.find("SourceURL:");
  if (SourceURL != std::string_view::npos && SourceURL < size_t(*StartHTML)) {
    std::string_view Line = Data.substr(SourceURL + 10);
    Line = Line.substr(0, Line.find_first_of("\r\n"));
    std::string Path(Line);
    if (Path.compare(0, 7, "file://") == 0)
      Path = PercentDecoded(std::string_view(Path).substr(7));
    const size_t Last = Path.find_last_of("/:\\");
    if (Last != std::string::npos)
      BasePath = Path.substr(0, Last + 1);
  }
  std::string Text;
  Text.reserve(size_t(*EndHTML - *StartHTML) + 2 * FragmentStartMark.size());
  Text.append(Data.substr(size_t(*StartHTML), size_t(*StartFragment - *StartHTML)));
  Text.append(FragmentStartMark);
  Text.append(Data.substr(size_t(*StartFragment), size_t(*EndFragment - *StartFragment)));
  Text.append(FragmentEndMark);
  Text.append(Data.substr(size_t(*EndFragment), size_t(*EndHTML - *EndFragment)));
  const TMVHTMLEncoding Saved = Encoding;
  FMarkedFragment = true;
  try {
    Encoding = mvhtmleUTF8;
    ImportHTMLText(Text);
  } catch (...) {
    Encoding = Saved;
    FMarkedFragment = false;
    throw;
  }
  Encoding = Saved;
  FMarkedFragment = false;
}

// A mark of the fragment: the start records the data that receives it and its first item, the
// end its last item (text before the end is added first).
bool TMvHtmlImporter::TRun::HandleFragmentMark(std::string_view Comment) {
  if (!Owner.FMarkedFragment)
    return false;
  if (Comment == FragmentStartMark) {
    if (!FragmentStarted) {
      FragmentStarted = true;
      Flush();
      size_t Holder = Containers.size() - 1;
      while (Holder > 0 && Containers[Holder]->Data == nullptr)
        --Holder;
      Owner.FFragmentData = Containers[Holder]->Data;
      Owner.FFragmentFirst =
          Owner.FFragmentData != nullptr ? Owner.FFragmentData->GetItemCount() : -1;
    }
    return true;
  }
  if (Comment == FragmentEndMark) {
    if (FragmentStarted && !FragmentEnded) {
      FragmentEnded = true;
      Flush();
      if (Owner.FFragmentData != nullptr) {
        // A table still open above the fragment's data lands there later: it is the last item.
        bool TableOpen = false;
        for (size_t I = Containers.size(); I-- > 0 && Containers[I]->Data != Owner.FFragmentData;)
          if (Containers[I]->Kind == ckTable)
            TableOpen = true;
        const int32_t Count = Owner.FFragmentData->GetItemCount();
        Owner.FFragmentLast = TableOpen ? Count : Count - 1;
      }
    }
    return true;
  }
  return false;
}

namespace mvx {

bool HTMLDeclaresUTF8(std::string_view Page) {
  if (Page.substr(0, 3) == "\xEF\xBB\xBF")
    return true;
  // The head part: up to the body (or a generous start of a page without one).
  const std::string Lower = LowerAscii(Page.substr(0, 1 << 20));
  size_t End = Lower.find("<body");
  if (End == std::string::npos)
    End = Lower.find("</head");
  const std::string_view Head = std::string_view(Lower).substr(0, End);
  for (size_t At = Head.find("<meta"); At != std::string_view::npos;
       At = Head.find("<meta", At + 5)) {
    const size_t Close = Head.find('>', At);
    const std::string_view Tag =
        Head.substr(At, Close == std::string_view::npos ? std::string_view::npos : Close - At);
    for (size_t C = Tag.find("charset"); C != std::string_view::npos;
         C = Tag.find("charset", C + 7)) {
      size_t I = C + 7;
      while (I < Tag.size() && IsSpace(Tag[I]))
        ++I;
      if (I >= Tag.size() || Tag[I] != '=')
        continue;
      ++I;
      while (I < Tag.size() && (IsSpace(Tag[I]) || Tag[I] == '"' || Tag[I] == '\''))
        ++I;
      const std::string_view Value = Tag.substr(I);
      if (Value.substr(0, 5) == "utf-8" || Value.substr(0, 4) == "utf8")
        return true;
    }
  }
  return false;
}

}  // namespace mvx
