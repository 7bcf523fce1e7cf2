#include "common/sync/Guarded.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace qv {
namespace {

struct Pair {
    int a = 0;
    int b = 0;
};

TEST(GuardedTest, ModifyCountsOnlyRealChangesAndReturnsTheResult) {
    Guarded<std::string> text{"x"};
    text.modify([](std::string& s) { s += "y"; });
    EXPECT_FALSE(text.modify([](std::string&) { return false; }));
    EXPECT_TRUE(text.modify([](std::string& s) {
        s += "z";
        return true;
    }));
    EXPECT_EQ(text.modify([](std::string& s) { return s.size(); }), 3u);
    const auto [value, changes] = text.readCounted();
    EXPECT_EQ(value, "xyz");
    EXPECT_EQ(changes, 3u);  // void, true and the sized one; the false one is not a change
    EXPECT_EQ(text.inspect([](const std::string& s) { return s.front(); }), 'x');

    // The record and the count as the change left them, in the same step.
    const auto [after, count] = text.modifyThenRead([](std::string& s) { s += "!"; });
    EXPECT_EQ(after, "xyz!");
    EXPECT_EQ(count, 4u);
    const auto [unchanged, same] = text.modifyThenRead([](std::string&) { return false; });
    EXPECT_EQ(unchanged, "xyz!");
    EXPECT_EQ(same, 4u);
}

// Two fields changed together are never seen half-changed, and no increment is lost.
TEST(GuardedTest, ConcurrentWritersLoseNothingAndReadersSeeWholeRecords) {
    Guarded<Pair> shared;
    constexpr int kPerWriter = 20000;
    bool torn = false;
    std::thread reader([&] {
        for (int i = 0; i < kPerWriter; ++i) {
            const Pair p = shared.read();
            if (p.a != p.b) torn = true;
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
        writers.emplace_back([&] {
            for (int i = 0; i < kPerWriter; ++i) {
                shared.modify([](Pair& p) {
                    ++p.a;
                    ++p.b;
                });
            }
        });
    }
    for (auto& t : writers) t.join();
    reader.join();
    EXPECT_FALSE(torn);
    EXPECT_EQ(shared.read().a, 2 * kPerWriter);
    EXPECT_EQ(shared.changeCount(), 2u * kPerWriter);
}

}  // namespace
}  // namespace qv
