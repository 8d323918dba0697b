// The program's start-up pieces around the window: the event delivery that reports an escaped
// exception and goes on, the registrations before any document is read, the printer's paper
// and orientation taken at the first show, the help page, and the file types registered only
// on request.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QUrl>

#include <filesystem>
#include <stdexcept>

#include "engine/model/CustomMVData.h"
#include "platform/pictures/GIFImage.h"
#include "platform/pictures/GraphicFactory.h"
#include "platform/pictures/PNGObject.h"
#include "tests/app/window/WindowFixture.h"

namespace mvx::test {
namespace {

// Checks what happens around the window's start, calling the helpers directly where no window is
// needed and otherwise building a TWindow on a fresh TWindowHome. Event delivery is fed with
// lambdas that return or throw, and the printer's page is passed to the window as a size in
// pixels. The file type test relies on its order: a window is first opened and closed to show that
// nothing is written, and only then is the button clicked and its files looked for.
TEST(StartUp, AnExceptionEscapingAnEventIsReportedAndTheProgramGoesOn) {
  // A throw counts as an event that was not handled: the result is false and one line goes to
  // stderr. An exception without a message, such as the thrown 42, is reported as an unknown
  // error.
  struct TCase {
    const char* Name;
    std::function<bool()> Deliver;
    bool Result;
    std::string Errors;
  };
  const TCase Cases[] = {
      {"delivered", [] { return true; }, true, ""},
      {"not handled", [] { return false; }, false, ""},
      {"our own exception", []() -> bool { throw EStreamError("Stream read error"); }, false,
       "mvx: Stream read error\n"},
      {"a standard exception", []() -> bool { throw std::runtime_error("out of room"); }, false,
       "mvx: out of room\n"},
      {"anything else", []() -> bool { throw 42; }, false, "mvx: unknown error\n"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    testing::internal::CaptureStderr();
    EXPECT_EQ(mvx::app::DeliverReportingFailure(Case.Deliver), Case.Result);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), Case.Errors);
  }
}

TEST(StartUp, PicturesAreMadeByTheirClassAndGifAndPngKeepTheirFormatInHtml) {
  mvx::app::RegisterApplicationClasses();
  for (const char* Class :
       {"TBitmap", "TPNGObject", "TGIFImage", "TJPEGImage", "TIcon", "TMetafile"}) {
    SCOPED_TRACE(Class);
    const std::unique_ptr<TGraphic> Picture = CreateGraphic(Class);
    ASSERT_NE(Picture, nullptr);
    EXPECT_EQ(Picture->ClassName(), Class);
  }
  // An unknown class name gives null and does not throw.
  EXPECT_EQ(CreateGraphic("TNoSuchPicture"), nullptr);
  EXPECT_TRUE(IsHTMLGraphicClass(TPNGObject()));
  EXPECT_TRUE(IsHTMLGraphicClass(TGIFImage()));
}

TEST(StartUp, TheFirstShowTakesThePrintersPaperAndOrientation) {
  // The sizes follow from the paper at 96 dpi: Letter is 8.5 by 11 inches, so 816 by 1056, and A4
  // is 210 by 297 mm, which rounds to 794 by 1123. Landscape has the two swapped.
  struct TCase {
    const char* Name;
    QSize Page;  // pixels at 96 dpi
    const char* Form;
    int Orientation;
  };
  const TCase Cases[] = {
      {"A4 portrait", {794, 1123}, "A4", 0},
      {"A4 landscape", {1123, 794}, "A4", 1},
      {"Letter", {816, 1056}, "Letter / ANSI A", 0},
      {"a paper of no form", {700, 700}, "", 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W({}, true, Case.Page);
    EXPECT_EQ(W->PageSizeCombo->currentText().toStdString(), Case.Form);
    // A size that matches no form leaves the combo box without a current entry, index -1 and an
    // empty text, instead of keeping some default paper.
    EXPECT_EQ(W->PageSizeCombo->currentIndex() >= 0, *Case.Form != 0);
    EXPECT_EQ(W->cbOrientation->currentIndex(), Case.Orientation);
    EXPECT_EQ(W->Image5->property("Orientation").toString().toStdString(),
              Case.Orientation == 1 ? "Landscape" : "Portrait");
  }
}

TEST(StartUp, HelpOpensTheBundledPage) {
  TWindowHome Home;
  TWindow W;
  QUrl Opened;
  W->OpenHelpPage = [&Opened](const QUrl& Page) { Opened = Page; };
  W.Find<QAction>("HelpContents1")->trigger();
  ASSERT_TRUE(Opened.isLocalFile());
  EXPECT_TRUE(std::filesystem::exists(Opened.toLocalFile().toStdString()));
  EXPECT_TRUE(Opened.toLocalFile().endsWith("help/index.html"));
}

// What lies below the test's data folder.
std::vector<std::string> FilesBelow(const std::string& Folder) {
  std::vector<std::string> Files;
  // Tested first because the iterator throws on a folder that does not exist, which here simply
  // means that nothing was written.
  if (!std::filesystem::exists(Folder))
    return Files;
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder))
    if (Entry.is_regular_file())
      Files.push_back(std::filesystem::relative(Entry.path(), Folder).string());
  return Files;
}

TEST(StartUp, FileTypesAreRegisteredOnlyByTheSettingsTabsCommand) {
  TWindowHome Home;
  const std::string Data = Home.Home.File("data");
  {
    // The block ends the window's life, so both its start and its close lie behind it when the
    // folder is checked.
    TWindow W;
    EXPECT_TRUE(W.Close());
  }
  EXPECT_TRUE(FilesBelow(Data).empty()) << "start and close register nothing";
  // The tools are asked for only here, as the check above needs none of them.
  MVX_REQUIRE_TOOL("update-mime-database");
  MVX_REQUIRE_TOOL("update-desktop-database");
  MVX_REQUIRE_TOOL("xdg-mime");
  TWindow W;
  auto* Register = W.Find<QAbstractButton>("btnRegisterFileTypes");
  ASSERT_NE(Register, nullptr);
  EXPECT_EQ(Register->parentWidget()->objectName().toStdString(), "TabSettings");
  Register->click();
  EXPECT_TRUE(W.Boxes.empty()) << (W.Boxes.empty() ? "" : W.Boxes[0].Text);
  EXPECT_TRUE(std::filesystem::exists(Data + "/applications/mvx.desktop"));
  EXPECT_TRUE(std::filesystem::exists(Data + "/mime/packages/mvx.xml"));
}

}  // namespace
}  // namespace mvx::test
