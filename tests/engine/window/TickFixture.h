#pragma once
// The status tick with the records it reads and an output that keeps what it is sent.

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "engine/window/StatusTick.h"

namespace qv::engine::test {

class KeptStatus final : public EngineOutput {
public:
    int postEngineOutput(SonarMessagePtr message) override {
        std::lock_guard lock(mutex);
        if (refuse) return -2;  // freed here, as a full queue frees it
        messages.push_back(std::move(message));
        return 0;
    }
    size_t count(uint16_t type) {
        std::lock_guard lock(mutex);
        size_t n = 0;
        for (const auto& m : messages) n += m->header.type == type;
        return n;
    }
    std::mutex mutex;
    std::vector<SonarMessagePtr> messages;
    bool refuse = false;
};

class TickFixture : public ::testing::Test {
protected:
    EngineRecords records;
    KeptStatus output;
    SituationState situation{output};
    StatusTick tick{records, situation, output};
};

}  // namespace qv::engine::test
