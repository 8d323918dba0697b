// Pasting from the desktop clipboard (Qt, offscreen) in every format the editor reads, each as
// one undo step; cutting; the lengths inside pasted data checked against the data.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "ClipboardTestSupport.h"
#include "engine/edit/EditMVData.h"
#include "engine/edit/FragmentInsertion.h"
#include "engine/edit/Paste.h"
#include "engine/edit/UndoList.h"
#include "engine/model/ClipboardFormats.h"
#include "engine/model/StandaloneMVData.h"
#include "formats/rtf/RTFFragment.h"
#include "platform/graphics/DeviceResolution.h"
#include "platform/graphics/DragDrop.h"
#include "tests/support/TestSupport.h"

namespace mvx::cliptest {
namespace {

// Goes straight to Qt's clipboard, as another program's data would, and replaces whatever was
// there. The clipboard takes ownership of the QMimeData, so nothing here deletes it.
void PlaceMime(const QString& Type, const std::string& Bytes) {
  auto* Mime = new QMimeData;
  // The length is given explicitly because picture bytes may contain NULs.
  Mime->setData(Type, QByteArray(Bytes.data(), qsizetype(Bytes.size())));
  QGuiApplication::clipboard()->setMimeData(Mime);
}

// The stream is a temporary that closes at the end of its statement, so the bytes are on disk
// before the path is returned. The caller removes the file.
std::string TempFile(const std::string& Name, const std::string& Bytes) {
  const std::string Path = ::testing::TempDir() + Name;
  std::ofstream(Path, std::ios::binary) << Bytes;
  return Path;
}

// "Hello world" with the caret before "world".
class PasteTest : public ::testing::Test {
protected:
  // Caret offsets count from 1, so offset 7 stands after the six characters of "Hello ".
  void SetUp() override {
    mvx::InstallRTFFragmentReader();
    P.Add("Hello world");
    P.Format();
    P.Caret(0, 7);
    Before = P.Native();
  }
  TEditDoc P;
  TDesktopClipboard Desktop;
  TMVClipboardPaste Paste{P.Doc};
  // The document's native form before a paste, which an undo or a refused paste must give back
  // exactly. A test that adds items of its own has to take it again.
  std::string Before;
};

// All the cases share one document, so each has to hand it to the next with the original text,
// empty undo lists and the caret at offset 7. In the expected dumps "|" separates items: a picture
// splits "Hello world" in two, while plain text merges into it.
TEST_F(PasteTest, EachFormatIsOneUndoStep) {
  struct TCase {
    const char* Name;
    // The document is passed for its style sheet, which the native block needs; cases that imitate
    // another program ignore both arguments and use Qt's clipboard.
    std::function<void(TEditDoc&, TClipboard&)> Place;
    const char* After;
  };
  const std::string Png = PictureBytes(5, 4, "PNG");
  const std::string PngFile = TempFile("paste-files.png", PictureBytes(3, 3, "PNG"));
  const std::string TextFile = TempFile("paste-files.txt", "not a picture");
  const TCase Cases[] = {
      {"native", [](TEditDoc& D, TClipboard& C) { C.SetBlock(ClipboardFormatNative(), NativeBlock(D.Sheet, "big ")); },
       "Hello big world"},
      {"RTF",
       [](TEditDoc&, TClipboard& C) {
         // The byte E9 is an e with acute accent in the ANSI code page and must arrive as UTF-8 C3
         // A9. The space after a control word only ends that word, so the text pasted is "bold", a
         // space, the letter, a new paragraph and "next ".
         C.SetBlock(ClipboardFormatRTF(), "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 bold \\'e9\\par next }");
       },
       "Hello bold \xC3\xA9\nnext world"},
      {"text of another program (UTF-8)",
       [](TEditDoc&, TClipboard&) {
         auto* Mime = new QMimeData;
         // The literal is split because "b" and "e" are hex digits and would otherwise be read as
         // part of the \xBC escape.
         Mime->setText(QString::fromUtf8("\xC3\xBC" "ber\nnext "));
         QGuiApplication::clipboard()->setMimeData(Mime);
       },
       "Hello \xC3\xBC" "ber\nnext world"},
      {"UTF-16", [](TEditDoc&, TClipboard& C) { C.SetBlock(CF_UNICODETEXT, std::string("w\0i\0d\0e\0 \0\0\0", 12)); },
       "Hello wide world"},
      {"single-byte", [](TEditDoc&, TClipboard& C) { C.SetTextBuf("plain "); }, "Hello plain world"},
      {"PNG", [&](TEditDoc&, TClipboard&) { PlaceMime("image/png", Png); }, "Hello |[TPNGObject 5x4]|world"},
      {"JPEG", [](TEditDoc&, TClipboard&) { PlaceMime("image/jpeg", PictureBytes(6, 3, "JPEG")); },
       "Hello |[TJPEGImage 6x3]|world"},
      {"files",
       [&](TEditDoc&, TClipboard&) { PlaceMime("text/uri-list", mvx::UriListFromFileNames({TextFile, PngFile})); },
       "Hello |[TPNGObject 3x3]|world"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Removes the previous case's formats, since a preferred one left behind would be pasted in
    // place of this one.
    QGuiApplication::clipboard()->clear();
    Case.Place(P, Desktop.Clipboard);
    ASSERT_TRUE(Paste.CanPaste());
    ASSERT_TRUE(Paste.Paste());
    EXPECT_EQ(P.Dump(), Case.After);
    // Splitting the text, inserting items and merging the ends must all be undone together.
    EXPECT_EQ(P.Doc.UndoHistory->Count(), 1);
    P.Undo();
    EXPECT_EQ(P.Native(), Before);
    EXPECT_EQ(P.Dump(), "Hello world");
    P.Doc.ClearUndoLists();
    P.Caret(0, 7);
  }
  std::remove(PngFile.c_str());
  std::remove(TextFile.c_str());
}

// The native block is preferred; of two texts, the single-byte one goes into a style that is
// not Unicode; the caret ends after what was pasted.
TEST_F(PasteTest, PreferenceAndCaret) {
  Desktop.Clipboard.Open();
  // Both formats can be pasted here, so the "N" in the result shows which one was chosen.
  Desktop.Clipboard.SetBlock(ClipboardFormatNative(), NativeBlock(P.Sheet, "N"));
  Desktop.Clipboard.SetTextBuf("T");
  Desktop.Clipboard.Close();
  ASSERT_TRUE(Paste.Paste());
  EXPECT_EQ(P.Dump(), "Hello Nworld");
  // The pasted letter merged into item 0, so the item number stays and the offset moves from 7 to
  // 8.
  EXPECT_EQ(P.Doc.GetCaretItemNo(), 0);
  EXPECT_EQ(P.Doc.GetCaretOffset(), 8);

  Desktop.Clipboard.Clear();
  Desktop.Clipboard.Open();
  Desktop.Clipboard.SetTextBuf("ansi");
  // "w" and a terminator as 16-bit units, low byte first; without the length 4 the string would
  // end at the first NUL. The caret is still at offset 8, so "ansi" lands after the "N".
  Desktop.Clipboard.SetBlock(CF_UNICODETEXT, std::string("w\0\0\0", 4));
  Desktop.Clipboard.Close();
  ASSERT_TRUE(Paste.Paste());
  EXPECT_EQ(P.Dump(), "Hello Nansiworld");
}

// RTF that cannot be read, or that reads but holds nothing, changes nothing: the text goes in.
TEST_F(PasteTest, RTFFallsBackToTextWhenNothingIsInserted) {
  for (const char* Rtf : {"{\\rtf1 unbalanced", "{\\rtf1}"}) {
    SCOPED_TRACE(Rtf);
    Desktop.Clipboard.Clear();
    Desktop.Clipboard.Open();
    Desktop.Clipboard.SetBlock(ClipboardFormatRTF(), Rtf);
    Desktop.Clipboard.SetTextBuf("plain ");
    Desktop.Clipboard.Close();
    // Called directly first, so that the refusal is seen without the fallback to text that Paste
    // adds.
    EXPECT_FALSE(Paste.PasteRTF());
    EXPECT_EQ(P.Native(), Before);
    ASSERT_TRUE(Paste.Paste());
    EXPECT_EQ(P.Dump(), "Hello plain world");
    // A count of 1 also shows that the failed RTF attempt left no undo step of its own.
    EXPECT_EQ(P.Doc.UndoHistory->Count(), 1);
    P.Undo();
    P.Doc.ClearUndoLists();
    P.Caret(0, 7);
  }
}

TEST_F(PasteTest, ThePasteReplacesTheSelection) {
  // Offset 12 is the end of the 11 characters, so this selects "world". Its deletion and the
  // insertion must form one step, and the CR LF must give one paragraph break, not two.
  P.Select(0, 7, 0, 12);
  Desktop.Clipboard.SetTextBuf("there\r\nnext");
  ASSERT_TRUE(Paste.Paste());
  EXPECT_EQ(P.Dump(), "Hello there\nnext");
  EXPECT_EQ(P.Doc.UndoHistory->Count(), 1);
  P.Undo();
  EXPECT_EQ(P.Native(), Before);
}

TEST_F(PasteTest, OnPasteCanTakeThePasteOver) {
  Desktop.Clipboard.SetTextBuf("x");
  int32_t Calls = 0;
  Paste.OnPaste = [&](bool& DoDefault) {
    ++Calls;
    DoDefault = false;
  };
  EXPECT_FALSE(Paste.Paste());
  EXPECT_EQ(Calls, 1);
  EXPECT_EQ(P.Native(), Before);
  EXPECT_EQ(P.Doc.UndoHistory->Count(), 0);
  // The handler is detached so that the second attempt gets as far as BeforeChange, whose false
  // answer must also stop the paste.
  Paste.OnPaste = nullptr;
  Paste.BeforeChange = [] { return false; };
  EXPECT_FALSE(Paste.Paste());
  EXPECT_EQ(P.Native(), Before);
}

// The length in front of native data is checked against the bytes that follow it.
TEST_F(PasteTest, NativeLengthIsCheckedAgainstTheData) {
  const std::string Block = NativeBlock(P.Sheet, "N");
  std::string TooLong = Block;
  // Byte 0 is the low byte of the length, so raising it by one announces one byte more than the
  // block holds.
  TooLong[0] = char(uint8_t(TooLong[0]) + 1);
  const struct {
    const char* Name;
    std::string Data;
    bool Pasted;
  } Cases[] = {
      {"exact", Block, true},
      {"bytes after the announced length are ignored", Block + "garbage\nlines", true},
      {"length beyond the data", TooLong, false},
      {"shorter than the length field", Block.substr(0, 3), false},
      {"length 0", std::string(4, '\0') + Block.substr(4), false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Desktop.Clipboard.SetBlock(ClipboardFormatNative(), Case.Data);
    // PasteMVF is asked directly, so no other format can stand in for a refused block.
    EXPECT_EQ(Paste.PasteMVF(), Case.Pasted);
    EXPECT_EQ(P.Dump(), Case.Pasted ? "Hello Nworld" : "Hello world");
    if (Case.Pasted)
      P.Undo();
    P.Doc.ClearUndoLists();
    P.Caret(0, 7);
  }
}

// Pictures that their readers refuse: the paste answers false and changes nothing; nothing the
// readers raise leaves the paste.
TEST_F(PasteTest, ARefusedPictureChangesNothing) {
  const std::string Png = PictureBytes(5, 4, "PNG");
  const std::string Jpeg = PictureBytes(6, 3, "JPEG");
  // The first 24 bytes of a PNG are its 8-byte signature and the IHDR chunk up to the width and
  // height. The damaged one keeps the signature alone, so it is still recognisable as a PNG but
  // has no usable header.
  const struct {
    const char* Name;
    const char* Type;
    std::string Bytes;
  } Cases[] = {
      {"PNG cut after its header", "image/png", Png.substr(0, 24)},
      {"PNG with a damaged header", "image/png", Png.substr(0, 8) + std::string(Png.size() - 8, '\x7F')},
      {"JPEG cut after its start", "image/jpeg", Jpeg.substr(0, 4)},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    QGuiApplication::clipboard()->clear();
    PlaceMime(Case.Type, Case.Bytes);
    // Starts as true so that the check for false also fails if Paste throws and never assigns it.
    bool Pasted = true;
    EXPECT_NO_THROW(Pasted = Paste.Paste());
    EXPECT_FALSE(Pasted);
    EXPECT_EQ(P.Native(), Before);
    EXPECT_EQ(P.Doc.UndoHistory->Count(), 0);
  }
}

// A placeable metafile of no records: its header's box (Left, Top, Right, Bottom) in units of
// Inch per inch, then the metafile header and the end record.
std::string PlaceableMetafile(int16_t Left, int16_t Top, int16_t Right, int16_t Bottom, uint16_t Inch) {
  std::string Bytes;
  // Metafile fields are little-endian: the low byte goes first here, and the low word first in
  // Put32.
  auto Put16 = [&](uint16_t V) {
    Bytes.push_back(char(V & 0xFF));
    Bytes.push_back(char(V >> 8));
  };
  auto Put32 = [&](uint32_t V) {
    Put16(uint16_t(V & 0xFFFF));
    Put16(uint16_t(V >> 16));
  };
  Put32(0x9AC6CDD7);
  Put16(0);
  for (const int16_t V : {Left, Top, Right, Bottom})
    Put16(uint16_t(V));
  Put16(Inch);
  Put32(0);
  Put16(0);  // checksum, not checked by the reader
  // Type 1, 9 header words, version 3, 12 words in all, no objects, largest record 3 words.
  Put16(1);
  Put16(9);
  Put16(0x300);
  // The header written here takes 18 bytes, 9 words, and the end record 3 more: a 32-bit size and
  // a 16-bit function number of 0.
  Put32(9 + 3);
  Put16(0);
  Put32(3);
  Put16(0);
  Put32(3);  // the end record
  Put16(0);
  return Bytes;
}

// The picture shows at the metafile's own size in screen pixels; a header without units per
// inch counts 1440 of them to the inch.
TEST_F(PasteTest, MetafileShowsAtItsOwnSize) {
  // The expected sizes below are worked out for 96 pixels per inch and hold at no other
  // resolution.
  ASSERT_EQ(GetScreenPixelsPerInch(), 96);
  // Pixels are the box's extent * 96 / Inch. From -10 to 90 at 100 units per inch is 100 * 96 /
  // 100 = 96, and from 55 up to 5 counts as 50 units, giving 48. 333 units at 1000 per inch give
  // 31.97, rounded to 32. A box without width inserts nothing.
  const struct {
    const char* Name;
    std::string Data;
    const char* After;
    int32_t Width, Height;
  } Cases[] = {
      {"no units per inch: twips", PlaceableMetafile(0, 0, 1440, 720, 0), "Hello |[TMetafile 96x48]|world", 96, 48},
      {"pixels", PlaceableMetafile(0, 0, 30, 20, 96), "Hello |[TMetafile 30x20]|world", 30, 20},
      {"box away from the origin, drawn upwards", PlaceableMetafile(-10, 55, 90, 5, 100),
       "Hello |[TMetafile 96x48]|world", 96, 48},
      {"sizes that round", PlaceableMetafile(0, 0, 1000, 333, 1000), "Hello |[TMetafile 96x32]|world", 96, 32},
      {"empty box", PlaceableMetafile(0, 0, 0, 720, 0), "Hello world", 0, 0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    QGuiApplication::clipboard()->clear();
    PlaceMime("image/wmf", Case.Data);
    // Holds for the empty box too: CanPaste goes by the format on offer, and only Paste finds that
    // there is nothing to show.
    ASSERT_TRUE(Paste.CanPaste());
    const bool Pasted = Case.Width > 0;
    EXPECT_EQ(Paste.Paste(), Pasted);
    EXPECT_EQ(P.Dump(), Case.After);
    if (Pasted) {
      int32_t Width = 0, Height = 0;
      // The picture is item 1 because the paste split the text around it, leaving "Hello " as item
      // 0.
      EXPECT_TRUE(P.Doc.GetItem(1)->GetExtraIntProperty(mvepImageWidth, Width));
      EXPECT_TRUE(P.Doc.GetItem(1)->GetExtraIntProperty(mvepImageHeight, Height));
      EXPECT_EQ(Width, Case.Width);
      EXPECT_EQ(Height, Case.Height);
      EXPECT_EQ(P.Doc.UndoHistory->Count(), 1);
      P.Undo();
    }
    EXPECT_EQ(P.Native(), Before);
    P.Doc.ClearUndoLists();
    P.Caret(0, 7);
  }
}

// Pasted native data makes items only of the kinds the program knows: a record of another kind
// is passed over and the rest is pasted.
TEST_F(PasteTest, NativeDataMakesOnlyKnownKinds) {
  const std::string Items = mvx::test::ReadFileBytes(mvx::test::DataPath("native/items.mvd"));
  // Puts the 4-byte length, low byte first, in front of the data: 300 bytes give 2C 01 00 00.
  auto Block = [](const std::string& Bytes) {
    std::string Result(4, '\0');
    for (size_t I = 0; I < 4; ++I)
      Result[I] = char(uint8_t(Bytes.size() >> (8 * I)));
    return Result + Bytes;
  };
  Desktop.Clipboard.SetBlock(ClipboardFormatNative(), Block(Items));
  ASSERT_TRUE(Paste.PasteMVF());
  const std::string Known = P.Dump();
  // Guards the final comparison, which would prove nothing if the sample itself had pasted
  // nothing.
  EXPECT_NE(Known, "Hello world");
  P.Undo();
  P.Caret(0, 7);
  // Block computes the length again, so the added record lies inside the announced data and is
  // really reached by the reader.
  Desktop.Clipboard.SetBlock(ClipboardFormatNative(), Block(Items + "-77 1 0 0 0 0\r\nunknown kind\r\n"));
  ASSERT_TRUE(Paste.PasteMVF());
  EXPECT_EQ(P.Dump(), Known);
}

TEST_F(PasteTest, CutCopiesAndDeletesAsOneStep) {
  P.Add("second", 0);
  P.Add("third", 0);
  // The auto-copy options decide which formats the cut puts on the clipboard; here they are the
  // two text formats.
  P.Doc.SetOptions(TMVOptions{mvoClientTextWidth, mvoAutoCopyText, mvoAutoCopyUnicodeText});
  P.Format();
  Before = P.Native();
  // From after "He" in the first item to before "ird" in the third, so the cut removes the whole
  // of "second" and parts of both neighbours.
  P.Select(0, 3, 2, 3);
  ASSERT_TRUE(Paste.CutToClipboard());
  EXPECT_EQ(P.Dump(), "He|ird");
  EXPECT_TRUE(Desktop.Clipboard.HasFormat(CF_TEXT) || Desktop.Clipboard.HasFormat(CF_UNICODETEXT));
  EXPECT_EQ(P.Doc.UndoHistory->Count(), 1);
  P.Undo();
  EXPECT_EQ(P.Native(), Before);
  // Without a selection nothing is cut.
  P.Caret(0, 2);
  EXPECT_FALSE(Paste.CutToClipboard());
}

TEST_F(PasteTest, EMCanPasteAsksByFormat) {
  Desktop.Clipboard.Open();
  Desktop.Clipboard.SetTextBuf("t");
  Desktop.Clipboard.SetBlock(ClipboardFormatRTF(), "{\\rtf1 x}");
  Desktop.Clipboard.Close();
  // Format 0 asks whether anything can be pasted. Only the low 16 bits name the format, so 0x10000
  // | CF_TEXT is answered as CF_TEXT. The native format gets 0 because it was not put on the
  // clipboard.
  const struct {
    uint32_t Format;
    int32_t Answer;
  } Cases[] = {{0, 1}, {CF_TEXT, 1}, {0x10000 | CF_TEXT, 1}, {CF_BITMAP, 0}, {CF_HDROP, 0}, {CF_DIB, 0},
               {ClipboardFormatRTF(), 1}, {ClipboardFormatNative(), 0}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Format);
    EXPECT_EQ(Paste.EMCanPaste(Case.Format), Case.Answer);
  }
  // The clipboard is unchanged, so the answer turns to 0 because of the document alone.
  P.Doc.ReadOnly = true;
  EXPECT_EQ(Paste.EMCanPaste(0), 0);
}

TEST(HTMLBasePath, FromTheSourceURLLine) {
  const struct {
    std::string Block;
    const char* Path;
  } Cases[] = {
      {"Version:0.9\r\nSourceURL:http://example.org/docs/page.html\r\n<html>", "http://example.org/docs/"},
      {"SourceURL:file:///home/user/doc.html\n", "\\home\\user\\"},
      {std::string("SourceURL:FILE://c:/a/b.htm\0rest", 33), "c:\\a\\"},
      {"StartHTML:000000099\r\n<html>", ""},
      {"SourceURL:", ""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Block);
    EXPECT_EQ(mvx::HTMLBasePath(Case.Block), Case.Path);
  }
}

}  // namespace
}  // namespace mvx::cliptest
