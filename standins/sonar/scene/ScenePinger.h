#pragma once
// Streams the synthetic scene as the sonar would: for every subsystem whose pinging is on, one
// ping per interval (a side-scan pair of channels 0 and 1, one sub-bottom trace per channel,
// or one message per receive element of an interferometric subsystem 40..42), each handed to
// the sender as a complete type-80 message. Time comes from the
// caller, so the stand-in drives it from its loop and tests from a fake clock.

#include <cstdint>
#include <functional>
#include <map>

#include "common/messages/SonarMessage.h"
#include "standins/sonar/scene/SeafloorScene.h"

namespace qv::standin {

class ScenePinger {
public:
    using Sender = std::function<void(SonarMessagePtr)>;

    ScenePinger(const SeafloorScene& scene, Sender send);

    // Pinging of one subsystem: side-scan subsystems (20..22) send pairs, element subsystems
    // (40..42) every element, subsystem 0 `channels` sub-bottom traces. The first ping goes at the next step.
    void setPinging(uint8_t subsystem, bool on, uint32_t intervalMs, uint8_t channels = 1);
    bool pinging(uint8_t subsystem) const;

    // Sends every ping due by nowMs (monotonic); returns how many messages were sent.
    int step(int64_t nowMs);

private:
    struct Schedule {
        uint32_t intervalMs = 100;
        uint8_t channels = 1;
        bool started = false;
        int64_t nextMs = 0;
        uint32_t ping = 0;
    };

    const SeafloorScene& scene_;
    Sender send_;
    std::map<uint8_t, Schedule> schedules_;
};

}  // namespace qv::standin
