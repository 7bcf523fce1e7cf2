#pragma once
// What a socket-manager link does with its bytes. The manager frames and moves bytes; the
// handler says how big a header is, how big the body it announces is, where to put a whole
// message, what to send next, and hears about the link coming up, going down, falling
// silent and the once-a-second tick. Every call runs on the manager thread with the
// manager lock held, so a handler must not block long.

#include <cstdint>
#include <span>

namespace qv::net {

class SocketIO;

class SocketMessageHandler {
public:
    virtual ~SocketMessageHandler() = default;

    // Bytes of a message header; 0 means the link reads nothing.
    virtual int headerSize(int arg) { return 0; }
    // False while the handler cannot take another message (it still holds one it could not
    // hand on): the link then reads nothing and asks again at its next pass.
    virtual bool readyToRead(int arg) { return true; }
    // Bytes every header starts with. Bytes in front of them are skipped, so the stream
    // finds its feet again after garbage. Empty: headers are taken as they come.
    virtual std::span<const std::uint8_t> frameMarker(int arg) { return {}; }
    // Body bytes announced by a complete header; negative takes the link down.
    virtual std::int64_t bodySize(const std::uint8_t* header, int arg) { return 0; }
    // A buffer for the whole message (header + body) of totalSize bytes. nullptr with
    // error 0: not ready to take it yet (the link stops reading until it is); nullptr with
    // another error: the message cannot be taken and the link goes down. The buffer stays
    // the handler's; the link only writes into it.
    virtual std::uint8_t* receiveBuffer(std::int64_t totalSize, int& error, int arg) {
        error = 1;
        return nullptr;
    }
    // The whole message is now in the buffer last given.
    virtual void messageComplete(int arg) {}
    // The next block to send and its length, or nullptr (length 0). The block stays the
    // handler's and must stay valid until outputSent.
    virtual const std::uint8_t* nextOutput(int& length, int arg) {
        length = 0;
        return nullptr;
    }
    // The block last given has gone out completely.
    virtual void outputSent(int arg) {}
    // A listener accepted newLink; true keeps it.
    virtual bool acceptConnection(SocketIO& newLink, int arg) { return false; }
    virtual void linkDown(int arg) { ++failureCount_; }
    // The link has been silent for its alive interval.
    virtual void keepAliveDue(int arg) {}
    virtual void linkUp(int arg) { failureCount_ = 0; }
    // Once a second.
    virtual void tick(int arg) {}

    SocketIO* link() const { return link_; }
    int failureCount() const { return failureCount_; }

private:
    friend class SocketIO;
    SocketIO* link_ = nullptr;
    int failureCount_ = 0;
};

}  // namespace qv::net
