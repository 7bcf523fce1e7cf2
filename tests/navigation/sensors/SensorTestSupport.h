#pragma once
// What the sensor reader tests share: the messages a bus carried, and a reader's world of a
// pseudo-terminal as a COM port, a fake clock, the general settings and a manual bus.

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/serial/SerialDevicePath.h"
#include "common/serial/SerialPortIO.h"
#include "core/bus/MessageProcessor.h"
#include "tests/common/serial/PseudoTerminalPort.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv::test {

struct Carried {
    uint16_t type = 0;
    uint8_t commandType = 0, subsystem = 0, channel = 0, sequence = 0;
    int32_t source = 0;
    std::vector<uint8_t> body;

    template <class T>
    T at(size_t offset) const {
        T v{};
        if (offset + sizeof v <= body.size()) std::memcpy(&v, body.data() + offset, sizeof v);
        return v;
    }
};

// Every message but the idle passes, copied; readable from any thread.
class BusRecorder : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (!m) return;
        const auto body = m->body();
        std::lock_guard lock(mutex_);
        carried_.push_back({m->header.type, m->header.commandType, m->header.subsystem, m->header.channel,
                            m->header.sequence, source, {body.begin(), body.end()}});
    }
    std::vector<Carried> carried() const {
        std::lock_guard lock(mutex_);
        return carried_;
    }
    size_t count() const {
        std::lock_guard lock(mutex_);
        return carried_.size();
    }
    void clear() {
        std::lock_guard lock(mutex_);
        carried_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Carried> carried_;
};

// COM 3 is a pseudo-terminal; the clock is fake; the bus runs when pumped.
class SensorFixture : public TempDirTest {
protected:
    static constexpr int kPort = 3;

    void SetUp() override {
        setSerialDevicePrefix(PseudoTerminalPort::prefixFor(tmp.path()));
        ASSERT_TRUE(bus.start(2000, MessageProcessor::WorkerMode::Manual));
        bus.addObserver(&recorder);
    }
    void TearDown() override {
        bus.stop();
        setSerialDevicePrefix("");
    }
    void pump() {
        while (bus.queueLength() > 0) bus.step();
    }

    FakeClock fake;
    ScopedClock scoped{fake};
    ProgramBasics basics;
    TermiosSerialPortOpener ports;
    MessageProcessor bus{"sonarInputBus"};
    BusRecorder recorder;
    PseudoTerminalPort device{tmp.path(), kPort};
};

}  // namespace qv::test
