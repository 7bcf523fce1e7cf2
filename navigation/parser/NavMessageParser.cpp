// The fixed-layout sensor messages and the sentence-carrying text message.

#include "navigation/parser/NavParserState.h"

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "common/messages/SonarMessageHeader.h"
#include "platform/Clock.h"

#include <cstring>

namespace qv::nav {

namespace {

// Little-endian reads at body offsets. Every caller has checked the body's size first; a
// read that would still leave the body yields 0 rather than touching anything past it.
class Body {
public:
    explicit Body(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    size_t size() const { return bytes_.size(); }

    template <typename T>
    T get(size_t offset) const {
        T v{};
        // Compares against the bytes left after the offset rather than adding offset and size,
        // which could wrap. The copy allows unaligned offsets; it swaps no bytes, so the host must
        // be little-endian too.
        if (offset <= bytes_.size() && sizeof(T) <= bytes_.size() - offset)
            std::memcpy(&v, bytes_.data() + offset, sizeof(T));
        return v;
    }
    uint8_t u8(size_t o) const { return get<uint8_t>(o); }
    int16_t i16(size_t o) const { return get<int16_t>(o); }
    uint16_t u16(size_t o) const { return get<uint16_t>(o); }
    int32_t i32(size_t o) const { return get<int32_t>(o); }
    float f32(size_t o) const { return get<float>(o); }
    double f64(size_t o) const { return get<double>(o); }

private:
    std::span<const uint8_t> bytes_;
};

bool bit(uint32_t flags, int n) { return (flags >> n) & 1u; }

NavTimeStamp programTime() {
    const int64_t ms = platform::clock().wallUnixMs();
    // 1700000000123 ms splits into 1700000000 s and 123 ms.
    return NavTimeStamp{static_cast<int32_t>(ms / 1000), static_cast<int32_t>(ms % 1000)};
}

// The time stamp in the first 8 bytes of a body; the program clock when it holds none.
NavTimeStamp bodyTime(const Body& b) {
    NavTimeStamp t{b.i32(0), b.i32(4)};
    // Zero seconds means no stamp, and the milliseconds are then discarded with it.
    return t.seconds == 0 ? programTime() : t;
}

// The bathymetry engine stamps its results in seconds and nanoseconds.
NavTimeStamp engineTime(const Body& b) {
    // 250000000 ns becomes 250 ms; the remainder below a millisecond is dropped.
    NavTimeStamp t{b.i32(0), b.i32(4) / 1000000};
    return t.seconds == 0 ? programTime() : t;
}

NavSourceDescriptor descriptor(int32_t typeId, int32_t sourceClass, const SonarMessageHeader& h,
                               NavTimeStamp t) {
    return NavSourceDescriptor{typeId, sourceClass, h.channel, t.seconds, t.milliseconds};
}

// Given as a constant because the engine's bodies have their flags at offset 8, where the other
// sensor messages keep the source class.
constexpr int32_t kEngineSourceClass = 7;
constexpr int32_t kCableNoticeSourceClass = 3;
constexpr size_t kNmeaTextOffset = 12;
constexpr size_t kMaxSentenceChars = 199;

}  // namespace

int NavParserState::parseMessage(const SonarMessage* message) {
    if (!message) return result::Nothing;
    return parseMessage(message->header, message->body());
}

// Each case checks the body size before reading, then passes the values flagged as present to the
// record. The result says whether the body offered a value, not whether the record took it: the
// outcome of the update calls is not looked at.
int NavParserState::parseMessage(const SonarMessageHeader& h, std::span<const uint8_t> bytes) {
    const Body b(bytes);
    NavValueRecord& r = record_;
    bool offered = false;
    auto enough = [&](size_t minimum) { return b.size() >= minimum; };

    switch (h.type) {
    case SonarDataMessage:
        // Nothing else is taken from a ping here. fillPingHeader() uses the version to decide
        // whether heading and pressure are forced, so a ping has to be parsed before its header is
        // filled.
        messageVersion_ = h.version;
        return result::Nothing;

    case NmeaTextMessage: {
        if (!enough(8)) return result::Nothing;
        // Kept as received, even when the seconds are 0 or the text turns out unusable, because
        // SensorMessage8060 borrows this stamp.
        lastNmeaTime_ = NavTimeStamp{b.i32(0), b.i32(4)};
        if (b.size() <= kNmeaTextOffset) return result::Nothing;
        const size_t length = b.size() - kNmeaTextOffset;
        // Accepts 6 to 199 characters, which means bodies of 18 to 211 bytes.
        if (length <= 5 || length >= 200) return result::Nothing;
        const NavTimeStamp t = bodyTime(b);
        // The type id is 0 because parseSentence() ignores it.
        const NavSourceDescriptor source = descriptor(0, b.u8(8), h, t);
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()) + kNmeaTextOffset,
                                    std::min(length, kMaxSentenceChars));
        // Returns the sentence parser's own code, so the offered flag plays no part for text.
        return parseSentence(source, text, t.seconds, t.milliseconds);
    }

    case AttitudeMessage: {
        if (!enough(44)) return result::Nothing;
        const uint32_t flags = static_cast<uint32_t>(b.i32(36));
        const auto d = descriptor(typeid_::Attitude2020, b.u8(8), h, bodyTime(b));
        // A signed 16-bit unit where 16384 stands for 90 degrees.
        constexpr float kDegreesPerUnit = 180.0f / 32768.0f;
        // Each bit is tested by itself, so one body can update any mix of attitude, heave and
        // heading.
        if (bit(flags, 6)) {
            r.updatePitchRoll(d, b.i16(24) * kDegreesPerUnit, b.i16(26) * kDegreesPerUnit);
            offered = true;
        }
        if (bit(flags, 8)) {
            r.updateHeave(d, b.i16(32) / 1000.0f);
            offered = true;
        }
        if (bit(flags, 9)) {
            // Read unsigned, in hundredths of a degree: 35999 is 359.99, which a signed read would
            // turn negative.
            r.updateHeading(d, b.u16(34) / 100.0f);
            offered = true;
        }
        break;
    }

    case PressureSensorMessage: {
        if (!enough(76)) return result::Nothing;
        const uint32_t flags = static_cast<uint32_t>(b.i32(24));
        const auto d = descriptor(typeid_::Pressure2060, b.u8(8), h, bodyTime(b));
        // The integers hold thousandths, so 14503 becomes 14.503. The division is done in double
        // and narrowed to float afterwards.
        if (bit(flags, 0)) r.updatePressure(d, static_cast<float>(b.i32(12) / 1000.0));
        if (bit(flags, 5)) r.updateDepth(d, static_cast<float>(b.i32(36) / 1000.0));
        if (bit(flags, 4)) r.updateSoundSpeed(d, static_cast<float>(b.i32(32) / 1000.0));
        if (bit(flags, 1)) r.updateWaterTemperature(d, static_cast<float>(b.i32(16) / 1000.0));
        // 0x33 is bits 0, 1, 4 and 5, the four tested above. A body with only other bits set gives
        // Nothing, so a new value needs its bit added here too.
        offered = (flags & 0x33u) != 0;
        break;
    }

    case AltimeterMessage: {
        if (!enough(44)) return result::Nothing;
        if (bit(b.u8(12), 0)) {
            const auto d = descriptor(typeid_::Altimeter2070, b.u8(8), h, bodyTime(b));
            // Thousandths again: 12500 gives an altitude of 12.5.
            r.updateAltitude(d, static_cast<float>(b.i32(16) / 1000.0));
            offered = true;
        }
        break;
    }

    case AuxSensorValueMessage:
        if (!enough(32)) return result::Nothing;
        // The word at offset 20 acts as a yes/no flag: zero means the body carries no cable
        // length. The float is passed on unscaled, and the header's limit on it is applied later,
        // in fillPingHeader().
        if (b.i16(20) != 0) {
            r.updateCableOut(descriptor(typeid_::CableOut, b.u8(8), h, bodyTime(b)), b.f32(12));
            offered = true;
        }
        break;

    case KpValueMessage:
        if (!enough(20)) return result::Nothing;
        if (b.i16(16) != 0) {
            r.updateKilometrePoint(descriptor(typeid_::KilometrePoint, b.u8(8), h, bodyTime(b)),
                                   b.f32(12));
            offered = true;
        }
        break;

    case BathyAttitudeMessage: {
        if (!enough(32)) return result::Nothing;
        const uint32_t flags = static_cast<uint32_t>(b.i32(8));
        const auto d = descriptor(typeid_::BathyAttitude, kEngineSourceClass, h, engineTime(b));
        if (bit(flags, 0)) r.updateHeading(d, b.f32(12));
        if (bit(flags, 1)) r.updateHeave(d, b.f32(16));
        // Pitch and roll are updated as a pair, so one bit without the other gives neither. The
        // expression below repeats this: flags of 0x04 alone return Nothing.
        if (bit(flags, 2) && bit(flags, 3)) r.updatePitchRoll(d, b.f32(20), b.f32(24));
        offered = bit(flags, 0) || bit(flags, 1) || (bit(flags, 2) && bit(flags, 3));
        break;
    }

    case BathyEnvironmentMessage: {
        if (!enough(36)) return result::Nothing;
        const uint8_t flags = b.u8(8);
        const auto d = descriptor(typeid_::BathyEnvironment, kEngineSourceClass, h, engineTime(b));
        // Unlike the integers of PressureSensorMessage, the engine's values are floats and need no
        // scaling.
        if (bit(flags, 0)) r.updatePressure(d, b.f32(12));
        if (bit(flags, 1)) r.updateWaterTemperature(d, b.f32(16));
        if (bit(flags, 4)) r.updateSoundSpeed(d, b.f32(28));
        if (bit(flags, 5)) r.updateDepth(d, b.f32(32));
        offered = (flags & 0x33u) != 0;
        break;
    }

    case BathyAltitudeMessage: {
        if (!enough(24)) return result::Nothing;
        const uint8_t flags = b.u8(8);
        const auto d = descriptor(typeid_::BathyAltitude, kEngineSourceClass, h, engineTime(b));
        if (bit(flags, 0)) r.updateAltitude(d, b.f32(12));
        if (bit(flags, 1)) r.updateSpeed(d, b.f32(16));
        if (bit(flags, 2)) r.updateHeading(d, b.f32(20));
        // Bits 0 to 2, matching the three updates above.
        offered = (flags & 0x07u) != 0;
        break;
    }

    case BathyPositionMessage: {
        if (!enough(56)) return result::Nothing;
        const uint16_t flags = b.u16(8);
        const auto d = descriptor(typeid_::BathyPosition, kEngineSourceClass, h, engineTime(b));
        // A position needs both of its coordinates, hence the paired bits. The grid and geographic
        // pairs are independent; if a body has both, the geographic one is offered last.
        if (bit(flags, 1) && bit(flags, 2)) {
            r.updatePositionGrid(d, b.f64(12), b.f64(20), kGridUnitsDecimetres);
            offered = true;
        }
        if (bit(flags, 3) && bit(flags, 4)) {
            // The double at offset 36 is passed ahead of the one at 28, the reverse of their order
            // in the body.
            r.updatePositionGeographic(d, degreesToUnits(b.f64(36)), degreesToUnits(b.f64(28)),
                                       std::nullopt, FixDate{});
            offered = true;
        }
        if (bit(flags, 5)) {
            r.updateSpeed(d, b.f32(44));
            offered = true;
        }
        if (bit(flags, 6)) {
            r.updateHeading(d, b.f32(48));
            offered = true;
        }
        break;
    }

    case SensorMessage8060:
        if (!enough(14)) return result::Nothing;
        if (b.i16(8) != 0) {
            // This body starts with the value itself and is read for neither a time nor a source
            // class. It therefore gets a fixed class and the stamp of the latest NmeaTextMessage,
            // which is zero if none has come since reset().
            r.updateCableOut(descriptor(typeid_::CableOut, kCableNoticeSourceClass, h, lastNmeaTime_),
                             b.f32(0));
            offered = true;
        }
        break;

    default:
        return result::Nothing;
    }
    return offered ? result::Values : result::Nothing;
}

}  // namespace qv::nav
