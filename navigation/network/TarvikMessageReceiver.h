#pragma once
// The receiver of the outside survey system's sentences, as far as its observers see it:
// the parts of the program that follow the survey status ("$KQSSS," records) register a
// callback and remove it again before they go. Every parsed record is handed to each
// callback registered at that moment, on the receiver's thread.
//
// The UDP socket, the sentence parser and the section "TarvikMessageReceiver" come with the
// network sensor inputs; until then a record reaches the observers through
// publishSurveyStatus, which the datagram callback will call.
//
// Thread-safe: observers may be added and removed from any thread while records arrive. A
// callback runs outside the receiver's lock, so it may be running while its observer is
// removed: what it writes to must outlive that call (hold it through a shared owner).

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "navigation/network/TarvikKQSSS.h"

namespace qv {

class TarvikMessageReceiver {
public:
    using SurveyStatusObserver = std::function<void(const TarvikKQSSS&)>;
    using ObserverId = uint64_t;

    // Appends a copy of the callback; the id removes it again.
    ObserverId addSSSObserver(SurveyStatusObserver observer);
    // Removes the observer; later records do not reach it. An unknown id is ignored.
    void removeSSSObserver(ObserverId id);
    size_t surveyStatusObserverCount() const;

    // Hands one parsed record to every observer registered now, in registration order, on
    // the calling thread. An observer that throws does not keep the others from the record.
    void publishSurveyStatus(const TarvikKQSSS& record);

private:
    struct Entry {
        ObserverId id;
        SurveyStatusObserver observer;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> sssObservers_;
    ObserverId nextId_ = 1;
};

}  // namespace qv
