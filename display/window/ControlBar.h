#pragma once
// The control bar's page table: the pages of the system type, owned here for the whole run,
// the tab order, the page refresh of the display tick and the reload after a configuration
// was loaded. The tabs themselves are the sheet's (the Qt window adds them in tabOrder()).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "display/window/ControlPage.h"
#include "display/window/ControlPageFactory.h"

namespace qv {

class PulseTableVersions;

class ControlBar {
public:
    ControlBar() = default;
    ControlBar(const ControlBar&) = delete;
    ControlBar& operator=(const ControlBar&) = delete;

    // Makes the pages of the composition in page-table order. Returns false, with the pages
    // made so far kept, when a page cannot be made: the caller ends the program.
    bool create(const ControlBarComposition& composition, ControlPageFactory& factory,
                const ControlPageContext& context = {});

    ControlPage* page(ControlPageId id) const {
        return pages_[static_cast<size_t>(pageIndex(id))].get();
    }
    // The pages in tab order.
    std::vector<ControlPage*> tabOrder() const;

    // The display tick's page refresh: the first shown page in refresh order gets its refresh;
    // the hidden disk page is kept going on the way. A transmit page with a pulse list refills
    // it once its slot's pulse table changed, shown or not. pulseTables may be null (no
    // pulse-list checks).
    void refreshShownPage(const PulseTableVersions* pulseTables);

    // After a configuration was loaded: the document's own settings first, then the pages.
    void reloadPages(const std::function<void()>& reloadDocument);

    uint32_t rememberedPulseVersion(int slot) const {
        return pulseVersions_[static_cast<size_t>(slot & 1)];
    }

private:
    // Refills the page's pulse list when the pulse table of its slot changed since last seen.
    void followPulseTable(ControlPage& page, const PulseTableVersions* pulseTables);

    std::array<std::unique_ptr<ControlPage>, kControlPageCount> pages_{};
    std::vector<ControlPageId> tabs_;
    std::array<uint32_t, 2> pulseVersions_{};
};

}  // namespace qv
