/*
 * Converts documents to and from an XML tree whose root holds the sections "style", "bullets",
 * "print" and "document". Saving builds the whole tree before any text is written. Loading
 * replaces the target's content: everything is read into a scratch document and style sheet first,
 * and the target takes it over only when that has worked. Insertion adds to the target directly,
 * and the stream variant rehearses it on copies beforehand. The functions that answer bool catch
 * Exception, record its message as the failure reason and return false.
 */
#include "formats/xml/XMLDocument.h"

#include <algorithm>
#include <memory>

#include "engine/model/ControlItem.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/MVStyle.h"
#include "engine/model/Notes.h"
#include "engine/layout/MarrowView.h"
#include "engine/layout/PrintComponent.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "formats/xml/XMLTree.h"
#include "formats/xml/XMLViewSettings.h"
#include "platform/FailureReason.h"
#include "platform/Format.h"
#include "platform/Stream.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/ImageList.h"

namespace mvx {

namespace {

// The document's option switches kept on "document".
constexpr struct {
  // Must be lower case, because LoadSettings lowers the attribute's name before comparing. The
  // same holds for the tables below.
  const char* Name;
  TMVOption Option;
} OptionSwitches[] = {
    {"scrolltoend", mvoScrollToEnd},         {"singleclick", mvoSingleClick},
    {"clienttextwidth", mvoClientTextWidth}, {"showcheckpoints", mvoShowCheckpoints},
    {"showpagebreaks", mvoShowPageBreaks},   {"autocopytext", mvoAutoCopyText},
    {"autocopyunitext", mvoAutoCopyUnicodeText}, {"autocopyrtf", mvoAutoCopyRTF},
    {"autocopyopt", mvoAutoCopyMVF},         {"autocopyimage", mvoAutoCopyImage},
    {"formatinvalidate", mvoFormatInvalidate}, {"dblclickselectword", mvoDblClickSelectsWord},
    {"rightclickdeselect", mvoRClickDeselects},
};

// Only RTF options that map straight to a "0" or "1" belong here. The inverted JPEG switch and the
// three-way picture format are handled by name in SaveSettings and LoadSettings.
constexpr struct {
  const char* Name;
  TMVRTFOption Option;
} RTFSwitches[] = {
    {"rtfsavestylesheet", mvrtfSaveStyleSheet},
    {"rtfunicodetoansi", mvrtfDuplicateUnicode},
    {"rtfemftowmf", mvrtfSaveEMFAsWMF},
};

// For mvfoSavePicturesBody, LoadSettings also accepts the name "mvfautosaveimages"; saving writes
// just the name in this table.
constexpr struct {
  const char* Name;
  TMVFOption Option;
} MVFSwitches[] = {
    {"optautosaveimages", mvfoSavePicturesBody}, {"optautosavecontrols", mvfoSaveControlsBody},
    {"optusestylenames", mvfoUseStyleNames},     {"optsavetextstyles", mvfoSaveTextStyles},
    {"optsaveparastyles", mvfoSaveParaStyles},   {"optsavebinary", mvfoSaveBinary},
    {"optsavebackground", mvfoSaveBack},         {"optsavelayout", mvfoSaveLayout},
};

// Changes the set only for exactly "1" or "0". Any other text, the empty string included, leaves
// the member as it was, so callers may pass an empty default for a missing attribute.
template <class TSetType, class TEnum>
void ReadSwitchInto(const std::string& Value, TSetType& Set, TEnum Member) {
  if (Value == "1") Set.Include(Member);
  if (Value == "0") Set.Exclude(Member);
}

void SaveSettings(TXMLTag& Element, const TCustomMVData& Data) {
  const TMVOptions Options = Data.GetOptions();
  for (const auto& S : OptionSwitches) XMLAddSwitch(Element, S.Name, Options.Contains(S.Option));
  const TMVRTFOptions RTF = Data.GetRTFOptions();
  for (const auto& S : RTFSwitches) XMLAddSwitch(Element, S.Name, RTF.Contains(S.Option));
  // Written inverted: "1" means that mvrtfSaveJpegAsJpeg is off. LoadSettings turns it back.
  XMLAddSwitch(Element, "rtftransformjpeg", !RTF.Contains(mvrtfSaveJpegAsJpeg));
  // The bitmap option wins if both are set, and "wmf" stands for neither.
  XMLAddText(Element, "rtfdefaultimgformat", RTF.Contains(mvrtfSaveBitmapDefault) ? "bmp"
                                             : RTF.Contains(mvrtfSaveEMFDefault)  ? "emf"
                                                                                   : "wmf");
  const TMVFOptions MVF = Data.GetMVFOptions();
  for (const auto& S : MVFSwitches) XMLAddSwitch(Element, S.Name, MVF.Contains(S.Option));
}

void LoadSettings(const TXMLTag& Element, TCustomMVData& Data) {
  // Reading starts from the options Data already has, so a switch that the element lacks keeps its
  // present state.
  TMVOptions Options = Data.GetOptions();
  TMVRTFOptions RTF = Data.GetRTFOptions();
  TMVFOptions MVF = Data.GetMVFOptions();
  for (int32_t I = 0; I < Element.Attributes.Count(); ++I) {
    const TXMLAttr& A = *Element.Attributes.Items(I);
    const std::string Name = XMLLower(A.Name);
    for (const auto& S : OptionSwitches)
      if (Name == S.Name) ReadSwitchInto(A.Value, Options, S.Option);
    for (const auto& S : RTFSwitches)
      if (Name == S.Name) ReadSwitchInto(A.Value, RTF, S.Option);
    for (const auto& S : MVFSwitches)
      if (Name == S.Name || (Name == "mvfautosaveimages" && S.Option == mvfoSavePicturesBody))
        ReadSwitchInto(A.Value, MVF, S.Option);
    if (Name == "rtftransformjpeg") {  // inverted: pictures are transformed unless JPEG stays JPEG
      if (A.Value == "1") RTF.Exclude(mvrtfSaveJpegAsJpeg);
      if (A.Value == "0") RTF.Include(mvrtfSaveJpegAsJpeg);
    }
    if (Name == "rtfdefaultimgformat") {
      const std::string Format = XMLLower(A.Value);
      if (Format == "bmp") RTF.Include(mvrtfSaveBitmapDefault);
      // The bitmap option has to go as well, since it takes precedence over EMF when both are set.
      // For "bmp" the EMF option can stay for the same reason.
      if (Format == "emf") RTF.Exclude(mvrtfSaveBitmapDefault).Include(mvrtfSaveEMFDefault);
      if (Format == "wmf") RTF.Exclude(mvrtfSaveBitmapDefault).Exclude(mvrtfSaveEMFDefault);
    }
  }
  Data.SetOptions(Options);
  Data.SetRTFOptions(RTF);
  Data.SetMVFOptions(MVF);
}

// --- Bullet image lists --------------------------------------------------------------------

using TBulletImages = std::vector<std::pair<const TCustomImageList*, int32_t>>;

// Gathers the distinct pairs of image list and index in the order they are first met, going down
// into table cells. The check on FirstItem also covers an empty document, for which the save
// functions pass 0 and -1.
void CollectBulletImages(TCustomMVData& Data, int32_t FirstItem, int32_t LastItem, TBulletImages& Images) {
  if (FirstItem < 0 || FirstItem >= Data.GetItemCount()) return;
  // Needed for the recursive call, which passes the cell's item count as the last item: a cell
  // with 3 items passes 3 and is cut to 2.
  LastItem = std::min(LastItem, Data.GetItemCount() - 1);
  for (int32_t I = FirstItem; I <= LastItem; ++I) {
    TCustomMVItemInfo& Item = *Data.GetItem(I);
    if (Item.StyleNo == mvsBullet) {
      const auto& Bullet = static_cast<const TMVBulletItemInfo&>(Item);
      const std::pair<const TCustomImageList*, int32_t> Entry(Bullet.ImageList, Bullet.ImageIndex);
      // Two bullets are the same picture only if both the list pointer and the index match; equal
      // pictures in different lists are saved separately. Bullets without a list add nothing.
      if (Bullet.ImageList != nullptr && std::find(Images.begin(), Images.end(), Entry) == Images.end())
        Images.push_back(Entry);
    }
    if (Item.StyleNo != mvsTable) continue;
    auto& Table = static_cast<TMVTableItemInfo&>(Item);
    for (int32_t R = 0; R < Table.GetRowCount(); ++R)
      for (int32_t C = 0; C < Table.GetColCount(); ++C)
        if (TMVTableCellData* Cell = Table.GetCell(R, C)) CollectBulletImages(*Cell, 0, Cell->GetItemCount(), Images);
  }
}

void SaveBulletImages(TXMLTag& Element, const TBulletImages& Images, bool SaveImgToFiles) {
  for (const auto& [List, Index] : Images) {
    TBitmap Bitmap;
    List->GetBitmap(Index, Bitmap);
    // The tag's name tells LoadBulletImages how to read the text: "img" holds the picture data
    // itself, "imgsource" the name of a file relative to the tree's base path.
    TXMLTag& Tag = *Element.Children.Add(SaveImgToFiles ? "imgsource" : "img", &Element, Element.Tree);
    Tag.Text = SaveImgToFiles ? XMLSavePictureFile(Bitmap, Element.Tree->BaseFilePath, "bullet", "bmp")
                              : XMLPictureData(Bitmap);
  }
}

// Turns each readable picture into a new image list. ImageLists keeps the list, while the reader
// only receives a pointer in BulletLists, so the collection has to outlive the reader. Children
// with other names are passed over.
void LoadBulletImages(const TXMLTag& Element, TMVXMLItemReader& Reader) {
  for (int32_t I = 0; I < Element.Children.Count(); ++I) {
    const TXMLTag& Child = *Element.Children.Items(I);
    const std::string Name = XMLLower(Child.Name);
    std::unique_ptr<TBitmap> Bitmap;
    if (Name == "img") Bitmap = XMLBitmapFromData(Child.Text);
    if (Name == "imgsource") Bitmap = XMLBitmapFromFile(Element.Tree->BaseFilePath + Child.Text);
    if (Bitmap) Reader.BulletLists.push_back(&Reader.ImageLists.AddNew(*Bitmap, true));
  }
}

// The print component's millimetre settings, in the order written.
constexpr struct {
  const char* Name;
  // A pointer to member, so that MVXMLSavePrint and MVXMLLoadPrint work from the same row and a
  // new length needs only one more entry.
  int32_t TMVPrint::*Member;
} PrintLengths[] = {
    {"bottommargin", &TMVPrint::BottomMarginMM}, {"leftmargin", &TMVPrint::LeftMarginMM},
    {"rightmargin", &TMVPrint::RightMarginMM},   {"topmargin", &TMVPrint::TopMarginMM},
    {"headermarginy", &TMVPrint::HeaderYMM},     {"footermarginy", &TMVPrint::FooterYMM},
};

// Sections stand in the file in the order of these calls. The code page is set for the tag's name
// and its text alike.
TXMLTag& AddSection(TXMLTag& Root, const char* Name, uint32_t CodePage) {
  TXMLTag* Tag = Root.Children.Add(Name, &Root, Root.Tree);
  Tag->NameCodePage = Tag->TextCodePage = CodePage;
  return *Tag;
}

// --- Scratch copies ------------------------------------------------------------------------

void CopyStyleSheet(const TMVStyle& From, TMVStyle& To) {
  // The default code page is not among the copied properties; LoadXMLFromRoot sets it on its
  // scratch style separately.
  To.SetTextStyles(From.TextStyles());
  To.SetParaStyles(From.ParaStyles());
  To.SetListStyles(From.ListStyles());
  To.SetInactiveSelColor(From.InactiveSelColor());
  To.SetInactiveSelTextColor(From.InactiveSelTextColor());
}

// A note keeps the tree of the document it went into. Notes inside tables (and inside notes)
// went into the scratch document's tree and do not move with their tables: they are told the
// tree they are in now.
void ReanchorNotes(TCustomMVData& Document) {
  for (int32_t I = 0; I < Document.GetItemCount(); ++I) {
    if (auto* Note = dynamic_cast<TCustomMVNoteItemInfo*>(Document.GetItem(I))) {
      // The owner is the data that directly holds the note, so a note in a table cell gets the
      // cell and not the outer document.
      Note->SetOwnerData(&Document);
      ReanchorNotes(*Note->Document);
    }
    // Other sub-documents of the item are searched too, so that notes at any depth are reached.
    for (TCustomMVData* Sub : Document.SubDocumentsOf(I)) ReanchorNotes(*Sub);
  }
}

// Parses the stream into Tree and answers its "mvdxml" element; null (with the reason recorded)
// for text that is incomplete or malformed or has no such element.
const TXMLTag* ParseRoot(TStream& Stream, const std::string& BaseFilePath, TXMLTree& Tree) {
  // The base path belongs to the tree because relative picture names are resolved through it
  // later. The tag answered by this function lives in Tree, so the caller must keep Tree as long
  // as it uses the tag.
  Tree.BaseFilePath = BaseFilePath;
  if (!Tree.LoadFromStream(Stream)) {
    RecordFailureReason("the XML text is incomplete or malformed");
    return nullptr;
  }
  // Only the first top-level element is considered; its name is compared without regard to case.
  const TXMLTag* Root = Tree.Children.Count() > 0 ? Tree.Children.Items(0) : nullptr;
  if (Root == nullptr || XMLLower(Root->Name) != MVXMLRootName) {
    RecordFailureReason(Format("the file has no \"%s\" document element", {std::string(MVXMLRootName)}));
    return nullptr;
  }
  return Root;
}

// Reads Root's style sheet and items into Data at Index; the document's settings stay.
void InsertDocument(TCustomMVData& Data, TMVStyle& Style, const TXMLTag& Root, const TMVXMLLoadOptions& Options,
                    TMVXMLImageLists& ImageLists, int32_t& Index, int32_t& ItemCount) {
  TMVXMLItemReader Reader{Style, ImageLists};
  // Styles come first: loading them fills the three maps in Reader from which the items' style
  // numbers are translated.
  MVXMLLoadStyles(Root.Children.FindTag("style"), Style, Options.StyleLoadingMode, Reader.ListStyleMap,
                  Reader.ParaStyleMap, Reader.TextStyleMap, &ImageLists);
  // The bullet pictures must be in Reader before the items are read.
  if (const TXMLTag* Bullets = Root.Children.FindTag("bullets")) LoadBulletImages(*Bullets, Reader);
  const TXMLTag* Document = Root.Children.FindTag("document");
  // A root without "document" is no error: the styles have been taken in, while Index and
  // ItemCount keep the values they came with.
  if (Document == nullptr) return;
  // The tag mode is taken from Data and not from the file, so a caller that wants the file's
  // "stringtags" to count must apply it to Data first, as MVXMLLoadDocument does.
  Reader.TagsAreStrings = Data.GetOptions().Contains(mvoTagsArePChars);
  Reader.IgnoreUnknownPictures = Data.GetMVFOptions().Contains(mvfoIgnoreUnknownPicFmt);
  Reader.IgnoreUnknownControls = Data.GetMVFOptions().Contains(mvfoIgnoreUnknownCtrls);
  Reader.OnLoadControl = Options.OnLoadControl;
  Reader.OnUnknownTag = Options.OnUnknownTag;
  MVXMLLoadItems(Data, *Document, Reader, Index, ItemCount, true);
}

// Keeps the trailing slash, since picture names are appended to it directly: "docs/a.xml" gives
// "docs/", and a bare "a.xml" gives an empty string.
std::string FolderOfFile(const std::string& FileName) {
  const size_t Slash = FileName.rfind('/');
  return Slash == std::string::npos ? std::string() : FileName.substr(0, Slash + 1);
}

}  // namespace

void MVXMLSavePrint(TXMLTag& Element, const TMVPrint& Print) {
  for (const auto& L : PrintLengths) XMLAddInt(Element, L.Name, Print.*L.Member);
  XMLAddSwitch(Element, "mirrormargins", Print.MirrorMargins);
  XMLAddSwitch(Element, "previewcorrect", Print.PreviewCorrection);
  // The attribute says whether the background is printed, the property whether it is transparent,
  // so the value is inverted here and again when loading.
  XMLAddSwitch(Element, "printback", !Print.TransparentBackground());
}

// Goes through the attributes that are there, so settings the element does not mention keep their
// values.
void MVXMLLoadPrint(const TXMLTag& Element, TMVPrint& Print) {
  for (int32_t I = 0; I < Element.Attributes.Count(); ++I) {
    const TXMLAttr& A = *Element.Attributes.Items(I);
    const std::string Name = XMLLower(A.Name);
    // The present length is handed over as the fallback for text that is not an integer.
    for (const auto& L : PrintLengths)
      if (Name == L.Name) Print.*L.Member = XMLIntegerOr(A.Value, Print.*L.Member);
    if (Name == "mirrormargins") XMLReadSwitch(A.Value, Print.MirrorMargins);
    if (Name == "previewcorrect") XMLReadSwitch(A.Value, Print.PreviewCorrection);
    if (Name == "printback") {
      // Starts from the current state, so that a value which XMLReadSwitch does not take changes
      // nothing.
      bool Back = !Print.TransparentBackground();
      XMLReadSwitch(A.Value, Back);
      Print.SetTransparentBackground(!Back);
    }
  }
}

// Adds the sections to Root for the given range of items. Styles, bullets and print settings
// appear only when asked for or present; "document" is always added.
void MVXMLSaveDocument(TCustomMVData& Data, const TMVStyle& Style, TXMLTag& Root, const TMVXMLSaveOptions& Options,
                       int32_t StartItem, int32_t StartOffs, int32_t EndItem, int32_t EndOffs) {
  const uint32_t CodePage = Style.DefCodePage();
  if (Options.SaveStyles) MVXMLSaveStyles(AddSection(Root, "style", CodePage), Style, Options.SaveStyleNames,
                                          Options.SaveImgToFiles);
  TMVXMLItemWriter Writer{Style};
  Writer.Defaults = Options.Defaults;
  Writer.UseStyleNames = Options.UseStyleNames;
  // The writer's tag mode and the "stringtags" attribute below come from the same option, so the
  // file states how its own tags were written.
  Writer.TagsAreStrings = Data.GetOptions().Contains(mvoTagsArePChars);
  Writer.SaveImgToFiles = Options.SaveImgToFiles;
  Writer.SaveLineBreaks = Options.SaveLineBreaks;
  Writer.OnSaveControl = Options.OnSaveControl;
  Writer.OnUnknownItem = Options.OnUnknownItem;
  // Done before the items are written, because the writer carries this list while saving them. It
  // covers just the items of the requested range.
  CollectBulletImages(Data, StartItem, EndItem, Writer.BulletImages);
  if (!Writer.BulletImages.empty())
    SaveBulletImages(AddSection(Root, "bullets", CodePage), Writer.BulletImages, Options.SaveImgToFiles);
  if (Options.Print != nullptr) MVXMLSavePrint(AddSection(Root, "print", CodePage), *Options.Print);
  TXMLTag& Document = AddSection(Root, "document", CodePage);
  // Written even without SaveBackground, since a reader needs it to understand the items' tags.
  XMLAddSwitch(Document, "stringtags", Writer.TagsAreStrings);
  // View settings need both the option and a view, whereas the data's own switches are saved
  // without a view as well.
  if (Options.SaveBackground && Options.View != nullptr)
    MVXMLSaveViewSettings(Document, *Options.View, Options.SaveImgToFiles);
  if (Options.SaveBackground) SaveSettings(Document, Data);
  if (Options.SaveBackground && Options.View != nullptr) MVXMLSaveViewKindSettings(Document, *Options.View);
  MVXMLSaveItems(Data, Document, Writer, StartItem, StartOffs, EndItem, EndOffs, true);
}

// Appends the document in Root to Data; nothing is cleared here. LoadXMLFromRoot calls it with an
// empty scratch document.
void MVXMLLoadDocument(TCustomMVData& Data, TMVStyle& Style, const TXMLTag& Root, const TMVXMLLoadOptions& Options,
                       TMVXMLImageLists& ImageLists) {
  if (const TXMLTag* Document = Root.Children.FindTag("document")) {
    TMVOptions DataOptions = Data.GetOptions();
    // Without the attribute the empty default leaves the tag mode as it is.
    if (Options.LoadTagMode) ReadSwitchInto(Document->AttrOr("stringtags", ""), DataOptions, mvoTagsArePChars);
    // Has to precede InsertDocument, which reads the tag mode back from Data.
    Data.SetOptions(DataOptions);
    if (Options.LoadBackground) LoadSettings(*Document, Data);
  }
  // The item count as index means insertion at the end.
  int32_t Index = Data.GetItemCount(), Count = 0;
  InsertDocument(Data, Style, Root, Options, ImageLists, Index, Count);
}

bool SaveXMLToStream(TCustomMVData& Data, const TMVStyle& Style, TStream& Stream, const TMVXMLSaveOptions& Options) {
  try {
    TXMLTree Tree(Options.Encoding);
    TXMLTag& Root = *Tree.Children.Add(MVXMLRootName, &Tree, &Tree);
    // Item 0 to the last item with offsets of -1 asks for the whole document. An empty one gives
    // -1 as its last item.
    MVXMLSaveDocument(Data, Style, Root, Options, 0, -1, Data.GetItemCount() - 1, -1);
    Tree.SaveToStream(Stream, Options.Indent);
    return true;
  } catch (const Exception& E) {
    RecordFailureReason(E.Message());
    return false;
  }
}

bool SaveXMLToFile(TCustomMVData& Data, const TMVStyle& Style, const std::string& FileName,
                   const TMVXMLSaveOptions& Options) {
  try {
    TXMLTree Tree(Options.Encoding);
    // With SaveImgToFiles the pictures are written as files under this path, so it must be set
    // before the document is saved into the tree.
    Tree.BaseFilePath = FolderOfFile(FileName);
    TXMLTag& Root = *Tree.Children.Add(MVXMLRootName, &Tree, &Tree);
    MVXMLSaveDocument(Data, Style, Root, Options, 0, -1, Data.GetItemCount() - 1, -1);
    // Opened only after the tree is complete, so an exception while building it comes before the
    // target file is involved.
    TAtomicFileStream Stream(FileName);
    Tree.SaveToStream(Stream, Options.Indent);
    // Comes last: if SaveToStream throws, the commit is not reached.
    Stream.Commit();
    return true;
  } catch (const Exception& E) {
    RecordFailureReason(E.Message());
    return false;
  }
}

bool LoadXMLFromStream(TCustomMVData& Data, TMVStyle& Style, TStream& Stream, const TMVXMLLoadOptions& Options,
                       TMVXMLImageLists& ImageLists, const std::string& BaseFilePath) {
  try {
    TXMLTree Tree("");
    const TXMLTag* Root = ParseRoot(Stream, BaseFilePath, Tree);
    // Root points into Tree, so all loading happens while Tree is in scope. For a null root
    // ParseRoot has already recorded the reason.
    return Root != nullptr && LoadXMLFromRoot(Data, Style, *Root, Options, ImageLists);
  } catch (const Exception& E) {
    RecordFailureReason(E.Message());
    return false;
  }
}

// Replaces the content of Data and Style by that of Root. All reading of styles and items happens
// on scratch objects, so an exception from it leaves the target untouched.
bool LoadXMLFromRoot(TCustomMVData& Data, TMVStyle& Style, const TXMLTag& Root, const TMVXMLLoadOptions& Options,
                     TMVXMLImageLists& ImageLists) {
  try {
    TMVStyle ScratchStyle;
    CopyStyleSheet(Style, ScratchStyle);
    ScratchStyle.SetDefCodePage(TMVCodePage(Style.DefCodePage()));
    TMVStandaloneData Scratch(&ScratchStyle);
    // The scratch document starts with the target's options, because settings that the file lacks
    // are meant to keep their present values.
    Scratch.SetOptions(Data.GetOptions());
    Scratch.SetMVFOptions(Data.GetMVFOptions());
    TMVXMLImageLists ScratchLists;
    MVXMLLoadDocument(Scratch, ScratchStyle, Root, Options, ScratchLists);
    // Everything was read: the target takes it over, the viewer's settings first (a colour
    // among them that does not convert still leaves the document as it was).
    const TXMLTag* Document = Root.Children.FindTag("document");
    if (Document != nullptr && Options.LoadBackground && Options.View != nullptr)
      MVXMLLoadViewSettings(*Document, *Options.View);
    // The items were read against the scratch style sheet, so Style has to take over that sheet
    // along with them.
    CopyStyleSheet(ScratchStyle, Style);
    Data.Clear();
    Data.SetOptions(Scratch.GetOptions());
    Data.SetMVFOptions(Scratch.GetMVFOptions());
    Data.MoveItemsFrom(&Scratch);
    // Follows the move, since only then do the items have their final place in Data.
    ReanchorNotes(Data);
    // The reader was given pointers to these lists for its bullets, so they pass to the caller's
    // collection instead of ending with ScratchLists.
    for (auto& List : ScratchLists.Lists) ImageLists.Lists.push_back(std::move(List));
    if (const TXMLTag* Print = Root.Children.FindTag("print"); Print != nullptr && Options.Print != nullptr)
      MVXMLLoadPrint(*Print, *Options.Print);
    // Formatting waits until items, styles and settings are all in place.
    if (Options.View != nullptr) Options.View->Format();
    return true;
  } catch (const Exception& E) {
    RecordFailureReason(E.Message());
    return false;
  }
}

// Inserts at Index, which may equal the item count to append. FirstItem and ItemCount tell the
// caller what was added.
bool InsertXMLFromStreamAt(TCustomMVData& Data, TMVStyle& Style, TStream& Stream, int32_t Index,
                           const TMVXMLLoadOptions& Options, TMVXMLImageLists& ImageLists, int32_t& FirstItem,
                           int32_t& ItemCount, const std::string& BaseFilePath) {
  try {
    if (Index < 0 || Index > Data.GetItemCount()) {
      RecordFailureReason("the insertion point is outside the document");
      return false;
    }
    TXMLTree Tree("");
    const TXMLTag* Root = ParseRoot(Stream, BaseFilePath, Tree);
    // The order matters: the trial run stops the chain before Data is changed. Root is therefore
    // read twice, and handlers in Options such as OnLoadControl can be called twice for the same
    // tag.
    return Root != nullptr && CheckXMLInsertion(Data, Style, *Root, Index, Options) &&
           InsertXMLFromRootAt(Data, Style, *Root, Index, Options, ImageLists, FirstItem, ItemCount);
  } catch (const Exception& E) {
    RecordFailureReason(E.Message());
    return false;
  }
}

bool CheckXMLInsertion(const TCustomMVData& Data, const TMVStyle& Style, const TXMLTag& Root, int32_t Index,
                       const TMVXMLLoadOptions& Options) {
  try {
    // A trial run on copies: whatever it raises leaves Data and Style alone.
    TMVStyle ScratchStyle;
    CopyStyleSheet(Style, ScratchStyle);
    TMVStandaloneData Scratch(&ScratchStyle);
    // The same options as the target, so that tags and unknown pictures or controls are treated in
    // the trial as they will be in the real insertion.
    Scratch.SetOptions(Data.GetOptions());
    Scratch.SetMVFOptions(Data.GetMVFOptions());
    TMVXMLImageLists ScratchLists;
    // A line stands for the items before the insertion point (a "check" first refers to it).
    if (Index > 0) Scratch.AddTextNoTag("", 0, 0);
    // Insertion goes after that line, or at 0 for an Index of 0; the real position has no
    // influence otherwise. The resulting index and count are dropped.
    int32_t ScratchIndex = Scratch.GetItemCount(), ScratchCount = 0;
    InsertDocument(Scratch, ScratchStyle, Root, Options, ScratchLists, ScratchIndex, ScratchCount);
    return true;
  } catch (const Exception& E) {
    RecordFailureReason(E.Message());
    return false;
  }
}

// Works on Data and Style directly, without a trial. A caller that needs all or nothing runs
// CheckXMLInsertion first, as InsertXMLFromStreamAt does.
bool InsertXMLFromRootAt(TCustomMVData& Data, TMVStyle& Style, const TXMLTag& Root, int32_t Index,
                         const TMVXMLLoadOptions& Options, TMVXMLImageLists& ImageLists, int32_t& FirstItem,
                         int32_t& ItemCount) {
  try {
    if (Index < 0 || Index > Data.GetItemCount()) {
      RecordFailureReason("the insertion point is outside the document");
      return false;
    }
    // Stored before the call because InsertDocument takes Index by reference and may move it on.
    // The count starts at 0 for a root without a "document" section.
    FirstItem = Index;
    ItemCount = 0;
    InsertDocument(Data, Style, Root, Options, ImageLists, Index, ItemCount);
    return true;
  } catch (const Exception& E) {
    RecordFailureReason(E.Message());
    return false;
  }
}

bool LoadXMLFromFile(TCustomMVData& Data, TMVStyle& Style, const std::string& FileName,
                     const TMVXMLLoadOptions& Options, TMVXMLImageLists& ImageLists) {
  try {
    // Others may still read the file while it is open, but not write to it.
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    // The file's folder becomes the base path, so that "imgsource" pictures are looked for beside
    // the document.
    return LoadXMLFromStream(Data, Style, Stream, Options, ImageLists, FolderOfFile(FileName));
  } catch (const Exception& E) {
    RecordFailureReason(E.Message());
    return false;
  }
}

}  // namespace mvx
