#pragma once
// Pairs the BathymetryMessages that the bathymetry engine returns (one per side and ping) by
// ping number, marks soundings outside the configured gates, has the pair binned and posts
// the binned pair on the displayBus, and builds the point lists of the four bathymetry
// displays. It also keeps the latest roll and sound speed the engine reports.
//
// Runs on the sonarInputBus worker only. The messages it is given stay the bus's: it keeps
// and edits copies. Bodies are untrusted: a body whose head or sounding count does not fit
// it is dropped before anything is held or written (addBathymetry returns false).

#include <cstdint>
#include <span>

#include "common/engineresults/BathymetryMessage.h"
#include "common/messages/SonarMessage.h"
#include "display/dataproc/DataProcessorServices.h"
#include "display/store/BathyDisplaySettings.h"

namespace qv {

class OkarnBathyProcessor {
public:
    // Flag bits set and cleared here.
    static constexpr uint8_t kGatedFlag = 0x40;
    static constexpr uint8_t kQualityBitsMask = 0x7D;  // clears 0x02 and 0x80
    static constexpr uint32_t kMaxQueuedLists = 3;

    explicit OkarnBathyProcessor(const DataProcessorServices& services);
    virtual ~OkarnBathyProcessor() = default;

    void setAttitude(const SonarMessage& message);
    void setEnvironment(const SonarMessage& message);
    // One side of one ping. False when the body is malformed (nothing done).
    bool addBathymetry(const SonarMessage& message, int32_t source);

    float roll() const { return roll_; }
    float soundSpeed() const { return soundSpeed_; }
    bool holding() const { return held_ != nullptr; }
    uint32_t heldPingNumber() const;
    float seafloorDepthScale() const { return seafloorDepthScale_; }

    // The steps, on copies whose bodies parse() accepted.
    static void clearQualityBits(SonarMessage& message);
    void gateSoundings(SonarMessage& a, SonarMessage& b) const;
    void binPair(const SonarMessage& a, const SonarMessage& b);
    void feedInterferometry(const SonarMessage& a, const SonarMessage& b);
    void feedUncertainty(const SonarMessage& a, const SonarMessage& b);
    void feedBinning(const SonarMessage& a, const SonarMessage& b);
    void feedSeafloor(const SonarMessage& a, const SonarMessage& b);

private:
    // The port side is the message with channel 0 (else b); nothing when a body is malformed.
    static bool orderPair(const SonarMessage& a, const SonarMessage& b, const SonarMessage*& port,
                          const SonarMessage*& starboard);
    void gateSide(SonarMessage& message, float angleLimit, float swathLimit) const;
    BathyProcessingLimits limits() const;

    DataProcessorServices services_;
    BathyDisplaySettings display_;  // copy taken per message
    SonarMessagePtr held_;
    float roll_ = 0;
    float soundSpeed_ = 1500;
    float seafloorDepthScale_ = -1;
};

}  // namespace qv
