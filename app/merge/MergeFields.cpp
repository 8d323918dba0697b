#include "app/merge/MergeFields.h"

#include <optional>

#include "engine/model/CustomMVData.h"
#include "engine/model/ItemInfo.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableStorage.h"
#include "platform/CodePage.h"

namespace mvx::app {
namespace {

// A text item holds no line end and no tab: each line end (CR LF, CR or LF) and each tab of a
// value becomes one blank.
std::u16string OneLine(std::u16string Value) {
  std::u16string Line;
  Line.reserve(Value.size());
  for (size_t I = 0; I < Value.size(); ++I) {
    const char16_t C = Value[I];
    if (C == u'\r' && I + 1 < Value.size() && Value[I + 1] == u'\n')
      continue;
    Line += C == u'\r' || C == u'\n' || C == u'\t' ? u' ' : C;
  }
  return Line;
}

// Replaces the placeholders of Text in place; answers the number replaced.
int32_t FillText(std::u16string& Text, const TMergeFill& Fill) {
  int32_t Replaced = 0;
  std::optional<size_t> Close;
  for (size_t I = Text.size(); I-- > 0;) {
    if (Text[I] == u'>') {
      Close = I;
    } else if (Text[I] == u'<' && Close) {
      const std::string Name =
          mvx::WideToUtf8(std::u16string_view(Text).substr(I + 1, *Close - I - 1));
      const std::u16string Value =
          Fill.Value ? OneLine(mvx::Utf8ToWide(Fill.Value(Name))) : std::u16string();
      Text.replace(I, *Close - I + 1, Value);
      Close.reset();
      ++Replaced;
    }
  }
  return Replaced;
}

// Item ItemNo, a text item, filled; its text written back only when a placeholder was found.
int32_t FillTextItem(TCustomMVData& Data, int32_t ItemNo, const TMergeFill& Fill) {
  TCustomMVItemInfo& Item = *Data.GetItem(ItemNo);
  // No placeholder without both brackets: most items need no conversion at all.
  const std::string& Raw = Data.GetItemTextRaw(ItemNo);
  if (Raw.find('<') == std::string::npos || Raw.find('>') == std::string::npos)
    return 0;
  std::u16string Text = Data.GetItemTextW(ItemNo);
  const int32_t Replaced = FillText(Text, Fill);
  if (Replaced == 0)
    return 0;
  if (Item.IsUnicode()) {
    Data.SetItemTextRaw(ItemNo, mvx::WideToItemBytes(Text));
    return Replaced;
  }
  const int32_t StyleNo = Data.GetActualStyleOfItem(Item);
  const uint32_t CodePage = Data.GetStyleCodePage(StyleNo);
  // The code page keeps the text when it reads back the same.
  AnsiString Single;
  WideString Back;
  if (!Fill.UnicodeStyleNo || (mvx::TryWideToAnsi(CodePage, Text, Single) &&
                               mvx::TryAnsiToWide(CodePage, Single, Back) && Back == Text)) {
    Data.SetItemTextW(ItemNo, Text);
    return Replaced;
  }
  // A value the code page cannot hold: the item becomes a Unicode one of a like style.
  Item.StyleNo = Fill.UnicodeStyleNo(StyleNo);
  Item.ItemOptions = uint8_t(Item.ItemOptions | mvioUnicode);
  Data.SetItemTextRaw(ItemNo, mvx::WideToItemBytes(Text));
  return Replaced;
}

}  // namespace

int32_t FillMergeFields(TCustomMVData& Data, const TMergeFill& Fill) {
  int32_t Replaced = 0;
  const int32_t Count = Data.GetItemCount();
  for (int32_t ItemNo = 0; ItemNo < Count; ++ItemNo) {
    TCustomMVItemInfo* Item = Data.GetItem(ItemNo);
    if (Item->StyleNo == mvsTable) {
      if (auto* Table = dynamic_cast<TMVTableItemInfo*>(Item))
        Table->TableRows->ForEachCell([&](int32_t, int32_t, TMVTableCellData& Cell) {
          if (TCustomMVData* CellData = Cell.GetMVData())
            Replaced += FillMergeFields(*CellData, Fill);
        });
    } else if (Item->StyleNo >= 0) {
      Replaced += FillTextItem(Data, ItemNo, Fill);
    }
  }
  return Replaced;
}

}  // namespace mvx::app
