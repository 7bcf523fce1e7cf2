#pragma once
// The least of two neighbours the topside links need while those are not part of the program
// yet; each is replaced (not kept beside) when its neighbour lands.
//
// HeldMultipingAlgorithm: the sub-bottom multi-ping "Algorithm" as the peers set it, held in
// memory only: it is not read from or written to section "MultipingSB", and no rate control
// acts on it.
//
// HeldBathyParameters: the 288-byte bathymetry parameter record held in memory (zero until a
// remote topside sends one), with the fields the links read and change at their record
// offsets: `Processing` (128), `ProcessingFlags` (130), the swath width (260), the sounding
// mask (274) and the saved processing kind (276). Setting the swath writes the binning's swath
// and angle limits; the bathymetry displays' range, the engine and the settings section are
// not reached.

#include <atomic>
#include <mutex>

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

class HeldBathyParameters final : public TopsideBathyState, public BathyOutputStateSource {
public:
    using Record = std::array<uint8_t, kBathyProcessingStateBodySize>;
    static constexpr size_t kProcessingAt = 128, kFlagsAt = 130, kSwathAt = 260, kMaskAt = 274,
                            kSavedProcessingAt = 276;

    explicit HeldBathyParameters(BathyBinningSettings& binning) : binning_(binning) {}

    uint16_t processing() const override;
    uint16_t savedProcessing() const override;
    void setProcessing(uint16_t value) override;
    float swathWidth() const override;
    void setSwathWidth(float metres) override;
    void takeParameters(std::span<const uint8_t, kBathyProcessingStateBodySize> record) override;
    BathyOutputState outputState() const override;

    Record record() const;
    // How often the record changed (every reader refreshes on a change).
    int32_t changeCount() const { return changes_.load(); }

private:
    BathyBinningSettings& binning_;
    mutable std::mutex mutex_;
    Record record_{};
    std::atomic<int32_t> changes_{0};
};

}  // namespace qv::topside
