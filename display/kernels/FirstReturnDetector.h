#pragma once
// Finds the first seabed return in a single-channel (sub-bottom) trace: the first sample
// that stands within a set number of decibels of the search range's maximum and is not
// much weaker than the recent returns. Recent detections narrow the search to a window
// around the bottom; repeated misses widen it again step by step.
//
// One detector per display channel, called once per ping from one thread; no lock.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qv::display {

class FirstReturnDetector {
public:
    // Bounds of the remembered detections and return amplitudes.
    static constexpr size_t kKeptDetections = 8;
    static constexpr size_t kKeptPeaks = 20;
    // Consecutive misses reported with the window kept, before it starts to widen.
    static constexpr int32_t kMissesBeforeWidening = 4;

    // Error texts for invalid input (see lastError()).
    static constexpr std::string_view kInvalidInput = "absdata, fs, c, rtr, g00";
    static constexpr std::string_view kHoldoffBeyondTrace = "ntr";

    // Range in metres from the first sample of `samples` to the first return, or nothing.
    // `samples` (amplitudes) is not changed. `holdoff` (metres, >= 0) is skipped at the
    // start of the trace; `thresholdDb` (<= 0) is how far below the search range's maximum
    // a return may lie.
    //
    // Invalid input (fewer than 2 samples, a non-positive or non-finite rate or speed, a
    // negative hold-off, a positive threshold) gives nothing, changes nothing and sets
    // lastError() to kInvalidInput. A hold-off at or beyond the last sample gives nothing
    // and sets kHoldoffBeyondTrace; the stored rate and speed are updated by then.
    std::optional<float> detect(std::span<const float> samples, float sampleRate,
                                float soundSpeed, float holdoff, float thresholdDb);

    void reset();

    // Empty after a call with valid input.
    std::string_view lastError() const { return lastError_; }

    // State, for the channel processing's diagnostics and for tests.
    int32_t windowStart() const { return windowStart_; }
    int32_t windowEnd() const { return windowEnd_; }
    int32_t misses() const { return misses_; }
    const std::vector<float>& detections() const { return detections_; }
    const std::vector<float>& peaks() const { return peaks_; }

private:
    // Searches samples[lo..hi] from index `start` of that window; on a find appends the
    // amplitude to the peaks and returns the offset in metres from samples[lo].
    std::optional<float> search(std::span<const float> samples, int32_t lo, int32_t hi,
                                int32_t start, float divisor, float dx);
    void updateWindow(float dx, float above, float below, int32_t count, size_t keep);

    std::vector<float> detections_;
    std::vector<float> peaks_;
    int32_t windowStart_ = 0;
    int32_t windowEnd_ = 0;
    float lastSampleRate_ = 0.0f;
    float lastSoundSpeed_ = 0.0f;
    int32_t misses_ = 0;
    std::string_view lastError_;
};

}  // namespace qv::display
