#pragma once
// Our stand-in for the towfish's diagnostic interface, written from what the diagnostics link
// expects of it: it listens on one port (0 picks a free one) for one client at a time,
// answers every status query (1280) with a 1280 whose body is its 64-byte status block, and
// records the fish power (1281) and trigger (1282) commands with their values and sequence
// bytes. Its status block holds values of its own: a reply counter (word 0), a supply voltage
// (float at 4), a temperature (float at 8) and the last fish power and trigger it took
// (words at 12 and 16).
//
// Fault switches for tests: Silent (keeps reading and recording, answers nothing),
// ShortReplies (answers with a 60-byte body), Close (closes the connection now and accepts
// the next one).
//
//   standin::DiagStandin diag;                 // 127.0.0.1, a free port
//   ASSERT_TRUE(diag.start());
//   ... point the DiagnosticIO connection at diag.port() ...
//   waitUntil([&] { return diag.queryCount() > 0; });

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "standins/sonar/StandinPort.h"
#include "standins/sonar/WireMessage.h"

namespace qv::standin {

enum class DiagFault { None, Silent, ShortReplies, Close };

struct DiagStandinOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0;
    float supplyVolts = 48.0f;
    float temperature = 21.5f;
    std::string logFile;  // when set, one line per message received: type sequence value
};

// A 1281 or 1282 as the stand-in received it.
struct DiagCommand {
    std::uint16_t type = 0;
    std::int32_t value = 0;
    std::uint8_t sequence = 0;
    bool operator==(const DiagCommand&) const = default;
};

class DiagStandin {
public:
    static constexpr std::size_t kStatusBlockSize = 64;
    static constexpr std::size_t kShortReplySize = 60;

    explicit DiagStandin(DiagStandinOptions options = {});
    ~DiagStandin();
    DiagStandin(const DiagStandin&) = delete;
    DiagStandin& operator=(const DiagStandin&) = delete;

    // Binds the port and starts the thread; false (with error) when the port cannot be had.
    bool start(std::string* error = nullptr);
    void stop();
    // One pass: wait up to waitMs for the sockets, accept, read, answer, write.
    void runOnce(int waitMs);

    std::uint16_t port() const { return port_.load(); }
    bool connected() const;
    int connectionsAccepted() const;
    // Connections the client closed (or that failed), not those the Close fault ended.
    int connectionsEnded() const { return ended_.load(); }

    void setFault(DiagFault fault);
    std::uint32_t queryCount() const { return queries_.load(); }
    std::vector<std::uint8_t> querySequences() const;
    std::vector<DiagCommand> commands() const;
    std::vector<ReceivedMessage> received() const;
    // The status block as the last reply carried it (before a short-reply cut).
    std::vector<std::uint8_t> lastStatusBlock() const;
    // A status block a test sets (the interface's own layout: status, fish power, cable
    // current, surface temperature, lamp word, trigger, supervisor), answered in place of the
    // stand-in's own values from the next query on; empty: its own values again.
    void setStatusBlock(std::vector<std::uint8_t> block);

private:
    void loop();
    void wake();
    void handle(const ReceivedMessage& message);  // under mutex_
    std::vector<std::uint8_t> statusBlock() const;  // under mutex_

    DiagStandinOptions options_;
    mutable std::mutex mutex_;
    StandinPort port0_;
    DiagFault fault_ = DiagFault::None;
    std::uint32_t replies_ = 0;
    std::int32_t fishPower_ = 0;
    std::int32_t trigger_ = 0;
    std::vector<std::uint8_t> setBlock_;
    std::vector<std::uint8_t> querySequences_;
    std::vector<DiagCommand> commands_;
    std::vector<ReceivedMessage> received_;
    std::FILE* log_ = nullptr;
    std::atomic<std::uint16_t> port_{0};
    std::atomic<std::uint32_t> queries_{0};
    std::atomic<int> ended_{0};
    int wakeFd_ = -1;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace qv::standin
