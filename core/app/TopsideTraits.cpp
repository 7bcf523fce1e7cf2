#include "core/app/TopsideTraits.h"

#include "core/app/SystemTypeTable.h"

namespace qv {

namespace {

// The permitted message types, by the groups the masks are made of: B is every model's
// base set, S the side-scan set.
#define QV_B 22, 41, 44, 45, 83, 1080, 8030, 8031, 8032, 8034
#define QV_S 83, 120, 121, 128, 1080
#define QV_BATHY 3033, 3035, 3036, 3037, 3038, 3039, 3040
#define QV_SONAR 120, 121, 122, 123, 124, 128, 132
constexpr uint16_t kNone[] = {0};
constexpr uint16_t kOtherSubsystems[] = {83, 1080};
constexpr uint16_t kS[] = {QV_S};
constexpr uint16_t kSWithPulseMode[] = {QV_S, 131};
constexpr uint16_t kType1[] = {QV_B, 8033};
constexpr uint16_t kType4[] = {QV_B, QV_SONAR, 8033, 8100, 8101, 8102};
constexpr uint16_t kType5[] = {QV_B, QV_SONAR, 131, 8033, 8101, 8102};
constexpr uint16_t kType12[] = {QV_B, 8101};
constexpr uint16_t kType13[] = {QV_B, 8033, 8100, 8101};
constexpr uint16_t kType27[] = {QV_B, QV_BATHY, 8033, 8035, 8101};
constexpr uint16_t kType28[] = {QV_B, 8033, 8100};
constexpr uint16_t kType41[] = {QV_B, QV_BATHY, 8033, 8035, 8100, 8101};
constexpr uint16_t kType43[] = {QV_B, QV_SONAR, QV_BATHY, 8033, 8035, 8100, 8101, 8102};
constexpr uint16_t kType47[] = {QV_B, QV_SONAR, 8033, 8100, 8101};
constexpr uint16_t kType48[] = {QV_B, QV_SONAR, 131, 134, 8033, 8101, 8102};
constexpr uint16_t kType52[] = {QV_B, QV_SONAR, QV_BATHY, 8033, 8035, 8100, 8101};
constexpr uint16_t kType54[] = {QV_B, QV_SONAR, 134, QV_BATHY, 8033, 8035, 8100, 8101, 8102};
constexpr uint16_t kType72[] = {QV_B, QV_SONAR, QV_BATHY, 8033, 8100, 8101, 8102};
constexpr uint16_t kType75[] = {QV_B, QV_SONAR, 131, 8033, 8100, 8101, 8102};
#undef QV_B
#undef QV_S
#undef QV_BATHY
#undef QV_SONAR

// An empty span permits nothing (kNone only marks the rows that say "none").
constexpr std::span<const uint16_t> none() { return {kNone, 0}; }

using Slots = std::array<std::span<const uint16_t>, kTopsideSlotCount>;

constexpr Slots slots(std::span<const uint16_t> s0, std::span<const uint16_t> s20, std::span<const uint16_t> s21,
                      std::span<const uint16_t> s22, std::span<const uint16_t> other) {
    return {s0, s20, s21, s22, other};
}

constexpr bool between(int t, int low, int high) { return t >= low && t <= high; }

constexpr Slots permittedOf(int t) {
    const auto o = std::span<const uint16_t>(kOtherSubsystems);
    const auto s = std::span<const uint16_t>(kS);
    const auto sp = std::span<const uint16_t>(kSWithPulseMode);
    if (t == 1) return slots(kType1, s, none(), none(), o);
    if (t == 4 || t == 14 || t == 15 || t == 39 || t == 40) return slots(kType4, s, s, none(), o);
    if (t == 5 || t == 64 || t == 65) return slots(kType5, none(), none(), none(), o);
    if (t == 12 || t == 18) return slots(kType12, s, none(), none(), o);
    if (t == 13 || t == 26 || t == 30 || t == 67) return slots(kType13, sp, sp, none(), o);
    if (t == 20 || t == 37 || t == 38) return slots(kType13, s, s, none(), o);
    if (t == 22 || t == 32) return slots(kType4, sp, sp, none(), o);
    if (t == 27) return slots(kType27, sp, none(), none(), o);
    if (t == 28) return slots(kType28, s, s, none(), o);
    // Unlike 27: the other subsystems' pair is allowed on subsystem 22 instead.
    if (t == 33) return slots(kType27, s, none(), o, none());
    if (between(t, 41, 42) || between(t, 45, 46)) return slots(kType41, s, s, none(), o);
    if (t == 43 || t == 44) return slots(kType43, s, s, none(), o);
    if (t == 47) return slots(kType47, sp, sp, none(), o);
    if (t == 48 || t == 49 || t == 68) return slots(kType48, none(), none(), none(), o);
    if (t == 52 || t == 53) return slots(kType52, s, s, none(), o);
    if (between(t, 54, 56)) return slots(kType54, s, s, s, o);
    if (between(t, 57, 59)) return slots(kType43, s, s, s, o);
    if (t == 66) return slots(kType13, s, s, s, o);
    if (between(t, 72, 74)) return slots(kType72, s, s, s, o);
    if (t == 75) return slots(kType75, s, s, s, o);
    return slots(none(), none(), none(), none(), none());
}

constexpr TopsideLinkSet linksOf(int t) {
    if (t == 8) return TopsideLinkSet::None;
    if (t == 29) return TopsideLinkSet::ExternalEdition;
    if (t == 50 || t == 51 || between(t, 69, 71)) return TopsideLinkSet::Embedded;
    if (t == 43 || t == 44 || t == 52 || t == 53) return TopsideLinkSet::LinksZeroOneWithOutputs;
    if (t == 27 || t == 33 || between(t, 41, 42) || between(t, 45, 46) || between(t, 54, 59) || between(t, 72, 74))
        return TopsideLinkSet::LinkZeroWithOutputs;
    switch (t) {
    case 0: case 1: case 12: case 13: case 18: case 20: case 26: case 28: case 30: case 37: case 38: case 62:
    case 63: case 66: case 67:
        return TopsideLinkSet::LinkZero;
    default: return TopsideLinkSet::LinksZeroOne;
    }
}

constexpr int systemCodeOf(int t) {
    switch (t) {
    case 1: return 1;
    case 20: case 28: case 37: return 4;
    case 5: case 48: case 49: case 64: case 65: case 68: return 5;
    case 4: case 14: case 15: case 32: case 39: case 40: case 47: return 6;
    case 12: case 18: case 30: return 8;
    case 13: case 22: case 67: return 9;
    case 26: case 38: return 11;
    case 27: return 12;
    case 33: return 13;
    case 41: case 42: case 45: case 46: return 14;
    case 43: case 44: case 52: case 53: return 15;
    case 66: return 17;
    case 75: return 18;
    default: return (between(t, 54, 59) || between(t, 69, 74)) ? 16 : 0;
    }
}

constexpr TopsideTraits traitsOf(int t) {
    TopsideTraits r;
    r.links = linksOf(t);
    r.bathymetryOutputs = t == 27 || t == 33 || between(t, 41, 46) || between(t, 54, 59) || between(t, 72, 74);
    r.systemCode = systemCodeOf(t);
    r.permittedTypes = permittedOf(t);
    r.pulsePowerAsRequested = t == 67;
    r.dualSideScanPulseMode = t == 22;
    return r;
}

constexpr auto kTraits = [] {
    std::array<TopsideTraits, kSystemTypeCount> all{};
    for (int t = 0; t < kSystemTypeCount; ++t) all[static_cast<size_t>(t)] = traitsOf(t);
    return all;
}();

constexpr TopsideTraits kOtherTypes = traitsOf(-1);

}  // namespace

const TopsideTraits& legacyTopsideTraits(int type) {
    if (type < 0 || type >= kSystemTypeCount) return kOtherTypes;
    return kTraits[static_cast<size_t>(type)];
}

const TopsideTraits& topsideTraits(int type) {
    static constexpr TopsideTraits kDefault{};
    const TopsideTraits* profile = systemTypeProfiles(type).topside;
    return profile ? *profile : kDefault;
}

}  // namespace qv
