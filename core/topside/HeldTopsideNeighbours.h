#pragma once
// The least of a neighbour the topside links need while it is not part of the program yet;
// it is replaced (not kept beside) when its neighbour lands.
//
// HeldMultipingAlgorithm: the sub-bottom multi-ping "Algorithm" as the peers set it, held in
// memory only: it is not read from or written to section "MultipingSB", and no rate control
// acts on it.

#include <atomic>

#include "core/topside/TopsideHandlerDeps.h"
#include "core/topside/TopsideInterfaces.h"

namespace qv::topside {

class HeldMultipingAlgorithm final : public MultipingAlgorithm {
public:
    int32_t algorithm() const override { return algorithm_.load(); }
    void setAlgorithm(int32_t algorithm) override { algorithm_.store(algorithm); }

private:
    std::atomic<int32_t> algorithm_{0};
};

}  // namespace qv::topside
