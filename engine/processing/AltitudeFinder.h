#pragma once
// The height of the sonar above the seafloor from one complete interferometric ping: one
// receive beam per side steered to nadir, the two beam magnitudes combined as
// AltitudeDataSource says, smoothed along range and from ping to ping, then the first strong
// rise of the echo level. After a confident detection the next search stays within 2 m of the
// last bottom. One finder lives for worker 0 and keeps its state from ping to ping; its
// arrays are sized to the trace and kept, so a steady stream of pings allocates nothing.

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "common/engineparams/ProcessingParameterBlock.h"
#include "common/messages/SonarMessage.h"

namespace qv::engine {

class AltitudeFinder {
public:
    static constexpr int kMaxElements = 16;

    // Validation codes of the last call (0 passed).
    enum Code {
        CodeElementCount = 1,
        CodeMissing = 2,
        CodeMarker = 3,
        CodeType = 4,
        CodeBodySize = 5,
        CodeSampleFormat = 6,
        CodeTooShort = 7,
        CodeNotComplex = 8,
        CodeSampleInterval = 9,
        CodeCentreFrequency = 11,
        CodePingNumber = 12,
        // Neither side's band can be the array's (engine/core/ArrayBand.h).
        CodeBandNotTheArrays = 13,
    };

    // The altitude in metres when found (> 0), 0 when nothing was found, -1 when neither side
    // passed validation (a side whose band cannot be the array's does not pass). Each side is its slots in slot order, one per element of that side.
    float findAltitude(const ProcessingParameterBlock& parameters, std::span<const SonarMessage* const> port,
                       std::span<const SonarMessage* const> starboard);

    int validationCode() const { return code_; }
    // How often an array had to grow; a ping of the same geometry as the last adds nothing.
    uint64_t growths() const { return growths_; }
    float missCounter() const { return missCounter_; }

private:
    int validateSide(std::span<const SonarMessage* const> slots, int side);
    void takePingValues(const SonarMessage& first);
    void formBeam(std::span<const SonarMessage* const> slots, int side);
    void smooth();
    void filterPings();
    float median(int from, int to);
    float mean(int from, int to) const;
    float search();
    void resetFilter();
    template <class T>
    void sizeTo(std::vector<T>& v, size_t n);

    const ProcessingParameterBlock* p_ = nullptr;
    int code_ = 0;
    std::vector<std::complex<float>> beam_;
    std::vector<float> magnitude_;
    std::vector<float> smoothed_;
    std::vector<float> medianWork_;
    int firstIndex_ = 0;
    int lastIndex_ = 0;
    float centreFrequency_[2] = {230000.0f, 230000.0f};
    uint32_t pingNumber_ = 0;
    uint32_t milliseconds_ = 0;
    int length_ = 0;            // L, samples searched
    uint32_t sampleInterval_ = 0;  // ns
    int64_t bodySize_ = -1;
    int sampleFormat_ = -1;
    int searchStartMinimum_ = 0;
    float missCounter_ = 100.0f;
    std::vector<float> filtered_;
    std::vector<float> state_;  // four rows of L: x1, x2, y1, y2
    int searchStart_ = 0;
    int searchEnd_ = 0;
    float roll_ = 0.0f;
    float soundSpeed_ = 1500.0f;
    float samplesPerMetre_ = 0.1f;
    float sampleRate_ = 0.0f;
    uint64_t growths_ = 0;
};

// Centre frequency in Hz of an element message: the mean of its 20-bit start and end
// frequencies (units of 10 Hz).
float centreFrequencyOf(const SonarMessage& message);

}  // namespace qv::engine
