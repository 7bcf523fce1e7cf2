#pragma once
// Time synchronisation reads the navigation parser's sentences through its own record of the
// time-bearing ones; this fills that record from the parser's sentence store and hands it
// over. The navigation neighbours of the program call it whenever a sentence with a time
// was parsed.

#include "core/clock/NavigationTime.h"

namespace qv {

class TimeSync;
struct TimeStamp;

namespace nav {
struct NavSentenceStore;
}

// The time-bearing sentences of the store, each with the seconds of its last parse as its
// marker. A grid sentence (GXY, GGU) that carried no time keeps marker 0, so it is never
// taken as a time of midnight.
NavigationTimeRecord navigationTimeRecord(const nav::NavSentenceStore& store);

// Gives time synchronisation the record at the time `now` (GPS mode only acts on it);
// without `steer` it only notes which sentences are new.
void forwardNavigationTime(TimeSync& sync, const nav::NavSentenceStore& store, const TimeStamp& now, bool steer);

}  // namespace qv
