#pragma once
// An observer registered on a bus for as long as this object lives: it leaves the bus (waiting
// for a pass in progress) before what it observes with goes.

#include "core/bus/MessageProcessor.h"

namespace qv {

class BusObservation {
public:
    BusObservation(MessageProcessor& bus, MessageObserver& observer) : bus_(bus), observer_(observer) {
        bus_.addObserver(&observer_);
    }
    ~BusObservation() { bus_.removeObserver(&observer_); }
    BusObservation(const BusObservation&) = delete;
    BusObservation& operator=(const BusObservation&) = delete;

private:
    MessageProcessor& bus_;
    MessageObserver& observer_;
};

}  // namespace qv
