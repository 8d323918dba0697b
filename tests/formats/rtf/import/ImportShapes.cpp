/*
 * Imports RTF from a string, a file or a page converted by LibreOffice, and boils the resulting
 * document down to short strings that a test can compare. Text and table shapes are built by
 * mutual recursion: a document's text holds its tables in brackets, and a table's shape holds the
 * text of its cells, so nested tables come out at any depth. Separate checks cover the table grid
 * and the list markers.
 */
#include "tests/formats/rtf/import/ImportShapes.h"

#include <filesystem>

#include "engine/model/ListMarkers.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableStorage.h"
#include "formats/rtf/RTFImport.h"
#include "engine/model/CustomMVData.h"
#include "platform/CodePage.h"
#include "platform/Stream.h"
#include "tests/support/TestSupport.h"

namespace mvx::test {

TReadRTF::TReadRTF(const std::string& Rtf) {
  TMemoryStream Stream;
  Stream.WriteBuffer(Rtf.data(), int64_t(Rtf.size()));
  // Writing left the position at the end; the import has to start at the first byte.
  Stream.SetPosition(0);
  Result = mvx::LoadRTFFromStream(Doc, Stream);
}

TReadRTF::TReadRTF(const std::string& Rtf, TMVRTFImportSettings& Settings) {
  TMemoryStream Stream;
  Stream.WriteString(Rtf);
  Stream.SetPosition(0);
  Result = Settings.ReadRTFStream(Stream, Doc);
}

std::unique_ptr<TReadRTF> TReadRTF::FromFile(const std::string& FileName) {
  std::unique_ptr<TReadRTF> Read(new TReadRTF());
  Read->Result = mvx::LoadRTFFromFile(Read->Doc, FileName);
  return Read;
}

// Returns null and fills Why on failure; on success Why is left as it was.
std::unique_ptr<TReadRTF> ReadLibreOfficeRTF(const std::string& Html, std::string& Why) {
  TempDir Dir;
  WriteFileBytes(Dir.File("in.html"), Html);
  // soffice keeps its profile in HOME, which must be writable; the page is read as a text
  // document, which RTF can be written from.
  const auto Run = RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless", "--infilter=HTML (StarWriter)",
                            "--convert-to", "rtf", "--outdir", Dir.Path(), Dir.File("in.html")},
                           {}, 300);
  // The output file decides, not the exit code.
  if (!std::filesystem::exists(Dir.File("in.rtf"))) {
    Why = "soffice made no RTF: " + Run.Output + Run.Errors;
    return nullptr;
  }
  return TReadRTF::FromFile(Dir.File("in.rtf"));
}

// Looks at the document's own items only, so tables nested in cells are not listed. The pointers
// are the document's items and must not outlive it.
std::vector<TMVTableItemInfo*> TablesOf(const TCustomMVData& Document) {
  std::vector<TMVTableItemInfo*> Tables;
  for (int32_t I = 0; I < Document.GetItemCount(); ++I)
    if (auto* Table = dynamic_cast<TMVTableItemInfo*>(Document.GetItem(I)))
      Tables.push_back(Table);
  return Tables;
}

namespace {
// Tables and tabs are settled before the test for negative style numbers, which leaves other
// non-text items without text.
std::string ItemText(const TCustomMVData& Document, int32_t I) {
  const TCustomMVItemInfo& Item = *Document.GetItem(I);
  if (auto* Table = dynamic_cast<const TMVTableItemInfo*>(&Item))
    return "[" + Shape(*Table) + "]";
  if (Item.StyleNo == mvsTab)
    return " ";
  if (Item.StyleNo < 0)
    return std::string();
  const std::string& Raw = Document.GetItemTextRaw(I);
  return Item.IsUnicode() ? mvx::WideToUtf8(mvx::ItemBytesToWide(Raw))
                          : mvx::WideToUtf8(mvx::AnsiToWide(Document.GetStyleCodePage(Item.StyleNo), Raw));
}

// Blanks at the ends go, runs of blanks become one.
std::string Squeezed(const std::string& Text) {
  // Leading blanks are dropped because Out is still empty, and at most one blank can end up last,
  // so a single pop_back is enough: " a \t b " becomes "a b".
  std::string Out;
  for (char C : Text) {
    const bool Blank = C == ' ' || C == '\t' || C == '\r' || C == '\n';
    if (Blank && (Out.empty() || Out.back() == ' '))
      continue;
    Out += Blank ? ' ' : C;
  }
  if (!Out.empty() && Out.back() == ' ')
    Out.pop_back();
  return Out;
}
}  // namespace

std::string DocumentText(const TCustomMVData& Document) {
  std::string Text;
  for (int32_t I = 0; I < Document.GetItemCount(); ++I) {
    // An item that starts a new line is set off by a blank, so words of two paragraphs don't run
    // together; items on the same line join directly.
    if (I > 0 && !Document.GetItem(I)->GetSameLineFlag())
      Text += ' ';
    Text += ItemText(Document, I);
  }
  return Squeezed(Text);
}

// Rows are parted by '/', cells by '|', and spans follow the cell's text. A cell "a" spanning two
// columns above "b" and "c" gives "a^c2/b|c".
std::string Shape(const TMVTableItemInfo& Table) {
  std::string Out;
  for (int32_t R = 0; R < Table.GetRowCount(); ++R) {
    if (R > 0)
      Out += '/';
    // Column 0 may have no cell of its own, so C > 0 would not tell whether a '|' is due.
    bool First = true;
    for (int32_t C = 0; C < Table.GetColCount(); ++C) {
      const TMVTableCellData* Cell = Table.GetCell(R, C);
      if (Cell == nullptr)
        continue;
      if (!First)
        Out += '|';
      First = false;
      Out += DocumentText(*Cell);
      if (Cell->ColSpan > 1)
        Out += "^c" + std::to_string(Cell->ColSpan);
      if (Cell->RowSpan > 1)
        Out += "^r" + std::to_string(Cell->RowSpan);
    }
  }
  return Out;
}

// Counts how many cells cover each slot: 0 is a hole, 2 an overlap, and both fail.
bool GridIsWhole(const TMVTableItemInfo& Table) {
  const int32_t Rows = Table.GetRowCount(), Cols = Table.GetColCount();
  std::vector<int> Covered(size_t(Rows) * size_t(Cols), 0);
  for (int32_t R = 0; R < Rows; ++R) {
    if (Table.TableRows->GetRow(R)->SlotCount() != Cols)
      return false;
    for (int32_t C = 0; C < Cols; ++C) {
      const TMVTableCellData* Cell = Table.GetCell(R, C);
      if (Cell == nullptr)
        continue;
      // Must come before the counting, which uses the spans as indexes: a span past the last
      // column would count in the next row, or beyond the vector.
      if (Cell->RowSpan < 1 || Cell->ColSpan < 1 || R + Cell->RowSpan > Rows || C + Cell->ColSpan > Cols)
        return false;
      for (int32_t Y = R; Y < R + Cell->RowSpan; ++Y)
        for (int32_t X = C; X < C + Cell->ColSpan; ++X)
          ++Covered[size_t(Y) * size_t(Cols) + size_t(X)];
    }
  }
  for (int Count : Covered)
    if (Count != 1)
      return false;
  return true;
}

// Each entry is the marker's level and text, such as "0:*" for a bullet. Without a level info the
// display text stays.
std::vector<std::string> Markers(const TCustomMVData& Document, const TMVStyle& Sheet) {
  std::vector<std::string> Out;
  for (int32_t I = 0; I < Document.GetItemCount(); ++I)
    if (auto* Marker = dynamic_cast<const TMVMarkerItemInfo*>(Document.GetItem(I))) {
      std::string Text = Marker->DisplayText;
      const TMVListLevel* Level = Marker->GetLevelInfo(Sheet.ListStyles());
      if (Level != nullptr && Level->ListType() == mvlstBullet)
        Text = "*";
      else if (Level != nullptr && Level->ListType() == mvlstUnicodeBullet)
        Text = "*";
      Out.push_back(std::to_string(Marker->Level) + ":" + Text);
    }
  return Out;
}

}  // namespace mvx::test
