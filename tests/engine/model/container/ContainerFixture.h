// Small documents for the container tests: a style sheet, a root document that stores its
// settings, a table-like item whose cells are nested documents, and a fake picture and control.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/model/CustomMVData.h"
#include "engine/model/EditServices.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/StyleSeam.h"
#include "platform/graphics/Graphic.h"

namespace mvx::test {

// One record serves text, paragraph and list styles, and a kind leaves the fields it has no use
// for at their defaults. The style links start at -1, which is not a valid index in the arrays.
struct TTestStyle {
  bool Standard = false;
  int32_t BaseStyleNo = -1;
  int32_t NextStyleNo = -1;
  uint8_t Charset = 0;
  bool Unicode = false;
  bool Jump = false;
  uint32_t Protection = 0;
  int32_t DefStyleNo = -1;  // paragraph styles
  std::string Name;
};

// Keeps one array per style kind. Indexes are used without a range check, so a test must pass
// numbers from 0 to StyleCount - 1.
class TTestStyleSheet : public IMVStyleSheet {
public:
  std::vector<TTestStyle> Styles[3];
  int32_t UnicodeStyle = -1;

  // N text styles named T0.., N paragraph styles P0.., N list styles L0...
  static std::unique_ptr<TTestStyleSheet> Make(int32_t Text, int32_t Para = 1, int32_t List = 0);

  int32_t StyleCount(TMVStyleKind Kind) const override { return int32_t(Styles[Kind].size()); }
  // Later styles move down by one, but the links stored in the remaining records are not
  // renumbered here. After deleting style 1 of three, the old style 2 is found at 1 while a link
  // holding 2 still says 2.
  void DeleteStyle(TMVStyleKind Kind, int32_t Index) override { Styles[Kind].erase(Styles[Kind].begin() + Index); }
  bool IsStandardStyle(TMVStyleKind Kind, int32_t I) const override { return Styles[Kind][size_t(I)].Standard; }
  int32_t BaseStyleNo(TMVStyleKind Kind, int32_t I) const override { return Styles[Kind][size_t(I)].BaseStyleNo; }
  void SetBaseStyleNo(TMVStyleKind Kind, int32_t I, int32_t V) override { Styles[Kind][size_t(I)].BaseStyleNo = V; }
  int32_t NextStyleNo(TMVStyleKind Kind, int32_t I) const override {
    // List styles have no next style: reading gives -1 and writing is ignored, although the shared
    // record has the field.
    return Kind == mvskList ? -1 : Styles[Kind][size_t(I)].NextStyleNo;
  }
  void SetNextStyleNo(TMVStyleKind Kind, int32_t I, int32_t V) override {
    if (Kind != mvskList)
      Styles[Kind][size_t(I)].NextStyleNo = V;
  }
  uint8_t TextCharset(int32_t I) const override { return Styles[mvskText][size_t(I)].Charset; }
  bool IsUnicodeStyle(int32_t I) const override { return Styles[mvskText][size_t(I)].Unicode; }
  bool IsJump(int32_t I) const override { return Styles[mvskText][size_t(I)].Jump; }
  uint32_t TextProtection(int32_t I) const override { return Styles[mvskText][size_t(I)].Protection; }
  TMVBiDiMode TextBiDiMode(int32_t) const override { return mvbdUnspecified; }
  TColor TextColor(int32_t) const override { return 0; }
  int32_t ParaDefStyleNo(int32_t I) const override { return Styles[mvskPara][size_t(I)].DefStyleNo; }
  void SetParaDefStyleNo(int32_t I, int32_t V) override { Styles[mvskPara][size_t(I)].DefStyleNo = V; }
  TMVBiDiMode ParaBiDiMode(int32_t) const override { return mvbdUnspecified; }
  uint32_t DefCodePage() const override { return 1252; }
  int32_t DefUnicodeStyle() const override { return UnicodeStyle; }
  void SetDefUnicodeStyle(int32_t V) override { UnicodeStyle = V; }
  bool UseSound() const override { return false; }
};

// A root document: it keeps the settings that nested documents ask of their root.
class TTestRootData : public TCustomMVData {
public:
  explicit TTestRootData(IMVStyleSheet* Style = nullptr) : FStyle(Style) {}
  // Clearing here rather than in the base destructor means that virtual calls made while items are
  // freed still reach this class, and Options still exists at that point.
  ~TTestRootData() override { Clear(); }
  uint16_t GetControlFlags() const override { return mvflRoot; }
  void SetControlFlags(uint16_t) override {}
  TMVOptions GetOptions() const override { return Options; }
  void SetOptions(TMVOptions Value) override { Options = Value; }
  IMVStyleSheet* GetMVStyle() const override { return FStyle; }
  std::string GetDelimiters() const override { return " .,;:!?"; }
  // Records the action with a copy of the text as it was at the call. The text itself is left as
  // it came, so recording does not alter what the document stores.
  void DoItemAction(TMVItemAction Action, TCustomMVItemInfo*, std::string& Text) override {
    Actions.push_back({Action, Text});
  }

  TMVOptions Options;
  std::vector<std::pair<TMVItemAction, std::string>> Actions;

private:
  IMVStyleSheet* FStyle;
};

class TTestCellLocation : public TMVParentLocation {
public:
  explicit TTestCellLocation(int32_t Cell) : Cell(Cell) {}
  // Orders by cell number, as cell 1 against cell 3 gives -2. The cast is unchecked, so both
  // locations must come from cells of this kind.
  int Compare(const TMVParentLocation& Other) const override {
    return Cell - static_cast<const TTestCellLocation&>(Other).Cell;
  }
  int32_t Cell;
};

class TTestTableItem;

// A cell: a nested document whose parent is the document holding its table.
class TTestCellData : public TCustomMVData {
public:
  // The table owns its cells through Cells, so the reference stays good for as long as the cell is
  // kept there. The cell number is fixed at creation and is what GetParentInfo reports.
  TTestCellData(TTestTableItem& Table, int32_t Cell) : FTable(Table), FCell(Cell) {}
  // Same reason as in the root document: items go while this class can still answer for its parent
  // and root.
  ~TTestCellData() override { Clear(); }
  uint16_t GetControlFlags() const override { return 0; }
  void SetControlFlags(uint16_t) override {}
  TCustomMVData* GetParentData() const override;
  TCustomMVData* GetRootData() const override;
  TCustomMVData* GetAbsoluteParentData() const override { return GetParentData(); }
  TCustomMVData* GetAbsoluteRootData() const override;
  int32_t GetParentInfo(std::unique_ptr<TMVParentLocation>& Location) const override;

private:
  TTestTableItem& FTable;
  int32_t FCell;
};

// A full-line item holding cells, registered as -60 by the fixture.
class TTestTableItem : public TMVFullLineItemInfo {
public:
  static const TMVItemClass ClassInfo;
  explicit TTestTableItem(TCustomMVData* Document) : TMVFullLineItemInfo(Document), Owner(Document) {
    StyleNo = mvsTable;
  }
  const TMVItemClass& ItemClass() const override { return ClassInfo; }
  // Adds one answer, that the item has sub-documents, and leaves other queries to the base class.
  bool GetBoolProperty(TMVItemQuery Query) const override {
    return Query == mviqHasSubDocuments || TMVFullLineItemInfo::GetBoolProperty(Query);
  }
  TCustomMVData* GetSubMVData(std::unique_ptr<TMVSubDataPosition>& Position, TMVSubDataKind Kind) override;
  TTestCellData& AddCell() {
    // The size is read before the new cell goes in, so the first cell gets number 0. Cells are
    // held by pointer, so the returned reference survives later growth of the vector.
    Cells.push_back(std::make_unique<TTestCellData>(*this, int32_t(Cells.size())));
    return *Cells.back();
  }

  // Not owned. Cells follow this pointer without a null check, so a table made with no document,
  // as the factory test does, must not be asked for a cell's parent or root.
  TCustomMVData* Owner;
  std::vector<std::unique_ptr<TTestCellData>> Cells;
};

// A picture of a given size that answers the class name it is given.
class TFakeGraphic : public TGraphic {
public:
  TFakeGraphic(std::string Class, int32_t W, int32_t H) : FClass(std::move(Class)), FWidth(W), FHeight(H) {}
  std::string ClassName() const override { return FClass; }
  int32_t Width() const override { return FWidth; }
  int32_t Height() const override { return FHeight; }
  void SetWidth(int32_t V) override { FWidth = V; }
  void SetHeight(int32_t V) override { FHeight = V; }
  // One zero side is enough to count as empty, so a 0 x 16 picture is empty too.
  bool Empty() const override { return FWidth == 0 || FHeight == 0; }
  void LoadFromStream(TStream&) override {}
  void SaveToStream(TStream&) override {}
  std::string DefaultExtension() const override { return "fake"; }
  // The copy is a separate object with the present size, so a test can tell a cloned picture from
  // a shared one by its address.
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TFakeGraphic>(FClass, FWidth, FHeight); }
  void Draw(TCanvas&, const TRect&) override {}

private:
  std::string FClass;
  int32_t FWidth;
  int32_t FHeight;
};

// Keeps what it is given and has no window behind it. The fields are public so that a test can set
// a starting size directly, and the default of 100 x 20 is what the size calculations in the tests
// build on.
class TFakeControl : public IMVControl {
public:
  int32_t Left() const override { return FLeft; }
  void SetLeft(int32_t V) override { FLeft = V; }
  int32_t Top() const override { return FTop; }
  void SetTop(int32_t V) override { FTop = V; }
  int32_t Width() const override { return FWidth; }
  void SetWidth(int32_t V) override { FWidth = V; }
  int32_t Height() const override { return FHeight; }
  void SetHeight(int32_t V) override { FHeight = V; }
  int32_t Tag() const override { return FTag; }
  void SetTag(int32_t V) override { FTag = V; }
  bool Visible() const override { return FVisible; }
  void SetVisible(bool V) override { FVisible = V; }
  IMVControl* Parent() const override { return FParent; }
  // Stores the pointer and nothing else: the parent is neither told nor owned.
  void SetParent(IMVControl* V) override { FParent = V; }
  bool CanTakeFocus() const override { return true; }
  void SetFocus() override {}

  int32_t FLeft = 0, FTop = 0, FWidth = 100, FHeight = 20, FTag = 0;
  bool FVisible = true;
  IMVControl* FParent = nullptr;
};

// Text of every item joined with "|", for compact expectations.
std::string Texts(const TCustomMVData& Document);
// Option bytes of every item.
std::vector<int> Options(const TCustomMVData& Document);
// A bare list marker item (the list-marker class comes with the lists).
std::unique_ptr<TCustomMVItemInfo> MakeMarker(TCustomMVData* Document);
// Makes an item without its text, which goes to AddItem as a separate argument. A ParaNo of -1
// leaves the paragraph style for the document to choose when the item is added.
std::unique_ptr<TCustomMVItemInfo> MakeText(TCustomMVData* Document, int32_t StyleNo, int32_t ParaNo, uint8_t Options);

}  // namespace mvx::test
