/*
 * Sets up everything a display data processor needs and watches what comes out of it. SetUp notes
 * how many messages and point lists are alive, starts the displayBus and puts the bus and fakes
 * into dp; makeDataProcessor then builds from dp, so a test changes dp before that call. Posts run
 * on the test's own thread, and what they send waits on the bus until drain steps it to the
 * recorder. TearDown releases everything in order and compares the live counts with the first
 * ones.
 */
#pragma once
// The display data processor with a store, settings and displayBus of the test's own: the
// bus runs by hand and a recorder keeps what it dispatched; the neighbours are fakes that
// record what they were given.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/bus/MessageProcessor.h"
#include "display/dataproc/OkarnDisplaysDataProcessor.h"
#include "core/settings/BathyBinningSettings.h"
#include "tests/display/processing/ProcessingFixture.h"

namespace qv::test {

// The routing of the display channels at start-up: subsystem, sonar channel, pair flag
// (-1: unchanged) and display kind.
struct Route {
    int subsystem, sonarChannel, pair, kind;
};
// The index is the display channel. Paired routes advance the kind by two because the starboard
// side uses the port's kind plus one.
inline constexpr Route kRoutes[6] = {{0, 0, -1, 0},  {0, 1, -1, 1},  {20, 0, 1, 2},
                                     {21, 0, 1, 4}, {22, 0, 1, 6}, {70, 0, 1, 8}};

// Channels the map does not name keep their present settings. An entry's channel must be 0 to 5,
// since it indexes kRoutes unchecked.
inline void mapDisplayChannels(DisplaySettings& store, std::span<const ChannelMapEntry> map) {
    for (const ChannelMapEntry& e : map) {
        store.changeChannel(e.channel, [&](DisplayChannelSettings& c) {
            const Route& r = kRoutes[e.channel];
            if (e.step == ChannelStep::Map) {
                c.subsystemCode = r.subsystem;
                c.sonarChannel = r.sonarChannel;
                if (r.pair >= 0) c.pairFlag = static_cast<uint8_t>(r.pair);
                c.displayKind = r.kind;
            } else {
                // A switched-off channel gets a subsystem code of -1, which matches no message's
                // subsystem. Its sonar channel and display kind are left as they were.
                c.subsystemCode = -1;
                if (e.step == ChannelStep::SwitchOffPaired) c.pairFlag = 1;
            }
        });
    }
}

// The display data processor's services between a network manager's buses, as the program
// wires them: the fixture's processing services with the displayBus, registered on the
// sonarInputBus.
inline DataProcessorServices busServices(const ProcessingServices& processing, MessageProcessor& displayBus,
                                         MessageProcessor& sonarInputBus, COkarn2App& app,
                                         BathyBinningSettings& binning) {
    DataProcessorServices dp{.processing = processing, .app = app, .binning = binning, .sonarInputBus = &sonarInputBus};
    // dp holds its own copy of the processing services, so the caller's stay unchanged. The
    // bathymetry parameters, binner and system information handler are left for the caller to set.
    dp.processing.displayBus = &displayBus;
    return dp;
}

struct BusRecorder : MessageObserver {
    void process(const SonarMessage* m, int32_t source, int32_t extra) override {
        if (!m) return;
        // The message is only lent for the call, so a copy is kept. The three lists grow together
        // and match by index as long as none is cleared alone.
        messages.push_back(copyMessage(*m));
        sources.push_back(source);
        marks.push_back(extra);
    }
    std::vector<SonarMessagePtr> messages;
    std::vector<int32_t> sources;
    std::vector<int32_t> marks;
};

struct FakeParameters : BathyParameterSource {
    uint16_t processingMode() override { return mode; }
    BathyProcessingLimits limits() override { return lim; }
    uint16_t mode = 1;
    BathyProcessingLimits lim{100.0f, 2.0f, 50.0f, 60.0f};
};

// Fills each output with the input's head and 400 bins: bin k has sample index k, angle
// k x 10 units, byte 5 = 9; odd bins are empty (flag 0x20).
struct FakeBinner : PairBinning {
    int binByDistance(std::span<const uint8_t> p, std::span<const uint8_t> s, std::span<uint8_t> op,
                      std::span<uint8_t> os, float c, float r) override {
        ++distanceCalls;
        soundSpeed = c;
        roll = r;
        return fill(p, s, op, os);
    }
    int binByAngle(std::span<const uint8_t> p, std::span<const uint8_t> s, std::span<uint8_t> op,
                   std::span<uint8_t> os) override {
        ++angleCalls;
        return fill(p, s, op, os);
    }
    int fill(std::span<const uint8_t> p, std::span<const uint8_t> s, std::span<uint8_t> op, std::span<uint8_t> os) {
        // Both outputs must be handed over at their full fixed size, because the loop below writes
        // every bin without further checks.
        EXPECT_EQ(op.size(), kBinnedBodySize);
        EXPECT_EQ(os.size(), kBinnedBodySize);
        // Byte 14 of the first input is kept so that a test can check which side was passed as
        // port.
        portSide = p[14];
        for (auto [in, out] : {std::pair{p, op}, std::pair{s, os}}) {
            std::memcpy(out.data(), in.data(), kBathymetryHeadSize);
            const uint16_t count = kBinnedSoundings;
            // The sounding count at byte 12 replaces the one just copied in with the input's head.
            std::memcpy(out.data() + 12, &count, 2);
            for (uint32_t k = 0; k < kBinnedSoundings; ++k) {
                // Bin 3 gets sample index 3, angle 30 and flag 0x20, so it is empty; bin 4 gets
                // angle 40 and flag 0. Each takes eight bytes, so bin 3 starts 24 bytes after the
                // head.
                const BathymetrySounding b{static_cast<uint16_t>(k), static_cast<int16_t>(k * 10), 0, 9,
                                           static_cast<uint8_t>(k % 2 ? 0x20 : 0), 0};
                std::memcpy(out.data() + kBathymetryHeadSize + k * 8, &b, 8);
            }
        }
        return result;
    }
    int distanceCalls = 0, angleCalls = 0, result = 0;
    float soundSpeed = 0, roll = 0;
    int portSide = -1;
};

struct FakeSystemInfo : SystemInfoHandler {
    void storeSystemInfo(const SonarMessage&, int32_t source) override { stored.push_back(source); }
    void verifySystemType(const SonarMessage&) override { ++verified; }
    std::vector<int32_t> stored;
    int verified = 0;
};

class DataprocFixture : public ProcessingFixture {
protected:
    void SetUp() override {
        ProcessingFixture::SetUp();
        // The counts are taken before the test makes any message or list, so TearDown can demand
        // the same numbers back.
        baseMessages = liveMessageCount();
        baseLists = PointList::liveCount();
        bus.addObserver(&recorder);
        ASSERT_TRUE(bus.start(4000, MessageProcessor::WorkerMode::Manual));
        services.displayBus = &bus;
        // dp copied the services when the fixture was constructed, so setting the bus in services
        // alone would not reach the processor.
        dp.processing.displayBus = &bus;
        dp.bathyParameters = &parameters;
        dp.binner = &binner;
        dp.systemInfo = &systemInfo;
    }
    void TearDown() override {
        // The processor goes first because it may still hold a side or post one while stopping.
        // The drain then empties the bus into the recorder, whose copies are freed next; any other
        // order could leave messages alive at the count below.
        processor.reset();
        drain();
        recorder.messages.clear();
        recorder.marks.clear();
        // Point lists still queued for a display count as live, so they are popped before the
        // check.
        for (auto* q : {queues.interferometryQueue(), queues.binningQueue(), queues.uncertaintyQueue(),
                        queues.seafloorQueue()})
            while (queueCount(q) > 0) queuePop(q, 0);
        EXPECT_EQ(liveMessageCount(), baseMessages) << "every copy was freed";
        EXPECT_EQ(PointList::liveCount(), baseLists);
        ProcessingFixture::TearDown();
    }
    // A second call builds the new processor before the old one is destroyed, so reset first if
    // the two must not overlap.
    void makeDataProcessor() { processor = std::make_unique<OkarnDisplaysDataProcessor>(dp); }
    // Runs until the queue is empty, which includes anything posted while stepping.
    void drain() {
        while (bus.queueLength() > 0) bus.step();
    }
    void post(const SonarMessagePtr& m, int32_t source = MessageSourceSonarData) {
        // Bypasses any sonarInputBus and calls the processor directly. The caller keeps the
        // message, so the same one can be posted several times.
        processor->postProcess(m.get(), source, 0);
    }
    // Lists everything recorded since the messages were last cleared, not just what this drain
    // delivered.
    std::vector<uint16_t> dispatchedTypes() {
        drain();
        std::vector<uint16_t> t;
        for (const auto& m : recorder.messages) t.push_back(m->header.type);
        return t;
    }

    int64_t baseMessages = 0;
    int64_t baseLists = 0;
    BathyBinningSettings binning{app};
    FakeParameters parameters;
    FakeBinner binner;
    FakeSystemInfo systemInfo;
    MessageProcessor bus{"displayBus"};
    BusRecorder recorder;
    // The fixture's processing services as they stand before SetUp adds the displayBus.
    DataProcessorServices dp{.processing = services, .app = app, .binning = binning};
    // Declared last, so it is destroyed before the bus, fakes and settings it refers to, even if
    // TearDown did not get that far.
    std::unique_ptr<OkarnDisplaysDataProcessor> processor;
};

// A side-scan or sub-bottom ping of 16-bit samples.
inline SonarMessagePtr ping(uint8_t subsystem, uint8_t channel, uint32_t pingNumber, uint32_t samples) {
    SonarMessagePtr m = makeMessage(SonarDataMessage, kSonarDataHeaderSize + 2 * samples, CommandReply);
    m->header.subsystem = subsystem;
    m->header.channel = channel;
    SonarDataHeader h{};
    h.pingNumber = pingNumber;
    h.setFullSampleCount(samples);
    h.sampleInterval = 40000;
    h.writeTo(m->body());
    for (uint32_t i = 0; i < samples; ++i) {
        // The values run through 200 to 499, so they are positive and vary: sample 0 is 200,
        // sample 1 is 207 and sample 43 wraps round to 201.
        const int16_t v = static_cast<int16_t>(200 + (i * 7) % 300);
        std::memcpy(m->body().data() + kSonarDataHeaderSize + 2 * i, &v, 2);
    }
    return m;
}

}  // namespace qv::test
