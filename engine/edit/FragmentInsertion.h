// Putting a piece of another document into an editable document and taking the selection out,
// through the undoable primitives: what paste, drop and cut have in common. The piece (a
// fragment) is a document of its own, read from the clipboard or the dropped data; its items
// are copied, so a failure while reading never touches the editable document.
#pragma once

#include <cstdint>

class TCustomMVData;
class TMVEditMVData;

namespace mvx {

// An item position of Data: item ItemNo, offset Offs as the selection counts it (text 1 ..
// length + 1, another item 0 before and 1 after).
struct TMVItemPos {
  int32_t ItemNo = 0;
  int32_t Offs = 0;
};

// --- Inside an open undo group (the caller brackets, formats and reports the change) ---

// The items an insertion put into the document: First..Last, and whether a step asked for the
// whole document to be laid out again.
struct TMVInsertedBlock {
  int32_t First = -1;
  int32_t Last = -1;
  bool FullReformat = false;
};

// Inserts copies of Fragment's items at At. The items of the fragment's first paragraph join
// the paragraph at At (and take its paragraph style); what followed At joins the fragment's
// last paragraph; an empty text item at At gives way to the fragment. Answers the position
// after the last inserted item (and, when asked, the block inserted); false (nothing changed)
// for an empty fragment.
bool InsertFragmentAt(TMVEditMVData& Data, const TCustomMVData& Fragment, TMVItemPos At, TMVItemPos& End,
                      TMVInsertedBlock* Block = nullptr);
// Every paragraph that the block First..Last starts continues the numbered paragraph the block
// went into (the paragraph of First): it gets a copy of that paragraph's marker, which takes
// over a page break before the paragraph, and the marker's paragraph style. Last follows the
// markers added. Nothing when First's paragraph has no marker.
void CopyMarkerIntoNewParagraphs(TMVEditMVData& Data, int32_t First, int32_t& Last, bool& FullReformat);
// Deletes From..To (From before To); the text after To joins the paragraph of From. A paragraph
// whose whole content goes stays as an empty text item (so a document is never left without
// items). What the deletion joined is settled (SettleJoinedParagraph). Answers the position where
// the range was; FullReformat, when given, is set when a step asked for the whole document to be
// laid out again.
TMVItemPos DeleteRange(TMVEditMVData& Data, TMVItemPos From, TMVItemPos To, bool* FullReformat = nullptr);
// The paragraph of item ItemNo after a join: its items take the style of its first one, and an
// item after a full-line item (a line, a table) still starts a paragraph of its own. FullReformat
// is set when a step asked for the whole document to be laid out again (never cleared).
void SettleJoinedParagraph(TMVEditMVData& Data, int32_t ItemNo, bool& FullReformat);

// --- Whole operations: one undo group of type UndoType, the document formatted after, the
// owning editor told of the change (Change with the redo list cleared) ---

// The selection (when there is one) is replaced by copies of Fragment's items, which join the
// items around them (TMVEditMVData::MergeItemsAroundRange), and the caret goes after them; at
// the caret alone this is TMVEditMVData::InsertFragmentAtCaretPos in an undo group. A
// fragment of plain text (PlainText) numbers the paragraphs it starts in a numbered paragraph
// (CopyMarkerIntoNewParagraphs). False, with nothing changed and no undo group left behind,
// for an empty fragment or a caret that is not at an insertion point.
bool InsertFragmentAtCaret(TMVEditMVData& Data, TCustomMVData& Fragment, bool PlainText = false);
// Deletes the selection; false when there is none.
bool DeleteSelectionWithUndo(TMVEditMVData& Data);

// The selection as two ordered positions; false when nothing is selected (only a caret).
bool GetOrderedSelection(TMVEditMVData& Data, TMVItemPos& From, TMVItemPos& To);
// After a format: the caret at Pos (nothing selected), or From..To selected with the caret at To,
// shown there.
void PlaceCaret(TMVEditMVData& Data, TMVItemPos Pos);
void SelectRange(TMVEditMVData& Data, TMVItemPos From, TMVItemPos To);

}  // namespace mvx
