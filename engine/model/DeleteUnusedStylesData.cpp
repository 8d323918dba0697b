/*
 * Finds which text, paragraph and list styles of a sheet can go, deletes them and repairs the
 * sheet's own style references. Init sizes one mark list per kind and marks the styles that must
 * stay; callers add theirs with MarkUsed. ConvertToShifts then turns the same lists into
 * renumbering counters, so marking has to finish before it: a later MarkUsed would overwrite a
 * counter with 1. Each of the two steps runs once per object.
 */
#include "engine/model/DeleteUnusedStylesData.h"

TMVDeleteUnusedStylesData::TMVDeleteUnusedStylesData(bool CleanTextStyles, bool CleanParaStyles,
                                                     bool CleanListStyles) {
  FClean[mvskText] = CleanTextStyles;
  FClean[mvskPara] = CleanParaStyles;
  FClean[mvskList] = CleanListStyles;
}

void TMVDeleteUnusedStylesData::Init(IMVStyleSheet& Style) {
  if (FInitialized)
    return;
  FInitialized = true;
  // The lists must have their size before anything is marked, because MarkUsed ignores an index
  // beyond the list.
  for (const TMVStyleKind Kind : {mvskText, mvskPara, mvskList})
    FUsed[Kind].InitWith(FClean[Kind] ? 0 : 1, Style.StyleCount(Kind));
  if (FClean[mvskText] && Style.DefUnicodeStyle() >= 0) {
    if (Style.DefUnicodeStyle() < Style.StyleCount(mvskText))
      MarkUsed(mvskText, Style.DefUnicodeStyle());
    else
      Style.SetDefUnicodeStyle(-1);
  }
  for (const TMVStyleKind Kind : {mvskText, mvskPara, mvskList}) {
    if (!FClean[Kind])
      continue;
    for (int32_t I = 0; I < Style.StyleCount(Kind); ++I)
      if (Style.IsStandardStyle(Kind, I))
        MarkUsed(Kind, I);
  }
}

void TMVDeleteUnusedStylesData::MarkUsed(TMVStyleKind Kind, int32_t Index) {
  if (Index >= 0 && Index < FUsed[Kind].Count())
    FUsed[Kind].SetItem(Index, 1);
}

bool TMVDeleteUnusedStylesData::IsUsed(TMVStyleKind Kind, int32_t Index) const {
  return Mark(Kind, Index) != 0;
}

int32_t TMVDeleteUnusedStylesData::Mark(TMVStyleKind Kind, int32_t Index) const {
  if (Index < 0 || Index >= FUsed[Kind].Count())
    return 0;
  return FUsed[Kind].GetItem(Index);
}

// Meant for styles that were kept: a mark of 0 would give V + 1. In a kind that is not cleaned
// each mark stays 1, so V comes back unchanged.
int32_t TMVDeleteUnusedStylesData::Renumber(TMVStyleKind Kind, int32_t V) const {
  if (V < 0 || V >= FUsed[Kind].Count())
    return V;
  return V + 1 - FUsed[Kind].GetItem(V);
}

int32_t TMVDeleteUnusedStylesData::RewriteReference(TMVStyleKind Kind, int32_t V) const {
  if (V < 0)
    return V;
  if (V >= FUsed[Kind].Count() || FUsed[Kind].GetItem(V) == 0)
    return -1;
  return V - FUsed[Kind].GetItem(V) + 1;
}

// Marks 1,0,1,0,1 become 1,0,2,0,3: styles 1 and 3 go, and old style 4 becomes 4 - 3 + 1 = 2.
void TMVDeleteUnusedStylesData::ConvertKind(IMVStyleSheet& Style, TMVStyleKind Kind) {
  // A used style's mark becomes the counter c (from 1); each unused style raises c, so c - 1 is
  // the number of deleted styles before the used one.
  TMVIntegerList& Marks = FUsed[Kind];
  int32_t C = 1;
  for (int32_t I = 0; I < Marks.Count(); ++I) {
    if (Marks.GetItem(I) != 0)
      Marks.SetItem(I, C);
    else
      ++C;
  }
  // Going down keeps the lower indexes valid while styles disappear.
  for (int32_t I = Marks.Count() - 1; I >= 0; --I)
    if (Marks.GetItem(I) == 0 && I < Style.StyleCount(Kind))
      Style.DeleteStyle(Kind, I);
  // StyleCount is now the reduced count, while the references read here are still looked up by
  // their old numbers.
  for (int32_t I = 0; I < Style.StyleCount(Kind); ++I) {
    Style.SetBaseStyleNo(Kind, I, RewriteReference(Kind, Style.BaseStyleNo(Kind, I)));
    if (Kind != mvskList)
      Style.SetNextStyleNo(Kind, I, RewriteReference(Kind, Style.NextStyleNo(Kind, I)));
  }
}

void TMVDeleteUnusedStylesData::ConvertToShifts(IMVStyleSheet& Style) {
  if (FConverted)
    return;
  FConverted = true;
  for (const TMVStyleKind Kind : {mvskText, mvskPara, mvskList})
    if (FClean[Kind])
      ConvertKind(Style, Kind);
  // A paragraph style's default text style points into the text styles: once text styles are
  // deleted it must follow them, or the paragraph would silently take another style.
  if (FClean[mvskText])
    for (int32_t I = 0; I < Style.StyleCount(mvskPara); ++I)
      Style.SetParaDefStyleNo(I, RewriteReference(mvskText, Style.ParaDefStyleNo(I)));
}
