#pragma once
// What every page of the control bar does the same way, without its window: the page's
// members (one text per value box and meter, one state per check box or radio button, the
// enabled and shown state of each control), the refresh-pending flag, the latest-ping meters
// with the page's own narrowing of the setters, the tool tips per control id, and the handler
// pattern (read the controls, act, write the controls back).
//
// The window (PageExchange) moves the bound values between the controls and the members, as
// data exchange does: readControls takes the operator's entries (box texts, check and radio
// states), writeControls shows the members, rewriting only what differs, so that text typed
// into a box and not yet committed survives a refresh that only rewrites the meters. Enabled
// and shown states, captions and list contents are the controls' own: the window shows them
// after every call into the page. Before a window exists the page only fills its members.
//
// A page class derives from this (the sonar pages from SonarPage), declares its controls in
// its constructor, and implements refresh and, where it has settings, loadSettings. The page
// registers in the display document's page register when it has a slot there and the window
// gives it a document. User-interface thread only.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "display/document/DisplayMeterPage.h"
#include "display/window/ControlPageFactory.h"
#include "pages/ToolTips.h"

namespace qv {

class CSubBottomData;

enum class PageControlKind : uint8_t {
    Check,  // check box: value 0 or 1
    Radio,  // radio button: value 0 or 1
    Box,    // value box: text
    Spin,   // spin button beside a box (buddy)
    Text,   // text the page prints (meters)
    List,   // drop-down list: items, value the selected item (-1 none)
    Label,  // a label the page may retitle, grey or hide
    Group,  // a group box whose title the page may change
    Button, // push button (a picture button on pages with a window of their own)
    Edit,   // text box holding a name, not a number: commits on Enter or focus loss
};

struct PageControl {
    PageControlKind kind = PageControlKind::Text;
    std::string text;   // box and text: what is shown; the others: the caption
    int value = 0;
    bool enabled = true;
    bool visible = true;
    std::vector<std::string> items;  // list
    int buddy = 0;                   // spin: its value box
    // Value box: read as an integer (else a real number); only digits can be typed.
    bool integer = false;
    bool digitsOnly = false;
    // Value box and text box: the most characters it holds (0: no limit of its own); a value
    // box that is full commits what was typed when one more character comes.
    int maxChars = 0;
};

// What a palette list chooses the palette of: a side-scan display (index 0..5) or a
// sub-bottom display (0..1) of the display document.
struct PaletteTarget {
    bool subBottom = false;
    int index = 0;
};

// The page's window.
class PageExchange {
public:
    virtual ~PageExchange() = default;
    // The operator's entries into the members (ControlBarPage::enterText, enterState).
    virtual void readControls() = 0;
    // The members into the controls.
    virtual void writeControls() = 0;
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
    Set frequencies;
    bool frequenciesAboveZero = false;  // else both ends not negative
    Set pulseCounts;                    // counts 0..4
    Set pulseDurations;                 // any value
};

// A meter text of the page and the value it prints.
enum class MeterValue : uint8_t {
    Level,           // formatLevel
    FrequencyStart,  // formatFrequency
    FrequencyEnd,
    PulseCount,      // formatPulseCount
    Pulses,          // formatPulses
};
struct MeterText {
    int id;
    MeterValue value;
    int index;
};

class ControlBarPage : public DisplayMeterPage {
public:
    static constexpr int kMaxLevels = 13;
    static constexpr int kMaxBands = 3;

    ControlBarPage(const ControlPageArgs& args, const ControlPageContext& context, MeterRules meters = {});
    // Leaves the document's page register.
    virtual ~ControlBarPage();
    ControlBarPage(const ControlBarPage&) = delete;
    ControlBarPage& operator=(const ControlBarPage&) = delete;

    ControlPageId id() const { return args_.id; }
    const ControlPageArgs& args() const { return args_; }
    std::string_view className() const;

    // The window, or none.
    void attach(PageExchange* window) { window_ = window; }

    // Fills the members from the settings and sets refresh-pending (not on the signal pages).
    void loadSettings() override {}
    // The displays window's periodic refresh, only while the page is the shown tab.
    virtual void refresh() = 0;
    bool refreshPending() const { return pushPending_; }

    // The handlers, as the window calls them; each reads the controls first and writes them
    // back last. commitBox gets the number read from the box's text (none: not a number) and
    // returns the box's text afterwards. spin gets the change as the up-down control reports
    // it: negative for the up arrow. selectItem gets the list's selected item (-1 none).
    std::string commitBox(int id, std::optional<double> value);
    void spin(int id, int delta);
    void click(int id);
    void selectItem(int id, int index);
    // A text box: committed (Enter or focus loss), or edited by the operator (every change).
    void commitText(int id);
    void editText(int id);
    // The window became the tab the operator sees: palette lists are filled at the first
    // activation (and kept), then the page's own activation runs.
    void activate();

    std::optional<std::string> toolTip(int id) const;

    // The members.
    const std::map<int, PageControl>& controls() const { return controls_; }
    const PageControl* find(int id) const;
    // For the window's readControls.
    void enterText(int id, std::string text);
    void enterState(int id, int value);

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
    PageControl& addControl(int id, PageControlKind kind, std::string caption = {});
    // A spin button beside its box; it shares the box's tool tip when it has none of its own.
    PageControl& addSpin(int id, int buddy);
    // A value box read as an integer; digitsOnly: only digits can be typed.
    PageControl& addIntegerBox(int id, int maxChars, bool digitsOnly = false);
    // A palette list of a display of the document, filled at the first activation with the
    // palette files (PaletteFiles.h) and preselecting the display's palette. Choosing an
    // entry hands its name to the document, which loads it into that display's views.
    PageControl& addPaletteList(int id, PaletteTarget target);
    bool paletteListsFilled() const { return paletteListsFilled_; }
    // The display document given to the page (none after a construction without one).
    CSubBottomData* displayState() const { return displayState_; }
    // Must have been added.
    PageControl& member(int id);
    void setToolTips(std::span<const ToolTipText> table) { toolTips_ = table; }
    // The meter texts and what each prints; declares the texts not declared yet.
    void setMeterTexts(std::vector<MeterText> texts);
    void enable(std::initializer_list<int> ids, bool enabled);
    void show(std::initializer_list<int> ids, bool visible);

    // Data exchange with the window: true reads the controls into the members, false writes
    // the members into the controls. Nothing without a window.
    void updateData(bool readControls);
    // The pending write: the members into the controls when loadSettings asked for it.
    void pushIfPending();
    // Reads the controls, prints the meters into their texts and writes the controls back.
    void showSignalMeters();
    // Prints the meter values into the meter texts (the table set by setMeterTexts).
    virtual void printMeters();
    // Meter texts that follow the pulse counts the page clears itself.
    void clearPulseCount(int index);

    virtual void onCommitBox(int, std::optional<double>) {}
    virtual void onSpin(int, int) {}
    virtual void onClick(int) {}
    virtual void onSelectItem(int, int) {}
    virtual void onCommitText(int) {}
    virtual void onEditText(int) {}
    virtual void onActivate() {}

    bool pushPending_ = false;

private:
    static std::optional<int> slotOf(const MeterRules::Set& set, int index);
    void fillPaletteLists();
    void choosePalette(int id, int index);

    ControlPageArgs args_;
    CSubBottomData* document_ = nullptr;  // the page register the page is in
    CSubBottomData* displayState_ = nullptr;
    std::map<int, PaletteTarget> paletteLists_;
    bool paletteListsFilled_ = false;
    PageExchange* window_ = nullptr;
    MeterRules rules_;
    std::map<int, PageControl> controls_;
    std::span<const ToolTipText> toolTips_;
    std::vector<MeterText> meterTexts_;
    std::array<int32_t, kMaxLevels> levels_{};
    std::array<std::array<float, 2>, kMaxBands> frequencies_{};
    std::array<int32_t, kMaxBands> pulseCounts_{};
    std::array<float, kMaxBands> pulseDurations_{};
};

}  // namespace qv
