/*
 * Turns depth, altitude and heading values into serial lines and passes them to a writer that can
 * be replaced while senders are running. A value becomes a sentence, then a message, and then goes
 * through queueSerialOutput to the controller in force; a value that yields no line ends in send.
 * The controller pointer is shared by the senders, start, stop and requestReopen, so it is touched
 * only under controllerMutex_. opened_ keeps the port values last handed to a writer, which lets a
 * configuration load tell whether a new one is needed.
 */
#include "navigation/serialout/SerialOutput.h"

#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/settings/ProfileSection.h"
#include "navigation/serialout/SerialOutputSentences.h"

namespace qv {

SerialOutput::SerialOutput(const settings::Profile& profile, SerialPortOpener& ports,
                           SerialOutputController::ThreadMode mode)
    : profile_(profile), ports_(ports), mode_(mode) {}

SerialOutput::~SerialOutput() { stop(); }

void SerialOutput::loadSettings() {
    settings::ProfileSection section(profile_, kSection);
    entry_.load(section, false);
    flags_.fetch_or(kLoaded);
}

void SerialOutput::saveSettings() {
    // Saving before a load would put the entry's initial values over the stored ones.
    if (!(flags_.load() & kLoaded)) return;
    settings::ProfileSection section(profile_, kSection);
    entry_.save(section, false);
}

void SerialOutput::start() {
    // fetch_or returns the earlier flags, so only the first start can load; a later one, such as
    // from requestReopen, keeps the values set since.
    if (!(flags_.fetch_or(kStarted) & kStarted) && !(flags_.load() & kLoaded)) loadSettings();
    // The old writer is taken out under the lock but destroyed outside it, because its destructor
    // joins the thread and would hold up the senders. It must be gone before the new one is made,
    // or both could want the same COM port. In between, queueSerialOutput returns -1.
    std::unique_ptr<SerialOutputController> previous;
    {
        std::lock_guard lock(controllerMutex_);
        previous = std::move(controller_);
    }
    previous.reset();
    opened_ = entry_.openValues();
    auto made = std::make_unique<SerialOutputController>(entry_, ports_, mode_);
    std::lock_guard lock(controllerMutex_);
    controller_ = std::move(made);
}

void SerialOutput::stop() {
    std::unique_ptr<SerialOutputController> previous;
    {
        std::lock_guard lock(controllerMutex_);
        previous = std::move(controller_);
    }
    previous.reset();
}

void SerialOutput::followLoadedSettings() {
    if (!(flags_.load() & kStarted)) return;  // the start step makes the writer from them
    // The clamped interval is part of these values, so a changed interval alone also replaces the
    // writer.
    if (entry_.openValues() != opened_) start();
}

SerialOutputController* SerialOutput::controller() {
    // The lock covers only the read: the pointer is good until the next start or stop destroys the
    // controller.
    std::lock_guard lock(controllerMutex_);
    return controller_.get();
}

int SerialOutput::getPort(int entry) const { return entry == 0 ? entry_.port.load() : 0; }
int SerialOutput::getBaud(int entry) const { return entry == 0 ? entry_.baud.load() : 0; }
int SerialOutput::getParity(int entry) const { return entry == 0 ? entry_.parity.load() : 0; }
int SerialOutput::getDataBits(int entry) const { return entry == 0 ? entry_.dataBits.load() : 0; }
int SerialOutput::getInterval(int entry) const { return entry == 0 ? entry_.interval.load() : 0; }
int SerialOutput::getActive(int entry) const { return entry == 0 ? entry_.active.load() : 0; }

void SerialOutput::requestReopen() {
    if (flags_.load() & kStarted) {
        bool writerless = false;
        {
            std::lock_guard lock(controllerMutex_);
            writerless = !controller_ || !controller_->hasWriter();
        }
        // Started without a port (the default -1), the output has no writer to reopen: a
        // port chosen now would otherwise stay silent until the program starts again.
        if (writerless) {
            // The lock's scope has ended by here; start takes the same mutex, which is not
            // recursive.
            start();
            return;
        }
    }
    opened_ = entry_.openValues();
    std::lock_guard lock(controllerMutex_);
    if (controller_) controller_->requestReopen();
}

int SerialOutput::queueSerialOutput(SonarMessagePtr message) {
    if (!message || message->header.type != SerialDataMessage || message->header.channel == 0) return -1;
    if (message->header.channel != entry_.port.load()) return -1;
    // Held through the call, so start or stop cannot take the controller away and destroy it while
    // a message is being queued.
    std::lock_guard lock(controllerMutex_);
    return controller_ ? controller_->queue(std::move(message)) : -1;
}

SonarMessagePtr SerialOutput::makeSerialDataMessage(std::string_view text, uint8_t channel) {
    // A 23-character line gives a size of 35: 36 bytes are allocated and the body is then set back
    // to 35, leaving the NUL just behind it.
    const auto size = static_cast<uint32_t>(kSerialTextPrefixSize + text.size());
    SonarMessagePtr message = makeMessage(SerialDataMessage, size + 1, CommandSet);
    if (!message) return nullptr;
    message->header.subsystem = SubsystemSonarSerial;
    message->header.channel = channel;
    std::memcpy(message->body().data() + kSerialTextPrefixSize, text.data(), text.size());
    message->setBodySize(size);
    return message;
}

void SerialOutput::send(const std::optional<std::string>& line) {
    if (!line) return;
    // The cast keeps the low 8 bits: a loaded port of 256 gives channel 0, which queueSerialOutput
    // refuses.
    queueSerialOutput(makeSerialDataMessage(*line, static_cast<uint8_t>(entry_.port.load())));
}

void SerialOutput::sendDepth(double metres) { send(depthSentence(metres)); }
void SerialOutput::sendDepthLine(double metres) { send(depthLine(metres)); }
void SerialOutput::sendDepthBelowTransducer(double metres) { send(depthBelowTransducerSentence(metres)); }
void SerialOutput::sendAltitudeLine(double metres) { send(altitudeLine(metres)); }
void SerialOutput::sendHeading(double degrees) { send(headingSentence(degrees)); }

}  // namespace qv
