#pragma once
// The topside links to peer programs on the vessel's network: up to five links (each a
// command and a data connection) and two send-only outputs (SituationData, NMEAData), which
// of them by the system type's topside traits; their queues and threads; and the two bus
// observers that feed them (the control processor on the commandBus, the data processor on
// the displayBus).
//
// Every topside connection is a TCP server on all interfaces that takes any peer without a
// login, and a new peer takes a link over from the old one: peer programs rely on both. These
// ports belong on the closed survey network. Link 0 of the embedded models goes further on
// purpose: its peer is the remote topside that runs this program's sonar, so it takes that
// peer's time and settings and passes the rest to the sonar unchecked.
//
// Lifecycle: start() (configuration management's "TopsideLinks::createProcessors") creates the
// queues, starts the threads and registers the processors, once per run. stop()
// ("deleteTopsideProcessors") removes the processors from their buses, raises the stop flag
// (which also cuts a pending write short), joins every thread and then frees the queues with
// whatever they still hold. The links cannot be started again in the same run.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/messages/MessageQueue.h"
#include "common/net/OwnListeners.h"
#include "core/app/TopsideTraits.h"
#include "core/config/Subsystem.h"
#include "core/netmgr/NetworkSettings.h"
#include "core/topside/TopsideInterfaces.h"
#include "core/topside/TopsideState.h"
#include "platform/Event.h"

namespace qv {

class BathyBinningSettings;
class BusObservation;
class COkarn2App;
class GeneralSettings;
class MessageProcessor;

namespace topside {

class TopsideCommandLink;
class TopsideControlProcessor;
class TopsideDataOutput;
class TopsideDataProcessor;

inline constexpr int kTopsideLinkCount = 5;
inline constexpr uint32_t kDataQueueSize = 64;
inline constexpr uint32_t kControlQueueSize = 128;
inline constexpr uint32_t kOutputQueueSize = 64;
inline constexpr int64_t kControlDropPauseMs = 100;

// The NMEAData output carries bare sentence texts.
using TextQueue = BasicMessageQueue<std::string>;

// The eight 32-bit peer identification codes of the output modes 1 to 8: the four
// characters "QVO1" .. "QVO8" read as a little-endian word. Any other code selects mode 9.
inline constexpr uint32_t peerCode(int mode) {
    return 0x314F5651u + static_cast<uint32_t>(mode - 1) * 0x01000000u;
}
// The output mode of a peer code (1..8), 9 for any other code.
int outputModeOfCode(uint32_t code);

struct TopsideLinksDeps {
    COkarn2App& app;
    const GeneralSettings& general;
    const BathyBinningSettings& binning;
    MessageProcessor& commandBus;
    MessageProcessor& displayBus;
    MessageProcessor& sonarInputBus;
    // A copy of the connection table, taken once at start.
    std::function<NetworkSettings()> settings;
    // The handlers of the command links: the standard topside links, link 0 of the embedded
    // models and the sub-bottom interface on link 1. Null: every request refused.
    TopsideRequestDispatch* topsideRequests = nullptr;
    TopsideRequestDispatch* embeddedRequests = nullptr;
    TopsideRequestDispatch* subBottomRequests = nullptr;
    // Null: processing off, no sounding mask, no flags.
    const BathyOutputStateSource* bathymetry = nullptr;
    // Null: no motion-tolerant subsystem published (both words 0).
    const MotionTolerantSource* motionTolerant = nullptr;
    // The program's own listening ports, where every link's listener is entered. Null: the
    // program's clients cannot tell these ports from a peer's.
    net::OwnListeners* ownListeners = nullptr;
    // The sonar facade's one door, through which the command links pass a peer's messages on
    // to the sonar. Null: nothing is passed on.
    SonarCommandsAfterChanges* sonarCommands = nullptr;
};

class TopsideLinks final : public config::Subsystem {
public:
    explicit TopsideLinks(TopsideLinksDeps deps);
    ~TopsideLinks() override;
    TopsideLinks(const TopsideLinks&) = delete;
    TopsideLinks& operator=(const TopsideLinks&) = delete;

    // createProcessors: once; 0, or -1 when a queue or a thread could not be made (the
    // links are then stopped; the control processor still runs).
    void start() override { createProcessors(); }
    // deleteTopsideProcessors.
    void stop() override { deleteProcessors(); }
    int createProcessors();
    void deleteProcessors();
    // Raises the stop flag: every thread leaves its loop after its current wait or write.
    void requestStop();
    bool stopRequested() const { return stop_.load(); }

    // The queue operations (any thread). Each takes the message; -1 (it is freed) when the
    // queue does not exist, the marker is wrong or the queue is full.
    int postTopsideControl(int link, SonarMessagePtr message);
    int postTopsideData(int link, SonarMessagePtr message);
    int postSituationData(SonarMessagePtr message);
    int postNmeaData(std::string text);

    TopsideState& state(int link) { return links_[static_cast<size_t>(link)]; }
    const TopsideState& state(int link) const { return links_[static_cast<size_t>(link)]; }
    TopsideState& situationState() { return situation_; }
    TopsideState& nmeaState() { return nmea_; }
    bool linkExists(int link) const;
    bool outputsExist() const { return situationQueue_ != nullptr; }
    // The port a connection listens on once its thread opened it (0 before, or none).
    uint16_t commandPort(int link) const;
    uint16_t dataPort(int link) const;
    uint16_t situationPort() const { return static_cast<uint16_t>(situation_.dataStats.statusValue.load()); }
    uint16_t nmeaPort() const { return static_cast<uint16_t>(nmea_.dataStats.statusValue.load()); }
    // How many topside threads run now.
    int threadCount() const;
    bool subBottomInterface() const { return subBottomInterface_; }

    // The sleep of a thread after a failure, ended early by the stop.
    void pause(int64_t ms) { stopEvent_.wait(ms); }
    const std::atomic<bool>& stopFlag() const { return stop_; }
    const TopsideLinksDeps& deps() const { return deps_; }
    const TopsideTraits& traits() const { return *traits_; }

private:
    int startLinks(const NetworkSettings& settings);
    void joinThreads();
    MessageQueue* dataQueue(int link) const;
    MessageQueue* controlQueue(int link) const;

    TopsideLinksDeps deps_;
    const TopsideTraits* traits_;
    RefuseEveryRequest refuse_;
    std::atomic<bool> stop_{false};
    platform::Event stopEvent_{platform::Event::Reset::Manual};
    bool created_ = false;
    bool subBottomInterface_ = false;

    std::array<TopsideState, kTopsideLinkCount> links_;
    TopsideState situation_;
    TopsideState nmea_;

    // Made at start, freed after every thread ended: one owner for every queue.
    std::array<std::unique_ptr<MessageQueue>, kTopsideLinkCount> dataQueues_;
    std::array<std::unique_ptr<MessageQueue>, kTopsideLinkCount> controlQueues_;
    std::unique_ptr<MessageQueue> situationQueue_;
    std::unique_ptr<TextQueue> nmeaQueue_;

    std::vector<std::unique_ptr<TopsideCommandLink>> commandLinks_;
    std::vector<std::unique_ptr<TopsideDataOutput>> dataOutputs_;
    std::vector<std::thread> threads_;

    std::unique_ptr<TopsideDataProcessor> dataProcessor_;
    std::unique_ptr<TopsideControlProcessor> controlProcessor_;
    std::unique_ptr<BusObservation> dataObservation_;
    std::unique_ptr<BusObservation> controlObservation_;
};

}  // namespace topside
}  // namespace qv
