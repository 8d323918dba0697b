// Search in a formatted document: the next occurrence of a string, towards the end or the
// start, in text items, tab items and the nested documents (table cells) of other items; the
// find is selected. An occurrence never spans two items.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "engine/layout/FormattedData.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/TextPrimitives.h"
#include "platform/Unicode.h"

namespace {

inline constexpr int32_t TabStyleNo = -12;

char16_t UnitAt(const std::string& Bytes, size_t Index) {
  return char16_t(uint8_t(Bytes[2 * Index]) | (uint16_t(uint8_t(Bytes[2 * Index + 1])) << 8));
}

// Raw UTF-16 bytes as code units, ending at the first U+0000.
std::u16string UnitsOf(const std::string& Bytes) {
  std::u16string Units;
  for (size_t I = 0; 2 * I + 1 < Bytes.size(); ++I) {
    const char16_t Unit = UnitAt(Bytes, I);
    if (Unit == 0)
      break;
    Units.push_back(Unit);
  }
  return Units;
}

// What every item of one search is compared with: the text sought, prepared once.
struct TSearchParams {
  bool Down = true;
  bool MatchCase = false;
  bool WholeWord = false;
  bool FromStart = false;
  bool UnicodeText = false;
  std::string Text;     // as the caller gave it (nested documents prepare it again)
  std::string Single;   // prepared single-byte text (UnicodeText false)
  std::u16string Wide;  // prepared UTF-16 text (UnicodeText true)

  int32_t Length() const { return UnicodeText ? int32_t(Wide.size()) : int32_t(Single.size()); }
};

// Without MatchCase both sides are upper-cased: UTF-16 only while the wide calls are there.
std::string PrepareSingle(std::string Text, bool MatchCase) {
  return MatchCase ? Text : mvx::AnsiUpperCase(Text);
}

std::u16string PrepareWide(std::u16string Text, bool MatchCase) {
  return MatchCase || !WideApiAvailable ? Text : mvx::WideUpperCase(Text);
}

// The occurrences of Sub in S that lie inside [From, Limit) (1-based, Limit exclusive): the
// first one, or with Last the last one. With WholeWord an occurrence counts only with a
// delimiter (or the text's edge) on both sides; the characters outside the range still count
// as neighbours. After an occurrence that does not count, the search goes on after its end, so
// occurrences overlapping it are not tried. 0 when there is none.
template <typename TChar, typename TIsDelimiter>
int32_t FindInRange(std::basic_string_view<TChar> Sub, std::basic_string_view<TChar> S,
                    bool WholeWord, int32_t From, int32_t Limit, bool Last,
                    TIsDelimiter IsDelimiter) {
  if (Sub.empty() || From < 1)
    return 0;
  const int64_t SubLen = int64_t(Sub.size());
  int32_t Found = 0;
  size_t At = size_t(From - 1);
  while (At <= S.size()) {
    const size_t Hit = S.find(Sub, At);
    if (Hit == S.npos || int64_t(Hit) + SubLen >= int64_t(Limit))
      break;
    const bool WordStart = Hit == 0 || IsDelimiter(S[Hit - 1]);
    const bool WordEnd = Hit + Sub.size() == S.size() || IsDelimiter(S[Hit + Sub.size()]);
    if (!WholeWord || (WordStart && WordEnd)) {
      Found = int32_t(Hit + 1);
      if (!Last)
        break;
    }
    At = Hit + Sub.size();
  }
  return Found;
}

// Whether the document, with its nested documents, has at least Needed characters that an
// occurrence could match (counted generously: a converted item may grow in characters).
bool CanHold(const TCustomMVData& Data, int64_t Needed, bool UnicodeText, int64_t& Counted) {
  for (int32_t I = 0; I < Data.GetItemCount() && Counted < Needed; ++I) {
    const TCustomMVItemInfo& Item = *Data.GetItem(I);
    if (Item.StyleNo >= 0) {
      const int64_t Bytes = int64_t(Data.GetItemTextRaw(I).size());
      Counted += UnicodeText && Item.IsUnicode() ? Bytes / 2 : Bytes;
    } else if (Item.StyleNo == TabStyleNo) {
      ++Counted;
    } else {
      for (const TCustomMVData* Sub : Data.SubDocumentsOf(I))
        if (CanHold(*Sub, Needed, UnicodeText, Counted))
          return true;
    }
  }
  return Counted >= Needed;
}

// One occurrence inside one text item, in the item's own characters.
struct TFound {
  int32_t Offs = 0;
  int32_t Length = 0;
};

class TDocumentSearch {
public:
  TDocumentSearch(TCustomMVFormattedData& Data, const TSearchParams& Params)
      : FData(Data), FParams(Params) {}

  bool Run();

private:
  bool SearchNestedSelection(TCustomMVItemInfo*& Nested);
  bool SearchItem(int32_t ItemNo, int32_t From, int32_t Limit);
  bool SearchSubDocuments(TCustomMVItemInfo& Item, std::unique_ptr<TMVSubDataPosition>& Position,
                          TCustomMVData* Document);
  bool FindInItem(int32_t ItemNo, int32_t From, int32_t Limit, TFound& Found) const;

  int32_t FirstOffs(int32_t ItemNo) const { return FData.GetItem(ItemNo)->StyleNo >= 0 ? 1 : 0; }
  bool IsTabText() const {
    return FParams.UnicodeText ? FParams.Wide == u"\t" : FParams.Text == "\t";
  }

  TCustomMVFormattedData& FData;
  const TSearchParams& FParams;
};

bool TDocumentSearch::Run() {
  // Step 3: the selection inside a nested document is searched first.
  TCustomMVItemInfo* Nested = nullptr;
  if (!FParams.FromStart && SearchNestedSelection(Nested))
    return true;

  // Step 4.
  int32_t ItemNo = 0, Offs = 0;
  FData.GetSearchStartPos(FParams.Down, FParams.FromStart, ItemNo, Offs);
  const int32_t Count = FData.GetItemCount();
  ItemNo = std::clamp(ItemNo, 0, Count - 1);
  const int32_t Step = FParams.Down ? 1 : -1;

  // Steps 5 and 6: the start item itself.
  const TCustomMVItemInfo* Start = FData.GetItem(ItemNo);
  if (Start == Nested) {
    ItemNo += Step;
  } else if (Start->StyleNo >= 0) {
    const int32_t End = FData.GetItemEndOffset(ItemNo);
    const bool Found = FParams.Down ? SearchItem(ItemNo, std::max(Offs, 1), End + 1)
                                    : SearchItem(ItemNo, 1, std::min(Offs, End + 1));
    if (Found)
      return true;
    ItemNo += Step;
  } else if (FParams.Down ? Offs >= 1 : Offs <= 0) {
    // A tab or table the start lies beyond was found (or passed) already: searching again
    // must not answer it again.
    ItemNo += Step;
  }

  // Step 7: the items from there on.
  for (; ItemNo >= 0 && ItemNo < Count; ItemNo += Step) {
    TCustomMVItemInfo& Item = *FData.GetItem(ItemNo);
    if (Item.StyleNo >= 0) {
      if (SearchItem(ItemNo, 1, FData.GetItemEndOffset(ItemNo) + 1))
        return true;
      continue;
    }
    if (Item.StyleNo == TabStyleNo) {
      if (!IsTabText())
        continue;
      FData.SelectItemRange(ItemNo, 0, 1, !FParams.Down);
      return true;
    }
    std::unique_ptr<TMVSubDataPosition> Position;
    TCustomMVData* Document = Item.GetSubMVData(Position, FParams.Down ? mvsdFirst : mvsdLast);
    if (Document != nullptr && SearchSubDocuments(Item, Position, Document))
      return true;
  }
  return false;
}

bool TDocumentSearch::SearchNestedSelection(TCustomMVItemInfo*& Nested) {
  Nested = FData.GetSelectionItem();
  if (Nested == nullptr)
    Nested = FData.InteractionOrNone().ChosenItem;
  if (Nested == nullptr)
    return false;
  std::unique_ptr<TMVSubDataPosition> Position;
  TCustomMVData* Document =
      Nested->GetSubMVData(Position, FParams.Down ? mvsdSelectionStart : mvsdSelectionEnd);
  return Document != nullptr && SearchSubDocuments(*Nested, Position, Document);
}

// The sub-document search: Document, then the next (previous) ones of Item until one holds the
// text; the item then makes that one the edited document.
bool TDocumentSearch::SearchSubDocuments(TCustomMVItemInfo& Item,
                                         std::unique_ptr<TMVSubDataPosition>& Position,
                                         TCustomMVData* Document) {
  while (Document != nullptr) {
    auto* Formatted = dynamic_cast<TCustomMVFormattedData*>(Document);
    if (Formatted != nullptr &&
        Formatted->SearchText(FParams.Down, FParams.MatchCase, FParams.WholeWord, FParams.FromStart,
                              FParams.UnicodeText, FParams.Text)) {
      if (Position)
        Item.ChooseSubMVData(*Position);
      return true;
    }
    Document = Item.GetSubMVData(Position, FParams.Down ? mvsdNext : mvsdPrev);
  }
  return false;
}

// Searches item ItemNo between its offsets From and Limit (exclusive) and selects a find.
bool TDocumentSearch::SearchItem(int32_t ItemNo, int32_t From, int32_t Limit) {
  TFound Found;
  if (!FindInItem(ItemNo, From, Limit, Found))
    return false;
  FData.SelectItemRange(ItemNo, Found.Offs, Found.Length, !FParams.Down);
  return true;
}

// The item text is brought to the kind of the text sought (a UTF-16 item through the default
// code page, a single-byte item through its text style's), case-prepared the same way, and the
// find mapped back into the item's own characters.
bool TDocumentSearch::FindInItem(int32_t ItemNo, int32_t From, int32_t Limit, TFound& Found) const {
  const std::string& Raw = FData.GetItemTextRaw(ItemNo);
  const TCustomMVItemInfo& Item = *FData.GetItem(ItemNo);
  const uint8_t Options = Item.ItemOptions;
  const bool ItemUnicode = Item.IsUnicode();
  const int32_t ItemLength = ItemTextLength(Raw, Options);
  From = std::clamp(From, 1, ItemLength + 1);
  Limit = std::clamp(Limit, From, ItemLength + 1);
  if (Limit - From < FParams.Length() && ItemUnicode == FParams.UnicodeText)
    return false;
  auto Prefix = [&](int32_t Chars) {
    std::string Part;
    ItemTextCopy(Raw, 1, Chars, Options, Part);
    return Part;
  };
  auto IsDelimiterA = [this](char Char) { return FData.IsDelimiterA(Char); };
  auto IsDelimiterW = [this](char16_t Char) { return FData.IsDelimiterW(Char); };

  if (!FParams.UnicodeText) {
    const uint32_t CodePage = FData.GetDefaultCodePage();
    const std::string Converted = ItemUnicode ? RawUnicodeToAnsi(CodePage, Raw) : Raw;
    auto ToConverted = [&](int32_t Offs) {
      return ItemUnicode ? int32_t(RawUnicodeToAnsi(CodePage, Prefix(Offs - 1)).size()) + 1 : Offs;
    };
    const std::string S = PrepareSingle(Converted, FParams.MatchCase);
    const int32_t P = FindInRange<char>(FParams.Single, S, FParams.WholeWord, ToConverted(From),
                                        ToConverted(Limit), !FParams.Down, IsDelimiterA);
    if (P == 0)
      return false;
    if (!ItemUnicode) {
      Found = {P, FParams.Length()};
      return true;
    }
    Found.Offs =
        int32_t(AnsiToRawUnicode(CodePage, Converted.substr(0, size_t(P - 1))).size() / 2) + 1;
    Found.Length = int32_t(AnsiToRawUnicode(CodePage, FParams.Text).size() / 2);
    return true;
  }

  const uint32_t CodePage = FData.GetStyleCodePage(FData.GetActualStyleOfItem(Item));
  const std::string Converted = ItemUnicode ? Raw : AnsiToRawUnicode(CodePage, Raw);
  auto ToConverted = [&](int32_t Offs) {
    return ItemUnicode ? Offs
                       : int32_t(AnsiToRawUnicode(CodePage, Prefix(Offs - 1)).size() / 2) + 1;
  };
  const std::u16string S = PrepareWide(UnitsOf(Converted), FParams.MatchCase);
  const int32_t P = FindInRange<char16_t>(FParams.Wide, S, FParams.WholeWord, ToConverted(From),
                                          ToConverted(Limit), !FParams.Down, IsDelimiterW);
  if (P == 0)
    return false;
  if (ItemUnicode) {
    Found = {P, FParams.Length()};
    return true;
  }
  Found.Offs =
      int32_t(RawUnicodeToAnsi(CodePage, Converted.substr(0, size_t(P - 1) * 2)).size()) + 1;
  Found.Length = int32_t(RawUnicodeToAnsi(CodePage, FParams.Text).size());
  return true;
}

}  // namespace

bool TCustomMVFormattedData::SearchText(bool Down, bool MatchCase, bool WholeWord, bool FromStart,
                                        bool UnicodeText, const std::string& Text) {
  // Steps 1 and 2. A text that is empty, or longer than everything the document could match,
  // is not looked for at all.
  if (Text.empty() || GetItemCount() == 0)
    return false;
  TSearchParams Params;
  Params.Down = Down;
  Params.MatchCase = MatchCase;
  Params.WholeWord = WholeWord;
  Params.FromStart = FromStart;
  Params.UnicodeText = UnicodeText;
  Params.Text = Text;
  if (UnicodeText)
    Params.Wide = PrepareWide(UnitsOf(Text), MatchCase);
  else
    Params.Single = PrepareSingle(Text, MatchCase);
  int64_t Counted = 0;
  if (Params.Length() == 0 || !CanHold(*this, Params.Length(), UnicodeText, Counted))
    return false;
  return TDocumentSearch(*this, Params).Run();
}

void TCustomMVFormattedData::GetSearchStartPos(bool Down, bool FromStart, int32_t& ItemNo,
                                               int32_t& Offs) {
  auto FirstOffsOf = [this](int32_t No) { return GetItem(No)->StyleNo >= 0 ? 1 : 0; };
  const int32_t Count = GetItemCount();
  if (Count == 0) {
    ItemNo = 0;
    Offs = 0;
    return;
  }
  if (FromStart) {
    ItemNo = Down ? 0 : Count - 1;
    Offs = Down ? FirstOffsOf(0) : GetItemEndOffset(ItemNo) + 1;
    return;
  }
  // The moving end, as it is: searching again goes on from the previous find.
  if (SelectionExists(true, false)) {
    DrawItemPosToItemPos(SelEndDrawNo, SelEndOffs, ItemNo, Offs);
    if (ItemNo >= 0)
      return;
  }
  ItemNo = std::clamp(Down ? GetFirstVisibleItemNo() : GetLastVisibleItemNo(), 0, Count - 1);
  Offs = Down ? FirstOffsOf(ItemNo) : GetItemEndOffset(ItemNo) + 1;
}
