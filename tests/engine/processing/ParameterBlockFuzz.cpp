// A processing parameter block of arbitrary bytes, then interferometric element pings, through
// the engine's control dispatcher and worker 0's assembly with its altitude finder.
//
// Input: byte 0 chooses the way in (even: a BathyParametersMessage to the dispatcher, which
// holds the block to its ranges; odd: the block put into the records as it stands, which the
// altitude finder must survive by itself), bytes 1..132 are the block, and each later byte
// that is not 0 sets one float field of the block to a value no operator gives (NaN, the
// infinities, 1e30, -20 ...), so those turn up far more often than random bits make them.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#include "common/engineparams/ProcessingParameterBlock.h"
#include "common/messages/MessageTypes.h"
#include "engine/control/ControlDispatcher.h"
#include "engine/processing/PingAssembler.h"
#include "standins/sonar/elements/ElementPingGenerator.h"

namespace {

using qv::ProcessingParameterBlock;

class Discard final : public qv::engine::EngineOutput {
public:
    int postEngineOutput(qv::SonarMessagePtr) override { return 0; }
};

// The block's float fields, by offset.
constexpr size_t kFloatFields[] = {4, 8, 12, 16, 20, 24, 28, 32, 36, 44, 48, 52, 56, 72, 80, 88, 92, 104, 108, 112,
                                   116, 120, 124};
constexpr float kSpecials[] = {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY, 1e30f, -1e30f, -20.0f,
                               0.0f, -0.0f, std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                               std::numeric_limits<float>::denorm_min(), 2147483648.0f, 1e-30f, 50.0f, 500.0f};

// A short trace keeps each run quick; the element counts and mounting follow the block.
qv::standin::ElementSceneSettings sceneFor(const ProcessingParameterBlock& b) {
    qv::standin::ElementSceneSettings s;
    s.samples = 600;
    s.sampleIntervalNs = 20000;
    s.altitude = 12.0;
    s.sides[0].elements = b.PortArrayElements;
    s.sides[1].elements = b.StbdArrayElements;
    s.sides[0].mountingDirection = b.PortMountingDirection == 1 ? 1 : 0;
    s.sides[1].mountingDirection = b.StbdMountingDirection == 1 ? 1 : 0;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 + qv::kBathyParametersBodySize) return 0;
    std::array<uint8_t, qv::kBathyParametersBodySize> raw{};
    std::memcpy(raw.data(), data + 1, raw.size());
    for (size_t i = 1 + raw.size(), k = 0; i < size; ++i, ++k) {
        if (data[i] == 0) continue;
        const float v = kSpecials[data[i] % std::size(kSpecials)];
        std::memcpy(raw.data() + kFloatFields[k % std::size(kFloatFields)], &v, sizeof v);
    }

    Discard output;
    qv::engine::EngineRecords records;
    qv::engine::SituationState situation(output);
    // No worker queues: what worker 0 hands to the angle workers is freed.
    qv::engine::WorkerPool workers(records);
    qv::engine::ControlDispatcher dispatcher(records, situation);
    // Processing on, and element counts the pings can fill, so that the pings reach the
    // finder: the counts' own bounds are the assembler's, proved by its tests.
    ProcessingParameterBlock sent = ProcessingParameterBlock::fromBytes(raw);
    sent.Processing = static_cast<uint16_t>(1 + sent.Processing % 2);
    sent.PortArrayElements = static_cast<uint8_t>(8 + sent.PortArrayElements % 9);
    sent.StbdArrayElements = static_cast<uint8_t>(8 + sent.StbdArrayElements % 9);
    std::memcpy(raw.data(), &sent, raw.size());
    if (data[0] % 2 == 0) {
        qv::SonarMessageHeader h;
        qv::initMessageHeader(&h);
        h.type = qv::BathyParametersMessage;
        qv::SonarMessagePtr m = qv::makeMessage(h, raw);
        if (m) dispatcher.dispatch(*m);
    } else {
        records.currentBlock.set(sent);
        records.channelParameters(0)->block.set(sent);
        records.assembler(0).setParameters(sent);
    }

    qv::engine::PingAssembler assembler(0, records, workers, situation, output);
    const qv::standin::ElementPingGenerator generator(sceneFor(records.assembler(0).parameters.get()));
    for (uint32_t p = 0; p < 3; ++p) {
        for (auto& m : generator.ping(p)) assembler.process(m, 0);
    }
    return 0;
}
