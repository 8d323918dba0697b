// Text, text files and native and RTF streams inserted at the caret of the editor. The content
// is read into a fragment before the insertion bracket opens, so that a read that fails, or a
// caret where nothing may go, leaves the selection and the undo lists alone.
#include <memory>
#include <string>

#include "engine/edit/EditMVData.h"
#include "engine/edit/MarrowViewEdit.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/Stream.h"

using TMVInsertSource = TMVEditMVData::TMVInsertSource;

bool TCustomMarrowViewEdit::InsertFromStream(TMVInsertSource Source, TStream& Stream, bool UseTypingTag) {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->InsertFromStream(Source, Stream, UseTypingTag);
  TMVEditMVData& Data = EditData();
  std::unique_ptr<TMVStandaloneData> Fragment;
  try {
    Fragment = Data.ReadInsertion(Source, Stream);
  } catch (...) {
    Fragment = nullptr;
  }
  if (Fragment == nullptr)
    return false;
  if (Fragment->GetItemCount() == 0)
    return true;
  // Without a selection the bracket deletes nothing, so the caret's place decides before it opens.
  if (!SelectionExists() && !Data.CanInsertAt(Data.GetCaretItemNo(), Data.GetCaretOffset())) {
    Data.Beep();
    return false;
  }
  return InsertTextWith([&] { return Data.InsertFragmentAtCaretPos(*Fragment, Source, UseTypingTag, false); });
}

bool TCustomMarrowViewEdit::InsertFromFile(TMVInsertSource Source, const std::string& FileName, bool UseTypingTag) {
  std::unique_ptr<TFileStream> Stream;
  try {
    Stream = std::make_unique<TFileStream>(FileName, fmOpenRead);
  } catch (...) {
    return false;
  }
  return InsertFromStream(Source, *Stream, UseTypingTag);
}

bool TCustomMarrowViewEdit::InsertUnicodeText(const std::string& Text) {
  RaiseIfOddByteLength(int64_t(Text.size()));
  TMemoryStream Stream;
  if (!Text.empty())
    Stream.WriteBuffer(Text.data(), int64_t(Text.size()));
  Stream.SetPosition(0);
  return InsertFromStream(TMVInsertSource::UnicodeText, Stream, true);
}

bool TCustomMarrowViewEdit::InsertTextFromFile(const std::string& FileName) {
  return InsertFromFile(TMVInsertSource::Text, FileName, false);
}

bool TCustomMarrowViewEdit::InsertUnicodeTextFromFile(const std::string& FileName) {
  return InsertFromFile(TMVInsertSource::UnicodeText, FileName, true);
}

bool TCustomMarrowViewEdit::InsertMVFFromStream(TStream& Stream) {
  return InsertFromStream(TMVInsertSource::MVF, Stream, false);
}

bool TCustomMarrowViewEdit::InsertMVFFromFile(const std::string& FileName) {
  return InsertFromFile(TMVInsertSource::MVF, FileName, false);
}

bool TCustomMarrowViewEdit::InsertRTFFromStream(TStream& Stream) {
  return InsertFromStream(TMVInsertSource::RTF, Stream, false);
}

bool TCustomMarrowViewEdit::InsertRTFFromFile(const std::string& FileName) {
  return InsertFromFile(TMVInsertSource::RTF, FileName, false);
}
