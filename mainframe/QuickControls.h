#pragma once
// The toolbar quick controls without a window: transmit on and off, the frequency toggles,
// the range ladders and rate steps with their range boxes, the display gain and TVG of the
// three gain sets, manual depth and speed, the event mark and speed correction, and the
// values their boxes show.
//
// Each sonar command changes one slot's SubsystemConfig in one step of the sonar access, which
// asks the facade to send it (the facade's next send carries it; a toolbar command never
// sends); the transmit flags go through the sonar access too. Each gain command changes a display channel under its lock and prints the boxes
// before the lock is left, so the processing never sees half a change. What a box shows is
// remembered, so the toolbar value display rewrites a box only when its value changed.
//
// User-interface thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/app/FrameTraits.h"
#include "core/sonar/SubsystemConfig.h"
#include "mainframe/RangeLadders.h"
#include "mainframe/ToolbarTable.h"

namespace qv {

class ActiveSurveySource;
class COkarn2App;
class DisplaySettings;
class GeneralSettings;
class SonarAccess;
class ToolbarView;
struct DisplayState;

// The TVG box indices of type 18's manual speed and manual depth (feet) boxes.
inline constexpr int kManualSpeedBoxes[] = {8, 9};
inline constexpr int kManualDepthBoxes[] = {10, 11};

// A number as a printf pattern with one floating-point conversion prints it.
std::string formatNumber(const char* pattern, double value);

// The shownRange entry of a sonar slot: slots 1, 2, 3, then slot 0's rate.
inline int shownRangeIndex(int slot) {
    return slot == 0 ? 3 : slot - 1;
}

// What the toolbar boxes last showed: the range of slots 1, 2, 3 and slot 0's rate (type 18:
// slot 1 in yards; the survey edition: in the survey's units), per gain set (A, B, C) the
// user gain with its reference gain and the TVG, and the manual speed and depth with their
// boxes' enable states. Nothing shown yet: the first update prints.
struct ToolbarShownValues {
    std::array<float, 4> range{-1.0f, -1.0f, -1.0f, -1.0f};
    std::array<std::optional<std::pair<int, float>>, 3> gain{};
    std::array<std::optional<int>, 3> tvg{};
    float manualSpeed = -1.0f;
    float manualDepth = -1.0f;
    int manualDepthBoxState = -1;
    int manualSpeedBoxState = -1;
};

struct QuickControlServices {
    COkarn2App& app;
    // None: no sonar, gain or manual-value commands and boxes.
    SonarAccess* sonar = nullptr;
    DisplaySettings* displaySettings = nullptr;
    GeneralSettings* general = nullptr;
    // The active survey whose range units the survey edition's range boxes use.
    const ActiveSurveySource* surveys = nullptr;
    // Switching a transmitter on stops playback; Turn Transmit On also switches the chart
    // printer off where the sub-bottom chart printer page exists.
    std::function<void()> stopPlayback;
    std::function<void()> switchChartPrinterOff;
    // The display settings whose speed correction the toolbar toggles; none: nothing.
    std::function<DisplayState*()> displayState;
};

class QuickControls {
public:
    static constexpr double kMaxManualDepthFeet = 20000.0;
    static constexpr double kMaxManualSpeed = 50.0;

    QuickControls(QuickControlServices services, ToolbarView& view);
    QuickControls(const QuickControls&) = delete;
    QuickControls& operator=(const QuickControls&) = delete;

    // Hands every command handler to `add` by command id (those of the services present).
    using AddCommand = std::function<void(int id, std::function<void()> handler)>;
    void addCommands(const AddCommand& add);

    // The commit handlers of the value boxes: what the operator typed (none: not a number) in,
    // the text the box shows out; none: the box keeps what it shows. `index` is the box's
    // index in its member.
    std::optional<std::string> commitRangeBox(int boxId, int index, std::optional<double> typed);
    std::string commitRateBox(std::optional<double> typed);
    std::optional<std::string> commitGainBox(int index, std::optional<int64_t> typed);
    std::optional<std::string> commitTvgBox(int index, std::optional<int64_t> typed);
    std::string commitManualDepth(std::optional<double> feet);
    std::string commitManualSpeed(std::optional<double> speed);
    // The range box a control id is, or none.
    static bool isRangeBox(int boxId);

    // The commands.
    void transmitOn();
    void transmitOff();
    void sonarOn();
    void sonarOff();
    void toggleFrequency(int slot);
    void subBottomOnOff();
    void stepSlotRange(int slot, int direction);
    void stepRangeOfSlot(int slot, RangeLadder ladder, int direction, std::span<const int> boxes);
    void stepRateOfSlot0(int direction, bool subBottomBox);
    void stepGain(GainSet set, int direction);
    void stepTvg(GainSet set, int direction);
    void normalizeGain(GainSet set);
    void autoSetTvg(GainSet set);
    void stepManualDepth(int direction);
    void stepManualSpeed(int direction);
    void mark();
    void toggleSpeedCorrection(bool high);

    // What the boxes show, and the printing the toolbar value display shares.
    ToolbarShownValues& shown() { return shown_; }
    const ToolbarShownValues& shown() const { return shown_; }
    void printRange(std::span<const int> boxes, const std::string& text, int exceptIndex = -1);
    // Prints when the value differs from what the boxes show.
    void printRangeIfChanged(int shownIndex, float value, std::span<const int> boxes, const std::string& text);
    // Both return the text printed.
    std::string printGain(GainSet set, int32_t gain, float referenceGain, bool third, bool wholeText = false);
    // shownAs: the value the boxes show when it is not the TVG itself (type 18's per 100 yd).
    std::string printTvg(GainSet set, int32_t tvg, bool third, std::optional<int32_t> shownAs = std::nullopt);

private:
    const QuickControlTraits& traits() const;
    SubsystemConfig slotConfig(int slot) const;
    // The slot's transmit switch, changed in one step of the facade.
    void setSonarOn(int slot, bool on);
    void updateSonar();
    void stopPlayback();
    bool heldByPulseMode(int8_t slot) const;
    void stepRangeInSurveyUnits(int slot, int direction);
    std::optional<int> boxChannel(BoxMember member, int index) const;
    bool thirdBoxesPrinted() const;
    void showInBoxes(std::span<const int> tvgIndexes, const std::string& text);

    QuickControlServices services_;
    ToolbarView& view_;
    ToolbarShownValues shown_;
};

}  // namespace qv
