#pragma once
// Reading a peer's request body and the small steps the request handlers share. A body is
// read only within what arrived: a field past its end is absent, never read from stale
// memory.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "common/messages/ByteFields.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "common/numeric/SaturatingInt.h"
#include "core/sonar/SubsystemConfig.h"

namespace qv {

class ProgramClock;
class StorageIF;
class TimeSync;

namespace topside {

class TopsideAnswer;

class TopsideRequestBody {
public:
    explicit TopsideRequestBody(std::span<const uint8_t> body) : body_(body) {}

    size_t size() const { return body_.size(); }
    bool holds(size_t bytes) const { return body_.size() >= bytes; }
    std::optional<int32_t> word(size_t at) const { return field<int32_t>(at); }
    std::optional<uint32_t> unsignedWord(size_t at) const { return field<uint32_t>(at); }
    std::optional<float> real(size_t at) const { return field<float>(at); }
    // The first body word, 0 when the body is shorter (keep-alive counters).
    int32_t wordOrZero() const { return word(0).value_or(0); }
    // The text at `at`: up to its NUL, within the body and within `field` bytes; at most
    // maxChars characters are kept. `terminated` tells whether a NUL ended it within the field.
    std::string text(size_t at, size_t field, size_t maxChars, bool* terminated = nullptr) const;
    std::span<const uint8_t> bytes() const { return body_; }

private:
    template <class T>
    std::optional<T> field(size_t at) const {
        if (at > body_.size() || body_.size() - at < sizeof(T)) return std::nullopt;
        return bytes::getLe<T>(body_, at);
    }
    std::span<const uint8_t> body_;
};

// A request as a handler reads it.
struct TopsideRequest {
    const SonarMessageHeader& header;
    TopsideRequestBody body;
    bool query() const { return header.commandType == CommandGet; }
    bool set() const { return header.commandType == CommandSet; }
};

// The limits the peers set values within: pulse power in tenths of a percent, ping rate in
// mHz, range in mm, the acquisition window in samples; pulse names travel in 80-byte fields
// of at most 79 characters.
inline constexpr int32_t kPowerLimit = 1000;
inline constexpr int32_t kRateLow = 100, kRateHigh = 100'000;
inline constexpr int32_t kRangeHigh = 1'500'000;
inline constexpr uint32_t kAdcWindowLimit = 10'000;
inline constexpr size_t kPulseField = kPulseNameChars;

// Every transducer of the slot transmits at the power given in tenths of a percent.
void setTransducerPower(SubsystemConfig& config, uint32_t tenths);
// A time query: the program's time, noted for the time sync as the peer's query.
void answerTimeQuery(TopsideAnswer& answer, uint8_t subsystem, ProgramClock& clock, TimeSync& timeSync);

// Answers carrying 32-bit little-endian words.
void replyWord(TopsideAnswer& answer, uint16_t type, uint8_t subsystem, int32_t value, uint8_t channel = 0);
void replyWords(TopsideAnswer& answer, uint16_t type, uint8_t subsystem, std::initializer_list<uint32_t> values);
// Text into the field of n bytes at `at` of a reply body, cut to leave a NUL, zero-filled.
void putText(std::span<uint8_t> to, size_t at, std::string_view text, size_t n);

// The recording page's stop button for playback: play command stop, playing flag cleared.
void stopPlayback(StorageIF& storage);
// SonarIF slot of the request's subsystem (0, 20, 21, 22); none for any other.
std::optional<int> sonarSlotOf(uint8_t subsystem);

// A slot runs by ping rate or by range (PingRate then holds metres). The queries of each
// answer only while it is in force (a rate query of a slot running by range gets a range
// notice); values travel x 1000.
void answerPingRate(TopsideAnswer& answer, uint8_t subsystem, const SubsystemConfig& config);
void answerRange(TopsideAnswer& answer, uint8_t subsystem, const SubsystemConfig& config);
void setRateOrRange(SubsystemConfig& config, bool range, int32_t thousandths);


}  // namespace topside
}  // namespace qv
