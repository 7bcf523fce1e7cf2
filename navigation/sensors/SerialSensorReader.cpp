/*
 * Runs a serial port as a loop of short passes that open it, read it, cut the bytes into lines,
 * hand them to the derived reader and track silence. step() does one pass and returns the sleep
 * until the next; run() repeats it until stop_ is set. Other threads ask for a change through
 * flags and a wake event and leave the port to the loop. launch() belongs in the derived
 * constructor, because the loop calls virtual methods that the base constructor could not reach.
 */
#include "navigation/sensors/SerialSensorReader.h"

#include "common/messages/MessageTypes.h"
#include "common/serial/SerialBaudRates.h"
#include "core/bus/MessageProcessor.h"
#include "core/clock/ProgramClock.h"
#include "platform/Clock.h"
#include "platform/NamedThread.h"

namespace qv {

namespace {

constexpr int kDefaultBaud = 9600;
constexpr int kReadTotalMs = 10;

int64_t nowMs() { return platform::clock().monotonicMs(); }

}  // namespace

// The values in which the readers differ. Sleeps, silence and pass times in milliseconds.
// clang-format off
//                                           thread name     ports  no port  open failed  after open  silence  pass  read  line  reopen  empty lines
const SensorReaderProfile kCableCounterProfile{"CableCounter", 254,   500,     0,           0,          5000,    100,  2048, 256,  100,    false};
// Takes empty lines, so "3.2" with CR LF leads to two handleLine calls, one with the number and
// one with nothing.
const SensorReaderProfile kKilometrePointProfile{"KPReader",   255,   5000,    2500,        50,         4000,    50,   1024, 128,  0,      true};
const SensorReaderProfile kUsblProfile{"USBLReader",           255,   5000,    2500,        50,         4000,    50,   1024, 256,  0,      false};
// clang-format on

SerialSensorReader::SerialSensorReader(const SensorReaderProfile& profile, Services services, ThreadMode mode)
    : profile_(profile),
      services_(services),
      mode_(mode),
      ring_(profile.longestLine),
      readBuffer_(static_cast<size_t>(profile.readSize)) {}

SerialSensorReader::~SerialSensorReader() { stop(); }

void SerialSensorReader::launch() {
    if (mode_ != ThreadMode::Thread) return;
    running_.store(true);
    thread_ = platform::startNamedThread(profile_.threadName, [this] { run(); });
}

void SerialSensorReader::requestReopen() {
    reopen_.store(true);
    wake_.set();
}

void SerialSensorReader::followLoadedSettings() {
    const int port = configuredPort();
    const bool portValid = port >= 1 && port <= profile_.highestPort;
    const int opened = openedPort_.load();
    if (opened == 0 && !portValid) return;  // nothing open, nothing to open
    // Compares normalized rates, the form in which open() stored its own. A valid port that failed
    // to open has opened at 0, so it gets past this test and is tried again.
    if (opened == port && openedBaud_.load() == normalizeSerialBaudRate(configuredBaud(), kDefaultBaud)) return;
    requestReopen();
}

void SerialSensorReader::stop() {
    stop_.store(true);
    wake_.set();
    // On the reader's own thread a join would wait for itself, so it is skipped and run() closes
    // the port as it ends.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
    // The thread has ended (or there was none): the port is the caller's to close now.
    if (!thread_.joinable()) close();
}

void SerialSensorReader::run() {
    while (!stop_.load()) {
        const int sleepMs = step();
        if (sleepMs > 0 && !stop_.load()) wake_.wait(sleepMs);
    }
    close();
    running_.store(false);
}

TimeStamp SerialSensorReader::programTime() { return services_.clock.getProgramTime(); }

void SerialSensorReader::post(SonarMessagePtr message) {
    if (!message) return;
    // Sets only the flag: when called from handleLine, the complete lines left in the ring are
    // still handled before run() sees it.
    if (services_.bus.postMessage(std::move(message), MessageSourceSensor) == kPostStopping) stop_.store(true);
}

int SerialSensorReader::open() {
    status_.store(static_cast<int>(SensorReaderStatus::OpenFailed));
    close();
    const int port = configuredPort();
    if (port < 1 || port > profile_.highestPort) {
        status_.store(static_cast<int>(SensorReaderStatus::NoPort));
        return profile_.noPortSleepMs;
    }
    const int baud = normalizeSerialBaudRate(configuredBaud(), kDefaultBaud);
    // 8 data bits, no parity, one stop bit, no flow control, DTR and RTS on.
    port_ = services_.ports.open(port, serialSettingsText(baud, 2, 8).c_str());
    if (!port_) {
        status_.store(static_cast<int>(SensorReaderStatus::OpenFailed));
        return profile_.openFailedSleepMs;
    }
    port_->setModemLines(true, true);
    port_->setReadTimeouts(SerialReadTimeouts{-1, kReadTotalMs});
    openPortNumber_ = port;
    // The baud goes in before the port: followLoadedSettings() loads the port first, so a port it
    // sees already has its baud.
    openedBaud_.store(baud);
    openedPort_.store(port);
    openCount_.fetch_add(1);
    status_.store(static_cast<int>(SensorReaderStatus::Open));
    return profile_.afterOpenSleepMs;
}

void SerialSensorReader::close() {
    port_.reset();
    openPortNumber_ = 0;
    openedPort_.store(0);
}

int SerialSensorReader::step() {
    if (!begun_) {
        begun_ = true;
        const int sleepMs = open();
        ring_.clear();
        seenData_ = false;
        lastGoodMs_ = 0;
        startMs_ = nowMs();
        idleState_ = 0;
        return sleepMs;
    }
    if (reopen_.exchange(false)) {
        const int sleepMs = open();
        idleState_ = 0;
        activity_.fetch_add(1);
        openDue_ = false;
        return sleepMs + profile_.reopenSleepMs;
    }
    if (!port_) {
        // Not there (yet, or any more): the next try comes a while later.
        if (!openDue_) {
            openDue_ = true;
            return kInvalidPortRetryMs;
        }
        openDue_ = false;
        idleState_ = 0;
        return open();
    }
    const int got = port_->read(readBuffer_.data(), profile_.readSize, nullptr);
    if (got < 0) {
        // The device failed or went away: open it again at once.
        const int sleepMs = open();
        activity_.fetch_add(1);
        idleState_ = 0;
        return sleepMs + profile_.passMs;
    }
    if (got > 0) {
        // takeLines() leaves at most one unfinished line of acceptable length, so a full read has
        // room: for the cable counter 256 bytes left plus 2048 new ones stay well below 8192.
        ring_.append(readBuffer_.data(), static_cast<size_t>(got));
        takeLines();
        return kAfterLinesSleepMs;
    }
    return idlePass(nowMs());
}

void SerialSensorReader::takeLines() {
    while (ring_.takeLine(line_)) {
        if (line_.empty() && !profile_.takesEmptyLines) continue;
        activity_.fetch_add(1);
        const bool produced = handleLine(line_);
        const int64_t now = nowMs();
        if (produced) {
            status_.store(static_cast<int>(SensorReaderStatus::Message));
            seenData_ = true;
            idleState_ = 3;
            lastGoodMs_ = now;
        } else {
            // Until a first line produces something, time counts from startMs_. When that limit
            // passes, seenData_ is set without touching the status, and the next fruitless line is
            // measured against lastGoodMs_, which is still 0.
            if (seenData_) {
                if (now - lastGoodMs_ > kNoMessageLimitMs) status_.store(static_cast<int>(SensorReaderStatus::NoMessage));
            } else if (now - startMs_ > kFirstMessageLimitMs) {
                seenData_ = true;
            }
            idleState_ = 2;
        }
    }
}

int SerialSensorReader::idlePass(int64_t now) {
    // 0 means nothing has come since opening, 1 a silent pass was counted, 2 the last line was
    // fruitless, 3 it produced a message, 4 the silence limit has passed.
    switch (idleState_) {
    case 0:
    case 1:
        activity_.fetch_add(1);
        idleState_ = 1;
        break;
    case 2:
    case 3:
        // With a limit of 4000 and the last good line at 10000, a silent pass at 14000 changes
        // nothing, while one at 14001 moves to state 4. If silence goes on, the pass after that
        // sets the status back to Open.
        if (now - lastGoodMs_ > profile_.silenceMs) {
            if (status_.load() == static_cast<int>(SensorReaderStatus::Message)) {
                activity_.fetch_add(1);
                status_.store(static_cast<int>(SensorReaderStatus::DataStopped));
            }
            idleState_ = 4;
        }
        break;
    default:
        status_.store(static_cast<int>(SensorReaderStatus::Open));
        activity_.fetch_add(1);
        idleState_ = 1;
        break;
    }
    return profile_.passMs;
}

}  // namespace qv
