/*
 * Lists the AUV options with the value each takes when the file lacks it. ConfigurationManager
 * looks entries up by exact section and key, so a renamed or removed entry needs its callers
 * changed too.
 */
#include "core/config/AuvOptions.h"

namespace qv::config {

namespace {

using enum AuvOptionKind;
using enum AuvOptionWhen;

// A rate or range of 0 leaves the configuration as it is. Level 100 does so for the side-scan
// sections, but is written to the sub-bottom slot.
constexpr AuvOptionRule kRules[] = {
    {"Main", "RecordWhenPinging", Int, 0.0f, StartUp},
    {"Main", "NoBathymetry", Int, 0.0f, StartUp},
    {"Main", "DisableBathymetry", Int, 0.0f, AfterEachLoad},
    {"SUB-BOTTOM", "TransmitOn", Int, 0.0f, AfterEachLoad},
    {"SUB-BOTTOM", "Rate", Float, 0.0f, AfterEachLoad},
    {"SUB-BOTTOM", "Range", Float, 0.0f, AfterEachLoad},
    {"SUB-BOTTOM", "TransmitLevel", Float, 100.0f, AfterEachLoad},
    {"SIDESCAN_LOW", "TransmitOn", Int, 0.0f, AfterEachLoad},
    {"SIDESCAN_LOW", "Range", Float, 0.0f, AfterEachLoad},
    {"SIDESCAN_LOW", "TransmitLevel", Float, 100.0f, AfterEachLoad},
    {"SIDESCAN_HIGH", "TransmitOn", Int, 0.0f, AfterEachLoad},
    {"SIDESCAN_HIGH", "Range", Float, 0.0f, AfterEachLoad},
    {"SIDESCAN_HIGH", "TransmitLevel", Float, 100.0f, AfterEachLoad},
    {"SIDESCAN_VERY_HIGH", "TransmitOn", Int, 0.0f, AfterEachLoad},
    {"SIDESCAN_VERY_HIGH", "Range", Float, 0.0f, AfterEachLoad},
    {"SIDESCAN_VERY_HIGH", "TransmitLevel", Float, 100.0f, AfterEachLoad},
};

}  // namespace

std::span<const AuvOptionRule> auvOptionRules() { return kRules; }

}  // namespace qv::config
