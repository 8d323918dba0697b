// The RTF writer's entry points and the document body: paragraph starts, bookmarks, hyperlink
// fields and text runs, item by item.
#include "formats/rtf/RTFWriter.h"
#include "formats/rtf/RTFWriterContext.h"

#include "engine/layout/ClipboardCopy.h"
#include "engine/layout/FormattedData.h"
#include "engine/layout/MarrowView.h"
#include "engine/model/FontInfo.h"
#include "engine/model/FormatSupport.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/MVStyle.h"
#include "engine/model/MarrowViewError.h"
#include "platform/FailureReason.h"
#include "platform/Numbers.h"
#include "platform/graphics/DeviceResolution.h"

namespace mvx::rtfwriter {

// --- Output and state ------------------------------------------------------------------------

int64_t TBufferedOutput::Write(const void* Buffer, int64_t Count) {
  if (Count > 0)
    Put(std::string_view(static_cast<const char*>(Buffer), size_t(Count)));
  return Count;
}

int64_t TBufferedOutput::Seek(int64_t Offset, TSeekOrigin Origin) {
  // Only the position is ever asked for; the output only grows.
  if (Origin == soCurrent && Offset == 0)
    return FFlushed + int64_t(FBuffer.size());
  throw EStreamError("The RTF output cannot seek");
}

void TBufferedOutput::Flush() {
  if (FBuffer.empty())
    return;
  FTarget.WriteBuffer(FBuffer.data(), int64_t(FBuffer.size()));
  FFlushed += int64_t(FBuffer.size());
  FBuffer.clear();
}

TMVStyle& StyleSheetOf(const TCustomMVData& Document) {
  auto* Style = dynamic_cast<TMVStyle*>(Document.GetMVStyle());
  if (!Style)
    throw EMarrowViewError("The document has no style sheet");
  return *Style;
}

TWriteContext::TWriteContext(TBufferedOutput& Output, TCustomMVData& Doc, TSharedTables& Shared, int32_t NestingLevel)
    : Out(Output), Document(Doc), Style(StyleSheetOf(Doc)), Tables(Shared), Level(NestingLevel) {}

int32_t TWriteContext::Twips(int32_t Pixels) const { return int32_t(Round(Pixels * Tables.TwipsPerPixel)); }

std::string TWriteContext::Extra(TMVRTFSaveArea Area, const void* Obj, int32_t Index1, int32_t Index2,
                                 bool InStyleSheet) const {
  if (!Tables.Settings->OnSaveRTFExtra)
    return Document.SaveRTFExtra(Area, Obj, Index1, Index2, InStyleSheet);
  std::string Text;
  Tables.Settings->OnSaveRTFExtra(Area, Obj, Index1, Index2, InStyleSheet, Text);
  return Text;
}

namespace {

// --- Items of the body -----------------------------------------------------------------------

int32_t OffsetBeforeItem(const TCustomMVData& Document, int32_t ItemNo) {
  return Document.GetItemStyleNo(ItemNo) >= 0 ? 1 : 0;
}

bool IsMarker(const TCustomMVData& Document, int32_t ItemNo) { return Document.GetItemStyleNo(ItemNo) == mvsListMarker; }

bool PreviousParagraphHasMarker(const TCustomMVData& Document, int32_t ItemNo) {
  return ItemNo > 0 && IsMarker(Document, Document.GetFirstParaItem(ItemNo - 1));
}

// The first and last items of a range are left out when the range holds none of them.
bool IsOutsideRange(const TCustomMVData& Document, int32_t ItemNo, const TMVStoreRange& Range) {
  if (Range.StartNo == Range.EndNo && Document.GetItemStyleNo(ItemNo) >= 0)
    return false;
  if (Document.GetItemTextRaw(ItemNo).empty())
    return false;
  if (ItemNo == Range.StartNo && Range.StartOffs >= Document.GetItemEndOffset(ItemNo))
    return true;
  return ItemNo == Range.EndNo && Range.EndOffs <= OffsetBeforeItem(Document, ItemNo);
}

bool IsMarkerLevelChanged(const TWriteContext& Context, const TCustomMVItemInfo& Item) {
  if (const auto* Marker = dynamic_cast<const TMVMarkerItemInfo*>(&Item))
    return Marker->GetLevelInfo(Context.Style.ListStyles()) != Context.LastListLevel;
  return Context.LastListLevel != nullptr;
}

// Readers take a paragraph end written while sub- or superscript is on as part of that run and
// move the break before it: the raising or lowering is switched off first.
void EndRaisedOrLoweredRun(TWriteContext& Context) {
  const int32_t StyleNo = Context.CurrentTextStyleNo;
  if (StyleNo < 0 || StyleNo >= Context.Style.TextStyles().Count() ||
      Context.Style.TextStyles().Items(StyleNo)->SubSuperScriptType() == mvsssNormal)
    return;
  Context.Out.Put("\\nosupersub ");
  Context.CurrentTextStyleNo = -1;
}

void StartParagraph(TWriteContext& Context, int32_t ItemNo, const TCustomMVItemInfo& Item, bool FullLine) {
  Context.ListReference.clear();
  if (!Context.SkipNextPar) {
    EndRaisedOrLoweredRun(Context);
    Context.Out.Put("\\par ");
    if (PreviousParagraphHasMarker(Context.Document, ItemNo)) {
      Context.Out.Put("\\plain");
      Context.CurrentTextStyleNo = -1;
    }
  }
  if (!FullLine && Item.GetPageBreakFlag())
    Context.Out.Put("\\page ");
  if (Item.ParaNo == Context.CurrentParaNo && !IsMarkerLevelChanged(Context, Item))
    return;
  Context.Out.Put("\\pard");
  if (Context.Tables.Options.Contains(mvrtfSaveStyleSheet) && Context.Style.IsStandardStyle(mvskPara, Item.ParaNo))
    Context.Out.Put("\\s" + std::to_string(Item.ParaNo));
  WriteParaFormatting(Context, Item.ParaNo, false, &Item);
}

// Step 2 of an item: the line or paragraph it starts.
void StartItemLine(TWriteContext& Context, int32_t ItemNo, const TCustomMVItemInfo& Item) {
  if (Item.GetSameLineFlag())
    return;
  Context.Out.Put("\r\n");
  const bool FullLine = Item.GetBoolProperty(mviqFullLine);
  if (FullLine && Item.GetPageBreakFlag())
    Context.Out.Put("\\page ");
  if (Item.GetNewLineFlag())
    Context.Out.Put("\\line ");
  else
    StartParagraph(Context, ItemNo, Item, FullLine);
}

void WriteBookmark(TWriteContext& Context, const TMVCPInfo& Checkpoint) {
  std::string Name = EscapeRTFBookmarkName(Checkpoint.Name);
  if (Name.empty())
    Name = "MarrowletCheckpoint" + std::to_string(Context.CheckpointCount);
  Context.Out.Put("{\\*\\bkmkstart " + Name + "}{\\*\\bkmkend " + Name + "}");
}

bool IsHyperlink(const TWriteContext& Context, const TCustomMVItemInfo& Item) {
  if (Item.StyleNo >= 0) {
    const TFontInfos& Text = Context.Style.TextStyles();
    const int32_t StyleNo = Item.GetActualStyleNo(&Context.Style);
    return StyleNo >= 0 && StyleNo < Text.Count() && Text.Items(StyleNo)->Jump();
  }
  return Item.GetBoolPropertyWithStyle(mvsqHyperlink, &Context.Style);
}

// The switches before the NUL go in front of the target, the rest after it.
void SplitHyperlinkSwitches(const std::string& Extras, std::string& Before, std::string& After) {
  const size_t Nul = Extras.find('\0');
  Before = Nul == std::string::npos ? "" : Extras.substr(0, Nul);
  if (!Before.empty() && Before.back() != ' ')
    Before += ' ';
  After = Nul == std::string::npos ? Extras : Extras.substr(Nul + 1);
  if (After.empty() || After.front() != ' ')
    After.insert(0, " ");
}

// Opens the hyperlink field of the item; false when it has neither target nor switches.
bool OpenHyperlink(TWriteContext& Context, int32_t ItemNo, const TCustomMVItemInfo& Item) {
  std::string Target = std::holds_alternative<std::string>(Item.Tag) ? std::get<std::string>(Item.Tag) : "";
  std::string Extras = MakeExportHint(mvehRTF, Item.Hint);
  const int32_t Id = Item.JumpId + Context.Document.FirstJumpNo;
  if (Context.Tables.Settings->OnWriteHyperlink)
    Context.Tables.Settings->OnWriteHyperlink(Context.Document, ItemNo, Id, Target, Extras);
  else
    Context.Document.WriteHyperlink(Id, Context.Document, ItemNo, mvsfRTF, Target, Extras);
  if (Target.empty() && Extras.empty())
    return false;
  if (!Target.empty() && Target[0] == '#') {
    Target = EscapeRTFBookmarkName(Target.substr(1));
    Extras = Extras.find('\0') != std::string::npos ? "\\l " + Extras : std::string("\\l") + '\0' + Extras;
  } else
    Target = EscapeRTFFieldArgument(Target);
  std::string Before, After;
  SplitHyperlinkSwitches(Extras, Before, After);
  // The instruction in a group of its own, as the sequence fields write theirs: some readers
  // find a field's instruction only there.
  Context.Out.Put("{\\field{\\*\\fldinst {HYPERLINK " + EscapeRTFText(Before, false, false) + "\"" + Target + "\"" +
                  EscapeRTFText(After, false, false) + "}}{\\fldrslt ");
  Context.CurrentTextStyleNo = -1;
  return true;
}

// The text style of a text item, or of an item with one of its own; -1 for other items.
int32_t RunTextStyle(const TWriteContext& Context, const TCustomMVItemInfo& Item) {
  if (Item.StyleNo >= 0)
    return Item.GetActualStyleNo(&Context.Style);
  const int32_t Own = Item.GetOwnTextStyleNo();
  return Own >= 0 ? TCustomMVItemInfo::ResolveStyleNo(Own, Item.ParaNo, &Context.Style) : -1;
}

// False only for a style holding HTML code without RTF code.
bool IsRTFTextStyle(const TWriteContext& Context, int32_t StyleNo) {
  const TFontInfos& Text = Context.Style.TextStyles();
  if (StyleNo < 0 || StyleNo >= Text.Count())
    return true;
  const TMVTextOptions Options = Text.Items(StyleNo)->Options();
  return !Options.Contains(mvteoHTMLCode) || Options.Contains(mvteoRTFCode);
}

// The item's text cut to the range, in characters (two bytes each in UTF-16 items).
std::string RangeText(const TCustomMVData& Document, int32_t ItemNo, const TMVStoreRange& Range) {
  const std::string& Text = Document.GetItemTextRaw(ItemNo);
  const size_t CharBytes = (Document.GetItemOptions(ItemNo) & mvioUnicode) != 0 ? 2 : 1;
  size_t From = 0, To = Text.size();
  if (ItemNo == Range.StartNo && Range.StartOffs > 1)
    From = std::min(To, size_t(Range.StartOffs - 1) * CharBytes);
  if (ItemNo == Range.EndNo && Range.EndOffs >= 1)
    To = std::max(From, std::min(To, size_t(Range.EndOffs - 1) * CharBytes));
  return Text.substr(From, To - From);
}

void SwitchTextStyle(TWriteContext& Context, int32_t StyleNo) {
  if (StyleNo == Context.CurrentTextStyleNo)
    return;
  // Inside a cell "\intbl" follows, in a list paragraph its list reference: some readers take
  // "\plain" for the end of the table paragraph and of the list reference.
  Context.Out.Put((Context.Level > 0 ? "\\plain\\intbl" : "\\plain") + Context.ListReference + " ");
  if (Context.Tables.Options.Contains(mvrtfSaveStyleSheet) && Context.Style.IsStandardStyle(mvskText, StyleNo))
    Context.Out.Put("\\cs" + std::to_string(StyleNo + Context.Style.ParaStyles().Count()));
  WriteTextStyle(Context, StyleNo, false);
}

// The item-export hook's text for the item, when it takes it.
bool ExportedByHook(TWriteContext& Context, int32_t ItemNo, std::string& Text) {
  return Context.Document.GetAbsoluteRootData()->SaveItemToFile(Context.Tables.Path, Context.Document, ItemNo,
                                                                mvsfRTF, false, Text);
}

void WriteTextRun(TWriteContext& Context, int32_t ItemNo, const TCustomMVItemInfo& Item, int32_t StyleNo,
                  const TMVStoreRange& Range) {
  std::string Text = Item.StyleNo >= 0 ? RangeText(Context.Document, ItemNo, Range) : "";
  SwitchTextStyle(Context, StyleNo);
  if (ExportedByHook(Context, ItemNo, Text)) {
    Context.Out.Put(Text);
    return;
  }
  if (Item.StyleNo < 0) {
    WriteItem(Context, ItemNo);
    return;
  }
  const TFontInfos& Styles = Context.Style.TextStyles();
  const TFontInfo* Style = StyleNo < Styles.Count() ? Styles.Items(StyleNo) : nullptr;
  const bool Raw = Style && Style->Options().Contains(mvteoRTFCode);
  const bool Duplicate = Context.Tables.Options.Contains(mvrtfDuplicateUnicode);
  const uint32_t CodePage = Context.Document.GetStyleCodePage(StyleNo);
  if (Item.IsUnicode())
    Context.Out.Put(RTFUnicodeText(ItemBytesToWide(Text), CodePage, Raw, Duplicate));
  else if (Raw || (Style && Style->Charset() == SYMBOL_CHARSET))
    Context.Out.Put(EscapeRTFText(Text, Raw, true));  // RTF itself, or glyph codes of a symbol font
  else
    Context.Out.Put(RTFSingleByteText(Text, CodePage, Context.Tables.CodePage, Duplicate));
}

// The paragraph's direction stays as its formatting gave it: a \ltrpar before the item would
// make a reader that takes a paragraph's formatting at its first item (ours) read a paragraph
// that starts with a picture left to right.
void WriteOtherItem(TWriteContext& Context, int32_t ItemNo) {
  std::string Text;
  if (ExportedByHook(Context, ItemNo, Text))
    Context.Out.Put(Text);
  else
    WriteItem(Context, ItemNo);
  Context.CurrentTextStyleNo = -1;
}

void WriteBodyItem(TWriteContext& Context, int32_t ItemNo, const TMVStoreRange& Range) {
  const TCustomMVItemInfo& Item = *Context.Document.GetItem(ItemNo);
  StartItemLine(Context, ItemNo, Item);  // step 2
  Context.SkipNextPar = false;
  if (Item.Checkpoint) {  // step 4
    WriteBookmark(Context, *Item.Checkpoint);
    ++Context.CheckpointCount;
  }
  const int32_t StyleNo = RunTextStyle(Context, Item);
  const bool TextRun = StyleNo >= 0 && IsRTFTextStyle(Context, StyleNo);
  const bool Link = IsHyperlink(Context, Item);
  // A link's text style goes before the field, whose result inherits it: some readers take a
  // "\plain" inside the field result for the end of the link.
  if (Link && TextRun)
    SwitchTextStyle(Context, StyleNo);
  const int32_t Written = Context.CurrentTextStyleNo;
  const bool Field = Link && OpenHyperlink(Context, ItemNo, Item);  // step 5
  if (Field && TextRun)
    Context.CurrentTextStyleNo = Written;
  if (TextRun)
    WriteTextRun(Context, ItemNo, Item, StyleNo, Range);  // step 6
  else
    WriteOtherItem(Context, ItemNo);  // step 7
  if (Field) {
    Context.Out.Put("}}");
    Context.CurrentTextStyleNo = -1;
  }
}

// --- The whole call --------------------------------------------------------------------------

void PrepareTables(TWriteContext& Context) {
  TSharedTables& Tables = Context.Tables;
  Tables.TwipsPerPixel = 1440.0 / GetScreenPixelsPerInch();
  Tables.CodePage = FileCodePage(Context.Style);
  BuildFontTable(Context.Style, Tables);
  BuildColorTable(Context.Document, Tables, true);
  if (Tables.Settings->Color != clWindow)
    Tables.Colors.AddUnique(Tables.Settings->Color);
}

// A selection starting inside a listed paragraph writes that paragraph's marker first.
void WriteCutParagraphMarker(TWriteContext& Context, const TMVStoreRange& Range) {
  const int32_t First = Context.Document.GetFirstParaItem(Range.StartNo);
  if (First == Range.StartNo || !IsMarker(Context.Document, First))
    return;
  const TCustomMVItemInfo& Marker = *Context.Document.GetItem(First);
  if (Context.Tables.Options.Contains(mvrtfSaveStyleSheet) &&
      Context.Style.IsStandardStyle(mvskPara, Marker.ParaNo))
    Context.Out.Put("\\s" + std::to_string(Marker.ParaNo));
  WriteParaFormatting(Context, Marker.ParaNo, false, &Marker);
  WriteItem(Context, First);
  Context.SkipNextPar = false;
}

bool EndsAtParagraphEnd(const TCustomMVData& Document, const TMVStoreRange& Range) {
  const bool LastOfParagraph = Range.EndNo == Document.GetItemCount() - 1 || Document.StartsParagraphAt(Range.EndNo + 1);
  return LastOfParagraph && Range.EndOffs >= Document.GetItemEndOffset(Range.EndNo);
}

void WriteBody(TWriteContext& Context, const TMVStoreRange& Range) {
  for (int32_t ItemNo = Range.StartNo; ItemNo <= Range.EndNo; ++ItemNo)
    if (!IsOutsideRange(Context.Document, ItemNo, Range))
      WriteBodyItem(Context, ItemNo, Range);
  if (const TMVCPInfo* Pending = Context.Document.PendingCheckpoint())
    WriteBookmark(Context, *Pending);
}

TMVStoreRange WholeDocument(const TCustomMVData& Data) {
  TMVStoreRange Range;
  Range.EndNo = Data.GetItemCount() - 1;
  Range.StartOffs = Range.EndNo >= 0 ? OffsetBeforeItem(Data, 0) : 0;
  Range.EndOffs = Range.EndNo >= 0 ? Data.GetItemEndOffset(Range.EndNo) : 1;
  return Range;
}

bool IsEmptyRange(const TCustomMVData& Data, const TMVStoreRange& Range) {
  return Range.StartNo < 0 || Range.EndNo < Range.StartNo || Range.EndNo >= Data.GetItemCount();
}

// Runs Step; anything it raises becomes false, with its message as the failure reason.
template <typename TStep>
bool Guarded(TStep Step) {
  try {
    return Step();
  } catch (const Exception& E) {
    RecordFailureReason(E.Message());
  } catch (const std::exception& E) {
    RecordFailureReason(E.what());
  }
  return false;
}

bool WriteAll(TCustomMVData& Data, TStream& Stream, const TMVStoreRange& Range, bool Selection,
              const TMVRTFWriteSettings& Settings, const std::string& Path) {
  return Guarded([&] {
    TSharedTables Tables;
    Tables.Settings = &Settings;
    Tables.Options = Data.GetRTFOptions();
    Tables.Path = Path;
    TBufferedOutput Out(Stream);
    TWriteContext Context(Out, Data, Tables, 0);
    WriteDocument(Context, Range, Selection, true);
    Out.Flush();
    return true;
  });
}

// The selection of a formatted document; none for other documents.
bool SelectionRange(TCustomMVData& Data, TMVStoreRange& Range) {
  auto* Formatted = dynamic_cast<TCustomMVFormattedData*>(&Data);
  if (!Formatted)
    return false;
  Formatted->GetSelectionBounds(Range.StartNo, Range.EndNo, Range.StartOffs, Range.EndOffs, true);
  return Range.StartNo >= 0 && Range.EndNo >= 0;
}

std::string FolderOf(const std::string& FileName) {
  const size_t Slash = FileName.rfind('/');
  return Slash == std::string::npos ? std::string() : FileName.substr(0, Slash + 1);
}

// The document that holds the selection: a cell being edited answers for its table's document.
TCustomMVData& SelectionDocument(TCustomMVData& Data) {
  auto* Formatted = dynamic_cast<TCustomMVFormattedData*>(&Data);
  while (Formatted && Formatted->GetSelectionSubData())
    Formatted = Formatted->GetSelectionSubData();
  return Formatted ? *Formatted : Data;
}

bool SaveWithPath(TCustomMVData& Data, TStream& Stream, bool SelectionOnly, const TMVRTFWriteSettings& Settings,
                  const std::string& Path) {
  TCustomMVData& Written = SelectionOnly ? SelectionDocument(Data) : Data;
  TMVStoreRange Range = WholeDocument(Written);
  if (SelectionOnly && !SelectionRange(Written, Range))
    Range = TMVStoreRange{0, -1, 0, 1};
  return WriteAll(Written, Stream, Range, SelectionOnly, Settings, Path);
}

// --- What the formats library gives the viewer and copying -------------------------------------

// The viewer's document answers the writer's requests with the viewer's events and its page
// setup.
TMVRTFWriteSettings ViewerSettings(TCustomMarrowView& View) {
  TMVRTFWriteSettings Settings;
  Settings.Color = View.Color();
  return Settings;
}

bool SaveViewerRTF(TCustomMarrowView& View, TStream& Stream, bool SelectionOnly) {
  return SaveRTFToStream(View.MVData(), Stream, SelectionOnly, ViewerSettings(View));
}

bool SaveViewerRTFFile(TCustomMarrowView& View, const std::string& FileName, bool SelectionOnly) {
  return SaveRTFToFile(View.MVData(), FileName, SelectionOnly, ViewerSettings(View));
}

bool CopySelectionRTF(TCustomMVFormattedData& Data, TStream& Stream, TColor Color, const TMVBackground*) {
  TMVRTFWriteSettings Settings;
  Settings.Color = Color;
  TCustomMVData& Selected = SelectionDocument(Data);
  TMVStoreRange Range;
  if (!SelectionRange(Selected, Range))
    return false;
  return WriteAll(Selected, Stream, Range, true, Settings, "");
}

}  // namespace

void WriteDocument(TWriteContext& Context, const TMVStoreRange& Range, bool Selection, bool Outermost) {
  if (Outermost) {
    PrepareTables(Context);
    WriteHeader(Context);
    Context.Out.Put(Context.Tables.Options.Contains(mvrtfDuplicateUnicode) ? "\\uc1" : "\\uc0");
  }
  const bool Empty = IsEmptyRange(Context.Document, Range);
  if (!Empty && Selection && Outermost)
    WriteCutParagraphMarker(Context, Range);
  if (!Empty)
    WriteBody(Context, Range);
  if (!Outermost)
    return;
  if (!Empty && (!Selection || EndsAtParagraphEnd(Context.Document, Range))) {
    EndRaisedOrLoweredRun(Context);
    Context.Out.Put("\\par");
  }
  Context.Out.Put("}");
}

void WriteNestedDocument(TBufferedOutput& Out, TCustomMVData& Document, TSharedTables& Tables, int32_t Level) {
  TWriteContext Context(Out, Document, Tables, Level);
  WriteDocument(Context, WholeDocument(Document), false, false);
}

}  // namespace mvx::rtfwriter

namespace mvx {

bool SaveRTFRangeToStream(TCustomMVData& Data, TStream& Stream, const TMVStoreRange* Range,
                          const TMVRTFWriteSettings& Settings) {
  const TMVStoreRange Whole = rtfwriter::WholeDocument(Data);
  return rtfwriter::WriteAll(Data, Stream, Range ? *Range : Whole, Range != nullptr, Settings, "");
}

bool SaveRTFToStream(TCustomMVData& Data, TStream& Stream, bool SelectionOnly, const TMVRTFWriteSettings& Settings) {
  return rtfwriter::SaveWithPath(Data, Stream, SelectionOnly, Settings, "");
}

bool SaveRTFToFile(TCustomMVData& Data, const std::string& FileName, bool SelectionOnly,
                   const TMVRTFWriteSettings& Settings) {
  return rtfwriter::Guarded([&] {
    TAtomicFileStream Stream(FileName);
    if (!rtfwriter::SaveWithPath(Data, Stream, SelectionOnly, Settings, rtfwriter::FolderOf(FileName)))
      return false;
    Stream.Commit();
    return true;
  });
}

void InstallRTFWriter() {
  ViewerDocumentWriters().SaveRTF = rtfwriter::SaveViewerRTF;
  ViewerDocumentWriters().SaveRTFFile = rtfwriter::SaveViewerRTFFile;
  SetSelectionRTFWriter(rtfwriter::CopySelectionRTF);
}

}  // namespace mvx
