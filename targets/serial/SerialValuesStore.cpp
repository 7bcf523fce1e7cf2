/*
 * Keeps the latest values under one mutex. A TID is stored twice: its name stays for current(),
 * while the whole sentence is handed out once.
 */
#include "targets/serial/SerialValuesStore.h"

namespace qv::glimmark {

void SerialValuesStore::setTid(const TidSentence& tid) {
    std::lock_guard lock(mutex_);
    tidName_ = tid.name;
    pendingTid_ = tid;
}

void SerialValuesStore::setPee(const PeeSentence& pee) {
    std::lock_guard lock(mutex_);
    pee_ = pee.values;
}

SerialValues SerialValuesStore::current() const {
    std::lock_guard lock(mutex_);
    return SerialValues{tidName_, pee_};
}

std::optional<TidSentence> SerialValuesStore::takeTid() {
    std::lock_guard lock(mutex_);
    // A second TID arriving before this call replaces the first.
    auto tid = pendingTid_;
    pendingTid_.reset();
    return tid;
}

}  // namespace qv::glimmark
