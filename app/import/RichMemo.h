// TRichMemo: a hidden rich-text memo that the XML and package imports type into. It keeps the
// typing attributes (font name, size, colour, bold, italic, underline and the paragraph
// alignment), appends text at its end in them, and writes what it holds as RTF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Color.h"

namespace mvx::app {

class TRichMemo {
public:
  // The typing attributes; new text takes them as they are when it is inserted.
  struct TAttributes {
    std::string FontName = "Arial";
    int32_t Size = 10;
    TColor Color = clWindowText;
    bool Bold = false, Italic = false, Underline = false;
    bool operator==(const TAttributes&) const = default;
  };
  // 0 left, 1 right, 2 centre (the editor's paragraph alignments).
  enum TAlignment { taLeft = 0, taRight = 1, taCenter = 2 };

  TAttributes SelAttributes;

  // The paragraph alignment of the paragraph being typed (the last one).
  TAlignment Alignment() const { return FParagraphs.back().Alignment; }
  void SetAlignment(TAlignment Value) { FParagraphs.back().Alignment = Value; }
  // The paragraph being typed starts on a new page (a document's first paragraph never does).
  void SetPageBreak(bool Value) { FParagraphs.back().PageBreak = Value; }

  // Empty: one empty paragraph, left-aligned.
  void Clear();
  // UTF-8 text appended in the typing attributes; each "\n" starts a new paragraph with the
  // current alignment.
  void InsertText(std::string_view Text);
  // The caret is always at the end: there is no selection to collapse.
  void SelectionCollapse() {}

  // The paragraphs' texts (UTF-8).
  std::vector<std::string> Lines() const;
  // The memo holds these lines as plain paragraphs in the typing attributes.
  void SetLines(const std::vector<std::string>& Lines);

  // The content as an RTF file, written to a temporary file renamed over FileName; false (the
  // old file kept) when it cannot be written.
  bool SaveRTF(const std::string& FileName) const;

  struct TRun {
    TAttributes Attributes;
    std::string Text;  // UTF-8
  };
  struct TParagraph {
    TAlignment Alignment = taLeft;
    std::vector<TRun> Runs;
    bool PageBreak = false;
  };
  const std::vector<TParagraph>& Paragraphs() const { return FParagraphs; }

private:
  std::vector<TParagraph> FParagraphs{TParagraph{}};
};

}  // namespace mvx::app
