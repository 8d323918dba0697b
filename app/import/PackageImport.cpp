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
#include "engine/model/Normalize.h"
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
  if (!Archive.WritePictures(Kind == pkWord ? "word/media/" : "Pictures/", PictureFolder,
                             Pictures))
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

  // The memo's RTF becomes the editor's document, and the markers the pictures.
  if (!Editor.LoadRTF(Files.Rtf())) {
    mvx::RecordFailureReason("the converted text does not read");
    return pirFailed;
  }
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
    return pirNoPackage;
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
      return pirNoPackage;
    return ImportArchive(Archive, PackageKindOf(File), Options, Editor);
  });
}

TPackageImportResult ImportPackageBytes(std::string_view Bytes, TPackageKind Kind,
                                        const TPackageImportOptions& Options,
                                        TCustomMarrowViewEdit& Editor) {
  return Guarded([&] {
    TPackageArchive Archive;
    if (!Archive.OpenBuffer(Bytes))
      return pirNoPackage;
    return ImportArchive(Archive, Kind, Options, Editor);
  });
}

// --- Pictures ----------------------------------------------------------------------------

void ReplaceMarkersWithPicture(TCustomMarrowViewEdit& Editor, const std::string& Marker,
                               const std::string& File) {
  if (Marker.empty())
    return;
  Editor.Format();
  TMVEditMVData& Data = Editor.EditData();
  if (Data.GetItemCount() == 0)
    return;
  // The search starts at the document's beginning.
  const int32_t Start = Data.GetItemStyleNo(0) >= 0 ? 1 : 0;
  Editor.SetSelectionBounds(0, Start, 0, Start);
  const std::unique_ptr<TGraphic> Picture = LoadPicture(File);
  const std::string Needle = SearchBytes(Marker);
  // Each round removes one marker; a document that refuses the change stops the rounds.
  for (int32_t Round = 0; Round < Data.GetItemCount() + 1; ++Round) {
    if (!Data.SearchText(true, false, false, false, true, Needle))
      break;
    Editor.DeleteSelection();
    if (Editor.SelectionExists())
      break;
    if (!Picture)
      continue;
    std::unique_ptr<TGraphic> Copy = CreateGraphic(Picture->ClassName());
    if (!Copy)
      continue;
    Copy->Assign(Picture.get());
    Editor.InsertPicture("", std::move(Copy), mvvaBaseline);
  }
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
  Editor.Format();
  Editor.BeginUpdate();
  TMVEditMVData& Data = Editor.EditData();
  const std::string Needle = SearchBytes(Folder);
  if (Data.GetItemCount() > 0) {
    const int32_t Start = Data.GetItemStyleNo(0) >= 0 ? 1 : 0;
    Editor.SetSelectionBounds(0, Start, 0, Start);
    for (int32_t Round = 0; Round < Data.GetItemCount() + 1; ++Round) {
      if (!Data.SearchText(true, false, false, false, true, Needle))
        break;
      Editor.DeleteSelection();
      if (Editor.SelectionExists())
        break;
    }
  }
  Editor.EndUpdate();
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
