/*
 * Runs passes that keep one navigation port in step with the settings and turn at most one
 * received line per pass into a posted message. Each pass settles the port first, then reads, and
 * its return value tells the loop how long to wait. Other threads reach the pass only through
 * atomics and the wake event.
 */
#include "navigation/serial/NavSerialReader.h"

#include "navigation/serial/NmeaTextMessage.h"
#include "platform/NamedThread.h"

namespace qv {

NavSerialReader::NavSerialReader(int index, NavReaderServices& services)
    : index_(index), services_(services) {}

NavSerialReader::~NavSerialReader() { stop(); }

void NavSerialReader::start() {
    if (started_.exchange(true)) return;
    settingsChanged();
    thread_ = platform::startNamedThread("NavSerial" + std::to_string(index_), [this] { run(); });
}

void NavSerialReader::stop() {
    stopping_.store(true);
    wake_.set();
    if (thread_.joinable()) thread_.join();
    // Only after the join, because the port belongs to the thread until it has ended.
    port_.close();
    portOpen_.store(false);
}

void NavSerialReader::run() {
    while (!stopping_.load()) {
        int waitMs = step();
        if (waitMs > 0 && !stopping_.load()) wake_.wait(waitMs);
    }
}

int NavSerialReader::step() {
    if (services_.isPlayback()) {
        if (configured_) {
            port_.setPort(0);
            configured_ = false;
        }
    } else {
        // The counter is cleared before the copy is taken, so a change that arrives during the
        // copy makes the next pass configure again.
        if (changeCounter_.exchange(0) != 0 || !configured_) {
            entry_ = services_.navSettings().ports[static_cast<size_t>(index_)];
            if (!entry_.enable) entry_.port = 0;
            port_.setBaud(entry_.baud);
            port_.setPort(entry_.port);
            configured_ = true;
            reopenDue_ = false;
        }
        if (entry_.enable && !port_.isOpen()) {
            // Not there (yet, or any more): try again every half second.
            if (!reopenDue_) {
                // The pass that finds the port closed only waits and a later one opens it, so
                // failed attempts come about 550 ms apart: this 500 ms plus the 50 ms no-line
                // wait.
                reopenDue_ = true;
                portOpen_.store(false);
                return kReopenWaitMs;
            }
            reopenDue_ = false;
            port_.open();
        }
    }
    const bool gotLine = port_.readLine(line_);
    portOpen_.store(port_.isOpen());
    if (gotLine) {
        SonarMessagePtr message = makeNmeaTextMessage(line_, port_.port(), services_.programTime());
        // A message the bus does not take is dropped here: the next sentence follows soon.
        if (message) services_.postSensorMessage(message);
        return 0;
    }
    if (!entry_.enable) return kDisabledWaitMs;
    return kNoLineWaitMs;
}

}  // namespace qv
