#pragma once
// The windows as configuration management sees them: the configuration file chooser, the
// displays window's pages and settings, and the placements of the live windows to save (the
// main frame supplies its readouts, bathymetry windows and option flags). It also applies a
// restored layout to the windows that exist.

#include <functional>

#include "core/config/ConfigurationFrontEnd.h"

namespace qv {

class CMainFrame;
class DisplayWindowAssembly;
namespace ui {
class FileChooser;
}

class ProgramFrontEnd final : public config::ConfigurationFrontEnd {
public:
    // Both are read when called: the frame and the displays come and go with start-up and exit.
    // The chooser shows the configuration file dialogs; it must outlive this object.
    ProgramFrontEnd(std::function<CMainFrame*()> mainFrame, std::function<DisplayWindowAssembly*()> displays,
                    ui::FileChooser& chooser);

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
    std::function<CMainFrame*()> mainFrame_;
    std::function<DisplayWindowAssembly*()> displays_;
    ui::FileChooser& chooser_;
    config::WindowLayout layout_;
};


}  // namespace qv
