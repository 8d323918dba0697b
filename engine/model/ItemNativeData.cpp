#include "engine/model/ItemNativeData.h"

#include <map>

#include "engine/model/ControlItem.h"
#include "engine/model/ControlStreaming.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/EditServices.h"
#include "engine/model/ItemRegistry.h"
#include "engine/model/Labels.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeRecords.h"
#include "engine/model/Notes.h"
#include "engine/model/PictureItem.h"
#include "engine/model/TextItem.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/Stream.h"
#include "platform/graphics/Graphic.h"
#include "platform/pictures/ImageList.h"
#include "platform/pictures/Picture.h"

namespace mvx {

namespace {

TMVFGraphicFactory& GraphicFactory() {
  static TMVFGraphicFactory Factory;
  return Factory;
}

std::string IntLine(TMVExtraItemProperty Prop, int32_t Value) {
  return std::string(GetIntExtraPropName(Prop)) + "=" + std::to_string(Value);
}

std::string StrLine(TMVExtraItemStrProperty Prop, const std::string& Value) {
  return std::string(GetStrExtraPropName(Prop)) + "=" + MVFSingleLine(Value);
}

const TMVGraphicItemInfo* AsPicture(const TCustomMVItemInfo& Item) {
  return Item.InheritsFrom(TMVGraphicItemInfo::ClassInfo) ? static_cast<const TMVGraphicItemInfo*>(&Item) : nullptr;
}
const TMVControlItemInfo* AsControl(const TCustomMVItemInfo& Item) {
  return Item.InheritsFrom(TMVControlItemInfo::ClassInfo) ? static_cast<const TMVControlItemInfo*>(&Item) : nullptr;
}
const TMVBulletItemInfo* AsBullet(const TCustomMVItemInfo& Item) {
  return Item.InheritsFrom(TMVBulletItemInfo::ClassInfo) ? static_cast<const TMVBulletItemInfo*>(&Item) : nullptr;
}
const TMVMarkerItemInfo* AsMarker(const TCustomMVItemInfo& Item) {
  return Item.InheritsFrom(TMVMarkerItemInfo::ClassInfo) ? static_cast<const TMVMarkerItemInfo*>(&Item) : nullptr;
}
// Labels, sequences, notes and note references: the kinds whose lines the item class writes.
TMVLabelItemInfo* AsLabel(TCustomMVItemInfo& Item) {
  return Item.InheritsFrom(TMVLabelItemInfo::ClassInfo) ? static_cast<TMVLabelItemInfo*>(&Item) : nullptr;
}
const TMVLabelItemInfo* AsLabel(const TCustomMVItemInfo& Item) {
  return AsLabel(const_cast<TCustomMVItemInfo&>(Item));
}
TCustomMVNoteItemInfo* AsNote(TCustomMVItemInfo& Item) {
  return Item.InheritsFrom(TCustomMVNoteItemInfo::ClassInfo) ? static_cast<TCustomMVNoteItemInfo*>(&Item) : nullptr;
}

// The line of a label kind's own lines that holds the item's name (its text in the document).
int32_t LabelNameLine(const TCustomMVItemInfo& Item) {
  if (Item.InheritsFrom(TCustomMVNoteItemInfo::ClassInfo)) return 6;
  if (Item.InheritsFrom(TMVNoteReferenceItemInfo::ClassInfo)) return 4;
  if (Item.InheritsFrom(TMVSeqItemInfo::ClassInfo)) return 8;
  return 5;
}
// The number of a label kind's own lines (the extra-property lines come after them; a note's
// document line comes after the extras).
int32_t LabelOwnLineCount(const TCustomMVItemInfo& Item) {
  if (Item.InheritsFrom(TCustomMVNoteItemInfo::ClassInfo)) return 7;
  if (Item.InheritsFrom(TMVNoteReferenceItemInfo::ClassInfo)) return 5;
  if (Item.InheritsFrom(TMVSeqItemInfo::ClassInfo)) return 10;
  return 6;
}

std::string ParaRefText(TCustomMVData& Data, int32_t ParaNo, bool ContinueLine) {
  if (ContinueLine) return "-1";
  auto* Style = dynamic_cast<TMVStyle*>(Data.GetMVStyle());
  if (Style != nullptr && ParaNo >= 0 && ParaNo < Style->ParaStyles().Count() &&
      Data.GetMVFOptions().Contains(mvfoUseStyleNames))
    return MVFQuote(Style->ParaStyles().Items(ParaNo)->StyleName());
  return std::to_string(ParaNo);
}

// The picture's own stream; raises whatever the picture raises.
std::string GraphicBytes(TGraphic& Graphic) {
  TMemoryStream Stream;
  Graphic.SaveToStream(Stream);
  return Stream.Bytes();
}

}  // namespace

void SetMVFGraphicFactory(TMVFGraphicFactory Factory) { GraphicFactory() = std::move(Factory); }

namespace {
struct TImageListHooks {
  TMVFImageListTagOf TagOf;
  TMVFImageListNeeded Needed;
};
TImageListHooks& ImageListHooks() {
  static TImageListHooks Hooks;
  return Hooks;
}
}  // namespace

void SetMVFImageLists(TMVFImageListTagOf TagOf, TMVFImageListNeeded Needed) {
  ImageListHooks() = {std::move(TagOf), std::move(Needed)};
}

namespace {
struct TControlHooks {
  TMVFControlFactory Factory;
  TMVFControlClassTest IsControlClass;
};
TControlHooks& ControlHooks() {
  static TControlHooks Hooks;
  return Hooks;
}

// The number written for a bullet's image list: the viewer's own numbering when it gives one,
// else the list's Tag.
int32_t ImageListNumber(const TCustomImageList& Images) {
  return ImageListHooks().TagOf ? ImageListHooks().TagOf(Images) : Images.Tag();
}

// The image list a number read back stands for: the document's answer (its viewer's
// OnMVFImageListNeeded), else the process's numbering.
TCustomImageList* ImageListOfNumber(TCustomMVData& Data, int32_t Number) {
  if (TCustomImageList* Images = Data.MVFImageListNeeded(Number)) return Images;
  return ImageListHooks().Needed ? ImageListHooks().Needed(Data, Number) : nullptr;
}

// A control that came from outside the file (the factory, or the application by name) waits in
// the document's control, hidden, until its item is placed.
void AdoptControl(TMVControlItemInfo& Item, std::unique_ptr<IMVControl> Control, TCustomMVData* Data) {
  if (!Control) return;
  Control->SetVisible(false);
  Control->SetParent(Data != nullptr ? Data->GetControl() : nullptr);
  Item.Control = std::move(Control);
}

// The class name and component stream of a control item's control, or false when the control
// cannot be stored with its body (none, not one the native format can stream, or it failed to
// write itself). The document is told before and after the control is streamed.
bool ControlBody(TCustomMVData& Data, int32_t ItemNo, std::string& ClassName, std::string& Bytes) {
  auto* Item = static_cast<TMVControlItemInfo*>(Data.GetItem(ItemNo));
  const auto* Streamed = dynamic_cast<const IMVFStreamedControl*>(Item->Control.get());
  if (Streamed == nullptr) return false;
  Data.DoControlAction(mvcaBeforeMVFSave, Item, ItemNo);
  bool Done = true;
  try {
    ClassName = Streamed->StreamedClassName();
    Bytes = Streamed->StreamedBytes();
  } catch (...) {
    // A control that cannot write itself is stored without its body; the record stays readable.
    Done = false;
  }
  Data.DoControlAction(mvcaAfterMVFSave, Item, ItemNo);
  return Done;
}
}  // namespace

void SetMVFControlFactory(TMVFControlFactory Factory, TMVFControlClassTest IsControlClass) {
  ControlHooks() = {std::move(Factory), std::move(IsControlClass)};
}

bool MVFIsControlClass(const std::string& ClassName) {
  const TControlHooks& Hooks = ControlHooks();
  return Hooks.Factory && Hooks.IsControlClass && Hooks.IsControlClass(ClassName);
}

std::unique_ptr<IMVControl> MVFCreateControl(const std::string& ClassName, const std::string& Bytes) {
  return MVFIsControlClass(ClassName) ? ControlHooks().Factory(ClassName, Bytes) : nullptr;
}

std::unique_ptr<IMVControl> MVFCopyControl(const IMVControl& Control) {
  const auto* Streamed = dynamic_cast<const IMVFStreamedControl*>(&Control);
  if (Streamed == nullptr) return nullptr;
  try {
    return MVFCreateControl(Streamed->StreamedClassName(), Streamed->StreamedBytes());
  } catch (...) {
    return nullptr;
  }
}

std::unique_ptr<TGraphic> MVFCreateGraphic(const std::string& ClassName) {
  if (!GraphicFactory()) return nullptr;
  return GraphicFactory()(ClassName);
}

std::string MVFItemHeaderTail(const TCustomMVItemInfo& Item) {
  if (Item.StyleNo == mvsBreak) {
    const auto& Break = static_cast<const TMVBreakItemInfo&>(Item);
    return Format("%d %d %d", {int32_t(Break.LineColor), int32_t(Break.BreakStyle), int32_t(Break.LineWidth)});
  }
  if (Item.StyleNo == mvsTab) return std::to_string(Item.GetOwnTextStyleNo());
  if (const auto* Marker = AsMarker(Item)) return Marker->GetMVFHeaderTail();
  if (const auto* Bullet = AsBullet(Item)) {
    // The image list is identified by its number; without one the number is 0.
    const int32_t ListTag = Bullet->ImageList != nullptr ? ImageListNumber(*Bullet->ImageList) : 0;
    std::string Tail = Format("%d %d", {ListTag, Bullet->ImageIndex});
    if (Item.InheritsFrom(TMVHotspotItemInfo::ClassInfo))
      Tail += " " + std::to_string(static_cast<const TMVHotspotItemInfo&>(Item).HotImageIndex);
    return Tail;
  }
  if (Item.InheritsFrom(TMVRectItemInfo::ClassInfo))
    return std::to_string(int32_t(static_cast<const TMVRectItemInfo&>(Item).VAlign));
  return std::string();
}

std::vector<std::string> MVFItemExtraPropertyLines(const TCustomMVItemInfo& Item) {
  std::vector<std::string> Lines;
  if (Item.StyleNo == mvsTab) return Lines;  // a tab stores neither hint nor protection
  if (!Item.Hint.empty()) Lines.push_back(StrLine(mvespHint, Item.Hint));
  if (Item.InheritsFrom(TMVNonTextItemInfo::ClassInfo) && static_cast<const TMVNonTextItemInfo&>(Item).Unremovable)
    Lines.push_back(IntLine(mvepDeleteProtect, 1));
  if (Item.InheritsFrom(TMVRectItemInfo::ClassInfo)) {
    const auto& Rect = static_cast<const TMVRectItemInfo&>(Item);
    if (Rect.VShift != 0) Lines.push_back(IntLine(mvepVShift, Rect.VShift));
    if (Rect.VShiftAbs) Lines.push_back(IntLine(mvepVShiftAbs, 1));
    if (Rect.Spacing != 1) Lines.push_back(IntLine(mvepSpacing, Rect.Spacing));
  }
  if (const auto* Picture = AsPicture(Item)) {
    if (!Picture->Resizable) Lines.push_back(IntLine(mvepResizable, 0));
    if (Picture->ImageWidth > 0) Lines.push_back(IntLine(mvepImageWidth, Picture->ImageWidth));
    if (Picture->ImageHeight > 0) Lines.push_back(IntLine(mvepImageHeight, Picture->ImageHeight));
    if (Picture->MinHeightOnPage > 0) Lines.push_back(IntLine(mvepMinHeightOnPage, Picture->MinHeightOnPage));
    if (Picture->NoHTMLImageSize) Lines.push_back(IntLine(mvepNoHTMLImageSize, 1));
    if (Picture->AnimationInterval > 0) Lines.push_back(IntLine(mvepAnimationInterval, Picture->AnimationInterval));
    int32_t Transparent = 0;
    if (Picture->GetExtraIntProperty(mvepTransparent, Transparent) && Transparent != 0) {
      Lines.push_back(IntLine(mvepTransparent, 1));
      int32_t Mode = 0;
      if (Picture->GetExtraIntProperty(mvepTransparentMode, Mode)) {
        Lines.push_back(IntLine(mvepTransparentMode, Mode));
        int32_t Color = 0;
        if (Mode == 1 && Picture->GetExtraIntProperty(mvepTransparentColor, Color))
          Lines.push_back(IntLine(mvepTransparentColor, Color));
      }
    }
    if (!Picture->ImageFileName.empty()) Lines.push_back(StrLine(mvespImageFileName, Picture->ImageFileName));
    if (!Picture->AltText.empty()) Lines.push_back(StrLine(mvespAlt, Picture->AltText));
  } else if (const auto* Control = AsControl(Item)) {
    if (Control->MinHeightOnPage > 0) Lines.push_back(IntLine(mvepMinHeightOnPage, Control->MinHeightOnPage));
    if (Control->Resizable) Lines.push_back(IntLine(mvepResizable, 1));
    if (!Control->Visible) Lines.push_back(IntLine(mvepVisible, 0));
  } else if (const auto* Bullet = AsBullet(Item)) {
    if (Bullet->NoHTMLImageSize) Lines.push_back(IntLine(mvepNoHTMLImageSize, 1));
    if (!Bullet->AltText.empty()) Lines.push_back(StrLine(mvespAlt, Bullet->AltText));
  } else if (const auto* Marker = AsMarker(Item)) {
    if (Marker->NoHTMLImageSize) Lines.push_back(IntLine(mvepNoHTMLImageSize, 1));
  }
  return Lines;
}

namespace {

std::map<int32_t, TMVFItemHandler>& ItemHandlers() {
  static std::map<int32_t, TMVFItemHandler> Handlers;
  return Handlers;
}

const TMVFItemHandler* HandlerOf(const TCustomMVItemInfo& Item) {
  const auto& Handlers = ItemHandlers();
  if (Handlers.empty()) return nullptr;
  const auto Found = Handlers.find(Item.StyleNo);
  return Found == Handlers.end() ? nullptr : &Found->second;
}

// The item whose own selection is being written, if any.
thread_local const TCustomMVItemInfo* OwnSelectionItem = nullptr;

}  // namespace

void SetMVFItemHandler(int32_t StyleNo, TMVFItemHandler Handler) {
  if (!Handler.Save && !Handler.SaveSelection && !Handler.LineIsBinary && !Handler.ReadLine)
    ItemHandlers().erase(StyleNo);
  else
    ItemHandlers()[StyleNo] = std::move(Handler);
}

bool ItemSavesOwnSelection(const TCustomMVItemInfo& Item) {
  const TMVFItemHandler* Handler = HandlerOf(Item);
  return Handler != nullptr && bool(Handler->SaveSelection);
}

TMVFOwnSelectionSave::TMVFOwnSelectionSave(const TCustomMVItemInfo& Item) : FPrevious(OwnSelectionItem) {
  OwnSelectionItem = &Item;
}

TMVFOwnSelectionSave::~TMVFOwnSelectionSave() { OwnSelectionItem = FPrevious; }

void SaveItemMVF(TStream& Stream, TCustomMVData& Data, int32_t ItemNo, bool ContinueLine) {
  const TCustomMVItemInfo& Item = *Data.GetItem(ItemNo);
  const TMVFItemHandler* Handler = HandlerOf(Item);
  if (Handler != nullptr && Handler->SaveSelection && &Item == OwnSelectionItem) {
    Handler->SaveSelection(Stream, Data, ItemNo, ContinueLine);
    return;
  }
  if (Handler != nullptr && Handler->Save) {
    Handler->Save(Stream, Data, ItemNo, ContinueLine);
    return;
  }
  const bool OwnParagraph = Item.StyleNo == mvsBreak || Item.StyleNo == mvsTab;
  if (OwnParagraph) ContinueLine = false;
  int32_t Options = Item.ItemOptions & 15;
  if (ContinueLine) Options = (Options | mvioSameAsPrev) & ~(mvioPageBreakBefore | mvioBR);

  const std::vector<std::string> Extra = MVFItemExtraPropertyLines(Item);
  const bool Binary = Data.GetMVFOptions().Contains(mvfoSaveBinary);
  std::vector<std::string> Lines;
  int32_t SaveFormat = mvfsfText;
  std::string Body;  // the picture data, prepared before anything is written
  bool HasBody = false;
  std::string ClassLine;

  if (const auto* Picture = AsPicture(Item)) {
    Lines.push_back(MVFSingleLine(Data.GetItemTextRaw(ItemNo)));
    if (Data.GetMVFOptions().Contains(mvfoSavePicturesBody) && Picture->Graphic) {
      // A picture that cannot write itself leaves the record without a body, so the file
      // stays readable with its announced line count.
      try {
        Body = GraphicBytes(*Picture->Graphic);
        ClassLine = Picture->Graphic->ClassName();
        HasBody = true;
      } catch (...) {
        // A picture that cannot write itself is stored as the style sheet's placeholder.
        HasBody = false;
      }
      auto* Style = dynamic_cast<TMVStyle*>(Data.GetMVStyle());
      if (!HasBody && Style != nullptr && Style->InvalidPicture() != nullptr &&
          Style->InvalidPicture()->Graphic() != nullptr) {
        try {
          Body = GraphicBytes(*Style->InvalidPicture()->Graphic());
          ClassLine = Style->InvalidPicture()->Graphic()->ClassName();
          HasBody = true;
        } catch (...) {
          HasBody = false;
        }
      }
    }
    SaveFormat = HasBody ? (Binary ? mvfsfBinary : mvfsfText) : mvfsfNoBody;
  } else if (AsControl(Item) != nullptr) {
    // Without its body the application gives the control back by name when the file is read.
    Lines.push_back(MVFSingleLine(Data.GetItemTextRaw(ItemNo)));
    HasBody = Data.GetMVFOptions().Contains(mvfoSaveControlsBody) && ControlBody(Data, ItemNo, ClassLine, Body);
    SaveFormat = HasBody ? (Binary ? mvfsfBinary : mvfsfText) : mvfsfNoBody;
  } else if (AsBullet(Item) != nullptr) {
    Lines.push_back(MVFSingleLine(Data.GetItemTextRaw(ItemNo)));
  } else if (const auto* Label = AsLabel(Item)) {
    std::vector<std::string> Own = Label->GetMVFLines(Data.GetItemTextRaw(ItemNo));
    if (Item.InheritsFrom(TCustomMVNoteItemInfo::ClassInfo) && !Own.empty()) {
      // A note's document goes last, after the extra-property lines, in the encoding its
      // document's options chose: hexadecimal, or the bytes of a binary block.
      const auto& Note = static_cast<const TCustomMVNoteItemInfo&>(Item);
      Body = std::move(Own.back());
      Own.pop_back();
      HasBody = true;
      SaveFormat = Note.Document->GetMVFOptions().Contains(mvfoSaveBinary) ? mvfsfBinary : mvfsfText;
    }
    // Texts, names and sequence names from the document stay on their lines.
    for (std::string& Line : Own) Lines.push_back(MVFSingleLine(Line));
  }
  const bool IsNote = Item.InheritsFrom(TCustomMVNoteItemInfo::ClassInfo);
  if (HasBody && !IsNote) Lines.push_back(MVFSingleLine(ClassLine));
  Lines.insert(Lines.end(), Extra.begin(), Extra.end());
  const int32_t Count = int32_t(Lines.size()) + (HasBody ? 1 : 0);

  std::string Header = Format("%d %d %s %d %d %s", {Item.StyleNo, Count, ParaRefText(Data, Item.ParaNo, ContinueLine),
                                                    Options, SaveFormat, MVFTagToText(Item.Tag)});
  const std::string Tail = MVFItemHeaderTail(Item);
  if (!Tail.empty()) Header += " " + Tail;
  MVFWriteStringLine(Stream, Header);
  for (const std::string& Line : Lines) MVFWriteStringLine(Stream, Line);
  if (!HasBody) return;
  if (SaveFormat == mvfsfBinary)
    MVFWriteBinaryBlock(Stream, Body);
  else if (IsNote)
    MVFWriteStringLine(Stream, Body);  // already hexadecimal
  else
    MVFWriteStringLine(Stream, MVFStringToHexText(Body));
}

bool ReadItemMVFHeaderTail(TCustomMVItemInfo& Item, std::string_view Cursor, TMVFItemReadState& State) {
  const bool Empty = MVFAtLineEnd(Cursor);
  if (Item.StyleNo == mvsBreak) {
    auto& Break = static_cast<TMVBreakItemInfo&>(Item);
    if (Empty) {
      Break.LineColor = clNone;
      Break.BreakStyle = 0;
      Break.LineWidth = 1;
      return true;
    }
    int32_t Color = 0, Style = 0, Width = 0;
    if (!MVFReadInteger(Cursor, Color) || !MVFReadInteger(Cursor, Style) || !MVFReadInteger(Cursor, Width)) return false;
    Break.LineColor = Color;
    Break.BreakStyle = uint8_t(Style);
    Break.LineWidth = uint8_t(Width);
    return true;
  }
  if (Item.StyleNo == mvsTab) {
    if (Empty) return true;
    int32_t Style = 0;
    if (!MVFReadInteger(Cursor, Style)) return false;
    Item.SetOwnTextStyleNo(Style);
    return true;
  }
  if (Item.InheritsFrom(TMVMarkerItemInfo::ClassInfo))
    return static_cast<TMVMarkerItemInfo&>(Item).ReadMVFHeaderTail(Cursor);
  if (Item.InheritsFrom(TMVBulletItemInfo::ClassInfo)) {
    auto& Bullet = static_cast<TMVBulletItemInfo&>(Item);
    int32_t ListNo = 0, Index = 0;
    if (!MVFReadInteger(Cursor, ListNo) || !MVFReadInteger(Cursor, Index)) return false;
    int32_t HotIndex = Index;
    const bool Hot = Item.InheritsFrom(TMVHotspotItemInfo::ClassInfo);
    if (Hot && !MVFAtLineEnd(Cursor) && !MVFReadInteger(Cursor, HotIndex)) return false;
    // Without an image list the item stays without one and is dropped as invalid.
    TCustomImageList* Images = State.Data != nullptr ? ImageListOfNumber(*State.Data, ListNo) : nullptr;
    // An index the list does not have is a warning; it becomes 0 when allowed, else the record
    // is bad.
    const auto Check = [&](int32_t& Value) {
      if (Images == nullptr || Value < Images->Count()) return true;
      State.Warnings |= 8;
      if (!State.ConvLargeImageIndexToZero) return false;
      Value = 0;
      return true;
    };
    if (!Check(Index) || (Hot && !Check(HotIndex))) return false;
    Bullet.ImageList = Images;
    Bullet.ImageIndex = Index;
    if (Hot) static_cast<TMVHotspotItemInfo&>(Item).HotImageIndex = HotIndex;
    return true;
  }
  if (Item.InheritsFrom(TMVRectItemInfo::ClassInfo)) {
    auto& Rect = static_cast<TMVRectItemInfo&>(Item);
    if (Empty) {
      Rect.VAlign = mvvaBaseline;
      return true;
    }
    int32_t VAlign = 0;
    if (!MVFReadInteger(Cursor, VAlign)) return false;
    if (VAlign < int32_t(mvvaBaseline) || VAlign > int32_t(mvvaAbsMiddle)) VAlign = int32_t(mvvaBaseline);
    Rect.VAlign = TMVVAlign(VAlign);
    return true;
  }
  return true;
}

bool ItemReadsMVFLines(const TCustomMVItemInfo& Item) {
  if (const TMVFItemHandler* Handler = HandlerOf(Item)) return bool(Handler->ReadLine);
  return Item.StyleNo == mvsBreak || Item.StyleNo == mvsTab || AsPicture(Item) != nullptr ||
         AsControl(Item) != nullptr || AsBullet(Item) != nullptr || AsMarker(Item) != nullptr ||
         AsLabel(Item) != nullptr;
}

bool ItemMVFLineIsBinary(const TCustomMVItemInfo& Item, int32_t SaveFormat, int32_t LineIndex, int32_t Count) {
  if (const TMVFItemHandler* Handler = HandlerOf(Item))
    return Handler->LineIsBinary && Handler->LineIsBinary(SaveFormat, LineIndex, Count);
  if (Item.InheritsFrom(TCustomMVNoteItemInfo::ClassInfo))
    return SaveFormat == mvfsfBinary && LineIndex == Count - 1;
  const bool HasData = AsPicture(Item) != nullptr || AsControl(Item) != nullptr;
  return HasData && SaveFormat == mvfsfBinary && Count >= 3 && LineIndex == Count - 1;
}

bool ReadItemMVFLine(TCustomMVItemInfo& Item, std::string_view Line, int32_t LineIndex, int32_t Count,
                     int32_t SaveFormat, TMVFItemReadState& State) {
  if (const TMVFItemHandler* Handler = HandlerOf(Item))
    return Handler->ReadLine && Handler->ReadLine(Item, Line, LineIndex, Count, SaveFormat, State);
  const std::string Text(Line);
  if (auto* Label = AsLabel(Item)) {
    // A note's last line is its document; a record too short to hold one is damaged.
    if (auto* Note = AsNote(Item)) {
      if (Count < LabelOwnLineCount(Item) + 1) return false;
      if (LineIndex == Count - 1) return Note->ReadMVFDocumentLine(Text, SaveFormat == mvfsfBinary);
    }
    if (LineIndex == LabelNameLine(Item)) State.Name = Text;
    // Number lines that are not integers raise; the reader reports the record as bad.
    if (LineIndex < LabelOwnLineCount(Item)) return Label->ReadMVFLine(Text, LineIndex);
    ReadMVFExtraProperty(Item, Text);
    return true;
  }
  if (Item.StyleNo == mvsBreak || Item.StyleNo == mvsTab || AsMarker(Item) != nullptr) {
    ReadMVFExtraProperty(Item, Text);
    return true;
  }
  auto* Picture = Item.InheritsFrom(TMVGraphicItemInfo::ClassInfo) ? static_cast<TMVGraphicItemInfo*>(&Item) : nullptr;
  auto* Control = Item.InheritsFrom(TMVControlItemInfo::ClassInfo) ? static_cast<TMVControlItemInfo*>(&Item) : nullptr;
  const bool WithBody = (Picture != nullptr || Control != nullptr) && SaveFormat != mvfsfNoBody && Count >= 3;
  if (LineIndex == 0) {
    State.Name = Text;
    // Stored without its body, the picture or control is the application's, asked for by the
    // item's name and tag.
    if (SaveFormat == mvfsfNoBody && State.Data != nullptr) {
      if (Picture != nullptr) Picture->Graphic = State.Data->MVFPictureNeeded(Text, Item.Tag);
      if (Control != nullptr) AdoptControl(*Control, State.Data->MVFControlNeeded(Text, Item.Tag), State.Data);
    }
    return true;
  }
  if (!WithBody) {
    const std::string FileName = Picture != nullptr ? Picture->ImageFileName : std::string();
    ReadMVFExtraProperty(Item, Text);
    // A picture that has none yet is asked for again by the file name a line gives it.
    if (Picture != nullptr && !Picture->Graphic && SaveFormat == mvfsfNoBody && State.Data != nullptr &&
        !Picture->ImageFileName.empty() && Picture->ImageFileName != FileName)
      Picture->Graphic = State.Data->MVFPictureNeeded(Picture->ImageFileName, Item.Tag);
    return true;
  }
  if (LineIndex == 1) {
    if (Picture != nullptr) {
      Picture->Graphic = MVFCreateGraphic(Text);
      if (!Picture->Graphic) {
        State.Warnings |= 1;
        return State.IgnoreUnknownPictures;
      }
      return true;
    }
    // Only a class the control factory makes is read; for any other the item keeps no control.
    State.ClassName = MVFIsControlClass(Text) ? Text : std::string();
    return true;
  }
  if (LineIndex < Count - 1) {
    ReadMVFExtraProperty(Item, Text);
    return true;
  }
  // The data line.
  if (Control != nullptr) {
    std::string Bytes;
    if (SaveFormat == mvfsfBinary)
      Bytes = Text;
    else if (!MVFHexTextToBytes(Line, Bytes))
      return false;
    if (!State.ClassName.empty()) {
      try {
        AdoptControl(*Control, MVFCreateControl(State.ClassName, Bytes), State.Data);
      } catch (const Exception& E) {
        State.Reason = "the stream of its " + State.ClassName + " control is not valid: " + E.Message();
      } catch (...) {
        State.Reason = "the stream of its " + State.ClassName + " control is not valid";
      }
    } else {
      State.Reason = "its control class is not registered";
    }
    if (Control->Control) return true;
    State.Warnings |= 2;
    return State.IgnoreUnknownControls;
  }
  if (!Picture->Graphic) return true;  // unknown class, ignored
  std::string Bytes;
  bool Converted = true;
  if (SaveFormat == mvfsfBinary)
    Bytes = Text;
  else
    Converted = MVFHexTextToBytes(Line, Bytes) || (Bytes = MVFHexTextToString(Line), false);
  try {
    TMemoryStream Stream;
    MVFWriteString(Stream, Bytes);
    Stream.SetPosition(0);
    Picture->Graphic->LoadFromStream(Stream);
  } catch (...) {
    // Damaged picture data never stop the read: the placeholder takes the picture's place.
    Picture->Graphic = State.InvalidPicture != nullptr ? State.InvalidPicture->Clone() : nullptr;
    State.Warnings |= 64;
  }
  return Converted;
}

}  // namespace mvx
