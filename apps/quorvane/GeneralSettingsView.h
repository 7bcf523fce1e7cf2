#pragma once
// The general settings as the ping completion reads them.

#include "navigation/merge/PingCompletion.h"

namespace qv {

class GeneralSettings;

// A copy of the values the ping completion uses (heightOffset stays 0: it is a navigation
// offset, which the merge fills in).
PingCompletionSettings pingCompletionSettings(const GeneralSettings& general);

}  // namespace qv
