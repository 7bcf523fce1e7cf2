// Random datagrams through both network sensor handlers: the survey sentence receiver (as a
// "$KQSSS," and a "$KQNTE," datagram) and the multicast JSON handler. Every message they post
// must hold the datagram and its NUL, or the 76-byte pressure body.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/settings/ProfileFiles.h"
#include "core/bus/MessageProcessor.h"
#include "core/clock/ProgramClock.h"
#include "navigation/network/TarvikMessageNav.h"
#include "navigation/network/TarvikMessageReceiver.h"
#include "navigation/network/VKRNivoletMulticastReceiver.h"

namespace {

class Checker : public qv::MessageObserver {
public:
    void process(const qv::SonarMessage* m, int32_t, int32_t) override {
        if (!m) return;
        if (m->header.type == qv::PressureSensorMessage && m->bodySize() != qv::kPressureSensorUdpBodySize) std::abort();
        if (m->header.type == qv::SurveySentenceMessage && (m->bodySize() == 0 || m->body().back() != 0)) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qv;
    const settings::Profile profile;
    MessageProcessor bus{"fuzz"};
    bus.start(16, MessageProcessor::WorkerMode::Manual);
    Checker checker;
    bus.addObserver(&checker);
    ProgramClock clock;
    TarvikMessageReceiver survey{profile, bus};
    TarvikMessageNav nav{survey, bus, clock};
    nav.init();
    VKRNivoletMulticastReceiver sensors{profile, bus, clock};

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const char* id : {"$KQSSS,", "$KQNTE,", ""}) {
        const std::string datagram = id + bytes;
        survey.onDatagram(static_cast<int>(datagram.size()) + 1, datagram.c_str());
        while (bus.queueLength() > 0) bus.step();
    }
    sensors.onDatagram(bytes.c_str(), static_cast<int>(size) + 1);
    while (bus.queueLength() > 0) bus.step();
    bus.stop();
    return 0;
}
