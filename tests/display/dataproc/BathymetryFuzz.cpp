// Arbitrary bytes as the two sides of one ping's BathymetryMessages, through pairing, gating,
// binning (the real kernel, both methods) and every point-list feed: nothing may read or
// write outside the bodies.
// Input: byte 0 picks the sides' channels and the binning method, byte 1 where the first
// body ends; the rest is the two bodies.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "core/app/COkarn2App.h"
#include "bathymetry/binning/BathyBinning.h"
#include "display/dataproc/OkarnBathyProcessor.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/GeneralSettings.h"
#include "display/store/DisplayDataQueues.h"
#include "display/store/DisplaySettings.h"

namespace {

using namespace qv;

struct Limits : BathyParameterSource {
    uint16_t processingMode() override { return 1; }
    BathyProcessingLimits limits() override { return {100, 1, 80, 70}; }
};

SonarMessagePtr side(const uint8_t* bytes, size_t size, uint8_t channel) {
    // The body gets exactly size bytes, so a read past the given bytes leaves the body. An empty
    // side is valid input: the copy is skipped because there is nothing to copy.
    SonarMessagePtr m = makeMessage(BathymetryMessage, static_cast<uint32_t>(size), CommandReply);
    if (size) std::memcpy(m->body().data(), bytes, size);
    m->header.channel = channel;
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Both control bytes must be there; this also keeps size - 2 below from wrapping. Two bytes
    // alone give two empty bodies.
    if (size < 2) return 0;
    static COkarn2App app;
    static GeneralSettings general(app);
    static DisplaySettings store(app, general);
    static DisplayDataQueues queues;
    static BathyBinningSettings binning(app);
    static BathyBinning binner(binning);
    static Limits limits;
    // The static's initializer runs on the first input, so this setup is shared by later ones,
    // while the three settings below it are set again for each input.
    static bool once = [] {
        store.updateBathyDisplay([](BathyDisplaySettings& d) {
            const DisplayArea area{0, 0, 300, 200};
            d.interferometryOpen = d.binningOpen = d.seafloorOpen = 1;
            d.uncertaintyMode = 2;
            d.interferometryArea = d.binningArea = d.uncertaintyArea = d.seafloorArea = area;
        });
        binning.angleLimitPort = binning.angleLimitStbd = 60;
        binning.swathLimitPort = binning.swathLimitStbd = 50;
        binning.EnableMaxSwathGate = 1;
        binning.maxSwathGate = 4;
        binning.angleBinSize = 0.5f;
        binning.distanceBinSize = 0.25f;
        return true;
    }();
    (void)once;
    // With data[0] = 0x96 the scaling is 1, the binning method 1 and the filter 1; the first side
    // gets channel 0 and the second channel 1. Equal channels are possible too.
    general.BathyInterferometryDisplayScaling = data[0] & 0x10 ? 1 : 0;
    binning.binningMethod = (data[0] >> 2) & 3;
    binning.WaterColumnFilter = data[0] >> 7;

    const DataProcessorServices services{
        .processing = {.app = app, .displaySettings = store, .displayQueues = queues, .general = general},
        .app = app,
        .binning = binning,
        .bathyParameters = &limits,
        .binner = &binner};
    OkarnBathyProcessor processor(services);
    // The first body is a multiple of four bytes unless the input runs out. With size 50, data[1]
    // = 5 splits the 48 bytes into 20 and 28, while 20 asks for 80 and takes all 48.
    const size_t split = std::min<size_t>(size - 2, size_t{data[1]} * 4);
    processor.addBathymetry(*side(data + 2, split, data[0] & 1), MessageSourceBathyEngine);
    processor.addBathymetry(*side(data + 2 + split, size - 2 - split, (data[0] >> 1) & 1), MessageSourceBathyEngine);
    // The queues outlive this call, so lists left in them would pile up from input to input.
    for (auto* q : {queues.interferometryQueue(), queues.binningQueue(), queues.uncertaintyQueue(), queues.seafloorQueue()})
        while (queueCount(q) > 0) queuePop(q, 0);
    return 0;
}
