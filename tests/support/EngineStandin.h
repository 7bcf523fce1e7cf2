#pragma once
// A stand-in for the bathymetry engine, for the tests of the program's side of the engine
// links: three clients that connect to the program's BathyCommand, BathyDataIn and
// BathyDataOut ports, greet each new connection with a keep-alive as the engine does (so the
// program counts the link connected), record every message they receive, and send the
// messages a test gives them (results on the results link, keep-alives anywhere). A link can
// be dropped; it connects again on the next pass unless held down.
//
// One thread serves the three links; every public call is thread-safe.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "common/messages/SonarMessage.h"
#include "common/net/ESocket.h"
#include "common/net/FramedMessageReader.h"

namespace qv::test {

enum class EngineSide { Control = 0, Results = 1, Pings = 2 };

struct EngineStandinPorts {
    uint16_t control = 0;  // the program's BathyCommand port
    uint16_t results = 0;  // its BathyDataIn port
    uint16_t pings = 0;    // its BathyDataOut port
};

struct EngineReceived {
    std::vector<uint8_t> bytes;  // header and body
    uint16_t type() const;
    uint8_t commandType() const;
    uint32_t word(size_t bodyOffset) const;  // a 32-bit little-endian value of the body (0 past it)
    std::span<const uint8_t> body() const;
};

class EngineStandin {
public:
    explicit EngineStandin(EngineStandinPorts ports);
    ~EngineStandin();
    EngineStandin(const EngineStandin&) = delete;
    EngineStandin& operator=(const EngineStandin&) = delete;

    void start();
    void stop();

    bool connected(EngineSide side) const;
    int connections(EngineSide side) const;
    std::vector<EngineReceived> received(EngineSide side) const;
    size_t receivedCount(EngineSide side, int type = -1) const;
    // The types received on a side, in order.
    std::vector<uint16_t> receivedTypes(EngineSide side) const;
    void clearReceived();

    // Sends a whole message on the side's connection (held until one is up).
    void send(EngineSide side, const SonarMessage& message);
    void sendKeepAlive(EngineSide side, uint32_t counter, uint8_t commandType);
    // Closes the side's connection; with holdDown it stays closed until allowed again.
    void drop(EngineSide side, bool holdDown = false);
    void allow(EngineSide side);

private:
    struct Link {
        explicit Link(uint32_t capacity) : reader(capacity) {}
        net::ESocket socket;
        net::FramedMessageReader reader;
        bool wasConnected = false;
        bool heldDown = false;
        bool dropNow = false;
        int connections = 0;
        std::vector<std::vector<uint8_t>> outgoing;
        std::vector<EngineReceived> received;
    };

    void loop();
    void serve(int index);  // under mutex_

    mutable std::mutex mutex_;
    std::array<std::unique_ptr<Link>, 3> links_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace qv::test
