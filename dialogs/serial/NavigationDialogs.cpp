#include "dialogs/serial/NavigationDialogs.h"

#include <array>
#include <string>

#include "core/settings/GeneralSettings.h"
#include "navigation/merge/NavigationInput.h"
#include "platform/Clock.h"

namespace qv {

namespace {

constexpr ui::ToolTipText kNavTips[] = {{ConfigNav::kBaud, "Select Input Baud Rate of Primary Navigation"}};

constexpr ui::ToolTipText kNavOutTips[] = {
    {ConfigNavOut::kDepth, "Output NMEA $__DPT messages (Depth)"},
    {ConfigNavOut::kAltitude, "Output NMEA $__DBT messages (Altitude)"},
    {ConfigNavOut::kHeading, "Output NMEA $__HDG messages (Heading)"},
    {ConfigNavOut::kDepth2, "Output Custom Depth messages (000,000.0,ddd.d,0,0,0)"},
    {ConfigNavOut::kAltitude2, "Output 2P3 Altitude messages (aa.aaam)"},
    {ConfigNavOut::kPort, "Select Navigation Output Port"},
    {ConfigNavOut::kBaud, "Select Navigation Output Baud Rate"},
};

struct OutputFlag {
    int id;
    const char* label;  // the inner runs of spaces line the names up
    std::atomic<int32_t> GeneralSettings::*flag;
    int ConfigNavOut::*check;
};

constexpr std::array<OutputFlag, 5> kOutputFlags{{
    {ConfigNavOut::kDepth, "Depth     - DPT", &GeneralSettings::depthOutput, &ConfigNavOut::depth},
    {ConfigNavOut::kDepth2, "Depth     - DCU", &GeneralSettings::depthOutput2, &ConfigNavOut::depth2},
    {ConfigNavOut::kHeading, "Heading - HDG", &GeneralSettings::headingOutput, &ConfigNavOut::heading},
    {ConfigNavOut::kAltitude, "Altitude   - DBT", &GeneralSettings::altitudeOutput, &ConfigNavOut::altitude},
    {ConfigNavOut::kAltitude2, "Altitude   - 2P3", &GeneralSettings::altitudeOutput2, &ConfigNavOut::altitude2},
}};

}  // namespace

ConfigNav::ConfigNav(NavigationInput& navigation, std::shared_ptr<uint32_t> lastRebuild)
    : navigation_(navigation), lastRebuild_(std::move(lastRebuild)) {
    addList(kBaud).reportOnLeave = true;
    // Twelve lines of up to 77 characters in sight.
    ui::FormControl& lines = addList(kLines);
    lines.alwaysOpen = true;
    lines.openWidth = 600;
    lines.openHeight = 220;
    setToolTips(kNavTips);
    pushPending_ = true;
}

void ConfigNav::fillBaud() {
    baud_ = navigation_.getSettings().ports[0].baud;
    // A stored baud outside the list shows as 4800; the setting stays.
    fillBaudList(member(kBaud), baud_, 4800);
    filled_ = true;
    pushPending_ = true;
}

void ConfigNav::refresh() {
    updateData(true);
    if (!filled_ || navigation_.getSettings().ports[0].baud != baud_) fillBaud();
    const uint32_t now = platform::clock().tickCount32();
    if (static_cast<uint32_t>(now - *lastRebuild_) > kRebuildMs) {
        *lastRebuild_ = now;
        ui::FormControl& lines = member(kLines);
        lines.items = navigation_.recentSentences();
        // The parser keeps a line as received, its line end with it (when the line is short
        // enough to keep it): each item is one row of the list, so the line end is not shown.
        for (std::string& line : lines.items) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        }
        lines.itemCodes.clear();
        lines.value = lines.items.empty() ? -1 : 0;
        pushPending_ = true;
    }
    pushIfPending();
}

void ConfigNav::onSelectItem(int id, int index) {
    if (id != kBaud || index < 0) return;
    const std::optional<int> baud = selectedCode(member(kBaud));
    if (!baud) return;
    // Written even when unchanged: re-choosing the baud makes the readers open their ports
    // again, the operator's way to restart a stuck input.
    navigation_.updateSettings([&](NavSettings& s) { s.ports[0].baud = *baud; });
    baud_ = *baud;
}

ConfigNavOut::ConfigNavOut(GeneralSettings& general, NavOutputPort& output, const PresentPorts& presentPorts)
    : general_(general), output_(output), present_(portFlags(presentPorts)) {
    for (const OutputFlag& f : kOutputFlags) {
        addControl(f.id, ui::ControlKind::Check, f.label);
        bindState(f.id, this->*f.check);
    }
    addList(kPort).reportOnLeave = true;
    addList(kBaud).reportOnLeave = true;
    setToolTips(kNavOutTips);
    loadSettings();
}

void ConfigNavOut::loadSettings() {
    for (const OutputFlag& f : kOutputFlags) this->*f.check = (general_.*f.flag).load() != 0 ? 1 : 0;
    pushPending_ = true;
}

void ConfigNavOut::fillControls() {
    port_ = output_.getPort();
    baud_ = output_.getBaud();
    fillPortCombo(member(kPort), present_, port_);
    fillBaudList(member(kBaud), baud_, 0);
    filled_ = true;
}

void ConfigNavOut::refresh() {
    updateData(true);
    bool changed = false;
    if (output_.getPort() != port_ || output_.getBaud() != baud_) {
        loadSettings();
        changed = true;
    }
    if (!filled_ || changed) {
        fillControls();
        pushPending_ = true;
    }
    pushIfPending();
}

void ConfigNavOut::onClick(int id) {
    for (const OutputFlag& f : kOutputFlags) {
        // The output reads the flag at its next send: nothing else to tell.
        if (f.id == id) (general_.*f.flag).store(this->*f.check);
    }
}

void ConfigNavOut::onSelectItem(int id, int index) {
    if (index < 0) return;
    const std::optional<int> value = selectedCode(member(id));
    if (!value) return;
    if (id == kBaud) {
        if (*value == baud_) return;
        baud_ = *value;
        output_.setBaud(baud_);
    } else if (id == kPort) {
        if (*value == port_) return;
        port_ = *value;
        // The writer opens the new port with the baud the box shows.
        output_.setBaud(baud_);
        output_.setPort(port_);
    } else {
        return;
    }
    output_.requestReopen();
}

ui::FormLayout configNavLayout() {
    return {.groups = {{.rows = {{{0, "Baud Rate:"}, {ConfigNav::kBaud}}, {{ConfigNav::kLines, {}, true}}}}},
            .stacked = true};
}

ui::FormLayout configNavOutLayout() {
    ui::LayoutGroup checks;
    for (const OutputFlag& f : kOutputFlags) checks.rows.push_back({{f.id}});
    ui::LayoutGroup port{.title = "Configure Navigation Output Port",
                         .rows = {{{0, "Port:"}, {ConfigNavOut::kPort}}, {{0, "Baud Rate:"}, {ConfigNavOut::kBaud}}},
                         .grid = true};
    return {.groups = {checks, port}, .stacked = true};
}

}  // namespace qv
