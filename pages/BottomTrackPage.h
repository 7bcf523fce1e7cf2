#pragma once
// The bottom-track pages ("Bottom Track", on the under-ice sonar "Ice Track"): the tracking
// threshold, the minimum altitude below which no bottom is taken, the sonar source the tracker
// follows, and the bottom indicator line of the waterfall and its offset. One class, each
// page class a row of one table:
// - proppageBottomGantor: threshold on channel 0, "Sub-Bottom" / "Sidescan" source radios,
//   greyed for the rest of the run once a topside peer has sent bottom-track settings;
// - proppageBottomSB: threshold on channel 0;
// - proppageBottomSBPP: threshold on channels 0 and 1, "Primary" / "Secondary" radios;
// - proppageBottomSS, proppageBottomVYR: indicator and minimum altitude (shown from channel 2),
//   showing changes made elsewhere only at the next loadSettings.
// The pages keep no settings: the display channel records (each write under the channel's
// lock, ended by its markChanged), the track source of the general settings and the
// indicator of the display document. User-interface thread only.

#include "common/settings/SettingRanges.h"
#include "pages/ControlBarPage.h"
#include "pages/PageServices.h"
#include "ui/FormLayout.h"

namespace qv {

class DisplaySettings;
class GeneralSettings;

class BottomTrackPage final : public ControlBarPage {
public:
    enum Control : int {
        TrackBottom = 237,  // hidden
        Indicator = 238,
        Threshold = 239,
        ThresholdSpin = 240,
        Offset = 241,
        OffsetSpin = 242,
        MinimumAltitude = 247,
        MinimumAltitudeSpin = 248,
        SubBottomSource = 1900,
        SideScanSource = 1901,
        PrimarySource = 1669,
        SecondarySource = 1670,
    };
    static constexpr settings::ValueRange<int32_t> kOffset = settings::kBottomIndicatorOffset;
    static constexpr settings::ValueRange<float> kHoldoff = settings::kBottomHoldoff;
    static constexpr settings::ValueRange<float> kThreshold = settings::kSubBottomTrackThreshold;
    // The minimum altitude is written to these channels, in this order.
    static constexpr int kHoldoffChannels[] = {2, 3, 4, 0, 1};

    // A row of the page-class table.
    struct Spec;
    static bool serves(ControlPageId id);

    // args.id must be one of the slots served; services.displaySettings and services.general are
    // required. The indicator needs the display document of the context.
    BottomTrackPage(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services);

    void loadSettings() override;
    void refresh() override;

private:
    struct Shown {
        int32_t trackSource = 0;
        float threshold = 0;
        float holdoff = 0;
        int32_t trackEnable = 0;
        uint8_t indicator = 0;
        int32_t offset = 0;
    };
    bool changedElsewhere() const;
    Shown current() const;
    void showValues();
    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    void onClick(int id) override;
    void writeThreshold(float value);
    void writeHoldoff(float value);
    void writeOffset(int value);
    void showThreshold();
    void showHoldoff();
    void showOffset();

    const Spec& spec_;
    DisplaySettings& store_;
    GeneralSettings& general_;
    Shown shown_;
    bool locked_ = false;  // a topside peer's settings grey the Gantor page's track controls
};

const ui::FormLayout& bottomTrackLayout(ControlPageId id);
const ui::FormLayout& bottomGantorLayout();
const ui::FormLayout& bottomSBLayout();
const ui::FormLayout& bottomSBPPLayout();
const ui::FormLayout& bottomSSLayout();
const ui::FormLayout& bottomVYRLayout();

}  // namespace qv
