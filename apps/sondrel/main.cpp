// sondrel: the bathymetry engine that Quorvane starts and feeds.
// Connects to Quorvane's three engine ports (settings file "Pelworth_Bathymetric_Processing.ini"
// in the user's configuration folder, sections "controlStatus", "dataInput" and "dataOutput"),
// processes what arrives and runs until its window closes: on a ShutdownMessage, File "Exit",
// or SIGTERM/SIGINT. A second copy started while one runs ends at once with status 0.

#include <QApplication>
#include <QSocketNotifier>

#include "apps/sondrel/AngleProcessing.h"
#include "apps/sondrel/SondrelProgram.h"
#include "engine/window/EngineMainWindow.h"
#include "platform/PresenceRegistry.h"
#include "platform/TerminationSignals.h"
#include "ui/QtMessageBoxPresenter.h"

int main(int argc, char** argv) {
    using namespace qv;
    // Signals first, so a stop request during start-up still takes the close path.
    const int signalFd = platform::TerminationSignals::install();
    QApplication application(argc, argv);

    // The window title is claimed for the whole run, atomically: of two engines started
    // together one runs and the other ends here, before any thread or socket exists.
    platform::PresenceHandle presence = platform::PresenceRegistry::hold(engine::SondrelProgram::kTitle);
    if (!presence.held()) return 0;

    if (QGuiApplication::platformName() != "offscreen") ui::QtMessageBoxPresenter::install();

    engine::SondrelProgram program(engine::withAngleProcessing());
    program.start();
    {
        engine::EngineMainWindow window(program.statusTick(),
                                        {program.links().states(), program.records(), program.situation()},
                                        program.profile());
        QSocketNotifier* notifier = nullptr;
        if (signalFd >= 0) {
            notifier = new QSocketNotifier(signalFd, QSocketNotifier::Read, &window);
            QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
                while (platform::TerminationSignals::take() != 0) {
                }
                window.close();
            });
        }
        window.exec();
    }
    program.shutdown();
    platform::TerminationSignals::uninstall();
    return 0;
}
