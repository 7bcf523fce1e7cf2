#pragma once
// Passes every message of one bus on to another unchanged: a copy with the same source and
// argument, in the order it came, in the last pass (after the first pass completed the ping
// headers). A wiring without display processing puts one between the sonarInputBus and the
// displayBus, so that what the displayBus's observers take (the recorder above all) still
// arrives; with display processing, the display data processor passes the stream on itself.
//
// No sonar data is dropped for want of room: while the receiving bus is full the relay waits
// for it (the sending bus then backs up, as it would behind a slow observer). A receiving bus
// that is not running takes nothing.

#include <atomic>
#include <cstdint>

#include "core/bus/MessageObserver.h"

namespace qv {

class MessageProcessor;

class BusRelay final : public MessageObserver {
public:
    // Observes from at once; both buses must outlive the relay.
    BusRelay(MessageProcessor& from, MessageProcessor& to);
    // Leaves from (waiting for a pass in progress).
    ~BusRelay() override;
    BusRelay(const BusRelay&) = delete;
    BusRelay& operator=(const BusRelay&) = delete;

    void postProcess(const SonarMessage* message, int32_t source, int32_t extra) override;

    // Messages the receiving bus took.
    uint64_t relayed() const { return relayed_.load(); }

private:
    MessageProcessor& from_;
    MessageProcessor& to_;
    std::atomic<uint64_t> relayed_{0};
};

}  // namespace qv
