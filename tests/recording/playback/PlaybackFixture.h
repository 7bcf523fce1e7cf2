#pragma once
// A player on a manual sonarInputBus, beside the recorder's fixture (a storage object, a
// temporary record folder and, when a test starts it, a recorder on a displayBus). Time is
// the fake clock's; an idle pass is one call of the player's observer entry point.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "recording/playback/PlaybackProcessor.h"
#include "tests/recording/startrecords/FakeSystemInfoRecords.h"
#include "tests/recording/playback/PlaybackTestSupport.h"
#include "tests/recording/processor/RecorderFixture.h"

namespace qv::test {

class FakeNavigation final : public NavSettingsAccess {
public:
    NavSettings settings;
    int updates = 0;
    NavSettings getSettings() const override { return settings; }
    void updateSettings(const std::function<void(NavSettings&)>& change) override {
        change(settings);
        ++updates;
    }
};

struct Seen {
    Bytes bytes;
    int32_t source = 0;
    uint16_t type() const { return static_cast<uint16_t>(bytes[4] | (bytes[5] << 8)); }
};

class SeenObserver final : public MessageObserver {
public:
    std::vector<Seen> seen;
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (m == nullptr) return;
        auto w = m->wireBytes();
        seen.push_back({Bytes(w.begin(), w.end()), source});
    }
};

class PlaybackTest : public RecorderTest {
protected:
    static constexpr uint32_t kInputCapacity = 400;  // a quarter is 100

    void SetUp() override {
        RecorderTest::SetUp();
        nav.settings.configuredOffsets.fill(1.5f);
        nav.settings.activeOffsets = nav.settings.configuredOffsets;
        input.addObserver(&observer);
        ASSERT_TRUE(input.start(kInputCapacity, MessageProcessor::WorkerMode::Manual));
        player = std::make_unique<PlaybackProcessor>(storage, input,
                                                     PlaybackProcessor::Neighbours{.systemInfo = &systemInfo, .navigation = &nav});
    }
    void TearDown() override {
        player.reset();
        input.stop();
        RecorderTest::TearDown();
    }

    std::string writePlayFile(const std::string& name, const Bytes& bytes) {
        writeFile(path(name), bytes);
        return name;
    }

    void play(const std::string& name, const std::function<void(StorageControl&)>& more = {}) {
        storage.modifyControl([&](StorageControl& c) {
            c.playbackDir = folder;
            c.playbackFile = name;
            c.playbackSpeed = speed;
            c.playbackCommand = PlaybackPlay;
            c.markFileStart = 0;
            c.loopPlayback = 0;
            c.playListMode = 0;
            c.matchNames = 0;
            if (more) more(c);
        });
    }
    void command(int32_t cmd) {
        storage.modifyControl([cmd](StorageControl& c) { c.playbackCommand = cmd; });
    }

    // One idle pass of the player 20 ms after the last; the input bus then hands on what it got.
    void pass(int count = 1, bool drainInput = true) {
        for (int i = 0; i < count; ++i) {
            fake.advance(20);
            player->process(nullptr, MessageSourceIdle, 0);
            if (drainInput) drainBus();
        }
    }
    void drainBus() {
        while (input.queueLength() > 0) input.step();
    }
    // Passes until the state is reached; false after limit passes.
    bool passUntilState(int32_t state, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (player->playbackState() == state) return true;
            pass();
        }
        return player->playbackState() == state;
    }

    std::vector<Bytes> seenOfType(uint16_t type) const {
        std::vector<Bytes> out;
        for (const Seen& s : observer.seen) {
            if (s.type() == type) out.push_back(s.bytes);
        }
        return out;
    }
    size_t resets() const { return seenOfType(BathyResetMessage).size(); }

    int32_t speed = 1000;
    platform::FakeClock fake;
    platform::ScopedClock scopedClock{fake};
    FakeSystemInfoRecords systemInfo;
    FakeNavigation nav;
    MessageProcessor input{"sonarInputBus"};
    SeenObserver observer;
    std::unique_ptr<PlaybackProcessor> player;
};

}  // namespace qv::test
