#pragma once
// What a standard topside command link accepts before a request reaches its handler: the
// table of the 31 accepted message types with their rules, the request slot of a subsystem,
// and the permission mask of each sonar model and slot (bit r allows the type of row r).
// validateTopsideRequest applies them in their fixed order.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "common/messages/SonarMessageHeader.h"
#include "core/app/SystemType.h"

namespace qv::topside {

// noticeCode values of the refusals.
enum TopsideNoticeCode : int32_t {
    NoticeRefused = 1,           // unknown type, value out of range, not possible now, read-only
    NoticeBodyTooShort = 2,      // body shorter than the type's minimum
    NoticeNotPermitted = 3,      // type not allowed for this model and subsystem
    NoticeChannelNotZero = 4,    // channel byte not 0 where it must be
};

struct TopsideMessageRule {
    uint16_t type;
    bool externalReadOnly;  // a set is refused while the link serves an external topside
    bool channelZeroOnly;   // the request's channel must be 0
    bool readOnly;          // every set is refused
    uint32_t minimumBody;   // bytes a set must carry
};

inline constexpr int kTopsideRuleCount = 31;

// The rows in order: the row number is the bit of the permission masks.
std::span<const TopsideMessageRule, kTopsideRuleCount> topsideMessageRules();
// The row of a type, -1 for a type that no row names (3034 among them).
int topsideRuleRow(uint16_t type);

// Request slot of a subsystem: 0 for 0, 1 for 20, 2 for 21, 3 for 22, 4 for any other.
int topsideSlot(uint8_t subsystem);

using TopsidePermissionMask = uint32_t;
// The mask of a system type (a number outside 0..75 permits nothing) and slot 0..4.
TopsidePermissionMask topsidePermissionMask(SystemType systemType, int slot);

// A refusal: the notice's type, code and subsystem (its channel is 0).
struct TopsideRefusal {
    uint16_t type;
    int32_t code;
    uint8_t subsystem;
    bool operator==(const TopsideRefusal&) const = default;
};

// The checks of one request in their order: a type with no row; then the channel; then, for
// a set, read-only, external read-only and the minimum body; then the mask of the model and
// slot. None: the request goes to its handler.
std::optional<TopsideRefusal> validateTopsideRequest(const SonarMessageHeader& request, uint32_t bodySize,
                                                     SystemType systemType, bool externalTopside, bool subBottomLink);

}  // namespace qv::topside
