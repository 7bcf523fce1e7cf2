#pragma once
// Altitude of the towfish above the seabed from the side-scan traces of each ping.
//
// Each side's trace gives a first-bottom-return detection; one small Kalman filter per
// trace (three side-scan subsystems x port/starboard) smooths it from ping to ping; once
// both sides of a ping were seen, the filtered tracks are fused by likelihood-weighted
// averaging into one altitude.
//
// A program has exactly one: the tracks of all side-scan frequencies are fused, so every
// side-scan display channel shows the same altitude. Used from one thread (the side-scan
// input processing); no lock.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qv::display {

// What the tracker needs of one side-scan ping pair. The side-scan channel processing
// fills it from the ping header and the display channel's settings.
struct BottomTrackPing {
    uint8_t subsystem = 0;     // side-scan subsystems 20, 21, 22 are tracked; others ignored
    float sampleRate = 0.0f;   // Hz
    float soundSpeed = 0.0f;   // m/s
    int32_t seconds = 0;       // ping time, seconds since 1970
    int32_t milliseconds = 0;  // 0..999 (the header's millisecond word modulo 1000)
    float speed = 0.0f;        // m/s: the header's speed when valid, else kDefaultSpeed
    float holdoff = 0.0f;      // metres from the first sample in which no bottom is taken
};

class BottomTracker {
public:
    using Vec2 = std::array<float, 2>;
    using Mat2 = std::array<float, 4>;  // row-major

    static constexpr int kTracks = 6;
    static constexpr uint8_t kFirstSubsystem = 20;
    static constexpr uint8_t kLastSubsystem = 22;
    // Vessel speed to pass when the ping header carries no valid speed.
    static constexpr float kDefaultSpeed = 2.0f;
    // A ping pair further than this from the previous one (whole seconds) starts afresh.
    static constexpr int64_t kGapSeconds = 5;
    static constexpr std::string_view kInvalidInput =
        "numberOfSamples, dataSampleRate, soundSpeed_mps, timeSince1970, speed_mps, milliseconds";

    struct Track {
        double lastTime = 0.0;  // ms since 1970 of the last accepted detection
        int32_t state = 0;      // 0 none yet, 1 one detection, 2 filter initialised, 3 filtered
        Vec2 x{};               // altitude (m), slope (m of altitude per m along track)
        Mat2 P{};               // covariance of x
        float likelihood = 0.0f;
        float weight = 0.0f;    // share in the fusion, carried from ping to ping
    };

    BottomTracker();

    // One ping pair: tracks the port trace, then the starboard trace, and answers the
    // starboard call's altitude when there is one, else the port call's. A ping time more
    // than kGapSeconds from the previous pair's resets the tracker first. Both traces are
    // linear amplitudes with the same start sample and are range-weighted in place.
    std::optional<float> trackPingPair(const BottomTrackPing& ping, std::span<float> port,
                                       std::span<float> starboard);

    // One side's trace (side 0 port, non-zero starboard), range-weighted in place. Returns
    // the fused altitude in metres, which can come only on the second side of a ping in
    // which both sides detected. Invalid input (empty trace, non-positive or non-finite
    // rate, sound speed or speed, seconds < 1) gives nothing, changes nothing and sets
    // lastError() to kInvalidInput.
    std::optional<float> track(const BottomTrackPing& ping, uint8_t side, std::span<float> samples);

    // Altitude in metres of the first bottom return in one range-weighted trace, or nothing.
    std::optional<float> detect(std::span<const float> samples, float sampleRate,
                                float soundSpeed, float holdoff);

    // One predict-and-update step of a track's filter over `dx` metres along track with
    // measurement `z`; process noise `q`, measurement noise `r`.
    static void kalmanStep(Vec2& x, Mat2& P, float& likelihood, float z, float dx, float q,
                           float r);

    void reset();

    static int trackIndex(uint8_t subsystem, uint8_t side) {
        return 2 * (subsystem - kFirstSubsystem) + (side != 0 ? 1 : 0);
    }
    const Track& trackState(int k) const { return tracks_.at(static_cast<size_t>(k)); }
    // Empty after a call with valid input.
    std::string_view lastError() const { return lastError_; }

private:
    std::array<Track, kTracks> tracks_;
    std::optional<int64_t> lastPairSeconds_;
    std::string_view lastError_;

    // Work buffers of detect(), kept between calls so that they grow only for longer traces.
    std::vector<float> blanked_;   // trace with the hold-off cleared
    std::vector<double> tails_;    // exponentially weighted sums of the blanked trace onwards
    std::vector<double> blockEnergy_;
    std::vector<float> envelope_;
    std::vector<float> energy_;    // squared centred average
};

}  // namespace qv::display
