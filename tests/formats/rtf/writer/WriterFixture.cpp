/*
 * Builds documents in memory for the RTF writer tests, writes them to a string and passes such
 * strings to outside converters. The building methods append to the shared Doc and add their
 * styles to Sheet, so the order of calls is the order of the document. The style and list numbers
 * they return are positions in Sheet, meant for later calls. Rtf writes Doc with Settings as both
 * stand at that moment.
 */
#include "WriterFixture.h"

#include "engine/model/EngineRegistration.h"
#include "engine/model/FontInfo.h"
#include "engine/model/ListStyles.h"
#include "engine/model/Notes.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableStorage.h"
#include "platform/Stream.h"
#include "tests/support/TestSupport.h"

namespace mvx::rtftest {

namespace {

// Merges the cell at (Row, Col) over RowSpan x ColSpan slots.
void Merge(TMVTableItemInfo& Table, int32_t Row, int32_t Col, int32_t RowSpan, int32_t ColSpan) {
  // Covered slots become null and the top-left cell stays, so the range must lie inside the table:
  // Merge(Outer, 1, 2, 2, 1) empties slot (2, 2) and gives cell (1, 2) a RowSpan of 2.
  for (int32_t R = Row; R < Row + RowSpan; ++R)
    for (int32_t C = Col; C < Col + ColSpan; ++C)
      if (R != Row || C != Col)
        Table.TableRows->GetRow(R)->SetCell(C, nullptr);
  Table.GetCell(Row, Col)->RowSpan = RowSpan;
  Table.GetCell(Row, Col)->ColSpan = ColSpan;
}

}  // namespace

TWriterDocument::TWriterDocument() {
  mvx::RegisterEngineItemClasses();
  mvx::RegisterTableItemType();
  TMVOptions Options = Doc.GetOptions();
  Options.Include(mvoTagsArePChars);
  Doc.SetOptions(Options);
}

int32_t TWriterDocument::TextStyle(TFontStyles Styles) {
  const int32_t StyleNo = mvx::test::AddTextStyle(Sheet);
  Sheet.TextStyles().Items(StyleNo)->SetStyle(Styles);
  return StyleNo;
}

int32_t TWriterDocument::LinkStyle() {
  const int32_t StyleNo = TextStyle({fsUnderline});
  Sheet.TextStyles().Items(StyleNo)->SetJump(true);
  // Colours hold red in the low byte, so this is pure blue.
  Sheet.TextStyles().Items(StyleNo)->SetColor(0xFF0000);
  return StyleNo;
}

void TWriterDocument::Para(const std::string& Text, int32_t StyleNo, int32_t ParaNo) {
  Doc.AddTextNoTag(Text, StyleNo, ParaNo);
}

void TWriterDocument::Link(const std::string& Text, const std::string& Target) {
  Doc.AddText(Text, LinkStyle(), -1, Target);
}

int32_t TWriterDocument::List(TMVListType Type, const std::string& FormatString) {
  TMVListInfo& List = *static_cast<TMVListInfo*>(Sheet.ListStyles().Add());
  TMVListLevel& Level = *List.Levels().Add();
  Level.SetListType(Type);
  Level.SetFormatString(FormatString);
  Level.SetLeftIndent(24);
  Level.SetMarkerIndent(0);
  // The style just added is the last one, so its number is the count less one.
  return Sheet.ListStyles().Count() - 1;
}

void TWriterDocument::ListPara(const std::string& Text, int32_t ListNo, int32_t Level) {
  // The marker goes in at the index after the last item and opens the paragraph; the text then
  // joins its line through ParaNo -1.
  Doc.SetListMarker(Doc.GetItemCount(), ListNo, Level, 1, 0, false);
  Doc.AddTextNoTag(Text, 0, -1);
}

void TWriterDocument::BulletedAndNumbered(std::initializer_list<const char*> Bulleted,
                                          std::initializer_list<const char*> Numbered) {
  const int32_t Bullets = List(mvlstBullet, "\xB7");
  const int32_t Numbers = List(mvlstDecimal, "%0:s.");
  for (const char* Item : Bulleted)
    ListPara(Item, Bullets);
  for (const char* Item : Numbered)
    ListPara(Item, Numbers);
}

// Clearing first makes a second call replace the text. The slot must still hold a cell, not be one
// that a merge emptied.
void SetCellText(TMVTableItemInfo& Table, int32_t Row, int32_t Col, const std::string& Text) {
  TMVTableCellData& Cell = *Table.GetCell(Row, Col);
  Cell.Clear();
  Cell.AddTextNoTag(Text, 0, 0);
}

TMVTableItemInfo& TWriterDocument::Table(int32_t Rows, int32_t Cols) {
  auto Owned = std::make_unique<TMVTableItemInfo>(Rows, Cols, &Doc);
  for (int32_t R = 0; R < Rows; ++R)
    for (int32_t C = 0; C < Cols; ++C)
      SetCellText(*Owned, R, C, "r" + std::to_string(R) + "c" + std::to_string(C));
  // Taken before the move, which leaves Owned null; the table itself stays at the same address.
  TMVTableItemInfo& Result = *Owned;
  Owned->ParaNo = 0;
  Doc.AddItem("", std::move(Owned));
  return Result;
}


TMVTableItemInfo& TWriterDocument::MergedAndNestedTable(const std::string& InnerLeft, const std::string& InnerRight) {
  TMVTableItemInfo& Outer = Table(3, 3);
  Merge(Outer, 0, 0, 1, 2);
  Merge(Outer, 1, 2, 2, 1);
  // Cell (2, 0) lies outside both merges, so it still exists. Its "r2c0" text is cleared before
  // the inner table goes in.
  TMVTableCellData& Holder = *Outer.GetCell(2, 0);
  Holder.Clear();
  auto Inner = std::make_unique<TMVTableItemInfo>(1, 2, &Holder);
  SetCellText(*Inner, 0, 0, InnerLeft);
  SetCellText(*Inner, 0, 1, InnerRight);
  Holder.AddItem("", std::move(Inner));
  return Outer;
}

void TWriterDocument::Footnote(const std::string& NoteText) {
  auto Note = std::make_unique<TMVFootnoteItemInfo>(&Doc, 0);
  // The note's text goes into the note's own document, not into Doc.
  Note->Document->AddTextNoTag(NoteText, 0, 0);
  Note->ParaNo = -1;
  Note->SetSameLineFlag(true);
  Doc.AddItem("", std::move(Note));
}

// Whatever reached the stream is returned even when the writer fails, so only Ok tells a failure
// from a short document.
std::string TWriterDocument::Rtf(bool* Ok) {
  TMemoryStream Stream;
  const bool Written = mvx::SaveRTFToStream(Doc, Stream, false, Settings);
  if (Ok)
    *Ok = Written;
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

std::string ConvertWithLibreOffice(const std::string& Rtf, const std::string& Format, std::string& Error) {
  mvx::test::TempDir Dir;
  mvx::test::WriteFileBytes(Dir.File("doc.rtf"), Rtf);
  // HOME points at the temporary folder, which keeps the user's own LibreOffice profile out of the
  // run.
  const auto Run = mvx::test::RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless", "--convert-to", Format,
                                       "--outdir", Dir.Path(), Dir.File("doc.rtf")},
                                      {}, 180);
  // Success is judged by the output file, not by the exit code. Format doubles as the file
  // extension, so it must be a plain one such as "txt".
  try {
    return mvx::test::ReadFileBytes(Dir.File("doc." + Format));
  } catch (const std::exception&) {
    Error = "soffice made no " + Format + " (exit " + std::to_string(Run.ExitCode) + "): " + Run.Errors;
    return "";
  }
}

std::string PandocNative(const std::string& Rtf, std::string& Error) {
  const auto Run = mvx::test::RunTool({"pandoc", "-f", "rtf", "-t", "native"}, Rtf, 60);
  if (Run.ExitCode != 0)
    Error = "pandoc failed (exit " + std::to_string(Run.ExitCode) + "): " + Run.Errors;
  // Partial output of a failed run is dropped, so a non-empty result comes from a run that
  // succeeded.
  return Run.ExitCode == 0 ? Run.Output : "";
}

// The search resumes after the whole match, so "aa" is counted twice in "aaaa", not three times.
// What needs at least one character for the search to move on.
int32_t CountOf(const std::string& Text, const std::string& What) {
  int32_t Count = 0;
  for (size_t Pos = Text.find(What); Pos != std::string::npos; Pos = Text.find(What, Pos + What.size()))
    ++Count;
  return Count;
}

}  // namespace mvx::rtftest
