#pragma once
// Three small dialogs of the main frame over settings other subsystems own, without their
// windows:
// - ConfigNetwork ("Configure Network Connection"): the sonar's address and control port. A
//   new port first switches every sonar subsystem off, then moves both sonar links (the data
//   link one port above); the program sends the switch-off and gives it 100 ms on its way
//   before the links go. A port the links
//   cannot use, or an address that is neither a dotted IPv4 address nor a name that
//   resolves, is refused: the value in force stays and the status line says why. Both boxes
//   are locked while any subsystem transmits.
// - ConfigTarget2 ("Quorvane Apps"): whether Glimmark and the coverage mapper are started.
// - ConfigTimeSet ("Configure System Time Setting"): whether the program may set the
//   computer's clock, with the outcome of one attempt.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/app/SystemType.h"
#include "core/net/NameCheck.h"
#include "core/netmgr/NetworkSettings.h"
#include "core/sonar/SubsystemConfig.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

class GeneralSettings;
class TimeSync;

namespace netctl {
inline constexpr int kPort = 1135, kAddress = 1137, kTransmitNote = 1717, kStatus = 1607;
// The links take ports 500..65000, and the data link is one above the command link.
inline constexpr int32_t kLowestPort = 500, kHighestPort = 64999;
}  // namespace netctl

namespace appsctl {
inline constexpr int kTargetLogging = 1219, kCoverageMapping = 1220;
}

namespace timectl {
inline constexpr int kAllowSetClock = 1219, kStatus = 1607;
inline constexpr const char* kCannotSet = "Cannot set computer time. Try running as administrator.";
}  // namespace timectl

// What the network dialog reads and changes: the network manager's settings and the sonar
// facade's subsystem records.
struct NetworkDialogServices {
    std::function<NetworkSettings()> settings;
    // Stores the settings (the manager counts the version and makes both sonar links again);
    // the program sends the changed subsystem records first, while the sonar still listens.
    std::function<void(const NetworkSettings&)> setSettings;
    std::function<uint32_t()> settingsVersion;
    std::function<int()> subsystemCount;
    std::function<SubsystemConfig(int slot)> subsystem;
    // Changes a slot's record in one step (the facade's changeSlot: `change` calls nothing else).
    std::function<void(int slot, const std::function<void(SubsystemConfig&)>& change)> changeSubsystem;
    // Whether a host name (not a dotted quad) resolves to an IPv4 address; none: the system's
    // lookup. Asked on a thread of its own, never on the window's.
    std::function<bool(const std::string& name)> nameResolves;
};

class ConfigNetwork final : public ui::FormModel {
public:
    explicit ConfigNetwork(NetworkDialogServices services);

    void loadSettings() override;
    void refresh() override;

    std::string addressText, portText;
    // Why the last entry was refused; empty after one taken.
    std::string status;

private:
    void onCommitBox(int id, std::optional<double> value) override;
    void onCommitText(int id) override;
    void onDone() override;
    int transmittingSubsystems() const;
    // The typed address, once known whether it can be used.
    void takeAddress(const std::string& text, bool usable);

    NetworkDialogServices services_;
    // A name typed is looked up off the window's thread; "Checking" shows meanwhile.
    net::NameCheck nameCheck_;
    // The version and the number of transmitting subsystems last acted on (none: act).
    std::optional<uint32_t> shownVersion_;
    int shownTransmitting_ = -1;
};

class ConfigTarget2 final : public ui::FormModel {
public:
    ConfigTarget2(GeneralSettings& general, SystemType systemType);

    void loadSettings() override;

    int targetLogging = 0, coverageMapping = 0;

private:
    bool storedValuesChanged() const override;
    void onClick(int id) override;

    GeneralSettings& general_;
};

class ConfigTimeSet final : public ui::FormModel {
public:
    explicit ConfigTimeSet(TimeSync& timeSync);

    void loadSettings() override;
    void refresh() override;

    int allow = 0;
    std::string status;

private:
    void onClick(int id) override;
    void testClock();

    TimeSync& timeSync_;
    int shownAllow_ = -1;
};

ui::FormLayout networkDialogLayout();
ui::FormLayout appsDialogLayout();
ui::FormLayout timeSetDialogLayout();

}  // namespace qv
