#pragma once
// The main window's side of its three information windows: each one's window, open flag and
// docked flag. The View commands open a window (or bring it forward) docked at the right edge
// of the main window's client area; every tick refreshes the open ones with the shown target
// (Measurements, Target Information, Navigation Offsets, in that order) and deletes the
// closed ones. Minimising the main window hides them and restoring shows them again; docked
// windows move along when the main window moves or changes its width. Docked windows do not
// cover each other: one that finds no room under the others in the client area stands beside
// them.

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <array>
#include <functional>
#include <optional>

#include "targets/ui/InformationWindow.h"

namespace qv::glimmark {

class InformationWindows final : public QObject {
    Q_OBJECT
public:
    enum Kind { Measurements = 0, TargetInformation = 1, NavigationOffsets = 2 };
    static constexpr int kKinds = 3;
    // Top of the first window below the top of the client area.
    static constexpr int kTopMargin = 50;
    // The frame a window is taken to get when neither it nor the main window has been framed
    // yet: a title bar and a bottom border as large as common window managers draw them. The
    // sides are left as they are: a docked window's right edge stays where the client area's
    // is (one the window system found wholly inside the main window was left unpainted).
    static constexpr QMargins kUnframedMargins{0, 32, 0, 8};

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
    };
    InformationWindow* make(Kind kind);
    // The window's frame size, the frame taken as the main window's until it is known.
    QSize frameSizeOf(const InformationWindow& window) const;
    // Docked at the client area's right edge by the rules of its kind, clear of the other
    // docked windows.
    void place(Kind kind);
    void moveDocked(QPoint delta);
    void ownerStateChanged();
    bool present(Kind kind) const { return slots_[kind].window != nullptr; }

    QWidget& owner_;
    QWidget& client_;
    std::function<const target*()> shown_;
    const MainSettings& settings_;
    std::array<Slot, kKinds> slots_;
};

}  // namespace qv::glimmark
