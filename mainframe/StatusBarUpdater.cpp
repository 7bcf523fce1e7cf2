// The main frame's status bars: the two status lines every call, and by the call counter the
// indicator panes, the sonar health evaluation and the sonar's health query.
#include "mainframe/StatusBarUpdater.h"

#include <QString>
#include <algorithm>
#include <vector>

#include "common/numeric/SaturatingInt.h"
#include "core/app/COkarn2App.h"
#include "core/app/FrameTraits.h"
#include "core/settings/GeneralSettings.h"
#include "core/settings/StorageAccess.h"
#include "core/settings/StorageStatus.h"
#include "display/document/CSubBottomData.h"
#include "mainframe/CColorStatusBar.h"
#include "alarms/StatusMonitor.h"
#include "mainframe/StatusLine.h"
#include "core/sonarif/SonarAccess.h"

namespace qv {

namespace {

// The indexes of shownPaneState.
enum ShownPane { kSonarPane, kGpsPane, kRecordPane, kNetPane, kPowerPane, kAgcPane, kBathymetryPane, kSpeedPane };
// The Record pane's state while recording with the disk behind: the record state plus this
// (no record state is near it).
constexpr int kRecordBehindState = 10;

// The sonar slots the Sonar and Power panes judge, by the display layout.
std::vector<int> usedSlotsOf(int displayLayout) {
    // Layouts 4 and 5 use slot 0 alone, 9 leaves slot 0 out and 10 takes all four. The other
    // layouts, unknown ones included, fall back to the pair 1 and 2.
    switch (displayLayout) {
        case 4: case 5: return {0};
        case 9: return {1, 2, 3};
        case 10: return {0, 1, 2, 3};
        default: return {1, 2};
    }
}

}  // namespace

StatusBarUpdater::StatusBarUpdater(COkarn2App& app, StatusBarSources sources, Hooks hooks)
    : app_(app), sources_(std::move(sources)), hooks_(std::move(hooks)) {}

// The updater does not own the bars. Either pointer may be null, and the code that writes to a bar
// tests for it.
void StatusBarUpdater::setBars(CColorStatusBar* main, CColorStatusBar* second) {
    main_ = main;
    second_ = second;
}

const CSubBottomData* StatusBarUpdater::document() const {
    return hooks_.document ? hooks_.document() : nullptr;
}

void StatusBarUpdater::openReadout(ChildRow row) {
    if (hooks_.openReadout) hooks_.openReadout(row);
}

void StatusBarUpdater::update() {
    const CSubBottomData* doc = document();
    // This return comes before the call counter is advanced, so without a document or one of these
    // three sources the health evaluation and the health query pause as well.
    if (!doc || !sources_.alarms || !sources_.storage || !sources_.general) return;
    // The type is loaded once, so that the line contents and the layout traits of one update
    // belong to the same system even if the setting changes meanwhile.
    const SystemType systemType = app_.systemType.load();
    const StatusLineTraits& traits = frameTraits(systemType).status;

    StatusInputs in;
    in.systemType = systemType;
    in.latest = doc->latest();
    in.subBottom = doc->subBottomValues();
    const StatusSnapshot snapshot = sources_.alarms->getStatusSnapshot();
    // The even entries are read. They match channel 0 in the 2 * slot + channel numbering that
    // updateSignalPane uses for the peaks.
    in.pingSB = snapshot.pingNumber[0];
    in.pingSSL = snapshot.pingNumber[2];
    in.pingSSH = snapshot.pingNumber[4];
    in.pingSSV = snapshot.pingNumber[6];
    const StorageStatus storage = sources_.storage->getStorageStatus();
    in.freeBytes = storage.freeDiskSpace;
    in.recordBehind = storage.recordBehind;
    in.recordLagMs = storage.recordLagMs;
    in.recordLagBytes = storage.recordLagBytes;
    in.pingsNotRecordedBehind = storage.pingsNotRecordedBehind;
    in.peerRecordDir = sources_.storage->peerRecordDir();
    in.peerRecordDirFailed = sources_.storage->peerRecordDirFailed();
    // The record is written on another thread, so it is fetched once here and the lines are
    // composed from that copy in the inputs.
    in.survey = latestExternalMessage_->get();
    const GeneralSettings& general = *sources_.general;
    in.markNumber = general.MarkNumber.load();
    in.pressureSource = general.PressureSource.load();
    in.arrayOffset = general.arrayOffset.load();
    in.pressureSensorOffset = general.pressureSensorOffset.load();
    in.bathymetric = app_.bathyFrequency != 0;
    // One transmitting slot among those of the layout is enough. Without a sonar source the field
    // keeps the default of StatusInputs.
    if (sources_.sonar) {
        in.transmitting = false;
        for (int slot : usedSlotsOf(app_.displayLayout))
            in.transmitting = in.transmitting || sources_.sonar->getSubsystemConfig(slot).SonarOn != 0;
    }
    if (traits.oneStatusBar && sources_.surveyUnits) in.team = sources_.surveyUnits();
    if (hooks_.cursor) in.cursor = hooks_.cursor();

    const StatusLines lines = composeStatusLines(in);
    // With one bar only lineA is shown. With two, lineA goes to the second bar and lineB to the
    // main one, whose other panes are the indicators.
    if (traits.oneStatusBar) {
        if (main_) main_->setPaneText(0, QString::fromStdString(lines.lineA));
    } else {
        if (second_) second_->setPaneText(0, QString::fromStdString(lines.lineA));
        if (main_) main_->setPaneText(0, QString::fromStdString(lines.lineB));
    }

    // The counter is advanced first, so the first call has tick 1 and paints the panes at once.
    // The first health query follows at call 10 and the first evaluation at call 20. Twenty calls
    // make up the 4 s cycle, which is 0.2 s a call.
    const int tick = ++state_.statusTick % 20;
    const auto indicatorPanes = [&] {
        switch (traits.panes) {
            case IndicatorPanes::Record: updateRecordPanes(); break;
            case IndicatorPanes::Link: updateLinkPanes(); break;
            case IndicatorPanes::Sonar: updateSonarPanes(); break;
        }
    };
    // The evaluation runs one call before the panes of tick 1, so the Bathymetry pane then reads a
    // fresh engineInputMissing result. The query at tick 10 leaves ten calls for an answer before
    // the next evaluation.
    if (tick == 0) {
        if (healthEvaluation_) healthEvaluation_();
    } else if (tick == 1 || tick == 11) {
        indicatorPanes();
    } else if (tick == 10) {
        // A negative slot in the traits means that this system type gets no health query.
        if (traits.healthQuerySlot >= 0) requestSonarHealth(traits.healthQuerySlot);
    }
    // The Record pane says at once that the disk fell behind or caught up.
    if (storage.recordBehind != behindShown_) {
        behindShown_ = storage.recordBehind;
        // On ticks 1 and 11 the panes were already refreshed above, so a second pass would be
        // wasted.
        if (tick != 1 && tick != 11) indicatorPanes();
    }
}

void StatusBarUpdater::requestSonarHealth(int slot) {
    if (!sources_.sonar) return;
    // The sonar facade clears the flag when it sends the query.
    sources_.sonar->changeSlot(slot, [](SubsystemConfig& c) { c.HealthQueryRequest = 1; });
}

// --- Indicator panes ---

void StatusBarUpdater::resyncPaneColours() {
    // Without a bar there is no pane to repaint.
    if (!main_) return;
    // The colours are compared with those last applied, so an unchanged palette costs nothing and
    // leaves the shown states alone.
    const Rgb face = main_->faceColour();
    const Rgb text = main_->textColour();
    if (face == state_.shownFaceColour && text == state_.shownTextColour) return;
    state_.shownFaceColour = face;
    state_.shownTextColour = text;
    if (main_)
        if (CStatusPaneInfo* info = main_->getPaneInfo(0)) info->textColour = text;
    // This is the same mark that StatusBarState starts with. It differs from the states the panes
    // use, so the next showPane of each slot gets past the unchanged-state test and repaints in
    // the new colours. Pane 0 has no such state, which is why its text colour is set directly
    // above.
    state_.shownPaneState.fill(-1000);
}

// Callers run resyncPaneColours first, because the Normal and Green looks take their text colour
// from shownTextColour. The state number, not the text or the look, decides whether a pane is
// repainted, so two displays that must differ need different numbers.
void StatusBarUpdater::showPane(int index, int slot, int state, PaneLook look, const char* text, bool force) {
    // Pane 0 holds the status line and is refused here. A pane the bar does not have is dropped
    // before its state is stored, so it is not mistaken for one already shown.
    if (!main_ || index < 1 || index >= main_->paneCount()) return;
    const QString shown = QString::fromLatin1(text);
    // A pane without a shown state (slot -1) is rewritten on every call.
    if (slot >= 0) {
        int& last = state_.shownPaneState[static_cast<size_t>(slot)];
        // force repaints a pane although its state number is the same, for a look that depends on
        // something outside the number.
        if (last == state && !force) return;
        last = state;
    }
    CStatusPaneInfo* info = main_->getPaneInfo(index);
    if (info) {
        switch (look) {
            case PaneLook::Normal: info->fill = false; info->textColour = state_.shownTextColour; break;
            case PaneLook::Red: info->fill = true; info->background = kPaneRed; info->textColour = 0xFFFFFF; break;
            case PaneLook::Yellow: info->fill = true; info->background = kPaneYellow; info->textColour = 0; break;
            case PaneLook::Green:
                info->fill = true;
                info->background = kPaneGreen;
                info->textColour = state_.shownTextColour;
                break;
        }
    }
    main_->setPaneText(index, shown);
    main_->update();
}

// Adds the altitude alarm to the caller's bits and opens the readouts of the active alarms. It
// runs with every refresh of the sonar panes, so a readout closed by the user is asked for again
// while its alarm lasts.
void StatusBarUpdater::altitudeAlarm(uint32_t& alarmBits) {
    const AlertSettings alerts = sources_.alarms->getAlertSettings();
    bool sound = false;
    const CSubBottomData* doc = document();
    const double altitude = doc ? doc->latest().altitude / 1000.0 : 0.0;
    // An altitude of 0, which also stands for no document, raises no alarm. The stored value is
    // divided by 1000 first: 4500 becomes 4.5 and is below a level of 5.
    if (alerts.altitudeEnable && altitude > 0 && altitude < static_cast<double>(alerts.altitudeLevel)) {
        alarmBits |= AlarmAltitude;
        sound = alerts.altitudeAudible != 0;
        openReadout(ChildRow::FloatingAltitude);
    }
    // Called on every pass with the fresh result, so the sound request is withdrawn once the
    // altitude is back above the level or the alarm is disabled.
    sources_.alarms->setExternalAlarmSound(sound);

    // Pitch and roll share one readout, but each bit counts only with its own enable setting.
    // Depth below accepts either of its two settings.
    if (((alarmBits & AlarmPitch) && alerts.pitchEnable) || ((alarmBits & AlarmRoll) && alerts.rollEnable))
        openReadout(ChildRow::FloatingPitchRoll);
    if ((alarmBits & AlarmDepth) && (alerts.depthEnable || alerts.minDepthEnable))
        openReadout(ChildRow::FloatingDepth);
}

void StatusBarUpdater::updateSonarPanes() {
    if (!sources_.alarms || !sources_.storage) return;
    const StatusLineTraits& traits = frameTraits(app_.systemType.load()).status;
    const StorageStatus storage = sources_.storage->getStorageStatus();
    uint32_t alarmBits = sources_.alarms->getAlarmFlags();

    const std::vector<int> usedSlots = usedSlotsOf(app_.displayLayout);
    // All four slots are read once, so the panes of this pass judge the same configurations.
    // Without a sonar source they stay at their defaults.
    std::array<SubsystemConfig, 4> configs{};
    if (sources_.sonar)
        for (int slot = 0; slot < 4; ++slot) configs[static_cast<size_t>(slot)] = sources_.sonar->getSubsystemConfig(slot);
    auto pinging = [&](int slot) { return configs[static_cast<size_t>(slot)].SonarOn != 0; };

    altitudeAlarm(alarmBits);

    int pingingCount = 0;
    for (int slot : usedSlots) pingingCount += pinging(slot) ? 1 : 0;
    // A pinging slot of the layout outranks playback: the panes then describe the live sonar even
    // if a file is playing.
    const bool playback = pingingCount == 0 && storage.playbackState == StorageStatus::kPlaybackPlaying;

    // Must come before the first showPane of the pass, since it sets the normal text colour and
    // may reset the shown states.
    resyncPaneColours();

    // Sonar.
    if (playback) showPane(1, kSonarPane, -2, PaneLook::Yellow, "Playback");
    else if (pingingCount == 0) showPane(1, kSonarPane, 0, PaneLook::Red, "Sonar: OFF");
    else showPane(1, kSonarPane, 1, PaneLook::Normal, "Sonar: ON");

    // GPS or bathymetry.
    if (app_.bathyFrequency != 0) {
        int state = 0;
        // Switched-off processing is tested first and hides a missing input. If neither source is
        // set, the state stays 0 and the pane reads ON.
        if (sources_.bathymetryProcessing && !sources_.bathymetryProcessing()) state = 2;
        else if (engineInputMissing_ && engineInputMissing_()) state = 1;
        if (state == 2) showPane(2, kBathymetryPane, 2, PaneLook::Red, "Bathymetry: OFF");
        else if (state == 1) showPane(2, kBathymetryPane, 1, PaneLook::Red, "Bathymetry: ERR");
        else showPane(2, kBathymetryPane, 0, PaneLook::Normal, "Bathymetry: ON");
    } else {
        // Playback shifts the state by 20, so the same freshness counts as a new state when
        // playback starts or ends. Freshness 0 is a red OFF live, but becomes -20 and a plain OFF
        // in playback; 1 becomes -19 and stays ERR. While live, a valid position in the latest
        // data overrides the freshness with 2.
        int state = sources_.navigationFreshness ? sources_.navigationFreshness() : 0;
        const CSubBottomData* doc = document();
        if (playback) state -= 20;
        else if (pingingCount > 0 && doc && doc->latest().positionValid) state = 2;
        if (state == 1 || state == -19) showPane(2, kGpsPane, state, PaneLook::Red, "GPS: ERR");
        else if (state == 2 || state == -18) showPane(2, kGpsPane, state, PaneLook::Normal, "GPS: ON");
        else if (state == -20) showPane(2, kGpsPane, state, PaneLook::Normal, "GPS: OFF");
        else showPane(2, kGpsPane, state, PaneLook::Red, "GPS: OFF");
    }

    // Record.
    const int record = storage.recordState - (playback ? 200 : 0);
    // Playback lowers the record state by 200, so recording reads 0 live and -200 in playback. A
    // stopped recorder is 4 live, shown red, and -196 in playback, shown plain.
    const bool diskAlarm = (alarmBits & AlarmDiskNearlyFull) != 0;
    // Tested before the plain ON case, which has the same record number. Adding 10 gives 10 or
    // -190, so falling behind and catching up both change the pane's state.
    if ((record == 0 || record == -200) && storage.recordBehind)
        showPane(3, kRecordPane, record + kRecordBehindState, PaneLook::Red, "Record: BEHIND");
    else if (record == 0 || record == -200)
        showPane(3, kRecordPane, record, diskAlarm ? PaneLook::Yellow : PaneLook::Normal, "Record: ON ", diskAlarm);
    else if (record == 3 || record == -197) showPane(3, kRecordPane, record, PaneLook::Red, "Record: ERROR");
    else if (record == 4) showPane(3, kRecordPane, record, PaneLook::Red, "Record: OFF");
    else if (record == -196) showPane(3, kRecordPane, record, PaneLook::Normal, "Record: OFF");
    else showPane(3, kRecordPane, record, PaneLook::Red, "Record: ERROR");

    // NET, and the flag the topside command link reports to its peers.
    const bool linkUp = sources_.commandLinkUp && sources_.commandLinkUp();
    // Stored on every refresh, not only on a change. A missing link callback counts as a link that
    // is down.
    if (sources_.general) sources_.general->sonarNetworkFlag.store(linkUp ? 1 : 0);
    if (linkUp) showPane(4, kNetPane, 1, PaneLook::Normal, "NET: ON ");
    else showPane(4, kNetPane, 0, PaneLook::Red, "NET: OFF ");

    // Power (the survey edition: speed).
    if (traits.surveySpeedPane) {
        // Validity is tested before the limit, so an old speed value is not judged. Without a
        // limit source the maximum is 0 and a valid speed above 0 reads Fast.
        const CSubBottomData* doc = document();
        const LatestValues latest = doc ? doc->latest() : LatestValues{};
        const float maximum = sources_.maximumSpeedKnots ? sources_.maximumSpeedKnots() : 0.0f;
        if (!latest.speedValid) showPane(5, kSpeedPane, 0, PaneLook::Yellow, "Speed: None");
        else if (latest.speed > maximum) showPane(5, kSpeedPane, 2, PaneLook::Red, "Speed: Fast");
        else showPane(5, kSpeedPane, 1, PaneLook::Normal, "Speed: Good");
        // Pane 5 is the last one in this edition: power, signal and AGC are not shown.
        return;
    }
    const int layout = app_.displayLayout;
    // The optional panes close up from the left. Layout 9 with all of them puts power in 5, signal
    // in 6 and AGC in 7; layout 3 has no power pane, so signal takes 5 and AGC 6.
    int next = 5;
    if (layout != 3 && layout != 7 && layout >= 1 && layout <= 10) {
        updatePowerPane(saturatingInt(powerOfSlots(configs, usedSlots, layout)), 5);
        next = 6;
    }
    if (traits.signalPane != SignalPane::None) updateSignalPane(traits.signalPane, configs, next++);
    // AGC follows the pulse mode only where the signal pane does too, so both panes judge by the
    // same rule.
    if (traits.agcPane) updateAgcPane(traits.signalPane == SignalPane::PulseMode, configs, playback, next);
}

// Gives the power figure that updatePowerPane turns into words. When none of the slots concerned
// pings, the figure is lowered by 200 or set to -200: a configured power of 100 becomes -100 and
// reads as a plain OFF instead of a red LOW.
float StatusBarUpdater::powerOfSlots(const std::array<SubsystemConfig, 4>& configs, const std::vector<int>& usedSlots,
                               int layout) const {
    auto pinging = [&](int slot) { return configs[static_cast<size_t>(slot)].SonarOn != 0; };
    float power = 0;
    auto pulsePower = [&](int slot) { return configs[static_cast<size_t>(slot)].PulsePower[0]; };
    if (layout == 4 || layout == 5) {
        power = pinging(0) ? pulsePower(0) : pulsePower(0) - 200;
    } else if (layout == 9 || layout == 10) {
        // any marks that a first pinging slot was found. Without it the starting 0 would win each
        // minimum over positive powers.
        bool any = false;
        float least = 0;
        for (int slot : usedSlots)
            if (pinging(slot)) {
                least = any ? std::min(least, pulsePower(slot)) : pulsePower(slot);
                any = true;
            }
        // No pinging slot, or a least power above 100, gives -200.
        power = !any || least > 100 ? -200 : least;
    } else if (pinging(1) || pinging(2)) {
        // With both slots pinging the weaker one counts, so that a low power is not hidden by the
        // other. With one pinging, the idle slot's setting is ignored.
        power = pinging(1) && pinging(2) ? std::min(pulsePower(1), pulsePower(2))
                                         : pulsePower(pinging(1) ? 1 : 2);
    } else {
        power = std::min(pulsePower(1), pulsePower(2)) - 200;
    }
    return power;
}

// Finds the lowest and highest channel peak of the pinging slots the rule allows, then turns the
// pair into one verdict.
void StatusBarUpdater::updateSignalPane(SignalPane rule, const std::array<SubsystemConfig, 4>& configs, int index) {
    const StatusSnapshot snapshot = sources_.alarms->getStatusSnapshot();
    auto pinging = [&](int slot) { return configs[static_cast<size_t>(slot)].SonarOn != 0; };
    // The peaks of a side-scan slot's two channels (snapshot slots 2 and 3 for slot 1 ...).
    auto peak = [&](int slot, int channel) {
        return static_cast<int64_t>(snapshot.peakValue[static_cast<size_t>(2 * slot + channel)]);
    };
    int64_t low = 0;
    int64_t high = 0;
    bool any = false;
    if (rule == SignalPane::PulseMode) {
        // Starts above the limits tested below, so that the first peak read replaces it.
        low = 32770;
        high = 0;
        for (int slot : {1, 2}) {
            if (!pinging(slot)) continue;
            any = true;
            for (int channel : {0, 1}) {
                low = std::min(low, peak(slot, channel));
                high = std::max(high, peak(slot, channel));
            }
        }
    } else {
        // Only the first pinging slot counts here, unlike the pulse-mode branch, which merges
        // slots 1 and 2. Setting any ends the loop.
        const int last = rule == SignalPane::FirstPingingThirdSlot ? 3 : 2;
        for (int slot = 1; slot <= last && !any; ++slot) {
            if (!pinging(slot)) continue;
            any = true;
            low = std::min(peak(slot, 0), peak(slot, 1));
            high = std::max(peak(slot, 0), peak(slot, 1));
        }
    }
    if (!any) {
        showPane(index, -1, 0, PaneLook::Normal, "Signal: NONE");
        return;
    }
    const int64_t maximum = rule == SignalPane::PulseMode ? 32765 : 32766;
    PaneLook look = PaneLook::Normal;
    const char* text = "Signal: GOOD";
    // The order matters: the high peak is judged before the low one, so a channel at the limit
    // reads MAX even if its neighbour is silent. With high at 30000 or less, a low of 19 reads
    // NONE, 20 to 1999 LOW and 2000 GOOD; a high of 30001 is already HIGH.
    if (high >= maximum) { look = PaneLook::Red; text = "Signal: MAX"; }
    else if (high > 30000) { look = PaneLook::Yellow; text = "Signal: HIGH"; }
    else if (low < 20) { look = PaneLook::Red; text = "Signal: NONE"; }
    else if (low <= 1999) { look = PaneLook::Yellow; text = "Signal: LOW"; }
    // Without pulse mode 1 the levels are not comparable: only a good signal is told.
    const bool judged = configs[1].PulseMode == 1 || configs[2].PulseMode == 1;
    if (rule == SignalPane::PulseMode && !judged && look != PaneLook::Normal) {
        look = PaneLook::Normal;
        text = "Signal: NA";
    }
    showPane(index, -1, 0, look, text);
}

void StatusBarUpdater::updateAgcPane(bool byPulseMode, const std::array<SubsystemConfig, 4>& configs, bool playback, int index) {
    int agc = configs[1].AGC[0];
    // Slot 1 is preferred if both slots are in pulse mode 1. With neither, -100 stands for no
    // applicable setting and reads as a plain OFF.
    if (byPulseMode) agc = configs[1].PulseMode == 1 ? configs[1].AGC[0] : configs[2].PulseMode == 1 ? configs[2].AGC[0] : -100;
    // Keeps playback apart from live: AGC 0 is a red OFF live but becomes -200 and a plain OFF,
    // while 1 becomes -199 and stays ON.
    if (playback) agc -= 200;
    if (agc == 0) showPane(index, kAgcPane, agc, PaneLook::Red, "AGC: OFF");
    else if (agc == 1 || agc == -199) showPane(index, kAgcPane, agc, PaneLook::Normal, "AGC: ON");
    else if (agc == -200 || agc == -100 || agc == -300) showPane(index, kAgcPane, agc, PaneLook::Normal, "AGC: OFF");
}

// The bands are 100 and above FULL, 1 to 99 a red LOW, 0 a red OFF, -1 to -200 a plain OFF for a
// sonar that is not pinging, and anything lower ERROR. The number itself is the state, so a change
// from 40 to 50 repaints the same text.
void StatusBarUpdater::updatePowerPane(int value, int index) {
    if (value == state_.shownPaneState[kPowerPane]) return;
    if (value >= 100) showPane(index, kPowerPane, value, PaneLook::Normal, "Power: FULL");
    else if (value >= 1) showPane(index, kPowerPane, value, PaneLook::Red, "Power: LOW");
    else if (value == 0) showPane(index, kPowerPane, value, PaneLook::Red, "Power: OFF");
    else if (value >= -200) showPane(index, kPowerPane, value, PaneLook::Normal, "Power: OFF");
    else showPane(index, kPowerPane, value, PaneLook::Red, "Power: ERROR");
}

// The pane order differs from updateSonarPanes: NET is pane 1 here and GPS pane 2. A missing
// freshness source counts as 0 and reads OFF.
void StatusBarUpdater::updateLinkPanes() {
    resyncPaneColours();
    const int fresh = sources_.navigationFreshness ? sources_.navigationFreshness() : 0;
    if (fresh == 1 || fresh == -19) showPane(2, kGpsPane, fresh, PaneLook::Red, "GPS: ERR");
    else if (fresh == 2 || fresh == -18) showPane(2, kGpsPane, fresh, PaneLook::Normal, "GPS: ON");
    else showPane(2, kGpsPane, fresh, PaneLook::Red, "GPS: OFF");
    const bool linkUp = sources_.commandLinkUp && sources_.commandLinkUp();
    if (sources_.general) sources_.general->sonarNetworkFlag.store(linkUp ? 1 : 0);
    if (linkUp) showPane(1, kNetPane, 1, PaneLook::Green, "NET: ON ");
    else showPane(1, kNetPane, 0, PaneLook::Red, "NET: OFF ");
}

void StatusBarUpdater::updateRecordPanes() {
    if (!sources_.alarms || !sources_.storage) return;
    resyncPaneColours();
    const StorageStatus storage = sources_.storage->getStorageStatus();
    int pinging = 0;
    // All four slots are counted here, whatever the display layout, while updateSonarPanes looks
    // only at the slots of its layout.
    if (sources_.sonar)
        for (int slot = 0; slot < 4; ++slot) pinging += sources_.sonar->getSubsystemConfig(slot).SonarOn != 0 ? 1 : 0;
    const bool playback = pinging == 0 && storage.playbackState == StorageStatus::kPlaybackPlaying;
    // While a slot is pinging neither branch applies, and pane 1 keeps what it last showed.
    if (playback) showPane(1, kSonarPane, 1, PaneLook::Normal, "Playback: ON");
    else if (pinging == 0) showPane(1, kSonarPane, 0, PaneLook::Yellow, "Playback: OFF");

    // Playback raises the state by 200 here, where updateSonarPanes lowers it, so the case numbers
    // of the two methods are not interchangeable: recording reads 0 or 200, and 10 or 210 when the
    // disk is behind. A stopped recorder is plain at 4 and red at 204.
    const int record = storage.recordState + (playback ? 200 : 0);
    const bool diskAlarm = (sources_.alarms->getAlarmFlags() & AlarmDiskNearlyFull) != 0;
    if ((record == 0 || record == 200) && storage.recordBehind)
        showPane(2, kRecordPane, record + kRecordBehindState, PaneLook::Red, "Record: BEHIND");
    else if (record == 0 || record == 200)
        showPane(2, kRecordPane, record, diskAlarm ? PaneLook::Yellow : PaneLook::Normal, "Record: ON ", diskAlarm);
    else if (record == 3 || record == 203) showPane(2, kRecordPane, record, PaneLook::Red, "Record: ERROR");
    else if (record == 4) showPane(2, kRecordPane, record, PaneLook::Normal, "Record: OFF");
    else if (record == 204) showPane(2, kRecordPane, record, PaneLook::Red, "Record: OFF");
    else showPane(2, kRecordPane, record, PaneLook::Red, "Record: ERROR");
}

}  // namespace qv
