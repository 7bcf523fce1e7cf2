#include "platform/ModalLoops.h"

#include <algorithm>
#include <utility>

#include "platform/MessageBoxService.h"

namespace qv::platform {

ModalLoops::Scope::Scope(std::function<void()> end)
    : Scope(MessageBoxService::instance().modalLoops(), std::move(end)) {}

ModalLoops::Scope::Scope(ModalLoops& loops, std::function<void()> end) : loops_(loops), end_(std::move(end)) {
    loops_.add(this);
}

ModalLoops::Scope::~Scope() {
    loops_.remove(this);
}

void ModalLoops::Scope::end() {
    if (ended_) return;
    ended_ = true;
    if (end_) end_();
}

void ModalLoops::add(Scope* scope) {
    scopes_.push_back(scope);
    // An exit is waiting for the loops to return: this one must not wait for the operator.
    if (!afterEnd_.empty()) scope->end();
}

void ModalLoops::remove(Scope* scope) {
    scopes_.erase(std::remove(scopes_.begin(), scopes_.end(), scope), scopes_.end());
    if (!scopes_.empty() || afterEnd_.empty()) return;
    std::vector<std::function<void()>> then = std::exchange(afterEnd_, {});
    for (const std::function<void()>& f : then) f();
}

void ModalLoops::endAll(std::function<void()> then) {
    if (scopes_.empty()) {
        if (then) then();
        return;
    }
    afterEnd_.push_back(then ? std::move(then) : [] {});
    // Innermost first, looked up again after each end action, which may close a loop.
    for (;;) {
        const auto open = std::find_if(scopes_.rbegin(), scopes_.rend(), [](const Scope* s) { return !s->ended_; });
        if (open == scopes_.rend()) break;
        (*open)->end();
    }
}

}  // namespace qv::platform
