// quorvane: the operator's program.
//   quorvane [minimized | <recorded file>.okd]
// Works in the current folder: the start-up INI file "PelworthQuorvane.ini" and
// "systemType.ncf" are read from there (or from the base folder the INI file names).
// SIGTERM and SIGINT end it through the "Exit / Don't Save Settings" sequence.

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/quorvane/ClosingReport.h"
#include "apps/quorvane/Program.h"
#include "core/startup/CommandLine.h"
#include "platform/HeapPolicy.h"
#include "platform/NativePath.h"
#include "ui/QtMessageBoxPresenter.h"

int main(int argc, char** argv) {
    qv::platform::keepFreedMemoryForReuse();
    QApplication application(argc, argv);
    // On the offscreen platform nobody can answer a box: boxes go to stderr only.
    if (QGuiApplication::platformName() != "offscreen") qv::ui::QtMessageBoxPresenter::install();

    std::vector<std::string> args;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());

    int status = 0;
    {
        qv::Program program;
        qv::startup::StartupOutcome outcome = program.start(qv::startup::parseCommandLine(args));
        if (outcome.result == qv::startup::StartupResult::QuietEnd) return 0;
        if (outcome.result == qv::startup::StartupResult::Exit) return outcome.exitCode;
        if (outcome.result == qv::startup::StartupResult::Run) {
            // What a burst of pings left free goes back to the system, so a survey of days keeps
            // the resident memory of its first minutes.
            QTimer heapReturn;
            QObject::connect(&heapReturn, &QTimer::timeout, [] { qv::platform::returnFreedMemory(); });
            heapReturn.start(std::chrono::milliseconds(qv::platform::kReturnFreedMemoryEvery));
            status = application.exec();
        }
        // The event loop may also end without the frame (the session ending), and a termination
        // signal may have ended start-up: the exit sequence runs then, so whatever started stops
        // in order.
        program.exit(qv::startup::ExitKind::DontSaveSettings);
        for (const std::string& line :
             qv::closingReport(program.pingCounter(), program.recordedPings(), program.waterfallLineCounts(),
                              program.recordingAtExit(), qv::platform::toNativePath(program.lastRecordFiles()),
                              program.recordingEnds())) {
            std::printf("%s\n", line.c_str());
        }
        std::fflush(stdout);
    }
    return status;
}
