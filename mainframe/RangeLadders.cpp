/*
 * Steps a sonar range or ping rate one press up or down and maps toolbar box, gain set and layout
 * codes to fixed numbers. stepRange picks the ladder: four ladders search a list of rungs through
 * stepOnRungs, and two look the whole metre value up in from-to pairs through stepByTable. Survey
 * units take another path, where rangeAsWholeUnits makes the whole number that stepRangeInUnits
 * steps. No state is kept between calls.
 */
#include "mainframe/RangeLadders.h"

#include <span>

#include "common/numeric/SaturatingInt.h"
#include "common/survey/SurveyUnits.h"

namespace qv {

namespace {

constexpr float kCommonRungs[] = {5, 10, 15, 25, 50, 75, 100, 125, 150, 200, 250, 300, 400, 500, 750, 1000, 1250, 1500};
constexpr float kYardRungs[] = {25, 50, 75, 100, 125, 150, 200, 250, 300, 400, 500, 750, 1000, 1250, 1500};
constexpr float kWideRungs[] = {5, 10, 15, 25, 50, 75, 100, 125, 150, 200, 300, 400, 600, 1000};
constexpr float kShortRungs[] = {5, 10, 15, 25, 50, 75, 100, 125, 150, 200, 250};

constexpr double kYardsPerMetre = 1.09361;

// Down: the largest rung k with value > k + margin, else the bottom rung. Up: the first rung k
// with value < k - margin, else the top rung.
float stepOnRungs(std::span<const float> rungs, double value, int direction, double margin) {
    // The first match from the top is the nearest rung below, which holds only while the rungs
    // ascend. On the common rungs with no margin, 110 gives 100, and 100 gives 75 because the
    // comparison is strict.
    if (direction < 0) {
        for (auto it = rungs.rbegin(); it != rungs.rend(); ++it)
            if (value > *it + margin) return *it;
        return rungs.front();
    }
    for (float rung : rungs)
        if (value < rung - margin) return rung;
    return rungs.back();
}

double whole(float metres) {
    return static_cast<double>(saturatingInt<long long>(metres));
}

struct Step {
    int from;
    int to;
};

// The fixed tables: an exact whole value found gives its neighbour, any other gives 100.
int stepByTable(std::span<const Step> table, float metres) {
    const long long r = saturatingInt<long long>(metres);
    for (const Step& s : table)
        if (s.from == r) return s.to;
    // This is also the regular step for values the tables leave out: 125 going down and 75 going
    // up have no entry and reach 100 here, so changing the fallback would break those steps. An
    // odd range such as 40 goes to 100 in both directions.
    return 100;
}

constexpr Step kType1Down[] = {{25, 25}, {50, 25}, {75, 50}, {100, 75}, {150, 125},
                               {200, 150}, {250, 200}, {300, 250}, {350, 300}};
constexpr Step kType1Up[] = {{25, 50}, {50, 75}, {100, 125}, {125, 150}, {150, 200},
                             {200, 250}, {250, 300}, {300, 350}, {350, 350}};
constexpr Step kTesmirDown[] = {{50, 50}, {75, 50}, {100, 75}, {150, 125}, {200, 150}, {250, 200}, {300, 250}};
constexpr Step kTesmirUp[] = {{50, 75}, {100, 125}, {125, 150}, {150, 200}, {200, 250}, {250, 300}, {300, 300}};

bool within(int value, int low, int high) {
    return value >= low && value <= high;
}

}  // namespace

float stepRangeCommon(float metres, int direction) {
    return stepOnRungs(kCommonRungs, whole(metres), direction, direction < 0 ? 0.0 : 0.1);
}

float stepRangeType1(float metres, int direction) {
    return static_cast<float>(stepByTable(direction < 0 ? std::span<const Step>(kType1Down) : kType1Up, metres));
}

float stepRangeTesmir(float metres, int direction) {
    return static_cast<float>(stepByTable(direction < 0 ? std::span<const Step>(kTesmirDown) : kTesmirUp, metres));
}

float stepRangeYards(float metres, int direction) {
    // A range of 91.44 m converts to about 99.9997 yards. The 0.1 margin lets the upward step
    // treat that as rung 100 and go on to 125; without it the result would be 100 again and the
    // range would seem stuck.
    const double yards = metres * kYardsPerMetre;
    if (direction < 0) return stepOnRungs(kYardRungs, static_cast<double>(saturatingInt<long long>(yards)), -1, 0.1);
    return stepOnRungs(kYardRungs, yards, 1, 0.1);
}

float stepRange2Wide(float metres, int direction) {
    // Up: the first rung at least one metre above the whole range.
    return stepOnRungs(kWideRungs, whole(metres), direction, direction < 0 ? 0.1 : 0.5);
}

float stepRange2Short(float metres, int direction) {
    return stepOnRungs(kShortRungs, whole(metres), direction, direction < 0 ? 0.1 : 0.5);
}

int stepRangeInUnits(int units, int direction) {
    return saturatingInt(stepOnRungs(kCommonRungs, units, direction, 0.0));
}

int rangeAsWholeUnits(float metres, int rangeUnits) {
    if (rangeUnits < SurveyUnitsMetres || rangeUnits > SurveyUnitsYards) return 0;
    return saturatingInt(metresToRangeUnits(metres, rangeUnits) + 0.5f);
}

float stepRate(float hertz, int direction) {
    if (direction < 0) {
        // From 2 the rate falls through 1, 0.5, 0.25 and 0.125 to 0.1, where the floor holds it; 3
        // still loses a whole hertz and gives 2.
        if (hertz <= 2.0f) {
            const float halved = hertz / 2.0f;
            return halved <= 0.1f ? 0.1f : halved;
        }
        return hertz - 1.0f;
    }
    if (hertz <= 0.5f) return hertz * 2.0f;
    // Doubling from 0.1 passes 0.2 and 0.4 to 0.8, which snaps to 1 here so that the whole-hertz
    // steps start from a whole number.
    if (hertz < 1.0f) return 1.0f;
    const float raised = hertz + 1.0f;
    return raised >= 50.0f ? 50.0f : raised;
}

float stepRange(RangeLadder ladder, float metres, int direction) {
    switch (ladder) {
        case RangeLadder::Common: return stepRangeCommon(metres, direction);
        case RangeLadder::Type1: return stepRangeType1(metres, direction);
        case RangeLadder::Tesmir: return stepRangeTesmir(metres, direction);
        case RangeLadder::Yards: return stepRangeYards(metres, direction);
        case RangeLadder::Wide: return stepRange2Wide(metres, direction);
        case RangeLadder::Short: return stepRange2Short(metres, direction);
        case RangeLadder::SurveyUnits:
        case RangeLadder::None: break;
    }
    return metres;
}

int rangeBoxTightHigh(int boxId, const QuickControlTraits& traits) {
    switch (boxId) {
        case 1124:
        case 1765:
        case 1788:
        case 1789: return 1;
        case 1216: return traits.tight1216 ? 1 : 0;
        case 1275: return traits.tight1275 ? 1 : 0;
        default: return 0;
    }
}

std::optional<int> gainSetChannel(GainSet set, int kind) {
    // The sets serve different kinds: kind 1 gives set A channel 2 and set B none, kind 5 gives
    // them 0 and 1, and set C uses channel 0 whatever the kind.
    switch (set) {
        case GainSet::A:
            if (kind == 4 || kind == 5) return 0;
            if (within(kind, 1, 3) || kind == 6 || kind == 7) return 2;
            return std::nullopt;
        case GainSet::B:
            if (kind == 5) return 1;
            if (kind == 2 || kind == 3 || kind == 6 || kind == 7) return 3;
            return std::nullopt;
        case GainSet::C: return 0;
    }
    return std::nullopt;
}

std::span<const int> gainSetBoxes(GainSet set, bool third) {
    // The arrays are static because the returned span only points at them. The third box stands
    // last in sets A and B, so taking the first two leaves it out.
    static constexpr int kA[] = {0, 1, 6};
    static constexpr int kB[] = {2, 3, 7};
    static constexpr int kC[] = {4, 5};
    switch (set) {
        case GainSet::A: return std::span<const int>(kA).first(third ? 3 : 2);
        case GainSet::B: return std::span<const int>(kB).first(third ? 3 : 2);
        case GainSet::C: return kC;
    }
    return {};
}

int speedCorrectionViewChannel(int displayLayout, bool high) {
    // The three-frequency layouts show low and high in view channels 3 and 4; the others in 0
    // and 1.
    if (displayLayout == 10) return high ? 4 : 3;
    return high ? 1 : 0;
}

}  // namespace qv
