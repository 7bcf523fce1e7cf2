#pragma once
// The main frame's status bars as the periodic update fills them: the two status lines every
// call, and by the call counter the indicator panes (every 2 s), the sonar health evaluation
// and the sonar's health query (every 4 s). A pane is rewritten only when its state changed
// (or the palette did). It keeps the latest survey status record the status line shows (the
// slot is filled on the survey receiver's thread).
//
// User-interface thread only, except the survey slot.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app/FrameTraits.h"
#include "core/sonar/SubsystemConfig.h"
#include "mainframe/ChildWindowTable.h"
#include "mainframe/LatestMessageSlot.h"
#include "mainframe/StatusLine.h"

namespace qv {

class CColorStatusBar;
class COkarn2App;
class CSubBottomData;
class GeneralSettings;
class SonarAccess;
class StatusMonitor;
class StorageAccess;
struct StorageStatus;

// What the status bar shows: the alarm processor's ping numbers and alarms, the recorder's
// states and free space, the settings of the status items, the navigation freshness (2 fresh,
// 1 time only, 0 none, 3 no port), the team edition's survey units. None of the first three:
// the status bar is not updated.
struct StatusBarSources {
    StatusMonitor* alarms = nullptr;
    StorageAccess* storage = nullptr;
    GeneralSettings* general = nullptr;
    // The slots' transmit states and power, and the health query.
    SonarAccess* sonar = nullptr;
    // Whether the sonar command link is connected.
    std::function<bool()> commandLinkUp;
    std::function<int()> navigationFreshness;
    std::function<std::optional<SurveyUnits>()> surveyUnits;
    // The team edition's maximum survey speed (knots), and the bathymetry processing switch.
    std::function<float()> maximumSpeedKnots;
    std::function<bool()> bathymetryProcessing;
};

// What the updater last showed, so it repaints only what changed.
struct StatusBarState {
    int statusTick = 0;
    uint32_t shownFaceColour = 0;
    uint32_t shownTextColour = 0;
    std::array<int, 8> shownPaneState{-1000, -1000, -1000, -1000, -1000, -1000, -1000, -1000};
};

class StatusBarUpdater {
public:
    struct Hooks {
        // The display document whose latest values the lines show; none: nothing is updated.
        std::function<const CSubBottomData*()> document;
        // Opens a floating readout an alarm asks for (an open one stays).
        std::function<void(ChildRow)> openReadout;
        // The waterfall cursor readout, refreshed on every update; none: the item is empty.
        std::function<std::optional<CursorReadout>()> cursor;
    };

    StatusBarUpdater(COkarn2App& app, StatusBarSources sources, Hooks hooks);
    StatusBarUpdater(const StatusBarUpdater&) = delete;
    StatusBarUpdater& operator=(const StatusBarUpdater&) = delete;

    // The bars, once the frame made them (the second may stay none).
    void setBars(CColorStatusBar* main, CColorStatusBar* second);
    // The sonar health evaluation the update runs every 4 s.
    void setHealthEvaluation(std::function<void()> evaluate) { healthEvaluation_ = std::move(evaluate); }
    // Whether the bathymetry engine misses its roll or sound velocity input (as the health
    // evaluation last judged it, its warning open or not): the Bathymetry pane reads
    // "Bathymetry: ERR" for as long as it does.
    void setEngineInputMissing(std::function<bool()> missing) { engineInputMissing_ = std::move(missing); }

    // The periodic update: the lines, and by the call counter the panes, the health
    // evaluation and the health query.
    void update();
    void updateSonarPanes();
    void updateLinkPanes();
    void updateRecordPanes();
    void updatePowerPane(int value, int index);

    StatusBarState& state() { return state_; }
    const StatusBarState& state() const { return state_; }
    // The latest survey status record; shared so that a record arriving while the frame goes
    // finds the slot alive.
    const std::shared_ptr<LatestMessageSlot>& latestExternalMessage() const { return latestExternalMessage_; }

private:
    enum class PaneLook { Normal, Red, Yellow, Green };
    const CSubBottomData* document() const;
    void openReadout(ChildRow row);
    void requestSonarHealth(int slot);
    // Re-syncs the pane colours with the palette; true when every pane must be rewritten.
    void resyncPaneColours();
    // Gives pane `index` a look and a text when its state differs from shownPaneState[slot].
    void showPane(int index, int slot, int state, PaneLook look, const char* text, bool force = false);
    // The Record pane of a recording stopped whose messages the disk is still writing.
    void showWritingPane(int index, const StorageStatus& storage);
    void altitudeAlarm(uint32_t& alarmBits);
    float powerOfSlots(const std::array<SubsystemConfig, 4>& configs, const std::vector<int>& usedSlots,
                       int layout) const;
    void updateSignalPane(SignalPane rule, const std::array<SubsystemConfig, 4>& configs, int index);
    void updateAgcPane(bool byPulseMode, const std::array<SubsystemConfig, 4>& configs, bool playback, int index);

    COkarn2App& app_;
    StatusBarSources sources_;
    Hooks hooks_;
    CColorStatusBar* main_ = nullptr;
    CColorStatusBar* second_ = nullptr;
    std::function<void()> healthEvaluation_;
    std::function<bool()> engineInputMissing_;
    StatusBarState state_;
    // The disk's falling behind as the indicator panes last showed it.
    bool behindShown_ = false;
    // The record state and the text of what is still being written last shown.
    int32_t recordStateShown_ = -1;
    std::string writingShown_;
    std::shared_ptr<LatestMessageSlot> latestExternalMessage_ = std::make_shared<LatestMessageSlot>();
};

}  // namespace qv
