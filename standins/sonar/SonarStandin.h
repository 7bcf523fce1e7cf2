#pragma once
// Our stand-in for the sonar electronics, written from what the program expects of them.
// It serves the sonar command and data ports on loopback (port 0 picks free ports), frames
// every message with the 16-byte header, answers keep-alives and time queries, applies
// time sets and offsets to its own clock, answers the program's queries and applies its
// commands through its SonarModel, sends the system information on the data port at every
// connection, streams pings for the subsystems whose pinging is on at their commanded rate
// and sample window (on the program clock, so a fake clock drives them), streams compact
// pings (84) when asked, sends the messages a test gives it, records everything it
// receives, and has fault switches for tests.
//
// In a test:
//   standin::SonarStandin sonar;            // 127.0.0.1, ports chosen by the system
//   ASSERT_TRUE(sonar.start());
//   ... connect the links to sonar.commandPort() / sonar.dataPort() ...
//   sonar.send(standin::SonarPort::Data, wireBytesOfAType80Message);
//   waitUntil([&] { return sonar.receivedCount(standin::SonarPort::Command, 41) > 0; });

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "standins/sonar/SonarModel.h"
#include "standins/sonar/CompactPing.h"
#include "standins/sonar/StandinPort.h"
#include "standins/sonar/WireMessage.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"

namespace qv::standin {

enum class SonarPort { Command = 0, Data = 1 };

enum class SonarFault {
    None,
    Close,                // close the port's connection now (it accepts the next one)
    Stall,                // stop reading and writing the port until cleared
    Silent,               // keep reading and recording, send nothing until cleared
    GarbageBeforeMarker,  // put bytes that hold no marker in front of the next message sent
    ShortBody,            // cut the body of the next message sent to half (header says so)
    Oversized,            // send a header announcing a body of kOversizedBody bytes next
    JunkStream,           // send bytes that hold no marker, as fast as the port takes them, until cleared
};

struct SonarStandinOptions {
    std::string address = "127.0.0.1";
    std::uint16_t commandPort = 0;
    std::uint16_t dataPort = 0;
    // The data port one above the command port, as the sonar has them (the program corrects
    // its settings by that rule); with commandPort 0 the first free pair.
    bool consecutivePorts = false;
    SonarModelOptions model;
    // What the streamed pings show.
    SceneSettings scene;
    // Send the system information on the data port at every connection, as the sonar does.
    bool introduceOnData = true;
    // Subsystems that ping on their own (subsystem -> interval in ms) while the data port is
    // connected, as a sonar powered up with its transmitters on, until the program sets their
    // ping enable; from then on they ping as commanded. One pinger serves both, so a
    // subsystem's ping numbers run on through the change.
    std::map<std::uint8_t, std::uint32_t> ownPings;
    // The own pings go on whatever the program commands (a load test at a pace no command
    // asks for). An own interval of 0 sends as many pings as the data link takes.
    bool keepOwnPings = false;
    // A ping is dropped (and counted) while this many bytes wait for the data port, as a sonar
    // drops what its link cannot take; 0: never.
    std::size_t largestBacklog = 0;
};



class SonarStandin {
public:
    static constexpr std::uint32_t kOversizedBody = 1'000'001;
    static constexpr std::uint8_t kJunkByte = 0xEE;  // never the first byte of a marker
    static constexpr std::size_t kJunkBlock = 64 * 1024;
    static constexpr std::uint8_t kGarbage[7] = {0xDE, 0xAD, 0x01, 0xBE, 0xEF, 0x16, 0x00};
    // With a largest backlog, a data receiver that took nothing for this long has stopped
    // reading: pings due meanwhile are not made (counted apart, not as dropped).
    static constexpr std::int64_t kReaderStalledMs = 250;

    explicit SonarStandin(SonarStandinOptions options = {});
    ~SonarStandin();
    SonarStandin(const SonarStandin&) = delete;
    SonarStandin& operator=(const SonarStandin&) = delete;

    // Binds both ports and starts the stand-in's thread. False (with error) when a port
    // cannot be had.
    bool start(std::string* error = nullptr);
    void stop();
    // One pass of the loop: wait up to waitMs for sockets, accept, read, answer, write.
    void runOnce(int waitMs);

    std::uint16_t commandPort() const { return ports_[0].port(); }
    std::uint16_t dataPort() const { return ports_[1].port(); }
    bool connected(SonarPort port) const;
    int connectionsAccepted(SonarPort port) const;

    // Queues a whole message (header and body) for the port; it goes out when connected.
    void send(SonarPort port, std::span<const std::uint8_t> wireBytes);
    // The same without a copy: the caller leaves the bytes unchanged while the port holds them
    // (until the shared pointer's use count falls back to the caller's own).
    void send(SonarPort port, std::shared_ptr<const std::vector<std::uint8_t>> wireBytes);
    // Time exchange started by the sonar.
    void sendTimeQuery();
    void sendTimeSet(std::int64_t unixMs);
    void sendTimeOffset(std::int32_t ms);

    // Streams a compact ping (84) on the data port every options.intervalMs while a
    // connection is there, until stopPingStream.
    void streamCompactPings(const CompactPingOptions& options);
    void stopPingStream();
    std::uint32_t pingsStreamed() const;

    void setFault(SonarPort port, SonarFault fault);
    void clearFault(SonarPort port) { setFault(port, SonarFault::None); }

    // The stand-in's clock: the program's wall clock plus an offset.
    void setClockOffsetMs(std::int64_t ms);
    std::int64_t clockOffsetMs() const;
    std::int64_t nowUnixMs() const;

    // Which subsystems ping on their own from the next step, and at what interval (ms): an
    // operator switching the sonar's transmitters at its own panel. A subsystem left out stops
    // unless the program switched it on; one the sonar's description did not name when the
    // stand-in was made stays unnamed (give it in the options' ownPings to have it named).
    void setOwnPings(std::map<std::uint8_t, std::uint32_t> ownPings);

    // The sonar's state: a copy taken under the stand-in's lock, or a change made under it.
    SonarModel model() const;
    void changeModel(const std::function<void(SonarModel&)>& change);
    // Traces streamed for a subsystem since the start (each side of a side-scan ping counts):
    // those the data connection took, not those still queued for it.
    std::uint64_t pingsSent(std::uint8_t subsystem) const;
    // Pings and messages the stand-in streamed (taken by the data connection), dropped and
    // not made while the receiver did not read, per subsystem.
    std::map<std::uint8_t, ScenePinger::Counts> pingCounts() const;
    // How late the pinger's steps came (its own delay).
    ScenePinger::Lateness pingerLateness() const;
    // Bytes queued for the port and not yet sent: a producer of pings keeps it bounded.
    std::size_t outputBacklog(SonarPort port) const;
    // Waits until fewer than maxBytes are queued for the port (true), or timeoutMs passed.
    bool waitForRoom(SonarPort port, std::size_t maxBytes, int timeoutMs);

    std::vector<ReceivedMessage> received(SonarPort port) const;
    // Messages of the type received on the port; type < 0 counts every message.
    std::size_t receivedCount(SonarPort port, int type = -1) const;
    void clearReceived();

private:
    struct PortState {
        SonarFault fault = SonarFault::None;  // lasting faults: Stall, Silent
        bool garbageNext = false;
        bool shortNext = false;
        bool oversizedNext = false;
        std::vector<ReceivedMessage> received;
        // A fault asked for the next message to be spoilt: it is sent from a copy of its own.
        bool spoilsNext() const { return garbageNext || shortNext || oversizedNext; }
    };

    bool listen(std::string& error);
    void loop();
    void handle(int index, const ReceivedMessage& message);  // under mutex_
    void queueOut(int index, std::vector<std::uint8_t> bytes, StandinPort::Tag tag = {});  // under mutex_
    // Queues on the port through push (under mutex_). Output already queued means the stand-in's
    // thread waits on the connection's room (or sends once it has the lock): it takes this with
    // the rest, so only output that finds the queue empty wakes it, and a sender streaming
    // pings costs no system call each.
    template <typename Push>
    void queueWaking(int index, Push&& push) {
        const bool wasIdle = !ports_[index].hasOutput();
        push(ports_[index]);
        if (wasIdle) wake();
    }
    std::vector<std::uint8_t> timeStampBody(std::int64_t unixMs) const;
    void wake();
    void streamPings();  // under mutex_

    SonarStandinOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable sent_;  // the loop sent queued bytes
    StandinPort ports_[2];
    PortState state_[2];
    std::int64_t clockOffsetMs_ = 0;
    SonarModel model_;
    SeafloorScene scene_;
    ScenePinger pinger_;
    bool streaming_ = false;  // under mutex_, as the stream fields below
    CompactPingOptions stream_;
    std::int64_t nextPingMs_ = 0;
    std::uint32_t pingsStreamed_ = 0;
    int wakeFd_ = -1;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace qv::standin
