// The main frame's range ladders, rate steps, the ladder each system type's buttons use, the
// range boxes' tight bounds and the gain sets' channels.
#include <gtest/gtest.h>

#include "mainframe/RangeLadders.h"

namespace qv {
namespace {

// Checks the pure lookups behind the frame's range, rate and gain controls, without building a
// window. Most tests are tables: a row holds an input and its expected result, and one loop runs
// the rows through the function. Stepping tests pass a current value and a direction, while the
// others go from a system type through frameTraits to its quick settings, or straight from a gain
// kind to a channel. The tests share no state, so their order is free.
struct LadderCase {
    RangeLadder ladder;
    // In metres even on the Yards ladder, whose result is in yards: 1143 m is 1250 yd, so a step
    // up expects 1500.
    float from;
    // -1 steps down and 1 steps up.
    int direction;
    float to;
};

TEST(RangeLaddersTest, StepsAlongEachLadder) {
    using L = RangeLadder;
    // Out-of-range starts land on the nearest end whatever the direction, so Common takes 3 down
    // to 5 and Short takes 1500 down to 250. The fraction is dropped before comparing: 100.9
    // counts as 100 and steps down to 75, not 100.
    const LadderCase cases[] = {
        // The common ladder compares the whole range.
        {L::Common, 1501, -1, 1500}, {L::Common, 1500, -1, 1250}, {L::Common, 7, -1, 5}, {L::Common, 10, -1, 5},
        {L::Common, 3, -1, 5}, {L::Common, 5, 1, 10}, {L::Common, 1250, 1, 1500}, {L::Common, 1500, 1, 1500},
        {L::Common, 100.9f, 1, 125}, {L::Common, 100.9f, -1, 75},
        // Type 1 by exact whole value; anything off the table gives 100.
        {L::Type1, 125, -1, 100}, {L::Type1, 75, 1, 100}, {L::Type1, 350, 1, 350}, {L::Type1, 25, -1, 25},
        {L::Type1, 350, -1, 300}, {L::Type1, 300, 1, 350}, {L::Type1, 42, 1, 100},
        {L::Tesmir, 75, -1, 50}, {L::Tesmir, 125, -1, 100}, {L::Tesmir, 300, 1, 300}, {L::Tesmir, 75, 1, 100},
        // Yards: 91.44 m is 100 yd, whose whole value rounds down to 99.
        {L::Yards, 91.44f, -1, 75}, {L::Yards, 20, -1, 25}, {L::Yards, 91.44f, 1, 125}, {L::Yards, 1143, 1, 1500},
        {L::Wide, 600, 1, 1000}, {L::Wide, 1000, 1, 1000}, {L::Wide, 599, 1, 600}, {L::Wide, 1000, -1, 600},
        {L::Wide, 3, -1, 5},
        {L::Short, 250, 1, 250}, {L::Short, 200, 1, 250}, {L::Short, 3, -1, 5}, {L::Short, 1500, -1, 250},
    };
    for (const LadderCase& c : cases) {
        // All rows share one assertion, so the trace is what identifies the failing row.
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.ladder) << " from " << c.from << " dir " << c.direction);
        EXPECT_FLOAT_EQ(stepRange(c.ladder, c.from, c.direction), c.to);
    }
}

TEST(RangeLaddersTest, SurveyUnitsStepOnTheCommonRungs) {
    // 100 m is 328 ft: down to 300; 300 m is 984 ft: up to 1000.
    EXPECT_EQ(rangeAsWholeUnits(100, 1), 328);
    EXPECT_EQ(stepRangeInUnits(328, -1), 300);
    EXPECT_EQ(rangeAsWholeUnits(300, 1), 984);
    EXPECT_EQ(stepRangeInUnits(984, 1), 1000);
    EXPECT_EQ(stepRangeInUnits(4, 1), 5);
    EXPECT_EQ(stepRangeInUnits(1250, 1), 1500);
    // Above the top rung, a step down stops at 1500 and does not skip to 1250.
    EXPECT_EQ(stepRangeInUnits(1501, -1), 1500);
    EXPECT_EQ(stepRangeInUnits(10, -1), 5);
    EXPECT_EQ(rangeAsWholeUnits(100, 2), 109);
    // Conversion rounds to nearest, whereas stepRange drops the fraction.
    EXPECT_EQ(rangeAsWholeUnits(99.6f, 0), 100);
    EXPECT_EQ(rangeAsWholeUnits(100, 7), 0) << "no unit";
}

TEST(RangeLaddersTest, RateSteps) {
    // The step size depends on the start: 0.3 rises by 0.3, 0.5 goes straight to 1.0, 2.5 rises by
    // 1, and 49.5 lands on 50.0.
    const struct {
        float from;
        int direction;
        float to;
    } cases[] = {{2.0f, -1, 1.0f}, {0.15f, -1, 0.1f}, {5.0f, -1, 4.0f},   {0.3f, 1, 0.6f},
                 {0.7f, 1, 1.0f},  {49.5f, 1, 50.0f}, {2.5f, 1, 3.5f}, {0.5f, 1, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(stepRate(c.from, c.direction), c.to) << c.from << " " << c.direction;
}

TEST(RangeLaddersTest, ButtonsFollowTheSystemTypesLadder) {
    using L = RangeLadder;
    const struct {
        int type;
        L slot1;
        L slot2;
    } cases[] = {{1, L::Type1, L::None},   {18, L::Yards, L::None},       {27, L::Tesmir, L::None},
                 {33, L::Tesmir, L::None}, {62, L::SurveyUnits, L::SurveyUnits}, {4, L::Common, L::Wide},
                 {26, L::Common, L::Short}, {12, L::Common, L::None},     {75, L::Common, L::None},
                 {67, L::Common, L::Wide}, {2, L::None, L::None},         {48, L::None, L::None}};
    for (const auto& c : cases) {
        EXPECT_EQ(frameTraits(SystemType{c.type}).quick.slot1Ladder, c.slot1) << c.type;
        EXPECT_EQ(frameTraits(SystemType{c.type}).quick.slot2Ladder, c.slot2) << c.type;
    }
}

TEST(RangeLaddersTest, TightBoundsAndGainSetChannels) {
    // The answer depends on box and type together: box 1216 gives 0 for type 4 but 1 for type 26.
    const auto tight = [](int box, int type) { return rangeBoxTightHigh(box, frameTraits(SystemType{type}).quick); };
    EXPECT_EQ(tight(1124, 4), 1);
    EXPECT_EQ(tight(1216, 4), 0);
    EXPECT_EQ(tight(1216, 26), 1);
    EXPECT_EQ(tight(1275, 13), 1);
    EXPECT_EQ(tight(1275, 14), 0);
    EXPECT_EQ(tight(1072, 26), 0);

    using G = GainSet;
    const struct {
        int kind;
        // An empty value means the set has no channel for that kind, which differs from channel 0,
        // as kind 4 has for set A.
        std::optional<int> a, b;
    } cases[] = {{1, 2, std::nullopt}, {2, 2, 3}, {3, 2, 3}, {4, 0, std::nullopt}, {5, 0, 1},
                 {6, 2, 3}, {7, 2, 3}, {8, std::nullopt, std::nullopt}, {10, std::nullopt, std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(gainSetChannel(G::A, c.kind), c.a) << c.kind;
        EXPECT_EQ(gainSetChannel(G::B, c.kind), c.b) << c.kind;
        // Set C stays on channel 0 even for kinds 8 and 10, where A and B have none.
        EXPECT_EQ(gainSetChannel(G::C, c.kind), 0);
    }
}

}  // namespace
}  // namespace qv
