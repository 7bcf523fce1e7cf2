#pragma once
// The angle estimation as the angle workers 1..6 call it on one complete ping. Each worker
// has its own finder, made on first use for its channel state; the finder reads the channel
// state's calibration itself.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "common/engineparams/ProcessingParameterBlock.h"
#include "common/messages/SonarMessage.h"

namespace qv::engine {

class ChannelState;

// One complete ping in slot order: slot 0 of each side is the element the estimation treats
// as its first. Each side has its own element count (its span's size).
struct ElementPing {
    const ProcessingParameterBlock& parameters;  // one consistent copy for this ping
    std::span<const SonarMessage* const> port;
    std::span<const SonarMessage* const> starboard;
};

class AngleFinder {
public:
    static constexpr uint32_t kPortSoundings = 0x01;
    static constexpr uint32_t kStarboardSoundings = 0x02;
    static constexpr uint32_t kAutoThresholdEvent = 0x10000000;
    // A side was refused: the band its element messages report cannot be the array's.
    static constexpr uint32_t kBandNotTheArrays = 0x20000000;

    virtual ~AngleFinder() = default;
    // Estimates both sides; returns the flags above.
    virtual uint32_t findAngles(const ElementPing& ping) = 0;
    // Whether side 0 (port) or 1 (starboard) passed validation in the last call.
    virtual bool sidePassed(int side) const = 0;
    // The side's BathymetryMessage of the last call (header and body), empty when none.
    virtual std::span<const uint8_t> bathymetryMessage(int side) const = 0;
};

// Makes the finder of one angle worker; null when it cannot be made.
using AngleFinderFactory = std::function<std::unique_ptr<AngleFinder>(ChannelState& state)>;

}  // namespace qv::engine
