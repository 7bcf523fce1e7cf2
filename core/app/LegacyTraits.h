#pragma once
// The trait functions the profiles replace, kept while a test compares the two.
#include "core/app/FrameTraits.h"
#include "core/app/HardCopyTraits.h"
#include "core/app/TopsideTraits.h"

namespace qv {
const FrameTraits& legacyFrameTraits(int systemType);
const TopsideTraits& legacyTopsideTraits(int type);
HardCopyTraits legacyHardCopyTraits(int type);
}  // namespace qv
