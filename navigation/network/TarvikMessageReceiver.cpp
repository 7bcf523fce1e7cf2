#include "navigation/network/TarvikMessageReceiver.h"

#include <algorithm>

namespace qv {

TarvikMessageReceiver::ObserverId TarvikMessageReceiver::addSSSObserver(SurveyStatusObserver observer) {
    std::lock_guard lock(mutex_);
    const ObserverId id = nextId_++;
    sssObservers_.push_back({id, std::move(observer)});
    return id;
}

void TarvikMessageReceiver::removeSSSObserver(ObserverId id) {
    std::lock_guard lock(mutex_);
    std::erase_if(sssObservers_, [id](const Entry& e) { return e.id == id; });
}

size_t TarvikMessageReceiver::surveyStatusObserverCount() const {
    std::lock_guard lock(mutex_);
    return sssObservers_.size();
}

void TarvikMessageReceiver::publishSurveyStatus(const TarvikKQSSS& record) {
    std::vector<Entry> observers;
    {
        std::lock_guard lock(mutex_);
        observers = sssObservers_;
    }
    for (const Entry& e : observers) {
        try {
            if (e.observer) e.observer(record);
        } catch (...) {
            // One observer's failure is its own; the others still get the record.
        }
    }
}

}  // namespace qv
