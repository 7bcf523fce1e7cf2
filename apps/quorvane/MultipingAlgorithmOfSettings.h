#pragma once
// The multi-ping "Algorithm" the topside peers read and set, kept in the program's
// "MultipingSB" settings: a peer switching the sub-bottom pulse mode switches the rate control
// the displayBus processor runs, and the value is saved with the section.

#include "core/topside/TopsideHandlerDeps.h"
#include "display/multiping/MultipingSettings.h"

namespace qv {

class MultipingAlgorithmOfSettings final : public topside::MultipingAlgorithm {
public:
    explicit MultipingAlgorithmOfSettings(MultipingSettings& settings) : settings_(settings) {}

    int32_t algorithm() const override { return settings_.algorithm(); }
    void setAlgorithm(int32_t algorithm) override { settings_.setAlgorithm(algorithm); }

private:
    MultipingSettings& settings_;
};

}  // namespace qv
