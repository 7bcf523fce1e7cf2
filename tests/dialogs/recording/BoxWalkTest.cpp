// The value boxes of the recording dialogs in their windows, walked with letters, a number
// below the range, 1e30 and an empty text: the file size and free-space boxes (whole numbers,
// which read "1e30" whole) and the maximum heave clamp a number to their ranges and say so;
// text without a number keeps the value in force and the box says why.

#include <gtest/gtest.h>

#include "core/app/SystemTypeTable.h"
#include "core/settings/StorageIF.h"
#include "dialogs/recording/ConfigRecord.h"
#include "tests/alarms/AlarmsFixture.h"

#include "tests/dialogs/BoxWalk.h"

namespace qv {
namespace {

namespace c = recordctl;

TEST(RecordingBoxWalk, everyBoxClampsAndTextWithoutANumberIsRefusedWithAWord) {
    test::MonitorOnStorage parts;
    StorageIF& storage = parts.storage;
    storage.setStorageControl(StorageControl{});
    bool heaveWalked = false;
    for (int type : {4, 5, 75}) {
        SCOPED_TRACE(type);
        parts.basics.app.systemType.store(SystemType{type});
        ui::ModelessConfigDialog dialog(
            makeRecordDialog({storage, parts.monitor, SystemType{type}, false, [] {}}),
            recordDialogLayout(frameTraits(SystemType{type}).record.variant),
            {"Recording", "ConfigRecord"});
        dialog.show();
        dialog.refresh();
        std::vector<test::BoxWalk> rows = {{c::kMaxSize, "0", "1", "51200"},
                                           {c::kDiskFree, "0", "1", "40000"}};
        if (dialog.control(c::kMaxHeave)) {
            rows.push_back({c::kMaxHeave, "0.5", "1.00", "10.00"});
            heaveWalked = true;
        }
        test::walkBoxes(dialog, rows);
        EXPECT_EQ(storage.getStorageControl().maxRecordSize, StorageIF::kMaxRecordSizeLimit);
    }
    EXPECT_TRUE(heaveWalked) << "the SEG-Y variant has the maximum heave";
}

}  // namespace
}  // namespace qv
