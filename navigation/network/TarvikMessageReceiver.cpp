#include "navigation/network/TarvikMessageReceiver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#include "common/messages/MessageTypes.h"
#include "common/settings/ProfileSection.h"
#include "core/bus/MessageProcessor.h"

namespace qv {

TarvikMessageReceiver::TarvikMessageReceiver(const settings::Profile& profile, MessageProcessor& sonarInputBus)
    : profile_(profile), bus_(sonarInputBus) {}

TarvikMessageReceiver::~TarvikMessageReceiver() { stop(); }

void TarvikMessageReceiver::loadSettings() {
    settings::ProfileSection section(profile_, kSection);
    std::string address = section.readString("Address", kDefaultAddress);
    const int port = section.readInt("Port", kDefaultPort);
    setAddress(std::move(address));
    std::lock_guard lock(settingsMutex_);
    port_ = port;
}

void TarvikMessageReceiver::saveSettings() {
    settings::ProfileSection section(profile_, kSection);
    section.writeString("Address", address());
    section.writeInt("Port", port());
}

std::string TarvikMessageReceiver::address() const {
    std::lock_guard lock(settingsMutex_);
    return address_;
}

int TarvikMessageReceiver::port() const {
    std::lock_guard lock(settingsMutex_);
    return port_;
}

void TarvikMessageReceiver::setAddress(std::string address) {
    if (address.size() > kMaxAddress) address.resize(kMaxAddress);
    std::lock_guard lock(settingsMutex_);
    address_ = std::move(address);
}

void TarvikMessageReceiver::setPort(int port) {
    std::lock_guard lock(settingsMutex_);
    port_ = port;
}

void TarvikMessageReceiver::init() {
    const std::string address = this->address();
    const int port = this->port();
    if (port < 1 || port > 65535) {
        std::fprintf(stderr, "quorvane: survey sentences: %d is no UDP port\n", port);
        return;
    }
    UdpReceiver::Options options;
    // A port that cannot be had (the default needs the bind capability) is said once, so the
    // operator knows why no survey sentence arrives.
    options.setupFailed = [port](const std::string& reason) {
        std::fprintf(stderr, "quorvane: survey sentences: cannot listen on UDP port %d (%s)\n", port, reason.c_str());
    };
    std::unique_ptr<UdpReceiver> made;
    try {
        made = std::make_unique<UdpReceiver>(address, static_cast<uint16_t>(port), false,
                                             [this](int length, const char* data) { onDatagram(length, data); },
                                             std::move(options));
    } catch (const std::exception&) {
        return;
    }
    std::unique_ptr<UdpReceiver> previous;
    {
        std::lock_guard lock(receiverMutex_);
        previous = std::exchange(receiver_, std::move(made));
    }
    // Joined outside the lock: its last callback may be reading the settings.
    previous.reset();
}

void TarvikMessageReceiver::stop() {
    std::unique_ptr<UdpReceiver> running;
    {
        std::lock_guard lock(receiverMutex_);
        running = std::move(receiver_);
    }
    running.reset();
}

UdpReceiver::State TarvikMessageReceiver::receiverState() const {
    std::lock_guard lock(receiverMutex_);
    return receiver_ ? receiver_->state() : UdpReceiver::State::Stopped;
}

void TarvikMessageReceiver::addSSSObserver(SurveyObserver observer) {
    std::lock_guard lock(observerMutex_);
    surveyObservers_.push_back(std::move(observer));
}

void TarvikMessageReceiver::addNTEObserver(NoteObserver observer) {
    std::lock_guard lock(observerMutex_);
    noteObservers_.push_back(std::move(observer));
}

template <class Record, class Observer>
void TarvikMessageReceiver::notify(std::mutex& mutex, const std::vector<Observer>& observers, const Record& record) {
    std::vector<Observer> copy;
    {
        std::lock_guard lock(mutex);
        copy = observers;
    }
    for (const Observer& observer : copy) {
        try {
            observer(record);
        } catch (...) {
            // One observer's fault must not keep the record from the others.
        }
    }
}

void TarvikMessageReceiver::onDatagram(int lengthPlusOne, const char* data) {
    if (!data || lengthPlusOne < 1) return;
    const std::string_view datagram(data, static_cast<size_t>(lengthPlusOne - 1));
    if (datagram.starts_with(kSurveyNoteId)) {
        if (auto note = parseSurveyNote(datagram)) notify(observerMutex_, noteObservers_, *note);
    } else if (datagram.starts_with(kSurveyRecordId)) {
        if (auto record = parseSurveyRecord(datagram)) notify(observerMutex_, surveyObservers_, *record);
    } else {
        return;
    }
    post(lengthPlusOne, data);
}

void TarvikMessageReceiver::post(int lengthPlusOne, const char* data) {
    SonarMessageHeader header;
    initMessageHeader(&header);
    header.type = SurveySentenceMessage;
    header.commandType = CommandReply;
    // The datagram and the NUL after it.
    SonarMessagePtr message =
        makeMessage(header, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data),
                                                     static_cast<size_t>(lengthPlusOne)));
    if (message) bus_.postMessage(std::move(message), MessageSourceSensor);
}

}  // namespace qv
