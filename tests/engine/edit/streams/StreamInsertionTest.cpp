// Text files, UTF-16 text and native and RTF streams inserted at the caret of the editor: the
// characters a peer converter reads from the same files, the target's page setup and style
// tables kept while the stream's styles merge, and failed or refused insertions that leave the
// document, the selection and the undo list alone.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/edit/UndoList.h"
#include "engine/layout/FixedAreaFormattedData.h"
#include "engine/model/DocParameters.h"
#include "engine/model/MarrowViewError.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableItem.h"
#include "formats/rtf/RTFImport.h"
#include "platform/CodePage.h"
#include "platform/Stream.h"
#include "platform/controls/HeadlessHost.h"
#include "platform/controls/QtHost.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/CellEditorWindow.h"

namespace {

using mvx::test::TEditorFixture;

// The document's text in UTF-8, paragraphs ended by "\n".
std::string Utf8Text(TCustomMarrowViewEdit& Editor) {
  TMVEditMVData& Data = Editor.EditData();
  std::string Result;
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    // The first item also starts a paragraph but gets no break before it. Items "a" and "b", with
    // "b" starting a paragraph, give "a\nb\n" with the break added at the end.
    if (I > 0 && Data.StartsParagraphAt(I))
      Result += '\n';
    Result += mvx::WideToUtf8(Data.GetItemTextW(I));
  }
  return Result + '\n';
}

// Drops the CR of each CR LF, because iconv copies line ends as they are while Utf8Text writes a
// paragraph break as a single "\n". A CR standing alone would vanish without leaving a break.
std::string WithoutCR(std::string Text) {
  std::string Result;
  for (const char C : Text)
    if (C != '\r')
      Result += C;
  return Result;
}

void Fill(TMemoryStream& Stream, const std::string& Bytes) {
  if (!Bytes.empty())
    Stream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
  // Writing leaves the position behind the last byte, so the stream is rewound for its reader.
  // With no bytes nothing is written and the stream stays empty.
  Stream.SetPosition(0);
}

// Counts the undo groups of this editor's own document. Groups kept by another editor, such as one
// working in a cell, are not in the number.
int32_t UndoGroups(TCustomMarrowViewEdit& Editor) { return Editor.EditData().UndoHistory->Count(); }

// A second text style "Big": 20 points, red.
void AddBigStyle(TEditorFixture& F) {
  TFontInfo& Big = *F.Sheet.TextStyles().Add();
  // Assign comes before the setters, as it would overwrite the size and the colour if it came
  // after them.
  Big.Assign(F.Sheet.TextStyles().Items(0));
  Big.SetSize(20);
  Big.SetColor(clRed);
}

// Two paragraphs, the first with a bold run. There is no \par after "three", so no empty paragraph
// follows it, and the text is short enough to be read without progress reports.
const char* const SimpleRTF = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 one {\\b two}\\par three}";

// Starts each test with the single paragraph "Hello world" and the caret behind it, so text
// inserted without moving the caret continues that paragraph. gtest builds a new object per test,
// so styles and settings changed in one do not reach the next.
class StreamInsertionTest : public testing::Test {
protected:
  StreamInsertionTest() {
    mvx::InstallRTFReader();
    F.SetParagraphs({"Hello world"});
    F.Show();
    CaretAtEnd();
  }
  // Offsets in a text item count from 1: "Hello world" has 11 characters, so 12 is the place
  // behind the last one. The third argument is the length selected, and 0 leaves a bare caret.
  void CaretAtEnd() { F.Select(0, 12, 0); }
  // Native bytes of a one-paragraph document "Big" in a second text style (20 points, red),
  // with a page setup and a background colour of its own and the style tables saved.
  std::string OtherNativeDocument() {
    // A separate editor with its own style sheet, so the second style is not added to the sheet of
    // the document under test.
    TEditorFixture Source;
    AddBigStyle(Source);
    Source.Editor.Clear();
    // Text style 1 is the one AddBigStyle has just added. Paragraph style 0 starts a paragraph,
    // where -1 would continue the one before.
    Source.Editor.AddTextNoTag("Big", 1, 0);
    Source.Editor.DocParameters()->PageWidth = 1000;
    Source.Editor.DocParameters()->LeftMargin = 3;
    TMVFOptions Options = Source.Editor.MVFOptions();
    // These parts must be in the stream: if they were not saved, a target that kept its own page
    // setup and colour would prove nothing, and there would be no styles to merge.
    Options.Include(mvfoSaveTextStyles);
    Options.Include(mvfoSaveParaStyles);
    Options.Include(mvfoSaveDocProperties);
    Options.Include(mvfoSaveBack);
    Source.Editor.SetMVFOptions(Options);
    Source.Editor.SetColor(clRed);
    return Source.NativeBytes();
  }

  TEditorFixture F;
};

// Each insertion the editor offers, by its content.
struct TInsertion {
  const char* Name;
  // Path is a file the insertion may write and then read. The insertions that work from memory
  // ignore it. The result is the editor's own answer.
  std::function<bool(TCustomMarrowViewEdit& Editor, const std::string& Path)> Insert;
};

// The list is built once and shared by the tests, which works because the lambdas capture nothing.
// Each content holds two paragraphs, so any insertion that succeeds leaves more than one item.
const std::vector<TInsertion>& Insertions() {
  static const std::vector<TInsertion> List = {
      {"text file",
       [](TCustomMarrowViewEdit& E, const std::string& Path) {
         mvx::test::WriteFileBytes(Path, "a\r\nb");
         return E.InsertTextFromFile(Path);
       }},
      {"UTF-16 text", [](TCustomMarrowViewEdit& E, const std::string&) { return E.InsertUnicodeText(std::string("x\0\n\0y\0", 6)); }},
      {"native stream",
       [](TCustomMarrowViewEdit& E, const std::string&) {
         TEditorFixture Source;
         Source.SetParagraphs({"p", "q"});
         TMemoryStream Stream;
         Fill(Stream, Source.NativeBytes());
         return E.InsertMVFFromStream(Stream);
       }},
      {"RTF stream",
       [](TCustomMarrowViewEdit& E, const std::string&) {
         TMemoryStream Stream;
         Fill(Stream, SimpleRTF);
         return E.InsertRTFFromStream(Stream);
       }},
  };
  return List;
}

TEST_F(StreamInsertionTest, TextFilesGiveTheCharactersIconvReads) {
  MVX_REQUIRE_TOOL("iconv");
  struct TCase {
    const char* Encoding;
    uint32_t CodePage;  // the system code page single-byte text is read in
    bool Unicode;       // a UTF-16 file
    std::string Bytes;
  };
  // The UTF-16 bytes contain zeros, so their length is passed: 2 for the mark and 5 units of 2
  // bytes make 12. The UTF-8 literal is split before "e" because a hex escape would take that
  // letter as another digit.
  const std::vector<TCase> Cases = {
      {"UTF-8", 65001, false, "Gr\xc3\xbc\xc3\x9f" "e\r\n\xd0\xb4\xd0\xbe\xd0\xbc"},
      {"CP1251", 1251, false, "\xcf\xf0\xe8\xe2\xe5\xf2\r\n\xec\xe8\xf0"},
      {"UTF-16", 1252, true, std::string("\xff\xfe" "A\0\x3f\x04\r\0\n\0\xac\x20", 12)},
  };
  // Text goes into a Unicode text style, whose default character set reads single bytes in
  // the system code page.
  TFontInfo& Wide = *F.Sheet.TextStyles().Add();
  Wide.Assign(F.Sheet.TextStyles().Items(0));
  Wide.SetUnicode(true);
  const int32_t WideNo = F.Sheet.TextStyles().Count() - 1;
  mvx::test::TempDir Dir;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Encoding);
    // Lives until the end of the loop body, so the case's code page is in force while its file is
    // inserted.
    mvx::TScopedSystemCodePage Page(Case.CodePage);
    F.SetParagraphs({"Hello world"});
    CaretAtEnd();
    F.Editor.SetCurTextStyle(WideNo);
    const std::string Path = Dir.File(std::string(Case.Encoding) + ".txt");
    mvx::test::WriteFileBytes(Path, Case.Bytes);
    // For "UTF-16" iconv takes the byte order from the mark and leaves the mark out of its output,
    // so the expected text has none either.
    const mvx::test::ToolResult Iconv = mvx::test::RunTool({"iconv", "-f", Case.Encoding, "-t", "UTF-8", Path}, {}, 30);
    ASSERT_EQ(Iconv.ExitCode, 0) << Iconv.Errors;
    ASSERT_TRUE(Case.Unicode ? F.Editor.InsertUnicodeTextFromFile(Path) : F.Editor.InsertTextFromFile(Path));
    // None of the files ends with a line break, so the last "\n" here is the one Utf8Text adds.
    EXPECT_EQ(Utf8Text(F.Editor), "Hello world" + WithoutCR(Iconv.Output) + "\n");
  }
}

TEST_F(StreamInsertionTest, UTF16LineEndsAndByteOrderMarks) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    const char* Text;
  };
  // CR and LF next to each other, in either order, make one break. In CR CR LF the first CR is a
  // break alone and the other two are a pair, which leaves an empty paragraph between "a" and "b".
  // With the reversed mark the high byte of each unit comes first.
  const std::vector<TCase> Cases = {
      {"CR LF once", std::string("a\0\r\0\n\0b\0", 8), "Hello worlda\nb\n"},
      {"LF CR once", std::string("a\0\n\0\r\0b\0", 8), "Hello worlda\nb\n"},
      {"CR CR LF", std::string("a\0\r\0\r\0\n\0b\0", 10), "Hello worlda\n\nb\n"},
      {"paragraph separator", std::string("a\0\x29\x20" "b\0", 6), "Hello worlda\nb\n"},
      {"byte-order mark", std::string("\xff\xfe" "a\0b\0", 6), "Hello worldab\n"},
      {"reversed mark", std::string("\xfe\xff\0a\0b", 6), "Hello worldab\n"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    F.SetParagraphs({"Hello world"});
    CaretAtEnd();
    ASSERT_TRUE(F.Editor.InsertUnicodeText(Case.Bytes));
    EXPECT_EQ(Utf8Text(F.Editor), Case.Text);
    // The caret stands after the block.
    const int32_t Last = F.Editor.EditData().GetItemCount() - 1;
    EXPECT_EQ(F.CaretItemNo(), Last);
    // The offset behind the last character is the length plus 1, so after a final "b" it is 2.
    EXPECT_EQ(F.CaretOffset(), int32_t(F.Editor.EditData().GetItemTextW(Last).size()) + 1);
  }
  const std::string Before = F.NativeBytes();
  // Three bytes are no whole number of UTF-16 units. Passed as a string they raise an exception,
  // while a file with the same bytes is answered with false.
  EXPECT_THROW(F.Editor.InsertUnicodeText(std::string("a\0b", 3)), EMarrowViewError);
  EXPECT_EQ(F.NativeBytes(), Before);
}

TEST_F(StreamInsertionTest, AFormFeedInTheRootDocumentStartsAPageBreak) {
  mvx::test::TempDir Dir;
  const std::string Path = Dir.File("pages.txt");
  mvx::test::WriteFileBytes(Path, "a\fb");
  ASSERT_TRUE(F.Editor.InsertTextFromFile(Path));
  EXPECT_EQ(Utf8Text(F.Editor), "Hello worlda\nb\n");
  // "a" joins "Hello world" and "b" becomes the last item, so the break belongs to the paragraph
  // after the form feed.
  EXPECT_TRUE(F.Editor.EditData().HasPageBreakAt(F.Editor.EditData().GetItemCount() - 1));
}

TEST_F(StreamInsertionTest, WhatCannotBeReadChangesNothing) {
  mvx::test::TempDir Dir;
  const std::string Missing = Dir.File("missing.txt");
  const std::string Odd = Dir.File("odd.txt");
  mvx::test::WriteFileBytes(Odd, std::string("a\0b", 3));
  const std::string NotNative = Dir.File("not-native.mvd");
  mvx::test::WriteFileBytes(NotNative, "this is no document");
  const std::string Empty = Dir.File("empty.txt");
  mvx::test::WriteFileBytes(Empty, "");
  struct TCase {
    const char* Name;
    std::function<bool()> Insert;
    // An empty file counts as read, with nothing to insert: the answer is true, yet the document,
    // the selection and the undo list stay as they were.
    bool Answer;
  };
  TCustomMarrowViewEdit& E = F.Editor;
  const std::vector<TCase> Cases = {
      {"missing text file", [&] { return E.InsertTextFromFile(Missing); }, false},
      {"folder as text file", [&] { return E.InsertTextFromFile(Dir.Path()); }, false},
      {"missing UTF-16 file", [&] { return E.InsertUnicodeTextFromFile(Missing); }, false},
      {"odd UTF-16 file", [&] { return E.InsertUnicodeTextFromFile(Odd); }, false},
      {"missing native file", [&] { return E.InsertMVFFromFile(Missing); }, false},
      {"no native document", [&] { return E.InsertMVFFromFile(NotNative); }, false},
      {"missing RTF file", [&] { return E.InsertRTFFromFile(Missing); }, false},
      {"empty text file", [&] { return E.InsertTextFromFile(Empty); }, true},
      {"empty RTF file", [&] { return E.InsertRTFFromFile(Empty); }, true},
  };
  // Selects "world", so an insertion that deleted the selection before finding its input
  // unreadable would show up. The cases share this one document, as none of them may change it.
  F.Select(0, 7, 5);
  const std::string Before = F.NativeBytes();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(Case.Insert(), Case.Answer);
    EXPECT_EQ(F.NativeBytes(), Before);
    EXPECT_EQ(UndoGroups(E), 0);
    EXPECT_EQ(E.GetSelText(), "world");
  }
}

// The stream's page setup and background colour are its document's: the editor keeps its own,
// even when it loads backgrounds with documents.
TEST_F(StreamInsertionTest, ANativeStreamKeepsThePageSetupAndMergesItsStyles) {
  const int32_t Styles = F.Sheet.TextStyles().Count();
  TMVFOptions Options = F.Editor.MVFOptions();
  Options.Include(mvfoLoadBack);
  F.Editor.SetMVFOptions(Options);
  F.Editor.SetColor(clYellow);
  TMVDocParameters& Page = *F.Editor.DocParameters();
  // Width and margin are copied before the insertion, because Page refers to the editor's live
  // settings and would show the new values.
  const TMVDocParameters::TLength Width = Page.PageWidth;
  const TMVDocParameters::TLength Margin = Page.LeftMargin;
  TMemoryStream Stream;
  Fill(Stream, OtherNativeDocument());
  ASSERT_TRUE(F.Editor.InsertMVFFromStream(Stream));
  EXPECT_EQ(F.Editor.DocParameters()->PageWidth, Width);
  EXPECT_EQ(F.Editor.DocParameters()->LeftMargin, Margin);
  EXPECT_EQ(F.Editor.Color(), clYellow);

  // The same document built directly: the target's style first, the stream's added after it.
  TEditorFixture Expected;
  AddBigStyle(Expected);
  Expected.Editor.Clear();
  Expected.Editor.AddTextNoTag("Hello world", 0, 0);
  Expected.Editor.AddTextNoTag("Big", 1, -1);
  // Comparing the native bytes covers the text, its styles and the joined paragraph at once.
  EXPECT_EQ(F.NativeBytes(), Expected.NativeBytes());
  // One style more, not two: the stream's first style matches one the target has and is merged
  // into it, so "Big" alone is added.
  ASSERT_EQ(F.Sheet.TextStyles().Count(), Styles + 1);
  EXPECT_EQ(F.Sheet.TextStyles().Items(0)->Size(), Expected.Sheet.TextStyles().Items(0)->Size());
}

TEST_F(StreamInsertionTest, AnRTFStreamGoesInAtTheCaret) {
  TMemoryStream Stream;
  Fill(Stream, SimpleRTF);
  ASSERT_TRUE(F.Editor.InsertRTFFromStream(Stream));
  // The first RTF paragraph continues the caret's paragraph, and "three" starts a new one.
  EXPECT_EQ(Utf8Text(F.Editor), "Hello worldone two\nthree\n");
  EXPECT_EQ(F.Editor.GetUndoType(), mvutInsert);
}

// Reading an RTF file longer than 20 KB, loaded or inserted at the caret, reports its progress
// to the editor's OnProgress: a start at 0, the percentages read, an end; a short file none.
TEST_F(StreamInsertionTest, ReadingALongRTFReportsItsProgress) {
  struct TReport {
    TMVLongOperation Operation;
    TMVProgressStage Stage;
    uint8_t Percent;
  };
  std::vector<TReport> Reports;
  F.Editor.OnProgress = [&Reports](TCustomMarrowView&, TMVLongOperation Operation, TMVProgressStage Stage,
                                   uint8_t Percent) { Reports.push_back(TReport{Operation, Stage, Percent}); };
  std::string LongRTF = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
  // Fills up to at least 40000 bytes, well past the 20 KB from which progress is reported.
  while (LongRTF.size() < 40000)
    LongRTF += "A paragraph of plain words to make the file long.\\par\r\n";
  LongRTF += "}";
  struct TCase {
    const char* Name;
    std::function<bool(TStream& Stream)> Read;
  };
  const TCase Cases[] = {
      {"loaded", [&](TStream& Stream) { return F.Editor.LoadRTFFromStream(Stream); }},
      {"inserted", [&](TStream& Stream) { return F.Editor.InsertRTFFromStream(Stream); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The reports of the case before are dropped, or the check that a short file reports nothing
    // would fail on them.
    Reports.clear();
    TMemoryStream Short;
    Fill(Short, SimpleRTF);
    ASSERT_TRUE(Case.Read(Short));
    EXPECT_TRUE(Reports.empty());

    TMemoryStream Long;
    Fill(Long, LongRTF);
    ASSERT_TRUE(Case.Read(Long));
    // A start, at least one percentage and an end. The assertion also keeps front() and back()
    // from being called on an empty list.
    ASSERT_GE(Reports.size(), 3u);
    EXPECT_EQ(Reports.front().Stage, mvpstgStarting);
    EXPECT_EQ(Reports.front().Percent, 0);
    EXPECT_EQ(Reports.back().Stage, mvpstgEnding);
    uint8_t Last = 0;
    // Walks the reports between the first and the last. The percentages may repeat but not fall,
    // and stay within 100.
    for (size_t I = 1; I + 1 < Reports.size(); ++I) {
      EXPECT_EQ(Reports[I].Stage, mvpstgRunning);
      EXPECT_GE(Reports[I].Percent, Last);
      EXPECT_LE(Reports[I].Percent, 100);
      Last = Reports[I].Percent;
    }
    for (const TReport& Report : Reports)
      EXPECT_EQ(Report.Operation, mvloLoading);
  }
}

TEST_F(StreamInsertionTest, ARefusedInsertionAnswersFalseAndChangesNothing) {
  struct TSetting {
    const char* Name;
    std::function<void()> Apply;
  };
  const std::vector<TSetting> Settings = {
      {"read-only", [&] { F.Editor.SetReadOnlyFlag(true); }},
      {"caret in protected text",
       [&] { F.Sheet.TextStyles().Items(0)->SetProtection(TMVProtectOptions{mvprModifyProtect}); }},
      {"protected text selected",
       [&] {
         F.Sheet.TextStyles().Items(0)->SetProtection(TMVProtectOptions{mvprModifyProtect});
         F.Select(0, 3, 4);
       }},
  };
  mvx::test::TempDir Dir;
  for (const TSetting& Setting : Settings) {
    for (const TInsertion& Insertion : Insertions()) {
      SCOPED_TRACE(std::string(Setting.Name) + ", " + Insertion.Name);
      // The flag and the style sheet outlast a round, so both are reset first. Otherwise a refusal
      // could be owed to the setting of an earlier round.
      F.Editor.SetReadOnlyFlag(false);
      F.Sheet.TextStyles().Items(0)->SetProtection(TMVProtectOptions{});
      F.SetParagraphs({"Hello world"});
      F.Select(0, 7, 0);
      // Applied after the caret is placed, as the last setting replaces the caret with a selection
      // of its own: 4 characters from offset 3, "llo ". The state to compare with is therefore
      // recorded after this.
      Setting.Apply();
      const std::string Before = F.NativeBytes();
      const std::string Selected = F.Editor.GetSelText();
      const int32_t Caret = F.CaretOffset();
      EXPECT_FALSE(Insertion.Insert(F.Editor, Dir.File("in.txt")));
      EXPECT_EQ(F.NativeBytes(), Before);
      EXPECT_EQ(F.Editor.GetSelText(), Selected);
      EXPECT_EQ(F.CaretOffset(), Caret);
      EXPECT_EQ(UndoGroups(F.Editor), 0);
    }
  }
}

TEST_F(StreamInsertionTest, UndoOfEachInsertionRestoresTheDocument) {
  mvx::test::TempDir Dir;
  for (const TInsertion& Insertion : Insertions()) {
    SCOPED_TRACE(Insertion.Name);
    F.SetParagraphs({"Hello world", "second"});
    // Empties the undo list, so that the single group counted below is the insertion's own.
    F.Editor.ClearUndo();
    F.Select(0, 7, 5);
    const std::string Before = F.NativeBytes();
    ASSERT_TRUE(Insertion.Insert(F.Editor, Dir.File("in.txt")));
    EXPECT_NE(F.NativeBytes(), Before);
    // Whatever happens to the selected "world" belongs to the same group as the new text, so one
    // Undo brings back the whole document.
    EXPECT_EQ(UndoGroups(F.Editor), 1);
    F.Editor.Undo();
    EXPECT_EQ(F.NativeBytes(), Before);
  }
}

// A table cell takes no page breaks: a form feed in a text file inserted into a cell being
// edited starts a paragraph without one.
TEST(StreamInsertionInCell, AFormFeedStartsAParagraphWithoutAPageBreak) {
  mvx::RegisterTableItemType();
  // The factory is a global setting that gives the cell editor a test window as its host. It has
  // to be in place before the cell is edited.
  mvx::SetCellEditorHostFactory([](TCustomControl& Editor, TCustomControl&) -> std::unique_ptr<TControlHost> {
    return mvx::test::MakeCellEditorWindow(Editor);
  });
  {
    TEditorFixture F(400, 300);
    F.SetParagraphs({"before"});
    TMVTableItemInfo& Table = mvx::test::AppendTable(F.Editor.EditData(), 1, 1);
    F.Show();
    Table.StartCellEditing(-1, 0, 0, true, false, false, true, false);
    QApplication::processEvents();
    ASSERT_NE(Table.CellEditor(), nullptr);
    mvx::test::TempDir Dir;
    const std::string Path = Dir.File("pages.txt");
    mvx::test::WriteFileBytes(Path, "a\fb");
    // The call goes to the outer editor, but the text is looked for in the document of the cell
    // editor, which is where it must arrive.
    ASSERT_TRUE(F.Editor.InsertTextFromFile(Path));
    TMVEditMVData& Cell = Table.CellEditor()->EditData();
    ASSERT_EQ(Cell.GetItemCount(), 2);
    EXPECT_EQ(Cell.GetItemTextRaw(0) + "|" + Cell.GetItemTextRaw(1), "a|b");
    EXPECT_TRUE(Cell.StartsParagraphAt(1));
    EXPECT_FALSE(Cell.HasPageBreakAt(1));
  }
  // Reset after the inner block has ended, so the editor and its table are gone before the factory
  // is.
  mvx::SetCellEditorHostFactory(nullptr);
}

// A document standing for a table cell that Inner edits in place.
class TCellDocument : public TMVFixedAreaFormattedData {
public:
  TCellDocument(TMVStyle& Sheet, TCustomMarrowViewEdit& Inner) : TMVFixedAreaFormattedData(&Sheet, nullptr), FInner(&Inner) {}
  // A void pointer can be cast back just to the type it was made from, so the editor is turned
  // into a TCustomControl pointer first.
  void* GetInplaceEditor() override { return FInner != nullptr ? static_cast<TCustomControl*>(FInner) : nullptr; }
  // Forgets the editor without deleting it, as the test owns it. From then on GetInplaceEditor
  // answers null.
  void DestroyInplaceEditor() override { FInner = nullptr; }

private:
  TCustomMarrowViewEdit* FInner;
};

TEST_F(StreamInsertionTest, EachInsertionLandsInTheCellEditor) {
  TMarrowViewEdit Inner;
  // Both editors use one style sheet, so style number 0 means the same in each.
  Inner.SetStyle(&F.Sheet);
  Inner.SetBounds(0, 0, 200, 100);
  THeadlessHost InnerHost(Inner, 200, 100);
  TCellDocument Cell{F.Sheet, Inner};
  mvx::test::TempDir Dir;
  for (const TInsertion& Insertion : Insertions()) {
    SCOPED_TRACE(Insertion.Name);
    Inner.Clear();
    Inner.AddTextNoTag("cell", 0, 0);
    Inner.Format();
    mvx::test::SelectInEditor(Inner, 0, 5, 0);
    // Makes the cell document the chosen one. The outer editor can then reach Inner through its
    // GetInplaceEditor and hand the insertion on.
    F.Editor.SetChosenDataDirect(&Cell);
    const std::string Before = F.NativeBytes();
    EXPECT_TRUE(Insertion.Insert(F.Editor, Dir.File("in.txt")));
    // Cell is a local of this test while the editor F outlives it, so the pointer to it is taken
    // back.
    F.Editor.SetChosenDataDirect(nullptr);
    EXPECT_EQ(F.NativeBytes(), Before);
    // Before the insertion "cell" was the one item, so a higher count shows that the text arrived
    // here. The outer document and its undo list must show no trace of it.
    EXPECT_GT(Inner.EditData().GetItemCount(), 1);
    EXPECT_EQ(UndoGroups(F.Editor), 0);
  }
}

}  // namespace
