/*
 * Builds each answer afresh from the application, the system information store and the general
 * settings, caching nothing, so successive calls can differ.
 */
#include "apps/quorvane/ProgramXtfNeighbours.h"

#include "common/messages/ByteFields.h"
#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"
#include "display/sysinfo/SystemInfoStore.h"

namespace qv {

namespace {

// Counted from the start of the message body, whereas the pulse offset below counts from the start
// of the sub-bottom entry.
constexpr size_t kSerialNumberOffset = 20;
constexpr size_t kPulseIdOffset = 420;

}  // namespace

SystemType ProgramXtfNeighbours::systemType() const { return app_.systemType.load(); }

XtfSystemFacts ProgramXtfNeighbours::systemFacts() const {
    XtfSystemFacts facts;
    if (const SystemInfoSnapshot copy = systemInfo_.current()) {
        facts.serialNumber = bytes::getLe<uint32_t>(copy->body(), kSerialNumberOffset);
    }
    if (const auto entry = systemInfo_.findSubBottomEntry()) {
        // The two-byte field occupies bytes 420 and 421, so an entry under 422 bytes leaves the
        // default identifier.
        if (entry->second.size() >= kPulseIdOffset + 2) facts.subBottomPulseId = bytes::getLe<uint16_t>(entry->second, kPulseIdOffset);
    }
    return facts;
}

XtfGeneralFacts ProgramXtfNeighbours::generalFacts() const {
    XtfGeneralFacts facts;
    facts.waterSoundSpeed = general_.getWaterSoundSpeed();
    facts.markNumber = static_cast<uint32_t>(general_.MarkNumber.load());
    return facts;
}

}  // namespace qv
