#pragma once
// The windows as configuration management sees them: the configuration file chooser, the
// displays window's pages and settings, and the placements of the live windows to save. It
// also applies a restored layout to the windows that exist.

#include <functional>

#include "core/config/ConfigurationFrontEnd.h"

class QWidget;

namespace qv {

class DisplayWindowAssembly;

class ProgramFrontEnd final : public config::ConfigurationFrontEnd {
public:
    // Both are read when called: the frame and the displays come and go with start-up and exit.
    // afterReload: what the frame's windows do once loaded settings reached the pages (may
    // be empty).
    ProgramFrontEnd(std::function<QWidget*()> mainFrame, std::function<DisplayWindowAssembly*()> displays,
                    std::function<void()> afterReload = {});

    std::optional<std::string> chooseFile(const config::ChooserRequest& request) override;
    bool hasDisplayWindow() const override;
    void reloadDisplayPages() override;
    void saveDisplaySettings() override;
    config::LiveLayout liveLayout() const override;

    // Places the floating waterfall frames that exist as the layout says and keeps the layout
    // for the main frame's placement (applied later in start-up, by system type) and its
    // special-display code for the pane frame.
    void applyLayout(const config::WindowLayout& layout);
    int specialDisplay() const { return layout_.specialDisplay; }
    const config::WindowLayout& layout() const { return layout_; }

private:
    std::function<QWidget*()> mainFrame_;
    std::function<DisplayWindowAssembly*()> displays_;
    std::function<void()> afterReload_;
    config::WindowLayout layout_;
};


}  // namespace qv
