#pragma once
// What the display data processor needs of its neighbours. The program's state it always
// reads (the display channel processing's neighbours, the application and the binning
// settings) is passed by reference; the rest are small interfaces their own subsystems
// implement and the program wiring plugs in: the system information store and the system-type
// check, the bathymetry parameters and the binning of sounding pairs. Each of those may be null, and its comment says what is then left out.

#include <cstdint>
#include <span>

#include "common/messages/SonarMessage.h"
#include "display/processing/ProcessingServices.h"

namespace qv {

class BathyBinningSettings;
class COkarn2App;

// The system information store and the system-type check.
class SystemInfoHandler {
public:
    virtual ~SystemInfoHandler() = default;
    virtual void storeSystemInfo(const SonarMessage& message, int32_t source) = 0;
    // Once, on the first live system information after start-up.
    virtual void verifySystemType(const SonarMessage& message) = 0;
};

// What the bathymetry displays take from the engine's processing parameters.
struct BathyProcessingLimits {
    float maxProcessRange = 0;   // m
    float minProcessRange = 0;   // m
    float maxDepth = 0;          // m
    float maxOutputAngle = 0;    // degrees
};

// The bathymetry processing state.
class BathyParameterSource {
public:
    virtual ~BathyParameterSource() = default;
    // 0 off; 1 and 2 the two processing kinds.
    virtual uint16_t processingMode() = 0;
    virtual BathyProcessingLimits limits() = 0;
};

// Binning of one ping's pair of BathymetryMessage bodies (port first) into two bodies of
// kBinnedBodySize bytes. Each returns 0 on success, non-zero when nothing was binned.
class PairBinning {
public:
    virtual ~PairBinning() = default;
    virtual int binByDistance(std::span<const uint8_t> port, std::span<const uint8_t> starboard,
                              std::span<uint8_t> outPort, std::span<uint8_t> outStarboard,
                              float soundSpeed, float roll) = 0;
    virtual int binByAngle(std::span<const uint8_t> port, std::span<const uint8_t> starboard,
                           std::span<uint8_t> outPort, std::span<uint8_t> outStarboard) = 0;
};

// Every neighbour must outlive the processor made with it.
struct DataProcessorServices {
    // The display channel processing's neighbours. Its displayBus also carries the processed
    // stream on; none: only the displays are fed.
    ProcessingServices processing;
    // The bathymetry frequency and the first-data flag the processor sets (the application
    // processing.app reads).
    COkarn2App& app;
    // The binning method and gates of the bathymetry displays.
    BathyBinningSettings& binning;
    // The stream the processor takes; none: it is not registered and is fed by hand.
    MessageProcessor* sonarInputBus = nullptr;
    // The engine's processing state; none: the processing mode counts as off.
    BathyParameterSource* bathyParameters = nullptr;
    // The binning of sounding pairs; none: no binned pair is made.
    PairBinning* binner = nullptr;
    // The system information store and type check; none: system information is neither
    // stored nor checked, and the first-data flag stays as it is.
    SystemInfoHandler* systemInfo = nullptr;
};

}  // namespace qv
