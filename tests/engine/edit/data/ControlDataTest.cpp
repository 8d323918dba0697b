// The control data layer: the buffered paint with its error line, Tab navigation among the
// focusable items, and the smart-popup settings.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <memory>
#include <string>

#include "EditDataTestSupport.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/NativeDocument.h"
#include "platform/PropertyRegistry.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/pictures/Bitmap.h"
#include "tests/support/TestControl.h"

namespace {

using mvx::edittest::TEditDocument;

// An editable document whose paint fails after the background, as a broken item would.
class TFailingPaintData : public TMVFixedAreaEditData {
public:
  using TMVFixedAreaEditData::TMVFixedAreaEditData;
  void PaintHookBeforeContents(TCanvas&, const TRect&) override {
    if (Fail)
      throw EMarrowViewError("Item index is out of bounds");
  }
  bool Fail = false;
};

// Counts the red pixels of Image inside rows [Top, Bottom).
int CountRedPixels(const QImage& Image, int Top, int Bottom) {
  int Count = 0;
  for (int Y = Top; Y < Bottom && Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      const QColor C = Image.pixelColor(X, Y);
      if (C.red() > 180 && C.green() < 90 && C.blue() < 90)
        ++Count;
    }
  return Count;
}

TEST(ControlData, FailedPaintShowsTheErrorAtTheTopLeft) {
  for (const bool Fail : {false, true}) {
    SCOPED_TRACE(Fail);
    TEditDocument T;
    TFailingPaintData Doc(&T.Sheet, &T.Canvas);
    Doc.AddTextNoTag("text", 0, 0);
    Doc.ClientWidth = 300;
    Doc.ClientHeight = 60;
    Doc.Format(false);
    Doc.Fail = Fail;
    QImage Screen(300, 60, QImage::Format_RGB32);
    Screen.fill(Qt::green);
    {
      TQtCanvas Canvas(Screen);
      EXPECT_NO_THROW(Doc.PaintBuffered(Canvas));
    }
    // The buffer covers the screen in both cases; only a failure writes red.
    EXPECT_NE(Screen.pixelColor(299, 59), QColor(Qt::green));
    EXPECT_EQ(CountRedPixels(Screen, 0, 20) > 0, Fail);
    EXPECT_EQ(CountRedPixels(Screen, 20, 60), 0);
  }
}

TEST(ControlData, NoPaintWhileDisabled) {
  TEditDocument T;
  T.Add("text");
  T.FormatFor();
  T.Doc.PaintingDisabled = true;
  QImage Screen(50, 20, QImage::Format_RGB32);
  Screen.fill(Qt::green);
  TQtCanvas Canvas(Screen);
  T.Doc.PaintBuffered(Canvas);
  EXPECT_EQ(Screen.pixelColor(10, 10), QColor(Qt::green));
}

// An editable document drawn over a tiled two-colour picture.
class TTiledBackgroundData : public TMVFixedAreaEditData {
public:
  using TMVFixedAreaEditData::TMVFixedAreaEditData;
  TMVBackground* GetBackground() override { return &Tiles; }
  TMVBackground Tiles;
};

// A partial repaint (the window system's clip rectangle) gives the same pixels as a whole
// one: the picture is placed by the view, not by the clip rectangle's corner.
TEST(ControlData, PartialPaintPlacesTheBackgroundAsAWholePaint) {
  TEditDocument T;
  TTiledBackgroundData Doc(&T.Sheet, &T.Canvas);
  auto Tile = std::make_unique<TBitmap>(10, 10);
  Tile->Canvas().Brush().SetColor(clRed);
  Tile->Canvas().FillRect(TRect{0, 0, 5, 10});
  Tile->Canvas().Brush().SetColor(clYellow);
  Tile->Canvas().FillRect(TRect{5, 0, 10, 10});
  Doc.Tiles.AssignImage(std::move(Tile), nullptr, false);
  Doc.Tiles.Style = bsTiled;
  Doc.ClientWidth = 80;
  Doc.ClientHeight = 30;
  Doc.Format(false);

  QImage Whole(80, 30, QImage::Format_RGB32);
  Whole.fill(Qt::green);
  {
    TQtCanvas Canvas(Whole);
    Doc.PaintBuffered(Canvas);
  }
  const QRect Clip(13, 3, 44, 14);
  QImage Part(80, 30, QImage::Format_RGB32);
  Part.fill(Qt::green);
  {
    TQtCanvas Canvas(Part);
    Canvas.IntersectClipRect(Clip.left(), Clip.top(), Clip.right() + 1, Clip.bottom() + 1);
    Doc.PaintBuffered(Canvas);
  }
  int Different = 0;
  for (int Y = Clip.top(); Y <= Clip.bottom(); ++Y)
    for (int X = Clip.left(); X <= Clip.right(); ++X)
      Different += Part.pixel(X, Y) != Whole.pixel(X, Y);
  EXPECT_EQ(Different, 0);
  EXPECT_EQ(Part.pixelColor(0, 0), QColor(Qt::green));  // nothing outside the clip rectangle
}

// The document's own window control, which can take the focus.
class TOwnControl : public mvx::test::TTestControl {
public:
  TOwnControl() : TTestControl(10, 10) {}
  bool CanTakeFocus() const override { return true; }
};

// Tab walks the hyperlinks of the document; past the last one the focus goes to the form's
// next control, and when there is none it starts again at the first.
TEST(ControlData, TabWalksTheFocusableItems) {
  TEditDocument T;
  const int32_t Link = T.AddTextStyle();
  T.Sheet.TextStyles().Items(Link)->SetJump(true);
  T.Add("a");
  T.Add("one", -1, Link);  // item 1
  T.Add("b");
  T.Add("two", -1, Link);  // item 3
  T.FormatFor();
  TOwnControl Own;
  T.Doc.SetControl(&Own);
  bool NextControlTakesFocus = true;
  int NextControlAsked = 0;
  T.Doc.OnFocusNextControl = [&](bool) {
    ++NextControlAsked;
    return NextControlTakesFocus;
  };

  T.Doc.MoveFocus(false, &Own);
  EXPECT_EQ(T.Doc.FocusedItemNo, 1);
  EXPECT_EQ(T.Doc.FocusedItemData, &T.Doc);
  T.Doc.MoveFocus(false, &Own);
  EXPECT_EQ(T.Doc.FocusedItemNo, 3);
  T.Doc.MoveFocus(false, &Own);
  EXPECT_EQ(NextControlAsked, 1);
  EXPECT_EQ(T.Doc.FocusedItemNo, -1);
  T.Doc.MoveFocus(true, &Own);  // Shift+Tab from outside: the last one
  EXPECT_EQ(T.Doc.FocusedItemNo, 3);
  T.Doc.MoveFocus(true, &Own);
  EXPECT_EQ(T.Doc.FocusedItemNo, 1);

  NextControlTakesFocus = false;  // a form of one control: round again
  T.Doc.MoveFocus(true, &Own);
  EXPECT_EQ(NextControlAsked, 2);
  EXPECT_EQ(T.Doc.FocusedItemNo, 3);

  T.Doc.SkipNextFocusMove = true;  // one move is skipped
  T.Doc.MoveFocus(false, &Own);
  EXPECT_EQ(T.Doc.FocusedItemNo, 3);
  EXPECT_FALSE(T.Doc.SkipNextFocusMove);
}

class TTestButton : public IMVSmartPopupButton {
public:
  void Repaint() override { ++Repaints; }
  void SetHint(const std::string& Value) override { Hint = Value; }
  int Repaints = 0;
  std::string Hint;
};

TEST(SmartPopupProperties, DefaultsAndWhatIsStored) {
  TMVSmartPopupProperties P;
  const TTypeInfo& Type = P.Type();
  struct {
    const char* Name;
    int64_t Default;
  } const Ordinals[] = {
      {"ImageIndex", 0},          {"Color", clWindow},           {"HoverLineColor", clInfoText},
      {"LineColor", clHighlight}, {"HoverColor", clInfoBk},      {"ShortCut", 24616},
      {"ButtonType", mvsptDropDown}, {"Position", mvsppBottomRight},
  };
  for (const auto& Case : Ordinals) {
    SCOPED_TRACE(Case.Name);
    const TPropInfo* Prop = Type.FindProperty(Case.Name);
    ASSERT_NE(Prop, nullptr);
    EXPECT_EQ(Prop->GetOrd(P), Case.Default);
    EXPECT_EQ(Prop->Default, Case.Default);
  }
  const TPropInfo* Hint = Type.FindProperty("Hint");
  ASSERT_NE(Hint, nullptr);
  EXPECT_FALSE(IsStoredProp(P, *Hint));
  P.SetHint("More");
  EXPECT_TRUE(IsStoredProp(P, *Hint));
}

TEST(SmartPopupProperties, ShownButtonFollows) {
  TMVSmartPopupProperties P;
  TTestButton Button;
  P.SetColor(clRed);  // no button shown: only stored
  P.Button = &Button;
  P.SetColor(clBlue);
  P.SetLineColor(clRed);
  P.SetImageIndex(2);
  P.SetShortCut(0);  // plain store
  EXPECT_EQ(Button.Repaints, 3);
  P.SetHint("Options");
  EXPECT_EQ(Button.Hint, "Options");
}

}  // namespace
