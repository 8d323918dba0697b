#include "app/actions/WordCount.h"

#include <QLocale>

#include "engine/edit/MarrowViewEdit.h"
#include "engine/edit/WordCount.h"
#include "engine/model/MVMemoryStream.h"

namespace mvx::app {

int CountSelectedWords(TMarrowViewEdit& Editor) {
  if (!Editor.SelectionExists())
    return 0;
  TMVMemoryStream Selection;
  if (!Editor.SaveMVFToStream(Selection, true))
    return 0;
  // The copy keeps the editor's sheet: the copied styles' definitions are not read.
  TMarrowViewEdit Hidden;
  Hidden.SetStyle(Editor.Style());
  Hidden.SetOptions(Editor.Options());
  Hidden.SetMVFOptions(Editor.MVFOptions());
  Hidden.SetMVFTextStylesReadMode(mvf_sIgnore);
  Hidden.SetMVFParaStylesReadMode(mvf_sIgnore);
  Hidden.SetDelimiters(Editor.Delimiters());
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
