#pragma once
// The outside-system serial output of the program: its settings and counters and, while it
// runs, the one controller that owns the port and its thread.

#include <memory>
#include <string>

#include "targets/serial/SerialOutputController.h"
#include "targets/serial/SerialOutputSettings.h"

namespace qv::glimmark {

class SerialOutput {
public:
    SerialOutput(std::string iniPath, SerialValuesStore& values) : iniPath_(std::move(iniPath)), values_(values) {}
    ~SerialOutput() { stop(); }

    // Loads the settings (once) and starts a new controller in place of any running one.
    void start();
    // Stops and joins the thread.
    void stop();
    void loadSettings();
    // Only after the settings were loaded.
    bool saveSettings() const;
    // 0 queued, -1 not (no controller, empty text, full queue).
    int queueSerialSentence(std::string text);

    bool enabled() const { return settings_.port > 0; }
    bool started() const { return started_; }
    const SerialOutputSettings& settings() const { return settings_; }
    const SerialOutputCounters& counters() const { return counters_; }
    SerialOutputController* controller() { return controller_.get(); }

private:
    const std::string iniPath_;
    SerialValuesStore& values_;
    SerialOutputSettings settings_;
    SerialOutputCounters counters_;
    bool loaded_ = false;
    bool started_ = false;
    std::unique_ptr<SerialOutputController> controller_;
};

}  // namespace qv::glimmark
