#include "core/app/HardCopyTraits.h"

#include "core/app/SystemTypeTable.h"

namespace qv {

namespace {

constexpr bool between(int t, int low, int high) { return t >= low && t <= high; }

constexpr SideScanBanner bannerOf(int t) {
    if (t == 1) return SideScanBanner::Ombrel;
    if (t == 18) return SideScanBanner::MakerOnly;
    if (t == 0 || t == 4 || between(t, 12, 15) || t == 20 || t == 22 || t == 26 || t == 28 || t == 30 ||
        t == 32 || between(t, 37, 47) || between(t, 57, 59) || t == 62 || t == 66 || t == 67 || between(t, 69, 75))
        return SideScanBanner::Standard;
    return SideScanBanner::None;
}

constexpr PrinterLine printerOf(int t) {
    if (t == 1 || t == 12 || t == 18 || t == 30) return PrinterLine::PairLowFrequency;
    if (t == 5 || t == 48 || t == 49 || t == 64 || t == 65 || t == 68) return PrinterLine::SubBottom;
    if (t == 0 || t == 4 || between(t, 13, 15) || t == 20 || t == 22 || t == 26 || t == 28 || t == 32 ||
        between(t, 37, 47) || between(t, 50, 53) || between(t, 57, 59) || t == 62 || t == 67 || between(t, 69, 75))
        return PrinterLine::PairOfFrequency;
    return PrinterLine::None;
}

}  // namespace

HardCopyTraits hardCopyTraits(int type) {
    const HardCopyTraits* profile = systemTypeProfiles(type).hardCopy;
    return profile ? *profile : HardCopyTraits{};
}

HardCopyTraits legacyHardCopyTraits(int type) {
    HardCopyTraits r;
    if (type < 0 || type > 75) return r;
    r.banner = bannerOf(type);
    r.printer = printerOf(type);
    r.depthsInYards = type == 18;
    r.captureSubBottomPair = type == 48 || type == 49 || type == 68;
    return r;
}

}  // namespace qv
