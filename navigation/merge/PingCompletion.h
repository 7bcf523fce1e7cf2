#pragma once
// What the navigation merge does to every ping after the navigation record was filled into
// its header: stamps a new event (mark) number once per channel, derives heave from samples
// and moves it by the sensor's lever arm, applies the manual speed, altitude, depth and
// cable-out values or the depth from pressure, and computes the layback.

#include <array>
#include <cstdint>
#include <optional>

#include "common/messages/SonarMessage.h"

namespace qv {

struct SonarDataHeader;

// The general settings the completion reads, copied for each ping.
struct PingCompletionSettings {
    uint32_t markNumber = 0;  // the current event number, 0..1048499
    bool speedOverride = false;
    float manualSpeed = 0;  // knots
    bool altitudeOverride = false;
    float manualBottom = 0;  // metres
    int depthSource = 1;     // 0 manual, 1 from pressure
    float manualDepth = 0;   // metres
    int cableOutSource = 0;  // 0 manual, 1..10 a sensor
    float manualCableOut = 0;
    int laybackSource = 0;   // 0 manual, 1 hypotenuse, 2 catenary, 3 playback
    float catenaryFactor = 1;
    float manualLayback = 0;
    float heaveSensorAftOffset = 0;
    float heaveSensorStarboardOffset = 0;
    float heightOffset = 0;  // navigation offset 12, added to the depth for the hypotenuse
};

// What the completion hands back to the general settings.
struct PingCompletionEffects {
    std::optional<float> currentCableOut;  // metres, when a cable-out sensor is the source
    bool clearCableCounters = false;       // second and third cable-counter values become 0
    bool settingsChanged = false;          // the general settings need markChanged
};

// Where a ping's subsystem puts it: the header kind the navigation record fills (-1 for the
// bathymetric element data) and the event-number entry that remembers the last mark.
struct PingRoute {
    int headerKind = 0;
    int eventEntry = 0;
    bool bathymetric = false;
};

class PingCompletion {
public:
    static constexpr int kEventEntries = 10;

    // Subsystems 0, 20, 21, 22 and the bathymetric 40-42, 70-72; none for any other.
    static std::optional<PingRoute> route(uint8_t subsystem, uint8_t channel);

    // All entries take the given mark number, so that it is not stamped into pings.
    void resetEventNumbers(uint32_t markNumber);

    // Completes the ping in place. lastElementChannel is the channel of the last element
    // message of a bathymetric ping (number of port array elements - 1). Does nothing for a
    // message that is not a ping of a known subsystem or is too short for its header.
    PingCompletionEffects complete(SonarMessage& ping, const PingCompletionSettings& settings,
                                   int lastElementChannel);

    uint32_t eventEntry(int i) const { return entries_.at(static_cast<size_t>(i)); }

private:
    void stampEvent(SonarDataHeader& h, const PingRoute& r, uint8_t channel, uint32_t mark,
                    int lastElementChannel);

    std::array<uint32_t, kEventEntries> entries_{};
};

}  // namespace qv
