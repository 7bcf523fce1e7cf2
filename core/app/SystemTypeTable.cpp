/*
 * Answers what a system type can do, from one compile-time table of 76 rows indexed by the type
 * number. systemTypeRow does the lookup: it bounds-checks the number and follows a replacement, so
 * admitSystemType, aboutName and hasBathymetry see the row that finally applies. The list and
 * range predicates near the end instead compare the number they are given and never touch the
 * table, so a new type may need adding in both places. Frame titles come from the row or, when it
 * has none, from a second table keyed by frame resource. The tables are constants, so no call
 * depends on an earlier one.
 */
#include "core/app/SystemTypeTable.h"

#include <array>

namespace qv {

namespace {

using S = ChannelStep;
// Besides the plain two-channel models, types 52 and 53 use this list although their rows have a
// bathyFrequency, so bathymetry does not imply an entry for 5.
constexpr ChannelMapEntry kPairData[] = {{2, S::Map}, {3, S::Map}};
// Entry 1 is listed with SwitchOff, which is not the same as leaving it out: the list still
// carries a step for 1. kDualSubBottomData maps both 0 and 1 instead.
constexpr ChannelMapEntry kSubBottomData[] = {{0, S::Map}, {1, S::SwitchOff}};
// Adds 5 to the pair of kPairData. Types 27, 33 and 41 to 46 use it.
constexpr ChannelMapEntry kBathymetricData[] = {{2, S::Map}, {3, S::Map}, {5, S::Map}};
// Shared by type 29 and the bathymetric types 50 and 51, so a change here reaches all three. It is
// the one list that uses SwitchOffPaired.
constexpr ChannelMapEntry kInterfaceData[] = {
    {0, S::Map}, {1, S::SwitchOff}, {2, S::Map}, {3, S::Map}, {4, S::SwitchOffPaired}};
constexpr ChannelMapEntry kDualSubBottomData[] = {{0, S::Map}, {1, S::Map}};
// kBathymetricData with 0 mapped as well, for types 57 to 59 and 69 to 74.
constexpr ChannelMapEntry kTriBathymetricData[] = {
    {0, S::Map}, {2, S::Map}, {3, S::Map}, {5, S::Map}};
constexpr ChannelMapEntry kTriFrequencyData[] = {{2, S::Map}, {3, S::Map}, {4, S::Map}};
// Has 4 where kTriBathymetricData has 5. Type 75 alone uses it; its bathyFrequency is 0, unlike
// types 69 to 74, which take the other list.
constexpr ChannelMapEntry kGantorData[] = {{0, S::Map}, {2, S::Map}, {3, S::Map}, {4, S::Map}};

// A span only points at its entries and owns nothing, so each list above needs a named array with
// static storage. That keeps the pointers in the rows valid for the whole run, and a copied row
// still refers to the same entries.
constexpr std::span<const ChannelMapEntry> kPair{kPairData};
constexpr std::span<const ChannelMapEntry> kSubBottom{kSubBottomData};
constexpr std::span<const ChannelMapEntry> kBathymetric{kBathymetricData};
constexpr std::span<const ChannelMapEntry> kInterface{kInterfaceData};
constexpr std::span<const ChannelMapEntry> kDualSubBottom{kDualSubBottomData};
constexpr std::span<const ChannelMapEntry> kTriBathymetric{kTriBathymetricData};
constexpr std::span<const ChannelMapEntry> kTriFrequency{kTriFrequencyData};
constexpr std::span<const ChannelMapEntry> kGantor{kGantorData};
// An empty span of size 0, used by types 54 to 56: a loop over their channel map runs no steps at
// all.
constexpr std::span<const ChannelMapEntry> kNone{};

// Builds the row of a type the program will not run as. Only the type and the reason are set;
// titles, file names and numbers keep the defaults declared in SystemTypeRow. The row must still
// be in the table, since rows are found by position: without the one for 2, type 3 would sit at
// index 2.
constexpr SystemTypeRow refused(int type, Admission admission) {
    SystemTypeRow row;
    row.type = type;
    row.admission = admission;
    return row;
}

// Builds a row that merely forwards to another. Type 11 is the one such row: replaced(11, 15)
// makes systemTypeRow(11) return the row of 15. The target must be a valid index with a full row
// of its own, because the lookup follows one step and does not look at the target's replacedBy.
constexpr SystemTypeRow replaced(int type, int by) {
    SystemTypeRow row;
    // Keeps the old number, not the replacement's, because the order check compares it with the
    // row's index. Writing 15 here for type 11 would stop the build.
    row.type = type;
    // Lookups through systemTypeRow never see this value, as they get the target row. What decides
    // whether type 11 is admitted is the admission of row 15.
    row.admission = Admission::Admitted;
    row.replacedBy = by;
    return row;
}

// Columns: type, admission, replaced by, title, frame resource, defaults name, last-used name,
// model title, displayLayout, sonarFamily, bathyFrequency, auvType, sonarNmeaMerge,
// waterfallArrangement, subBottomArrangement, channel map, About name, window state.
// clang-format off
constexpr SystemTypeRow kRows[kSystemTypeCount] = {
    {0, Admission::Admitted, -1, "Pelworth  Quorvane - Playback",
     179, "\\QuorvaneDefaults.Okg", "\\QuorvaneLastUsed.Okg",
     "",
     3, 1, 0, 0, 0, 0, 0, kPair,
     "Quorvane Playback", WindowState::None},
    {1, Admission::Admitted, -1, "Pelworth  Quorvane - Ombrel-MPX",
     147, "\\QuorvaneDefaultsOmbrel.Okg", "\\QuorvaneLastOmbrel.Okg",
     "",
     1, 3, 0, 0, 0, 0, 0, kPair,
     "Quorvane Ombrel-MPX", WindowState::None},
    refused(2, Admission::Discontinued),
    refused(3, Admission::Discontinued),
    {4, Admission::Admitted, -1, "Pelworth  Quorvane - Calvex-C  Dual Frequency Side-Scan",
     170, "\\QuorvaneDefaultsCalvex.Okg", "\\QuorvaneLastCalvex.Okg",
     "Pelworth  Quorvane - Calvex-C  Dual Frequency Side-Scan",
     2, 5, 0, 0, 0, 0, 0, kPair,
     "Quorvane Calvex-C", WindowState::None},
    {5, Admission::Admitted, -1, "Pelworth  Quorvane - SBP",
     148, "\\QuorvaneDefaultsSBP.Okg", "\\QuorvaneLastSBP.Okg",
     "",
     4, 2, 0, 0, 0, 0, 0, kSubBottom,
     "Quorvane - SBP", WindowState::None},
    refused(6, Admission::Unimplemented),
    refused(7, Admission::Discontinued),
    refused(8, Admission::Illegal),
    refused(9, Admission::Discontinued),
    refused(10, Admission::Discontinued),
    replaced(11, 15),
    {12, Admission::Admitted, -1, "Pelworth  Quorvane - Dashel-M  Single Frequency Side-Scan",
     289, "\\QuorvaneDefaultsDashel.Okg", "\\QuorvaneLastDashel.Okg",
     "",
     1, 3, 0, 0, 0, 0, 0, kPair,
     "Quorvane Dashel-M", WindowState::None},
    {13, Admission::Admitted, -1, "Pelworth  Quorvane - Mardis-MP",
     301, "\\QuorvaneDefaultsMardisMP.Okg", "\\QuorvaneLastMardisMP.Okg",
     "",
     2, 4, 0, 0, 0, 0, 0, kPair,
     "Quorvane Mardis-MP", WindowState::None},
    {14, Admission::Admitted, -1, "Pelworth  Quorvane - Dashel-M  Dual Frequency Side-Scan",
     170, "\\QuorvaneDefaultsDashel.Okg", "\\QuorvaneLastDashel.Okg",
     "Pelworth  Quorvane - Dashel-M  Dual Frequency Side-Scan",
     2, 5, 0, 0, 0, 0, 0, kPair,
     "Quorvane Dashel-M", WindowState::None},
    {15, Admission::Admitted, -1, "Pelworth  Quorvane - Harlix-C  Dual Frequency Side-Scan",
     170, "\\QuorvaneDefaultsHarlix.Okg", "\\QuorvaneLastHarlix.Okg",
     "Pelworth  Quorvane - Harlix-C  Dual Frequency Side-Scan",
     2, 5, 0, 0, 0, 0, 0, kPair,
     "Quorvane Harlix-C", WindowState::None},
    refused(16, Admission::Discontinued),
    refused(17, Admission::Discontinued),
    {18, Admission::Admitted, -1, "Pelworth  Quorvane - Dashel-M  Single Frequency Side-Scan",
     334, "\\QuorvaneDefaultsDashel.Okg", "\\QuorvaneLastDashel.Okg",
     "",
     1, 3, 0, 0, 0, 0, 0, kPair,
     "Quorvane Dashel-M", WindowState::None},
    refused(19, Admission::Discontinued),
    {20, Admission::Admitted, -1, "Pelworth  Quorvane - Mardis-SP  Dual Frequency Side-Scan",
     182, "\\QuorvaneDefaultsMardisSP.Okg", "\\QuorvaneLastMardisSP.Okg",
     "Pelworth  Quorvane - Mardis-SP  Dual Frequency Side-Scan",
     2, 4, 0, 0, 0, 0, 0, kPair,
     "Quorvane Mardis-SP", WindowState::None},
    refused(21, Admission::Discontinued),
    {22, Admission::Admitted, -1, "Pelworth  Quorvane - Dashel-MP",
     363, "\\QuorvaneDefaultsDashelMP.Okg", "\\QuorvaneLastDashelMP.Okg",
     "",
     2, 5, 0, 0, 0, 0, 0, kPair,
     "Quorvane Dashel-MP", WindowState::None},
    refused(23, Admission::Discontinued),
    refused(24, Admission::Discontinued),
    refused(25, Admission::Discontinued),
    {26, Admission::Admitted, -1, "Pelworth  Quorvane - Zethra",
     365, "\\QuorvaneDefaultsZethra.Okg", "\\QuorvaneLastZethra.Okg",
     "",
     2, 4, 0, 0, 0, 0, 0, kPair,
     "Quorvane Zethra   ", WindowState::None},
    {27, Admission::Admitted, -1, "Pelworth  Quorvane - Bathymetric ",
     385, "\\QuorvaneDefaultsTesmir.Okg", "\\QuorvaneLastTesmir.Okg",
     "",
     1, 3, 2, 0, 0, 0, 0, kBathymetric,
     "Quorvane Bathymetric", WindowState::BathymetryRestore},
    {28, Admission::Admitted, -1, "Pelworth  Quorvane - LumiroD  Dual Frequency Side-Scan",
     182, "\\QuorvaneDefaultsLumiroD.Okg", "\\QuorvaneLastLumiroD.Okg",
     "Pelworth  Quorvane - LumiroD  Dual Frequency Side-Scan",
     2, 4, 0, 0, 0, 0, 0, kPair,
     "Quorvane LumiroD", WindowState::None},
    {29, Admission::Admitted, -1, "Pelworth  Quorvane - Interface",
     379, "\\QuorvaneDefaultsKARV.Okg", "\\QuorvaneLastKARV.Okg",
     "",
     7, 5, 0, 0, 0, 0, 0, kInterface,
     "Quorvane Interface", WindowState::None},
    {30, Admission::Admitted, -1, "Pelworth  Quorvane - Mardis-DF  Dynamically Focused Side-Scan",
     289, "\\QuorvaneDefaultsMardisDF.Okg", "\\QuorvaneLastMardisDF.Okg",
     "Pelworth  Quorvane - Mardis-DF  Dynamically Focused Side-Scan",
     1, 4, 0, 0, 0, 0, 0, kPair,
     "Quorvane Mardis-DF", WindowState::None},
    refused(31, Admission::Unimplemented),
    {32, Admission::Admitted, -1, "Pelworth  Quorvane - Dashel-DF",
     170, "\\QuorvaneDefaultsDashelDF.Okg", "\\QuorvaneLastDashelDF.Okg",
     "Pelworth  Quorvane - Dashel-DF  ",
     2, 5, 0, 0, 0, 0, 0, kPair,
     "Quorvane Dashel-DF", WindowState::None},
    {33, Admission::Admitted, -1, "Pelworth  Quorvane - Bathymetric ",
     395, "\\QuorvaneDefaultsTesmirM.Okg", "\\QuorvaneLastTesmirM.Okg",
     "",
     1, 3, 2, 0, 0, 0, 0, kBathymetric,
     "Quorvane Bathymetric", WindowState::BathymetryRestore},
    refused(34, Admission::Discontinued),
    refused(35, Admission::Unimplemented),
    refused(36, Admission::Unimplemented),
    {37, Admission::Admitted, -1, "Pelworth  Quorvane - Feltra",
     170, "\\QuorvaneDefaultsFeltra.Okg", "\\QuorvaneLastFeltra.Okg",
     "Pelworth  Quorvane - Feltra   Dual Frequency Side-Scan",
     2, 4, 0, 0, 0, 0, 0, kPair,
     "Quorvane Feltra", WindowState::None},
    {38, Admission::Admitted, -1, "Pelworth  Quorvane - Feltra-DF",
     170, "\\QuorvaneDefaultsFeltraDF.Okg", "\\QuorvaneLastFeltraDF.Okg",
     "Pelworth  Quorvane - FeltraDF   Focused Side-Scan",
     2, 4, 0, 0, 0, 0, 0, kPair,
     "Quorvane Feltra-DF", WindowState::None},
    {39, Admission::Admitted, -1, "Pelworth  Quorvane - Feltra-SBSS",
     170, "\\QuorvaneDefaultsFeltra.Okg", "\\QuorvaneLastFeltra.Okg",
     "Pelworth  Quorvane - FeltraSBSS  Dual Frequency Side-Scan",
     2, 5, 0, 0, 0, 0, 0, kPair,
     "Quorvane Feltra-SBSS", WindowState::None},
    {40, Admission::Admitted, -1, "Pelworth  Quorvane - Feltra-SBDF",
     170, "\\QuorvaneDefaultsFeltraDF.Okg", "\\QuorvaneLastFeltraDF.Okg",
     "Pelworth  Quorvane - FeltraSBDF   Focused Side-Scan",
     2, 5, 0, 0, 0, 0, 0, kPair,
     "Quorvane Feltra-SBDF", WindowState::None},
    {41, Admission::Admitted, -1, "Pelworth  Quorvane - Bathymetric ",
     406, "\\QuorvaneDefaultsTesmirDSSL.Okg", "\\QuorvaneLastTesmirDSSL.Okg",
     "Pelworth  Quorvane - Bathymetric ",
     2, 4, 2, 0, 0, 0, 0, kBathymetric,
     "Quorvane Bathymetric", WindowState::BathymetryRestore},
    {42, Admission::Admitted, -1, "Pelworth  Quorvane - Bathymetric ",
     406, "\\QuorvaneDefaultsTesmirDSSH.Okg", "\\QuorvaneLastTesmirDSSH.Okg",
     "Pelworth  Quorvane - Bathymetric ",
     2, 4, 3, 0, 0, 0, 0, kBathymetric,
     "Quorvane Bathymetric", WindowState::BathymetryRestore},
    {43, Admission::Admitted, -1, "Pelworth  Quorvane - Bathymetric ",
     406, "\\QuorvaneDefaultsTesmirDSSL.Okg", "\\QuorvaneLastTesmirDSSL.Okg",
     "Pelworth  Quorvane - Bathymetric ",
     2, 5, 2, 0, 0, 0, 0, kBathymetric,
     "Quorvane Bathymetric", WindowState::BathymetryRestore},
    {44, Admission::Admitted, -1, "Pelworth  Quorvane - Bathymetric ",
     406, "\\QuorvaneDefaultsTesmirDSSH.Okg", "\\QuorvaneLastTesmirDSSH.Okg",
     "Pelworth  Quorvane - Bathymetric ",
     2, 5, 3, 0, 0, 0, 0, kBathymetric,
     "Quorvane Bathymetric", WindowState::BathymetryRestore},
    {45, Admission::Admitted, -1, "Pelworth  Quorvane - Bathymetric ",
     418, "\\QuorvaneDefaultsTesmirDSSL.Okg", "\\QuorvaneLastTesmirDSSL.Okg",
     "Pelworth  Quorvane - Bathymetric ",
     2, 4, 2, 0, 0, 0, 0, kBathymetric,
     "Quorvane Bathymetric", WindowState::BathymetryRestore},
    {46, Admission::Admitted, -1, "Pelworth  Quorvane - Bathymetric ",
     418, "\\QuorvaneDefaultsTesmirDSSH.Okg", "\\QuorvaneLastTesmirDSSH.Okg",
     "Pelworth  Quorvane - Bathymetric ",
     2, 4, 3, 0, 0, 0, 0, kBathymetric,
     "Quorvane Bathymetric", WindowState::BathymetryRestore},
    {47, Admission::Admitted, -1, "Pelworth  Quorvane - Feltra MP DF",
     182, "\\QuorvaneDefaultsFeltraMPDF.Okg", "\\QuorvaneLastFeltraMPDF.Okg",
     "Pelworth  Quorvane - Feltra MP DF ",
     2, 5, 0, 0, 0, 0, 0, kPair,
     "Quorvane Feltra MP DF", WindowState::None},
    {48, Admission::Admitted, -1, "Pelworth  Quorvane - Dual Frequency SBP",
     1671, "\\QuorvaneDefaultsDFSB.Okg", "\\QuorvaneLastDFSB.Okg",
     "",
     5, 2, 0, 0, 0, 0, 0, kDualSubBottom,
     "Quorvane Dual Frequency SBP", WindowState::None},
    {49, Admission::Admitted, -1, "Pelworth  Quorvane - Dual Frequency SBP",
     1683, "\\QuorvaneDefaultsDFSB.Okg", "\\QuorvaneLastDFSB.Okg",
     "",
     5, 2, 0, 0, 0, 0, 0, kDualSubBottom,
     "Quorvane Dual Frequency SBP", WindowState::None},
    {50, Admission::Admitted, -1, "Pelworth  Quorvane - Bathymetric ",
     440, "\\QuorvaneDefaultsTesmirEMBL.Okg", "\\QuorvaneLastTesmirEMBL.Okg",
     "Pelworth  Quorvane - Bathymetric ",
     6, 5, 2, 0, 1, 0, 0, kInterface,
     "Quorvane Bathymetric", WindowState::Minimised},
    {51, Admission::Admitted, -1, "Pelworth  Quorvane - Bathymetric ",
     440, "\\QuorvaneDefaultsTesmirEMBH.Okg", "\\QuorvaneLastTesmirEMBH.Okg",
     "Pelworth  Quorvane - Bathymetric ",
     6, 5, 3, 0, 1, 0, 0, kInterface,
     "Quorvane Bathymetric", WindowState::Minimised},
    {52, Admission::Admitted, -1, "Pelworth  Quorvane - Bathymetric ",
     438, "\\QuorvaneDefaultsTesmirDSSL.Okg", "\\QuorvaneLastTesmirDSSL.Okg",
     "Pelworth  Quorvane - Bathymetric ",
     2, 5, 2, 0, 1, 0, 0, kPair,
     "Quorvane Bathymetric", WindowState::BathymetryRestore},
    {53, Admission::Admitted, -1, "Pelworth  Quorvane - Bathymetric ",
     438, "\\QuorvaneDefaultsTesmirDSSH.Okg", "\\QuorvaneLastTesmirDSSH.Okg",
     "Pelworth  Quorvane - Bathymetric ",
     2, 5, 3, 0, 1, 0, 0, kPair,
     "Quorvane Bathymetric", WindowState::BathymetryRestore},
    {54, Admission::Admitted, -1, "Pelworth  Quorvane - AUV",
     436, "\\QuorvaneDefaultsTesmirAUVL.Okg", "\\QuorvaneLastTesmirAUVL.Okg",
     "Pelworth  Quorvane - AUV ",
     8, 7, 2, 1, 0, 0, 0, kNone,
     "Quorvane Bathymetric", WindowState::PlacementThenMinimised},
    {55, Admission::Admitted, -1, "Pelworth  Quorvane - AUV",
     436, "\\QuorvaneDefaultsTesmirAUVH.Okg", "\\QuorvaneLastTesmirAUVH.Okg",
     "Pelworth  Quorvane - AUV ",
     8, 7, 3, 1, 0, 0, 0, kNone,
     "Quorvane Bathymetric", WindowState::PlacementThenMinimised},
    {56, Admission::Admitted, -1, "Pelworth  Quorvane - AUV",
     436, "\\QuorvaneDefaultsTesmirAUVV.Okg", "\\QuorvaneLastTesmirAUVV.Okg",
     "Pelworth  Quorvane - AUV ",
     8, 7, 4, 1, 0, 0, 0, kNone,
     "Quorvane Bathymetric", WindowState::PlacementThenMinimised},
    {57, Admission::Admitted, -1, "Pelworth  Quorvane - Bathymetric ",
     407, "\\QuorvaneDefaultsBathyTSSL.Okg", "\\QuorvaneLastBathyTSSL.Okg",
     "Pelworth  Quorvane - Bathymetric ",
     10, 7, 2, 0, 0, 3, 1, kTriBathymetric,
     "Quorvane Bathymetric", WindowState::BathymetryRestore},
    {58, Admission::Admitted, -1, "Pelworth  Quorvane - Bathymetric ",
     407, "\\QuorvaneDefaultsBathyTSSH.Okg", "\\QuorvaneLastBathyTSSH.Okg",
     "Pelworth  Quorvane - Bathymetric ",
     10, 7, 3, 0, 0, 3, 1, kTriBathymetric,
     "Quorvane Bathymetric", WindowState::BathymetryRestore},
    {59, Admission::Admitted, -1, "Pelworth  Quorvane - Bathymetric ",
     407, "\\QuorvaneDefaultsBathyTSSV.Okg", "\\QuorvaneLastBathyTSSV.Okg",
     "Pelworth  Quorvane - Bathymetric ",
     10, 7, 4, 0, 0, 3, 1, kTriBathymetric,
     "Quorvane Bathymetric", WindowState::BathymetryRestore},
    refused(60, Admission::Unknown),
    refused(61, Admission::Unknown),
    {62, Admission::Admitted, -1, "Pelworth  Quorvane - Nerrin",
     447, "\\QuorvaneDefaultsNerrin.Okg", "\\QuorvaneLastNerrin.Okg",
     "Pelworth  Quorvane - Nerrin -  ",
     2, 4, 0, 0, 0, 0, 0, kPair,
     "Quorvane Sidescan", WindowState::LayoutReset},
    refused(63, Admission::Unknown),
    {64, Admission::Admitted, -1, "Pelworth  Quorvane - SBP",
     172, "\\QuorvaneDefaultsSBP.Okg", "\\QuorvaneLastSBP.Okg",
     "",
     4, 2, 0, 0, 0, 0, 0, kSubBottom,
     "Quorvane - SBP", WindowState::None},
    {65, Admission::Admitted, -1, "Pelworth  Quorvane - SBP",
     174, "\\QuorvaneDefaultsSBP.Okg", "\\QuorvaneLastSBP.Okg",
     "",
     4, 2, 0, 0, 0, 0, 0, kSubBottom,
     "Quorvane - SBP", WindowState::None},
    {66, Admission::Admitted, -1, "Pelworth Quorvane Nemtor Tri-Frequency",
     488, "\\QuorvaneDefaultsNemtor3.Okg", "\\QuorvaneLastNemtor3.Okg",
     "Pelworth Quorvane Nemtor Tri-Frequency",
     9, 6, 0, 0, 0, 3, 0, kTriFrequency,
     "Quorvane Nemtor Tri-Frequency", WindowState::RestorePlacement},
    {67, Admission::Admitted, -1, "Pelworth Quorvane Nemtor MPMT Dual Frequency",
     301, "\\QuorvaneDefaultsNemtorMPMT.Okg", "\\QuorvaneLastNemtorMPMT.Okg",
     "Pelworth Quorvane Nemtor MPMT Dual Frequency",
     2, 4, 0, 0, 0, 0, 0, kPair,
     "Quorvane Nemtor MPMT Dual Frequency", WindowState::None},
    {68, Admission::Admitted, -1, "Pelworth  Quorvane - Kavrin SBP",
     155, "\\QuorvaneDefaultsKavrin.Okg", "\\QuorvaneLastKavrin.Okg",
     "",
     5, 2, 0, 0, 0, 0, 0, kDualSubBottom,
     "Quorvane Kavrin SBP", WindowState::ExternalKavrin},
    {69, Admission::Admitted, -1, "Pelworth Quorvane Gantor Sidescan / Sub-bottom / Bathymetry",
     1684, "\\QuorvaneDefaultsGantorBLEMB.Okg", "\\QuorvaneLastGantorBLEMB.Okg",
     "Pelworth Quorvane Gantor Sidescan / Sub-bottom / Bathymetry",
     10, 7, 2, 0, 1, 3, 1, kTriBathymetric,
     "Quorvane Gantor Sidescan / Sub-bottom / Bathymetry", WindowState::Minimised},
    {70, Admission::Admitted, -1, "Pelworth Quorvane Gantor Sidescan / Sub-bottom / Bathymetry",
     1684, "\\QuorvaneDefaultsGantorBHEMB.Okg", "\\QuorvaneLastGantorBHEMB.Okg",
     "Pelworth Quorvane Gantor Sidescan / Sub-bottom / Bathymetry",
     10, 7, 3, 0, 1, 3, 1, kTriBathymetric,
     "Quorvane Gantor Sidescan / Sub-bottom / Bathymetry", WindowState::Minimised},
    {71, Admission::Admitted, -1, "Pelworth Quorvane Gantor Sidescan / Sub-bottom / Bathymetry",
     1684, "\\QuorvaneDefaultsGantorBVEMB.Okg", "\\QuorvaneLastGantorBVEMB.Okg",
     "Pelworth Quorvane Gantor Sidescan / Sub-bottom / Bathymetry",
     10, 7, 4, 0, 1, 3, 1, kTriBathymetric,
     "Quorvane Gantor Sidescan / Sub-bottom / Bathymetry", WindowState::Minimised},
    {72, Admission::Admitted, -1, "Pelworth Quorvane Gantor Sidescan / Sub-bottom / Bathymetry",
     498, "\\QuorvaneDefaultsGantorBL.Okg", "\\QuorvaneLastGantorBL.Okg",
     "Pelworth Quorvane Gantor Sidescan / Sub-bottom / Bathymetry",
     10, 7, 2, 0, 1, 3, 1, kTriBathymetric,
     "Quorvane Gantor Sidescan / Sub-bottom / Bathymetry", WindowState::RestorePlacement},
    {73, Admission::Admitted, -1, "Pelworth Quorvane Gantor Sidescan / Sub-bottom / Bathymetry",
     498, "\\QuorvaneDefaultsGantorBH.Okg", "\\QuorvaneLastGantorBH.Okg",
     "Pelworth Quorvane Gantor Sidescan / Sub-bottom / Bathymetry",
     10, 7, 3, 0, 1, 3, 1, kTriBathymetric,
     "Quorvane Gantor Sidescan / Sub-bottom / Bathymetry", WindowState::RestorePlacement},
    {74, Admission::Admitted, -1, "Pelworth Quorvane Gantor Sidescan / Sub-bottom / Bathymetry",
     498, "\\QuorvaneDefaultsGantorBV.Okg", "\\QuorvaneLastGantorBV.Okg",
     "Pelworth Quorvane Gantor Sidescan / Sub-bottom / Bathymetry",
     10, 7, 4, 0, 1, 3, 1, kTriBathymetric,
     "Quorvane Gantor Sidescan / Sub-bottom / Bathymetry", WindowState::RestorePlacement},
    {75, Admission::Admitted, -1, "Pelworth Quorvane Gantor Sidescan / Sub-bottom",
     493, "\\QuorvaneDefaultsGantor.Okg", "\\QuorvaneLastGantor.Okg",
     "Pelworth Quorvane Gantor Sidescan / Sub-bottom",
     10, 7, 0, 0, 0, 3, 1, kGantor,
     "Quorvane Gantor Sidescan / Sub-bottom", WindowState::RestorePlacement},

};
// clang-format on

constexpr SystemTypeRow kUnknownRow{};

// Pairs a frame resource with the title used when a row has no model title. Its key is the
// resource number, not the system type; several types can share one resource.
struct ResourceTitle {
    int resource;
    std::string_view title;
};
// Covers exactly the resources of admitted rows whose model title is empty. A new row with an
// empty model title needs its resource here, or frameTitle gives an empty text. Resource 170 is
// absent because the rows using it, such as type 4, carry their own title. Some texts differ from
// the row's title column: type 26 has "Zethra" there but "Zethra    Focused Side-Scan" here, so
// the two are not interchangeable.
constexpr ResourceTitle kResourceTitles[] = {
    {179, "Pelworth  Quorvane - Playback  "},
    {147, "Pelworth  Quorvane - Ombrel-MPX  "},
    {148, "Pelworth  Quorvane - SBP"},
    {172, "Pelworth  Quorvane - SBP"},
    {174, "Pelworth  Quorvane - SBP"},
    {289, "Pelworth  Quorvane - Dashel-M  Single Frequency Side-Scan"},
    {334, "Pelworth  Quorvane - Dashel-M  Single Frequency Side-Scan"},
    {301, "Pelworth  Quorvane - Mardis-MP"},
    {363, "Pelworth  Quorvane - Dashel-MP   "},
    {365, "Pelworth  Quorvane - Zethra    Focused Side-Scan"},
    {379, "Pelworth  Quorvane - Interface "},
    {385, "Pelworth  Quorvane - Bathymetric "},
    {395, "Pelworth  Quorvane - Bathymetric "},
    {1671, "Pelworth  Quorvane - Dual Frequency SBP"},
    {1683, "Pelworth  Quorvane - Dual Frequency SBP"},
    {155, "Pelworth  Quorvane - Kavrin SBP"},
};

// Compares each row's stored type with its index. It is constexpr so that the assertion below can
// run it while compiling, at no cost at run time.
constexpr bool rowsAreInTypeOrder() {
    for (int i = 0; i < kSystemTypeCount; ++i) {
        // If the row for 40 were dropped, the row of 41 would move to index 40 and this
        // comparison, 41 against 40, would fail.
        if (kRows[i].type != i) return false;
    }
    return true;
}
// systemTypeRow indexes kRows directly without comparing the type it finds, so it relies on this
// check. A missing, doubled or swapped row stops the build rather than giving one model another's
// settings.
static_assert(rowsAreInTypeOrder());

// Scans the list in turn, which is ample for the handful of numbers passed here. The order of the
// numbers does not matter, and an empty list gives false.
bool inList(int type, std::initializer_list<int> types) {
    for (int t : types) {
        if (t == type) return true;
    }
    return false;
}

// Both ends belong to the range: inRange(59, 54, 59) is true and inRange(60, 54, 59) is false.
// With first above last nothing matches.
bool inRange(int type, int first, int last) {
    return type >= first && type <= last;
}

}  // namespace

// Accepts any int, so callers need not check first. The reference is to a constant with static
// storage and stays valid for the whole run. The row's type can differ from the argument: asking
// for 11 gives a row whose type is 15.
const SystemTypeRow& systemTypeRow(int type) {
    // Must come before the indexing below. It catches -1, the number of kNoSystemType, as well as
    // 76, which readSystemTypeFile returns for a number outside 0..75.
    if (type < 0 || type >= kSystemTypeCount) return kUnknownRow;
    const SystemTypeRow& row = kRows[type];
    // Both branches name existing table rows of the same type, so the result is a reference to one
    // of them and not to a temporary copy.
    return row.replacedBy >= 0 ? kRows[row.replacedBy] : row;
}

// Turns a type number into the decision whether to run as it. A refusal carries a message, a
// caption and an exit code; an admission carries the type to run as. A type file without a number
// reads as 0, which is admitted as Playback, whereas 2 is refused as discontinued.
AdmissionDecision admitSystemType(int type) {
    const SystemTypeRow& row = systemTypeRow(type);
    AdmissionDecision d;
    // Taken from the row, not from the argument. For a number outside the table this is therefore
    // the type held by kUnknownRow, and the number asked for is not reported back.
    d.systemType = row.type;
    // The caption and exit code are the same for each kind of refusal, so they are set once here
    // and the cases below add only the text.
    d.caption = "Configuration Error";
    d.exitCode = kBadSystemTypeExitCode;
    // There is no default case. A new Admission value needs its own case, otherwise the decision
    // leaves with the caption and exit code of a refusal but no text set here.
    switch (row.admission) {
        case Admission::Admitted:
            // Returns a fresh decision instead of d, so the error caption and exit code set above
            // are dropped and the exit code is 0. The type is the one after replacement: 11 is
            // admitted as 15, and the caller should carry on with that number. The values are
            // given by position, so they depend on the member order of AdmissionDecision.
            return {true, row.type, {}, {}, 0};
        case Admission::Discontinued:
            d.text = "Discontinued Quorvane Type\nSystem Not Supported";
            break;
        case Admission::Unimplemented:
            d.text = "Unimplemented Quorvane Type\nType Not Supported";
            break;
        case Admission::Illegal:
            d.text = "Illegal Quorvane Type\nType Not Supported";
            break;
        case Admission::Unknown:
            d.text = "Unknown Quorvane Type\nType Not Supported";
            break;
    }
    return d;
}

// Returns the first match, so a second entry for the same resource would never be reached. An
// unlisted resource such as 170 gives an empty view, not an error. The views refer to string
// literals and stay valid for the whole run.
std::string_view frameResourceTitle(int resource) {
    for (const auto& r : kResourceTitles) {
        if (r.resource == resource) return r.title;
    }
    return {};
}

// The row's own model title wins, which lets types share a frame resource yet show different
// titles. Types 12 and 30 both use 289: 12 has no model title and gets the Dashel-M text of the
// resource, while 30 shows its own Mardis-DF title.
std::string_view frameTitle(const SystemTypeRow& row) {
    return row.modelTitle.empty() ? frameResourceTitle(row.frameResource) : row.modelTitle;
}

// The flag matters for type 68 alone; with any other type it is ignored and the row's name is
// returned.
std::string_view aboutName(int type, bool externalKavrin) {
    const SystemTypeRow& row = systemTypeRow(type);
    // With the flag set, type 68 shows the same name as types 48 and 49 instead of its own
    // "Quorvane Kavrin SBP".
    if (row.type == 68 && externalKavrin) return "Quorvane Dual Frequency SBP";
    return row.aboutName;
}

// Goes by the row, so a new bathymetric type needs only a non-zero bathyFrequency. Admitted rows
// hold 2, 3 or 4 for this; 0 means none. Type 74 holds 4 and gives true, type 75 holds 0 and gives
// false, although both use layout 10.
bool hasBathymetry(int type) {
    return systemTypeRow(type).bathyFrequency != 0;
}

// Tests the number as given, without the replacement step. That makes no difference for type 11,
// since neither 11 nor 15 is named in these predicates. The numbers here and those in
// isEmbeddedSystem do not overlap, and together they are exactly the rows whose sonarNmeaMerge is
// 1.
bool isRemoteTopsideSystem(int type) {
    return inList(type, {52, 53, 72, 73, 74});
}

// These five are also the rows whose window state is Minimised. Nothing ties the list to that
// column, so a change to one has to be made in the other by hand.
bool isEmbeddedSystem(int type) {
    return inList(type, {50, 51, 69, 70, 71});
}

// Matches the rows whose sonarFamily is 6 (type 66) or 7 (the two ranges). The gap matters: 67 is
// a dual-frequency model and 68 a sub-bottom one, so 66 cannot simply be joined to the range
// starting at 69.
bool isThreeFrequencySystem(int type) {
    return inRange(type, 54, 59) || type == 66 || inRange(type, 69, 75);
}

// Narrower than sonarFamily 2, which types 48 and 49 also have; those two give false here, so the
// family column cannot stand in for this list.
bool hasMultiPingController(int type) {
    return inList(type, {5, 64, 65, 68});
}

// Type 12 has the same title and the same defaults and last-used files as 18 but gives false, so
// neither the title nor the file names can tell the two apart.
bool hasIceProfilingReceiver(int type) {
    return type == 18;
}

// The row of 62 still holds a name, and aboutName(62) returns "Quorvane Sidescan" whatever this
// says; a caller has to ask both questions.
bool usesOwnAboutBox(int type) {
    return type == 62;
}

}  // namespace qv
