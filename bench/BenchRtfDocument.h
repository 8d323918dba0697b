// The long document of the RTF, typing and start-up benchmarks: a page is twelve paragraphs of
// one to three runs, three items of a bulleted and of a numbered list, and a small table; the same
// pages for the same count.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "BenchDocuments.h"
#include "engine/model/ListStyles.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "formats/rtf/RTFWriter.h"

namespace mvx::bench {

// Text style 3 in Unicode, and list styles 0 (bullets) and 1 (numbers) of one level.
inline void PrepareListStyles(TMVStyle& Style) {
  Style.TextStyles().Items(3)->SetUnicode(true);
  for (TMVListType Type : {mvlstBullet, mvlstDecimal}) {
    TMVListLevel& Level = *static_cast<TMVListInfo*>(Style.ListStyles().Add())->Levels().Add();
    Level.SetListType(Type);
    Level.SetFormatString(Type == mvlstBullet ? "\xB7" : "%0:s.");
    Level.SetLeftIndent(24);
  }
}

inline void AddSmallTable(TCustomMVData& Data, std::mt19937& Random) {
  auto Table = std::make_unique<TMVTableItemInfo>(3, 3, &Data);
  for (int32_t R = 0; R < 3; ++R)
    for (int32_t C = 0; C < 3; ++C) {
      TMVTableCellData& Cell = *Table->GetCell(R, C);
      Cell.Clear();
      Cell.AddTextNoTag(RandomWords(Random, 3), 0, 0);
    }
  Table->ParaNo = 0;
  Data.AddItem("", std::move(Table));
}

// Pages pages into Data, whose style sheet was prepared by PrepareListStyles.
inline void AddLongDocumentPages(TCustomMVData& Data, int64_t Pages) {
  std::mt19937 Random(7);
  for (int64_t P = 0; P < Pages; ++P) {
    AddMixedParagraphs(Data, 12, Random,
                       {.MaxItems = 3, .MinWords = 6, .WordRange = 20, .WideTail = u"\u00e9\u0416"});
    for (int32_t ListNo = 0; ListNo < 2; ++ListNo)
      for (int32_t I = 0; I < 3; ++I) {
        Data.SetListMarker(Data.GetItemCount(), ListNo, 0, 1, 0, false);
        Data.AddTextNoTag(RandomWords(Random, 8), 0, -1);
      }
    AddSmallTable(Data, Random);
  }
}

// The document of Pages pages as RTF.
inline std::string LongDocumentRtf(int64_t Pages) {
  TMVStyle Style;
  PrepareListStyles(Style);
  TMVStandaloneData Data(&Style);
  AddLongDocumentPages(Data, Pages);
  TMVMemoryStream Stream;
  mvx::SaveRTFToStream(Data, Stream, false, {});
  return Stream.Bytes();
}

}  // namespace mvx::bench
