// Walking the words of an editor's document in document order, the sub-documents of its items
// (table cells) included, with a handler that may stop the walk or replace the word; and the
// word counter built on it.
//
// The walk runs to its end without letting the message loop run: an edit handled in the middle
// of it could free the items it walks. What the user does meanwhile waits in the queue.
#pragma once

#include <cstdint>
#include <string>

class TCustomMVData;
class TFontInfo;
class TMVEditMVData;

class TMVWordEnumerator {
public:
  TMVWordEnumerator() = default;
  virtual ~TMVWordEnumerator() = default;
  TMVWordEnumerator(const TMVWordEnumerator&) = delete;
  TMVWordEnumerator& operator=(const TMVWordEnumerator&) = delete;

  // One walk over the document of the editor whose root data is Editor: from its start, or
  // from the start of the word at the caret (at the end of the document: from its start).
  // Delimiters are the editor's word delimiters.
  void Run(TMVEditMVData& Editor, const std::string& Delimiters, bool FromStart);
  bool Running() const { return FRunning; }

protected:
  // Called for each word; false stops the walk. The handler may set Replace (the word in the
  // document becomes Word, as an undoable insertion of its editor) or CaretMoved (it changed
  // the document itself: the walk goes on from the caret).
  virtual bool ProcessWord() { return true; }
  // False for a text item in a symbol font (character set 2).
  virtual bool IsItemToScan(const TCustomMVData& Data, int32_t ItemNo) const;

  // The current word.
  TCustomMVData* CurrentData = nullptr;
  int32_t CurrentItem = 0;
  int32_t WordStart = 0;  // 1-based: the word is characters WordStart .. WordEnd - 1
  int32_t WordEnd = 0;
  std::string Word;
  const TFontInfo* TextStyle = nullptr;
  bool Replace = false;
  bool CaretMoved = false;

private:
  // False when the handler stopped the walk.
  bool ScanFrom(TCustomMVData& Data, int32_t ItemNo, int32_t Offset);
  bool ScanItems(TCustomMVData& Data, int32_t FirstItem);
  // ItemNo and Start follow the caret when the handler moved it.
  bool ScanTextItem(TCustomMVData& Data, int32_t& ItemNo, int32_t Offset);
  bool HandleWord(TCustomMVData& Data, int32_t& ItemNo, int32_t& Start, int32_t End, std::string& Text);
  bool IsDelimiter(char Char) const { return FDelimiters.find(Char) != std::string::npos; }

  bool FRunning = false;
  std::string FDelimiters;
  TMVEditMVData* FEditor = nullptr;  // borrowed for one walk
};

class TWordCounter : public TMVWordEnumerator {
public:
  // The words of the whole document.
  int32_t CountWords(TMVEditMVData& Editor, const std::string& Delimiters);
  int32_t Count = 0;

protected:
  bool ProcessWord() override {
    ++Count;
    return true;
  }
};
