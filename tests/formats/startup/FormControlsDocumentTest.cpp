// What the start-up call brings to documents: a native document holding one control of each
// registered class loads into a viewer on a real widget, shows the controls, prints them and
// saves back byte for byte; GIF and PNG pictures reach HTML in their own format.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/layout/FormControl.h"
#include "engine/layout/MarrowView.h"
#include "engine/model/ControlItem.h"
#include "engine/model/EditServices.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/MVStyle.h"
#include "engine/model/PictureItem.h"
#include "formats/Startup.h"
#include "formats/xml/XMLDocument.h"
#include "platform/ClassRegistry.h"
#include "platform/FailureReason.h"
#include "platform/controls/FormControls.h"
#include "platform/controls/QtHost.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/GIFImage.h"
#include "platform/pictures/PNGObject.h"
#include "tests/support/HeadlessViewer.h"
#include "tests/support/TestSupport.h"

namespace {

// Takes the control over and hands it back, so that naming it fits inside the push_back call.
std::unique_ptr<TFormControl> Named(std::unique_ptr<TFormControl> Control, const char* Name) {
  Control->SetName(Name);
  return Control;
}

// One control of each class with the properties a form field has.
std::vector<std::unique_ptr<TFormControl>> SixControls() {
  // The order is part of the contract: the tests below reach the controls by index, from 0 for the
  // button to 5 for the OLE container, and cast them to the class expected there.
  std::vector<std::unique_ptr<TFormControl>> Controls;
  auto Button = std::make_unique<TButton>();
  Button->SetCaption(u"Send");
  Controls.push_back(Named(std::move(Button), "BtnCtrl0"));
  auto Edit = std::make_unique<TEdit>();
  Edit->SetText(u"Hello");
  Edit->SetWidth(120);
  Edit->SetHeight(24);
  // The edit gets a font of its own, so that the height of -16 is a value the load test can look
  // for.
  Edit->SetParentFont(false);
  Edit->Font()->SetHeight(-16);
  Controls.push_back(Named(std::move(Edit), "TextField0a5"));
  auto Check = std::make_unique<TcxCheckBox>();
  Check->SetChecked(true);
  Check->SetWidth(16);
  Check->SetHeight(16);
  Controls.push_back(Named(std::move(Check), "CheckBox0a5"));
  auto Combo = std::make_unique<TComboBox>();
  Combo->SetItems({u"red", u"green"});
  // This text is not one of the two items, so the list and the text must each survive storage
  // separately.
  Combo->SetText(u"DblClick to Set Items");
  Controls.push_back(Named(std::move(Combo), "ComboBox0a5"));
  auto Memo = std::make_unique<TMemo>();
  Memo->SetLines({u"line one", u"line two"});
  Controls.push_back(Named(std::move(Memo), "TextBox0a5"));
  Controls.push_back(Named(std::make_unique<TOleContainer>(), "OLECtrl0a5"));
  return Controls;
}

// Returns the whole document, not the selection, as raw bytes that can be compared directly with
// an earlier save.
std::string Native(TCustomMarrowView& View) {
  TMVMemoryStream Stream;
  EXPECT_TRUE(View.SaveMVFToStream(Stream, false));
  return Stream.Bytes();
}

// Items that are not controls are skipped, but a control of another kind than TMVFormControl
// leaves a null entry, so callers check for null before use. The pointers belong to the items and
// last only as long as the viewer's document keeps them.
std::vector<TMVFormControl*> ControlsOf(TCustomMarrowView& View) {
  std::vector<TMVFormControl*> Controls;
  TCustomMVData& Data = View.MVData();
  for (int32_t I = 0; I < Data.GetItemCount(); ++I)
    if (auto* Item = dynamic_cast<TMVControlItemInfo*>(Data.GetItem(I)))
      Controls.push_back(dynamic_cast<TMVFormControl*>(Item->Control.get()));
  return Controls;
}

// Pixels of Image inside R darker than mid-grey.
int DarkPixels(const QImage& Image, const QRect& R) {
  // QRect's bottom() and right() are the last row and column inside the rectangle, hence <= in
  // both loops. Points outside the image are passed over, so R may reach past its edge.
  int Count = 0;
  for (int Y = R.top(); Y <= R.bottom(); ++Y)
    for (int X = R.left(); X <= R.right(); ++X)
      if (Image.rect().contains(X, Y) && qGray(Image.pixel(X, Y)) < 128)
        ++Count;
  return Count;
}

int DarkPixels(TBitmap& Bitmap) {
  int Count = 0;
  for (int32_t Y = 0; Y < Bitmap.Height(); ++Y)
    for (int32_t X = 0; X < Bitmap.Width(); ++X) {
      const TColor C = Bitmap.Pixel(X, Y);
      // Compares the sum of the three channels with 384, which is a mean of 128: 0x7F7F7F sums to
      // 381 and counts as dark, 0x808080 sums to 384 and does not.
      if ((C & 0xFF) + ((C >> 8) & 0xFF) + ((C >> 16) & 0xFF) < 3 * 128)
        ++Count;
    }
  return Count;
}

// Other registered names are filtered out before the comparison, so only the order of the control
// classes among themselves matters. The two picture classes are looked up separately.
TEST(FormControlsDocument, RegistersTheSixControlClassesInOrder) {
  mvx::RegisterEngineAndFormats();
  std::vector<std::string> Controls;
  for (const std::string& Name : mvx::RegisteredClassNames())
    if (mvx::IsFormControlClass(Name))
      Controls.push_back(Name);
  const std::vector<std::string> Expected = {"TButton",   "TEdit", "TcxCheckBox",
                                             "TComboBox", "TMemo", "TOleContainer"};
  EXPECT_EQ(Controls, Expected);
  EXPECT_NE(mvx::GetClass("TGIFImage"), nullptr);
  EXPECT_NE(mvx::GetClass("TPNGObject"), nullptr);
}

// One document goes through the whole cycle: saved, loaded, shown, drawn as images, scrolled and
// saved again. The last step compares bytes with the first save, so any property changed on the
// way has to be put back.
TEST(FormControlsDocument, LoadsShowsAndSavesBackSixControls) {
  mvx::RegisterEngineAndFormats();
  mvx::test::THeadlessViewer Writer;
  Writer.View.AddTextNoTag("Form:", 0, 0);
  for (std::unique_ptr<TFormControl>& Control : SixControls()) {
    // Read before the control is moved into its item, because the pointer is null afterwards.
    const std::string Name = Control->Name();
    auto Item = std::make_unique<TMVControlItemInfo>(
        &Writer.View.MVData(), std::make_unique<TMVFormControl>(std::move(Control)), mvvaBaseline);
    Item->ParaNo = -1;
    Writer.View.AddItem(Name, std::move(Item));
  }
  Writer.View.Format();
  const std::string Saved = Native(Writer.View);
  // In the native format the class name stands on a line of its own, so it is searched for with
  // the line ends on both sides. "TEdit" inside other text would not match.
  for (const char* Class :
       {"TButton", "TEdit", "TcxCheckBox", "TComboBox", "TMemo", "TOleContainer"})
    EXPECT_NE(Saved.find(std::string("\r\n") + Class + "\r\n"), std::string::npos) << Class;

  // A viewer on a real widget reads it.
  TMVStyle Sheet;
  // Declared after the sheet and before the host. Destruction runs the other way, so the host goes
  // while its view still exists, and the view while its sheet does.
  TMarrowView View;
  View.SetStyle(&Sheet);
  View.SetBounds(0, 0, 640, 480);
  TQtControlHost Host(View);
  Host.Widget().resize(640, 480);
  TMVMemoryStream In;
  In.WriteString(Saved);
  // Writing leaves the position at the end of the stream, so it goes back to the start for the
  // reader.
  In.SetPosition(0);
  mvx::ClearFailureReason();
  ASSERT_TRUE(View.LoadMVFFromStream(In)) << mvx::FailureReason();
  // Bit 2 is set when the reader has left a control out, as the damaged-stream test shows; here it
  // must stay clear.
  EXPECT_EQ(View.MVData().GetByteSetting() & 2, 0);
  const std::vector<TMVFormControl*> Controls = ControlsOf(View);
  ASSERT_EQ(Controls.size(), 6u);
  // A null here must end the test, since the lines below dereference the pointers without looking.
  for (TMVFormControl* Control : Controls)
    ASSERT_NE(Control, nullptr);
  EXPECT_EQ(static_cast<TButton&>(Controls[0]->Control()).Caption(), u"Send");
  auto& Edit = static_cast<TEdit&>(Controls[1]->Control());
  EXPECT_EQ(Edit.Text(), u"Hello");
  EXPECT_EQ(Edit.Name(), "TextField0a5");
  EXPECT_EQ(Edit.Font()->Height(), -16);
  auto& Check = static_cast<TcxCheckBox&>(Controls[2]->Control());
  EXPECT_TRUE(Check.Checked());
  const auto& Combo = static_cast<TComboBox&>(Controls[3]->Control());
  EXPECT_EQ(Combo.Items()->Lines, (std::vector<WideString>{u"red", u"green"}));
  EXPECT_EQ(Combo.Text(), u"DblClick to Set Items");
  // The memo's lines come back joined by CR LF, with none after the last line.
  EXPECT_EQ(static_cast<TMemo&>(Controls[4]->Control()).Text(), u"line one\r\nline two");
  EXPECT_EQ(Controls[5]->Control().ClassName(), "TOleContainer");

  // Shown: every control's widget stands in the viewer's viewport where the document places it.
  Host.Widget().show();
  // The checks of visibility and the grabbed pixels need a window that is really on screen, so the
  // test waits for it and then lets the pending events run.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host.Widget()));
  View.Format();
  QApplication::processEvents();
  for (TMVFormControl* Control : Controls) {
    SCOPED_TRACE(Control->Control().ClassName());
    QWidget* Widget = Control->Control().Widget();
    ASSERT_NE(Widget, nullptr);
    EXPECT_EQ(Widget->parentWidget(), &Host.Viewport());
    EXPECT_TRUE(Widget->isVisible());
    // A widget's position is relative to its parent, here the viewport, so it can be compared with
    // the control's Left and Top without conversion.
    EXPECT_EQ(Widget->pos(), QPoint(Control->Left(), Control->Top()));
  }
  QWidget* EditWidget = Edit.Widget();
  QWidget* CheckWidget = Check.Widget();
  const QImage Shown = Host.Viewport().grab().toImage();
  // The rectangle shrinks by 3 pixels on each side to keep the frame out of the count; the dark
  // pixels left come from the text.
  EXPECT_GT(DarkPixels(Shown, EditWidget->geometry().adjusted(3, 3, -3, -3)), 20)
      << "the edit's text";
  // The same rectangle is grabbed with the mark and without it, and the two pictures must differ.
  // The mark is then set again, because the final byte comparison expects the checked state.
  Check.SetChecked(false);
  QApplication::processEvents();
  const QImage Unchecked = Host.Viewport().grab().toImage();
  const QRect Box = CheckWidget->geometry();
  EXPECT_NE(Shown.copy(Box), Unchecked.copy(Box)) << "the check mark";
  Check.SetChecked(true);

  // Printed: each control draws its image.
  for (TMVFormControl* Control : Controls) {
    SCOPED_TRACE(Control->Control().ClassName());
    std::unique_ptr<TGraphic> Image = mvx::GetControlImage(*Control);
    ASSERT_NE(Image, nullptr);
    // The image has to match the control's size exactly.
    EXPECT_EQ(Image->Width(), Control->Width());
    EXPECT_EQ(Image->Height(), Control->Height());
  }
  std::unique_ptr<TGraphic> Ole = mvx::GetControlImage(*Controls[5]);
  auto& OleBitmap = static_cast<TBitmap&>(*Ole);
  // The mask keeps the three colour bytes and ignores the top one. The corner pixel must be black
  // and the middle one white.
  EXPECT_EQ(OleBitmap.Pixel(0, 0) & 0xFFFFFF, 0) << "the frame";
  EXPECT_EQ(OleBitmap.Pixel(OleBitmap.Width() / 2, OleBitmap.Height() / 2) & 0xFFFFFF, 0xFFFFFF)
      << "the box";
  // This image is taken before the mark is cleared and is held separately, so it can be compared
  // with the one drawn afterwards.
  std::unique_ptr<TGraphic> Checked = mvx::GetControlImage(*Controls[2]);
  Check.SetChecked(false);
  std::unique_ptr<TGraphic> Cleared = mvx::GetControlImage(*Controls[2]);
  Check.SetChecked(true);
  EXPECT_GT(DarkPixels(static_cast<TBitmap&>(*Checked)),
            DarkPixels(static_cast<TBitmap&>(*Cleared)));

  // Scrolling the view moves the widgets with the document.
  const QPoint Before = EditWidget->pos();
  // With the view cut from 480 to 60 pixels in height the document no longer fits, which gives
  // ScrollTo something to scroll.
  View.SetBounds(0, 0, 640, 60);
  Host.Widget().resize(640, 60);
  View.Format();
  View.ScrollTo(30);
  QApplication::processEvents();
  ASSERT_GT(View.VPos(), 0);
  // The expected shift comes from the position actually reached, not from the 30 asked for. VPos
  // counts steps of VSmallStep pixels, so the product is the distance in pixels by which the
  // widget moves up.
  EXPECT_EQ(EditWidget->pos(), Before - QPoint(0, View.VPos() * View.VSmallStep()));
  View.ScrollTo(0);
  QApplication::processEvents();
  EXPECT_EQ(EditWidget->pos(), Before);

  // Saved again after being shown, the document is the same bytes.
  EXPECT_EQ(Native(View), Saved);
}

// The conversion to char keeps the low byte of each shifted value, lowest first: 0x7FFFFFF0
// becomes F0 FF FF 7F.
std::string LittleEndian32(size_t N) {
  return std::string{char(N), char(N >> 8), char(N >> 16), char(N >> 24)};
}

// A control record with its stream as a binary block, between two paragraphs of text.
std::string DocumentWithControl(const std::string& ClassLine, const std::string& Stream) {
  // The stream follows its four-byte length with no line end after it; the next record starts
  // right behind the last byte. A length that does not match the stream would shift the reading of
  // "after".
  return "-8 1 3\r\n0 1 0 0 0 0\r\nbefore\r\n-5 3 0 1 2 0 0\r\nfield\r\n" + ClassLine + "\r\n" +
         LittleEndian32(Stream.size()) + Stream + "0 1 0 0 0 0\r\nafter\r\n";
}

// Makes a new stream on each call, so the same bytes can be loaded repeatedly, as the damaged
// cases do.
bool LoadNative(TCustomMarrowView& View, const std::string& Bytes) {
  TMVMemoryStream In;
  In.WriteString(Bytes);
  In.SetPosition(0);
  return View.LoadMVFFromStream(In);
}

// A control whose stream cannot be read, or whose class is not a control class, stops the read
// and leaves the viewer's document as it was; told to ignore unknown controls, the reader leaves
// only that control out.
TEST(FormControlsDocument, DamagedControlStreamsLoseNothingElse) {
  mvx::RegisterEngineAndFormats();
  TEdit Edit;
  Edit.SetName("TextField1");
  Edit.SetText(u"typed");
  const std::string EditStream = Edit.SaveToBytes();
  TButton Button;
  // The button has the same name as the edit, so the class is what sets this stream apart in the
  // case that puts it under "TEdit".
  Button.SetName("TextField1");
  const std::string ButtonStream = Button.SaveToBytes();
  const std::string HugeText = EditStream.substr(0, EditStream.find("Text") + 4) + char(vaLString) +
                               LittleEndian32(0x7FFFFFF0) + "typed" + std::string("\0\0", 2);
  // The undamaged document must load first; without that, the refusals below could come from the
  // surrounding records and would prove nothing about the damage.
  ASSERT_TRUE([&] {
    mvx::test::THeadlessViewer Viewer;
    return LoadNative(Viewer.View, DocumentWithControl("TEdit", EditStream));
  }()) << "the undamaged document reads";
  const std::pair<const char*, std::string> Cases[] = {
      {"a truncated stream",
       DocumentWithControl("TEdit", EditStream.substr(0, EditStream.size() - 3))},
      {"another class's stream", DocumentWithControl("TEdit", ButtonStream)},
      {"a huge string length", DocumentWithControl("TEdit", HugeText)},
      {"a class that is not a control's", DocumentWithControl("TGIFImage", EditStream)},
      {"an unregistered class", DocumentWithControl("TWebBrowser", EditStream)},
  };
  // Each case loads the same bytes twice into one new viewer: first with the default options,
  // where the load must fail and "kept" must remain, then with unknown controls ignored.
  for (const auto& [What, Bytes] : Cases) {
    SCOPED_TRACE(What);
    mvx::test::THeadlessViewer Viewer;
    Viewer.View.AddTextNoTag("kept", 0, 0);
    EXPECT_FALSE(LoadNative(Viewer.View, Bytes));
    ASSERT_EQ(Viewer.View.MVData().GetItemCount(), 1);
    EXPECT_EQ(Viewer.View.MVData().GetItemTextRaw(0), "kept");

    // The options are read, extended and set back, so the others keep their values.
    TMVFOptions Options = Viewer.View.MVFOptions();
    Options.Include(mvfoIgnoreUnknownCtrls);
    Viewer.View.SetMVFOptions(Options);
    mvx::ClearFailureReason();
    ASSERT_TRUE(LoadNative(Viewer.View, Bytes)) << mvx::FailureReason();
    EXPECT_NE(Viewer.View.MVData().GetByteSetting() & 2, 0);
    // The successful load replaces "kept" with the two text items around the control. Finding
    // "after" shows that reading picked up again at the right byte behind the damaged stream.
    ASSERT_EQ(Viewer.View.MVData().GetItemCount(), 2);
    EXPECT_EQ(Viewer.View.MVData().GetItemTextRaw(0), "before");
    EXPECT_EQ(Viewer.View.MVData().GetItemTextRaw(1), "after");
  }
}

// The XML format stores the controls with their class and streamed properties as well.
TEST(FormControlsDocument, ControlsSurviveTheXmlFormat) {
  mvx::RegisterEngineAndFormats();
  mvx::test::THeadlessViewer Writer;
  // The temporary vector lives until the loop ends, so its controls can be moved out one by one.
  for (std::unique_ptr<TFormControl>& Control : SixControls()) {
    auto Item = std::make_unique<TMVControlItemInfo>(
        &Writer.View.MVData(), std::make_unique<TMVFormControl>(std::move(Control)), mvvaBaseline);
    Writer.View.AddItem("", std::move(Item));
  }
  TMVMemoryStream Xml;
  ASSERT_TRUE(mvx::SaveXMLToStream(Writer.View.MVData(), Writer.Sheet, Xml, TMVXMLSaveOptions{}))
      << mvx::FailureReason();
  Xml.SetPosition(0);
  mvx::test::THeadlessViewer Reader;
  TMVXMLImageLists Lists;
  ASSERT_TRUE(
      mvx::LoadXMLFromStream(Reader.View.MVData(), Reader.Sheet, Xml, TMVXMLLoadOptions{}, Lists))
      << mvx::FailureReason();
  // The writer's viewer is still alive, so the controls read can be compared pairwise with the
  // originals, by position in the document.
  const std::vector<TMVFormControl*> Read = ControlsOf(Reader.View);
  const std::vector<TMVFormControl*> Written = ControlsOf(Writer.View);
  ASSERT_EQ(Read.size(), 6u);
  for (size_t I = 0; I < Read.size(); ++I) {
    ASSERT_NE(Read[I], nullptr);
    SCOPED_TRACE(Written[I]->Control().ClassName());
    EXPECT_EQ(Read[I]->StreamedClassName(), Written[I]->StreamedClassName());
    EXPECT_EQ(Read[I]->Control().Name(), Written[I]->Control().Name());
    EXPECT_EQ(Read[I]->Text(), Written[I]->Text());
    EXPECT_EQ(Read[I]->Width(), Written[I]->Width());
    EXPECT_EQ(Read[I]->Height(), Written[I]->Height());
  }
  // The checked state and the combo's list are not covered by the comparisons in the loop, so they
  // are looked at separately.
  EXPECT_TRUE(static_cast<TcxCheckBox&>(Read[2]->Control()).Checked());
  EXPECT_EQ(static_cast<TComboBox&>(Read[3]->Control()).Items()->Lines,
            (std::vector<WideString>{u"red", u"green"}));
}

// HTML export writes GIF and PNG pictures as .gif and .png files of their own bytes.
TEST(FormControlsDocument, GifAndPngPicturesReachHtmlInTheirOwnFormat) {
  mvx::RegisterEngineAndFormats();
  mvx::test::THeadlessViewer Viewer;
  auto Gif = std::make_unique<TGIFImage>();
  Gif->LoadFromFile(mvx::test::DataPath("pictures/anim.gif"));
  auto Png = std::make_unique<TPNGObject>();
  Png->LoadFromFile(mvx::test::DataPath("pictures/rgb.png"));
  Viewer.View.AddTextNoTag("Pictures:", 0, 0);
  auto GifItem =
      std::make_unique<TMVGraphicItemInfo>(&Viewer.View.MVData(), std::move(Gif), mvvaBaseline);
  GifItem->ParaNo = -1;
  Viewer.View.AddItem("", std::move(GifItem));
  auto PngItem =
      std::make_unique<TMVGraphicItemInfo>(&Viewer.View.MVData(), std::move(Png), mvvaBaseline);
  PngItem->ParaNo = -1;
  Viewer.View.AddItem("", std::move(PngItem));
  Viewer.View.Format();

  mvx::test::TempDir Dir;
  ASSERT_TRUE(Viewer.View.SaveHTML(Dir.File("page.html"), "Page", "img", 0));
  const std::string Page = mvx::test::ReadFileBytes(Dir.File("page.html"));
  std::vector<std::string> Pictures;
  for (const auto& Entry : std::filesystem::directory_iterator(Dir.File("")))
    if (Entry.path().filename() != "page.html")
      Pictures.push_back(Entry.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted before the comparison.
  // Comparing the whole list also rules out extra files.
  std::sort(Pictures.begin(), Pictures.end());
  ASSERT_EQ(Pictures, (std::vector<std::string>{"img1.gif", "img2.png"})) << Page;
  // Both GIF versions, GIF87a and GIF89a, begin with these four characters.
  EXPECT_EQ(mvx::test::ReadFileBytes(Dir.File("img1.gif")).substr(0, 4), "GIF8");
  EXPECT_EQ(mvx::test::ReadFileBytes(Dir.File("img2.png")).substr(0, 4), "\x89PNG");
  EXPECT_NE(Page.find("img1.gif"), std::string::npos);
  EXPECT_NE(Page.find("img2.png"), std::string::npos);

  // The document's own picture road of HTML export (the viewer's handlers and backgrounds) keeps
  // the two formats as well, where other pictures become JPEG.
  mvx::test::TempDir Own;
  // The counter is shared by the three calls and supplies the number in each name, so the cases
  // must run in this order to give pic1, pic2 and pic3.
  int32_t Counter = 0;
  const struct {
    std::unique_ptr<TGraphic> Picture;
    const char* File;
    const char* Signature;
  } Cases[] = {
      {std::make_unique<TGIFImage>(), "pic1.gif", "GIF8"},
      {std::make_unique<TPNGObject>(), "pic2.png", "\x89PNG"},
      {std::make_unique<TBitmap>(4, 4, pf24bit), "pic3.jpg", "\xFF\xD8"},
  };
  // The GIF and PNG objects are created empty in the table and filled here, before the loop
  // exports them. The array is const, but the pictures its pointers lead to can still be changed.
  Cases[0].Picture->LoadFromFile(mvx::test::DataPath("pictures/anim.gif"));
  Cases[1].Picture->LoadFromFile(mvx::test::DataPath("pictures/rgb.png"));
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.File);
    std::string Location;
    Viewer.View.MVData().SaveImageForHTML(1, "pic", Location, *Case.Picture, clNone, false, Counter,
                                          Own.File(""));
    // Location receives the file name alone, without the folder, so the file is then opened
    // through the folder's own path.
    EXPECT_EQ(Location, Case.File);
    const std::string Signature = Case.Signature;
    // As many bytes are compared as the signature has: four for GIF and PNG, two for JPEG.
    EXPECT_EQ(mvx::test::ReadFileBytes(Own.File(Case.File)).substr(0, Signature.size()), Signature);
  }
}

}  // namespace
