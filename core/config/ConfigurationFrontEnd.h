#pragma once
// What configuration management needs of the windows. The program wiring plugs in the Qt side
// (the file dialog, the display window, the live window placements); tests plug in fakes.

#include <optional>
#include <string>

#include "core/config/WindowLayout.h"

namespace qv::config {

struct ChooserRequest {
    bool open = true;           // open dialog for loading, save dialog otherwise
    std::string initialFile;    // defaults file (open) or the configuration in force (save)
};

class ConfigurationFrontEnd {
public:
    virtual ~ConfigurationFrontEnd() = default;

    // Shows the file dialog (default extension "Okg", filter "Quorvane Default Values" /
    // "*.Okg", title "Select A Quorvane Configuration", folder "."). The full chosen path, or
    // nothing when the operator cancelled.
    virtual std::optional<std::string> chooseFile(const ChooserRequest& request) = 0;

    // Whether the display window exists; the two calls below only come when it does.
    virtual bool hasDisplayWindow() const = 0;
    virtual void reloadDisplayPages() = 0;
    virtual void saveDisplaySettings() = 0;

    // The placements of the live windows at save time.
    virtual LiveLayout liveLayout() const = 0;
};

}  // namespace qv::config
