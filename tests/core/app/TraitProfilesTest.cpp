// The trait profiles picked in the rows against the trait functions they replace, every type
// and column.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/app/LegacyTraits.h"
#include "core/app/SystemTypeTable.h"

namespace qv {
namespace {

// Compares length and content, not addresses, so equal lists in separate tables match. The
// four-iterator std::equal returns false when the lengths differ instead of reading past the
// shorter span.
bool sameSpan(std::span<const uint16_t> a, std::span<const uint16_t> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

TEST(TraitProfiles, MatchTheTraitFunctionsForEveryType) {
    // Runs from -2 up to kSystemTypeCount itself, so both lookups must also agree on indices
    // outside 0 to kSystemTypeCount - 1.
    for (int t = -2; t <= kSystemTypeCount; ++t) {
        SCOPED_TRACE(t);
        const FrameTraits& f = frameTraits(t);
        const FrameTraits& lf = legacyFrameTraits(t);
        EXPECT_TRUE(f.printer == lf.printer);
        EXPECT_TRUE(f.status == lf.status);
        EXPECT_TRUE(f.quick == lf.quick);
        EXPECT_TRUE(f.record == lf.record);
        EXPECT_TRUE(f.health == lf.health);
        EXPECT_TRUE(f.windows == lf.windows);
        EXPECT_TRUE(f.sonarDialogs == lf.sonarDialogs);
        EXPECT_TRUE(f.sonarOptions == lf.sonarOptions);
        // The columns come first so that a failure names the one that differs; the whole rows are
        // compared as well.
        EXPECT_TRUE(f == lf);

        const TopsideTraits& s = topsideTraits(t);
        const TopsideTraits& ls = legacyTopsideTraits(t);
        EXPECT_EQ(s.links, ls.links);
        EXPECT_EQ(s.bathymetryOutputs, ls.bathymetryOutputs);
        EXPECT_EQ(s.systemCode, ls.systemCode);
        // std::span has no operator==, so each slot goes through sameSpan.
        for (int slot = 0; slot < kTopsideSlotCount; ++slot)
            EXPECT_TRUE(sameSpan(s.permittedTypes[slot], ls.permittedTypes[slot])) << "slot " << slot;
        EXPECT_EQ(s.pulsePowerAsRequested, ls.pulsePowerAsRequested);
        EXPECT_EQ(s.dualSideScanPulseMode, ls.dualSideScanPulseMode);

        EXPECT_TRUE(hardCopyTraits(t) == legacyHardCopyTraits(t));
    }
}

}  // namespace
}  // namespace qv
