#pragma once
// The one way to the sonar outside the sonar facade and its controller: each command goes
// after the facade sent every setting change asked so far (SonarIF::sendAskedThen), so a
// writer that changes slots and then posts a command gives the sonar the two in that order
// (a frequency switched on before it is calibrated, the ping-off before an array choice, a
// pulse chosen before its calibration record is asked for again). Windows, pages, the
// program's handlers and the multi-pulse calibration take this type; only the facade makes
// one (SonarIF::commandsAfterChanges) and only the facade's own sends reach the raw sink:
// they would wait on themselves here.

#include <cstdint>
#include <span>

namespace qv {

class SonarIF;

class SonarCommandsAfterChanges final {
public:
    SonarCommandsAfterChanges(const SonarCommandsAfterChanges&) = delete;
    SonarCommandsAfterChanges& operator=(const SonarCommandsAfterChanges&) = delete;

    // The bus's post code (kPostQueued when the command was taken). Any thread; never from
    // inside one of the facade's sends.
    int post(uint16_t type, uint8_t commandType, uint8_t subsystem, uint8_t channel,
             std::span<const uint8_t> body) {
        return owner_.postAfterChanges(type, commandType, subsystem, channel, body);
    }

private:
    friend class SonarIF;
    // What the facade does for a post: sends what was asked, then posts on its raw sink.
    class Owner {
    public:
        virtual int postAfterChanges(uint16_t type, uint8_t commandType, uint8_t subsystem, uint8_t channel,
                                     std::span<const uint8_t> body) = 0;

    protected:
        ~Owner() = default;
    };
    explicit SonarCommandsAfterChanges(Owner& owner) : owner_(owner) {}

    Owner& owner_;
};

}  // namespace qv
