/*
 * Holds one controller at a time, passes sentences to it, and refuses them with a counted failure
 * while none exists.
 */
#include "targets/serial/SerialOutput.h"

namespace qv::glimmark {

void SerialOutput::loadSettings() {
    settings_.load(iniPath_);
    loaded_ = true;
}

void SerialOutput::start() {
    started_ = true;
    if (!loaded_) loadSettings();
    // Destroyed first, so the old thread has joined and released the port before its successor
    // opens it.
    controller_.reset();
    controller_ = std::make_unique<SerialOutputController>(settings_, values_, counters_);
}

void SerialOutput::stop() { controller_.reset(); }

bool SerialOutput::saveSettings() const { return loaded_ && settings_.save(iniPath_); }

int SerialOutput::queueSerialSentence(std::string text) {
    if (!controller_) {
        counters_.queueFailures.fetch_add(1);
        return -1;
    }
    return controller_->queueSerialSentence(std::move(text));
}

}  // namespace qv::glimmark
