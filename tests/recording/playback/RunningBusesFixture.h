#pragma once
// The player on a sonarInputBus and the recorder on a displayBus whose worker runs on its own
// thread, with no display processing between the buses: a relay hands the sonarInputBus
// stream on to the displayBus, whose idle passes drive the player.

#include <memory>

#include "core/bus/BusRelay.h"
#include "recording/playback/PlaybackProcessor.h"
#include "tests/recording/playback/PlaybackTestSupport.h"
#include "tests/recording/processor/RecorderFixture.h"

namespace qv::test {

class PlaybackOnRunningBusesTest : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        manual_ = false;
        startBus(MessageProcessor::WorkerMode::Thread);
        relay = std::make_unique<BusRelay>(input, *bus);
        player = std::make_unique<PlaybackProcessor>(storage, input, PlaybackProcessor::Neighbours{});
        bus->addObserver(player.get());
        ASSERT_TRUE(input.start(400));
    }
    void TearDown() override {
        bus->stop();
        input.stop();
        relay.reset();
        player.reset();
        RecorderTest::TearDown();
    }
    MessageProcessor input{"sonarInputBus"};
    std::unique_ptr<BusRelay> relay;
    std::unique_ptr<PlaybackProcessor> player;
};

}  // namespace qv::test
