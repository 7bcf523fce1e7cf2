#pragma once
// The least of the main frame the program needs until the main-window subsystem brings the
// real one: a window with the system type's title, the display window as its client area,
// and the three ways out (plus About), and the commands the wiring adds for the windows
// that exist so far. Every way out runs the exit sequence through the handler the wiring
// gives; closing the window is "E&xit".

#include <QMainWindow>
#include <QString>
#include <functional>

#include "core/startup/MainFrameView.h"
#include "core/startup/ShutdownSequence.h"

class QAction;
class QMenu;

namespace qv {

class InterimMainFrame final : public QMainWindow, public startup::MainFrameView {
    Q_OBJECT
public:
    using ExitHandler = std::function<void(startup::ExitKind)>;

    explicit InterimMainFrame(ExitHandler onExit, std::function<void()> onAbout);

    void setTitle(const std::string& title) override;
    std::string title() const override;
    void showMaximised() override;
    void showMinimised() override;
    void relayout() override;
    void closeFrame() override;

    // The area the display window fills.
    QWidget* centralArea() const { return centralWidget(); }
    // The display window takes the whole client area (the frame owns it from here on).
    void setDisplayWindow(QWidget* window) { setCentralWidget(window); }
    // Adds a command to the top-level menu named `menu` (made before "&Help" when new).
    QAction* addCommand(const QString& menu, const QString& text, std::function<void()> handler);
    // Asks for "Exit / &Don't Save Settings", as a termination signal does.
    void exitWithoutSaving() { onExit_(startup::ExitKind::DontSaveSettings); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ExitHandler onExit_;
    QMenu* help_ = nullptr;
    bool closing_ = false;
};

}  // namespace qv
