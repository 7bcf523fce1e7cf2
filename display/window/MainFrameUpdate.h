#pragma once
// The least of the main frame's periodic update that the display window runs until the
// main-window subsystem brings its own: the new model title is handed to the frame's window
// when the application raised titleChanged, the displays' layouts are applied again when the
// pinging frequencies or the single-pulse display changed, and the two transmit flags are kept. The
// hydrophone selection prompt and its settling check belong to the main window (they open its
// dialog); here they do nothing. The toolbar, status bar and sonar health of the full update
// are not here either; the frame's modeless windows are refreshed (or ended) through the
// frame's own hook, last.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "display/window/MainFrameLink.h"

namespace qv {

class COkarn2App;

class MainFrameUpdate final : public MainFrameLink {
public:
    using TitleSink = std::function<void(const std::string&)>;
    // The displays window's layout applications (each takes the requested value into the
    // applied one); either may be empty.
    struct Layouts {
        std::function<void()> sideScan;
        std::function<void()> subBottom;
    };
    // The application's flags are read on every tick; it must outlive this object.
    // windows: the frame's refresh of its open modeless windows (may be empty).
    MainFrameUpdate(COkarn2App& app, TitleSink showTitle, Layouts layouts = {}, std::function<void()> windows = {})
        : app_(app), showTitle_(std::move(showTitle)), layouts_(std::move(layouts)), windows_(std::move(windows)) {}

    void promptHydrophoneSelection() override {}
    void checkHydrophoneSelectionSettled() override {}
    void updateOnTick() override;
    void setTransmitControlsFlag(uint8_t flag) override { transmitControls_ = flag; }
    uint8_t transmitControlsFlag() const override { return transmitControls_; }
    uint8_t secondTransmitFlag() const override { return secondTransmit_; }
    void setSecondTransmitFlag(uint8_t flag) { secondTransmit_ = flag; }

    int updates() const { return updates_; }

private:
    COkarn2App& app_;
    TitleSink showTitle_;
    Layouts layouts_;
    std::function<void()> windows_;
    uint8_t transmitControls_ = 0;
    uint8_t secondTransmit_ = 0;
    int updates_ = 0;
};

}  // namespace qv
