#include "navigation/network/TarvikMessageReceiver.h"

#include <span>

#include "common/messages/MessageTypes.h"
#include "core/bus/MessageProcessor.h"

namespace qv {

TarvikMessageReceiver::TarvikMessageReceiver(const settings::Profile& profile, MessageProcessor& sonarInputBus)
    : profile_(profile), bus_(sonarInputBus) {}

TarvikMessageReceiver::~TarvikMessageReceiver() { stop(); }

void TarvikMessageReceiver::loadSettings() { endpoint_.load(profile_, kSection); }

void TarvikMessageReceiver::saveSettings() { endpoint_.save(profile_, kSection); }

void TarvikMessageReceiver::init() {
    endpoint_.start(false, [this](int length, const char* data) { onDatagram(length, data); });
}

void TarvikMessageReceiver::stop() { endpoint_.stop(); }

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
