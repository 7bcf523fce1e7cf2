/*
 * Decides whether a peer's request may go on to its handler, using a constant table with one row
 * for each accepted message type. The row number found for a type has two uses: it indexes the
 * table, and it is the bit tested in the permission mask, so the order of the rows matters to
 * both. The mask is worked out again on each call from the types the model permits in the slot of
 * the request's subsystem. A refusal is handed back to the caller and not sent from here.
 */
#include "core/topside/TopsideMessageRules.h"

#include "common/messages/MessageTypes.h"
#include "core/app/SystemTypeTable.h"
#include "core/app/TopsideTraits.h"

namespace qv::topside {

namespace {

// type, external read-only, channel 0 only, read-only, minimum body of a set.
constexpr std::array<TopsideMessageRule, kTopsideRuleCount> kRules{{
    {TimeSyncMessage, true, true, true, 8},                   // 0
    {AlternatePulseSelectMessage, true, true, false, 256},    // 1
    {KeepAliveMessage, false, true, false, 0},                // 2
    {SystemCodeMessage, true, true, true, 0},                 // 3
    {SonarLinkStatusMessage, true, true, true, 0},            // 4
    {ChannelEnableMessage, false, false, false, 4},           // 5
    {PingEnableMessage, true, true, false, 4},                // 6
    {PulsePowerMessage, true, false, false, 4},               // 7
    {PingRateMessage, true, true, false, 4},                  // 8
    {SwathWidthMessage, true, true, false, 4},                // 9
    {RangeMessage, true, true, false, 4},                     // 10
    {RecordFolderMessage, true, true, false, 256},            // 11
    {PulseModeMessage, true, true, false, 4},                 // 12
    {DistanceBinSizeMessage, true, false, false, 4},          // 13
    {AngleBinSizeMessage, true, false, false, 4},             // 14
    {PulseListMessage, true, true, false, 0},                 // 15
    {PulseTableMessage, true, true, false, 0},                // 16
    {RecordControlMessage, true, true, false, 260},           // 17
    {RecordStatusMessage, true, true, true, 0},               // 18
    {RemoteRecordMessage, true, true, false, 260},            // 19
    {ExtendedStatusRequestMessage, true, true, true, 0},      // 20
    {PulseSelectMessage, true, true, false, 256},             // 21
    {TriggerMasterMessage, true, true, false, 4},             // 22
    {ExternalTriggerMessage, true, true, false, 4},           // 23
    {BathyProcessingEnableMessage, true, true, false, 4},     // 24
    {BinningMethodMessage, true, true, false, 4},             // 25
    {OutputModeMessage, true, true, false, 0},                // 26
    {SwathGateMessage, true, true, false, 8},                 // 27
    {AdcWindowMessage, true, true, false, 8},                 // 28
    {RecordStavesMessage, true, true, false, 4},              // 29
    {DataTypeMessage, false, false, false, 4},                // 30
}};

}  // namespace

std::span<const TopsideMessageRule, kTopsideRuleCount> topsideMessageRules() { return kRules; }

// A linear search in which the first match wins, so a type entered twice would only ever use its
// earlier row.
int topsideRuleRow(uint16_t type) {
    for (int row = 0; row < kTopsideRuleCount; ++row)
        if (kRules[static_cast<size_t>(row)].type == type) return row;
    return -1;
}

// Slot 4 gathers every other subsystem number, so a request for one is still checked against a
// permission list of its own. sonarSlotOf later turns that slot into none.
int topsideSlot(uint8_t subsystem) {
    switch (subsystem) {
    case SubsystemSubBottom: return 0;
    case SubsystemSideScan0: return 1;
    case SubsystemSideScan1: return 2;
    case SubsystemSideScan2: return 3;
    default: return 4;
    }
}

// The mask follows from the message types the model permits in the slot (its topside traits);
// a number outside 0..75 permits nothing.
TopsidePermissionMask topsidePermissionMask(SystemType systemType, int slot) {
    // The slot indexes permittedTypes directly, so it must be checked before the loop.
    if (slot < 0 || slot >= kTopsideSlotCount) return 0;
    TopsidePermissionMask mask = 0;
    for (uint16_t type : topsideTraits(systemType).permittedTypes[static_cast<size_t>(slot)]) {
        // A permitted type without a row has no bit and is skipped, since a shift by -1 is
        // undefined. PingRateMessage is row 8 and adds 1 << 8 = 256. The 32-bit mask has room for
        // 32 rows.
        const int row = topsideRuleRow(type);
        if (row >= 0) mask |= TopsidePermissionMask{1} << row;
    }
    return mask;
}

std::optional<TopsideRefusal> validateTopsideRequest(const SonarMessageHeader& request, uint32_t bodySize,
                                                     SystemType systemType, bool externalTopside, bool subBottomLink) {
    const int row = topsideRuleRow(request.type);
    if (row < 0) return TopsideRefusal{request.type, NoticeRefused, request.subsystem};
    const TopsideMessageRule& rule = kRules[static_cast<size_t>(row)];
    const auto refuse = [&](int32_t code) { return TopsideRefusal{rule.type, code, request.subsystem}; };
    // A sub-bottom link extends the channel rule to types whose row leaves the channel free:
    // PulsePowerMessage on channel 1 passes this check on another link and is refused there.
    if ((rule.channelZeroOnly || subBottomLink) && request.channel != 0) return refuse(NoticeChannelNotZero);
    // A query skips these three checks, so it may come with an empty body.
    if (request.commandType == CommandSet) {
        if (rule.readOnly) return refuse(NoticeRefused);
        if (rule.externalReadOnly && externalTopside) return refuse(NoticeRefused);
        if (bodySize < rule.minimumBody) return refuse(NoticeBodyTooShort);
    }
    // The row is known to be 0 or more by now, which the shift below relies on.
    const TopsidePermissionMask mask = topsidePermissionMask(systemType, topsideSlot(request.subsystem));
    if ((mask & (TopsidePermissionMask{1} << row)) == 0) return refuse(NoticeNotPermitted);
    return std::nullopt;
}

}  // namespace qv::topside
