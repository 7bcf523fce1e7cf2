#pragma once
// Turns the port and starboard BathymetryMessage bodies of one ping, each with its own number
// of soundings, into two bodies of exactly 400 soundings, one per across-track bin outward
// from nadir: by beam angle (bins of angleBinSize degrees; each bin gives the sample index of
// its median two-way time) or by across-track distance (bins of distanceBinSize metres; each
// sounding spread over the bins its 0.5-degree footprint covers, weighted by its amplitude).
// Each bin is then smoothed with its neighbours, which also closes single-bin gaps.
//
// The tables are made once (about 5 MB); a call allocates nothing and clears only what it
// uses. Bodies are untrusted and read through BathymetryBody::parse; nothing is read or
// written outside the spans given. No lock: one caller at a time (the display processor's
// bathymetry pairing); the binning settings are read as atomic fields.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "common/engineresults/BathymetryMessage.h"
#include "display/dataproc/DataProcessorServices.h"

namespace qv {

class BathyBinningSettings;

class BathyBinning final : public PairBinning {
public:
    static constexpr int kBins = 400;
    static constexpr int kMaxPerBin = 750;
    static constexpr uint8_t kAngleSkipMask = 0x7e;
    static constexpr uint8_t kDistanceSkipMask = 0x7f;
    static constexpr uint8_t kEmptyFlag = 0x20;
    static constexpr uint16_t kByAngle = 0x0205;
    static constexpr uint16_t kByDistance = 0x0105;

    explicit BathyBinning(const BathyBinningSettings& settings);
    ~BathyBinning() override;
    BathyBinning(const BathyBinning&) = delete;
    BathyBinning& operator=(const BathyBinning&) = delete;

    // Each: 0, or -1 (nothing written) for a missing or malformed body, an output shorter than
    // 3280 bytes, a sound speed of 0 or a bin size not above 0. Port first.
    int binByAngle(std::span<const uint8_t> port, std::span<const uint8_t> starboard, std::span<uint8_t> outPort,
                   std::span<uint8_t> outStarboard) override;
    // angleCorrection: degrees added to port angles and taken from starboard ones (the roll).
    int binByDistance(std::span<const uint8_t> port, std::span<const uint8_t> starboard, std::span<uint8_t> outPort,
                      std::span<uint8_t> outStarboard, float soundSpeed, float angleCorrection) override;

private:
    struct Bin {
        int32_t count;
        int32_t sumAmplitude, sumByte5, sumQualityLow, sumQualityHigh;
        double sumWeightedDepth, sumWeightedAcross, sumWeight;
    };
    struct Result {
        double across, depth;
        int32_t qualityHigh, qualityLow;
        int32_t sampleIndex;
        int16_t angle;
        uint8_t amplitude, byte5, emptyMark;
    };
    enum class Method { Angle, Distance };

    void clear();
    double* times(int side, int bin) { return times_.get() + (static_cast<size_t>(side) * kBins + bin) * kMaxPerBin; }
    // Adds a sounding's byte values to a bin; false when the bin is full.
    static bool addBytes(Bin& bin, const BathymetrySounding& s);
    void angleSide(const BathymetryBody& body, int side, float binSize);
    void distanceSide(const BathymetryBody& body, int side, float binSize);
    void angleResults(const BathymetryBody& body, int side, float binSize);
    void distanceResults(int side);
    void fill(const BathymetryBody& body, int side, Method method, float binSize, std::span<uint8_t> out);

    const BathyBinningSettings& settings_;
    std::array<std::array<Bin, kBins>, 2> bins_{};
    std::array<std::array<Result, kBins>, 2> results_{};
    std::unique_ptr<double[]> times_;  // per side and bin, kMaxPerBin two-way times (ns)
    double rangeScale_ = 0;            // metres per ns of two-way time
    float angleCorrection_ = 0;        // degrees
};

}  // namespace qv
