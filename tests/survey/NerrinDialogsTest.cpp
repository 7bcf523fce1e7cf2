// The start-up dialogs of the survey/team edition driven without windows over a store in a
// temporary data root: what each command does to the store and to the controls, and how the
// dialogs end. The chain of dialogs is a fake that records what was opened and answers.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>

#include "common/survey/SurveyUnits.h"
#include "survey/SurveyTeamStore.h"
#include "survey/dialogs/NerrinDialogTable.h"
#include "survey/dialogs/NerrinListDialogs.h"
#include "survey/dialogs/NerrinNewSurvey.h"
#include "survey/dialogs/NerrinStartDialog.h"
#include "survey/dialogs/NerrinTeamForm.h"
#include "survey/dialogs/NerrinTeamManagement.h"
#include "survey/dialogs/SurveyTypePresets.h"
#include "tests/survey/SurveyStoreFixture.h"

namespace qv {
namespace {

class FakeChain final : public NerrinDialogChain {
public:
    NerrinResult open(NerrinDialogKind kind) override {
        opened.push_back(kind);
        // With no answer set a child ends with Back, so a test that needs nothing else from a
        // child can leave `answer` empty.
        return answer ? answer(kind) : NerrinResult::Back;
    }
    std::optional<std::string> chooseFile(const ui::FileRequest& request) override {
        // The request is kept before the queue is looked at, so a Browse with nothing queued still
        // shows up in `requests`.
        requests.push_back(request);
        // An empty queue and a queued nullopt look alike to the dialog: both are a cancelled
        // choice.
        if (files.empty()) return std::nullopt;
        // The front is copied out first, as pop_front() destroys the element.
        std::optional<std::string> file = files.front();
        files.pop_front();
        return file;
    }

    std::function<NerrinResult(NerrinDialogKind)> answer;
    std::vector<NerrinDialogKind> opened;
    // One entry is used up per Browse, front to back. A nullopt entry cancels one choice while
    // entries behind it still serve later ones.
    std::deque<std::optional<std::string>> files;
    std::vector<ui::FileRequest> requests;
};

// Joins a store over the temporary root, the fake chain and a record of endings. A test usually
// writes its teams and surveys, calls load(), makes dialogs and clicks them, then looks at the
// store, the controls, `ended` and the recorded message boxes.
class NerrinDialogsTest : public test::SurveyStoreFixture {
protected:
    // ASSERT_TRUE needs a function that returns void. A failure leaves load() alone; the calling
    // test is marked failed but runs on.
    void load() { ASSERT_TRUE(store.load()); }
    // A dialog over the store, its end recorded.
    template <typename Dialog>
    std::unique_ptr<Dialog> make() {
        auto dialog = std::make_unique<Dialog>(services);
        // The callback holds `this`, so a dialog must not outlive the fixture; held in a local of
        // the test body it is gone first. Dialogs made here share one `ended`, which is why some
        // tests clear it between steps.
        dialog->onEnd([this](NerrinResult r) { ended.push_back(r); });
        return dialog;
    }
    // The id must be one of the dialog's own: the result of find() is dereferenced without a look
    // at it.
    static const ui::FormControl& control(const NerrinDialog& d, int id) { return *d.find(id); }
    // Stands for one edit by the operator: the text goes in, then editText() tells the dialog that
    // this control changed. Tests that only need a text in place before a click call enterText()
    // alone.
    static void type(NerrinDialog& d, int id, const std::string& text) {
        d.enterText(id, text);
        d.editText(id);
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        // Caption and text are joined by a bar so that one comparison of vectors checks the number
        // of boxes, their order and both strings.
        for (const auto& r : boxes().records()) texts.push_back(r.caption + "|" + r.text);
        return texts;
    }

    SurveyTeamStore store{app};
    FakeChain chain;
    int reviewCalls = 0;
    // Has to stay below `store` and `chain`: members are built in the order of their declaration,
    // and this one is built from those two. The function at its end counts the calls that the
    // review test expects.
    NerrinServices services{store, chain, [this] { ++reviewCalls; }};
    // The results in the order in which the dialogs ended. A dialog built directly, without
    // make(), adds nothing here.
    std::vector<NerrinResult> ended;
};

// Looks up the table row of each kind listed, compares its caption, then builds the row's model
// and checks the row's layout against it. A control placed in a layout but absent from the model
// fails with the caption and the id.
TEST_F(NerrinDialogsTest, EveryDialogHasItsCaptionAndItsModel) {
    load();
    putTeam("Crew");
    const std::pair<NerrinDialogKind, std::string_view> captions[] = {
        {NerrinDialogKind::Start, "Quorvane Nerrin"},
        {NerrinDialogKind::NewSurvey, "Quorvane Nerrin - Start a New Survey"},
        {NerrinDialogKind::NewTeam, "Quorvane Nerrin - Create a New Team"},
        {NerrinDialogKind::ChooseSurvey, "Quorvane Nerrin - Continue an Past Survey"},
        {NerrinDialogKind::ChooseTeam, "Quorvane Nerrin - Choose an Existing Team"},
        {NerrinDialogKind::ReviewSurvey, "Quorvane Nerrin - Review a Past Survey"},
        {NerrinDialogKind::TeamManagement, "Quorvane Nerrin - Manage Your Teams"},
        {NerrinDialogKind::DeleteTeam, "Quorvane Nerrin - Delete a Team"},
        {NerrinDialogKind::EditTeam, "Quorvane Nerrin - Edit Team"},
        {NerrinDialogKind::ChooseEditTeam, "Quorvane Nerrin - Choose a Team to Edit"},
    };
    for (const auto& [kind, caption] : captions) {
        const NerrinDialogRow& row = nerrinDialogRow(kind);
        // The row names its own kind, so a row found under another dialog's kind shows here even
        // before the captions are compared.
        EXPECT_EQ(row.kind, kind);
        EXPECT_EQ(row.caption, caption);
        // Every control the layout places is one of the model's.
        const std::unique_ptr<NerrinDialog> model = row.make(services);
        for (const ui::LayoutGroup& group : row.layout().groups) {
            for (const auto& cells : group.rows) {
                for (const ui::LayoutCell& cell : cells) {
                    // Cells with id 0 are passed over, as they name no control that the model
                    // could hold.
                    if (cell.id != 0) {
                        EXPECT_NE(model->find(cell.id), nullptr) << caption << " " << cell.id;
                    }
                }
            }
        }
    }
}

// Takes one dialog through the three answers a child can give: Back leaves the parent open, Ok and
// EndProgram are passed on as the parent's own end.
TEST_F(NerrinDialogsTest, ChildrenEndTheChainOrReturn) {
    putTeam("Crew");
    load();
    auto dialog = make<NerrinTeamManagement>();
    // Back from a child: the dialog stays.
    dialog->click(NerrinTeamManagement::kCreate);
    EXPECT_TRUE(ended.empty());
    // OK from a child ends this one with OK.
    chain.answer = [](NerrinDialogKind) { return NerrinResult::Ok; };
    // The Edit button leads to the list of teams first, so the kind recorded for this click is
    // ChooseEditTeam and not EditTeam.
    dialog->click(NerrinTeamManagement::kEdit);
    EXPECT_EQ(ended, std::vector<NerrinResult>{NerrinResult::Ok});
    // The end of the program unwinds.
    ended.clear();
    chain.answer = [](NerrinDialogKind) { return NerrinResult::EndProgram; };
    // A second dialog is needed because the first has already ended with OK.
    auto other = make<NerrinTeamManagement>();
    other->click(NerrinTeamManagement::kDelete);
    EXPECT_EQ(ended, std::vector<NerrinResult>{NerrinResult::EndProgram});
    // The chain is shared by both dialogs and never cleared in this test, so the three kinds stand
    // in the order of the three clicks, the first of which was answered with Back.
    EXPECT_EQ(chain.opened, (std::vector<NerrinDialogKind>{NerrinDialogKind::NewTeam, NerrinDialogKind::ChooseEditTeam,
                                                           NerrinDialogKind::DeleteTeam}));
    // Back and the Cancel command.
    ended.clear();
    // Each dialog lives for one statement only; its result survives in `ended`. Back on team
    // management yields Back, while Cancel on the start dialog yields EndProgram.
    make<NerrinTeamManagement>()->click(NerrinDialog::kBack);
    make<NerrinStartDialog>()->click(NerrinDialog::kCancel);
    EXPECT_EQ(ended, (std::vector<NerrinResult>{NerrinResult::Back, NerrinResult::EndProgram}));
}

TEST_F(NerrinDialogsTest, TheStartDialogOffersTheLastSurveyOnlyWhenItWasFound) {
    putTeam("Crew");
    // Wreck has the higher DateTime, yet the first case expects Harbour: the last survey is the
    // one named in survey.ini, not the one with the latest date.
    putSurvey("Harbour", "DateTime=10\n");
    putSurvey("Wreck", "DateTime=20\n");
    struct Case {
        const char* ini;
        bool lastFound;
        const char* shown;
    };
    // Both cases keep the same two surveys on disk and differ in the name in survey.ini. "Sunk"
    // has no folder, so the two buttons for the last survey go off and its text is empty, while
    // continuing a past survey stays possible.
    for (const Case& c : {Case{"[Survey]\nName=Harbour\n[Team]\nName=Crew\n", true, "Harbour"},
                          Case{"[Survey]\nName=Sunk\n[Team]\nName=Crew\n", false, ""}}) {
        put("survey.ini", c.ini);
        // Each case reads the new survey.ini into a store of its own, so nothing found in the case
        // before can carry over.
        SurveyTeamStore fresh(app);
        ASSERT_TRUE(fresh.load());
        NerrinServices s{fresh, chain, [this] { ++reviewCalls; }};
        NerrinStartDialog dialog(s);
        EXPECT_EQ(control(dialog, NerrinStartDialog::kContinueLast).enabled, c.lastFound) << c.ini;
        EXPECT_EQ(control(dialog, NerrinStartDialog::kReviewLast).enabled, c.lastFound);
        EXPECT_EQ(control(dialog, NerrinStartDialog::kLastSurvey).text, c.shown);
        EXPECT_TRUE(control(dialog, NerrinStartDialog::kContinuePast).enabled);
        EXPECT_EQ(control(dialog, NerrinStartDialog::kCurrentTeam).text, "Crew");
    }
    // No survey at all: nothing to continue or review.
    std::filesystem::remove_all(root / "Harbour");
    std::filesystem::remove_all(root / "Wreck");
    // The fixture's own store is loaded here for the first time, after both folders are gone.
    // survey.ini still names Sunk from the second case.
    load();
    auto empty = make<NerrinStartDialog>();
    EXPECT_FALSE(control(*empty, NerrinStartDialog::kContinuePast).enabled);
    EXPECT_FALSE(control(*empty, NerrinStartDialog::kReviewPast).enabled);
    EXPECT_FALSE(control(*empty, NerrinStartDialog::kContinueLast).enabled);
}

// Goes through the four ways to take up an existing survey and counts how often the review
// function of the services is called: twice for the two review ways, not at all for the two
// continue ways.
TEST_F(NerrinDialogsTest, ReviewingTheLastSurveyTurnsTheReviewModeOn) {
    putTeam("Crew");
    putSurvey("Harbour", "DateTime=10\n");
    put("survey.ini", "[Survey]\nName=Harbour\n[Team]\nName=Crew\n");
    load();
    make<NerrinStartDialog>()->click(NerrinStartDialog::kReviewLast);
    EXPECT_EQ(ended, std::vector<NerrinResult>{NerrinResult::Ok});
    EXPECT_EQ(reviewCalls, 1);
    // Checked with ASSERT because the next line dereferences the result, which is null when no
    // survey is active.
    ASSERT_TRUE(store.getActiveSurvey());
    EXPECT_EQ(store.getActiveSurvey()->name, "Harbour");
    // A survey chosen in the review list does the same.
    make<NerrinReviewSurvey>()->click(NerrinSlotPages::kFirstSurveySlot);
    EXPECT_EQ(reviewCalls, 2);
    // Continuing does not.
    make<NerrinStartDialog>()->click(NerrinStartDialog::kContinueLast);
    make<NerrinChooseSurvey>()->click(NerrinSlotPages::kFirstSurveySlot);
    EXPECT_EQ(reviewCalls, 2);
    // Four dialogs were made and clicked once each, so four results are due: review last, review
    // from the list, continue last, continue from the list.
    EXPECT_EQ(ended.size(), 4u);
}

TEST_F(NerrinDialogsTest, NineSurveysArePagesOfFourFourAndOne) {
    putTeam("Crew");
    // S1 gets DateTime 99 and S9 gets 91, so with the highest number first the surveys run from S1
    // to S9, the order the pages below expect.
    for (int i = 1; i <= 9; ++i) putSurvey("S" + std::to_string(i), "DateTime=" + std::to_string(100 - i) + "\n");
    load();
    auto dialog = make<NerrinChooseSurvey>();
    struct Page {
        std::vector<std::string> names;
        bool more;
    };
    const Page pages[] = {{{"S1", "S2", "S3", "S4"}, true}, {{"S5", "S6", "S7", "S8"}, true}, {{"S9"}, false}};
    for (const Page& page : pages) {
        std::vector<std::string> shown;
        for (int n = 0; n < NerrinSlotPages::kSlotsPerPage; ++n) {
            const ui::FormControl& button = control(*dialog, NerrinSlotPages::kFirstSurveySlot + n);
            // A hidden button must also be empty, so that no name of the page before stays in it.
            // On the last page the second to fourth buttons showed S6, S7 and S8 just before.
            if (button.visible) shown.push_back(button.text);
            else EXPECT_TRUE(button.text.empty());
        }
        EXPECT_EQ(shown, page.names) << dialog->page();
        EXPECT_EQ(control(*dialog, NerrinSlotPages::kMoreSurveys).visible, page.more) << dialog->page();
        // More is clicked only where it is expected to be visible, so the loop ends with the third
        // page still shown, which the click below relies on.
        if (page.more) dialog->click(NerrinSlotPages::kMoreSurveys);
    }
    // The one survey of the last page is slot 8.
    dialog->click(NerrinSlotPages::kFirstSurveySlot);
    ASSERT_TRUE(store.getActiveSurvey());
    // The button ids count within the page shown. On the third page, number 2 from zero, the first
    // button means 2 * 4 + 0 = 8, which counted from zero is S9.
    EXPECT_EQ(store.getActiveSurvey()->name, "S9");
    EXPECT_EQ(ended, std::vector<NerrinResult>{NerrinResult::Ok});
}

TEST_F(NerrinDialogsTest, TheLastTeamIsNeverDeleted) {
    putTeam("Crew");
    putTeam("Divers");
    load();
    auto dialog = make<NerrinDeleteTeam>();
    // The teams stand as Crew, Divers, so the second slot is Divers. Its deletion goes through
    // without a message box, as the empty record below confirms.
    dialog->click(NerrinSlotPages::kFirstTeamSlot + 1);
    EXPECT_FALSE(exists("Teams/Divers.team"));
    // The same dialog must show the shorter list at once: Crew stays in the first slot and the
    // second slot is hidden.
    EXPECT_EQ(control(*dialog, NerrinSlotPages::kFirstTeamSlot).text, "Crew");
    EXPECT_FALSE(control(*dialog, NerrinSlotPages::kFirstTeamSlot + 1).visible);
    EXPECT_TRUE(boxes().records().empty());
    dialog->click(NerrinSlotPages::kFirstTeamSlot);
    EXPECT_TRUE(exists("Teams/Crew.team"));
    // The file and the store's count are checked apart, since a refusal must leave both the disk
    // and the memory as they were.
    EXPECT_EQ(store.getTeamCount(), 1);
    ASSERT_EQ(boxes().records().size(), 1u);
    EXPECT_EQ(boxes().records()[0].caption, "Delete Error");
    EXPECT_EQ(boxes().records()[0].text, "There must be at least one team");
    EXPECT_EQ(boxes().records()[0].icon, platform::BoxIcon::Error);
    // The dialog stays open.
    EXPECT_TRUE(ended.empty());
}

TEST_F(NerrinDialogsTest, TheNameEditsLoseIllegalCharactersAsTheyChange) {
    putTeam("Crew");
    load();
    auto survey = make<NerrinNewSurvey>();
    // Pasted at once: both go, the plural message lists them in the order of the list.
    type(*survey, NerrinNewSurvey::kName, "a:b?c");
    EXPECT_EQ(control(*survey, NerrinNewSurvey::kName).text, "abc");
    // A single illegal character brings the other wording of the message, in the singular and
    // without the line break.
    type(*survey, NerrinNewSurvey::kName, "abc:");
    EXPECT_EQ(control(*survey, NerrinNewSurvey::kName).text, "abc");
    // Backslash and full stop stay (the store refuses what is not one folder entry).
    auto team = make<NerrinNewTeam>();
    type(*team, NerrinTeamForm::kNameEdit, "a\\b.c\x01\"");
    EXPECT_EQ(control(*team, NerrinTeamForm::kNameEdit).text, "a\\b.c");
    // Three edits in two dialogs give three boxes in one record. The plural form puts a line break
    // after the colon, and each character stands between two blanks, so two neighbours are parted
    // by two blanks.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Input Error|Illegal Characters in name: \n :  ? ",
                                                    "Input Error|Illegal Character in name:  : ",
                                                    "Input Error|Illegal Characters in name: \n \x01  \" "}));
    for (const auto& r : boxes().records()) EXPECT_EQ(r.icon, platform::BoxIcon::Error);
}

TEST_F(NerrinDialogsTest, CreatingASurveyChecksItsName) {
    putTeam("Crew");
    putSurvey("Harbour", "");
    load();
    // "..\x" would lead to this place, beside the data root, if its backslash were taken as a
    // folder separator. The check runs after all the refused names.
    const auto outside = [&] { return std::filesystem::exists(root.parent_path() / "x"); };
    struct Case {
        std::string typed;
        std::string status;
    };
    // "harbour  " shows two rules in one: trailing blanks are cut before the comparison, and upper
    // and lower case count as the same. The status repeats the name as typed, less those blanks.
    const Case cases[] = {
        {"   ", "No Survey Name"},
        {"Harbour", "Survey Harbour Already Exists"},
        {"harbour  ", "Survey harbour Already Exists"},
        // A name that cannot be one folder entry gets the reason a browsed file name gets.
        {"..", "Survey Name Begins With A Dot"},
        {"..\\..\\evil", "Survey Name Holds A Backslash"},
        {"..\\x", "Survey Name Holds A Backslash"},
        {"a\\b", "Survey Name Holds A Backslash"},
        {" lead", "Survey Name Begins With A Blank"},
    };
    for (const Case& c : cases) {
        auto dialog = make<NerrinNewSurvey>();
        dialog->enterText(NerrinNewSurvey::kName, c.typed);
        dialog->click(NerrinNewSurvey::kCreate);
        EXPECT_EQ(control(*dialog, NerrinDialog::kStatus).text, c.status) << c.typed;
        // Works out the typed text without its trailing blanks; a leading blank stays. For "   "
        // find_last_not_of() returns npos, and npos + 1 wraps to 0, so the expected text is empty.
        EXPECT_EQ(control(*dialog, NerrinNewSurvey::kName).text, c.typed.substr(0, c.typed.find_last_not_of(' ') + 1));
    }
    EXPECT_TRUE(ended.empty());
    EXPECT_FALSE(outside());
    // The one survey is Harbour, written before the loop: none of the refused names has added
    // another.
    EXPECT_EQ(store.getSurveyCount(), 1);
    // Trailing blanks are cut, the description kept, the new survey active.
    auto dialog = make<NerrinNewSurvey>();
    dialog->enterText(NerrinNewSurvey::kName, "Wreck  ");
    dialog->enterText(NerrinNewSurvey::kDescription, "North pier");
    dialog->click(NerrinNewSurvey::kCreate);
    EXPECT_EQ(ended, std::vector<NerrinResult>{NerrinResult::Ok});
    ASSERT_TRUE(store.getActiveSurvey());
    EXPECT_EQ(store.getActiveSurvey()->name, "Wreck");
    // The team was never typed in this dialog. The new survey takes it from the store's current
    // team.
    EXPECT_EQ(store.getActiveSurvey()->teamName, "Crew");
    EXPECT_EQ(read("Wreck/Wreck.txt"), "North pier");
}

TEST_F(NerrinDialogsTest, CreatingATeamChecksItsName) {
    putTeam("Crew");
    load();
    struct Case {
        std::string typed;
        std::string status;
    };
    // The same rules as for surveys, less the all-blank name: "Crew " is compared after its blank
    // is cut, and "CREW" matches the existing Crew.
    const Case cases[] = {
        {"", "No Team Name"},
        {"Crew ", "Team Crew Already Exists"},
        {"CREW", "Team CREW Already Exists"},
        {"..", "Team Name Begins With A Dot"},
        {"..\\..\\evil", "Team Name Holds A Backslash"},
        {"..\\x", "Team Name Holds A Backslash"},
        {" lead", "Team Name Begins With A Blank"},
    };
    for (const Case& c : cases) {
        auto dialog = make<NerrinNewTeam>();
        dialog->enterText(NerrinTeamForm::kNameEdit, c.typed);
        dialog->click(NerrinTeamForm::kCreate);
        EXPECT_EQ(control(*dialog, NerrinDialog::kStatus).text, c.status) << c.typed;
    }
    EXPECT_EQ(store.getTeamCount(), 1);
    // With the backslash read as a separator, "..\x" would climb from the Teams folder to the root
    // and leave x.team there.
    EXPECT_FALSE(std::filesystem::exists(root / "x.team"));
    EXPECT_TRUE(ended.empty());
}

// Names longer than 127 bytes are cut before the character that would not fit whole, the
// operator is told, and Create waits until the cut name has been seen.
TEST_F(NerrinDialogsTest, LongNamesAreCutAtACharacterAndTheOperatorIsTold) {
    putTeam("Crew");
    load();
    const auto times = [](std::string_view text, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += text;
        return out;
    };
    struct Case {
        std::string typed;
        std::string kept;
        bool cut;
    };
    // The names tell how many bytes the character takes in UTF-8. Within 127 bytes fit 31 of four
    // (124, one more makes 128), 42 of three (126, then 129) and 63 of two (126, then 128).
    const std::string four = "\xF0\x9F\x90\x9F", three = "\xE2\x82\xAC", two = "\xC3\xA9";
    // The kept names must all differ: every case makes a team and a survey in the same store, and
    // a name that came up twice would be refused as already existing.
    const Case cases[] = {
        {times(four, 50), times(four, 31), true},             // 124 bytes kept of 200
        {times(three, 42) + three, times(three, 42), true},  // 126 of 129
        {times(two, 64), times(two, 63), true},              // 126 of 128
        {"a" + times(two, 63), "a" + times(two, 63), false}, // 127 exactly
        {times("n", 128), times("n", 127), true},
        {"b" + times(four, 31) + "x", "b" + times(four, 31) + "x", false},  // 126
        {"b" + times(four, 32), "b" + times(four, 31), true},              // 129: the last one goes whole
    };
    // Running counts, raised by one with each name created, so that the loop can tell "nothing
    // made yet" from "made just now".
    int teams = store.getTeamCount();
    int surveys = store.getSurveyCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.size());
        auto team = make<NerrinNewTeam>();
        team->enterText(NerrinTeamForm::kNameEdit, c.typed);
        team->click(NerrinTeamForm::kCreate);
        EXPECT_EQ(control(*team, NerrinTeamForm::kNameEdit).text, c.kept);
        // A cut name takes two clicks: the first shortens the text and says so in the status line,
        // the second accepts what is now shown. An uncut name is created by the first click.
        if (c.cut) {
            EXPECT_EQ(control(*team, NerrinDialog::kStatus).text, "Team Name Cut To 127 Bytes");
            EXPECT_EQ(store.getTeamCount(), teams) << "nothing is made under a name the operator has not seen";
            team->click(NerrinTeamForm::kCreate);
        }
        ASSERT_EQ(store.getTeamCount(), ++teams);
        // The new team is expected at the end of the store's list, hence the index one below the
        // new count.
        EXPECT_EQ(store.teamAt(teams - 1)->name, c.kept);
        // The line break is part of the text searched for, so a longer name in the file that
        // merely begins with the kept one would not match.
        EXPECT_EQ(read("Teams/" + c.kept + ".team").find("Name=" + c.kept + "\n") != std::string::npos, true);

        auto survey = make<NerrinNewSurvey>();
        survey->enterText(NerrinNewSurvey::kName, c.typed);
        survey->click(NerrinNewSurvey::kCreate);
        EXPECT_EQ(control(*survey, NerrinNewSurvey::kName).text, c.kept);
        if (c.cut) {
            EXPECT_EQ(control(*survey, NerrinDialog::kStatus).text, "Survey Name Cut To 127 Bytes");
            EXPECT_EQ(store.getSurveyCount(), surveys);
            survey->click(NerrinNewSurvey::kCreate);
        }
        ASSERT_EQ(store.getSurveyCount(), ++surveys);
        EXPECT_TRUE(exists(c.kept + "/" + c.kept + ".survey"));
    }
    // A cut file name of the team form is told under its own title.
    auto team = make<NerrinNewTeam>();
    // 40 characters of four bytes are 160 bytes, of which 31 characters or 124 bytes stay. The cut
    // comes with commitText(), with no click on Create.
    team->enterText(NerrinTeamForm::kLogo, times(four, 40));
    team->commitText(NerrinTeamForm::kLogo);
    EXPECT_EQ(control(*team, NerrinTeamForm::kLogo).text, times(four, 31));
    EXPECT_EQ(control(*team, NerrinDialog::kStatus).text, "Logo Cut To 127 Bytes");
}

TEST_F(NerrinDialogsTest, PresetsFollowTheTypeAndTheTeamsUnits) {
    // Every type in feet and knots, then in metres and in yards with every speed unit.
    struct Case {
        int type;
        int32_t range, speed;
        const char *high, *low, *maxSpeed;
    };
    // Numbers are padded with blanks to three places. Ranges are presets per unit and not
    // conversions: type 6 has 100 feet but 40 metres, where 100 feet would be about 30.
    const Case cases[] = {
        {1, SurveyUnitsFeet, SurveySpeedKnots, " 50 Feet", "Off", "  2 Knots"},
        {2, SurveyUnitsFeet, SurveySpeedKnots, " 70 Feet", "100 Feet", "  4 Knots"},
        {3, SurveyUnitsFeet, SurveySpeedKnots, "100 Feet", "200 Feet", "  6 Knots"},
        {4, SurveyUnitsFeet, SurveySpeedKnots, "100 Feet", "200 Feet", "  6 Knots"},
        {5, SurveyUnitsFeet, SurveySpeedKnots, "100 Feet", "200 Feet", "  6 Knots"},
        {6, SurveyUnitsFeet, SurveySpeedKnots, "100 Feet", "200 Feet", "  6 Knots"},
        {7, SurveyUnitsFeet, SurveySpeedKnots, " 80 Feet", "160 Feet", "  6 Knots"},
        {1, SurveyUnitsMetres, SurveySpeedMilesPerHour, " 15 Meters", "Off", "  2 MPH"},
        {6, SurveyUnitsMetres, SurveySpeedMetresPerSecond, " 40 Meters", " 80 Meters", "  3 MPS"},
        {2, SurveyUnitsYards, SurveySpeedKilometresPerHour, " 25 Yards", " 50 Yards", "  7 KPH"},
        {7, SurveyUnitsYards, SurveySpeedMilesPerHour, " 25 Yards", " 50 Yards", "  7 MPH"},
    };
    for (const Case& c : cases) {
        SurveyRecord record;
        record.surveyType = c.type;
        record.rangeUnits = c.range;
        record.speedUnits = c.speed;
        SurveyPresetTexts texts;
        // Fills in the record and the three texts together, from the type and the two unit codes
        // set just above.
        applySurveyTypePresets(record, texts);
        EXPECT_EQ(texts.highRange, c.high) << c.type << " " << c.range;
        EXPECT_EQ(texts.lowRange, c.low) << c.type << " " << c.range;
        EXPECT_EQ(texts.maximumSpeed, c.maxSpeed) << c.type << " " << c.speed;
    }
    // A unit code outside the table leaves the values and the texts.
    SurveyRecord odd;
    odd.surveyType = 2;
    // The type is a valid one; only the units are not. The range code for yards is 2 and the speed
    // code for kilometres per hour is 3, so 3 and 4 are each one past them.
    odd.rangeUnits = 3;
    odd.speedUnits = 4;
    // Marks that no preset would produce, so any write to one of the texts would show.
    SurveyPresetTexts texts{"h", "l", "s"};
    applySurveyTypePresets(odd, texts);
    EXPECT_EQ(texts.highRange, "h");
    EXPECT_EQ(texts.lowRange, "l");
    EXPECT_EQ(texts.maximumSpeed, "s");
    // The numbers must still be those of a fresh record, which is what `odd` started from.
    EXPECT_FLOAT_EQ(odd.highFrequencyRange, SurveyRecord{}.highFrequencyRange);
    EXPECT_FLOAT_EQ(odd.maximumSpeed, SurveyRecord{}.maximumSpeed);
}

TEST_F(NerrinDialogsTest, TheNewSurveyTakesTheTeamAndChangeTeamTakesTheNewOne) {
    // The codes here mean feet, feet and knots; those of Divers mean metres, yards and kilometres
    // per hour. The three units differ in every field, so a value left over from the first team
    // shows after the change.
    putTeam("Crew", "ColorPaletteFile=amber.okl\n[Units]\nRangeUnits=1\nDepthUnits=1\nSpeedUnits=0\n");
    putTeam("Divers", "[Units]\nRangeUnits=0\nDepthUnits=2\nSpeedUnits=3\n");
    put("survey.ini", "[Survey]\nName=\n[Team]\nName=Crew\n");
    load();
    auto dialog = make<NerrinNewSurvey>();
    EXPECT_EQ(dialog->record().surveyType, 3);
    // The radio of type n is kFirstType + n - 1, so the starting type 3 is the one at + 2. It must
    // go off when another type is clicked.
    EXPECT_EQ(control(*dialog, NerrinNewSurvey::kFirstType + 2).value, 1);
    EXPECT_EQ(control(*dialog, NerrinNewSurvey::kTeamName).text, "Crew");
    EXPECT_EQ(control(*dialog, NerrinNewSurvey::kRangeUnits).text, "Feet");
    EXPECT_EQ(control(*dialog, NerrinNewSurvey::kSpeedUnits).text, "Knots");
    dialog->click(NerrinNewSurvey::kFirstType);  // "Small Object"
    EXPECT_EQ(control(*dialog, NerrinNewSurvey::kHighRange).text, " 50 Feet");
    EXPECT_EQ(control(*dialog, NerrinNewSurvey::kLowRange).text, "Off");
    EXPECT_EQ(control(*dialog, NerrinNewSurvey::kMaximumSpeed).text, "  2 Knots");
    EXPECT_EQ(control(*dialog, NerrinNewSurvey::kFirstType + 2).value, 0);
    // The team dialog chooses "Divers"; its OK does not end the survey dialog.
    chain.answer = [&](NerrinDialogKind kind) {
        EXPECT_EQ(kind, NerrinDialogKind::ChooseTeam);
        // Does to the store what the choice of a team would do before it ends with OK. The survey
        // dialog learns of the new team only through the store.
        store.selectTeam(store.findTeam("Divers"));
        return NerrinResult::Ok;
    };
    dialog->enterText(NerrinNewSurvey::kName, "Kept");
    dialog->click(NerrinNewSurvey::kChangeTeam);
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(control(*dialog, NerrinNewSurvey::kName).text, "Kept");
    EXPECT_EQ(control(*dialog, NerrinNewSurvey::kTeamName).text, "Divers");
    EXPECT_EQ(control(*dialog, NerrinNewSurvey::kRangeUnits).text, "Meters");
    EXPECT_EQ(control(*dialog, NerrinNewSurvey::kDepthUnits).text, "Yards");
    EXPECT_EQ(control(*dialog, NerrinNewSurvey::kSpeedUnits).text, "Kilometers Per Hour");
    // Type 1 stays chosen through the change of team, and its presets are worked out again in the
    // new units: 50 feet become 15 metres, and 2 knots become 4 kilometres per hour.
    EXPECT_EQ(control(*dialog, NerrinNewSurvey::kHighRange).text, " 15 Meters");
    EXPECT_EQ(control(*dialog, NerrinNewSurvey::kMaximumSpeed).text, "  4 KPH");
    EXPECT_EQ(dialog->record().teamName, "Divers");
    // Divers names no palette, so the amber.okl taken from Crew must be gone from the record and
    // not linger.
    EXPECT_TRUE(dialog->record().paletteFile.empty());
    // The end of the program from the team dialog ends this one too.
    chain.answer = [](NerrinDialogKind) { return NerrinResult::EndProgram; };
    dialog->click(NerrinNewSurvey::kChangeTeam);
    EXPECT_EQ(ended, std::vector<NerrinResult>{NerrinResult::EndProgram});
}

TEST_F(NerrinDialogsTest, TheTeamFormsStartFromTheirDefaultsAndBrowseCopiesIntoTheFolder) {
    putTeam("Crew", "LetterheadFile=head.txt\nDescriptionFile=Crew.txt\n[Units]\nRangeUnits=0\nDepthUnits=2\nSpeedUnits=2\n");
    put("Teams/Crew.txt", "Harbour divers");
    load();
    // Stays open and untouched while the edit dialog below does its work; only at the end is it
    // filled in and used.
    auto created = make<NerrinNewTeam>();
    EXPECT_EQ(created->record().paletteFile, "gray_nl2.okl");
    EXPECT_EQ(control(*created, NerrinTeamForm::kPalette).text, "gray_nl2.okl");
    EXPECT_EQ(control(*created, NerrinTeamForm::kRangeFeet).value, 1);
    EXPECT_EQ(control(*created, NerrinTeamForm::kDepthFeet).value, 1);
    EXPECT_EQ(control(*created, NerrinTeamForm::kSpeedMph).value, 1);
    EXPECT_TRUE(control(*created, NerrinTeamForm::kNameEdit).text.empty());

    auto edited = make<NerrinEditTeam>();
    EXPECT_EQ(control(*edited, NerrinTeamForm::kNameText).text, "Crew");
    EXPECT_EQ(control(*edited, NerrinTeamForm::kDescription).text, "Harbour divers");
    EXPECT_EQ(control(*edited, NerrinTeamForm::kLetterhead).text, "head.txt");
    EXPECT_EQ(control(*edited, NerrinTeamForm::kRangeMetres).value, 1);
    EXPECT_EQ(control(*edited, NerrinTeamForm::kDepthYards).value, 1);
    EXPECT_EQ(control(*edited, NerrinTeamForm::kSpeedMps).value, 1);

    // A letterhead outside the teams folder is copied in; the record holds its name alone.
    const std::string outside = tmp.write("elsewhere/Letter Head.doc", "letterhead");
    chain.files.push_back(outside);
    edited->click(NerrinTeamForm::kLetterheadBrowse);
    ASSERT_EQ(chain.requests.size(), 1u);
    EXPECT_EQ(chain.requests[0].title, "Select Any Letterhead File");
    EXPECT_EQ(chain.requests[0].initialFolder, (root / "Teams").string());
    EXPECT_EQ(chain.requests[0].initialName, "head.txt");
    EXPECT_TRUE(chain.requests[0].mustExist);
    EXPECT_EQ(read("Teams/Letter Head.doc"), "letterhead");
    // The record changes with the Browse itself, before Save Changes is clicked.
    EXPECT_EQ(edited->record().letterheadFile, "Letter Head.doc");
    EXPECT_EQ(control(*edited, NerrinTeamForm::kLetterhead).text, "Letter Head.doc");
    // A palette already in the palettes folder stays where it is; a cancelled choice changes
    // nothing.
    put("palettes/amber.okl", "0 0 0 0\n");
    // Two outcomes for the two clicks below, in this order: the palette Browse gets the file, the
    // logo Browse gets the cancelled choice.
    chain.files.push_back((root / "palettes" / "amber.okl").string());
    chain.files.push_back(std::nullopt);
    edited->click(NerrinTeamForm::kPaletteBrowse);
    edited->click(NerrinTeamForm::kLogoBrowse);
    // Requests count from the start of the test: 0 was the letterhead, 1 is the palette and 2 the
    // logo.
    EXPECT_EQ(chain.requests[1].title, "Select Any Palette File");
    EXPECT_EQ(chain.requests[1].defaultExtension, "okl");
    ASSERT_EQ(chain.requests[1].filters.size(), 2u);
    EXPECT_EQ(chain.requests[1].filters[0].name, "Quorvane Palette File");
    EXPECT_EQ(chain.requests[1].initialFolder, (root / "palettes").string());
    EXPECT_EQ(edited->record().paletteFile, "amber.okl");
    EXPECT_TRUE(edited->record().logoFile.empty());

    // A radio sets its unit at once; Save Changes writes the team with the texts typed.
    edited->click(NerrinTeamForm::kSpeedKnots);
    edited->enterText(NerrinTeamForm::kDescription, "Night crew");
    edited->click(NerrinTeamForm::kSave);
    EXPECT_EQ(ended, std::vector<NerrinResult>{NerrinResult::Ok});
    EXPECT_EQ(store.getCurrentTeam()->speedUnits, SurveySpeedKnots);
    EXPECT_EQ(store.getCurrentTeam()->letterheadFile, "Letter Head.doc");
    EXPECT_EQ(read("Teams/Crew.txt"), "Night crew");

    // A new team typed and created becomes the current one.
    created->enterText(NerrinTeamForm::kNameEdit, "Divers");
    created->click(NerrinTeamForm::kRangeMetres);
    created->click(NerrinTeamForm::kCreate);
    EXPECT_EQ(store.currentTeamName(), "Divers");
    EXPECT_EQ(store.getCurrentTeam()->rangeUnits, SurveyUnitsMetres);
    // The new team has the default palette although Crew was given amber.okl in the meantime: this
    // dialog kept its own record from when it was opened.
    EXPECT_EQ(store.getCurrentTeam()->paletteFile, "gray_nl2.okl");
}

// A palette that cannot be copied into the palettes folder is not named by the team: the
// name in force stays, and the status line says why.
class NerrinBrowseRefused : public NerrinDialogsTest {
protected:
    // The caller must first have made the palettes folder impossible to write to. The dialog then
    // browses to a good file outside it, and the default palette must remain in the record and in
    // the control, with no copy made.
    void expectPaletteRefused() {
        const std::string outside = tmp.write("elsewhere/deep.okl", "0 0 0 0\n");
        auto created = make<NerrinNewTeam>();
        chain.files.push_back(outside);
        created->click(NerrinTeamForm::kPaletteBrowse);
        ASSERT_EQ(chain.requests.size(), 1u);
        EXPECT_FALSE(exists("palettes/deep.okl"));
        EXPECT_EQ(created->record().paletteFile, "gray_nl2.okl");
        EXPECT_EQ(control(*created, NerrinTeamForm::kPalette).text, "gray_nl2.okl");
        EXPECT_EQ(control(*created, NerrinDialog::kStatus).text, "File deep.okl Could Not Be Copied");
        EXPECT_TRUE(ended.empty());
    }
};

TEST_F(NerrinBrowseRefused, WhenThePalettesFolderCannotBeMade) {
    // A plain file under the folder's name means that no folder can be made there and nothing can
    // be put below it, whatever the user's rights.
    put("palettes", "a file where the folder would be");
    expectPaletteRefused();
}

// Set in the environment of this test program run again inside a user and mount namespace of
// its own, where it may mount a file system.
constexpr const char* kOwnMountNamespace = "QV_TEST_OWN_MOUNT_NAMESPACE";

// A read-only file system mounted on the palettes folder refuses every writer, root too: no
// folder permissions are needed (which root passes by). The mount is made in a namespace of the
// test's own, in a second run of this test program, so nothing outside it sees the mount.
TEST_F(NerrinBrowseRefused, WhenThePalettesFolderIsReadOnly) {
    const std::filesystem::path palettes = root / "palettes";
    // The folder must be there before the mount, as a file system can only be mounted on an
    // existing folder.
    std::filesystem::create_directories(palettes);
    // Only the second run gets here, started by the command further down with the variable set.
    // Without this branch that run would start a further one in its turn.
    if (std::getenv(kOwnMountNamespace) != nullptr) {
        ASSERT_EQ(::mount("tmpfs", palettes.c_str(), "tmpfs", MS_RDONLY, "size=16k"), 0)
            << "read-only tmpfs on " << palettes << ": " << std::strerror(errno);
        expectPaletteRefused();
        // There is no unmount: the mount belongs to the namespace and goes with it when this run
        // ends.
        return;
    }
    // Tries the namespace with a command that does nothing, so that a machine which does not allow
    // it takes the fallback and is not taken for a failed test.
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0) {
        // No namespace of its own here: a folder without write permission, unless root passes
        // it by.
        if (geteuid() == 0)
            GTEST_SKIP() << "no user and mount namespace can be made here (unshare -rm failed), and root writes "
                            "into a folder without write permission";
        // The owner may still list and enter the folder but not write into it, so the copy fails
        // for a user other than root.
        std::filesystem::permissions(palettes, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        expectPaletteRefused();
        // Full rights are given back after the check, since without write permission the folder
        // could not be emptied.
        std::filesystem::permissions(palettes, std::filesystem::perms::owner_all);
        return;
    }
    const ::testing::TestInfo& self = *::testing::UnitTest::GetInstance()->current_test_info();
    const std::string output = tmp.file("own-namespace-run.txt");
    // GTEST_OUTPUT is removed so that the second run does not write to the same report file. The
    // program's path is resolved here, because inside the shell /proc/self/exe would name another
    // program. The filter narrows the run to this one test.
    const std::string command = "env -u GTEST_OUTPUT " + std::string(kOwnMountNamespace) + "=1 unshare -rm " +
                                std::filesystem::read_symlink("/proc/self/exe").string() + " --gtest_filter=" +
                                self.test_suite_name() + "." + self.name() + " >'" + output + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string out = test::TempDir::read(output);
    // std::system() returns a wait status and not the exit code, so it has to be taken apart. The
    // second run's output is shown when it failed.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    // Exit code 0 is not enough, as a run in which the filter matched nothing or the test was
    // skipped also ends with it. This line appears only when one test ran and passed.
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

// A file whose name the team cannot hold is not taken, and the status line says why; nothing
// is copied and the name in force stays. The word stays until a later Browse takes a file.
TEST_F(NerrinDialogsTest, BrowseSaysWhyANameCannotBeTaken) {
    load();
    // Each name breaks one rule. The long one is 124 letters and the four of ".okl", 128 bytes and
    // so one over the limit. Unlike a typed name, it is refused and not cut.
    const struct {
        std::string name;
        const char* status;
    } cases[] = {
        {".hidden.okl", "File Name Begins With A Dot"},
        {std::string(124, 'p') + ".okl", "File Name Longer Than 127 Bytes"},
        {"back\\slash.okl", "File Name Holds A Backslash"},
        {"ends with a dot.", "File Name Ends With A Dot"},
        {" blank.okl", "File Name Begins With A Blank"},
        {"tab\tname.okl", "File Name Holds A Control Character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // The file really exists under the bad name, so the refusal is about the name and not
        // about a file that could not be found.
        const std::string outside = tmp.write("elsewhere/" + c.name, "0 0 0 0\n");
        auto created = make<NerrinNewTeam>();
        chain.files.push_back(outside);
        created->click(NerrinTeamForm::kPaletteBrowse);
        EXPECT_EQ(control(*created, NerrinDialog::kStatus).text, c.status);
        EXPECT_EQ(created->record().paletteFile, "gray_nl2.okl");
        EXPECT_EQ(control(*created, NerrinTeamForm::kPalette).text, "gray_nl2.okl");
        EXPECT_FALSE(exists("palettes/" + c.name));
        EXPECT_TRUE(ended.empty());
        // A file taken by the next Browse takes the word back.
        chain.files.push_back(tmp.write("elsewhere/taken.okl", "0 0 0 0\n"));
        created->click(NerrinTeamForm::kPaletteBrowse);
        EXPECT_EQ(created->record().paletteFile, "taken.okl");
        EXPECT_EQ(control(*created, NerrinDialog::kStatus).text, "");
    }
    // So does it the refusal of a name, and a cancelled choice leaves the word.
    auto created = make<NerrinNewTeam>();
    // Create with no name typed puts a refusal in the status line, which the two Browse clicks
    // below then leave or clear.
    created->click(NerrinTeamForm::kCreate);
    const std::string refusal = control(*created, NerrinDialog::kStatus).text;
    ASSERT_FALSE(refusal.empty());
    // A cancelled choice takes no file, so it has no reason to touch the status line; the logo
    // queued after it does, and the line is emptied.
    chain.files.push_back(std::nullopt);
    created->click(NerrinTeamForm::kLogoBrowse);
    EXPECT_EQ(control(*created, NerrinDialog::kStatus).text, refusal);
    chain.files.push_back(tmp.write("elsewhere/logo.bmp", "BM"));
    created->click(NerrinTeamForm::kLogoBrowse);
    EXPECT_EQ(created->record().logoFile, "logo.bmp");
    EXPECT_EQ(control(*created, NerrinDialog::kStatus).text, "");
}

TEST_F(NerrinDialogsTest, ChoosingATeamToEditOpensTheEditDialog) {
    putTeam("Crew");
    putTeam("Divers");
    load();
    auto dialog = make<NerrinChooseEditTeam>();
    // The second slot is Divers. The choice makes it the current team and opens the edit dialog;
    // with no answer set that child ends with Back, so the list stays open.
    dialog->click(NerrinSlotPages::kFirstTeamSlot + 1);
    EXPECT_EQ(store.currentTeamName(), "Divers");
    EXPECT_EQ(chain.opened, std::vector<NerrinDialogKind>{NerrinDialogKind::EditTeam});
    EXPECT_TRUE(ended.empty());
    // Team management's changes show when it returns to the choose-team dialog.
    auto choose = make<NerrinChooseTeam>();
    chain.answer = [&](NerrinDialogKind) {
        // Plays a team management session that deletes a team and goes back. The list was filled
        // before this, so its second slot is hidden only if the dialog reads the store anew on
        // return.
        store.deleteTeam(store.findTeam("Divers"));
        return NerrinResult::Back;
    };
    choose->click(NerrinChooseTeam::kTeamManagement);
    EXPECT_FALSE(control(*choose, NerrinSlotPages::kFirstTeamSlot + 1).visible);
    EXPECT_TRUE(ended.empty());
}

}  // namespace
}  // namespace qv
