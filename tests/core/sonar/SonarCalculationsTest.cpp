/*
 * Checks the arithmetic behind the sonar commands and the parsing of pulse lists and tables,
 * without a controller or a network. Plain records go in and numbers or parsed entries come out,
 * mostly through tables of cases with one row per branch. The tests share no state, so they can
 * run in any order. Pulse entries are either built directly, for the selection and coupling rules,
 * or parsed from message bodies made from descriptors, for the field mapping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/sonar/SonarCalculations.h"
#include "tests/core/sonar/SonarTestSupport.h"

namespace qv::test {
namespace {

// Fills in nothing but the name, so the remaining fields keep their descriptor defaults.
Descriptor named(std::string name) {
    Descriptor d;
    d.name = std::move(name);
    return d;
}

TEST(SonarCommandValues, RangePingRateAndPulsePower) {
    SubsystemConfig c;
    c.PingRate = 75.0f;
    // The value is the range in thousandths times divisor and retardation: 75 x 2 x 1.5 gives
    // 225000. A divisor outside 1..4 drops both factors, so 4.5 with retardation 2 still gives
    // 75000.
    struct Case { float divisor, retardation; int32_t expected; } cases[] = {
        {1.0f, 1.0f, 75000}, {2.0f, 1.5f, 225000}, {4.0f, 1.0f, 300000},
        {0.5f, 1.0f, 75000},  // outside 1..4: the plain range
        {4.5f, 2.0f, 75000},
    };
    for (const Case& k : cases) {
        c.PingRateDivisor = k.divisor;
        c.RetardationFactor = k.retardation;
        EXPECT_EQ(rangeCommandValue(c), k.expected) << k.divisor << " " << k.retardation;
    }
    // 12.3456 becomes 12345.6 thousandths, and the fraction is cut off, not rounded.
    c.PingRate = 12.3456f;
    EXPECT_EQ(pingRateCommandValue(c), 12345);

    // The two percentages are multiplied and sent in tenths of a percent: 80 x 100 / 10 = 800, and
    // 50 x 33 / 10 = 165.
    EXPECT_EQ(pulsePowerCommandValue(80.0f, 100.0f), 800);
    EXPECT_EQ(pulsePowerCommandValue(50.0f, 33.0f), 165);
    EXPECT_EQ(pulsePowerCommandValue(-1.0f, -1.0f), 0);  // initial values: 0.1 truncated
}

// The values the sonar is sent saturate instead of overflowing (the conversion itself is
// tested with common/numeric).
TEST(SonarCommandValues, ConversionsSaturateInsteadOfOverflowing) {
    SubsystemConfig c;
    c.PingRate = 1e30f;
    EXPECT_EQ(pingRateCommandValue(c), std::numeric_limits<int32_t>::max());
    c.PingRate = -1e30f;
    EXPECT_EQ(pingRateCommandValue(c), std::numeric_limits<int32_t>::min());
    // NaN has no nearest integer to saturate to, so it gets a fixed result of 0.
    c.PingRate = std::nanf("");
    EXPECT_EQ(pingRateCommandValue(c), 0);
    // Negative values are cut towards zero as well: -2999.9 becomes -2999.
    c.PingRate = -2.9999f;
    EXPECT_EQ(pingRateCommandValue(c), -2999);
}

TEST(SampleCounts, ByRuleOfTheSystemType) {
    SubsystemConfig c;
    c.ADCDelay = 10.0f;
    c.ADCDepth = 7.0f;
    c.PingRate = 75.0f;
    // 750000 x metres / (1500 x 500): one sample per metre.
    const int32_t rate = 750000;
    // With one sample per metre, delay 10 gives start 10 and depth 7 gives window 8. Where the
    // range is used instead, start is 0 and 75 is made even as 76. The buffer holds twice the
    // window, and a window of 0 gets a buffer of 250000.
    struct Case { int type, slot; uint32_t start, window, buffer; bool adcWindow; } cases[] = {
        {4, 0, 10, 8, 16, false},          // window 7 made even
        {4, 1, 0, 76, 152, false},         // side-scan slot: the range
        {54, 3, 0, 76, 152, false},
        {5, 0, 10, 8, 16, false},
        {5, 1, 0, 0, 250000, false},       // sub-bottom types: other slots get nothing
        {68, 2, 0, 0, 250000, false},
        {49, 0, 10, 8, 16, true},          // ADC window first
        {64, 0, 10, 8, 16, true},
        {64, 1, 0, 0, 250000, false},
        {27, 0, 0, 76, 152, false},        // all others: the range on every slot
        {66, 3, 0, 76, 152, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "type " << k.type << " slot " << k.slot);
        const SampleCountValues v = sampleCountValues(SystemType{k.type}, k.slot, c, rate, 1500.0f);
        EXPECT_EQ(v.start, k.start);
        EXPECT_EQ(v.window, k.window);
        EXPECT_EQ(v.bufferSize, k.buffer);
        EXPECT_EQ(v.adcWindowFirst, k.adcWindow);
    }
    // A sound speed that never loaded gives no samples, not a division by zero.
    const SampleCountValues none = sampleCountValues(SystemType{4}, 1, c, rate, 0.0f);
    EXPECT_EQ(none.window, 0u);
    EXPECT_EQ(none.bufferSize, 250000u);
}

TEST(AutoPulseSelection, EveryBranch) {
    // u = (t / maxRate - C x 0.00125) x 750
    const PulseEntry single10 = tableEntry("S10", 0, 10.0f, 0.0f);      // t 1, u 75
    const PulseEntry single20 = tableEntry("S20", 0, 20.0f, 0.0f);      // t 1, u 37.5
    const PulseEntry weighted = tableEntry("W20", 0, 20.0f, 10.0f);     // t 1, u 28.125
    const PulseEntry double20 = tableEntry("D20", 2 << 4, 20.0f, 0.0f); // t 2, u 75
    const PulseEntry triple20 = tableEntry("T20", 3 << 4, 20.0f, 0.0f); // t 3, u 112.5
    const PulseEntry quad40 = tableEntry("Q40", 4 << 4, 40.0f, 0.0f);   // t 4, u 75
    const PulseEntry noRate = tableEntry("N", 0, 0.0f, 0.0f);
    const PulseEntry slow = tableEntry("SLOW", 0, 0.25f, 0.0f);         // u 3000
    // The expected value is an index into the entries, or -1 for no choice. An entry serves a
    // range that is at least its u: at range 50, single10 with u 75 is out and single20 with 37.5
    // is chosen. At range 200 both double20 and triple20 serve, but limit code 2 shuts out the
    // three-pulse entry.
    struct Case {
        const char* what;
        PulseList entries;
        float range;
        int32_t multi, autoLimit;
        int expected;
    } cases[] = {
        {"no entries", {}, 100.0f, 0, 0, -1},
        {"one that serves the range", {single10}, 100.0f, 0, 0, 0},
        {"none serves: the shortest fallback", {single10, single20}, 20.0f, 0, 0, 1},
        {"more pulses preferred", {single20, double20}, 100.0f, 0, 0, 1},
        {"limit code 1 allows one pulse", {single20, double20}, 100.0f, 1, 0, 0},
        {"limit code 1 from the second limit", {single20, double20}, 100.0f, 0, 1, 0},
        {"limit code 2 allows two", {double20, triple20}, 200.0f, 2, 0, 0},
        {"limit code 3 allows three", {triple20, quad40}, 200.0f, 3, 0, 0},
        {"no limit allows four", {triple20, quad40}, 200.0f, 0, 0, 1},
        {"equal count, larger weight wins", {single20, weighted}, 100.0f, 0, 0, 1},
        {"equal count, smaller weight loses", {weighted, single20}, 100.0f, 0, 0, 0},
        {"no rate is never chosen", {noRate}, 100.0f, 0, 0, -1},
        {"fallback only below 2000 m", {slow}, 100.0f, 0, 0, -1},
        {"a best entry beats the fallback", {single10, single20}, 50.0f, 0, 0, 1},
    };
    for (const Case& k : cases)
        EXPECT_EQ(autoSelectPulse(k.entries, k.range, k.multi, k.autoLimit), k.expected) << k.what;
}

TEST(CouplingRatio, EveryBranch) {
    // R0 is 750 / maxRate, here 750 / 5.
    const PulseEntry pulse5 = tableEntry("P5", 0, 5.0f, 0.0f);  // R0 = 150 m
    const PulseEntry pulse4 = tableEntry("P4", 0, 4.0f, 0.0f);
    const PulseEntry pulse0 = tableEntry("P0", 0, 0.0f, 0.0f);
    // A party is its slot, range (1) or rate (0), and the value. The ratio is multiplied by n
    // before it is rounded up: ranges 60 and 100 with n 2 give 3.33, so 4. For slot 0 the selected
    // pulse bounds the value, a range from below by R0 and a rate from above by maxRate: with
    // pulse5 a slave range of 100 counts as 150, and 150 / 100 x 2 = 3. The result does not fall
    // below 1, which also stands in where a divisor would be 0.
    struct Case {
        const char* what;
        CouplingParty master, slave;
        int n;
        const PulseEntry* slot0;
        int32_t expected;
    } cases[] = {
        // master by range, slave by range
        {"range/range", {1, 1, 50}, {2, 1, 200}, 1, nullptr, 4},
        {"range/range, slave shorter", {1, 1, 100}, {2, 1, 50}, 1, nullptr, 1},
        {"range/range, slave slot 0 with R0", {1, 1, 100}, {0, 1, 100}, 2, &pulse5, 3},
        {"range/range, slave slot 0 without pulse", {1, 1, 60}, {0, 1, 100}, 2, nullptr, 4},
        {"range/range, master slot 0 with R0", {0, 1, 50}, {2, 1, 400}, 1, &pulse5, 3},
        {"range/range, master range 0", {1, 1, 0}, {2, 1, 400}, 1, nullptr, 1},
        // master by rate, slave by range
        {"rate/range, no master rate", {1, 0, 0}, {2, 1, 200}, 1, nullptr, 1},
        {"rate/range", {1, 0, 10}, {2, 1, 200}, 1, nullptr, 4},
        {"rate/range, slave shorter", {1, 0, 10}, {2, 1, 50}, 1, nullptr, 1},
        {"rate/other", {1, 0, 10}, {2, 2, 200}, 1, nullptr, 4},
        {"rate/range, master slot 0 with R0", {0, 0, 10}, {2, 1, 400}, 1, &pulse5, 3},
        // master by rate, slave by rate
        {"rate/rate", {1, 0, 20}, {2, 0, 5}, 1, nullptr, 4},
        {"rate/rate, slave faster", {1, 0, 5}, {2, 0, 20}, 1, nullptr, 1},
        {"rate/rate, slave rate 0", {1, 0, 20}, {2, 0, 0}, 1, nullptr, 1},
        {"rate/rate, slave slot 0 capped", {1, 0, 10}, {0, 0, 10}, 1, &pulse4, 3},
        {"rate/rate, master slot 0 capped", {0, 0, 20}, {2, 0, 2}, 1, &pulse4, 2},
        {"rate/rate, slave slot 0 pulse without rate", {1, 0, 10}, {0, 0, 10}, 1, &pulse0, 1},
        // every other case
        {"range/rate, no slave rate", {1, 1, 20}, {2, 0, 0}, 1, nullptr, 1},
        {"range/rate", {1, 1, 20}, {2, 0, 10}, 1, nullptr, 4},
        {"range/rate, slave slot 0 capped", {1, 1, 20}, {0, 0, 10}, 2, &pulse5, 15},
        {"range/rate, master slot 0 with R0", {0, 1, 20}, {2, 0, 10}, 1, &pulse5, 1},
        {"other master", {1, 2, 20}, {2, 1, 10}, 1, nullptr, 4},
        {"range/rate, slave slot 0 pulse without rate", {1, 1, 20}, {0, 0, 10}, 1, &pulse0, 1},
    };
    for (const Case& k : cases)
        EXPECT_EQ(couplingRatio(k.master, k.slave, k.n, k.slot0), k.expected) << k.what;
}

TEST(SubsystemRecords, InitialValuesAndPercent) {
    const SubsystemConfig c;
    EXPECT_EQ(c.SubSystem, -1);
    EXPECT_EQ(c.EnableControl, 0);
    EXPECT_EQ(c.RangeOrRate, 1);
    EXPECT_EQ(c.ADCGain[11], -1.0f);
    EXPECT_EQ(c.Enable[0], -1);
    EXPECT_EQ(c.CalibrationValue[0], 0);
    EXPECT_EQ(c.CouplingSystem, 20);
    EXPECT_EQ(c.DataType, -1);
    EXPECT_EQ(c.manualPulseOverride, -1);
    EXPECT_EQ(fixedText(c.Pulse), "");
    EXPECT_EQ(c.HealthQueryRequest, 0);

    SubsystemConfig p;
    // The percentage is 100 / divisor, rounded to the nearest: 1.5 gives 66.7, so 67. A divisor of
    // 0 counts as 100 percent instead of being divided by.
    struct Case { float divisor; int percent; } cases[] = {{1.0f, 100}, {4.0f, 25}, {3.0f, 33},
                                                          {1.5f, 67}, {0.0f, 100}};
    for (const Case& k : cases) {
        p.PingRateDivisor = k.divisor;
        EXPECT_EQ(p.pingRatePercent(), k.percent) << k.divisor;
    }

    const ResponderConfig r;
    EXPECT_EQ(r.Active, 0);
    EXPECT_EQ(r.TriggerRate, 1.0f);
    const TriggerSelection t;
    EXPECT_EQ(t.TriggerMaster, 20);
    EXPECT_EQ(t.AutoTriggering, 1);
}

TEST(PulseEntries, DescriptorMappingAndTables) {
    Descriptor d;
    d.name = "LFM_10ms";
    // The pulse count sits in the upper four bits, so 3 << 4 is stored as 48 and read back as 3.
    d.packedCount = 3 << 4;
    d.maxRate = 25;
    d.secondLimit = 7;
    d.a = 100;
    d.b = 200;
    d.c = 300;
    d.code = 0x1234;
    d.description = "linear sweep";
    d.flags = 0xA5;
    const PulseList list = parsePulseList(pulseListBody({d, named("SHORT")}));
    ASSERT_EQ(list.size(), 2u);
    const PulseEntry& e = list[0];
    EXPECT_EQ(e.nameText(), "LFM_10ms");
    EXPECT_EQ(e.packedCount, 48);
    EXPECT_EQ(e.packedPulseCount(), 3);
    // An entry from the list gets pulse count 1 and pulse length 0 whatever the descriptor says. A
    // table entry keeps the values it came with, as checked further down.
    EXPECT_EQ(e.pulseCount, 1);
    EXPECT_EQ(e.maxRate, 25.0f);
    EXPECT_EQ(e.secondLimit, 7.0f);
    // The descriptor has one value for each of the three tables, and it is spread over the table;
    // different positions are sampled to show that.
    EXPECT_EQ(e.tableA[15], 100.0f);
    EXPECT_EQ(e.tableB[0], 200.0f);
    EXPECT_EQ(e.tableC[7], 300.0f);
    EXPECT_EQ(e.code, 0x1234);
    EXPECT_EQ(fixedText(e.description), "linear sweep");
    EXPECT_EQ(e.flags, 0xA5u);
    EXPECT_EQ(e.pulseLength, 0.0f);
    // A packed count of 0 still means one pulse.
    EXPECT_EQ(list[1].packedPulseCount(), 1);

    // An empty name ends the list; a trailing partial descriptor is not read.
    std::vector<uint8_t> body = pulseListBody({d, Descriptor{}, d});
    // 100 bytes are less than a whole descriptor.
    body.resize(body.size() + 100, 0x41);
    EXPECT_EQ(parsePulseList(body).size(), 1u);

    // A name filling all 80 characters stays inside its field.
    std::string longName(80, 'N');
    const PulseList full = parsePulseList(pulseListBody({named(longName)}));
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].nameText().size(), 80u);

    // Table entries are kept as they came; a short last record is completed with zeros.
    PulseEntry t = tableEntry("TAB", 0x20, 12.0f, 4.0f, 2);
    t.pulseLength = 0.012f;
    std::vector<uint8_t> table = pulseTableBody({t, t});
    // Cuts into the second record from behind: its name lies at the front and survives, while the
    // pulse length falls in the missing part and reads as 0.
    table.resize(table.size() - 500);
    const PulseList kept = parsePulseTable(table);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].pulseLength, 0.012f);
    EXPECT_EQ(kept[0].pulseCount, 2);
    EXPECT_EQ(kept[1].nameText(), "TAB");
    EXPECT_EQ(kept[1].pulseLength, 0.0f);  // beyond the received bytes
    // The result points into the list itself, so it is valid only as long as the list is. Names
    // must match in full: "TA" does not find "TAB".
    EXPECT_EQ(findPulse(kept, "TAB"), &kept[0]);
    EXPECT_EQ(findPulse(kept, "TA"), nullptr);
}

}  // namespace
}  // namespace qv::test
