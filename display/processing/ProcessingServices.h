#pragma once
// What the display channel processing hands its results to, and the small interfaces it
// needs of the hard-copy workers' settings. The recording subsystem implements the printer
// and capture controls and owns the queues; the program wiring plugs them in. The neighbours
// every processor reads are references, so the services cannot be made without them; each
// optional one may be null, and its comment says what is then left out.

#include <cstdint>

#include "display/store/DisplayChannelSettings.h"
#include "display/store/DisplayMessage.h"
#include "display/store/StorageServices.h"

namespace qv {

class COkarn2App;
class DisplayDataQueues;
class DisplaySettings;
class GeneralSettings;
class MessageProcessor;

// The printer settings as the display processing uses them.
class PrinterControl {
public:
    virtual ~PrinterControl() = default;
    // The printer model, 0..12; it selects the print interval. Others: no printing.
    virtual int32_t modelIndex() = 0;
    virtual int32_t linesPerPing() = 0;
    // The printer refused lines: clear its enable flag and apply the state to the worker.
    virtual void disablePrinting() = 0;
};

// The image-capture settings as the display processing uses them, per capture channel 0..5.
class CaptureControl {
public:
    virtual ~CaptureControl() = default;
    // Items queued per ping.
    virtual int32_t replicationCount(int channel) = 0;
    // The capture queue refused an item: clear the channel's active flag and apply it.
    virtual void deactivate(int channel) = 0;
};

// The coverage feed of processed traces (second is null for a single channel).
class CoverageFeedSink {
public:
    virtual ~CoverageFeedSink() = default;
    virtual void feedCoverage(const DisplayMessage& first, const DisplayMessage* second,
                              const DisplayChannelSettings& settings) = 0;
};

// Every neighbour must outlive the processors made with it.
struct ProcessingServices {
    const COkarn2App& app;              // the system type and its traits (yards or metres)
    DisplaySettings& displaySettings;   // the channel records the processing reads and updates
    DisplayDataQueues& displayQueues;   // the display records to the display window
    GeneralSettings& general;           // sound speeds, mark number and track source
    // The reflection messages of the sub-bottom channels; none: they are not posted.
    MessageProcessor* displayBus = nullptr;
    // The printer's line queue and its settings; either one missing: nothing is printed.
    HardCopySink* printer = nullptr;
    PrinterControl* printerControl = nullptr;
    // The image-capture queue; none: nothing is captured.
    HardCopySink* capture = nullptr;
    // The capture settings; none: one item per ping, and a refusal switches nothing off.
    CaptureControl* captureControl = nullptr;
    // The navigation-file recorder's per-ping values; none: they are not recorded.
    NavFileSink* navFile = nullptr;
    // The coverage records of processed traces; none: no coverage is fed.
    CoverageFeedSink* coverage = nullptr;
};

}  // namespace qv
