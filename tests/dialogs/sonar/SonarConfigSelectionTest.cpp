// The installed-array selection without its window: the list and its states, the switch with
// its confirmation and the order of what it sends, Done, and the texts per model.

#include <gtest/gtest.h>

#include "core/app/FrameTraits.h"
#include "dialogs/sonar/SonarConfigSelection.h"
#include "tests/dialogs/sonar/FakeSonarOptions.h"

namespace qv {
namespace {

using S = SonarConfigSelection;

// Runs the selection against a fake sonar. The owner's unsettle callback writes into the fake's
// own log, so its place among the commands sent can be checked, and the confirmation is answered
// from a field instead of a message box.
class SelectionTest : public ::testing::Test {
protected:
    // The callbacks capture the fixture and read answer only when asked, so a test may change it
    // after the selection has been built.
    std::unique_ptr<S> make(const SonarOptionTraits& traits = {}, bool externalKavrin = false) {
        S::Owner owner;
        owner.done = [this](bool pending) { doneWith.push_back(pending); };
        owner.unsettle = [this] { sonar.log.push_back("unsettle"); };
        return std::make_unique<S>(sonar, traits, externalKavrin, std::move(owner), [this] {
            ++confirmations;
            return answer;
        });
    }
    static std::string status(const S& s) { return s.find(S::kStatus)->text; }
    static const ui::FormControl& list(const S& s) { return *s.find(S::kChoices); }

    test::FakeSonarOptions sonar;
    bool answer = true;
    int confirmations = 0;
    std::vector<bool> doneWith;
};

TEST_F(SelectionTest, ListStatesFollowTheLinkAndTheChoices) {
    auto s = make();
    sonar.linkWord = 2;  // down
    s->refresh();
    EXPECT_EQ(status(*s), "Sonar Not Connected");
    EXPECT_FALSE(list(*s).visible);
    EXPECT_FALSE(list(*s).enabled);
    // A count of -1 means no list is loaded, as distinct from 0, an empty list received over a
    // working link.
    EXPECT_EQ(s->choiceCount(), -1);

    sonar.linkWord = 3;  // up, the sonar sent an empty list
    s->refresh();
    EXPECT_EQ(status(*s), "No Valid Configurations");
    EXPECT_FALSE(list(*s).visible);

    // Changing the choices alone is not enough: refresh reloads only when the link word or the
    // list version differs from the last time, hence the increment before the next refresh. A test
    // that edits the list later must do the same.
    sonar.choices = {test::FakeSonarOptions::choice("Standard", 1, false), test::FakeSonarOptions::choice("Wide", 2, true)};
    s->refresh();
    EXPECT_EQ(s->choiceCount(), 0) << "the same link word and version: no reload";
    ++sonar.choicesVersion;
    s->refresh();
    EXPECT_EQ(status(*s), "");
    EXPECT_TRUE(list(*s).visible);
    EXPECT_TRUE(list(*s).enabled);
    EXPECT_EQ(list(*s).items, (std::vector<std::string>{"Standard", "Wide"}));
    // The last argument of choice() marks the active record; here that is "Wide" at index 1.
    EXPECT_EQ(list(*s).value, 1) << "the active choice selected";
    EXPECT_EQ(s->activeChoice(), 1);
}

TEST_F(SelectionTest, ChoiceTextEndsAtTheFirstNulWithinItsHundredBytes) {
    // A text of 100 characters fills its field and has no NUL. The configuration bytes start at
    // offset 100, so reading on to the next NUL would add them to the item.
    const std::string full(100, 'x');
    // The explicit length of 9 keeps the NUL inside "Two\0Parts" (3 + 1 + 5); without it the
    // string would end at "Two" and the case would prove nothing.
    sonar.choices = {test::FakeSonarOptions::choice(full, 0xFF, false), test::FakeSonarOptions::choice("Short", 0xFF, false),
                     test::FakeSonarOptions::choice(std::string("Two\0Parts", 9), 1, false)};
    auto s = make();
    s->refresh();
    EXPECT_EQ(list(*s).items, (std::vector<std::string>{full, "Short", "Two"}));
}

TEST_F(SelectionTest, ChoosingTheActiveChoiceSendsNothing) {
    sonar.choices = {test::FakeSonarOptions::choice("A", 1, true), test::FakeSonarOptions::choice("B", 2, false)};
    auto s = make();
    s->refresh();
    // Index 0 is already active and -1 is no selection, so neither may get as far as the
    // confirmation.
    s->selectItem(S::kChoices, 0);
    s->selectItem(S::kChoices, -1);
    EXPECT_EQ(confirmations, 0);
    EXPECT_TRUE(sonar.log.empty());
}

// Confirmed: every slot in use stops pinging, the records go out, then the selection carries
// the chosen record's configuration bytes; the survey-mode models that wait for the new list
// leave the selection unsettled. Until a list with an active choice arrives, further choices
// are ignored.
TEST_F(SelectionTest, ConfirmedSwitchStopsPingingBeforeTheSelection) {
    for (bool unsettles : {false, true}) {
        SCOPED_TRACE(unsettles);
        // The fixture lives through both passes of the loop, so the log, the sent messages and the
        // count of confirmations must start afresh for the exact comparisons below.
        sonar = {};
        confirmations = 0;
        sonar.subsystemSlots = std::vector<SubsystemConfig>(3);
        for (SubsystemConfig& c : sonar.subsystemSlots) c.SonarOn = 1;
        sonar.choices = {test::FakeSonarOptions::choice("A", 1, true), test::FakeSonarOptions::choice("B", 40, false)};
        SonarOptionTraits traits;
        traits.switchUnsettles = unsettles;
        auto s = make(traits);
        s->refresh();
        s->selectItem(S::kChoices, 1);
        EXPECT_EQ(confirmations, 1);
        // The whole log is compared, so order counts: the three slots stop pinging first, then the
        // owner is told to unsettle if the traits ask for it, and the selection is posted last.
        std::vector<std::string> expected = {"slot 0 SonarOn 0", "slot 1 SonarOn 0", "slot 2 SonarOn 0"};
        if (unsettles) expected.push_back("unsettle");
        expected.push_back("post 201");
        EXPECT_EQ(sonar.log, expected);
        ASSERT_EQ(sonar.sent.size(), 1u);
        EXPECT_EQ(sonar.sent[0].subsystem, 0);
        EXPECT_EQ(sonar.sent[0].channel, 0);
        const ArrayChoice& b = sonar.choices[1];
        // A record has its text in bytes 0 to 99 and its configuration in bytes 100 to 355. Only
        // those 256 configuration bytes are sent, without the text.
        EXPECT_EQ(sonar.sent[0].body, std::vector<uint8_t>(b.begin() + 100, b.begin() + 356));
        EXPECT_TRUE(s->switchPending());
        // The choice sent counts as active at once, before the sonar has confirmed it.
        EXPECT_EQ(s->activeChoice(), 1);

        // Pending: ignored, also after a reload whose list has no active choice yet.
        sonar.choices = {test::FakeSonarOptions::choice("A", 1, false), test::FakeSonarOptions::choice("B", 40, false)};
        // The new version forces a reload, so the lines below show that the arrival of a list does
        // not end the pending state by itself; one of its records must be marked active.
        ++sonar.choicesVersion;
        s->refresh();
        // Item 0 differs from the choice sent and would normally ask for confirmation. The count
        // staying at 1 shows that the pending switch blocks it before the question.
        s->selectItem(S::kChoices, 0);
        EXPECT_EQ(confirmations, 1);
        EXPECT_EQ(sonar.sent.size(), 1u);
        EXPECT_EQ(list(*s).value, 1) << "the list goes on showing the choice sent";
        // The sonar's new list marks the chosen one active: choices count again.
        sonar.choices[1] = test::FakeSonarOptions::choice("B", 40, true);
        ++sonar.choicesVersion;
        s->refresh();
        EXPECT_FALSE(s->switchPending());
        // With "B" confirmed as active, "A" is a real change again and brings the second question.
        s->selectItem(S::kChoices, 0);
        EXPECT_EQ(confirmations, 2);
    }
}

TEST_F(SelectionTest, DeclinedSwitchLeavesPingingAndReselectsTheActiveChoice) {
    answer = false;
    sonar.subsystemSlots = std::vector<SubsystemConfig>(2);
    // Only slot 1 pings. Its state must survive the refusal, so nothing may be stopped before the
    // answer is known.
    sonar.subsystemSlots[1].SonarOn = 1;
    sonar.choices = {test::FakeSonarOptions::choice("A", 1, false), test::FakeSonarOptions::choice("B", 2, true)};
    auto s = make();
    s->refresh();
    s->selectItem(S::kChoices, 0);
    EXPECT_EQ(confirmations, 1);
    EXPECT_TRUE(sonar.log.empty());
    EXPECT_EQ(sonar.subsystemSlots[1].SonarOn, 1);
    // The user had picked item 0; after the refusal the list must go back to 1, or it would show
    // an array that is not in use.
    EXPECT_EQ(list(*s).value, 1);
    EXPECT_FALSE(s->switchPending());
    // Done: confirmed and settled.
    s->done();
    // Done hands the pending flag to the owner: false here because the refused switch sent
    // nothing, true further down after a confirmed one.
    EXPECT_EQ(doneWith, std::vector<bool>{false});
    // After a confirmed switch Done leaves the selection to the sonar's new list.
    answer = true;
    s->selectItem(S::kChoices, 0);
    s->done();
    EXPECT_EQ(doneWith, (std::vector<bool>{false, true}));
}

TEST(SelectionTexts, CaptionsDescriptionsAndConfirmationPerModel) {
    test::FakeSonarOptions sonar;
    // Builds a selection just for this call and returns the text by value, so the string outlives
    // it. The empty callbacks are fine because no item is selected and Done is not called.
    auto description = [&](int type, bool external) {
        return S(sonar, frameTraits(SystemType{type}).sonarOptions, external, {}, {}).find(S::kDescription)->text;
    };
    for (int type : {54, 55, 56, 64, 65, 68, 75}) {
        const SonarOptionTraits& t = frameTraits(SystemType{type}).sonarOptions;
        EXPECT_EQ(S::caption(t), "Select Installed Survey Mode") << type;
        EXPECT_EQ(arraySwitchTexts(t).caption, "Configure Survey Mode");
        EXPECT_EQ(arraySwitchTexts(t).switchButton, "Switch Survey Mode");
        EXPECT_EQ(arraySwitchTexts(t).keepButton, "Keep Current Survey Mode");
    }
    EXPECT_EQ(description(75, false), "This control reconfigures the sonar processing to use the Survey Mode specified.");
    // With an external Kavrin, type 68 gets the plain survey mode text; without one it gets the
    // model instructions and the transmitter warning.
    EXPECT_EQ(description(68, true), description(75, false));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // text begins with these words.
    EXPECT_EQ(description(68, false).rfind("Select the proper Kavrin model", 0), 0u);
    EXPECT_NE(description(68, false).find("\n\n\nWarning:  Choosing the wrong transmitter can damage the sonar system."),
              std::string::npos);

    const SonarOptionTraits& bathy = frameTraits(SystemType{26}).sonarOptions;
    EXPECT_EQ(S::caption(bathy), "Select Installed Array");
    EXPECT_EQ(arraySwitchTexts(bathy).caption, "Configure Sonar Arrays");
    EXPECT_EQ(arraySwitchTexts(bathy).switchButton, "Switch Sonar Arrays");
    EXPECT_EQ(arraySwitchTexts(bathy).keepButton, "Use Current Arrays");
    EXPECT_NE(description(26, false).find("bathymetric arrays specified"), std::string::npos);
    // Type 75 shares the survey mode wording with 64, 65 and 68 but does not unsettle, so the
    // wording cannot be used to tell which types wait for a new list.
    EXPECT_FALSE(frameTraits(SystemType{75}).sonarOptions.switchUnsettles);
    for (int type : {64, 65, 68}) EXPECT_TRUE(frameTraits(SystemType{type}).sonarOptions.switchUnsettles) << type;
    S s(sonar, bathy, false, {}, {});
    EXPECT_EQ(s.toolTip(S::kChoices), "Select an Array Configuration");
    // An id without a tool tip yields a visible placeholder carrying the id, not an empty string.
    EXPECT_EQ(s.toolTip(1724), "missing toolTip: 1724");
}

}  // namespace
}  // namespace qv
