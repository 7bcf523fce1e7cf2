#pragma once
// Makes the window of a child-window row when the frame opens it. Each row's real window
// class plugs its maker in here (the program's wiring does, for the windows it has); a row
// without one gets the least window: its caption, its dialog id and a "Done" button.

#include <array>
#include <functional>
#include <memory>

#include "mainframe/ChildWindowTable.h"
#include "ui/ChildWindow.h"

namespace qv {

struct ChildWindowRequest {
    ChildRow row;
    int channel = 0;  // the capture channel of an image capture window
    QWidget* parent = nullptr;  // the frame
};

class ChildWindowFactory {
public:
    using Maker = std::function<std::unique_ptr<ui::ChildWindow>(const ChildWindowRequest&)>;

    void setMaker(ChildRow row, Maker maker);
    // The row's window; the least window when no maker is plugged in (or it made none).
    std::unique_ptr<ui::ChildWindow> make(const ChildWindowRequest& request) const;

private:
    std::array<Maker, kChildRowCount> makers_;
};

}  // namespace qv
