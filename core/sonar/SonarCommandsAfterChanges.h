#pragma once
// The one way to the sonar outside the sonar facade and its controller: each command goes
// after the facade sent every setting change asked so far (SonarIF::sendAskedThen), so a
// writer that changes slots and then posts a command gives the sonar the two in that order
// (a frequency switched on before it is calibrated, the ping-off before an array choice, a
// pulse chosen before its calibration record is asked for again, this program's pulse power
// before a peer's). Windows, pages, the program's handlers, the topside links and the
// multi-pulse calibration take this type; only the facade makes one
// (SonarIF::commandsAfterChanges) and only the facade's own sends reach the raw sink: they
// would wait on themselves here.

#include <cstdint>
#include <span>

namespace qv {

class SonarIF;
class SonarMessage;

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
    // A peer's message passed on whole: its header goes as it came (type, command type,
    // subsystem, channel, and the session and sequence that bring the sonar's answer back to
    // the peer's link), with this program as its source. The bus's post code. As post.
    int forward(const SonarMessage& message) { return owner_.forwardAfterChanges(message); }

private:
    friend class SonarIF;
    // What the facade does for a post: sends what was asked, then posts on its raw sink.
    class Owner {
    public:
        virtual int postAfterChanges(uint16_t type, uint8_t commandType, uint8_t subsystem, uint8_t channel,
                                     std::span<const uint8_t> body) = 0;
        virtual int forwardAfterChanges(const SonarMessage& message) = 0;

    protected:
        ~Owner() = default;
    };
    explicit SonarCommandsAfterChanges(Owner& owner) : owner_(owner) {}

    Owner& owner_;
};

}  // namespace qv
