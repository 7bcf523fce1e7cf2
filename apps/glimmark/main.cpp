// glimmark: the target logger that Quorvane starts. Works in the current folder: its
// settings are ".\target.ini" there. SIGTERM and SIGINT close the window as "Exit" does, so
// the counters and the placement are written.

#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <memory>

#include "apps/glimmark/GlimmarkProgram.h"
#include "platform/PresenceRegistry.h"
#include "platform/TerminationSignals.h"
#include "ui/QtMessageBoxPresenter.h"

int main(int argc, char** argv) {
    // The name first: Quorvane starts Glimmark while the name is free, and two Glimmarks
    // would take turns on its one-client port. A second one ends quietly.
    qv::platform::PresenceHandle presence = qv::platform::PresenceRegistry::hold(qv::glimmark::kGlimmarkTitle);
    if (!presence.held()) return 0;
    // From here a termination signal waits in the pipe until the window can close.
    const int terminationFd = qv::platform::TerminationSignals::install();

    QApplication application(argc, argv);
    if (QGuiApplication::platformName() != "offscreen") qv::ui::QtMessageBoxPresenter::install();

    qv::glimmark::GlimmarkProgram program{qv::glimmark::GlimmarkOptions{}};
    if (const int code = program.start(); code != 0) return code;

    QObject::connect(&program.window(), &qv::glimmark::CGlimmarkDlg::closed, &application, &QCoreApplication::quit);
    std::unique_ptr<QSocketNotifier> terminations;
    if (terminationFd >= 0) {
        terminations = std::make_unique<QSocketNotifier>(terminationFd, QSocketNotifier::Read);
        QObject::connect(terminations.get(), &QSocketNotifier::activated, [&program] {
            while (qv::platform::TerminationSignals::take() != 0) {
            }
            program.window().close();
        });
    }
    application.exec();
    terminations.reset();
    program.shutdown();
    std::printf("%s\n", program.closingLine().c_str());
    std::fflush(stdout);
    return 0;
}
