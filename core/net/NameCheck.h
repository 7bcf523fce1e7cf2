#pragma once
// The check of a host name an operator typed into a dialog, made off the user-interface
// thread: a lookup can last the resolver's time-outs (10 s and more with a name server
// configured but out of reach), and the main window, the waterfalls and the sonar heartbeat
// must not stop for it. The lookup runs on a short-lived thread of its own; the dialog shows
// that it is checking, takes the answer at its next refresh, and its "Done" waits for the
// answer at most kDoneWaitMs. A lookup still running when its dialog goes ends on its own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/net/HostResolver.h"

namespace qv::net {

class NameCheck {
public:
    // How long "Done" waits for an answer still on its way (real time).
    static constexpr int64_t kDoneWaitMs = 3000;

    // resolves: whether a name resolves (none: the system's lookup).
    explicit NameCheck(NameResolves resolves = {}) : resolves_(std::move(resolves)) {}

    // Starts checking text, replacing a check under way. A dotted quad, an empty text and one
    // of digits and dots only are answered at once (usableHostAddress); a name starts a lookup
    // and gives none.
    std::optional<bool> start(const std::string& text);
    // Whether a lookup started has not been taken yet.
    bool pending() const { return state_ != nullptr; }
    // The text of that lookup.
    const std::string& text() const { return text_; }
    // The lookup's answer once it came, taken once; none while it runs.
    std::optional<bool> take();
    // take, waiting up to ms for the answer; none when it did not come (the check is dropped).
    std::optional<bool> takeWithin(int64_t ms);

private:
    struct State;
    NameResolves resolves_;
    std::shared_ptr<State> state_;
    std::string text_;
};

}  // namespace qv::net
