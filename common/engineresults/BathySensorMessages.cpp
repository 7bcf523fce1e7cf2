/*
 * Builds the engine's result messages and reads single values back out of the bodies of three of
 * them. The readers share one path, validFloat, which tests size and valid bit before it touches
 * the value; the altitude reader adds the time stamp once that test has passed.
 */
#include "common/engineresults/BathySensorMessages.h"

#include <cstring>

#include "common/engineresults/BathymetryMessage.h"
#include "common/messages/MessageTypes.h"

namespace qv {

namespace {

template <class T>
T read(std::span<const uint8_t> body, size_t offset) {
    // Copying avoids a misaligned access, as a body may start at any address.
    T v;
    std::memcpy(&v, body.data() + offset, sizeof v);
    return v;
}

// The float at `offset` when the body has `minSize` bytes and `bit` of the flags word at 8.
std::optional<float> validFloat(std::span<const uint8_t> body, uint32_t minSize, uint32_t bit,
                                size_t offset) {
    // The size test must come first, or a short body would be read past its end at the flags.
    if (body.size() < minSize || (read<uint32_t>(body, 8) & bit) == 0) return std::nullopt;
    return read<float>(body, offset);
}

}  // namespace

SonarMessagePtr makeEngineResult(uint16_t type, std::span<const uint8_t> body, uint8_t sequence) {
    SonarMessageHeader header;
    initMessageHeader(&header);
    header.version = kEngineMessageVersion;
    header.session = SessionProgram;
    header.type = type;
    header.commandType = CommandReply;
    header.sequence = sequence;
    return makeMessage(header, body);
}

std::optional<float> bathyAttitudeRoll(std::span<const uint8_t> body) {
    return validFloat(body, kBathyAttitudeBodySize, kBathyRollValid, 24);
}

std::optional<float> bathyEnvironmentSoundSpeed(std::span<const uint8_t> body) {
    return validFloat(body, kBathyEnvironmentBodySize, kBathySoundSpeedValid, 28);
}

std::optional<BathyAltitude> bathyAltitude(std::span<const uint8_t> body) {
    const std::optional<float> metres = validFloat(body, kBathyAltitudeBodySize, kBathyAltitudeValid, 12);
    if (!metres) return std::nullopt;
    return BathyAltitude{read<uint32_t>(body, 0), read<uint32_t>(body, 4), *metres};
}

}  // namespace qv
