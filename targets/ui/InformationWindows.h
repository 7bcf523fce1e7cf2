#pragma once
// The main window's side of its three information windows: each one's window, open flag and
// docked flag. The View commands open a window (or bring it forward) docked at the right edge
// of the main window's client area; every tick refreshes the open ones with the shown target
// (Measurements, Target Information, Navigation Offsets, in that order) and deletes the
// closed ones. Minimising the main window hides them and restoring shows them again; docked
// windows move along when the main window moves or changes its width. Docked windows never
// cover each other: one that finds no room under the others in the client area stands beside
// them, and they are placed again when the window manager frames one (its frame's size is
// known only then).

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>

#include "targets/ui/InformationWindow.h"

namespace qv::glimmark {

class InformationWindows final : public QObject {
    Q_OBJECT
public:
    enum Kind { Measurements = 0, TargetInformation = 1, NavigationOffsets = 2 };
    static constexpr int kKinds = 3;
    // Top of the first window below the top of the client area.
    static constexpr int kTopMargin = 50;

    // owner: the main window; client: its client area (the docking reference). shown gives the
    // shown target (or none) at each tick.
    InformationWindows(QWidget& owner, QWidget& client, std::function<const target*()> shown,
                       const MainSettings& settings);
    ~InformationWindows() override;

    // Opens the window docked, or brings it to the top when it is open.
    void open(Kind kind);
    // The tail of the main window's tick.
    void tick();

    InformationWindow* window(Kind kind) const { return slots_[kind].window; }
    bool isOpen(Kind kind) const { return slots_[kind].open; }
    bool isDocked(Kind kind) const { return slots_[kind].docked; }
    // Lays the views out again, forced, once a window opened (the main window's layout).
    std::function<void()> relayout;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Slot {
        QPointer<InformationWindow> window;
        bool open = false;
        bool docked = false;
        bool hiddenByMinimise = false;
        // When it was opened (the docked windows are placed again in that order), and
        // whether it has its place among the docked windows placed before it.
        int opened = 0;
        bool placed = false;
    };
    InformationWindow* make(Kind kind);
    void place(Kind kind);
    // Places every docked window again, in the order they were opened.
    void placeDockedAgain();
    void moveDocked(QPoint delta);
    void ownerStateChanged();
    bool present(Kind kind) const { return slots_[kind].window != nullptr; }

    QWidget& owner_;
    QWidget& client_;
    std::function<const target*()> shown_;
    const MainSettings& settings_;
    std::array<Slot, kKinds> slots_;
    int opened_ = 0;
    bool placing_ = false;
    bool placeAgain_ = false;
};

}  // namespace qv::glimmark
