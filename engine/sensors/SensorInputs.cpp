// Worker 7's dispatch of the sensor messages Quorvane forwards, and the binary inputs:
// attitude (2020), pressure and sound speed (2060), altimeter (2070) and the combined
// navigation record (2091). The sentences of NmeaTextMessages go to the parsers.

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstring>
#include <string>
#include <utility>

#include "common/messages/MessageTypes.h"
#include "engine/sensors/SensorOutputs.h"
#include "engine/sensors/SentenceParsers.h"
#include "engine/sensors/SituationState.h"
#include "platform/Clock.h"

namespace qv::engine {

namespace {

// Copies a T out of the body at a byte offset. memcpy is used because an offset need not be
// aligned for T, and the bytes are taken in the host's own order. Nothing here checks the length,
// so each caller has to compare bodySize() with a minimum that covers its highest offset first.
template <class T>
T read(const SonarMessage& m, size_t offset) {
    T v;
    std::memcpy(&v, m.body().data() + offset, sizeof v);
    return v;
}

// The two time fields fill the first eight bytes of the body: seconds at 0, milliseconds at 4.
// That is why kMinTimeStampBody is 8, and why countArrival and outputsFor may only be called once
// at least that much is known to be there.
uint32_t inputSeconds(const SonarMessage& m) { return read<uint32_t>(m, 0); }
uint32_t inputMilliseconds(const SonarMessage& m) { return read<uint32_t>(m, 4); }

// Starts the outputs with the input's own time and sequence byte. Milliseconds become nanoseconds,
// so 250 ms gives 250,000,000. Callers that trust a time inside the input replace this one later
// through setTime.
SensorOutputs outputsFor(const SonarMessage& m, SensorBodies bodies = {}) {
    return SensorOutputs(inputSeconds(m), inputMilliseconds(m) * 1'000'000u, m.header.sequence, std::move(bodies));
}

// Both limits are included, and a NaN fails both comparisons, so a value that is not a number
// never earns a validity bit.
bool within(double v, double lo, double hi) { return v >= lo && v <= hi; }

// A sentence's own time of day (and date) replaces the outputs' time: the day is the message's
// unless the sentence gives its date.
void settleSentenceTime(SensorOutputs& out, const TimeOfDay& time, const std::optional<CalendarDate>& date) {
    // Starting from the message's calendar day lets a sentence that carries only a time of day
    // still give a full time. Hour, minute and second are overwritten in every case, the date
    // fields only when a date came along.
    platform::WallTime w = platform::WallTime::fromUnixMs(int64_t{out.seconds()} * 1000);
    w.hour = time.hour;
    w.minute = time.minute;
    w.second = static_cast<int>(time.second);
    w.millisecond = 0;
    if (date) {
        w.day = date->day;
        w.month = date->month;
        w.year = date->year;
    }
    const int64_t seconds = w.toUnixMs() / 1000;
    // A result that does not fit the unsigned 32-bit seconds field leaves the outputs with the
    // message's time, seconds and nanoseconds alike.
    if (seconds < 0 || seconds > UINT32_MAX) return;
    // The whole seconds went into the calendar time above, so only the fraction remains for the
    // nanoseconds: 12.25 s gives second 12 and 250,000,000 ns.
    const double fraction = time.second - std::floor(time.second);
    out.setTime(static_cast<uint32_t>(seconds), static_cast<uint32_t>(fraction * 1e9));
}

// Minimum body sizes in bytes. Each is tested before the fixed offsets of its message are read and
// has to stay at or above the end of the last field read; the last one in processComprehensive
// ends at 88, for example.
constexpr uint32_t kMinTimeStampBody = 8;
constexpr uint32_t kNmeaMinBody = 20;
constexpr uint32_t kAttitudeMinBody = 44;
constexpr uint32_t kPressureMinBody = 76;
constexpr uint32_t kAltimeterMinBody = 44;
constexpr uint32_t kComprehensiveMinBody = 100;
constexpr double kKnotsPerMetrePerSecond = 1.9438444;

// The sentence kinds by the three characters after '$' and a two-character talker.
struct KindId {
    const char* id;
    SentenceKind kind;
};
constexpr KindId kKindIds[] = {
    {"RMC", SentenceKind::RMC},   {"RMA", SentenceKind::RMA},    {"GLL", SentenceKind::GLL},
    {"GGA", SentenceKind::GGA},   {"VTG", SentenceKind::VTG},    {"HDT", SentenceKind::HDT},
    {"GGK", SentenceKind::GGK},   {"SHR", SentenceKind::PASHR},  {"AVE", SentenceKind::HEAVEA},
    {"DBT", SentenceKind::DBT},   {"DPT", SentenceKind::DPT},    {"HDG", SentenceKind::HDG},
    {"DRO", SentenceKind::HYDRO}, {"RKC", SentenceKind::RKC},    {"GXY", SentenceKind::GXY},
    {"GGU", SentenceKind::GGU},
};

}  // namespace

// Counts one received message and records its input time for the slot. It reads the first eight
// body bytes, so callers check the size beforehand and count shorter messages by hand.
void SituationState::countArrival(int slot, const SonarMessage& message) {
    SourceStatistics& s = statistics(slot);
    s.countReceived();
    s.addArrival({inputSeconds(message), inputMilliseconds(message)});
}

// Decides whether a time carried inside the input may replace the message's time. With
// kFlagMessageTime clear it may. With the flag set, body byte 9 must have both 0x01 and 0x10, so
// 0x11 allows it and 0x10 alone does not. A body too short to have that byte counts as 0.
bool SituationState::sentenceTimeAllowed(const SonarMessage& message) const {
    if (!(parameters.get().ProcessingFlags & ProcessingParameterBlock::kFlagMessageTime)) return true;
    const uint8_t bits = message.bodySize() > 9 ? message.body()[9] : 0;
    return (bits & 0x01) && (bits & 0x10);
}

void SituationState::setAttitudeFromRoll(float roll, int32_t seconds, int32_t milliseconds) {
    // Written as a negated range test so that NaN is refused too. A refused roll leaves
    // lastAttitudeTime untouched.
    if (!(roll >= -180.0f && roll <= 180.0f)) return;
    lastAttitudeTime.store(seconds);
    acceptRoll(roll, milliseconds);
}

// Routes by message type. The result is 0 for a message that was handled, switched off or of a
// type not listed, -1 for a null pointer, -2 for a body that is too short, -3 for content that
// gives nothing usable and -999 when an output could not be made.
int32_t SituationState::processSensorMessage(const SonarMessage* message) {
    if (!message) return -1;
    switch (message->header.type) {
        case NmeaTextMessage: return processNmea(*message);
        case AttitudeMessage: return switchOn(SourceSwitch::PitchRoll) ? processAttitude(*message) : 0;
        case PressureSensorMessage:
            // One message carries both quantities, so either switch lets it in; processPressure
            // then tests each switch again for its own fields.
            return switchOn(SourceSwitch::Pressure) || switchOn(SourceSwitch::SoundSpeed) ? processPressure(*message) : 0;
        case AltimeterMessage: return switchOn(SourceSwitch::Altitude) ? processAltimeter(*message) : 0;
        case ComprehensiveSensorMessage:
            return switchOn(SourceSwitch::Comprehensive) ? processComprehensive(*message) : 0;
        default: return 0;
    }
}

int32_t SituationState::processNmea(const SonarMessage& message) {
    SourceStatistics& nmea = statistics(SlotNMEA);
    if (message.bodySize() < kNmeaMinBody) {
        // The body may be too short for its time fields, so the message is counted without
        // recording an arrival time.
        nmea.countReceived();
        nmea.countNotProcessed();
        return -2;
    }
    countArrival(SlotNMEA, message);
    // The sentence ends at its first NUL or at the end of the body, whichever comes first.
    const auto body = message.body().subspan(kSerialTextPrefixSize);
    const auto end = std::find(body.begin(), body.end(), uint8_t{0});
    const std::string text(body.begin(), end);
    // Sentences start with '$' or, like the HEAVEA log, with '#'. Anything else is counted as not
    // processed under the general NMEA slot, since no kind is known yet.
    if (text.empty() || (text[0] != '$' && text[0] != '#')) {
        nmea.countNotProcessed();
        return -3;
    }
    // Shorter text has no complete id at characters 3 to 5. It is ignored with 0, like an unknown
    // id, and not counted as a failure.
    if (text.size() < 6) return 0;
    const std::string_view id(text.data() + 3, 3);
    std::optional<SentenceKind> kind;
    for (const KindId& k : kKindIds) {
        if (id == k.id) kind = k.kind;
    }
    // In "$PTNL,GGK,..." characters 3 to 5 are "NL," and the real id stands at 6 to 8, hence the
    // second look and the length of at least 9.
    if (!kind && id == "NL," && text.size() >= 9 && std::string_view(text.data() + 6, 3) == "GGK") kind = SentenceKind::GGK;
    if (!kind) return 0;

    SourceStatistics& stats = statistics(slotOf(*kind));
    // The arrival is recorded before the source is compared, so a kind that is switched off still
    // shows when its sentences come in. It is counted as received only in keepSentence, after the
    // source has matched.
    stats.addArrival({inputSeconds(message), inputMilliseconds(message)});
    const int32_t wanted = source(*kind);
    if (wanted != kAnySource && wanted != message.header.channel) {
        stats.countNotProcessed();  // switched off, or from another port
        return 0;
    }
    return keepSentence(message, *kind, text);
}

// Turns one accepted sentence into outputs: parse, settle the time, filter the sound speed, pass
// pitch and roll to the state, then send. The time has to be settled before the roll is passed on,
// because the roll is stored with the outputs' time.
int32_t SituationState::keepSentence(const SonarMessage& message, SentenceKind kind, std::string_view text) {
    SourceStatistics& stats = statistics(slotOf(kind));
    stats.countReceived();
    std::optional<SentenceReading> reading = parseSentence(kind, text);
    if (!reading) {
        stats.countNotProcessed();
        return -3;
    }
    if (reading->noFix) return 0;  // dropped, not counted
    // Only the bodies are moved out of the reading; its time and date are still needed on the next
    // line.
    SensorOutputs out = outputsFor(message, std::move(reading->bodies));
    if (reading->time && sentenceTimeAllowed(message)) settleSentenceTime(out, *reading->time, reading->date);
    if (out.environmentBody && (out.environmentBody->flags & 0x10)) {
        // The filtered value replaces the parsed one before sending. The filter is given the
        // message's own seconds, not the time settled from the sentence.
        out.environmentBody->soundSpeed =
            filterSoundSpeed(out.environmentBody->soundSpeed, static_cast<int32_t>(inputSeconds(message)));
    }
    if (const auto& a = out.attitudeBody) {
        if (a->flags & 0x04) acceptPitch(a->pitch);
        // The roll's time is the settled one.
        if (a->flags & 0x08)
            setAttitudeFromRoll(a->roll, static_cast<int32_t>(out.seconds()),
                                static_cast<int32_t>(out.nanoseconds() / 1'000'000u));
    }
    // With true, a body that was created but earned no validity bit is held back. The parsers
    // often create a body before they know whether a field will read.
    if (out.send(output_, true) < 0) {
        stats.countNotProcessed();
        return -999;
    }
    return 0;
}

int32_t SituationState::processAttitude(const SonarMessage& message) {
    SourceStatistics& stats = statistics(SlotPitchRoll);
    if (message.bodySize() < kMinTimeStampBody) {
        stats.countReceived();
        stats.countNotProcessed();
        return -2;
    }
    // From here the time fields are known to exist, so the arrival is counted before the full
    // length is tested; a body of 8 to 43 bytes is counted as received and as not processed.
    countArrival(SlotPitchRoll, message);
    if (message.bodySize() < kAttitudeMinBody) {
        stats.countNotProcessed();
        return -2;
    }
    const uint32_t flags = read<uint32_t>(message, 36);
    // At least one of pitch, roll, heave and heading must be marked. Temperature (0x400) is
    // outside this mask, so a message with temperature alone is refused with -3.
    if ((flags & 0x3C0) == 0) {
        stats.countNotProcessed();
        return -3;
    }
    SensorOutputs out = outputsFor(message);
    const bool heaveUp = parameters.get().ProcessingFlags & ProcessingParameterBlock::kFlagHeaveUp;
    if (flags & 0x40) {
        // The signed 16-bit value spans a full turn: 16384 gives 90 degrees and -32768 gives -180,
        // so no range test is needed for the pitch or the roll below.
        const float pitch = static_cast<float>(read<int16_t>(message, 24) * 180.0 / 32768.0);
        out.attitude().pitch = pitch;
        out.attitude().flags |= 0x04;
        acceptPitch(pitch);
    }
    if (flags & 0x80) {
        const float roll = static_cast<float>(read<int16_t>(message, 26) * 180.0 / 32768.0);
        out.attitude().roll = roll;
        out.attitude().flags |= 0x08;
        setAttitudeFromRoll(roll, static_cast<int32_t>(inputSeconds(message)),
                            static_cast<int32_t>(inputMilliseconds(message)));
    }
    if (flags & 0x200) {
        out.attitude().heading = static_cast<float>(read<uint16_t>(message, 34) / 100.0);
        out.attitude().flags |= 0x01;
    }
    if (flags & 0x100) {
        const float heave = static_cast<float>(read<int16_t>(message, 32) / 1000.0);
        // Heave arrives in thousandths, so 1500 becomes 1.5. The parameter flag decides its sign
        // in the output; the comprehensive record follows the same flag.
        out.attitude().heave = heaveUp ? -heave : heave;
        out.attitude().flags |= 0x02;
    }
    if (flags & 0x400) {
        const float temperature = read<int16_t>(message, 28);
        out.environment().temperature = temperature;
        // The temperature is stored even when out of range and only its bit is withheld. As send
        // is called with false, such an environment body still goes out.
        if (within(temperature, -25, 100)) out.environment().flags |= 0x02;
    }
    if (out.send(output_, false) < 0) {
        stats.countNotProcessed();
        return -999;
    }
    return 0;
}

int32_t SituationState::processPressure(const SonarMessage& message) {
    SourceStatistics& pressure = statistics(SlotPressure);
    SourceStatistics& sound = statistics(SlotSoundSpeed);
    if (message.bodySize() < kMinTimeStampBody) {
        // This message feeds two statistics slots, so arrivals and failures are counted in both.
        for (SourceStatistics* s : {&pressure, &sound}) {
            s->countReceived();
            s->countNotProcessed();
        }
        return -2;
    }
    countArrival(SlotPressure, message);
    countArrival(SlotSoundSpeed, message);
    if (message.bodySize() < kPressureMinBody) {
        pressure.countNotProcessed();
        sound.countNotProcessed();
        return -2;
    }
    const uint32_t flags = read<uint32_t>(message, 24);
    // This tests what the message offers, while the test of e.flags further down covers what the
    // switches let through. With flags 0x01 and only SoundSpeed switched on, this test passes but
    // e.flags stays 0 and the result is -3.
    if ((flags & 0x1F) == 0) {
        pressure.countNotProcessed();
        sound.countNotProcessed();
        return -3;
    }
    SensorOutputs out = outputsFor(message);
    BathyEnvironmentBody& e = out.environment();
    if (switchOn(SourceSwitch::Pressure) && (flags & 0x01)) {
        e.pressure = static_cast<float>(read<int32_t>(message, 12) / 1000.0);
        e.flags |= 0x01;
    }
    if (switchOn(SourceSwitch::SoundSpeed)) {
        if (flags & 0x02) {
            e.temperature = static_cast<float>(read<int32_t>(message, 16) / 1000.0);
            e.flags |= 0x02;
        }
        if (flags & 0x04) {
            e.valueA = static_cast<float>(read<int32_t>(message, 20));
            e.flags |= 0x04;
        }
        if (flags & 0x08) {
            e.valueB = static_cast<float>(read<int32_t>(message, 28));
            e.flags |= 0x08;
        }
        if (flags & 0x10) {
            // The raw value is in thousandths, so 1500000 becomes 1500.0 before filtering. The
            // filter is called only when the bit is set and the switch is on.
            e.soundSpeed = filterSoundSpeed(static_cast<float>(read<int32_t>(message, 32) / 1000.0),
                                            static_cast<int32_t>(inputSeconds(message)));
            e.flags |= 0x10;
        }
    }
    if (e.flags == 0) {
        pressure.countNotProcessed();
        sound.countNotProcessed();
        return -3;
    }
    // Each slot answers for its own quantity. A message that gave only a pressure counts as not
    // processed for sound speed although it was sent, and the reverse.
    if (!(e.flags & 0x01)) pressure.countNotProcessed();
    if (!(e.flags & 0x10)) sound.countNotProcessed();
    return out.send(output_, false) < 0 ? -999 : 0;
}

int32_t SituationState::processAltimeter(const SonarMessage& message) {
    SourceStatistics& stats = statistics(SlotAltitude);
    if (message.bodySize() < kMinTimeStampBody) {
        stats.countReceived();
        stats.countNotProcessed();
        return -2;
    }
    countArrival(SlotAltitude, message);
    if (message.bodySize() < kAltimeterMinBody) {
        stats.countNotProcessed();
        return -2;
    }
    if ((read<uint32_t>(message, 12) & 0x01) == 0) {
        stats.countNotProcessed();
        return -3;
    }
    SensorOutputs out = outputsFor(message);
    // The raw altitude is a signed count of thousandths: 12500 becomes 12.5.
    out.altitude().altitude = static_cast<float>(read<int32_t>(message, 16) / 1000.0);
    out.altitude().flags = 0x01;
    return out.send(output_, false) < 0 ? -999 : 0;
}

int32_t SituationState::processComprehensive(const SonarMessage& message) {
    SourceStatistics& stats = statistics(SlotComprehensive);
    if (message.bodySize() < kComprehensiveMinBody) {
        stats.countNotProcessed();
        return -2;
    }
    const uint32_t flags = read<uint32_t>(message, 12);
    SensorOutputs out = outputsFor(message);
    if (sentenceTimeAllowed(message) && (flags & 0x01)) {
        // Its own time in 100 ns since 1970, when the seconds fit the output's field.
        const uint64_t t = read<uint64_t>(message, 20);
        const uint64_t seconds = t / 10'000'000u;
        // The remainder times 100 gives nanoseconds: t = 15,000,000 is second 1 and 500,000,000
        // ns. The largest remainder gives 999,999,900, which fits the field. Setting this early
        // matters, because the roll below is stored with out's time.
        if (seconds <= UINT32_MAX) out.setTime(static_cast<uint32_t>(seconds), static_cast<uint32_t>((t % 10'000'000u) * 100u));
    }
    countArrival(SlotComprehensive, message);
    // The mask holds every bit used below except the time bit 0x01, so a record that brings
    // nothing but its time is refused.
    if ((flags & 0x1F7E) == 0) {
        stats.countNotProcessed();
        return -3;
    }
    const double latitude = read<double>(message, 28);
    const double longitude = read<double>(message, 36);
    const float depth = read<float>(message, 44);
    const float altitude = read<float>(message, 48);
    const float heave = read<float>(message, 52);
    const float v1 = read<float>(message, 56), v2 = read<float>(message, 60);
    const float pitch = read<float>(message, 68);
    const float roll = read<float>(message, 72);
    const float heading = read<float>(message, 76);
    const float soundSpeed = read<float>(message, 80);
    const float temperature = read<float>(message, 84);
    // The speed is the length of the vector (v1, v2) converted to knots: 3 and 4 give 5 m/s, about
    // 9.72 knots. Squaring in double keeps large floats from overflowing.
    const float speed = static_cast<float>(std::sqrt(double(v1) * v1 + double(v2) * v2) * kKnotsPerMetrePerSecond);
    const bool headingValid = within(heading, 0, 360);
    const bool speedValid = within(speed, 0, 30);

    // Each of the four masks is the union of the bits tested inside its block, so a body is
    // created only when one of its fields is marked. A field added to a block needs its bit in the
    // mask as well. Values out of range are still stored, but without their validity bit.
    if (flags & 0x720) {
        BathyAttitudeBody& a = out.attitude();
        if (flags & 0x100) {
            a.pitch = pitch;
            if (within(pitch, -180, 180)) {
                a.flags |= 0x04;
                acceptPitch(pitch);
            }
        }
        if (flags & 0x200) {
            a.roll = roll;
            if (within(roll, -180, 180)) {
                a.flags |= 0x08;
                setAttitudeFromRoll(roll, static_cast<int32_t>(out.seconds()),
                                    static_cast<int32_t>(out.nanoseconds() / 1'000'000u));
            }
        }
        if (flags & 0x400) {
            a.heading = heading;
            if (headingValid) a.flags |= 0x01;
        }
        if (flags & 0x20) {
            const bool heaveUp = parameters.get().ProcessingFlags & ProcessingParameterBlock::kFlagHeaveUp;
            a.heave = heaveUp ? -heave : heave;
            // The range is the same on both sides of zero, so testing the value before its sign
            // change gives the same answer.
            if (within(heave, -30, 30)) a.flags |= 0x02;
        }
    }
    if (flags & 0x1808) {
        BathyEnvironmentBody& e = out.environment();
        if (flags & 0x1000) {
            e.temperature = temperature;
            if (within(temperature, -25, 100)) e.flags |= 0x02;
        }
        if (flags & 0x800) {
            e.soundSpeed = soundSpeed;  // a sensor's measurement, taken as it is
            if (within(soundSpeed, 1400, 1700)) e.flags |= 0x10;
        }
        if (flags & 0x08) {
            e.depth = depth;
            if (within(depth, 0, 11000)) e.flags |= 0x20;
        }
    }
    // Heading (0x400) is in the attitude, altitude and position masks, and speed (0x40) in the
    // last two. A record with heading alone therefore sends three messages, each with its own bit
    // for it: 0x01, 0x04 and 0x40.
    if (flags & 0x450) {
        BathyAltitudeBody& h = out.altitude();
        if (flags & 0x400) {
            h.heading = heading;
            if (headingValid) h.flags |= 0x04;
        }
        if (flags & 0x40) {
            h.speed = speed;
            if (speedValid) h.flags |= 0x02;
        }
        if (flags & 0x10) {
            h.altitude = altitude;
            if (within(altitude, 0, 1000)) h.flags |= 0x01;
        }
    }
    if (flags & 0x446) {
        BathyPositionBody& p = out.position();
        if (flags & 0x400) {
            p.heading = heading;
            if (headingValid) p.flags |= 0x40;
        }
        if (flags & 0x40) {
            p.speed = speed;
            if (speedValid) p.flags |= 0x20;
        }
        if (flags & 0x04) {
            p.latitude = latitude;
            if (within(latitude, -90, 90)) p.flags |= 0x08;
        }
        if (flags & 0x02) {
            p.longitude = longitude;
            if (within(longitude, -180, 180)) p.flags |= 0x10;
        }
    }
    return out.send(output_, false) < 0 ? -999 : 0;
}

}  // namespace qv::engine
