#pragma once
// The sonar controller: owns the four slots' current SubsystemConfig records and the copies
// last sent, the responder and trigger records, what the sonar reported (pulse lists, rates,
// gains, health, system table, array choices) and the counters through which pages, dialogs
// and the main window notice changes. The sonar facade is the only user.
//
// Commands: the apply passes compare each record with its last-sent copy and post the
// differences, in a fixed order, through the SonarCommandSink; a forced pass sends
// everything. Replies: process() takes the sonar's replies from the commandBus.
//
// Threads. The passes and the setters run on the user-interface thread; process() runs on
// the commandBus worker, which also sends the follow-up commands a reply calls for. The
// records are copied in and out under one lock, the reported lists and blocks under
// another; no lock is held while a command is posted. Pulse lists are handed out as
// immutable shared snapshots, so a reader keeps its list however long it likes.
//
// Port correction: a sonar data message arriving on the command link means the sonar's data
// port was configured as the command port. The correction cannot be applied from inside
// that link's own dispatch (applying it recreates the link), so process() only records the
// corrected ports; the caller's next tick on the user-interface thread takes them with
// takePendingPortCorrection() and applies them to the network settings.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>

#include "common/messages/MessageTypes.h"
#include "core/bus/MessageObserver.h"
#include "core/sonar/PulseEntry.h"
#include "core/sonar/SonarCommandSink.h"
#include "core/sonar/SonarControllerHost.h"
#include "core/sonar/SubsystemConfig.h"

namespace qv {

class COkarn2App;
class GeneralSettings;
class MessageProcessor;
class TransmitState;

using ArrayChoice = std::array<uint8_t, kArrayChoiceEntrySize>;
using SonarHealthBlock = std::array<uint8_t, kSonarHealthReplyBodySize>;
using SystemTable = std::array<uint8_t, kSystemTableReplyBodySize>;

struct SonarPortCorrection {
    int commandPort = 0;
    int dataPort = 0;
};

// The general settings a vehicle bathymetric sonar takes over from this program.
struct NavigationOverride {
    bool speedOverride = false;
    bool altitudeOverride = false;
    float waterSoundSpeed = 0.0f;
    float manualBottom = 0.0f;
    float manualSpeed = 0.0f;
    bool operator==(const NavigationOverride&) const = default;
};

struct SonarControllerDeps {
    SonarCommandSink& commands;
    COkarn2App& app;
    GeneralSettings& general;
    SonarControllerHost& host;
    MessageProcessor* sonarInputBus = nullptr;  // re-posts of health and array records
    BathyArrayIntake* bathymetry = nullptr;     // null: no bathymetry state
    TransmitState* transmit = nullptr;          // the facade's; null: no display follows it
};

class SonarController : public MessageObserver {
public:
    // Initial records and state. The owner registers the controller on the commandBus.
    explicit SonarController(const SonarControllerDeps& deps);
    SonarController(const SonarController&) = delete;
    SonarController& operator=(const SonarController&) = delete;

    // --- Records (any slot outside 0..3 means slot 3) ---
    SubsystemConfig getSubsystemConfig(int slot) const;
    // Stores a whole record (the sonar's own reply, a loaded file), marks the slot in use,
    // raises the configuration change counter.
    void setSubsystemConfig(const SubsystemConfig& config, int slot);
    // Changes the slot's record in one step under the record lock: `change` gets the record in
    // force and returns false to leave it as it was; otherwise the changed record is stored,
    // the slot marked in use and the counter raised. `change` runs under the lock: it calls
    // into no other component and never blocks. Returns whether the record was stored.
    bool changeSubsystemConfig(int slot, const std::function<bool(SubsystemConfig&)>& change);
    // The same over every slot's record at once, for a change of one slot that depends on
    // another's or changes two together: `change` returns the slots it changed as a mask
    // (bit s for slot s); only those are stored and marked. Returns the mask.
    uint32_t changeSubsystemConfigs(
        const std::function<uint32_t(std::array<SubsystemConfig, kSonarSlotCount>&)>& change);
    // Asks a slot in use to choose its pulse again (PulseReselect = value) unless its
    // automatic selection is off (negative). Not a configuration change: the pass that marks
    // it sends the selection itself, so the counter does not move.
    void markPulseReselect(int slot, int32_t value);
    SubsystemConfig getLastSentConfig(int slot) const;
    bool slotInUse(int slot) const;
    ResponderConfig getResponderConfig() const;
    void setResponderConfig(const ResponderConfig& config);  // raises the change counter
    ResponderConfig getLastSentResponderConfig() const;
    TriggerSelection getSelectedSubsystem() const;
    // Raises the trigger selection change counter and the configuration change counter.
    void setSelectedSubsystem(const TriggerSelection& selection);
    // Changes the trigger selection in one step under the record lock (same rules as
    // changeSubsystemConfig) and raises both counters.
    void changeSelectedSubsystem(const std::function<void(TriggerSelection&)>& change);

    // --- Counters ---
    int32_t configChangeCount() const { return configChanges_.load(); }
    int32_t triggerSelectionChangeCount() const { return triggerChanges_.load(); }
    int32_t replyCount() const { return replies_.load(); }              // every reply taken
    int32_t replyStateCount() const { return replyStateChanges_.load(); }  // replies that changed state
    // The command link's transition count the facade last acted on (-1 at start). A
    // reconnect request from the sonar lowers it so the next update treats the link as new.
    int32_t lastSeenTransitions() const { return lastSeenTransitions_.load(); }
    void setLastSeenTransitions(int32_t value) { lastSeenTransitions_.store(value); }
    // The facade's hand-over after a pass that began with seen: stores now only when nothing
    // (a reconnect request) changed the value since, so such a request is never overwritten.
    // False when the value had moved; it then stays as the request left it.
    bool handOverTransitions(int32_t seen, int32_t now) {
        return lastSeenTransitions_.compare_exchange_strong(seen, now);
    }

    // --- What the sonar reported ---
    int32_t reportedPingRate(int slot) const;  // x 1000
    int32_t reportedAdcRate(int slot) const;   // x 1000
    int32_t reportedAdcGain(int slot, int channel) const;  // x 1000; 1 for a channel above 11
    int32_t heaveInversion() const { return heaveInversion_.load(); }  // -1, 0, 1
    int32_t onePpsEdge() const { return onePpsEdge_.load(); }          // -1, 0, 1, 2
    SonarHealthBlock healthBlock() const;
    SystemTable systemTable() const;
    // The slot's pulses: the raw pulse table when there is one, else the parsed pulse list;
    // null when the sonar sent neither.
    PulseListSnapshot pulseList(int slot) const;
    int32_t pulseListVersion(int slot) const;
    int32_t arrayChoicesVersion() const;
    int32_t arrayChoiceCount() const;
    // Copies min(out.size(), count) records; returns how many.
    int arrayChoices(std::span<ArrayChoice> out) const;
    // The record at index 0..9 (zero beyond what the sonar sent); other indices copy nothing.
    bool arrayChoice(int index, ArrayChoice& out) const;
    bool sampleCountRequested(int slot) const;

    // --- Command builders ---
    // One configuration pass of a slot; nothing for a slot outside 0..3, not in use, or
    // whose SubSystem lies outside 0..128.
    void applySubsystemConfig(int slot, bool force);
    void applyResponderConfig(bool force);
    // Automatic pulse selection for slots 1..3; may change the slot's Pulse and PulseReselect.
    void selectPulse(int slot, bool force);
    // The SampleCountMessages of a slot whose sample-count request is set; clears it.
    void sendSampleCount(int slot);
    int32_t couplingRatio(int masterSlot, int slaveSlot) const;
    void sendCoupling(int masterSlot, int slaveSlot);
    void sendUncoupled(int slot);
    void sendSubsystemSummary(int slot);
    void applyPulseCalibration(int32_t value, int channel);  // channel 0..64
    void setHeaveInversion(int32_t value);                   // 0 or 1
    void setOnePpsEdge(int32_t value);                       // 0..2

    // The vehicle bathymetric types' messages; the facade decides when they go out.
    void sendVehicleConnect();
    void sendBathyProcessingState(std::span<const uint8_t, kBathyProcessingStateBodySize> parameters);
    // Track threshold and hold-off of display channel 0, the bottom-track source.
    void sendDisplayTrackState(float trackThreshold, float holdoff, int32_t trackSource);
    void sendNavigationOverride(const NavigationOverride& values);

    // The 896-byte SubsystemSummaryMessage body of a slot.
    std::array<uint8_t, kSubsystemSummaryBodySize> subsystemSummaryBody(int slot) const;

    // --- Port correction (see the header comment) ---
    std::optional<SonarPortCorrection> takePendingPortCorrection();

    // --- Replies (commandBus worker) ---
    void process(const SonarMessage* message, int32_t source, int32_t extra) override;

private:
    struct Snapshot {
        SubsystemConfig current;
        SubsystemConfig lastSent;
        bool inUse = false;
        TriggerSelection trigger;
    };
    Snapshot snapshot(int slot) const;
    PulseListSnapshot pulsesOf(int slot) const;
    const PulseEntry* selectedPulse(const PulseList* list, const SubsystemConfig& config) const;

    void post(uint16_t type, uint8_t commandType, int subsystem, int channel,
              std::span<const uint8_t> body = {});
    void postValue(uint16_t type, int subsystem, int channel, int32_t value);
    void query(uint16_t type, int subsystem, int channel);

    // Runs the selection on a record in hand; true when it changed Pulse or PulseReselect.
    bool selectPulseIn(int slot, SubsystemConfig& cur, const SubsystemConfig& last, bool force);

    // Reply handlers.
    std::array<bool, kSonarSlotCount> matchingSlots(uint8_t subsystem) const;
    void bumpReplyState() { replyStateChanges_.fetch_add(1); }
    // Runs store(slot) for every slot the reply matches; bumps the reply state when any did.
    template <typename Store>
    void storeForMatchingSlots(const SonarMessage& m, Store store);
    void onHealth(const SonarMessage& m);
    void onPulseList(const SonarMessage& m, bool table);
    void onAdcRate(const SonarMessage& m);
    void onArrayChoices(const SonarMessage& m);
    void onPulseCalibration(const SonarMessage& m);
    void onIdentity(const SonarMessage& m);
    void onOnePpsEdge(const SonarMessage& m);
    void onDataOnCommandLink();
    void repostOnSonarInputBus(SonarMessagePtr copy);

    SonarCommandSink& commands_;
    COkarn2App& app_;
    GeneralSettings& general_;
    SonarControllerHost& host_;
    MessageProcessor* sonarInputBus_;
    BathyArrayIntake* bathymetry_;
    TransmitState* transmit_;

    // Reported values: written by the bus worker, read anywhere.
    std::array<std::atomic<int32_t>, kSonarSlotCount> reportedPingRate_;
    std::array<std::atomic<int32_t>, kSonarSlotCount> reportedAdcRate_;
    std::array<float, kSonarSlotCount> rangeAtAdcChange_{};  // bus worker only
    std::array<std::array<std::atomic<int32_t>, kSonarChannelCount>, kSonarSlotCount> reportedAdcGain_;
    std::atomic<int32_t> replies_{0};
    std::atomic<int32_t> heaveInversion_{-1};
    std::atomic<int32_t> onePpsEdge_{-1};
    std::array<std::atomic<int32_t>, kSonarSlotCount> sampleCountRequest_{};

    // Reported lists and blocks, replaced under reportMutex_.
    mutable std::mutex reportMutex_;
    std::array<PulseListSnapshot, kSonarSlotCount> parsedPulses_;
    std::array<PulseListSnapshot, kSonarSlotCount> pulseTables_;
    std::array<int32_t, kSonarSlotCount> pulseListVersion_{};
    int32_t arrayChoicesVersion_ = 0;
    int32_t arrayChoiceCount_ = 0;
    std::array<ArrayChoice, kArrayChoiceMaxEntries> arrayChoices_{};
    SonarHealthBlock health_{};
    SystemTable systemTable_{};

    // Records, copied in and out under recordMutex_.
    mutable std::mutex recordMutex_;
    std::array<SubsystemConfig, kSonarSlotCount> current_;
    std::array<SubsystemConfig, kSonarSlotCount> lastSent_;
    std::array<bool, kSonarSlotCount> inUse_{};
    ResponderConfig responder_;
    ResponderConfig lastSentResponder_;
    TriggerSelection trigger_;

    std::atomic<int32_t> lastSeenTransitions_{-1};
    std::atomic<int32_t> configChanges_{0};
    std::atomic<int32_t> triggerChanges_{0};
    std::atomic<int32_t> replyStateChanges_{0};

    // Port correction: memory on the bus worker, the pending result under its own lock.
    std::atomic<int32_t> portCorrectionMemory_{0};
    std::mutex portMutex_;
    std::optional<SonarPortCorrection> pendingPorts_;
};

}  // namespace qv
