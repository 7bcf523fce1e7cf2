/*
 * Turns one ping of port and starboard element data into soundings, each with a range in samples
 * and an angle, and then into a bathymetry message per accepted side. findAngles is the driver:
 * for each side it checks the messages, derives scales and bin limits, estimates a direction per
 * range bin and applies the array's offset. The threshold, shadow filter, screening and message
 * steps run only after both sides have been through this. The working members written by setUpSide
 * describe one side at a time, so a side's setup, estimation and conversion must follow one
 * another directly.
 */
#include "engine/angles/AngleProcessor.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "engine/angles/Covariance.h"
#include "engine/angles/Numeric.h"
#include "engine/core/ArrayBand.h"

namespace qv::engine {

namespace {

// With five sub-arrays, eight elements still leave an order of 4, above the minimum of 2 the
// estimators need.
constexpr int kMinElements = 8;
constexpr uint32_t kMaxElementBodySize = 1'000'000;
constexpr uint32_t kMinSideBodySize = kSonarDataHeaderSize + 8;  // at least two samples
constexpr int kTraceEndMargin = 40;                              // samples kept free at the end

using ComplexD = std::complex<double>;

// Sample j of an element: int16 in-phase and quadrature.
inline ComplexD sampleAt(const uint8_t* samples, int j) {
    int16_t iq[2];
    // Copied rather than cast, because the byte buffer need not be aligned for int16. A sample
    // takes four bytes.
    std::memcpy(iq, samples + 4 * static_cast<size_t>(j), sizeof iq);
    return {static_cast<double>(iq[0]), static_cast<double>(iq[1])};
}

float installAngle(const ProcessingParameterBlock& p, int s) { return s == 0 ? p.PortInstallAngle : p.StbdInstallAngle; }
float elementSpacing(const ProcessingParameterBlock& p, int s) {
    return s == 0 ? p.PortElementSpacing : p.StbdElementSpacing;
}
float horizontalOffset(const ProcessingParameterBlock& p, int s) {
    return s == 0 ? p.PortHorizontalOffset : p.StbdHorizontalOffset;
}

}  // namespace

AngleProcessor::AngleProcessor(std::unique_ptr<DSPLibIF> dsp, const ChannelState* state)
    : dsp_(std::move(dsp)), state_(state) {
    // Sized once for the largest array: the packed triangle of a Hermitian matrix, where order 4
    // needs 10 values, and room for two eigenvectors.
    covariance_.resize(kMaxElements * (kMaxElements + 1) / 2);
    vectors_.resize(2 * kMaxElements);
}

// The span views this object's own storage, so it must not be kept across the next findAngles. The
// side index is not checked.
std::span<const Sounding> AngleProcessor::soundings(int s) const {
    const AngleSide& side = sides_[static_cast<size_t>(s)];
    return std::span<const Sounding>(side.soundings).first(static_cast<size_t>(side.soundingCount));
}

std::span<const Sounding> AngleProcessor::outputSoundings(int s) const {
    const AngleSide& side = sides_[static_cast<size_t>(s)];
    return std::span<const Sounding>(side.output).first(static_cast<size_t>(side.outputCount));
}

// The parameters are copied and the calibration is fetched once, so both sides of a ping work from
// the same settings.
void AngleProcessor::beginPing(const ProcessingParameterBlock& params) {
    params_ = params;
    tables_ = state_ ? state_->calibration() : nullptr;
}

uint32_t AngleProcessor::findAngles(const ElementPing& ping) {
    return findAngles(ping.port, static_cast<int>(ping.port.size()), ping.starboard,
                      static_cast<int>(ping.starboard.size()), ping.parameters);
}

bool AngleProcessor::sidePassed(int side) const {
    // The index test comes first and keeps a side other than 0 or 1 from reaching the array.
    return (side == 0 || side == 1) && sides_[static_cast<size_t>(side)].validation == SideValid &&
           sides_[static_cast<size_t>(side)].bodySize >= 0;
}

std::span<const uint8_t> AngleProcessor::bathymetryMessage(int side) const {
    if (!sidePassed(side)) {
        return {};
    }
    const AngleSide& s = sides_[static_cast<size_t>(side)];
    return std::span<const uint8_t>(s.message).first(s.messageSize);
}

uint32_t AngleProcessor::findAngles(ElementSlots port, int portCount, ElementSlots starboard, int starboardCount,
                                    const ProcessingParameterBlock& params) {
    beginPing(params);
    uint32_t result = 0;
    bool ok[2] = {false, false};
    for (int s = 0; s < 2; ++s) {
        AngleSide& side = sides_[static_cast<size_t>(s)];
        side.validation = SideValid;
        side.outputCount = 0;
        // Stays -1 until the first element's header has been accepted.
        side.bodySize = -1;
        side.messageSize = 0;
        ok[s] = validateSide(s == 0 ? port : starboard, s == 0 ? portCount : starboardCount, s) != 0;
        // Only this failure has its own result bit; the other codes are left in side.validation.
        if (side.validation == SideBandNotTheArrays) {
            result |= kBandNotTheArrays;
        }
        if (ok[s]) {
            setUpSide(s);
            estimateSide(s);
            convertSide(s);
        }
    }

    if (params_.ProcessingFlags & ProcessingParameterBlock::kFlagAutoThreshold) {
        if (automaticThreshold() != 0) {
            result |= kAutoThresholdEvent;
        }
    } else {
        // Without the automatic flag the block's threshold replaces whatever the previous ping
        // left in the member.
        amplitudeThreshold_ = params_.AmplitudeThreshold;
    }

    for (AngleSide& side : sides_) {
        for (int32_t i = 0; i < side.soundingCount; ++i) {
            Sounding& sounding = side.soundings[static_cast<size_t>(i)];
            sounding.spikePassed = 0;
            sounding.flags = 0;
            // convertSide has already closed the gaps left by dropped soundings, so the index
            // equals the place in the list.
            sounding.index = i;
        }
    }
    shadowFilter();

    // Both sides' messages are given the first port element, which is null when there is no port
    // data.
    const SonarMessage* firstPortElement = portCount > 0 && !port.empty() ? port[0] : nullptr;
    for (int s = 0; s < 2; ++s) {
        if (!ok[s]) {
            continue;
        }
        screenSide(s);
        buildBathymetryMessage(s, firstPortElement);
        // Read after screening and message building, since the count was reset to 0 at the start
        // of the ping.
        if (sides_[static_cast<size_t>(s)].outputCount > 0) {
            result |= s == 0 ? kPortSoundings : kStarboardSoundings;
        }
    }
    return result;
}

// The first element supplies the side's reference values and the later ones must agree with it.
// Returns the element count, or 0 with the reason in side.validation; the side is only usable
// after a nonzero return.
int AngleProcessor::validateSide(ElementSlots slots, int count, int s) {
    if (s < 0 || s > 1) {
        return 0;
    }
    AngleSide& side = sides_[static_cast<size_t>(s)];
    auto fail = [&side](SideValidation code) {
        side.validation = code;
        return 0;
    };
    if (count < kMinElements || count > kMaxElements || slots.size() < static_cast<size_t>(count)) {
        return fail(SideBadElementCount);
    }
    side.samples.fill(nullptr);
    for (int i = 0; i < count; ++i) {
        const SonarMessage* message = slots[static_cast<size_t>(i)];
        if (message == nullptr) {
            return fail(SideMissingElement);
        }
        if (message->header.marker != kMessageMarker) {
            return fail(SideBadMarker);
        }
        if (message->header.type != SonarDataMessage) {
            return fail(SideNotSonarData);
        }
        const uint32_t bodySize = message->bodySize();
        // The size is checked before the header is read, so a short body is refused rather than
        // read past its end.
        if (bodySize < kSonarDataHeaderSize || bodySize > kMaxElementBodySize) {
            return fail(SideBadBodySize);
        }
        const SonarDataHeader& h = *sonarDataHeader(*message);
        side.samples[static_cast<size_t>(i)] = message->body().data() + kSonarDataHeaderSize;
        // The samples carry a power-of-two scale: a weighting factor of 3 gives a gain of 0.125.
        side.gains[static_cast<size_t>(i)] = static_cast<float>(std::ldexp(1.0, -h.weightingFactor));
        const float start = static_cast<float>(h.fullStartFrequency()) * 10.0f;
        const float end = static_cast<float>(h.fullEndFrequency()) * 10.0f;
        const float centre = (start + end) / 2.0f;
        const auto format = static_cast<int16_t>(h.dataFormat);

        if (i == 0) {
            side.pingNumber = h.pingNumber;
            side.subsystem = message->header.subsystem;
            side.groupId = h.groupId;
            side.pingTime = static_cast<uint32_t>(h.pingTime);
            side.milliseconds = h.millisecondsToday;
            const auto perCycle = static_cast<int8_t>(h.pulseInfoLow);
            // A count outside 1 to 4 is taken as one ping per cycle, which also keeps the modulo
            // below from dividing by zero.
            side.pingsPerCycle = perCycle >= 1 && perCycle <= 4 ? perCycle : 1;
            // Headers before version 16 have the index derived from the ping number: ping 7 with
            // two pings per cycle gives 1.
            side.pingIndex = message->header.version >= 16 ? static_cast<int8_t>(h.pulseInfoHigh)
                                                           : static_cast<int32_t>(h.pingNumber % static_cast<uint32_t>(side.pingsPerCycle));
            side.hundredthsValue = h.hundredthsValue;
            side.startFrequency = start;
            side.endFrequency = end;
            side.sweepLengthUs = static_cast<int32_t>(h.pulseLengthUs());
            side.sampleInterval = h.sampleInterval;
            // The interval is a divisor below, so zero refuses the side; 100 is left in the field.
            if (side.sampleInterval == 0) {
                side.sampleInterval = 100;
                return fail(SideBadSampleInterval);
            }
            side.centreFrequency = centre;
            side.sampleFormat = format;
            side.bodySize = static_cast<int32_t>(bodySize);
            // The header's 16-bit roll spans half a turn either way, so 16384 becomes 90 degrees.
            // Starboard takes the opposite sign, which lets both sides share the same geometry.
            side.roll = (h.validityFlags & ValidAttitude) ? static_cast<float>(h.roll * 180.0 / 32768.0) : 0.0f;
            if (s == 1) {
                side.roll = -side.roll;
            }
            // A speed that is not flagged valid, is outside 1400 to 1700 or is NaN is replaced by
            // 1500 m/s.
            side.soundSpeed = (h.validityFlags & ValidSoundSpeed) && h.soundSpeed >= 1400.0f && h.soundSpeed <= 1700.0f
                                  ? h.soundSpeed
                                  : 1500.0f;
            side.altitudeValid = (h.validityFlags & ValidAltitude) ? 1 : 0;
            side.altitude = static_cast<float>(h.altitude / 1000.0);
            // The bin geometry needs a positive altitude, so zero, negative and NaN values become
            // 5 m. The valid flag is recorded separately and does not affect this.
            if (!(side.altitude > 0.0f)) {
                side.altitude = 5.0f;
            }
            // Samples per second times the two-way travel time of one metre. An interval of 20000
            // ns at 1500 m/s gives about 66.7; the floor of 0.1 keeps later divisions away from
            // zero.
            side.samplesPerMetre = static_cast<float>(
                std::max(0.1, 1e9 / static_cast<double>(side.sampleInterval) * (2.0 / side.soundSpeed)));
            // The largest phase step a plane wave can cause between neighbouring elements.
            // Half-wavelength spacing gives pi.
            side.kd = static_cast<float>(2.0 * kPi * side.centreFrequency / side.soundSpeed * elementSpacing(params_, s));
        }

        if (h.pingNumber != side.pingNumber) {
            return fail(SidePingNumberDiffers);
        }
        if (message->header.subsystem != side.subsystem || h.groupId != side.groupId) {
            return fail(SideSubsystemDiffers);
        }
        // Exact float comparison works here because equal header values go through the same
        // arithmetic.
        if (centre != side.centreFrequency) {
            return fail(SideFrequencyDiffers);
        }
        if (side.sampleFormat != 1) {
            return fail(SideBadSampleFormat);
        }
        if (side.bodySize < static_cast<int32_t>(kMinSideBodySize) || static_cast<int32_t>(bodySize) != side.bodySize) {
            return fail(SideBadBodySize);
        }
        if (format != 1) {
            return fail(SideBadSampleFormat);
        }
        if (h.sampleInterval != side.sampleInterval) {
            return fail(SideBadSampleInterval);
        }
    }
    // Waits until after the loop because it needs the first element's frequency and sound speed.
    if (!bandFitsArray(side.centreFrequency, side.soundSpeed, elementSpacing(params_, s))) {
        return fail(SideBandNotTheArrays);
    }
    side.elementCount = count;
    return count;
}

// Derives the working values of one side from its validated header data and the parameters. It
// overwrites the other side's values, so estimateSide and convertSide must run before the next
// call.
void AngleProcessor::setUpSide(int s) {
    AngleSide& side = sides_[static_cast<size_t>(s)];
    const double sp = side.samplesPerMetre;
    const int n = side.elementCount;
    side.sampleCount = (side.bodySize - static_cast<int32_t>(kSonarDataHeaderSize)) / 4;
    const int N = side.sampleCount;
    // Keeps the bottom inside the trace: 2000 samples at 66.7 per metre limit the altitude to
    // about 28.5 m.
    const double longest = 0.95 * N / sp;
    if (side.altitude > longest) {
        side.altitude = static_cast<float>(longest);
    }
    elementCount_ = n;
    minimumWindow_ = std::clamp(truncToInt(sp * params_.CovarianceMinRegionSize + 0.5), 1, std::max(1, N));
    firstBin_ = truncToInt(params_.MinProcessingRange * sp + 0.5);
    lastBin_ = truncToInt(params_.maxProcessRange * sp + 0.5);
    lastBin_ = std::min(lastBin_, N - kTraceEndMargin);
    // Leaves half a minimum window ahead of the first bin, so that its window does not start
    // before the trace.
    firstBin_ = std::max(firstBin_, minimumWindow_ / 2);
    firstBin_ = std::min(firstBin_, N - kTraceEndMargin);
    // An empty or reversed range falls back to the end of the trace, so a maximum range of 0 means
    // no limit. With a trace of 20 samples both limits become -20 and the bin loop does not run.
    if (lastBin_ <= firstBin_) {
        lastBin_ = N - kTraceEndMargin;
    }
    side.firstBin = firstBin_;
    // At least 1, since the bin loop advances by this step.
    binStep_ = std::clamp(params_.DecimationFactor, 1, 20);
    // Only 3 and 5 sub-arrays have a combination rule; every other value works unsmoothed.
    levels_ = params_.SNRImprovementLevels == 3 || params_.SNRImprovementLevels == 5 ? params_.SNRImprovementLevels : 1;
    weight_ = 1.0 / levels_;
    // Each sub-array sum uses up levels_ - 1 elements: ten elements with three levels leave eight
    // rows.
    order_ = n - levels_ + 1;
    negatedInstallAngle_ = -static_cast<double>(installAngle(params_, s));
}

// Centre of gravity of the window's amplitudes over all elements. Amplitudes 1 and 3 at samples
// 100 and 101 give 100.75; the tiny term in the divisor makes a silent window give 0 instead of
// NaN.
double AngleProcessor::amplitudeWeightedCentre(const AngleSide& side, int first, int length) const {
    double weighted = 0.0;
    double total = 0.0;
    for (int e = 0; e < elementCount_; ++e) {
        const uint8_t* samples = side.samples[static_cast<size_t>(e)];
        const double gain = side.gains[static_cast<size_t>(e)];
        for (int j = first; j < first + length; ++j) {
            const double a = gain * std::abs(sampleAt(samples, j));
            weighted += j * a;
            total += a;
        }
    }
    return weighted / (1e-20 + total);
}

// Steps through the range bins, predicts the bottom direction for a flat seabed at the side's
// altitude, picks a window length from it and hands the window to one of the two estimators.
void AngleProcessor::estimateSide(int s) {
    AngleSide& side = sides_[static_cast<size_t>(s)];
    const double alpha0 = std::clamp(finiteOr(params_.AveragingStartAngle, 0.0), 0.0, 90.0) * kRadiansPerDegree;
    side.soundingCount = 0;
    const int N = side.sampleCount;
    // A bin yields at most one sounding, so as many entries as samples are enough.
    growTo(side.soundings, static_cast<size_t>(std::max(N, 0)));
    const double sp = side.samplesPerMetre;
    const double altitude = side.altitude;
    const double hs = sp * altitude;
    const double crossTrack = params_.MaxCrossTrackAverage;
    // Gain factor per sample, later raised to the range in samples. At 20 dB per 100 m, a range of
    // 50 m gets 10 dB, a factor of about 3.16.
    tvgStep_ = std::pow(10.0, params_.tvgPer100m / (20.0 * 100.0 * sp));
    tvgMaximum_ = std::pow(10.0, params_.tvgLimit / 20.0);
    const bool faster = params_.Processing == 2;

    // Carried from bin to bin. With a start angle set, it stays at the minimum until the growing
    // bottom angle passes that angle.
    int m = minimumWindow_;
    for (int b = firstBin_; b < lastBin_; b += binStep_) {
        // The added 1 keeps the range of bin 0 above zero for the divisions below.
        const double rb = (b + 1) / sp;
        double theta = 0.0;
        if (alpha0 > 0.0) {
            if (rb > altitude) {
                theta = acosClamped(altitude / rb);
                if (theta > alpha0) {
                    // The window widens with the squared sine past the start angle. 30 degrees
                    // beyond it, with a 2 m average and 66.7 samples per metre, gives 34 samples.
                    const double grow = std::sin(theta - alpha0);
                    m = std::max(minimumWindow_, truncToInt(std::ceil(sp * crossTrack * grow * grow)));
                }
            }
        } else if (altitude > rb) {
            m = minimumWindow_;
        } else {
            // Angle from the vertical at which a flat bottom is met: altitude 10 m and range 20 m
            // give 60 degrees.
            theta = acosClamped(altitude / rb);
            m = std::max(minimumWindow_, truncToInt(std::ceil(std::sin(theta) * sp * crossTrack)));
        }
        const int f = b - m / 2;
        if (f < 0 || m >= N || f + m >= N) {
            continue;  // the window does not fit into the trace
        }
        Window window;
        window.first = f;
        window.length = m;
        window.nadir = theta;
        // With a start angle set, the range is the bin itself; otherwise the strongest part of the
        // window decides it.
        window.centre = alpha0 == 0.0 ? amplitudeWeightedCentre(side, f, m) : b;
        if (rb > altitude) {
            // The angle is not linear in range, so the mean of the window's edge angles differs
            // from that of the bin. With the bottom at sample 100 and a window from 200 to 400,
            // the correction is about -2.8 degrees. A window starting above the bottom uses 0 for
            // its near edge.
            const double phi1 = f > hs ? acosClamped(hs / f) : 0.0;
            const double phi2 = acosClamped(hs / (f + m - 1));
            window.correction = (phi1 + phi2) / 2.0 - theta;
        }
        buildSnapshots(side, f, m, theta);
        // The entry is filled in place but counted only on success, so the next bin reuses it
        // after a failure.
        Sounding& out = side.soundings[static_cast<size_t>(side.soundingCount)];
        out = Sounding{};
        bool made = false;
        if (faster) {
            made = estimateFaster(side, window, out, s);
            // This path forms no covariance and so has no power to report.
            out.power = 0.0f;
        } else {
            const double power = formCovariance(m);
            made = estimateEigen(side, window, power, out, s);
        }
        if (made) {
            ++side.soundingCount;
        }
    }
}

// Fills snapshots_ with one row per element, or per sub-array when smoothing, each row holding the
// window's samples in order. The estimators read order_ rows of this layout.
void AngleProcessor::buildSnapshots(const AngleSide& side, int first, int length, double nadir) {
    const int n = elementCount_;
    const size_t rowValues = static_cast<size_t>(length);
    growTo(snapshots_, 2 * static_cast<size_t>(n) * rowValues);
    const double psi = (negatedInstallAngle_ + side.roll) * kRadiansPerDegree + kPi / 2.0 - nadir;
    // Phase step per element expected from the predicted bottom direction, after installation
    // angle and roll.
    const double c = -side.kd * std::sin(psi);

    // When smoothing, the raw rows go into the second half of the buffer, because the sums written
    // to the first half still need them.
    ComplexFloat* rows = levels_ <= 1 ? snapshots_.data() : snapshots_.data() + static_cast<size_t>(n) * rowValues;
    for (int e = 0; e < n; ++e) {
        const uint8_t* samples = side.samples[static_cast<size_t>(e)];
        const double gain = side.gains[static_cast<size_t>(e)];
        ComplexFloat* row = rows + static_cast<size_t>(e) * rowValues;
        for (int j = 0; j < length; ++j) {
            const ComplexD y = gain * sampleAt(samples, first + j);
            row[j] = ComplexFloat(static_cast<float>(y.real()), static_cast<float>(y.imag()));
        }
    }
    if (levels_ <= 1) {
        return;
    }
    // Spatial smoothing: each snapshot row sums t neighbouring elements, each steered towards
    // the bin's expected direction, the outer ones weighted by W.
    const ComplexD e1 = std::polar(1.0, c);
    const ComplexD e2 = std::polar(1.0, 2.0 * c);
    ComplexD taps[5];
    // The middle tap is 1 and the others turn their element's phase back onto it, so the expected
    // direction adds up in step.
    if (levels_ == 3) {
        taps[0] = kSmoothingWeight * std::conj(e1);
        taps[1] = 1.0;
        taps[2] = kSmoothingWeight * e1;
    } else {
        taps[0] = kSmoothingWeight * std::conj(e2);
        taps[1] = std::conj(e1);
        taps[2] = 1.0;
        taps[3] = e1;
        taps[4] = kSmoothingWeight * e2;
    }
    // Row i uses elements i to i + levels_ - 1. The taps are the same for every row, so the phase
    // step between rows still carries the arrival angle.
    for (int i = 0; i < order_; ++i) {
        ComplexFloat* x = snapshots_.data() + static_cast<size_t>(i) * rowValues;
        for (int j = 0; j < length; ++j) {
            ComplexD sum = 0.0;
            for (int tap = 0; tap < levels_; ++tap) {
                const ComplexFloat y = rows[static_cast<size_t>(i + tap) * rowValues + static_cast<size_t>(j)];
                sum += taps[tap] * ComplexD(y.real(), y.imag());
            }
            x[j] = ComplexFloat(static_cast<float>(sum.real()), static_cast<float>(sum.imag()));
        }
    }
}

double AngleProcessor::formCovariance(int length) {
    // The scale averages over the window and undoes the gain of the sub-array sum, squared because
    // covariance is a power. Three levels and 20 samples give 1/180.
    return formPackedCovariance(snapshots_, order_, length, weight_ * weight_ / length, covariance_);
}

// Takes the direction from the phase progression along the dominant eigenvector of the covariance.
// It relies on formCovariance having run for the same window, and returns false when the solver is
// absent or fails.
bool AngleProcessor::estimateEigen(const AngleSide& side, const Window& window, double power, Sounding& out,
                                   int s) {
    const int K = order_;
    if (K < 2 || K > kMaxElements || !dsp_) {
        return false;
    }
    const size_t packed = static_cast<size_t>(K) * static_cast<size_t>(K + 1) / 2;
    if (dsp_->hermitianEigen(std::span<const ComplexFloat>(covariance_).first(packed), K, 2, vectors_, values_,
                             true) != EigenStatus::Ok) {
        return false;
    }
    const double lambdaA = values_[0];
    const double lambdaB = values_[1];
    // The second of the two values is treated as the larger. If it is not positive, or NaN, the
    // first pair is used instead.
    const bool degenerate = !(lambdaB > 0.0);
    const ComplexFloat* v = vectors_.data() + (degenerate ? 0 : K);
    double chosen = degenerate ? lambdaA : lambdaB;

    double phases[kMaxElements];
    double mu = 0.0;
    for (int c = 0; c < K - 1; ++c) {
        // The phase between neighbouring components; their mean is the phase step the angle is
        // computed from.
        const ComplexFloat z = v[c] * std::conj(v[c + 1]);
        phases[c] = std::atan2(z.imag(), z.real());
        mu += phases[c];
    }
    mu /= (K - 1);
    double spread = 0.0;
    for (int c = 0; c < K - 1; ++c) {
        spread += (phases[c] - mu) * (phases[c] - mu);
    }
    // K - 1 phases give K - 2 degrees of freedom. A single phase has no spread and would divide by
    // zero.
    double sigma = K > 2 ? std::sqrt(spread / (K - 2)) : 0.0;
    // No real direction gives a step larger than kd. Such a bin is kept at the limit, and a spread
    // of pi brings its quality to 0.
    const bool beyond = std::fabs(mu) > side.kd;
    if (beyond) {
        mu = side.kd;
        sigma = kPi;
        chosen = 0.0;
    }
    // An eigenvalue is a power, hence the square root for amplitude.
    finishSounding(side, window, mu, sigma, std::sqrt(std::max(chosen, 0.0)), out, s);
    if (degenerate) {
        out.ratio = 100.0f;
    } else if (beyond) {
        out.ratio = 0.0f;
    } else if (!(lambdaA > 0.0)) {
        out.ratio = 100.0f;
    } else {
        // Ratio in decibels, not below 0: a dominant value 100 times the other gives 20. The
        // branches above keep zero and negative values out of the logarithm.
        out.ratio = static_cast<float>(std::max(0.0, 10.0 * std::log10(lambdaB / lambdaA)));
    }
    out.power = static_cast<float>(power);
    return true;
}

// Averages the phase steps between adjacent rows directly, without a covariance or eigenvectors.
// It needs only the snapshots of the current window.
bool AngleProcessor::estimateFaster(const AngleSide& side, const Window& window, Sounding& out, int s) const {
    const int K = order_;
    if (K < 2 || K > kMaxElements) {
        return false;
    }
    const int m = window.length;
    const size_t rowValues = static_cast<size_t>(m);
    float sum = 0.0f;
    double sumSquares = 0.0;
    double magnitude = 0.0;
    for (int r = 0; r < K; ++r) {
        const ComplexFloat* x = snapshots_.data() + static_cast<size_t>(r) * rowValues;
        for (int j = 0; j < m; ++j) {
            magnitude += std::abs(x[j]);
        }
        // The last row has no neighbour to compare with, but its magnitudes must still be summed,
        // so the exit comes after them.
        if (r == K - 1) {
            break;
        }
        const ComplexFloat* next = x + rowValues;
        for (int j = 0; j < m; ++j) {
            const ComplexFloat z = x[j] * std::conj(next[j]);
            const float phi = std::atan2(z.imag(), z.real());
            sum += phi;
            sumSquares += double(phi) * phi;
        }
    }
    const double count = static_cast<double>(K - 1) * m;
    double mu = sum / count;
    // Rounding can leave the variance of equal phases a hair below zero.
    double sigma = std::sqrt(std::max(0.0, sumSquares / count - mu * mu));
    if (std::fabs(mu) > side.kd) {
        mu = side.kd;
        sigma = kPi;
    }
    finishSounding(side, window, mu, sigma, magnitude / (static_cast<double>(K) * m), out, s);
    // A fixed value, since there are no eigenvalues to compare.
    out.ratio = 20.0f;
    return true;
}

void AngleProcessor::finishSounding(const AngleSide& side, const Window& window, double mu, double sigma,
                                    double amplitude, Sounding& out, int s) const {
    // The phase step becomes an angle from the array's normal. The window correction comes off
    // before the calibration is looked up.
    const double arrayAngle = calibrateAngle(asinClamped(mu / side.kd) - window.correction, s);
    out.range = static_cast<float>(window.centre);
    // An installation angle of 30 degrees and an array angle of 10 give 70 degrees, stored in
    // radians.
    out.angle = static_cast<float>(negatedInstallAngle_ * kRadiansPerDegree + arrayAngle + kPi / 2.0);
    // A spread of 0 gives quality 1, pi / 2 gives 0.25 and pi gives 0.
    const double q = 1.0 - sigma / kPi;
    out.quality = static_cast<float>(q * q);
    if (params_.tvgPer100m > 0) {
        // The gain grows with range up to the limit factor.
        amplitude *= std::min(tvgMaximum_, std::pow(tvgStep_, window.centre));
    }
    out.amplitude = static_cast<float>(amplitude);
}

// Shifts the soundings by the array's horizontal offset: polar to Cartesian with roll applied, add
// the rotated offset, then back. Roll is taken out again at the end, so with no offset a sounding
// keeps its range and angle.
void AngleProcessor::convertSide(int s) {
    AngleSide& side = sides_[static_cast<size_t>(s)];
    // A roll within a degree of half a turn is treated as no roll.
    const double roll = side.roll < -179.0f || side.roll > 179.0f ? 0.0 : side.roll * kRadiansPerDegree;
    const double offset = horizontalOffset(params_, s);
    const double sp = side.samplesPerMetre;
    int32_t kept = 0;
    for (int32_t i = 0; i < side.soundingCount; ++i) {
        Sounding sounding = side.soundings[static_cast<size_t>(i)];
        const double r = sounding.range / sp;
        const double a = sounding.angle + roll;
        const double x = r * std::cos(a) + offset * std::sin(roll);
        const double z = r * std::sin(a) + offset * std::cos(roll);
        const double R = std::sqrt(x * x + z * z);
        sounding.angle = static_cast<float>(R > 0.0 ? std::atan2(z, x) - roll : 0.0);
        sounding.range = static_cast<float>(R * sp);
        // A range or angle that is not finite (no element spacing, an offset or gain beyond
        // reason) would reach the integer conversions of the message: the sounding goes.
        if (std::isfinite(sounding.range) && std::isfinite(sounding.angle)) {
            // Compacts in place: kept does not run ahead of i, so unread entries are not
            // overwritten and the range order stays.
            side.soundings[static_cast<size_t>(kept++)] = sounding;
        }
    }
    side.soundingCount = kept;
}

double AngleProcessor::calibrateAngle(double angle, int s) const {
    // The table pointer is null when the processor was built without a channel state, and it is
    // passed on as it is.
    return engine::calibrateAngle(tables_.get(), angle, s, levels_);
}

}  // namespace qv::engine
