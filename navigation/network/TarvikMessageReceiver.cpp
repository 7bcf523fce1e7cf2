/*
 * Takes survey datagrams from the endpoint's thread, sorts them by their leading id, and hands the
 * parsed record to the observers before the whole datagram is posted on the bus. Observer lists
 * are shared between that thread and the registering ones under a single mutex, which is not held
 * while observers run. Observers run in turn on the receive thread, so a slow one delays the post
 * and the next datagram.
 */
#include "navigation/network/TarvikMessageReceiver.h"

#include <span>

#include "common/messages/MessageTypes.h"
#include "core/bus/MessageProcessor.h"

namespace qv {

TarvikMessageReceiver::TarvikMessageReceiver(const settings::Profile& profile, MessageProcessor& sonarInputBus)
    : profile_(profile), bus_(sonarInputBus) {}

// Ends the receive thread while all members its callback uses still exist.
TarvikMessageReceiver::~TarvikMessageReceiver() { stop(); }

void TarvikMessageReceiver::loadSettings() { endpoint_.load(profile_, kSection); }

void TarvikMessageReceiver::saveSettings() { endpoint_.save(profile_, kSection); }

void TarvikMessageReceiver::init() {
    // The callback holds this, so the endpoint must be stopped before the object goes. False: no
    // multicast group.
    endpoint_.start(false, [this](int length, const char* data) { return onDatagram(length, data); });
}

void TarvikMessageReceiver::stop() { endpoint_.stop(); }

// Both lists grow under one lock, so that an observer and its id keep the same index. Ids count up
// from 1 and are not reused after a removal.
TarvikMessageReceiver::ObserverId TarvikMessageReceiver::addSSSObserver(SurveyObserver observer) {
    std::lock_guard lock(observerMutex_);
    surveyObservers_.push_back(std::move(observer));
    surveyObserverIds_.push_back(nextObserverId_);
    return nextObserverId_++;
}

void TarvikMessageReceiver::removeSSSObserver(ObserverId id) {
    std::lock_guard lock(observerMutex_);
    for (size_t i = 0; i < surveyObserverIds_.size(); ++i) {
        if (surveyObserverIds_[i] != id) continue;
        // Erased at the same index in both lists, or later ids would point at the wrong observers.
        surveyObserverIds_.erase(surveyObserverIds_.begin() + static_cast<std::ptrdiff_t>(i));
        surveyObservers_.erase(surveyObservers_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

size_t TarvikMessageReceiver::surveyObserverCount() const {
    std::lock_guard lock(observerMutex_);
    return surveyObservers_.size();
}

void TarvikMessageReceiver::addNTEObserver(NoteObserver observer) {
    std::lock_guard lock(observerMutex_);
    noteObservers_.push_back(std::move(observer));
}

template <class Record, class Observer>
void TarvikMessageReceiver::notify(std::mutex& mutex, const std::vector<Observer>& observers, const Record& record) {
    // Called from a copy with the mutex free, so an observer may add or remove observers without
    // deadlock.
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

// The result tells whether the id is known, not whether the sentence parsed. An empty datagram
// (length + 1 = 1) matches neither id and gives false.
bool TarvikMessageReceiver::onDatagram(int lengthPlusOne, const char* data) {
    if (!data || lengthPlusOne < 1) return false;
    const std::string_view datagram(data, static_cast<size_t>(lengthPlusOne - 1));
    if (datagram.starts_with(kSurveyNoteId)) {
        if (auto note = parseSurveyNote(datagram)) notify(observerMutex_, noteObservers_, *note);
    } else if (datagram.starts_with(kSurveyRecordId)) {
        if (auto record = parseSurveyRecord(datagram)) notify(observerMutex_, surveyObservers_, *record);
    } else {
        return false;
    }
    // Reached also when parsing failed: a malformed sentence with a known id calls no observer but
    // is still posted.
    post(lengthPlusOne, data);
    return true;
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
