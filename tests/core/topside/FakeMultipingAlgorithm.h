#pragma once
// The sub-bottom multi-ping "Algorithm" as the peers set it, held in memory: the topside tests
// stand it in for the program's multi-ping settings.

#include <atomic>

#include "core/topside/TopsideHandlerDeps.h"

namespace qv::topside {

class HeldMultipingAlgorithm final : public MultipingAlgorithm {
public:
    int32_t algorithm() const override { return algorithm_.load(); }
    void setAlgorithm(int32_t algorithm) override { algorithm_.store(algorithm); }

private:
    std::atomic<int32_t> algorithm_{0};
};

}  // namespace qv::topside
