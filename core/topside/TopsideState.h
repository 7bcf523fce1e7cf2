#pragma once
// The state of one topside link (and of each send-only output): whether each of its two
// connections has a live peer, their traffic counters, the messages lost on each side, and
// the (subsystem, channel) pairs whose data the peer asked for.
//
// Each half has one writer thread (its command or data thread); the status windows read the
// counters from the user-interface thread. The request table is written by the link's
// command thread and read by the displayBus worker: every flag is atomic, and a `Subsystem`
// or `ReceiveChannel` is made before its pointer is published and lives as long as the state,
// so a reader sees either none (state 0) or a live object.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "common/net/SocketStats.h"

namespace qv::topside {

inline constexpr int kTopsideSubsystems = 254;  // SubsystemNumber 0..253
inline constexpr int kTopsideChannels = 64;     // channel byte 0..63

class ReceiveChannel {
public:
    void request() { state_.store(1); }
    void release() { state_.store(0); }
    int32_t state() const { return state_.load(); }

private:
    std::atomic<int32_t> state_{0};
};

class Subsystem {
public:
    Subsystem() = default;
    ~Subsystem();
    Subsystem(const Subsystem&) = delete;
    Subsystem& operator=(const Subsystem&) = delete;

    // c above 63: nothing. Otherwise the channel is made when missing, then requested or
    // released. Both return 0.
    int requestChannel(int c);
    int releaseChannel(int c);
    // 0 when c is above 63 or the channel does not exist.
    int32_t channelState(int c) const;

private:
    ReceiveChannel* channel(int c);  // made when missing
    std::array<std::atomic<ReceiveChannel*>, kTopsideChannels> channels_{};
};

enum class Half { Command, Data };

class TopsideState {
public:
    TopsideState() = default;
    ~TopsideState();
    TopsideState(const TopsideState&) = delete;
    TopsideState& operator=(const TopsideState&) = delete;

    std::atomic<int32_t> commandConnected{0};
    net::SocketStats commandStats;
    std::atomic<int32_t> commandDrops{0};
    std::atomic<int32_t> dataConnected{0};
    net::SocketStats dataStats;
    std::atomic<int32_t> dataDrops{0};

    // Connection halves: connected only once per transition, counted in connects and
    // disconnects. Returns whether the state changed.
    bool markConnected(Half half);
    bool markDisconnected(Half half);
    void countReceived(Half half, uint64_t bytes);
    void countSent(Half half, uint64_t bytes);
    bool connected(Half half) const { return flag(half).load() != 0; }

    // Requests. s above 253: nothing, 0 returned. The table byte follows for c 0..63.
    int requestChannel(int s, int c);
    int releaseChannel(int s, int c);
    int32_t channelState(int s, int c) const;
    uint8_t requestTable(int s, int c) const;
    // Channels 0..63 of subsystems 0, 20, 21, 22, 70, 71, 72, 100, 101, 120 and 50.
    void requestDefaultChannels();
    // Channels 0..63 of subsystems 0, 100 and 101.
    void requestSubBottomChannels();
    // Every requested pair released; then the output mode returns to 0.
    void releaseAllChannels();
    // The output mode word the release of everything resets (the application's
    // topsideOutputMode); set before the link's thread starts.
    void setOutputModeWord(std::atomic<int32_t>* word) { outputMode_ = word; }
    // How many pairs are requested now.
    int requestedCount() const;

private:
    std::atomic<int32_t>& flag(Half half) { return half == Half::Command ? commandConnected : dataConnected; }
    const std::atomic<int32_t>& flag(Half half) const {
        return half == Half::Command ? commandConnected : dataConnected;
    }
    net::SocketStats& stats(Half half) { return half == Half::Command ? commandStats : dataStats; }
    Subsystem* subsystem(int s);  // made when missing

    std::atomic<int32_t>* outputMode_ = nullptr;
    std::array<std::atomic<Subsystem*>, kTopsideSubsystems> subsystems_{};
    std::array<std::array<std::atomic<uint8_t>, kTopsideChannels>, kTopsideSubsystems> requestTable_{};
};

}  // namespace qv::topside
