// The value boxes of the display configuration dialogs in their windows, walked with letters,
// a number below the range, 1e30 and an empty text: the sound speed (metres or feet), the
// manual altitude, depth and speed clamp a number to their ranges; the mark number becomes 0
// outside its range ("1e30" among them: a whole number reads it whole); each says so beside
// the box, and text without a number keeps the value in force and the box says why.

#include <gtest/gtest.h>

#include "dialogs/display/ConfigDisplay.h"
#include "dialogs/display/DisplayDialogTable.h"
#include "tests/display/document/DocumentBasics.h"
#include "tests/display/document/DocumentFakes.h"
#include "tests/support/TempDir.h"

#include "tests/dialogs/BoxWalk.h"
#include "tests/dialogs/InFrame.h"

namespace qv {
namespace {

namespace c = displayctl;
using test::BoxWalk;

class DisplayBoxWalk : public test::TempDirTest {
protected:
    void SetUp() override { parts.general.start(); }
    // A dialog of the class on a document of one of its system types, in its window.
    std::unique_ptr<ui::ModelessConfigDialog> open(DisplayDialog kind, int systemType) {
        document = std::make_unique<CSubBottomData>(bank.table, parts.setup(systemType));
        const DisplayDialogSpec& spec = *displayDialogSpec(kind);
        auto model = std::make_unique<ConfigDisplay>(
            spec, DisplayDialogServices{parts.general, parts.store, [](uint32_t) {}});
        model->setDocument(document.get());
        return test::inFrame(std::move(model), displayDialogLayout(spec), "Configure Displays");
    }

    test::CallLog log;
    test::ViewBank bank{log};
    test::DocumentBasics parts{tmp.file("settings.ini")};
    std::unique_ptr<CSubBottomData> document;
};

TEST_F(DisplayBoxWalk, boxesClampTheMarkBecomesZeroTextWithoutANumberIsRefusedWithAWord) {
    struct Case {
        DisplayDialog kind;
        int systemType;
        std::vector<BoxWalk> rows;
    };
    const Case cases[] = {
        {DisplayDialog::Tesmir,
         27,
         {{c::kSoundSpeedBox, "1399", "1400", "1700"},
          {c::kMarkBox, "-1", "0", "0"},
          {c::kAltitudeBox, "-1", "0.0", "9000.0"},
          {c::kSpeedBox, "-1", "0.00", "20.00"}}},
        {DisplayDialog::VYR,
         18,
         {{c::kSoundSpeedBox, "4499", "4594", "5577"},  // the whole feet within 1400..1700 m/s
          {c::kMarkBox, "-1", "0", "0"},
          {c::kDepthBox, "-1", "0", "20000"},
          {c::kSpeedBox, "-1", "0.00", "50.00"}}},
        {DisplayDialog::SB,
         5,
         {{c::kSoundSpeedBox, "1399", "1400", "1700"}, {c::kMarkBoxSB, "-1", "0", "0"}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.systemType);
        auto dialog = open(k.kind, k.systemType);
        test::walkBoxes(*dialog, k.rows);
    }
}

}  // namespace
}  // namespace qv
