/*
 * Plugs a maker and a layout into the factory for each recording and hard-copy dialog row. The
 * makers may run long after the installing call has returned, so they share one heap copy of the
 * wiring.
 */
#include "dialogs/recording/RecordingDialogs.h"

#include <memory>

#include "mainframe/ChildWindowFactory.h"
#include "mainframe/WindowCommandTable.h"

namespace qv {

void installRecordingDialogs(ChildWindowFactory& factory, RecordingDialogWiring wiring) {
    // Sharing keeps the record alive for the lambdas, but its reference members still need their
    // targets to outlive the makers.
    auto shared = std::make_shared<RecordingDialogWiring>(std::move(wiring));
    // The variant of the running type (the command opens that type's row).
    const RecordDialog variant = frameTraits(shared->systemType).record.variant;
    // Every row gets the running type's layout, matching makeRecordDialog, which is also given the
    // system type rather than the row.
    for (RecordDialog row : {RecordDialog::Plain, RecordDialog::SegY, RecordDialog::Combined}) {
        factory.plugForm(
            childRowOf(row),
            [shared](const ChildWindowRequest&) {
                return makeRecordDialog(
                    {shared->storage, shared->monitor, shared->systemType, shared->bathymetry, shared->newFile});
            },
            [variant] { return recordDialogLayout(variant); });
    }
    factory.plugForm(
        ChildRow::ConfigPrintMP,
        [shared](const ChildWindowRequest&) { return std::make_unique<ConfigPrintMP>(shared->printer, shared->systemType); },
        printerDialogLayout);
    factory.plugForm(
        ChildRow::ConfigImageCapture,
        [shared](const ChildWindowRequest& r) { return std::make_unique<ConfigImageCapture>(shared->capture, r.channel); },
        imageCaptureDialogLayout);
}

}  // namespace qv
