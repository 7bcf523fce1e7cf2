// Arbitrary sonar data through the display channel processing: a side-scan pair (tracked by
// the bottom tracker) and a single-channel ping (first-return detection, heave, reflection),
// twice each so that what the processing keeps from ping to ping is exercised, with the
// channel settings, the data format and the ping header taken from the input. Float samples
// that are no finite number (and huge ones) are put in where the input asks. Nothing may read
// or write outside the samples, no conversion may be undefined, and what the processing writes
// back into the settings must stay a number.
// Input: 24 control bytes, a 240-byte header image, then the samples of each side.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"
#include "display/kernels/BottomTracker.h"
#include "display/processing/DisplayChannelProcessor.h"
#include "display/store/DisplayDataQueues.h"
#include "display/store/DisplaySettings.h"

namespace {

using namespace qv;

constexpr size_t kControl = 24;
constexpr int kPairChannel = 2;
constexpr int kSingleChannel = 0;

int16_t i16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Writes a value that is no finite number (or an extreme one) into every stride-th float.
void inject(std::vector<uint8_t>& samples, uint8_t how, uint8_t offset) {
    static const float kValues[] = {std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::max(),
                                    -std::numeric_limits<float>::max(),
                                    std::numeric_limits<float>::denorm_min(),
                                    1e38f};
    const size_t which = how & 7;
    const size_t floats = samples.size() / 4;
    if (which == 0 || floats == 0) return;
    const float v = kValues[which - 1];
    const size_t stride = (how >> 3) + 1;
    for (size_t i = offset % floats; i < floats; i += stride) std::memcpy(samples.data() + i * 4, &v, sizeof v);
}

void configure(DisplaySettings& store, int channel, bool pair, const uint8_t* c) {
    store.changeChannel(channel, [&](DisplayChannelSettings& s) {
        s.pairFlag = pair ? 1 : 0;
        s.subsystemCode = pair ? 20 : 0;
        s.sonarChannel = 0;
        s.AutoTvgOn = c[0] >> 2 & 1;
        s.autoTvgRequest = s.autoTvgDone + (c[0] >> 3 & 1);
        s.AutoNormalizeOn = c[0] >> 4 & 1;
        s.normalizeRequest = s.normalizeDone + (c[0] >> 5 & 1);
        s.DirectPathEnable = s.DirectPathEnable2 = c[0] >> 6 & 1;
        s.DirectPathFreeze = s.DirectPathFreeze2 = c[0] >> 7;
        s.HeaveSource = c[3] % 3;
        s.HeaveTimeConst = static_cast<int8_t>(c[4]);
        s.Gain = s.Gain2 = static_cast<int8_t>(c[5]);
        s.TVG = s.TVG2 = i16(c + 6);
        s.TVGLimit = s.TVGLimit2 = c[8];
        s.Compression = s.Compression2 = static_cast<int8_t>(c[9]);
        s.DirectPath0 = s.DirectPath02 = static_cast<float>(i16(c + 10)) / 10.0f;
        s.DirectPathn = s.DirectPathn2 = s.DirectPath0 + static_cast<float>(c[12]) / 10.0f;
        s.DirectPathTraces = s.DirectPathTraces2 = static_cast<int8_t>(c[13]);
        s.Holdoff = static_cast<float>(c[14]) / 10.0f;
        s.TrackThreshold = -static_cast<float>(c[15]) / 8.0f;
        s.rcTimeConst = static_cast<float>(c[16]) / 16.0f;
        s.rcCalValue = static_cast<int8_t>(c[17]);
        s.TrackEnable = c[18] & 1;
        s.tvgFromFirstSample = c[18] >> 1 & 1;
        s.byteTraceMode = c[18] >> 2 & 3;
        s.RefGain0 = s.RefGain1 = static_cast<float>(i16(c + 19)) / 10.0f;
        s.RefTVG = static_cast<float>(i16(c + 21)) / 10.0f;
        s.TVGStart = static_cast<float>(static_cast<int8_t>(c[23])) / 4.0f;
    });
}

[[noreturn]] void notANumber() { __builtin_trap(); }

void expectNumbers(const DisplayChannelSettings& s) {
    for (float v : {s.RefGain0, s.RefGain1, s.RefTVG, s.autoGainLevel, s.TVGStart})
        if (!std::isfinite(v)) notANumber();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kControl + kSonarDataHeaderSize) return 0;
    static COkarn2App app;
    static GeneralSettings general(app);
    static DisplaySettings store(app, general);
    static DisplayDataQueues queues;
    static bool once = [] {
        general.WaterSoundSpeed = 1500;
        general.SedimentSoundSpeed = 1600;
        return true;
    }();
    (void)once;
    const uint8_t* c = data;
    static const uint16_t kFormats[] = {0, 1, 8, 9};

    SonarDataHeader header{};
    header.readFrom(std::span<const uint8_t>(data + kControl, kSonarDataHeaderSize));
    header.dataFormat = kFormats[c[0] & 3];
    std::vector<uint8_t> samples(data + kControl + kSonarDataHeaderSize, data + size);
    if (header.dataFormat == 8) inject(samples, c[1], c[2]);

    general.TrackSource = c[18] & 0x10 ? 2 : kSingleChannel;
    general.currentAltitude = 0;
    general.markChanged();
    configure(store, kPairChannel, true, c);
    configure(store, kSingleChannel, false, c);
    const ProcessingServices services{.app = app, .displaySettings = store, .displayQueues = queues, .general = general};
    display::BottomTracker tracker;
    DisplayChannelProcessor pair(kPairChannel, services, tracker);
    DisplayChannelProcessor single(kSingleChannel, services, tracker);

    SonarMessageHeader message{};
    initMessageHeader(&message);
    message.type = SonarDataMessage;
    for (uint32_t ping = 0; ping < 2; ++ping) {
        SonarDataHeader port = header, starboard = header, trace = header;
        for (SonarDataHeader* h : {&port, &starboard, &trace}) {
            h->pingTime = static_cast<int32_t>(static_cast<uint32_t>(h->pingTime) + ping);
            h->pingNumber += ping;
        }
        starboard.traceChannel = 1;
        message.subsystem = 20;
        pair.processSideScanChannel(message, {&port, samples}, {&starboard, samples}, MessageSourceSonarData);
        message.subsystem = 0;
        single.processSingleChannel(message, trace, samples, MessageSourceSonarData);
        single.postDisplayValues(message, trace);
    }
    while (queueCount(queues.displayQueue()) > 0) queuePop(queues.displayQueue(), 0);

    expectNumbers(store.getChannel(kPairChannel));
    expectNumbers(store.getChannel(kSingleChannel));
    if (!std::isfinite(general.currentAltitude.load())) notANumber();
    return 0;
}
