/*
 * Turns the items of a document into XML elements and back. MVXMLSaveItems walks a range, handing
 * text items to SaveTextItem and others to SaveNonTextItem, which append one element per item,
 * then a "check" for its checkpoint. MVXMLLoadItems walks the children in order: ReadItemElement
 * picks a reader by element name, the reader gathers the attributes, and MVXMLAddLoadedItem
 * inserts the item and moves the index on. Writer and Reader carry the shared state: item
 * defaults, style sheet, tag mode and nesting depth. Tables and notes re-enter the same walk one
 * level deeper.
 */
#include "formats/xml/XMLItems.h"

#include <algorithm>

#include "engine/layout/FormattedData.h"
#include "engine/model/ControlItem.h"
#include "engine/model/ControlStreaming.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/Labels.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/MVStyle.h"
#include "engine/model/Notes.h"
#include "engine/model/PictureItem.h"
#include "engine/model/TextItem.h"
#include "formats/xml/XMLStyles.h"
#include "formats/xml/XMLTables.h"
#include "formats/xml/XMLTree.h"
#include "formats/xml/XMLValues.h"
#include "platform/ClassRegistry.h"
#include "platform/CodePage.h"
#include "platform/Component.h"
#include "platform/ComponentStream.h"
#include "platform/Format.h"
#include "platform/ObjectText.h"
#include "platform/Stream.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/GraphicFactory.h"
#include "platform/pictures/ImageList.h"

// True when SaveDefaults would write an element without attributes. The five values tested here
// are the ones SaveDefaults leaves out one by one, so a change to either has to be made in both.
bool TMVXMLItemDefaults::IsFormatDefault() const {
  return StyleNo == 0 && ParaNo == 0 && VAlign == mvvaBaseline && BreakColor == clNone && BreakWidth == 1;
}

namespace mvx {

namespace {

// Indexed by the enum value when saving and turned back with a cast when loading, so the order
// must follow TMVVAlign. SaveRectAttrs and SaveDefaults index it without a range check and need a
// value from 0 to 4.
const char* const VAlignNames[] = {"baseline", "middle", "abstop", "absbottom", "absmiddle"};
// The position is the break style stored in the item. SaveBreakAttrs writes only positions 1 to 4,
// so "line" at position 0 is what a missing attribute stands for.
const char* const BreakStyleNames[] = {"line", "rectangle", "3d", "dotted", "dashed"};
// In the order of TMVLabelAlignment from mvlaLeft to mvlaCenter; LoadLabelAttr casts the position
// back to the enum.
const char* const LabelAlignNames[] = {"left", "right", "center"};
// In the order of TMVSeqType from mvseqDecimal to mvseqUpperRoman; a new numbering type needs its
// name at the matching position and a wider loop in LoadLabelAttr.
const char* const SeqTypeNames[] = {"decimal", "loweralpha", "upperalpha", "lowerroman", "upperroman"};

// Matches without regard to case. For a name not in the table VAlign is left untouched and false
// comes back; the callers here drop the result, so an unknown name simply keeps the alignment
// already set.
bool ReadVAlign(const std::string& Value, TMVVAlign& VAlign) {
  const std::string Lower = XMLLower(Value);
  for (int32_t I = 0; I < 5; ++I)
    if (Lower == VAlignNames[I]) {
      VAlign = TMVVAlign(I);
      return true;
    }
  return false;
}

// --- Writing -------------------------------------------------------------------------------

TXMLTag& AddItemTag(TXMLTag& Parent, const char* Name) {
  // The child takes over the parent's tree, through which FolderOf later finds the folder of
  // picture files.
  return *Parent.Children.Add(Name, &Parent, Parent.Tree);
}

// Callers put a file name directly behind this folder when loading, so the path has to bring its
// own trailing separator. Without a tree the result is empty and the name is used as written.
std::string FolderOf(const TXMLTag& Tag) { return Tag.Tree != nullptr ? Tag.Tree->BaseFilePath : std::string(); }

// The document's tag mode decides which kind is written; a tag holding the other kind is left out.
// An empty string and the number 0 are also left out, since they say no more than a missing
// attribute.
void SaveTag(TXMLTag& Tag, const TMVTag& Value, bool TagsAreStrings) {
  if (TagsAreStrings) {
    if (const auto* S = std::get_if<std::string>(&Value); S != nullptr && !S->empty()) XMLAddText(Tag, "tag", *S);
    return;
  }
  if (const auto* N = std::get_if<int32_t>(&Value); N != nullptr && *N != 0) XMLAddInt(Tag, "tagnumber", *N);
}

// The "check" element is a sibling that must come straight after the item's own element: ReadCheck
// has no other link to its item than being read next.
void SaveCheckpoint(TCustomMVData& Data, const TCustomMVItemInfo& Item, TXMLTag& Container,
                    const TMVXMLItemWriter& Writer) {
  if (Item.Checkpoint == nullptr) return;
  TXMLTag& Check = AddItemTag(Container, "check");
  Check.NameCodePage = Check.TextCodePage = Writer.Style.DefCodePage();
  SaveTag(Check, Item.Checkpoint->Tag, Writer.TagsAreStrings);
  // Written only when the event is off, because ReadCheck starts from true.
  if (!Item.Checkpoint->RaiseEvent) XMLAddSwitch(Check, "vis", false);
  Check.Text = Item.Checkpoint->Name;
  (void)Data;
}

// Writes what text and non-text items have in common. The switches are written in the negative: an
// item that continues the line gets "br" set to false, and one that starts a new line within its
// paragraph gets "newpara" set to false.
void SaveCommonAttrs(TCustomMVData& Data, int32_t ItemNo, TXMLTag& Tag, const TMVXMLItemWriter& Writer) {
  const TCustomMVItemInfo& Item = *Data.GetItem(ItemNo);
  SaveTag(Tag, Item.Tag, Writer.TagsAreStrings);
  if (!Item.Hint.empty()) XMLAddText(Tag, "hint", Item.Hint);
  if (Item.GetSameLineFlag()) {
    XMLAddSwitch(Tag, "br", false);
    // An item on the same line names no paragraph style. MVXMLAddLoadedItem gives it the style of
    // the item before it.
    return;
  }
  // Compared with the writer's defaults, not with 0. With a default paragraph style of 2, an item
  // of style 2 gets no attribute and one of style 0 gets "parastyleno" 0.
  if (Item.ParaNo != Writer.Defaults.ParaNo) {
    // A number outside the style sheet has no name to look up, so it is written as a number even
    // when names are asked for.
    if (Writer.UseStyleNames && Item.ParaNo >= 0 && Item.ParaNo < Writer.Style.ParaStyles().Count())
      XMLAddText(Tag, "parastyle", Writer.Style.ParaStyles().Items(Item.ParaNo)->StyleName());
    else
      XMLAddInt(Tag, "parastyleno", Item.ParaNo);
  }
  if (Item.GetNewLineFlag()) XMLAddSwitch(Tag, "newpara", false);
}

// The bytes of characters From..To (offsets counting from 1 before the first character) of a
// text item.
std::string TextPart(const std::string& Bytes, bool Unicode, int32_t From, int32_t To) {
  // To is exclusive and both ends are clamped. From 2 to 5 of "abcdef" gives Start 1 and End 4,
  // thus "bcd"; for UTF-16 text the same range covers bytes 2 to 8.
  const size_t Width = Unicode ? 2 : 1;
  const size_t Start = size_t(std::max(From - 1, 0)) * Width;
  const size_t End = std::min(Bytes.size(), size_t(std::max(To - 1, 0)) * Width);
  return Start < End ? Bytes.substr(Start, End - Start) : std::string();
}

// The draw items of a formatted document (none for other documents).
const TMVDrawLines* DrawItemsOf(TCustomMVData& Data) {
  // A result other than null also proves that Data is a TCustomMVFormattedData, which the static
  // casts in the two line break functions rely on.
  const auto* Formatted = dynamic_cast<const TCustomMVFormattedData*>(&Data);
  return Formatted != nullptr && !Formatted->DrawItems.Empty() ? &Formatted->DrawItems : nullptr;
}

// "linebreak" elements for the formatted lines that begin inside text item ItemNo between
// From and To, each put before the container's last child (the item's element or its "check").
void SaveTextLineBreaks(TCustomMVData& Data, int32_t ItemNo, TXMLTag& Container, int32_t From, int32_t To) {
  // Take one item with draw items beginning at characters 1, 9 and 17, saved whole: "linebreak"
  // elements with positions 9 and 17 are written. Position 1 is added only if the item continues a
  // paragraph and its first draw item still begins a screen line.
  const TMVDrawLines* Lines = DrawItemsOf(Data);
  if (Lines == nullptr) return;
  const auto& Formatted = static_cast<const TCustomMVFormattedData&>(Data);
  const int32_t First = Formatted.FindItemFirstDrawItem(ItemNo);
  // A negative index means the item has no draw item, so there is no line to report.
  if (First < 0) return;
  const bool ItemStartsLine = !Data.GetItem(ItemNo)->GetSameLineFlag();
  for (int32_t D = First; D < Lines->Count() && Lines->GetItem(D)->ItemNo == ItemNo; ++D) {
    const TMVDrawLineInfo& Line = *Lines->GetItem(D);
    // Draw items of one item follow each other in text order, so nothing after this one can lie
    // before To.
    if (Line.FirstChar >= To) break;
    // A draw item at character 1 is the start of the item, not a wrap inside it; that case belongs
    // to BreaksBefore.
    const bool WrapsHere = Line.FirstChar >= From && Line.FirstChar > 1;
    const bool BreaksBefore = D == First && !ItemStartsLine && Line.StartsScreenLine();
    if (!WrapsHere && !BreaksBefore) continue;
    // Each insertion goes directly before the last child, so several breaks end up in ascending
    // order with that child still last.
    TXMLTag& Break = *Container.Children.Insert(Container.Children.Count() - 1, "linebreak", &Container, Container.Tree);
    XMLAddInt(Break, "position", Line.FirstChar);
  }
}

// A "linebreak" before a non-text item that begins a formatted line without starting one itself.
void SaveNonTextLineBreak(TCustomMVData& Data, int32_t ItemNo, TXMLTag& Container) {
  const TMVDrawLines* Lines = DrawItemsOf(Data);
  if (Lines == nullptr || !Data.GetItem(ItemNo)->GetSameLineFlag()) return;
  const int32_t First = static_cast<const TCustomMVFormattedData&>(Data).FindItemFirstDrawItem(ItemNo);
  // Appended without a position, because the item cannot be split. It stands before the item's
  // element only because that element has not been added yet.
  if (First >= 0 && Lines->GetItem(First)->StartsScreenLine()) AddItemTag(Container, "linebreak");
}

// Writes characters From up to but not including To. The element name tells the reader the
// encoding: "utext" for UTF-16, "text" for bytes in a code page.
void SaveTextItem(TCustomMVData& Data, int32_t ItemNo, TXMLTag& Container, TMVXMLItemWriter& Writer,
                  int32_t From, int32_t To) {
  const TCustomMVItemInfo& Item = *Data.GetItem(ItemNo);
  // The resolved style supplies the code page and the Unicode switch, while the style attribute
  // below is written from the item's own StyleNo, so a reference to a default style is kept as a
  // reference.
  const int32_t Actual = Data.GetActualStyleOfItem(Item);
  // Text held as UTF-16 stays UTF-16 even under a single-byte style, so no character is lost.
  const bool UnicodeStyle = Item.IsUnicode() || (Actual >= 0 && Actual < Writer.Style.TextStyles().Count() &&
                                                 Writer.Style.TextStyles().Items(Actual)->Unicode());
  TXMLTag& Tag = AddItemTag(Container, UnicodeStyle ? "utext" : "text");
  Tag.NameCodePage = Writer.Style.DefCodePage();
  Tag.TextCodePage = Data.GetStyleCodePage(Actual);
  if (Item.StyleNo != Writer.Defaults.StyleNo) {
    if (Writer.UseStyleNames && Item.StyleNo >= 0 && Item.StyleNo < Writer.Style.TextStyles().Count())
      XMLAddText(Tag, "textstyle", Writer.Style.TextStyles().Items(Item.StyleNo)->StyleName());
    else
      XMLAddInt(Tag, "textstyleno", Item.StyleNo);
  }
  SaveCommonAttrs(Data, ItemNo, Tag, Writer);
  // Cut before any conversion, since TextPart counts in the width of the stored text, two bytes or
  // one.
  std::string Part = TextPart(Data.GetItemTextRaw(ItemNo), Item.IsUnicode(), From, To);
  if (UnicodeStyle) {
    // Marks the text as UTF-16 bytes. Single-byte text under a Unicode style is widened through
    // the style's code page first, so that Text and TextKind agree.
    Tag.TextKind = xtkRawWide;
    Tag.Text = Item.IsUnicode() ? Part : WideToItemBytes(AnsiToWide(Tag.TextCodePage, Part));
  } else {
    Tag.Text = Item.IsUnicode() ? WideToAnsi(Tag.TextCodePage, ItemBytesToWide(Part)) : Part;
  }
  // The checkpoint goes before the line breaks because SaveTextLineBreaks inserts in front of the
  // last child. Breaks therefore stand between the item and its "check", and the reader, which
  // skips them, still connects the two.
  SaveCheckpoint(Data, Item, Container, Writer);
  if (Writer.SaveLineBreaks) SaveTextLineBreaks(Data, ItemNo, Container, From, To);
}

// Spacing is false for list markers and tabs, and LoadNonTextAttrs makes the same exception. Where
// it applies, the spacing is written even when it is 0.
void SaveRectAttrs(const TMVRectItemInfo& Item, TXMLTag& Tag, const TMVXMLItemWriter& Writer, bool Spacing) {
  if (Item.VAlign != Writer.Defaults.VAlign) XMLAddText(Tag, "valign", VAlignNames[Item.VAlign]);
  if (Item.VShift != 0) XMLAddInt(Tag, "vshift", Item.VShift);
  if (Item.VShiftAbs) XMLAddSwitch(Tag, "vshiftabs", true);
  if (Spacing) XMLAddInt(Tag, "spacing", Item.Spacing);
}

void SavePictureAttrs(const TMVGraphicItemInfo& Item, const std::string& Name, TXMLTag& Tag,
                      const TMVXMLItemWriter& Writer) {
  if (Item.ImageWidth != 0) XMLAddInt(Tag, "width", Item.ImageWidth);
  if (Item.ImageHeight != 0) XMLAddInt(Tag, "height", Item.ImageHeight);
  // The attribute's spelling is part of the format; LoadPictureAttr looks for exactly this name.
  if (Item.MinHeightOnPage != 0) XMLAddInt(Tag, "minheighonpage", Item.MinHeightOnPage);
  if (Item.NoHTMLImageSize) XMLAddSwitch(Tag, "htmlimagesize", false);
  if (!Item.AltText.empty()) XMLAddText(Tag, "alt", Item.AltText);
  if (!Item.ImageFileName.empty()) XMLAddText(Tag, "imagefilename", Item.ImageFileName);
  TGraphic* Graphic = Item.Graphic.get();
  // Without a graphic the size and text attributes already written are all there is.
  if (Graphic == nullptr) return;
  if (const auto* Bitmap = dynamic_cast<const TBitmap*>(Graphic); Bitmap != nullptr && Bitmap->Transparent()) {
    XMLAddSwitch(Tag, "transparent", true);
    // An automatic transparent colour needs no attribute. Colour 0 is left out too, because
    // TPictureRead starts from 0.
    if (Bitmap->TransparentMode() == tmFixed) {
      XMLAddText(Tag, "transparentmode", "fixed");
      if (Bitmap->TransparentColor() != 0) XMLAddColor(Tag, "transparentcolor", Bitmap->TransparentColor());
    }
  }
  if (Graphic->Empty()) {
    XMLAddText(Tag, "class", Graphic->ClassName());  // an empty picture has no data to read back
    return;
  }
  // Only the file name is written here, no "class": XMLLoadPictureFile creates the graphic from
  // the file itself.
  if (Writer.SaveImgToFiles) {
    const std::string Base = Name.empty() ? "Image" : Name;
    XMLAddText(Tag, "imgsource", XMLSavePictureFile(*Graphic, FolderOf(Tag), Base, XMLPictureExtension(*Graphic)));
    return;
  }
  // The reader creates an object of this class and then feeds it the "img" data, so the two
  // attributes belong together.
  XMLAddText(Tag, "class", Graphic->ClassName());
  XMLAddText(Tag, "img", XMLPictureData(*Graphic));
}

// A hotspot refers to pictures in an image list, which is not saved as a list: each picture is
// written on its own, and ReadHotspot builds a new list from them.
void SaveHotspotPictures(const TMVHotspotItemInfo& Item, const std::string& Name, TXMLTag& Tag,
                         const TMVXMLItemWriter& Writer) {
  if (Item.ImageList == nullptr) return;
  auto Save = [&](int32_t Index, const char* FileAttr, const char* DataAttr) {
    TBitmap Bitmap;
    // An index for which the list gives no bitmap writes no attribute.
    if (!Item.ImageList->GetBitmap(Index, Bitmap)) return;
    if (Writer.SaveImgToFiles)
      XMLAddText(Tag, FileAttr, XMLSavePictureFile(Bitmap, FolderOf(Tag), Name.empty() ? "HotSpot" : Name, "bmp"));
    else
      XMLAddText(Tag, DataAttr, XMLPictureData(Bitmap));
  };
  Save(Item.ImageIndex, "imgsource", "img");
  // Equal indexes mean there is no separate hot picture. The reader then gives both indexes the
  // same value, 0.
  if (Item.HotImageIndex != Item.ImageIndex) Save(Item.HotImageIndex, "hotimgsource", "hotimg");
}

// Tries three ways in turn: the program's handler, a control that carries its own stream bytes,
// and a component whose properties are streamed here. The first that applies writes the element.
void SaveControlAttrs(TCustomMVData& Data, int32_t ItemNo, const TMVControlItemInfo& Item, TXMLTag& Tag,
                      const TMVXMLItemWriter& Writer) {
  if (!Item.Control) return;
  if (Writer.OnSaveControl) {
    // The handler's text stands without a "class" attribute, so loading it back needs a matching
    // OnLoadControl; ReadControl creates nothing from data alone.
    XMLAddText(Tag, "data", Writer.OnSaveControl(Data, ItemNo, *Item.Control));
    return;
  }
  if (const auto* Streamed = dynamic_cast<const IMVFStreamedControl*>(Item.Control.get())) {
    XMLAddText(Tag, "class", Streamed->StreamedClassName());
    XMLAddText(Tag, "data", ObjectBinaryToText(Streamed->StreamedBytes()));
    return;
  }
  auto* Component = dynamic_cast<TComponent*>(Item.Control.get());
  if (Component == nullptr) return;  // a control without a component stream has no properties to keep
  XMLAddText(Tag, "class", Component->ClassName());
  TMemoryStream Stream;
  WriteComponent(Stream, *Component);
  XMLAddText(Tag, "data", ObjectBinaryToText(Stream.Bytes()));
}

void SaveBulletAttrs(const TMVBulletItemInfo& Item, TXMLTag& Tag, const TMVXMLItemWriter& Writer) {
  if (Item.NoHTMLImageSize) XMLAddSwitch(Tag, "htmlimagesize", false);
  const auto& Images = Writer.BulletImages;
  // A bullet is identified by list and index together, and its position in BulletImages becomes
  // the number. A pair at position 2 writes "img" 2, and ReadBullet takes entry 2 of its own
  // lists.
  const std::pair<const TCustomImageList*, int32_t> Entry(Item.ImageList, Item.ImageIndex);
  const auto Found = std::find(Images.begin(), Images.end(), Entry);
  // A bullet without an image list names none, so that the file stays readable.
  if (Found != Images.end()) XMLAddInt(Tag, "img", int32_t(Found - Images.begin()));
}

// A marker without a list has a negative ListNo, which is written as a number and which ReadMarker
// leaves unmapped.
void SaveMarkerAttrs(const TMVMarkerItemInfo& Item, TXMLTag& Tag, const TMVXMLItemWriter& Writer) {
  if (Writer.UseStyleNames && Item.ListNo >= 0 && Item.ListNo < Writer.Style.ListStyles().Count())
    XMLAddText(Tag, "style", Writer.Style.ListStyles().GetItem(Item.ListNo)->StyleName());
  else
    XMLAddInt(Tag, "styleno", Item.ListNo);
  if (Item.Level != 0) XMLAddInt(Tag, "level", Item.Level);
  if (Item.NoHTMLImageSize) XMLAddSwitch(Tag, "htmlimagesize", false);
  if (Item.StartFrom != 0) XMLAddInt(Tag, "start", Item.StartFrom);
  if (Item.Reset) XMLAddSwitch(Tag, "usestart", true);
}

// The style is written for every tab, without a comparison to the defaults, because a tab's text
// style is not one of the things "default" covers.
void SaveTabAttrs(const TMVTabItemInfo& Item, TXMLTag& Tag, const TMVXMLItemWriter& Writer) {
  if (Writer.UseStyleNames && Item.TextStyleNo >= 0 && Item.TextStyleNo < Writer.Style.TextStyles().Count())
    XMLAddText(Tag, "textstyle", Writer.Style.TextStyles().Items(Item.TextStyleNo)->StyleName());
  else
    XMLAddInt(Tag, "textstyleno", Item.TextStyleNo);
}

void SaveBreakAttrs(const TMVBreakItemInfo& Item, TXMLTag& Tag, const TMVXMLItemWriter& Writer) {
  if (Item.LineWidth != Writer.Defaults.BreakWidth) XMLAddInt(Tag, "width", Item.LineWidth);
  if (Item.LineColor != Writer.Defaults.BreakColor) XMLAddColor(Tag, "color", Item.LineColor);
  // The range test keeps the table lookup within bounds as well as leaving out style 0.
  if (Item.BreakStyle >= 1 && Item.BreakStyle <= 4) XMLAddText(Tag, "breakstyle", BreakStyleNames[Item.BreakStyle]);
}

// Labels, sequences, notes and note references: the label's own text style and layout, the
// sequence's name, numbering and restart. A note's text is its element's children.
void SaveLabelAttrs(const TMVLabelItemInfo& Item, TXMLTag& Tag, const TMVXMLItemWriter& Writer) {
  const TFontInfos& Text = Writer.Style.TextStyles();
  // The label's text style is separate from the item's StyleNo, which holds the item kind, so it
  // is written without reference to the default text style.
  if (Writer.UseStyleNames && Item.TextStyleNo >= 0 && Item.TextStyleNo < Text.Count())
    XMLAddText(Tag, "textstyle", Text.Items(Item.TextStyleNo)->StyleName());
  else
    XMLAddInt(Tag, "textstyleno", Item.TextStyleNo);
  if (Item.MinWidth() != 0) XMLAddInt(Tag, "minwidth", Item.MinWidth());
  if (Item.Alignment != mvlaLeft) XMLAddText(Tag, "align", LabelAlignNames[Item.Alignment]);
  if (Item.ProtectTextStyleNo) XMLAddSwitch(Tag, "protecttextstyle", true);
  // A plain label carries its text in an attribute and is finished there; for a sequence the
  // numbering settings are written instead.
  const auto* Seq = dynamic_cast<const TMVSeqItemInfo*>(&Item);
  if (Seq == nullptr) {
    if (!Item.Text.empty()) XMLAddText(Tag, "text", Item.Text);
    return;
  }
  // Notes are sequences by class, but their name, numbering type and format string are not
  // written. Restart and start number are kept for both.
  const bool Note = Item.InheritsFrom(TCustomMVNoteItemInfo::ClassInfo);
  if (!Note) {
    XMLAddText(Tag, "seqname", Seq->SeqName);
    if (Seq->GetNumberType() != mvseqDecimal) XMLAddText(Tag, "numbertype", SeqTypeNames[Seq->GetNumberType()]);
    if (!Seq->FormatString.empty()) XMLAddText(Tag, "formatstr", Seq->FormatString);
  }
  if (Seq->Reset) XMLAddSwitch(Tag, "usestart", true);
  if (Seq->StartFrom != 0) XMLAddInt(Tag, "start", Seq->StartFrom);
}

// A note's document as the children of its element, one level deeper like a table's cells.
void SaveNoteText(TCustomMVNoteItemInfo& Note, TXMLTag& Tag, TMVXMLItemWriter& Writer) {
  // Notes and tables count towards one limit. The test comes before the increment, so with a depth
  // equal to MaxXMLTableDepth no further level is opened.
  if (Writer.TableDepth >= MaxXMLTableDepth) throw EXMLError("The notes and tables are nested too deeply");
  ++Writer.TableDepth;
  TCustomMVData& Text = *Note.Document;
  // Offsets of -1 ask for whole items. A note document without items gives EndItem -1, at which
  // MVXMLSaveItems returns without writing. Defaults are not written again, as the nested items
  // are compared with the same Writer.Defaults.
  MVXMLSaveItems(Text, Tag, Writer, 0, -1, Text.GetItemCount() - 1, -1, false);
  --Writer.TableDepth;
}

// Each name returned here has its branch in ReadItemElement, the label kinds by way of MakeLabel.
// A kind added to one side needs the other, or its items are lost on the way back. Null means the
// format has no element for the kind.
const char* ElementOfKind(int32_t StyleNo) {
  switch (StyleNo) {
    case mvsLabel: return "label";
    case mvsSequence: return "seq";
    case mvsFootnote: return "footnote";
    case mvsEndnote: return "endnote";
    case mvsNoteReference: return "noteref";
    case mvsBreak: return "break";
    case mvsPicture: return "image";
    case mvsHotspot: return "hotspot";
    case mvsComponent: return "control";
    case mvsBullet: return "bullet";
    case mvsHotPicture: return "hotimage";
    case mvsListMarker: return "marker";
    case mvsTab: return "tab";
    case mvsTable: return "table";
    default: return nullptr;
  }
}

// Goes by class, not by StyleNo, so one item can pass several tests: a picture gets the rectangle
// attributes and then its own.
void SaveKindAttrs(TCustomMVData& Data, int32_t ItemNo, TCustomMVItemInfo& Item, TXMLTag& Tag,
                   TMVXMLItemWriter& Writer) {
  const std::string Name = Data.GetItemTextA(ItemNo);
  auto* Rect = dynamic_cast<TMVRectItemInfo*>(&Item);
  const bool Spacing = Item.StyleNo != mvsListMarker && Item.StyleNo != mvsTab;
  if (Rect != nullptr) SaveRectAttrs(*Rect, Tag, Writer, Spacing);
  if (auto* Break = dynamic_cast<TMVBreakItemInfo*>(&Item)) SaveBreakAttrs(*Break, Tag, Writer);
  if (auto* Picture = dynamic_cast<TMVGraphicItemInfo*>(&Item)) SavePictureAttrs(*Picture, Name, Tag, Writer);
  // Hotspot and bullet exclude each other because both write "img" with different meanings:
  // picture data for a hotspot, a number into the shared lists for a bullet.
  if (auto* Hotspot = dynamic_cast<TMVHotspotItemInfo*>(&Item)) {
    if (Hotspot->NoHTMLImageSize) XMLAddSwitch(Tag, "htmlimagesize", false);
    SaveHotspotPictures(*Hotspot, Name, Tag, Writer);
  } else if (auto* Bullet = dynamic_cast<TMVBulletItemInfo*>(&Item)) {
    SaveBulletAttrs(*Bullet, Tag, Writer);
  }
  if (auto* Control = dynamic_cast<TMVControlItemInfo*>(&Item)) SaveControlAttrs(Data, ItemNo, *Control, Tag, Writer);
  if (auto* Marker = dynamic_cast<TMVMarkerItemInfo*>(&Item)) SaveMarkerAttrs(*Marker, Tag, Writer);
  if (auto* Tab = dynamic_cast<TMVTabItemInfo*>(&Item)) SaveTabAttrs(*Tab, Tag, Writer);
  if (auto* Label = dynamic_cast<TMVLabelItemInfo*>(&Item)) SaveLabelAttrs(*Label, Tag, Writer);
}

// A table writes its contents through MVXMLSaveTable, a note through its children, and the
// remaining kinds put their name in the element's text.
void SaveNonTextItem(TCustomMVData& Data, int32_t ItemNo, TXMLTag& Container, TMVXMLItemWriter& Writer) {
  TCustomMVItemInfo& Item = *Data.GetItem(ItemNo);
  const char* Element = ElementOfKind(Item.StyleNo);
  if (Element == nullptr) {
    // Without a handler the item is left out, along with its checkpoint. With one, the handler
    // gets an element with an empty name and has to fill it in.
    if (!Writer.OnUnknownItem) return;
    TXMLTag& Tag = AddItemTag(Container, "");
    Writer.OnUnknownItem(Data, ItemNo, Item, Tag);
    return;
  }
  // Must run before the item's element is added, since the break is appended at the container's
  // end.
  if (Writer.SaveLineBreaks) SaveNonTextLineBreak(Data, ItemNo, Container);
  TXMLTag& Tag = AddItemTag(Container, Element);
  MVXMLSaveNonTextAttrs(Data, ItemNo, Tag, Writer);
  if (Item.StyleNo == mvsTable) {
    MVXMLSaveTable(Data, ItemNo, Tag, Writer);
  } else if (auto* Note = dynamic_cast<TCustomMVNoteItemInfo*>(&Item)) {
    // The element's text would stand among the children: the name goes into an attribute.
    SaveKindAttrs(Data, ItemNo, Item, Tag, Writer);
    if (const std::string Name = Data.GetItemTextA(ItemNo); !Name.empty()) XMLAddText(Tag, "name", Name);
    SaveNoteText(*Note, Tag, Writer);
  } else {
    SaveKindAttrs(Data, ItemNo, Item, Tag, Writer);
    Tag.Text = Data.GetItemTextA(ItemNo);
  }
  SaveCheckpoint(Data, Item, Container, Writer);
}

// Each value equal to the format's own default is left out. The numbers are those of the saved
// style sheet, like the ones on the items.
void SaveDefaults(TXMLTag& Element, const TMVXMLItemWriter& Writer) {
  const TMVXMLItemDefaults& D = Writer.Defaults;
  TXMLTag& Tag = AddItemTag(Element, "default");
  Tag.NameCodePage = Tag.TextCodePage = Writer.Style.DefCodePage();
  if (D.StyleNo != 0) XMLAddInt(Tag, "textstyleno", D.StyleNo);
  if (D.ParaNo != 0) XMLAddInt(Tag, "parastyleno", D.ParaNo);
  if (D.VAlign != mvvaBaseline) XMLAddText(Tag, "valign", VAlignNames[D.VAlign]);
  if (D.BreakColor != clNone) XMLAddColor(Tag, "breakcolor", D.BreakColor);
  if (D.BreakWidth != 1) XMLAddInt(Tag, "breakwidth", D.BreakWidth);
}

// Offsets in a text item run from 1 to its length plus 1, in other items from 0 to 1. Five
// characters give 1 and 6; an empty text item gives 1 for both ends, which the range tests in
// MVXMLSaveItems have to allow for.
int32_t OffsetBefore(const TCustomMVData& Data, int32_t ItemNo) { return Data.GetItemStyleNo(ItemNo) >= 0 ? 1 : 0; }
int32_t OffsetAfter(const TCustomMVData& Data, int32_t ItemNo) {
  return Data.GetItemStyleNo(ItemNo) >= 0 ? Data.GetItemLength(ItemNo) + 1 : 1;
}

}  // namespace

void MVXMLSaveNonTextAttrs(TCustomMVData& Data, int32_t ItemNo, TXMLTag& Tag, const TMVXMLItemWriter& Writer) {
  SaveCommonAttrs(Data, ItemNo, Tag, Writer);
  int32_t DeleteProtect = 0;
  // Both conditions count: an item that does not have the property and one where it is 0 are
  // written alike, with no attribute.
  if (Data.GetItemExtraIntProperty(ItemNo, mvepDeleteProtect, DeleteProtect) && DeleteProtect != 0)
    XMLAddSwitch(Tag, "deleteprotect", true);
}

// Offsets may cut into the first and last text item; a negative offset stands for that item's own
// end. Take two text items of five characters: 0/3 to 1/4 writes "cde" of the first and the first
// three characters of the second.
void MVXMLSaveItems(TCustomMVData& Data, TXMLTag& Element, TMVXMLItemWriter& Writer, int32_t StartItem,
                    int32_t StartOffs, int32_t EndItem, int32_t EndOffs, bool WriteDefaults) {
  if (WriteDefaults && !Writer.Defaults.IsFormatDefault()) SaveDefaults(Element, Writer);
  if (StartItem < 0 || EndItem < 0 || StartItem >= Data.GetItemCount()) return;
  // An end past the last item means the last item. A negative start or end, or a start past the
  // end, has already returned.
  EndItem = std::min(EndItem, Data.GetItemCount() - 1);
  // Whole items are written even when the range is one empty text item (an empty document).
  const bool WholeItems = StartOffs < 0 && EndOffs < 0;
  if (StartOffs < 0) StartOffs = OffsetBefore(Data, StartItem);
  if (EndOffs < 0) EndOffs = OffsetAfter(Data, EndItem);
  // A range that starts at the end of an item starts at the next one; one that ends at the
  // start of an item ends at the previous one.
  if (StartOffs >= OffsetAfter(Data, StartItem) && StartOffs > OffsetBefore(Data, StartItem)) {
    // For a text item of five characters this happens at offset 6. An empty text item has 1 as
    // both start and end, and the second condition keeps it in the range.
    if (++StartItem >= Data.GetItemCount()) return;
    StartOffs = OffsetBefore(Data, StartItem);
  }
  if (EndOffs <= OffsetBefore(Data, EndItem) && EndOffs < OffsetAfter(Data, EndItem)) {
    // The mirror case: an end offset of 1 in a non-empty text item takes in none of it. For an
    // empty one the second condition fails and the item stays.
    if (--EndItem < 0) return;
    EndOffs = OffsetAfter(Data, EndItem);
  }
  // The two adjustments can push the ends past each other, which means the range held nothing. A
  // range of zero width within one item is also empty, unless whole items were asked for.
  if (StartItem > EndItem || (!WholeItems && StartItem == EndItem && StartOffs == EndOffs)) return;
  for (int32_t I = StartItem; I <= EndItem; ++I) {
    const bool First = I == StartItem;
    // A page break belongs to the start of its item, so it is left out when the range begins in
    // the middle of the first one. It goes before the item's element, and MVXMLLoadItems holds it
    // until the next item is read.
    if (Data.GetItem(I)->GetPageBreakFlag() && (!First || StartOffs <= OffsetBefore(Data, I)))
      AddItemTag(Element, "pagebreak");
    if (Data.GetItemStyleNo(I) >= 0)
      SaveTextItem(Data, I, Element, Writer, First ? StartOffs : 1,
                   I == EndItem ? EndOffs : Data.GetItemLength(I) + 1);
    else
      SaveNonTextItem(Data, I, Element, Writer);
  }
}

// --- Reading -------------------------------------------------------------------------------

namespace {

// A style number of the file through its map; EListError outside it.
int32_t MapStyle(const TMVIntegerList& Map, int32_t Number) {
  // The map has one entry per style in the file and gives its index in the target sheet. With a
  // map of 0, 3, 5, file number 1 becomes 3, and 3 or -1 raises.
  if (Number < 0 || Number >= Map.Count())
    throw EListError(Format("List index out of bounds (%d)", {Number}));
  return Map.GetItem(Number);
}

// The attribute of the kind that does not fit the document's tag mode is passed over, so a tag
// never changes to the other kind.
void LoadTag(TMVTag& Tag, const std::string& Name, const std::string& Value, bool TagsAreStrings) {
  if (Name == "tag" && TagsAreStrings) Tag = Value;
  if (Name == "tagnumber" && !TagsAreStrings) Tag = XMLIntegerOr(Value, 0);
}

// Changes Reader.Defaults in place. Attributes that are absent keep their values, so a second
// "default" element adds to the first and affects only items read after it.
void LoadDefaults(const TXMLTag& Tag, TMVXMLItemReader& Reader) {
  TMVXMLItemDefaults& D = Reader.Defaults;
  for (int32_t I = 0; I < Tag.Attributes.Count(); ++I) {
    const TXMLAttr& A = *Tag.Attributes.Items(I);
    const std::string Name = XMLLower(A.Name);
    if (Name == "textstyleno") D.StyleNo = XMLIntegerOr(A.Value, D.StyleNo);
    if (Name == "parastyleno") D.ParaNo = XMLIntegerOr(A.Value, D.ParaNo);
    if (Name == "textstyle") D.StyleNo = std::max(MVXMLFindTextStyle(Reader.Style, A.Value), 0);
    if (Name == "parastyle") D.ParaNo = std::max(MVXMLFindParaStyle(Reader.Style, A.Value), 0);
    if (Name == "valign") ReadVAlign(A.Value, D.VAlign);
    // Narrowed to a byte: 300 would be kept as 44.
    if (Name == "breakwidth") D.BreakWidth = uint8_t(XMLIntegerOr(A.Value, D.BreakWidth));
    if (Name == "breakcolor") D.BreakColor = XMLReadColor(A.Value);
  }
  if (D.StyleNo == -2) D.StyleNo = 0;
  if (D.ParaNo == -2) D.ParaNo = 0;
}

// The paragraph style read for an item: a number of the file (mapped later) or a sheet index.
struct TParaRef {
  // -1 means that no style was read; MVXMLMapParaNo then puts the default in its place.
  int32_t ParaNo = -1;
  // Tells the two number spaces apart: an index found by name already belongs to the sheet and
  // must not go through ParaStyleMap again.
  bool ByName = false;
};

// Number and name overwrite each other, so the attribute that comes last in the element wins.
bool LoadParaAttr(TParaRef& Para, const std::string& Name, const std::string& Value, const TMVXMLItemReader& Reader) {
  if (Name == "parastyleno") {
    Para.ParaNo = XMLIntegerOr(Value, Para.ParaNo);
    Para.ByName = false;
  } else if (Name == "parastyle") {
    Para.ParaNo = MVXMLFindParaStyle(Reader.Style, Value);
    Para.ByName = true;
  } else
    return false;
  return true;
}

// Resolved only after the attributes have been read, when it is known which of them won. A name
// that was looked up and gave -1 ends at the default style, like a missing attribute.
int32_t ResolvePara(const TParaRef& Para, const TMVXMLItemReader& Reader) {
  if (Para.ByName && Para.ParaNo >= 0) return Para.ParaNo;
  return MVXMLMapParaNo(Para.ParaNo, Reader);
}

// Common attributes: tags, hint, "br", "newpara" and the paragraph style.
bool LoadCommon(TCustomMVItemInfo& Item, TParaRef& Para, const std::string& Name, const std::string& Value,
                const TMVXMLItemReader& Reader) {
  // Returns true for a name it has used up, which lets callers stop looking; the paragraph style
  // is kept in Para because it cannot be mapped yet.
  if (MVXMLLoadCommonAttr(Item, Name, Value, Reader)) return true;
  return LoadParaAttr(Para, Name, Value, Reader);
}

void LoadRectAttr(TMVRectItemInfo& Item, const std::string& Name, const std::string& Value, bool Spacing) {
  if (Name == "valign") ReadVAlign(Value, Item.VAlign);
  if (Name == "vshift") Item.VShift = XMLIntegerOr(Value, Item.VShift);
  if (Name == "vshiftabs") XMLReadSwitch(Value, Item.VShiftAbs);
  // A negative spacing is raised to 0. For markers and tabs the attribute is ignored, as it is not
  // written for them.
  if (Name == "spacing" && Spacing) Item.Spacing = std::max(XMLIntegerOr(Value, 1), 0);
}

// "htmlimagesize" is inverted: "0" keeps the picture's size out of HTML.
void ReadHTMLImageSize(const std::string& Value, bool& NoHTMLImageSize) {
  // Flipped into the attribute's sense, read, and flipped back, so an item that keeps the size out
  // of HTML starts with Size false.
  bool Size = !NoHTMLImageSize;
  XMLReadSwitch(Value, Size);
  NoHTMLImageSize = !Size;
}

// Needed only for non-text items; ReadText does not come here, just as SaveTextItem does not write
// the attribute.
void LoadDeleteProtect(TCustomMVItemInfo& Item, const std::string& Name, const std::string& Value) {
  if (Name != "deleteprotect") return;
  bool On = false;
  XMLReadSwitch(Value, On);
  Item.SetExtraIntProperty(mvepDeleteProtect, On ? 1 : 0);
}

// Style, paragraph and text are settled in that order, since the text of a "text" element can be
// converted only when the style giving its code page is known.
void ReadText(TCustomMVData& Data, const TXMLTag& Tag, TMVXMLItemReader& Reader, int32_t& Index) {
  const bool Unicode = XMLLower(Tag.Name) == "utext";
  auto Item = std::make_unique<TMVTextItemInfo>(&Data);
  Item->StyleNo = Reader.Defaults.StyleNo;
  bool StyleByName = false;
  TParaRef Para;
  for (int32_t I = 0; I < Tag.Attributes.Count(); ++I) {
    const TXMLAttr& A = *Tag.Attributes.Items(I);
    const std::string Name = XMLLower(A.Name);
    // A number is a position in the file's sheet and still needs mapping, a found name is already
    // an index of the target sheet; StyleByName records which of the two was read last.
    if (Name == "textstyleno") {
      Item->StyleNo = XMLIntegerOr(A.Value, Item->StyleNo);
      StyleByName = false;
    } else if (Name == "textstyle") {
      // A name the sheet does not have leaves the defaults' style.
      const int32_t Found = MVXMLFindTextStyle(Reader.Style, A.Value);
      StyleByName = Found >= 0;
      if (StyleByName) Item->StyleNo = Found;
    } else {
      LoadCommon(*Item, Para, Name, A.Value, Reader);
    }
  }
  // mvsDefStyle is a reference to the paragraph's default style, not a position in the sheet, so
  // it must bypass the map, which would raise for it if it is negative.
  if (!StyleByName && Item->StyleNo != mvsDefStyle)
    Item->StyleNo = MapStyle(Reader.TextStyleMap, Item->StyleNo);
  // Has to be set before the text is converted, because ResolveStyleNo takes the paragraph style
  // into account.
  Item->ParaNo = ResolvePara(Para, Reader);
  std::string Text;
  if (Unicode) {
    Item->ItemOptions |= mvioUnicode;
    // Raw UTF-16 bytes are taken as they are; other text is widened from code page 0, which is
    // also what TextInCodePage was asked for.
    Text = Tag.TextKind == xtkRawWide ? Tag.Text : WideToItemBytes(AnsiToWide(0, Tag.TextInCodePage(0)));
    // Each UTF-16 unit takes two bytes, so a single byte left at the end is dropped: five bytes
    // become four.
    if (Text.size() % 2 != 0) Text.pop_back();
  } else {
    // Text of a UTF-8 file becomes the bytes of the code page of the item's own style.
    Text = Tag.TextInCodePage(Data.GetStyleCodePage(Data.ResolveStyleNo(Item->StyleNo, Item->ParaNo)));
  }
  MVXMLAddLoadedItem(Data, std::move(Item), std::move(Text), Index, Reader);
}

// Attaches to the item just before Index, that is the one read last. A "check" with no item before
// it raises instead of being dropped.
void ReadCheck(TCustomMVData& Data, const TXMLTag& Tag, const TMVXMLItemReader& Reader, int32_t Index) {
  // Starts as an empty tag of the kind the document uses, so the checkpoint gets the right kind
  // even when the element has no tag attribute.
  TMVTag Value = Reader.TagsAreStrings ? TMVTag(std::string()) : TMVTag(int32_t(0));
  bool Visible = true;
  for (int32_t I = 0; I < Tag.Attributes.Count(); ++I) {
    const TXMLAttr& A = *Tag.Attributes.Items(I);
    const std::string Name = XMLLower(A.Name);
    LoadTag(Value, Name, A.Value, Reader.TagsAreStrings);
    if (Name == "vis") XMLReadSwitch(A.Value, Visible);
  }
  if (Index - 1 < 0 || Index - 1 >= Data.GetItemCount())
    throw EListError(Format("List index out of bounds (%d)", {Index - 1}));
  Data.SetCheckpointInfo(Index - 1, Value, Tag.TextInCodePage(0), Visible);
}

// Non-text attributes shared by every kind: common, "deleteprotect" and the rectangle ones.
void LoadNonTextAttrs(TCustomMVItemInfo& Item, TParaRef& Para, const std::string& Name, const std::string& Value,
                      const TMVXMLItemReader& Reader) {
  // What the common attributes have taken is not offered to the rectangle ones.
  if (LoadCommon(Item, Para, Name, Value, Reader)) return;
  LoadDeleteProtect(Item, Name, Value);
  if (auto* Rect = dynamic_cast<TMVRectItemInfo*>(&Item))
    LoadRectAttr(*Rect, Name, Value, Item.StyleNo != mvsListMarker && Item.StyleNo != mvsTab);
}

// Reads the attributes of a non-text element: the shared ones, then PerAttribute(Name, Value)
// for each.
template <class TPerAttribute>
void ReadNonTextAttrs(TCustomMVItemInfo& Item, TParaRef& Para, const TXMLTag& Tag, const TMVXMLItemReader& Reader,
                      TPerAttribute PerAttribute) {
  for (int32_t I = 0; I < Tag.Attributes.Count(); ++I) {
    const TXMLAttr& A = *Tag.Attributes.Items(I);
    const std::string Name = XMLLower(A.Name);
    // PerAttribute is called for the shared names as well, so a kind can react to them too. The
    // attributes come in file order, and work that needs two of them has to wait until this loop
    // has ended.
    LoadNonTextAttrs(Item, Para, Name, A.Value, Reader);
    PerAttribute(Name, A.Value);
  }
}

// Adds a read non-text item with its paragraph style and its name.
void AddNonText(TCustomMVData& Data, const TXMLTag& Tag, TMVXMLItemReader& Reader, int32_t& Index,
                std::unique_ptr<TCustomMVItemInfo> Item, const TParaRef& Para) {
  // For these kinds the text of the element is the item's name. A note cannot use this function,
  // since its element holds its document.
  Item->ParaNo = ResolvePara(Para, Reader);
  MVXMLAddLoadedItem(Data, std::move(Item), Tag.TextInCodePage(0), Index, Reader);
}

// What a picture element's attributes gathered.
struct TPictureRead {
  // Created by "class" or loaded by "imgsource"; if both are present the later one replaces the
  // earlier. Still null after the loop, it means there is no picture to add.
  std::unique_ptr<TGraphic> Graphic;
  // Kept until all attributes have been read, because "img" may come before the "class" that
  // creates the object to load it into.
  std::string Data;
  // Separates a picture saved empty, which has a class and no data, from one whose data must be
  // loaded.
  bool HasData = false;
  bool Transparent = false;
  bool FixedMode = false;
  TColor TransparentColor = 0;
  bool UnknownClass = false;
};

void LoadPictureAttr(TMVGraphicItemInfo& Item, TPictureRead& P, const std::string& Name, const std::string& Value,
                     const std::string& Folder, const TMVXMLItemReader& Reader) {
  if (Name == "class") {
    P.Graphic = ::CreateGraphic(Value);
    // With IgnoreUnknownPictures the graphic stays null, and ReadPicture then leaves the whole
    // item out.
    if (!P.Graphic && !Reader.IgnoreUnknownPictures) throw EClassNotFound(Format("Class %s not found", {Value}));
    P.UnknownClass = !P.Graphic;
  } else if (Name == "img") {
    P.Data = Value;
    P.HasData = true;
  } else if (Name == "imgsource") {
    P.Graphic = XMLLoadPictureFile(Folder + Value);
  } else if (Name == "width") Item.ImageWidth = XMLIntegerOr(Value, Item.ImageWidth);
  else if (Name == "height") Item.ImageHeight = XMLIntegerOr(Value, Item.ImageHeight);
  else if (Name == "minheighonpage") Item.MinHeightOnPage = XMLIntegerOr(Value, 0);
  else if (Name == "htmlimagesize") ReadHTMLImageSize(Value, Item.NoHTMLImageSize);
  else if (Name == "alt") Item.AltText = Value;
  else if (Name == "imagefilename") Item.ImageFileName = Value;
  else if (Name == "transparent") XMLReadSwitch(Value, P.Transparent);
  else if (Name == "transparentmode") {
    const std::string V = XMLLower(Value);
    if (V == "fixed") P.FixedMode = true;
    if (V == "auto") P.FixedMode = false;
  } else if (Name == "transparentcolor") P.TransparentColor = XMLReadColor(Value);
}

// Hot pictures differ only in the item class created; the attributes are the same.
void ReadPicture(TCustomMVData& Data, const TXMLTag& Tag, TMVXMLItemReader& Reader, int32_t& Index, bool Hot) {
  std::unique_ptr<TMVGraphicItemInfo> Item =
      Hot ? std::make_unique<TMVHotGraphicItemInfo>(&Data) : std::make_unique<TMVGraphicItemInfo>(&Data);
  Item->VAlign = Reader.Defaults.VAlign;
  TParaRef Para;
  TPictureRead P;
  const std::string Folder = FolderOf(Tag);
  ReadNonTextAttrs(*Item, Para, Tag, Reader, [&](const std::string& Name, const std::string& Value) {
    LoadPictureAttr(*Item, P, Name, Value, Folder, Reader);
  });
  if (!P.Graphic) return;  // no picture, or one of a class skipped by the document's options
  // The graphic must exist by now, so "img" without a "class" has already returned above.
  if (P.HasData) XMLLoadPictureData(*P.Graphic, P.Data);
  // Transparency applies to bitmaps only and is set after the data has been loaded. The colour is
  // passed on only in fixed mode, the one mode in which it is saved.
  if (auto* Bitmap = dynamic_cast<TBitmap*>(P.Graphic.get())) {
    Bitmap->SetTransparent(P.Transparent);
    Bitmap->SetTransparentMode(P.FixedMode ? tmFixed : tmAuto);
    if (P.FixedMode) Bitmap->SetTransparentColor(P.TransparentColor);
  }
  Item->Graphic = std::move(P.Graphic);
  AddNonText(Data, Tag, Reader, Index, std::move(Item), Para);
}

// The item starts with the default width and colour, so attributes that SaveBreakAttrs left out
// come back with the values they were compared with.
void ReadBreak(TCustomMVData& Data, const TXMLTag& Tag, TMVXMLItemReader& Reader, int32_t& Index) {
  auto Item = std::make_unique<TMVBreakItemInfo>(&Data, Reader.Defaults.BreakWidth, 0, Reader.Defaults.BreakColor);
  TParaRef Para;
  ReadNonTextAttrs(*Item, Para, Tag, Reader, [&](const std::string& Name, const std::string& Value) {
    // Only the low eight bits are kept, so 258 would end as 2.
    if (Name == "width") Item->LineWidth = uint8_t(XMLIntegerOr(Value, Item->LineWidth));
    if (Name == "color") Item->LineColor = XMLReadColor(Value);
    if (Name == "breakstyle")
      for (uint8_t S = 0; S < 5; ++S)
        if (Value == BreakStyleNames[S]) Item->BreakStyle = S;
  });
  AddNonText(Data, Tag, Reader, Index, std::move(Item), Para);
}

void ReadBullet(TCustomMVData& Data, const TXMLTag& Tag, TMVXMLItemReader& Reader, int32_t& Index) {
  auto Item = std::make_unique<TMVBulletItemInfo>(&Data);
  Item->VAlign = Reader.Defaults.VAlign;
  TParaRef Para;
  ReadNonTextAttrs(*Item, Para, Tag, Reader, [&](const std::string& Name, const std::string& Value) {
    if (Name == "htmlimagesize") ReadHTMLImageSize(Value, Item->NoHTMLImageSize);
    if (Name != "img") return;
    int32_t Position = 0;
    // Unlike most numbers here this one has no fallback: it chooses a list, and any substitute
    // would show a different picture.
    if (!XMLReadInteger(Value, Position)) throw EConvertError(Format("'%s' is not a valid integer value", {Value}));
    if (Position < 0 || Position >= int32_t(Reader.BulletLists.size()))
      throw EListError(Format("List index out of bounds (%d)", {Position}));
    // The item only points to the list and does not own it, so the list has to outlive the
    // document.
    Item->ImageList = Reader.BulletLists[size_t(Position)];
  });
  // The saved number stood for list and index together, and each entry of BulletLists is used
  // through its first picture.
  Item->ImageIndex = 0;
  AddNonText(Data, Tag, Reader, Index, std::move(Item), Para);
}

// The hot picture is used only together with a normal one, since the normal one starts the list.
void ReadHotspot(TCustomMVData& Data, const TXMLTag& Tag, TMVXMLItemReader& Reader, int32_t& Index) {
  auto Item = std::make_unique<TMVHotspotItemInfo>(&Data);
  Item->VAlign = Reader.Defaults.VAlign;
  TParaRef Para;
  std::unique_ptr<TBitmap> Normal, HotPicture;
  const std::string Folder = FolderOf(Tag);
  ReadNonTextAttrs(*Item, Para, Tag, Reader, [&](const std::string& Name, const std::string& Value) {
    if (Name == "htmlimagesize") ReadHTMLImageSize(Value, Item->NoHTMLImageSize);
    if (Name == "img") Normal = XMLBitmapFromData(Value);
    if (Name == "imgsource") Normal = XMLBitmapFromFile(Folder + Value);
    if (Name == "hotimg") HotPicture = XMLBitmapFromData(Value);
    if (Name == "hotimgsource") HotPicture = XMLBitmapFromFile(Folder + Value);
  });
  // Both start at 0, so without a hot picture the hotspot shows its normal one in either state.
  Item->ImageIndex = Item->HotImageIndex = 0;
  if (Normal) {
    TCustomImageList& List = Reader.ImageLists.AddNew(*Normal, true);
    // The colour of the hot picture's top left pixel serves as its mask colour. The index
    // returned, not an assumed 1, becomes the hot index.
    if (HotPicture) Item->HotImageIndex = List.AddMasked(*HotPicture, HotPicture->Pixel(0, 0));
    // The list belongs to Reader.ImageLists; the item keeps only the pointer.
    Item->ImageList = &List;
  }
  AddNonText(Data, Tag, Reader, Index, std::move(Item), Para);
}

// A control of a class registered as one: a component that is also a window control.
std::unique_ptr<IMVControl> CreateControl(const std::string& ClassName, const std::string& Binary) {
  // The form controls the program installed are made as the native format makes them.
  if (MVFIsControlClass(ClassName)) return MVFCreateControl(ClassName, Binary);
  std::unique_ptr<TPersistent> Object = CreateObject(ClassName, "TComponent");
  // A component need not be a control, so the object is checked by its actual type before any
  // property is read into it.
  auto* Control = dynamic_cast<IMVControl*>(Object.get());
  if (Control == nullptr) throw EInvalidCast("Invalid class typecast");
  TMemoryStream Stream;
  Stream.WriteString(Binary);
  Stream.SetPosition(0);
  // The cast relies on CreateObject having been asked for a descendant of "TComponent".
  ReadComponent(Stream, static_cast<TComponent&>(*Object));
  // Ownership moves only after the properties have been read; if ReadComponent raises, Object
  // still frees the component. Control points to the same object.
  Object.release();
  return std::unique_ptr<IMVControl>(Control);
}

// The control is made after the attributes have been read, as "class" and "data" may come in
// either order. An element that yields no control adds no item and raises nothing, unless its
// class is unknown and such classes are not to be ignored.
void ReadControl(TCustomMVData& Data, const TXMLTag& Tag, TMVXMLItemReader& Reader, int32_t& Index) {
  auto Item = std::make_unique<TMVControlItemInfo>(&Data);
  Item->VAlign = Reader.Defaults.VAlign;
  TParaRef Para;
  std::string ClassName, Binary;
  bool HasBinary = false, UnknownClass = false;
  ReadNonTextAttrs(*Item, Para, Tag, Reader, [&](const std::string& Name, const std::string& Value) {
    // A handler takes over "data" completely, and the default creation below is then skipped if it
    // delivered a control.
    if (Name == "data" && Reader.OnLoadControl) {
      Item->Control = Reader.OnLoadControl(Value);
    } else if (Name == "data") {
      try {
        Binary = ObjectTextToBinary(Value);
        HasBinary = true;
      } catch (const EReadError&) {
        HasBinary = false;  // properties that do not convert are dropped
      }
    } else if (Name == "class") {
      UnknownClass = GetClass(Value) == nullptr;
      if (UnknownClass && !Reader.IgnoreUnknownControls) throw EClassNotFound(Format("Class %s not found", {Value}));
      ClassName = Value;
    }
  });
  if (!Item->Control && HasBinary && !ClassName.empty() && !UnknownClass)
    Item->Control = CreateControl(ClassName, Binary);
  if (Item->Control) AddNonText(Data, Tag, Reader, Index, std::move(Item), Para);
}

void ReadMarker(TCustomMVData& Data, const TXMLTag& Tag, TMVXMLItemReader& Reader, int32_t& Index) {
  std::unique_ptr<TMVMarkerItemInfo> Item = TMVMarkerItemInfo::CreateEx(&Data, -1, 0, 1, false);
  TParaRef Para;
  bool ListByName = false;
  ReadNonTextAttrs(*Item, Para, Tag, Reader, [&](const std::string& Name, const std::string& Value) {
    if (Name == "style") {
      Item->ListNo = MVXMLFindListStyle(Reader.Style, Value);
      ListByName = true;
    } else if (Name == "styleno") {
      Item->ListNo = XMLIntegerOr(Value, Item->ListNo);
      ListByName = false;
    } else if (Name == "level") Item->Level = XMLIntegerOr(Value, Item->Level);
    else if (Name == "start") Item->StartFrom = XMLIntegerOr(Value, Item->StartFrom);
    else if (Name == "usestart") XMLReadSwitch(Value, Item->Reset);
    else if (Name == "htmlimagesize") ReadHTMLImageSize(Value, Item->NoHTMLImageSize);
  });
  // Only a valid number from the file goes through the map. An index found by name is already one
  // of the sheet, and a negative number means no list and would raise in MapStyle.
  if (!ListByName && Item->ListNo >= 0) Item->ListNo = MapStyle(Reader.ListStyleMap, Item->ListNo);
  AddNonText(Data, Tag, Reader, Index, std::move(Item), Para);
}

void ReadTab(TCustomMVData& Data, const TXMLTag& Tag, TMVXMLItemReader& Reader, int32_t& Index) {
  auto Item = std::make_unique<TMVTabItemInfo>(&Data);
  TParaRef Para;
  ReadNonTextAttrs(*Item, Para, Tag, Reader, [&](const std::string& Name, const std::string& Value) {
    // A name the sheet does not have falls back to style 0, while a number outside the map raises.
    // No later mapping follows, so both results have to be indexes of the sheet here.
    if (Name == "textstyle") Item->TextStyleNo = std::max(MVXMLFindTextStyle(Reader.Style, Value), 0);
    if (Name == "textstyleno") Item->TextStyleNo = MapStyle(Reader.TextStyleMap, XMLIntegerOr(Value, 0));
  });
  AddNonText(Data, Tag, Reader, Index, std::move(Item), Para);
}

// The item a label element stands for; null for a name that is none.
std::unique_ptr<TMVLabelItemInfo> MakeLabel(const std::string& Name, TCustomMVData& Data) {
  if (Name == "label") return std::make_unique<TMVLabelItemInfo>(&Data);
  if (Name == "seq") return std::make_unique<TMVSeqItemInfo>(&Data);
  if (Name == "footnote") return std::make_unique<TMVFootnoteItemInfo>(&Data);
  if (Name == "endnote") return std::make_unique<TMVEndnoteItemInfo>(&Data);
  if (Name == "noteref") return std::make_unique<TMVNoteReferenceItemInfo>(&Data);
  return nullptr;
}

// The order of the branches matters: those above the test for a null Seq serve all label kinds,
// those below may use Seq without checking it.
void LoadLabelAttr(TMVLabelItemInfo& Item, const std::string& Name, const std::string& Value,
                   const TMVXMLItemReader& Reader) {
  auto* Seq = dynamic_cast<TMVSeqItemInfo*>(&Item);
  if (Name == "textstyleno") Item.TextStyleNo = MapStyle(Reader.TextStyleMap, XMLIntegerOr(Value, 0));
  else if (Name == "textstyle") Item.TextStyleNo = std::max(MVXMLFindTextStyle(Reader.Style, Value), 0);
  else if (Name == "minwidth") Item.SetMinWidth(std::max(XMLIntegerOr(Value, Item.MinWidth()), 0));
  else if (Name == "protecttextstyle") XMLReadSwitch(Value, Item.ProtectTextStyleNo);
  else if (Name == "align") {
    const std::string Lower = XMLLower(Value);
    for (int32_t A = mvlaLeft; A <= mvlaCenter; ++A)
      if (Lower == LabelAlignNames[A]) Item.Alignment = TMVLabelAlignment(A);
  } else if (Name == "text" && Seq == nullptr) Item.Text = Value;
  else if (Seq == nullptr) return;
  else if (Name == "seqname") Seq->SeqName = Value;
  else if (Name == "formatstr") Seq->FormatString = Value;
  else if (Name == "usestart") XMLReadSwitch(Value, Seq->Reset);
  else if (Name == "start") Seq->StartFrom = XMLIntegerOr(Value, Seq->StartFrom);
  else if (Name == "numbertype") {
    const std::string Lower = XMLLower(Value);
    for (int32_t T = mvseqDecimal; T <= mvseqUpperRoman; ++T)
      if (Lower == SeqTypeNames[T]) Seq->SetNumberType(TMVSeqType(T));
  }
}

// A note's text from the children of its element, bounded in depth like tables.
void ReadNoteText(TCustomMVNoteItemInfo& Note, const TXMLTag& Tag, TMVXMLItemReader& Reader) {
  // Stops a deeply nested file before the recursion through MVXMLLoadItems can exhaust the stack.
  // Tables share the counter, so alternating notes and tables does not get round the limit.
  if (Reader.TableDepth >= MaxXMLTableDepth) throw EXMLError("The notes and tables are nested too deeply");
  ++Reader.TableDepth;
  int32_t Index = 0, Count = 0;
  // The note's document is filled from its own index 0, and the count is not needed. Defaults are
  // not looked up in advance, so the note's items begin with those of the surrounding document.
  MVXMLLoadItems(*Note.Document, Tag, Reader, Index, Count, false);
  --Reader.TableDepth;
}

void ReadLabel(TCustomMVData& Data, const TXMLTag& Tag, TMVXMLItemReader& Reader, int32_t& Index,
               std::unique_ptr<TMVLabelItemInfo> Item) {
  TParaRef Para;
  std::string NoteName;
  ReadNonTextAttrs(*Item, Para, Tag, Reader, [&](const std::string& Name, const std::string& Value) {
    LoadLabelAttr(*Item, Name, Value, Reader);
    if (Name == "name") NoteName = Value;
  });
  // A sequence needs a name to be counted under, so an empty one gets the default name. Note
  // classes are sequences too and pass the same test.
  if (auto* Seq = dynamic_cast<TMVSeqItemInfo*>(Item.get()); Seq && Seq->SeqName.empty())
    Seq->SeqName = TMVSeqItemInfo::DefaultSeqName;
  auto* Note = dynamic_cast<TCustomMVNoteItemInfo*>(Item.get());
  if (Note == nullptr) {
    AddNonText(Data, Tag, Reader, Index, std::move(Item), Para);
    return;
  }
  // The note's document is complete before the item goes into Data. The name comes from the "name"
  // attribute, to which SaveNonTextItem moved it.
  ReadNoteText(*Note, Tag, Reader);
  Item->ParaNo = ResolvePara(Para, Reader);
  MVXMLAddLoadedItem(Data, std::move(Item), NoteName, Index, Reader);
}

// Reads one child; false for a name that is not an item element.
bool ReadItemElement(TCustomMVData& Data, const TXMLTag& Tag, TMVXMLItemReader& Reader, int32_t& Index) {
  // True means the name was recognised, not that an item was added: a picture skipped for its
  // class still counts as handled and is not offered to OnUnknownTag. MakeLabel comes last because
  // it creates an item to answer the question.
  const std::string Name = XMLLower(Tag.Name);
  if (Name == "text" || Name == "utext") ReadText(Data, Tag, Reader, Index);
  else if (Name == "check") ReadCheck(Data, Tag, Reader, Index);
  else if (Name == "image") ReadPicture(Data, Tag, Reader, Index, false);
  else if (Name == "hotimage") ReadPicture(Data, Tag, Reader, Index, true);
  else if (Name == "break") ReadBreak(Data, Tag, Reader, Index);
  else if (Name == "bullet") ReadBullet(Data, Tag, Reader, Index);
  else if (Name == "hotspot") ReadHotspot(Data, Tag, Reader, Index);
  else if (Name == "control") ReadControl(Data, Tag, Reader, Index);
  else if (Name == "table") MVXMLLoadTable(Data, Tag, Reader, Index);
  else if (Name == "marker") ReadMarker(Data, Tag, Reader, Index);
  else if (Name == "tab") ReadTab(Data, Tag, Reader, Index);
  else if (auto Label = MakeLabel(Name, Data)) ReadLabel(Data, Tag, Reader, Index, std::move(Label));
  else return false;
  return true;
}

}  // namespace

bool MVXMLLoadCommonAttr(TCustomMVItemInfo& Item, const std::string& Name, const std::string& Value,
                         const TMVXMLItemReader& Reader) {
  if (Name == "tag" || Name == "tagnumber") LoadTag(Item.Tag, Name, Value, Reader.TagsAreStrings);
  else if (Name == "hint") Item.Hint = Value;
  else if (Name == "br") {
    // Only "0" and "1" are acted on; with another value the flag stays as it is, but the attribute
    // still counts as used.
    if (Value == "0") Item.SetSameLineFlag(true);
    if (Value == "1") Item.SetSameLineFlag(false);
  } else if (Name == "newpara") {
    if (Value == "0") Item.SetNewLineFlag(true);
    if (Value == "1") Item.SetNewLineFlag(false);
  } else
    return false;
  return true;
}

// The default is put in first and then mapped like a number from the item, so it has to be a
// number of the file as well.
int32_t MVXMLMapParaNo(int32_t ParaNo, const TMVXMLItemReader& Reader) {
  if (ParaNo == -1) ParaNo = Reader.Defaults.ParaNo;
  return MapStyle(Reader.ParaStyleMap, ParaNo);
}

// Settles the flags that depend on the neighbour before the insertion, since they cannot be judged
// from the element alone. Index moves on only when Data accepted the item.
void MVXMLAddLoadedItem(TCustomMVData& Data, std::unique_ptr<TCustomMVItemInfo> Item, std::string Text,
                        int32_t& Index, const TMVXMLItemReader& Reader) {
  const bool FullLine = Item->GetBoolProperty(mviqFullLine);
  // Nothing can share a line with an item that fills the whole line, and the first item has no
  // line to join, so "br" set to 0 is overruled in both cases.
  if (Data.GetItemCount() == 0 || Index == 0 || Data.GetItem(Index - 1)->GetBoolProperty(mviqFullLine))
    Item->SetSameLineFlag(false);
  else if (Item->GetSameLineFlag())
    Item->ParaNo = Data.GetItem(Index - 1)->ParaNo;
  // Keeps a paragraph number outside the sheet from reaching the document.
  if (Item->ParaNo < 0 || Item->ParaNo >= Reader.Style.ParaStyles().Count()) Item->ParaNo = Reader.Defaults.ParaNo;
  // An item that takes a full line starts a paragraph of its own instead of a new line within the
  // one before.
  if (FullLine && Item->GetNewLineFlag()) Item->ItemOptions &= uint8_t(~mvioBR);
  int32_t NewListNo = -1;
  bool EditorFlag = false;
  if (!Data.InsertItemObject(Index, Text, NewListNo, EditorFlag, false, Item)) return;
  ++Index;
}

// Inserts from ItemIndex on and reports the number in ItemCount. ItemIndex itself is not moved; a
// caller that goes on inserting adds the count.
void MVXMLLoadItems(TCustomMVData& Data, const TXMLTag& Element, TMVXMLItemReader& Reader, int32_t& ItemIndex,
                    int32_t& ItemCount, bool ReadDefaults) {
  ItemCount = 0;
  // The first "default" is applied before any item, wherever it stands among the children. The
  // loop below applies it again in its place, and there each further one takes effect for the
  // items after it.
  if (ReadDefaults)
    if (const TXMLTag* Defaults = Element.Children.FindTag("default")) LoadDefaults(*Defaults, Reader);
  int32_t Index = ItemIndex;
  bool PageBreakPending = false;
  for (int32_t I = 0; I < Element.Children.Count(); ++I) {
    const TXMLTag& Child = *Element.Children.Items(I);
    const std::string Name = XMLLower(Child.Name);
    if (Name == "pagebreak") {
      PageBreakPending = true;
      continue;
    }
    // Line breaks describe the layout at the time of saving and create nothing. Skipping them here
    // also keeps a pending page break waiting for the item that follows.
    if (Name == "linebreak") continue;
    const int32_t Before = Index;
    if (Name == "default") {
      LoadDefaults(Child, Reader);
    } else if (!ReadItemElement(Data, Child, Reader, Index) && Reader.OnUnknownTag) {
      const int32_t Count = Data.GetItemCount();
      Reader.OnUnknownTag(Child, Data, Index);
      // The handler is taken to have added one item if the count changed, so that the next element
      // goes behind it.
      if (Data.GetItemCount() != Count) ++Index;
    }
    // Counted by the movement of the index, so "check" elements and skipped items add nothing.
    ItemCount += Index - Before;
    if (PageBreakPending) {
      if (Index - 1 < 0) throw EListError(Format("List index out of bounds (%d)", {Index - 1}));
      // Index already points behind the item just read, hence Index - 1. With Index still at 0
      // there is no item to carry the break, and the load is refused.
      Data.GetItem(Index - 1)->SetPageBreakFlag(true);
      PageBreakPending = false;
    }
  }
}

}  // namespace mvx
