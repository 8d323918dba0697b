// Control items in the native format: a control's class and stream written and read back
// through the control factory, and what a document is asked for when a file does not hold a
// picture, a control or an image list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/ControlItem.h"
#include "engine/model/ControlStreaming.h"
#include "engine/model/EditServices.h"
#include "engine/model/ItemNativeData.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/PictureItem.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/Exception.h"
#include "platform/FailureReason.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/ImageList.h"

using namespace mvx;

namespace {

// A control whose stream is its bytes as they are; a stream starting with "bad" is not one.
class TFakeControl : public IMVControl, public IMVFStreamedControl {
public:
  TFakeControl(std::string ClassName, std::string Bytes)
      : FClassName(std::move(ClassName)), Bytes(std::move(Bytes)) {}
  int32_t Left() const override { return 0; }
  void SetLeft(int32_t) override {}
  int32_t Top() const override { return 0; }
  void SetTop(int32_t) override {}
  int32_t Width() const override { return 40; }
  void SetWidth(int32_t) override {}
  int32_t Height() const override { return 20; }
  void SetHeight(int32_t) override {}
  int32_t Tag() const override { return 0; }
  void SetTag(int32_t) override {}
  bool Visible() const override { return Shown; }
  void SetVisible(bool Value) override { Shown = Value; }
  IMVControl* Parent() const override { return nullptr; }
  void SetParent(IMVControl*) override {}
  bool CanTakeFocus() const override { return false; }
  void SetFocus() override {}
  std::string StreamedClassName() const override { return FClassName; }
  std::string StreamedBytes() const override {
    if (Bytes == "unwritable")
      throw EWriteError("Stream write error");
    return Bytes;
  }

  std::string FClassName;
  std::string Bytes;
  bool Shown = true;
};

// The factory of the tests: it knows the classes TFake and TOther.
struct TFactoryScope {
  TFactoryScope() {
    SetMVFControlFactory(
        [this](const std::string& ClassName,
               const std::string& Bytes) -> std::unique_ptr<IMVControl> {
          Made.push_back(ClassName + ":" + Bytes);
          if (Bytes.rfind("bad", 0) == 0)
            throw EReadError("Invalid stream format");
          return std::make_unique<TFakeControl>(ClassName, Bytes);
        },
        [](const std::string& ClassName) { return ClassName == "TFake" || ClassName == "TOther"; });
  }
  ~TFactoryScope() { SetMVFControlFactory(nullptr, nullptr); }
  std::vector<std::string> Made;
};

// A document that records what the reader asks of it and answers from what the test gives it.
class TAskedData : public TMVStandaloneData {
public:
  using TMVStandaloneData::TMVStandaloneData;
  std::unique_ptr<TGraphic> MVFPictureNeeded(const std::string& Name, const TMVTag& Tag) override {
    Asked.push_back("picture " + Name + " " + MVFTagToText(Tag));
    return GivePicture && !Name.empty() ? std::make_unique<TBitmap>(8, 8) : nullptr;
  }
  std::unique_ptr<IMVControl> MVFControlNeeded(const std::string& Name,
                                               const TMVTag& Tag) override {
    Asked.push_back("control " + Name + " " + MVFTagToText(Tag));
    return GiveControl ? std::make_unique<TFakeControl>("TFake", "given") : nullptr;
  }
  TCustomImageList* MVFImageListNeeded(int32_t ImageListTag) override {
    Asked.push_back("image list " + std::to_string(ImageListTag));
    return ImageListTag == 7 ? Images : nullptr;
  }
  void DoControlAction(TMVControlAction Action, TCustomMVItemInfo* Item, int32_t ItemNo,
                       TCustomMVData& Document) override {
    if (Action == mvcaAfterMVFLoad)
      Loaded.push_back(ItemNo);
    TMVStandaloneData::DoControlAction(Action, Item, ItemNo, Document);
  }
  std::vector<std::string> Asked;
  std::vector<int32_t> Loaded;  // item numbers of the controls reported as loaded
  bool GivePicture = true;
  bool GiveControl = true;
  TCustomImageList* Images = nullptr;
};

struct Doc {
  TMVStyle Style;
  TAskedData Data{&Style};
  explicit Doc(std::initializer_list<TMVFOption> Extra = {}) {
    TMVFOptions O;
    O.Include(mvfoSaveControlsBody);
    O.Include(mvfoSavePicturesBody);
    for (TMVFOption Option : Extra)
      O.Include(Option);
    Data.SetMVFOptions(O);
  }
  void AddControl(const std::string& Name, const std::string& ClassName, const std::string& Bytes) {
    auto Item = std::make_unique<TMVControlItemInfo>(
        &Data, std::make_unique<TFakeControl>(ClassName, Bytes), mvvaBaseline);
    Item->Tag = int32_t(5);
    Data.AddItem(Name, std::move(Item));
  }
};

std::string Save(TCustomMVData& Data) {
  TMVMemoryStream Stream;
  EXPECT_TRUE(SaveMVFToStream(Data, Stream, false, clNone, nullptr, nullptr));
  return Stream.Bytes();
}

bool Load(TCustomMVData& Data, const std::string& Bytes) {
  TMVMemoryStream Stream;
  Stream.WriteString(Bytes);
  Stream.SetPosition(0);
  TColor Color = clNone;
  return LoadMVFFromStream(Data, Stream, Color, nullptr, nullptr);
}

const TFakeControl* ControlOf(TCustomMVData& Data, int32_t ItemNo) {
  auto* Item = dynamic_cast<TMVControlItemInfo*>(Data.GetItem(ItemNo));
  return Item != nullptr ? dynamic_cast<const TFakeControl*>(Item->Control.get()) : nullptr;
}

// The record of a control with its body: the name, the class line and the stream, in hexadecimal
// or as a binary block; read back through the factory and written again byte for byte.
TEST(NativeControls, ControlBodyIsWrittenAndReadThroughTheFactory) {
  TFactoryScope Factory;
  struct TCase {
    bool Binary;
    std::string Record;
  };
  const TCase Cases[] = {
      {false, "-5 3 0 0 0 5 0\r\nfield\r\nTFake\r\n414243\r\n"},
      {true, "-5 3 0 0 2 5 0\r\nfield\r\nTFake\r\n" + std::string("\x03\x00\x00\x00", 4) + "ABC"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Binary ? "binary" : "text");
    Doc D(Case.Binary ? std::initializer_list<TMVFOption>{mvfoSaveBinary}
                      : std::initializer_list<TMVFOption>{});
    D.AddControl("field", "TFake", "ABC");
    const std::string Bytes = Save(D.Data);
    EXPECT_NE(Bytes.find(Case.Record), std::string::npos) << Bytes;

    Doc E(Case.Binary ? std::initializer_list<TMVFOption>{mvfoSaveBinary}
                      : std::initializer_list<TMVFOption>{});
    Factory.Made.clear();
    ASSERT_TRUE(Load(E.Data, Bytes)) << FailureReason();
    EXPECT_EQ(Factory.Made, std::vector<std::string>{"TFake:ABC"});
    ASSERT_EQ(E.Data.GetItemCount(), 1);
    const TFakeControl* Control = ControlOf(E.Data, 0);
    ASSERT_NE(Control, nullptr);
    EXPECT_EQ(Control->Bytes, "ABC");
    EXPECT_EQ(E.Data.GetByteSetting() & mvfwUnknownControl, 0);
    EXPECT_TRUE(E.Data.Asked.empty());
    EXPECT_EQ(Save(E.Data), Bytes);
  }
}

// Without the option, or for a control that cannot stream itself, the record holds no body.
TEST(NativeControls, ControlWithoutBodyIsStoredByName) {
  Doc D;
  D.AddControl("a", "TFake", "unwritable");
  TMVFOptions O = D.Data.GetMVFOptions();
  const std::string Unwritable = Save(D.Data);
  EXPECT_NE(Unwritable.find("-5 1 0 0 1 5 0\r\na\r\n"), std::string::npos) << Unwritable;
  O.Exclude(mvfoSaveControlsBody);
  D.AddControl("b", "TFake", "ABC");
  D.Data.SetMVFOptions(O);
  const std::string Bytes = Save(D.Data);
  EXPECT_NE(Bytes.find("-5 1 0 0 1 5 0\r\nb\r\n"), std::string::npos) << Bytes;
}

// A file that stores no picture or control asks the document for it by the item's name and tag,
// and an image list by its number; what the document gives is kept.
TEST(NativeControls, ReaderAsksTheDocumentForWhatTheFileDoesNotHold) {
  TCustomImageList Images(16, 16);
  Images.Add(TBitmap(16, 16, pf24bit), nullptr);
  Doc D;
  D.Data.Images = &Images;
  const std::string File =
      "-8 1 3\r\n"
      "-5 1 0 0 1 3 0\r\nfield\r\n"                // a control without its body
      "-3 1 0 1 1 9 0\r\nphoto\r\n"                // a picture without its body
      "-3 2 0 1 1 10 0\r\n\r\nfilename=a.png\r\n"  // asked again by the file name it is given
      "-6 1 0 1 0 0 7 0\r\nb\r\n";                 // a bullet of image list 7
  ASSERT_TRUE(Load(D.Data, File)) << FailureReason();
  const std::vector<std::string> Asked = {"control field 3", "picture photo 9", "picture  10",
                                          "picture a.png 10", "image list 7"};
  EXPECT_EQ(D.Data.Asked, Asked);
  ASSERT_EQ(D.Data.GetItemCount(), 4);
  const TFakeControl* Control = ControlOf(D.Data, 0);
  ASSERT_NE(Control, nullptr);
  EXPECT_EQ(Control->Bytes, "given");
  EXPECT_NE(static_cast<TMVGraphicItemInfo*>(D.Data.GetItem(1))->Graphic, nullptr);
  EXPECT_NE(static_cast<TMVGraphicItemInfo*>(D.Data.GetItem(2))->Graphic, nullptr);
  EXPECT_EQ(static_cast<TMVBulletItemInfo*>(D.Data.GetItem(3))->ImageList, &Images);

  // Nothing given: the items cannot be shown and are left out; the text after them stays.
  Doc E;
  E.Data.GiveControl = false;
  E.Data.GivePicture = false;
  ASSERT_TRUE(Load(E.Data, File + "0 1 0 0 0 0\r\nafter\r\n")) << FailureReason();
  ASSERT_EQ(E.Data.GetItemCount(), 1);
  EXPECT_EQ(E.Data.GetItemTextRaw(0), "after");
}

// A class the factory does not make, or a stream it cannot read: warning 2, and the read stops
// (the document keeps what it had) unless unknown controls are to be ignored, when only the
// control item is left out.
TEST(NativeControls, UnknownClassOrBadStreamFailsUnlessIgnored) {
  TFactoryScope Factory;
  struct TCase {
    const char* What;
    std::string Record;
    const char* Reason;
  };
  const TCase Cases[] = {
      {"unregistered class", "-5 3 0 0 0 0 0\r\nf\r\nTUnknown\r\n414243\r\n", "not registered"},
      {"bad stream", "-5 3 0 0 0 0 0\r\nf\r\nTOther\r\n626164\r\n", "TOther control is not valid"},
      {"bad stream, binary",
       "-5 3 0 0 2 0 0\r\nf\r\nTFake\r\n" + std::string("\x04\x00\x00\x00", 4) + "bad!",
       "TFake control is not valid"},
  };
  const std::string Before = "-8 1 3\r\n0 1 0 0 0 0\r\nbefore\r\n";
  const std::string After = "0 1 0 0 0 0\r\nafter\r\n";
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    Doc D;
    ASSERT_TRUE(Load(D.Data, "-8 1 3\r\n0 1 0 0 0 0\r\nkept\r\n"));
    ClearFailureReason();
    EXPECT_FALSE(Load(D.Data, Before + Case.Record + After));
    EXPECT_NE(FailureReason().find(Case.Reason), std::string::npos) << FailureReason();
    ASSERT_EQ(D.Data.GetItemCount(), 1);
    EXPECT_EQ(D.Data.GetItemTextRaw(0), "kept");

    Doc E({mvfoIgnoreUnknownCtrls});
    ASSERT_TRUE(Load(E.Data, Before + Case.Record + After)) << FailureReason();
    EXPECT_NE(E.Data.GetByteSetting() & mvfwUnknownControl, 0);
    ASSERT_EQ(E.Data.GetItemCount(), 2);
    EXPECT_EQ(E.Data.GetItemTextRaw(0), "before");
    EXPECT_EQ(E.Data.GetItemTextRaw(1), "after");
  }
  // A data line that is not hexadecimal fails whatever the options say.
  Doc F({mvfoIgnoreUnknownCtrls});
  EXPECT_FALSE(Load(F.Data, Before + "-5 3 0 0 0 0 0\r\nf\r\nTFake\r\n41G\r\n" + After));
}

// Without a factory no control class is known.
TEST(NativeControls, WithoutFactoryNoClassIsKnown) {
  Doc D({mvfoIgnoreUnknownCtrls});
  ASSERT_TRUE(Load(D.Data, "-8 1 3\r\n-5 3 0 0 0 0 0\r\nf\r\nTFake\r\n414243\r\n"));
  EXPECT_EQ(D.Data.GetItemCount(), 0);
  EXPECT_NE(D.Data.GetByteSetting() & mvfwUnknownControl, 0);
}

// A pasted or dropped control item gets a copy of its control, made from the control's class and
// stream as a file gives it back; a control that cannot go through a file has no copy.
TEST(NativeControls, ControlsAreCopiedThroughTheirStreams) {
  TFactoryScope Factory;
  const struct {
    const char* Name;
    std::string ClassName, Bytes;
    bool Copied;
  } Cases[] = {
      {"a control of a known class", "TFake", "state", true},
      {"a class the factory does not make", "TUnknown", "state", false},
      {"a control that cannot write itself", "TFake", "unwritable", false},
      {"a stream the factory refuses", "TFake", "bad stream", false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TFakeControl Original(Case.ClassName, Case.Bytes);
    std::unique_ptr<IMVControl> Copy = MVFCopyControl(Original);
    ASSERT_EQ(Copy != nullptr, Case.Copied);
    if (!Copy)
      continue;
    auto* Fake = dynamic_cast<TFakeControl*>(Copy.get());
    ASSERT_NE(Fake, nullptr);
    EXPECT_NE(Fake, &Original);
    EXPECT_EQ(Fake->StreamedClassName(), Case.ClassName);
    EXPECT_EQ(Fake->Bytes, Case.Bytes);
  }
}

}  // namespace

// Every control that takes its place is reported as loaded, at the number it got: when the file
// fills an empty document and when it is inserted inside one.
TEST(NativeControls, LoadedControlsAreReportedWhereTheyLand) {
  TFactoryScope Factory;
  Doc Source;
  Source.Data.AddTextNoTag("before", 0, 0);
  Source.AddControl("one", "TFake", "ABC");
  Source.AddControl("two", "TOther", "DEF");
  const std::string Bytes = Save(Source.Data);

  Doc Empty;
  ASSERT_TRUE(Load(Empty.Data, Bytes)) << FailureReason();
  EXPECT_EQ(Empty.Data.Loaded, (std::vector<int32_t>{1, 2}));

  Doc Inside;
  Inside.Data.AddTextNoTag("a", 0, 0);
  Inside.Data.AddTextNoTag("b", 0, 0);
  TMVMemoryStream Stream;
  Stream.WriteString(Bytes);
  Stream.SetPosition(0);
  TColor Color = clNone;
  ASSERT_TRUE(InsertMVFFromStreamAt(Inside.Data, Stream, 1, false, nullptr, nullptr, Color)) << FailureReason();
  ASSERT_EQ(Inside.Data.GetItemCount(), 5);
  std::vector<int32_t> Expected;
  for (int32_t I = 0; I < Inside.Data.GetItemCount(); ++I)
    if (ControlOf(Inside.Data, I) != nullptr)
      Expected.push_back(I);
  EXPECT_EQ(Expected.size(), 2u);
  EXPECT_EQ(Inside.Data.Loaded, Expected);
}
