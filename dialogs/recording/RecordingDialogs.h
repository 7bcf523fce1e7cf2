#pragma once
// The recording configuration dialogs in the main frame: the makers of their three
// child-window rows (the model's variant in the modeless dialog frame, laid out by
// recordDialogLayout) and the "&Record" command, which toggles the variant of the running
// system type; and the hard-copy dialogs: "Configure Printers" with its "&Printer" command,
// and one "Configure Image Capture" per capture channel (the frame's image capture commands
// open them). The frame's passes refresh, reload and close them like every child window; the
// program closes every installed window before the records they read go.

#include <functional>

#include "core/app/SystemType.h"
#include "dialogs/recording/ConfigRecord.h"
#include "dialogs/recording/HardCopyDialogs.h"

namespace qv {

class ChildWindowFactory;

struct RecordingDialogWiring {
    StorageIF& storage;
    StatusMonitor& monitor;
    SystemType systemType = kNoSystemType;
    // Whether the model has bathymetry (the bathymetric recording choices).
    bool bathymetry = false;
    // The Disk page's New File; nothing while the page does not exist.
    std::function<void()> newFile;
    PrinterSettings& printer;
    ImageCaptureSettings& capture;
};

void installRecordingDialogs(ChildWindowFactory& factory, RecordingDialogWiring wiring);

}  // namespace qv
