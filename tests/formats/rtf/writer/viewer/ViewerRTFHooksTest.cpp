// What the RTF writer asks the viewer while it writes the viewer's document: extra text per area
// in the order the document is written, hyperlink targets and switches, the export of an item
// and of a control; each answer is seen in the output. Also the file forms of save and load.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/layout/MarrowView.h"
#include "engine/model/ControlItem.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/tables/TableItem.h"
#include "formats/rtf/RTFImport.h"
#include "formats/rtf/RTFWriter.h"
#include "platform/Stream.h"
#include "tests/support/HeadlessViewer.h"
#include "tests/support/TestControl.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Saved(TMarrowView& View) {
  TMemoryStream Stream;
  EXPECT_TRUE(View.SaveRTFToStream(Stream, false));
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

// "Intro <link><control>" and a table of one row of two cells after it.
struct TViewerWithContent : mvx::test::THeadlessViewer {
  TViewerWithContent() : THeadlessViewer(mvx::test::WithJumpStyle4) {
    mvx::InstallRTFWriter();
    View.AddTextNoTag("Intro ", 0, 0);
    View.AddTextNoTag("link", 4, -1);
    View.MVData().GetItem(1)->Hint = "tip";
    auto Control = std::make_unique<TMVControlItemInfo>(&View.MVData(),
                                                        std::make_unique<mvx::test::TTestControl>(20, 10), mvvaBaseline);
    Control->ParaNo = -1;
    View.AddItem("button", std::move(Control));
    auto Owned = std::make_unique<TMVTableItemInfo>(1, 2, &View.MVData());
    Table = Owned.get();
    View.AddItem("", std::move(Owned));
    Table->GetCell(0, 0)->SetItemText(0, "left");
    Table->GetCell(0, 1)->SetItemText(0, "right");
    View.Format();
  }
  TMVTableItemInfo* Table = nullptr;
};

// The extra-text requests come in document order: the header's (after the style sheet's own,
// when it is written) before any of the body; in a table each row's before its cells'. Each
// answer is written where it was asked for.
TEST(ViewerRTFHooks, ExtraTextIsAskedPerAreaInDocumentOrder) {
  TViewerWithContent F;
  TMarrowView& View = F.View;
  std::vector<std::string> Asked;
  View.OnSaveRTFExtra = [&](TCustomMarrowView&, TMVRTFSaveArea Area, const void* Obj, int32_t Index1, int32_t Index2,
                            bool InStyleSheet, std::string& Code) {
    const char* Names[] = {"text", "para", "cell", "row", "doc"};
    std::string Entry = std::string(Names[Area]) + (InStyleSheet ? " sheet" : "");
    if (Area == mv_rtfs_RowProps || Area == mv_rtfs_CellProps) {
      EXPECT_EQ(Obj, F.Table);
      Entry += " " + std::to_string(Index1) + "," + std::to_string(Index2);
    }
    Asked.push_back(Entry);
    Code = "{\\*\\mvxextra " + Entry + "}";
  };
  const std::string Rtf = Saved(View);
  // The document's request ends the header, before the first paragraph.
  const size_t Doc = Rtf.find("{\\*\\mvxextra doc}\r\n");
  ASSERT_NE(Doc, std::string::npos) << Rtf;
  EXPECT_LT(Doc, Rtf.find("Intro")) << Rtf;
  EXPECT_NE(Rtf.find("{\\*\\mvxextra row 0,-1}"), std::string::npos) << Rtf;
  EXPECT_LT(Rtf.find("{\\*\\mvxextra cell 0,0}"), Rtf.find("{\\*\\mvxextra cell 0,1}")) << Rtf;

  // Only the requests with an order of their own: the document, the row, its cells.
  std::vector<std::string> Structure;
  for (const std::string& Entry : Asked)
    if (Entry.rfind("text", 0) != 0 && Entry.rfind("para", 0) != 0)
      Structure.push_back(Entry);
  EXPECT_EQ(Structure, (std::vector<std::string>{"doc", "row 0,-1", "cell 0,0", "cell 0,1"}));
  ASSERT_FALSE(Asked.empty());
  EXPECT_EQ(Asked.front(), "doc");  // no style sheet: nothing before the header's request
  EXPECT_NE(std::find(Asked.begin(), Asked.end(), "para"), Asked.end());
  EXPECT_NE(std::find(Asked.begin(), Asked.end(), "text"), Asked.end());

  // With the style sheet, its styles are asked first, marked as in the sheet.
  TMVRTFOptions Options = View.RTFOptions();
  Options.Include(mvrtfSaveStyleSheet);
  View.SetRTFOptions(Options);
  Asked.clear();
  const std::string WithSheet = Saved(View);
  const auto DocAt = std::find(Asked.begin(), Asked.end(), "doc");
  ASSERT_NE(DocAt, Asked.end());
  for (auto It = Asked.begin(); It != DocAt; ++It)
    EXPECT_TRUE(*It == "para sheet" || *It == "text sheet") << *It;
  EXPECT_NE(DocAt, Asked.begin());
  EXPECT_NE(WithSheet.find("{\\*\\mvxextra para sheet}"), std::string::npos);
}

// A hyperlink: OnWriteHyperlink gets the hint as a switch and chooses the target, and
// OnURLNeeded is not asked then; without it OnURLNeeded gives the target.
TEST(ViewerRTFHooks, HyperlinksAskOnWriteHyperlinkBeforeOnURLNeeded) {
  TViewerWithContent F;
  TMarrowView& View = F.View;
  std::vector<std::string> Asked;
  View.OnURLNeeded = [&](TCustomMarrowView&, int32_t Id, std::string& Url) {
    Asked.push_back("url " + std::to_string(Id));
    Url = "http://needed/";
  };
  View.OnWriteHyperlink = [&](TCustomMarrowView&, int32_t Id, TCustomMVData&, int32_t ItemNo, TMVSaveFormat Format,
                              std::string& Target, std::string& Extras) {
    Asked.push_back("write " + std::to_string(Id) + " " + std::to_string(ItemNo) + " " + std::to_string(Format) +
                    " " + Extras);
    Target = "http://chosen/";
  };
  std::string Rtf = Saved(View);
  EXPECT_EQ(Asked, std::vector<std::string>{"write 0 1 2 \\o \"tip\""});
  EXPECT_NE(Rtf.find("HYPERLINK \"http://chosen/\" \\\\o \"tip\"}}{\\fldrslt "), std::string::npos) << Rtf;

  View.OnWriteHyperlink = nullptr;
  Asked.clear();
  Rtf = Saved(View);
  EXPECT_EQ(Asked, std::vector<std::string>{"url 0"});
  EXPECT_NE(Rtf.find("HYPERLINK \"http://needed/\""), std::string::npos) << Rtf;
}

// A control writes what OnSaveComponentToFile gives (nothing without it); OnSaveItemToFile
// takes any item over, the control's too.
TEST(ViewerRTFHooks, ItemsAndControlsAreExportedByTheEvents) {
  TViewerWithContent F;
  TMarrowView& View = F.View;
  EXPECT_EQ(Saved(View).find("mvxcontrol"), std::string::npos);

  std::vector<std::string> Asked;
  View.OnSaveComponentToFile = [&](TCustomMarrowView&, const std::string& Path, IMVControl& Control,
                                   TMVSaveFormat Format, std::string& Out) {
    Asked.push_back("[" + Path + "] " + std::to_string(Control.Width()) + " " + std::to_string(Format));
    Out = "{\\*\\mvxcontrol}";
  };
  std::string Rtf = Saved(View);
  EXPECT_EQ(Asked, std::vector<std::string>{"[] 20 2"});
  EXPECT_LT(Rtf.find("link"), Rtf.find("{\\*\\mvxcontrol}")) << Rtf;

  View.OnSaveItemToFile = [&](TCustomMarrowView&, const std::string&, TCustomMVData& Data, int32_t ItemNo,
                              TMVSaveFormat Format, bool Unicode, std::string& Out, bool& DoDefault) {
    EXPECT_EQ(Format, mvsfRTF);
    EXPECT_FALSE(Unicode);
    if (&Data == &View.MVData() && ItemNo == 0) {
      EXPECT_EQ(Out, "Intro ");
      Out = "{\\*\\mvxintro}";
      DoDefault = false;
    } else if (&Data == &View.MVData() && ItemNo == 2) {
      Out = "{\\*\\mvxbutton}";
      DoDefault = false;
    }
  };
  Asked.clear();
  Rtf = Saved(View);
  EXPECT_NE(Rtf.find("{\\*\\mvxintro}"), std::string::npos) << Rtf;
  EXPECT_EQ(Rtf.find("Intro"), std::string::npos) << Rtf;
  EXPECT_NE(Rtf.find("{\\*\\mvxbutton}"), std::string::npos) << Rtf;
  EXPECT_TRUE(Asked.empty());  // the item export took the control
  EXPECT_NE(Rtf.find("left"), std::string::npos);  // the cells' items are their own
}

// The file forms: a file written whole and read back into another viewer; a folder that does
// not exist and a file that does not exist answer false.
TEST(ViewerRTFHooks, SaveAndLoadTheFileForms) {
  mvx::InstallRTFReader();
  TViewerWithContent F;
  mvx::test::TempDir Folder;
  ASSERT_TRUE(F.View.SaveRTF(Folder.File("doc.rtf"), false));
  EXPECT_NE(mvx::test::ReadFileBytes(Folder.File("doc.rtf")).find("Intro"), std::string::npos);
  EXPECT_FALSE(F.View.SaveRTF(Folder.File("missing/doc.rtf"), false));

  mvx::test::THeadlessViewer Other;
  ASSERT_TRUE(Other.View.LoadRTF(Folder.File("doc.rtf")));
  ASSERT_GT(Other.View.GetItemCount(), 0);
  EXPECT_EQ(Other.View.GetItemText(0), "Intro ");
  EXPECT_FALSE(Other.View.LoadRTF(Folder.File("absent.rtf")));
}

}  // namespace
