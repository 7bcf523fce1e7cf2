#pragma once
// The owner of the program's three message buses (commandBus, sonarInputBus, displayBus),
// of the socket manager and the two sonar links with their state blocks, and of the
// connection table (NetworkSettings). It loads and saves
// the table, hands out copies of it, starts the buses and (re)creates the sonar links, reports
// the links' state, and wraps bodies into messages for the sonar. Its raw post to the sonar
// (postSonarCommand) is the sonar facade's sink alone (NetworkSonarCommands): everything else
// goes through the facade's door, which sends the changes asked before it first, or posts one
// of the two kinds of its own below (a sonar serial port's bytes, the bathymetry parameters),
// which no setting change must precede.
//
// Every bus runs the same pre-processing (BusPreprocessor) before its observers see a
// message; the wiring plugs the main window's EngineStatusReceiver into it.
//
// Lifecycle: settings not loaded -> loaded (loadSettings, or setSettings). Links never
// created -> created by the first createSonarLinks, which also starts the buses (with the
// queue size of "Messages"/"ProcessorQueueSize") -> recreated by every later loadSettings
// and every setSettings. Until the buses start every post is refused.
//
// Threads: the posts to the sonar, getSettings, getSettingsVersion, getLinkStatus and
// setPingResult are safe from any thread. loadSettings, saveSettings, setSettings and
// createSonarLinks belong to the user-interface thread.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>

#include "common/messages/MessageTypes.h"
#include "core/bus/MessageProcessor.h"
#include "core/config/Subsystem.h"
#include "core/net/LinkStateBlock.h"
#include "core/net/ProgramLinkTime.h"
#include "core/net/SocketManager.h"
#include "core/netmgr/NetworkSettings.h"
#include "core/preprocess/BusPreprocessor.h"

namespace qv {

class COkarn2App;
class ProgramClock;
class TimeSync;

namespace net {
class NetworkIO;
}

// A post to the sonar when the memory for the message cannot be had (besides the bus's codes).
inline constexpr int kPostNoMemory = 1;

// The state of one sonar link as the status displays read it.
struct LinkStateWords {
    int32_t transitions = 0;  // odd while the link is up
    int32_t messagesReceived = 0;
    int32_t messagesSent = 0;
    int32_t timeSyncWord = 0;
    bool up() const { return (transitions & 1) != 0; }
};

struct LinkStatus {
    std::array<LinkStateWords, 2> links{};  // 0 SonarCommand, 1 SonarData; zeros for a missing link
    int32_t pingResult = 1;                  // the last ICMP echo of the sonar
};

class NetworkManager final : public config::Subsystem {
public:
    // The application gives the system type and the settings profile; the clock and the time
    // synchronisation serve the sonar links' time exchange. All must outlive the manager.
    NetworkManager(const COkarn2App& app, ProgramClock& clock, TimeSync& sync);
    // Destroys the links, then the socket manager, the displayBus, the sonarInputBus and the
    // commandBus.
    ~NetworkManager() override;
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    MessageProcessor& commandBus() { return commandBus_; }
    MessageProcessor& sonarInputBus() { return sonarInputBus_; }
    MessageProcessor& displayBus() { return displayBus_; }
    BusPreprocessor& preprocessor() { return preprocessor_; }

    // The pre-processing the buses run (see BusPreprocessor).
    PreprocessResult preprocessMessage(SonarMessage& message, int32_t source) {
        return preprocessor_.preprocess(message, source);
    }

    // The remote serial bridges' bytes for the sonar's serial port `port` (the header's
    // channel): SerialDataMessage (time stamp, then the text) or SerialBreakMessage, as a Set
    // of the sonar serial subsystem from this program. Any other type is refused
    // (kPostRefused). Results as postSonarCommand.
    int postSerialToSonar(uint16_t type, uint8_t port, std::span<const uint8_t> body);
    // The bathymetry processing parameters (BathyProcessingStateMessage, a Set of subsystem
    // and channel 0 from this program) for a sonar that sits behind another topside. Results
    // as postSonarCommand.
    int postBathyParametersToSonar(std::span<const uint8_t> body);

    // False when a bus could not be started (the program cannot run without them).
    bool createSonarLinks();
    void loadSettings() override;
    void saveSettings() override;
    // Ends the socket manager's thread (the links stay until the manager goes).
    void stopSocketManager() { sockets_.stop(); }
    net::SocketManager& socketManager() { return sockets_; }
    NetworkSettings getSettings() const;
    uint32_t getSettingsVersion() const { return settingsVersion_.load(); }
    void setSettings(const NetworkSettings& settings);

    LinkStatus getLinkStatus() const;
    void setPingResult(int32_t value) { pingResult_.store(value); }

    // What must forget the sonar's live state when a sonar link goes down (link 0 command,
    // 1 data); called on the socket manager thread, for the links made now and later. An
    // empty hook removes it. Setting waits until a call of the previous hook has returned,
    // so what the old hook reaches may go once this returns. The hook must not set itself.
    void setLinkDownHook(std::function<void(int link)> hook);

    // How many times the sonar links were made (each createSonarLinks that got past the
    // "EnableNetworkIO" switch).
    uint32_t linkGenerations() const { return linkGenerations_.load(); }
    bool hasSonarLink(int index) const;

private:
    friend class NetworkSonarCommands;  // the sonar facade's sink
    friend class NetworkManagerProbe;   // the tests' way in

    // Wraps body into a message for the sonar and posts it on the commandBus with source.
    // type > 0: a new header (session 250) with type, channel, commandType, subsystem and the
    // body's size. type <= 0: body is a whole message (header and body) and goes as it is;
    // one shorter than a header or whose header announces another body size is refused.
    // Returns kPostQueued, kPostRefused, kPostStopping or kPostNoMemory; the caller keeps its
    // body in every case.
    int postSonarCommand(std::span<const uint8_t> body, int type, uint8_t channel, uint8_t commandType,
                         uint8_t subsystem, int32_t source = MessageSourceLocal);

    // "Messages"/"ProcessorQueueSize" within kMin..kMaxProcessorQueueSize, else the default
    // with a warning.
    uint32_t processorQueueSize() const;
    void loadSettingsOnly();
    void destroySonarLinks();
    void linkWentDown(int link);

    const COkarn2App& app_;
    BusPreprocessor preprocessor_;  // outlives the buses that run it
    MessageProcessor commandBus_{"commandBus"};
    MessageProcessor sonarInputBus_{"sonarInputBus"};
    MessageProcessor displayBus_{"displayBus"};

    mutable std::mutex settingsMutex_;
    NetworkSettings settings_;
    std::atomic<uint32_t> settingsVersion_{0};
    std::atomic<bool> settingsLoaded_{false};
    bool linksCreated_ = false;  // user-interface thread only
    bool busesStarted_ = false;  // user-interface thread only
    std::atomic<int32_t> pingResult_{1};

    // What the links use outlives them: declared before them, destroyed after them.
    net::ProgramLinkTime linkTime_;
    net::SocketManager sockets_;
    std::array<net::LinkStateBlock, 2> linkStates_{};
    mutable std::mutex linksMutex_;  // the link pointers, against getLinkStatus from other threads
    std::array<std::unique_ptr<net::NetworkIO>, 2> sonarLinks_;
    std::atomic<uint32_t> linkGenerations_{0};

    std::mutex hookMutex_;
    std::condition_variable hookIdle_;
    std::function<void(int)> linkDownHook_;  // guarded by hookMutex_
    int hookCalls_ = 0;                      // calls in progress, guarded by hookMutex_
};

}  // namespace qv
