#pragma once
// Recording fakes of the views and pages the display document drives: every call is one
// entry "<name>:<what>" in a shared log.

#include <memory>
#include <string>
#include <vector>

#include "display/document/CSubBottomData.h"
#include "display/document/DisplayMeterPage.h"
#include "display/document/DisplayViewTable.h"
#include "display/store/DisplayMessage.h"
#include "display/views/DisplayView.h"
#include "display/views/DisplayState.h"

namespace qv::test {

using CallLog = std::vector<std::string>;

std::string joined(const CallLog& log);

class RecordingView final : public DisplayView {
public:
    RecordingView(std::string name, CallLog& log) : name_(std::move(name)), log_(log) {}
    // Logged as the hints of the document's two calls: ":1000" a trace, ":1002" the settings.
    void applySettings(DisplayState& state) override;
    void showTrace(const DisplayMessage& trace, DisplayState& state) override;
    void blit(bool force) override;
    void configure(int channel, int side, int kind) override;
    void setPalette(const std::string& paletteFile) override;

    const std::string& name() const { return name_; }
    // The header altitude of the trace last shown to the view.
    int32_t seenAltitude = -1;

private:
    std::string name_;
    CallLog& log_;
};

// Names: sbW0 sbW1, W<channel>p / W<channel>s, sbF0 sbF1, F<channel>p / F<channel>s, R0 R1.
class ViewBank {
public:
    explicit ViewBank(CallLog& log);
    DisplayViewTable table;
    RecordingView& view(ViewKind kind, int index);

private:
    std::vector<std::unique_ptr<RecordingView>> views_;
};

class RecordingPage final : public DisplayMeterPage {
public:
    RecordingPage(std::string name, CallLog& log) : name_(std::move(name)), log_(log) {}
    void setSignalLevel(int32_t level, int index) override;
    void setFrequencyRange(float startKHz, float endKHz, int index) override;
    void setPulseCount(int32_t count, int index) override;
    void setPulseDuration(float milliseconds, int index) override;
    void loadSettings() override;

private:
    std::string name_;
    CallLog& log_;
};

// A record with both traces.
std::unique_ptr<DisplayMessage> traceRecord(int subsystem, int side, int kind, int samples = 8);

}  // namespace qv::test
