#pragma once
// What start-up and the exit sequence do with the main frame's window. The main-window
// subsystem's frame implements it; until then the program's wiring has a plain one.

#include <string>

namespace qv::startup {

class MainFrameView {
public:
    virtual ~MainFrameView() = default;
    virtual void setTitle(const std::string& title) = 0;
    virtual std::string title() const = 0;
    virtual void showMaximised() = 0;
    virtual void showMinimised() = 0;
    // Moves the frame by one pixel and back, so every pane lays itself out once.
    virtual void relayout() = 0;
    // Closes the window for good (the exit sequence has run).
    virtual void closeFrame() = 0;
};

}  // namespace qv::startup
