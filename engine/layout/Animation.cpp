/*
 * Animates pictures in a document view, either a bitmap whose tiles are the frames or a GIF with
 * several frames. UpdateAnimator is installed as the factory and creates, keeps or drops the
 * animator of an item; the item owns it, while the root view's list holds only a plain pointer. On
 * each tick the list subtracts the elapsed delay and advances the animators that are due. A
 * visible one invalidates its place, so the view's next paint draws the new frame. Destroying an
 * animator takes it off its list.
 */
#include "engine/layout/Animation.h"

#include <algorithm>
#include <mutex>

#include "engine/layout/ControlData.h"
#include "engine/layout/FormattedData.h"
#include "engine/model/PictureItem.h"
#include "platform/graphics/Canvas.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/GIFImage.h"

namespace {

// Null when the outermost document is not one of a view, in which case nothing is animated.
TMVControlData* ControlRootOf(const TCustomMVData& Data) {
  return dynamic_cast<TMVControlData*>(Data.GetAbsoluteRootData());
}

// The picture the bitmap animator cuts its tiles from: the palette-mode copy when the item has
// one, else its picture; null when that is not a bitmap.
TBitmap* TileSource(const TMVGraphicItemInfo& Item) {
  if (auto* Copy = dynamic_cast<TBitmap*>(Item.ImageCopy.get()))
    return Copy;
  return dynamic_cast<TBitmap*>(Item.Graphic.get());
}

int32_t BitmapFrameCount(const TMVGraphicItemInfo& Item, const IMVStyleSheet* Style) {
  const TBitmap* Bitmap = TileSource(Item);
  const int32_t W = Item.GetImageWidth(Style);
  const int32_t H = Item.GetImageHeight(Style);
  if (Bitmap == nullptr || W <= 0 || H <= 0)
    return 0;
  // Only whole tiles count: a 320 by 100 bitmap with a 64 by 50 item gives 5 * 2 = 10 frames. The
  // size test above keeps the divisions away from zero.
  return (Bitmap->Width() / W) * (Bitmap->Height() / H);
}

int32_t GIFFrameCount(const TMVGraphicItemInfo& Item) {
  const auto* GIF = dynamic_cast<const TGIFImage*>(Item.Graphic.get());
  return GIF != nullptr ? GIF->FrameCount() : 0;
}

// Which animator the item needs: none, the bitmap's tiles or the GIF's frames.
enum class TAnimationKind { None, Bitmap, GIF };

TAnimationKind AnimationKindOf(const TMVGraphicItemInfo& Item, const IMVStyleSheet* Style) {
  // The GIF test comes first and ignores AnimationInterval, since a GIF brings its own delays. One
  // frame alone is no animation in either case.
  if (GIFFrameCount(Item) > 1)
    return TAnimationKind::GIF;
  if (Item.AnimationInterval > 0 && BitmapFrameCount(Item, Style) > 1)
    return TAnimationKind::Bitmap;
  return TAnimationKind::None;
}

void UpdateAnimator(TCustomMVItemInfo& AnyItem, TCustomMVData& Document, std::unique_ptr<TMVAnimator>& Animator) {
  auto* Item = dynamic_cast<TMVGraphicItemInfo*>(&AnyItem);
  auto* Data = dynamic_cast<TCustomMVFormattedData*>(&Document);
  TMVControlData* Root = ControlRootOf(Document);
  // 1. Only pictures of a view that allows animations, with frames to show.
  const TAnimationKind Kind = Item != nullptr && Data != nullptr && Root != nullptr && Root->AnimationsEnabled()
                                  ? AnimationKindOf(*Item, Document.GetMVStyle())
                                  : TAnimationKind::None;
  if (Kind == TAnimationKind::None) {
    Animator.reset();
    return;
  }
  // 2. An animator of the other kind goes.
  const bool Fits = Kind == TAnimationKind::GIF ? dynamic_cast<TMVGIFAnimator*>(Animator.get()) != nullptr
                                                : dynamic_cast<TMVBitmapAnimator*>(Animator.get()) != nullptr;
  if (!Fits)
    Animator.reset();
  // 3. A new one is listed by the root view; an existing one follows the item from the start.
  if (Animator) {
    // The cast is sound because Fits has just shown the object to be one of the two picture
    // animators.
    auto& Existing = static_cast<TMVPictureAnimator&>(*Animator);
    Existing.SetItem(Data, *Item);
    Existing.Restart();
    return;
  }
  std::unique_ptr<TMVPictureAnimator> Made;
  if (Kind == TAnimationKind::GIF)
    Made = std::make_unique<TMVGIFAnimator>(*Data, *Item);
  else
    Made = std::make_unique<TMVBitmapAnimator>(*Data, *Item);
  // The list stores the object's address, which stays the same when ownership moves to Animator.
  // If the root refuses it, Made is destroyed and the item stays without an animator.
  if (Root->AddAnimator(*Made))
    Animator = std::move(Made);
}

}  // namespace

// --- TMVPictureAnimator ------------------------------------------------------------------------

TMVPictureAnimator::TMVPictureAnimator(TCustomMVFormattedData& AData, TMVGraphicItemInfo& AItem)
    : Item(&AItem), Data(&AData) {}

TMVPictureAnimator::~TMVPictureAnimator() {
  // The list holds a plain pointer that would dangle if the animator went without unlisting
  // itself.
  if (List != nullptr)
    List->Remove(*this);
}

void TMVPictureAnimator::GetImageSize(int32_t& Width, int32_t& Height) const {
  const IMVStyleSheet* Style = Data->GetMVStyle();
  // The size comes from the item and not from the picture, so frames are drawn as large as the
  // item is shown.
  Width = Item->GetImageWidth(Style);
  Height = Item->GetImageHeight(Style);
}

void TMVPictureAnimator::SetItem(TCustomMVFormattedData* AData, TMVGraphicItemInfo& AItem) {
  // Null keeps the present document; ChangeItem relies on this when only the item is exchanged.
  if (AData != nullptr)
    Data = AData;
  Item = &AItem;
}

void TMVPictureAnimator::ChangeItem(TCustomMVItemInfo* AItem) {
  if (auto* Picture = dynamic_cast<TMVGraphicItemInfo*>(AItem))
    SetItem(nullptr, *Picture);
}

bool TMVPictureAnimator::ClientPlace(int32_t& X, int32_t& Y) const {
  // The index found last is tried first: a tick does not search the document for every frame.
  if (FItemNoHint < 0 || FItemNoHint >= Data->GetItemCount() || Data->GetItem(FItemNoHint) != Item)
    FItemNoHint = Data->GetItemNo(Item);
  const int32_t ItemNo = FItemNoHint;
  if (ItemNo < 0)
    return false;
  const int32_t DrawNo = Data->FindItemFirstDrawItem(ItemNo);
  if (DrawNo < 0 || DrawNo >= Data->DrawItems.Count())
    return false;
  auto* Root = dynamic_cast<TCustomMVFormattedData*>(Data->GetAbsoluteRootData());
  if (Root == nullptr)
    return false;
  // A nested document's origin is counted in the root's coordinates; the root's own origin is
  // part of its scroll position.
  int32_t OX = 0, OY = 0;
  if (Root != Data)
    Data->GetOrigin(OX, OY);
  const TMVDrawLineInfo& D = *Data->DrawItems[DrawNo];
  // With a nested origin of 40, a Left of 10 and a scroll position of 30, X is 20.
  X = OX + D.Left - Root->GetHScrollPos();
  Y = OY + D.Top - Root->GetVScrollPos();
  return true;
}

bool TMVPictureAnimator::IsItemVisible() const {
  int32_t X = 0, Y = 0;
  if (!ClientPlace(X, Y))
    return false;
  auto* Root = dynamic_cast<TCustomMVFormattedData*>(Data->GetAbsoluteRootData());
  // Only the vertical place is tested: the item counts as visible if any part lies between the top
  // edge and the view's height. Root needs no null test, as ClientPlace has already succeeded with
  // the same cast.
  return Y < Root->GetHeight() && Y + Item->GetItemHeight(Data->GetMVStyle()) > 0;
}

void TMVPictureAnimator::DrawAtItem() {
  int32_t X = 0, Y = 0;
  if (!ClientPlace(X, Y))
    return;
  // The view paints the item again, and with it the current frame: a window is drawn only by
  // its paint.
  int32_t W = 0, H = 0;
  GetImageSize(W, H);
  // The picture starts inside the item's spacing, so the rectangle is moved in by it and covers
  // only the image.
  X += Item->GetSpacingX();
  Y += Item->GetSpacingY();
  auto* Root = dynamic_cast<TCustomMVFormattedData*>(Data->GetAbsoluteRootData());
  Root->InvalidateRect(TRect{X, Y, X + W, Y + H});
}

// --- TMVBitmapAnimator -------------------------------------------------------------------------

int32_t TMVBitmapAnimator::GetFrameCount() const { return BitmapFrameCount(*Item, Data->GetMVStyle()); }

void TMVBitmapAnimator::Restart() {
  // Tenfold, to match the units of the delays the list counts down: an interval of 5 waits 50.
  RemainingDelay = Item->AnimationInterval * 10;
  FrameIndex = 0;
}

void TMVBitmapAnimator::ChangeFrame() {
  RemainingDelay = Item->AnimationInterval * 10;
  const int32_t Count = GetFrameCount();
  // Wraps from the last frame to the first. The test for zero protects the modulo if the picture
  // has been exchanged for one without tiles.
  FrameIndex = Count > 0 ? (FrameIndex + 1) % Count : 0;
}

void TMVBitmapAnimator::Draw(TCanvas& Canvas, int32_t X, int32_t Y) {
  TBitmap* Source = TileSource(*Item);
  int32_t W = 0, H = 0;
  GetImageSize(W, H);
  if (Source == nullptr || W <= 0 || H <= 0)
    return;
  const int32_t Columns = Source->Width() / W;
  if (Columns <= 0)
    return;
  // Frames run along the rows: with 5 columns, frame 7 is column 2 of row 1, and for tiles of 64
  // by 50 the copy starts at 128, 50.
  const int32_t Column = FrameIndex % Columns;
  const int32_t Row = FrameIndex / Columns;
  Canvas.CopyRect(TRect{X, Y, X + W, Y + H}, Source->Canvas(),
                  TRect{Column * W, Row * H, Column * W + W, Row * H + H});
}

void TMVBitmapAnimator::DrawFirstFrame(TCanvas& Canvas) {
  // Draw reads FrameIndex, so it is set to 0 for one call and then put back; the running animation
  // keeps its place.
  const int32_t Current = FrameIndex;
  FrameIndex = 0;
  Draw(Canvas, 0, 0);
  FrameIndex = Current;
}

// --- TMVGIFAnimator ----------------------------------------------------------------------------

int32_t TMVGIFAnimator::GetFrameCount() const { return GIFFrameCount(*Item); }

int32_t TMVGIFAnimator::FrameDelay() const {
  const auto* GIF = dynamic_cast<const TGIFImage*>(Item->Graphic.get());
  if (GIF == nullptr || FrameIndex >= GIF->FrameCount())
    return 100;
  const int32_t Delay = GIF->FrameDelay(FrameIndex);
  // Delays under 20 are replaced by 100, while 20 itself is kept. A missing picture or frame also
  // gets 100.
  return Delay < 20 ? 100 : Delay;
}

void TMVGIFAnimator::Restart() {
  FrameIndex = 0;
  FPasses = 0;
  // FrameDelay reads FrameIndex, so this must follow the reset above.
  RemainingDelay = FrameDelay();
}

void TMVGIFAnimator::ChangeFrame() {
  const auto* GIF = dynamic_cast<const TGIFImage*>(Item->Graphic.get());
  const int32_t Count = GetFrameCount();
  if (GIF == nullptr || Count <= 0) {
    // NoDelay parks the animator: it stays listed, but Tick no longer counts it down.
    RemainingDelay = TMVAnimatorList::NoDelay;
    return;
  }
  if (FrameIndex + 1 >= Count) {
    // Without a loop block a GIF plays once; a count of n repeats it n times; 0 for ever.
    const int32_t Loops = GIF->LoopCount();
    ++FPasses;
    // With a loop count of 2, FPasses is 1 and 2 after the first two passes and play goes on; at 3
    // it stops, so the frames run three times. FrameIndex is not touched, so the last frame stays
    // on show.
    if (Loops < 0 || (Loops > 0 && FPasses > Loops)) {
      RemainingDelay = TMVAnimatorList::NoDelay;
      return;
    }
    FrameIndex = 0;
  } else {
    ++FrameIndex;
  }
  RemainingDelay = FrameDelay();
}

void TMVGIFAnimator::Draw(TCanvas& Canvas, int32_t X, int32_t Y) {
  const auto* GIF = dynamic_cast<const TGIFImage*>(Item->Graphic.get());
  if (GIF == nullptr || FrameIndex < 0 || FrameIndex >= GIF->FrameCount())
    return;
  int32_t W = 0, H = 0;
  GetImageSize(W, H);
  Canvas.StretchDraw(TRect{X, Y, X + W, Y + H}, const_cast<TBitmap&>(GIF->Frame(FrameIndex)));
}

void TMVGIFAnimator::DrawFirstFrame(TCanvas& Canvas) {
  const int32_t Current = FrameIndex;
  FrameIndex = 0;
  Draw(Canvas, 0, 0);
  FrameIndex = Current;
}

// --- TMVAnimatorList ---------------------------------------------------------------------------

TMVAnimatorList::~TMVAnimatorList() { Clear(); }

// Never 0, even when MinDelay is zero or negative.
uint32_t TMVAnimatorList::MinInterval() const { return uint32_t(std::max(MinDelay, 1)); }

bool TMVAnimatorList::Add(TMVPictureAnimator& Animator) {
  if (Count() >= MaxCount)
    return false;
  // Restart sets RemainingDelay, which the next line takes into the minimum, so the order matters.
  Animator.Restart();
  MinDelay = std::min(MinDelay, Animator.RemainingDelay);
  FAnimators.push_back(&Animator);
  Animator.List = this;
  return true;
}

void TMVAnimatorList::Remove(TMVPictureAnimator& Animator) {
  const auto It = std::find(FAnimators.begin(), FAnimators.end(), &Animator);
  if (It == FAnimators.end())
    return;
  FAnimators.erase(It);
  Animator.List = nullptr;
  // MinDelay is left as it is; the next Tick works it out again from those that remain.
  if (FAnimators.empty())
    Active = false;
}

void TMVAnimatorList::Clear() {
  for (TMVPictureAnimator* Animator : FAnimators)
    Animator->List = nullptr;
  FAnimators.clear();
  Active = false;
}

void TMVAnimatorList::FreeAll() {
  // The list is copied and cleared first, so the destructors find List null and do not erase from
  // the list during the walk.
  const std::vector<TMVPictureAnimator*> Listed = FAnimators;
  Clear();
  // The items own their animators: each item lets its own go.
  for (TMVPictureAnimator* Animator : Listed)
    if (Animator->Item->Animator.get() == Animator)
      Animator->Item->Animator.reset();
}

void TMVAnimatorList::Reset() {
  for (TMVPictureAnimator* Animator : FAnimators)
    Animator->Reset();
}

void TMVAnimatorList::Tick() {
  // MinDelay is taken as the time since the last tick. With delays of 50 and 80, 50 passes: the
  // first is due and gets a new delay, the second has 30 left. If the new delay is 50 again, the
  // next MinDelay is 30.
  const int32_t Passed = MinDelay;
  MinDelay = NoDelay;
  // A frame drawn here never adds or removes animators; a copy keeps the walk safe anyway.
  const std::vector<TMVPictureAnimator*> Listed = FAnimators;
  for (TMVPictureAnimator* Animator : Listed) {
    if (Animator->RemainingDelay != NoDelay)
      Animator->RemainingDelay -= Passed;
    if (Animator->RemainingDelay < 1) {
      Animator->ChangeFrame();
      if (Animator->IsItemVisible())
        Animator->DrawAtItem();
      else
        Animator->Reset();
    }
    // Taken after the frame change, so the new delay counts. When every animator is parked,
    // MinDelay stays NoDelay.
    MinDelay = std::min(MinDelay, Animator->RemainingDelay);
  }
}

namespace mvx {

void InstallPictureAnimators() {
  static std::once_flag Once;
  // Items get their animators through this one function; the flag keeps repeated calls from
  // assigning it again.
  std::call_once(Once, [] { AnimatorFactory() = UpdateAnimator; });
}

}  // namespace mvx
