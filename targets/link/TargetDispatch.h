#pragma once
// The dispatch of the received messages, run by the main window's 100 ms timer on the
// user-interface thread: it drains the dialog queue, builds the incoming target from its
// start message, pings and end message, stores it as a candidate file and hands it to the
// window; a TargetOpenMessage that passes the checks opens a target file.
//
// Bodies from the network are read only within their size: a start message under 1392
// bytes or an end message under 4 is ignored. Candidate numbers never overwrite an existing
// file; NextCandidate is written to the settings file after each use. A candidate that
// cannot be stored is still handed to the window (so Save can store it) and the failure is
// told to the operator once per cause.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "common/messages/MessageQueue.h"
#include "targets/model/Target.h"
#include "targets/settings/MainSettings.h"

namespace qv::glimmark {

// What the dispatch needs of the main window.
class TargetDispatchHost {
public:
    virtual ~TargetDispatchHost() = default;
    // A start message began a new incoming target (its palette goes into the views' tables).
    virtual void targetStarted(const target& incoming) = 0;
    // The incoming target ended; stored as a candidate unless candidateStored is false.
    virtual void targetArrived(std::unique_ptr<target> arrived, bool candidateStored) = 0;
    // A TargetOpenMessage named a file that passed the checks and loaded.
    virtual void targetOpened(std::unique_ptr<target> opened) = 0;
};

struct DispatchCounters {
    uint64_t targetsReceived = 0;   // end messages that completed a target
    uint64_t candidatesStored = 0;
    uint64_t candidateFailures = 0;
    uint64_t opensRefused = 0;      // TargetOpenMessages ignored by the checks
    uint64_t messagesIgnored = 0;   // short bodies, stray pings and ends, other types
};

class TargetDispatch {
public:
    static constexpr int kMaxCandidateSkips = 100'000;

    // serialValues gives the current TID name and PEE values a new target starts with.
    TargetDispatch(MainSettings& settings, std::string iniPath, TargetDispatchHost& host,
                   std::function<SerialValues()> serialValues);
    ~TargetDispatch();

    // Takes every entry out of the queue and handles it; returns the number taken.
    int step(MessageQueue& queue);
    void handle(const SonarMessage& message);

    const target* incomingTarget() const { return incoming_.get(); }
    int receivedPings() const { return receivedPings_; }
    const DispatchCounters& counters() const { return counters_; }

private:
    void onStart(const SonarMessage& message);
    void onPing(const SonarMessage& message);
    void onEnd(const SonarMessage& message);
    void onOpen(const SonarMessage& message);
    bool storeCandidate(target& t);

    MainSettings& settings_;
    const std::string iniPath_;
    TargetDispatchHost& host_;
    std::function<SerialValues()> serialValues_;
    std::unique_ptr<target> incoming_;
    int receivedPings_ = -1;
    DispatchCounters counters_;
    std::set<std::string> reportedCauses_;
};

}  // namespace qv::glimmark
