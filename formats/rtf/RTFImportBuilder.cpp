// The document builder of one RTF read: the reader's events become items of the current
// document.
#include "formats/rtf/RTFImportBuilder.h"

#include <algorithm>

#include "engine/model/CustomMVData.h"
#include "engine/model/DocParameters.h"
#include "engine/model/FormatServices.h"
#include "engine/model/FormatSupport.h"
#include "engine/model/Labels.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/MVStyle.h"
#include "engine/model/Notes.h"
#include "engine/model/PictureItem.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/model/TextItem.h"
#include "platform/CodePage.h"
#include "platform/StringList.h"
#include "platform/Numbers.h"
#include "platform/graphics/DeviceResolution.h"
#include "platform/pictures/Picture.h"

namespace {

// --- Hyperlink field instructions ----------------------------------------------------------------

// The argument at Pos (after blanks): quoted, or up to the next blank. Pos moves past it.
std::string TakeFieldArgument(std::string_view Text, size_t& Pos) {
  while (Pos < Text.size() && Text[Pos] == ' ')
    ++Pos;
  if (Pos >= Text.size())
    return {};
  if (Text[Pos] == '"') {
    // Inside quotes a backslash takes the next character as it is (\\ is one backslash, \" a
    // quote), as the field syntax writes paths and quotes.
    std::string Result;
    for (++Pos; Pos < Text.size() && Text[Pos] != '"'; ++Pos) {
      if (Text[Pos] == '\\' && Pos + 1 < Text.size() && (Text[Pos + 1] == '\\' || Text[Pos + 1] == '"'))
        ++Pos;
      Result += Text[Pos];
    }
    Pos = std::min(Pos + 1, Text.size());
    return Result;
  }
  const size_t End = std::min(Text.find(' ', Pos), Text.size());
  std::string Result(Text.substr(Pos, End - Pos));
  Pos = End;
  return Result;
}

struct THyperlinkField {
  std::string Target;
  std::string Bookmark;
  std::string Hint;
};

// HYPERLINK target [\l "bookmark"] [\o "hint"]; other switches are passed over.
THyperlinkField ParseHyperlinkField(std::string_view Instruction) {
  THyperlinkField Field;
  size_t Pos = Instruction.find("HYPERLINK");
  if (Pos == std::string_view::npos)
    return Field;
  Pos += 9;
  while (Pos < Instruction.size() && Instruction[Pos] == ' ')
    ++Pos;
  if (Pos < Instruction.size() && Instruction[Pos] != '\\')
    Field.Target = TakeFieldArgument(Instruction, Pos);
  while (Pos < Instruction.size()) {
    const size_t Switch = Instruction.find('\\', Pos);
    if (Switch == std::string_view::npos || Switch + 1 >= Instruction.size())
      break;
    const char Name = Instruction[Switch + 1];
    Pos = Switch + 2;
    if (Name == 'l')
      Field.Bookmark = TakeFieldArgument(Instruction, Pos);
    else if (Name == 'o')
      Field.Hint = TakeFieldArgument(Instruction, Pos);
  }
  return Field;
}

// Empty, "#...", anything with a scheme or drive (":"), and "//" or "\\" network paths.
bool IsAbsoluteTarget(const std::string& Target) {
  return Target.empty() || Target[0] == '#' || Target.find(':') != std::string::npos ||
         Target.rfind("//", 0) == 0 || Target.rfind("\\\\", 0) == 0;
}

// Shown sides (pixels) of pictures are kept within this, whatever sizes and scales a file gives.
constexpr int32_t MaxShownPictureSide = 100000;

// Side scaled by Percent (a percentage of 0 or less leaves it as it is), within the bound.
int32_t ScaledPictureSide(int32_t Side, int32_t Percent) {
  if (Percent <= 0)
    Percent = 100;
  return int32_t(std::clamp<int64_t>(Round(double(Side) * Percent / 100.0), 0, MaxShownPictureSide));
}

}  // namespace

// --- Set-up -----------------------------------------------------------------------------------

TMVRTFDocumentBuilder::TMVRTFDocumentBuilder(TMVRTFImportSettings& Settings, TCustomMVData& Target,
                                             int32_t InsertIndex, bool Inserting)
    : FSettings(Settings), FTarget(Target), FCurrent(&Target), FInserting(Inserting),
      FInsertIndex(std::clamp(InsertIndex, 0, Target.GetItemCount())) {
  FStyle = dynamic_cast<TMVStyle*>(Target.GetMVStyle());
  if (FStyle != nullptr) {
    FTextStylesAtStart = FStyle->TextStyles().Count();
    FParaStylesAtStart = FStyle->ParaStyles().Count();
  }
  FTables = MakeRTFTableBuilder(*this);
  FLists = MakeRTFListBuilder(*this);
}

TMVRTFDocumentBuilder::~TMVRTFDocumentBuilder() = default;

int32_t TMVRTFDocumentBuilder::TwipsToPixels(int32_t Twips) const {
  return int32_t(Round(double(Twips) * GetScreenPixelsPerInch() / 1440.0));
}

void TMVRTFDocumentBuilder::Attach(TMVRTFReader& Reader) {
  FReader = &Reader;
  // The reader takes the settings of the view and the sheet.
  Reader.SetPixelsPerInch(GetScreenPixelsPerInch());
  Reader.SetConvertHighlight(TMVRTFHighlightConvert(FSettings.ConvertHighlight()));
  Reader.BaseFolder = FSettings.BasePath;
  Reader.SetExtractMetafileBitmaps(FSettings.ExtractMetafileBitmaps);
  Reader.SetDefCodePage(FTarget.GetDefaultCodePage());
  Reader.TabsAsSeparateText = FStyle != nullptr && FStyle->SpacesInTab() == 0;
  // The events the settings ask for.
  Reader.OnUpdateMarker = [this](TMVRTFReader&) { FLists->UpdateMarker(); };
  Reader.OnNewText = [this](TMVRTFReader&, const AnsiString& Text, TMVRTFPosition Position) {
    NewText(Text, Position);
  };
  Reader.OnEndParsing = [this](TMVRTFReader&) { EndParsing(); };
  Reader.OnRequiredPageBreak = [this](TMVRTFReader&) { RequiredPageBreak(); };
  Reader.OnTranslateKeyword = [this](TMVRTFReader& Sender, const std::string& Keyword, int32_t Param,
                                     bool HasParam, std::string& Text, bool& DoDefault) {
    FSettings.TranslateKeyword(Sender, Keyword, Param, HasParam, Text, DoDefault);
  };
  if (!FSettings.IgnoreSequences)
    Reader.OnNewSeq = [this](TMVRTFReader&, TMVRTFPosition Position, const std::string& Name, TMVRTFSeqType Type,
                             bool Reset, int32_t StartFrom) { NewSeq(Position, Name, Type, Reset, StartFrom); };
  if (!FSettings.IgnoreNotes)
    Reader.OnNote = [this](TMVRTFReader&, TMVRTFNoteEventType Event, TMVRTFPosition Position) {
      Note(Event, Position);
    };
  if (FSettings.UnicodeMode() != mvruNoUnicode)
    Reader.OnNewUnicodeText = [this](TMVRTFReader&, const WideString& Text, TMVRTFPosition Position) {
      NewUnicodeText(Text, Position);
    };
  if (!FSettings.IgnorePictures) {
    Reader.OnNewPicture = [this](TMVRTFReader&, TMVRTFPicture* RTFPicture, std::unique_ptr<TGraphic>& Graphic,
                                 TMVRTFPosition Position, const std::string& FileName, bool& Inserted) {
      NewPicture(RTFPicture, Graphic, Position, FileName, Inserted);
    };
    // A picture named by its file is asked of the document (its viewer's handler) first; the
    // file has no shown size to tell.
    Reader.OnImportPicture = [this](TMVRTFReader&, const std::string& Location, std::unique_ptr<TGraphic>& Graphic,
                                    bool& Invalid) { Graphic = FTarget.ImportPicture(Location, 0, 0, Invalid); };
  }
  // Progress only when someone listens: the reader then reports a large input block by block.
  if (FTarget.HasProgressHandler())
    Reader.OnProgress = [this](TMVRTFReader&, TMVRTFProgressStage Stage, uint8_t PercentDone) {
      FTarget.DoProgress(mvloLoading, Stage == mvprtfprStarting  ? mvpstgStarting
                                      : Stage == mvprtfprRunning ? mvpstgRunning
                                                                 : mvpstgEnding,
                         PercentDone);
    };
  if (!FSettings.IgnoreTables)
    Reader.OnTable = [this](TMVRTFReader&, TMVRTFTableEventKind Kind, bool& Processed) {
      FTables->TableEvent(Kind, Processed);
    };
  if (FSettings.HeaderDocument != nullptr || FSettings.FooterDocument != nullptr) {
    for (TCustomMVData* Document : {FSettings.HeaderDocument, FSettings.FooterDocument})
      if (Document != nullptr)
        Document->Clear();
    Reader.OnHeaderFooter = [this](TMVRTFReader&, TMVRTFHeaderFooterType Kind, bool Starting, bool& Supported) {
      HeaderFooter(Kind, Starting, Supported);
    };
  }
  if (!FSettings.IgnoreBookmarks)
    Reader.OnBookmarkStart = [this](TMVRTFReader&, const std::string& Name) { BookmarkStart(Name); };
}

void TMVRTFDocumentBuilder::Finish(bool Refused) {
  // A reference mark at the very end, and notes left open by a truncated file, are placed; not
  // when a table is still open, as the documents of its cells go with it.
  const bool OnlyNotesOpen = std::all_of(FDocumentStack.begin(), FDocumentStack.end(),
                                         [](const TDocumentRecord& Record) { return Record.Note != nullptr; });
  if (!Refused && OnlyNotesOpen) {
    PlacePendingReference();
    while (!FDocumentStack.empty())
      EndNote();
  }
  FLists->Finish();
  FTables->Finish();
  // Notes still open go unplaced, and with them what their text entered in numbering lists.
  for (TDocumentRecord& Record : FDocumentStack)
    if (Record.Note && Record.Note->Document)
      mvx::ForgetNumbering(*Record.Note->Document);
  FDocumentStack.clear();
  FCurrent = &FTarget;
  if (!Refused || FStyle == nullptr)
    return;
  // Nothing of a refused read stays: styles added for it go again (they are the last ones).
  while (FStyle->TextStyles().Count() > FTextStylesAtStart)
    FStyle->TextStyles().Delete(FStyle->TextStyles().Count() - 1);
  while (FStyle->ParaStyles().Count() > FParaStylesAtStart)
    FStyle->ParaStyles().Delete(FStyle->ParaStyles().Count() - 1);
}

// --- Text -------------------------------------------------------------------------------------

bool TMVRTFDocumentBuilder::SkipsRun() const {
  return FSettings.SkipHiddenText && FReader->State().CharProps.Hidden;
}

TMVRTFPosition TMVRTFDocumentBuilder::AdjustPosition(TMVRTFPosition Position) const {
  if (Position == rtf_ts_NewLine && FSettings.LineBreaksAsParagraphs)
    return rtf_ts_NewPara;
  return Position;
}

void TMVRTFDocumentBuilder::NewText(const AnsiString& Text, TMVRTFPosition Position) {
  if (SkipsRun())
    return;
  TSourceRun Source{&Text, FReader->TextCodePage()};
  AddTextRun(mvx::AnsiToWide(Source.CodePage, Text), Position, FSettings.UnicodeMode() == mvruOnlyUnicode, &Source);
}

void TMVRTFDocumentBuilder::NewUnicodeText(const WideString& Text, TMVRTFPosition Position) {
  if (SkipsRun())
    return;
  // The mixed mode keeps as single bytes what the font's code page holds without loss.
  bool Unicode = true;
  if (FSettings.UnicodeMode() == mvruMixed) {
    AnsiString Bytes;
    WideString Back;
    const uint32_t Page = FReader->TextCodePage();
    Unicode = !(mvx::TryWideToAnsi(Page, Text, Bytes) && mvx::TryAnsiToWide(Page, Bytes, Back) && Back == Text);
  }
  AddTextRun(Text, Position, Unicode, nullptr);
}

namespace {
bool IsAscii(std::string_view Text) {
  return std::all_of(Text.begin(), Text.end(), [](char C) { return uint8_t(C) < 0x80; });
}
}  // namespace

// The bytes an item of StyleNo stores for Text: UTF-16 for a Unicode style (Options gets
// mvioUnicode), else the text in the style's code page (the run's own bytes when they are
// already that). Tabs become the sheet's blanks when it expands them.
std::string TMVRTFDocumentBuilder::StoredText(const WideString& Text, int32_t StyleNo, uint32_t& Options,
                                              const TSourceRun* Source) const {
  const bool ExpandsTabs = FStyle != nullptr && FStyle->SpacesInTab() > 0 && Text.find(u'\t') != WideString::npos;
  WideString Expanded = Text;
  if (ExpandsTabs) {
    const WideString Blanks(size_t(FStyle->SpacesInTab()), u' ');
    WideString Out;
    for (char16_t C : Expanded)
      Out += C == u'\t' ? Blanks : WideString(1, C);
    Expanded = std::move(Out);
  }
  const bool UnicodeStyle = FStyle != nullptr && StyleNo >= 0 && StyleNo < FStyle->TextStyles().Count() &&
                            FStyle->TextStyles().Items(StyleNo)->Unicode();
  if (UnicodeStyle) {
    Options |= mvioUnicode;
    return mvx::WideToItemBytes(Expanded);
  }
  const uint32_t Page = FCurrent->GetStyleCodePage(StyleNo);
  if (Source != nullptr && !ExpandsTabs && (Source->CodePage == Page || IsAscii(*Source->Bytes)))
    return *Source->Bytes;
  return mvx::WideToAnsi(Page, Expanded);
}

void TMVRTFDocumentBuilder::AddTextRun(const WideString& Text, TMVRTFPosition Position, bool Unicode,
                                       const TSourceRun* Source) {
  Position = AdjustPosition(Position);
  const bool Hyperlink = InHyperlink();
  int32_t StyleNo = ChooseTextStyle(Unicode, Hyperlink);
  TMVTag Tag = int32_t(0);
  std::string Hint;
  if (Hyperlink)
    ReadHyperlink(StyleNo, Tag, Hint);
  const int32_t ParaNo = ChooseParaStyle(Position);
  if (Text == u"\t" && FStyle != nullptr && FStyle->SpacesInTab() == 0) {
    auto Tab = std::make_unique<TMVTabItemInfo>(FCurrent);
    Tab->TextStyleNo = StyleNo;
    Tab->ParaNo = ParaNo;
    Tab->Tag = Tag;
    Tab->Hint = Hint;
    PlaceItem(std::move(Tab), std::string(), Position);
    return;
  }
  auto Item = std::make_unique<TMVTextItemInfo>(FCurrent);
  Item->StyleNo = StyleNo;
  Item->ParaNo = ParaNo;
  Item->Tag = Tag;
  Item->Hint = Hint;
  uint32_t Options = 0;
  std::string Bytes = StoredText(Text, StyleNo, Options, Source);
  Item->ItemOptions = uint8_t(Item->ItemOptions | Options);
  PlaceItem(std::move(Item), std::move(Bytes), Position);
}

// --- Hyperlinks ---------------------------------------------------------------------------------

bool TMVRTFDocumentBuilder::InHyperlink() const {
  return FReader->State().FieldInstruction.find("HYPERLINK") != std::string::npos;
}

void TMVRTFDocumentBuilder::ReadHyperlink(int32_t& StyleNo, TMVTag& Tag, std::string& Hint) const {
  THyperlinkField Field = ParseHyperlinkField(FReader->State().FieldInstruction);
  std::string Target = Field.Target;
  if (!Field.Bookmark.empty())
    Target += Field.Bookmark[0] == '#' ? Field.Bookmark : "#" + Field.Bookmark;
  Target = mvx::DecodeURLEscapes(Target, false);
  if (FSettings.BasePathLinks && !IsAbsoluteTarget(Target))
    Target = FSettings.BasePath + Target;
  Hint = mvx::DecodeURLEscapes(Field.Hint, false);
  if (FSettings.OnReadHyperlink) {
    FSettings.OnReadHyperlink(*FCurrent, Target, Hint, Tag, StyleNo);
  } else {
    // The document's reading (its viewer's OnReadHyperlink) chooses; the item's text is the RTF's.
    std::string Name;
    FCurrent->ReadHyperlink(Target, Hint, mvlfRTF, StyleNo, Tag, Name);
  }
}

// --- Pictures -----------------------------------------------------------------------------------

void TMVRTFDocumentBuilder::NewPicture(TMVRTFPicture* RTFPicture, std::unique_ptr<TGraphic>& Graphic,
                                       TMVRTFPosition Position, const std::string& FileName, bool& Inserted) {
  Position = AdjustPosition(Position);
  std::unique_ptr<TCustomMVItemInfo> Item;
  if (FSettings.OnImportPictureItem) {
    FSettings.OnImportPictureItem(*FCurrent, RTFPicture, Graphic, FileName, Item);
    if (!Item)
      return;
  } else {
    if (!Graphic) {
      // A shape's picture that could not be read leaves room for its plain picture.
      if (RTFPicture != nullptr && RTFPicture->IsShapePicture)
        return;
      const TGraphic* Placeholder = FStyle != nullptr ? FStyle->InvalidPicture()->Graphic() : nullptr;
      if (Placeholder == nullptr)
        return;
      Graphic = mvx::CopyGraphic(*Placeholder);
    } else {
      mvx::AfterImportGraphic(*Graphic);
    }
    int32_t StyleNo = mvsPicture;
    TMVTag Tag = int32_t(0);
    std::string Hint;
    if (InHyperlink())
      ReadHyperlink(StyleNo, Tag, Hint);
    const int32_t OwnWidth = Graphic->Width(), OwnHeight = Graphic->Height();
    std::unique_ptr<TMVGraphicItemInfo> Picture;
    if (StyleNo == mvsHotPicture)
      Picture = std::make_unique<TMVHotGraphicItemInfo>(FCurrent, std::move(Graphic), mvvaBaseline);
    else
      Picture = std::make_unique<TMVGraphicItemInfo>(FCurrent, std::move(Graphic), mvvaBaseline);
    if (RTFPicture != nullptr) {
      // The size the file asks for: the goal size (or a metafile's size) when given, else the
      // picture's own, scaled. A picture asked for at its own size keeps no size of its own.
      const int32_t Width = RTFPicture->WidthPx >= 1 ? RTFPicture->WidthPx : OwnWidth;
      const int32_t Height = RTFPicture->HeightPx >= 1 ? RTFPicture->HeightPx : OwnHeight;
      const int32_t ShownWidth = ScaledPictureSide(Width, RTFPicture->PicScaleX);
      const int32_t ShownHeight = ScaledPictureSide(Height, RTFPicture->PicScaleY);
      if (ShownWidth != OwnWidth || ShownHeight != OwnHeight) {
        Picture->ImageWidth = ShownWidth;
        Picture->ImageHeight = ShownHeight;
      }
    }
    Picture->Tag = Tag;
    Picture->Hint = Hint;
    if (FSettings.StoreImagesFileNames)
      Picture->ImageFileName = FileName;
    Item = std::move(Picture);
  }
  Item->ParaNo = ChooseParaStyle(Position);
  PlaceItem(std::move(Item), std::string(), Position);
  Inserted = true;
}

// --- Sequences and notes --------------------------------------------------------------------------

void TMVRTFDocumentBuilder::NewSeq(TMVRTFPosition Position, const std::string& Name, TMVRTFSeqType Type, bool Reset,
                                   int32_t StartFrom) {
  // The names the notes number themselves with are not taken by a document's own sequence.
  std::string SeqName = Name;
  if (mvx::SameText(Name, "@footnote@") || mvx::SameText(Name, "@endnote@"))
    SeqName = "_" + Name;
  Position = AdjustPosition(Position);
  auto Item = std::make_unique<TMVSeqItemInfo>(FCurrent, SeqName, TMVSeqType(Type), ChooseTextStyle(false, false),
                                               StartFrom, Reset);
  Item->ParaNo = ChooseParaStyle(Position);
  PlaceItem(std::move(Item), std::string(), Position);
}

// A note's reference mark waits: the note that follows takes its place; anything else placed
// first makes it a reference item of its own.
void TMVRTFDocumentBuilder::Note(TMVRTFNoteEventType Event, TMVRTFPosition Position) {
  switch (Event) {
    case rtf_ne_Character:
      PlacePendingReference();
      FPendingReference = {true, AdjustPosition(Position), ChooseTextStyle(false, false, true),
                           ChooseParaStyle(AdjustPosition(Position)), FCurrent};
      return;
    case rtf_ne_Start:
      StartNote(Position);
      return;
    case rtf_ne_EndNote:
      MakeEndnote();
      return;
    case rtf_ne_End:
      EndNote();
      return;
  }
}

void TMVRTFDocumentBuilder::PlacePendingReference() {
  if (!FPendingReference.Active || FPendingReference.Document != FCurrent)
    return;
  FPendingReference.Active = false;
  auto Reference = std::make_unique<TMVNoteReferenceItemInfo>(FCurrent, FPendingReference.TextStyleNo);
  Reference->ParaNo = FPendingReference.ParaNo;
  PlaceItem(std::move(Reference), std::string(), FPendingReference.Position);
}

// The note item is placed when its text is complete; until then its document is the current one.
void TMVRTFDocumentBuilder::StartNote(TMVRTFPosition Position) {
  TPendingReference Reference = FPendingReference;
  if (!Reference.Active || Reference.Document != FCurrent) {
    Position = AdjustPosition(Position);
    Reference = {true, Position, ChooseTextStyle(false, false, true), ChooseParaStyle(Position), FCurrent};
  }
  FPendingReference.Active = false;
  auto Footnote = std::make_unique<TMVFootnoteItemInfo>(FCurrent, Reference.TextStyleNo);
  Footnote->ParaNo = Reference.ParaNo;
  TCustomMVData* NoteDocument = Footnote->Document.get();
  FDocumentStack.push_back({FCurrent, std::move(Footnote), Reference.Position});
  if (NoteDocument != nullptr)
    FCurrent = NoteDocument;
  FTables->EnterNote();
}

void TMVRTFDocumentBuilder::MakeEndnote() {
  if (FDocumentStack.empty() || !FDocumentStack.back().Note)
    return;
  TDocumentRecord& Outer = FDocumentStack.back();
  auto* Footnote = dynamic_cast<TMVFootnoteItemInfo*>(Outer.Note.get());
  if (Footnote == nullptr)
    return;
  auto Endnote = std::make_unique<TMVEndnoteItemInfo>(Outer.Document, Footnote->GetOwnTextStyleNo());
  Endnote->ParaNo = Footnote->ParaNo;
  // What the footnote's document holds so far moves to the endnote's.
  if (Footnote->Document && Endnote->Document)
    Endnote->Document->MoveItemsFrom(Footnote->Document.get());
  if (Endnote->Document)
    FCurrent = Endnote->Document.get();
  Outer.Note = std::move(Endnote);
}

void TMVRTFDocumentBuilder::EndNote() {
  const auto Open = std::find_if(FDocumentStack.rbegin(), FDocumentStack.rend(),
                                 [](const TDocumentRecord& Record) { return Record.Note != nullptr; });
  if (Open == FDocumentStack.rend())
    return;
  PlacePendingReference();
  FTables->LeaveNote();
  // The note's record goes wherever it is: records the table builder left above it stay its
  // own to take back.
  const auto Record = std::prev(Open.base());
  TDocumentRecord Outer = std::move(*Record);
  FDocumentStack.erase(Record);
  FCurrent = Outer.Document;
  if (Outer.Note)
    PlaceItem(std::move(Outer.Note), std::string(), Outer.Position);
}

void TMVRTFDocumentBuilder::PushDocument(TCustomMVData& Document) {
  FDocumentStack.push_back({FCurrent, nullptr, rtf_ts_NewPara});
  FCurrent = &Document;
}

void TMVRTFDocumentBuilder::PopDocument() {
  if (FDocumentStack.empty())
    return;
  FCurrent = FDocumentStack.back().Document;
  FDocumentStack.pop_back();
}

// --- Headers, footers, breaks, bookmarks, page setup ------------------------------------------------

void TMVRTFDocumentBuilder::HeaderFooter(TMVRTFHeaderFooterType Kind, bool Starting, bool& Supported) {
  TCustomMVData* Document = Kind == rtf_hf_Header   ? FSettings.HeaderDocument
                            : Kind == rtf_hf_Footer ? FSettings.FooterDocument
                                                    : nullptr;
  if (!Starting) {
    FCurrent = &FTarget;
    return;
  }
  if (Document == nullptr)
    return;
  Document->Clear();
  FCurrent = Document;
  Supported = true;
  const auto& Section = FReader->State().SectionProps;
  const int32_t Twips = Kind == rtf_hf_Header ? Section.HeaderY : Section.FooterY;
  (Kind == rtf_hf_Header ? FSettings.HeaderDistance : FSettings.FooterDistance) =
      int32_t(Round(double(Twips) * 127.0 / 7200.0));
}

void TMVRTFDocumentBuilder::RequiredPageBreak() { FPageBreakDocument = FCurrent; }

void TMVRTFDocumentBuilder::BookmarkStart(const std::string& Name) { FPendingBookmark = Name; }

namespace {
void CopyPageSetup(const TMVRTFDocProperties& Doc, const TMVRTFSectionProperties& Section,
                   TMVDocParameters& Parameters) {
  Parameters.PageWidth = Parameters.TwipsToUnits(Doc.PaperWidth);
  Parameters.PageHeight = Parameters.TwipsToUnits(Doc.PaperHeight);
  Parameters.LeftMargin = Parameters.TwipsToUnits(Doc.LeftMargin);
  Parameters.RightMargin = Parameters.TwipsToUnits(Doc.RightMargin);
  Parameters.TopMargin = Parameters.TwipsToUnits(Doc.TopMargin);
  Parameters.BottomMargin = Parameters.TwipsToUnits(Doc.BottomMargin);
  Parameters.ZoomPercent = Doc.ZoomPercent;
  Parameters.ZoomMode = Doc.ZoomKind == 1 ? mvzmFullPage : Doc.ZoomKind == 2 ? mvzmPageWidth : mvzmCustom;
  Parameters.MirrorMargins = Doc.MirrorMargins;
  Parameters.Orientation = Doc.Landscape ? poLandscape : poPortrait;
  if (Section.FooterY > 0)
    Parameters.FooterY = Parameters.TwipsToUnits(Section.FooterY);
  if (Section.HeaderY > 0)
    Parameters.HeaderY = Parameters.TwipsToUnits(Section.HeaderY);
}
}  // namespace

void TMVRTFDocumentBuilder::EndParsing() {
  if (FInserting || !FSettings.ReadDocParameters)
    return;
  const TMVRTFReaderState& State = FReader->State();
  if (FSettings.DocParameters != nullptr) {
    CopyPageSetup(State.DocProps, State.SectionProps, *FSettings.DocParameters);
    return;
  }
  // A stand-alone document keeps its page setup as the lines of the native format.
  auto* Extras = dynamic_cast<IMVFDocumentExtras*>(FTarget.GetRootData());
  if (Extras == nullptr)
    return;
  TMVDocParameters Parameters;
  if (!Extras->DocParameters().empty())
    Parameters.LoadFromMVFLines(Extras->DocParameters());
  CopyPageSetup(State.DocProps, State.SectionProps, Parameters);
  Extras->DocParameters() = Parameters.GetMVFLines();
}

// --- Placing ------------------------------------------------------------------------------------------

// Every handler ends here:
//  1. a new paragraph of anything but a marker or a table first gets its list marker, which the
//     item then follows on the line;
//  2. a pending page break of the current document makes the item start a new page;
//  3. the item goes into a sub-document (appended) or into the target (at the insertion index);
//  4. a pending bookmark becomes the item's checkpoint.
int32_t TMVRTFDocumentBuilder::PlaceItem(std::unique_ptr<TCustomMVItemInfo> Item, std::string Text,
                                         TMVRTFPosition Position, bool IsMarkerOrTable) {
  Position = AdjustPosition(Position);
  if (Position == rtf_ts_NewPara && !IsMarkerOrTable && !FTables->FinishingTable() &&
      FLists->InsertParagraphMarker())
    Position = rtf_ts_ContinuePara;
  if (FPageBreakDocument == FCurrent) {
    // A paragraph's marker takes the break before the paragraph's first item comes.
    FPageBreakDocument = nullptr;
    Item->ItemOptions = uint8_t(Item->ItemOptions | mvioPageBreakBefore);
    Position = rtf_ts_NewPara;
  }
  PlacePendingReference();
  TCustomMVData& Document = *FCurrent;
  const int32_t Index = &Document == &FTarget ? PlaceIntoTarget(std::move(Item), std::move(Text), Position)
                                              : PlaceIntoSubDocument(std::move(Item), std::move(Text), Position);
  if (Index < 0)
    return Index;
  AttachBookmark(Document, Index);
  FTables->ItemPlaced(Document, Index);
  return Index;
}

// The paragraph and line flags of Item going to Index of Document: a paragraph start at the
// top, after a full-line item, for a full-line item and for a new paragraph; otherwise a new
// line or the same line of the item before, in its paragraph style.
void TMVRTFDocumentBuilder::SetLineFlags(TCustomMVData& Document, int32_t Index, TCustomMVItemInfo& Item,
                                         TMVRTFPosition Position) const {
  Item.ItemOptions = uint8_t(Item.ItemOptions & ~(mvioSameAsPrev | mvioBR));
  const TCustomMVItemInfo* Before = Index > 0 ? Document.GetItem(Index - 1) : nullptr;
  const bool ParagraphStart = Position == rtf_ts_NewPara || Before == nullptr ||
                              Before->GetBoolProperty(mviqFullLine) || Item.GetBoolProperty(mviqFullLine) ||
                              (Item.ItemOptions & mvioPageBreakBefore) != 0;
  if (ParagraphStart)
    return;
  Item.ItemOptions = uint8_t(Item.ItemOptions | (Position == rtf_ts_NewLine ? mvioBR : mvioSameAsPrev));
  Item.ParaNo = Before->ParaNo;
}

int32_t TMVRTFDocumentBuilder::PlaceIntoSubDocument(std::unique_ptr<TCustomMVItemInfo> Item, std::string Text,
                                                    TMVRTFPosition Position) {
  TCustomMVData& Document = *FCurrent;
  int32_t Index = Document.GetItemCount();
  SetLineFlags(Document, Index, *Item, Position);
  int32_t NewListNo = -1;
  bool EditorFlag = false;
  if (!Document.InsertItemObject(Index, Text, NewListNo, EditorFlag, false, Item))
    return -1;
  return Index;
}

int32_t TMVRTFDocumentBuilder::PlaceIntoTarget(std::unique_ptr<TCustomMVItemInfo> Item, std::string Text,
                                               TMVRTFPosition Position) {
  int32_t Index = FInsertIndex;
  SetLineFlags(FTarget, Index, *Item, Position);
  int32_t NewListNo = -1;
  bool EditorFlag = false;
  if (!FTarget.InsertItemObject(Index, Text, NewListNo, EditorFlag, FInserting, Item)) {
    // A read-only or protected place: the read ends as a failure with nothing changed.
    if (FFirstItem) {
      FRefused = true;
      throw EMVRTFInsertRefused();
    }
    return -1;
  }
  FFirstItem = false;
  FLastTargetIndex = Index;
  FInsertIndex = Index + 1;
  return Index;
}

void TMVRTFDocumentBuilder::AttachBookmark(TCustomMVData& Document, int32_t Index) {
  if (FPendingBookmark.empty() || Document.GetItem(Index)->Checkpoint != nullptr)
    return;
  Document.AddCheckpointToItem(Index, int32_t(0), FPendingBookmark, false);
  FPendingBookmark.clear();
}
