// The texts of the engine's monitoring dialogs from set sources: counters modulo their bounds,
// fills, the parameter block's words and flags, the sensor sources and rates, and the
// per-worker statistics.

#include <gtest/gtest.h>

#include <set>

#include "common/engineresults/SensorSlotTexts.h"
#include "engine/window/MonitorTexts.h"
#include "tests/engine/window/TickFixture.h"

namespace qv::engine::test {
namespace {

// The text expected for one control number of a dialog.
struct TextCase {
    int control;
    const char* text;
};

// Looks for the control first, since at() would throw on a missing one. The ASSERT leaves only
// this helper, so the calling test goes on. Controls missing from the list go unnoticed here,
// which is why several tests also compare the number of texts.
void expectTexts(const MonitorTexts& texts, const std::vector<TextCase>& cases) {
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.control);
        ASSERT_EQ(texts.count(c.control), 1u);
        EXPECT_EQ(texts.at(c.control), c.text);
    }
}

TEST(ConnectionTexts, CountersModuloTheirBoundsPortsDroppedAndTheQueue) {
    SocketStates states;
    LinkStates& control = states.link(EngineLinkKind::Control);
    // Each counter has its own bound. Connects wrap at 100,000,000, so 100,000,003 shows as 3;
    // messages wrap at 1,000,000,000, so 1,000,000,007 shows as 7; bytes wrap at
    // 100,000,000,000,000. The bytes sent below are one short of that bound and so appear in full.
    control.stats.connects = 100'000'003;
    control.stats.disconnects = 2;
    control.stats.messagesReceived = 1'000'000'007;
    control.stats.messagesSent = 8;
    control.stats.bytesReceived = 100'000'000'000'005ull;
    control.stats.bytesSent = 99'999'999'999'999ull;
    control.stats.statusValue = 4040;
    control.dropped = 3;
    LinkStates& input = states.link(EngineLinkKind::DataInput);
    input.stats.connects = 1;
    input.stats.statusValue = 4041;
    input.dropped = 9;  // never shown
    LinkStates& output = states.link(EngineLinkKind::DataOutput);
    output.stats.connects = 1;
    output.stats.statusValue = 4042;
    output.dropped = 11;
    states.outputFill = 0.25f;
    // The texts are made from a snapshot, so they do not depend on the states once it is taken.
    const MonitorTexts t = connectionTexts(connectionSnapshot(states));
    // The links' controls lie eight apart, so the same field is 1006, 1014 and 1022. The input's
    // dropped count reads "0" although 9 was set, while the output's 11 is shown.
    expectTexts(t, {{1000, "3"}, {1001, "2"}, {1002, "7"}, {1003, "8"}, {1004, "5"}, {1005, "99999999999999"},
                    {1006, "4040"}, {1007, "3"},
                    {1008, "1"}, {1014, "4041"}, {1015, "0"},
                    {1016, "1"}, {1022, "4042"}, {1023, "11"},
                    {kOutputQueueControl, "0.250"}});
    // Three links of eight fields and the one output queue; an extra or missing field would show
    // here.
    EXPECT_EQ(t.size(), 3u * 8u + 1u);
}

// A processing number and its word; 7 stands for the numbers without a word of their own.
struct ProcessingWordCase {
    uint16_t processing;
    const char* text;
};

TEST(ParameterTexts, WordsFlagsAndFormats) {
    ProcessingParameterBlock b{};
    for (const ProcessingWordCase c : {ProcessingWordCase{0, "Disabled"}, ProcessingWordCase{1, "Original"},
                                       ProcessingWordCase{2, "Faster"}, ProcessingWordCase{7, "Illegal"}}) {
        b.Processing = c.processing;
        EXPECT_EQ(parameterTexts(b, 0).at(1037), c.text);
    }
    // The position in this list is the number stored in the block, so the order is part of what is
    // tested. A number past the end, such as the 9 below, must give "Error".
    const char* sources[] = {"Port", "Starboard", "Sum", "Product", "Minimum"};
    for (uint8_t s = 0; s < 5; ++s) {
        b.AltitudeDataSource = s;
        EXPECT_EQ(parameterTexts(b, 0).at(1055), sources[s]);
    }
    b.AltitudeDataSource = 9;
    EXPECT_EQ(parameterTexts(b, 0).at(1055), "Error");

    b.ProcessingFlags = 0;
    b.AmplitudeThreshold = 120;
    b.MinQualityFactor = 0.5f;
    b.PortInstallAngle = 30;
    // With one decimal, 31.25 lies exactly halfway and comes out as 31.2, not 31.3. Port and
    // starboard share the field with a slash between them.
    b.StbdInstallAngle = 31.25f;
    b.PortElementSpacing = 0.00315f;
    b.PortArrayElements = 10;
    b.StbdArrayElements = 12;
    b.tvgPer100m = 50;
    b.manualAltitude = 12.5f;
    MonitorTexts t = parameterTexts(b, 4);
    expectTexts(t, {{1052, "120"}, {1051, " 50.0"}, {1038, "30.0/31.2"}, {1056, "0.0031500"}, {1067, "10/12"},
                    {1065, "50"}, {1064, " 12.500"}, {1069, "4"}, {1048, "Positive Down"}, {1054, "Used"},
                    {1055, "Error"}});
    // The flags override the values still in the block: the threshold reads "AUTO" although 120 is
    // set, and the altitude source reads "Off" although its number is still the 9 that gave
    // "Error" above.
    b.ProcessingFlags = ProcessingParameterBlock::kFlagAutoThreshold | ProcessingParameterBlock::kFlagManualAltitude |
                        ProcessingParameterBlock::kFlagHeaveUp | ProcessingParameterBlock::kFlagMessageTime;
    t = parameterTexts(b, 4);
    expectTexts(t, {{1052, "AUTO"}, {1055, "Off"}, {1048, "Positive Up"}, {1054, "Ignored"}});
    EXPECT_EQ(t.size(), parameterFields().size());
    // A set drops duplicates, so equal sizes mean that no two fields share a control number; if
    // two did, one text would overwrite the other.
    std::set<int> controls;
    for (const MonitorField& f : parameterFields()) controls.insert(f.control);
    EXPECT_EQ(controls.size(), parameterFields().size()) << "one control per field";
}

TEST(SituationTexts, SourcesSwitchesRatesAndTheNmeaRow) {
    KeptStatus output;
    SituationState situation(output);
    SituationSources sources;
    EXPECT_EQ(sources.sentences[0], kAnySource) << "made as ANY";
    // The four numbers cover the ways a source is shown: 256 is "ANY", 0 is "OFF", 300 is out of
    // range and so "INVALID", and 3 is a port. The last two checks add 255, the highest port
    // number next to 256, and a negative number.
    situation.setSource(SentenceKind::GGA, 256);
    situation.setSource(SentenceKind::GLL, 0);
    situation.setSource(SentenceKind::RMA, 300);
    situation.setSource(SentenceKind::RMC, 3);
    situation.setSwitch(SourceSwitch::PitchRoll, true);
    situation.setSwitch(SourceSwitch::Pressure, false);
    readSources(situation, sources);
    EngineSensorStatistics stats;
    // Received, not processed and rate, in that order. A rate of zero is shown as dashes and not
    // as 0.00, as control 1035 expects.
    stats.sources[SlotPitchRoll] = {12, 1, 0.0f};
    stats.sources[SlotPressure] = {5, 0, 4.5f};
    // The rate of 3.0 is given to show that it is ignored: the NMEA row leaves both its source and
    // its rate blank and shows only the two counts.
    stats.sources[SlotNMEA] = {7, 2, 3.0f};
    const MonitorTexts t = situationTexts(sources, stats);
    expectTexts(t, {{1060, "ANY"}, {1061, "OFF"}, {1062, "INVALID"}, {1091, "COM3"},
                    {1056, "ON"}, {1027, "12"}, {1028, "1"}, {1035, "---"},
                    {1057, "OFF"}, {1066, " 4.50"},
                    {1059, ""}, {1033, "7"}, {1034, "2"}, {1068, ""}});
    EXPECT_EQ(t.size(), situationRows().size() * 4);
    EXPECT_EQ(sentenceSourceText(255), "COM255");
    EXPECT_EQ(sentenceSourceText(-1), "INVALID");
}

TEST(SensorSlotTexts, CountsAndRate) {
    EXPECT_EQ(sensorSlotTexts({999'999'999, 0, 0.0f}), (SensorSlotTexts{"999999999", "0", "---"}));
    // The rate is rounded to two decimals, 12.345 to "12.35". Zero and negative rates alike become
    // dashes.
    EXPECT_EQ(sensorSlotTexts({1, 2, 12.345f}), (SensorSlotTexts{"1", "2", "12.35"}));
    EXPECT_EQ(sensorSlotTexts({1, 2, -1.0f}).rate, "---");
}

TEST(StatisticsTexts, TheQueueColumnAndTheAngleSetsPerProcessor) {
    EngineRecords records;
    for (int k = 0; k < kChannelCount; ++k) {
        ChannelStatistics& c = records.statistics[static_cast<size_t>(k)];
        // Values that depend on k make a mixed-up channel visible: channel 3 has a fill of 0.3 and
        // 30 plus 3 angle sets, so its fields must read "0.300" and "33".
        c.queue.fill = 0.1f * static_cast<float>(k);
        c.portAngleSets = static_cast<uint32_t>(10 * k);
        c.starboardAngleSets = static_cast<uint32_t>(k);
        c.partialPings = 1;
        c.detectedAltitudes = 2;
    }
    records.statistics[0].processedPings = 1'000'000'042;
    records.statistics[0].lastAltitude = 20.5f;
    records.statistics[0].currentAltitude = 20.5f;
    records.navigationQueue.fill = 0.875f;
    const StatisticsSnapshot s = statisticsSnapshot(records);
    const MonitorTexts t = statisticsTexts(s);
    // Totals run over seven channels: 10 times 0 to 6 gives 210 port sets, and 7 times 2 gives 14
    // altitudes. Processed pings come from channel 0, modulo 1,000,000,000. The queue controls are
    // not in one run: 1061 is the navigation queue, so channel 4 continues at 1062.
    expectTexts(t, {{1024, "42"}, {1026, "7"}, {1037, "14"}, {1056, " 20.500"}, {1035, "210"}, {1036, "21"},
                    {1061, "0.875"}, {1057, "0.000"},
                    {1058, "0.100"}, {1059, "0.200"}, {1060, "0.300"}, {1062, "0.400"}, {1063, "0.500"}, {1064, "0.600"},
                    {1038, "11"}, {1039, "22"}, {1040, "33"}, {1041, "44"}, {1042, "55"}, {1043, "66"}});
    EXPECT_FALSE(lastAltitudeChanged(s));
    records.statistics[0].currentAltitude = 21.0f;
    // The earlier snapshot keeps the old altitude, so a new one has to be taken for the change to
    // be seen.
    EXPECT_TRUE(lastAltitudeChanged(statisticsSnapshot(records)));
}

}  // namespace
}  // namespace qv::engine::test
