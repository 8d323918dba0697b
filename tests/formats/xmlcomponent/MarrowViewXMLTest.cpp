// The XML document component on an editor: what it saves loads back as it was, the root element
// is found without regard to case among the top-level elements, a file that is refused leaves
// the document, its style sheet, the meta element and the base path alone, the meta element
// travels from a load to the next save, and the settings reach the file.
#include "formats/xml/component/MarrowViewXML.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/layout/PrintComponent.h"
#include "engine/model/ControlItem.h"
#include "engine/model/CustomMVData.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "formats/rtf/RTFImport.h"
#include "formats/xml/XMLDocument.h"
#include "formats/xml/XMLTree.h"
#include "platform/FailureReason.h"
#include "platform/Stream.h"
#include "platform/printing/Printer.h"
#include "tests/formats/xmlcomponent/ComponentFixture.h"
#include "tests/support/CellEditorWindow.h"
#include "tests/support/TestControl.h"
#include "tests/support/TestSupport.h"

namespace mvx::xmlcomptest {
namespace {

bool Contains(const std::string& Text, const std::string& Part) {
  return Text.find(Part) != std::string::npos;
}

// A document of the given content saved by one component and loaded by another into a
// second editor is the same document in the same styles.
TEST(MarrowViewXML, WhatIsSavedLoadsBackAsItWas) {
  struct TCase {
    const char* Name;
    std::function<void(TComponentFixture& Source)> Make;
    std::function<void(TMarrowViewXML& Component)> Set;
  };
  const auto Plain = [](TComponentFixture&) {};
  const auto Styled = [](TComponentFixture& S) {
    const int32_t Bold = S.AddBoldStyle();
    S.Editor().AddTextNoTag("bold words", Bold, 0);
    S.Editor().AddTextNoTag(" and plain", 0, -1);
  };
  const auto WithTable = [](TComponentFixture& S) {
    TMVTableItemInfo& Table = mvx::test::AppendTable(S.Data(), 2, 2);
    Table.GetCell(0, 0)->SetItemTextRaw(0, "cell a");
    Table.GetCell(1, 1)->SetItemTextRaw(0, "cell d");
    S.Editor().AddTextNoTag("after", 0, 0);
  };
  const auto StringTags = [](TComponentFixture& S) {
    TMVOptions Options = S.Data().GetOptions();
    Options.Include(mvoTagsArePChars);
    S.Data().SetOptions(Options);
    S.Editor().AddTextNoTag("tagged", 0, 0);
    S.Data().SetItemTag(S.Data().GetItemCount() - 1, std::string("a tag"));
  };
  const TCase Cases[] = {
      {"plain paragraphs", Plain, [](TMarrowViewXML&) {}},
      {"two text styles", Styled, [](TMarrowViewXML&) {}},
      {"a table", WithTable, [](TMarrowViewXML&) {}},
      {"string tags", StringTags, [](TMarrowViewXML&) {}},
      {"UTF-8 indented", Styled,
       [](TMarrowViewXML& C) {
         C.Encoding = "UTF-8";
         C.WantTabs = true;
       }},
      {"another root element", WithTable, [](TMarrowViewXML& C) { C.RootElement = "mvdxml"; }},
      {"style names on items", Styled, [](TMarrowViewXML& C) { C.UseStyleNames = true; }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TComponentFixture Source, Target;
    Case.Make(Source);
    Source.Editor().Format();
    Case.Set(Source.Component);
    Case.Set(Target.Component);
    const std::string Xml = SaveXml(Source.Component);
    ASSERT_NO_THROW(FromBytes(Xml, [&](TStream& S) { Target.Component.LoadFromStream(S); })) << Xml;
    EXPECT_EQ(NativeForm(Target.Data()), NativeForm(Source.Data())) << Xml;
    EXPECT_EQ(StyleForm(Target.F->Sheet), StyleForm(Source.F->Sheet));
    EXPECT_EQ(Target.Data().GetOptions().Contains(mvoTagsArePChars),
              Source.Data().GetOptions().Contains(mvoTagsArePChars));
    // The viewer is formatted after the load.
    EXPECT_FALSE(Target.Data().DrawItems.Empty());
  }
}

// The root element is looked for among all top-level elements, its name in any case.
TEST(MarrowViewXML, FindsTheRootElementInAnyCase) {
  struct TCase {
    const char* Name;
    const char* RootElement;
    const char* Xml;
  };
  const TCase Cases[] = {
      {"in capitals", "mvxml", "<MVXML><document><text>loaded</text></document></MVXML>"},
      {"asked for in capitals", "MVDXML",
       "<mvdxml><document><text>loaded</text></document></mvdxml>"},
      {"after another element", "mvxml",
       "<other/><mvxml><document><text>loaded</text></document></mvxml>"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TComponentFixture T;
    T.Component.RootElement = Case.RootElement;
    ASSERT_NO_THROW(FromBytes(Case.Xml, [&](TStream& S) { T.Component.LoadFromStream(S); }));
    ASSERT_EQ(T.Data().GetItemCount(), 1);
    EXPECT_EQ(T.Data().GetItemTextRaw(0), "loaded");
  }
}

// A refused file raises, with a message that says what is wrong, and leaves the document, its
// style sheet, the meta element and the base path as they were.
TEST(MarrowViewXML, ARefusedFileLeavesEverythingAsItWas) {
  TComponentFixture Good;
  Good.AddBoldStyle();
  Good.Editor().AddTextNoTag("saved", 1, 0);
  const std::string Saved = SaveXml(Good.Component);
  struct TCase {
    const char* Name;
    std::string Xml;
    const char* Message;  // the component's message, or a part of the routines' message
    bool ComponentError;  // EMarrowViewXMLError
  };
  const TCase Cases[] = {
      {"no root element of that name", "<mvdxml><document><text>x</text></document></mvdxml>",
       "No root element", true},
      {"no element at all", "", "No root element", true},
      {"the root only nested", "<outer><mvxml><document><text>x</text></document></mvxml></outer>",
       "No root element", true},
      {"cut short", Saved.substr(0, Saved.size() / 2), "incomplete or malformed", false},
      {"a colour that does not convert",
       "<mvxml><style><font color=\"not a colour\" /><para "
       "/></style><document><text>x</text></document></mvxml>",
       "'not a colour'", false},
      {"a character reference that names no character",
       "<mvxml><document><text>&#1114112;</text></document></mvxml>", "incomplete or malformed",
       false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TComponentFixture T;
    T.AddBoldStyle();
    FromBytes(
        "<mvxml><meta><author>kept</author></meta><document><text>before</text></document></mvxml>",
        [&](TStream& S) { T.Component.LoadFromStream(S); });
    T.Component.BaseFilePath = "/kept/";
    const std::string Before = T.State();
    try {
      FromBytes(Case.Xml, [&](TStream& S) { T.Component.LoadFromStream(S); });
      ADD_FAILURE() << "no exception";
    } catch (const EMarrowViewXMLError& E) {
      EXPECT_TRUE(Case.ComponentError) << E.Message();
      EXPECT_EQ(E.Message(), Case.Message);
    } catch (const Exception& E) {
      EXPECT_FALSE(Case.ComponentError) << E.Message();
      EXPECT_TRUE(Contains(E.Message(), Case.Message)) << E.Message();
    }
    EXPECT_EQ(T.State(), Before);
    // Nor is anything inserted.
    EXPECT_THROW(FromBytes(Case.Xml, [&](TStream& S) { T.Component.InsertFromStream(S); }),
                 Exception);
    EXPECT_EQ(T.State(), Before);
  }
}

// The meta element of a loaded file is kept and written back first; a file without one empties
// it, and the next save writes none.
TEST(MarrowViewXML, KeepsTheMetaElementOfTheLastFile) {
  TComponentFixture T;
  T.Component.Encoding = "UTF-8";
  FromBytes(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><mvxml><meta kind=\"note\"><author>Zoë</author>"
      "<date>A &amp; B</date></meta><document><text>x</text></document></mvxml>",
      [&](TStream& S) { T.Component.LoadFromStream(S); });
  const std::string Meta = TagForm(T.Component.Meta());
  EXPECT_EQ(T.Component.Meta().Name, "meta");
  EXPECT_TRUE(Contains(Meta, "<author>Zoë</><date>A & B</>")) << Meta;
  EXPECT_TRUE(Contains(Meta, "kind=note")) << Meta;

  // Written first under the root, and read back the same.
  const std::string Xml = SaveXml(T.Component);
  TXMLTree Tree("");
  ASSERT_TRUE(Tree.LoadFromString(Xml, 0));
  const TXMLTag& Root = *Tree.Children.Items(0);
  ASSERT_GT(Root.Children.Count(), 1);
  EXPECT_EQ(Root.Children.Items(0)->Name, "meta");
  TComponentFixture Other;
  Other.Component.Encoding = "UTF-8";
  FromBytes(Xml, [&](TStream& S) { Other.Component.LoadFromStream(S); });
  EXPECT_EQ(TagForm(Other.Component.Meta()), Meta);

  // An insertion takes the meta element over too.
  FromBytes(
      "<mvxml><meta><title>inserted</title></meta><document><text>y</text></document></mvxml>",
      [&](TStream& S) { T.Component.InsertFromStream(S); });
  EXPECT_EQ(TagForm(T.Component.Meta()), "<meta><title>inserted</></>");

  // A meta element of text alone is kept too.
  FromBytes("<mvxml><meta>plain words</meta><document><text>y</text></document></mvxml>",
            [&](TStream& S) { T.Component.LoadFromStream(S); });
  EXPECT_TRUE(Contains(SaveXml(T.Component), "<meta>plain words</meta>")) << SaveXml(T.Component);

  FromBytes("<mvxml><document><text>no meta</text></document></mvxml>",
            [&](TStream& S) { T.Component.LoadFromStream(S); });
  EXPECT_EQ(T.Component.Meta().Children.Count(), 0);
  EXPECT_TRUE(T.Component.Meta().Text.empty());
  EXPECT_FALSE(Contains(SaveXml(T.Component), "<meta")) << SaveXml(T.Component);
}

// The settings of the component reach the file.
TEST(MarrowViewXML, WritesByItsSettings) {
  TMVFakePrinter Printer(96, 96, 400, 600, 10, 20);
  TMVPrint Print(Printer);
  struct TCase {
    const char* Name;
    std::function<void(TMarrowViewXML& C)> Set;
    std::vector<std::string> Present, Absent;
  };
  const TCase Cases[] = {
      {"the defaults",
       [](TMarrowViewXML&) {},
       {"<?xml version=\"1.0\" encoding=\"windows-1250\"?>", "<mvxml>", "<style", "<document"},
       {"<print", "\t<style"}},
      {"no styles", [](TMarrowViewXML& C) { C.SaveStyles = false; }, {"<document"}, {"<style"}},
      {"print settings without a print component",
       [](TMarrowViewXML& C) { C.SavePrint = true; },
       {},
       {"<print"}},
      {"print settings",
       [&](TMarrowViewXML& C) {
         C.SavePrint = true;
         C.MVPrint = &Print;
       },
       {"<print", "leftmargin="},
       {}},
      {"a print component alone", [&](TMarrowViewXML& C) { C.MVPrint = &Print; }, {}, {"<print"}},
      {"tabs and another encoding and root",
       [](TMarrowViewXML& C) {
         C.WantTabs = true;
         C.Encoding = "UTF-8";
         C.RootElement = "mvdxml";
       },
       {"encoding=\"UTF-8\"", "<mvdxml>", "\t<style"},
       {"<mvxml"}},
      {"the item defaults",
       [](TMarrowViewXML& C) {
         C.DefaultStyleNo = 1;
         C.DefaultParaNo = 1;
         C.DefaultVAlign = mvvaMiddle;
         C.DefaultBreakColor = clRed;
         C.DefaultBreakWidth = 3;
       },
       {"<default textstyleno=\"1\" parastyleno=\"1\" valign=", "breakcolor=", "breakwidth=\"3\""},
       {}},
      {"no viewer",
       [](TMarrowViewXML& C) { C.MarrowView = nullptr; },
       {"<mvxml"},
       {"<style", "<document"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TComponentFixture T;
    Case.Set(T.Component);
    const std::string Xml = SaveXml(T.Component);
    for (const std::string& P : Case.Present)
      EXPECT_TRUE(Contains(Xml, P)) << P << "\n" << Xml;
    for (const std::string& A : Case.Absent)
      EXPECT_FALSE(Contains(Xml, A)) << A << "\n" << Xml;
  }
}

// The loading settings: print settings only with LoadPrint and a print component, the file's
// string-tag choice only with LoadTagMode.
TEST(MarrowViewXML, LoadsByItsSettings) {
  TMVFakePrinter Printer(96, 96, 400, 600, 10, 20);
  const std::string Xml = "<mvxml><print leftmargin=\"33\"/><document "
                          "stringtags=\"1\"><text>x</text></document></mvxml>";
  struct TCase {
    const char* Name;
    bool LoadPrint, LoadTagMode;
    int32_t LeftMargin;
    bool StringTags;
  };
  const TCase Cases[] = {
      {"the defaults", false, true, 20, true},
      {"print settings taken", true, true, 33, true},
      {"string-tag choice ignored", false, false, 20, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TMVPrint Print(Printer);
    Print.LeftMarginMM = 20;
    TComponentFixture T;
    T.Component.MVPrint = &Print;
    T.Component.LoadPrint = Case.LoadPrint;
    T.Component.LoadTagMode = Case.LoadTagMode;
    FromBytes(Xml, [&](TStream& S) { T.Component.LoadFromStream(S); });
    EXPECT_EQ(Print.LeftMarginMM, Case.LeftMargin);
    EXPECT_EQ(T.Data().GetOptions().Contains(mvoTagsArePChars), Case.StringTags);
  }
}

// The events reach the component's handlers with the component as sender: controls are
// written and made by them, and items and elements the format does not know pass through them.
TEST(MarrowViewXML, RelaysTheEventsWithItselfAsSender) {
  TComponentFixture Source;
  auto Own = std::make_unique<TMVRectItemInfo>(&Source.Data());
  Own->StyleNo = -300;  // a kind the application would register
  Source.Data().AddItem("", std::move(Own));
  Source.Data().AddItem(
      "ctl", std::make_unique<TMVControlItemInfo>(
                 &Source.Data(), std::make_unique<mvx::test::TTestControl>(20, 10), mvvaBaseline));
  std::vector<const TMarrowViewXML*> Senders;
  Source.Component.OnUnknownItem = [&](TMarrowViewXML& Sender, TCustomMVData&, int32_t ItemNo,
                                       TCustomMVItemInfo&, TXMLTag& Node) {
    Senders.push_back(&Sender);
    Node.Name = "mine";
    Node.Attributes.Add("item", std::to_string(ItemNo));
  };
  Source.Component.OnSaveControl = [&](TMarrowViewXML& Sender, IMVControl& Control,
                                       std::string& S) {
    Senders.push_back(&Sender);
    S = "a control " + std::to_string(Control.Width());
  };
  const std::string Xml = SaveXml(Source.Component);
  EXPECT_TRUE(Contains(Xml, "<mine item=\"2\" />")) << Xml;
  EXPECT_TRUE(Contains(Xml, "data=\"a control 20\"")) << Xml;
  EXPECT_EQ(Senders, (std::vector<const TMarrowViewXML*>{&Source.Component, &Source.Component}));

  TComponentFixture Target;
  std::vector<std::string> Seen;
  Target.Component.OnUnknownTag = [&](TMarrowViewXML& Sender, const TXMLTag& Node, TCustomMVData&,
                                      int32_t) {
    EXPECT_EQ(&Sender, &Target.Component);
    Seen.push_back(Node.Name);
  };
  Target.Component.OnLoadControl = [&](TMarrowViewXML& Sender, const std::string& S,
                                       std::unique_ptr<IMVControl>& Control) {
    EXPECT_EQ(&Sender, &Target.Component);
    Seen.push_back(S);
    Control = std::make_unique<mvx::test::TTestControl>(30, 10);
  };
  ASSERT_NO_THROW(FromBytes(Xml, [&](TStream& S) { Target.Component.LoadFromStream(S); }));
  EXPECT_EQ(Seen, (std::vector<std::string>{"mine", "a control 20"}));
  ASSERT_EQ(Target.Data().GetItemCount(), 3);
  EXPECT_EQ(Target.Data().GetItem(2)->StyleNo, mvsComponent);
}

// What the main window writes (UTF-8 under "mvdxml") is well-formed XML to another reader.
TEST(MarrowViewXML, WritesWellFormedXML) {
  MVX_REQUIRE_TOOL("xmllint");
  for (const char* Encoding : {"UTF-8", "windows-1250"}) {
    SCOPED_TRACE(Encoding);
    TComponentFixture T;
    T.Component.Encoding = Encoding;
    T.Component.RootElement = "mvdxml";
    const int32_t Bold = T.AddBoldStyle();
    T.Editor().AddTextNoTag("a < b & \"c\" > d", Bold, 0);
    TMVTableItemInfo& Table = mvx::test::AppendTable(T.Data(), 1, 2);
    Table.GetCell(0, 1)->SetItemTextRaw(0, "in a cell");
    FromBytes("<mvdxml><meta><author>someone</author></meta></mvdxml>",
              [&](TStream& S) { T.Component.InsertFromStream(S); });
    const std::string Xml = SaveXml(T.Component);
    const mvx::test::ToolResult Result = mvx::test::RunTool({"xmllint", "--noout", "-"}, Xml, 60);
    EXPECT_EQ(Result.ExitCode, 0) << Result.Errors << "\n" << Xml;
  }
}

// Files: the base path becomes the file's absolute folder once the file was read or written;
// a failure keeps it, the document and (on saving) the old file.
TEST(MarrowViewXML, FileOperationsSetTheBasePathOnlyOnSuccess) {
  mvx::test::TempDir Dir;
  std::filesystem::create_directories(Dir.File("sub"));
  TComponentFixture T;
  const std::string Target = Dir.File("sub/../doc.xml");
  ASSERT_NO_THROW(T.Component.SaveToFile(Target));
  EXPECT_EQ(T.Component.BaseFilePath, Dir.Path() + "/");
  const std::string Written = mvx::test::ReadFileBytes(Dir.File("doc.xml"));
  EXPECT_TRUE(Contains(Written, "<mvxml>"));

  TComponentFixture Reader;
  ASSERT_NO_THROW(Reader.Component.LoadFromFile(Dir.File("doc.xml")));
  EXPECT_EQ(Reader.Component.BaseFilePath, Dir.Path() + "/");
  EXPECT_EQ(NativeForm(Reader.Data()), NativeForm(T.Data()));

  struct TCase {
    const char* Name;
    std::function<void(TMarrowViewXML& C)> Run;
  };
  mvx::test::WriteFileBytes(Dir.File("sub/wrong.xml"), "<other/>");
  std::filesystem::create_directories(Dir.File("sub/folder.xml"));
  const TCase Cases[] = {
      {"loading a file that is not there",
       [&](TMarrowViewXML& C) { C.LoadFromFile(Dir.File("sub/absent.xml")); }},
      {"loading a file without the root",
       [&](TMarrowViewXML& C) { C.LoadFromFile(Dir.File("sub/wrong.xml")); }},
      {"inserting a file without the root",
       [&](TMarrowViewXML& C) { C.InsertFromFile(Dir.File("sub/wrong.xml")); }},
      {"saving over a directory",
       [&](TMarrowViewXML& C) { C.SaveToFile(Dir.File("sub/folder.xml")); }},
      {"saving into a folder that is not there",
       [&](TMarrowViewXML& C) { C.SaveToFile(Dir.File("none/doc.xml")); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Reader.Component.BaseFilePath = "/kept/";
    const std::string Before = Reader.State();
    try {
      Case.Run(Reader.Component);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
      EXPECT_FALSE(E.Message().empty());
    }
    EXPECT_EQ(Reader.State(), Before);
  }
  EXPECT_EQ(mvx::test::ReadFileBytes(Dir.File("doc.xml")), Written);
}

// The items' texts, styles and paragraph starts, one line each.
std::string ItemsForm(TCustomMVData& Data) {
  std::string Out;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    const TCustomMVItemInfo& Item = *Data.GetItem(I);
    Out += std::to_string(Item.StyleNo) + " " + std::to_string(Item.ParaNo) +
           (Item.StartsParagraph() ? " P " : " - ") + Data.GetItemTextRaw(I) + "\n";
  }
  return Out;
}

// The RTF file read by the RTF reader, saved through the component into Folder and loaded back
// by it, is the document that was read, as far as the format's own save and load keep it.
// False when the reader refuses the file (its own suites judge that).
bool TravelsThroughTheComponent(const std::string& RtfFile, const std::string& Folder) {
  TComponentFixture Source, Target, Direct;
  Source.Editor().Clear();
  if (!Source.Editor().LoadRTF(RtfFile))
    return false;
  Source.Editor().Format();
  for (TComponentFixture* T : {&Source, &Target}) {
    T->Component.Encoding = "UTF-8";
    T->Component.RootElement = "mvdxml";
  }
  const std::string File = Folder + "/" + std::filesystem::path(RtfFile).stem().string() + ".xml";
  EXPECT_NO_THROW(Source.Component.SaveToFile(File));
  EXPECT_NO_THROW(Target.Component.LoadFromFile(File));
  EXPECT_EQ(ItemsForm(Target.Data()), ItemsForm(Source.Data()));
  // The component adds nothing to and takes nothing from what the format keeps.
  TMVXMLSaveOptions SaveOptions;
  SaveOptions.View = &Source.Editor();
  TMemoryStream Stream;
  EXPECT_TRUE(mvx::SaveXMLToStream(Source.Data(), Source.F->Sheet, Stream, SaveOptions))
      << mvx::FailureReason();
  Stream.SetPosition(0);
  TMVXMLLoadOptions LoadOptions;
  LoadOptions.View = &Direct.Editor();
  TMVXMLImageLists Lists;
  EXPECT_TRUE(mvx::LoadXMLFromStream(Direct.Data(), Direct.F->Sheet, Stream, LoadOptions, Lists,
                                     Folder + "/"))
      << mvx::FailureReason();
  EXPECT_EQ(NativeForm(Target.Data()), NativeForm(Direct.Data()));
  EXPECT_EQ(StyleForm(Target.F->Sheet), StyleForm(Direct.F->Sheet));
  return true;
}

// Documents of pandoc's RTF writer (the corpus) and of LibreOffice's.
TEST(MarrowViewXML, RealDocumentsTravelThroughTheFormat) {
  mvx::InstallRTFReader();
  mvx::test::TempDir Dir;
  const std::string Corpus = mvx::test::CorpusDir() + "/rtf-pandoc/";
  if (!std::filesystem::exists(Corpus))
    GTEST_SKIP() << "no corpus at " << Corpus;
  int32_t Files = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Corpus)) {
    if (Entry.path().extension() != ".rtf")
      continue;
    SCOPED_TRACE(Entry.path().filename().string());
    if (TravelsThroughTheComponent(Entry.path().string(), Dir.Path()))
      ++Files;
  }
  EXPECT_GT(Files, 5);
}

TEST(MarrowViewXML, LibreOfficeDocumentsTravelThroughTheFormat) {
  MVX_REQUIRE_TOOL("soffice");
  MVX_REQUIRE_TOOL("pandoc");
  mvx::InstallRTFReader();
  mvx::test::TempDir Dir;
  mvx::test::WriteFileBytes(
      Dir.File("in.md"),
      "# A heading\n\nSome *emphasis*, **strong** words and a [link](http://example.com).\n\n"
      "| a | b |\n|---|---|\n| 1 | 2 |\n\n- one\n- two\n");
  mvx::test::RunTool({"pandoc", Dir.File("in.md"), "-o", Dir.File("in.odt")}, {}, 120);
  mvx::test::RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless", "--convert-to", "rtf",
                      "--outdir", Dir.Path(), Dir.File("in.odt")},
                     {}, 300);
  if (!std::filesystem::exists(Dir.File("in.rtf")))
    GTEST_SKIP() << "soffice made no RTF";
  EXPECT_TRUE(TravelsThroughTheComponent(Dir.File("in.rtf"), Dir.Path()));
}

}  // namespace
}  // namespace mvx::xmlcomptest
