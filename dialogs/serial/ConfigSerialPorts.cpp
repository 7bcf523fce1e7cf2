/*
 * Runs a serial port dialog from a table of groups, so dialogs with different groups share one
 * class. A group's input decides whether its values live in the navigation settings, the general
 * settings or the bridges, and shown_ remembers what was last read for its boxes. refresh()
 * compares that cache with the live values and refills the controls when they differ. A list
 * choice travels from onSelectItem() through commit() to the store the value came from, while a
 * check box is written by onClick().
 */
#include "dialogs/serial/ConfigSerialPorts.h"

#include <atomic>

#include "core/settings/GeneralSettings.h"
#include "display/sysinfo/SonarPortRecord.h"
#include "display/sysinfo/SystemInfoStore.h"
#include "navigation/merge/NavigationInput.h"

namespace qv {

namespace {

// Index into NavSettings::ports, or -1 for an input kept in another store. Callers also use the
// sign to choose the store, so the result must be tested before indexing unless the group is known
// to be a navigation one.
int navIndex(SerialInput input) {
    switch (input) {
        case SerialInput::Nav0: return 0;
        case SerialInput::Nav1: return 1;
        case SerialInput::NavTime: return kNavTimePortIndex;
        default: return -1;
    }
}

// Points at the live settings, so loads and stores act on them directly. A null member means the
// input has no such value: Halvern has a port but no baud.
struct GeneralFields {
    std::atomic<int32_t>* port = nullptr;
    std::atomic<int32_t>* baud = nullptr;
};

GeneralFields generalFields(GeneralSettings& g, SerialInput input) {
    switch (input) {
        case SerialInput::CableCounter: return {&g.CableCounterPort, &g.CableCounterBaud};
        case SerialInput::KP: return {&g.KPPort, &g.KPBaud};
        case SerialInput::USBL: return {&g.USBLPort, &g.USBLBaud};
        case SerialInput::Halvern: return {&g.HalvernPort, nullptr};
        default: return {};
    }
}

}  // namespace

// shown_ gets one entry per group, in the same order as spec_.groups; the index of one is used for
// the other throughout.
ConfigSerialPorts::ConfigSerialPorts(const SerialDialogSpec& spec, SerialDialogServices services)
    : spec_(spec), services_(std::move(services)), shown_(spec.groups.size()) {
    // The ports as they are when the dialog opens; a port plugged in later shows at the next
    // opening.
    present_ = portFlags(services_.presentPorts);
    if (SystemInfoSnapshot live = services_.systemInfo.live()) {
        if (validSystemInfoBody(live->body())) {
            logical_ = offeredLogicalPorts(live->body());
            // Entry 0 also serves as the mark that valid system information was found: refresh()
            // enables the logical port lists only when it is set.
            logical_.set(0);
        }
    }
    declareControls();
    setToolTips(spec_.toolTips);
    pushPending_ = true;
}

void ConfigSerialPorts::declareControls() {
    addControl(kStatusLineId, ui::ControlKind::Text);
    for (const SerialGroup& g : spec_.groups) {
        if (g.input == SerialInput::Halvern && spec_.halvernConditional) {
            addControl(kHalvernGroupId, ui::ControlKind::Group, std::string(g.title));
            addControl(kHalvernLabelId, ui::ControlKind::Label, "Port:");
            addControl(kHalvernNoteId, ui::ControlKind::Label, std::string(g.note));
        }
        if (g.checkId) {
            addControl(g.checkId, ui::ControlKind::Check, std::string(g.checkText));
            bindState(g.checkId, *checkOf(g));
        }
        // An id of 0 means the group has no such box, so nothing is declared for it.
        for (int id : {g.portId, g.baudId, g.logicalId}) {
            if (id) addList(id).reportOnLeave = true;
        }
        // Hidden until a fill finds the monitoring on.
        if (g.input == SerialInput::Halvern && spec_.halvernConditional)
            show({kHalvernGroupId, kHalvernLabelId, kHalvernNoteId, g.portId}, false);
    }
}

// Null unless the group's rule is Check, so callers use the result as the test for a check box
// too. Two states exist: Nav0 has the primary one and any other checked group shares the
// secondary.
int* ConfigSerialPorts::checkOf(const SerialGroup& g) {
    if (g.enable != EnableRule::Check) return nullptr;
    return g.input == SerialInput::Nav0 ? &primaryCheck : &secondaryCheck;
}

// Reads a group's current values from its store. A value the input lacks reads as 0, so
// comparisons stay stable: a Halvern port of 3 gives {3, 0, 0}.
ConfigSerialPorts::Shown ConfigSerialPorts::source(const SerialGroup& g, const NavSettings& nav) const {
    if (int i = navIndex(g.input); i >= 0) return {nav.ports[static_cast<size_t>(i)].port, nav.ports[static_cast<size_t>(i)].baud, 0};
    if (g.input == SerialInput::Bridge) {
        const BridgePorts& b = services_.bridges;
        return {b.getPort(g.bridge), b.getBaud(g.bridge), b.getLogicalPort(g.bridge)};
    }
    const GeneralFields f = generalFields(services_.general, g.input);
    return {f.port ? f.port->load() : 0, f.baud ? f.baud->load() : 0, 0};
}

bool ConfigSerialPorts::moved() const {
    const NavSettings nav = services_.navigation.getSettings();
    for (size_t i = 0; i < spec_.groups.size(); ++i) {
        const SerialGroup& g = spec_.groups[i];
        if (g.input == SerialInput::Halvern && !spec_.halvernWatched) continue;
        if (source(g, nav) != shown_[i]) return true;
        if (g.enable == EnableRule::Check) {
            const int check = g.input == SerialInput::Nav0 ? primaryCheck : secondaryCheck;
            // Any nonzero enable counts as checked, so a stored 2 matches a shown 1 and causes no
            // refill.
            if (check != (nav.ports[static_cast<size_t>(navIndex(g.input))].enable != 0 ? 1 : 0)) return true;
        }
    }
    return false;
}

bool ConfigSerialPorts::halvernShown() const {
    return services_.general.RemoteDiagnostic.load() != 0 && services_.general.HalvernPort.load() != 0;
}

void ConfigSerialPorts::fillControls() {
    const NavSettings nav = services_.navigation.getSettings();
    for (size_t i = 0; i < spec_.groups.size(); ++i) {
        const SerialGroup& g = spec_.groups[i];
        const Shown s = source(g, nav);
        // Cached before the hidden group is skipped below; otherwise moved() could report the same
        // difference on every pass.
        shown_[i] = s;
        if (int* check = checkOf(g)) *check = nav.ports[static_cast<size_t>(navIndex(g.input))].enable != 0 ? 1 : 0;
        if (g.input == SerialInput::Halvern && spec_.halvernConditional) {
            const bool visible = halvernShown();
            show({kHalvernGroupId, kHalvernLabelId, kHalvernNoteId, g.portId}, visible);
            if (!visible) continue;
        }
        fillPortCombo(member(g.portId), present_, s.port);
        if (g.baudId) fillBaudList(member(g.baudId), s.baud, 0);
        if (g.logicalId) fillPortCombo(member(g.logicalId), logical_, s.logical);
    }
    filled_ = true;
}

// The first pass always fills, since the cache holds nothing read from the stores until then.
// Later passes leave the controls alone while nothing has moved.
void ConfigSerialPorts::refresh() {
    if (!filled_ || moved()) {
        fillControls();
        pushPending_ = true;
        // Without the sonar's system information there is no logical port to choose.
        for (const SerialGroup& g : spec_.groups) {
            if (g.logicalId) member(g.logicalId).enabled = logical_.test(0);
        }
    }
    pushIfPending();
}

// Finds the group that owns the list and hands over the code behind the chosen item, not its
// position. An item without a code writes nothing.
void ConfigSerialPorts::onSelectItem(int id, int index) {
    if (index < 0) return;  // no selection: nothing is written
    const std::optional<int> code = selectedCode(member(id));
    if (!code) return;
    for (size_t i = 0; i < spec_.groups.size(); ++i) {
        const SerialGroup& g = spec_.groups[i];
        if (id == g.portId || id == g.baudId || id == g.logicalId) {
            commit(i, id, *code);
            return;
        }
    }
}

void ConfigSerialPorts::commit(size_t group, int id, int value) {
    const SerialGroup& g = spec_.groups[group];
    Shown& shown = shown_[group];
    if (g.input == SerialInput::Bridge) commitBridge(g, shown, id, value);
    else if (navIndex(g.input) >= 0) commitNavigation(g, shown, id == g.portId, value);
    else commitGeneral(g, shown, id == g.portId, value);
}

// With the FollowsPort rule the port also decides the enable flag: choosing port 4 stores enable
// 1, choosing 0 stores enable 0. A baud change leaves the flag as it is.
void ConfigSerialPorts::commitNavigation(const SerialGroup& g, Shown& shown, bool port, int value) {
    const size_t index = static_cast<size_t>(navIndex(g.input));
    const bool followsPort = port && g.enable == EnableRule::FollowsPort;
    // One read-modify-write: a change made meanwhile by another thread is kept.
    services_.navigation.updateSettingsIfChanged([&](NavSettings& s) {
        NavPortEntry& e = s.ports[index];
        int32_t& field = port ? e.port : e.baud;
        // Returning before any write reports that nothing changed; the enable flag is then left
        // alone as well.
        if (field == value) return false;
        field = value;
        if (followsPort) e.enable = value != 0 ? 1 : 0;
        return true;
    });
    (port ? shown.port : shown.baud) = value;
}

void ConfigSerialPorts::commitGeneral(const SerialGroup& g, Shown& shown, bool port, int value) {
    const GeneralFields f = generalFields(services_.general, g.input);
    std::atomic<int32_t>* field = port ? f.port : f.baud;
    // Choosing the value already in force must stop here, or the sensor would be reopened for
    // nothing.
    if (!field || field->load() == value) return;
    field->store(value);
    (port ? shown.port : shown.baud) = value;
    services_.general.markChanged();
    const SensorReopens& r = services_.reopens;
    const std::function<void()>* reopen = g.input == SerialInput::CableCounter ? &r.cableCounter
                                          : g.input == SerialInput::KP         ? &r.kp
                                          : g.input == SerialInput::USBL       ? &r.usbl
                                                                               : &r.halvern;
    // Called last, so that a reopen reading the settings finds the new value. An empty function is
    // skipped.
    if (*reopen) (*reopen)();
}

// Compares with the cached values rather than asking the bridge, and an unchanged choice returns
// before the reopen request at the end.
void ConfigSerialPorts::commitBridge(const SerialGroup& g, Shown& shown, int id, int value) {
    BridgePorts& b = services_.bridges;
    if (id == g.baudId) {
        if (value == shown.baud) return;
        shown.baud = value;
        b.setBaud(g.bridge, value);
    } else if (id == g.portId) {
        if (value == shown.port) return;
        shown.port = value;
        // The bridge opens the new port with the baud the box shows.
        b.setBaud(g.bridge, shown.baud);
        b.setPort(g.bridge, value);
    } else {
        if (value == shown.logical) return;
        // What the box showed stays cached: the next refresh sees the change and fills again.
        b.setLogicalPort(g.bridge, value);
    }
    // Requested after the setters, so the bridge already holds the new values when it reopens.
    b.requestReopen(g.bridge);
}

// Relies on the bound state already holding the new check value when the click arrives. The stored
// flag is compared inside the update, so an equal one is not written again.
void ConfigSerialPorts::onClick(int id) {
    for (const SerialGroup& g : spec_.groups) {
        if (id != g.checkId || !checkOf(g)) continue;
        const int check = *checkOf(g);
        const size_t index = static_cast<size_t>(navIndex(g.input));
        services_.navigation.updateSettingsIfChanged([&](NavSettings& s) {
            if (s.ports[index].enable == check) return false;
            s.ports[index].enable = check;
            return true;
        });
    }
}

// Lays out one group per table entry: the check box, if there is one, on its own row, then the
// boxes side by side.
ui::FormLayout serialDialogLayout(const SerialDialogSpec& spec) {
    ui::FormLayout layout;
    layout.stacked = true;
    // The status line 1248 stays a control of the model, but no class ever prints into it: a
    // row of its own would only open the dialog with an empty band above its first group.
    for (const SerialGroup& g : spec.groups) {
        ui::LayoutGroup group;
        const bool hiding = g.input == SerialInput::Halvern && spec.halvernConditional;
        // A group that can be hidden is laid out by control id, and so are its label and note,
        // because show() works on ids. Its title was given to the control in declareControls().
        // Fixed groups use plain text with id 0.
        if (hiding) group.id = kHalvernGroupId;
        else group.title = g.title;
        if (g.checkId) group.rows.push_back({{g.checkId}});
        std::vector<ui::LayoutCell> boxes{hiding ? ui::LayoutCell{kHalvernLabelId} : ui::LayoutCell{0, "Port:"}, {g.portId}};
        if (g.baudId) {
            boxes.push_back({0, "Baud Rate:"});
            boxes.push_back({g.baudId});
        }
        if (g.logicalId) {
            boxes.push_back({0, "Logical Port:"});
            boxes.push_back({g.logicalId});
        }
        // The note beside the boxes keeps the tallest class within a screen's height.
        if (hiding) boxes.push_back({kHalvernNoteId});
        else if (!g.note.empty()) boxes.push_back({0, g.note});
        group.rows.push_back(std::move(boxes));
        layout.groups.push_back(std::move(group));
    }
    return layout;
}

}  // namespace qv
