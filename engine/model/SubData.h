// TMVSubData: a document held by an item of another document (a note's text). It keeps no
// settings of its own but its flag word: its parent, root and absolute roots are the main
// document's absolute root. List markers and numbered sequences inside it are numbered within
// it.
#pragma once

#include <memory>

#include "engine/model/CustomMVData.h"
#include "engine/model/Labels.h"
#include "engine/model/ListMarkers.h"

class TStream;

class TMVSubData : public TCustomMVData {
public:
  // Owner: the item holding the document (borrowed); MainDocument: any document of the tree
  // it belongs to.
  TMVSubData(TCustomMVItemInfo* Owner, TCustomMVData* MainDocument);
  ~TMVSubData() override;
  std::string ClassName() const override { return "TMVSubData"; }

  TCustomMVItemInfo* Owner() const { return FOwner; }
  TCustomMVData* MainDocument() const { return FMainDocument; }

  // Its own flag word: drop the space at line breaks, any mouse point, the style sheet's
  // resolution (1042) at construction, without the main-document bit.
  static constexpr uint16_t DefaultFlags = 1042;
  uint16_t GetControlFlags() const override { return FFlags; }
  void SetControlFlags(uint16_t Value) override { FFlags = Value; }
  IMVStyleSheet* GetMVStyle() const override;
  TCustomMVData* GetParentData() const override { return FMainDocument; }
  TCustomMVData* GetRootData() const override { return FMainDocument; }
  TCustomMVData* GetAbsoluteParentData() const override { return FMainDocument; }
  TCustomMVData* GetAbsoluteRootData() const override { return FMainDocument; }

  // The main document's absolute root becomes the main document (none when that is this one).
  void SetMainDocument(TCustomMVData* Document);
  // Markers and sequences are numbered within the sub-document (GetMarkers, GetSeqList).
  bool KeepsOwnNumberingLists() const override { return true; }
  // The text of a document that is not laid out has no numbered hyperlinks: no target.
  std::string GetURL(int32_t) override { return ""; }
  // The controls of its items are not reported: it has no control to place them in.
  using TCustomMVData::DoControlAction;
  void DoControlAction(TMVControlAction, TCustomMVItemInfo*, int32_t, TCustomMVData&) override {}
  // Read maps go to the absolute root unless they are this document's own (then freed here).
  void FreeMVFReadMaps(TMVFReadMaps& Maps, bool Own) override;

  // Clears the document, then reads it from Stream in the native format.
  bool LoadFromMVFStream(TStream& Stream);
  // Writes every item in the native format, with no background colour, and with the text style
  // table as a main document writes it (the flag word has the main-document bit meanwhile).
  bool SaveToMVFStream(TStream& Stream);
  // Every item, in order, moves into an undo record or comes back from one.
  void MovingToUndoList();
  void MovingFromUndoList();

private:
  TCustomMVItemInfo* FOwner;
  TCustomMVData* FMainDocument;
  uint16_t FFlags = DefaultFlags;
};
