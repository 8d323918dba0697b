// (Private to this suite.) What the editing commands' tests compare: the document's items in the
// native format, without the style tables (styles a command appended stay after an Undo).
#pragma once

#include <QString>

#include <string>

#include "engine/edit/MarrowViewEdit.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/ItemInfo.h"
#include "platform/Stream.h"

namespace mvx::test {

inline std::string NativeItems(TMarrowViewEdit& Editor) {
  const TMVFOptions Options = Editor.MVFOptions();
  TMVFOptions ItemsOnly = Options;
  ItemsOnly.Exclude(mvfoSaveTextStyles);
  ItemsOnly.Exclude(mvfoSaveParaStyles);
  Editor.SetMVFOptions(ItemsOnly);
  TMemoryStream Stream;
  const bool Saved = Editor.SaveMVFToStream(Stream, false);
  Editor.SetMVFOptions(Options);
  return Saved ? Stream.Bytes() : "(not saved)";
}

// The document's text items joined, paragraphs on lines of their own; other items as "<n>" with
// their style number.
inline QString DocumentText(TCustomMVData& Data) {
  QString Text;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    if (I > 0 && Data.GetItem(I)->StartsParagraph())
      Text += '\n';
    const int32_t Style = Data.GetItemStyleNo(I);
    if (Style >= 0)
      Text += QString::fromStdU16String(Data.GetItemTextW(I));
    else
      Text += QString("<%1>").arg(Style);
  }
  return Text;
}

}  // namespace mvx::test
