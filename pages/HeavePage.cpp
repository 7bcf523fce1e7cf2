/*
 * Shows and edits how the sonar display compensates heave, drawing on two sources: the settings
 * store for the heave source and swell constant, and the display document for the indicator line
 * and absolute-depth switches. Store edits go to channels 0 and 1 alike and are read back from
 * channel 0; document edits are made directly in its state. loadSettings fills the controls from
 * both sources and keeps the document's switches in shown_, which refresh compares with the
 * present ones to notice changes made elsewhere. Without a document the store's controls still
 * work.
 */
#include "pages/HeavePage.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "common/numeric/SaturatingInt.h"
#include "core/app/COkarn2App.h"
#include "core/app/FrameTraits.h"
#include "display/document/CSubBottomData.h"
#include "display/store/DisplaySettings.h"
#include "pages/PageFormat.h"

namespace qv {

namespace {

using H = HeavePage;

constexpr ui::ToolTipText kToolTips[] = {
    {H::Off, "No Heave compensation"},
    {H::HeaveSensor, "Compensate using heave sensor input"},
    {H::SwellFilter, "Compensate using a swell filter"},
    // The processing averages the bottom over this many pings (a larger number smooths more);
    // the key keeps its old name for the files that store it.
    {H::SwellFilterBox, "Number of pings the swell filter averages [0 - 99], 0 off"},
    {H::HeaveIndicator, "Display Heave Indicator in waterfall when checked"},
    {H::IndicatorOffset, "Number of pixels to offset the Heave Indicator"},
    {H::AbsoluteDepth, "Use Absolute Depth for primary pulse display"},
    {H::AbsoluteDepthSecondary, "Use Absolute Depth for secondary pulse display"},
};

// The heave source each radio stores.
constexpr struct {
    int id;
    int32_t source;
} kSources[] = {{H::Off, 0}, {H::HeaveSensor, 2}, {H::SwellFilter, 1}};

// The dual-pulse sonars show the secondary pulse's absolute-depth switch.
bool dualPulse(SystemType systemType) {
    return frameTraits(systemType).dualPulse;
}

}  // namespace

const ui::FormLayout& heaveLayout() {
    static const ui::FormLayout kLayout{
        {{0, "Heave Compensation", {{{H::Off, {}}}, {{H::HeaveSensor, {}}}, {{H::SwellFilter, {}}}}},
         {0,
          {},
          {{{0, "Swell Filter (pings averaged):"}, {H::SwellFilterBox, {}}, {H::SwellFilterSpin, {}}},
           {{H::HeaveIndicator, {}}},
           {{0, "Heave Indicator Offset (pixels):"}, {H::IndicatorOffset, {}}, {H::IndicatorOffsetSpin, {}}},
           {{H::AbsoluteDepthSecondary, {}}},
           {{H::AbsoluteDepth, {}}}},
          true}}};
    return kLayout;
}

// store_ is a reference and has to be bound here, so a missing service throws inside the
// initialiser list, before any control is added. The system type is read once; a later change in
// the application does not reach this page.
HeavePage::HeavePage(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services)
    : ControlBarPage(args, context),
      store_(services.displaySettings ? *services.displaySettings
                                   : throw std::invalid_argument("the heave page needs the display channels")),
      systemType_(services.app ? services.app->systemType.load()
                               : throw std::invalid_argument("the heave page needs the application")) {
    addControl(Off, ui::ControlKind::Radio, "Off");
    addControl(HeaveSensor, ui::ControlKind::Radio, "Heave Sensor");
    addControl(SwellFilter, ui::ControlKind::Radio, "Swell Filter");
    addIntegerBox(SwellFilterBox, 3);
    // These limits belong to the box alone. Spin steps go straight to writeSwellFilter, which
    // therefore clamps again.
    member(SwellFilterBox).min = kSwellFilter.lo;
    member(SwellFilterBox).max = kSwellFilter.hi;
    addSpin(SwellFilterSpin, SwellFilterBox);
    addControl(HeaveIndicator, ui::ControlKind::Check, "Heave Indicator");
    addIntegerBox(IndicatorOffset, 5);
    member(IndicatorOffset).min = kOffsetBox.lo;
    member(IndicatorOffset).max = kOffsetBox.hi;
    addSpin(IndicatorOffsetSpin, IndicatorOffset);
    addControl(AbsoluteDepth, ui::ControlKind::Check, "Absolute Depth Display");
    addControl(AbsoluteDepthSecondary, ui::ControlKind::Check, "Absolute Depth Display");
    // Hidden on all systems at first; the first refresh reveals it on a dual-pulse sonar.
    show({AbsoluteDepthSecondary}, false);
    setToolTips(kToolTips);
    loadSettings();
}

// Without a document the result keeps the defaults -1, -1 and 0. As -1 differs from both 0 and 1,
// a document that appears with both depth switches at 0 still compares as changed, and refresh
// reloads.
HeavePage::Shown HeavePage::current() const {
    Shown s;
    if (const CSubBottomData* document = displayState()) {
        const DisplayState& d = document->state();
        s.absoluteDepth = d.subBottom[0].absoluteDepthDisplay;
        s.absoluteDepthSecondary = d.subBottom[1].absoluteDepthDisplay;
        s.indicator = d.heaveIndicator;
    }
    return s;
}

void HeavePage::loadSettings() {
    const DisplayChannelSettings c0 = store_.getChannel(0);
    member(SwellFilterBox).text = formatInt3(c0.HeaveTimeConst);
    // A stored source other than 1 or 2 is shown as 0, so exactly one radio is set: a 7 in the
    // store selects Off. The stored value itself is left alone.
    const int32_t source = c0.HeaveSource == 1 || c0.HeaveSource == 2 ? c0.HeaveSource : 0;
    for (const auto& s : kSources) member(s.id).value = s.source == source ? 1 : 0;
    shown_ = current();
    // Only an exact 1 checks the depth boxes, so the -1 of a missing document leaves them clear.
    // The indicator counts as on for any nonzero value.
    member(AbsoluteDepth).value = shown_.absoluteDepth == 1 ? 1 : 0;
    member(AbsoluteDepthSecondary).value = shown_.absoluteDepthSecondary == 1 ? 1 : 0;
    member(HeaveIndicator).value = shown_.indicator != 0 ? 1 : 0;
    showOffset();
    pushPending_ = true;
}

void HeavePage::refresh() {
    if (firstRefresh_) {
        firstRefresh_ = false;
        // Revealing the control changes no value that current() compares, so the push has to be
        // requested here explicitly.
        if (dualPulse(systemType_)) {
            show({AbsoluteDepthSecondary}, true);
            pushPending_ = true;
        }
    }
    // The heave source and constant are not watched: they appear at the next loadSettings.
    if (current() != shown_) loadSettings();
    pushIfPending();
}

// Both channels must be kept equal, because loadSettings and the spin read channel 0 only.
void HeavePage::writeSource(int32_t source) {
    for (int channel : {0, 1}) {
        store_.changeChannel(channel, [&](DisplayChannelSettings& c) {
            c.HeaveSource = source;
        });
    }
}

void HeavePage::writeSwellFilter(int value) {
    // The spin relies on this clamp: with the range 0 to 99, a step up from 99 asks for 100 and
    // stays at 99, and a step down from 0 asks for -1 and stays at 0.
    value = std::clamp(value, kSwellFilter.lo, kSwellFilter.hi);
    for (int channel : {0, 1}) {
        store_.changeChannel(channel, [&](DisplayChannelSettings& c) {
            c.HeaveTimeConst = value;
        });
    }
}

void HeavePage::showSwellFilter() {
    member(SwellFilterBox).text = formatInt3(store_.getChannel(0).HeaveTimeConst);
}

// The offset is not part of Shown, so a change of it does not make refresh reload; the commit and
// spin handlers call this themselves.
void HeavePage::showOffset() {
    const CSubBottomData* document = displayState();
    member(IndicatorOffset).text = formatInt3(document ? document->state().heaveIndicatorOffset : 0);
}

void HeavePage::onCommitBox(int id, std::optional<double> value) {
    // Text that is no number changes nothing: the value in force is shown again.
    if (id == SwellFilterBox) {
        // Converting a double beyond int's range directly is undefined in C++, hence the
        // saturating step before the clamp. An entry of 150 ends as 99.
        if (value) writeSwellFilter(saturatingInt(*value));
        showSwellFilter();
    } else if (id == IndicatorOffset) {
        if (CSubBottomData* document = displayState(); value && document)
            document->state().heaveIndicatorOffset = std::clamp(saturatingInt(*value), kOffsetBox.lo, kOffsetBox.hi);
        showOffset();
    }
}

void HeavePage::onSpin(int id, int delta) {
    // Without this return a zero change would fall into the else case below and lower the value by
    // one. Only the sign of delta counts: -5 also raises by 1.
    if (delta == 0) return;
    // The up arrow reports a negative change and raises the value.
    const int step = delta < 0 ? 1 : -1;
    if (id == SwellFilterSpin) {
        writeSwellFilter(store_.getChannel(0).HeaveTimeConst + step);
        showSwellFilter();
    } else if (id == IndicatorOffsetSpin) {
        // The spin has no bound of its own (it only moves a drawn line) but the int's ends.
        if (CSubBottomData* document = displayState()) {
            // A reference, so the step lands in the document itself. The bound is tested before
            // adding because signed overflow is undefined.
            int32_t& offset = document->state().heaveIndicatorOffset;
            if (step > 0 ? offset < std::numeric_limits<int32_t>::max()
                         : offset > std::numeric_limits<int32_t>::min())
                offset += step;
        }
        showOffset();
    }
}

void HeavePage::onClick(int id) {
    for (const auto& s : kSources) {
        if (s.id == id) {
            // Only the radio that is now set writes its source. The return follows either way, so
            // the radios never reach the document code and work without a document.
            if (member(id).value != 0) writeSource(s.source);
            return;
        }
    }
    CSubBottomData* document = displayState();
    if (!document) return;
    DisplayState& d = document->state();
    const int checked = member(id).value != 0 ? 1 : 0;
    if (id == HeaveIndicator) d.heaveIndicator = static_cast<uint8_t>(checked);
    else if (id == AbsoluteDepth) d.subBottom[0].absoluteDepthDisplay = checked;
    else if (id == AbsoluteDepthSecondary) d.subBottom[1].absoluteDepthDisplay = checked;
    // Takes the page's own change into the snapshot; otherwise the next refresh would see it as a
    // change from outside and reload every control.
    shown_ = current();
}

}  // namespace qv
