/*
 * Runs five bottom-track pages from one table: a row of kPages decides which controls exist, how
 * they are laid out, which channels are written and which changes refresh looks for. The values
 * live in the display store, the general settings and the display document; shown_ is the page's
 * copy of what it last displayed. A box or spin edit is written first and then read back into
 * shown_, so a clamped value appears as stored and refresh does not take it for a change made
 * elsewhere. loadSettings replaces the whole copy and raises pushPending_ for the next refresh.
 */
#include "pages/BottomTrackPage.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "common/numeric/SaturatingInt.h"
#include "core/settings/GeneralSettings.h"
#include "display/document/CSubBottomData.h"
#include "display/store/DisplaySettings.h"
#include "pages/PageFormat.h"

namespace qv {

namespace {

using B = BottomTrackPage;
using P = ControlPageId;

// Which pair of source radios a page has. The numbers are the track-source values that onClick
// stores, so both pairs share 0 for their first radio.
enum class Source : uint8_t {
    None,
    SubBottomOrSideScan,  // "Sub-Bottom" 0, "Sidescan" 2
    PrimaryOrSecondary,   // "Primary" 0, "Secondary" 1
};

// What the page's refresh compares with the values it shows.
enum class Watch : uint8_t {
    SourceAndChannel0,     // track source, channel 0 minimum altitude and threshold
    IndicatorAndChannel0,  // indicator, offset, channel 0 tracking switch and threshold
    Channel0AndSource,     // channel 0 tracking switch and threshold, track source
    Nothing,               // changes made elsewhere appear at the next loadSettings
};

// The rows of kPages hold these arrays as spans, which own nothing, so the arrays must live as
// long as the table.
constexpr int kChannel0[] = {0};
constexpr int kChannels01[] = {0, 1};

// Expands to three table entries without a comma at the end, so each use adds its own. The
// argument must be a string literal, because neighbouring literals are joined: "Bottom" gives
// "Display Bottom Indicator in waterfall when checked".
#define QV_BOTTOM_TIPS(thing)                                                                       \
    {B::Indicator, "Display " thing " Indicator in waterfall when checked"},                        \
        {B::Offset, "Number of pixels to offset the " thing " Track Indicator [-500 - 500]"},       \
        {B::MinimumAltitude, "Minimum distance to the " thing " in meters [0 - 6000]"}
constexpr ui::ToolTipText kThresholdTip{B::Threshold, "Sub-Bottom bottom track threshold in dB [-18  -  -8]"};
constexpr ui::ToolTipText kGantorTips[] = {
    QV_BOTTOM_TIPS("Bottom"),
    kThresholdTip,
    {B::SubBottomSource, "Track using the Sub-Bottom source"},
    {B::SideScanSource, "Track using the Sidescan source"},
};
constexpr ui::ToolTipText kSBTips[] = {
    QV_BOTTOM_TIPS("Bottom"),
    kThresholdTip,
    {B::TrackBottom, "Bottom tracker active when checked"},
};
constexpr ui::ToolTipText kSBPPTips[] = {
    QV_BOTTOM_TIPS("Bottom"),
    kThresholdTip,
    {B::TrackBottom, "Bottom tracker active when checked"},
    {B::PrimarySource, "Track using the primary pulse source"},
    {B::SecondarySource, "Track using the secondary pulse source"},
};
constexpr ui::ToolTipText kSSTips[] = {QV_BOTTOM_TIPS("Bottom")};
// The under-ice sonar measures its minimum range in yards.
constexpr ui::ToolTipText kVYRTips[] = {
    {B::Indicator, "Display Ice Indicator in waterfall when checked"},
    {B::Offset, "Number of pixels to offset the Ice Track Indicator [-500 - 500]"},
    {B::MinimumAltitude, "Minimum distance to the Ice in yards [0 - 6000]"},
};
#undef QV_BOTTOM_TIPS

}  // namespace

// One row of the page table. A page keeps a reference to its row for life, so rows must be neither
// moved nor destroyed while pages exist. Empty thresholdChannels drop the threshold from the
// controls, the layout and the display alike.
struct BottomTrackPage::Spec {
    ControlPageId id;
    std::span<const int> thresholdChannels;  // none: no threshold box
    std::string_view thresholdLabel;
    std::string_view holdoffLabel;
    int holdoffChannel;  // the channel the minimum altitude is shown from
    Source source;
    Watch watch;
    bool hiddenTrackBottom;  // the template's "Track Bottom", never shown
    std::span<const ui::ToolTipText> toolTips;
};

namespace {

// Rows are found by id, so their order is free, but each id may stand only once: specOf takes the
// first match. The shown altitude comes from channel 0 or 2; writeHoldoff gives both the same
// value.
const BottomTrackPage::Spec kPages[] = {
    {P::BottomGantor, kChannel0, "Threshold for Sub-Bottom (dB):", "Minimum Altitude (M):", 0,
     Source::SubBottomOrSideScan, Watch::SourceAndChannel0, false, kGantorTips},
    {P::BottomSB, kChannel0, "Threshold (dB):", "Mininum Altitude (M):", 0, Source::None,
     Watch::IndicatorAndChannel0, true, kSBTips},
    {P::BottomSBPP, kChannels01, "Threshold (dB):", "Mininum Altitude (M):", 0, Source::PrimaryOrSecondary,
     Watch::Channel0AndSource, true, kSBPPTips},
    {P::BottomSS, {}, {}, "Minimum Altitude (M):", 2, Source::None, Watch::Nothing, false, kSSTips},
    {P::BottomVYR, {}, {}, "Minimum Range (Yards):", 2, Source::None, Watch::Nothing, false, kVYRTips},
};

// Returns null for an id without a row, which is how serves answers false without throwing.
const BottomTrackPage::Spec* specOf(ControlPageId id) {
    for (const BottomTrackPage::Spec& s : kPages) {
        if (s.id == id) return &s;
    }
    return nullptr;
}

// For callers that cannot go on without a row. The reference always points into kPages, and
// bottomTrackLayout relies on that to compute a row number.
const BottomTrackPage::Spec& checkedSpec(ControlPageId id) {
    const BottomTrackPage::Spec* spec = specOf(id);
    if (!spec) throw std::invalid_argument("not a bottom-track page");
    return *spec;
}

// Turns a missing service into an exception before a reference member is bound to it.
template <class T>
T& required(T* p, const char* what) {
    if (!p) throw std::invalid_argument(what);
    return *p;
}

// The up arrow reports a negative change and raises the value.
int stepOf(int delta) {
    // Only the sign counts: -1 and -3 both give +1, so one notification moves the value by one
    // unit. A delta of 0 would give -1, which is why onSpin rules it out first.
    return delta < 0 ? 1 : -1;
}

// Tests the same row fields as the constructor, so each control id placed here is one the page
// really adds. A condition changed in one place must be changed in the other. Id 0 stands for
// plain label text.
ui::FormLayout layoutOf(const BottomTrackPage::Spec& spec) {
    ui::LayoutGroup g{0, {}, {}, true};
    g.rows.push_back({{B::Indicator, {}}});
    if (!spec.thresholdChannels.empty())
        g.rows.push_back({{0, spec.thresholdLabel}, {B::Threshold, {}}, {B::ThresholdSpin, {}}});
    g.rows.push_back({{0, "Indicator Offset (pixels):"}, {B::Offset, {}}, {B::OffsetSpin, {}}});
    g.rows.push_back({{0, spec.holdoffLabel}, {B::MinimumAltitude, {}}, {B::MinimumAltitudeSpin, {}}});
    // The hidden check box keeps a row in the layout although the constructor turns its display
    // off.
    if (spec.hiddenTrackBottom) g.rows.push_back({{B::TrackBottom, {}}});
    ui::FormLayout layout{{std::move(g)}};
    if (spec.source == Source::SubBottomOrSideScan)
        layout.groups.push_back({0, "Track", {{{B::SubBottomSource, {}}}, {{B::SideScanSource, {}}}}});
    else if (spec.source == Source::PrimaryOrSecondary)
        layout.groups.push_back({0, "Track", {{{B::PrimarySource, {}}}, {{B::SecondarySource, {}}}}});
    return layout;
}

}  // namespace

bool BottomTrackPage::serves(ControlPageId id) {
    return specOf(id) != nullptr;
}

// Builds the layouts of all rows once, at the first call, in table order. The distance of the
// found row from the start of kPages is therefore also its layout index: the third row gives 2.
// The returned reference stays valid until the program's static objects are destroyed; an id that
// is not served throws.
const ui::FormLayout& bottomTrackLayout(ControlPageId id) {
    static const std::vector<ui::FormLayout> kLayouts = [] {
        std::vector<ui::FormLayout> out;
        for (const BottomTrackPage::Spec& s : kPages) out.push_back(layoutOf(s));
        return out;
    }();
    return kLayouts.at(static_cast<size_t>(&checkedSpec(id) - kPages));
}

const ui::FormLayout& bottomGantorLayout() {
    return bottomTrackLayout(P::BottomGantor);
}
const ui::FormLayout& bottomSBLayout() {
    return bottomTrackLayout(P::BottomSB);
}
const ui::FormLayout& bottomSBPPLayout() {
    return bottomTrackLayout(P::BottomSBPP);
}
const ui::FormLayout& bottomSSLayout() {
    return bottomTrackLayout(P::BottomSS);
}
const ui::FormLayout& bottomVYRLayout() {
    return bottomTrackLayout(P::BottomVYR);
}

// The row and both services are checked before any control is added. If one check throws, the base
// class is already complete, so its destructor still takes the page off the display document.
BottomTrackPage::BottomTrackPage(const ControlPageArgs& args, const ControlPageContext& context,
                                 const PageServices& services)
    : ControlBarPage(args, context),
      spec_(checkedSpec(args.id)),
      store_(required(services.displaySettings, "the bottom-track pages need the display channels")),
      general_(required(services.general, "the bottom-track pages need the general settings")) {
    addControl(Indicator, ui::ControlKind::Check, "Tracking Indicator");
    addIntegerBox(Offset, 5);
    member(Offset).min = kOffset.lo;
    member(Offset).max = kOffset.hi;
    addSpin(OffsetSpin, Offset);
    addRealBox(MinimumAltitude, kHoldoff.lo, kHoldoff.hi);
    addSpin(MinimumAltitudeSpin, MinimumAltitude);
    if (!spec_.thresholdChannels.empty()) {
        addRealBox(Threshold, kThreshold.lo, kThreshold.hi);
        addSpin(ThresholdSpin, Threshold);
    }
    if (spec_.hiddenTrackBottom) {
        addControl(TrackBottom, ui::ControlKind::Check, "Track Bottom");
        show({TrackBottom}, false);
    }
    if (spec_.source == Source::SubBottomOrSideScan) {
        addControl(SubBottomSource, ui::ControlKind::Radio, "Sub-Bottom");
        addControl(SideScanSource, ui::ControlKind::Radio, "Sidescan");
    } else if (spec_.source == Source::PrimaryOrSecondary) {
        addControl(PrimarySource, ui::ControlKind::Radio, "Primary");
        addControl(SecondarySource, ui::ControlKind::Radio, "Secondary");
    }
    setToolTips(spec_.toolTips);
    // Must come last: showValues looks up each control the row calls for, so they all have to
    // exist by now.
    loadSettings();
}

// Takes a fresh snapshot without touching shown_, so it serves both loading and comparing. Without
// a display document the indicator and its offset stay 0. Channel 0 supplies the threshold and
// tracking switch on every page, even where the altitude comes from channel 2.
BottomTrackPage::Shown BottomTrackPage::current() const {
    const DisplayChannelSettings c0 = store_.getChannel(0);
    Shown s;
    s.trackSource = general_.getTrackSource();
    s.threshold = c0.TrackThreshold;
    s.holdoff = store_.getChannel(spec_.holdoffChannel).Holdoff;
    s.trackEnable = c0.TrackEnable;
    if (const CSubBottomData* document = displayState()) {
        s.indicator = document->state().bottomIndicator;
        s.offset = document->state().bottomIndicatorOffset;
    }
    return s;
}

void BottomTrackPage::loadSettings() {
    shown_ = current();
    showValues();
    pushPending_ = true;
}

// Writes shown_ into the controls and reads no settings itself. Each optional control is guarded
// by the row field that made the constructor add it.
void BottomTrackPage::showValues() {
    member(Indicator).value = shown_.indicator != 0 ? 1 : 0;
    member(Offset).text = formatInt3(shown_.offset);
    if (!spec_.thresholdChannels.empty()) member(Threshold).text = formatReal(shown_.threshold, 3, 0);
    member(MinimumAltitude).text = formatReal(shown_.holdoff, 4, 2);
    if (spec_.hiddenTrackBottom) member(TrackBottom).value = shown_.trackEnable != 0 ? 1 : 0;
    if (spec_.source == Source::SubBottomOrSideScan) {
        // This pair treats every source other than 0 as side-scan, so a stored 1, the secondary
        // pulse source, also checks "Sidescan".
        member(SubBottomSource).value = shown_.trackSource == 0 ? 1 : 0;
        member(SideScanSource).value = shown_.trackSource == 0 ? 0 : 1;
    } else if (spec_.source == Source::PrimaryOrSecondary) {
        // A source this page does not offer (side-scan) checks neither radio.
        member(PrimarySource).value = shown_.trackSource == 0 ? 1 : 0;
        member(SecondarySource).value = shown_.trackSource == 1 ? 1 : 0;
    }
}

// Compares only the values the row names. A change to another value, such as the offset on the
// Gantor page, does not trigger a reload by itself but appears with the next one, since
// loadSettings takes over everything.
bool BottomTrackPage::changedElsewhere() const {
    const Shown now = current();
    // Floating values by equality: a NaN never equals, so it counts as a change.
    switch (spec_.watch) {
        case Watch::SourceAndChannel0:
            return now.trackSource != shown_.trackSource || now.holdoff != shown_.holdoff ||
                   now.threshold != shown_.threshold;
        case Watch::IndicatorAndChannel0:
            return now.indicator != shown_.indicator || now.offset != shown_.offset ||
                   now.trackEnable != shown_.trackEnable || now.threshold != shown_.threshold;
        case Watch::Channel0AndSource:
            return now.trackEnable != shown_.trackEnable || now.threshold != shown_.threshold ||
                   now.trackSource != shown_.trackSource;
        case Watch::Nothing:
            return false;
    }
    return false;
}

// Reloading comes before the greying, so the greyed controls still follow the values in force.
// locked_ is never cleared, which makes the greying and its push happen once per page object; a
// page created after the lock was set greys at its first refresh. The indicator and offset
// controls stay usable.
void BottomTrackPage::refresh() {
    if (changedElsewhere()) loadSettings();
    // Once a topside peer has sent bottom-track settings they hold for the rest of the run.
    if (spec_.source == Source::SubBottomOrSideScan && !locked_ && general_.remoteTrackLock.load() != 0) {
        locked_ = true;
        enable({Threshold, ThresholdSpin, MinimumAltitude, MinimumAltitudeSpin, SubBottomSource, SideScanSource},
               false);
        // The reload above may not have run, so the new enabled state asks for its own push.
        pushPending_ = true;
    }
    pushIfPending();
}

// Gives every channel of the row the same clamped value and flags each as changed. On a page
// without a threshold the span is empty and nothing is written.
void BottomTrackPage::writeThreshold(float value) {
    value = std::clamp(value, kThreshold.lo, kThreshold.hi);
    for (int channel : spec_.thresholdChannels) {
        store_.changeChannel(channel, [&](DisplayChannelSettings& c) {
            c.TrackThreshold = value;
            c.trackChanged = 1;
        });
    }
}

// Writes five channels whichever one the page displays, so pages showing channel 0 and pages
// showing channel 2 agree. Each channel is changed on its own, so a reader may briefly find the
// new altitude on some channels and the old one on others.
void BottomTrackPage::writeHoldoff(float value) {
    value = std::clamp(value, kHoldoff.lo, kHoldoff.hi);
    for (int channel : kHoldoffChannels) {
        store_.changeChannel(channel, [&](DisplayChannelSettings& c) {
            c.Holdoff = value;
            c.trackChanged = 1;
        });
    }
}

// The offset belongs to the display document; without one the edit is dropped and showOffset puts
// the old number back.
void BottomTrackPage::writeOffset(int value) {
    if (CSubBottomData* document = displayState())
        document->state().bottomIndicatorOffset = std::clamp(value, kOffset.lo, kOffset.hi);
}

// Reads the store rather than reusing the typed number, so the box shows the value after clamping.
// Updating shown_ as well keeps the next refresh from reloading the page for its own edit.
void BottomTrackPage::showThreshold() {
    shown_.threshold = store_.getChannel(0).TrackThreshold;
    member(Threshold).text = formatReal(shown_.threshold, 3, 0);
}

void BottomTrackPage::showHoldoff() {
    shown_.holdoff = store_.getChannel(spec_.holdoffChannel).Holdoff;
    member(MinimumAltitude).text = formatReal(shown_.holdoff, 4, 2);
}

// Without a document shown_ keeps its offset, and the typed text is replaced by that.
void BottomTrackPage::showOffset() {
    if (const CSubBottomData* document = displayState()) shown_.offset = document->state().bottomIndicatorOffset;
    member(Offset).text = formatInt3(shown_.offset);
}

// Each box is shown again whether or not a number was given, which also restores the standard
// number format.
void BottomTrackPage::onCommitBox(int id, std::optional<double> value) {
    // Text that is no number changes nothing: the value in force is shown again.
    switch (id) {
        case Threshold:
            if (value) writeThreshold(static_cast<float>(*value));
            return showThreshold();
        case MinimumAltitude:
            if (value) writeHoldoff(static_cast<float>(*value));
            return showHoldoff();
        case Offset:
            if (value) writeOffset(saturatingInt(*value));
            return showOffset();
        default:
            return;
    }
}

// Steps start from the stored value, not from text still being typed in the box. The box is shown
// again even without movement.
void BottomTrackPage::onSpin(int id, int delta) {
    // A notification without movement writes nothing.
    const bool moved = delta != 0;
    switch (id) {
        case ThresholdSpin:
            // Channel 0 is the base for all threshold channels, so a step also brings them
            // together: with -12 on channel 0 and -10 on channel 1, one step up on the two-channel
            // page writes -11 to both, if the range allows it.
            if (moved) writeThreshold(store_.getChannel(0).TrackThreshold + static_cast<float>(stepOf(delta)));
            return showThreshold();
        case MinimumAltitudeSpin:
            if (moved) writeHoldoff(store_.getChannel(spec_.holdoffChannel).Holdoff + static_cast<float>(stepOf(delta)));
            return showHoldoff();
        case OffsetSpin:
            // From the value in force brought into the range first: a stored value at an end of
            // the int range must not overflow.
            if (moved && displayState())
                writeOffset(std::clamp(displayState()->state().bottomIndicatorOffset, kOffset.lo, kOffset.hi) +
                            stepOf(delta));
            return showOffset();
        default:
            return;
    }
}

void BottomTrackPage::onClick(int id) {
    switch (id) {
        case Indicator:
            // Without a document the click changes only shown_. On a page that watches the
            // indicator, the next refresh then finds 0 in force and clears the check again.
            shown_.indicator = member(Indicator).value != 0 ? 1 : 0;
            if (CSubBottomData* document = displayState()) document->state().bottomIndicator = shown_.indicator;
            return;
        case SubBottomSource:
        case PrimarySource:
            // Only a radio that is now checked stores its source; a notification from one being
            // cleared must not overwrite the new choice.
            if (member(id).value != 0) general_.setTrackSource(0);
            break;
        case SideScanSource:
            if (member(id).value != 0) general_.setTrackSource(2);
            break;
        case SecondarySource:
            if (member(id).value != 0) general_.setTrackSource(1);
            break;
        default:
            return;
    }
    // Read back so that refresh does not see the page's own choice as a change made elsewhere.
    shown_.trackSource = general_.getTrackSource();
}

}  // namespace qv
