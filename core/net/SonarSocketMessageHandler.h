#pragma once
// The socket-manager callbacks of one sonar link: frames 16-byte-header messages, hands
// each whole message to the link's bus, sends the link's outgoing queue and its canned
// keep-alive and time messages, and takes part in the time exchange with the sonar.
// Every call runs on the socket manager thread.

#include <array>
#include <atomic>
#include <cstdint>

#include "common/messages/SonarMessage.h"
#include "core/clock/TimeStamp.h"
#include "core/net/SocketMessageHandler.h"

namespace qv::net {

class NetworkIO;

class SonarSocketMessageHandler final : public SocketMessageHandler {
public:
    // Request bits, sent lowest first.
    enum Request : unsigned {
        RequestKeepAlive = 1,
        RequestTimeReply = 2,
        RequestTimeQuery = 4,
        RequestTimeOffset = 8,
        RequestSetTime = 16,
    };
    static constexpr std::int64_t kLargestMessage = 1'000'000;  // header and body
    static constexpr std::int64_t kTimeQueryIntervalMs = 15000;
    static constexpr std::int32_t kLargestOffsetMs = 9999;  // beyond it the full time is sent

    explicit SonarSocketMessageHandler(NetworkIO& owner);

    void setTimeSync(bool on);
    unsigned requests() const { return requests_; }

    int headerSize(int arg) override;
    bool readyToRead(int arg) override;
    std::span<const std::uint8_t> frameMarker(int arg) override;
    std::int64_t bodySize(const std::uint8_t* header, int arg) override;
    std::uint8_t* receiveBuffer(std::int64_t totalSize, int& error, int arg) override;
    void messageComplete(int arg) override;
    const std::uint8_t* nextOutput(int& length, int arg) override;
    void outputSent(int arg) override;
    void linkDown(int arg) override;
    void keepAliveDue(int arg) override;
    void linkUp(int arg) override;
    void tick(int arg) override;

private:
    struct Canned {
        std::array<std::uint8_t, 24> bytes{};
        int length = 0;
    };

    // Posts the completed message that waits; true when nothing waits any more.
    bool postWaiting();
    void handleTimeMessage(const SonarMessage& message);
    void dropQueuedWhileDown();
    static Canned makeCanned(std::uint16_t type, std::uint8_t commandType, std::uint32_t bodySize);
    void setBody(int index, const void* body, std::size_t size);
    void setTimeBody(int index, const TimeStamp& time);

    NetworkIO& owner_;
    SonarMessagePtr received_;     // buffer handed out, or the completed message that waits
    std::int64_t receivedTotal_ = 0;
    bool waiting_ = false;         // received_ is complete and not yet on the bus
    SonarMessagePtr sending_;      // outgoing message chosen from the queue, until sent
    std::atomic<bool> timeSync_{false};
    std::atomic<std::int64_t> lastQueryTick_{0};
    // The canned messages as the next request of each kind will send them; a new time reply,
    // offset or set-time body is written here. The one being sent is a copy of its own, so
    // such a write never changes a message half sent: the new body goes with the next request.
    std::array<Canned, 5> canned_;
    unsigned requests_ = 0;
    int cannedInFlight_ = -1;
    Canned inFlight_;
};

}  // namespace qv::net
