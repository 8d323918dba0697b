// The package road. The main part is read into memory, its pictures written into the work
// folder's "Pictures", a first pass indexes the styles (or relationships), the typing events
// fill the memo, whose RTF the editor loads; then the picture markers become the pictures.
#include "app/import/PackageImport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "app/import/PackageArchive.h"
#include "app/import/RichMemo.h"
#include "app/import/XmlEventParser.h"
#include "app/import/XmlTyping.h"
#include "engine/edit/EditMVData.h"
#include "engine/edit/MarrowViewEdit.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/ItemRegistry.h"
#include "engine/model/Normalize.h"
#include "engine/model/PictureItem.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FailureReason.h"
#include "platform/Stream.h"
#include "platform/pictures/GraphicFactory.h"

namespace mvx::app {

namespace {

namespace fs = std::filesystem;

std::string WithSlash(std::string Folder) {
  if (Folder.empty() || Folder.back() != '/')
    Folder += '/';
  return Folder;
}

// The work files of one import go when it ends, whatever its outcome.
class TWorkFiles {
public:
  explicit TWorkFiles(const std::string& WorkFolder)
      : FRtf(WorkFolder + "Tmp.rtf"), FPictures(WorkFolder + "Pictures") {}
  ~TWorkFiles() {
    std::error_code Ignored;
    fs::remove(FRtf, Ignored);
    fs::remove_all(FPictures, Ignored);
  }
  TWorkFiles(const TWorkFiles&) = delete;
  TWorkFiles& operator=(const TWorkFiles&) = delete;
  const std::string& Rtf() const { return FRtf; }

private:
  std::string FRtf, FPictures;
};

const char* MainPart(TPackageKind Kind) {
  return Kind == pkWord ? "word/document.xml" : "content.xml";
}

// A copy of StyleNo that is a blue, underlined jump (an equal style is used again).
int32_t HyperlinkStyle(TMVStyle& Sheet, int32_t StyleNo) {
  TFontInfos& Styles = Sheet.TextStyles();
  if (StyleNo < 0 || StyleNo >= Styles.Count())
    return StyleNo;
  TFontInfo* Copy = Styles.Add();
  const int32_t CopyNo = Styles.Count() - 1;
  Copy->Assign(Styles.Items(StyleNo));
  Copy->SetJump(true);
  Copy->SetColor(clBlue);
  TFontStyles Look = Copy->Style();
  Look.Include(fsUnderline);
  Copy->SetStyle(Look);
  Copy->SetStandard(false);
  for (int32_t I = 0; I < CopyNo; ++I)
    if (Styles.Items(I)->SameAs(*Copy, false, true)) {
      Styles.Delete(CopyNo);
      return I;
    }
  return CopyNo;
}

// UTF-8 text as the little-endian UTF-16 bytes a Unicode search takes.
std::string SearchBytes(const std::string& Text) {
  const WideString Units = Utf8ToWide(Text);
  std::string Bytes;
  for (char16_t Unit : Units) {
    Bytes += char(Unit & 0xFF);
    Bytes += char(Unit >> 8);
  }
  return Bytes;
}

// The picture file through the factory, by its content (by its extension when the content
// says nothing); null when it does not load.
std::unique_ptr<TGraphic> LoadPicture(const std::string& File) {
  try {
    TMemoryStream Stream;
    Stream.LoadFromFile(File);
    std::string ClassName = GraphicClassForContent(Stream.Memory(), Stream.Size());
    if (ClassName.empty())
      ClassName = GraphicClassForExtension(fs::path(File).extension().string());
    if (ClassName.empty())
      return nullptr;
    std::unique_ptr<TGraphic> Picture = CreateGraphic(ClassName);
    if (!Picture)
      return nullptr;
    Stream.SetPosition(0);
    Picture->LoadFromStream(Stream);
    if (Picture->Empty())
      return nullptr;
    return Picture;
  } catch (const Exception&) {
  } catch (const std::exception&) {
  }
  return nullptr;
}

// Where Marker occurs in Text from From on, any case of its letters a-z; npos when nowhere.
size_t FindFolded(const WideString& Text, const WideString& Marker, size_t From) {
  auto Fold = [](char16_t C) { return C >= u'a' && C <= u'z' ? char16_t(C - u'a' + u'A') : C; };
  if (Marker.empty() || Text.size() < Marker.size())
    return WideString::npos;
  for (size_t At = From; At + Marker.size() <= Text.size(); ++At) {
    size_t I = 0;
    while (I < Marker.size() && Fold(Text[At + I]) == Fold(Marker[I]))
      ++I;
    if (I == Marker.size())
      return At;
  }
  return WideString::npos;
}

// Every occurrence of Marker in the document's text items replaced by a copy of Picture (made
// through the factory), or by nothing without one. The items change directly: the editor
// need not be formatted, and an import keeps no undo of its own making.
void ReplaceInItems(TMVEditMVData& Data, const WideString& Marker, const TGraphic* Picture) {
  bool Full = false;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    TCustomMVItemInfo& Item = *Data.GetItem(I);
    if (Item.StyleNo < 0)
      continue;
    const WideString Text = Data.GetItemTextW(I);
    const size_t At = FindFolded(Text, Marker, 0);
    if (At == WideString::npos)
      continue;
    const bool Unicode = Item.IsUnicode();
    const uint32_t CodePage = Data.GetStyleCodePage(Item.StyleNo);
    auto Bytes = [&](const WideString& Piece) {
      return Unicode ? WideToItemBytes(Piece) : WideToAnsi(CodePage, Piece);
    };
    const WideString Before = Text.substr(0, At), After = Text.substr(At + Marker.size());
    const uint8_t Options = Item.ItemOptions;
    std::unique_ptr<TGraphic> Copy;
    if (Picture != nullptr && (Copy = CreateGraphic(Picture->ClassName())))
      Copy->Assign(Picture);
    if (!Copy) {
      // The marker goes; the item is looked at again for a further one.
      Data.UndoableChangeText(I, Bytes(Before + After));
      --I;
      continue;
    }
    // Before, the picture, After: the first of them takes the item's place in its paragraph,
    // the others follow on its line.
    auto Graphic = std::make_unique<TMVGraphicItemInfo>(&Data, std::move(Copy), mvvaBaseline);
    Graphic->ParaNo = Item.ParaNo;
    const uint8_t Follows = mvioSameAsPrev;
    int32_t Place = I;
    if (!Before.empty()) {
      Data.UndoableChangeText(I, Bytes(Before));
      Place = I + 1;
      Graphic->ItemOptions = Follows;
      if (!After.empty()) {
        std::unique_ptr<TCustomMVItemInfo> Rest = CloneItemInfo(Item, &Data, false);
        Rest->ItemOptions = uint8_t((Options & mvioUnicode) | Follows);
        Data.UndoableInsertItem(I + 1, Bytes(After), Full, false, std::move(Rest));
      }
    } else {
      Graphic->ItemOptions = uint8_t(Options & ~mvioUnicode);
      if (After.empty()) {
        Data.UndoableDeleteItem(I, Full);
      } else {
        Data.UndoableChangeText(I, Bytes(After));
        Data.GetItem(I)->ItemOptions = uint8_t((Options & mvioUnicode) | Follows);
      }
    }
    Data.UndoableInsertItem(Place, "", Full, false, std::move(Graphic));
    // The text after the picture is looked at next.
    I = Place;
  }
}

// Each paragraph's end started a new one: the empty paragraphs after the last are none of the
// document's.
void DropTrailingEmptyParagraphs(TMVEditMVData& Data) {
  bool Full = false;
  while (Data.GetItemCount() > 1) {
    const int32_t Last = Data.GetItemCount() - 1;
    const TCustomMVItemInfo& Item = *Data.GetItem(Last);
    if (Item.StyleNo < 0 || !Item.StartsParagraph() || !Data.GetItemTextRaw(Last).empty())
      break;
    Data.UndoableDeleteItem(Last, Full);
  }
}

TPackageImportResult ImportArchive(TPackageArchive& Archive, TPackageKind Kind,
                                   const TPackageImportOptions& Options,
                                   TCustomMarrowViewEdit& Editor) {
  const std::string Work = WithSlash(Options.WorkFolder);
  TWorkFiles Files(Work);
  const std::string PictureFolder = Work + "Pictures/";
  // The main part, and the relationships that name an Office Open XML document's pictures.
  std::string Xml, Relationships;
  switch (Archive.Read(MainPart(Kind), TPackageArchive::MaxXmlBytes, Xml)) {
  case TPackageArchive::prRead:
    break;
  case TPackageArchive::prMissing:
    mvx::RecordFailureReason(std::string("the package has no \"") + MainPart(Kind) + "\"");
    return pirNoPackage;
  case TPackageArchive::prRefused:
    return pirFailed;
  }
  if (Kind == pkWord && Archive.Read("word/_rels/document.xml.rels", TPackageArchive::MaxXmlBytes,
                                     Relationships) == TPackageArchive::prRefused)
    return pirFailed;
  std::vector<std::string> Pictures;
  if (!Archive.WritePictures(Kind == pkWord ? "word/media/" : "Pictures/", PictureFolder, Pictures))
    return pirFailed;

  // The text typed into the memo.
  TRichMemo Memo;
  TXmlTyping Typing(Memo);
  Typing.PictureFolder = PictureFolder;
  Typing.PackagePictures.insert(Pictures.begin(), Pictures.end());
  if (Kind == pkWord)
    Typing.Index.ReadRelationships(Relationships);
  else
    Typing.Index.ReadStyles(Xml);
  Typing.Reset(Options.FontName, Options.Size > 0 ? Options.Size : 10);
  TXmlEventParser Parser;
  if (Kind == pkWord)
    Typing.BindWord(Parser);
  else
    Typing.BindOpenDocument(Parser);
  if (!Parser.ParseBuffer(Xml))
    return pirFailed;
  if (!Memo.SaveRTF(Files.Rtf()))
    return pirFailed;
  Memo.Clear();

  // The memo's RTF becomes the editor's document (the reader adds to what is there), and the
  // markers the pictures.
  Editor.Clear();
  if (!Editor.LoadRTF(Files.Rtf())) {
    mvx::RecordFailureReason("the converted text does not read");
    return pirFailed;
  }
  DropTrailingEmptyParagraphs(Editor.EditData());
  if (Kind == pkWord) {
    if (!Pictures.empty())
      InsertPackagePictures(Editor, PictureFolder);
  } else if (!Typing.Pictures().empty()) {
    std::set<std::string> Done;
    Editor.BeginUpdate();
    for (const std::string& Path : Typing.Pictures())
      if (Done.insert(Path).second)
        ReplaceMarkersWithPicture(Editor, Path, Path);
    Editor.EndUpdate();
  }
  NormalizeDocumentData(Editor.EditData());
  Editor.Format();
  TURLStyleCallback URLStyle = Options.URLStyle;
  if (!URLStyle)
    URLStyle = [&Editor](int32_t StyleNo, int32_t& NewStyleNo, bool ToHypertext) {
      if (ToHypertext && Editor.Style() != nullptr)
        NewStyleNo = HyperlinkStyle(*Editor.Style(), StyleNo);
    };
  mvx::DetectURLs(Editor.EditData(), true, URLStyle);
  Editor.Format();
  Editor.ClearUndo();
  Editor.SetModified(false);
  return pirImported;
}

TPackageImportResult Guarded(const std::function<TPackageImportResult()>& Run) {
  try {
    return Run();
  } catch (const Exception& Error) {
    mvx::RecordFailureReason(Error.Message());
  } catch (const std::exception& Error) {
    mvx::RecordFailureReason(Error.what());
  }
  return pirFailed;
}

}  // namespace

TPackageKind PackageKindOf(const std::string& File) {
  std::string Ext = fs::path(File).extension().string();
  for (char& C : Ext)
    if (C >= 'a' && C <= 'z')
      C = char(C - 'a' + 'A');
  return Ext == ".DOCX" || Ext == ".DOTX" ? pkWord : pkOpenDocument;
}

TPackageImportResult ProbePackage(const std::string& File) {
  TPackageArchive Archive;
  if (!Archive.Open(File))
    return Archive.Refused() ? pirFailed : pirNoPackage;
  const TPackageKind Kind = PackageKindOf(File);
  if (!Archive.Contains(MainPart(Kind))) {
    mvx::RecordFailureReason(std::string("the package has no \"") + MainPart(Kind) + "\"");
    return pirNoPackage;
  }
  return pirImported;
}

TPackageImportResult ImportPackage(const std::string& File, const TPackageImportOptions& Options,
                                   TCustomMarrowViewEdit& Editor) {
  return Guarded([&] {
    TPackageArchive Archive;
    if (!Archive.Open(File))
      return Archive.Refused() ? pirFailed : pirNoPackage;
    return ImportArchive(Archive, PackageKindOf(File), Options, Editor);
  });
}

TPackageImportResult ImportPackageBytes(std::string_view Bytes, TPackageKind Kind,
                                        const TPackageImportOptions& Options,
                                        TCustomMarrowViewEdit& Editor) {
  return Guarded([&] {
    TPackageArchive Archive;
    if (!Archive.OpenBuffer(Bytes))
      return Archive.Refused() ? pirFailed : pirNoPackage;
    return ImportArchive(Archive, Kind, Options, Editor);
  });
}

// --- Pictures ----------------------------------------------------------------------------

void ReplaceMarkersWithPicture(TCustomMarrowViewEdit& Editor, const std::string& Marker,
                               const std::string& File) {
  const std::unique_ptr<TGraphic> Picture = LoadPicture(File);
  Editor.BeginUpdate();
  ReplaceInItems(Editor.EditData(), Utf8ToWide(Marker), Picture.get());
  Editor.EndUpdate();
  Editor.Format();
}

void InsertPackagePictures(TCustomMarrowViewEdit& Editor, const std::string& Folder) {
  std::vector<std::string> Names;
  std::error_code Failure;
  for (fs::directory_iterator It(Folder, Failure), End; !Failure && It != End;
       It.increment(Failure))
    Names.push_back(It->path().filename().string());
  std::sort(Names.begin(), Names.end());
  // The markers are the upper-cased file name followed by "-" (a search ignores case).
  for (const std::string& Name : Names)
    ReplaceMarkersWithPicture(Editor, Folder + Name + "-", Folder + Name);
  // What is left of markers whose picture is missing: their file name stays.
  Editor.BeginUpdate();
  ReplaceInItems(Editor.EditData(), Utf8ToWide(Folder), nullptr);
  Editor.EndUpdate();
  Editor.Format();
}

// --- The document tool -------------------------------------------------------------------

bool ReadPackageDocument(const std::string& File, TCustomMVData& Document) {
  auto* Sheet = dynamic_cast<TMVStyle*>(Document.GetMVStyle());
  if (Sheet == nullptr) {
    mvx::RecordFailureReason("the document has no style sheet to import into");
    return false;
  }
  // A private work folder for this reading alone.
  std::error_code Failure;
  std::string Pattern = (fs::temp_directory_path(Failure) / "mvx-package-XXXXXX").string();
  if (Failure || ::mkdtemp(Pattern.data()) == nullptr) {
    mvx::RecordFailureReason("no private work folder can be made");
    return false;
  }
  struct TRemove {
    std::string Folder;
    ~TRemove() {
      std::error_code Ignored;
      fs::remove_all(Folder, Ignored);
    }
  } Remove{Pattern};
  TMarrowViewEdit Hidden;
  Hidden.SetStyle(Sheet);
  Hidden.SetOptions(Document.GetOptions());
  TPackageImportOptions Options;
  Options.WorkFolder = Pattern;
  const TPackageImportResult Result = ImportPackage(File, Options, Hidden);
  if (Result != pirImported) {
    if (Result == pirNoPackage)
      mvx::RecordFailureReason("Unable to load document. May be locked by another application!");
    return false;
  }
  Document.Clear();
  Document.MoveItemsFrom(&Hidden.EditData());
  return true;
}

}  // namespace mvx::app
