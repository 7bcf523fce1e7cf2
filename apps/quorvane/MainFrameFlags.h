#pragma once
// The main frame's option flags "externalKavrin" and "onePPSWendrik" (section "General") as
// the sonar facade and controller ask for them, each time they need them. The frame keeps
// them from the window layout that start-up restores. The first settings load comes before
// that restore and already needs "externalKavrin" (a Kavrin sonar triggered from outside
// loads without automatic triggering), so until the layout is restored the flags are read
// from the configuration in force, which during a load is the file being loaded.
//
// Any thread: the controller asks from the commandBus worker.

#include <atomic>

namespace qv {

class COkarn2App;

namespace config {
struct WindowLayout;
}

class MainFrameFlags {
public:
    explicit MainFrameFlags(const COkarn2App& app) : app_(app) {}

    // The flags of the restored layout are in force from now on.
    void restore(const config::WindowLayout& layout);

    bool externalKavrin() const;
    bool onePpsWendrik() const;

private:
    bool fromConfiguration(const char* key) const;

    const COkarn2App& app_;
    std::atomic<bool> restored_{false};
    std::atomic<bool> externalKavrin_{false};
    std::atomic<bool> onePpsWendrik_{false};
};

}  // namespace qv
