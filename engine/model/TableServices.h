// What the document container needs of items that hold sub-documents (tables): a position
// inside such an item, the enumeration of its sub-documents, and where a sub-document sits in
// its parent. The table item and its cells implement these; the base item answers none.
#pragma once

#include <cstdint>
#include <memory>

// Where a sub-document lies inside the item that holds it (for a table: the cell's row and
// column). Locations of the same item compare; the document compares positions with them.
class TMVParentLocation {
public:
  virtual ~TMVParentLocation() = default;
  // Negative when this location comes before Other in document order, 0 when equal, positive
  // when after. Other is a location of the same item.
  virtual int Compare(const TMVParentLocation& Other) const = 0;
};

// A cursor over the sub-documents of one item, made by the item on the first request and
// updated in place by the next ones; opaque to the container.
class TMVSubDataPosition {
public:
  virtual ~TMVSubDataPosition() = default;
};

// The kinds of sub-document request an item answers (GetSubMVData).
enum TMVSubDataKind {
  mvsdFirst,         // the first sub-document; a new position is made
  mvsdLast,          // the last sub-document; a new position is made
  mvsdSelectionEnd,  // bottom-right of the item's own selection
  mvsdSelectionStart,
  mvsdNext,          // the one after the position (the position moves)
  mvsdPrev           // the one before the position (the position moves)
};
