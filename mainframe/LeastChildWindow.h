#pragma once
// The least window of a child-window row whose own window class is not part of the program
// yet: the row's caption, its dialog id, and "Done". It counts the frame's calls, so the
// frame's passes over the table can be followed.

#include <functional>

#include "mainframe/ChildWindowTable.h"
#include "ui/ChildWindow.h"

class QPushButton;

namespace qv {

class LeastChildWindow final : public ui::ChildWindow {
    Q_OBJECT
public:
    LeastChildWindow(const ChildRowSpec& spec, QWidget* parent = nullptr);

    void refresh() override { ++refreshes_; }
    void loadControls() override { ++loads_; }
    void updateText() override { ++textUpdates_; }
    void accept() override;

    // Run by "Done" after the owner was told (the least of what a row's own class does on OK).
    void setOnDone(std::function<void()> onDone) { onDone_ = std::move(onDone); }

    ChildRow row() const { return row_; }
    int dialogId() const { return dialogId_; }
    int refreshes() const { return refreshes_; }
    int loads() const { return loads_; }
    int textUpdates() const { return textUpdates_; }
    QPushButton* doneButton() const { return done_; }

private:
    ChildRow row_;
    int dialogId_;
    QPushButton* done_ = nullptr;
    std::function<void()> onDone_;
    int refreshes_ = 0;
    int loads_ = 0;
    int textUpdates_ = 0;
};

}  // namespace qv
