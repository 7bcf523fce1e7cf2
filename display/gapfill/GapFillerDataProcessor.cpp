/*
 * Feeds the gap-filling kernel from the messages of the bus and posts what comes out. Side-scan
 * pings leave a header template, a position by ping number and the offset of the virtual sonars;
 * attitude, environment and altitude messages refresh roll, sound speed and altitude. A bathymetry
 * message stores the soundings of one side, and once both sides of the same ping are held, fillGap
 * runs the kernel, looks up the ping's position, builds the headers and posts two traces. init has
 * to come before the first message, since it picks the side-scan subsystem that process listens
 * to.
 */
#include "display/gapfill/GapFillerDataProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "common/engineresults/BathySensorMessages.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/bus/MessageProcessor.h"
#include "display/dataproc/DataProcessorServices.h"
#include "display/gapfill/Geodesy.h"

namespace qv {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
// A word of 30000000 is 50 degrees. takeSideScanPing divides by this and buildHeader multiplies by
// it.
constexpr double kUnitsPerDegree = 600000.0;  // geographic position words

// Truncates toward zero into T, saturating at T's limits (not a number gives 0): a corrupt
// value in a played-back file must not make a conversion undefined.
template <class T>
T truncated(double v) {
    if (!(v == v)) return 0;
    // The limits are tested before the cast, because casting an out-of-range double to an integer
    // is undefined. truncated<int16_t>(40000.0) gives 32767, truncated<uint32_t>(-2.0) gives 0.
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
    if (v <= lo) return std::numeric_limits<T>::min();
    if (v >= hi) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

bool finite(double v) {
    return std::isfinite(v);
}

}  // namespace

// The buffers keep the largest size of earlier pings, so count and not size() bounds the views. A
// later resize in storeSoundings makes them invalid.
gapfill::SoundingArrays GapFillerDataProcessor::Side::arrays() const {
    return {{range.data(), count}, {angle.data(), count}, {across.data(), count}, {depth.data(), count}};
}

GapFillerDataProcessor::GapFillerDataProcessor(MessageProcessor& displayBus, BathyParameterSource* parameters)
    : bus_(displayBus), parameters_(parameters) {}

// Here 0 stands for no side-scan subsystem, and process then takes no side-scan pings. Roll, sound
// speed, altitude and the altitude average are not touched, so a restart goes on with the last
// known values.
void GapFillerDataProcessor::init(int bathyFrequency) {
    const uint8_t subsystem = sideScanOfBathyFrequency(bathyFrequency);
    sideScanSubsystem_ = subsystem == SubsystemNone ? 0 : subsystem;
    pingTemplate_ = {};
    samplesPerTrace_ = 0;
    gridStep_ = kDefaultGridStep;
    virtualOffset_ = kDefaultVirtualOffset;
    channel1Sonar_ = {-virtualOffset_, 0};
    channel0Sonar_ = {virtualOffset_, 0};
    history_.clear();
    currentPing_ = 0;
    for (Side& side : sides_) side.count = 0;
    work_ = {};
}

void GapFillerDataProcessor::setManualAltitude(double metres) {
    manualAltitude_.store(metres);
    // Going back to a negative setting leaves the last manual figure in altitude_ until
    // takeAltitude stores a measured one.
    if (metres >= 0) altitude_.store(metres);
}

void GapFillerDataProcessor::setAverageWindow(double seconds) {
    if (seconds > 0) window_.store(seconds);
}

bool GapFillerDataProcessor::processingOn() const {
    return parameters_ && parameters_->processingMode() != 0;
}

void GapFillerDataProcessor::process(const SonarMessage* message, int32_t, int32_t) {
    if (!message) return;
    // The type and subsystem first: the processing switch takes the bathymetry state's lock,
    // and every ping of every subsystem passes here.
    switch (message->header.type) {
        case BathyResetMessage:
            if (!processingOn()) return;
            // altitude_ itself keeps its last value; only the samples behind the average and the
            // waiting positions go.
            average_.clear();
            history_.clear();
            return;
        case SonarDataMessage:
            if (sideScanSubsystem_ != 0 && message->header.subsystem == sideScanSubsystem_ && processingOn())
                takeSideScanPing(*message);
            return;
        case BathymetryMessage:
            if (processingOn()) takeBathymetry(*message);
            return;
        case BathyAttitudeMessage:
            if (!processingOn()) return;
            // A missing or non-finite roll leaves the previous one in force: a NaN would spread
            // through the rotation to all soundings of the ping.
            if (const auto roll = bathyAttitudeRoll(message->body()); roll && finite(*roll)) roll_ = *roll;
            return;
        case BathyEnvironmentMessage:
            if (!processingOn()) return;
            if (const auto c = bathyEnvironmentSoundSpeed(message->body()); c && finite(*c)) soundSpeed_ = *c;
            return;
        case BathyAltitudeMessage:
            if (processingOn()) takeAltitude(*message);
            return;
        default:
            return;
    }
}

// Only trace channel 0 with a valid geographic position adds a navigation record, so the other
// channel of a ping does not enter it twice. Trace length, offset and template come from the
// latest ping on whatever channel.
void GapFillerDataProcessor::takeSideScanPing(const SonarMessage& message) {
    const SonarDataHeader* header = sonarDataHeader(message);
    if (!header) return;
    if (header->traceChannel == 0 && header->coordinateUnits == CoordinatesGeographic &&
        (header->validityFlags & ValidPosition) != 0) {
        NavigationRecord record;
        record.pingNumber = header->pingNumber;
        record.latitude = header->latitudeOrY / kUnitsPerDegree;
        record.longitude = header->longitudeOrX / kUnitsPerDegree;
        record.heading = (header->validityFlags & ValidHeading) != 0 ? header->heading / 100.0 : 0.0;
        history_.push_back(record);
        // Records whose bathymetry does not arrive would otherwise pile up; the oldest goes first.
        if (history_.size() > kHistoryLength) history_.pop_front();
    }
    samplesPerTrace_ = header->fullSampleCount();
    const double altitude = altitude_.load();
    // The factor 0.5 turns two-way time into range. With 5000 samples of 20000 ns at 1500 m/s the
    // slant range is 75 m, so an altitude of 10 m puts the sonars at 20 m. Without a positive
    // altitude and sound speed the earlier offset stays.
    if (altitude > 0 && soundSpeed_ > 0) {
        const double slantRange = header->sampleIntervalNs() / 1e9 * samplesPerTrace_ * soundSpeed_ * 0.5;
        virtualOffset_ = std::min(2 * altitude, slantRange);
    }
    channel1Sonar_ = {-virtualOffset_, 0};
    channel0Sonar_ = {virtualOffset_, 0};
    pingTemplate_ = *header;
    // The header's roll is a binary angle in which 32768 is 180 degrees, so 16384 reads as 90.
    if ((header->validityFlags & ValidAttitude) != 0) roll_ = header->roll * 180.0 / 32768.0;
}

void GapFillerDataProcessor::takeAltitude(const SonarMessage& message) {
    const auto measured = bathyAltitude(message.body());
    // While a manual altitude is set, measured ones do not enter the average either, so it resumes
    // with whatever samples it held before.
    if (!measured || !finite(measured->metres) || manualAltitude_.load() >= 0) return;
    average_.setWindow(window_.load());
    altitude_.store(average_.add(measured->seconds, measured->nanoseconds, measured->metres));
}

void GapFillerDataProcessor::takeBathymetry(const SonarMessage& message) {
    // A body whose head or soundings do not fit it is not used at all.
    const auto body = BathymetryBody::parse(message.body());
    if (!body) return;
    const BathymetryHead& head = body->head();
    if (head.flagIndicator >= 5 && head.gridKind == 1 && head.gridStep > 0) {
        // A step so fine that the widest profile would need more grid points than the kernel
        // makes is refused: the previous step stays.
        const double step = head.gridStep;
        // kMaxRange on both sides gives 130 m of profile, which is 2600 points at the default step
        // of 0.05 m.
        if (finite(step) && 2 * kMaxRange / step < static_cast<double>(gapfill::kMaxGridPoints)) gridStep_ = step;
    }
    // Called for either side; fillGap returns at once until the other side has arrived too.
    storeSoundings(*body);
    fillGap();
}

void GapFillerDataProcessor::storeSoundings(const BathymetryBody& body) {
    const BathymetryHead& head = body.head();
    // Soundings of one ping only are held, with 0 meaning none. A new ping number drops a ping
    // that is still waiting for its second side.
    if (currentPing_ != 0 && head.pingNumber != currentPing_) clearPing();
    currentPing_ = head.pingNumber;
    if (head.side > 1) return;
    Side& side = sides_[head.side];
    side.head = head;
    const uint32_t n = body.count();
    try {
        // Buffers grow to the largest ping seen and are not cut back, which saves allocations from
        // ping to ping.
        for (auto* a : {&side.range, &side.angle, &side.across, &side.depth})
            if (a->size() < n) a->resize(n);
    } catch (const std::bad_alloc&) {
        // The four arrays are emptied together so that their sizes stay equal, and a count of 0
        // keeps fillGap from using this side.
        side.range = side.angle = side.across = side.depth = {};
        side.count = 0;
        return;
    }
    // Across-track positions are negative to port (side 0) and positive to starboard.
    const double sign = head.side == 0 ? -1.0 : 1.0;
    size_t stored = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const BathymetrySounding s = body.sounding(i);
        // Flagged soundings are left out and the rest packed to the front, so stored can end below
        // n.
        if (s.flags != 0) continue;
        // Two-way time to slant range: sample index 100 at 0.0001 s per index, no offset and 1500
        // m/s give 7.5 m. The angle counts from straight down, so at 60 degrees that sounding lies
        // 6.495 m across and 3.75 m deep.
        const double range =
            (s.sampleIndex * static_cast<double>(head.secondsPerSampleIndex) + head.timeOffsetNs / 1e9) *
            soundSpeed_ * 0.5;
        const float angle = static_cast<float>(s.angle) * head.degreesPerAngleUnit;
        const auto sine = static_cast<float>(std::sin(angle * kDegreesToRadians));
        const auto cosine = static_cast<float>(std::cos(angle * kDegreesToRadians));
        side.range[stored] = range;
        side.angle[stored] = angle;
        side.across[stored] = sign * range * sine;
        side.depth[stored] = range * cosine;
        ++stored;
    }
    side.count = stored;
}

// Needs soundings from both sides. Past that check the ping is used up whatever the outcome, as
// clearPing ends the method.
void GapFillerDataProcessor::fillGap() {
    Side& port = sides_[0];
    Side& starboard = sides_[1];
    if (port.count == 0 || starboard.count == 0) return;
    gapfill::ProfileParameters p;
    p.roll = roll_;
    p.gridStep = gridStep_;
    p.incidenceOffset = kIncidenceOffset;
    p.maxRange = kMaxRange;
    p.maxAngle = kMaxAngle;
    p.channel1 = channel1Sonar_;
    p.channel0 = channel0Sonar_;
    // Channel 0 (the starboard virtual sonar, looking to port) takes the port side's profile
    // slot and sample rate; channel 1 the starboard side's.
    gapfill::buildBottomProfile(port.arrays(), starboard.arrays(), p, port.profile, starboard.profile, &work_);
    const gapfill::VirtualSonar sonars[2] = {channel0Sonar_, channel1Sonar_};
    for (int c = 0; c < 2; ++c) {
        Side& side = sides_[c];
        side.trace.reset(gapfill::kKernelValid);
        if (side.profile.count == 0) continue;
        const size_t n = side.profile.count;
        gapfill::synthesizeTrace({side.profile.across.data(), n}, {side.profile.depth.data(), n},
                                 {side.profile.weight.data(), n}, sonars[c], soundSpeed_, side.head.sampleRate,
                                 gridStep_, side.trace, &work_);
    }
    // The record leaves the history even when a trace turns out empty. The side-scan ping must
    // have come before the second bathymetry side, or there is no position and nothing is posted.
    const std::optional<NavigationRecord> record = takeNavigation(currentPing_);
    if (port.trace.count > 0 && starboard.trace.count > 0 && record) {
        for (int c = 0; c < 2; ++c) {
            // Both calls share pingTemplate_, so a channel has to be posted before the header of
            // the next one is built.
            buildHeader(c, sides_[c].head, sides_[c].trace.count, *record);
            postSide(c, sides_[c].trace);
        }
    }
    clearPing();
}

// Resets counts only; the buffers stay allocated for the next ping. fillGap calls it last, because
// buildHeader still reads currentPing_.
void GapFillerDataProcessor::clearPing() {
    for (Side& side : sides_) {
        side.count = 0;
        side.profile.count = 0;
        side.trace.count = 0;
    }
    currentPing_ = 0;
}

std::optional<GapFillerDataProcessor::NavigationRecord> GapFillerDataProcessor::takeNavigation(uint32_t pingNumber) {
    const auto found = std::ranges::find(history_, pingNumber, &NavigationRecord::pingNumber);
    if (found == history_.end()) return std::nullopt;
    NavigationRecord record = *found;
    history_.erase(found);
    return record;
}

// Writes into pingTemplate_ in place. Fields not set here keep what the latest side-scan ping
// carried.
void GapFillerDataProcessor::buildHeader(int channel, const BathymetryHead& head, size_t traceLength,
                                         const NavigationRecord& record) {
    SonarDataHeader& h = pingTemplate_;
    h.pingTime = static_cast<int32_t>(head.pingSeconds);
    // Milliseconds of the day, so readers of the time of day and readers of the millisecond
    // within the second (modulo 1000) both find the engine's ping time.
    const uint32_t milliseconds = truncated<uint32_t>(head.nanoseconds / 1e6) % 1000;
    // 90061 s and 250000000 ns give 3661 s into the day, so 3661250.
    h.millisecondsToday = head.pingSeconds % 86400 * 1000 + milliseconds;
    h.pingNumber = currentPing_;
    h.traceChannel = static_cast<uint32_t>(channel);
    h.dataFormat = 0;
    h.acrossTrackOffset = static_cast<float>(channel == 0 ? virtualOffset_ : -virtualOffset_);

    // The virtual sonar's position: across the track, to starboard for channel 0.
    echo::Position position{record.latitude, record.longitude};
    // Brings the bearing back into 0 to 360: heading 300 gives 30 for channel 0, heading 45 gives
    // 315 for channel 1.
    double bearing = record.heading + (channel == 0 ? 90.0 : -90.0);
    if (bearing < 0) bearing += 360.0;
    if (bearing > 360.0) bearing -= 360.0;
    try {
        echo::RhumbMove({virtualOffset_, bearing}, std::span<echo::Position>(&position, 1));
    } catch (const std::invalid_argument&) {
        // A position out of range stays where the towfish is.
    }
    h.longitudeOrX = truncated<int32_t>(position.longitude * kUnitsPerDegree);
    h.latitudeOrY = truncated<int32_t>(position.latitude * kUnitsPerDegree);

    // The announced length is that of the real side-scan trace, matching the sample count postSide
    // allocates; the synthetic length serves only when the real one is 0.
    h.setFullSampleCount(std::min<uint32_t>(samplesPerTrace_ != 0 ? samplesPerTrace_ : static_cast<uint32_t>(traceLength),
                                            kMax20BitValue));
    // The sample period is split into whole nanoseconds and 256ths, the latter in the low byte of
    // fractionBits, whose high byte is kept. 30000 Hz is 33333.33 ns: 33333 and 85.
    const double periodNs = 1e9 / head.sampleRate;
    const double wholeNs = finite(periodNs) ? std::floor(periodNs) : 0.0;
    h.sampleInterval = truncated<uint32_t>(wholeNs);
    h.fractionBits = static_cast<uint16_t>((h.fractionBits & 0xFF00u) |
                                           (truncated<uint32_t>((periodNs - wholeNs) * 256) & 0xFFu));
    h.sampleRate = static_cast<int16_t>(truncated<int32_t>(head.sampleRate));
    h.setFullStartFrequency(truncated<uint32_t>(head.startFrequency / 10.0) & kMax20BitValue);
    h.setFullEndFrequency(truncated<uint32_t>(head.endFrequency / 10.0) & kMax20BitValue);
    h.centreFrequency = head.centreFrequency;
    h.altitude = truncated<int32_t>(altitude_.load() * 1000);
    h.soundSpeed = static_cast<float>(soundSpeed_);
    // The inverse of the scaling in takeSideScanPing; 180 degrees would be 32768 and saturates at
    // 32767.
    h.roll = truncated<int16_t>(roll_ / 180.0 * 32768.0);
    h.heading = truncated<uint16_t>(record.heading * 100 + 0.5);
    h.validityFlags |= kSyntheticValidity;
}

void GapFillerDataProcessor::postSide(int channel, const gapfill::TraceResult& trace) {
    // A synthetic trace longer than n is cut off. A shorter one fills the start, and the samples
    // behind it stay as makeMessage left them.
    const size_t n = samplesPerTrace_ != 0 ? samplesPerTrace_ : trace.count;
    SonarMessagePtr message = makeMessage(SonarDataMessage, static_cast<uint32_t>(kSonarDataHeaderSize + 2 * n),
                                          CommandReply);
    if (!message) return;
    message->header.subsystem = SubsystemGapFiller;
    message->header.channel = static_cast<uint8_t>(channel);
    // A copy, so the weighting factor of the synthetic samples does not get into the template.
    SonarDataHeader header = pingTemplate_;
    header.weightingFactor = kSampleScaleExponent;
    header.writeTo(message->body());
    uint8_t* samples = message->body().data() + kSonarDataHeaderSize;
    const size_t filled = std::min(n, trace.count);
    for (size_t i = 0; i < filled; ++i) {
        // Trace values lie between 0 and 1, so the scaled sample is at most 20000 and fits 16
        // bits; 0.5 becomes 10000.
        const int16_t v = truncated<int16_t>(trace.samples[i] * kSampleScale);
        std::memcpy(samples + 2 * i, &v, 2);
    }
    bus_.postMessage(std::move(message), MessageSourceDisplay);
}

// Positions, altitude average and template stay; init resets the positions and the template before
// the next registration.
void GapFillerDataProcessor::stop() {
    clearPing();
    for (Side& side : sides_) {
        side.range = side.angle = side.across = side.depth = {};
        side.profile = {};
        side.trace = {};
    }
    work_ = {};
}

}  // namespace qv
