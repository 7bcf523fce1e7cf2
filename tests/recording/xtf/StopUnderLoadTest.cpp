// A recording stopped while the displayBus is backed up behind the display processing (a
// saturated link): every kind of the set ends at the same whole ping, whatever the recorder
// meets between the two sides of a pair (an idle pass, another producer's message), the
// recorder says where each kind ends as the files hold it, and its count of pings recorded is
// what the files hold. The display processing and the recorder are wired as the program wires
// them; the displayBus runs by hand, so the recorder lags the display processing by as many
// messages as the test leaves queued.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/app/SystemTypeTable.h"
#include "core/settings/StorageIF.h"
#include "recording/processor/StorageDataProcessor.h"
#include "recording/xtf/XtfRoute.h"
#include "recording/xtf/XtfWriter.h"
#include "tests/display/dataproc/DataprocFixture.h"
#include "tests/recording/processor/RecorderFixture.h"
#include "tests/recording/xtf/XtfFixture.h"

namespace qv::test {
namespace {

// The ping numbers each kind holds, by subsystem.
using PingsBySubsystem = std::map<int, std::set<uint32_t>>;

// The own-format file's pings, and how many messages it holds of each (subsystem, ping).
PingsBySubsystem okdPings(const std::string& path, std::map<std::pair<int, uint32_t>, int>& messages) {
    PingsBySubsystem pings;
    const std::vector<uint8_t> bytes = readBytes(path);
    const Walk walk = walkOkd(bytes);
    EXPECT_TRUE(walk.whole) << path;
    for (const WalkedRecord& r : walk.records) {
        if (r.type != SonarDataMessage) continue;
        uint32_t ping = 0;
        std::memcpy(&ping, bytes.data() + r.offset + kMessageHeaderSize + 8, sizeof ping);
        pings[r.subsystem].insert(ping);
        ++messages[{r.subsystem, ping}];
    }
    return pings;
}

std::set<uint32_t> xtfPings(const std::string& path) {
    std::set<uint32_t> pings;
    const XtfFile f = walkXtfFile(path);
    EXPECT_TRUE(f.whole) << path << ": " << f.problem;
    for (const XtfRecord& r : f.records) pings.insert(xtfwalk::u32(r.bytes, 28));
    return pings;
}

// What a kind of one subsystem must hold at the end: its XTF file and the last ping.
struct SubsystemEnd {
    int subsystem;
    int xtfKind;
    const char* xtf;
    uint32_t lastPing;
};

// What the recorder meets right after the stop: the next message queued, an idle pass, or the
// nadir gap filler's trace (posted on the displayBus from the bus's own worker, it can fall
// between the two sides the display processing posts).
enum class Between { Nothing, IdlePass, OtherProducer };

struct LoadCase {
    const char* name;
    int systemType;
    // Each ping sends a message of each subsystem (a side-scan subsystem both its sides).
    std::vector<uint8_t> subsystems;
    bool pairs;
    std::vector<SubsystemEnd> ends;
    Between between = Between::Nothing;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

constexpr uint32_t kPings = 60;
constexpr uint32_t kTakenBeforeStop = 20;

class StopUnderLoadTest : public DataprocFixture, public ::testing::WithParamInterface<LoadCase> {
protected:
    void TearDown() override {
        recorder.reset();
        route.recordingIdle();
        DataprocFixture::TearDown();
    }
    void wire(const LoadCase& c) {
        app.systemType = SystemType{c.systemType};
        neighbours.type = c.systemType;
        context.type = c.systemType;
        mapDisplayChannels(store, systemTypeRow(SystemType{c.systemType}).channelMap);
        makeDataProcessor();
        folder = (tmp.path() / "rec").string();
        std::filesystem::create_directories(folder);
        // The test steps the bus and then runs what the recorder's queue took, in its order.
        recorder = std::make_unique<StorageDataProcessor>(
            storage, bus, context, RecorderOptions{.threading = RecorderOptions::Threading::Manual});
        recorder->addWriter(&writer);
        recorder->setMarkedRouter(&route);
        StorageControl control;
        control.recordDir = folder;
        control.maxRecordSize = 100;
        storage.setStorageControl(control);
        storage.modifyControl([&](StorageControl& s) {
            s.recordFileName = "Line";
            s.setRecordCommand(true, false, 0);
            s.setXtfActiveForSystemType(true, SystemType{c.systemType});
            if (systemTypeTraits(SystemType{c.systemType}).writesSubBottomTraceFile) s.kindActive[KindXtf] = 1;
        });
        bus.step();  // the idle pass takes the recording up
    }
    // Ping n of every subsystem of the case through the display processing, onto the displayBus.
    void sendPing(const LoadCase& c, uint32_t n) {
        for (uint8_t subsystem : c.subsystems) {
            post(ping(subsystem, 0, n, 400));
            if (c.pairs) post(ping(subsystem, 1, n, 400));
        }
    }

    std::string folder;
    StorageIF storage{app};
    FakeRecordingContext context;
    FakeXtfNeighbours neighbours;
    XtfWriter writer{neighbours};
    XtfRoute route{neighbours};
    std::unique_ptr<StorageDataProcessor> recorder;
};

TEST_P(StopUnderLoadTest, EveryKindEndsAtThePingTheRecordingStoppedAt) {
    const LoadCase& c = GetParam();
    wire(c);
    // The display processing runs ahead: every ping is on the displayBus before the recorder
    // has taken any.
    for (uint32_t n = 1; n <= kPings; ++n) sendPing(c, n);
    const size_t perPing = c.subsystems.size() * (c.pairs ? 2 : 1);
    ASSERT_EQ(bus.queueLength(), kPings * perPing);
    // The recorder takes some pings, and where there are pairs the first side of one more:
    // the stop comes while the rest still wait.
    for (size_t i = 0; i < kTakenBeforeStop * perPing + (c.pairs ? 1 : 0); ++i) bus.step();
    storage.modifyControl([](StorageControl& s) { s.recordCommand = RecordCommandStop; });
    if (c.between == Between::IdlePass) {
        bus.dispatch(nullptr, MessageSourceIdle, 0);
    } else if (c.between == Between::OtherProducer) {
        bus.dispatch(ping(SubsystemGapFiller, 0, kTakenBeforeStop, 400), MessageSourceDisplay, DisplayBusUnmarked);
    }
    drain();
    bus.step();
    recorder->runQueued();

    std::map<std::pair<int, uint32_t>, int> messages;
    const PingsBySubsystem okd = okdPings(folder + "/Line.okd", messages);
    for (const auto& [ping, count] : messages) {
        if (ping.first == SubsystemGapFiller) continue;
        EXPECT_EQ(count, c.pairs ? 2 : 1) << "no ping ends half written: subsystem " << ping.first << " ping " << ping.second;
    }
    // Where the closing report says each kind ended.
    std::map<std::pair<int, int>, uint32_t> said;
    for (const StorageDataProcessor::RecordingEnd& e : recorder->recordingEnds()) {
        if (e.subsystem != SubsystemGapFiller) said[{e.subsystem, e.kind}] = e.ping;
    }
    EXPECT_EQ(said.size(), 2 * c.ends.size());
    uint64_t inOkd = 0;
    for (const SubsystemEnd& end : c.ends) {
        SCOPED_TRACE(end.subsystem);
        const std::set<uint32_t> inXtf = xtfPings(folder + "/" + end.xtf);
        ASSERT_TRUE(okd.contains(end.subsystem));
        const std::set<uint32_t>& own = okd.at(end.subsystem);
        ASSERT_FALSE(inXtf.empty());
        EXPECT_EQ(*own.rbegin(), end.lastPing);
        EXPECT_EQ(*inXtf.rbegin(), end.lastPing) << "both kinds end at the same ping";
        EXPECT_EQ(inXtf, own);
        EXPECT_EQ(said[std::pair(end.subsystem, int{KindOkd})], end.lastPing);
        EXPECT_EQ(said[std::pair(end.subsystem, end.xtfKind)], end.lastPing);
        inOkd += own.size();
    }
    EXPECT_EQ(recorder->pingCounts().recorded, inOkd) << "the count recorded is what each kind holds";
}

// Side-scan: the stop comes after the first side of ping 21 of subsystem 20; that pair goes
// into the set whole, subsystem 21 ends at ping 20, whatever comes before the second side.
// Sub-bottom: traces, ending at ping 20.
const std::vector<SubsystemEnd> kSideScanEnds{{SubsystemSideScan0, KindXtfLow, "LineL.xtf", kTakenBeforeStop + 1},
                                              {SubsystemSideScan1, KindXtfHigh, "LineH.xtf", kTakenBeforeStop}};
INSTANTIATE_TEST_SUITE_P(
    Kinds, StopUnderLoadTest,
    ::testing::Values(
        LoadCase{"sidescan", 4, {SubsystemSideScan0, SubsystemSideScan1}, true, kSideScanEnds},
        LoadCase{"sidescan_idle_pass_between_sides", 4, {SubsystemSideScan0, SubsystemSideScan1}, true, kSideScanEnds,
                 Between::IdlePass},
        LoadCase{"sidescan_other_producer_between_sides", 4, {SubsystemSideScan0, SubsystemSideScan1}, true,
                 kSideScanEnds, Between::OtherProducer},
        LoadCase{"subbottom", 5, {SubsystemSubBottom}, false, {{SubsystemSubBottom, KindXtf, "Line.xtf", kTakenBeforeStop}}}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::test
