// A document with something of every kind the HTML writers handle (styles, a list, a table with
// merged cells and a nested table, a picture, a hyperlink, a hint, a checkpoint and a footnote),
// the writers run into a string, and the outside checkers run on what they wrote.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "formats/html/HTMLWriter.h"
#include "tests/support/LayoutFixture.h"
#include "tests/support/TestSupport.h"

class TMVTableItemInfo;

namespace mvx::test {

// The writer and the options of one kind of page.
struct THTMLVariant {
  const char* Name;
  bool Classic;
  TMVSaveOptions Options;
};

class THTMLDocument : public TFixedFontDocument<> {
public:
  THTMLDocument();
  // The whole fixture; its text is in FixtureTexts.
  void BuildFixture();
  // A RowCount x ColCount table of empty cells as a paragraph of its own in Document.
  static TMVTableItemInfo& AddTable(TCustomMVData& Document, int32_t RowCount, int32_t ColCount);
  // The page (or what the options select) as bytes; Saved tells whether the writer succeeded.
  std::string Write(const THTMLVariant& Variant, bool* Saved = nullptr);

  TempDir Folder;  // pictures are saved here
  TMVHTMLHooks Hooks;
  TMVHTMLSaveParams Params;
  int32_t BoldStyle = 0;
  int32_t LinkStyle = 0;
  int32_t HintItemNo = -1;  // the hinted item, which also holds the checkpoint
  std::string LinkTarget = "http://example.com/a?b=1&c=2";  // empty: no target
  std::shared_ptr<void> Keep;                               // what a case's Params borrow
};

// Texts that the fixture shows and a reader of the page must find.
extern const char* const FixtureTexts[];
extern const size_t FixtureTextCount;

// Runs a checker on Html written to a file with the given extension.
ToolResult RunOnPage(const TempDir& Folder, const std::string& Html,
                     const std::vector<std::string>& Command,
                     const std::string& Extension = ".html");

}  // namespace mvx::test
