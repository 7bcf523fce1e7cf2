#pragma once
// The display window without its window: the control bar's page table and the 100 ms display
// tick that moves processed traces into the views and refreshes the shown page and the
// floating frames. (The main frame runs its own periodic update, the sonar facade its own
// heartbeat.) The Qt window is a thin shell that calls tick() from its timer. Everything here runs on the user-interface thread; only the display queue is shared
// (the display processing puts into it, this tick is its only consumer).

#include <cstdint>
#include <vector>

#include "core/app/SystemType.h"
#include "display/store/DisplayDataQueues.h"
#include "display/window/ControlBar.h"
#include "platform/ClockPeriod.h"

namespace qv {

class DisplayDocumentLink;
class FloatingFrameLink;
class GeneralSettings;
class MainFrameLink;
class SerialOutputLink;
class PulseTableVersions;

class DisplayWindowCore {
public:
    static constexpr int kTimerId = 3;
    static constexpr int64_t kTickMs = 100;
    static constexpr int kRecordsPerTick = 100;
    static constexpr int kTickCycle = 10;
    // Drain failures shown in a message box; later ones are only counted.
    static constexpr int kMaxErrorBoxes = 10;

    DisplayWindowCore() = default;
    DisplayWindowCore(const DisplayWindowCore&) = delete;
    DisplayWindowCore& operator=(const DisplayWindowCore&) = delete;

    // Wiring; none of these is owned. Anything left null is skipped by the tick.
    void setDisplayQueue(DisplayDataQueues::DisplayQueue* queue) { queue_ = queue; }
    void setDocument(DisplayDocumentLink* document) { document_ = document; }
    void setMainFrame(MainFrameLink* mainFrame) { mainFrame_ = mainFrame; }
    void setPulseTables(PulseTableVersions* pulseTables) { pulseTables_ = pulseTables; }
    // The serial outputs and the settings whose flags switch each sentence on.
    void setSerialOutputs(SerialOutputLink* outputs, const GeneralSettings* flags);
    // Floating frames, refreshed in the order added: side-scan frames (motion tolerant, low,
    // high, very high), then sub-bottom frames.
    void addFloatingFrame(FloatingFrameLink* frame);

    // Page creation for the system type. Returns false when a page cannot be made; the
    // program has then been ended ("Property Page Creation Error", -1301).
    bool createPages(SystemType systemType, bool noSaveMode, ControlPageFactory& factory,
                     const ControlPageContext& context = {});
    ControlBar& controlBar() { return controlBar_; }
    const ControlBar& controlBar() const { return controlBar_; }
    // After a configuration was loaded.
    void reloadPages();

    // The main frame's transmit-controls flag (nothing without a main frame), and whether
    // the frame's transmit command is enabled (both of its flags set).
    void setTransmitControlsAvailable(uint8_t flag);
    bool isTransmitCommandEnabled() const;

    // One display tick.
    void tick();
    // Runs the tick when its 100 ms on the program clock have come (a missed period is not
    // made up, as with a window timer). Returns whether it ticked.
    bool tickIfDue();
    // Starts the timer's period now.
    void armTimer();

    int tickCount() const { return tickCount_; }
    // Drain failures so far.
    int drainFailures() const { return drainFailures_; }
    // Records handled by the last drain.
    int lastDrained() const { return lastDrained_; }

private:
    void drain();
    void sendSerialOutputs();

    DisplayDataQueues::DisplayQueue* queue_ = nullptr;
    DisplayDocumentLink* document_ = nullptr;
    MainFrameLink* mainFrame_ = nullptr;
    PulseTableVersions* pulseTables_ = nullptr;
    SerialOutputLink* serial_ = nullptr;
    const GeneralSettings* serialFlags_ = nullptr;
    std::vector<FloatingFrameLink*> frames_;
    ControlBar controlBar_;

    int tickCount_ = 0;
    int drainNesting_ = 0;
    int drainFailures_ = 0;
    int lastDrained_ = 0;
    platform::ClockPeriod period_{kTickMs};
};

}  // namespace qv
