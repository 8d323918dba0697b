// TMVDeleteUnusedStylesData: the usage record with which a document deletes the styles that
// nothing uses. One usage list per style kind; after ConvertToShifts each used style's mark
// says how to renumber references to it.
#pragma once

#include <cstdint>

#include "engine/model/MVList.h"
#include "engine/model/StyleSeam.h"

class TMVDeleteUnusedStylesData {
public:
  TMVDeleteUnusedStylesData(bool CleanTextStyles, bool CleanParaStyles, bool CleanListStyles);
  TMVDeleteUnusedStylesData(const TMVDeleteUnusedStylesData&) = delete;
  TMVDeleteUnusedStylesData& operator=(const TMVDeleteUnusedStylesData&) = delete;

  // Once: one mark per style, 1 (used) for a kind that is not cleaned and 0 for one that is;
  // standard styles and the sheet's default Unicode style are used (the latter set to -1 when
  // it is out of range).
  void Init(IMVStyleSheet& Style);
  // Once: marks become renumbering counters, unused styles of cleaned kinds are deleted (last
  // to first) and references inside the sheet are rewritten.
  void ConvertToShifts(IMVStyleSheet& Style);

  bool Cleans(TMVStyleKind Kind) const { return FClean[Kind]; }
  // Marks style Index of Kind used; an index outside the usage list is ignored.
  void MarkUsed(TMVStyleKind Kind, int32_t Index);
  bool IsUsed(TMVStyleKind Kind, int32_t Index) const;
  // The mark of style Index (0 for an index outside the list).
  int32_t Mark(TMVStyleKind Kind, int32_t Index) const;
  int32_t MarkCount(TMVStyleKind Kind) const { return FUsed[Kind].Count(); }
  // A reference V after conversion: V + 1 - mark(V), V less the deleted styles before it. A
  // negative V, or one outside the usage list, stays.
  int32_t Renumber(TMVStyleKind Kind, int32_t V) const;
  bool Initialized() const { return FInitialized; }
  bool Converted() const { return FConverted; }

private:
  void ConvertKind(IMVStyleSheet& Style, TMVStyleKind Kind);
  // A reference inside the sheet: renumbered when it stays, -1 when it points past the old
  // collection or at a deleted style.
  int32_t RewriteReference(TMVStyleKind Kind, int32_t V) const;

  bool FClean[3] = {false, false, false};
  TMVIntegerList FUsed[3];
  bool FInitialized = false;
  bool FConverted = false;
};
