/*
 * Turns a processed ping into a coverage record and hands it to the enqueue callback. feedCoverage
 * chooses the heading, lets place() work out the vessel and towfish positions, derives altitude
 * and ranges, and drops a ping that brings neither a new position nor a later second. Only a ping
 * that is sent enters its channel's ring of fixes, after the record has been queued. place()
 * therefore measures from the last reported fix, not from the last ping.
 */
#include "display/coverage/CoverageRecordFeed.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>
#include <numbers>

#include "common/messages/MessageTypes.h"
#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/clock/TimeStamp.h"
#include "core/settings/GeneralSettings.h"
#include "display/sysinfo/SystemInfoStore.h"
#include "platform/MessageBoxService.h"

namespace qv {

namespace {

// Half a turn has 180 x 60 = 10800 minutes of arc, so 60 minutes give one degree in radians.
constexpr double kRadiansPerMinute = std::numbers::pi / 10800.0;
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

template <class T>
void put(std::span<uint8_t> body, uint32_t offset, T value) {
    // Copying bytes needs no alignment of the body; the type named at each call fixes how many
    // bytes are written.
    std::memcpy(body.data() + offset, &value, sizeof value);
}

// A body too short to hold the word gives 0 instead of reading past its end.
uint32_t wordAt(std::span<const uint8_t> body, size_t offset) {
    uint32_t v = 0;
    if (body.size() >= offset + 4) std::memcpy(&v, body.data() + offset, 4);
    return v;
}

// The C library's time-zone state belongs to the process; its local-time conversions (which
// read and may reload it) are made one at a time here, so that the two programs a process
// can hold never convert at once.
std::mutex localTimeMutex;

// The ping time from the header's calendar fields, read as local time (how the coverage
// mapper reads it back).
int32_t localPingTime(const SonarDataHeader& h) {
    int dayOfMonth = 1;
    // The month is taken from the low 32 bits of the result, while the day of the month comes back
    // through the reference.
    const auto month = static_cast<int>(monthFromDayOfYear(h.dayOfYear, h.year, dayOfMonth) & 0xFFFFFFFF);
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so March 2024 is 124 and 2.
    t.tm_year = h.year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = dayOfMonth;
    t.tm_hour = h.hour;
    t.tm_min = h.minute;
    t.tm_sec = h.second;
    // A negative value lets mktime decide from the time zone whether daylight saving applies.
    t.tm_isdst = -1;
    std::lock_guard lock(localTimeMutex);
    return static_cast<int32_t>(std::mktime(&t));
}

}  // namespace

// What place() finds for one ping. The defaults remain where it finds nothing: unknown coordinate
// units leave mode none with zero positions, and grid positions leave distance and course at 0.
struct CoverageRecordFeed::Placement {
    float vesselX = 0, vesselY = 0;
    float towfishX = 0, towfishY = 0;
    uint16_t mode = kModeNone;
    float distance = 0;  // from the previous fix, geographic positions only
    double course = 0;
};

CoverageRecordFeed::CoverageRecordFeed(const COkarn2App& app, const GeneralSettings& general,
                                       const SystemInfoStore& systemInfo, NavigationSettings navigation,
                                       Enqueue enqueue)
    : app_(app),
      general_(general),
      systemInfo_(systemInfo),
      navigation_(std::move(navigation)),
      enqueue_(std::move(enqueue)) {}

CoverageRecordFeed::~CoverageRecordFeed() = default;

CoverageRecordFeed::Placement CoverageRecordFeed::place(const SonarDataHeader& h, Channel& channel,
                                                        double course, const NavSettings& nav) const {
    Placement p;
    // The towfish behind the tow point: along-track a (offset and layback), across-track s.
    const double a = nav.activeOffsets[kOffsetAft] + h.layback;
    const double s = nav.activeOffsets[kOffsetStarboard];
    const double reach = std::sqrt(a * a + s * s);
    // With course 0, a = 30 and s = 40 the reach is 50, which gives 40 m east and 30 m south of
    // the vessel. These straight-line offsets are used only when the walk along the track has to
    // stop.
    const double direction = course * kRadiansPerDegree - std::atan2(s, a);
    const double eastOffset = std::sin(direction) * -reach;
    const double northOffset = std::cos(direction) * -reach;

    switch (h.coordinateUnits) {
        case CoordinatesMillimetres:
        case CoordinatesDecimetres: {
            // Both units become metres: 12345 is 12.345 m in millimetres and 1234.5 m in
            // decimetres. The towfish is put at the vessel's position.
            const double scale = h.coordinateUnits == CoordinatesMillimetres ? 1000.0 : 10.0;
            p.vesselX = p.towfishX = static_cast<float>(h.longitudeOrX / scale);
            p.vesselY = p.towfishY = static_cast<float>(h.latitudeOrY / scale);
            p.mode = kModeGrid;
            return p;
        }
        case CoordinatesGeographic:
            break;
        default:
            return p;
    }
    // Minutes of arc.
    const double phi = h.latitudeOrY / 10000.0;
    // Positions come in ten-thousandths of a minute: 36000000 is 3600 minutes, or 60 degrees.
    const double lam = h.longitudeOrX / 10000.0;
    p.vesselX = static_cast<float>(lam);
    p.vesselY = static_cast<float>(phi);
    p.mode = kModeGeographic;
    // The newest fix lies just before the write index. Adding the length first keeps the index
    // from going negative: write index 0 leads to slot 9999.
    int j = (channel.writeIndex + kHistoryLength - 1) % kHistoryLength;
    const Fix& previous = channel.history[static_cast<size_t>(j)];
    if (previous.time == 0) return p;  // no fix before: towfish at 0, 0

    const double north = (phi - previous.y) * kMetresPerMinute;
    // A minute of longitude shrinks with the cosine of the latitude: at 60 degrees it is 926 m
    // instead of 1852 m.
    const double east = std::cos(phi * kRadiansPerMinute) * (lam - previous.x) * kMetresPerMinute;
    p.distance = static_cast<float>(std::sqrt(north * north + east * east));
    // East before north gives a course clockwise from north, so a move due east is pi / 2.
    p.course = std::atan2(east, north);

    // Walk back along the sailed track until the along-track distance is covered.
    double runningY = phi, runningX = lam, c = p.course, walked = p.distance;
    int steps = 1;
    bool stop = false;
    while (a > walked) {
        if (stop) break;
        j = (j + kHistoryLength - 1) % kHistoryLength;
        const Fix& fix = channel.history[static_cast<size_t>(j)];
        if (fix.time != 0) {
            runningY = fix.y;
            runningX = fix.x;
            c = fix.course;
            walked += fix.distance;
            // The flag is read again after the loop, so a jump leads to the straight-line
            // placement even when this step covered the distance.
            if (fix.distance > kLongestStep) stop = true;
        } else {
            stop = true;
        }
        // Ends the walk after one turn of the ring, which a vessel lying still could otherwise
        // circle without end.
        if (++steps >= kHistoryLength) stop = true;
    }
    if (stop) {
        // The latitude and longitude offsets are in degrees, hence the factor 60 to minutes.
        const double y = nav.activeOffsets[kOffsetLatitude] * 60.0 + phi + northOffset / kMetresPerMinute;
        const double cosine = std::cos(y * kRadiansPerMinute);
        double x = nav.activeOffsets[kOffsetLongitude] * 60.0 + lam;
        if (cosine != 0) x += eastOffset / cosine / kMetresPerMinute;
        p.towfishX = static_cast<float>(x);
        p.towfishY = static_cast<float>(y);
    } else if (walked < kLongestWalk) {
        const double r = channel.history[static_cast<size_t>(j)].distance + a - walked;
        const double m = c - std::atan2(s, 0.0);
        const double d = std::sqrt(r * r + s * s);
        const double y = runningY - std::cos(m) * d / kMetresPerMinute;
        const double cosine = std::cos(y * kRadiansPerMinute);
        p.towfishY = static_cast<float>(y);
        p.towfishX = static_cast<float>(cosine != 0 ? runningX - std::sin(m) * d / cosine / kMetresPerMinute : runningX);
    }
    return p;
}

void CoverageRecordFeed::feedCoverage(const DisplayMessage& first, const DisplayMessage* second,
                                      const DisplayChannelSettings& settings) {
    const CoverageRecords rule = app_.traits().coverageRecords;
    // The second message only has to be present for the pair rule; nothing is read from it.
    if (rule == CoverageRecords::None || (rule == CoverageRecords::Pairs && !second)) return;
    if (first.displayChannel < 0 || first.displayChannel >= kChannels) return;
    Channel& channel = channels_[static_cast<size_t>(first.displayChannel)];
    if (channel.history.empty()) channel.history.resize(kHistoryLength);
    const SonarDataHeader& h = first.header;
    const NavSettings nav = navigation_();

    const double course = h.courseDegrees();
    double heading = 0;
    switch (general_.CoverageHeadingSource.load()) {
        // The header's heading is in hundredths of a degree: 18050 is 180.5. Sources other than 0,
        // 1 and 2 leave just the heading offset.
        case 0:
        case 1: heading = h.heading / 100.0; break;
        case 2: heading = course; break;
        default: break;
    }
    heading += nav.activeOffsets[kOffsetHeading];

    const Placement p = place(h, channel, course, nav);
    // Compared with the channel's previous ping, reported or not, at float precision. The last
    // position is stored before the exits below, so a dropped ping still counts as the previous
    // one.
    const bool unchanged = p.vesselX == channel.lastX && p.vesselY == channel.lastY;
    channel.lastX = p.vesselX;
    channel.lastY = p.vesselY;

    const double altitude = settings.TrackEnable != 0 || general_.AltitudeOverride.load() != 0
                                ? first.bottomRange
                                : h.altitude / 1000.0;
    // Samples times interval is the two-way time in ns: 10000 samples of 20000 ns at 1500 m/s give
    // 150 m.
    const double slant = rule == CoverageRecords::Pairs
                             ? h.fullSampleCount() * h.sampleIntervalNs() * settings.soundSpeed / 2e9
                             : 0.0;
    // A slant of 150 m at an altitude of 90 m covers 120 m across. A slant not above the altitude
    // gives 0 and keeps the root's argument from going negative.
    const double horizontal = slant > altitude ? std::sqrt(slant * slant - altitude * altitude) : 0.0;

    const SystemInfoSnapshot system = systemInfo_.current();
    if (!system) return;
    const std::array<int16_t, 5> calendarSecond{h.year, h.dayOfYear, h.hour, h.minute, h.second};
    if (calendarSecond != channel.lastCalendarSecond) {
        channel.lastLocalTime = localPingTime(h);
        channel.lastCalendarSecond = calendarSecond;
    }
    const int32_t time = channel.lastLocalTime;
    // lastTime moves on with every ping that gets here, so a still vessel with pings at seconds
    // 100, 100 and 101 has the third one due.
    const bool due = !unchanged || time - channel.lastTime >= 1;
    channel.lastTime = time;
    if (!due) return;

    SonarMessagePtr message = makeMessage(CoverageRecordMessage, kCoverageRecordBodySize, CommandReply);
    if (!message) {
        platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error", -710);
        return;
    }
    message->header.session = SessionCoverageRecord;
    message->header.subsystem = static_cast<uint8_t>(settings.subsystemCode & 0xFF);
    const std::span<uint8_t> body = message->body();
    put<int32_t>(body, kPingTime, time);
    put<uint32_t>(body, kMillisecondsToday, h.millisecondsToday);
    put<uint32_t>(body, kPingNumber, h.pingNumber);
    put<uint32_t>(body, kSonarType, system->sonarType());
    put<uint32_t>(body, kSystemWord20, wordAt(system->body(), 20));
    // The midpoint of the two header values, times ten: 40000 and 44000 give 420000.
    put<float>(body, kCentreFrequency, static_cast<float>((h.startFrequency + h.endFrequency) * 0.5 * 10));
    put<float>(body, kHeading, static_cast<float>(heading));
    put<float>(body, kSlantRange, static_cast<float>(slant));
    put<float>(body, kAltitude, static_cast<float>(altitude));
    put<float>(body, kHorizontalRange, static_cast<float>(horizontal));
    // The speed is in tenths, and the low four bits add hundredths: 45 with bits 3 gives 4.53.
    put<float>(body, kSpeed, static_cast<float>(h.speed / 10.0 + (h.fractionBits2 & 0xF) / 100.0));
    put<float>(body, kWaterTemperature, static_cast<float>(h.waterTemperature / 10.0));
    put<float>(body, kTowfishX, p.towfishX);
    put<float>(body, kTowfishY, p.towfishY);
    put<float>(body, kVesselX, p.vesselX);
    put<float>(body, kVesselY, p.vesselY);
    put<uint16_t>(body, kPositionMode, p.mode);
    put<uint16_t>(body, kRecordKind, 3);
    put<uint16_t>(body, kPulseIdentifier, h.groupId);
    put<uint16_t>(body, kSubsystem, static_cast<uint16_t>(settings.subsystemCode & 0xFF));
    // The message is given away here; body points into it and must not be used afterwards.
    enqueue_(std::move(message));

    Fix& fix = channel.history[static_cast<size_t>(channel.writeIndex)];
    // Once the ring is full this overwrites the oldest fix. The time also marks the slot as used,
    // since place() takes 0 as empty.
    fix = {time, p.vesselX, p.vesselY, p.mode, p.distance, p.course};
    channel.writeIndex = (channel.writeIndex + 1) % kHistoryLength;
}

}  // namespace qv
