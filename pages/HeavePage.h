#pragma once
// The control bar's "Heave" page (proppageHeave) of the sub-bottom sonars: how the sub-bottom
// display compensates heave ("Off", "Heave Sensor", "Swell Filter"), the swell filter's
// constant, the heave indicator line of the waterfall and its offset, and the absolute-depth
// display of the primary and, on the dual-pulse sonars, the secondary pulse.
//
// The page keeps no settings: display channels 0 and 1 always get the same heave source and
// constant (each write under the channel's lock, ended by its markChanged), and the indicator
// and absolute-depth switches are the display document's. What the display processing makes
// of the values: source 1 takes the heave from the bottom track smoothed over the constant
// (in pings), 2 the heave of the sonar's header, anything else none; the page offers the
// constant 0..99 under its "percent of last return" label. User-interface thread only.

#include "common/settings/SettingRanges.h"
#include "core/app/SystemType.h"
#include "pages/ControlBarPage.h"
#include "pages/PageServices.h"
#include "ui/FormLayout.h"

namespace qv {

class DisplaySettings;

class HeavePage final : public ControlBarPage {
public:
    enum Control : int {
        Off = 1000,
        HeaveSensor = 1001,
        SwellFilter = 1002,
        SwellFilterBox = 227,
        SwellFilterSpin = 228,
        HeaveIndicator = 499,
        IndicatorOffsetSpin = 500,
        IndicatorOffset = 501,
        AbsoluteDepth = 1219,           // primary pulse
        AbsoluteDepthSecondary = 1220,  // shown on the dual-pulse sonars
    };
    static constexpr settings::ValueRange<int32_t> kSwellFilter = settings::kSwellFilterPings;
    static constexpr settings::ValueRange<int32_t> kOffsetBox = settings::kHeaveIndicatorOffsetBox;

    // services.displaySettings and services.app are required; the indicator and absolute-depth
    // switches need the display document of the context.
    HeavePage(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services);

    void loadSettings() override;
    void refresh() override;

private:
    struct Shown {
        int32_t absoluteDepth = -1;
        int32_t absoluteDepthSecondary = -1;
        uint8_t indicator = 0;
        bool operator==(const Shown&) const = default;
    };
    Shown current() const;
    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    void onClick(int id) override;
    void writeSource(int32_t source);
    void writeSwellFilter(int value);
    void showSwellFilter();
    void showOffset();

    DisplaySettings& store_;
    SystemType systemType_;
    Shown shown_;
    bool firstRefresh_ = true;
};

const ui::FormLayout& heaveLayout();

}  // namespace qv
