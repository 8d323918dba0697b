// Private to formats/html/import: the state of one import of TMvHtmlImporter and its steps. The
// steps live in files by concern: HtmlImport.cpp (start, token loop, tag table), HtmlImportText.cpp
// (pending text, paragraph and text styles, formatting tags), HtmlImportLists.cpp,
// HtmlImportTables.cpp, HtmlImportPictures.cpp (pictures, links, checkpoints, the picture
// loader) and HtmlImportClipboard.cpp (the clipboard header).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/model/ItemInfo.h"
#include "engine/model/ListStyles.h"
#include "engine/model/ParaInfo.h"
#include "formats/html/import/HtmlParser.h"
#include "formats/html/import/MvHtmlImporter.h"
#include "formats/html/import/StyleSheetReader.h"
#include "platform/graphics/Font.h"

class TCustomMVData;
class TMVStyle;
class TMVTableItemInfo;

namespace mvx::htmlimport {

// Tables nested deeper than this are ignored (the depth the XML reader accepts as well).
inline constexpr int32_t MaxTableDepth = 64;
// Spans beyond these are cut to them.
inline constexpr int32_t MaxColSpan = 1000;
inline constexpr int32_t MaxRowSpan = 65534;

// ASCII letters compared without regard to case.
inline bool SameAscii(std::string_view A, std::string_view B) {
  if (A.size() != B.size())
    return false;
  for (size_t I = 0; I < A.size(); ++I) {
    char X = A[I], Y = B[I];
    if (X >= 'A' && X <= 'Z')
      X = char(X - 'A' + 'a');
    if (Y >= 'A' && Y <= 'Z')
      Y = char(Y - 'A' + 'a');
    if (X != Y)
      return false;
  }
  return true;
}

// A whole decimal integer (sign allowed) that fits; false otherwise, Value unchanged.
bool ReadInteger(std::string_view Text, int32_t& Value);

// Text with every "%" and two hexadecimal digits replaced by the byte they give.
std::string PercentDecoded(std::string_view Text);

// The comments a clipboard import puts at the bounds of the fragment.
extern const std::string_view FragmentStartMark;
extern const std::string_view FragmentEndMark;

using THtmlAttributes = std::vector<std::string>;

enum TContainerKind { ckDocument = 0, ckTable = 1, ckRow = 2, ckCell = 3 };
enum TListKind { lkUnordered = 0, lkOrdered = 1 };

// The working font and the vertical shift that select a text style.
struct TWorkingFont {
  std::string Name;
  int32_t Size = 12;
  TColor Color = 0;
  TFontStyles Style;
  int32_t VShift = 0;
};

// What an opening formatting tag saved: the style it replaced and the font that made it.
struct TSavedTextStyle {
  int32_t StyleNo = 0;
  TWorkingFont Font;
};

struct TListLevelRecord {
  TListKind Kind = lkUnordered;
  int32_t MarkerType = 0;  // list type code of the tokenizer's helpers
  int32_t Counter = 1;
};

// One open document, table, row or cell.
struct TContainer {
  TContainerKind Kind = ckDocument;
  // Alignment and paragraph-style stacks (style -1: the style of the alignment); the bottom
  // pair is pushed with the container and never popped.
  std::vector<TMVAlignment> Alignments;
  std::vector<int32_t> ParaStyles;
  // The pushes of "p" elements not closed yet: a heading ends them.
  int32_t OpenParagraphs = 0;
  std::vector<TSavedTextStyle> TextStyles;
  std::vector<TListLevelRecord> Lists;
  // The text style current when the container was opened; restored when it closes.
  TSavedTextStyle StyleAtOpen;
  int32_t ParaStyle = 0;
  int32_t ListStyle = -1;
  int32_t VAlign = 1;  // 0 top, 1 middle, 2 bottom
  // A "valign" of this cell, its row or its table gave VAlign.
  bool VAlignGiven = false;
  TColor Color = clNone;
  // The list item waiting for its first text.
  int32_t PendingMarkerType = 0;
  int32_t PendingNumber = 0;
  bool MarkerPending = false;
  // A table container: its table (owned until it is added to the parent's data) and position.
  std::unique_ptr<TMVTableItemInfo> Table;
  int32_t TableParaStyle = 0;
  int32_t Row = -1;
  int32_t Col = -1;
  // The data that receives items; none inside a table outside any cell.
  TCustomMVData* Data = nullptr;
};

}  // namespace mvx::htmlimport

struct TMvHtmlImporter::TRun : public mvx::THtmlStyleSheetTarget {
  TRun(TMvHtmlImporter& Owner, std::string_view Text);
  ~TRun();

  using TContainer = mvx::htmlimport::TContainer;
  using TTagHandler = void (TRun::*)(std::string_view Tag);

  // The whole import: start, token loop, end.
  void Run();

  // --- Start and dispatch (HtmlImport.cpp) ---
  void StartImport();
  void HandleToken();
  void HandleTag(const std::string& Tag);
  void NewLineHandling();
  // The elements whose content is read as a whole: title, style, noembed.
  void ReadTitle();
  void ReadStyleElement();
  void SkipNoEmbed();
  void TagBody(std::string_view Tag);

  // --- Text, paragraphs and styles (HtmlImportText.cpp) ---
  TContainer& Top() { return *Containers.back(); }
  TMVStyle& Sheet() const { return *StyleSheet; }
  TCustomMVData* Data() { return Top().Data; }
  void Flush();
  void AddPiece(std::string Piece);
  void AddTextItem(const std::string& Text, int32_t StyleNo, int32_t ParaNo, const TMVTag& Tag);
  void AddEmptyParagraph();
  void AddLineBreakParagraph();
  int32_t NextParaNo();
  int32_t ParaStyleForAlignment(TMVAlignment Alignment);
  void PushAlignment(TMVAlignment Alignment, int32_t ParaStyle);
  void PopAlignment();
  void RecomputeParaStyle();
  TMVAlignment CurrentAlignment() const;
  int32_t FindTextStyle();
  // The style sheet changed styles in place: forget what was looked up.
  void StylesChanged();
  void PushTextStyle();
  void FindStyleAgain();
  void RestoreTextStyle();
  void LoadWorkingFont(int32_t StyleNo);
  void PushContainer(mvx::htmlimport::TContainerKind Kind, TMVAlignment Alignment);
  std::unique_ptr<TContainer> PopContainer();
  void TagP(std::string_view Tag);
  void TagEndP(std::string_view Tag);
  void TagBr(std::string_view Tag);
  void TagDiv(std::string_view Tag);
  void TagCenter(std::string_view Tag);
  void TagEndDiv(std::string_view Tag);
  void TagHeading(std::string_view Tag);
  void TagEndHeading(std::string_view Tag);
  void TagHr(std::string_view Tag);
  void TagFontStyle(std::string_view Tag);
  void TagEndFontStyle(std::string_view Tag);
  void TagSupSub(std::string_view Tag);
  void TagEndSupSub(std::string_view Tag);
  void TagFont(std::string_view Tag);
  void TagRestore(std::string_view Tag);
  void TagSpan(std::string_view Tag);
  void TagBlockquote(std::string_view Tag);
  void TagPre(std::string_view Tag);
  void TagEndPre(std::string_view Tag);

  // --- Lists (HtmlImportLists.cpp) ---
  void TagOrderedList(std::string_view Tag);
  void TagUnorderedList(std::string_view Tag);
  void TagEndList(std::string_view Tag);
  void TagListItem(std::string_view Tag);
  void OpenList(mvx::htmlimport::TListKind Kind, int32_t MarkerType);
  void AddListMarker();
  int32_t ListLevelFor(int32_t MarkerType, int32_t Depth);
  void SetUpLevel(TMVListLevel& Level, int32_t LevelIndex, int32_t MarkerType,
                  int32_t LevelNumber) const;

  // --- Tables (HtmlImportTables.cpp) ---
  void TagTable(std::string_view Tag);
  void TagRow(std::string_view Tag);
  void TagCell(std::string_view Tag);
  void TagEndCell(std::string_view Tag);
  void TagEndTable(std::string_view Tag);
  void PopToKind(mvx::htmlimport::TContainerKind Kind);
  TContainer* CurrentTable();
  int32_t TableDepth() const;
  void CloseTable();
  bool AddTableRow(TMVTableItemInfo& Table);
  bool AddTableColumn(TMVTableItemInfo& Table);
  void SpanCell(TMVTableItemInfo& Table, int32_t Row, int32_t Col, int32_t RowSpan,
                int32_t ColSpan);

  // --- Pictures, links and checkpoints (HtmlImportPictures.cpp) ---
  void TagImg(std::string_view Tag);
  void TagA(std::string_view Tag);
  void TagEndA(std::string_view Tag);
  std::string LinkTarget() const;
  void ReadHyperlink(const std::string& Target, int32_t& StyleNo, TMVTag& Tag, std::string& Name);

  // --- The style-sheet reader's target ---
  std::unique_ptr<TGraphic> LoadPicture(const std::string& Src) override;

  // --- Clipboard fragment (HtmlImportClipboard.cpp) ---
  // True for a mark of the fragment (handled here).
  bool HandleFragmentMark(std::string_view Comment);

  // The style of a class number of the style sheet; -1 when none is mapped.
  int32_t MappedTextStyle(int32_t Number) const;
  // The text style a class of our CSS writer ("mvts" and a number) names; -1 for any other
  // class and for a number that maps to no style.
  int32_t ClassTextStyle(const std::string& Class) const;
  int32_t MappedParaStyle(int32_t Number, std::string& Alignment) const;

  TMvHtmlImporter& Owner;
  TCustomMarrowView& View;
  std::string_view Source;
  int32_t BaseStyle = 0;
  TMVStyle* StyleSheet = nullptr;
  std::unique_ptr<mvx::THtmlParser> Parser;
  std::vector<std::unique_ptr<TContainer>> Containers;
  bool UTF8 = false;
  bool BaseUnicode = false;
  int32_t LastLineNo = 1;
  bool InPre = false;
  // The text style and font now in use.
  int32_t CurrentStyle = 0;
  mvx::htmlimport::TWorkingFont Font;
  std::string PendingText;
  // The hyperlink waiting for its text, the link colour and the stack depth at its start.
  std::string PendingLink;
  bool LinkPending = false;
  TColor LinkColor = 0;
  size_t LinkDepth = 0;
  // The paragraph style of the paragraph last started; -1: the next item starts one.
  int32_t StartedParagraph = -1;
  // Tables ignored for their depth, whose closing tags are ignored too.
  int32_t IgnoredTables = 0;
  // Clipboard fragment bookkeeping.
  bool FragmentStarted = false;
  bool FragmentEnded = false;
  // Text styles by what selects them; filled up to IndexedStyles as they are looked for.
  using TStyleKey = std::tuple<int32_t, TColor, bool, std::string, uint8_t, int32_t, bool>;
  std::map<TStyleKey, int32_t> StyleIndex;
  int32_t IndexedStyles = 0;
  std::array<int32_t, 4> AlignmentStyles{-1, -1, -1, -1};

  static const std::unordered_map<std::string_view, TTagHandler>& Handlers();
};
