#pragma once
// What the request handlers of the command links reach: the sonar facade, the recording
// control, the settings, the time, and small interfaces to the neighbours that sit above the
// links (the system information, the multi-ping settings, the bathymetry state and the display
// channels), which the program's wiring fills.

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "common/messages/MessageTypes.h"

namespace qv {

class BathyBinningSettings;
class COkarn2App;
class GeneralSettings;
class ProgramClock;
class SonarIF;
class StorageIF;
class TimeSync;

namespace net {
class RefusalLog;
}

namespace topside {

// The sub-bottom multi-ping settings' "Algorithm" (0 off, 1 automatic by depth).
class MultipingAlgorithm {
public:
    virtual ~MultipingAlgorithm() = default;
    virtual int32_t algorithm() const = 0;
    virtual void setAlgorithm(int32_t algorithm) = 0;
};

// The bathymetry processing state as the peers change it.
class TopsideBathyState {
public:
    virtual ~TopsideBathyState() = default;
    // `Processing` of the processing parameter block: 0 off, 1 or 2 the processing kind.
    virtual uint16_t processing() const = 0;
    // The processing kind that switching processing on again restores.
    virtual uint16_t savedProcessing() const = 0;
    // `Processing` := value; the block is written back.
    virtual void setProcessing(uint16_t value) = 0;
    // The full swath width, metres.
    virtual float swathWidth() const = 0;
    // Swath width := metres, the whole parameter record written back, then the swath applied
    // to the displays and the binning limits.
    virtual void setSwathWidth(float metres) = 0;
    // A remote topside's whole parameter record (the 7002 body): stored, then every reader
    // refreshes.
    virtual void takeParameters(std::span<const uint8_t, kBathyProcessingStateBodySize> record) = 0;
};

// The display channels the embedded link sets from the remote topside.
class EmbeddedDisplayChannels {
public:
    virtual ~EmbeddedDisplayChannels() = default;
    virtual int32_t tvg(int channel) const = 0;
    // `TVG` and `TVG2` of the channel := value, marked changed, under the channel's lock.
    virtual void setTvg(int channel, int32_t value) = 0;
    // `TrackThreshold` of channels 0 and 1 and `Holdoff` of channels 0 to 4, each marked
    // changed under its lock; a value not given leaves the channels' own.
    virtual void setTrackState(std::optional<float> trackThreshold, std::optional<float> holdoff) = 0;
};

struct TopsideHandlerDeps {
    COkarn2App& app;
    SonarIF& sonar;
    StorageIF& storage;
    GeneralSettings& general;
    BathyBinningSettings& binning;
    TimeSync& timeSync;
    ProgramClock& clock;
    MultipingAlgorithm& multiping;
    TopsideBathyState& bathymetry;
    // The first word (sonar type) of the system information in force; none while there is none.
    std::function<std::optional<uint32_t>()> sonarType = [] { return std::optional<uint32_t>{}; };
    // The free-disk minimum of the recording settings, MB: a record folder a peer names with no
    // more free than this is refused (0: only a full volume, under 1 MB free, is).
    std::function<int32_t()> minDiskFreeMb = [] { return 0; };
    // Only the embedded link uses them; null: the remote's display settings are not taken.
    EmbeddedDisplayChannels* display = nullptr;
    // Where the line naming the numbers of a peer's message that lay outside their ranges
    // goes: the program's log of what it turns away, one line per kind of record a minute
    // with the count held back (a peer sending such messages by the hundred must not flood
    // the log). None: a log of the handler's own, on the standard error.
    net::RefusalLog* refusals = nullptr;
};

}  // namespace topside
}  // namespace qv
