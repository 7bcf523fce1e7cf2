// Which sonar dialog each system type opens: the family member of each command and the
// external device dialog, at the edges of every range of types.

#include <gtest/gtest.h>

#include "core/app/FrameTraits.h"

namespace qv {
namespace {

using A = AdvancedSonarDialog;
using E = ExternalDeviceDialog;

// Checks three settings that vary independently of each other: types 47 and 66 share the responder
// dialog but open different advanced dialogs.
TEST(SonarDialogTraits, eachTypeOpensItsFamilyMemberAndExternalDeviceDialog) {
    struct Case {
        int type;
        A advanced;       // 32815
        A transmitLevel;  // 32849
        E external;       // 32860
    };
    // Neighbouring types pin the borders from both sides, for example 27 and 28, 36 and 37, 40 and
    // 41, 53 and 54. Lumiro appears at 28, again from 37 to 40 and at 62, with SS at 33 and 36 in
    // between, so one range cannot cover it. The transmit level leaves ZVL only at 18, 27 and 33.
    // Type -1 gets the same three values as type 0.
    for (const Case& c : {Case{0, A::SS, A::ZVL, E::None},          Case{1, A::SS, A::ZVL, E::Responder},
                          Case{4, A::SS, A::ZVL, E::PressureSensor}, Case{12, A::SS, A::ZVL, E::PressureSensor},
                          Case{18, A::SS, A::VKR, E::None},          Case{27, A::SS, A::Tesmir, E::None},
                          Case{28, A::Lumiro, A::ZVL, E::PressureSensor},
                          Case{33, A::SS, A::Tesmir, E::None},       Case{36, A::SS, A::ZVL, E::None},
                          Case{37, A::Lumiro, A::ZVL, E::PressureSensor},
                          Case{40, A::Lumiro, A::ZVL, E::PressureSensor},
                          Case{41, A::Ulvain, A::ZVL, E::None},      Case{46, A::Ulvain, A::ZVL, E::None},
                          Case{47, A::SLMPDF, A::ZVL, E::Responder}, Case{48, A::SS, A::ZVL, E::None},
                          Case{50, A::Ulvain, A::ZVL, E::None},      Case{53, A::Ulvain, A::ZVL, E::None},
                          Case{54, A::AUV, A::ZVL, E::None},         Case{59, A::AUV, A::ZVL, E::None},
                          Case{62, A::Lumiro, A::ZVL, E::PressureSensor},
                          Case{66, A::Nemtor3, A::ZVL, E::Responder}, Case{67, A::SS, A::ZVL, E::Responder},
                          Case{68, A::SS, A::ZVL, E::PressureSensor}, Case{69, A::AUV, A::ZVL, E::PressureSensor},
                          Case{75, A::AUV, A::ZVL, E::PressureSensor}, Case{-1, A::SS, A::ZVL, E::None}}) {
        // The type is printed with each failure, since one loop runs all the cases and the
        // compared values alone would not tell which failed.
        const SonarDialogTraits& d = frameTraits(c.type).sonarDialogs;
        EXPECT_EQ(d.advanced, c.advanced) << c.type;
        EXPECT_EQ(d.transmitLevel, c.transmitLevel) << c.type;
        EXPECT_EQ(d.externalDevice, c.external) << c.type;
    }
}

}  // namespace
}  // namespace qv
