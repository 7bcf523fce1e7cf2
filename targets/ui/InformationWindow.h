#pragma once
// The three information windows beside the main window: Target Information (dialog 170),
// Measurements (171) and Navigation Offsets (135). Each is a modeless window owned by the
// main window that shows the texts of its InformationTexts; the main window refreshes it on
// every tick, keeps it docked to its right edge until the operator moves it, and learns of
// its closing.

#include <QDialog>
#include <QMargins>
#include <QPoint>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "targets/info/InformationTexts.h"

class QLabel;

namespace qv::glimmark {

class InformationWindow : public QDialog {
    Q_OBJECT
public:
    // owner: the main window.
    InformationWindow(std::unique_ptr<InformationTexts> texts, const char* caption, int dialogId, QWidget* owner);

    // The texts follow t (none: "NA"); the controls are written only when a text changed.
    void refresh(const target* t, const MainSettings& settings);
    InformationTexts& texts() { return *texts_; }
    int dialogId() const { return dialogId_; }
    // The label of a value control, or of a label control; null when none.
    QLabel* control(int id) const;
    // The text of value control id as shown.
    QString valueText(int valueId) const;

    // Moves the window for its owner (docking, following the main window): such moves keep
    // it docked.
    void moveByOwner(QPoint framePosition);
    // The window was closed (Close box or Escape): the owner clears its open flag.
    std::function<void()> onClosed;
    // The operator moved the window: the owner clears its docked flag.
    std::function<void()> onMovedByOperator;

protected:
    void done(int result) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void writeTexts();
    // Takes the frame as it is now; true when its margins are not known yet or differ from
    // the ones taken last (the window manager is framing the window).
    bool frameArriving();

    std::unique_ptr<InformationTexts> texts_;
    const int dialogId_;
    std::map<int, QLabel*> controls_;
    std::vector<std::pair<QLabel*, QLabel*>> rowLabels_;
    // Positions the owner asked for lately; a move event may report one of them after the
    // owner has asked for the next.
    std::deque<QPoint> ownerPositions_;
    QMargins margins_;
};

class targetInfoDisplay final : public InformationWindow {
    Q_OBJECT
public:
    static constexpr int kDialogId = 170;
    explicit targetInfoDisplay(QWidget* owner);
};

class mensurationDisplay final : public InformationWindow {
    Q_OBJECT
public:
    static constexpr int kDialogId = 171;
    explicit mensurationDisplay(QWidget* owner);
};

class navOffsetsDisplay final : public InformationWindow {
    Q_OBJECT
public:
    static constexpr int kDialogId = 135;
    explicit navOffsetsDisplay(QWidget* owner);
};

}  // namespace qv::glimmark
