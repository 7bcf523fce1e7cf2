#pragma once
// Where the sonar controller's commands go. The network manager implements it: it builds a
// message header with the given fields (session: the sonar command session), copies the
// body behind it and posts the message on the commandBus, from where the sonar command link
// sends it. Tests use a recording implementation to compare command sequences.
//
// Only the sonar facade and its controller may post through it: a command posted here leaves
// before any change still waiting in the facade. Everything else (windows, pages, the topside
// links, the program's handlers) posts through SonarCommandsAfterChanges, the door the facade
// hands out, which sends those changes first; the compiler holds the line.

#include <cstdint>
#include <span>

namespace qv {

class SonarController;
class SonarIF;
class SonarMessage;

class SonarCommandSink {
public:
    virtual ~SonarCommandSink() = default;

private:
    friend class SonarController;
    friend class SonarIF;
    // The bus's post code (kPostQueued when the command was taken). The controller does not
    // retry a refused command: the next forced pass, or the next change of its field,
    // sends it again.
    virtual int postSonarCommand(uint16_t type, uint8_t commandType, uint8_t subsystem,
                                 uint8_t channel, std::span<const uint8_t> body) = 0;
    // A whole message (a peer's, passed on by the door) posted as it is, header included.
    virtual int forwardSonarMessage(const SonarMessage& message) = 0;
};

}  // namespace qv
