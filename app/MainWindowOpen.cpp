// Opening a document by the type of its file: the Open command and its roads (native,
// compressed, RTF, text, XML, OpenDocument and Office Open XML packages, HTML, PDF, Palm DOC;
// messages for the types that come later), the
// page geometry of converted documents, the HTML importer's pictures, the editor's file drop
// and the browser panel's double click.
#include "app/MainWindow.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QStatusBar>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "app/PanelWidgets.h"
#include "app/actions/ActionsResource.h"
#include "app/actions/StyleConversions.h"
#include "app/shell/FileNames.h"
#include "app/import/XmlEventParser.h"
#include "app/ui/BrowserPanel.h"
#include "app/ui/FileWindows.h"
#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"
#include "app/ui/PdfExtract.h"
#include "app/import/PackageImport.h"
#include "app/import/RichMemo.h"
#include "app/import/XmlTyping.h"
#include "engine/edit/UrlDetection.h"
#include "engine/layout/PrintComponent.h"
#include "engine/model/FontInfo.h"
#include "engine/model/Normalize.h"
#include "engine/model/PlainText.h"
#include "formats/html/import/MvHtmlImporter.h"
#include "formats/palm/DocFile.h"
#include "formats/rtf/RTFImport.h"
#include "formats/xml/component/MarrowViewXML.h"
#include "platform/Exception.h"
#include "platform/FailureReason.h"
#include "platform/Stream.h"
#include "platform/StringList.h"
#include "platform/controls/QtHost.h"
#include "platform/graphics/Canvas.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/GIFImage.h"
#include "platform/pictures/JPEGImage.h"
#include "platform/pictures/PNGObject.h"

namespace mvx::app {

namespace {

namespace fs = std::filesystem;

QString Message(int Number) {
  return TLanguageTables::Instance().S(Number);
}

std::string Upper(std::string Text) {
  for (char& C : Text)
    C = char(std::toupper(static_cast<unsigned char>(C)));
  return Text;
}

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int A, int B, int C) {
  if (C == 0)
    return -1;
  const double Exact = double(int64_t(A) * B) / C;
  return int(std::lround(Exact));
}

// Every file directly in Folder removed; failures are ignored.
void DeleteFilesInFolder(const std::string& Folder) {
  std::error_code Failure;
  for (fs::directory_iterator It(Folder, Failure), End; !Failure && It != End;
       It.increment(Failure)) {
    std::error_code Ignored;
    if (!It->is_directory(Ignored))
      fs::remove(It->path(), Ignored);
  }
}

// The whole file as bytes; false with the reason recorded when it cannot be read.
bool ReadWholeFile(const std::string& File, std::string& Bytes) {
  try {
    TFileStream Stream(File, fmOpenRead | fmShareDenyNone);
    Bytes.resize(size_t(Stream.Size()));
    if (!Bytes.empty())
      Stream.ReadBuffer(Bytes.data(), int64_t(Bytes.size()));
    return true;
  } catch (const Exception& Error) {
    mvx::RecordFailureReason(Error.Message());
  } catch (const std::exception& Error) {
    mvx::RecordFailureReason(Error.what());
  }
  return false;
}

// Links into the page itself become local anchors: when the page's own name followed by "#"
// occurs as written, every occurrence of it in any case is replaced by "#".
void ReplaceOwnAnchors(std::string& Page, const std::string& File) {
  const std::string Name = fs::path(File).filename().string() + "#";
  if (Name.size() < 2 || Page.find(Name) == std::string::npos)
    return;
  const std::string Needle = Upper(Name);
  const std::string Folded = Upper(Page);
  std::string Out;
  Out.reserve(Page.size());
  size_t From = 0;
  for (size_t At = Folded.find(Needle); At != std::string::npos; At = Folded.find(Needle, From)) {
    Out.append(Page, From, At - From);
    Out += '#';
    From = At + Needle.size();
  }
  Out.append(Page, From, std::string::npos);
  Page = std::move(Out);
}

// The property value of Key as an integer; false when missing, empty or not an integer.
bool PropertyInteger(const TStringList& Lines, const char* Key, int& Value) {
  const std::string Text = Lines.Values(Key);
  if (Text.empty())
    return false;
  const char* End = Text.data() + Text.size();
  auto [Stop, Error] = std::from_chars(Text.data(), End, Value);
  return Error == std::errc() && Stop == End;
}

bool IsUTF16File(const std::string& File) {
  std::ifstream Stream(File, std::ios::binary);
  unsigned char Mark[2] = {0, 0};
  Stream.read(reinterpret_cast<char*>(Mark), 2);
  return Stream.gcount() == 2 &&
         ((Mark[0] == 0xFF && Mark[1] == 0xFE) || (Mark[0] == 0xFE && Mark[1] == 0xFF));
}

// The document types the browser panel opens and the pictures it hands to the image manager;
// an extension is looked for anywhere in the list.
const char* const BrowserDocuments =
    "*.mvd;*.rtf;*.txt;*.bat;*.ini;*.pas;*.inf;*.sxw;*.stw;*.odt;*.docx;*.dotx;*.wpd;*.wpt;*.xml;"
    "*.xls;*.mvc;*.cpp;*.csv;*.tab;*.htm;*.html;*.dpk;*.pdb;*.prc";
const char* const BrowserPictures =
    "*.jpg;*.jpeg;*.gif;*.tif;*.tiff;*.pcx;*.png;*.bmp;*.wmf;*.emf;*.ppm;*.pxm;*.pgm;*.pbm;*.ico";

bool InList(const std::string& Extension, const char* List) {
  return !Extension.empty() && std::string_view(List).find(Extension) != std::string_view::npos;
}

// A number of points, 10 when Text is none.
int SizeOrTen(const std::string& Text) {
  int Size = 10;
  const char* End = Text.data() + Text.size();
  auto [Stop, Error] = std::from_chars(Text.data(), End, Size);
  return Text.empty() || Error != std::errc() || Stop != End || Size <= 0 ? 10 : Size;
}

}  // namespace

// --- Components --------------------------------------------------------------------------

void TForm1::CreateOpenComponents() {
  MvHtmlImporter1 = std::make_unique<TMvHtmlImporter>();
  MvHtmlImporter1->MarrowView = &MarrowViewEdit1;
  MvHtmlImporter1->DefaultFontName = "Times New Roman";
  MvHtmlImporter1->DefaultCFontName = "Courier New";
  MvHtmlImporter1->OnImageRequired2 = [this](TMvHtmlImporter&, const std::string& Src,
                                             int32_t Width, int32_t Height,
                                             std::unique_ptr<TGraphic>& Img) {
    MvHtmlImporter1ImageRequired2(Src, Width, Height, Img);
  };
  RMemo = std::make_unique<TRichMemo>();
  Parser = std::make_unique<TXmlEventParser>();
  Typing = std::make_unique<TXmlTyping>(*RMemo);
  StartDetached = [](const QString& Program, const QStringList& Arguments) {
    return QProcess::startDetached(Program, Arguments);
  };
  MarrowViewEdit1.OnDropFiles = [this](TCustomMarrowViewEdit&,
                                       const std::vector<std::string>& Files,
                                       TMVDropFileAction& FileAction, bool& DoDefault) {
    MarrowViewEdit1DropFiles(Files, FileAction, DoDefault);
  };
}

// --- Loading through a scratch editor ----------------------------------------------------

void TForm1::ReportLoadFailure(const std::string& File) {
  const std::string Reason = mvx::FailureReasonOr("the file cannot be read");
  std::cerr << "mvx: " << File << ": " << Reason << "\n";
  const QString Text =
      Message(227) + "\n\n" + QString::fromStdString(File) + ":\n" + QString::fromStdString(Reason);
  SkinMessageBox(this, Text, Message(226), QMessageBox::Ok, QMessageBox::Critical);
}

bool TForm1::LoadThroughScratch(const std::string& File,
                                const std::function<bool(TMarrowViewEdit& Probe)>& Read) {
  mvx::ClearFailureReason();
  TMemoryStream Document;
  const bool Done = ReadsInScratchEditor(MarrowViewEdit1, [&](TMarrowViewEdit& Probe) {
    if (!Read(Probe))
      return false;
    return Probe.SaveMVFToStream(Document, false);
  });
  if (!Done) {
    ReportLoadFailure(File);
    return false;
  }
  // The document read: it takes the editor's place.
  ResetDocument();
  Document.SetPosition(0);
  bool Loaded = false;
  try {
    Loaded = MarrowViewEdit1.LoadMVFFromStream(Document);
  } catch (const Exception& Error) {
    mvx::RecordFailureReason(Error.Message());
  } catch (const std::exception& Error) {
    mvx::RecordFailureReason(Error.what());
  }
  MarrowViewEdit1.ClearUndo();
  MarrowViewEdit1.Format();
  MarrowViewEdit1.SetModified(false);
  if (!Loaded) {
    // Nothing of the file's document came through: an empty, unnamed one stays.
    MarrowViewEdit1.Clear();
    MarrowViewEdit1.Format();
    mvActionSave1DocumentFileChange(MarrowViewEdit1, true, 0, "");
    ReportLoadFailure(File);
    return false;
  }
  return true;
}

// --- Open ----------------------------------------------------------------------------------

bool TForm1::Open1Click() {
  // Step 1: a modified document may be saved first; Cancel stops here.
  if (!AskSaveChanges())
    return false;
  // Step 2.
  DeleteFilesInFolder(FWorkFolder);
  // Step 3: the Open window sets FFileToOpen when the user chose a file.
  if (FShowOpenWindow) {
    FFileToOpen.clear();
    OpenFrm->PersonalFolder = FDocumentFolder;
    std::string Folder = FLastOpenFolder.empty() ? FDocumentFolder : FLastOpenFolder;
    while (Folder.size() > 1 && Folder.back() == '/')
      Folder.pop_back();
    OpenFrm->SetListFolder(Folder);
    if (RunWindow(*OpenFrm) != QDialog::Accepted)
      FFileToOpen.clear();
  }
  // Step 4.
  FShowOpenWindow = true;
  bool Opened = false;
  bool Failed = false;
  const bool WasModified = MarrowViewEdit1.Modified();
  // Step 5.
  if (!FFileToOpen.empty()) {
    const std::string File = FFileToOpen;
    FDesignMode = false;
    HPrintTypeGroup->setCurrentIndex(0);
    FPrintTypeGroup->setCurrentIndex(0);
    FLastOpenFolder = fs::path(File).parent_path().string() + "/";
    const std::string PreviousOpenFileName = FOpenFileName;
    FOpenFileName = File;
    const std::string PreviousPassword = FDocumentPassword;
    FDocumentPassword.clear();
    const std::string Ext = UpperExtension(File);
    auto NotYet = [this](const char* What) {
      SkinMessageBox(this, QString("Opening %1 is not available yet.").arg(What), Message(226),
                     QMessageBox::Ok);
    };
    if (Ext == ".PDB" || Ext == ".PRC")
      Opened = OpenPalmDoc(File);
    else if (Ext == ".MVD")
      Opened = OpenNative(File, false);
    else if (Ext == ".MVC")
      Opened = OpenCompressed(File);
    else if (Ext == ".RTF")
      Opened = OpenNative(File, true);
    else if (Ext == ".WPD" || Ext == ".WPT")
      Opened = OpenWordPerfect(File);
    else if (Ext == ".XML")
      Opened = OpenXML(File);
    else if (Ext == ".SXW" || Ext == ".STW" || Ext == ".ODT" || Ext == ".ODM" || Ext == ".OTT" ||
             Ext == ".DOCX" || Ext == ".DOTX")
      Opened = OpenPackage(File);
    else if (Ext == ".XLS")
      OpenSpreadsheet(File);
    else if (Ext.find("HTM") != std::string::npos)
      Opened = OpenHTML(File);
    else if (Ext.find("PDF") != std::string::npos)
      Opened = OpenPDF(File);
    else
      Opened = OpenText(File);
    if (Opened) {
      FDocumentName = fs::path(File).filename().string();
      FDocumentPath = File;
      MarrowViewEdit1.Format();
      if (auto* Spell = findChild<QAbstractButton*>("btnAutoSpell"); Spell && Spell->isChecked()) {
        Spell->setChecked(false);
        MarrowViewEdit1.StopLiveSpelling();
      }
    } else {
      // The document in hand stays with everything that names it.
      Failed = true;
      FOpenFileName = PreviousOpenFileName;
      FDocumentPassword = PreviousPassword;
    }
  }
  // Step 6, also after a cancelled Open window.
  LoadDocProps();
  if (isVisible())
    EditorHost().Widget().setFocus();
  MarrowViewEdit1CurTextStyleChanged();
  ShowModifiedState(Failed && WasModified);
  return Opened;
}

// --- The roads ---------------------------------------------------------------------------

bool TForm1::OpenNative(const std::string& File, bool Rtf) {
  // Read once, into a document of its own; a file that does not read leaves the document and
  // its name as they were. The action pack then names the document after the file.
  if (!LoadThroughScratch(File, [&](TMarrowViewEdit& Probe) {
        return Rtf ? Probe.LoadRTF(File) : Probe.LoadMVF(File);
      }))
    return false;
  MarrowViewEdit1.ScrollTo(0);
  FActions.AdoptFile(File, Rtf ? mvffRTF : mvffNative);
  if (Rtf) {
    ApplyImportedPageGeometry();
    NormalizeDocumentData(MarrowViewEdit1.EditData());
    MarrowViewEdit1.Format();
  }
  SetCurrentFileName(File);
  MarrowViewEdit1.SetModified(false);
  return true;
}

bool TForm1::OpenCompressed(const std::string& File) {
  // The compressed road reads the whole container before it changes anything and reports its
  // own failures; the pack names the document.
  if (!FActions.Open(File))
    return false;
  SetCurrentFileName(File);
  return true;
}

bool TForm1::OpenText(const std::string& File) {
  const bool Wide = IsUTF16File(File);
  if (!LoadThroughScratch(File, [&](TMarrowViewEdit& Probe) {
        return Wide ? Probe.LoadTextW(File, 0, 0, false) : Probe.LoadText(File, 0, 0, false);
      }))
    return false;
  mvActionSave1DocumentFileChange(MarrowViewEdit1, false, 0, fs::absolute(File).string());
  SetCurrentFileName(File);
  return true;
}

bool TForm1::OpenPalmDoc(const std::string& File) {
  bool Html = false;
  const bool Read = LoadThroughScratch(File, [&](TMarrowViewEdit& Probe) {
    AnsiString Text;
    {
      TDocFile Book(File);
      Text = Book.GetText();
    }
    std::string Start = Upper(std::string(Text.substr(0, 100)));
    Html = Start.find("<HTML>") != std::string::npos;
    if (Html) {
      ImportHTMLInto(Probe, File, std::string(Text));
      return true;
    }
    Probe.Clear();
    TMemoryStream Stream;
    if (!Text.empty())
      Stream.WriteBuffer(Text.data(), int64_t(Text.size()));
    Stream.SetPosition(0);
    return mvx::LoadTextFromStream(Probe.EditData(), Stream, 0, 0, false);
  });
  if (!Read)
    return false;
  if (Html) {
    ApplyImportedPageGeometry();
  } else {
    // A plain e-book gets a page of its own: narrow editor margins, fixed print margins.
    ApplyPlainImportPageSetUp();
  }
  MarrowViewEdit1.SetModified(false);
  SetCurrentFileName(File);
  // Save writes the e-book back.
  mvActionSave1DocumentFileChange(MarrowViewEdit1, false, 0, fs::absolute(File).string());
  return true;
}

bool TForm1::OpenXML(const std::string& File) {
  // The first two lines tell our own XML documents from any other XML.
  std::string Second = "Error";
  {
    std::ifstream Stream(File, std::ios::binary);
    std::string Line;
    if (!Stream || fs::is_directory(File)) {
      mvx::ClearFailureReason();
      mvx::RecordFailureReason(fs::is_directory(File) ? "it is a folder, not a file"
                                                      : mvx::SystemErrorText(errno));
      ReportLoadFailure(File);
      return false;
    }
    if (std::getline(Stream, Line) && std::getline(Stream, Line)) {
      if (!Line.empty() && Line.back() == '\r')
        Line.pop_back();
      Second = Line;
    }
  }
  if (Second == "<mvdxml>") {
    if (!LoadThroughScratch(File, [&](TMarrowViewEdit& Probe) {
          TCustomMarrowView* Target = MarrowViewXML1->MarrowView;
          MarrowViewXML1->MarrowView = &Probe;
          struct TRestore {
            TMarrowViewXML& Component;
            TCustomMarrowView* Target;
            ~TRestore() { Component.MarrowView = Target; }
          } Restore{*MarrowViewXML1, Target};
          MarrowViewXML1->LoadFromFile(File);
          return true;
        }))
      return false;
    ApplyImportedPageGeometry();
    mvActionSave1DocumentFileChange(MarrowViewEdit1, false, 0, fs::absolute(File).string());
    SetCurrentFileName(File);
    return true;
  }
  // Any other XML: its text typed into the memo, which goes to the editor as RTF.
  Typing->Reset(defFont->text().toStdString(), SizeOrTen(defSize->text().toStdString()));
  Typing->BindGenericXml(*Parser);
  mvx::ClearFailureReason();
  if (!Parser->ParseDataSource(File)) {
    // A file that is not well-formed keeps the document: the box gives the parser's message.
    RMemo->Clear();
    ReportLoadFailure(File);
    return false;
  }
  const std::string WorkFile = (fs::path(FWorkFolder) / "Tmp.rtf").string();
  const bool Written = RMemo->SaveRTF(WorkFile);
  RMemo->Clear();
  if (!Written) {
    ReportLoadFailure(File);
    return false;
  }
  const bool Read =
      LoadThroughScratch(File, [&](TMarrowViewEdit& Probe) { return Probe.LoadRTF(WorkFile); });
  std::error_code Ignored;
  fs::remove(WorkFile, Ignored);
  if (!Read)
    return false;
  ApplyImportedPageGeometry();
  // A converted document has no file of its own.
  mvActionSave1DocumentFileChange(MarrowViewEdit1, true, 0, "");
  return true;
}

bool TForm1::OpenPackage(const std::string& File) {
  // No archive or no main part: the one message of the road, and the document stays.
  mvx::ClearFailureReason();
  if (ProbePackage(File) == pirNoPackage) {
    std::cerr << "mvx: " << File << ": " << mvx::FailureReasonOr("it is no package") << "\n";
    SkinMessageBox(this, "Unable to load document. May be locked by another application!",
                   Message(226), QMessageBox::Ok);
    return false;
  }
  TPackageImportOptions Options;
  Options.WorkFolder = FWorkFolder;
  Options.FontName = defFont->text().toStdString();
  Options.Size = SizeOrTen(defSize->text().toStdString());
  const bool Read = LoadThroughScratch(File, [&](TMarrowViewEdit& Probe) {
    return ImportPackage(File, Options, Probe) == pirImported;
  });
  DeleteFilesInFolder(FWorkFolder);
  if (!Read)
    return false;
  ApplyImportedPageGeometry();
  MarrowViewEdit1.Format();
  MarrowViewEdit1.ScrollTo(0);
  // A converted document has no file of its own.
  mvActionSave1DocumentFileChange(MarrowViewEdit1, true, 0, "");
  return true;
}

void TForm1::ImportHTMLInto(TMarrowViewEdit& Probe, const std::string& Page, std::string Bytes) {
  ReplaceOwnAnchors(Bytes, Page);
  TMvHtmlImporter& Importer = *MvHtmlImporter1;
  struct TRestore {
    TMvHtmlImporter& Importer;
    TCustomMarrowView* Target;
    ~TRestore() { Importer.MarrowView = Target; }
  } Restore{Importer, Importer.MarrowView};
  Importer.MarrowView = &Probe;
  Importer.BasePath = fs::absolute(Page).parent_path().string() + "/";
  Importer.Encoding = mvx::HTMLDeclaresUTF8(Bytes) ? mvhtmleUTF8 : mvhtmleANSI;
  Importer.ImportHTMLText(Bytes);
  NormalizeDocumentData(Probe.EditData());
}

bool TForm1::ImportHTMLFile(TMarrowViewEdit& Probe, const std::string& Page) {
  std::string Bytes;
  if (!ReadWholeFile(Page, Bytes))
    return false;
  ImportHTMLInto(Probe, Page, std::move(Bytes));
  return true;
}

bool TForm1::OpenHTML(const std::string& File) {
  const bool Read =
      LoadThroughScratch(File, [&](TMarrowViewEdit& Probe) { return ImportHTMLFile(Probe, File); });
  if (!Read)
    return false;
  ApplyImportedPageGeometry();
  // The page is no document file: the caption stays and Save asks for a name.
  SetCurrentFileName("Untitled.mvd");
  return true;
}

bool TForm1::OpenPDF(const std::string& File) {
  frmExtract = std::make_unique<TfrmExtract>(FExtractFolder, this);
  struct TForget {
    std::unique_ptr<TfrmExtract>& Window;
    ~TForget() { Window.reset(); }
  } Forget{frmExtract};
  frmExtract->TimeLimitSeconds = FSettings.PdfToolTimeLimit;
  frmExtract->SetFileName(File);
  if (RunExtractWindow)
    RunExtractWindow(*frmExtract);
  else
    frmExtract->ShowModal();
  const std::string Result = frmExtract->ResultFile();
  std::error_code Failure;
  // No result: the extractor has said why.
  if (Result.empty() || !fs::is_regular_file(Result, Failure))
    return false;
  // The page's pictures lie beside it in the extractor's folder.
  FOpenFileName = Result;
  const bool Read = LoadThroughScratch(
      Result, [&](TMarrowViewEdit& Probe) { return ImportHTMLFile(Probe, Result); });
  FOpenFileName = File;
  if (!Read)
    return false;
  // The browser shows the extractor's folder.
  BrowserPanel->OpenFolder(QString::fromStdString(fs::path(Result).parent_path().string()));
  bsSkinExPanel6->SetRolledUp(false);
  if (bsSkinPanel1->width() < 15)
    Image1Click();
  SetUtilitiesPanelWidth(227);
  SetCurrentFileName("Untitled.mvd");
  return true;
}

// --- The page geometry of converted documents --------------------------------------------

void TForm1::ApplyImportedPageGeometry() {
  const TStringList& Lines = MarrowViewEdit1.DocProperties();
  const int PixelsPerInch = std::max(1, EditorHost().Viewport().logicalDpiX());
  auto Pixels = [&](const char* Key, int& Value) {
    int MM = 0;
    if (!PropertyInteger(Lines, Key, MM))
      return false;
    Value = MulDiv(MM, PixelsPerInch, 25);
    return true;
  };
  int Width = 0, Left = 0, Right = 0, Top = 0, Bottom = 0;
  const bool HasWidth = Pixels("PageWidthMM", Width) && Lines.Values("PageWidthMM") != "0";
  const bool HasLeft = Pixels("LeftMarginMM", Left);
  const bool HasRight = Pixels("RightMarginMM", Right);
  if (HasLeft)
    Print().LeftMarginMM = int(Left / 3.78);
  if (HasRight)
    Print().RightMarginMM = int(Right / 3.78);
  if (Pixels("TopMarginMM", Top))
    Print().TopMarginMM = int(Top / 3.78);
  if (Pixels("BottomMarginMM", Bottom))
    Print().BottomMarginMM = int(Bottom / 3.78);
  if (HasWidth && HasLeft && HasRight && Width != 0 && Left != 0 && Right != 0) {
    const int TextWidth = std::max(1, Width - Right - Left);
    MarrowViewEdit1.SetMaxTextWidth(TextWidth);
    MarrowViewEdit1.SetMinTextWidth(TextWidth);
  }
  SetPageMarginUnits();
}

// --- The HTML importer's pictures --------------------------------------------------------

void TForm1::MvHtmlImporter1ImageRequired2(const std::string& Src, int Width, int Height,
                                           std::unique_ptr<TGraphic>& Img) {
  Img.reset();
  if (Src.compare(0, 5, "data:") == 0) {
    Img = mvx::LoadHTMLDataPicture(Src);
  } else {
    std::string Name = Src;
    for (size_t At = Name.find("%20"); At != std::string::npos; At = Name.find("%20", At + 1))
      Name.replace(At, 3, " ");
    const std::string Folder = fs::path(FOpenFileName).parent_path().string();
    const std::string Path = mvx::HTMLPicturePath(Folder.empty() ? "" : Folder + "/", Name);
    std::error_code Failure;
    if (!Path.empty() && fs::is_regular_file(Path, Failure)) {
      std::string Ext = fs::path(Path).extension().string();
      if (!Ext.empty())
        Ext.erase(0, 1);
      for (char& C : Ext)
        C = char(std::tolower(static_cast<unsigned char>(C)));
      std::unique_ptr<TGraphic> Picture;
      if (Ext == "jpg" || Ext == "jpeg" || Ext == "jpe")
        Picture = std::make_unique<TJPEGImage>();
      else if (Ext == "gif")
        Picture = std::make_unique<TGIFImage>();
      else if (Ext == "png")
        Picture = std::make_unique<TPNGObject>();
      else if (Ext == "bmp")
        Picture = std::make_unique<TBitmap>();
      if (Picture) {
        try {
          Picture->LoadFromFile(Path);
          Img = std::move(Picture);
        } catch (...) {
          // A picture that does not load gets the placeholder.
        }
      }
    }
  }
  if (Img)
    return;
  auto Placeholder = std::make_unique<TBitmap>(std::max(1, Width), std::max(1, Height));
  TCanvas& Canvas = Placeholder->Canvas();
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(clWhite);
  Canvas.FillRect(TRect{0, 0, Placeholder->Width(), Placeholder->Height()});
  Canvas.Pen().SetColor(clRed);
  Canvas.Brush().SetStyle(bsClear);
  Canvas.Rectangle(0, 0, Placeholder->Width(), Placeholder->Height());
  Canvas.Font().SetColor(clRed);
  Canvas.TextOut(2, 2, std::string_view("?!"));
  Placeholder->SetTransparentColor(clWhite);
  Placeholder->SetTransparent(true);
  Img = std::move(Placeholder);
}

// --- The file drop -----------------------------------------------------------------------

void TForm1::MarrowViewEdit1DropFiles(const std::vector<std::string>& Files, TMVDropFileAction&,
                                      bool& DoDefault) {
  if (Files.empty())
    return;
  const std::string& File = Files.front();
  const std::string Ext = UpperExtension(File);
  if (Ext == ".MVC") {
    DoDefault = false;
    bool Cancelled = false;
    MVAControlPanel1CustomFileOperation(mvafoInsert, File, Cancelled);
    return;
  }
  if (Ext.find("HTM") == std::string::npos)
    return;
  DoDefault = false;
  auto* Settings = dynamic_cast<TMVRTFImportSettings*>(MarrowViewEdit1.RTFReadProperties());
  const bool OnlyUnicode = Settings != nullptr && Settings->UnicodeMode() == mvruOnlyUnicode;
  const std::string PreviousOpenFileName = FOpenFileName;
  FOpenFileName = File;
  TMemoryStream Fragment;
  mvx::ClearFailureReason();
  const bool Read = ReadsInScratchEditor(MarrowViewEdit1, [&](TMarrowViewEdit& Probe) {
    if (!ImportHTMLFile(Probe, File))
      return false;
    if (OnlyUnicode) {
      // The native reader converts each item's text to the style it reads into.
      TFontInfos& Styles = Probe.Style()->TextStyles();
      for (int32_t I = 0; I < Styles.Count(); ++I)
        Styles.Items(I)->SetUnicode(true);
    }
    return Probe.SaveMVFToStream(Fragment, false);
  });
  FOpenFileName = PreviousOpenFileName;
  if (!Read) {
    ReportLoadFailure(File);
    return;
  }
  Fragment.SetPosition(0);
  if (!MarrowViewEdit1.InsertMVFFromStream(Fragment))
    ReportLoadFailure(File);
}

// --- The browser panel's double click ----------------------------------------------------

void TForm1::JamShellList1DblClick(const std::string& File) {
  if (File.empty())
    return;
  const std::string Ext = LowerExtension(File);
  if (InList(Ext, BrowserDocuments)) {
    FFileToOpen = File;
    FShowOpenWindow = false;
    Open1Click();
    return;
  }
  if (!InList(Ext, BrowserPictures)) {
    // The desktop's program for the file's type.
    const QString Path = QString::fromStdString(fs::absolute(File).string());
    if (!StartDetached || !StartDetached("xdg-open", QStringList{Path}))
      statusBar()->showMessage("No program could be started for " + Path + ".");
    return;
  }
  if (bsSkinPanel4->width() < 15)
    Image3Click();
  LoadIntoImageManager(File);
}

}  // namespace mvx::app
