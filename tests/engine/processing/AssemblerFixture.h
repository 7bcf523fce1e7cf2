#pragma once
// Worker 0's ping assembly with everything around it: the records, worker queues without
// threads (what is handed off stays there), the situation and an output that keeps what the
// engine sends.

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "common/engineresults/BathySensorMessages.h"
#include "common/messages/MessageTypes.h"
#include "engine/processing/PingAssembler.h"
#include "standins/sonar/elements/ElementPingGenerator.h"

namespace qv::engine::test {

class KeptOutput final : public EngineOutput {
public:
    int postEngineOutput(SonarMessagePtr message) override {
        if (!message) return -1;
        std::lock_guard lock(mutex);
        messages.push_back(std::move(message));
        return 0;
    }
    std::vector<SonarMessagePtr> take(uint16_t type) {
        std::lock_guard lock(mutex);
        std::vector<SonarMessagePtr> out;
        for (auto& m : messages)
            if (m && m->header.type == type) out.push_back(std::move(m));
        std::erase(messages, nullptr);
        return out;
    }
    std::mutex mutex;
    std::vector<SonarMessagePtr> messages;
};

class AssemblerFixture : public ::testing::Test {
protected:
    AssemblerFixture() {
        for (int k = 0; k < kWorkerCount; ++k) workers.worker(k).createQueue();
    }

    static ProcessingParameterBlock blockFor(const standin::ElementSceneSettings& s) {
        ProcessingParameterBlock b{};
        b.Processing = 1;
        b.PortInstallAngle = static_cast<float>(s.sides[0].installAngle);
        b.StbdInstallAngle = static_cast<float>(s.sides[1].installAngle);
        b.maxProcessRange = 100.0f;
        b.MinProcessingRange = 0.5f;
        b.PortElementSpacing = static_cast<float>(s.sides[0].spacing);
        b.StbdElementSpacing = static_cast<float>(s.sides[1].spacing);
        b.PortArrayElements = static_cast<uint8_t>(s.sides[0].elements);
        b.StbdArrayElements = static_cast<uint8_t>(s.sides[1].elements);
        b.PortMountingDirection = static_cast<uint8_t>(s.sides[0].mountingDirection);
        b.StbdMountingDirection = static_cast<uint8_t>(s.sides[1].mountingDirection);
        b.BoxcarFilterLength = 0.2f;
        b.AltitudeDataSource = 3;
        return b;
    }
    // As the control dispatcher applies a parameter message.
    void setParameters(const ProcessingParameterBlock& b) {
        records.currentBlock.set(b);
        for (int k = 0; k < kChannelCount; ++k) {
            records.channelParameters(k)->block.set(b);
            records.channelState(k)->block.set(b);
            records.assembler(k).setParameters(b);
        }
    }
    // Feeds every message of a ping to worker 0's assembler; returns the results.
    std::vector<int32_t> feed(std::vector<SonarMessagePtr> messages, PingAssembler* a = nullptr) {
        std::vector<int32_t> results;
        for (auto& m : messages) results.push_back((a ? *a : assembler).process(m, a ? a->index() : 0));
        return results;
    }
    // Element numbers waiting in worker k's queue, in queue order; the queue is emptied.
    std::vector<int> drain(int k) {
        std::vector<int> elements;
        while (workers.worker(k).count() > 0) {
            std::vector<SonarMessagePtr> taken;
            workers.worker(k).setHandler([&](SonarMessagePtr m, uint32_t) { taken.push_back(std::move(m)); });
            workers.worker(k).step();
            for (auto& m : taken) {
                elements.push_back(m->header.channel);
                handedOff.push_back(std::move(m));
            }
        }
        return elements;
    }

    EngineRecords records;
    WorkerPool workers{records};
    KeptOutput output;
    SituationState situation{output};
    PingAssembler assembler{0, records, workers, situation, output};
    std::vector<SonarMessagePtr> handedOff;
};

}  // namespace qv::engine::test
