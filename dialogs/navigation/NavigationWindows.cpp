/*
 * Implements the motion tolerance choice, the cable counter readout and the navigation sources
 * form. The first two remember the setting values they last loaded and compare them with the
 * general settings to tell when to reload. Only the motion tolerance form writes a setting, at the
 * click itself. The sources form has nothing to load and just sets the state of its controls once.
 */
#include "dialogs/navigation/NavigationWindows.h"

#include <cstdio>

#include "core/settings/GeneralSettings.h"

namespace qv {

namespace {

// The modes of the radio buttons, in their order (template order: 1778, 1779, 1777).
constexpr int kModes[] = {1, 2, 0};
// Parallel to kModes: the same index serves both arrays and `radioIndex`. The discard button, for
// example, has index 2 and stores mode 0.
constexpr int kRadios[] = {motionctl::kKeepBoth, motionctl::kReplace, motionctl::kDiscard};

// The buffer holds any float: sign, 39 digits, point and two decimals make 43 characters.
std::string hundredths(float value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

// Holds the source list's id; the channel list's id is the next number.
struct SourceGroup {
    const char* title;
    int source;
};

// The ids go up in steps of two to leave room for the channel lists. The last pair is 1121 and
// 1122, which matches kLastList.
constexpr SourceGroup kSourceGroups[] = {
    {"Position", 1097},    {"Course", 1099},    {"Speed", 1101},           {"Heading", 1103},
    {"Pressure", 1105},    {"Depth", 1107},     {"Altitude", 1109},        {"Pitch / Roll", 1111},
    {"Time", 1113},        {"Annotation", 1115}, {"Water Temperature", 1117}, {"Heave", 1119},
    {"Cable Counter", 1121},
};

constexpr ui::ToolTipText kSourceTips[] = {
    {1097, "Choose Source for Position"},
    {1098, "Choose Channel for Position"},
};

}  // namespace

// --- ConfigMotionTolerance ---

ConfigMotionTolerance::ConfigMotionTolerance(NavigationDialogServices services) : services_(std::move(services)) {
    addControl(motionctl::kKeepBoth, ui::ControlKind::Radio, "Keep Both Sidescan and Motion Tolerant Data");
    addControl(motionctl::kReplace, ui::ControlKind::Radio, "Replace Sidescan Data with Motion Tolerant Data");
    addControl(motionctl::kDiscard, ui::ControlKind::Radio, "Discard Motion Tolerant Data");
    // The order of kRadios gives `radioIndex` its meaning, so it must stay in step with kModes.
    bindChoice({std::begin(kRadios), std::end(kRadios)}, radioIndex);
    loadSettings();
}

// Translates the stored mode to a button index, so mode 0 checks index 2. A mode not in kModes
// leaves the checked button as it was, but is still remembered and so is not reported as a change
// again.
void ConfigMotionTolerance::loadSettings() {
    loadedMode_ = services_.general.MotionTolerantProcessing.load();
    for (size_t i = 0; i < std::size(kModes); ++i) {
        if (kModes[i] == loadedMode_) radioIndex = static_cast<int>(i);
    }
    pushPending_ = true;
}

bool ConfigMotionTolerance::storedValuesChanged() const {
    return services_.general.MotionTolerantProcessing.load() != loadedMode_;
}

// An id outside kRadios writes nothing. `loadedMode_` is not updated here, so choosing another
// mode makes storedValuesChanged report a change until the next load, which arrives at the same
// button.
void ConfigMotionTolerance::onClick(int id) {
    for (size_t i = 0; i < std::size(kRadios); ++i) {
        if (kRadios[i] != id) continue;
        // Written even when the mode is the one in force.
        services_.general.MotionTolerantProcessing = kModes[i];
        services_.general.markChanged();
        radioIndex = static_cast<int>(i);
    }
}

// --- CableCounter1 ---

CableCounter1::CableCounter1(NavigationDialogServices services) : services_(std::move(services)) {
    // Loads no values here, so both texts are empty until the first updateText.
    addControl(cablectl::kLength, ui::ControlKind::Text);
    addControl(cablectl::kSpeed, ui::ControlKind::Text);
    bindText(cablectl::kLength, lengthText);
    bindText(cablectl::kSpeed, speedText);
}

// Each value is read once and kept, so the printed text and the later comparison rest on the same
// number.
void CableCounter1::updateText() {
    shownLength_ = services_.general.currentCableOut.load();
    shownSpeed_ = services_.general.secondCableValue.load();
    lengthText = hundredths(shownLength_);
    speedText = hundredths(shownSpeed_);
    pushPending_ = true;
}

// Compares the full values, so even a change too small to alter the two printed decimals causes a
// reprint.
bool CableCounter1::storedValuesChanged() const {
    return services_.general.currentCableOut.load() != shownLength_ ||
           services_.general.secondCableValue.load() != shownSpeed_;
}

// --- NavigationSourceConfiguration ---

NavigationSourceConfiguration::NavigationSourceConfiguration() {
    setToolTips(kSourceTips);
    // Adds 26 lists, a source and a channel for each of the thirteen groups.
    for (int id = sourcesctl::kFirstList; id <= sourcesctl::kLastList; ++id) addList(id);
}

// Replaces the base class's refresh, as there are no stored values to compare. The first call
// disables the heave pair and requests a push; later calls push only if something such as
// loadSettings has asked for it.
void NavigationSourceConfiguration::refresh() {
    if (!initialised_) {
        enable({sourcesctl::kHeaveSource, sourcesctl::kHeaveChannel}, false);
        initialised_ = true;
        pushPending_ = true;
    }
    pushIfPending();
}

// --- Layouts ---

ui::FormLayout motionToleranceLayout() {
    using Cell = ui::LayoutCell;
    // The cells carry no text because the captions were given to the radio buttons in the
    // constructor.
    return {.groups = {{.rows = {{Cell{motionctl::kKeepBoth, {}}}, {Cell{motionctl::kReplace, {}}},
                                 {Cell{motionctl::kDiscard, {}}}}}},
            .stacked = true};
}

ui::FormLayout cableCounterLayout() {
    using Cell = ui::LayoutCell;
    return {.groups = {{.rows = {{Cell{0, "Cable Length:"}, Cell{cablectl::kLength, {}}},
                                 {Cell{0, "Cable Speed:"}, Cell{cablectl::kSpeed, {}}}},
                        .grid = true}},
            .stacked = true};
}

ui::FormLayout navigationSourcesLayout() {
    using Cell = ui::LayoutCell;
    // One row per group (its name, the source, the channel): thirteen framed groups one above
    // the other would not fit a screen.
    ui::LayoutGroup rows{.grid = true};
    // The position row, for example, becomes its title, list 1097 and list 1098.
    for (const SourceGroup& group : kSourceGroups)
        rows.rows.push_back({Cell{0, group.title}, Cell{group.source, {}}, Cell{group.source + 1, {}}});
    return {.groups = {std::move(rows)}, .stacked = true};
}

}  // namespace qv
