// The start-up dialogs of the survey/team edition in their windows, run through a scripted
// modal runner over a store in a temporary data root: how the chain of dialogs opens, hides,
// returns and ends, and what start-up makes of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <deque>

#include "common/settings/IniStore.h"
#include "survey/SurveyStart.h"
#include "survey/SurveyTeamStore.h"
#include "survey/dialogs/NerrinListDialogs.h"
#include "survey/dialogs/NerrinNewSurvey.h"
#include "survey/dialogs/NerrinStartDialog.h"
#include "survey/dialogs/NerrinTeamForm.h"
#include "survey/ui/SurveyStartWindows.h"
#include "tests/survey/NerrinScripts.h"
#include "tests/survey/SurveyStoreFixture.h"
#include "ui/FileChooser.h"

namespace qv {
namespace {

using startup::NerrinStart;

// Runs the whole start-up with scripted answers. A test writes its files and queues its scripts
// first, then calls start() and looks at the store, the survey and the titles of the dialogs that
// opened.
class SurveyStartWindowsTest : public test::SurveyStoreFixture {
protected:
    // The callback leaves its mark in app.noSaveMode, which is how a test can tell a reviewed
    // survey from a continued one. The windows object lives only for this call; the results stay
    // in the fixture.
    NerrinStart start() {
        SurveyStartWindows dialogs(runner, files, [this] { app.noSaveMode = 1; });
        return runSurveyStart(store, dialogs, survey);
    }
    // Qt lists hidden top-level widgets as well, so each one has to be asked whether it is
    // visible.
    static bool anyWindowShown() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible()) return true;
        }
        return false;
    }
    // Reads the time from the survey's own file, <name>/<name>.survey under the root. A missing
    // key gives an empty string, which equals no expected time.
    std::string dateTimeOf(const std::string& name) const {
        return settings::IniStore::global()
            .read((root / name / (name + ".survey")).string(), "Survey", "DateTime")
            .value_or("");
    }

    // Queued scripts are used up in order, one for each dialog that opens, so they must be queued
    // in the order of opening.
    ui::ScriptedModalRunner runner;
    ui::ScriptedFileChooser files;
    // Built before the test body writes any file, so the tests rely on the store reading the data
    // root only once start-up runs.
    SurveyTeamStore store{app};
    startup::NerrinSurvey survey;
};

TEST_F(SurveyStartWindowsTest, EscapeThreeLevelsDeepEndsTheProgram) {
    putTeam("Crew");
    putSurvey("Harbour", "DateTime=10\n");
    put("survey.ini", "[Survey]\nName=Harbour\n[Team]\nName=Crew\n");
    // The scripts nest: this click opens the new-survey dialog, whose click opens the team list,
    // so both are still waiting inside their presses when Escape arrives.
    runner.answer(test::click(NerrinStartDialog::kStartNew));
    runner.answer(test::click(NerrinNewSurvey::kChangeTeam));
    bool openersHidden = false;
    runner.answer([&](QDialog& dialog) {
        // Only the innermost dialog shows.
        int shown = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) shown += w->isVisible() ? 1 : 0;
        // Exactly one visible window means that both openers are hidden. It is noted here and
        // checked after the run, as the state is gone by then.
        openersHidden = shown == 1;
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return dialog.result();
    });
    // Escape ends the whole chain, whereas Back returns to the opener.
    EXPECT_EQ(start(), NerrinStart::Cancelled);
    EXPECT_TRUE(openersHidden);
    // Three titles and no more: no opener was run a second time after the Escape.
    EXPECT_EQ(runner.titles(), (std::vector<std::string>{"Quorvane Nerrin", "Quorvane Nerrin - Start a New Survey",
                                                          "Quorvane Nerrin - Choose an Existing Team"}));
    EXPECT_FALSE(anyWindowShown());
    // Start-up saved the store: nothing was active, the team stays current.
    EXPECT_EQ(read("survey.ini"), "[Survey]\nName=\n[Team]\nName=Crew\n");
    EXPECT_FALSE(store.loaded());
}

TEST_F(SurveyStartWindowsTest, BackReturnsToTheOpenerWhichGoesOn) {
    putTeam("Crew");
    putSurvey("Harbour", "DateTime=10\n");
    put("survey.ini", "[Survey]\nName=Harbour\n[Team]\nName=Crew\n");
    bool openerShownAgain = false;
    // This script presses two buttons in one dialog. The first click returns only when the child
    // dialog has ended, having used the Back script queued below.
    runner.answer([&](QDialog& dialog) {
        auto* pastSurveys = dialog.findChild<QAbstractButton*>(QString::number(NerrinStartDialog::kContinuePast));
        pastSurveys->click();
        // Must be read between the two clicks, since the second one ends the dialog.
        openerShownAgain = dialog.isVisible();
        // Then the last survey.
        dialog.findChild<QAbstractButton*>(QString::number(NerrinStartDialog::kContinueLast))->click();
        return dialog.result();
    });
    runner.answer(test::click(NerrinDialog::kBack));
    ASSERT_EQ(start(), NerrinStart::Ready);
    EXPECT_TRUE(openerShownAgain);
    EXPECT_EQ(survey.surveyName, "Harbour");
    // Two titles show that the opener went on as the same dialog instead of being run anew.
    EXPECT_EQ(runner.titles().size(), 2u);
}

TEST_F(SurveyStartWindowsTest, AReviewedSurveyKeepsItsTimeOfUseAndAContinuedOneTakesNow) {
    putTeam("Crew");
    putSurvey("Harbour", "DateTime=10\n");
    putSurvey("Wreck", "DateTime=20\n");
    struct Case {
        std::vector<ui::ScriptedModalRunner::Script> scripts;
        const char* survey;
        bool review;
    };
    // Both cases pick the second slot. Wreck with time 20 takes the first and Harbour with time 10
    // the second, so they differ only in the button that led to the list. The array is not const
    // because the scripts are moved out of it.
    Case cases[] = {
        {{test::click(NerrinStartDialog::kReviewPast), test::click(NerrinSlotPages::kFirstSurveySlot + 1)}, "Harbour", true},
        {{test::click(NerrinStartDialog::kContinuePast), test::click(NerrinSlotPages::kFirstSurveySlot + 1)}, "Harbour", false},
    };
    for (Case& c : cases) {
        // The callback only ever sets this to 1, so a mark left by the review case would make the
        // continued one look reviewed.
        app.noSaveMode = 0;
        // Newest first: "Wreck", then "Harbour".
        std::filesystem::remove(root / "survey.ini");
        // Harbour has to be older than Wreck at the start of each case, or the second slot would
        // hold the wrong survey.
        settings::IniStore::global().write((root / "Harbour" / "Harbour.survey").string(), "Survey", "DateTime", "10");
        SurveyTeamStore fresh(app);
        SurveyStartWindows dialogs(runner, files, [this] { app.noSaveMode = 1; });
        for (auto& script : c.scripts) runner.answer(std::move(script));
        ASSERT_EQ(runSurveyStart(fresh, dialogs, survey), NerrinStart::Ready);
        EXPECT_EQ(survey.surveyName, c.survey);
        EXPECT_EQ(app.noSaveMode != 0, c.review);
        // The time is compared after the save, so that a write made on saving counts as well.
        fresh.saveAndClear();
        EXPECT_EQ(dateTimeOf("Harbour"), c.review ? "10" : std::to_string(kNow)) << c.review;
    }
}

TEST_F(SurveyStartWindowsTest, TheTeamDialogHidesWhileAFileIsChosenAndTheNameEditLosesAColon) {
    // Empty data root: the new-team dialog comes first, without a parent.
    const std::string palette = tmp.write("elsewhere/deep.okl", "0 0 0 0\n");
    files.answer(palette);
    // The chooser callback and the script share these locals by reference. teamDialog stays null
    // until the script runs, and hidden then remains false.
    bool hidden = false;
    QDialog* teamDialog = nullptr;
    files.whileOpen([&](const ui::FileRequest&) { hidden = teamDialog && !teamDialog->isVisible(); });
    runner.answer([&](QDialog& dialog) {
        teamDialog = &dialog;
        // The click returns once the chooser has been answered, so the dialog must be visible
        // again on the next line.
        dialog.findChild<QAbstractButton*>(QString::number(NerrinTeamForm::kPaletteBrowse))->click();
        EXPECT_TRUE(dialog.isVisible());
        // typeAndClick only builds a script; the trailing call runs it at once on this same
        // dialog.
        return test::typeAndClick({{NerrinTeamForm::kNameEdit, "Crew"}, {NerrinTeamForm::kDescription, "Divers"}},
                                  NerrinTeamForm::kCreate)(dialog);
    });
    runner.answer(test::typeAndClick({}, NerrinStartDialog::kStartNew));
    runner.answer([](QDialog& dialog) {
        // A colon typed is gone at once, with the singular message.
        auto* name = dialog.findChild<QLineEdit*>(QString::number(NerrinNewSurvey::kName));
        // Sends one key event per character, so the colon is removed in mid-word and the letters
        // after it must still land in place.
        QTest::keyClicks(name, "Har:bour");
        EXPECT_EQ(name->text(), "Harbour");
        const auto records = platform::MessageBoxService::instance().records();
        EXPECT_EQ(records.size(), 1u);
        // A loop instead of records[0], because the failed count above does not stop the script
        // and the list might be empty.
        for (const auto& box : records) EXPECT_EQ(box.text, "Illegal Character in name:  : ");
        return test::click(NerrinNewSurvey::kCreate)(dialog);
    });
    ASSERT_EQ(start(), NerrinStart::Ready);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(read("palettes/deep.okl"), "0 0 0 0\n");
    EXPECT_EQ(read("Teams/Crew.txt"), "Divers");
    EXPECT_EQ(survey.teamName, "Crew");
    EXPECT_EQ(survey.surveyName, "Harbour");
    // The survey took the team's palette into its folder.
    EXPECT_EQ(read("Harbour/deep.okl"), "0 0 0 0\n");
}

TEST_F(SurveyStartWindowsTest, TheDialogsOwnLoopsGoOnAfterAChildReturns) {
    // The toolkit's modal loop returns when its dialog hides for a child: the opener runs on.
    putTeam("Crew");
    putSurvey("Harbour", "DateTime=10\n");
    put("survey.ini", "[Survey]\nName=Harbour\n[Team]\nName=Crew\n");
    // Titles and button ids in the order they are expected. A step waits until its title shows, so
    // the list also checks the order of the dialogs.
    std::deque<std::pair<QString, int>> steps{{"Quorvane Nerrin", NerrinStartDialog::kContinuePast},
                                              {"Quorvane Nerrin - Continue an Past Survey", NerrinDialog::kBack},
                                              {"Quorvane Nerrin", NerrinStartDialog::kContinueLast}};
    // The operator: each step on the modal dialog showing, once it has the step's title.
    QElapsedTimer waited;
    waited.start();
    // Declared after the locals its slot uses by reference, so it is destroyed before them.
    QTimer operatorHand;
    operatorHand.setInterval(5);
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        QWidget* shown = QApplication::activeModalWidget();
        if (!shown || !shown->isVisible()) return;
        // Past 20 seconds every tick rejects the dialog showing, which unwinds the chain level by
        // level; the steps left over then fail the test.
        if (waited.elapsed() > 20'000) {
            // Stuck: end the chain rather than hang the test.
            static_cast<QDialog*>(shown)->reject();
            return;
        }
        if (steps.empty() || shown->windowTitle() != steps.front().first) return;
        auto* button = shown->findChild<QAbstractButton*>(QString::number(steps.front().second));
        // Removed before the press, so that no later tick presses the same step twice.
        steps.pop_front();
        // Pressed from the event loop: the press runs the next dialog's loop, and this timer
        // fires again only once its slot has returned.
        if (button) QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    });
    operatorHand.start();
    // Runs real modal loops here instead of scripts, which is why the timer has to do the
    // pressing.
    ui::QtModalRunner loops;
    SurveyStartWindows dialogs(loops, files, [this] { app.noSaveMode = 1; });
    EXPECT_EQ(runSurveyStart(store, dialogs, survey), NerrinStart::Ready);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(survey.surveyName, "Harbour");
    // Continuing the last survey must not trigger the callback, even after a look at the past
    // surveys.
    EXPECT_EQ(app.noSaveMode, 0);
    EXPECT_FALSE(anyWindowShown());
}

TEST_F(SurveyStartWindowsTest, BackInTheFirstNewTeamDialogEndsTheProgram) {
    // With no team in the data root the new-team dialog opens first and has no opener to go back
    // to, so Back cancels the start.
    runner.answer(test::click(NerrinDialog::kBack));
    EXPECT_EQ(start(), NerrinStart::Cancelled);
    EXPECT_EQ(runner.titles(), std::vector<std::string>{"Quorvane Nerrin - Create a New Team"});
    // The store is saved on this way out too, although nothing was chosen.
    EXPECT_TRUE(exists("survey.ini"));
    EXPECT_FALSE(anyWindowShown());
}

}  // namespace
}  // namespace qv
