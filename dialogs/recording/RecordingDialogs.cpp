#include "dialogs/recording/RecordingDialogs.h"

#include <memory>

#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "ui/ModelessConfigDialog.h"

namespace qv {

namespace {

ChildRow recordRow(RecordDialog variant) {
    switch (variant) {
        case RecordDialog::SegY:
            return ChildRow::ConfigRecordSBPP;
        case RecordDialog::Combined:
            return ChildRow::ConfigRecordCombined;
        case RecordDialog::Plain:
            break;
    }
    return ChildRow::ConfigRecord;
}

}  // namespace

void installRecordingDialogs(CMainFrame& frame, RecordingDialogWiring wiring) {
    auto shared = std::make_shared<RecordingDialogWiring>(std::move(wiring));
    for (RecordDialog variant : {RecordDialog::Plain, RecordDialog::SegY, RecordDialog::Combined}) {
        const ChildRow row = recordRow(variant);
        frame.windowFactory().setMaker(row, [shared, row](const ChildWindowRequest& r) {
            // The variant of the running type (the command opens that type's row).
            const int systemType = shared->systemType();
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
    frame.commands().setHandler(cmd::kPrinterConfiguration,
                                [&frame] { frame.children().toggle(ChildRow::ConfigPrintMP); });
    frame.commands().setHandler(cmd::kRecordConfiguration, [&frame, shared] {
        frame.children().toggle(recordRow(frameTraits(shared->systemType()).record.variant));
    });
}

}  // namespace qv
