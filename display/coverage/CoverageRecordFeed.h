#pragma once
// The coverage feed of processed traces: while coverage mapping is on the display channel
// processing hands every processed ping here, and each becomes a CoverageRecordMessage
// (type 1341) for the coverage mapper: where the vessel and the towfish were, heading, speed,
// altitude and the swath's slant and horizontal range. A channel reports at most once per
// second while its position stays, and on every ping while it moves. Each display channel
// keeps the last 10000 fixes it reported: with geographic positions the towfish is placed
// behind the vessel along the track actually sailed.
//
// Threads: the sonarInputBus worker only (the display channel processing); the history
// belongs to the feed and is not locked.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/messages/SonarMessage.h"
#include "display/processing/ProcessingServices.h"
#include "navigation/settings/NavSettings.h"

namespace qv {

class COkarn2App;
class GeneralSettings;
class SystemInfoStore;

class CoverageRecordFeed final : public CoverageFeedSink {
public:
    static constexpr int kChannels = 6;
    static constexpr int kHistoryLength = 10000;
    static constexpr float kNoPosition = 370.0f;
    static constexpr double kMetresPerMinute = 1852.0;
    // Past this much along-track walking the towfish position is not estimated.
    static constexpr double kLongestWalk = 5000.0;
    // A fix this far from its predecessor ends the walk (a jump, not a track).
    static constexpr double kLongestStep = 10.0;

    // Body offsets of the CoverageRecordMessage (the 100 bytes after the header).
    enum Offset : uint32_t {
        kPingTime = 0,
        kMillisecondsToday = 4,
        kPingNumber = 8,
        kSonarType = 12,
        kSystemWord20 = 16,
        kCentreFrequency = 20,
        kHeading = 24,
        kSlantRange = 28,
        kAltitude = 32,
        kHorizontalRange = 36,
        kSpeed = 40,
        kWaterTemperature = 44,
        kTowfishX = 48,
        kTowfishY = 52,
        kVesselX = 56,
        kVesselY = 60,
        kPositionMode = 64,
        kRecordKind = 66,
        kPulseIdentifier = 68,
        kSubsystem = 70,
    };

    enum PositionMode : uint16_t { kModeNone = 0, kModeGrid = 1, kModeGeographic = 2 };

    // Where the records go (the coverage link's enqueue, which frees what it cannot queue);
    // the navigation settings' offsets as they are now.
    using Enqueue = std::function<void(SonarMessagePtr)>;
    using NavigationSettings = std::function<NavSettings()>;

    // All must outlive the feed.
    CoverageRecordFeed(const COkarn2App& app, const GeneralSettings& general, const SystemInfoStore& systemInfo,
                       NavigationSettings navigation, Enqueue enqueue);
    ~CoverageRecordFeed() override;
    CoverageRecordFeed(const CoverageRecordFeed&) = delete;
    CoverageRecordFeed& operator=(const CoverageRecordFeed&) = delete;

    void feedCoverage(const DisplayMessage& first, const DisplayMessage* second,
                      const DisplayChannelSettings& settings) override;

private:
    struct Fix {
        int32_t time = 0;  // 0: empty
        float x = kNoPosition;
        float y = kNoPosition;
        uint16_t mode = 0;
        float distance = 0;  // metres from the previous fix
        double course = 0;   // radians, course over ground towards this fix
    };
    struct Channel {
        float lastX = kNoPosition;
        float lastY = kNoPosition;
        int32_t lastTime = 0;
        // The calendar second last read as local time and what it gave: the pings of a second
        // share it, and the conversion reads the time zone anew each time.
        std::optional<std::array<int16_t, 5>> lastCalendarSecond;
        int32_t lastLocalTime = 0;
        int writeIndex = 0;
        std::vector<Fix> history;  // made on the channel's first record
    };
    struct Placement;

    Placement place(const SonarDataHeader& h, Channel& channel, double headingCourse, const NavSettings& nav) const;

    const COkarn2App& app_;
    const GeneralSettings& general_;
    const SystemInfoStore& systemInfo_;
    NavigationSettings navigation_;
    Enqueue enqueue_;
    std::array<Channel, kChannels> channels_;
};

}  // namespace qv
