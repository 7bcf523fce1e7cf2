// The engine's sensor processing over arbitrary messages: the first two bytes choose the
// type, the rest is the body.
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/messages/MessageTypes.h"
#include "engine/sensors/SituationState.h"

namespace {

class Discard final : public qv::engine::EngineOutput {
public:
    int postEngineOutput(qv::SonarMessagePtr) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Discard output;
    static qv::engine::SituationState situation(output);
    if (size < 2) return 0;
    constexpr uint16_t kTypes[] = {qv::NmeaTextMessage, qv::AttitudeMessage, qv::PressureSensorMessage,
                                   qv::AltimeterMessage, qv::ComprehensiveSensorMessage};
    qv::SonarMessageHeader h;
    qv::initMessageHeader(&h);
    h.type = kTypes[data[0] % 5];
    h.channel = data[1];
    qv::SonarMessagePtr m = qv::makeMessage(h, std::span<const uint8_t>(data + 2, size - 2));
    if (m) situation.processSensorMessage(m.get());
    return 0;
}
