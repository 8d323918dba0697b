#include "app/actions/WordCount.h"

#include <QLocale>

#include "engine/edit/MarrowViewEdit.h"
#include "engine/edit/WordCount.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/NativeDocument.h"

namespace mvx::app {

int CountSelectedWords(TMarrowViewEdit& Editor) {
  // The selection of the innermost editor (a cell's, while one is edited), as copying writes it:
  // a table with cells selected in it is its selected cells.
  TCustomMarrowViewEdit& Inner = Editor.GetInnermostEditor();
  if (!Inner.SelectionExists())
    return 0;
  TMVEditMVData& Data = Inner.EditData();
  TMVStoreRange Range;
  Data.GetSelectionBounds(Range.StartNo, Range.EndNo, Range.StartOffs, Range.EndOffs, true);
  if (Data.Interaction().ChosenItem != nullptr &&
      Data.Interaction().ChosenItem->HasOwnSelection()) {
    const int32_t ItemNo = Data.GetItemNo(Data.Interaction().ChosenItem);
    Range = TMVStoreRange{ItemNo, ItemNo, 0, 1};
  }
  if (Range.StartNo < 0 || Range.EndNo < 0)
    return 0;
  TMVMemoryStream Selection;
  if (!mvx::SaveMVFSelection(Data, Selection, Range, Inner.Color(), nullptr))
    return 0;
  // The copy keeps the editor's sheet: the copied styles' definitions are not read.
  TMarrowViewEdit Hidden;
  Hidden.SetStyle(Inner.Style());
  Hidden.SetOptions(Inner.Options());
  Hidden.SetMVFOptions(Inner.MVFOptions());
  Hidden.SetMVFTextStylesReadMode(mvf_sIgnore);
  Hidden.SetMVFParaStylesReadMode(mvf_sIgnore);
  Hidden.SetDelimiters(Inner.Delimiters());
  Selection.SetPosition(0);
  if (!Hidden.LoadMVFFromStream(Selection))
    return 0;
  TWordCounter Counter;
  return Counter.CountWords(Hidden.EditData(), Hidden.Delimiters());
}

QString WordCountText(int Count) {
  QLocale Locale;
  Locale.setNumberOptions(Locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  return Locale.toString(Count) + QStringLiteral(" word(s) selected.");
}

}  // namespace mvx::app
