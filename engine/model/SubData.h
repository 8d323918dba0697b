// TMVSubData: a document held by an item of another document (a note's text). It keeps no
// settings of its own: its parent, root and absolute roots are the main document's absolute
// root. List markers and numbered sequences inside it are numbered within it.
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

  uint16_t GetControlFlags() const override;
  void SetControlFlags(uint16_t) override {}
  IMVStyleSheet* GetMVStyle() const override;
  TCustomMVData* GetParentData() const override { return FMainDocument; }
  TCustomMVData* GetRootData() const override { return FMainDocument; }
  TCustomMVData* GetAbsoluteParentData() const override { return FMainDocument; }
  TCustomMVData* GetAbsoluteRootData() const override { return FMainDocument; }

  // The main document's absolute root becomes the main document (none when that is this one).
  void SetMainDocument(TCustomMVData* Document);
  // Markers and sequences are numbered within the sub-document (GetMarkers, GetSeqList).
  bool KeepsOwnNumberingLists() const override { return true; }

  // Clears the document, then reads it from Stream in the native format.
  bool LoadFromMVFStream(TStream& Stream);
  // Writes every item in the native format, with no background colour.
  bool SaveToMVFStream(TStream& Stream);
  // Every item, in order, moves into an undo record or comes back from one.
  void MovingToUndoList();
  void MovingFromUndoList();

private:
  TCustomMVItemInfo* FOwner;
  TCustomMVData* FMainDocument;
};
