#pragma once
// A page of the control bar without its window: a form model (ui/FormModel.h: the controls by
// id, data exchange, tool tips, handler dispatch) with what the pages add: its slot and class,
// its place in the display document's page register, the latest-ping meters with the page's
// own narrowing of the setters, and the palette lists of the display pages.
//
// A page class derives from this (the sonar pages from SonarPage), declares its controls in
// its constructor, and implements refresh and, where it has settings, loadSettings. The page
// registers in the display document's page register when it has a slot there and the window
// gives it a document. Its window is ControlBarPageWidget (a ui::FormWidget in the control
// bar's tab). User-interface thread only.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/document/DisplayMeterPage.h"
#include "display/window/ControlPageFactory.h"
#include "ui/FormModel.h"

namespace qv {

class CSubBottomData;

// What a palette list chooses the palette of: a side-scan display (index 0..5) or a
// sub-bottom display (0..1) of the display document.
struct PaletteTarget {
    bool subBottom = false;
    int index = 0;
};

// Which latest-ping values a page's meters take. Levels must be 0..32767 on every page.
struct MeterRules {
    enum class Select : uint8_t {
        Indexed,  // index 0..count-1
        Single,   // one value whatever the index
        ByFlag,   // two values: index 0 the first, any other the second
    };
    struct Set {
        int count = 0;
        Select select = Select::Indexed;
    };
    int levels = 0;
    Set frequencies{};
    bool frequenciesAboveZero = false;  // else both ends not negative
    Set pulseCounts{};                  // counts 0..4
    Set pulseDurations{};               // any value
};

// A meter text of the page and the value it prints.
enum class MeterValue : uint8_t {
    Level,           // formatLevel
    FrequencyStart,  // formatFrequency
    FrequencyEnd,
    PulseCount,      // formatPulseCount
    Pulses,          // formatPulses
    Duration,        // formatDuration
};
struct MeterText {
    int id;
    MeterValue value;
    int index;
};

class ControlBarPage : public ui::FormModel, public DisplayMeterPage {
public:
    static constexpr int kMaxLevels = 13;
    static constexpr int kMaxBands = 3;

    ControlBarPage(const ControlPageArgs& args, const ControlPageContext& context, MeterRules meters = {});
    // Leaves the document's page register.
    ~ControlBarPage() override;

    ControlPageId id() const { return args_.id; }
    const ControlPageArgs& args() const { return args_; }
    std::string_view className() const;

    // Fills the members from the settings and sets the pending write (not on the signal pages).
    void loadSettings() override {}
    // The displays window's periodic refresh, only while the page is the shown tab.
    void refresh() override = 0;
    // The sub-bottom transmit pages rebuild their pulse lists from the sonar's (the displays
    // window calls it when the sonar reported a new list).
    virtual void fillPulseList() {}
    // The displays window's tick while the page is not the shown tab (most pages do nothing).
    virtual void refreshWhileHidden() {}

    // The latest-ping setters (DisplayMeterPage): only what the page's rules allow is stored.
    void setSignalLevel(int32_t level, int index) override;
    void setFrequencyRange(float startKHz, float endKHz, int index) override;
    void setPulseCount(int32_t count, int index) override;
    void setPulseDuration(float milliseconds, int index) override;
    int32_t signalLevel(int index) const;
    std::array<float, 2> frequencyRange(int index) const;
    int32_t pulseCount(int index) const;
    float pulseDuration(int index) const;

protected:
    // A palette list of a display of the document, filled at the first activation with the
    // palette files (PaletteFiles.h) and preselecting the display's palette. Choosing an
    // entry hands its name to the document, which loads it into that display's views.
    ui::FormControl& addPaletteList(int id, PaletteTarget target);
    // The display document given to the page (none after a construction without one).
    CSubBottomData* displayState() const { return displayState_; }
    // The meter texts and what each prints; declares the texts not declared yet.
    void setMeterTexts(std::vector<MeterText> texts);

    // Reads the controls, prints the meters into their texts and writes the controls back.
    void showSignalMeters();
    // Prints the meter values into the meter texts (the table set by setMeterTexts).
    virtual void printMeters();
    // Meter texts that follow the pulse counts the page clears itself.
    void clearPulseCount(int index);

    // The palette lists, at the first activation.
    void fillLists() override;

private:
    static std::optional<int> slotOf(const MeterRules::Set& set, int index);
    void choosePalette(int id, int index);

    ControlPageArgs args_;
    CSubBottomData* document_ = nullptr;  // the page register the page is in
    CSubBottomData* displayState_ = nullptr;
    std::map<int, PaletteTarget> paletteLists_;
    MeterRules rules_;
    std::vector<MeterText> meterTexts_;
    std::array<int32_t, kMaxLevels> levels_{};
    std::array<std::array<float, 2>, kMaxBands> frequencies_{};
    std::array<int32_t, kMaxBands> pulseCounts_{};
    std::array<float, kMaxBands> pulseDurations_{};
};

}  // namespace qv
