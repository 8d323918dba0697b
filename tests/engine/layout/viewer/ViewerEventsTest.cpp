// The requests that readers and writers make of a document, answered by the viewer's events:
// asked of the viewer's own document or of a table cell inside it, without handlers, and by a
// document without the main-document bit; the order in which the hyperlink requests give the
// defaults and fire the events; the read maps, the document properties and the handler queries.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewerTestSupport.h"
#include "engine/model/DocParameters.h"
#include "engine/model/SubData.h"
#include "engine/tables/TableItem.h"
#include "platform/StringList.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/ImageList.h"
#include "tests/support/TestControl.h"

namespace {

using namespace mvx::viewertest;

// Turns a tag into log text. A tag holds either a string or an int32_t, and the quotes keep the
// two apart: the string 5 gives '5', the number 5 gives 5. get_if returns null when the tag is not
// a string, and only then is the integer read.
std::string TagText(const TMVTag& Tag) {
  if (const auto* Text = std::get_if<std::string>(&Tag))
    return "'" + *Text + "'";
  return std::to_string(std::get<int32_t>(Tag));
}

// A viewer whose document holds one table with a single cell, so that each request can be asked of
// the viewer's own document and of a document nested in it. View comes from the base
// TViewerOnSheet and therefore exists before this constructor body runs. No handler is set here; a
// test that wants them calls RecordEverything.
struct ViewerEventsFixture : testing::Test, TViewerOnSheet {
  ViewerEventsFixture() {
    auto Owned = std::make_unique<TMVTableItemInfo>(1, 1, &View.MVData());
    // The raw pointer is taken before the move, because Owned is null afterwards. The table object
    // itself stays where it is; only its ownership passes to the viewer's document.
    Table = Owned.get();
    View.MVData().AddItem("", std::move(Owned));
    Cell = Table->GetCell(0, 0);
    Cell->SetItemText(0, "cell text");  // a new cell holds one empty text item
  }

  // Every event records what it was given and answers something of its own.
  void RecordEverything() {
    // The answer is built from the Id, so the two URL requests, asked with 7 and 8, cannot be
    // mistaken for each other.
    View.OnURLNeeded = [this](TCustomMarrowView&, int32_t Id, std::string& Url) {
      Log.push_back("URLNeeded " + std::to_string(Id));
      Url = "url" + std::to_string(Id);
    };
    View.OnProgress = [this](TCustomMarrowView&, TMVLongOperation Operation, TMVProgressStage Stage, uint8_t Percent) {
      Log.push_back("Progress " + std::to_string(Operation) + " " + std::to_string(Stage) + " " +
                    std::to_string(Percent));
    };
    View.OnSaveItemToFile = [this](TCustomMarrowView&, const std::string& Path, TCustomMVData& Data, int32_t ItemNo,
                                   TMVSaveFormat Format, bool Unicode, std::string& Out, bool& DoDefault) {
      // Out is logged before it is replaced, which shows that the writer's own text reaches the
      // handler. For the request in the table below the entry ends in "1 1 in": HTML format,
      // Unicode, and the text passed in.
      Log.push_back("SaveItemToFile " + Path + " " + Data.GetItemTextRaw(ItemNo) + " " + std::to_string(Format) +
                    " " + std::to_string(Unicode) + " " + Out);
      Out = "exported";
      // Clearing DoDefault is what makes SaveItemToFile return true, that is, the handler has
      // taken the item.
      DoDefault = false;
    };
    View.OnSaveComponentToFile = [this](TCustomMarrowView&, const std::string& Path, IMVControl& Control,
                                        TMVSaveFormat Format, std::string& Out) {
      Log.push_back("SaveComponentToFile " + Path + " " + std::to_string(Control.Width()) + " " +
                    std::to_string(Format));
      Out = "<control>";
    };
    View.OnReadHyperlink = [this](TCustomMarrowView&, const std::string& Target, const std::string& Extras,
                                  TMVLoadFormat Format, int32_t& StyleNo, TMVTag& Tag, std::string& Name) {
      // StyleNo and Tag are logged as they arrive, before the handler changes Tag. The hyperlink
      // test relies on this order to see which defaults the document had already filled in.
      Log.push_back("ReadHyperlink " + Target + " " + Extras + " " + std::to_string(Format) + " " +
                    std::to_string(StyleNo) + " " + TagText(Tag));
      Tag = int32_t(5);
      Name = "named";
    };
    View.OnWriteHyperlink = [this](TCustomMarrowView&, int32_t Id, TCustomMVData&, int32_t ItemNo,
                                   TMVSaveFormat Format, std::string& Target, std::string& Extras) {
      // The brackets make the ends of Target and Extras visible, so an empty value would still
      // show. Only Target is answered; Extras keeps what the document put in it.
      Log.push_back("WriteHyperlink " + std::to_string(Id) + " " + std::to_string(ItemNo) + " " +
                    std::to_string(Format) + " [" + Target + "] [" + Extras + "]");
      Target = "chosen";
    };
    View.OnImportPicture = [this](TCustomMarrowView&, const std::string& Location, int32_t Width, int32_t Height,
                                  std::unique_ptr<TGraphic>& Graphic) {
      Log.push_back("ImportPicture " + Location + " " + std::to_string(Width) + "x" + std::to_string(Height));
      // Three pixels wide here and four in OnMVFPictureNeeded, so the width in an answer tells
      // which of the two handlers made the picture.
      Graphic = std::make_unique<TBitmap>(3, 2);
    };
    View.OnMVFPictureNeeded = [this](TCustomMarrowView&, const std::string& Name, const TMVTag& Tag,
                                     std::unique_ptr<TGraphic>& Graphic) {
      Log.push_back("MVFPictureNeeded " + Name + " " + TagText(Tag));
      Graphic = std::make_unique<TBitmap>(4, 2);
    };
    View.OnMVFControlNeeded = [this](TCustomMarrowView&, const std::string& Name, const TMVTag& Tag,
                                     std::unique_ptr<IMVControl>& Control) {
      Log.push_back("MVFControlNeeded " + Name + " " + TagText(Tag));
      Control = std::make_unique<mvx::test::TTestControl>(30, 10);
    };
    View.OnMVFImageListNeeded = [this](TCustomMarrowView&, int32_t ListTag, TCustomImageList*& List) {
      Log.push_back("MVFImageListNeeded " + std::to_string(ListTag));
      // A plain pointer to a member of the fixture: the list is lent, not handed over, unlike the
      // pictures and controls, which pass in a unique_ptr.
      List = &Images;
    };
    View.OnHTMLSaveImage = [this](TCustomMarrowView&, TCustomMVData&, int32_t ItemNo, const std::string& Path,
                                  TColor Color, std::string& Location, bool& DoDefault) {
      Log.push_back("HTMLSaveImage " + std::to_string(ItemNo) + " " + Path + " " + std::to_string(Color));
      Location = "given.png";
      DoDefault = false;
    };
    View.OnSaveRTFExtra = [this](TCustomMarrowView&, TMVRTFSaveArea Area, const void* Obj, int32_t Index1,
                                 int32_t Index2, bool InStyleSheet, std::string& Code) {
      // The object is logged as a comparison with Table, since an address would differ from run to
      // run. A null object gives 0.
      Log.push_back("SaveRTFExtra " + std::to_string(Area) + " " + std::to_string(Obj == Table) + " " +
                    std::to_string(Index1) + " " + std::to_string(Index2) + " " + std::to_string(InStyleSheet));
      Code = "\\extra";
    };
    View.OnSaveHTMLExtra = [this](TCustomMarrowView&, TMVHTMLSaveArea Area, bool CSSVersion, std::string& Code) {
      Log.push_back("SaveHTMLExtra " + std::to_string(Area) + " " + std::to_string(CSSVersion));
      Code = "<!-- extra -->";
    };
  }

  // Table and Cell only refer to objects owned by the viewer's document, so they hold only as long
  // as the table stays in it.
  TMVTableItemInfo* Table = nullptr;
  TCustomMVData* Cell = nullptr;
  TImageList Images;
  std::vector<std::string> Log;
  mvx::test::TTestControl Control{30, 10};
};

// One request asked of a document, its answer written as text.
struct TRequest {
  const char* Name;
  // Doc is the document that is asked. Cell is the table's cell whichever document is asked, for
  // the requests that take the document of an item as an argument, such as SaveItemToFile.
  std::function<std::string(TCustomMVData& Doc, TCustomMVData& Cell, IMVControl& Control)> Ask;
  // Compared with the whole log as its single entry, so an event fired twice, or a second event
  // fired along the way, fails the test.
  const char* Fired;     // what the handler recorded
  const char* Answer;    // with handlers
  // Also expected with all handlers set when the asked document lacks the main-document bit.
  const char* Default;   // without them
};

// Each row is used by three tests: with handlers, without them, and without the main-document bit.
// Enumeration values and flags appear as numbers. For example, DoProgress with mvloConverting,
// mvpstgRunning and 40 is recorded as "Progress 1 1 40".
const TRequest Requests[] = {
    {"GetJumpURL", [](TCustomMVData& D, TCustomMVData&, IMVControl&) { return D.GetJumpURL(7); }, "URLNeeded 7",
     "url7", ""},
    {"GetURL", [](TCustomMVData& D, TCustomMVData&, IMVControl&) { return D.GetURL(8); }, "URLNeeded 8", "url8", ""},
    {"DoProgress",
     [](TCustomMVData& D, TCustomMVData&, IMVControl&) {
       // The request gives no answer that the row uses, so the row answers whether a handler is
       // known: 1 with one, 0 without. This has to hold for a cell as well, which has no events of
       // its own.
       const bool Has = D.HasProgressHandler();
       D.DoProgress(mvloConverting, mvpstgRunning, 40);
       return std::to_string(Has);
     },
     "Progress 1 1 40", "1", "0"},
    {"SaveItemToFile",
     [](TCustomMVData& D, TCustomMVData& Cell, IMVControl&) {
       std::string Text = "in";
       // Taken is the opposite of the handler's DoDefault. Without a handler it is false and Text
       // keeps "in", hence "0 in".
       const bool Taken = D.SaveItemToFile("/p/", Cell, 0, mvsfHTML, true, Text);
       return std::to_string(Taken) + " " + Text;
     },
     "SaveItemToFile /p/ cell text 1 1 in", "1 exported", "0 in"},
    {"SaveComponentToFile",
     [](TCustomMVData& D, TCustomMVData&, IMVControl& Control) {
       return D.SaveComponentToFile("/p/", Control, mvsfRTF);
     },
     "SaveComponentToFile /p/ 30 2", "<control>", ""},
    {"ImportPicture",
     [](TCustomMVData& D, TCustomMVData&, IMVControl&) {
       // Starts as true so that the 0 in both expected answers proves ImportPicture cleared it,
       // even when no handler supplies a picture.
       bool Invalid = true;
       std::unique_ptr<TGraphic> Picture = D.ImportPicture("a.png", 10, 20, Invalid);
       return std::to_string(Invalid) + " " + (Picture ? std::to_string(Picture->Width()) : "none");
     },
     "ImportPicture a.png 10x20", "0 3", "0 none"},
    {"MVFPictureNeeded",
     [](TCustomMVData& D, TCustomMVData&, IMVControl&) {
       // The tag is a string here and an integer in the control request below, so both kinds of
       // tag are passed through to a handler once.
       std::unique_ptr<TGraphic> Picture = D.MVFPictureNeeded("pic", std::string("tag"));
       return Picture ? std::to_string(Picture->Width()) : "none";
     },
     "MVFPictureNeeded pic 'tag'", "4", "none"},
    {"MVFControlNeeded",
     [](TCustomMVData& D, TCustomMVData&, IMVControl&) {
       std::unique_ptr<IMVControl> Made = D.MVFControlNeeded("button", int32_t(3));
       return Made ? std::to_string(Made->Width()) : "none";
     },
     "MVFControlNeeded button 3", "30", "none"},
    {"MVFImageListNeeded",
     [](TCustomMVData& D, TCustomMVData&, IMVControl&) {
       return std::string(D.MVFImageListNeeded(9) != nullptr ? "list" : "none");
     },
     "MVFImageListNeeded 9", "list", "none"},
    {"HTMLSaveImage",
     [](TCustomMVData& D, TCustomMVData& Cell, IMVControl&) {
       std::string Location = "mine";
       bool DoDefault = true;
       // Both in-out values start as a writer would set them: "mine" and true. A handler replaces
       // both, giving "given.png 0"; without one they must come back untouched as "mine 1". clRed
       // is logged as 255.
       D.HTMLSaveImage(Cell, 0, "/p/", clRed, Location, DoDefault);
       return Location + " " + std::to_string(DoDefault);
     },
     "HTMLSaveImage 0 /p/ 255", "given.png 0", "mine 1"},
    {"SaveRTFExtra",
     [](TCustomMVData& D, TCustomMVData&, IMVControl&) { return D.SaveRTFExtra(mv_rtfs_RowProps, nullptr, 2, -1, false); },
     "SaveRTFExtra 3 0 2 -1 0", "\\extra", ""},
    {"SaveHTMLExtra",
     [](TCustomMVData& D, TCustomMVData&, IMVControl&) { return D.SaveHTMLExtra(mv_thms_BodyAttribute, true); },
     "SaveHTMLExtra 1 1", "<!-- extra -->", ""},
};

// Runs each request twice, once on the viewer's document and once on the cell, and expects the
// same answer and the same single log entry. The cell therefore has to pass every request up to
// the viewer unchanged.
TEST_F(ViewerEventsFixture, EveryDocumentOfTheViewerFiresItsEvents) {
  RecordEverything();
  for (const TRequest& R : Requests) {
    // The cast gives both list elements one type. MVData returns the viewer's own document class,
    // and a braced list in a range for needs elements of the same type.
    for (TCustomMVData* Doc : {static_cast<TCustomMVData*>(&View.MVData()), Cell}) {
      SCOPED_TRACE(std::string(R.Name) + (Doc == Cell ? " of a cell" : " of the viewer's document"));
      // The log is compared as a whole, so entries from the previous round must go first.
      Log.clear();
      EXPECT_EQ(R.Ask(*Doc, *Cell, Control), R.Answer);
      EXPECT_EQ(Log, std::vector<std::string>{R.Fired});
    }
  }
}

// RecordEverything is not called, so no event is set. The cell is asked because its request takes
// the longer way through the viewer before it finds no handler.
TEST_F(ViewerEventsFixture, WithoutHandlersTheRequestsKeepTheirDefaults) {
  for (const TRequest& R : Requests) {
    SCOPED_TRACE(R.Name);
    EXPECT_EQ(R.Ask(*Cell, *Cell, Control), R.Default);
  }
}

// A document without the main-document bit (a cell editor's) fires no event of its viewer:
// it asks its absolute root, here itself, which answers the defaults.
TEST_F(ViewerEventsFixture, WithoutTheMainDocumentBitTheViewersEventsStaySilent) {
  RecordEverything();
  // The cast is needed because the operators widen the flags to int. Only the one bit is cleared;
  // the other flags stay as they were.
  View.SetViewerFlags(uint16_t(View.ViewerFlags() & ~mvflRoot));
  for (const TRequest& R : Requests) {
    SCOPED_TRACE(R.Name);
    Log.clear();
    // The viewer's document is the one asked, while the cell is still passed as the argument that
    // holds the item.
    EXPECT_EQ(R.Ask(View.MVData(), *Cell, Control), R.Default);
    EXPECT_TRUE(Log.empty());
  }
  // The bit also cuts the document off from the viewer's properties and read maps, which it
  // returned while the bit was set.
  EXPECT_EQ(View.MVData().GetDocProperties(), nullptr);
  EXPECT_EQ(View.MVData().GetMVFReadMaps(), nullptr);
}

// Reading: the document's defaults come first (string tags take the target, a picture becomes
// a hyperlink picture, a bullet a hotspot), then the event, whose choice stands.
TEST_F(ViewerEventsFixture, AReadHyperlinkGetsTheDefaultsBeforeTheEvent) {
  // The options are a copy, so adding the flag has no effect until SetOptions writes them back.
  // The flag makes string tags the default, so the target can be stored in the tag.
  TMVOptions Options = View.Options();
  Options.Include(mvoTagsArePChars);
  View.SetOptions(Options);
  // The last two parts of Fired are the style and tag after the defaults. A picture arrives as
  // mvsPicture and reaches the event as -10, a bullet arrives as mvsBullet and reaches it as -4,
  // and a text style of 0 stays 0.
  const struct {
    int32_t StyleNo;
    const char* Fired;
  } Cases[] = {
      {0, "ReadHyperlink http://a hint 2 0 'http://a'"},
      {mvsPicture, "ReadHyperlink http://a hint 2 -10 'http://a'"},
      {mvsBullet, "ReadHyperlink http://a hint 2 -4 'http://a'"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.StyleNo);
    // Without a handler the defaults are the answer.
    View.OnReadHyperlink = nullptr;
    int32_t StyleNo = C.StyleNo;
    TMVTag Tag = int32_t(0);
    std::string Name = "text";
    Cell->ReadHyperlink("http://a", "hint", mvlfRTF, StyleNo, Tag, Name);
    EXPECT_EQ(TagText(Tag), "'http://a'");
    EXPECT_EQ(Name, "text");

    // Sets all the handlers again, OnReadHyperlink among them. The next round removes that one
    // before its first call, so every case sees both situations.
    RecordEverything();
    Log.clear();
    // The first call changed StyleNo and Tag through its references. Without resetting them the
    // second call would start from the defaults already made, and the log would not show that they
    // are made again before the event.
    StyleNo = C.StyleNo;
    Tag = int32_t(0);
    Cell->ReadHyperlink("http://a", "hint", mvlfRTF, StyleNo, Tag, Name);
    EXPECT_EQ(Log, std::vector<std::string>{C.Fired});
    // Without quotes, so it is the handler's integer 5 that stands, in place of the string default
    // seen above.
    EXPECT_EQ(TagText(Tag), "5");
    EXPECT_EQ(Name, "named");
  }
}

// Writing: Extras becomes the item's hint in the format's form before anything fires;
// OnWriteHyperlink then decides alone; without it OnURLNeeded gives the target; without either
// the writer's own target stays.
TEST_F(ViewerEventsFixture, AWrittenHyperlinkAsksOnWriteHyperlinkElseOnURLNeeded) {
  // The quotes in the hint would end the quoted value in either format, so each writes them
  // differently: RTF turns them into apostrophes, HTML into &quot;.
  Cell->GetItem(0)->Hint = "the \"hint\"";
  // Write and URL say which of the two handlers stay set in a row. The first row keeps both and
  // expects only WriteHyperlink in the log, so OnURLNeeded is not even asked.
  const struct {
    bool Write, URL;
    TMVSaveFormat Format;
    std::vector<std::string> Fired;
    const char* Target;
    const char* Extras;
  } Cases[] = {
      {true, true, mvsfRTF, {"WriteHyperlink 4 0 2 [tag] [\\o \"the 'hint'\"]"}, "chosen", "\\o \"the 'hint'\""},
      {true, false, mvsfHTML, {"WriteHyperlink 4 0 1 [tag] [title=\"the &quot;hint&quot;\"]"}, "chosen",
       "title=\"the &quot;hint&quot;\""},
      {false, true, mvsfRTF, {"URLNeeded 4"}, "url4", "\\o \"the 'hint'\""},
      {false, false, mvsfHTML, {}, "tag", "title=\"the &quot;hint&quot;\""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Write) + std::to_string(C.URL) + std::to_string(C.Format));
    // Set anew in each round, because the rows before may have removed one or both of the
    // handlers.
    RecordEverything();
    if (!C.Write)
      View.OnWriteHyperlink = nullptr;
    if (!C.URL)
      View.OnURLNeeded = nullptr;
    Log.clear();
    // The value "writer's" is expected in no row. Extras is replaced by the hint even in the last
    // row, where nothing fires and Target keeps "tag".
    std::string Target = "tag", Extras = "writer's";
    Cell->WriteHyperlink(4, *Cell, 0, C.Format, Target, Extras);
    EXPECT_EQ(Log, C.Fired);
    EXPECT_EQ(Target, C.Target);
    EXPECT_EQ(Extras, C.Extras);
  }
}

// The read maps live at the viewer's document: a cell finds the same places, and freeing
// through the viewer's document or a note's text that does not own them empties them; a note
// frees maps of its own itself.
TEST_F(ViewerEventsFixture, TheReadMapsAreKeptByTheViewersDocument) {
  TMVFReadMaps* Places = View.MVData().GetMVFReadMaps();
  ASSERT_NE(Places, nullptr);
  // Compares addresses: the cell hands out the viewer's maps themselves, not a copy, so what is
  // filled through one is seen through the other.
  EXPECT_EQ(Cell->GetMVFReadMaps(), Places);
  // The lists have no entries, yet Empty is false after this: it goes by whether the lists exist,
  // not by what they contain.
  const auto Fill = [](TMVFReadMaps& Maps) {
    Maps.TextStyles = std::make_unique<TMVIntegerList>();
    Maps.ParaStyles = std::make_unique<TMVIntegerList>();
    Maps.ListStyles = std::make_unique<TMVIntegerList>();
  };
  Fill(*Places);
  Cell->FreeMVFReadMaps(*Places, false);  // a cell passes nothing on: the maps stay
  EXPECT_FALSE(Places->Empty());
  // The same call as for the cell, with the same false, but made on the viewer's document it does
  // release the lists.
  View.MVData().FreeMVFReadMaps(*Places, false);
  EXPECT_TRUE(Places->Empty());

  TMVSubData Note(nullptr, Cell);
  // Filled again because the maps were just emptied; otherwise the check after the note's call
  // would hold even if that call did nothing.
  Fill(*Places);
  Note.FreeMVFReadMaps(*Places, false);
  EXPECT_TRUE(Places->Empty());
  // Maps that are local to the test and have nothing to do with the viewer. The true marks them as
  // the note's own, so the note releases them directly.
  TMVFReadMaps Own;
  Fill(Own);
  Note.FreeMVFReadMaps(Own, true);
  EXPECT_TRUE(Own.Empty());
}

// Unlike the page setup and the note text, the properties are not passed down: a cell gets null,
// so a caller has to check the pointer.
TEST_F(ViewerEventsFixture, TheDocumentPropertiesAreTheViewersOnlyAtItsOwnDocument) {
  View.DocProperties().Add("title=Report");
  // An assertion rather than an expectation, as the next line dereferences the pointer. The equal
  // address shows that there is one list, shared by the viewer and its document.
  ASSERT_EQ(View.MVData().GetDocProperties(), &View.DocProperties());
  EXPECT_EQ(View.MVData().GetDocProperties()->Strings(0), "title=Report");
  EXPECT_EQ(Cell->GetDocProperties(), nullptr);
}

// The page setup and the note text come from the viewer for every document of it; the page
// setup is made only when asked to.
TEST_F(ViewerEventsFixture, ThePageSetupAndTheNoteTextAreTheViewers) {
  // Has to come before the request with true, since the setup stays once it is made. The line
  // after it shows that merely asking left nothing behind.
  EXPECT_EQ(Cell->GetDocParameters(false), nullptr);
  EXPECT_FALSE(View.HasDocParameters());
  TMVDocParameters* Made = Cell->GetDocParameters(true);
  ASSERT_NE(Made, nullptr);
  // The setup made through the cell is the viewer's own object, so the cell and the viewer's
  // document share one setup.
  EXPECT_EQ(Made, View.DocParameters());
  EXPECT_EQ(View.MVData().GetDocParameters(false), Made);

  EXPECT_EQ(View.MVData().GetNoteText(), "?");
  View.SetNoteText("12");
  EXPECT_EQ(Cell->GetNoteText(), "12");
  // With the bit gone the answer is neither the "12" set before nor the initial "?", but the empty
  // default.
  View.SetViewerFlags(uint16_t(View.ViewerFlags() & ~mvflRoot));
  EXPECT_EQ(View.MVData().GetNoteText(), "");
}

// Each row pairs one event with the query that reports on it. A query that looked at another event
// would stay false after Assign(true) and fail.
TEST_F(ViewerEventsFixture, TheHandlerQueriesFollowTheViewersEvents) {
  TMarrowViewMVData& Data = View.MVData();
  const struct {
    const char* Name;
    // Passing true stores a handler that does nothing, false an empty one. The decltype in the
    // rows names the event's type, so that the lambda and the empty value in the conditional have
    // a common type to convert to.
    std::function<void(bool Set)> Assign;
    std::function<bool()> Has;
  } Cases[] = {
      {"OnCopy", [&](bool S) { View.OnCopy = S ? [](TCustomMarrowView&) {} : decltype(View.OnCopy)(); },
       [&] { return Data.HasCopyHandler(); }},
      {"OnJump", [&](bool S) { View.OnJump = S ? [](TCustomMarrowView&, int32_t) {} : decltype(View.OnJump)(); },
       [&] { return Data.HasJumpHandler(); }},
      {"OnMVDblClick",
       [&](bool S) {
         View.OnMVDblClick = S ? [](TCustomMarrowView&, const std::string&, int32_t) {} : decltype(View.OnMVDblClick)();
       },
       [&] { return Data.HasMVDblClickHandler(); }},
      {"OnMVMouseUp",
       [&](bool S) {
         View.OnMVMouseUp = S ? [](TCustomMarrowView&, TMouseButton, TShiftState, int32_t, int32_t, int32_t) {}
                              : decltype(View.OnMVMouseUp)();
       },
       [&] { return Data.HasMVMouseUpHandler(); }},
      {"OnMVMouseDown",
       [&](bool S) {
         View.OnMVMouseDown = S ? [](TCustomMarrowView&, TMouseButton, TShiftState, int32_t, int32_t, int32_t) {}
                                : decltype(View.OnMVMouseDown)();
       },
       [&] { return Data.HasMVMouseDownHandler(); }},
      {"OnMVRightClick",
       [&](bool S) {
         View.OnMVRightClick = S ? [](TCustomMarrowView&, const std::string&, int32_t, int32_t, int32_t) {}
                                 : decltype(View.OnMVRightClick)();
       },
       [&] { return Data.HasMVRightClickHandler(); }},
      {"OnCheckpointVisible",
       [&](bool S) {
         View.OnCheckpointVisible = S ? [](TCustomMarrowView&, TMVCPInfo*) {} : decltype(View.OnCheckpointVisible)();
       },
       [&] { return Data.HasCheckpointVisibleHandler(); }},
      {"OnProgress",
       [&](bool S) {
         View.OnProgress = S ? [](TCustomMarrowView&, TMVLongOperation, TMVProgressStage, uint8_t) {}
                             : decltype(View.OnProgress)();
       },
       [&] { return Data.HasProgressHandler(); }},
  };
  // Set and then cleared again, so a query that remembered an earlier answer instead of reading
  // the event would fail on the last check.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_FALSE(C.Has());
    C.Assign(true);
    EXPECT_TRUE(C.Has());
    C.Assign(false);
    EXPECT_FALSE(C.Has());
  }
}

// The note and cell editors take the main viewer's handlers: the reading and export events
// among them.
TEST_F(ViewerEventsFixture, AssignEventsCopiesTheReadingAndExportEvents) {
  RecordEverything();
  TMarrowView Other;
  // The copied handlers still capture this fixture, so requests made to Other are recorded in the
  // same Log.
  Other.AssignEvents(View);
  TCustomMVData& Data = Other.MVData();
  Log.clear();
  std::string Text;
  // The cell of the first viewer is passed because the handler reads the text of item 0, and
  // Other's document has no items. The HTMLSaveImage handler only logs the number, so there Data
  // and -1 will do.
  EXPECT_TRUE(Data.SaveItemToFile("", *Cell, 0, mvsfText, false, Text));
  EXPECT_EQ(Data.SaveComponentToFile("", Control, mvsfText), "<control>");
  bool Invalid = false;
  EXPECT_NE(Data.ImportPicture("x", 1, 1, Invalid), nullptr);
  EXPECT_NE(Data.MVFPictureNeeded("p", int32_t(0)), nullptr);
  EXPECT_NE(Data.MVFControlNeeded("c", int32_t(0)), nullptr);
  EXPECT_NE(Data.MVFImageListNeeded(1), nullptr);
  bool DoDefault = true;
  std::string Location;
  Data.HTMLSaveImage(Data, -1, "", clNone, Location, DoDefault);
  int32_t StyleNo = 0;
  TMVTag Tag = int32_t(0);
  std::string Name;
  Data.ReadHyperlink("t", "", mvlfHTML, StyleNo, Tag, Name);
  // One entry for each of the eight requests above.
  EXPECT_EQ(Log.size(), 8u);
}

}  // namespace
