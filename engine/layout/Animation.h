// Animated pictures in a view. A picture item whose bitmap holds several frames side by side (and
// whose interval is positive), or whose picture is a GIF of several frames, owns an animator;
// the animators of a view are listed once at its root document, and one timer of the view
// drives them all with the smallest remaining delay as its interval. Only the frames of items
// in the window are drawn; the others keep counting.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/model/EditServices.h"

class TCanvas;
class TCustomMVData;
class TCustomMVFormattedData;
class TMVAnimatorList;
class TMVGraphicItemInfo;

// The item owns its animator; the animator borrows the item and its document, and is listed
// (borrowed) by at most one list, which it leaves when destroyed.
class TMVPictureAnimator : public TMVAnimator {
public:
  TMVPictureAnimator(TCustomMVFormattedData& Data, TMVGraphicItemInfo& Item);
  ~TMVPictureAnimator() override;
  TMVPictureAnimator(const TMVPictureAnimator&) = delete;
  TMVPictureAnimator& operator=(const TMVPictureAnimator&) = delete;

  virtual int32_t GetFrameCount() const = 0;
  // Nothing here: a frame stays as it is while its item is out of sight.
  virtual void Reset() {}
  // Back to the first frame with a full delay.
  virtual void Restart() = 0;
  // The next frame (after the last, the first) and its delay.
  virtual void ChangeFrame() = 0;
  // Frame 0 at (0, 0) of Canvas; the current frame is left alone.
  virtual void DrawFirstFrame(TCanvas& Canvas) = 0;
  virtual bool IsDrawn() const { return false; }
  // The item's image width and height.
  void GetImageSize(int32_t& Width, int32_t& Height) const;

  // Binds the animator to another item (and document, when given).
  void SetItem(TCustomMVFormattedData* Data, TMVGraphicItemInfo& Item);
  // TMVAnimator: an editing operation gave the animation to a copy of the item.
  void ChangeItem(TCustomMVItemInfo* Item) override;

  // Whether some of the item lies in the root view's client height (the first draw item's row).
  bool IsItemVisible() const;
  // The item's frame is painted again where the item lies in the root view.
  void DrawAtItem();

  TMVAnimatorList* List = nullptr;  // borrowed; set by the list
  int32_t FrameIndex = 0;
  int32_t RemainingDelay = 0;  // milliseconds until the next frame
  TMVGraphicItemInfo* Item;      // borrowed
  TCustomMVFormattedData* Data;  // borrowed: the document holding the item

protected:
  // The item's client position in the root view; false when it has no draw item.
  bool ClientPlace(int32_t& X, int32_t& Y) const;

private:
  mutable int32_t FItemNoHint = -1;  // where the item was found last
};

// Frames are tiles of the item's image size in its bitmap, read row by row, left to right; the
// delay is the item's interval (hundredths of a second).
class TMVBitmapAnimator : public TMVPictureAnimator {
public:
  using TMVPictureAnimator::TMVPictureAnimator;
  int32_t GetFrameCount() const override;
  void Restart() override;
  void ChangeFrame() override;
  void Draw(TCanvas& Canvas, int32_t X, int32_t Y) override;
  void DrawFirstFrame(TCanvas& Canvas) override;
  bool IsDrawn() const override { return true; }
};

// The frames of a GIF with the delays its file gives them, shown at the item's image size. A
// delay below 20 ms counts as 100 ms (files written for browsers rely on it). The file's loop
// count is kept: the animation then stops at its last frame.
class TMVGIFAnimator : public TMVPictureAnimator {
public:
  using TMVPictureAnimator::TMVPictureAnimator;
  int32_t GetFrameCount() const override;
  void Restart() override;
  void ChangeFrame() override;
  void Draw(TCanvas& Canvas, int32_t X, int32_t Y) override;
  void DrawFirstFrame(TCanvas& Canvas) override;
  bool IsDrawn() const override { return true; }
  // Whole passes through the frames so far.
  int32_t Passes() const { return FPasses; }

private:
  int32_t FrameDelay() const;
  int32_t FPasses = 0;
};

// The animators of one view, borrowed. The view's timer runs while Active, with the interval
// LastMinInterval it was last set to.
class TMVAnimatorList {
public:
  static constexpr int32_t MaxCount = 100000;
  static constexpr int32_t NoDelay = 2147483647;

  TMVAnimatorList() = default;
  // Lets every animator go without freeing it.
  virtual ~TMVAnimatorList();
  TMVAnimatorList(const TMVAnimatorList&) = delete;
  TMVAnimatorList& operator=(const TMVAnimatorList&) = delete;

  virtual int32_t Count() const { return int32_t(FAnimators.size()); }
  // The smallest remaining delay (ms), at least 1.
  virtual uint32_t MinInterval() const;
  // One step of the timer: every animator's delay shrinks by the interval that passed; a frame
  // that is due changes and is drawn when its item is in the window.
  virtual void Tick();
  // Every animation starts again (the colour or the background changed).
  virtual void Reset();

  // Restarts Animator and lists it; false (not listed) when the list is full.
  bool Add(TMVPictureAnimator& Animator);
  void Remove(TMVPictureAnimator& Animator);
  // Unlists every animator without freeing it.
  void Clear();
  // Frees every animator (their items then show their pictures still).
  void FreeAll();
  TMVPictureAnimator* Items(int32_t Index) const { return FAnimators.at(size_t(Index)); }

  bool Active = false;           // the view's timer runs for it
  uint32_t LastMinInterval = 0;  // the interval the timer was set with
  int32_t MinDelay = NoDelay;

private:
  std::vector<TMVPictureAnimator*> FAnimators;
};

namespace mvx {
// The animator factory the picture items call (mvx::AnimatorFactory): a picture of a document
// whose root view allows animations gets the animator its picture needs, re-targeted when it
// has one; any other loses its animator. Installed once; repeated calls do nothing.
void InstallPictureAnimators();
}  // namespace mvx
