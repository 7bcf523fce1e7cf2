// The control dispatcher rewrites the parameter blocks while the workers read them: each
// reader must see one whole block, never half of two.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/messages/MessageTypes.h"
#include "engine/core/WorkerPool.h"
#include "tests/support/Wait.h"

namespace qv::engine {
namespace {

// Gives every byte the same value, so a block mixed from two writes shows itself by two different
// bytes.
ProcessingParameterBlock blockOf(uint8_t value) {
    ProcessingParameterBlock b;
    for (auto& byte : b.bytes()) byte = value;
    return b;
}

// One instance serves all the workers at once, so its counters are atomic and process() keeps its
// blocks in locals.
class BlockReader final : public WorkerHandler {
public:
    explicit BlockReader(EngineRecords& records) : records_(records) {}
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};

    int32_t process(SonarMessagePtr&, int worker) override {
        // The two blocks are fetched separately and may come from different writes; each is
        // therefore compared only with its own first byte.
        const ProcessingParameterBlock a = records_.channelState(worker % kChannelCount)->block.get();
        const ProcessingParameterBlock b = records_.assembler(worker % kChannelCount).parameters.get();
        for (const ProcessingParameterBlock* block : {&a, &b}) {
            for (uint8_t byte : block->bytes()) {
                if (byte != block->bytes()[0]) {
                    ++torn;
                    // One differing byte is enough, so a torn block counts once.
                    break;
                }
            }
        }
        ++reads;
        return -1;
    }

private:
    EngineRecords& records_;
};

TEST(ParameterBlocks, WorkersReadWholeBlocksWhileTheyAreRewritten) {
    EngineRecords records;
    // The default state block differs from field to field, which the reader would count as torn,
    // so uniform blocks go in before the workers start.
    for (int k = 0; k < kChannelCount; ++k) records.channelState(k)->block.set(blockOf(0));
    WorkerPool pool(records);
    BlockReader reader(records);
    std::array<WorkerHandler*, kWorkerCount> handlers{};
    handlers.fill(&reader);
    ASSERT_TRUE(pool.start(handlers));

    std::atomic<bool> done{false};
    std::thread writer([&] {
        uint8_t value = 0;
        while (!done.load()) {
            // The value wraps from 255 to 0, which does no harm as only bytes within one block are
            // compared.
            const ProcessingParameterBlock b = blockOf(++value);
            records.currentBlock.set(b);
            for (int k = 0; k < kChannelCount; ++k) {
                records.channelParameters(k)->block.set(b);
                records.channelState(k)->block.set(b);
                records.assembler(k).setParameters(b);
            }
        }
    });
    for (int i = 0; i < 400; ++i) pool.post(i % kWorkerCount, makeMessage(SonarDataMessage, 4));
    // An EXPECT, because returning here would destroy a joinable std::thread and terminate the
    // program.
    EXPECT_TRUE(test::waitUntil([&] { return reader.reads.load() >= 300; }));
    done.store(true);
    writer.join();
    pool.stop();
    EXPECT_EQ(reader.torn.load(), 0);
}

}  // namespace
}  // namespace qv::engine
