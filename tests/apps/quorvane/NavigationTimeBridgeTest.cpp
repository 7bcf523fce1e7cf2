/*
 * Fills a sentence store by hand and checks the record navigationTimeRecord builds from it, one
 * slot per kind of time sentence. The first test gives each sentence its own seconds and clock
 * values, so a mixed-up slot shows as a mismatch.
 */
#include <gtest/gtest.h>

#include "apps/quorvane/NavigationTimeBridge.h"
#include "navigation/parser/NavSentenceStore.h"

namespace qv {
namespace {

TEST(NavigationTimeBridge, EachTimeSentenceLandsInItsSlotWithItsDate) {
    nav::NavSentenceStore store;
    store.zda = {.seconds = 100, .time = {12, 34, 56.5f}, .day = 14, .month = 12, .year = 2026};
    store.rmc.seconds = 101;
    store.rmc.time = {1, 2, 3.0f};
    store.rmc.datePresent = true;
    store.rmc.day = 13;
    store.rmc.month = 11;
    store.rmc.year = 26;
    store.gga.seconds = 102;
    store.gga.time = {4, 5, 6.0f};
    store.gll.seconds = 103;
    store.gll.time = {7, 8, 9.0f};
    store.time.seconds = 104;
    store.time.time = {10, 11, 12.0f};
    store.rkc.seconds = 105;
    store.rkc.time = {13, 14, 15.0f};
    // Presence is one bit per field here: with the Time bit alone set, the slot must report a
    // valid time and no valid date.
    store.rkc.present = 1u << static_cast<int>(nav::RkcField::Time);
    store.gxy = {.seconds = 106, .timePresent = true, .time = {16, 17, 18.0f}};
    // The nonzero 107 matters: a marker of 0 can then come only from timePresent being false.
    store.ggu = {.seconds = 107, .timePresent = false, .time = {}};

    NavigationTimeRecord r = navigationTimeRecord(store);
    const NavSentenceTime& zda = r[NavTimeSentence::Zda];
    EXPECT_EQ(zda.marker, 100);
    EXPECT_EQ(zda.hour, 12);
    EXPECT_EQ(zda.minute, 34);
    EXPECT_DOUBLE_EQ(zda.seconds, 56.5);
    EXPECT_EQ(zda.year, 2026);
    // The year passes through as stored: 26 is not widened, while ZDA's slot holds 2026.
    EXPECT_EQ(r[NavTimeSentence::Rmc].year, 26);
    EXPECT_EQ(r[NavTimeSentence::Rmc].day, 13);
    EXPECT_EQ(r[NavTimeSentence::Gga].marker, 102);
    EXPECT_EQ(r[NavTimeSentence::Gll].hour, 7);
    EXPECT_EQ(r[NavTimeSentence::PixseTime].minute, 11);
    EXPECT_TRUE(r[NavTimeSentence::Rkc].timeValid);
    EXPECT_FALSE(r[NavTimeSentence::Rkc].dateValid);
    EXPECT_EQ(r[NavTimeSentence::Gxy].marker, 106);
    EXPECT_EQ(r[NavTimeSentence::Gxy].hour, 16);
    // A grid sentence without a time gives no time at all.
    EXPECT_EQ(r[NavTimeSentence::Ggu].marker, 0);
}

TEST(NavigationTimeBridge, RmcWithoutADateCarriesNone) {
    nav::NavSentenceStore store;
    store.rmc.seconds = 5;
    // A day is stored although the flag denies the date, so the expected 0 proves that datePresent
    // decides.
    store.rmc.day = 3;
    store.rmc.datePresent = false;
    EXPECT_EQ(navigationTimeRecord(store)[NavTimeSentence::Rmc].day, 0);
}

}  // namespace
}  // namespace qv
