/*
 * Runs the display store as a whole, which joins the channel settings and the record queues behind
 * one object. Settings are changed through a LockedChannel, whose holder must call markChanged for
 * readers to notice a new value; copyChannelIfChanged then decides whether a reader's copy is out
 * of date. Records and point lists go in through the queue methods and come out through the queue
 * pointers the store returns. Live counts before and after a scope show that refused and leftover
 * items are freed. The final tests tie the store to a settings file and to the general settings.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "core/settings/GeneralSettings.h"
#include "display/store/DisplayStore.h"
#include "tests/display/store/FakeStorage.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

using test::FakeStorage;

// The default channel 0 is enough here, since the queue tests count records and do not look at
// their routing.
std::unique_ptr<DisplayMessage> record(int channel = 0) {
    auto r = std::make_unique<DisplayMessage>(64);
    r->displayChannel = channel;
    return r;
}

// Leaves the display queue exactly full, so the next push is the one that gets refused. A failed
// assertion ends only this helper.
void fillDisplayQueue(DisplayStore& store) {
    for (uint32_t i = 0; i < DisplayStore::kDisplayQueueEntries; ++i) {
        ASSERT_EQ(store.queueDisplayMessage(record()), 1) << i;
    }
}

TEST(DisplayStoreTest, ChannelOutsideZeroToFiveMeansChannelZero) {
    test::ProgramBasics basics;
    DisplayStore store(basics.app, basics.general);
    for (int channel : {7, 6, -1, 1000}) {
        // Asking for a channel outside the range locks channel 0, and channel() reports the one
        // really locked, not the number asked for.
        LockedChannel locked = store.lockChannel(channel);
        EXPECT_EQ(locked.channel(), 0) << channel;
        locked->Gain = channel;
        locked.markChanged();
        // Ends the hold before getChannel reads the same record; otherwise it would last until the
        // end of the loop body.
        locked.unlock();
        EXPECT_EQ(store.getChannel(0).Gain, channel);
        EXPECT_EQ(store.getChannel(channel).Gain, channel);
    }
    // The temporary lock is released at the end of this statement. Channel 5 is the highest valid
    // number and must not fall back to 0.
    EXPECT_EQ(store.lockChannel(5).channel(), 5);
}

TEST(DisplayStoreTest, ReaderCopiesOnlyWhenTheCountMoved) {
    test::ProgramBasics basics;
    DisplayStore store(basics.app, basics.general);
    DisplayChannelSettings copy;
    copy.changeCount = -2;  // never equal to the shared record's count at first
    EXPECT_TRUE(store.copyChannelIfChanged(copy, 2));
    EXPECT_FALSE(store.copyChannelIfChanged(copy, 2)) << "nothing changed since the copy";

    {
        // The inner scope releases the channel before the reader asks for a copy.
        LockedChannel locked = store.lockChannel(2);
        locked->TVG = 17;
        // Unlike changeChannel on the settings store, a lock does not mark by itself; without this
        // call the new TVG would go unnoticed.
        locked.markChanged();
    }
    EXPECT_TRUE(store.copyChannelIfChanged(copy, 2));
    EXPECT_EQ(copy.TVG, 17);
    EXPECT_FALSE(store.copyChannelIfChanged(copy, 2));

    // Re-mapped without markChanged: the subsystem differs, so it is copied all the same.
    store.lockChannel(2)->subsystemCode = 21;
    EXPECT_TRUE(store.copyChannelIfChanged(copy, 2));
    EXPECT_EQ(copy.subsystemCode, 21);

    // A write without markChanged and with the same routing is not seen: writers must mark.
    store.lockChannel(2)->TVG = 30;
    EXPECT_FALSE(store.copyChannelIfChanged(copy, 2));
    EXPECT_EQ(copy.TVG, 17);
}

TEST(DisplayStoreTest, MarkChangedTakesTheGeneralCountInForce) {
    test::ProgramBasics basics;
    std::atomic<int32_t>& generalCount = basics.general.changeCount;
    // A start value of 9 makes the expected epoch plain: one increase gives 10.
    generalCount = 9;
    DisplayStore store(basics.app, basics.general);
    DisplayChannelSettings copy;
    store.copyChannelIfChanged(copy, 1);
    {
        LockedChannel locked = store.lockChannel(1);
        locked->Gain = 3;
        ++generalCount;
        // Must follow the increase of the general count: the mark records the count at this
        // moment, here 10. Marking first would record 9, and the reader would have to copy a
        // second time.
        locked.markChanged();
    }
    EXPECT_TRUE(store.copyChannelIfChanged(copy, 1));
    EXPECT_EQ(copy.generalEpoch, 10);
    EXPECT_FALSE(store.copyChannelIfChanged(copy, 1)) << "the general change was taken with the mark";
}

TEST(DisplayStoreTest, NullRecordIsRefused) {
    test::ProgramBasics basics;
    DisplayStore store(basics.app, basics.general);
    // The result -1 sets a null record apart from 0, which means a real record was dropped, and 1,
    // which means it was queued.
    EXPECT_EQ(store.queueDisplayMessage(nullptr), -1);
}

TEST(DisplayStoreTest, LiveDataDropsARecordAtOnceWhenTheQueueIsFull) {
    const int64_t before = DisplayMessage::liveCount();
    // Outlives the store in the inner scope, which keeps the pointer given to setStorage.
    FakeStorage storage;  // live data in force
    {
        // Comes before the store, so it is destroyed after it; the store is built on these
        // settings.
        test::ProgramBasics basics;
        DisplayStore store(basics.app, basics.general);
        store.setStorage(&storage);
        fillDisplayQueue(store);
        // All 100 records are alive because the queue owns them; the pointers the helper created
        // were moved in.
        EXPECT_EQ(DisplayMessage::liveCount(), before + 100);
        EXPECT_EQ(store.queueDisplayMessage(record()), 0);
        // Filling the queue added no reads, so the playback state matters only when there is no
        // room.
        EXPECT_EQ(storage.reads.load(), 1) << "one look at the playback state, no retries";
        EXPECT_EQ(DisplayMessage::liveCount(), before + 100) << "the refused record was freed";

        // The consumer takes one: the queue then owns the next record again.
        auto taken = store.displayQueue()->pop(0);
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(store.queueDisplayMessage(record()), 1);
        // The queue holds 100 again and taken owns one more, hence 101.
        EXPECT_EQ(DisplayMessage::liveCount(), before + 101);
    }
    EXPECT_EQ(DisplayMessage::liveCount(), before) << "records left in the queue die with it";
}

TEST(DisplayStoreTest, PlaybackNoLongerWaitsOnceShutdownBegan) {
    FakeStorage storage;
    // Playing is the state in which a full queue may hold the producer back, so the test has to
    // set it for shutdown to make a difference.
    storage.playbackState = StorageStatus::kPlaybackPlaying;
    test::ProgramBasics basics;
    DisplayStore store(basics.app, basics.general);
    store.setStorage(&storage);
    fillDisplayQueue(store);
    store.beginShutdown();
    // Counted after filling, so the 100 waiting records are part of the base and only the refused
    // one could change it.
    const int64_t before = DisplayMessage::liveCount();
    EXPECT_EQ(store.queueDisplayMessage(record()), 0);
    EXPECT_EQ(DisplayMessage::liveCount(), before);
    // Shutdown is decided first, without asking the storage for its state.
    EXPECT_EQ(storage.reads.load(), 0);
}

TEST(DisplayStoreTest, PointListsQueueWithoutWaitingAndRefusalsAreFreed) {
    using Queue = bool (DisplayStore::*)(int32_t, PointListPtr);
    // Pairs the method that fills a queue with the one that returns it, so one test body serves
    // the four kinds; a crossed pair would show up as a wrong entry count.
    struct Case {
        const char* name;
        Queue queue;
        DisplayStore::PointQueue* (DisplayStore::*consumer)() const;
    };
    const Case cases[] = {
        {"interferometry", &DisplayStore::queueInterferometryPoints, &DisplayStore::interferometryQueue},
        {"binning", &DisplayStore::queueBinningPoints, &DisplayStore::binningQueue},
        {"uncertainty", &DisplayStore::queueUncertaintyPoints, &DisplayStore::uncertaintyQueue},
        {"seafloor", &DisplayStore::queueSeafloorPoints, &DisplayStore::seafloorQueue},
    };
    const int64_t before = PointList::liveCount();
    {
        test::ProgramBasics basics;
        DisplayStore store(basics.app, basics.general);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A refused null uses up no entry, as the loop after it still fits the full number of
            // lists.
            EXPECT_FALSE((store.*c.queue)(7, nullptr));
            for (uint32_t i = 0; i < DisplayStore::kPointQueueEntries; ++i) {
                EXPECT_TRUE((store.*c.queue)(3000 + static_cast<int32_t>(i), PointList::create(10)));
            }
            // One list beyond the capacity is refused at once, and the temporary passed in is
            // freed, or the total of 12 below would be too high.
            EXPECT_FALSE((store.*c.queue)(3100, PointList::create(10)));
            DisplayStore::PointQueue* queue = (store.*c.consumer)();
            EXPECT_EQ(queue->count(), DisplayStore::kPointQueueEntries);
            ASSERT_NE(queue->peek(), nullptr);
            // Entries were coded 3000, 3001 and so on, so 3000 at the head means first in, first
            // out.
            EXPECT_EQ(queue->peek()->code, 3000) << "the entry carries the message type";
            PointListPtr first = queue->pop(0);
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->pointCapacity(), 10u);
            // The word count follows from the capacity: a fixed header plus ten times the words of
            // one point.
            EXPECT_EQ(first->words().size(), PointList::kHeaderWords + 10 * PointList::kWordsPerPoint);
        }
        // Four lists were queued per kind and one was popped and freed: 4 x (4 - 1) = 12.
        EXPECT_EQ(PointList::liveCount(), before + 12) << "three waiting in each of four queues";
    }
    EXPECT_EQ(PointList::liveCount(), before);
}

// A program's basics whose settings profile is a file of the test's own folder.
class DisplayStoreStartTest : public test::TempDirTest {
protected:
    test::ProgramBasics basics{tmp.file("settings.ini")};
};

TEST_F(DisplayStoreStartTest, WaterSoundSpeedChangeMakesEveryChannelCopyOnce) {
    GeneralSettings& general = basics.general;
    DisplayStore store(basics.app, general);
    // Separate copies per channel show that one general change reaches them all, each exactly
    // once.
    std::array<DisplayChannelSettings, DisplayStore::kChannelCount> copies;
    for (int channel = 0; channel < DisplayStore::kChannelCount; ++channel) {
        store.copyChannelIfChanged(copies[channel], channel);
        // A repeated call must report nothing new, which sets a clean starting point for the
        // change below.
        EXPECT_FALSE(store.copyChannelIfChanged(copies[channel], channel)) << channel;
    }

    general.setWaterSoundSpeed(1490.0f);
    // Only the general count moves here; no channel is marked, yet every channel's next copy must
    // succeed.
    general.markChanged();

    for (int channel = 0; channel < DisplayStore::kChannelCount; ++channel) {
        EXPECT_TRUE(store.copyChannelIfChanged(copies[channel], channel)) << channel;
        EXPECT_FALSE(store.copyChannelIfChanged(copies[channel], channel)) << channel;
        EXPECT_EQ(copies[channel].generalEpoch, general.changeCount.load());
    }
}

TEST_F(DisplayStoreStartTest, ChannelsFollowTheGeneralSettingsTheyWereGiven) {
    test::ProgramBasics other{tmp.file("other.ini")};
    DisplayStore store(basics.app, basics.general);
    DisplayChannelSettings copy;
    store.copyChannelIfChanged(copy, 4);
    EXPECT_EQ(copy.generalEpoch, basics.general.changeCount.load());
    other.general.markChanged();
    // The two programs have separate counts, so a change in one must not cause copying in the
    // other.
    EXPECT_FALSE(store.copyChannelIfChanged(copy, 4)) << "another program's general settings changed";
    basics.general.markChanged();
    EXPECT_TRUE(store.copyChannelIfChanged(copy, 4));
    EXPECT_EQ(copy.generalEpoch, basics.general.changeCount.load());
}

TEST_F(DisplayStoreStartTest, StartLoadsOnce) {
    tmp.write("settings.ini", "[DisplayProcessing2]\nGain=12\n");
    DisplayStore store(basics.app, basics.general);
    store.start();
    // Exact equality also proves that no other flag is set after a start.
    EXPECT_EQ(store.flags(), DisplayStore::kStarted | DisplayStore::kSettingsLoaded);
    EXPECT_EQ(store.getChannel(2).Gain, 12);
    // Memory now says 20 while the file still says 12, so a repeated load would show.
    store.lockChannel(2)->Gain = 20;
    store.start();
    EXPECT_EQ(store.getChannel(2).Gain, 20) << "a second start loads nothing";
}

}  // namespace
}  // namespace qv
