#pragma once
// The survey sentence receiver: listens for the survey system's UDP datagrams, posts every one
// whose id it knows ("$KQSSS," or "$KQNTE,") whole as a survey sentence message (1061) on the
// sonarInputBus, parses it and calls the observers registered for that record kind.
//
// Settings: section "TarvikMessageReceiver", "Address" (default "0.0.0.0") and "Port" (default
// 1001, where survey systems send; binding it needs the bind capability on Linux, and a port
// that cannot be had is reported once on stderr).
//
// Threads: the datagram callback and so every observer run on the UDP receiver's thread;
// observers lock what they share. Registration is safe from any thread. A survey observer whose
// owner goes before the receiver removes itself (an observer runs on a copy of the list, so it
// may still be running while it is removed: what it writes to must outlive that call); the
// others stay for the receiver's life. Stop (or destruction) ends the receive thread before
// anything else goes.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/config/Subsystem.h"
#include "navigation/network/SensorEndpoint.h"
#include "navigation/network/TarvikSentences.h"

namespace qv {

class MessageProcessor;

namespace net {
class RefusalLog;
}
namespace settings {
class Profile;
}

class TarvikMessageReceiver final : public config::Subsystem {
public:
    static constexpr const char* kSection = "TarvikMessageReceiver";
    static constexpr const char* kDefaultAddress = "0.0.0.0";
    static constexpr int kDefaultPort = 1001;
    static constexpr size_t kMaxAddress = SensorEndpoint::kMaxAddress;

    using SurveyObserver = std::function<void(const TarvikKQSSS&)>;
    using NoteObserver = std::function<void(const TarvikKQNTE&)>;
    using ObserverId = uint64_t;

    // The profile and the bus must outlive the receiver.
    TarvikMessageReceiver(const settings::Profile& profile, MessageProcessor& sonarInputBus);
    ~TarvikMessageReceiver() override;
    TarvikMessageReceiver(const TarvikMessageReceiver&) = delete;
    TarvikMessageReceiver& operator=(const TarvikMessageReceiver&) = delete;

    void loadSettings() override;
    void saveSettings() override;
    // The start step: init.
    void start() override { init(); }
    void stop() override;

    // Makes a UDP receiver on the address and port, replacing a running one. One that cannot
    // be made leaves what ran before.
    void init();
    // The id removes the observer again; later records do not reach it. An unknown id is
    // ignored.
    ObserverId addSSSObserver(SurveyObserver observer);
    void removeSSSObserver(ObserverId id);
    size_t surveyObserverCount() const;
    void addNTEObserver(NoteObserver observer);

    // The datagram callback: (length + 1, the bytes followed by a NUL). False for one whose
    // id it does not know (not posted; said through the refusal log).
    bool onDatagram(int lengthPlusOne, const char* data);
    // The program's log of what its ports turn away; set before start.
    void setRefusals(net::RefusalLog* refusals) { endpoint_.setRefusals(refusals); }

    std::string address() const { return endpoint_.address(); }
    int port() const { return endpoint_.port(); }
    void setAddress(std::string address) { endpoint_.setAddress(std::move(address)); }
    void setPort(int port) { endpoint_.setPort(port); }
    // The running receiver's state (Stopped when none runs), for status and tests.
    UdpReceiver::State receiverState() const { return endpoint_.state(); }

private:
    template <class Record, class Observer>
    static void notify(std::mutex& mutex, const std::vector<Observer>& observers, const Record& record);
    void post(int lengthPlusOne, const char* data);

    const settings::Profile& profile_;
    MessageProcessor& bus_;

    mutable std::mutex observerMutex_;
    std::vector<SurveyObserver> surveyObservers_;
    std::vector<ObserverId> surveyObserverIds_;  // beside surveyObservers_
    ObserverId nextObserverId_ = 1;
    std::vector<NoteObserver> noteObservers_;

    // Last: its thread calls into everything above, so it goes first.
    SensorEndpoint endpoint_{"survey sentences", kDefaultAddress, kDefaultPort};
};

}  // namespace qv
