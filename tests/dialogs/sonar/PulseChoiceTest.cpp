/*
 * Exercises the model that offers a list of pulses in a combo control and turns a combo index back
 * into a pulse. A test builds its list with the helpers below and lets fill write the items and
 * the selected index into a form control; choose, entry and stale then answer from what that fill
 * offered. The edges matter most here: a limit of thirty offered entries, a list ended early by an
 * empty name, a filter that shifts the indices, and texts that fill their fields without a
 * terminating NUL.
 */
#include "dialogs/sonar/PulseChoice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ui/FormModel.h"

namespace qv {
namespace {

// Zero-initialises the entry, then copies at most the field size, so shorter texts end in NUL
// while a text as long as its field or longer leaves no terminator at all.
PulseEntry pulse(const std::string& name, const std::string& description, uint16_t packedCount = 0) {
    PulseEntry e{};
    std::memcpy(e.name, name.data(), std::min(name.size(), sizeof e.name));
    std::memcpy(e.description, description.data(), std::min(description.size(), sizeof e.description));
    e.packedCount = packedCount;
    return e;
}

// Gives entry i the name "P" plus i, so no name is empty and a name tells its list index: "P31"
// sits at index 31.
PulseList numbered(int count) {
    PulseList list;
    for (int i = 0; i < count; ++i) list.push_back(pulse("P" + std::to_string(i), "Pulse " + std::to_string(i)));
    return list;
}

TEST(PulseChoice, offersTheDescriptionsAndSelectsTheStoredPulse) {
    PulseList list{pulse("A", "first"), pulse("B", "second"), pulse("C", "third")};
    PulseChoice choice;
    ui::FormControl combo;
    // The old item must disappear, which shows that fill replaces the items and does not append to
    // them.
    combo.items = {"left over"};
    ASSERT_TRUE(choice.fill(&list, "B", combo));
    EXPECT_EQ(combo.items, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(combo.value, 1);
    EXPECT_EQ(choice.lastName(), "B");
    // Staleness is judged against the name given to the last fill: "B" was just filled, so only a
    // different stored name such as "C" calls for another one.
    EXPECT_FALSE(choice.stale("B"));
    EXPECT_TRUE(choice.stale("C"));

    ASSERT_TRUE(choice.fill(&list, "unknown", combo));
    EXPECT_EQ(combo.value, -1) << "no entry carries the stored name";
}

TEST(PulseChoice, aLaterEntryOfTheSameNameWins) {
    // Both entries match the stored name "A"; index 1 is expected, so the search may not stop at
    // its first match.
    PulseList list{pulse("A", "one"), pulse("A", "two")};
    PulseChoice choice;
    ui::FormControl combo;
    choice.fill(&list, "A", combo);
    EXPECT_EQ(combo.value, 1);
}

TEST(PulseChoice, offersAtMostThirtyAndStopsAtAnEmptyName) {
    PulseChoice choice;
    ui::FormControl combo;
    PulseList many = numbered(35);
    // The list does hold "P31", but the offered indices end at 29, so the stored name finds no
    // match and the selection is -1.
    choice.fill(&many, "P31", combo);
    EXPECT_EQ(combo.items.size(), 30u);
    EXPECT_EQ(combo.value, -1) << "entry 31 is never offered";

    PulseList gap = numbered(5);
    // A zeroed entry has an empty name and ends the list. Only "P0" and "P1" are offered, and "P3"
    // behind the gap cannot be selected although it is in the list.
    gap[2] = PulseEntry{};
    choice.fill(&gap, "P3", combo);
    EXPECT_EQ(combo.items.size(), 2u);
    EXPECT_EQ(combo.value, -1);
}

TEST(PulseChoice, withoutAListNothingChanges) {
    PulseChoice choice;
    ui::FormControl combo;
    combo.items = {"kept"};
    combo.value = 0;
    EXPECT_FALSE(choice.fill(nullptr, "A", combo));
    EXPECT_EQ(combo.items, std::vector<std::string>{"kept"});
    EXPECT_EQ(combo.value, 0);
    EXPECT_EQ(choice.lastName(), "");
}

TEST(PulseChoice, aFilteredEntryTakesNoComboIndex) {
    // The filter passes 2 << 4 and 4 << 4 but rejects 0 and 16, which is 1 << 4. The entries at
    // list indices 1 and 3 therefore become combo indices 0 and 1, and entry() must be asked with
    // the combo index.
    PulseList list{pulse("S1", "single"), pulse("M2", "double", 2 << 4), pulse("S2", "single again", 16),
                   pulse("M4", "quad", 4 << 4)};
    PulseChoice choice;
    ui::FormControl combo;
    choice.fill(&list, "M4", combo, isMultiPulseEntry);
    EXPECT_EQ(combo.items, (std::vector<std::string>{"double", "quad"}));
    EXPECT_EQ(combo.value, 1);
    ASSERT_NE(choice.entry(1), nullptr);
    EXPECT_EQ(choice.entry(1)->nameText(), "M4");
}

TEST(PulseChoice, theFilterCountsThirtyOfferedEntriesNotThirtyScanned) {
    PulseList list;
    // Odd entries get 32 and pass the filter, which makes 20 of the 40. A limit on scanned entries
    // would stop after index 29 and offer only 15.
    for (int i = 0; i < 40; ++i) list.push_back(pulse("P" + std::to_string(i), "d", i % 2 ? 32 : 0));
    PulseChoice choice;
    ui::FormControl combo;
    choice.fill(&list, "", combo, isMultiPulseEntry);
    EXPECT_EQ(combo.items.size(), 20u);
    // All 60 added entries pass as well, so 80 qualify and the limit of thirty offered entries is
    // what cuts the list.
    for (int i = 0; i < 60; ++i) list.push_back(pulse("Q" + std::to_string(i), "d", 48));
    choice.fill(&list, "", combo, isMultiPulseEntry);
    EXPECT_EQ(combo.items.size(), 30u);
}

TEST(PulseChoice, aChoiceChangesThePulseOnlyForAnOfferedNonEmptyOtherName) {
    PulseList list{pulse("A", "a"), pulse("B", "b")};
    PulseChoice choice;
    ui::FormControl combo;
    choice.fill(&list, "A", combo);

    struct Case {
        int index;
        bool changes;
    };
    // Without a change: -1 is no selection, 0 is the current name "A", 2 lies just past the two
    // entries, and 29 and 30 straddle the limit of thirty. Index 1 comes last because a successful
    // choice also moves lastName to "B".
    for (const Case& c : {Case{-1, false}, Case{0, false}, Case{2, false}, Case{29, false}, Case{30, false},
                          Case{1, true}}) {
        std::optional<PulseEntry> chosen = choice.choose(c.index, "A");
        EXPECT_EQ(chosen.has_value(), c.changes) << "index " << c.index;
        if (chosen) EXPECT_EQ(chosen->nameText(), "B");
    }
    EXPECT_EQ(choice.lastName(), "B");
}

TEST(PulseChoice, aNameFillingItsWholeFieldStaysWithinItAndIsCopiedWhole) {
    std::string longName(kPulseNameChars, 'N');
    std::string longDescription(300, 'D');  // cut to its 256-byte field by the constructor
    PulseEntry e = pulse(longName, longDescription);
    // Non-NUL bytes behind the description make an overrun visible: reading past the field would
    // yield more than 256 characters.
    std::memset(e.rest, 'X', sizeof e.rest);
    e.flags = 0x58585858;  // bytes right after the description are not NUL either
    PulseList list{e};
    PulseChoice choice;
    ui::FormControl combo;
    choice.fill(&list, longName, combo);
    ASSERT_EQ(combo.items.size(), 1u);
    EXPECT_EQ(combo.items[0], std::string(256, 'D'));
    EXPECT_EQ(combo.value, 0);

    SubsystemConfig config{};
    // The copy has to keep the last character too. If it gave that place to a terminator, the
    // stored name would be one character shorter than the list's and would never match it again.
    copyPulseName(config.Pulse, e);
    EXPECT_EQ(fixedText(config.Pulse), longName) << "the stored name must compare equal at the next refresh";
}

}  // namespace
}  // namespace qv
