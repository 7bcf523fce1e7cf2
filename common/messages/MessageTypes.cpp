/*
 * Turns a 16-bit message type into a readable name. Single types are looked up in a constant table
 * by binary search, while one block of consecutive command types shares a name and is answered
 * before the search. The search only works on ascending types, so a compile-time check over the
 * same table guards that order. Nothing here changes at run time, so lookups need no setup and no
 * locking.
 */
#include "common/messages/MessageTypes.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qv {

namespace {

// One row of the table. The type name is spelled out in every row because the array's element type
// and length are both deduced from its initialisers; a new row therefore needs no size to be
// updated, only the right place in the order.
struct TypeName {
    uint16_t type;
    // Views a string literal, so it stays valid for the whole run and callers may keep it without
    // copying the text.
    std::string_view name;
};

// Sorted by type for the binary search below.
constexpr std::array kTypeNames{
    TypeName{TimeSyncMessage, "TimeSyncMessage"},
    TypeName{TimeOffsetMessage, "TimeOffsetMessage"},
    TypeName{ShutdownMessage, "ShutdownMessage"},
    TypeName{SonarHealthMessage, "SonarHealthMessage"},
    TypeName{KeepAliveMessage, "KeepAliveMessage"},
    TypeName{SystemCodeMessage, "SystemCodeMessage"},
    TypeName{SonarLinkStatusMessage, "SonarLinkStatusMessage"},
    TypeName{SonarDataMessage, "SonarDataMessage"},
    TypeName{SampleCountMessage, "SampleCountMessage"},
    TypeName{ShortSonarDataMessage, "ShortSonarDataMessage"},
    TypeName{ChannelEnableMessage, "ChannelEnableMessage"},
    TypeName{CompactSonarDataMessage, "CompactSonarDataMessage"},
    TypeName{CompactShortSonarDataMessage, "CompactShortSonarDataMessage"},
    TypeName{DirectPathMessage, "DirectPathMessage"},
    TypeName{PingEnableMessage, "PingEnableMessage"},
    TypeName{PulsePowerMessage, "PulsePowerMessage"},
    TypeName{PulseListMessage, "PulseListMessage"},
    TypeName{PulseSelectMessage, "PulseSelectMessage"},
    TypeName{PingRateMessage, "PingRateMessage"},
    TypeName{TriggerModeMessage, "TriggerModeMessage"},
    TypeName{RangeMessage, "RangeMessage"},
    TypeName{CouplingMessage, "CouplingMessage"},
    TypeName{PulseModeMessage, "PulseModeMessage"},
    TypeName{PulseTableMessage, "PulseTableMessage"},
    TypeName{ConfigurationStartMessage, "ConfigurationStartMessage"},
    TypeName{AlternatePulseSelectMessage, "AlternatePulseSelectMessage"},
    TypeName{AdcGainMessage, "AdcGainMessage"},
    TypeName{AgcMessage, "AgcMessage"},
    TypeName{AdcRateMessage, "AdcRateMessage"},
    TypeName{SystemInfoMessage, "SystemInfoMessage"},
    TypeName{ArrayChoicesMessage, "ArrayChoicesMessage"},
    TypeName{ArraySelectMessage, "ArraySelectMessage"},
    TypeName{PulseCalibrationMessage, "PulseCalibrationMessage"},
    TypeName{ExtendedModeMessage, "ExtendedModeMessage"},
    TypeName{RemoteFileNameMessage, "RemoteFileNameMessage"},
    TypeName{ChannelStartMessage, "ChannelStartMessage"},
    TypeName{ExtendedStatusMessage, "ExtendedStatusMessage"},
    TypeName{OptionTriggerMessage, "OptionTriggerMessage"},
    TypeName{ArrayInfoMessage, "ArrayInfoMessage"},
    TypeName{ReconnectRequestMessage, "ReconnectRequestMessage"},
    TypeName{ArrayCalibrationMessage, "ArrayCalibrationMessage"},
    TypeName{SonarIdentityMessage, "SonarIdentityMessage"},
    TypeName{BathyResetMessage, "BathyResetMessage"},
    TypeName{SurveySentenceMessage, "SurveySentenceMessage"},
    TypeName{DataTypeMessage, "DataTypeMessage"},
    TypeName{MultiPulseCalibrationMessage, "MultiPulseCalibrationMessage"},
    TypeName{ResponderConfigMessage, "ResponderConfigMessage"},
    TypeName{TargetStartMessage, "TargetStartMessage"},
    TypeName{TargetEndMessage, "TargetEndMessage"},
    TypeName{TargetNoticeMessage, "TargetNoticeMessage"},
    TypeName{TargetOpenMessage, "TargetOpenMessage"},
    TypeName{DiagStatusMessage, "DiagStatusMessage"},
    TypeName{FishPowerMessage, "FishPowerMessage"},
    TypeName{DiagTriggerMessage, "DiagTriggerMessage"},
    TypeName{CoverageRecordMessage, "CoverageRecordMessage"},
    TypeName{SonarSerialConfigMessage, "SonarSerialConfigMessage"},
    TypeName{HeaveInversionMessage, "HeaveInversionMessage"},
    TypeName{OnePpsEdgeMessage, "OnePpsEdgeMessage"},
    TypeName{SerialDataMessage, "SerialDataMessage"},
    TypeName{NmeaTextMessage, "NmeaTextMessage"},
    TypeName{SerialBreakMessage, "SerialBreakMessage"},
    TypeName{AttitudeMessage, "AttitudeMessage"},
    TypeName{SystemTableMessage, "SystemTableMessage"},
    TypeName{PressureSensorMessage, "PressureSensorMessage"},
    TypeName{AuxChannelCommandMessage, "AuxChannelCommandMessage"},
    TypeName{AltimeterMessage, "AltimeterMessage"},
    TypeName{ReflectionCoefficientMessage, "ReflectionCoefficientMessage"},
    TypeName{DvlMessage, "DvlMessage"},
    TypeName{AuxSensorValueMessage, "AuxSensorValueMessage"},
    TypeName{KpValueMessage, "KpValueMessage"},
    TypeName{BathymetryMessage, "BathymetryMessage"},
    TypeName{BathyAttitudeMessage, "BathyAttitudeMessage"},
    TypeName{BathyEnvironmentMessage, "BathyEnvironmentMessage"},
    TypeName{BathyAltitudeMessage, "BathyAltitudeMessage"},
    TypeName{BathyPositionMessage, "BathyPositionMessage"},
    TypeName{BathyParametersMessage, "BathyParametersMessage"},
    TypeName{OutputModeMessage, "OutputModeMessage"},
    TypeName{BathyOptionsMessage, "BathyOptionsMessage"},
    TypeName{BathyProcessingEnableMessage, "BathyProcessingEnableMessage"},
    TypeName{BinningMethodMessage, "BinningMethodMessage"},
    TypeName{DistanceBinSizeMessage, "DistanceBinSizeMessage"},
    TypeName{AngleBinSizeMessage, "AngleBinSizeMessage"},
    TypeName{SwathWidthMessage, "SwathWidthMessage"},
    TypeName{SwathGateMessage, "SwathGateMessage"},
    TypeName{ProcessingParameterRecordMessage, "ProcessingParameterRecordMessage"},
    TypeName{EngineStatusMessage, "EngineStatusMessage"},
    TypeName{EngineSensorStatusMessage, "EngineSensorStatusMessage"},
    TypeName{EngineCheckStatusMessage, "EngineCheckStatusMessage"},
    TypeName{SurveyFolderMessage, "SurveyFolderMessage"},
    TypeName{VehicleConnectMessage, "VehicleConnectMessage"},
    TypeName{SubsystemSummaryMessage, "SubsystemSummaryMessage"},
    TypeName{BathyProcessingStateMessage, "BathyProcessingStateMessage"},
    TypeName{BathyBinningSettingsMessage, "BathyBinningSettingsMessage"},
    TypeName{DisplayTrackStateMessage, "DisplayTrackStateMessage"},
    TypeName{NavigationOverrideMessage, "NavigationOverrideMessage"},
    TypeName{RecordControlMessage, "RecordControlMessage"},
    TypeName{RecordStatusMessage, "RecordStatusMessage"},
    TypeName{RemoteRecordMessage, "RemoteRecordMessage"},
    TypeName{ExtendedStatusRequestMessage, "ExtendedStatusRequestMessage"},
    TypeName{RecordFolderMessage, "RecordFolderMessage"},
    TypeName{RecordStavesMessage, "RecordStavesMessage"},
    TypeName{TriggerMasterMessage, "TriggerMasterMessage"},
    TypeName{ExternalTriggerMessage, "ExternalTriggerMessage"},
    TypeName{AdcWindowMessage, "AdcWindowMessage"},
};

// Walks neighbouring pairs, which is enough to prove the whole table ordered. Being constexpr, it
// can run inside the static_assert below and costs nothing at run time.
constexpr bool sortedByType() {
    // Starts at 1 because each step looks back at the entry before it.
    for (std::size_t i = 1; i < kTypeNames.size(); ++i) {
        // Equal neighbours fail as well as descending ones. With two rows for one type, the search
        // would stop at the first and the second name could never be returned.
        if (kTypeNames[i - 1].type >= kTypeNames[i].type) return false;
    }
    return true;
}
// A row added in the wrong place stops the build here; otherwise lookups could miss types that are
// in the table. The check covers order only: an enumerator without a row, such as
// SensorMessage2040, still compiles and simply has no name.
static_assert(sortedByType(), "keep the type-name table sorted by type");

}  // namespace

// Checks the command block first, then searches the table. The order of the two steps does not
// affect the result for other types, since no row has a type inside the block. An unlisted type is
// a normal outcome, reported by an empty view and not by an error, so callers that print names
// need their own fallback, such as the number.
std::string_view messageTypeName(uint16_t type) {
    // Both ends are included: 1181 to 1186 share this one name, so the exact command can't be told
    // from the name alone. Type 1180 lies outside the block and gets its own name from the table,
    // and 1187 goes on to the search and finds nothing.
    if (type >= MultiPulseCalibrationFirstCommand && type <= MultiPulseCalibrationLastCommand) {
        return "MultiPulseCalibrationCommand";
    }
    // Finds the first row whose type is not below the one asked for. The comparison takes the row
    // first and the plain number second, the argument order lower_bound calls it with.
    auto it = std::lower_bound(kTypeNames.begin(), kTypeNames.end(), type,
                               [](const TypeName& e, uint16_t t) { return e.type < t; });
    // The search gives a position, not a match, so both tests are needed. For 100 it stops at the
    // row for 101, which must not be taken as the answer. For 9000 it returns end(), which must be
    // ruled out before the row is read.
    if (it != kTypeNames.end() && it->type == type) return it->name;
    // This view has a null data pointer, unlike the named results, so pass it on as a view with
    // its length and not as a C string.
    return {};
}

}  // namespace qv
