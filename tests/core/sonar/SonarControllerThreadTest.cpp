// The controller shared between the commandBus worker (replies, follow-up commands) and the
// user-interface thread (records, passes, readers of the pulse lists): no data race.

#include "core/bus/MessageProcessor.h"
#include "tests/core/sonar/SonarTestSupport.h"
#include "tests/support/Wait.h"

namespace qv::test {
namespace {

class SonarControllerThreadTest : public SonarControllerTest {};

TEST_F(SonarControllerThreadTest, RepliesOnTheBusWorkerWhileTheInterfaceThreadWorks) {
    setType(4);
    controller->setSubsystemConfig(controlledSlot(20, 2, 75, "A"), 1);
    MessageProcessor commandBus("commandBus");
    ASSERT_TRUE(commandBus.start(64));
    commandBus.addObserver(controller.get());

    constexpr int kRounds = 200;
    std::atomic<int> posted{0};
    std::thread producer([&] {
        for (int i = 0; i < kRounds; ++i) {
            Descriptor d;
            d.name = "P" + std::to_string(i);
            d.maxRate = 20;
            SonarMessagePtr replies[] = {
                makeReply(PulseListMessage, 20, 0, pulseListBody({d, d})),
                makeWordReply(AdcRateMessage, 20, 0, 700000 + i),
                makeWordReply(PulseCalibrationMessage, 20, 0, i),
                makeReply(ArrayChoicesMessage, 0, 0, std::vector<uint8_t>(3 * kArrayChoiceEntrySize)),
            };
            for (auto& r : replies) {
                while (commandBus.postMessage(std::move(r), MessageSourceSonarCommand) != kPostQueued)
                    std::this_thread::yield();
                posted.fetch_add(1);
            }
        }
    });

    while (controller->replyCount() < 4 * kRounds) {
        controller->changeSubsystemConfig(1, [&](SubsystemConfig& c) {
            c.PingRate = c.PingRate < 100 ? 120.0f : 75.0f;
            return true;
        });
        controller->applySubsystemConfig(1, false);
        // Reads every entry of the list it holds while the worker replaces the lists.
        if (PulseListSnapshot list = controller->pulseList(1)) {
            for (const PulseEntry& e : *list) EXPECT_FALSE(e.nameText().empty());
        }
        std::array<ArrayChoice, 10> choices;
        controller->arrayChoices(choices);
        sink.take();
    }
    producer.join();
    ASSERT_TRUE(waitUntil([&] { return controller->replyCount() == 4 * kRounds; }));
    // The interface thread writes back whole records it copied a moment before, so a reply
    // stored while it worked may be overwritten by its stale copy. Once it has stopped, one
    // more calibration reply must land in the record.
    ASSERT_EQ(commandBus.postMessage(makeWordReply(PulseCalibrationMessage, 20, 0, 4242),
                                     MessageSourceSonarCommand),
              kPostQueued);
    commandBus.stop();
    EXPECT_EQ(controller->replyCount(), 4 * kRounds + 1);
    EXPECT_EQ(controller->pulseListVersion(1), kRounds);
    EXPECT_EQ(controller->getSubsystemConfig(1).CalibrationValue[0], 4242);
    EXPECT_EQ(controller->pulseList(1)->size(), 2u);
}

}  // namespace
}  // namespace qv::test
