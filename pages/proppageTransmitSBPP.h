#pragma once
// The two-pulse sub-bottom transmit page ("Towfish Control"; "Sub-Bottom Control" beside the
// vehicle's three-frequency page, where it has no signal meter): as the one-pulse page, with a
// primary pulse and a secondary pulse (or "No Pulse") chosen from the sonar's list, the
// secondary pinging on the second sub-bottom channel. A pulse chosen as the other list's
// pulse swaps rather than doubles.

#include <string>
#include <vector>

#include "core/sonar/PulseEntry.h"
#include "pages/SubBottomTransmitPage.h"

namespace qv {

class proppageTransmitSBPP final : public SubBottomTransmitPage {
public:
    enum Control : int {
        PulseGroup = 1899,
        SecondaryPicture = 1681,
        PrimaryPicture = 1682,
        MeterGroup = 1896,
        SecondaryMeterPicture = 1897,
        PrimaryMeterPicture = 1898,
        PrimaryMeter = 268,
        SecondaryMeter = 270,
    };
    static constexpr const char* kNoPulse = "No Pulse";

    proppageTransmitSBPP(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services);

    void refresh() override;
    void fillPulseList() override;
    // Hidden, the page still follows the configured pulses once the sonar gave its list: its
    // lists decide whether the toolbar may switch the sub-bottom on.
    void refreshWhileHidden() override;

    const std::vector<PulseEntry>& secondaryTable() const { return secondary_; }

private:
    void transmitSwitched() override { applySubBottomLayout(); }
    void choosePrimary(int index);
    void chooseSecondary(int index);
    // Refills the lists when they are not filled for the configured pulses.
    void followConfiguredPulses();

    std::vector<PulseEntry> primary_;
    std::vector<PulseEntry> secondary_;  // the other pulses, then "No Pulse" (no name)
    std::string seenPulse_;
    std::string seenAlternate_;
    bool listFilled_ = false;
};

}  // namespace qv
