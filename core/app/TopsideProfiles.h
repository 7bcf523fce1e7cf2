/*
 * Builds the topside columns as constants in two layers: lists of message type numbers spliced
 * from shared groups, then profiles whose request slots point at those lists. Lists and profiles
 * have static storage, so the spans inside a profile and the profile pointers held by table rows
 * stay valid for the whole run. topsideTraits() hands a profile out by reference. A field that a
 * profile doesn't name keeps its TopsideTraits default, so a profile without links serves links 0
 * and 1. Several profiles share a system code, so the code alone doesn't identify one.
 */
#pragma once
// The topside profiles a row of the system-type table picks (SystemTypeTable.cpp): each is one
// model family's TopsideTraits columns. A row without a profile serves links 0 and 1, permits
// no request and answers system code 0.

#include <cstdint>

#include "core/app/TopsideTraits.h"

namespace qv {

// The message types a topside peer may request, by the groups the masks are made of: B is
// every model's base set, S the side-scan set. Each mask is named after the first model that
// permits it.
namespace permitted {
// Macros rather than arrays, because the groups are pasted as plain numbers into the initialisers
// below. 83 and 1080 are in both QV_B and QV_S, and 120, 121 and 128 in both QV_S and QV_SONAR, so
// a list naming two overlapping groups would hold duplicates.
#define QV_B 22, 41, 44, 45, 83, 1080, 8030, 8031, 8032, 8034
#define QV_S 83, 120, 121, 128, 1080
#define QV_BATHY 3033, 3035, 3036, 3037, 3038, 3039, 3040
#define QV_SONAR 120, 121, 122, 123, 124, 128, 132
// Both numbers are also in QV_B and QV_S, so every list in this namespace permits them.
inline constexpr uint16_t kOtherSubsystems[] = {83, 1080};
inline constexpr uint16_t kS[] = {QV_S};
// Adds 131 to kS. A slot given plain kS does not permit 131 for its subsystem.
inline constexpr uint16_t kSWithPulseMode[] = {QV_S, 131};
// Ten base types and one more make eleven entries. A span takes its length from the array, so a
// number added here needs no count changed elsewhere.
inline constexpr uint16_t kType1[] = {QV_B, 8033};
// Lists that start from QV_B serve as the subsystem 0 slot. A change here reaches each profile
// that names the list, not just one model.
inline constexpr uint16_t kType4[] = {QV_B, QV_SONAR, 8033, 8100, 8101, 8102};
inline constexpr uint16_t kType5[] = {QV_B, QV_SONAR, 131, 8033, 8101, 8102};
// Leaves out 8033, which the other lists built on QV_B carry.
inline constexpr uint16_t kType12[] = {QV_B, 8101};
inline constexpr uint16_t kType13[] = {QV_B, 8033, 8100, 8101};
inline constexpr uint16_t kType27[] = {QV_B, QV_BATHY, 8033, 8035, 8101};
inline constexpr uint16_t kType28[] = {QV_B, 8033, 8100};
// kType27 with 8100 added.
inline constexpr uint16_t kType41[] = {QV_B, QV_BATHY, 8033, 8035, 8100, 8101};
inline constexpr uint16_t kType43[] = {QV_B, QV_SONAR, QV_BATHY, 8033, 8035, 8100, 8101, 8102};
inline constexpr uint16_t kType47[] = {QV_B, QV_SONAR, 8033, 8100, 8101};
// kType4 without 8102.
inline constexpr uint16_t kType48[] = {QV_B, QV_SONAR, 131, 134, 8033, 8101, 8102};
// kType5 with 134 added; like kType5 it leaves out 8100.
inline constexpr uint16_t kType52[] = {QV_B, QV_SONAR, QV_BATHY, 8033, 8035, 8100, 8101};
// kType43 with 134 added: 30 entries against 29.
inline constexpr uint16_t kType54[] = {QV_B, QV_SONAR, 134, QV_BATHY, 8033, 8035, 8100, 8101, 8102};
// kType43 without 8035.
inline constexpr uint16_t kType72[] = {QV_B, QV_SONAR, QV_BATHY, 8033, 8100, 8101, 8102};
// kType4 with 131 added.
inline constexpr uint16_t kType75[] = {QV_B, QV_SONAR, 131, 8033, 8100, 8101, 8102};
#undef QV_B
#undef QV_S
#undef QV_BATHY
#undef QV_SONAR
}  // namespace permitted

// permittedTypes lists the request slots in order: subsystem 0, 20, 21, 22, any other.
inline constexpr TopsideTraits kLinkZeroTopside{.links = TopsideLinkSet::LinkZero};

// Subsystem 20 takes kS, 21 and 22 take an empty list that permits nothing, and a subsystem such
// as 30 falls to the last slot. The first slot must not be written as a bare {}: with the array's
// inner braces left out, it would be read as the whole array and the rest would not compile.
inline constexpr TopsideTraits kOmbrelTopside{
    .links = TopsideLinkSet::LinkZero,
    .systemCode = 1,
    .permittedTypes = {permitted::kType1, permitted::kS, {}, {}, permitted::kOtherSubsystems}};

// Names no links and so keeps the default, links 0 and 1.
inline constexpr TopsideTraits kDualSideScanTopside{
    .systemCode = 6,
    .permittedTypes = {
        permitted::kType4, permitted::kS, permitted::kS, {}, permitted::kOtherSubsystems}};

// Only subsystem 0 and the last slot permit anything; 20, 21 and 22 are empty.
inline constexpr TopsideTraits kSubBottomTopside{
    .systemCode = 5,
    .permittedTypes = {permitted::kType5, {}, {}, {}, permitted::kOtherSubsystems}};

// Not the same as a row without a profile, which would still serve links 0 and 1.
inline constexpr TopsideTraits kNoLinkTopside{.links = TopsideLinkSet::None};

inline constexpr TopsideTraits kDashelSingleTopside{
    .links = TopsideLinkSet::LinkZero,
    .systemCode = 8,
    .permittedTypes = {permitted::kType12, permitted::kS, {}, {}, permitted::kOtherSubsystems}};

// Slots 20 and 21 both permit 131. kZethraTopside and kMardisDfTopside differ from this profile
// only in the system code.
inline constexpr TopsideTraits kMardisTopside{.links = TopsideLinkSet::LinkZero,
                                              .systemCode = 9,
                                              .permittedTypes = {permitted::kType13,
                                                                 permitted::kSWithPulseMode,
                                                                 permitted::kSWithPulseMode,
                                                                 {},
                                                                 permitted::kOtherSubsystems}};

// Unlike kMardisTopside, it does not permit 131 on subsystems 20 and 21.
inline constexpr TopsideTraits kMardisSpTopside{
    .links = TopsideLinkSet::LinkZero,
    .systemCode = 4,
    .permittedTypes = {
        permitted::kType13, permitted::kS, permitted::kS, {}, permitted::kOtherSubsystems}};

// The only profile here that sets dualSideScanPulseMode. Without the flag, pulse mode changes
// would depend on what the sonar reports.
inline constexpr TopsideTraits kDashelMpTopside{.systemCode = 9,
                                                .permittedTypes = {permitted::kType4,
                                                                   permitted::kSWithPulseMode,
                                                                   permitted::kSWithPulseMode,
                                                                   {},
                                                                   permitted::kOtherSubsystems},
                                                .dualSideScanPulseMode = true};

inline constexpr TopsideTraits kZethraTopside{.links = TopsideLinkSet::LinkZero,
                                              .systemCode = 11,
                                              .permittedTypes = {permitted::kType13,
                                                                 permitted::kSWithPulseMode,
                                                                 permitted::kSWithPulseMode,
                                                                 {},
                                                                 permitted::kOtherSubsystems}};

// links and bathymetryOutputs are independent columns: the first says which links and outputs are
// served, the second makes the data output build its streams by output mode. Setting one does not
// set the other.
inline constexpr TopsideTraits kTesmirTopside{
    .links = TopsideLinkSet::LinkZeroWithOutputs,
    .bathymetryOutputs = true,
    .systemCode = 12,
    .permittedTypes = {
        permitted::kType27, permitted::kSWithPulseMode, {}, {}, permitted::kOtherSubsystems}};

// Matches kMardisSpTopside, system code included, except that kType28 leaves out 8101 for
// subsystem 0.
inline constexpr TopsideTraits kLumiroTopside{
    .links = TopsideLinkSet::LinkZero,
    .systemCode = 4,
    .permittedTypes = {
        permitted::kType28, permitted::kS, permitted::kS, {}, permitted::kOtherSubsystems}};

// Serves links 1 to 4 without link 0, permits no request and keeps system code 0.
inline constexpr TopsideTraits kExternalEditionTopside{.links = TopsideLinkSet::ExternalEdition};

inline constexpr TopsideTraits kMardisDfTopside{.links = TopsideLinkSet::LinkZero,
                                                .systemCode = 8,
                                                .permittedTypes = {permitted::kType13,
                                                                   permitted::kSWithPulseMode,
                                                                   permitted::kSWithPulseMode,
                                                                   {},
                                                                   permitted::kOtherSubsystems}};

// Same request lists as kDashelMpTopside, but with system code 6 and without the forced dual
// side-scan pulse mode.
inline constexpr TopsideTraits kDashelDfTopside{.systemCode = 6,
                                                .permittedTypes = {permitted::kType4,
                                                                   permitted::kSWithPulseMode,
                                                                   permitted::kSWithPulseMode,
                                                                   {},
                                                                   permitted::kOtherSubsystems}};

inline constexpr TopsideTraits kTesmirBTopside{
    .links = TopsideLinkSet::LinkZeroWithOutputs,
    .bathymetryOutputs = true,
    .systemCode = 13,
    .permittedTypes = {permitted::kType27, permitted::kS, {}, permitted::kOtherSubsystems, {}}};

// Shares system code 11 with kZethraTopside but does not permit 131 on subsystems 20 and 21.
inline constexpr TopsideTraits kFeltraDfTopside{
    .links = TopsideLinkSet::LinkZero,
    .systemCode = 11,
    .permittedTypes = {
        permitted::kType13, permitted::kS, permitted::kS, {}, permitted::kOtherSubsystems}};

inline constexpr TopsideTraits kUlvainTopside{
    .links = TopsideLinkSet::LinkZeroWithOutputs,
    .bathymetryOutputs = true,
    .systemCode = 14,
    .permittedTypes = {
        permitted::kType41, permitted::kS, permitted::kS, {}, permitted::kOtherSubsystems}};

// Serves link 1 besides link 0, which kUlvainTopside does not, and its kType43 adds the QV_SONAR
// types and 8102 for subsystem 0.
inline constexpr TopsideTraits kUlvainSubBottomTopside{
    .links = TopsideLinkSet::LinksZeroOneWithOutputs,
    .bathymetryOutputs = true,
    .systemCode = 15,
    .permittedTypes = {
        permitted::kType43, permitted::kS, permitted::kS, {}, permitted::kOtherSubsystems}};

// Differs from kDashelDfTopside only in subsystem 0, where kType47 leaves out 8102.
inline constexpr TopsideTraits kFeltraMpDfTopside{.systemCode = 6,
                                                  .permittedTypes = {permitted::kType47,
                                                                     permitted::kSWithPulseMode,
                                                                     permitted::kSWithPulseMode,
                                                                     {},
                                                                     permitted::kOtherSubsystems}};

// Differs from kSubBottomTopside only by permitting 134 on subsystem 0.
inline constexpr TopsideTraits kDualSubBottomTopside{
    .systemCode = 5,
    .permittedTypes = {permitted::kType48, {}, {}, {}, permitted::kOtherSubsystems}};

inline constexpr TopsideTraits kEmbeddedTopside{.links = TopsideLinkSet::Embedded};

inline constexpr TopsideTraits kUlvainRemoteTopside{
    .links = TopsideLinkSet::LinksZeroOneWithOutputs,
    .systemCode = 15,
    .permittedTypes = {
        permitted::kType52, permitted::kS, permitted::kS, {}, permitted::kOtherSubsystems}};

// Fills slot 22 as well, so subsystem 22 takes the side-scan set instead of permitting nothing.
inline constexpr TopsideTraits kVehicleTopside{
    .links = TopsideLinkSet::LinkZeroWithOutputs,
    .bathymetryOutputs = true,
    .systemCode = 16,
    .permittedTypes = {permitted::kType54, permitted::kS, permitted::kS, permitted::kS,
                       permitted::kOtherSubsystems}};

// Differs from kVehicleTopside only in not permitting 134 on subsystem 0.
inline constexpr TopsideTraits kWendrikTopside{
    .links = TopsideLinkSet::LinkZeroWithOutputs,
    .bathymetryOutputs = true,
    .systemCode = 16,
    .permittedTypes = {permitted::kType43, permitted::kS, permitted::kS, permitted::kS,
                       permitted::kOtherSubsystems}};

inline constexpr TopsideTraits kNemtor3Topside{
    .links = TopsideLinkSet::LinkZero,
    .systemCode = 17,
    .permittedTypes = {permitted::kType13, permitted::kS, permitted::kS, permitted::kS,
                       permitted::kOtherSubsystems}};

// kMardisTopside's columns plus pulsePowerAsRequested, which no other profile here sets: a request
// for 40 % sets both transducers to 40 % rather than to 0 % or 100 %.
inline constexpr TopsideTraits kNemtorMpmtTopside{.links = TopsideLinkSet::LinkZero,
                                                  .systemCode = 9,
                                                  .permittedTypes = {permitted::kType13,
                                                                     permitted::kSWithPulseMode,
                                                                     permitted::kSWithPulseMode,
                                                                     {},
                                                                     permitted::kOtherSubsystems},
                                                  .pulsePowerAsRequested = true};

// kEmbeddedTopside with system code 16 instead of 0; it permits no request either.
inline constexpr TopsideTraits kGantorEmbeddedTopside{.links = TopsideLinkSet::Embedded,
                                                      .systemCode = 16};

// Differs from kWendrikTopside only in subsystem 0, where kType72 leaves out 8035.
inline constexpr TopsideTraits kGantorRemoteTopside{
    .links = TopsideLinkSet::LinkZeroWithOutputs,
    .bathymetryOutputs = true,
    .systemCode = 16,
    .permittedTypes = {permitted::kType72, permitted::kS, permitted::kS, permitted::kS,
                       permitted::kOtherSubsystems}};

// Keeps the default links 0 and 1, and bathymetryOutputs stays false.
inline constexpr TopsideTraits kGantorTopside{
    .systemCode = 18,
    .permittedTypes = {permitted::kType75, permitted::kS, permitted::kS, permitted::kS,
                       permitted::kOtherSubsystems}};

}  // namespace qv
