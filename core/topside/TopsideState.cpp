/*
 * Keeps a link's connection flags and traffic counters, and records which subsystem and channel
 * pairs its peer wants. A request or release goes through the subsystem to its channel, making
 * either object on first use, and then updates a byte in a flat table. Bulk release and the count
 * work from that table, while the state queries follow the object pointers. Out-of-range numbers
 * are ignored and read as 0.
 */
#include "core/topside/TopsideState.h"

#include <new>

#include "platform/MessageBoxService.h"

namespace qv::topside {

namespace {

// Exit codes when a record cannot be made.
constexpr int kNoSubsystemRequesting = -1601;
constexpr int kNoSubsystemReleasing = -1602;
constexpr int kNoChannelRequesting = -1605;
constexpr int kNoChannelReleasing = -1606;

constexpr uint8_t kDefaultSubsystems[] = {0, 20, 21, 22, 70, 71, 72, 100, 101, 120, 50};
constexpr uint8_t kSubBottomSubsystems[] = {0, 100, 101};

void outOfMemory(int code) {
    platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error", code);
}

bool validChannel(int c) { return c >= 0 && c < kTopsideChannels; }
bool validSubsystem(int s) { return s >= 0 && s < kTopsideSubsystems; }

}  // namespace

// Readers use the raw pointers without a lock, so they must have finished before the destructor
// runs.
Subsystem::~Subsystem() {
    for (auto& c : channels_) delete c.exchange(nullptr);
}

// The index is not checked here; callers do that first. The load and the later store are separate
// steps, so this relies on a single thread making channels: with two, the second store would
// replace the first object and nothing would delete it.
ReceiveChannel* Subsystem::channel(int c) {
    ReceiveChannel* existing = channels_[static_cast<size_t>(c)].load();
    if (existing) return existing;
    auto* made = new (std::nothrow) ReceiveChannel;
    if (made) channels_[static_cast<size_t>(c)].store(made);
    return made;
}

int Subsystem::requestChannel(int c) {
    if (!validChannel(c)) return 0;
    if (ReceiveChannel* r = channel(c)) r->request();
    else outOfMemory(kNoChannelRequesting);
    return 0;
}

int Subsystem::releaseChannel(int c) {
    if (!validChannel(c)) return 0;
    if (ReceiveChannel* r = channel(c)) r->release();
    else outOfMemory(kNoChannelReleasing);
    return 0;
}

// Reading never makes a channel, so a pair nobody asked for costs no memory and gives 0.
int32_t Subsystem::channelState(int c) const {
    if (!validChannel(c)) return 0;
    const ReceiveChannel* r = channels_[static_cast<size_t>(c)].load();
    return r ? r->state() : 0;
}

TopsideState::~TopsideState() {
    for (auto& s : subsystems_) delete s.exchange(nullptr);
}

bool TopsideState::markConnected(Half half) {
    // The exchange sets the flag and returns its old value in one step, so a repeated call finds
    // 1, returns false and leaves the connect count alone.
    if (flag(half).exchange(1) == 1) return false;
    stats(half).connects.fetch_add(1);
    return true;
}

bool TopsideState::markDisconnected(Half half) {
    if (flag(half).exchange(0) == 0) return false;
    stats(half).disconnects.fetch_add(1);
    return true;
}

void TopsideState::countReceived(Half half, uint64_t bytes) {
    stats(half).messagesReceived.fetch_add(1);
    stats(half).bytesReceived.fetch_add(bytes);
}

void TopsideState::countSent(Half half, uint64_t bytes) {
    stats(half).messagesSent.fetch_add(1);
    stats(half).bytesSent.fetch_add(bytes);
}

Subsystem* TopsideState::subsystem(int s) {
    Subsystem* existing = subsystems_[static_cast<size_t>(s)].load();
    if (existing) return existing;
    auto* made = new (std::nothrow) Subsystem;
    if (made) subsystems_[static_cast<size_t>(s)].store(made);
    return made;
}

int TopsideState::requestChannel(int s, int c) {
    if (!validSubsystem(s)) return 0;
    Subsystem* sub = subsystem(s);
    if (!sub) {
        outOfMemory(kNoSubsystemRequesting);
        return 0;
    }
    sub->requestChannel(c);
    // A channel number out of range passes through the subsystem call without effect but would
    // index outside this table, hence the second check.
    if (validChannel(c)) requestTable_[static_cast<size_t>(s)][static_cast<size_t>(c)].store(1);
    return 0;
}

int TopsideState::releaseChannel(int s, int c) {
    if (!validSubsystem(s)) return 0;
    Subsystem* sub = subsystem(s);
    if (!sub) {
        outOfMemory(kNoSubsystemReleasing);
        return 0;
    }
    sub->releaseChannel(c);
    if (validChannel(c)) requestTable_[static_cast<size_t>(s)][static_cast<size_t>(c)].store(0);
    return 0;
}

int32_t TopsideState::channelState(int s, int c) const {
    if (!validSubsystem(s)) return 0;
    const Subsystem* sub = subsystems_[static_cast<size_t>(s)].load();
    return sub ? sub->channelState(c) : 0;
}

uint8_t TopsideState::requestTable(int s, int c) const {
    if (!validSubsystem(s) || !validChannel(c)) return 0;
    return requestTable_[static_cast<size_t>(s)][static_cast<size_t>(c)].load();
}

// Eleven subsystems by 64 channels give 704 pairs. Requesting the sub-bottom set afterwards adds
// none, because 0, 100 and 101 are already among them.
void TopsideState::requestDefaultChannels() {
    for (int c = 0; c < kTopsideChannels; ++c)
        for (uint8_t s : kDefaultSubsystems) requestChannel(s, c);
}

void TopsideState::requestSubBottomChannels() {
    for (int c = 0; c < kTopsideChannels; ++c)
        for (uint8_t s : kSubBottomSubsystems) requestChannel(s, c);
}

void TopsideState::releaseAllChannels() {
    // Testing the table first skips pairs that were not requested; releasing those too would make
    // an object for each of them.
    for (int s = 0; s < kTopsideSubsystems; ++s)
        for (int c = 0; c < kTopsideChannels; ++c)
            if (requestTable(s, c) == 1) releaseChannel(s, c);
    if (outputMode_) outputMode_->store(0);
}

int TopsideState::requestedCount() const {
    int n = 0;
    for (int s = 0; s < kTopsideSubsystems; ++s)
        for (int c = 0; c < kTopsideChannels; ++c) n += requestTable(s, c);
    return n;
}

}  // namespace qv::topside
