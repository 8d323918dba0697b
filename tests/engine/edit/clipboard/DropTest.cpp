// Drag and drop: the selection moved and copied inside its document and between two, drops of
// data from other programs (Qt MIME data), and what a refused or failed drop leaves: nothing
// changed on either side.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ClipboardTestSupport.h"
#include "engine/edit/DropObjects.h"
#include "engine/edit/EditMVData.h"
#include "engine/edit/Paste.h"
#include "engine/edit/UndoList.h"
#include "engine/model/ClipboardFormats.h"
#include "platform/graphics/DragDrop.h"
#include "formats/rtf/RTFFragment.h"
#include "platform/pictures/Bitmap.h"

namespace mvx::cliptest {
namespace {

using mvx::TMVItemPos;

std::string NameOf(uint32_t Format) { return TClipboardFormatRegistry::Instance().NameOf(Format); }

// "alpha beta gamma" in one item.
class DropTest : public ::testing::Test {
protected:
  void SetUp() override {
    mvx::InstallRTFFragmentReader();
    A.Add("alpha beta gamma");
    A.Format();
    Before = A.Native();
  }
  // Drags A's selection From..To and drops it at At of Target (CtrlDown copies).
  uint32_t Drag(TMVItemPos From, TMVItemPos To, TEditDoc& Target, TMVEditorDragDrop& TargetDrop, TMVItemPos At,
                bool CtrlDown) {
    A.Select(From.ItemNo, From.Offs, To.ItemNo, To.Offs);
    if (Target.Doc.DrawItems.Empty())
      Target.Format();
    Service.OnDrag = [&](const TFormatDragData& Data, uint32_t Allowed) {
      return TargetDrop.DropAt(Data, CtrlDown, At, Allowed);
    };
    return ADrop.BeginDrag(Service);
  }
  TEditDoc A;
  TMVEditorDragDrop ADrop{A.Doc};
  TMemoryDragDrop Service;
  std::string Before;
};

TEST_F(DropTest, MovingInsideTheDocumentIsOneUndoStep) {
  const struct {
    const char* Name;
    TMVItemPos From, To, At;
    const char* After;
    const char* Selected;  // the dropped content
  } Cases[] = {
      {"after the selection", {0, 7}, {0, 12}, {0, 17}, "alpha gamma|beta ", "1:1-1:6"},
      {"before it, at the paragraph start", {0, 12}, {0, 17}, {0, 1}, "gamma|alpha beta ", "0:1-0:6"},
      {"before it, in the same item", {0, 12}, {0, 17}, {0, 7}, "alpha |gamma|beta ", "1:1-1:6"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(Drag(Case.From, Case.To, A, ADrop, Case.At, false), DRAG_EFFECT_MOVE);
    EXPECT_EQ(A.Dump(), Case.After);
    EXPECT_EQ(A.Selection(), Case.Selected);
    EXPECT_EQ(A.Doc.UndoHistory->Count(), 1);
    A.Undo();
    EXPECT_EQ(A.Native(), Before);
    A.Doc.ClearUndoLists();
  }
}

TEST_F(DropTest, CtrlCopiesAndADropOnTheSelectionDoesNothing) {
  EXPECT_EQ(Drag({0, 7}, {0, 12}, A, ADrop, {0, 17}, true), DRAG_EFFECT_COPY);
  EXPECT_EQ(A.Dump(), "alpha beta gamma|beta ");
  A.Undo();
  A.Doc.ClearUndoLists();
  // A move whose data this document cannot read loses nothing.
  ADrop.AcceptDragDropFormats = TMVDragDropFormats{mvddFiles};
  EXPECT_EQ(Drag({0, 7}, {0, 12}, A, ADrop, {0, 17}, false), DRAG_EFFECT_NONE);
  EXPECT_EQ(A.Native(), Before);
  EXPECT_EQ(A.Selection(), "0:7-0:12");
  ADrop.AcceptDragDropFormats = mvx::AllDragDropFormats();
  for (const TMVItemPos At : {TMVItemPos{0, 7}, TMVItemPos{0, 9}, TMVItemPos{0, 12}}) {
    SCOPED_TRACE(At.Offs);
    EXPECT_EQ(Drag({0, 7}, {0, 12}, A, ADrop, At, false), DRAG_EFFECT_NONE);
    EXPECT_EQ(A.Native(), Before);
    EXPECT_EQ(A.Selection(), "0:7-0:12");
    EXPECT_EQ(A.Doc.UndoHistory->Count(), 0);
  }
}

// Into another document a drop copies; a target that is read-only, or that accepts none of the
// formats, leaves both documents as they were.
TEST_F(DropTest, BetweenTwoDocuments) {
  TEditDoc B;
  B.Add("target");
  TMVEditorDragDrop BDrop{B.Doc};
  B.Format();
  const std::string TargetBefore = B.Native();

  B.Doc.ReadOnly = true;
  EXPECT_EQ(Drag({0, 7}, {0, 12}, B, BDrop, {0, 7}, false), DRAG_EFFECT_NONE);
  EXPECT_EQ(A.Native(), Before);
  EXPECT_EQ(A.Selection(), "0:7-0:12");
  EXPECT_EQ(B.Native(), TargetBefore);

  B.Doc.ReadOnly = false;
  BDrop.AcceptDragDropFormats = TMVDragDropFormats{mvddFiles};
  EXPECT_EQ(Drag({0, 7}, {0, 12}, B, BDrop, {0, 7}, false), DRAG_EFFECT_NONE);
  EXPECT_EQ(A.Native(), Before);
  EXPECT_EQ(B.Native(), TargetBefore);

  BDrop.AcceptDragDropFormats = mvx::AllDragDropFormats();
  EXPECT_EQ(Drag({0, 7}, {0, 12}, B, BDrop, {0, 7}, false), DRAG_EFFECT_COPY);
  EXPECT_EQ(A.Native(), Before);
  EXPECT_EQ(B.Dump(), "target|beta ");
  EXPECT_EQ(B.Doc.UndoHistory->Count(), 1);
}

// A program that takes the data and reports a move: the selection goes after it took the data,
// as one undo step; one that refuses leaves it.
TEST_F(DropTest, AMoveToAnotherProgram) {
  A.Select(0, 7, 0, 12);
  std::string Taken;
  uint32_t Reported = DRAG_EFFECT_NONE;
  Service.OnDrag = [&](const TFormatDragData& Data, uint32_t Allowed) {
    EXPECT_EQ(Allowed, DRAG_EFFECT_COPY | DRAG_EFFECT_MOVE);
    Taken = Data.GetData(CF_TEXT);
    return Reported;
  };
  EXPECT_EQ(ADrop.BeginDrag(Service), DRAG_EFFECT_NONE);
  EXPECT_EQ(A.Native(), Before);
  Reported = DRAG_EFFECT_MOVE;
  EXPECT_EQ(ADrop.BeginDrag(Service), DRAG_EFFECT_MOVE);
  EXPECT_EQ(Taken, std::string("beta \0", 6));
  EXPECT_EQ(A.Dump(), "alpha gamma");
  EXPECT_EQ(A.Doc.UndoHistory->Count(), 1);
  // Read-only data offers copying only.
  A.Doc.ReadOnly = true;
  A.Select(0, 1, 0, 6);
  Service.OnDrag = [&](const TFormatDragData&, uint32_t Allowed) {
    EXPECT_EQ(Allowed, DRAG_EFFECT_COPY);
    return DRAG_EFFECT_COPY;
  };
  EXPECT_EQ(ADrop.BeginDrag(Service), DRAG_EFFECT_COPY);
  EXPECT_EQ(A.Dump(), "alpha gamma");
}

// The source renders what it offers when the drag starts and answers nothing else.
TEST_F(DropTest, TheSourceAnswersOnlyWhatItOffered) {
  A.Select(0, 7, 0, 11);
  const TMVDropSource Source(A.Doc);
  std::vector<std::string> Names;
  for (const uint32_t Format : Source.Formats())
    Names.push_back(Format >= 0xC000 ? NameOf(Format) : std::to_string(Format));
  EXPECT_EQ(Names, (std::vector<std::string>{"Marrowlet Format", "1", "13"}));
  EXPECT_FALSE(Source.HasFormat(CF_BITMAP));
  EXPECT_EQ(Source.GetData(CF_BITMAP), "");
  EXPECT_EQ(Source.GetData(ClipboardFormatRTF()), "");
  A.Doc.SetItemText(0, "changed");
  EXPECT_EQ(Source.GetData(CF_TEXT), std::string("beta\0", 5));

  // A selected bitmap is offered too.
  TEditDoc P;
  mvx::test::AddPictureItem(P.Doc, std::make_unique<TBitmap>(3, 2), 0);
  P.Select(0, 0, 0, 1);
  const TMVDropSource Picture(P.Doc);
  EXPECT_EQ(Picture.Formats().size(), 4u);
  EXPECT_TRUE(Picture.HasFormat(CF_BITMAP));
}

// Data from other programs: plain text, a file list and a PNG picture, each one undo step.
TEST_F(DropTest, MimeDataFromOutside) {
  const std::string PngFile = ::testing::TempDir() + "drop-picture.png";
  std::ofstream(PngFile, std::ios::binary) << PictureBytes(4, 4, "PNG");
  const std::string RtfFile = ::testing::TempDir() + "drop-document.RTF";
  std::ofstream(RtfFile, std::ios::binary) << "{\\rtf1\\ansi from rtf \\par}";
  const std::string TextFile = ::testing::TempDir() + "drop-text.txt";
  std::ofstream(TextFile, std::ios::binary) << "from a file ";
  const std::string OtherFile = ::testing::TempDir() + "drop-other.bin";
  std::ofstream(OtherFile, std::ios::binary) << "???";
  auto Urls = [](std::initializer_list<std::string> Files) {
    QList<QUrl> Result;
    for (const std::string& File : Files)
      Result.append(QUrl::fromLocalFile(QString::fromStdString(File)));
    return Result;
  };
  const std::string Png = PictureBytes(2, 5, "PNG");
  mvx::ClipboardFormatPNG();
  const struct {
    const char* Name;
    std::function<void(QMimeData&)> Fill;
    const char* After;
  } Cases[] = {
      {"text", [](QMimeData& M) { M.setText(QStringLiteral("from outside ")); }, "alpha |from outside |beta gamma"},
      {"files", [&](QMimeData& M) { M.setUrls({QUrl::fromLocalFile(QString::fromStdString(PngFile))}); },
       "alpha |[TPNGObject 4x4]|beta gamma"},
      {"picture", [&](QMimeData& M) { M.setData("image/png", QByteArray(Png.data(), qsizetype(Png.size()))); },
       "alpha |[TPNGObject 2x5]|beta gamma"},
      // By the extension, case ignored; a file of another kind is passed over.
      {"RTF and text files", [&](QMimeData& M) { M.setUrls(Urls({OtherFile, RtfFile, TextFile})); },
       "alpha |from rtf |from a file |beta gamma"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    QMimeData Mime;
    Case.Fill(Mime);
    const TQtFormatData Data(Mime, [](uint32_t Format) { return NameOf(Format); });
    EXPECT_EQ(ADrop.DropAt(Data, false, {0, 7}, DRAG_EFFECT_COPY | DRAG_EFFECT_MOVE), DRAG_EFFECT_COPY);
    EXPECT_EQ(A.Dump(), Case.After);
    A.Undo();
    EXPECT_EQ(A.Native(), Before);
    A.Doc.ClearUndoLists();
  }
  for (const std::string& File : {PngFile, RtfFile, TextFile, OtherFile})
    std::remove(File.c_str());
}

// A dropped link: its title from the descriptor when OnReadHyperlink takes it, else its address.
TEST_F(DropTest, DroppedLinks) {
  const uint32_t Descriptor = TClipboardFormatRegistry::Instance().Register("FileGroupDescriptor");
  TMemoryFormatData Data;
  Data.Set(ClipboardFormatURL(), std::string("http://example.org/\0", 20));
  Data.Set(Descriptor, std::string(76, '\0') + "Example.url" + std::string(2, '\0'));
  EXPECT_EQ(ADrop.DropAt(Data, false, {0, 7}, DRAG_EFFECT_COPY), DRAG_EFFECT_COPY);
  EXPECT_EQ(A.Dump(), "alpha |http://example.org/|beta gamma");
  A.Undo();
  std::string Target;
  ADrop.OnReadHyperlink = [&](const std::string& Url, int32_t&, int32_t& Tag, std::string&) {
    Target = Url;
    Tag = 7;
  };
  EXPECT_EQ(ADrop.DropAt(Data, false, {0, 7}, DRAG_EFFECT_COPY), DRAG_EFFECT_COPY);
  EXPECT_EQ(Target, "http://example.org/");
  EXPECT_EQ(A.Dump(), "alpha |Example|beta gamma");
  EXPECT_EQ(A.Doc.GetItem(1)->Tag, TMVTag(int32_t(7)));
}

// A copy the source did not allow is reported as a link; a drop at a point of the document.
TEST_F(DropTest, EffectsAndPoints) {
  TMemoryFormatData Data;
  Data.Set(CF_TEXT, std::string("X\0", 2));
  EXPECT_EQ(ADrop.DropAt(Data, false, {0, 1}, DRAG_EFFECT_MOVE | DRAG_EFFECT_LINK), DRAG_EFFECT_LINK);
  A.Undo();
  // Seven pixels a character: x 42 is the boundary before "beta".
  EXPECT_EQ(ADrop.Drop(Data, false, 42, 5, DRAG_EFFECT_COPY), DRAG_EFFECT_COPY);
  EXPECT_EQ(A.Dump(), "alpha |X|beta gamma");
  EXPECT_EQ(ADrop.DragOver(Data, false, 42, 5, DRAG_EFFECT_COPY | DRAG_EFFECT_MOVE), DRAG_EFFECT_COPY);
  ADrop.AcceptDragDropFormats = TMVDragDropFormats{mvddRTF};
  EXPECT_EQ(ADrop.DragOver(Data, false, 42, 5, DRAG_EFFECT_COPY), DRAG_EFFECT_NONE);
  // OnOleDrop can take the drop over: it gets the point, and the document stays as it is.
  A.Undo();
  ADrop.AcceptDragDropFormats = mvx::AllDragDropFormats();
  int32_t SeenX = -1;
  ADrop.OnOleDrop = [&](const TFormatDragData&, int32_t X, int32_t, uint32_t& Effect, bool& DoDefault) {
    SeenX = X;
    Effect = DRAG_EFFECT_COPY;
    DoDefault = false;
  };
  EXPECT_EQ(ADrop.Drop(Data, false, 42, 5, DRAG_EFFECT_COPY), DRAG_EFFECT_COPY);
  EXPECT_EQ(SeenX, 42);
  EXPECT_EQ(A.Native(), Before);
  EXPECT_EQ(mvx::MVOleEffectsToMV(DRAG_EFFECT_COPY | DRAG_EFFECT_LINK), (TMVOleDropEffects{mvdeCopy, mvdeLink}));
  EXPECT_EQ(mvx::MVDropEffectToOle(mvdeLink), DRAG_EFFECT_LINK);
}

// The data the control's drag events give, by MIME type: read by format number.
TEST_F(DropTest, TheControlsDragData) {
  const struct {
    const char* Name;
    const char* Type;
    std::string Bytes;
    const char* After;
  } Cases[] = {
      {"UTF-8 text", "text/plain;charset=utf-8", "\xC3\xBC" "ber ", "alpha |\xC3\xBC" "ber |beta gamma"},
      {"native", "application/x-mvx-marrowlet-format", NativeBlock(A.Sheet, "N "), "alpha |N |beta gamma"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TMemoryDragData Control;
    Control.SetData(Case.Type, Case.Bytes);
    EXPECT_TRUE(ADrop.AcceptsMimeFormat(Case.Type));
    const TMVMimeDragData Data(Control);
    EXPECT_EQ(ADrop.DropAt(Data, false, {0, 7}, DRAG_EFFECT_COPY), DRAG_EFFECT_COPY);
    EXPECT_EQ(A.Dump(), Case.After);
    A.Undo();
  }
  const struct {
    const char* Type;
    bool All, RtfOnly;
  } Types[] = {
      {"text/plain", true, false}, {"text/uri-list", true, false}, {"image/png", true, false},
      {"text/rtf", true, true},    {"application/octet-stream", false, false},
  };
  for (const auto& T : Types) {
    SCOPED_TRACE(T.Type);
    ADrop.AcceptDragDropFormats = mvx::AllDragDropFormats();
    EXPECT_EQ(ADrop.AcceptsMimeFormat(T.Type), T.All);
    ADrop.AcceptDragDropFormats = TMVDragDropFormats{mvddRTF};
    EXPECT_EQ(ADrop.AcceptsMimeFormat(T.Type), T.RtfOnly);
  }
}

TEST(DroppedData, LengthsAreCheckedAgainstTheData) {
  const uint32_t Native = ClipboardFormatNative();
  const struct {
    const char* Name;
    std::string Block;
    std::string Stream;
  } Cases[] = {
      {"exact", std::string("\3\0\0\0abc", 7), "abc"},
      {"a tail is ignored", std::string("\2\0\0\0abc", 7), "ab"},
      {"length past the end", std::string("\4\0\0\0abc", 7), ""},
      {"shorter than the prefix", std::string("\1\0\0", 3), ""},
      {"huge length", std::string("\xFF\xFF\xFF\xFF" "abc", 7), ""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TMemoryFormatData Data;
    Data.Set(Native, Case.Block);
    EXPECT_EQ(mvx::GetDroppedStream(Data, Native), Case.Stream);
  }
}

TEST(DroppedData, LinkTitleFromTheDescriptor) {
  const uint32_t Descriptor = TClipboardFormatRegistry::Instance().Register("FileGroupDescriptor");
  const struct {
    std::string Name;
    const char* Title;
  } Cases[] = {{"Page.url", "Page"}, {".url", ""}, {"", ""}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TMemoryFormatData Data;
    Data.Set(Descriptor, std::string(76, '\1') + Case.Name + std::string(2, '\0'));
    EXPECT_EQ(mvx::DroppedLinkTitle(Data), Case.Title);
  }
  TMemoryFormatData Short;
  Short.Set(Descriptor, std::string(40, '\1'));
  EXPECT_EQ(mvx::DroppedLinkTitle(Short), "");
}

// A DIB's colour table has as many entries as its depth (or its count of colours used) asks
// for: the pixels come after it.
TEST(DroppedData, DibColourTableBySize) {
  auto Dib = [](uint16_t Bits, uint32_t ColorsUsed, uint32_t TableEntries, const std::string& Row) {
    std::string Block(40, '\0');
    auto Put32 = [&](size_t At, uint32_t V) {
      for (size_t I = 0; I < 4; ++I)
        Block[At + I] = char(uint8_t(V >> (8 * I)));
    };
    Put32(0, 40);     // header size
    Put32(4, 2);      // width
    Put32(8, 1);      // height
    Block[12] = 1;    // planes
    Block[14] = char(Bits);
    Put32(32, ColorsUsed);
    for (uint32_t I = 0; I < TableEntries; ++I) {
      const bool Red = I == 1, Blue = I == TableEntries - 1;
      Block += std::string{char(Blue ? 0xFF : 0), 0, char(Red ? 0xFF : 0), 0};  // B G R 0
    }
    return Block + Row;
  };
  const struct {
    const char* Name;
    std::string Block;
  } Cases[] = {
      {"8 bits, 256 colours", Dib(8, 0, 256, std::string("\1\xFF\0\0", 4))},
      {"4 bits, 16 colours", Dib(4, 0, 16, std::string("\x1F\0\0\0", 4))},
      {"8 bits, 4 colours used", Dib(8, 4, 4, std::string("\1\3\0\0", 4))},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TMemoryFormatData Data;
    Data.Set(CF_DIB, Case.Block);
    const std::unique_ptr<TBitmap> Bitmap = mvx::GetDroppedBitmap(Data, true);
    ASSERT_NE(Bitmap, nullptr);
    EXPECT_EQ(Bitmap->Pixel(0, 0), TColor(0x0000FF));  // red
    EXPECT_EQ(Bitmap->Pixel(1, 0), TColor(0xFF0000));  // blue
  }
  TMemoryFormatData Truncated;
  Truncated.Set(CF_DIB, Dib(8, 0, 16, std::string("\1\1\0\0", 4)));  // a table shorter than 256 entries
  EXPECT_EQ(mvx::GetDroppedBitmap(Truncated, true), nullptr);
}

}  // namespace
}  // namespace mvx::cliptest
