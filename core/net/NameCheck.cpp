#include "core/net/NameCheck.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace qv::net {

struct NameCheck::State {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<bool> answer;
};

std::optional<bool> NameCheck::start(const std::string& text) {
    state_.reset();
    text_ = text;
    // Whatever needs no lookup is answered here (the resolver is never asked for it).
    if (!usableHostAddress(text, [](const std::string&) { return true; })) return false;
    if (numericHost(text)) return true;
    auto state = std::make_shared<State>();
    try {
        std::thread([state, resolves = resolves_, text] {
            const bool found = resolves ? resolves(text) : resolveHost(text).has_value();
            std::lock_guard lock(state->mutex);
            state->answer = found;
            state->answered.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the name cannot be checked, so it is not taken.
        return false;
    }
    state_ = std::move(state);
    return std::nullopt;
}

std::optional<bool> NameCheck::take() { return takeWithin(0); }

std::optional<bool> NameCheck::takeWithin(int64_t ms) {
    if (!state_) return std::nullopt;
    std::optional<bool> answer;
    {
        std::unique_lock lock(state_->mutex);
        state_->answered.wait_for(lock, std::chrono::milliseconds(ms), [&] { return state_->answer.has_value(); });
        answer = state_->answer;
    }
    if (answer || ms > 0) state_.reset();
    return answer;
}

}  // namespace qv::net
