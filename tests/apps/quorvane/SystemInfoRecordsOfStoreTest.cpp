/*
 * Checks that the system info handed to a recorder is kept apart for the live and the playback
 * side. One store goes through its states in order: not started, started with nothing stored, a
 * different sonar type stored on each side, playback cleared. Each step builds on the state the
 * one before left.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "apps/quorvane/SystemInfoRecordsOfStore.h"
#include "common/messages/MessageTypes.h"
#include "display/store/StorageServices.h"
#include "display/sysinfo/SystemInfoStore.h"

namespace qv {
namespace {

// A SystemInfoMessage of the given sonar type with one subsystem record.
SonarMessagePtr info(uint32_t sonarType) {
    SonarMessagePtr m = makeMessage(SystemInfoMessage, 64 + 792, CommandReply);
    const uint32_t one = 1;
    std::memcpy(m->body().data(), &sonarType, 4);
    // The count at byte 12 agrees with the body size: one record of 792 bytes behind the 64-byte
    // head.
    std::memcpy(m->body().data() + 12, &one, 4);
    return m;
}

uint32_t sonarTypeOf(const SonarMessage& m) {
    uint32_t t = 0;
    std::memcpy(&t, m.body().data(), 4);
    return t;
}

// The recorder asks by its own playback command; the store's copy in force is not asked.
TEST(SystemInfoRecordsOfStore, EachSideRecordsItsCopyOrItsStandByCopy) {
    SystemInfoStore store(nullptr, nullptr);
    SystemInfoRecordsOfStore records(store);
    EXPECT_EQ(records.copyForRecording(false), nullptr) << "nothing before the store starts";
    store.start();

    // A stand-by copy is the 64-byte head without records, its sonar type 0, so neither 19 nor 23
    // below can be mistaken for it.
    for (bool playback : {false, true}) {
        SonarMessagePtr standBy = records.copyForRecording(playback);
        ASSERT_NE(standBy, nullptr);
        EXPECT_EQ(standBy->header.type, SystemInfoMessage);
        EXPECT_EQ(standBy->bodySize(), 64u);
        EXPECT_EQ(sonarTypeOf(*standBy), 0u);
    }

    store.storeLive(*info(19));
    // Read after storeLive, so the step of one is storePlayback's alone.
    const int32_t before = records.changeCount();
    records.storePlayback(*info(23));
    EXPECT_EQ(records.changeCount(), before + 1);
    SonarMessagePtr live = records.copyForRecording(false);
    SonarMessagePtr played = records.copyForRecording(true);
    ASSERT_TRUE(live && played);
    EXPECT_EQ(sonarTypeOf(*live), 19u);
    EXPECT_EQ(sonarTypeOf(*played), 23u);
    // Whole, as received.
    SonarMessagePtr original = info(23);
    ASSERT_EQ(played->wireBytes().size(), original->wireBytes().size());
    EXPECT_TRUE(std::equal(played->wireBytes().begin(), played->wireBytes().end(), original->wireBytes().begin()));

    // Only the playback side falls back to its stand-by copy.
    records.clearPlayback();
    EXPECT_EQ(sonarTypeOf(*records.copyForRecording(true)), 0u);
    EXPECT_EQ(sonarTypeOf(*records.copyForRecording(false)), 19u);
}

}  // namespace
}  // namespace qv
