#pragma once
// The sub-bottom transmit page ("Sub-Bottom Control") of the one-pulse sub-bottom profilers
// and of the side-scan models with a sub-bottom channel: transmit on, ping rate, start delay,
// data size, transmit level and the pulse chosen from the sonar's list, on slot 0. The list
// tells the main frame whether the configured pulse is one the sonar offers: transmitting is
// allowed only then.

#include <vector>

#include "core/sonar/PulseEntry.h"
#include "pages/SubBottomTransmitPage.h"

namespace qv {

class proppageTransmitSB final : public SubBottomTransmitPage {
public:
    enum Control : int {
        MeterLabel = 1714,
        Meter = 268,
    };

    proppageTransmitSB(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services);

    void refresh() override;
    void fillPulseList() override;
    // Hidden, the page still follows the configured pulse (its list decides whether the
    // toolbar may switch the sub-bottom on) and the main frame's permission: a pulse the
    // sonar no longer offers switches the sub-bottom off at once, not when the tab is opened.
    void refreshWhileHidden() override {
        followConfiguredPulse();
        followTransmitPermission();
    }

    // The pulses the list shows, by position.
    const std::vector<PulseEntry>& pulseTable() const { return table_; }

private:
    void choosePulse(int index);
    // Refills the list when the configured pulse is not the one it was filled for.
    void followConfiguredPulse();

    std::vector<PulseEntry> table_;
    std::string seenPulse_;
    bool meterShown_ = false;
};

}  // namespace qv
