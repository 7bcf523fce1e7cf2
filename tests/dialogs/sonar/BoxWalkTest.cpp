// The value boxes of the sonar control dialogs in their windows, walked with letters, a number
// below the range, 1e30 and an empty text: every box clamps a number to its range; text
// without a number keeps the value in force, sends nothing, and the box says why.

#include "tests/dialogs/sonar/SonarDialogFixture.h"

#include "dialogs/sonar/AdvancedSonarControls.h"
#include "dialogs/sonar/ControlDialogs.h"
#include "dialogs/sonar/ExternalDeviceControls.h"

// After the fixtures: the toolkit's keywords would take one of their member names.
#include "tests/dialogs/BoxWalk.h"
#include "tests/dialogs/InFrame.h"

namespace qv {
namespace {

using SonarBoxWalk = test::SonarDialogFixture;

TEST_F(SonarBoxWalk, everyBoxClampsAndTextWithoutANumberIsRefusedWithAWord) {
    {
        SCOPED_TRACE("Advanced Sonar Controls");
        useType(20);
        const AdvancedSonarSpec& spec = advancedSonarSpec(AdvancedControls::SS);
        auto dialog = test::inFrame(std::make_unique<AdvancedSonarControls>(spec, services()),
                                    advancedSonarLayout(spec), "Advanced Sonar Controls");
        const test::BoxWalk rows[] = {{1070, "-1", "0", "100"}};
        test::walkBoxes(*dialog, rows);
        EXPECT_EQ(slot(1).PulsePower[0], 100.0f);
    }
    {
        SCOPED_TRACE("Low frequency controls");
        useType(1);
        auto dialog = test::inFrame(std::make_unique<controlDialogs>(services()),
                                    controlDialogsLayout(), "Low Frequency Controls");
        const test::BoxWalk rows[] = {{controlDialogs::kLevel, "-1", "0", "100"},
                                      {controlDialogs::kGain, "0", "1", "500"}};
        test::walkBoxes(*dialog, rows);
        EXPECT_EQ(slot(1).ADCGain[0], 500.0f);
    }
    {
        SCOPED_TRACE("External Device Controls");
        useType(1);
        ResponderConfig r = sonar->getResponderConfig();
        r.TriggerMode = 0;  // internal: the rate is usable
        sonar->setResponderConfig(r);
        auto dialog = test::inFrame(std::make_unique<ExternalDeviceControlDialog>(services()),
                                    externalDeviceLayout(), "External Device Controls");
        const test::BoxWalk rows[] = {{ExternalDeviceControlDialog::kRate, "0.1", "0.12", "5.00"}};
        test::walkBoxes(*dialog, rows);
        EXPECT_EQ(sonar->getResponderConfig().TriggerRate, 5.0f);
    }
}

}  // namespace
}  // namespace qv
