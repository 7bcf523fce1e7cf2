#pragma once
// The four bathymetry display rows of the main frame's child-window table, without the frame:
// the rows' makers are the program's own (installBathymetryDisplays), the table writes each
// display's open field into the display settings as the frame does, and a display's own close or
// "Done" clears its row's keep-open flag, so the next periodic pass ends it. Link
// bathymetry_ui and mainframe_ui. User-interface thread only.

#include "bathymetry/ui/BathyDisplayInstall.h"
#include "bathymetry/ui/BathymetricBinningDisplay.h"
#include "bathymetry/ui/BathymetricInterferometryDisplay.h"
#include "bathymetry/ui/BathymetricUncertaintyDisplay.h"
#include "bathymetry/ui/SeafloorDisplay.h"
#include "mainframe/ChildWindows.h"

namespace qv::test {

class BathyDisplayRows final : private ui::ChildWindowOwner {
public:
    explicit BathyDisplayRows(const BathyDisplayServices& services)
        : windows_(factory_, hooks(services.settings, *this)) {
        installBathymetryDisplays(factory_, services);
    }

    ChildWindows& windows() { return windows_; }
    // Opens the row's display as the frame's command does, unless it is open already.
    template <class Display = BathyDisplayBase>
    Display* open(ChildRow row) {
        if (!windows_.isOpen(row)) windows_.toggle(row);
        return display<Display>(row);
    }
    template <class Display = BathyDisplayBase>
    Display* display(ChildRow row) const {
        return dynamic_cast<Display*>(windows_.window(row));
    }
    // The frame's periodic pass over its child windows.
    void periodicUpdate() { windows_.runPass(periodicChildPass()); }

private:
    static ChildWindows::Hooks hooks(DisplaySettings& store, ui::ChildWindowOwner& owner) {
        ChildWindows::Hooks h;
        h.owner = &owner;
        h.setDisplayOpen = [&store](BathyDisplayField field, bool open) { writeBathyDisplayOpen(store, field, open); };
        return h;
    }
    void childWindowDone(ui::ChildWindow& window) override {
        ChildRow row;
        int channel = 0;
        if (windows_.find(window, row, channel)) windows_.setKeepOpen(row, channel, false);
    }

    ChildWindowFactory factory_;
    ChildWindows windows_;
};

}  // namespace qv::test
