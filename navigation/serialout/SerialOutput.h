#pragma once
// The serial output of depth, altitude and heading: the settings of the output port (section
// "OUTPUTSERIAL0", entry 0) and the five senders the display tick calls while their "General"
// flags are set. Each sender builds one line as a SerialDataMessage (2000, subsystem 100,
// channel = the output port) and queues it for the writer (SerialOutputController), which the
// start step makes and the stop step ends.
//
// Threads: the senders, the setters and requestReopen run on the user-interface thread (the
// senders are safe from any thread); the writer reads the entry at its next open.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/messages/SonarMessage.h"
#include "core/config/Subsystem.h"
#include "navigation/serialout/SerialOutputController.h"
#include "navigation/serialout/SerialPortEntry.h"

namespace qv {

namespace settings {
class Profile;
}

class SerialOutput final : public config::Subsystem {
public:
    static constexpr const char* kSection = "OUTPUTSERIAL0";
    static constexpr uint32_t kStarted = 1, kLoaded = 2;

    // The profile and the ports must outlive the output.
    SerialOutput(const settings::Profile& profile, SerialPortOpener& ports,
                 SerialOutputController::ThreadMode mode = SerialOutputController::ThreadMode::Thread);
    ~SerialOutput() override;
    SerialOutput(const SerialOutput&) = delete;
    SerialOutput& operator=(const SerialOutput&) = delete;

    void loadSettings() override;
    // Only after a load.
    void saveSettings() override;
    // Once: loads when not loaded; then replaces the writer with a new one.
    void start() override;
    // Ends the writer.
    void stop() override;
    // After a configuration load, once started: a writer is made anew when the loaded port or
    // line settings differ from the writer's; an unchanged writer keeps its port open.
    void followLoadedSettings() override;

    // Entry 0's values (0 for any other entry).
    int getPort(int entry = 0) const;
    int getBaud(int entry = 0) const;
    int getParity(int entry = 0) const;
    int getDataBits(int entry = 0) const;
    int getInterval(int entry = 0) const;
    int getActive(int entry = 0) const;
    // Entry 0 only; values outside the ranges are ignored (see SerialPortEntry).
    void setPort(int value) { entry_.setPort(value); }
    void setBaud(int value) { entry_.setBaud(value); }
    void setParity(int value) { entry_.setParity(value); }
    void setDataBits(int value) { entry_.setDataBits(value); }
    void setInterval(int value) { entry_.setInterval(value); }
    void setActive(int value) { entry_.setActive(value); }
    int changeCount() const { return entry_.changeCount.load(); }
    // The writer opens its port again at its next pass (a changed port or rate).
    void requestReopen();

    // Hands a finished SerialDataMessage to the writer; takes it in every case. 0 queued;
    // -1 refused and freed: not a 2000, channel 0 or not the output port, no writer, or a full
    // queue.
    int queueSerialOutput(SonarMessagePtr message);

    // The senders; each queues its line (see SerialOutputSentences.h) or sends nothing.
    void sendDepth(double metres);
    void sendDepthLine(double metres);
    void sendDepthBelowTransducer(double metres);
    void sendAltitudeLine(double metres);
    void sendHeading(double degrees);

    // The writer in force (tests step a Manual one); null between stop and start.
    SerialOutputController* controller();
    uint32_t flags() const { return flags_.load(); }

    // A SerialDataMessage for the sonar or a port: 12 zero bytes, then the text and a NUL
    // that the body size does not count. Null when memory is short.
    static SonarMessagePtr makeSerialDataMessage(std::string_view text, uint8_t channel);

private:
    void send(const std::optional<std::string>& line);

    const settings::Profile& profile_;
    SerialPortOpener& ports_;
    const SerialOutputController::ThreadMode mode_;
    SerialPortEntry entry_;
    SerialPortEntry::OpenValues opened_;  // the writer's values (user-interface thread)
    std::atomic<uint32_t> flags_{0};
    std::mutex controllerMutex_;
    std::unique_ptr<SerialOutputController> controller_;  // guarded by controllerMutex_
};

}  // namespace qv
