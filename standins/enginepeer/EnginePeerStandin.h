#pragma once
// Quorvane's side of the bathymetry engine's three links, for the engine's tests: three
// listening ports (control, ping data to the engine, results from the engine) with one
// client each. It answers every keep-alive at once with its counter, sends the processing
// parameters and the sensor options on the control port and the sound speed on the ping port
// whenever a link connects, sends the control messages and pings a test gives it, and records
// everything it receives per port. Fault switches let tests break each port.
//
// A library first: a test starts it on loopback port 0 and writes the ports it got into the
// engine's settings. One thread serves the ports; every public call is thread-safe.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/engineparams/ProcessingParameterBlock.h"
#include "standins/sonar/StandinPort.h"
#include "standins/sonar/WireMessage.h"

namespace qv::standin {

enum class EnginePort { Control = 0, Ping = 1, Results = 2 };
inline constexpr int kEnginePortCount = 3;
inline constexpr int kPieceGapMs = 25;

enum class EnginePeerFault {
    None,
    SilentKeepAlives,     // stop answering keep-alives (everything else goes on)
    Close,                // close the port's connection now (the next one is accepted)
    RefuseConnections,    // close every connection as soon as it is accepted, until cleared
    GarbageBeforeMarker,  // bytes without a marker (one odd byte) before the next message sent
    // Every message sent from now on goes in three writes kPieceGapMs apart, as a network may
    // cut it: its marker, the rest of its header, its body.
    MessagesInPieces,
};

struct EnginePeerOptions {
    std::string address = "127.0.0.1";
    std::uint16_t controlPort = 0;
    std::uint16_t pingPort = 0;
    std::uint16_t resultsPort = 0;
    // Sent on the control port when its link connects, and whenever sendParameters asks.
    ProcessingParameterBlock parameters = defaultParameters();
    AuxSensorSelection options = defaultOptions();
    // The water sound speed of the 2060 sent on the ping port when its link connects, m/s.
    double soundSpeed = 1500.0;

    static ProcessingParameterBlock defaultParameters();
    static AuxSensorSelection defaultOptions();
};

class EnginePeerStandin {
public:
    explicit EnginePeerStandin(EnginePeerOptions options = {});
    ~EnginePeerStandin();
    EnginePeerStandin(const EnginePeerStandin&) = delete;
    EnginePeerStandin& operator=(const EnginePeerStandin&) = delete;

    bool start(std::string* error = nullptr);
    // Closes the connections and the listening ports.
    void stop();
    // One pass of the serving loop (the thread repeats it).
    void runOnce(int waitMs);

    std::uint16_t port(EnginePort p) const { return ports_[static_cast<int>(p)].port(); }
    bool connected(EnginePort p) const;
    int connections(EnginePort p) const;

    // Control messages (version 16, session 1, command type 0).
    void sendParameters(const ProcessingParameterBlock& block);
    void sendOptions(const AuxSensorSelection& options);
    void sendShutdown();
    void sendReset();
    // An ArrayCalibrationMessage of one side with the given body.
    void sendCalibration(std::uint8_t side, std::span<const std::uint8_t> body);
    // Any whole message on a port (pings and sensor messages on the ping port).
    void send(EnginePort p, std::span<const std::uint8_t> wireBytes);
    // Bytes written to the port but not yet taken by the peer.
    bool hasOutput(EnginePort p) const;

    void setFault(EnginePort p, EnginePeerFault fault);
    void clearFault(EnginePort p) { setFault(p, EnginePeerFault::None); }

    std::vector<ReceivedMessage> received(EnginePort p) const;
    std::size_t receivedCount(EnginePort p, int type = -1) const;
    void clearReceived();

private:
    struct PortState {
        EnginePeerFault fault = EnginePeerFault::None;
        bool garbageNext = false;
        bool greeted = false;  // the link's first message arrived on this connection
        std::vector<ReceivedMessage> received;
        // MessagesInPieces: the writes still to come, the next one not before nextPieceAt.
        std::deque<std::vector<std::uint8_t>> pieces;
        std::chrono::steady_clock::time_point nextPieceAt{};
    };

    void loop();
    void wake();
    void handle(int index, const ReceivedMessage& message);      // under mutex_
    void queueOut(int index, std::vector<std::uint8_t> bytes);   // under mutex_
    void greet(int index);                                       // under mutex_
    // Queues the next piece once the one before went out and its pause passed; returns the
    // milliseconds until a piece is due (-1: none waits).
    int sendPieces(int index);                                   // under mutex_
    std::vector<std::uint8_t> controlMessage(std::uint16_t type, std::span<const std::uint8_t> body,
                                             std::uint8_t channel = 0) const;

    EnginePeerOptions options_;
    mutable std::mutex mutex_;
    StandinPort ports_[kEnginePortCount];
    PortState state_[kEnginePortCount];
    int wakeFd_ = -1;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace qv::standin
