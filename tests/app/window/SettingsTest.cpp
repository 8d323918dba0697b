// The settings file "MVX.ini" as the main window reads it at creation and writes it when it
// closes: the first run, values out of range, every key written and read back by a second
// window, a cancelled close, a settings file that cannot be a file, and the window's place.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>

#include <filesystem>

#include "app/PanelWidgets.h"
#include "app/ui/Ruler.h"
#include "app/ui/Skins.h"
#include "platform/IniFile.h"
#include "tests/app/window/WindowFixture.h"

namespace mvx::test {
namespace {

// What the settings show in the window.
struct TShownSettings {
  // The values are filled in by position in Shown, FirstRun and Changed, so a field added or moved
  // here must be added or moved in all three, and in the output operator too. The defaulted
  // comparison takes in every field by itself.
  bool PropertiesOpen, UtilitiesOpen, ToolsRolledOut, BrowserRolledOut, AutoSize;
  int Skin;
  std::string Language;
  int Format;
  bool Millimetres;
  std::string DefaultSize, DefaultFont, WatermarkText, DefaultFolder;
  bool PdfLaunch;
  std::string Author;
  int EmbedType, Layout, PageMode;
  bool operator==(const TShownSettings&) const = default;
};

// Lets a failed comparison print the settings as readable text; without it GoogleTest would show
// only raw bytes.
std::ostream& operator<<(std::ostream& Out, const TShownSettings& S) {
  return Out << S.PropertiesOpen << S.UtilitiesOpen << S.ToolsRolledOut << S.BrowserRolledOut
             << S.AutoSize << " skin " << S.Skin << " " << S.Language << " format " << S.Format
             << " mm " << S.Millimetres << " size " << S.DefaultSize << " font " << S.DefaultFont
             << " watermark " << S.WatermarkText << " folder " << S.DefaultFolder << " launch "
             << S.PdfLaunch << " author " << S.Author << " embed " << S.EmbedType << " layout "
             << S.Layout << " mode " << S.PageMode;
}

TShownSettings Shown(TWindow& W) {
  // A panel counts as open when it is larger than 14, its folded size. The two roll-up panels
  // report the opposite sense, so their state is negated to make true mean open throughout.
  return TShownSettings{W->bsSkinPanel3->height() > 14,
                        W->bsSkinPanel1->width() > 14,
                        !W->bsSkinExPanel10->RolledUp(),
                        !W->bsSkinExPanel6->RolledUp(),
                        W->AutoSizeTF->isChecked(),
                        W->bsSkinComboBox1->currentIndex(),
                        W->LanguageComboBox->currentText().toStdString(),
                        W->DefFormat->currentIndex(),
                        W->Ruler->Millimetres(),
                        W->defSize->text().toStdString(),
                        W->defFont->text().toStdString(),
                        W->WaterMarkText->text().toStdString(),
                        W->DefSaveToLabel->text().toStdString(),
                        W->AutoLaunch->isChecked(),
                        W->Author->text().toStdString(),
                        W->FontEmbedBox->currentIndex(),
                        W->rgPageLayout->currentIndex(),
                        W->PageModeBox->currentIndex()};
}

// Serves also as the base for values out of range, where nearly every setting has to return to
// these.
const TShownSettings FirstRun{false, false, false, true,    true, 8,  "English (US)",
                              1,     false, "10",  "Arial", "",   "", true,
                              "",    2,     1,     0};

// The lines the program wrote to standard error (Qt's platform adds its own).
int OurLines(const std::string& Errors) {
  int Count = 0;
  // The search goes on one character behind each match. At == 0 is tested first, so that Errors[At
  // - 1] never reads before the start of the text.
  for (size_t At = 0; (At = Errors.find("mvx: ", At)) != std::string::npos; ++At)
    if (At == 0 || Errors[At - 1] == '\n')
      ++Count;
  return Count;
}

// Has to run before a TWindow is made, because the window reads its settings while it is being
// created.
void WriteIni(const TWindowHome& Home, const std::string& Text) {
  std::filesystem::create_directories(Home.SettingsFolder());
  WriteFileBytes(Home.IniFile(), Text);
}

TEST(Settings, FirstRunHasTheDefaults) {
  TWindowHome Home;
  TWindow W;
  EXPECT_EQ(Shown(W), FirstRun);
  EXPECT_EQ(W->FCurrentFileName, "Untitled.mvc");
  EXPECT_EQ(W->FBarColor, QColor(230, 230, 230));
  EXPECT_EQ(W->cmbFont->currentText().toStdString(), "Arial");
  EXPECT_EQ(W->FSettingsFolder, Home.SettingsFolder());
  // The work folder has to exist on disk already, while for the documents folder only the path is
  // checked.
  EXPECT_TRUE(std::filesystem::is_directory(W->FWorkFolder));
  EXPECT_EQ(W->FDocumentFolder, Home.Home.File("Documents") + "/Marrowlet/");
}

TEST(Settings, ValuesOutOfRangeTakeTheirFallbacks) {
  TWindowHome Home;
  WriteIni(
      Home,
      "[Options]\nColorScheme=13\nFormat=7\nLanguage=40\nUnits=5\n[PDF]\nEmbedType=4\nLayout=3\n");
  {
    // The inner block ends the window, and with it the settings are written; only then can the
    // file be read below.
    TWindow W;
    TShownSettings Expected = FirstRun;
    // Units is the exception: 5 is taken as 1, millimetres, and not as the first run's value. The
    // others go back to their defaults, for instance ColorScheme 13 to 8, Format 7 to 1, EmbedType
    // 4 to 2 and Layout 3 to 1.
    Expected.Millimetres = true;
    EXPECT_EQ(Shown(W), Expected);
    EXPECT_EQ(W->FCurrentFileName, "Untitled.mvc");
    EXPECT_EQ(W->DisplayFormat->currentIndex(), 1);
  }
  // The corrected values have replaced the bad ones in the file, so the next start finds them in
  // range.
  const TMemIniFile Ini(Home.IniFile());
  EXPECT_EQ(Ini.ReadString("Options", "Units", ""), "1");
  EXPECT_EQ(Ini.ReadString("Options", "ColorScheme", ""), "8");
  EXPECT_EQ(Ini.ReadString("Options", "Format", ""), "1");
}

TEST(Settings, EveryKeyIsWrittenOnCloseAndReadByASecondWindow) {
  TWindowHome Home;
  // Each field differs from FirstRun. A key that is not written, or not read, would leave its
  // default in the second window and fail the comparison.
  const TShownSettings Changed{true,
                               true,
                               true,
                               false,
                               false,
                               3,
                               "German",
                               2,
                               true,
                               "12",
                               "Liberation Serif",
                               "Draft",
                               "/tmp/out/",
                               false,
                               "A. Writer",
                               0,
                               2,
                               1};
  {
    TWindow W;
    // The first run starts with both panels folded, and these two handlers are what opens them.
    W->Image4Click();
    W->Image1Click();
    W->bsSkinExPanel10->SetRolledUp(false);
    W->bsSkinExPanel6->SetRolledUp(true);
    W->AutoSizeTF->setChecked(false);
    W->bsSkinComboBox1->setCurrentIndex(3);
    // Looked up by its text here, but the file stores the index (4 below), so the order of the
    // language list is part of the settings format.
    W->LanguageComboBox->setCurrentIndex(W->LanguageComboBox->findText("German"));
    W->DefFormat->setCurrentIndex(2);
    W->DisplayFormat->setCurrentIndex(1);
    W->defSize->setText("12");
    W->defFont->setText("Liberation Serif");
    W->WaterMarkText->setText("Draft");
    // Answers the folder question in place of a window and must be set before the button's handler
    // runs. It returns "/tmp/out"; the handler adds the closing slash seen in Changed.
    W->AskFolder = [](const QString&, QString& Folder) {
      Folder = "/tmp/out";
      return true;
    };
    W->bsSkinSpeedButton29Click();
    W->AutoLaunch->setChecked(false);
    W->Author->setText("A. Writer");
    W->FontEmbedBox->setCurrentIndex(0);
    W->rgPageLayout->setCurrentIndex(2);
    W->PageModeBox->setCurrentIndex(1);
    // Checked before closing, so that a control that did not take its value is not mistaken for a
    // fault in writing or reading the file.
    EXPECT_EQ(Shown(W), Changed);
    ASSERT_TRUE(W.Close());
  }
  const TMemIniFile Ini(Home.IniFile());
  // ToolItems and Browser store the rolled-up state, the reverse of TShownSettings: the tools are
  // rolled out and give "0", the browser is rolled up and gives "1".
  const std::pair<const char*, const char*> Options[] = {{"Tabs", "1"},
                                                         {"Tools", "1"},
                                                         {"ToolItems", "0"},
                                                         {"Browser", "1"},
                                                         {"AutoSize", "0"},
                                                         {"ColorScheme", "3"},
                                                         {"Language", "4"},
                                                         {"Format", "2"},
                                                         {"Units", "1"},
                                                         {"DefaultSize", "12"},
                                                         {"DefaultFont", "Liberation Serif"},
                                                         {"WatermarkImage", ""},
                                                         {"WatermarkText", "Draft"},
                                                         {"DefaultFolder", "/tmp/out/"}};
  for (const auto& [Key, Value] : Options) {
    SCOPED_TRACE(Key);
    EXPECT_TRUE(Ini.ValueExists("Options", Key));
    // The fallback "?" is none of the expected values, so a missing key cannot pass for
    // WatermarkImage's empty one.
    EXPECT_EQ(Ini.ReadString("Options", Key, "?"), Value);
  }
  const std::pair<const char*, const char*> Pdf[] = {{"Launch", "0"},
                                                     {"Author", "A. Writer"},
                                                     {"EmbedType", "0"},
                                                     {"Layout", "2"},
                                                     {"PageMode", "1"}};
  for (const auto& [Key, Value] : Pdf) {
    SCOPED_TRACE(Key);
    EXPECT_EQ(Ini.ReadString("PDF", Key, "?"), Value);
  }
  {
    TWindow Second;
    EXPECT_EQ(Shown(Second), Changed);
    // The default format names the new document: 2 gives "Untitled.rtf", where the first run's 1
    // gives "Untitled.mvc".
    EXPECT_EQ(Second->FCurrentFileName, "Untitled.rtf");
    EXPECT_EQ(Second->FBarColor, mvx::app::SkinList()[3].BarColor);
    EXPECT_EQ(Second.Find<QMenu>("File1")->title(), mvx::app::TLanguageTables::Instance().S(1));
    Second->LanguageComboBox->setCurrentIndex(2);
    Second->LanguageComboBoxCloseUp();
  }
}

TEST(Settings, CancelledCloseLeavesTheFileByteForByte) {
  TWindowHome Home;
  WriteIni(Home, "; kept as it is\n[Options]\nColorScheme=3\nTabs=1\n\n[Other]\nKey=Value\n");
  const std::string Before = ReadFileBytes(Home.IniFile());
  TWindow W;
  // A changed setting, so that writing the file too early would show as a different ColorScheme.
  W->bsSkinComboBox1->setCurrentIndex(5);
  // Without unsaved text the close would not ask, and there would be no Cancel to test.
  W.Type("changed");
  W.BoxAnswer = QMessageBox::Cancel;
  EXPECT_FALSE(W.Close());
  EXPECT_EQ(ReadFileBytes(Home.IniFile()), Before);
  // W still has to close at the end of the test; No lets it go where Cancel would hold it open
  // again.
  W.BoxAnswer = QMessageBox::No;
}

TEST(Settings, ASettingsFileThatIsAFolderGivesDefaultsAndOneLineAtClose) {
  TWindowHome Home;
  // A folder under the settings file's own name can be neither read nor written as a file.
  std::filesystem::create_directories(Home.IniFile());
  TWindow W;
  EXPECT_EQ(Shown(W), FirstRun);
  // The capture starts after the window was created, so the one line expected belongs to the close
  // alone.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(W.Close());
  const std::string Errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(OurLines(Errors), 1) << Errors;
  EXPECT_NE(Errors.find("MVX.ini"), std::string::npos) << Errors;
  EXPECT_TRUE(std::filesystem::is_directory(Home.IniFile()));
}

TEST(Settings, WithoutASettingsFolderTheRunKeepsNothingAndSaysSoOnce) {
  TWindowHome Home;
  // The settings folder's parent is a file: the folder cannot be made.
  WriteFileBytes(Home.Home.File("config"), "not a folder");
  // Started before the window exists, because the message about the folder is expected during its
  // creation.
  testing::internal::CaptureStderr();
  std::string AtStart, AtClose;
  {
    TWindow W;
    // GoogleTest allows one capture of standard error at a time, so the first must be fetched
    // before the second is started below.
    AtStart = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Shown(W), FirstRun);
    EXPECT_FALSE(W->FSettingsUsable);
    EXPECT_TRUE(std::filesystem::is_directory(W->FWorkFolder));
    EXPECT_EQ(W->FWorkFolder.find(Home.Home.File("Documents")), std::string::npos)
        << "work files never go into the user's documents";
    // Gives the close a changed setting to store, so its silence shows that it does not try again
    // or complain a second time.
    W->bsSkinComboBox1->setCurrentIndex(2);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(W.Close());
    AtClose = testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(OurLines(AtStart), 1) << AtStart;
  EXPECT_NE(AtStart.find("settings"), std::string::npos) << AtStart;
  EXPECT_EQ(OurLines(AtClose), 0) << AtClose;
  EXPECT_EQ(ReadFileBytes(Home.Home.File("config")), "not a folder");
}

TEST(Settings, AWatermarkPictureThatCannotBeLoadedClearsTheSetting) {
  struct TCase {
    const char* Name;
    const char* File;
    const char* Content;  // none: the file is not there
    bool Kept;
  };
  // Only a file that exists but is no picture clears the setting. The path of a missing file is
  // kept, in the window as well as in the settings file. The first case has no Content either, but
  // the loop below draws its picture.
  const TCase Cases[] = {
      {"a picture", "mark.png", nullptr, true},
      {"a file that is no picture", "mark.txt", "not a picture", false},
      {"a file that is not there", "gone.png", nullptr, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    const std::string File = Home.Home.File(Case.File);
    if (Case.Content != nullptr)
      WriteFileBytes(File, Case.Content);
    else if (std::string(Case.File) == "mark.png")
      QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(File), "PNG");
    WriteIni(Home, "[Options]\nWatermarkImage=" + File + "\n");
    {
      TWindow W;
      EXPECT_EQ(W->FWatermarkImageFile, Case.Kept ? File : "");
    }
    // Read after the window has closed and written its settings. A cleared setting is stored as an
    // empty value, and the "?" would show a key that is missing.
    EXPECT_EQ(TMemIniFile(Home.IniFile()).ReadString("Options", "WatermarkImage", "?"),
              Case.Kept ? File : "");
  }
}

TEST(Settings, WindowPlaceIsRestored) {
  TWindowHome Home;
  QRect Stored;
  {
    TWindow W;
    W->setGeometry(40, 50, 700, 500);
    QApplication::processEvents();
    // The place is read back after the events have run, and not taken from the numbers above,
    // since the platform may adjust what was asked for.
    Stored = W->geometry();
  }
  const TMemIniFile Ini(Home.IniFile());
  EXPECT_TRUE(Ini.SectionExists("Form"));
  TWindow Second;
  EXPECT_EQ(Second->geometry(), Stored);
}

TEST(Settings, WindowPlaceOffTheScreenComesBackOnIt) {
  TWindowHome Home;
  {
    TWindow W;
    // A place well beyond an ordinary screen, as could remain from a monitor no longer connected.
    W->setGeometry(5000, 4000, 700, 500);
    QApplication::processEvents();
  }
  TWindow Second;
  const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Any overlap with the usable screen area is enough; the test does not ask for the whole window
  // to be visible or for a certain position.
  EXPECT_TRUE(Screen.intersects(Second->geometry()));
}

}  // namespace
}  // namespace mvx::test
