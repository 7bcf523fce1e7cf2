/*
 * Backs three settings forms whose bound fields mirror settings owned elsewhere. loadSettings()
 * copies the stored values into the fields, and a commit or click handler writes an accepted entry
 * back. The network and time forms remember the version or state they last acted on, so refresh()
 * reloads after a change made elsewhere but not after their own. A host name may need a lookup
 * that outlasts its commit; its answer is then taken in refresh() or onDone(). The layout
 * functions place the controls by the ids the constructors gave them.
 */
#include "dialogs/alerts/SystemDialogs.h"

#include <cstdio>

#include "common/numeric/SaturatingInt.h"
#include "core/app/FrameTraits.h"
#include "core/clock/TimeSync.h"
#include "core/net/HostResolver.h"
#include "core/settings/GeneralSettings.h"

namespace qv {

namespace {

std::string portText(int32_t port) {
    char text[16];
    // Pads to four places, so port 80 becomes two spaces and "80". The longest int32_t takes 11
    // characters and fits the buffer.
    std::snprintf(text, sizeof text, "%4i", static_cast<int>(port));
    return text;
}

std::string formatPort(double value) {
    char text[32];
    // Typed values can be huge, and "%.0f" would then write hundreds of digits. From 1e9 up the
    // short form is used, so 1e12 reads "1e+12"; NaN fails both comparisons and goes there too.
    if (value > -1e9 && value < 1e9) std::snprintf(text, sizeof text, "%.0f", value);
    else std::snprintf(text, sizeof text, "%g", value);
    return text;
}

constexpr ui::ToolTipText kNetworkToolTips[] = {
    {1, "Close this dialog"},
    {netctl::kPort, "Sonar Control Port"},
    {netctl::kAddress, "Sonar Computer's IP Address"},
};

constexpr ui::ToolTipText kAppsToolTips[] = {
    {1, "Close this dialog"},
    {appsctl::kTargetLogging, "Automatically Start Glimmark when checked"},
    {appsctl::kCoverageMapping, "Automatically Start Coverage Mapper when checked"},
};

constexpr ui::ToolTipText kTimeToolTips[] = {
    {1, "Close this dialog"},
    {timectl::kAllowSetClock, "Quorvane will attempt to set the system time when checked"},
};

}  // namespace

// --- Network ---

ConfigNetwork::ConfigNetwork(NetworkDialogServices services)
    : services_(std::move(services)), nameCheck_(services_.nameResolves) {
    // nameCheck_ is built from services_ because the parameter has already been moved from.
    // services_ must therefore stay declared before nameCheck_.
    setToolTips(kNetworkToolTips);
    addControl(netctl::kAddress, ui::ControlKind::Edit);
    bindText(netctl::kAddress, addressText);
    addIntegerBox(netctl::kPort, 0);
    bindText(netctl::kPort, portText);
    addControl(netctl::kTransmitNote, ui::ControlKind::Text, "Transmit must be off to change network settings");
    addControl(netctl::kStatus, ui::ControlKind::Text);
    bindText(netctl::kStatus, status);
    loadSettings();
}

void ConfigNetwork::loadSettings() {
    // Only the command link's values are shown. The handlers below derive the data link from them:
    // the same host, and the port one higher.
    const NetworkSettings settings = services_.settings();
    addressText = settings.sonarCommand.hostName;
    // The qv:: qualifier reaches the free function; a plain portText names the member string here.
    portText = qv::portText(settings.sonarCommand.port);
    pushPending_ = true;
}

int ConfigNetwork::transmittingSubsystems() const {
    // Adds up the SonarOn values of all slots. refresh() takes zero to mean that nothing
    // transmits, and so leaves the boxes open.
    int on = 0;
    const int count = services_.subsystemCount();
    for (int slot = 0; slot < count; ++slot) on += services_.subsystem(slot).SonarOn;
    return on;
}

void ConfigNetwork::refresh() {
    updateData(true);
    if (nameCheck_.pending()) {
        // The text is copied before the answer is taken, so that the answer goes with the name it
        // was asked for and not with what the box holds by now.
        const std::string checked = nameCheck_.text();
        if (const std::optional<bool> usable = nameCheck_.take()) {
            takeAddress(checked, *usable);
            pushPending_ = true;
        }
    }
    const uint32_t version = services_.settingsVersion();
    // shownVersion_ starts empty and so differs from any version: the first refresh loads. An
    // answer taken above has already recorded its new version, so it causes no reload here.
    if (shownVersion_ != version) {
        shownVersion_ = version;
        loadSettings();
    }
    const int transmitting = transmittingSubsystems();
    // shownTransmitting_ starts at -1, which makes the first refresh set the lock and the note
    // even when nothing transmits.
    if (transmitting != shownTransmitting_) {
        shownTransmitting_ = transmitting;
        enable({netctl::kAddress, netctl::kPort}, transmitting == 0);
        show({netctl::kTransmitNote}, transmitting != 0);
        pushPending_ = true;
    }
    pushIfPending();
}

void ConfigNetwork::onCommitBox(int id, std::optional<double> value) {
    if (id != netctl::kPort) return;
    // This is a copy. The early returns below drop it, and nothing takes effect until
    // setSettings().
    NetworkSettings settings = services_.settings();
    // A text that is no number changes nothing: the port in force is shown again.
    if (!value) {
        portText = qv::portText(settings.sonarCommand.port);
        return;
    }
    // The links refuse ports below 500 and above 65000, and the data link is the next port. A
    // port they cannot use is refused rather than replaced: a stand-in port could be one this
    // program serves itself, and the sonar link would then talk to its own program.
    if (!(*value >= netctl::kLowestPort && *value <= netctl::kHighestPort)) {
        // The test is written as a negated range so that NaN, for which both comparisons are
        // false, is refused as well.
        portText = qv::portText(settings.sonarCommand.port);
        status = "Port " + formatPort(*value) + " refused: the sonar port must lie between " +
                 std::to_string(netctl::kLowestPort) + " and " + std::to_string(netctl::kHighestPort) + ". Port " +
                 std::to_string(settings.sonarCommand.port) + " is kept.";
        return;
    }
    const int32_t port = saturatingInt<int32_t>(*value);
    portText = qv::portText(port);
    status.clear();
    // The ports in force: nothing to switch off, nothing to rebuild.
    if (port == settings.sonarCommand.port && port + 1 == settings.sonarData.port) return;
    // The sonar stops transmitting before its links go: it is told while it still listens.
    const int count = services_.subsystemCount();
    // Switches off every slot, not only those transmitting. This must come before setSettings(),
    // which makes the links again.
    for (int slot = 0; slot < count; ++slot) {
        services_.changeSubsystem(slot, [](SubsystemConfig& config) { config.SonarOn = 0; });
    }
    settings.sonarCommand.port = port;
    // The highest port accepted, 64999, puts the data link at 65000, the last port the links take.
    settings.sonarData.port = port + 1;
    services_.setSettings(settings);
    // Records the version this change produced; otherwise the next refresh() would take it for a
    // change from elsewhere and reload the boxes.
    shownVersion_ = services_.settingsVersion();
}

void ConfigNetwork::onCommitText(int id) {
    if (id != netctl::kAddress) return;
    NetworkSettings settings = services_.settings();
    // The address in force again: the links stay as they are.
    if (addressText == settings.sonarCommand.hostName && addressText == settings.sonarData.hostName) {
        // Both links must already hold the address. If only the data link has another host, the
        // entry goes on and brings the two together.
        status.clear();
        return;
    }
    // An answer given at once is handled below. An empty one means that the lookup is still
    // running.
    const std::optional<bool> usable = nameCheck_.start(addressText);
    if (!usable) {
        // The answer is taken at a refresh (or by "Done"); the links stay as they are meanwhile.
        status = "Checking the address \"" + addressText + "\"...";
        return;
    }
    takeAddress(addressText, *usable);
}

void ConfigNetwork::takeAddress(const std::string& text, bool usable) {
    // Reached from the commit, from refresh() and from onDone(). The settings are read afresh
    // because they may have changed while the name was looked up; an older copy would undo that
    // change.
    NetworkSettings settings = services_.settings();
    if (!usable) {
        status = "Address \"" + text +
                 "\" refused: it is neither a dotted IPv4 address nor a name that resolves. Address " +
                 settings.sonarCommand.hostName + " is kept.";
        addressText = settings.sonarCommand.hostName;
        return;
    }
    status.clear();
    // Puts the checked name back into the box, which may have been edited since the lookup began.
    addressText = text;
    settings.sonarCommand.hostName = text;
    settings.sonarData.hostName = text;
    services_.setSettings(settings);
    shownVersion_ = services_.settingsVersion();
}

void ConfigNetwork::onDone() {
    // "Done" waits for a name still being looked up, within a bound: no answer, no change.
    if (!nameCheck_.pending()) return;
    // Copied before the wait for the same reason as in refresh().
    const std::string checked = nameCheck_.text();
    if (const std::optional<bool> usable = nameCheck_.takeWithin(net::NameCheck::kDoneWaitMs))
        takeAddress(checked, *usable);
}

ui::FormLayout networkDialogLayout() {
    using Cell = ui::LayoutCell;
    ui::FormLayout layout;
    layout.stacked = true;
    // Cells with id 0 carry only a label. The others must name controls that the ConfigNetwork
    // constructor added.
    layout.groups.push_back({.rows = {{Cell{0, "Sonar IP Address:"}, Cell{netctl::kAddress}},
                                      {Cell{0, "Sonar Port Number:"}, Cell{netctl::kPort}}},
                             .grid = true});
    layout.groups.push_back({.rows = {{Cell{netctl::kTransmitNote}}, {Cell{netctl::kStatus, {}, true}}}});
    return layout;
}

// --- Companion programs ---

ConfigTarget2::ConfigTarget2(GeneralSettings& general, SystemType systemType) : general_(general) {
    setToolTips(kAppsToolTips);
    addControl(appsctl::kTargetLogging, ui::ControlKind::Check, "Enable Target Logging");
    bindState(appsctl::kTargetLogging, targetLogging);
    addControl(appsctl::kCoverageMapping, ui::ControlKind::Check, "Enable Coverage Mapping");
    bindState(appsctl::kCoverageMapping, coverageMapping);
    // The sub-bottom models log no targets.
    if (!frameTraits(systemType).targetLoggingChoice) {
        // The box stays added and bound, so loading and layout need no special case for these
        // models; it is only locked and hidden.
        enable({appsctl::kTargetLogging}, false);
        show({appsctl::kTargetLogging}, false);
    }
    loadSettings();
}

void ConfigTarget2::loadSettings() {
    // Any stored value other than zero becomes 1, so the check box has just two states.
    targetLogging = general_.TargetLogging.load() != 0 ? 1 : 0;
    coverageMapping = general_.CoverageMapping.load() != 0 ? 1 : 0;
    pushPending_ = true;
}

bool ConfigTarget2::storedValuesChanged() const {
    // Compares on with on, not number with number: a stored 2 against a field of 1 counts as
    // unchanged.
    return (general_.TargetLogging.load() != 0) != (targetLogging != 0) ||
           (general_.CoverageMapping.load() != 0) != (coverageMapping != 0);
}

void ConfigTarget2::onClick(int id) {
    // Writes only the box that was clicked, so a change made elsewhere to the other setting is not
    // overwritten.
    if (id == appsctl::kTargetLogging) general_.modify([&](GeneralSettings& g) { g.TargetLogging = targetLogging; });
    else if (id == appsctl::kCoverageMapping)
        general_.modify([&](GeneralSettings& g) { g.CoverageMapping = coverageMapping; });
    else return;
    // Other ids have returned by now, so the settings are marked as changed only after a write.
    general_.markChanged();
}

ui::FormLayout appsDialogLayout() {
    using Cell = ui::LayoutCell;
    ui::FormLayout layout;
    layout.stacked = true;
    layout.groups.push_back({.rows = {{Cell{appsctl::kTargetLogging}}, {Cell{appsctl::kCoverageMapping}}}});
    return layout;
}

// --- System time ---

ConfigTimeSet::ConfigTimeSet(TimeSync& timeSync) : timeSync_(timeSync) {
    setToolTips(kTimeToolTips);
    // The ids 1219 and 1607 also occur in the other dialogs here, so an id has a meaning only
    // within its own form.
    addControl(timectl::kAllowSetClock, ui::ControlKind::Check, "Allow Quorvane to Set Computer Time");
    bindState(timectl::kAllowSetClock, allow);
    addControl(timectl::kStatus, ui::ControlKind::Text);
    bindText(timectl::kStatus, status);
    loadSettings();
}

void ConfigTimeSet::testClock() {
    // An empty status stands for success; only a failure shows a message.
    status = timeSync_.canSetSystemClock() ? std::string() : std::string(timectl::kCannotSet);
}

void ConfigTimeSet::loadSettings() {
    allow = timeSync_.getAllowSetClock() ? 1 : 0;
    // Remembers the state just loaded, which is what refresh() compares with.
    shownAllow_ = allow;
    // The clock is tested only while setting it is allowed. Otherwise an old failure message is
    // removed.
    if (allow) testClock();
    else status.clear();
    pushPending_ = true;
}

void ConfigTimeSet::refresh() {
    // Reloads only when the permission was switched elsewhere, so the clock test in loadSettings()
    // does not run on every pass.
    if ((timeSync_.getAllowSetClock() ? 1 : 0) != shownAllow_) loadSettings();
    pushIfPending();
}

void ConfigTimeSet::onClick(int id) {
    if (id != timectl::kAllowSetClock) return;
    timeSync_.setAllowSetClock(allow != 0);
    // Without this the next refresh() would see a difference and test the clock a second time.
    shownAllow_ = allow != 0 ? 1 : 0;
    if (shownAllow_) testClock();
    else status.clear();
}

ui::FormLayout timeSetDialogLayout() {
    using Cell = ui::LayoutCell;
    ui::FormLayout layout;
    layout.stacked = true;
    layout.groups.push_back({.rows = {{Cell{timectl::kAllowSetClock}}, {Cell{timectl::kStatus, {}, true}}}});
    return layout;
}

}  // namespace qv
