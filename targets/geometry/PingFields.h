#pragma once
// How Glimmark reads a target's pings: the SonarDataHeader fields as 32- and 16-bit values,
// the side, the sample spacing, and the slots that hold pings. Everything that turns a
// geometric value into a sample index or a pixel goes through clampToInt, so a value from
// the peer that is out of range never reaches an integer conversion.

#include <cstddef>
#include <cstdint>

#include "common/messages/PingValues.h"
#include "targets/model/Target.h"

namespace qv::glimmark {

// Half the distance sound travels in one sample interval, in metres; 0 when the interval or
// the sound speed gives none, and such a ping is one without data (drawn as beyond its
// samples, measured as 0).
double metresPerSample(uint32_t intervalNs, int32_t soundSpeed);
double metresPerSample(const PingRecord& ping, int32_t soundSpeed);

// Samples a ping holds: the header's 16-bit count, never more than the samples stored.
int sampleCount(const PingRecord& ping);
// The low byte of sample i (the 8-bit display value); i must lie in [0, sampleCount).
inline uint8_t sampleValue(const PingRecord& ping, int i) {
    return static_cast<uint8_t>(ping.samples[static_cast<size_t>(i)] & 0xFFu);
}

inline int32_t pingNumber(const PingRecord& p) { return static_cast<int32_t>(p.data.pingNumber); }
inline int32_t startSample(const PingRecord& p) { return startSampleOf(p.data); }
inline int32_t bottomIndex(const PingRecord& p) { return p.data.reserved232; }
inline uint32_t pingTime(const PingRecord& p) { return p.data.millisecondsToday; }
// The side as the message header's channel byte tells it (0 port).
inline bool portByChannel(const PingRecord& p) { return p.header.channel == 0; }
// The side as the SonarDataHeader tells it (offset 12: 0 port).
inline bool portBySide(const PingRecord& p) { return p.data.traceChannel == 0; }

inline bool isSubBottom(const target& t) { return t.record.isSubBottom(); }
// Ping slots in use: pingCount limited to 0..1000.
int slotCount(const target& t);
// The ping of a slot, or null for a slot out of 0..pingCount-1 or empty.
const PingRecord* pingAt(const target& t, int slot);
// The last slot whose ping carries this ping number, -1 when none.
int lastSlotOf(const target& t, int32_t number);

// v truncated toward zero and limited to [lo, hi]; NaN gives lo.
int clampToInt(double v, int lo, int hi);

}  // namespace qv::glimmark
