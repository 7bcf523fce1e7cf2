#pragma once
// The sonar commands of a standard topside command link: the peer reads and changes the
// sonar's settings as the operator's pages do (the fields it sets changed in one step of the
// sonar facade, which asks for a send: the change reaches the sonar with the facade's next
// send, within one heartbeat), and passes the pulse-list, pulse-table and extended-status
// queries through to the sonar. No request here both changes a setting and passes a message
// on, so none waits for the send. Requests arrive validated (channel, command type, body size
// and model permissions checked).
//
// Runs on the link's command thread; the facade, the recording control and the neighbours take
// their own locks. A change checks the other slots it depends on in the same step, so a page or
// another peer changing other fields of the same slots at the same moment keeps its change.

#include <cstdint>

#include "common/messages/SonarMessage.h"
#include "core/sonar/SubsystemConfig.h"
#include "core/topside/TopsideHandlerDeps.h"
#include "core/topside/TopsideInterfaces.h"
#include "core/topside/TopsideRequestBody.h"

namespace qv::topside {

class TopsideSonarCommands {
public:
    explicit TopsideSonarCommands(const TopsideHandlerDeps& deps) : deps_(deps) {}

    // Whether the type is one of these commands.
    static bool handles(uint16_t type);
    void handle(const SonarMessage& request, const TopsideLinkContext& link, TopsideAnswer& answer);

private:
    using Request = TopsideRequest;

    void timeSync(const Request& r, TopsideAnswer& answer);
    void channelEnable(const Request& r, const TopsideLinkContext& link, TopsideAnswer& answer);
    void pingEnable(const Request& r, TopsideAnswer& answer);
    void pingEnableSideScan(int slot, bool on, uint8_t subsystem, TopsideAnswer& answer);
    void pulsePower(const Request& r, TopsideAnswer& answer);
    void passThrough(const SonarMessage& request, const TopsideLinkContext& link, TopsideAnswer& answer);
    void pulseSelect(const Request& r, TopsideAnswer& answer);
    void pingRate(const Request& r, TopsideAnswer& answer);
    void range(const Request& r, TopsideAnswer& answer);
    void pulseMode(const Request& r, TopsideAnswer& answer);
    void dataType(const Request& r, TopsideAnswer& answer);
    void triggerMaster(const Request& r, TopsideAnswer& answer);
    void externalTrigger(const Request& r, TopsideAnswer& answer);
    void adcWindow(const Request& r, TopsideAnswer& answer);
    void remoteRecord(const Request& r, TopsideAnswer& answer);
    void extendedStatus(const Request& r, const TopsideLinkContext& link);

    SubsystemConfig config(int slot) const;
    // The sonar counts as a dual side-scan sonar for the slot (the sonar type it reports).
    bool dualSonar(int slot) const;
    void setPingFlag(int slot, bool on);

    TopsideHandlerDeps deps_;
};

}  // namespace qv::topside
