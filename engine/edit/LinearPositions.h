// Linear character positions: one character index running through a whole document tree
// (paragraphs, and the cells of tables, which are documents again), mapped to and from item
// positions, and the text of a linear range. They serve the edit-control messages of the
// viewer (text length, text, text range, selection) and find-and-replace.
//
// Counting: every item that does not continue the previous item's line is preceded by one
// break of MVLinearParaBreakLength; a text item counts its characters (bytes, or UTF-16 units
// for Unicode text); another item counts 1, except one with sub-documents (a table), which
// counts one break and its own count without its first break per sub-document, and one break
// after the last. Position 0 is the start of the document: the break in front of its first
// item does not count.
#pragma once

#include <cstdint>
#include <string>

class TCustomMVData;
class TCustomMVFormattedData;
class TCustomMVItemInfo;
class TMVEditMVData;

namespace mvx {
// 1 (a break is "\r") or 2 ("\r\n").
int32_t LinearParaBreakLength();
void SetLinearParaBreakLength(int32_t Value);
}  // namespace mvx

// The routines take the root document data of a viewer or an editor.

// The position after the last item; 0 for an empty document.
int32_t MVGetLinearTextLength(TCustomMVFormattedData& Viewer);
// Length characters from Start as single-byte text (breaks as "\r" or "\r\n", tab items "\t",
// other non-text items a space). Empty for Length 0; a Length below 0 reads to the end.
std::string MVGetLinearTextRange(TCustomMVFormattedData& Viewer, int32_t Start, int32_t Length);
// The selection of the innermost document that has one: its anchor and the length to its
// moving end (negative for a selection made backwards); 0 and 0 without a selection.
void MVGetLinearSelection(TCustomMVFormattedData& Viewer, int32_t& SelStart, int32_t& SelLength);
// Selects SelStart .. SelStart + SelLength when both ends lie in one document; else nothing.
void MVSetLinearSelection(TCustomMVFormattedData& Viewer, int32_t SelStart, int32_t SelLength);
// The caret of the editor as a linear position; 0 without a caret.
int32_t MVGetLinearCaretPos(TMVEditMVData& Editor);
// An empty selection at Pos; nothing for a position past the end.
void MVSetLinearCaretPos(TMVEditMVData& Editor, int32_t Pos);

// The steps, with the break in front of a document's first item counted.
// The count of item ItemNo of Document without its own break.
int32_t MVLinearItemLength(const TCustomMVData& Document, int32_t ItemNo);
// The count of Document, the break in front of its first item included.
int32_t MVLinearDocLength(const TCustomMVData& Document);
// Pos: the count of Document up to (ItemNo, Offset) of Target, searched in Document and its
// sub-documents; true when Target was found. Without it, Pos is the count of all of Document.
bool MVItemPosToLinear(const TCustomMVData& Document, const TCustomMVData& Target, int32_t& Pos, int32_t Offset,
                       int32_t ItemNo);
// Pos counts down through Document (its first break not counted); true, with the item
// position and the document (Document or a sub-document) that hold it, when found.
bool MVLinearToItemPos(TCustomMVData& Document, int32_t& Pos, int32_t& Offset, int32_t& ItemNo,
                       TCustomMVData*& Found);
