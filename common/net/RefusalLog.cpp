/*
 * Builds lines about refused input and limits how often they go out. say() makes its key from port
 * and kind but not the peer, so different peers share one quiet period. sayAbout() decides under
 * the mutex whether a line is due or only counted, then delivers it after unlocking.
 */
#include "common/net/RefusalLog.h"

#include <arpa/inet.h>

#include <cstdio>

#include "platform/Clock.h"

namespace qv::net {

const char* RefusalLog::kindText(Refusal kind) {
    switch (kind) {
        case Refusal::BadBytes: return "bad bytes";
        case Refusal::HugeLength: return "a huge length";
        case Refusal::CutMessage: return "a cut message";
        case Refusal::TooManyConnections: return "too many connections";
        case Refusal::UnknownDatagram: return "an unknown datagram";
    }
    return "a refusal";
}

std::string RefusalLog::peerText(const sockaddr_in& peer) {
    if (peer.sin_family != AF_INET) return "an unknown peer";
    char text[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(peer.sin_port));
}

void RefusalLog::setSink(Sink sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

bool RefusalLog::say(uint16_t port, Refusal kind, const sockaddr_in& peer) {
    const std::string what = "port " + std::to_string(port) + ": " + kindText(kind);
    return sayAbout(what, what + " from " + peerText(peer));
}

bool RefusalLog::sayAbout(const std::string& key, const std::string& text) {
    const int64_t now = platform::clock().monotonicMs();
    std::string line;
    Sink sink;
    {
        std::lock_guard lock(mutex_);
        auto [it, first] = said_.try_emplace(key);
        Said& said = it->second;
        // A new key speaks at once, even while the clock still reads below kQuietMs. After a line
        // at 0 ms, calls at 10000 and 59999 are counted; one at 60000 goes out with "2 more".
        if (!first && now - said.atMs < kQuietMs) {
            ++said.heldBack;
            return false;
        }
        line = who_ + ": " + text;
        if (said.heldBack > 0) line += " (" + std::to_string(said.heldBack) + " more since the last line)";
        said.atMs = now;
        said.heldBack = 0;
        // Copied so that the sink runs without the lock: one that calls back into this log would
        // otherwise deadlock.
        sink = sink_;
    }
    if (sink) {
        sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
    return true;
}

}  // namespace qv::net
