#pragma once
// The link to a companion program (the coverage mapper, Glimmark): this program serves one
// TCP connection on which the companion is a client, starts the companion when it is wanted
// and not running, greets each new connection with the SurveyFolderMessage, sends it the
// messages other subsystems queue, answers its keep-alives and tells it to shut down at
// stop. The link runs on its own thread, a loop around step().
//
// Messages queued for the companion are kept while no client is connected and go out, in
// order, after the SurveyFolderMessage of the next connection; a message whose write fails
// stays at the head of the queue for the next connection. The queue is bounded, so a
// companion that never comes refuses further messages rather than using up memory.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "common/messages/MessageQueue.h"
#include "common/messages/SonarMessage.h"
#include "common/net/ESocket.h"
#include "common/net/FramedMessageReader.h"
#include "common/net/SocketStats.h"
#include "core/links/LinkConnection.h"
#include "core/links/SurveyFolder.h"
#include "platform/Event.h"

namespace qv::links {

struct CompanionLinkConfig {
    std::string logWord;      // names the link in log texts and its thread
    // Names the link to the operator: "quorvane: <operatorName> cannot listen on port N: ...".
    std::string operatorName = "companion link";
    std::string windowTitle;  // the companion holds this title while it runs
    std::string programFile;  // started from launchFolder when wanted and absent
    int64_t launchPauseMs = 1000;
    // Whether a complete keep-alive answer marks the link connected.
    bool keepAliveReplyMarksConnected = true;
    // Whether enqueue refuses messages while no client is connected.
    bool queueOnlyWhileConnected = true;
    // Whether the companion is wanted (the enable setting); read on every pass.
    std::function<bool()> companionWanted;
    std::function<net::ConnectionSettings()> connection;  // read once at thread start
    SurveyFolderSource surveyFolder;             // read once at thread start
    std::string launchFolder;                    // empty: the folder of our own executable
    // Our own stand-ins take "--port N --title T" so they find the link wherever it listens.
    bool passPortAndTitle = false;
    std::vector<std::string> extraLaunchArgs;
    // The program's own listening ports, where the link's listener is entered. Null: none.
    net::OwnListeners* ownListeners = nullptr;
};

// What the status windows read.
class CompanionLinkState {
public:
    net::SocketStats stats;
    std::atomic<int32_t> connected{0};  // 1 while a client is connected
    std::atomic<int32_t> reserved{0};
    std::atomic<uint64_t> lostConnections{0};  // connected links closed after a write error
};

class CompanionLink {
public:
    static constexpr uint32_t kQueueCapacity = 8192;
    static constexpr int kReadBufferSize = 2048;
    static constexpr int kWriteTimeoutMs = 20000;
    static constexpr int64_t kRetryPauseMs = 100;
    static constexpr int64_t kQueueWaitMs = 100;
    static constexpr int64_t kShutdownPauseMs = 250;
    // How long a companion we started has to end after being asked before it is made to.
    static constexpr int64_t kCompanionEndMs = 3000;
    static constexpr int32_t kRateLimitBytesPerSecond = 500000;

    explicit CompanionLink(CompanionLinkConfig config);
    // Stops the thread (when running) and frees what is still queued.
    virtual ~CompanionLink();
    CompanionLink(const CompanionLink&) = delete;
    CompanionLink& operator=(const CompanionLink&) = delete;

    // The program's wiring plugs in the network manager's connection and the survey and
    // recording subsystems' texts; only before start().
    void setConnectionSource(std::function<net::ConnectionSettings()> source) { config_.connection = std::move(source); }
    void setSurveyFolderSource(SurveyFolderSource source) { config_.surveyFolder = std::move(source); }
    void setOwnListeners(net::OwnListeners* listeners) { config_.ownListeners = listeners; }

    // Once per run: creates the queue and starts the thread. 0, or -1 when either fails.
    int start();
    // Sets the stop flag and wakes the thread; it sends the ShutdownMessage and ends.
    void requestStop();
    // requestStop, then waits for the thread to end.
    void stop();

    // Takes ownership of message. 0 when queued; -1 (the message freed) when it has no
    // marker, when the link takes no messages now (not started, stopped, no client while
    // queueOnlyWhileConnected) or when the queue is full.
    int enqueue(SonarMessagePtr message);

    const CompanionLinkState& state() const { return state_; }
    const CompanionLinkConfig& config() const { return config_; }
    uint32_t queuedCount() const;
    // The port the link listens on once its thread began; 0 before.
    uint16_t listeningPort() const { return listeningPort_.load(); }
    int launchCount() const { return launches_.load(); }

    // The thread's parts, callable directly by a test that drives the link itself (the
    // queue must exist: start() it, or call createQueue()). begin() builds the messages and
    // opens the socket; step() is one pass of the loop; finish() sends the ShutdownMessage,
    // closes, frees everything queued and ends the companions it started that still run.
    bool createQueue();
    bool begin();
    void step();
    void finish();
    bool stopRequested() const { return stop_.load(); }
    // Reaps companions we started that have ended; returns how many still run.
    int reapCompanions();
    // The process ids of the companions we started that have not been reaped.
    std::vector<pid_t> companions();
    // The companions we started that still run are asked to end (SIGTERM) and, those still
    // there after kCompanionEndMs, made to (SIGKILL); all are reaped.
    void endCompanions();

private:
    enum class WriteOutcome { Complete, Unsendable, Failed };

    void run();
    void launchIfWanted();
    void handleMessage(int length);
    bool sendQueued();
    WriteOutcome send(const SonarMessage& message);
    void markConnected();
    // A write failed: close the connection and account for it.
    void dropConnection(bool lost);
    void afterFailure();
    void pauseMs(int64_t ms);
    MessageQueue* queue() const { return queuePtr_.load(); }

    CompanionLinkConfig config_;
    CompanionLinkState state_;
    std::unique_ptr<MessageQueue> queue_;
    std::atomic<MessageQueue*> queuePtr_{nullptr};
    std::atomic<bool> started_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> closed_{false};  // finished: enqueue refuses
    platform::Event stopEvent_{platform::Event::Reset::Manual};
    std::thread thread_;
    std::mutex joinMutex_;

    // Thread-owned.
    net::ESocket socket_;
    net::FramedMessageReader reader_{kReadBufferSize};
    SonarMessagePtr keepAliveAnswer_;
    SonarMessagePtr shutdownMessage_;
    SonarMessagePtr surveyFolderMessage_;
    std::vector<pid_t> companions_;
    std::mutex companionsMutex_;

    std::atomic<uint16_t> listeningPort_{0};
    std::atomic<int> launches_{0};
};

}  // namespace qv::links
