#pragma once
// The angle estimation of one angle worker: FindAngles turns one complete interferometric
// ping (the element messages of both sides) into soundings. For each side it validates the
// element messages, places bins along the trace, forms steered sub-array snapshots in a
// window around each bin and estimates the echo's arrival angle, either from the principal
// eigenvector of the snapshots' covariance (Processing 1 and any value but 2) or from the mean
// phase difference of adjacent sub-arrays (Processing 2, the faster method); then converts
// range and angle to the vehicle's reference point, screens the soundings and builds each
// side's BathymetryMessage.
//
// One object per worker thread. Its buffers only grow, so a steady stream of pings of one
// geometry allocates nothing.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/engineparams/ProcessingParameterBlock.h"
#include "common/messages/SonarMessage.h"
#include "engine/angles/AngleSide.h"
#include "engine/angles/CalibrationTables.h"
#include "engine/core/AngleFinder.h"
#include "engine/core/ChannelRecords.h"
#include "engine/dsp/DSPLibIF.h"

namespace qv::engine {

// The element messages of one side, slot i holding element i of the array (null: missing).
using ElementSlots = std::span<const SonarMessage* const>;

class AngleProcessor final : public AngleFinder {
public:
    // The spatial smoothing weight of the outer sub-arrays.
    static constexpr double kSmoothingWeight = 0.768322064325082;

    // dsp: the numerical routines of the eigenvector method; without them that method gives
    // no soundings (the faster method needs none). state: the channel whose calibration
    // tables are read once per ping; may be null (no correction).
    AngleProcessor(std::unique_ptr<DSPLibIF> dsp, const ChannelState* state);

    // The whole ping (FindAngles): each side gets its own element count (its span's size;
    // 8..16 processed). Returns AngleFinder's flags. The messages are only read, and only
    // during the call.
    uint32_t findAngles(const ElementPing& ping) override;
    uint32_t findAngles(ElementSlots port, int portCount, ElementSlots starboard, int starboardCount,
                        const ProcessingParameterBlock& params);
    bool sidePassed(int side) const override;
    // The side's BathymetryMessage of the last ping, header and body: empty when the side was
    // not validated.
    std::span<const uint8_t> bathymetryMessage(int side) const override;

    const AngleSide& side(int s) const { return sides_[static_cast<size_t>(s)]; }
    // For tests that hand-make a side's values and soundings before running a step.
    AngleSide& side(int s) { return sides_[static_cast<size_t>(s)]; }
    std::span<const Sounding> soundings(int s) const;
    std::span<const Sounding> outputSoundings(int s) const;

    // The steps of findAngles, public so that tests can drive them one by one. Each works on
    // the parameter block of the ping in progress (set by findAngles, or by beginPing).
    void beginPing(const ProcessingParameterBlock& params);
    int validateSide(ElementSlots slots, int count, int s);
    void setUpSide(int s);
    void estimateSide(int s);
    void convertSide(int s);
    double calibrateAngle(double angle, int s) const;

    // Sounding screening.
    int automaticThreshold();
    void shadowFilter();
    void screenSide(int s);
    void buildBathymetryMessage(int s, const SonarMessage* firstPortElement);

    int32_t amplitudeThreshold() const { return amplitudeThreshold_; }
    double bottomLevel() const { return bottomLevel_; }
    double waterColumnLevel() const { return waterColumnLevel_; }
    // The smoothing level and matrix order the last set-up chose.
    int smoothingLevels() const { return levels_; }
    int matrixOrder() const { return order_; }

private:
    struct Window {
        int first = 0;        // first sample
        int length = 0;       // m
        double nadir = 0;     // θ, radians
        double centre = 0;    // samples
        double correction = 0;  // δ, radians
    };

    void buildSnapshots(const AngleSide& side, int first, int length, double nadir);
    bool estimateEigen(const AngleSide& side, const Window& window, double power, Sounding& out, int s);
    bool estimateFaster(const AngleSide& side, const Window& window, Sounding& out, int s) const;
    void finishSounding(const AngleSide& side, const Window& window, double mu, double sigma, double amplitude,
                        Sounding& out, int s) const;
    double amplitudeWeightedCentre(const AngleSide& side, int first, int length) const;
    double formCovariance(int length);
    void spikeFilter(AngleSide& side, size_t keptCount);

    std::unique_ptr<DSPLibIF> dsp_;
    const ChannelState* state_;
    std::shared_ptr<const ArrayCalibration> tables_;  // of the ping in progress
    ProcessingParameterBlock params_{};

    std::array<AngleSide, 2> sides_{};

    // Set-up of the side being estimated.
    int elementCount_ = 0;
    int firstBin_ = 0;
    int lastBin_ = 0;
    int binStep_ = 1;
    int minimumWindow_ = 1;
    int levels_ = 1;         // t: 1, 3 or 5
    double weight_ = 1.0;    // 1 / t
    int order_ = 0;          // K = n - t + 1
    double negatedInstallAngle_ = 0;  // degrees
    double tvgStep_ = 1.0;
    double tvgMaximum_ = 1.0;

    // Work buffers.
    std::vector<ComplexFloat> snapshots_;   // X (K x m), then the element rows y (n x m)
    std::vector<ComplexFloat> covariance_;  // packed K x K
    std::vector<ComplexFloat> vectors_;     // two eigenvectors
    std::array<float, 2> values_{};

    // Screening.
    int32_t amplitudeThreshold_ = 320;
    double waterColumnLevel_ = -1;
    double bottomLevel_ = -1;
    std::array<double, 6> shadowCoefficients_{};  // b0, b1, b2, a0, a1, a2
    std::vector<int32_t> sortIndex_;
    std::vector<int32_t> sortScratch_;
    std::vector<float> medianWindow_;
    int32_t medianCount_ = 0;
};

}  // namespace qv::engine
