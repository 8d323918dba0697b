/*
 * Implements notes as numbered sequence items that own a small document, plus the reference item
 * that repeats a note's number inside that document. Content travels as a native-format stream: a
 * note is copied by saving the source to memory and loading the bytes, and replaced by clearing
 * its document and inserting a stream at the start. A replacement under undo stores the former
 * content before it clears, and undoing runs the same replacement with the stored stream. Number
 * formats are read from the style sheet on request. Registration ties the three concrete classes
 * to the style numbers their constructors set.
 */
#include "engine/model/Notes.h"

#include "engine/model/FontInfo.h"
#include "engine/model/ItemOutput.h"
#include "engine/model/ItemRegistry.h"
#include "engine/model/ListStyles.h"  // mvx::BytesToHex
#include "engine/model/MVStyle.h"
#include "engine/model/NativeDocument.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/Stream.h"

namespace {

// Factories for the class records further down. They pass the document alone, so a new item starts
// with text style 0, and a note also with start value 0 and no reset. The common note base has a
// null factory because it is abstract.
std::unique_ptr<TCustomMVItemInfo> MakeFootnote(TCustomMVData* Document) {
  return std::make_unique<TMVFootnoteItemInfo>(Document);
}
std::unique_ptr<TCustomMVItemInfo> MakeEndnote(TCustomMVData* Document) {
  return std::make_unique<TMVEndnoteItemInfo>(Document);
}
std::unique_ptr<TCustomMVItemInfo> MakeNoteReference(TCustomMVData* Document) {
  return std::make_unique<TMVNoteReferenceItemInfo>(Document);
}

void Write(TStream& Stream, std::string_view Text) { Stream.WriteBuffer(Text.data(), int64_t(Text.size())); }

// Skips the save for a document without items. The empty string this gives is what
// LoadNoteDocument turns back into an empty note.
std::string NoteDocumentBytes(TMVNoteData& Document) {
  TMemoryStream Stream;
  if (Document.GetItemCount() > 0 && !Document.SaveToMVFStream(Stream))
    return "";
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

// Clears before it reads, so a caller that wants to keep the old content on bad input has to check
// Bytes first, as ReadMVFDocumentLine does for hexadecimal. Empty Bytes count as a successful load
// of an empty note.
bool LoadNoteDocument(TMVNoteData& Document, const std::string& Bytes) {
  Document.Clear();
  if (Bytes.empty())
    return true;
  TMemoryStream Stream;
  Stream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
  // Writing left the position at the end; without the rewind the load would start behind the data.
  Stream.SetPosition(0);
  TColor Color = clNone;
  return mvx::InsertMVFFromStreamAt(Document, Stream, 0, false, nullptr, nullptr, Color);
}

}  // namespace

// --- TMVNoteData ----------------------------------------------------------------------------
TMVNoteData::TMVNoteData(TCustomMVNoteItemInfo* Owner, TCustomMVData* MainDocument)
    : TMVSubData(Owner, MainDocument), FNoteOwner(Owner) {}

std::string TMVNoteData::GetNoteText() const { return FNoteOwner ? FNoteOwner->Text : ""; }

std::string GetNoteText(const TCustomMVData* Document) { return Document ? Document->GetNoteText() : ""; }

// --- TCustomMVNoteItemInfo ------------------------------------------------------------------
const TMVItemClass TCustomMVNoteItemInfo::ClassInfo = {"TCustomMVNoteItemInfo", &TMVSeqItemInfo::ClassInfo, nullptr};

// Inside the initializer, Document is the parameter, which hides the member of the same name, so
// the new note document is tied to the main document. The decimal type given to the base is not
// what the note classes report: both override GetNumberType.
TCustomMVNoteItemInfo::TCustomMVNoteItemInfo(TCustomMVData* Document, const char* SeqName, int32_t TextStyleNo,
                                             int32_t StartFrom, bool Reset)
    : TMVSeqItemInfo(Document, SeqName, mvseqDecimal, TextStyleNo, StartFrom, Reset),
      Document(std::make_unique<TMVNoteData>(this, Document)) {}

// Null without an owner, and also when the owner's sheet is not a TMVStyle. Callers must have a
// fallback for both cases.
TMVStyle* TCustomMVNoteItemInfo::StyleSheet() const {
  return OwnerData ? dynamic_cast<TMVStyle*>(OwnerData->GetMVStyle()) : nullptr;
}

// Moving the note to another document has to move its sub-document along, or the note text would
// go on using the former main document.
void TCustomMVNoteItemInfo::SetOwnerData(TCustomMVData* Data) {
  TMVSeqItemInfo::SetOwnerData(Data);
  Document->SetMainDocument(Data);
}

// The bytes are complete before LoadNoteDocument clears the target. A source that is not a note
// passes on its sequence properties alone and leaves this note's document as it is.
void TCustomMVNoteItemInfo::AssignProperties(const TCustomMVItemInfo& Source) {
  if (const auto* Note = dynamic_cast<const TCustomMVNoteItemInfo*>(&Source); Note && Note != this)
    LoadNoteDocument(*Document, NoteDocumentBytes(*Note->Document));
  TMVSeqItemInfo::AssignProperties(Source);
}

void TCustomMVNoteItemInfo::SaveNoteRTF(TStream& Stream,
                                        const std::function<void(TStream&, TCustomMVData&)>& WriteDocument) const {
  // The opener ends inside an open RTF group, which the closing brace below ends. Without
  // WriteDocument the group is empty but still balanced.
  Write(Stream, RTFGroupOpener());
  if (WriteDocument)
    WriteDocument(Stream, *Document);
  Write(Stream, "}");
}

void TCustomMVNoteItemInfo::SaveHTML(TStream& Stream) const {
  std::string Anchor;
  // HTMLAnchorName is a format pattern filled with the position in the sequence list, not with the
  // number shown: at IndexInList 2 a footnote links to "#footnote2". A pattern that cannot be
  // formatted falls back to "note".
  if (!TryFormat(Anchor, HTMLAnchorName(), {IndexInList}))
    Anchor = "note";
  Write(Stream, "<a href=\"#" + mvx::EscapeHTMLAttr(Anchor) + "\">");
  TMVLabelItemInfo::SaveHTML(Stream);
  Write(Stream, "</a>");
}

std::vector<std::string> TCustomMVNoteItemInfo::GetMVFLines(const std::string& ItemName) const {
  // The extra-property lines go before the last; the writer inserts them there.
  const bool Binary = Document->GetMVFOptions().Contains(mvfoSaveBinary);
  const std::string Bytes = NoteDocumentBytes(*Document);
  // The order is the file format: ReadMVFLine takes the first seven entries by index 0 to 6, and
  // ReadMVFDocumentLine takes the eighth. A change here needs the same change there.
  return {std::to_string(TextStyleNo),
          std::to_string(MinWidth()),
          std::to_string(int32_t(Alignment)),
          ProtectTextStyleNo ? "protect" : "no-protect",
          Reset ? "1" : "0",
          std::to_string(StartFrom),
          ItemName,
          Binary ? Bytes : mvx::BytesToHex(Bytes)};
}

bool TCustomMVNoteItemInfo::ReadMVFLine(const std::string& Line, int32_t LineIndex) {
  switch (LineIndex) {
    case 0:
    case 1:
    case 2:
    case 3: return TMVLabelItemInfo::ReadMVFLine(Line, LineIndex + 1);
    case 4: Reset = Line != "0"; return true;
    case 5: StartFrom = mvx::MVFLineToInt(Line); return true;
    // The item name is not used here. Its line is the point to tie the note document to the owner
    // again, before the document line is read.
    case 6: SetOwnerData(OwnerData); return true;
    default: return false;
  }
}

// Two digits make one byte, so a good line of 8 characters gives 4 bytes and 4 * 2 matches its
// length. The check runs before the load, so a damaged line leaves the present note text in place.
bool TCustomMVNoteItemInfo::ReadMVFDocumentLine(const std::string& Line, bool Binary) {
  const std::string Bytes = Binary ? Line : mvx::HexToBytes(Line);
  // A hexadecimal line with a bad digit or an odd length is a damaged record.
  if (!Binary && Bytes.size() * 2 != Line.size())
    return false;
  return LoadNoteDocument(*Document, Bytes);
}

// Wraps the replacement in an undo group of its own. The change is reported even when loading
// fails, because the old content has been cleared by then.
bool TCustomMVNoteItemInfo::ReplaceDocumentFromStream(TStream* Stream) {
  IMVUndoSink* Sink = OwnerData ? OwnerData->GetUndoSink() : nullptr;
  if (Sink)
    Sink->BeginUndoGroup(mvutItemProperty, true);
  const bool Result = ReplaceDocument(Stream, -1);
  if (Sink)
    Sink->NotifyChangeClearRedo();
  return Result;
}

bool TCustomMVNoteItemInfo::ReplaceDocument(TStream* Stream, int32_t ItemNo) {
  IMVUndoSink* Sink = OwnerData ? OwnerData->GetUndoSink() : nullptr;
  if (Sink) {
    if (ItemNo < 0)
      ItemNo = OwnerData->FindItemFrom(0, this);
    // An item that is not found in its document has no index an undo record could name, so the
    // replacement then runs unrecorded.
    if (ItemNo >= 0 && Sink->HasActiveUndoList()) {
      auto Info = std::make_unique<TMVUndoChangeDocInfo>();
      Info->ItemNo = ItemNo;
      Info->Kind = mvurkItemModified;
      // The record keeps the items only: the styles they use stay in the shared style sheet.
      // An empty note is saved too, so undo gives back exactly what was there.
      Info->SavedDocument = std::make_unique<TMemoryStream>();
      // The two exclusions must not outlast this one save, so the former options are put back on
      // the normal path and also when saving throws.
      const TMVFOptions Options = Document->GetMVFOptions();
      TMVFOptions Saving = Options;
      Saving.Exclude(mvfoSaveTextStyles);
      Saving.Exclude(mvfoSaveParaStyles);
      Document->SetMVFOptions(Saving);
      try {
        Document->SaveToMVFStream(*Info->SavedDocument);
      } catch (...) {
        Document->SetMVFOptions(Options);
        throw;
      }
      Document->SetMVFOptions(Options);
      // The record is handed over before Clear below, the last moment at which the former content
      // exists.
      Sink->AddUndoInfo(std::move(Info));
    }
  }
  Document->Clear();
  if (!Stream)
    return true;
  // A stream that was just written, such as SavedDocument, stands at its end, so it is rewound
  // before reading.
  Stream->SetPosition(0);
  TColor Color = clNone;
  return mvx::InsertMVFFromStreamAt(*Document, *Stream, 0, false, nullptr, nullptr, Color);
}

// Defined here because the header just forward-declares TMemoryStream, and destroying the
// unique_ptr to it needs the complete type.
TMVUndoChangeDocInfo::TMVUndoChangeDocInfo() = default;
TMVUndoChangeDocInfo::~TMVUndoChangeDocInfo() = default;

void TMVUndoChangeDocInfo::Undo(TCustomMVData& Data) {
  auto* Note = dynamic_cast<TCustomMVNoteItemInfo*>(Data.GetItem(ItemNo));
  if (!Note)
    throw EInvalidCast("Invalid class typecast");
  // Passing ItemNo on spares the lookup, and the reverse record names the same item.
  Note->ReplaceDocument(SavedDocument.get(), ItemNo);
}

// --- Footnotes and endnotes -----------------------------------------------------------------
const TMVItemClass TMVFootnoteItemInfo::ClassInfo = {"TMVFootnoteItemInfo", &TCustomMVNoteItemInfo::ClassInfo,
                                                     MakeFootnote};
const TMVItemClass TMVEndnoteItemInfo::ClassInfo = {"TMVEndnoteItemInfo", &TCustomMVNoteItemInfo::ClassInfo,
                                                    MakeEndnote};

// Footnotes share one sequence name, so they count together and apart from endnotes, whose name
// differs.
TMVFootnoteItemInfo::TMVFootnoteItemInfo(TCustomMVData* Document, int32_t TextStyleNo, int32_t StartFrom, bool Reset)
    : TCustomMVNoteItemInfo(Document, "@footnote@", TextStyleNo, StartFrom, Reset) {
  StyleNo = mvsFootnote;
}

TMVSeqType TMVFootnoteItemInfo::GetNumberType() const {
  const TMVStyle* Style = StyleSheet();
  return Style ? Style->FootnoteNumbering() : mvseqDecimal;
}

// With numbers that restart on pages, the width comes from a fixed number text and so does not
// depend on Text.
std::string TMVFootnoteItemInfo::GetTextForMeasure() const {
  const TMVStyle* Style = StyleSheet();
  if (Style && Style->FootnotePageReset())
    return GetNumberText(4);
  return Text;
}

TMVEndnoteItemInfo::TMVEndnoteItemInfo(TCustomMVData* Document, int32_t TextStyleNo, int32_t StartFrom, bool Reset)
    : TCustomMVNoteItemInfo(Document, "@endnote@", TextStyleNo, StartFrom, Reset) {
  StyleNo = mvsEndnote;
}

// Without a style sheet endnotes count in lower Roman, whereas footnotes count in decimal.
TMVSeqType TMVEndnoteItemInfo::GetNumberType() const {
  const TMVStyle* Style = StyleSheet();
  return Style ? Style->EndnoteNumbering() : mvseqLowerRoman;
}

// --- TMVNoteReferenceItemInfo ---------------------------------------------------------------
const TMVItemClass TMVNoteReferenceItemInfo::ClassInfo = {"TMVNoteReferenceItemInfo", &TMVLabelItemInfo::ClassInfo,
                                                          MakeNoteReference};

TMVNoteReferenceItemInfo::TMVNoteReferenceItemInfo(TCustomMVData* Document, int32_t TextStyleNo)
    : TMVLabelItemInfo(Document, GetNoteText(Document), TextStyleNo) {
  StyleNo = mvsNoteReference;
}

std::string TMVNoteReferenceItemInfo::GetDisplayText() const { return GetNoteText(OwnerData); }

// SizeValid is dropped just when the number text differs, so an unchanged reference keeps its
// measured size.
void TMVNoteReferenceItemInfo::UpdateFromDocument() {
  const std::string Current = GetNoteText(OwnerData);
  if (Current != Text) {
    Text = Current;
    SizeValid = false;
  }
}

void TMVNoteReferenceItemInfo::SaveHTML(TStream& Stream) const {
  // The const_cast refreshes Text so that the inherited writer works with the current number.
  const_cast<TMVNoteReferenceItemInfo*>(this)->Text = GetNoteText(OwnerData);
  TMVLabelItemInfo::SaveHTML(Stream);
}

void TMVNoteReferenceItemInfo::SaveRTF(TStream& Stream) const { Write(Stream, "\\chftn "); }

std::vector<std::string> TMVNoteReferenceItemInfo::GetMVFLines(const std::string& ItemName) const {
  return {std::to_string(TextStyleNo), std::to_string(MinWidth()), std::to_string(int32_t(Alignment)),
          ProtectTextStyleNo ? "protect" : "no-protect", ItemName};
}

bool TMVNoteReferenceItemInfo::ReadMVFLine(const std::string& Line, int32_t LineIndex) {
  // Same shift by one as in a note record: the label's first line is not stored, since the text
  // comes from the owning note.
  if (LineIndex >= 0 && LineIndex <= 3)
    return TMVLabelItemInfo::ReadMVFLine(Line, LineIndex + 1);
  if (LineIndex == 4) {
    // The name line ends the record. The number is taken from the document here because no line
    // carries it.
    SetOwnerData(OwnerData);
    Text = GetNoteText(OwnerData);
    return true;
  }
  return false;
}

void RegisterNoteItemTypes() {
  RegisterMVItemType(mvsEndnote, TMVEndnoteItemInfo::ClassInfo);
  RegisterMVItemType(mvsFootnote, TMVFootnoteItemInfo::ClassInfo);
  RegisterMVItemType(mvsNoteReference, TMVNoteReferenceItemInfo::ClassInfo);
}

// --- Helpers --------------------------------------------------------------------------------
TCustomMVNoteItemInfo* GetNextNoteOfClass(const TMVSeqList* List, const TCustomMVItemInfo* Item,
                                          const TMVItemClass& Class) {
  // An Item that is not in the list is treated like none: the search starts at the front. Class
  // must be TCustomMVNoteItemInfo or a descendant, because the result is cast without a check; the
  // base class finds footnotes and endnotes alike.
  if (!List)
    return nullptr;
  int32_t Start = 0;
  if (Item) {
    for (int32_t I = 0; I < List->Count(); ++I)
      if (List->Items(I) == Item) {
        Start = I + 1;
        break;
      }
  }
  for (int32_t I = Start; I < List->Count(); ++I)
    if (List->Items(I)->InheritsFrom(Class))
      return static_cast<TCustomMVNoteItemInfo*>(List->Items(I));
  return nullptr;
}

int32_t GetNoteNumberTextStyleNo(TMVStyle& Style, int32_t TextStyleNo) {
  TFontInfos& Styles = Style.TextStyles();
  TFontInfo Like;
  Like.Assign(Styles.Items(TextStyleNo));
  Like.SetSubSuperScriptType(mvsssSuperScript);
  // Sets the whole protection set, so other protections of the base style are not carried over.
  Like.SetProtection(TMVProtectOptions{mvprDoNotAutoSwitch});
  // With the full mask no font property is ignored. The search gets TextStyleNo as its base style,
  // and a style is added when it finds none.
  const int32_t Found = Styles.FindStyleLike(TextStyleNo, Like, AllFontInfoProperties());
  if (Found >= 0)
    return Found;
  auto* Added = static_cast<TFontInfo*>(Styles.Add());
  Added->Assign(&Like);
  // Comes after Assign, so the flag holds whatever the copied style had.
  Added->SetStandard(false);
  return Added->Index();
}
