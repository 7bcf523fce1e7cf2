#pragma once
// The modal loops running on the user-interface thread: file choosers, modal dialogs, message
// boxes. Each runs an event loop nested inside the handler that opened it, and that loop also
// serves the program's other events (a termination signal among them). An exit asked for
// from inside such a loop must not take the windows down under the handler, which goes on
// when the loop returns. So the exit asks every running loop to end, as the operator's Cancel
// would, and runs its steps once the last of them has returned (endAll).
//
// Whatever runs a modal loop holds a Scope for as long as the loop runs; the program's runners
// do (ui::QtModalRunner, ui::QtFileChooser, the message-box presenter), so a dialog run
// through them joins the rule without more. A caller that must not act on an answer given
// after the exit asked the loop to end holds a Scope without an end action around the call
// and checks ended(). The message-box service keeps the one registry of the process (the
// loops nest on the one user-interface thread, whichever program object opened them).
// User-interface thread only.

#include <functional>
#include <vector>

namespace qv::platform {

class ModalLoops {
public:
    class Scope {
    public:
        // end ends the loop as cancelled. It may be called before the loop has started (a
        // loop opened while an exit waits) and must then end it once it runs: a call queued
        // to the loop does both. Empty: the scope only guards a call whose loops have their
        // own scopes. The first form joins the message-box service's registry.
        explicit Scope(std::function<void()> end = {});
        Scope(ModalLoops& loops, std::function<void()> end);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        // The exit asked this loop to end: what it answers counts as cancelled.
        bool ended() const { return ended_; }

    private:
        friend class ModalLoops;
        void end();

        ModalLoops& loops_;
        std::function<void()> end_;
        bool ended_ = false;
    };

    bool running() const { return !scopes_.empty(); }
    // Asks every running loop to end, innermost first, and calls then once the last of them has
    // returned (from the end of that scope, inside the handler that opened it: post what must
    // run from the event loop). A loop opened before then is called is ended at once too.
    // None running: then is called at once.
    void endAll(std::function<void()> then);

private:
    void add(Scope* scope);
    void remove(Scope* scope);

    std::vector<Scope*> scopes_;
    std::vector<std::function<void()>> afterEnd_;
};

}  // namespace qv::platform
