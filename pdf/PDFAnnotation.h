// The interactive objects of a PDF page: annotations, which the page owns and writes when it is
// saved, and the actions a link starts, which the document owns and writes when it finishes.
// A link annotation made by TPDFPage::SetUrl carries a URI action, one made by
// TPDFPage::SetLinkToPage a go-to action that opens a page of the same document.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Set.h"
#include "platform/Types.h"

class TPDFDocument;
class TPDFPage;

namespace mvx {
inline constexpr const char* SPdfAnnotationOwner = "Annotation must have TPDFPage as owner";
inline constexpr const char* SPdfEmptyUrl = "URL cannot be empty";
inline constexpr const char* SPdfNegativePageIndex = "PageIndex cannot be negative";
inline constexpr const char* SPdfNegativeTopOffset = "Top Offset cannot be negative";
}  // namespace mvx

// Member i stands for 2 to the power i in the annotation's /F value.
enum TPDFAnnotationFlag {
  afInvisible,
  afHidden,
  afPrint,
  afNoZoom,
  afNoRotate,
  afNoView,
  afReadOnly
};
using TPDFAnnotationFlags = TSet<TPDFAnnotationFlag>;

// What every annotation and form field of a page has: its page, its object number, its
// rectangle in whole points (y upwards: Top is the upper edge), flags, border and colour.
class TPDFCustomAnnotation {
public:
  // Raises TPDFException "Annotation must have TPDFPage as owner" for a null page. The
  // annotation is not added to the page: the page's AddAnnotation does that.
  explicit TPDFCustomAnnotation(TPDFPage* Page);
  virtual ~TPDFCustomAnnotation() = default;
  TPDFCustomAnnotation(const TPDFCustomAnnotation&) = delete;
  TPDFCustomAnnotation& operator=(const TPDFCustomAnnotation&) = delete;

  TPDFPage& Page() const { return *FPage; }
  // Below 1 until the page numbers it (PrepareObjects).
  int32_t ObjectNumber() const { return FObjectNumber; }
  void SetObjectNumber(int32_t Value) { FObjectNumber = Value; }

  int32_t Left() const { return FLeft; }
  int32_t Top() const { return FTop; }
  int32_t Right() const { return FRight; }
  int32_t Bottom() const { return FBottom; }
  // A rectangle of the page's canvas (any corner order), rounded to whole points.
  void SetRect(const TRect& CanvasRect);

  const TPDFAnnotationFlags& Flags() const { return FFlags; }
  void SetFlags(const TPDFAnnotationFlags& Value) { FFlags = Value; }
  // The /Border array as written, for example "[0 0 1]".
  const std::string& Border() const { return FBorder; }
  void SetBorder(const std::string& Value) { FBorder = Value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }

  // Writes the annotation's objects; called by the owner page's Save.
  virtual void Save() = 0;

protected:
  // The /F value of the flags.
  int32_t FlagsValue() const;
  // "/Rect [left bottom right top]".
  std::string RectEntry() const;

private:
  TPDFPage* FPage;
  int32_t FObjectNumber = 0;
  int32_t FLeft = 0, FTop = 0, FRight = 0, FBottom = 0;
  TPDFAnnotationFlags FFlags;
  std::string FBorder = "[0 0 1]";
  TColor FColor = TColor(0x00FFFF);
};

// Something a viewer does when a link is followed. The document's action list owns it, sets its
// document and numbers it (TPDFDocument::RegisterAction); FinishDocument writes it. An action
// may name a next one that the viewer performs after it: the action owns that one until
// FinishDocument registers it with the document before the pages are written, so that every
// action of a chain is numbered and written.
class TPDFAction {
public:
  virtual ~TPDFAction() = default;
  TPDFDocument* Document() const { return FDocument; }
  void SetDocument(TPDFDocument* Value) { FDocument = Value; }
  // 0 or less: not numbered yet.
  int32_t ObjectNumber() const { return FObjectNumber; }
  void SetObjectNumber(int32_t Value) { FObjectNumber = Value; }
  // Null for none; borrowed (owned by this action until registered, then by the document).
  TPDFAction* Next() const { return FPendingNext ? FPendingNext.get() : FNext; }
  void SetNext(std::unique_ptr<TPDFAction> Action);
  // The next action when it still has to be registered; afterwards it is only pointed to.
  std::unique_ptr<TPDFAction> TakePendingNext();
  void AttachNext(TPDFAction& Registered) { FNext = &Registered; }
  virtual void Save() = 0;

protected:
  // The "/Next n 0 R" line of a numbered next action; nothing without one.
  void WriteNextEntry();

private:
  TPDFDocument* FDocument = nullptr;
  int32_t FObjectNumber = 0;
  std::unique_ptr<TPDFAction> FPendingNext;
  TPDFAction* FNext = nullptr;
};

// Opens an address. The text is written as it is, escaped for a PDF string (and encrypted with
// the document's protection).
class TPDFURLAction : public TPDFAction {
public:
  const std::string& URL() const { return FURL; }
  // TPDFException "URL cannot be empty" for an empty text.
  void SetURL(const std::string& Value);
  void Save() override;

private:
  std::string FURL;
};

// Opens a page of the document (zero-based; one past the last page opens the last), scrolled so
// that TopOffset canvas units below the page's top edge stand at the top of the window.
class TPDFGoToPageAction : public TPDFAction {
public:
  int32_t PageIndex() const { return FPageIndex; }
  // TPDFException "PageIndex cannot be negative".
  void SetPageIndex(int32_t Value);
  int32_t TopOffset() const { return FTopOffset; }
  // TPDFException "Top Offset cannot be negative".
  void SetTopOffset(int32_t Value);
  void Save() override;

private:
  int32_t FPageIndex = 0;
  int32_t FTopOffset = 0;
};

// The document's actions in the order they were registered (owning).
class TPDFActions {
public:
  explicit TPDFActions(TPDFDocument& Document) : FDocument(Document) {}
  // Takes the action and sets its document.
  TPDFAction& Add(std::unique_ptr<TPDFAction> Action);
  void Clear() { FActions.clear(); }
  int32_t Count() const { return int32_t(FActions.size()); }
  TPDFAction& Action(int32_t Index) const { return *FActions.at(size_t(Index)); }
  int32_t IndexOf(const TPDFAction* Action) const;

private:
  TPDFDocument& FDocument;
  std::vector<std::unique_ptr<TPDFAction>> FActions;
};

// A link: a rectangle of the page that starts an action when it is clicked.
class TPDFActionAnnotation : public TPDFCustomAnnotation {
public:
  using TPDFCustomAnnotation::TPDFCustomAnnotation;
  // Null until SetAction.
  TPDFAction* Action() const { return FAction; }
  // Registers the action with the page's document (TPDFException "Generation PDF file not
  // activated" when no document is open) and keeps it.
  void SetAction(std::unique_ptr<TPDFAction> Action);
  void Save() override;

private:
  TPDFAction* FAction = nullptr;  // owned by the document's actions
};
