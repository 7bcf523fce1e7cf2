#pragma once
// What the display channel processing hands its results to, and the small interfaces it
// needs of the hard-copy workers' settings. The recording subsystem implements the printer
// and capture controls and owns the queues; the program wiring plugs them in. Any of the
// optional services may be null: that output is then simply not fed.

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

struct ProcessingServices {
    const COkarn2App* app = nullptr;     // required: the system type
    DisplaySettings* displaySettings = nullptr;  // required: the channel records
    DisplayDataQueues* displayQueues = nullptr;  // required: the traces to the display window
    GeneralSettings* general = nullptr;  // required
    MessageProcessor* displayBus = nullptr;  // the reflection messages
    HardCopySink* printer = nullptr;
    PrinterControl* printerControl = nullptr;
    HardCopySink* capture = nullptr;
    CaptureControl* captureControl = nullptr;
    NavFileSink* navFile = nullptr;
    CoverageFeedSink* coverage = nullptr;
};

}  // namespace qv
