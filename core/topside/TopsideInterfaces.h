#pragma once
// What the topside links need of their neighbours, as small interfaces the program's wiring
// fills: the request handlers of the command links, the state of the bathymetry processing
// that the bathymetric outputs read, and the display processing's motion-tolerant pair.

#include <cstdint>
#include <functional>
#include <span>

#include "common/messages/SonarMessage.h"

namespace qv {
class SonarCommandsAfterChanges;
}

namespace qv::topside {

class TopsideState;

// The answer of one request: at most one reply or notice, written at once to the peer with
// the request's sequence byte.
class TopsideAnswer {
public:
    virtual ~TopsideAnswer() = default;
    // A CommandNotice of type with the 4-byte code.
    virtual void notice(uint16_t type, uint8_t subsystem, int32_t code, uint8_t channel = 0) = 0;
    // A CommandReply of type with body (at most 3640 bytes; longer is cut).
    virtual void reply(uint16_t type, uint8_t subsystem, std::span<const uint8_t> body, uint8_t channel = 0) = 0;
    virtual bool answered() const = 0;
};

// Where a request came in.
struct TopsideLinkContext {
    int link = 0;
    TopsideState* state = nullptr;
    bool externalTopside = false;  // sets of external-read-only rows are refused
    bool subBottomLink = false;    // every request must carry channel 0
    // The sonar facade's one door: what a peer's request passes on to the sonar leaves after
    // every change asked before it, so the sonar takes this program's values first and the
    // peer's last. Null: nothing goes to the sonar.
    SonarCommandsAfterChanges* sonar = nullptr;
    // Told when a bus refused a message because it is stopping: the links end.
    std::function<void()> busStopping;
    // Posts a whole message on the sonarInputBus (sensor input from the peer) with this
    // program as its source; the bus's result (0 queued). A copy is made; the caller keeps its
    // message.
    std::function<int(const SonarMessage&)> postToInputBus;

    // Passes a message on to the sonar whole through the door: its header goes as it came
    // (the link's session and the peer's sequence bring the sonar's answer back here). The
    // bus's result; kPostRefused without a door. The caller keeps its message.
    int forwardToSonar(const SonarMessage& message) const;
};

// The handlers of one kind of command link.
class TopsideRequestDispatch {
public:
    virtual ~TopsideRequestDispatch() = default;
    virtual void handle(const SonarMessage& request, const TopsideLinkContext& link, TopsideAnswer& answer) = 0;
};

// Until the handlers are plugged in: every request is refused with notice code 1.
class RefuseEveryRequest final : public TopsideRequestDispatch {
public:
    void handle(const SonarMessage& request, const TopsideLinkContext&, TopsideAnswer& answer) override {
        answer.notice(request.header.type, request.header.subsystem, 1);
    }
};

// The part of the bathymetry processing state the data output reads.
struct BathyOutputState {
    int16_t processing = 0;        // 0 off, 1 or 2 the processing kind
    uint8_t soundingMask = 0;      // soundings with any of these flag bits are left out
    uint32_t processingFlags = 0;  // bit 3: NMEA position sentences are retimed
};

// The motion-tolerant subsystem the display processing publishes for the bathymetry
// frequency (70..72, 255 without bathymetry; 0 before it published one) and the side-scan
// subsystem it stands for. The display processing owns both words; the topside data
// processor reads them on its own thread.
class MotionTolerantSource {
public:
    virtual ~MotionTolerantSource() = default;
    virtual uint8_t motionTolerantSubsystem() const = 0;
    virtual uint8_t replacedSideScanSubsystem() const = 0;
};

class BathyOutputStateSource {
public:
    virtual ~BathyOutputStateSource() = default;
    virtual BathyOutputState outputState() const = 0;
};

// Until the bathymetry state exists: processing off, no mask, no flags.
class NoBathyOutputState final : public BathyOutputStateSource {
public:
    BathyOutputState outputState() const override { return {}; }
};

}  // namespace qv::topside
