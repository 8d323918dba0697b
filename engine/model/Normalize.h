// Repairs of the paragraph rules in documents that arrive from converters and imports.
#pragma once

#include <cstdint>

class TCustomMVData;

// Repairs Document and every sub-document in place: the first item and the items after
// full-line items and list markers start paragraphs, items of a paragraph share its paragraph
// style, list markers are followed by their line's content, empty text items go, and
// neighbouring text items that CanMergeItems allows are joined.
void NormalizeDocumentData(TCustomMVData& Document);
// Inserts an empty text item (text style 0, paragraph style 0, continuing the line; UTF-16 when
// text style 0 is a Unicode style) at Index (0..Count). Other indexes raise EMarrowViewError
// "Item index is out of bounds".
void InsertEmptyTextItem(TCustomMVData& Document, int32_t Index);
