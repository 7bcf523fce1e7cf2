#pragma once
// The sonar facade: the one object through which pages, dialogs, toolbars, the main window and
// the topside links read and change the sonar's settings and read what the sonar reported.
// It owns the SonarController.
//
// How a change reaches the sonar: a writer changes a slot's record in one step (changeSlot,
// changeSlots, changeSelectedSubsystem, setResponderConfig) and does nothing else. The change
// asks for a send (an atomic flag, so any thread may ask); the first ask since the last send
// wakes the sender (deps.wakeSend: the program posts one sendAsked() to the user-interface
// thread), and every ask made before it runs rides on that one send, which sends only the
// differences. The heartbeat (heartbeat(), run by the program's sonar timer every 100 ms,
// whether or not a window is open) sends whatever is still unsent, so a change reaches the
// sonar within one tick even with no sender woken.
//
// Order: a change therefore leaves after whatever its writer posts next. Where the sonar must
// take the change before a command the writer posts, or before a peer's message it passes on
// (a frequency switched before it is calibrated, a ping-off before "calibration done" or an
// array choice, this program's pulse power before the peer's, the ping-off before the links
// are rebuilt), the writer posts through sendAskedThen (or SonarCommandsAfterChanges), which
// sends the asked changes first. Elsewhere a change rides on the next send.
//
// Heartbeat: the connect sequence, automatic recording and the differences, trigger coupling
// included. Connect sequence: the pass that sees the command link's transition count move
// posts the connect queries (link up) and arms the identity state; the next pass sends the
// complete configuration of every slot in use, forced. A link that is down sends nothing; a
// reconnect request from the sonar (handled by the controller) makes the next pass see a new
// link. A send between heartbeats leaves a link change to the heartbeat.
//
// Threads: heartbeat() and sendAsked() run on the user-interface thread (tests run them on
// their own), the getters, setters and asks on bus workers and topside threads too. The
// facade's own state (slot count, save flags, start flags, update mode, the vehicle messages
// last sent) is under its own lock; passes are serialised by a second lock so two callers
// cannot interleave one connect sequence. Records are handed out by value; pulse lists as
// immutable shared snapshots.

#include <array>
#include <chrono>
#include <thread>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

#include "core/config/Subsystem.h"
#include "core/sonar/SonarController.h"
#include "core/sonar/SonarControllerHost.h"
#include "core/sonar/SonarCommandsAfterChanges.h"
#include "core/sonar/TransmitState.h"
#include "core/sonarif/SonarAccess.h"

namespace qv {

class BathyBinningSettings;
class MessageProcessor;
class StorageIF;
class ActiveSurveySource;

// The system information store's rebuild of its local copy from the current settings. The
// store sits above the facade, so the facade owns this small interface.
class LocalSystemInfoRefresh {
public:
    virtual ~LocalSystemInfoRefresh() = default;
    virtual void refreshFromSettings() = 0;
};

// What the vehicle bathymetric update reads of display processing and the bathymetry state.
class VehicleStateSource {
public:
    virtual ~VehicleStateSource() = default;
    // TrackThreshold and Holdoff of display channel 0.
    virtual std::array<float, 2> trackState() const = 0;
    // The 288-byte BathyParameters of the bathymetry state.
    virtual std::array<uint8_t, kBathyProcessingStateBodySize> bathyParameters() const = 0;
};

struct SonarIFDeps {
    SonarCommandSink& commands;
    COkarn2App& app;
    GeneralSettings& general;
    // The command link's transition count (odd while up); the wiring reads it from the
    // network manager's link status.
    std::function<int32_t()> commandLinkTransitions;
    // The SonarCommand port of the network settings (for the controller's port correction).
    std::function<int()> sonarCommandPort = [] { return 0; };
    // Gives the corrected SonarCommand and SonarData ports back to the network settings
    // (which recreates the sonar links). Called by the heartbeat, on the user-interface thread,
    // when the controller found the sonar's data on the command link; none: not applied.
    std::function<void(const SonarPortCorrection&)> applyPortCorrection = {};
    // The main window's option flags, read each time they are needed (the settings load
    // reads "externalKavrin", a falling one-PPS edge reported by the sonar "onePPSWendrik").
    std::function<bool()> onePpsRisingEdgeFix = [] { return false; };
    std::function<bool()> externalKavrin = [] { return false; };
    MessageProcessor* sonarInputBus = nullptr;
    BathyArrayIntake* bathymetry = nullptr;
    BathyBinningSettings* binning = nullptr;  // automatic recording, vehicle update
    StorageIF* storage = nullptr;             // automatic recording; null: none
    const ActiveSurveySource* surveys = nullptr; // survey/team edition
    LocalSystemInfoRefresh* systemInfo = nullptr;
    const VehicleStateSource* vehicle = nullptr;
    // Called, on any thread, by the first change that asks for a send after the last send:
    // it must only arrange for sendAsked() to run soon on the user-interface thread (the
    // program posts it). None: the next heartbeat sends.
    std::function<void()> wakeSend = {};
    // The short pause after the trigger coupling commands (ms); tests pass none.
    std::function<void(int64_t)> pause = [](int64_t ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
};

// How often the program runs the facade's heartbeat (ms): a change is sent within one of these.
inline constexpr int kSonarHeartbeatMs = 100;

// Where the facade's connect sequence on the command link stands: down (or not yet seen up),
// the connect queries posted, one update waited for their replies, configured (from here on
// what changes is sent at once).
enum class SonarConnection : int32_t { Down = 0, Queried = 1, Waited = 2, Configured = 3 };

class SonarIF : public config::Subsystem,
                public SonarAccess,
                private SonarControllerHost,
                private SonarCommandsAfterChanges::Owner {
public:
    enum Flag : uint32_t { kStarted = 1u << 0, kSettingsLoaded = 1u << 1 };
    enum UpdateMode : int32_t { kModeNormal = 0, kModeVehicle = 1, kModeExternal = 2 };
    static constexpr int kSaveFlagLoaded = 2;

    // The controller is created here; attach() registers it on the commandBus.
    explicit SonarIF(const SonarIFDeps& deps);
    ~SonarIF() override;
    SonarIF(const SonarIF&) = delete;
    SonarIF& operator=(const SonarIF&) = delete;

    // Registers the controller as an observer of the commandBus (once); the destructor
    // removes it. The bus must outlive this object or be stopped first.
    void attach(MessageProcessor& commandBus);

    // --- Records (a slot outside 0..3 means slot 3) ---
    int getSubsystemCount() const override;
    SubsystemConfig getSubsystemConfig(int slot) const override { return controller_->getSubsystemConfig(slot); }
    uint32_t changeSlots(const std::function<uint32_t(SlotRecords&)>& change) override {
        const uint32_t changed = controller_->changeSubsystemConfigs(change);
        if (changed != 0) askSend();
        return changed;
    }
    // A whole record stored as it arrives (a test's set-up; the settings load stores through
    // the controller); a change of some fields is changeSlot.
    void setSubsystemConfig(const SubsystemConfig& config, int slot) {
        controller_->setSubsystemConfig(config, slot);
        askSend();
    }
    ResponderConfig getResponderConfig() const override { return controller_->getResponderConfig(); }
    void setResponderConfig(const ResponderConfig& c) override {
        controller_->setResponderConfig(c);
        askSend();
    }
    TriggerSelection getSelectedSubsystem() const override { return controller_->getSelectedSubsystem(); }
    void changeSelectedSubsystem(const std::function<void(TriggerSelection&)>& change) override {
        controller_->changeSelectedSubsystem(change);
        askSend();
    }
    // The whole selection as it arrives (a loaded file, a test's set-up).
    void setSelectedSubsystem(const TriggerSelection& s) {
        controller_->setSelectedSubsystem(s);
        askSend();
    }

    // --- What the sonar is asked to transmit, as the display layouts follow it: the ping
    // flags, the flags laid out, the single-pulse display. The facade owns it; the commands
    // that switch a transmitter change it through its operations. Any thread. ---
    TransmitState& transmitState() override { return transmit_; }
    const TransmitState& transmitState() const { return transmit_; }

    // --- The heartbeat and the sends (user-interface thread) ---
    // One heartbeat pass: the connect sequence, automatic recording, trigger coupling and every
    // difference not yet sent. The program's sonar timer runs it; tests run passes by hand.
    void heartbeat();
    // The one send for every ask since the last send: the differences only, once the connect
    // sequence is through (before that, and across a link change, the heartbeat sends).
    // Returns whether it sent. The program runs it when woken.
    bool sendAsked();
    // What a writer runs where the sonar must receive its changes before one command of its
    // own: every change made so far is sent (waiting for a send or heartbeat under way on
    // another thread, so nothing asked before this call is still unsent when it returns), then
    // `post` runs (a single command, a peer's message passed on, the links rebuilt) and its
    // result is returned; a `post` taking a bool is told whether anything was sent. Any thread;
    // never from inside a send (a sink the facade's own commands go through must not come back
    // here). A change with no command behind it needs none of this: it rides on the next send.
    template <class Post>
    decltype(auto) sendAskedThen(Post&& post) {
        sendAsked_.store(false);
        const bool sent = sendUnsent();
        if constexpr (std::is_invocable_v<Post&&, bool>)
            return std::forward<Post>(post)(sent);
        else
            return std::forward<Post>(post)();
    }
    // The one door to the sonar for everything outside the facade: each command leaves after
    // every change asked before it (sendAskedThen). Lives as long as the facade.
    SonarCommandsAfterChanges& commandsAfterChanges() { return commandsAfterChanges_; }
    // The main window's permission to switch the sub-bottom (slot 0) on, on the types whose
    // control bar switches it; none: no such rule. Each heartbeat reads it; when it is
    // withdrawn the sub-bottom stops transmitting, whether or not a page shows it. User-
    // interface thread, like the heartbeat.
    void setSubBottomTransmitPermission(std::function<bool()> allowed);
    // Whether a change asked for a send that has not run yet. Any thread.
    bool sendPending() const { return sendAsked_.load(); }
    // Heartbeat passes run so far. Any thread.
    uint64_t heartbeatPasses() const { return passes_.load(); }
    // Any thread.
    SonarConnection connection() const { return connection_.load(); }
    int32_t updateMode() const;

    // --- What the sonar reported ---
    PulseListSnapshot getPulseList(int slot) const override { return controller_->pulseList(slot); }
    int32_t getPulseTableVersion(int slot) const { return controller_->pulseListVersion(slot); }
    int32_t getArrayChoicesVersion() const override { return controller_->arrayChoicesVersion(); }
    int32_t getArrayChoiceCount() const { return controller_->arrayChoiceCount(); }
    int getArrayChoices(std::span<ArrayChoice> out) const override { return controller_->arrayChoices(out); }
    bool getArrayChoice(int index, ArrayChoice& out) const override { return controller_->arrayChoice(index, out); }
    SonarHealthBlock getHealthBlock() const { return controller_->healthBlock(); }
    SystemTable getSystemTable() const { return controller_->systemTable(); }
    int32_t getReportedAdcGain(int slot, int channel) const override {
        return controller_->reportedAdcGain(slot, channel);
    }
    int32_t getHeaveInversion() const override { return controller_->heaveInversion(); }
    int32_t getOnePpsEdge() const override { return controller_->onePpsEdge(); }
    int32_t getReplyCount() const { return controller_->replyStateCount(); }

    void applyPulseCalibration(int32_t value, int channel) { controller_->applyPulseCalibration(value, channel); }
    void setHeaveInversion(int32_t value) override { controller_->setHeaveInversion(value); }
    void setOnePpsEdge(int32_t value) override { controller_->setOnePpsEdge(value); }

    // --- Settings ("Responder", "Trigger", "Sonar", "SBSonar%d", "SBSonar%d_%d") ---
    // Once per run: loads the settings unless they were loaded already.
    void start() override;
    void loadSettings() override;
    // Nothing before the settings were loaded once; then only the slots loaded.
    void saveSettings() override;
    uint32_t flags() const;
    int saveFlag(int slot) const;

    SonarController& controller() { return *controller_; }
    const SonarController& controller() const { return *controller_; }

protected:
    bool changeSlotRecord(int slot, const std::function<bool(SubsystemConfig&)>& change) override {
        const bool stored = controller_->changeSubsystemConfig(slot, change);
        if (stored) askSend();
        return stored;
    }

private:
    // SonarControllerHost
    int subsystemCount() const override { return getSubsystemCount(); }
    int sonarCommandPort() const override { return deps_.sonarCommandPort(); }
    bool onePpsRisingEdgeFix() const override {
        return deps_.onePpsRisingEdgeFix && deps_.onePpsRisingEdgeFix();
    }

    // SonarCommandsAfterChanges::Owner
    int postAfterChanges(uint16_t type, uint8_t commandType, uint8_t subsystem, uint8_t channel,
                         std::span<const uint8_t> body) override;
    int forwardAfterChanges(const SonarMessage& message) override;

    // A change asks for a send; any thread.
    void askSend();
    // The differences not yet sent, under the pass lock; false when nothing went (nothing
    // changed, or the link is the heartbeat's: down, not yet configured or just changed).
    bool sendUnsent();
    void applyPendingPortCorrection();
    void updateNormal();
    // Steps 4-10 of a pass: what changed since the last send (everything when forced).
    bool sendDifferences(int32_t seen, int32_t transitions, bool forced);
    void updateVehicle();
    void postConnectQueries();
    void autoRecord();
    int activeSubsystem(const std::array<SubsystemConfig, kSonarSlotCount>& slots,
                        const TriggerSelection& trigger) const;
    void reselectOnRateChange();
    void refreshLocalSystemInfo(const SubsystemConfig& slot1);
    // The heartbeat's rules on the records before it sends: the sub-bottom off once its
    // permission was withdrawn; both frequencies of a dual-frequency sonar in one survey mode.
    void followSubBottomPermission();
    void keepDualFrequencyMode();

    SonarIFDeps deps_;
    std::atomic<SonarConnection> connection_{SonarConnection::Down};
    std::atomic<bool> sendAsked_{false};
    std::atomic<uint64_t> passes_{0};
    TransmitState transmit_;  // before the controller, which sets its single-pulse display
    std::unique_ptr<SonarController> controller_;
    SonarCommandsAfterChanges commandsAfterChanges_{static_cast<SonarCommandsAfterChanges::Owner&>(*this)};
    MessageProcessor* commandBus_ = nullptr;

    mutable std::mutex mutex_;  // the fields below
    int32_t subsystemCount_ = 0;
    std::array<int32_t, kSonarSlotCount> saveFlags_{};
    uint32_t flags_ = 0;
    int32_t mode_ = kModeNormal;

    // Serialises update passes; the state below belongs to the pass that holds it.
    std::mutex updateMutex_;
    int32_t lastApplied_ = -1;          // configuration change counter last applied
    int32_t lastTriggerChanges_ = -1;   // trigger selection change counter last seen
    bool pendingCoupling_ = false;
    std::optional<std::array<float, 2>> lastTrackState_;
    int32_t lastTrackSource_ = 0;
    std::optional<NavigationOverride> lastNavigation_;
    std::array<std::array<float, kSonarChannelCount>, kSonarSlotCount> lastPulsePower_{};
    std::array<float, kSonarSlotCount> lastOverallPower_{};
    std::function<bool()> subBottomAllowed_;
    bool subBottomWasAllowed_ = true;
};

}  // namespace qv
