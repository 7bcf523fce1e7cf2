#pragma once
// The spin button beside a value box: two arrows that report only the sign of a step, as an
// up-down control does: -1 for the up arrow, +1 for the down arrow. It keeps no position; the
// owner steps the value in force and prints it into the box. With the focus, the Up and Down
// keys press the arrows.

#include <QWidget>

class QToolButton;

namespace qv::ui {

class StepArrows : public QWidget {
    Q_OBJECT

public:
    explicit StepArrows(QWidget* parent = nullptr);

    QToolButton* upArrow() const { return up_; }
    QToolButton* downArrow() const { return down_; }

signals:
    // The change as the up-down control reports it: negative up, positive down.
    void stepped(int delta);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace qv::ui
