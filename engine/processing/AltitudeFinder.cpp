/*
 * Turns the raw element samples of one ping into a height over the bottom. findAltitude() checks
 * each side, takes roll, sound speed and sample rate from one header and forms the beams;
 * smooth(), filterPings() and search() then each work on the array the stage before has left.
 * These arrays are indexed by range sample, so one index means the same distance in all of them.
 * The filter rows, the search window and missCounter_ survive from call to call, and a time gap, a
 * new sample interval or a new trace length makes them start afresh.
 */
#include "engine/processing/AltitudeFinder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "common/messages/MessageTypes.h"
#include "common/numeric/SaturatingInt.h"
#include "common/messages/SonarDataHeader.h"
#include "engine/core/ArrayBand.h"

namespace qv::engine {

namespace {

constexpr uint32_t kMaxBodySize = 1'000'000;
constexpr float kPi = std::numbers::pi_v<float>;

// Dereferences without a check, so the body size must have been tested first, as validateSide()
// does before its first use.
const SonarDataHeader& headerOf(const SonarMessage& m) { return *sonarDataHeader(m); }

}  // namespace

// Returns 0 when the message has no sonar data header. Codes 20000 and 26000 become 200000 and
// 260000 Hz, giving 230000 Hz.
float centreFrequencyOf(const SonarMessage& message) {
    const SonarDataHeader* h = sonarDataHeader(message);
    if (!h) return 0.0f;
    const double start = h->fullStartFrequency() * 10.0;
    const double end = h->fullEndFrequency() * 10.0;
    return static_cast<float>((start + end) / 2.0);
}

// Growth is counted before resize() changes the capacity. Elements that were already there keep
// their old values, so callers overwrite or fill the array after sizing it.
template <class T>
void AltitudeFinder::sizeTo(std::vector<T>& v, size_t n) {
    if (n > v.capacity()) ++growths_;
    v.resize(n);
}

// Emptying filtered_ makes its size differ from the trace length, which sends the next
// filterPings() into its seeding branch. The counter at 100 is above the limit of 5 in search(),
// so the whole trace is searched again.
void AltitudeFinder::resetFilter() {
    missCounter_ = 100.0f;
    filtered_.clear();
    state_.clear();
}

// Returns the element count, or 0 with the reason in code_. Ping number and centre frequency are
// compared within a side, while body size, format and sample interval must agree across both
// sides, because one length_ and one sample rate serve both beams. A failed side leaves its code
// set even when the other side carries the ping on.
int AltitudeFinder::validateSide(std::span<const SonarMessage* const> slots, int s) {
    const int n = static_cast<int>(slots.size());
    if (n < 1 || n > kMaxElements) {
        code_ = CodeElementCount;
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        const SonarMessage* m = slots[static_cast<size_t>(i)];
        if (!m) return code_ = CodeMissing, 0;
        if (m->header.marker != kMessageMarker) return code_ = CodeMarker, 0;
        if (m->header.type != SonarDataMessage) return code_ = CodeType, 0;
        const uint32_t size = m->bodySize();
        // Must come before headerOf(), which reads the header out of the body.
        if (size < kSonarDataHeaderSize || size > kMaxBodySize) return code_ = CodeBodySize, 0;
        const SonarDataHeader& h = headerOf(*m);
        const float x = centreFrequencyOf(*m);
        if (i > 0) {
            if (h.pingNumber != pingNumber_) return code_ = CodePingNumber, 0;
            if (x != centreFrequency_[s]) return code_ = CodeCentreFrequency, 0;
        } else {
            pingNumber_ = h.pingNumber;
            // Widened to signed 64 bits so that an earlier time gives a negative gap instead of
            // wrapping. More than 5 s either way, which includes the jump back at midnight, makes
            // the old filter history useless for this ping.
            const int64_t gap = static_cast<int64_t>(milliseconds_) - static_cast<int64_t>(h.millisecondsToday);
            if (gap > 5000 || gap < -5000) resetFilter();
            milliseconds_ = h.millisecondsToday;
            centreFrequency_[s] = x;
        }
        const int format = static_cast<int16_t>(h.dataFormat);
        // -1 means that no element of this ping has set the reference values yet. A failure inside
        // this branch leaves it at -1, so the other side can still set them.
        if (bodySize_ == -1) {
            // The filter history is kept by sample index, and with another interval the same index
            // lies at another range.
            if (h.sampleInterval != sampleInterval_) resetFilter();
            sampleInterval_ = h.sampleInterval;
            // The signed comparison also refuses values above 2147483647.
            if (sampleInterval_ == 0 || static_cast<int32_t>(sampleInterval_) <= 0) {
                sampleInterval_ = 100;
                return code_ = CodeSampleInterval, 0;
            }
            sampleFormat_ = format;
            if (format != 0 && format != 1) return code_ = CodeSampleFormat, 0;
            bodySize_ = size;
        } else {
            if (static_cast<int64_t>(size) != bodySize_) return code_ = CodeBodySize, 0;
            if (format != sampleFormat_) return code_ = CodeSampleFormat, 0;
            if (h.sampleInterval != sampleInterval_) return code_ = CodeSampleInterval, 0;
        }
    }
    return n;
}

// A roll code of 16384 is 90 degrees. A sound speed that is unflagged, outside 1400 to 1700 m/s or
// not a number becomes 1500. With an interval of 10000 ns the rate is 100000 Hz, and at 1500 m/s
// that is 2 / 1500 x 100000 = 133.3 samples per metre, the 2 standing for the way out and back.
void AltitudeFinder::takePingValues(const SonarMessage& first) {
    const SonarDataHeader& h = headerOf(first);
    roll_ = (h.validityFlags & ValidAttitude) ? static_cast<float>(h.roll) * 180.0f / 32768.0f : 0.0f;
    soundSpeed_ = ((h.validityFlags & ValidSoundSpeed) && h.soundSpeed >= 1400.0f && h.soundSpeed <= 1700.0f)
                      ? h.soundSpeed
                      : 1500.0f;
    sampleRate_ = 1e9f / static_cast<float>(sampleInterval_);
    samplesPerMetre_ = std::max(0.1f, 2.0f / soundSpeed_ * sampleRate_);
}

float AltitudeFinder::findAltitude(const ProcessingParameterBlock& parameters, std::span<const SonarMessage* const> port,
                                   std::span<const SonarMessage* const> starboard) {
    // Points at the caller's block, which the later stages read during this call only.
    p_ = &parameters;
    bodySize_ = -1;
    sampleFormat_ = -1;
    code_ = 0;
    int okP = validateSide(port, 0);
    int okS = validateSide(starboard, 1);
    if (okP == 0 && okS == 0) return -1.0f;
    // One header supplies roll and sound speed for both sides: the first port slot if port passed,
    // otherwise the first starboard slot.
    takePingValues(*(okP ? port[0] : starboard[0]));
    // The beam is steered with the wavelength of the ping's band: a band that cannot be the
    // array's steers it away from nadir, and that side is left out.
    if (okP && !bandFitsArray(centreFrequency_[0], soundSpeed_, p_->PortElementSpacing)) okP = 0;
    if (okS && !bandFitsArray(centreFrequency_[1], soundSpeed_, p_->StbdElementSpacing)) okS = 0;
    if (okP == 0 && okS == 0) return code_ = CodeBandNotTheArrays, -1.0f;
    if (bodySize_ <= static_cast<int64_t>(kSonarDataHeaderSize) + 8) return code_ = CodeTooShort, 0.0f;
    if (sampleFormat_ != 1) return code_ = CodeNotComplex, 0.0f;

    // One complex sample is two 16-bit values, 4 bytes. The size test above leaves at least two
    // samples.
    length_ = static_cast<int>((bodySize_ - kSonarDataHeaderSize) / 4);
    searchStartMinimum_ = 0;
    const double sp = samplesPerMetre_;
    if (p_->maxProcessRange > p_->MinProcessingRange) {
        // The 3 m on top of the maximum range make up for the 3 m that search() keeps free at the
        // far end. With 50 m and 133.3 samples per metre the trace is cut to 7067 samples. The
        // limits are ignored unless the maximum exceeds the minimum.
        const int g = saturatingInt((p_->maxProcessRange + 3.0) * sp + 0.5);
        if (g > 0 && g < length_) length_ = g;
        searchStartMinimum_ = std::clamp(saturatingInt(p_->MinProcessingRange * sp + 0.5), 0, length_);
    }
    sizeTo(magnitude_, static_cast<size_t>(length_));
    std::fill(magnitude_.begin(), magnitude_.end(), 0.0f);
    // Port has to come first, since starboard may be combined with the magnitude port has left.
    if (okP) formBeam(port, 0);
    if (okS) formBeam(starboard, 1);
    smooth();
    filterPings();
    return search();
}

// Sums the elements of one side with a phase step per element and merges the magnitude into
// magnitude_. Source 0 uses port alone and source 1 starboard alone; 3 takes the geometric mean of
// both sides, 4 the smaller, and other values the sum.
void AltitudeFinder::formBeam(std::span<const SonarMessage* const> slots, int s) {
    const int source = p_->AltitudeDataSource;
    if ((s == 0 && source == 1) || (s == 1 && source == 0)) return;
    const size_t L = static_cast<size_t>(length_);
    sizeTo(beam_, L);
    std::fill(beam_.begin(), beam_.end(), std::complex<float>(0.0f, 0.0f));

    const float install = s == 0 ? p_->PortInstallAngle : p_->StbdInstallAngle;
    const float spacing = s == 0 ? p_->PortElementSpacing : p_->StbdElementSpacing;
    // Roll counts positive for port and negative for starboard, as the sides look in opposite
    // directions. With no roll and an install angle of 30 degrees psi is 60 degrees.
    const float psi = (static_cast<float>(1 - 2 * s) * roll_ - install) * kPi / 180.0f + kPi / 2.0f;
    // Phase step in radians from one element to the next: wave number times spacing times the
    // sine. It relies on the slots being in physical order along the array.
    const float d = -std::sin(psi) * (2.0f * kPi * centreFrequency_[s] / soundSpeed_) * spacing;
    for (size_t i = 0; i < slots.size(); ++i) {
        const SonarMessage& m = *slots[i];
        // The samples are scaled by a power of two for each element: a weighting factor of 3
        // multiplies by 1/8.
        const float gain = std::ldexp(1.0f, -headerOf(m).weightingFactor);
        const std::complex<float> r(std::cos(static_cast<float>(i) * d), std::sin(static_cast<float>(i) * d));
        const std::complex<float> weight = gain * r;
        const uint8_t* samples = m.body().data() + kSonarDataHeaderSize;
        for (size_t j = 0; j < L; ++j) {
            int16_t iq[2];
            // Copied bytewise because the body need not be aligned for 16-bit access. Every slot
            // has the same body size, so L samples fit in each.
            std::memcpy(iq, samples + 4 * j, sizeof iq);
            beam_[j] += std::complex<float>(iq[0], iq[1]) * weight;
        }
    }
    for (size_t j = 0; j < L; ++j) {
        const float a = std::abs(beam_[j]);
        if (s == 1 && source == 3) magnitude_[j] = std::sqrt(a * magnitude_[j]);
        else if (s == 1 && source == 4) magnitude_[j] = std::min(magnitude_[j], a);
        else magnitude_[j] += a;
    }
}

void AltitudeFinder::smooth() {
    const double halfSpeed = soundSpeed_ / 2.0;
    const int L = length_;
    // Window length in samples, made odd so that it has a centre: 0.12 at 1500 m/s and 10000 ns
    // gives 16, raised to 17.
    int lb = saturatingInt(p_->BoxcarFilterLength / halfSpeed * 1e9 / sampleInterval_ + 0.5);
    if (lb % 2 == 0) ++lb;  // the largest int is odd
    // A length that makes no window inside the trace (not above one sample, longer than the
    // trace, or no number) leaves the trace unsmoothed: then no sample is lost at its ends, so
    // the search keeps to the trace whatever the block holds.
    const bool window = lb > 1 && lb <= L - 1;
    const int h = window ? lb / 2 : 0;
    const int nearest = std::clamp(saturatingInt(p_->MinProcessingRange / halfSpeed * sampleRate_), 0, L);
    // The h samples at each end have no full window and stay 0 in smoothed_; these bounds keep the
    // search off them.
    firstIndex_ = std::max({h + 1, nearest, 2});
    lastIndex_ = L - h - 1;
    sizeTo(smoothed_, static_cast<size_t>(L));
    if (!window) {
        std::copy(magnitude_.begin(), magnitude_.end(), smoothed_.begin());
        return;
    }
    // A running sum over the window, in double so that it does not drift along the trace.
    double sum = 0.0;
    for (int j = 0; j < lb; ++j) sum += magnitude_[static_cast<size_t>(j)];
    std::fill(smoothed_.begin(), smoothed_.end(), 0.0f);
    for (int j = h; j + h < L; ++j) {
        smoothed_[static_cast<size_t>(j)] = static_cast<float>(sum / lb);
        // Moves the window one sample on; the test keeps the last step from reading past the
        // trace.
        if (j + h + 1 < L) sum += magnitude_[static_cast<size_t>(j + h + 1)] - magnitude_[static_cast<size_t>(j - h)];
    }
}

// Runs a second-order recursive low-pass over successive pings, separately for each range sample.
// Its gain for a steady level is 0.1651 / 0.165, about 1. A level x gives 0.2x on the seeding ping
// and about 0.39x on the next. With a range limit set, a changed sound speed can alter length_ and
// so seed the filter again.
void AltitudeFinder::filterPings() {
    const size_t L = static_cast<size_t>(length_);
    if (filtered_.size() != L) {
        sizeTo(filtered_, L);
        sizeTo(state_, 4 * L);
        std::fill(state_.begin(), state_.end(), 0.0f);
        missCounter_ = 100.0f;
        float* x1 = state_.data();
        float* y1 = state_.data() + 2 * L;
        for (size_t j = 0; j < L; ++j) {
            filtered_[j] = 0.19999999f * smoothed_[j];
            x1[j] = smoothed_[j];
            y1[j] = filtered_[j];
        }
        return;
    }
    float* x1 = state_.data();
    float* x2 = state_.data() + L;
    float* y1 = state_.data() + 2 * L;
    float* y2 = state_.data() + 3 * L;
    for (size_t j = 0; j < L; ++j) {
        const float x = smoothed_[j];
        const float y = 0.0413f * x + 0.0825f * x1[j] + 0.0413f * x2[j] + 1.349f * y1[j] - 0.514f * y2[j];
        filtered_[j] = y;
        // The older value is moved before the newer one overwrites it.
        x2[j] = x1[j];
        x1[j] = x;
        y2[j] = y1[j];
        y1[j] = y;
    }
}

// Works on a copy of [from, to), because nth_element reorders its input and filtered_ must keep
// range order. For 4, 1, 3, 2 the upper middle is 3, the largest below it 2, and the result 2.5.
// An empty range gives 0.
float AltitudeFinder::median(int from, int to) {
    const int count = to - from;
    if (count <= 0) return 0.0f;
    sizeTo(medianWork_, static_cast<size_t>(count));
    std::copy(filtered_.begin() + from, filtered_.begin() + to, medianWork_.begin());
    auto begin = medianWork_.begin();
    auto mid = begin + count / 2;
    std::nth_element(begin, mid, begin + count);
    if (count % 2 == 1) return *mid;
    const float upper = *mid;
    const float lower = *std::max_element(begin, mid);
    return (lower + upper) / 2.0f;
}

float AltitudeFinder::mean(int from, int to) const {
    if (to <= from) return 0.0f;
    double sum = 0.0;
    for (int j = from; j < to; ++j) sum += filtered_[static_cast<size_t>(j)];
    return static_cast<float>(sum / (to - from));
}

// Finds the strongest sample and the steepest rise, then compares the level before the edge with
// the level after it. The outcome steers the next ping through missCounter_: a confident find sets
// it to 0, a weak one adds 0.25 and a miss adds 1, so six misses in a row after a confident find
// reopen the whole trace.
float AltitudeFinder::search() {
    const float sp = samplesPerMetre_;
    const int o = saturatingInt(sp + 0.5);
    const int f = saturatingInt(3.0 * sp + 0.5);
    if (missCounter_ > 5.0f) {
        searchStart_ = firstIndex_ + 1;
        searchEnd_ = lastIndex_ - f;
    }
    // The window was set by an earlier ping, so it is fitted again to the present trace and range
    // limits.
    searchStart_ = std::max({searchStart_, searchStartMinimum_, firstIndex_ + 1});
    searchEnd_ = std::min(searchEnd_, lastIndex_ - f);
    const int start = searchStart_;
    const int end = searchEnd_;
    if (start >= end) {
        missCounter_ = 100.0f;
        return 0.0f;
    }
    const float* p = filtered_.data();
    int k = start;
    for (int j = start + 1; j < end; ++j) {
        if (p[j] > p[k]) k = j;
    }
    const float peak = p[k];
    int m = start;
    float rise = -INFINITY;
    for (int j = start; j < end - 1; ++j) {
        const float r = p[j + 1] - p[j];
        if (r > rise) {
            rise = r;
            m = j;
        }
    }
    // Distance in metres between steepest rise and peak: 200 samples of 10000 ns at 1500 m/s are
    // 1.5 m, which already counts as apart.
    const double apart = static_cast<double>(m - k) * sampleInterval_ / 1e9 * soundSpeed_ / 2.0;
    if (std::fabs(apart) < 1.5) {
        // The level is taken from 3 m to 1 m before the edge and from 1 m to 3 m after it, so the
        // slope itself stays out of both medians.
        const int a = std::max(firstIndex_, m - f);
        const int a2 = std::max(a, m - o);
        const float before = median(a, a2);
        const int b2 = std::min(lastIndex_, m + f);
        const int b = std::min(m + o, b2);
        const float after = median(b, b2);
        if (after / 3.0f > before && peak > 8.0f * before) {
            searchStart_ = saturatingInt(std::max(static_cast<double>(firstIndex_ + 1), m - 2.0 * sp));
            searchEnd_ = saturatingInt(std::min(static_cast<double>(lastIndex_ - f), m + 2.0 * sp));
            missCounter_ = 0.0f;
            // m is the sample before the step, so the bottom is put at m + 1: m = 1999 at 133.3
            // samples per metre gives 15 m.
            return static_cast<float>(m + 1) / sp;
        }
        missCounter_ += 1.0f;
        return 0.0f;
    }
    // Peak and rise lie apart, so the nearer one is taken as the bottom. Here means are compared
    // and a factor of 2 is enough, which is why the find counts as weak and the miss counter still
    // creeps up.
    const int m2 = std::min(m, k);
    const int a = std::max(firstIndex_, m2 - f);
    const int a2 = std::max(firstIndex_, m2 - o);
    const float before = mean(a, a2);
    const int b = std::min(m2 + o, lastIndex_);
    const int b2 = std::min(m2 + f, lastIndex_);
    const float after = mean(b, b2);
    if (after * 0.5f > before) {
        searchStart_ = saturatingInt(std::max(static_cast<double>(firstIndex_ + f), m2 - 2.0 * sp));
        searchEnd_ = saturatingInt(std::min(static_cast<double>(lastIndex_ - f), m + 2.0 * sp));
        missCounter_ += 0.25f;
        return static_cast<float>(m2 + 1) / sp;
    }
    missCounter_ += 1.0f;
    return 0.0f;
}

}  // namespace qv::engine
