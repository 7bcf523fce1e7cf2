#pragma once
// The signal pages ("Signal"): the latest ping's signal levels, frequencies and pulse counts
// of the two side-scan frequencies, and on the topside edition's page those of the sub-bottom
// channel too. They change nothing, have no settings and register with the display document,
// which feeds them; their refresh shows the meters.
//
// Levels: 0 low-frequency port, 1 low starboard, 2 high port, 3 high starboard, 4 sub-bottom;
// frequency pairs and pulse counts: channel 0 low, 1 high, 2 sub-bottom.

#include "pages/ControlBarPage.h"

namespace qv {

class SignalPage : public ControlBarPage {
public:
    enum Control : int {
        LowPortLevel = 265,
        LowStarboardLevel = 266,
        HighPortLevel = 267,
        HighStarboardLevel = 268,
        HighStart = 269,
        HighEnd = 270,
        LowStart = 271,
        LowEnd = 272,
        SubBottomLevel = 273,
        HighPulses = 274,
        LowPulses = 275,
        SubBottomPulses = 276,
        SubBottomStart = 277,
        SubBottomEnd = 278,
    };

    void refresh() override { showSignalMeters(); }

protected:
    SignalPage(const ControlPageArgs& args, const ControlPageContext& context, bool subBottom);
};

// Two side-scan frequencies.
class proppageReceive final : public SignalPage {
public:
    proppageReceive(const ControlPageArgs& args, const ControlPageContext& context)
        : SignalPage(args, context, false) {}
};

// Two side-scan frequencies and the sub-bottom channel.
class proppageReceiveC final : public SignalPage {
public:
    proppageReceiveC(const ControlPageArgs& args, const ControlPageContext& context)
        : SignalPage(args, context, true) {}
};

}  // namespace qv
