#pragma once
// The display document: the one object through which the views, the control-bar pages, the
// floating frames and the main frame share the state of the displays. It keeps the views'
// display settings (per view channel; loaded from and saved to the "Motif", "Bottom",
// "Format" and "Display" sections), the latest values taken from the last traces and the
// register of the transmit, receive and status pages.
//
// For every processed trace the display tick takes from the display queue (update), it
// updates the latest values, feeds the registered pages and hands the trace to the waveform,
// waterfall and reflection views of its subsystem and side (DisplayView::showTrace, the trace
// as an argument); once per tick it re-applies the settings to every view
// (DisplayView::applySettings) and lets the dirty views copy their images to the screen. The
// views are reached only through the view table, which the displays window fills before it
// makes the document. User-interface thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/app/SystemType.h"
#include "display/document/DisplayMeterPage.h"
#include "display/document/DisplayRouting.h"
#include "display/document/DisplayViewTable.h"
#include "display/document/LatestValues.h"
#include "display/store/DisplayChannelSettings.h"
#include "display/views/DisplayState.h"

namespace qv {

class DisplayMessage;
class DisplaySettings;
class GeneralSettings;

namespace settings {
class Profile;
}

// What the survey/team edition takes from the active survey when the settings are loaded.
struct SurveyDisplayDefaults {
    int32_t rangeUnits = 0;   // 0 metres, 1 feet, 2 yards
    std::string paletteFile;  // empty: the survey names none
};

// Where the document takes what it reads; every one must outlive the document.
struct DocumentSetup {
    DisplaySettings& displaySettings;
    GeneralSettings& general;
    const settings::Profile& profile;  // the document's settings sections
    SystemType systemType{};
    int waterfallArrangement = 0;
    // The multi-ping "Algorithm" in force, read for every trace shown; none: 0.
    std::function<int32_t()> multiPingAlgorithm;
};

class CSubBottomData {
public:
    static constexpr int kViewChannels = DisplayState::kViewChannels;
    static constexpr int kSubBottomChannels = DisplayState::kSubBottomChannels;
    static constexpr uint32_t kClearMetersMark = 0xFFFFF;
    // Two traces of one kind further apart than this (ms) leave the distance unchanged.
    static constexpr int64_t kDistanceGapMs = 20000;
    static constexpr float kMetresPerSecondPerKnot = 0.514444f;
    static constexpr const char* kUnsetPalette = " ";

    // Takes the initial values and the tick count, then configures the views of the system
    // type through the view table (which outlives the document).
    CSubBottomData(DisplayViewTable& views, DocumentSetup setup);
    virtual ~CSubBottomData();
    CSubBottomData(const CSubBottomData&) = delete;
    CSubBottomData& operator=(const CSubBottomData&) = delete;

    // The display tick: a record is shown when it has samples and freed in every case
    // (returns 1); no record re-applies the display settings (returns 0).
    int update(std::unique_ptr<DisplayMessage> record);
    // The settings to every view of the system type, in the settings table's order.
    void applyDisplaySettings();
    // Takes the trace's values, feeds the pages and hands it to its views.
    void showMessage(DisplayMessage& record);
    // Each view of the system type copies its image to the screen when dirty.
    void redrawViews();

    // Store the name and give it to the channel's waterfall views; other indices do nothing.
    void setSideScanPalette(int viewChannel, const std::string& paletteFile);
    void setSubBottomPalette(int channel, const std::string& paletteFile);
    const std::string& sideScanPalette(int viewChannel) const;
    const std::string& subBottomPalette(int channel) const;

    // Sections "Motif", "Bottom", "Format", "Display" of the application profile.
    void loadSettings();
    void saveSettings();
    // The side-scan view channels whose palette a load gives to the views, in order, for a
    // waterfall arrangement code.
    static std::span<const int> sideScanPaletteOrder(int arrangement);
    // The survey/team edition's source of the active survey's display defaults.
    void setSurveySource(std::function<std::optional<SurveyDisplayDefaults>()> source);

    void takeLatestValues(DisplayMessage& record);
    // Two-channel form: the channel's values; channel 0 counts its traces, channel 1 takes a
    // copy of that count.
    void takeSubBottomValues(const DisplayMessage& record, int channel);
    // Single-channel form: always channel 0, without counting.
    void takeSingleSubBottomValues(const DisplayMessage& record);
    // Zeroes the meters of the system type's pages (only for side 0).
    void clearMeters(const DisplayMessage& record);

    // Pages register themselves while they are constructed and leave when destroyed.
    void registerPage(PageSlot slot, DisplayMeterPage* page);
    void unregisterPage(const DisplayMeterPage* page);
    DisplayMeterPage* page(PageSlot slot) const;

    // A page changed a display setting: the views wait for a quiet time after this.
    void markSettingsChanged();

    DisplayState& state() { return state_; }
    const DisplayState& state() const { return state_; }
    const LatestValues& latest() const { return latest_; }
    const SubBottomTransmitValues& subBottomValues() const { return subBottomValues_; }
    DisplayViewTable& views() { return views_; }
    SystemType systemType() const { return systemType_; }

private:
    void feedPages(DisplayMessage& record);
    void feedThreeFrequencies(DisplayMeterPage* page, const DisplayMessage& record);
    void feedSubBottomLevel(const DisplayMessage& record);
    float pulseLength(const DisplayMessage& record) const;
    void showTo(std::optional<ViewRef> ref, const DisplayMessage& record);
    void applySurveyDefaults();

    DisplayViewTable& views_;
    DisplaySettings& store_;
    GeneralSettings& general_;
    const settings::Profile& profile_;
    SystemType systemType_;
    int waterfallArrangement_;
    std::function<int32_t()> multiPingAlgorithm_;
    DisplayState state_;
    // The document's copies of the display channel records, refreshed when they change.
    std::array<DisplayChannelSettings, DisplayChannelSettings::kChannelCount> channelCopies_{};
    LatestValues latest_;
    SubBottomTransmitValues subBottomValues_;
    std::array<std::string, kViewChannels> sideScanPalettes_;
    std::array<std::string, kSubBottomChannels> subBottomPalettes_;
    std::array<DisplayMeterPage*, kPageSlotCount> pages_{};
    std::function<std::optional<SurveyDisplayDefaults>()> surveySource_;
};

}  // namespace qv
