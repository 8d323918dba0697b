/*
 * Moves a document between a stream and a viewer by way of an XML tree in memory. Reading parses
 * the whole stream, finds the root element and then either replaces the viewer's document or
 * inserts into an editor; writing fills a tree from the viewer and streams it at the end. The file
 * operations wrap the stream ones and store BaseFilePath last, so an exception leaves it
 * unchanged. FMeta carries the meta element from a read to the next write. The format routines
 * report failure by returning false, and RaiseFailure turns that into an exception.
 */
#include "formats/xml/component/MarrowViewXML.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "formats/xml/XMLDocument.h"
#include "formats/xml/XMLTree.h"
#include "formats/xml/XMLViewSettings.h"
#include "engine/edit/EditMVData.h"
#include "engine/edit/MarrowViewEdit.h"
#include "engine/layout/MarrowView.h"
#include "engine/layout/PrintComponent.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/MVStyle.h"
#include "platform/FailureReason.h"
#include "platform/Stream.h"

namespace {

bool IsBlank(const std::string& Text) {
  return Text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Copies From's attributes, text and children below To (whose name stays). The line breaks
// between child elements, which the parser keeps as text, are not copied.
void CopyTagContent(const TXMLTag& From, TXMLTag& To) {
  // Attributes and children are added to what To already holds, while its text is overwritten, so
  // callers pass a new or cleared tag.
  for (int32_t I = 0; I < From.Attributes.Count(); ++I) {
    const TXMLAttr& A = *From.Attributes.Items(I);
    To.Attributes.Add(A.Name, A.Value);
  }
  // Blank text is dropped only beside child elements. A tag without children that holds two spaces
  // keeps them, since there they are its content.
  To.Text = From.Children.Count() > 0 && IsBlank(From.Text) ? std::string() : From.Text;
  To.TextKind = From.TextKind;
  To.NameCodePage = From.NameCodePage;
  To.TextCodePage = From.TextCodePage;
  for (int32_t I = 0; I < From.Children.Count(); ++I) {
    const TXMLTag& Child = *From.Children.Items(I);
    // The copy gets To as parent and To's tree as owner, so nothing in it points into From's tree,
    // which may be destroyed afterwards.
    TXMLTag& Copy = *To.Children.Add(Child.Name, &To, To.Tree);
    CopyTagContent(Child, Copy);
  }
}

// The name stays, so the tag can be filled again as the same element.
void ClearTag(TXMLTag& Tag) {
  Tag.Attributes.Clear();
  Tag.Children.Clear();
  Tag.Text.clear();
  Tag.TextKind = xtkAnsi;
  Tag.NameCodePage = Tag.TextCodePage = 0;
}

// The absolute folder of FileName, with its trailing slash.
std::string FolderOf(const std::string& FileName) {
  // With the error code the call does not raise when the path cannot be made absolute; the name is
  // then used as given.
  std::error_code Error;
  std::filesystem::path Full = std::filesystem::absolute(FileName, Error);
  if (Error)
    Full = FileName;
  // Dots are resolved in the text alone: "/a/b/../c.xml" becomes "/a/c.xml" and gives "/a/". The
  // parent of "/c.xml" is "/", which gets no second slash.
  std::string Folder = Full.lexically_normal().parent_path().string();
  if (Folder.empty() || Folder.back() != '/')
    Folder += '/';
  return Folder;
}

// Raises Exception with the reason the routines recorded, or Fallback.
[[noreturn]] void RaiseFailure(const std::string& Fallback) {
  throw Exception(mvx::FailureReasonOr(Fallback));
}

// Points the component's MarrowView at another viewer until the scope ends, also when it is
// left by an exception.
class TViewRedirection {
public:
  // Holds a reference to the pointer variable itself, and saves its old value before the body
  // overwrites it.
  TViewRedirection(TCustomMarrowView*& View, TCustomMarrowView* To) : FView(View), FSaved(View) {
    View = To;
  }
  ~TViewRedirection() { FView = FSaved; }
  TViewRedirection(const TViewRedirection&) = delete;
  TViewRedirection& operator=(const TViewRedirection&) = delete;

private:
  TCustomMarrowView*& FView;
  TCustomMarrowView* FSaved;
};

// Closes the editor's insertion bracket when the scope ends.
class TInsertionBracket {
public:
  // Does not open the bracket: create it only after BeginInsertion has returned true. From then on
  // each way out of the scope, early return or exception, calls EndInsertion.
  explicit TInsertionBracket(TCustomMarrowViewEdit& Editor) : FEditor(Editor) {}
  ~TInsertionBracket() { FEditor.EndInsertion(); }
  TInsertionBracket(const TInsertionBracket&) = delete;
  TInsertionBracket& operator=(const TInsertionBracket&) = delete;

private:
  TCustomMarrowViewEdit& FEditor;
};

}  // namespace

TMarrowViewXML::TMarrowViewXML()
    : FMetaTree(std::make_unique<TXMLTree>("")), FImageLists(std::make_unique<TMVXMLImageLists>()) {
  // Made once; later reads clear and refill this same tag, so the reference that Meta() returns
  // stays valid as long as the component.
  FMeta = FMetaTree->Children.Add("meta", FMetaTree.get(), FMetaTree.get());
}

TMarrowViewXML::~TMarrowViewXML() = default;

const TXMLTag& TMarrowViewXML::Meta() const {
  return *FMeta;
}

// --- Reading ---------------------------------------------------------------------------------

void TMarrowViewXML::LoadFromFile(const std::string& FileName) {
  TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
  const std::string Folder = FolderOf(FileName);
  ReadFromStream(Stream, Folder, rmReplace);
  BaseFilePath = Folder;
}

// Picture names are resolved against BaseFilePath as the owner or the last file operation left it.
void TMarrowViewXML::LoadFromStream(TStream& Stream) {
  ReadFromStream(Stream, BaseFilePath, rmReplace);
}

void TMarrowViewXML::InsertFromFile(const std::string& FileName) {
  TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
  const std::string Folder = FolderOf(FileName);
  ReadFromStream(Stream, Folder, rmInsert);
  BaseFilePath = Folder;
}

void TMarrowViewXML::InsertFromStream(TStream& Stream) {
  ReadFromStream(Stream, BaseFilePath, rmInsert);
}

void TMarrowViewXML::ReadFromStream(TStream& Stream, const std::string& Folder, TReadMode Mode) {
  // Without this a reason left by an earlier operation could be reported for this one.
  mvx::ClearFailureReason();
  // The tree lives only for this call, so whatever outlasts the call has to be copied out of it,
  // as TakeMeta does.
  TXMLTree Tree(Encoding);
  Tree.BaseFilePath = Folder;
  if (!Tree.LoadFromStream(Stream))
    RaiseFailure("the XML text is incomplete or malformed");
  const TXMLTag* Root = Tree.Children.FindTag(RootElement);
  if (Root == nullptr)
    throw EMarrowViewXMLError("No root element");
  if (Mode == rmReplace)
    ReplaceDocument(*Root);
  else
    InsertAtCaret(*Root);
}

void TMarrowViewXML::ReplaceDocument(const TXMLTag& Root) {
  // Reached only after parsing and the search for the root, so a malformed file raises even when
  // there is no viewer.
  if (MarrowView == nullptr)
    return;
  TMVStyle* Style = MarrowView->Style();
  if (Style == nullptr)
    throw Exception("the viewer has no style sheet");
  TMVXMLLoadOptions Options;
  Options.StyleLoadingMode = StyleLoadingMode;
  Options.LoadTagMode = LoadTagMode;
  Options.LoadBackground = LoadBackground;
  Options.Print = LoadPrint ? MVPrint : nullptr;
  Options.View = MarrowView;
  SetLoadEvents(Options);
  // The routines read into a scratch document and replace the viewer's only when all of it
  // was read; the meta element follows them.
  if (!mvx::LoadXMLFromRoot(MarrowView->MVData(), *Style, Root, Options, *FImageLists))
    RaiseFailure("the file could not be read");
  // Comes after the document has been replaced, so a refused file leaves the earlier meta element
  // in place.
  TakeMeta(Root);
}

void TMarrowViewXML::InsertAtCaret(const TXMLTag& Root) {
  if (MarrowView == nullptr)
    return;
  auto* Editor = dynamic_cast<TCustomMarrowViewEdit*>(MarrowView);
  if (Editor == nullptr)
    throw EMarrowViewXMLError("Insertion is allowed only in MarrowViewEdit");
  // While a table cell is edited the content goes into that cell.
  TCustomMarrowViewEdit& Target = Editor->GetInnermostEditor();
  // Event handlers get this component as Sender. During the insertion its MarrowView then names
  // the editor that receives the items, which may be a cell's editor.
  TViewRedirection Redirection(MarrowView, &Target);
  TMVStyle* Style = Target.Style();
  if (Style == nullptr)
    throw Exception("the editor has no style sheet");
  TMVEditMVData& Data = Target.EditData();
  TMVXMLLoadOptions Options;
  Options.StyleLoadingMode = InsStyleLoadingMode;
  Options.LoadTagMode = false;
  Options.LoadBackground = InsLoadBackground;
  Options.View = nullptr;  // the insertion takes no settings of the document itself
  SetLoadEvents(Options);
  // A file that is refused is refused before the editor's bracket deletes the selection.
  if (!mvx::CheckXMLInsertion(Data, *Style, Root, InsertionIndex(Data), Options))
    RaiseFailure("the file could not be read");
  const TXMLTag* Document = Root.Children.FindTag("document");
  if (InsLoadBackground && Document != nullptr) {
    TMarrowView Trial;  // whatever the settings raise leaves the editor alone
    // A bad colour or an unreadable picture raises here, before BeginInsertion, and not when the
    // items are already in. The same settings are applied to the real editor further down.
    mvx::MVXMLLoadViewSettings(*Document, Trial);
  }
  if (!Target.BeginInsertion())
    return;
  TInsertionBracket Bracket(Target);
  int32_t FirstDraw = 0, LastDraw = -1;
  // Taken before the items go in, because the reformat at the end needs the range drawn before the
  // change.
  Data.TakeDrawRange(FirstDraw, LastDraw);
  // Counted after BeginInsertion, so a deleted selection does not enter the difference passed to
  // ReformatAfterEdit. If 10 items become 12, that is 2.
  const int32_t OldCount = Data.GetItemCount();
  // Asked for again, because deleting the selection can move the caret away from the index used
  // for the check.
  int32_t First = InsertionIndex(Data), Count = 0;
  if (!mvx::InsertXMLFromRootAt(Data, *Style, Root, First, Options, *FImageLists, First, Count))
    RaiseFailure("the file could not be read");
  TakeMeta(Root);
  // The settings go to the outer Editor, not to Target, which may be a cell's editor. They come
  // before the test of Count, so a file without items still brings its settings.
  if (InsLoadBackground && Document != nullptr)
    mvx::MVXMLLoadViewSettings(*Document, *Editor);
  if (const TXMLTag* Print = Root.Children.FindTag("print");
      InsLoadPrint && Print != nullptr && MVPrint != nullptr)
    mvx::MVXMLLoadPrint(*Print, *MVPrint);
  if (Count == 0)
    return;
  // One undo step takes the whole insertion back; the block then joins its neighbours.
  bool FullReformat = false;
  // Recorded before the merge below, while First and Count still describe exactly the inserted
  // items.
  TMVUndoInsertItemsInfo* Record = Data.AddUndoInsertItems(First, Count);
  Data.FinishInsertItemsUndo(First, Count, FullReformat, Record);
  int32_t Last = First + Count - 1;
  // An item with StyleNo of 0 or more begins at offset 1, one with a negative StyleNo at 0. With
  // First 4 and Count 3 the range runs from there to the end of item 6.
  int32_t StartOffset = Data.GetItem(First)->StyleNo >= 0 ? 1 : 0,
          EndOffset = Data.GetItemEndOffset(Last);
  bool MergeReformat = false;
  Data.MergeItemsAroundRange(First, Last, StartOffset, EndOffset, MergeReformat);
  // Without a format canvas the layout, numbering and caret steps are skipped; the items and their
  // undo record are already complete.
  if (Data.GetFormatCanvas() == nullptr)
    return;
  Data.ReformatAfterEdit(FullReformat || MergeReformat, FirstDraw, Data.GetItemCount() - OldCount,
                         LastDraw);
  if (!FullReformat && !MergeReformat)
    Data.UpdateNumberingOfRange(First, Last);
  // Has to follow the reformat, so that the caret is placed in the new layout, at the end of the
  // inserted content.
  Data.PlaceCaretAfterEdit(Last, EndOffset);
}

// Before the caret's item, or after it when the caret stands at its end.
int32_t TMarrowViewXML::InsertionIndex(TMVEditMVData& Data) {
  // With the caret in item 3, whose end offset is 6, offset 6 gives 4 and offset 5 gives 3; the
  // item is not split here. A negative item number means no caret item, and the content goes to
  // the end of the document.
  const int32_t ItemNo = Data.GetCaretItemNo();
  if (ItemNo < 0)
    return Data.GetItemCount();
  return Data.GetCaretOffset() >= Data.GetItemEndOffset(ItemNo) ? ItemNo + 1 : ItemNo;
}

void TMarrowViewXML::TakeMeta(const TXMLTag& Root) {
  // Cleared first, so a file without a meta element leaves it empty and not with the previous
  // file's content.
  ClearTag(*FMeta);
  if (const TXMLTag* Meta = Root.Children.FindTag("meta"))
    CopyTagContent(*Meta, *FMeta);
}

void TMarrowViewXML::SetLoadEvents(TMVXMLLoadOptions& Options) {
  // An unassigned event leaves the option empty, so the routines do not call through to a missing
  // handler. The lambdas hold this, which is valid because Options is a local of the calling
  // method.
  if (OnLoadControl)
    Options.OnLoadControl = [this](const std::string& S) {
      std::unique_ptr<IMVControl> Control;
      OnLoadControl(*this, S, Control);
      return Control;
    };
  if (OnUnknownTag)
    Options.OnUnknownTag = [this](const TXMLTag& Node, TCustomMVData& Data, int32_t Index) {
      OnUnknownTag(*this, Node, Data, Index);
    };
}

// --- Writing ---------------------------------------------------------------------------------

void TMarrowViewXML::SaveToFile(const std::string& FileName) {
  const std::string Folder = FolderOf(FileName);
  TAtomicFileStream Stream(FileName);
  WriteToStream(Stream, Folder);
  // Reached only when the whole tree has been written; an exception before it leaves FileName as
  // it was.
  Stream.Commit();
  BaseFilePath = Folder;
}

void TMarrowViewXML::SaveToStream(TStream& Stream) {
  WriteToStream(Stream, BaseFilePath);
}

void TMarrowViewXML::WriteToStream(TStream& Stream, const std::string& Folder) {
  TXMLTree Tree(Encoding);
  Tree.BaseFilePath = Folder;
  TXMLTag& Root = *Tree.Children.Add(RootElement, &Tree, &Tree);
  if (MarrowView != nullptr)
    FillRoot(Root);
  // The tree is complete before the first byte goes out, so an exception from FillRoot leaves the
  // stream untouched. Without a viewer the root element is written empty.
  Tree.SaveToStream(Stream, WantTabs);
}

void TMarrowViewXML::FillRoot(TXMLTag& Root) {
  TMVStyle* Style = MarrowView->Style();
  if (Style == nullptr)
    throw Exception("the viewer has no style sheet");
  // Added before the document is saved, so that it stands first under the root.
  if (!FMeta->Text.empty() || FMeta->Children.Count() > 0) {
    TXMLTag& Meta = *Root.Children.Add("meta", &Root, Root.Tree);
    CopyTagContent(*FMeta, Meta);
  }
  TMVXMLSaveOptions Options;
  Options.Encoding = Encoding;
  Options.Indent = WantTabs;
  Options.SaveStyles = SaveStyles;
  Options.SaveStyleNames = SaveStyleNames;
  Options.UseStyleNames = UseStyleNames;
  Options.SaveImgToFiles = SaveImgToFiles;
  Options.SaveBackground = SaveBackground;
  Options.SaveLineBreaks = SaveLineBreaks;
  Options.Print = SavePrint ? MVPrint : nullptr;
  Options.View = MarrowView;
  Options.Defaults.StyleNo = DefaultStyleNo;
  Options.Defaults.ParaNo = DefaultParaNo;
  Options.Defaults.VAlign = DefaultVAlign;
  Options.Defaults.BreakColor = DefaultBreakColor;
  Options.Defaults.BreakWidth = DefaultBreakWidth;
  if (OnSaveControl)
    Options.OnSaveControl = [this](TCustomMVData&, int32_t, IMVControl& Control) {
      // A handler that sets nothing gives an empty text.
      std::string S;
      OnSaveControl(*this, Control, S);
      return S;
    };
  if (OnUnknownItem)
    Options.OnUnknownItem = [this](TCustomMVData& Data, int32_t ItemNo, TCustomMVItemInfo& Item,
                                   TXMLTag& Node) {
      OnUnknownItem(*this, Data, ItemNo, Item, Node);
    };
  TCustomMVData& Data = MarrowView->MVData();
  // Items 0 to count - 1 are the whole document: with 5 items the last is 4, and with none it is
  // -1.
  mvx::MVXMLSaveDocument(Data, *Style, Root, Options, 0, -1, Data.GetItemCount() - 1, -1);
}
