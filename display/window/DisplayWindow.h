#pragma once
// The displays window: the child of the main frame that holds everything showing sonar data,
// with the control bar (one tab per page of the system type) at its bottom edge and the pane
// frame, when the system type has one, above it. Its timer is the heartbeat of the user
// interface: the tick itself is DisplayWindowCore's.
//
// The timer looks at the program clock every few milliseconds and ticks once each 100 ms
// have passed on it, so the fake clock drives the window in tests as the real one does in
// the program.

#include <QWidget>
#include <memory>

#include "core/app/SystemType.h"
#include "display/window/DisplayWindowCore.h"

class QScrollArea;
class QTabWidget;

namespace qv {

class CSubBottomData;

class DisplayWindow final : public QWidget {
public:
    explicit DisplayWindow(QWidget* parent = nullptr);
    ~DisplayWindow() override;

    DisplayWindowCore& core() { return core_; }

    // Makes the pages of the system type through factory and adds the tabs in their order,
    // then starts the timer. Returns false when a page cannot be made (the program has been
    // ended).
    bool createPages(SystemType systemType, bool noSaveMode, ControlPageFactory& factory,
                     const ControlPageContext& context = {});
    // The same with the plain page widgets, the meter pages registered in document when one is
    // given (it must outlive the window's pages).
    bool createPages(SystemType systemType, bool noSaveMode, CSubBottomData* document = nullptr);
    // The classic pane frame, when the system type has one; not owned beyond Qt's parenting.
    void setPaneFrame(QWidget* frame);
    // Shows or hides the control bar; the pane frame then fills the window.
    void showControls(bool shown);
    // Without a pane frame (floating frames) and with the control bar hidden the window shows
    // nothing but its background.
    bool hasNothingToShow() const { return !paneFrame_ && !controlsShown_; }
    // The main frame's own resize calls this too.
    void layoutPanes(int width, int height);

    QTabWidget* controlSheet() const { return sheet_; }
    // What the sheet sits in: it scrolls when even the sheet's least size is more than the room
    // left for it.
    QScrollArea* controlSheetHolder() const { return holder_; }
    void startTimer();
    void stopTimer();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // The sheet's holder at room; the sheet takes the room's height, or its least where that is more.
    void placeSheet(const QRect& room, int sheetHeight);

    DisplayWindowCore core_;
    QScrollArea* holder_ = nullptr;
    QTabWidget* sheet_ = nullptr;
    QWidget* paneFrame_ = nullptr;
    bool controlsShown_ = true;
    int timerId_ = 0;
};

}  // namespace qv
