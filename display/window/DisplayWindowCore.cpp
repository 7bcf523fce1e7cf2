/*
 * Runs the display tick and passes page creation and transmit flags between the control bar and
 * the main frame. A tick first moves queued records into the document, then refreshes the shown
 * page and floating frames, sends the serial values and redraws the views last. The links are raw
 * pointers set from outside, and a missing one just leaves its step out.
 */
#include "display/window/DisplayWindowCore.h"

#include "core/settings/GeneralSettings.h"
#include "display/window/DisplayDocumentLink.h"
#include "display/window/FloatingFrameLink.h"
#include "display/window/MainFrameLink.h"
#include "display/window/SerialOutputLink.h"
#include "display/window/PulseTableVersions.h"
#include "platform/MessageBoxService.h"

namespace qv {

void DisplayWindowCore::setSerialOutputs(SerialOutputLink* outputs, const GeneralSettings* flags) {
    serial_ = outputs;
    serialFlags_ = flags;
}

void DisplayWindowCore::addFloatingFrame(FloatingFrameLink* frame) {
    // Null is refused here because tick() calls the frames without a check.
    if (frame) frames_.push_back(frame);
}

bool DisplayWindowCore::createPages(SystemType systemType, bool noSaveMode, ControlPageFactory& factory,
                                    const ControlPageContext& context) {
    const ControlBarComposition composition = controlBarComposition(systemType, noSaveMode);
    // Reaches the main frame only if setMainFrame() was called before; the flag is not kept for
    // later.
    if (composition.transmitControlsAvailable) setTransmitControlsAvailable(1);
    if (!controlBar_.create(composition, factory, context)) {
        platform::MessageBoxService::instance().fatalExit("System Error",
                                                          "Property Page Creation Error", -1301);
        return false;
    }
    return true;
}

void DisplayWindowCore::reloadPages() {
    // The control bar is given the document's reload as a callback and runs it as part of its own
    // reload.
    controlBar_.reloadPages([this] {
        if (document_) document_->loadSettings();
    });
}

void DisplayWindowCore::setTransmitControlsAvailable(uint8_t flag) {
    if (mainFrame_) mainFrame_->setTransmitControlsFlag(flag);
}

bool DisplayWindowCore::isTransmitCommandEnabled() const {
    return mainFrame_ && mainFrame_->transmitControlsFlag() != 0 &&
           mainFrame_->secondTransmitFlag() != 0;
}

void DisplayWindowCore::armTimer() {
    period_.arm();
}

bool DisplayWindowCore::tickIfDue() {
    if (!period_.due()) return false;
    tick();
    return true;
}

void DisplayWindowCore::tick() {
    // Runs 1 to 9, then 0. The cycle length is even, so odd and even keep alternating across the
    // wrap and the page is refreshed on every second tick, about every 200 ms.
    tickCount_ = (tickCount_ + 1) % kTickCycle;
    drain();
    if (tickCount_ % 2 == 0) controlBar_.refreshShownPage(pulseTables_);
    for (FloatingFrameLink* frame : frames_) frame->refresh();
    sendSerialOutputs();
    // Last, so that up to 100 records cost each changed view one copy to the screen.
    if (document_) document_->redrawViews();
}

void DisplayWindowCore::drain() {
    // A tick entered again while this one drains (a message box shown from inside the drain
    // runs the timer) does the rest of its work but leaves the queue to the outer one.
    const bool outermost = drainNesting_++ == 0;
    lastDrained_ = 0;
    if (outermost && queue_) {
        try {
            // With 250 records waiting, three ticks take 100, 100 and 50.
            for (int i = 0; i < kRecordsPerTick; ++i) {
                auto* entry = queuePeek(queue_);
                if (!entry) break;
                // Copied now, since the entry leaves the queue with the pop below.
                const int32_t code = entry->code;
                // Off the queue before it is shown: a record whose showing fails is freed
                // once, by its owner, and never comes back to be shown again.
                std::unique_ptr<DisplayMessage> record = queuePop(queue_, 0);
                ++lastDrained_;
                // A record with a nonzero code, or one without a document to take it, is counted
                // and freed unshown.
                if (code == 0 && record && document_) document_->showRecord(std::move(record));
            }
            if (document_) document_->applySettings();
        } catch (...) {
            // The first ten failures show a box. A failure ends this drain, and the records still
            // queued wait for the next tick.
            if (drainFailures_++ < kMaxErrorBoxes) {
                platform::MessageBoxService::instance().show(
                    "Timer Exception", "Windows Exception In On Timer Quorvane Displays",
                    platform::BoxButtons::Ok, platform::BoxIcon::Error);
            }
        }
    }
    // Also reached after a caught failure; a count left raised would keep later ticks from
    // draining.
    --drainNesting_;
}

void DisplayWindowCore::sendSerialOutputs() {
    if (!serial_ || !serialFlags_ || !document_) return;
    const SerialOutputValues v = document_->latestSerialValues();
    const GeneralSettings& f = *serialFlags_;
    if (f.depthOutput.load() != 0) serial_->sendDepth(v.depthMetres);
    if (f.depthOutput2.load() != 0) serial_->sendDepthLine(v.depthMetres);
    // Dividing by 1000.0 keeps the fraction: 12345 mm gives 12.345 m. Likewise a heading of 27050
    // goes out as 270.5 degrees.
    const double altitudeMetres = v.altitudeMillimetres / 1000.0;
    if (f.altitudeOutput.load() != 0) serial_->sendDepthBelowTransducer(altitudeMetres);
    if (f.altitudeOutput2.load() != 0) serial_->sendAltitudeLine(altitudeMetres);
    if (f.headingOutput.load() != 0) serial_->sendHeading(v.headingHundredths / 100.0);
}

}  // namespace qv
