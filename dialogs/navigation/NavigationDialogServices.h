#pragma once
// What the navigation configuration dialogs and the cable counter readout read and write, by
// reference: the navigation input (its settings block holds the offsets), the general settings
// (sources, manual values, sensor lever arms, the cable readouts) and the active survey, whose
// units the layback dialog shows on the models whose frame traits say so.

#include "core/app/SystemType.h"

namespace qv {

class ActiveSurveySource;
class GeneralSettings;
class NavigationInput;

struct NavigationDialogServices {
    NavigationInput& navigation;
    GeneralSettings& general;
    const ActiveSurveySource& surveys;
    // The running system type (for its frame traits).
    SystemType systemType = kNoSystemType;
};

}  // namespace qv
