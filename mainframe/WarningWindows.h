#pragma once
// The three warnings the sonar health evaluation opens: the towfish above its minimum depth,
// no valid roll data, no valid sound-velocity data. Each is a fixed text with "Done"; the
// classes differ only in their row of the table. "Done" clears the window's keep-open flag
// through its owner (the frame deletes it on its next pass); the depth warning's "Done" also
// acknowledges the warning.

#include <functional>

#include "mainframe/ChildWindowTable.h"
#include "ui/ChildWindow.h"

class QLabel;
class QPushButton;

namespace qv {

class WarningWindow final : public ui::ChildWindow {
    Q_OBJECT
public:
    // row: FishOutOfWater, RollWarning or SoundVelocityWarning. onDone runs after the owner
    // was told (may be empty).
    WarningWindow(ChildRow row, std::function<void()> onDone, QWidget* parent = nullptr);

    void accept() override;

    ChildRow row() const { return row_; }
    QString text() const;
    QPushButton* doneButton() const { return done_; }

private:
    ChildRow row_;
    std::function<void()> onDone_;
    QLabel* label_ = nullptr;
    QPushButton* done_ = nullptr;
};

// The text of a warning row (empty for other rows).
const char* warningText(ChildRow row);

}  // namespace qv
