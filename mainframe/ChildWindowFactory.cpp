/*
 * Keeps one maker per row and builds a row's window with it; a row whose maker is unset or returns
 * null still opens, as a LeastChildWindow.
 */
#include "mainframe/ChildWindowFactory.h"

#include "mainframe/LeastChildWindow.h"

namespace qv {

void ChildWindowFactory::setMaker(ChildRow row, Maker maker) {
    makers_[static_cast<size_t>(row)] = std::move(maker);
}

std::unique_ptr<ui::ChildWindow> ChildWindowFactory::make(const ChildWindowRequest& request) const {
    const Maker& maker = makers_[static_cast<size_t>(request.row)];
    if (maker) {
        if (auto window = maker(request)) return window;
    }
    return std::make_unique<LeastChildWindow>(childRowSpec(request.row), request.parent);
}

}  // namespace qv
