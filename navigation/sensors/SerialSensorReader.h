#pragma once
// What the three auxiliary serial sensor readers (cable counter, kilometre point, USBL) share:
// a thread that opens the configured COM port, gathers the bytes in a ring, takes lines and
// hands each to the reader's line handler, and keeps a status code and an activity counter
// that the user interface polls.
//
// Status codes:
//   0 the last line produced a message
//   1 no usable port number configured
//   2 the port did not open (also while an open is in progress)
//   3 port open, no message yet or data stopped
//   4 lines arrive but none has produced a message for more than 10 s
//   6 data stopped after a good line (longer than the silence time); 3 on the next idle pass
//
// The readers run from program start, before the settings are read: without a port they
// retry until the loaded port number is in place. The thread is a loop around step(), one
// pass, whose timers run on the injectable clock; a reader made in Manual mode has no thread
// and a test calls step() itself.
//
// Threads: requestReopen, followLoadedSettings, stop, getStatus, getActivityCount and openCount
// are safe from any thread;
// everything else belongs to the reader's thread (or the test that steps it).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/messages/SonarMessage.h"
#include "common/serial/SerialPortIO.h"
#include "core/clock/TimeStamp.h"
#include "core/config/Subsystem.h"
#include "navigation/sensors/SensorLineRing.h"
#include "platform/Event.h"

namespace qv {

class GeneralSettings;
class MessageProcessor;
class ProgramClock;

// The values in which the readers differ.
struct SensorReaderProfile {
    const char* threadName;
    int highestPort;       // valid port numbers 1..highestPort
    int noPortSleepMs;
    int openFailedSleepMs;
    int afterOpenSleepMs;
    int silenceMs;         // no bytes this long after a good line: data stopped
    int passMs;            // sleep of an idle pass or after a failed read
    int readSize;
    size_t longestLine;
    int reopenSleepMs;     // after a requested reopen
    bool takesEmptyLines;  // empty lines go to the handler (and produce nothing)
};

// The three readers' values (see SerialSensorReader.cpp for the table).
extern const SensorReaderProfile kCableCounterProfile;
extern const SensorReaderProfile kKilometrePointProfile;
extern const SensorReaderProfile kUsblProfile;

enum class SensorReaderStatus : int {
    Message = 0,
    NoPort = 1,
    OpenFailed = 2,
    Open = 3,
    NoMessage = 4,
    DataStopped = 6,
};

class SerialSensorReader : public config::Subsystem {
public:
    enum class ThreadMode { Thread, Manual };

    static constexpr int kInvalidPortRetryMs = 500;
    static constexpr int kAfterLinesSleepMs = 50;
    static constexpr int64_t kNoMessageLimitMs = 10'000;
    static constexpr int64_t kFirstMessageLimitMs = 60'000;

    struct Services {
        const GeneralSettings& general;
        MessageProcessor& bus;  // where the messages go (MessageSourceSensor)
        ProgramClock& clock;    // the program time the messages carry
        SerialPortOpener& ports;
    };

    ~SerialSensorReader() override;
    SerialSensorReader(const SerialSensorReader&) = delete;
    SerialSensorReader& operator=(const SerialSensorReader&) = delete;

    // The port or its rate changed: the next pass closes the port and opens it again.
    void requestReopen();
    // After a configuration load: reopens when the loaded port or rate differs from the open
    // port's (or none is open and a port is configured); an unchanged port stays open.
    void followLoadedSettings() override;
    // Ends the thread (waking it from any sleep), then closes the port. Idempotent; the
    // stop step of the program's shutdown.
    void stop() override;

    int getStatus() const { return status_.load(); }
    int getActivityCount() const { return activity_.load(); }
    // How many times a port was opened, kept for tests: a load that changes nothing leaves it.
    int openCount() const { return openCount_.load(); }

    // Whether the thread runs (from its start until it has ended).
    bool running() const { return running_.load(); }

    // One pass of the thread: returns how long to sleep before the next (0: at once).
    int step();

protected:
    SerialSensorReader(const SensorReaderProfile& profile, Services services, ThreadMode mode);
    // Called by the final class's constructor: the thread calls its line handler.
    void launch();

    // The port number and rate configured now.
    virtual int configuredPort() const = 0;
    virtual int configuredBaud() const = 0;
    // One line taken from the ring; true when it produced a message.
    virtual bool handleLine(std::string_view line) = 0;

    // Posts on the reader's bus as sensor input; a message the bus does not take is freed, and
    // a bus that is stopping stops the reader.
    void post(SonarMessagePtr message);
    const GeneralSettings& general() const { return services_.general; }
    TimeStamp programTime();
    // The open port's number, and the low byte of the activity counter (the sequence byte).
    int openPort() const { return openPortNumber_; }
    uint8_t sequence() const { return static_cast<uint8_t>(activity_.load() & 0xFF); }

private:
    void run();
    // The open routine: the sleep it asks for.
    int open();
    void close();
    void takeLines();
    int idlePass(int64_t now);

    const SensorReaderProfile& profile_;
    Services services_;
    const ThreadMode mode_;

    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> reopen_{false};
    std::atomic<int> status_{static_cast<int>(SensorReaderStatus::OpenFailed)};
    std::atomic<int> activity_{0};
    std::atomic<int> openCount_{0};
    // What the open port was opened with (0 while none is open), for followLoadedSettings.
    std::atomic<int> openedPort_{0};
    std::atomic<int> openedBaud_{0};
    platform::Event wake_;
    std::thread thread_;

    // The reader's thread alone.
    std::unique_ptr<SerialPortIO> port_;
    int openPortNumber_ = 0;
    bool begun_ = false;
    bool openDue_ = false;
    bool seenData_ = false;
    int64_t lastGoodMs_ = 0;
    int64_t startMs_ = 0;
    int idleState_ = 0;
    SensorLineRing ring_;
    std::vector<char> readBuffer_;
    std::string line_;
};

}  // namespace qv
