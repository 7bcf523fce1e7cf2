/*
 * Translates the parser's sentence store into the record that time synchronisation reads, one slot
 * per time-bearing sentence. The record is built afresh on each call and nothing is kept here, so
 * telling new sentences from old ones rests on the markers.
 */
#include "apps/quorvane/NavigationTimeBridge.h"

#include "core/clock/TimeSync.h"
#include "navigation/parser/NavSentenceStore.h"

namespace qv {

namespace {

// Fills only the marker and the time of day; the date and validity fields keep their defaults
// unless the caller sets them.
NavSentenceTime timeOf(int32_t seconds, const nav::SentenceTime& t) {
    NavSentenceTime s;
    s.marker = seconds;
    s.hour = t.hour;
    s.minute = t.minute;
    s.seconds = t.second;
    return s;
}

NavSentenceTime gridTime(const nav::GridFields& g) {
    // Without a time the whole default record is returned, so the parse seconds are dropped as
    // well and cannot pass as a fresh marker.
    return g.timePresent ? timeOf(g.seconds, g.time) : NavSentenceTime{};
}

}  // namespace

NavigationTimeRecord navigationTimeRecord(const nav::NavSentenceStore& store) {
    NavigationTimeRecord r;
    // The reference is to the slot inside the record, so the date fields set below land in the
    // result and not in a copy.
    NavSentenceTime& zda = r[NavTimeSentence::Zda] = timeOf(store.zda.seconds, store.zda.time);
    zda.day = store.zda.day;
    zda.month = store.zda.month;
    zda.year = store.zda.year;
    NavSentenceTime& rmc = r[NavTimeSentence::Rmc] = timeOf(store.rmc.seconds, store.rmc.time);
    // The date is copied only if the sentence carried one; otherwise the slot has a time with the
    // default date.
    if (store.rmc.datePresent) {
        rmc.day = store.rmc.day;
        rmc.month = store.rmc.month;
        rmc.year = store.rmc.year;
    }
    r[NavTimeSentence::Gll] = timeOf(store.gll.seconds, store.gll.time);
    r[NavTimeSentence::Gga] = timeOf(store.gga.seconds, store.gga.time);
    r[NavTimeSentence::PixseTime] = timeOf(store.time.seconds, store.time.time);
    NavSentenceTime& rkc = r[NavTimeSentence::Rkc] = timeOf(store.rkc.seconds, store.rkc.time);
    rkc.day = store.rkc.day;
    rkc.month = store.rkc.month;
    rkc.year = store.rkc.year;
    // Here the parser's own checks are passed along, so a time can be valid while its date is not.
    rkc.timeValid = store.rkc.timeValid();
    rkc.dateValid = store.rkc.dateValid();
    r[NavTimeSentence::Gxy] = gridTime(store.gxy);
    r[NavTimeSentence::Ggu] = gridTime(store.ggu);
    return r;
}

void forwardNavigationTime(TimeSync& sync, const nav::NavSentenceStore& store, const TimeStamp& now, bool steer) {
    sync.processNavigationTime(steer, navigationTimeRecord(store), now);
}

}  // namespace qv
