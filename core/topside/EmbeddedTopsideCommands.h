#pragma once
// The requests on link 0 of the embedded models, where this program runs beside the sonar and
// a remote topside program on the vessel is its operator: that peer's time is taken (and set
// into the computer clock when "TimeSyncSource" is 2), its keep-alives and time queries are
// answered, its summaries of the sonar settings, bathymetry parameters, binning, bottom
// tracking and navigation overrides are applied here, and everything else goes on to the sonar
// unchanged. A pulse power or pulse calibration set is both: applied to the slot here, then
// passed on once the facade sent what the apply changed, so the sonar ends at the peer's value
// (with an overall pulse power other than 100 this program's own value differs from it). No
// permissions: this link trusts its peer as its operator, which is its job on these models;
// the numbers it sends are still held to the ranges the same values have in a settings file
// (the sonar summary, the bathymetry record, the bottom tracking and the navigation
// override): one outside keeps the value in force and a line names it, one line per kind of
// record a minute (the count held back said in the next).
//
// A body too short for what a message carries changes nothing (the message is ignored; the
// pulse power and calibration messages still go on to the sonar, as they always do), and a
// calibration value for a channel the records do not have is not stored.

#include <string>
#include <vector>

#include "common/net/RefusalLog.h"
#include "common/settings/HeldNumbers.h"
#include "core/sonar/SubsystemConfig.h"
#include "core/topside/TopsideHandlerDeps.h"
#include "core/topside/TopsideInterfaces.h"
#include "core/topside/TopsideRequestBody.h"

namespace qv::topside {

class EmbeddedTopsideCommands final : public TopsideRequestDispatch {
public:
    // The body a SubsystemSummaryMessage must carry: its fields end at byte 772.
    static constexpr size_t kSummaryFieldsEnd = 772;
    static constexpr size_t kTvgAt = 272;  // the display TVG of the bathymetry parameters

    explicit EmbeddedTopsideCommands(const TopsideHandlerDeps& deps)
        : deps_(deps), refusals_(deps.refusals ? *deps.refusals : ownRefusals_) {}
    void handle(const SonarMessage& request, const TopsideLinkContext& link, TopsideAnswer& answer) override;

    // The display channel of the bathymetry frequency.
    static int bathyDisplayChannel(int bathyFrequency);

private:
    void timeSync(const SonarMessage& request, TopsideAnswer& answer);
    void timeOffset(const SonarMessage& request, TopsideAnswer& answer);
    void pulsePower(const SonarMessage& request);
    void pulseCalibration(const SonarMessage& request);
    void subsystemSummary(const SonarMessage& request);
    void bathyParameters(const SonarMessage& request);
    void trackState(const SonarMessage& request);
    void navigationOverride(const SonarMessage& request);
    // Holds the numbers of a summary that are settings of the slot to their keys' rows (and
    // the range factors to theirs); a value outside keeps inForce's. Returns those outside.
    static std::vector<settings::OutsideField> holdSummary(SubsystemConfig& c, const SubsystemConfig& inForce,
                                                           int slot);
    // The line naming what a peer's message held outside its ranges, when anything; kind: the
    // record's kind, what names it beside.
    void tellOutside(const char* kind, const std::string& beside,
                     const std::vector<settings::OutsideField>& fields);

    TopsideHandlerDeps deps_;
    net::RefusalLog ownRefusals_;  // where the deps give none
    net::RefusalLog& refusals_;
};

}  // namespace qv::topside
