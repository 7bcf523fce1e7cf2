#include "dialogs/recording/RecordingDialogs.h"

#include <memory>

#include "mainframe/CMainFrame.h"
#include "mainframe/WindowCommandTable.h"
#include "ui/ModelessConfigDialog.h"

namespace qv {

void installRecordingDialogs(CMainFrame& frame, RecordingDialogWiring wiring) {
    auto shared = std::make_shared<RecordingDialogWiring>(std::move(wiring));
    for (RecordDialog variant : {RecordDialog::Plain, RecordDialog::SegY, RecordDialog::Combined}) {
        const ChildRow row = childRowOf(variant);
        frame.windowFactory().setMaker(row, [shared, row](const ChildWindowRequest& r) {
            // The variant of the running type (the command opens that type's row).
            const SystemType systemType = shared->systemType();
            const ChildRowSpec& spec = childRowSpec(row);
            return std::make_unique<ui::ModelessConfigDialog>(
                makeRecordDialog({shared->storage, shared->monitor, systemType, shared->bathymetry(), shared->newFile}),
                recordDialogLayout(frameTraits(systemType).record.variant),
                ui::ModelessConfigDialog::Frame{spec.caption, spec.className, "Done"}, r.parent);
        });
    }
    frame.windowFactory().setMaker(ChildRow::ConfigPrintMP, [shared](const ChildWindowRequest& r) {
        const ChildRowSpec& spec = childRowSpec(ChildRow::ConfigPrintMP);
        return std::make_unique<ui::ModelessConfigDialog>(
            std::make_unique<ConfigPrintMP>(shared->printer, shared->systemType()), printerDialogLayout(),
            ui::ModelessConfigDialog::Frame{spec.caption, spec.className, "Done"}, r.parent);
    });
    frame.windowFactory().setMaker(ChildRow::ConfigImageCapture, [shared](const ChildWindowRequest& r) {
        const ChildRowSpec& spec = childRowSpec(ChildRow::ConfigImageCapture);
        return std::make_unique<ui::ModelessConfigDialog>(
            std::make_unique<ConfigImageCapture>(shared->capture, r.channel), imageCaptureDialogLayout(),
            ui::ModelessConfigDialog::Frame{spec.caption, spec.className, "Done"}, r.parent);
    });
}

}  // namespace qv
