#pragma once
// SIGTERM and SIGINT turned into something the user-interface thread can wait on: the
// handler only writes the signal number into a pipe (the self-pipe form, safe in a signal
// handler); the program watches the pipe's read end and, when it becomes readable, asks
// the main window to close without saving settings.

namespace qv::platform {

class TerminationSignals {
public:
    // Installs the handlers once; returns the pipe's read end (non-blocking), -1 on failure.
    // Every program of the process that watches the pipe installs; the handlers stay until
    // the last of them uninstalls.
    static int install();
    // The next signal number waiting in the pipe, 0 when none.
    static int take();
    // Ends one install; the last one restores the default handlers and closes the pipe.
    static void uninstall();
};

}  // namespace qv::platform
