// The package road into an editor: pictures at their markers, the work folder left empty, and
// bad packages refused with the editor's document kept and nothing written outside the work
// folder; the document tool's reading.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "PackageTestSupport.h"
#include "app/import/PackageArchive.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/FailureReason.h"

namespace mvx::test {
namespace {

namespace fs = std::filesystem;
using namespace mvx::app;

// Every file below Folder, by path relative to it.
std::set<std::string> FilesBelow(const std::string& Folder) {
  // The recursive iterator yields folders as well as files, so an empty folder left behind changes
  // the set too. Paths are relative to Folder, for instance "Pictures" and "Pictures/image1.png",
  // and two snapshots of one folder compare equal only when no name was added or removed; contents
  // are not compared.
  std::set<std::string> Files;
  for (const auto& Entry : fs::recursive_directory_iterator(Folder))
    Files.insert(fs::relative(Entry.path(), Folder).string());
  return Files;
}

// A folder with the package file and a work folder inside it.
struct TPlace {
  // Dir is already built when this body runs, because members are constructed before the
  // constructor's body, so Work() has a folder to sit in.
  TPlace() { fs::create_directories(Work()); }
  std::string Work() const { return Dir.File("work"); }
  // The package lies beside the work folder, not in it, so a test can ask for the work folder to
  // be empty while the package is still there.
  std::string Write(const std::string& Name, const std::string& Bytes) const {
    WriteFileBytes(Dir.File(Name), Bytes);
    return Dir.File(Name);
  }
  // The recorded reason is cleared first, so what FailureReason() gives afterwards cannot be left
  // over from an earlier import.
  TPackageImportResult Import(const std::string& File, TImportEditor& Editor) const {
    mvx::ClearFailureReason();
    TPackageImportOptions Options;
    Options.WorkFolder = Work();
    return ImportPackage(File, Options, Editor.Editor);
  }
  TempDir Dir;
};

TEST(PackageImport, DocxPicturesShowAtTheirMarkers) {
  const std::string Png = ReadFileBytes(DataPath("pictures/rgb.png"));
  const std::string Jpeg = ReadFileBytes(DataPath("pictures/rgb.jpg"));
  // Both pictures that load and the one that does not stand in one paragraph with the text around
  // them, so the expected string checks their order as well as their presence. The first run ends
  // in a space without xml:space="preserve", and that space is expected to survive all the same.
  const std::string Body = "<w:p><w:r><w:t>first </w:t></w:r>" + DocxPicture("rId1") +
                           "<w:r><w:t xml:space=\"preserve\"> between </w:t></w:r>" +
                           DocxPicture("rId2") + DocxPicture("rId3") +
                           "</w:p><w:p><w:r><w:t>see https://example.org/x too</w:t></w:r></w:p>";
  TPlace Place;
  const std::string File = Place.Write(
      "two.docx",
      ZipBytes({{"word/document.xml", DocxDocument(Body)},
                {"word/_rels/document.xml.rels",
                 DocxRelationships({"media/image1.png", "media/image2.jpeg", "media/image3.png"})},
                {"word/media/image1.png", Png},
                {"word/media/image2.jpeg", Jpeg},
                // A picture that does not load leaves no trace.
                {"word/media/image3.png", "no picture at all"}}));
  TImportEditor Editor;
  // Text put in beforehand shows that the import replaces the document: the comparison below is
  // exact, so a leftover "replaced" would fail it.
  Editor.Editor.EditData().AddTextNoTag("replaced", 0, 0);
  ASSERT_EQ(Place.Import(File, Editor), pirImported) << mvx::FailureReason();
  // The two sizes tell the pictures apart: rgb.png shows as 4x4 and rgb.jpg as 8x8. Swapped
  // relationships would therefore show up here. The third picture leaves neither a marker nor a
  // gap.
  EXPECT_EQ(Editor.Text(),
            "first [picture 4x4] between [picture 8x8]\nsee https://example.org/x too");
  EXPECT_FALSE(Editor.Editor.Modified());
  EXPECT_TRUE(fs::is_empty(Place.Work()));
  // The address became a link.
  bool Link = false;
  // The whole item must equal the address, so "see " and " too" have to fall outside the link;
  // underlining that ran over the neighbouring words would give a longer item and no match.
  for (const TSeenItem& Item : Editor.Items())
    Link = Link || (Item.Text == "https://example.org/x" && Item.Underline);
  EXPECT_TRUE(Link);
}

TEST(PackageImport, OdtPicturesShowAtTheirMarkersAndStylesApply) {
  const std::string Png = ReadFileBytes(DataPath("pictures/rgb.png"));
  const std::string Styles = "<style:style style:name=\"P1\" style:family=\"paragraph\">"
                             "<style:paragraph-properties fo:text-align=\"center\"/>"
                             "<style:text-properties fo:font-weight=\"bold\"/></style:style>";
  // One image is referenced twice, once between words and once alone in a paragraph, so a single
  // archive entry has to serve several markers.
  const std::string Body =
      "<text:p text:style-name=\"P1\">Centred</text:p><text:p>before"
      "<draw:frame><draw:image xlink:href=\"Pictures/p.png\"/></draw:frame>after</text:p>"
      "<text:p><draw:frame><draw:image xlink:href=\"Pictures/p.png\"/></draw:frame></text:p>";
  TPlace Place;
  // The upper-case extension is deliberate input: the kind of package has to be recognised
  // whatever the case of its suffix.
  const std::string File = Place.Write(
      "styled.ODT", ZipBytes({{"mimetype", "application/vnd.oasis.opendocument.text", true},
                              {"content.xml", OdtContent(Body, Styles)},
                              {"Pictures/p.png", Png}}));
  TImportEditor Editor;
  ASSERT_EQ(Place.Import(File, Editor), pirImported) << mvx::FailureReason();
  const std::vector<TSeenItem> Items = Editor.Items();
  // Although the frame stands inside the paragraph, a line break is expected after its picture,
  // before "after". The picture that ends the document has none following it.
  EXPECT_EQ(SeenText(Items), "Centred\nbefore[picture 4x4]\nafter\n[picture 4x4]");
  ASSERT_FALSE(Items.empty());
  EXPECT_TRUE(Items[0].Bold);
  EXPECT_EQ(Items[0].Alignment, mvaCenter);
  EXPECT_TRUE(fs::is_empty(Place.Work()));
}

// Builds nested entities that are short to write and huge to expand. Entity a is 10 characters and
// each of b to j refers ten times to the one before, so b gives 100, c gives 1,000 and j gives
// 10^10 characters. The import has to give up on it instead of expanding it.
std::string Laughs() {
  std::string Xml = "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\">";
  for (char C = 'b'; C <= 'j'; ++C) {
    Xml += std::string("<!ENTITY ") + C + " \"";
    for (int I = 0; I < 10; ++I)
      Xml += std::string("&") + char(C - 1) + ";";
    Xml += "\">";
  }
  return Xml + "]><office:document-content><office:body><office:text><text:p>&j;</text:p>"
               "</office:text></office:body></office:document-content>";
}

// The archive's stated inflated size of its first entry set to Size, in the local header and
// in the central directory.
std::string WithStatedSize(std::string Zip, uint32_t Size) {
  // Writes Size as four bytes, lowest first, as ZIP stores its numbers: 100 becomes 64 00 00 00 in
  // hexadecimal.
  auto Put = [&](size_t At) {
    for (int I = 0; I < 4; ++I)
      Zip[At + size_t(I)] = char((Size >> (8 * I)) & 0xFF);
  };
  // The inflated size is at offset 22 of a local header and at offset 24 of a central one. The
  // fixed 22 holds only because the archive begins with the first entry's local header.
  Put(22);
  const size_t Central = Zip.find("PK\x01\x02");
  if (Central != std::string::npos)
    Put(Central + 24);
  return Zip;
}

TEST(PackageImport, BadPackagesKeepTheDocument) {
  const std::string Png = ReadFileBytes(DataPath("pictures/rgb.png"));
  const std::string Content = OdtContent("<text:p>imported</text:p>");
  std::vector<TEntry> Many;
  // The loop includes MaxEntries itself, so it adds one entry more than the limit, and content.xml
  // comes on top: with a limit of 10,000 that is 10,002. The good content.xml leaves the count as
  // the ground for refusal.
  for (int I = 0; I <= TPackageArchive::MaxEntries; ++I)
    Many.push_back({"e" + std::to_string(I), ""});
  Many.push_back({"content.xml", Content});
  // One byte past the limit, to test the boundary itself.
  const std::string Big(size_t(TPackageArchive::MaxXmlBytes) + 1, ' ');
  // 4 MiB is far below the limit for an XML part, but a run of blanks deflates to much less than a
  // hundredth of its size, so the ratio rule is the one that applies.
  const std::string Blanks(size_t(4) << 20, ' ');
  // The bytes start as a real PNG and are padded with zeros to one past the limit. Size has to be
  // the ground for refusal, since a picture that merely fails to load is dropped and the import
  // goes on.
  std::string BigPicture = Png;
  BigPicture.resize(size_t(TPackageArchive::MaxPictureBytes) + 1);
  // The results fall in two groups: pirNoPackage when the file is no archive or lacks its main
  // part, pirFailed when the main part is there but a limit is passed or its XML does not parse.
  // Malformed relationships are the exception, and the text is still imported.
  const struct {
    const char* Name;
    const char* File;
    std::string Bytes;
    TPackageImportResult Result;
    const char* Reason;  // part of the recorded reason
  } Cases[] = {
      {"not a ZIP", "a.odt", "plain text, no archive", pirNoPackage, "no ZIP"},
      {"an empty file", "a.docx", "", pirNoPackage, ""},
      {"no content.xml", "a.ott", ZipBytes({{"mimetype", "x", true}}), pirNoPackage, "content.xml"},
      {"no word/document.xml", "a.dotx", ZipBytes({{"content.xml", Content}}), pirNoPackage,
       "word/document.xml"},
      {"an XML part past 64 MiB", "a.odt", ZipBytes({{"content.xml", Big, true}}), pirFailed,
       "larger than 64 MiB"},
      {"a picture past 32 MiB", "a.odt",
       ZipBytes({{"content.xml", Content}, {"Pictures/big.png", BigPicture, true}}), pirFailed,
       "larger than 32 MiB"},
      {"an entry past 100 times its packed size", "a.odt",
       ZipBytes({{"content.xml", Content.substr(0, Content.size() - 30) + Blanks +
                                     Content.substr(Content.size() - 30)}}),
       pirFailed, "100 times"},
      {"an entry larger than it says", "a.odt",
       WithStatedSize(ZipBytes({{"content.xml", Content + std::string(100000, ' ')}}), 100),
       pirFailed, "content.xml"},
      {"over 10,000 entries", "a.odt", ZipBytes(Many), pirFailed, "10000"},
      {"entity expansion", "a.odt", ZipBytes({{"content.xml", Laughs()}}), pirFailed, "Line "},
      {"malformed XML", "a.odt", ZipBytes({{"content.xml", "<office:document-content><text:p>"}}),
       pirFailed, "Line "},
      {"malformed relationships", "a.docx",
       ZipBytes({{"word/document.xml", DocxDocument("<w:p><w:r><w:t>x</w:t></w:r></w:p>")},
                 {"word/_rels/document.xml.rels", "<Relationships><oops"}}),
       pirImported, ""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TPlace Place;
    const std::string File = Place.Write(Case.File, Case.Bytes);
    TImportEditor Editor;
    Editor.Editor.EditData().AddTextNoTag("previous", 0, 0);
    // Taken after the package is written and before the import, so the import alone can account
    // for a difference.
    const std::set<std::string> Before = FilesBelow(Place.Dir.Path());
    EXPECT_EQ(Place.Import(File, Editor), Case.Result);
    EXPECT_NE(mvx::FailureReason().find(Case.Reason), std::string::npos) << mvx::FailureReason();
    // The old text must survive a refusal; the one case that imports replaces it and is left out
    // here.
    if (Case.Result != pirImported)
      EXPECT_EQ(Editor.Text(), "previous");
    EXPECT_EQ(FilesBelow(Place.Dir.Path()), Before);
    // The probe must agree with the import in both directions: a package that fails for its size
    // or its XML still counts as a package. It runs after the reason has been checked, so it
    // cannot disturb that text.
    EXPECT_EQ(ProbePackage(File) == pirNoPackage, Case.Result == pirNoPackage);
  }
}

// Names that lead elsewhere are never written; references to them show nothing.
TEST(PackageImport, NamesOutsideThePictureFolderAreNeverWritten) {
  const std::string Png = ReadFileBytes(DataPath("pictures/rgb.png"));
  std::string Body;
  // The first reference is a good one and acts as the control. The brackets make each paragraph
  // visible even when its picture shows nothing, so a dropped reference reads "[]".
  for (const char* Href : {"Pictures/ok.png", "Pictures/../evil.png", "Pictures/..",
                           "Pictures/sub/deep.png", "../outside.png", "Pictures/back\\slash.png"})
    Body += std::string("<text:p>[<draw:image xlink:href=\"") + Href + "\"/>]</text:p>";
  TPlace Place;
  const std::string File = Place.Write("names.odt", ZipBytes({{"content.xml", OdtContent(Body)},
                                                              {"Pictures/ok.png", Png},
                                                              {"Pictures/../evil.png", Png},
                                                              {"Pictures/..", Png},
                                                              {"Pictures/sub/deep.png", Png},
                                                              {"/Pictures/absolute.png", Png},
                                                              {"../outside.png", Png},
                                                              {"Pictures\\backslash.png", Png},
                                                              {"Pictures/back\\slash.png", Png}}));
  // The comparison covers the accepted picture as well: ok.png may be shown, but no file of it may
  // remain after the import.
  const std::set<std::string> Before = FilesBelow(Place.Dir.Path());
  TImportEditor Editor;
  ASSERT_EQ(Place.Import(File, Editor), pirImported) << mvx::FailureReason();
  EXPECT_EQ(Editor.Text(), "[[picture 4x4]\n]\n[]\n[]\n[]\n[]\n[]");
  EXPECT_EQ(FilesBelow(Place.Dir.Path()), Before);
  // FilesBelow sees only what is inside the test's folder, so the folder above it is checked
  // separately for names that climb out.
  EXPECT_FALSE(fs::exists(fs::path(Place.Dir.Path()).parent_path() / "evil.png"));
  EXPECT_FALSE(fs::exists(fs::path(Place.Dir.Path()).parent_path() / "outside.png"));
}

TEST(PackageImport, TheArchiveWritesOnlyPicturesByBaseName) {
  TempDir Dir;
  const std::string Zip = ZipBytes({{"word/media/image1.png", "one"},
                                    {"word/media/a/b.png", "deep"},
                                    {"word/document.xml", "doc"},
                                    {"word/media/", ""},
                                    {"media/x.png", "other"}});
  TPackageArchive Archive;
  ASSERT_TRUE(Archive.OpenBuffer(Zip));
  std::vector<std::string> Written;
  // Only entries directly under the prefix count: a/b.png is deeper, "word/media/" has no base
  // name and media/x.png lies under another prefix. The target folder does not exist beforehand,
  // and the call creates it.
  ASSERT_TRUE(Archive.WritePictures("word/media/", Dir.File("Pictures"), Written));
  EXPECT_EQ(Written, std::vector<std::string>{"image1.png"});
  EXPECT_EQ(FilesBelow(Dir.Path()), (std::set<std::string>{"Pictures", "Pictures/image1.png"}));
  std::string Bytes;
  // The second argument is the most bytes the caller accepts: "doc" has three, so 100 lets it
  // through and 2 refuses it. Refused and missing are separate answers, and names must match
  // exactly, in case and in slashes.
  EXPECT_EQ(Archive.Read("word/document.xml", 100, Bytes), TPackageArchive::prRead);
  EXPECT_EQ(Bytes, "doc");
  EXPECT_EQ(Archive.Read("word/document.xml", 2, Bytes), TPackageArchive::prRefused);
  EXPECT_EQ(Archive.Read("WORD/document.xml", 100, Bytes), TPackageArchive::prMissing);
  EXPECT_EQ(Archive.Read("word\\document.xml", 100, Bytes), TPackageArchive::prMissing);
}

TEST(PackageImport, TheDocumentToolReadsAPackage) {
  TPlace Place;
  const std::string File = Place.Write(
      "tool.docx",
      ZipBytes({{"word/document.xml",
                 DocxDocument("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>bold</w:t></w:r></w:p>")}}));
  mvx::InstallRTFReader();
  // The document is given a pointer to the sheet, so the sheet is declared first and destroyed
  // last.
  TMVStyle Sheet;
  TMVStandaloneData Document(&Sheet);
  ASSERT_TRUE(ReadPackageDocument(File, Document)) << mvx::FailureReason();
  const std::vector<TSeenItem> Items = SeenItems(Document, Sheet);
  EXPECT_EQ(SeenText(Items), "bold");
  ASSERT_FALSE(Items.empty());
  EXPECT_TRUE(Items[0].Bold);
  // Cleared so that the exact comparison below sees the reason of the second read alone.
  mvx::ClearFailureReason();
  EXPECT_FALSE(ReadPackageDocument(Place.Write("none.docx", "no zip"), Document));
  EXPECT_EQ(mvx::FailureReason(), "it is no ZIP archive");
}

}  // namespace
}  // namespace mvx::test
