#pragma once
// The pages the program's displays window makes: for every slot of the control bar the page
// class built for it, and for the slots whose class has not been built yet the placeholder
// page (ControlPageWidget), which shows the page's name and meters. While the Disk page's slot
// has no class of its own, the placeholder stands for it and the program's storage transport
// answers its transport buttons.
//
// A page class is one row of the table in ProgramPageFactory.cpp. A page that cannot be made
// (its constructor throws) makes make() return null; the displays window then ends the program.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "display/window/ControlPageFactory.h"
#include "pages/PageServices.h"

namespace qv {

class ProgramPageFactory final : public ControlPageFactory {
public:
    using Maker = std::function<std::unique_ptr<ControlPage>(const ControlPageArgs&, const ControlPageContext&)>;

    explicit ProgramPageFactory(const PageServices& services) : services_(services) {}

    std::unique_ptr<ControlPage> make(const ControlPageArgs& args, const ControlPageContext& context) override;

    // Whether a slot has its page class; the slots still on the placeholder page.
    static bool hasPageClass(ControlPageId id);
    static std::vector<ControlPageId> placeholderSlots();

    // Replaces how one slot's page is made (tests make a page constructor fail this way).
    void setMaker(ControlPageId id, Maker maker) { makers_[id] = std::move(maker); }

private:
    std::unique_ptr<ControlPage> makePlaceholder(const ControlPageArgs& args, const ControlPageContext& context);

    PageServices services_;
    std::map<ControlPageId, Maker> makers_;
};

}  // namespace qv
