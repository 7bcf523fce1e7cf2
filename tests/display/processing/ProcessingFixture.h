#pragma once
// Display settings, data queues and general settings of the test's own (a program's basics for system type 2,
// loaded from an empty profile), a processor for one display channel, and helpers that build received sides and take the
// display records back out of the queue.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"
#include "display/processing/DisplayChannelProcessor.h"
#include "display/store/DisplayDataQueues.h"
#include "display/store/DisplaySettings.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/TempDir.h"

namespace qv::test {

// One received side: its header and sample bytes, as the data processor hands them over.
struct Side {
    SonarDataHeader header{};
    std::vector<uint8_t> bytes;

    DisplayChannelProcessor::PingSide view() { return {&header, bytes}; }
    std::vector<int16_t> values() const {
        std::vector<int16_t> v(bytes.size() / 2);
        std::memcpy(v.data(), bytes.data(), v.size() * 2);
        return v;
    }
};

inline Side makeSide(const std::vector<int16_t>& samples, uint32_t intervalNs, uint32_t ping = 1) {
    Side s;
    s.header.pingNumber = ping;
    s.header.pingTime = 1'800'000'000 + static_cast<int32_t>(ping);
    s.header.setFullSampleCount(static_cast<uint32_t>(samples.size()));
    s.header.sampleInterval = intervalNs;
    const auto* raw = reinterpret_cast<const uint8_t*>(samples.data());
    s.bytes.assign(raw, raw + samples.size() * sizeof(int16_t));
    return s;
}

inline SonarMessageHeader pingMessage(uint8_t subsystem, uint8_t channel) {
    SonarMessageHeader m{};
    initMessageHeader(&m);
    m.type = SonarDataMessage;
    m.commandType = CommandReply;
    m.session = 7;
    m.subsystem = subsystem;
    m.channel = channel;
    m.sequence = 42;
    return m;
}

class ProcessingFixture : public TempDirTest {
protected:
    void SetUp() override {
        general.start();
        general.TrackSource = -1;
        baseRecords = DisplayMessage::liveCount();
    }
    void TearDown() override {
        records();  // drain
    }

    template <class F>
    void configure(int channel, F&& write) {
        store.changeChannel(channel, [&](DisplayChannelSettings& locked) { write(locked); });
    }

    std::unique_ptr<DisplayChannelProcessor> makeProcessor(int channel) {
        return std::make_unique<DisplayChannelProcessor>(channel, services, tracker);
    }

    // Every display record queued so far, oldest first.
    std::vector<std::unique_ptr<DisplayMessage>> records() {
        std::vector<std::unique_ptr<DisplayMessage>> out;
        while (queueCount(queues.displayQueue()) > 0) out.push_back(queuePop(queues.displayQueue(), 0));
        return out;
    }

    // An automatic TVG request served with `expected` on both sides, or, for kNoTvgEstimate,
    // still pending with the TVG as it was (`before`).
    static void expectTvgRequest(const DisplayChannelSettings& s, int32_t expected, int32_t before) {
        if (expected == kNoTvgEstimate) {
            EXPECT_EQ(s.autoTvgDone, 0);
            EXPECT_EQ(s.TVG, before);
            return;
        }
        EXPECT_EQ(s.autoTvgDone, 1);
        EXPECT_EQ(s.TVG, expected);
        EXPECT_EQ(s.TVG2, expected);
        EXPECT_FLOAT_EQ(s.RefTVG, static_cast<float>(expected));
    }

    static std::vector<uint8_t> bytesOf(const std::unique_ptr<uint8_t[]>& p, size_t n) {
        return std::vector<uint8_t>(p.get(), p.get() + n);
    }

    ProgramBasics basics{tmp.file("settings.ini"), 2};
    COkarn2App& app = basics.app;
    GeneralSettings& general = basics.general;
    DisplaySettings store{app, general};
    DisplayDataQueues queues;
    ProcessingServices services{.app = app, .displaySettings = store, .displayQueues = queues, .general = general};
    // The program's one tracker, shared by every processor the test makes.
    display::BottomTracker tracker;
    int64_t baseRecords = 0;
};

}  // namespace qv::test
