/*
 * Finds words in text items that look like web or e-mail addresses and turns them into link items,
 * and turns link items back into plain text. Detection walks a document backwards: each text item
 * is cut at delimiters into plain and link pieces, the caller's callback picks the link style, and
 * the pieces take the place of the item. Removal restyles link items through the same callback and
 * then joins neighbours. Both passes recurse into sub-documents, and the choice between undoable
 * and direct writes is made anew for each document. The WithUndo pair wraps a pass in one undo
 * group and formats only when something changed.
 */
#include "engine/edit/UrlDetection.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/edit/UndoList.h"
#include "engine/model/FontInfo.h"
#include "engine/model/ItemRegistry.h"
#include "engine/model/MVStyle.h"
#include "platform/CodePage.h"

namespace mvx {

namespace {

// Entries must be lower case: StartsWithPrefix folds only the word, so an entry with a capital
// letter would never match.
constexpr std::string_view Prefixes[] = {"http://", "ftp://", "file://", "gopher://", "mailto:", "https://",
                                         "news:",   "telnet:", "wais:",  "www.",      "ftp."};

template <class TChar>
bool IsURLDelimiter(TChar Char) {
  // The unsigned step matters for char, which may be signed: byte 145 would otherwise widen to
  // 4294967185 and miss its case.
  const uint32_t Code = uint32_t(std::make_unsigned_t<TChar>(Char));
  switch (Code) {
  case ' ':
  case '"':
  case '\'':
  case '(':
  case ')':
  case ',':
  case ';':
  case '<':
  case '>':
  case 145:
  case 146:
  case 147:
  case 148:
    return true;
  default:
    return false;
  }
}

template <class TChar>
bool StartsWithPrefix(std::basic_string_view<TChar> Word) {
  for (const std::string_view Prefix : Prefixes) {
    if (Word.size() < Prefix.size())
      continue;
    bool Same = true;
    for (size_t I = 0; I < Prefix.size() && Same; ++I) {
      uint32_t Code = uint32_t(std::make_unsigned_t<TChar>(Word[I]));
      if (Code >= 'A' && Code <= 'Z')
        Code += 'a' - 'A';
      Same = Code == uint32_t(uint8_t(Prefix[I]));
    }
    if (Same)
      return true;
  }
  return false;
}

template <class TChar>
bool IsCandidate(std::basic_string_view<TChar> Word, bool Wide) {
  if (Word.find(TChar('.')) == std::basic_string_view<TChar>::npos)
    return false;
  if (StartsWithPrefix(Word))
    return true;
  // Wide is an ordinary argument, so both returns are compiled for both character types. The casts
  // make that possible; callers pass the value that fits TChar, so the branch that runs casts to a
  // type of the same size.
  if (Wide)
    return IsEMailLikeW(std::u16string_view(reinterpret_cast<const char16_t*>(Word.data()), Word.size()));
  return IsEMailLike(std::string_view(reinterpret_cast<const char*>(Word.data()), Word.size()));
}

template <class TChar>
struct TPiece {
  std::basic_string<TChar> Text;
  bool Url = false;
};

// Step 1: the text cut into plain pieces and links.
template <class TChar>
std::vector<TPiece<TChar>> CutIntoPieces(std::basic_string_view<TChar> Text, bool Wide, bool& HasUrl) {
  std::vector<TPiece<TChar>> Pieces;
  HasUrl = false;
  size_t PlainStart = 0, I = 0;
  while (I < Text.size()) {
    if (IsURLDelimiter(Text[I])) {
      ++I;
      continue;
    }
    size_t End = I;
    while (End < Text.size() && !IsURLDelimiter(Text[End]))
      ++End;
    if (IsCandidate(Text.substr(I, End - I), Wide)) {
      // False only for a link at the very start of the text, since a delimiter lies between any
      // two words; so no piece is ever empty.
      if (I > PlainStart)
        Pieces.push_back({std::basic_string<TChar>(Text.substr(PlainStart, I - PlainStart)), false});
      Pieces.push_back({std::basic_string<TChar>(Text.substr(I, End - I)), true});
      HasUrl = true;
      PlainStart = End;
    }
    I = End;
  }
  // With no link at all this puts the whole text in one plain piece; an empty text gives no piece.
  if (PlainStart < Text.size())
    Pieces.push_back({std::basic_string<TChar>(Text.substr(PlainStart)), false});
  return Pieces;
}

// Writes through the undoable primitives in an editable document, directly in any other.
class TItemWriter {
public:
  explicit TItemWriter(TCustomMVData& Data) : FData(Data), FEdit(dynamic_cast<TMVEditMVData*>(&Data)) {}

  void SetText(int32_t ItemNo, const std::string& Bytes) {
    if (FEdit != nullptr)
      FEdit->UndoableChangeText(ItemNo, Bytes);
    else
      FData.SetItemTextRaw(ItemNo, Bytes);
  }
  void SetStyle(int32_t ItemNo, int32_t StyleNo) {
    if (FEdit != nullptr)
      FEdit->UndoableSetStyleNo(ItemNo, StyleNo);
    else
      FData.GetItem(ItemNo)->StyleNo = StyleNo;
  }
  void SetTag(int32_t ItemNo, const TMVTag& Tag) {
    if (FEdit != nullptr)
      FEdit->UndoableSetTag(ItemNo, Tag, true);
    else
      FData.SetItemTag(ItemNo, Tag);
  }
  void Insert(int32_t ItemNo, std::string Bytes, std::unique_ptr<TCustomMVItemInfo> Item) {
    if (FEdit != nullptr) {
      bool Full = false;
      FEdit->UndoableInsertItem(ItemNo, std::move(Bytes), Full, false, std::move(Item));
      return;
    }
    int32_t NewListNo = -1;
    bool EditorFlag = false;
    FData.InsertItemObject(ItemNo, Bytes, NewListNo, EditorFlag, false, Item);
  }

private:
  TCustomMVData& FData;
  // The same object as FData when the document is editable, null otherwise; every method chooses
  // its path by this pointer.
  TMVEditMVData* FEdit;
};

bool TagsAreStrings(const TCustomMVData& Data) { return Data.GetOptions().Contains(mvoTagsArePChars); }

// This pair lets SplitItem write pieces of either character type through one call: single-byte
// text passes unchanged, UTF-16 is turned into the byte form items store.
std::string BytesOf(const std::string& Text) { return Text; }
std::string BytesOf(const std::u16string& Text) { return WideToItemBytes(Text); }

// The address of a link as a tag: single-byte text, "mailto:" in front of a bare e-mail address.
std::string TagOf(const std::string& Url) {
  if (!IsURLPrefixed(Url) && IsEMailLike(Url))
    return "mailto:" + Url;
  return Url;
}

template <class TChar>
bool SplitItem(TCustomMVData& Data, int32_t ItemNo, bool SetTags, const TURLStyleCallback& StyleCallback) {
  // Calling an empty std::function throws, so without a callback the item is left as it is.
  if (!StyleCallback)
    return false;
  TCustomMVItemInfo& Item = *Data.GetItem(ItemNo);
  constexpr bool Wide = sizeof(TChar) == 2;
  std::basic_string<TChar> Text;
  if constexpr (Wide)
    Text = Data.GetItemTextW(ItemNo);
  else
    Text = Data.GetItemTextRaw(ItemNo);
  bool HasUrl = false;
  const std::vector<TPiece<TChar>> Pieces = CutIntoPieces<TChar>(Text, Wide, HasUrl);
  if (!HasUrl)
    return false;  // step 2
  const int32_t StyleNo = Item.StyleNo;
  int32_t LinkStyle = StyleNo;
  // The callback is asked only once a link is known to exist and before anything is written, so a
  // callback that leaves the style alone leaves the document untouched.
  StyleCallback(StyleNo, LinkStyle, true);  // step 3
  if (LinkStyle == StyleNo)
    return false;

  TItemWriter Writer(Data);
  const bool StringTags = SetTags && TagsAreStrings(Data);
  auto TagFor = [&](const TPiece<TChar>& Piece) {
    if constexpr (Wide) {
      const IMVStyleSheet* Sheet = Data.GetMVStyle();
      // The tag is single-byte, so a UTF-16 address is converted with the code page of the link
      // style, or the system's default one when there is no style sheet.
      const uint32_t CodePage = Sheet != nullptr ? Data.GetStyleCodePage(LinkStyle) : CP_ACP;
      return TagOf(WideToAnsi(CodePage, Piece.Text));
    } else {
      return TagOf(Piece.Text);
    }
  };
  // Step 5: the further pieces become items after this one, from the last to the second.
  const std::unique_ptr<TCustomMVItemInfo> Model = CloneItemInfo(Item, &Data, false);
  // Each insertion goes to ItemNo + 1 and pushes the earlier ones back, hence the backward order:
  // of pieces 0, 1, 2, piece 2 goes in first and piece 1 then lands in front of it. HasUrl
  // guarantees at least one piece, so the unsigned size() - 1 cannot wrap, and a single piece
  // skips the loop.
  for (size_t I = Pieces.size() - 1; I >= 1; --I) {
    const TPiece<TChar>& Piece = Pieces[I];
    std::unique_ptr<TCustomMVItemInfo> Next = CloneItemInfo(*Model, &Data, false);
    // Of the original's options only the Unicode flag is kept, since the bytes are in that
    // encoding. The same-as-previous flag ties the piece to the item before it, so the split
    // starts no new paragraph.
    Next->ItemOptions = uint8_t((Next->ItemOptions & mvioUnicode) | mvioSameAsPrev);
    Next->StyleNo = Piece.Url ? LinkStyle : StyleNo;
    if (Piece.Url && StringTags)
      Next->Tag = TMVTag(TagFor(Piece));
    Writer.Insert(ItemNo + 1, BytesOf(Piece.Text), std::move(Next));
  }
  // The first piece stays in the item itself.
  Writer.SetText(ItemNo, BytesOf(Pieces[0].Text));
  // A plain first piece needs no style or tag write, because the item already carries its own.
  if (Pieces[0].Url) {
    Writer.SetStyle(ItemNo, LinkStyle);
    if (StringTags)
      Writer.SetTag(ItemNo, TMVTag(TagFor(Pieces[0])));
  }
  return true;
}

bool IsHypertextStyle(const TCustomMVData& Data, int32_t StyleNo) {
  // A negative number, one past the end of the sheet, or a style sheet of another class counts as
  // not hypertext; the range test must precede the lookup.
  const auto* Sheet = dynamic_cast<const TMVStyle*>(Data.GetMVStyle());
  return Sheet != nullptr && StyleNo >= 0 && StyleNo < Sheet->TextStyles().Count() &&
         Sheet->TextStyles().Items(StyleNo)->Jump();
}

// Joins neighbouring text items that can be joined, from the last to the first.
void JoinItems(TCustomMVData& Data) {
  auto* Edit = dynamic_cast<TMVEditMVData*>(&Data);
  // Going backwards lets a run collapse step by step: with A, B, C, index 1 first becomes BC and
  // index 0 then ABC. With fewer than two items the loop does not start.
  for (int32_t I = Data.GetItemCount() - 2; I >= 0; --I) {
    // Only texts with something in them: an empty item is a paragraph of its own or a place
    // holder and stays.
    if (Data.GetItemTextRaw(I).empty() || Data.GetItemTextRaw(I + 1).empty() ||
        !Data.CanMergeItems(I, Data.GetItem(I), Data.GetItem(I + 1), false))
      continue;
    // The joined text is built before the deletion, which takes the second item's text away.
    const std::string Joined = Data.GetItemTextRaw(I) + Data.GetItemTextRaw(I + 1);
    if (Edit != nullptr) {
      bool Full = false;
      Edit->UndoableDeleteItem(I + 1, Full);
      Edit->UndoableChangeText(I, Joined);
    } else {
      Data.DeleteItems(I + 1, 1);
      Data.SetItemTextRaw(I, Joined);
    }
  }
}

template <class TBody>
bool InUndoGroup(TMVEditMVData& Data, TBody Body) {
  Data.BeginUndoGroup(mvutModifyItem, true);
  Data.SetUndoGroupMode(true);
  bool Changed = false;
  try {
    Changed = Body();
  } catch (...) {
    // Group mode is ended before the exception leaves, so later edits are not gathered into this
    // group.
    Data.SetUndoGroupMode(false);
    throw;
  }
  Data.SetUndoGroupMode(false);
  // This comes before the test of Changed because a pass without changes is the one that leaves an
  // empty group behind.
  if (Data.UndoHistory)
    Data.UndoHistory->DeleteEmptyLastGroup();
  if (!Changed)
    return false;
  // Formatting needs a canvas; without one the layout step is left out, but the change is still
  // reported.
  if (Data.GetFormatCanvas() != nullptr)
    Data.Format(false);
  Data.Change(true);
  return true;
}

}  // namespace

bool IsURLPrefixed(std::string_view Word) { return StartsWithPrefix(Word); }
bool IsURLPrefixedW(std::u16string_view Word) { return StartsWithPrefix(Word); }

bool IsEMailLike(std::string_view Word) {
  const size_t At = Word.find('@');
  if (At == std::string_view::npos)
    return false;
  // Looking at the last dot is enough: if any dot follows the "@", the last one does. "a.b@c"
  // fails, with its dot at 1 and the "@" at 3.
  const size_t Dot = Word.rfind('.');
  return Dot != std::string_view::npos && Dot > At;
}

bool IsEMailLikeW(std::u16string_view Word) {
  bool SeenAt = false;
  for (const char16_t Char : Word) {
    if (Char == u'@') {
      if (SeenAt)
        return false;
      SeenAt = true;
    } else if (Char == u'.' && SeenAt) {
      return true;
    }
  }
  return false;
}

// Counting from 1 leaves 0 free to mean none: "ab cd" gives 3.
int32_t FindURLDelimiter(std::string_view Text) {
  for (size_t I = 0; I < Text.size(); ++I)
    if (IsURLDelimiter(Text[I]))
      return int32_t(I + 1);
  return 0;
}

int32_t FindURLDelimiterW(std::u16string_view Text) {
  for (size_t I = 0; I < Text.size(); ++I)
    if (IsURLDelimiter(Text[I]))
      return int32_t(I + 1);
  return 0;
}

bool SplitURLsInItem(TCustomMVData& Data, int32_t ItemNo, bool SetTags, const TURLStyleCallback& StyleCallback) {
  return SplitItem<char>(Data, ItemNo, SetTags, StyleCallback);
}

bool SplitURLsInItemW(TCustomMVData& Data, int32_t ItemNo, bool SetTags, const TURLStyleCallback& StyleCallback) {
  return SplitItem<char16_t>(Data, ItemNo, SetTags, StyleCallback);
}

bool DetectURLs(TCustomMVData& Data, bool SetTags, const TURLStyleCallback& StyleCallback) {
  bool Changed = false;
  // From the last item to the first: the items a split inserts are not visited again.
  for (int32_t I = Data.GetItemCount() - 1; I >= 0; --I) {
    TCustomMVItemInfo& Item = *Data.GetItem(I);
    // An item with sub-documents is only a container here: its nested documents are walked
    // recursively and the item itself is never split.
    if (Item.GetBoolProperty(mviqHasSubDocuments)) {
      bool SubChanged = false;
      for (TCustomMVData* Sub : Data.SubDocumentsOf(I))
        if (Sub != nullptr && DetectURLs(*Sub, SetTags, StyleCallback))
          SubChanged = true;
      if (SubChanged) {
        // The cells were changed behind the owning item's back: it must lay them out again.
        Item.SubDocumentChanged();
        Changed = true;
      }
      continue;
    }
    // Negative style numbers belong to items that are not text.
    if (Item.StyleNo < 0)
      continue;
    // The item's own encoding picks the version, because the raw bytes of UTF-16 text cannot be
    // cut as single characters.
    const bool Split = Item.IsUnicode() ? SplitURLsInItemW(Data, I, SetTags, StyleCallback)
                                        : SplitURLsInItem(Data, I, SetTags, StyleCallback);
    Changed = Split || Changed;
  }
  return Changed;
}

bool RemoveURLs(TCustomMVData& Data, bool ClearTags, const TURLStyleCallback& StyleCallback) {
  if (!StyleCallback)
    return false;
  bool Changed = false;
  TItemWriter Writer(Data);
  for (int32_t I = Data.GetItemCount() - 1; I >= 0; --I) {
    TCustomMVItemInfo& Item = *Data.GetItem(I);
    if (Item.GetBoolProperty(mviqHasSubDocuments)) {
      bool SubChanged = false;
      for (TCustomMVData* Sub : Data.SubDocumentsOf(I))
        if (Sub != nullptr && RemoveURLs(*Sub, ClearTags, StyleCallback))
          SubChanged = true;
      if (SubChanged) {
        // The cells were changed behind the owning item's back: it must lay them out again.
        Item.SubDocumentChanged();
        Changed = true;
      }
      continue;
    }
    if (Item.StyleNo < 0 || !IsHypertextStyle(Data, Item.StyleNo))
      continue;
    int32_t Plain = Item.StyleNo;
    StyleCallback(Item.StyleNo, Plain, false);
    // An unchanged number means the callback wants the link kept, so its tag stays as well.
    if (Plain == Item.StyleNo)
      continue;
    Writer.SetStyle(I, Plain);
    // The cleared tag is of the kind the document uses, a string or a number.
    if (ClearTags)
      Writer.SetTag(I, TagsAreStrings(Data) ? TMVTag(std::string()) : TMVTag(int32_t(0)));
    Changed = true;
  }
  // Joining waits until the loop is over, so indexes stay valid while items are restyled. It
  // covers the whole document: neighbours that were never links are joined too if they can be.
  if (Changed)
    JoinItems(Data);
  return Changed;
}

bool DetectURLsWithUndo(TMVEditMVData& Data, bool SetTags, const TURLStyleCallback& StyleCallback) {
  return InUndoGroup(Data, [&] { return DetectURLs(Data, SetTags, StyleCallback); });
}

bool RemoveURLsWithUndo(TMVEditMVData& Data, bool ClearTags, const TURLStyleCallback& StyleCallback) {
  return InUndoGroup(Data, [&] { return RemoveURLs(Data, ClearTags, StyleCallback); });
}

}  // namespace mvx
