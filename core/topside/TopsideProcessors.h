#pragma once
// The two bus observers that feed the topside links. The control processor (commandBus)
// copies every reply and notice of the sonar into the control queue of the link that caused
// it, or of every link. The data processor (displayBus) copies what each link requested into
// its data queue; on the bathymetric models it builds the bathymetry, situation and NMEA
// streams of the output mode, and on the embedded models it repacks every ping for link 0.
// Both get the bus message read-only: what they change, they change in the copy they queue.

#include <cstdint>

#include "core/bus/MessageObserver.h"

namespace qv::topside {

class TopsideLinks;

class TopsideControlProcessor final : public MessageObserver {
public:
    explicit TopsideControlProcessor(TopsideLinks& links);
    void process(const SonarMessage* message, int32_t source, int32_t extra) override;
    void stop() override;

private:
    TopsideLinks& links_;
};

class TopsideDataProcessor final : public MessageObserver {
public:
    explicit TopsideDataProcessor(TopsideLinks& links);
    void process(const SonarMessage* message, int32_t source, int32_t extra) override;
    void stop() override;

private:
    void embedded(const SonarMessage& message);
    // False when the message is dropped.
    bool bathymetric(const SonarMessage& message, int32_t source, uint8_t& subsystem);
    void copyTo(int link, const SonarMessage& message, uint8_t subsystem);
    void copyToSituation(const SonarMessage& message);

    TopsideLinks& links_;
};

}  // namespace qv::topside
