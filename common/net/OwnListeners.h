#pragma once
// The TCP ports one program listens on, with the address each is bound to, so that none of
// the program's own links connects to one of them: a sonar link pointed at the program's own
// topside port would echo every message it sends back into itself and record it again.
//
// One object per program, owned by the program object and handed to its links; two programs
// in one process keep two. Thread-safe: listeners open and close on their link threads while
// clients ask on theirs.

#include <netinet/in.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "common/net/RefusalLog.h"

namespace qv::net {

class OwnListeners {
public:
    // program: the name the lines about refused bytes and connections begin with.
    explicit OwnListeners(std::string program = "quorvane") : refusals_(std::move(program)) {}

    // What the program's links say about the bytes and connections they turn away.
    RefusalLog& refusals() { return refusals_; }

    // A listener bound to address:port (network byte order address, host order port). Added
    // once the socket is bound, before it listens, so no client ever reaches it unchecked.
    void add(in_addr address, uint16_t port);
    // One add undone (a listener closed or one that could not listen).
    void remove(in_addr address, uint16_t port);

    // Whether a connection to address:port would reach one of the listeners: the same
    // address and port, 0.0.0.0 (this computer) and any listener on the port, or a listener
    // on every address (0.0.0.0) and an address of this computer (loopback or one of its
    // interfaces).
    bool reaches(in_addr address, uint16_t port) const;
    // Whether a connected TCP socket reached one of the listeners, by the address and port it
    // is connected to (getpeername): the address a link names may be another spelling of a
    // listener's (0.0.0.0 reaches a listener on 127.0.0.1), so only the connection tells.
    // False while the socket is not connected yet.
    bool connectedToOne(int fd) const;

    // The one line said on the standard error when a link is refused for it, for example
    // "quorvane: sonar command link refused: 127.0.0.1:1900 is a port this program listens on".
    static std::string refusalText(const std::string& who, in_addr address, uint16_t port);
    static void sayRefused(const std::string& who, in_addr address, uint16_t port);

private:
    struct Entry {
        in_addr_t address;  // network byte order
        uint16_t port;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    RefusalLog refusals_;
};

}  // namespace qv::net
