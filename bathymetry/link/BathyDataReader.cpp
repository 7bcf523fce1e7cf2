/*
 * Turns what the engine sends into bus messages, one received message per step. Keep-alives are
 * answered on the spot, bathymetry results pass through reorder_ keyed by their ping number, and
 * other types are posted as they arrive. skipPause_ carries over from one step to the next and
 * decides whether the next read starts at once.
 */
#include "bathymetry/link/BathyDataReader.h"

#include <cstring>

#include "bathymetry/link/BathyEngineLink.h"
#include "common/messages/MessageTypes.h"
#include "core/bus/MessageProcessor.h"
#include "core/netmgr/NetworkManager.h"
#include "platform/MessageBoxService.h"

namespace qv {

namespace {

constexpr int kExit = -300;
constexpr int64_t kReadFailurePauseMs = 50;
constexpr int64_t kReopenPauseMs = 100;
constexpr uint32_t kPingNumberEnd = 12;  // the int32 ping number at body offset 8

}  // namespace

BathyDataReader::BathyDataReader(BathyEngineLink& link)
    : BathyLinkThread(link, BathyLink::DataIn, kBufferBytes, kExit) {}

void BathyDataReader::begin() {
    BathyLinkThread::begin();
    reorder_.clear();
    openSocket(link_.services().network.getSettings().bathyDataIn, kBufferBytes, true);
}

void BathyDataReader::step() {
    // After a message the next pass reads without pausing, so a burst is taken back to back; after
    // a failed read it waits kPassPauseMs first.
    if (!skipPause_) link_.pause(kPassPauseMs);
    skipPause_ = false;
    const int n = readMessage();
    if (n < 0) {
        dropConnection(false, kReadFailurePauseMs);
        return;
    }
    if (n == 0) {
        skipPause_ = idleSupervision(0, kHoldOffMs, kReopenPauseMs);
        return;
    }
    skipPause_ = true;
    switch (header().type) {
        case KeepAliveMessage:
            if (!answerKeepAlive(CommandReply)) dropConnection(true, kReadFailurePauseMs);
            break;
        case BathymetryMessage:
            takeBathymetry(n);
            break;
        default:
            // These types do not wait for bathymetry results in the reorder buffer. The exit code
            // differs from the one in takeBathymetry, so it tells which copy ran out of memory.
            if (SonarMessagePtr copy = link_.copyReceived(received(), n, BathyEngineLink::kPostExit))
                link_.postFromEngine(std::move(copy));
            break;
    }
}

void BathyDataReader::takeBathymetry(int length) {
    if (header().bodySize < kPingNumberEnd) return;  // no ping number to order it by
    int32_t ping = 0;
    std::memcpy(&ping, received() + kMessageHeaderSize + 8, sizeof ping);
    SonarMessagePtr copy = link_.copyReceived(received(), length, kExit);
    if (!copy) return;
    reorder_.take(ping, std::move(copy), [this](SonarMessagePtr m) { link_.postFromEngine(std::move(m)); });
}

}  // namespace qv
