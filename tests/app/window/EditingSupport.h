// (Private to this suite.) What the editing commands' tests compare: the document's items in the
// native format, without the style tables (styles a command appended stay after an Undo).
#pragma once

#include <string>

#include "engine/edit/MarrowViewEdit.h"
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

}  // namespace mvx::test
