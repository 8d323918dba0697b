// Captions and hints follow the interface language: English, then German, then English again;
// a hint's part before "|" is the tooltip and the part after it the status text.
#include <gtest/gtest.h>

#include "app/ui/Languages.h"
#include "tests/app/actions/ActionsFixture.h"

namespace mvx::test {
namespace {

using mvx::app::TLanguageTables;

// Switches the interface language and checks the texts that the actions and message boxes then
// carry. Select changes the language of the one shared table object, and Translate brings the
// pack's actions up to date with it, so the tests call them in that order. One test compares a few
// fixed texts, one goes through all actions in all languages, and one looks at an error box.
class ActionsLanguageTest : public testing::Test, public ActionsFixture {
public:
  // The tables outlive the test, so English is put back for tests that compare English texts.
  ~ActionsLanguageTest() override { TLanguageTables::Instance().Select("English (US)"); }
};

TEST_F(ActionsLanguageTest, CaptionsAndHintsFollowTheLanguage) {
  struct TCase {
    const char* Language;
    QAction* mvx::app::TmvActionsResource::*Action;
    const char* Caption;
    const char* Tooltip;
    const char* Status;
  };
  using R = mvx::app::TmvActionsResource;
  // The order matters: the English rows at the end show that nothing German stays behind. A null
  // tooltip means that only the caption is compared.
  const TCase Cases[] = {
      {"English (US)", &R::mvActionNew1, "&New", "New", "Creates a new document"},
      {"English (US)", &R::mvActionBold1, "&Bold", "Bold", "Makes the selection bold"},
      {"German", &R::mvActionNew1, "&Neu", nullptr, nullptr},
      {"German", &R::mvActionSave1, "&Speichern", nullptr, nullptr},
      {"German", &R::mvActionBold1, "&Fett", nullptr, nullptr},
      {"German", &R::mvActionFind1, "&Suchen...", nullptr, nullptr},
      {"English (US)", &R::mvActionSave1, "&Save", "Save", "Saves the document"},
      {"English (US)", &R::mvActionFind1, "&Find...", "Find", "Finds text"},
  };
  for (const TCase& Case : Cases) {
    // Case.Action is a pointer to a member, so it yields a QAction only when applied to this
    // fixture's pack.
    SCOPED_TRACE(std::string(Case.Language) + " " + (Actions.*Case.Action)->objectName().toStdString());
    TLanguageTables::Instance().Select(Case.Language);
    Actions.Translate();
    QAction& Action = *(Actions.*Case.Action);
    EXPECT_EQ(Action.text(), QString::fromUtf8(Case.Caption));
    if (Case.Tooltip != nullptr) {
      EXPECT_EQ(Action.toolTip(), QString::fromUtf8(Case.Tooltip));
      EXPECT_EQ(Action.statusTip(), QString::fromUtf8(Case.Status));
    }
  }
}

TEST_F(ActionsLanguageTest, EveryActionHasItsTextsInEveryLanguage) {
  for (const std::string& Language : TLanguageTables::Names()) {
    SCOPED_TRACE(Language);
    TLanguageTables::Instance().Select(Language);
    Actions.Translate();
    for (const mvx::app::TmvActionTexts& Texts : mvx::app::TmvActionsResource::ActionTexts()) {
      QAction& Action = *(Actions.*Texts.Action);
      // Compared with the table by the caption's number, which catches an action still showing
      // another language; the checks after it catch missing texts.
      EXPECT_EQ(Action.text(), TLanguageTables::Instance().S(Texts.Caption)) << Texts.Name;
      EXPECT_FALSE(Action.text().isEmpty()) << Texts.Name;
      EXPECT_FALSE(Action.toolTip().isEmpty()) << Texts.Name;
      EXPECT_FALSE(Action.statusTip().isEmpty()) << Texts.Name;
    }
  }
}

TEST_F(ActionsLanguageTest, AGermanErrorBoxIsTitledInGerman) {
  // Translate is not called here, so the box's texts must come from the tables when the error is
  // shown.
  TLanguageTables::Instance().Select("German");
  EXPECT_FALSE(Actions.Open("/nonexistent/file.rtf"));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(QString::fromStdString(Boxes[0].first), TLanguageTables::Instance().S(226));
  // The message is cut to the length of the table's text, since more, such as the file's name, may
  // follow it.
  EXPECT_EQ(QString::fromStdString(Boxes[0].second).left(TLanguageTables::Instance().S(227).size()),
            TLanguageTables::Instance().S(227));
}

}  // namespace
}  // namespace mvx::test
