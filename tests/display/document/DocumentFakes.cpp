/*
 * Records what a document does to its views and pages as short text entries, so that a test can
 * compare a whole sequence of calls as one string. Fakes built on the same CallLog append to it in
 * call order, which makes the order between different views visible. ViewBank fills the view table
 * with such fakes, and traceRecord() makes the records that a test feeds to the document.
 */
#include "tests/display/document/DocumentFakes.h"

namespace qv::test {

std::string joined(const CallLog& log) {
    std::string text;
    for (const auto& entry : log) {
        if (!text.empty()) text += ' ';
        text += entry;
    }
    return text;
}

void RecordingView::applySettings(DisplayState&) {
    log_.push_back(name_ + ":1002");
}

void RecordingView::showTrace(const DisplayMessage& trace, DisplayState&) {
    log_.push_back(name_ + ":1000");
    seenAltitude = trace.header.altitude;
}

void RecordingView::blit(bool force) {
    log_.push_back(name_ + (force ? ":blit!" : ":blit"));
}

void RecordingView::configure(int channel, int side, int kind) {
    log_.push_back(name_ + ":cfg" + std::to_string(channel) + "," + std::to_string(side) + "," +
                   std::to_string(kind));
}

void RecordingView::setPalette(const std::string& paletteFile) {
    log_.push_back(name_ + ":pal=" + paletteFile);
}

// The fakes live on the heap, so the pointers in the table stay valid while views_ grows.
ViewBank::ViewBank(CallLog& log) {
    auto add = [&](ViewKind kind, int index, std::string name) {
        views_.push_back(std::make_unique<RecordingView>(std::move(name), log));
        table.place(kind, index, views_.back().get());
    };
    for (int i = 0; i < 2; ++i) add(ViewKind::SubBottomWaterfall, i, "sbW" + std::to_string(i));
    // Slot i belongs to channel i / 2, even for port and odd for starboard: slot 5 is W2s.
    for (int i = 0; i < 12; ++i)
        add(ViewKind::SideScanWaterfall, i, "W" + std::to_string(i / 2) + (i % 2 ? "s" : "p"));
    for (int i = 0; i < 2; ++i) add(ViewKind::SubBottomWaveform, i, "sbF" + std::to_string(i));
    for (int i = 0; i < 12; ++i)
        add(ViewKind::SideScanWaveform, i, "F" + std::to_string(i / 2) + (i % 2 ? "s" : "p"));
    for (int i = 0; i < 2; ++i) add(ViewKind::Reflection, i, "R" + std::to_string(i));
}

RecordingView& ViewBank::view(ViewKind kind, int index) {
    // The cast holds because the bank places only RecordingViews; the index must be one of the
    // slots filled above, as the pointer is dereferenced unchecked.
    return *static_cast<RecordingView*>(table.at(kind, index));
}

void RecordingPage::setSignalLevel(int32_t level, int index) {
    log_.push_back(name_ + ":level" + std::to_string(index) + "=" + std::to_string(level));
}

void RecordingPage::setFrequencyRange(float startKHz, float endKHz, int index) {
    // Fractions of a kHz are dropped: 2.9 is logged as 2.
    log_.push_back(name_ + ":freq" + std::to_string(index) + "=" +
                   std::to_string(static_cast<int>(startKHz)) + "-" +
                   std::to_string(static_cast<int>(endKHz)));
}

void RecordingPage::setPulseCount(int32_t count, int index) {
    log_.push_back(name_ + ":pulses" + std::to_string(index) + "=" + std::to_string(count));
}

void RecordingPage::setPulseDuration(float milliseconds, int index) {
    // std::to_string prints six decimals, so 5 is logged as 5.000000.
    log_.push_back(name_ + ":dur" + std::to_string(index) + "=" + std::to_string(milliseconds));
}

void RecordingPage::loadSettings() {
    log_.push_back(name_ + ":load");
}

std::unique_ptr<DisplayMessage> traceRecord(int subsystem, int side, int kind, int samples) {
    auto record = std::make_unique<DisplayMessage>(samples);
    record->subsystemCode = subsystem;
    record->side = side;
    record->displayKind = kind;
    record->displayChannel = 2;
    return record;
}

}  // namespace qv::test
