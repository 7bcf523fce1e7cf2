#pragma once
// The system, recording and bathymetry commands of a standard topside command link: what
// system the peer talks to and whether the sonar link is up, the output mode of its data
// stream, recording (start and stop under a name, the folder, the status, the staves), and on
// bathymetric systems the processing switch, the binning and the swath. Requests arrive
// validated.
//
// A record name comes from a peer on the network and becomes part of a path: a name holding a
// folder separator, ".." or a control character is refused. The folder is the peer's to
// choose; the recorder only ever appends a checked name to it.

#include <cstdint>

#include "common/messages/SonarMessage.h"
#include "core/topside/TopsideHandlerDeps.h"
#include "core/topside/TopsideInterfaces.h"
#include "core/topside/TopsideRequestBody.h"

namespace qv::topside {

class TopsideSystemCommands {
public:
    explicit TopsideSystemCommands(const TopsideHandlerDeps& deps) : deps_(deps) {}

    static bool handles(uint16_t type);
    void handle(const SonarMessage& request, TopsideAnswer& answer);

    // The first word of the RecordStatusMessage reply for a record state: 1 recording, 0
    // stopped, 2 error; any other state counts as stopped.
    static int32_t recordStateWord(int32_t recordState);

private:
    using Request = TopsideRequest;

    void outputMode(const Request& r, TopsideAnswer& answer);
    void bathymetry(const Request& r, TopsideAnswer& answer);
    void processingEnable(const Request& r, TopsideAnswer& answer);
    void binningMethod(const Request& r, TopsideAnswer& answer);
    void binSize(const Request& r, TopsideAnswer& answer);
    void swathWidth(const Request& r, TopsideAnswer& answer);
    void swathGate(const Request& r, TopsideAnswer& answer);
    void recordControl(const Request& r, TopsideAnswer& answer);
    void recordStatus(const Request& r, TopsideAnswer& answer);
    void recordFolder(const Request& r, TopsideAnswer& answer);
    void recordStaves(const Request& r, TopsideAnswer& answer);

    TopsideHandlerDeps deps_;
};

}  // namespace qv::topside
