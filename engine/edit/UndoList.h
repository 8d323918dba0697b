// The undo and redo lists of an editable document: groups of undo records (one group per
// editing operation), the rules for opening groups, the limit, the merging of typed
// characters, and the performing of a group with its reformatting and caret.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/model/EditServices.h"
#include "engine/model/MVList.h"

class TMVEditMVData;

// Undo group types (0: no group).
inline constexpr uint8_t mvutDelete = 1;
inline constexpr uint8_t mvutInsert = 2;
inline constexpr uint8_t mvutParaStyle = 3;
inline constexpr uint8_t mvutLineBreak = 4;  // also several characters typed at once
inline constexpr uint8_t mvutInsertPageBreak = 5;
inline constexpr uint8_t mvutRemovePageBreak = 6;
inline constexpr uint8_t mvutTyping = 7;
inline constexpr uint8_t mvutTag = 8;
inline constexpr uint8_t mvutTextStyle = 9;
inline constexpr uint8_t mvutAddCheckpoint = 10;
inline constexpr uint8_t mvutRemoveCheckpoint = 11;
inline constexpr uint8_t mvutModifyCheckpoint = 12;
inline constexpr uint8_t mvutModifyItem = 13;
inline constexpr uint8_t mvutList = 14;

// One group: the records of one editing operation in the order they were made (owned), with
// the caret position at which the group was opened.
class TMVUndoInfos : public TMVList<TMVUndoInfo> {
public:
  // Every record refers to List from now on.
  void BindToList(TMVUndoList* List);
  // Nothing is left to perform: no records; a typing group whose characters are all taken
  // out (put back, for the redo list); a nested history with no group left. Any other group
  // is performed whole.
  bool IsExhausted() const;
  // The first record is a typing record.
  bool IsTypingGroup() const;
  // Performs the records from the last to the first on Data, reformatting with Reformat, and
  // puts the caret where the group was opened.
  void Perform(TMVEditMVData& Data, bool Reformat);

  std::string Caption;
  uint8_t UndoType = 0;
  int32_t CaretItemNo = 0;
  int32_t CaretOffs = 0;
};

// The undo list; its items are the groups, oldest first. Document is the editable data the
// records act on (borrowed; it owns the list).
class TMVUndoList : public TMVList<TMVUndoInfos> {
public:
  explicit TMVUndoList(TMVEditMVData* Document);

  // False (nothing opened) when the limit is 0. Otherwise true; a new group is opened only
  // when group mode is off, the list is empty, or the last group is a lone typing record;
  // else later records join the last group. Opening drops the oldest group at the limit, and
  // an empty last group gives way, handing its caret position and caption to the new one.
  bool BeginGroup(uint8_t UndoType, const std::string& Caption, int32_t CaretItemNo, int32_t CaretOffs);
  // Appends Record to the last group. EMarrowViewError "Can't modify empty undo list" without a
  // group, "Incorrect adding into undo list" onto a lone typing record (Record is freed).
  void AddInfo(std::unique_ptr<TMVUndoInfo> Record);
  // Appends a whole group, its records bound to this list.
  void AddInfos(std::unique_ptr<TMVUndoInfos> Group);
  // Drops the last group when it is empty and group mode is off.
  void DeleteEmptyLastGroup();
  void SetGroupMode(bool Enter) { GroupMode += Enter ? 1 : -1; }
  // The type of the last group, 0 for an empty list.
  uint8_t GetLastUndoType() const;
  // The last group; null for an empty list.
  TMVUndoInfos* LastGroup() const { return Count() > 0 ? Items(Count() - 1) : nullptr; }

  // A character was typed into item ItemNo at character Index: it continues the typing record
  // of the last group when it follows its run, else starts a typing group.
  void AddTyping(int32_t ItemNo, int32_t Index, bool Unicode);
  // While a typing record is undone: Text, the removed character, joins the redo typing record
  // of the last group when it precedes its characters, else starts a redo typing group.
  void AddRedoTyping(const std::string& Text, int32_t ItemNo, int32_t Position);

  // Performs the last group (on the undo list) with its reverse records going to the redo
  // list, or (Redo, on the redo list) back to the undo list. A typing group is performed until
  // all its characters are taken out (put back): typing a word is one step. EMarrowViewError
  // "Undo buffer is empty" for an empty list; "Item index is out of bounds" when a record of
  // the group refers to an item the document does not have (nothing changes then).
  void Undo(TMVEditMVData& Data);
  void Redo(TMVEditMVData& Data);
  // After a group was performed: an exhausted group goes, else its caret follows the
  // characters still to be performed.
  void AfterPerform();

  int32_t ReformatLock = 0;  // while above 0, performing does not reformat
  TMVEditMVData* Document;   // borrowed
  int32_t Limit = -1;        // -1 unlimited, 0 no undo, N at most N groups
  int32_t GroupMode = 0;     // while above 0, new records join the current group

private:
  void PerformLast(TMVEditMVData& Data, bool Redoing);
  // Whether every record of Group refers to items that will exist when it is performed.
  bool GroupFitsDocument(const TMVUndoInfos& Group, int32_t ItemCount) const;
};

class TMVRedoList : public TMVUndoList {
public:
  using TMVUndoList::TMVUndoList;
};
