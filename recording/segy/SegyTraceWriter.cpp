#include "recording/segy/SegyTraceWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/messages/SubsystemNumbers.h"
#include "common/settings/SettingRanges.h"
#include "recording/segy/SegyFloats.h"

namespace qv {

static_assert(std::endian::native == std::endian::little, "little-endian samples are written as the host holds them");

namespace {

// Bytes of one source sample of a sample format; 0 for a format not written.
uint32_t sourceBytes(uint16_t format) {
    switch (format) {
        case 0: case 2: case 3: case 4: case 5: return 2;
        case 1: case 9: case 6: case 8: return 4;
        case 7: return 8;
        default: return 0;
    }
}

int16_t int16At(std::span<const uint8_t> s, size_t i) {
    int16_t v;
    std::memcpy(&v, s.data() + 2 * i, 2);
    return v;
}
int32_t int32At(std::span<const uint8_t> s, size_t i) {
    int32_t v;
    std::memcpy(&v, s.data() + 4 * i, 4);
    return v;
}
float floatAt(std::span<const uint8_t> s, size_t i) {
    float v;
    std::memcpy(&v, s.data() + 4 * i, 4);
    return v;
}

// The real and imaginary parts of source sample i of a complex format.
void complexAt(std::span<const uint8_t> s, uint16_t format, size_t i, double& re, double& im) {
    if (format == 7) {
        re = floatAt(s, 2 * i);
        im = floatAt(s, 2 * i + 1);
    } else {
        re = int16At(s, 2 * i);
        im = int16At(s, 2 * i + 1);
    }
}

// A real source sample of formats 0, 2, 3, 4, 5, 6 and 8.
double realAt(std::span<const uint8_t> s, uint16_t format, size_t i) {
    if (format == 6) return int32At(s, i);
    if (format == 8) return floatAt(s, i);
    return int16At(s, i);
}

}  // namespace

void SegyTraceWriter::resetMemory() {
    totalMemory_.fill(-1);
    startMemory_.fill(-1);
    sequence_ = 1;
    heaveMaxMeters_ = 0;
}

bool SegyTraceWriter::optionsOf(const StorageControl& c, SegyOptions& o) {
    o.revision = c.segyRevision >= 2 ? 2 : 1;
    o.ebcdic = c.segyTextFormat == 1;
    o.threeTraces = c.segyFileFormat == 1;
    o.latLonDegrees = c.segyLatLonFormat == 1;
    o.littleEndian = c.segyEndian == 1;
    o.heaveCorrected = c.segyHeaveCorrect != 0;
    // The binary header states the code of the samples as written: a little-endian file holds
    // IEEE floats whatever the sample option says.
    if (o.littleEndian || c.segyFormat == kSegyIeeeFormat) {
        o.formatCode = kSegyIeeeFormat;
        return true;
    }
    o.formatCode = kSegyIbmFormat;
    return c.segyFormat == kSegyIbmFormat;
}

void SegyTraceWriter::encode(const RoutedRecord& routed, const StorageControl& control, EncodedRecords& out) {
    const SonarMessageHeader& h = routed.header;
    if (h.type != SonarDataMessage || h.subsystem != SubsystemSubBottom) return;
    if (routed.kind != (h.channel == 0 ? KindSegy : KindSegyA)) return;
    SonarDataHeader ping{};
    SegyOptions options;
    if (!ping.readFrom(routed.body) || !optionsOf(control, options)) return;
    const uint32_t count = ping.fullSampleCount();
    const uint32_t bytes = sourceBytes(ping.dataFormat);
    const std::span<const uint8_t> source = routed.body.subspan(kSonarDataHeaderSize);
    if (count < kMinSourceSamples || bytes == 0 || source.size() < uint64_t{count} * bytes) return;
    Geometry g;
    if (!geometry(ping, control, g, out)) return;

    const size_t group = h.channel == 0 ? 0 : 1;
    bool owed = out.fileHeaderOwed();
    if (!owed && control.segyChange != 0 && totalMemory_[group] >= 0 &&
        (totalMemory_[group] != g.total || startMemory_[group] != g.start)) {
        // The trace layout changed: a new file set whose files describe it.
        out.startNewFileSet();
        owed = true;
    }
    if (owed) {
        const std::span<uint8_t> header(fileHeader_);
        buildSegyTextHeader(ping, options, header.first<kSegyTextHeaderSize>());
        buildSegyBinaryHeader(ping, options, static_cast<uint32_t>(g.total), g.decimation,
                              header.subspan<kSegyTextHeaderSize, kSegyBinaryHeaderSize>());
        sequence_ = 1;
    }
    if (owed || totalMemory_[group] < 0) {
        totalMemory_[group] = g.total;
        startMemory_[group] = g.start;
    }

    const int traces = options.threeTraces ? 3 : 1;
    takeTraceBuffers(traces);
    const bool encoded = fillSamples(ping, source, g, options);
    const size_t headerBytes = segyTraceHeaderBytes(options);
    for (int i = 0; i < traces; ++i) {
        const std::shared_ptr<std::vector<float>>& samples = traces_[static_cast<size_t>(i)];
        if (!encoded) encodeSamples(*samples, static_cast<size_t>(g.total), options);
        auto& th = traceHeaders_[static_cast<size_t>(i)];
        buildSegyTraceHeader(ping, options, sequence_++, h.channel + 1u + static_cast<uint32_t>(i),
                             static_cast<uint32_t>(g.total), g.decimation, th);
        out.add(std::span<const uint8_t>(th.data(), headerBytes),
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(samples->data()), 4 * samples->size()),
                routed.mayRoll, samples);
    }
}

void SegyTraceWriter::takeTraceBuffers(int used) {
    for (auto& trace : traces_) trace.reset();
    for (int i = 0; i < used; ++i) {
        std::shared_ptr<std::vector<float>> buffer;
        // The file set lets go of what it held on the writer's thread, before the next encode.
        for (const auto& pooled : tracePool_) {
            if (pooled.use_count() == 1) {
                buffer = pooled;
                break;
            }
        }
        if (!buffer) {
            buffer = std::make_shared<std::vector<float>>();
            if (tracePool_.size() < kMaxPooledTraces) tracePool_.push_back(buffer);
        }
        traces_[static_cast<size_t>(i)] = std::move(buffer);
    }
}

std::span<const uint8_t> SegyTraceWriter::fileHeader(int /*kind*/, std::string_view /*path*/,
                                                     const StorageControl& /*control*/) {
    return fileHeader_;
}

bool SegyTraceWriter::geometry(const SonarDataHeader& ping, const StorageControl& control, Geometry& g,
                               EncodedRecords& out) {
    const bool revision1 = control.segyRevision < 2;
    const uint32_t count = ping.fullSampleCount();
    g.samples = count;
    g.interval = ping.sampleInterval;
    g.start = ping.startDepth;
    if (revision1 && count > kRevision1MaxSamples) {
        g.decimation = count / kRevision1MaxSamples + 1;
        g.samples = count / g.decimation;
        g.interval = uint64_t{ping.sampleInterval} * g.decimation;
        g.start = ping.startDepth / g.decimation;
    }
    // The first output sample at the delay in whole milliseconds: zero samples in front of the
    // data, or data dropped, by the difference. 64-bit: delays beyond 4.29 s.
    const uint64_t delayNs = uint64_t{g.start} * g.interval;
    const uint64_t delayMs = (delayNs + 500'000) / 1'000'000;
    const int64_t intervalUs = static_cast<int64_t>((g.interval + 500) / 1000);
    if (delayMs > 32767 || intervalUs < 1 || intervalUs > 32767) return false;
    const int64_t a = (static_cast<int64_t>(delayMs) * 1000 + intervalUs / 2) / intervalUs;
    const int64_t b = (static_cast<int64_t>(delayNs) + intervalUs * 500) / (intervalUs * 1000);
    const int64_t diff = b - a;
    g.pad = diff >= 2 || diff <= -2 ? diff : 0;
    g.total = int64_t{g.samples} + g.pad;
    if (g.total < kMinOutputSamples) return false;
    g.copied = g.pad < 0 ? int64_t{g.samples} + g.pad : g.samples;
    if (revision1 && g.total > kRevision1MaxSamples) {
        g.total = kRevision1MaxSamples;
        g.copied = g.pad > 0 ? kRevision1MaxSamples - g.pad : kRevision1MaxSamples;
    }

    if (control.segyHeaveCorrect == 0) return true;
    float maxMeters = std::max(control.segyHeaveMaxMeters, heaveMaxMeters_);
    const double samplesPerSecond = 1e9 / static_cast<double>(g.interval);
    const auto samplesOf = [samplesPerSecond](double metres) {
        return static_cast<int64_t>(std::llround(metres / 750.0 * samplesPerSecond));
    };
    int64_t withRoom = g.total + samplesOf(maxMeters);
    constexpr float kLargestRoom = settings::kSegyHeaveMaxMetres.hi;
    if ((ping.validityFlags & ValidHeave) != 0 && std::isfinite(ping.heave)) {
        const double heave = std::clamp<double>(ping.heave, -kHeaveLimitMeters, kHeaveLimitMeters);
        g.shift = samplesOf(heave);
        if (g.shift <= 0) {
            g.copied = std::max<int64_t>(0, g.copied + g.shift);
        } else if (g.total + g.shift > withRoom && maxMeters < kLargestRoom) {
            // A heave beyond the room kept: the room grows for good, a metre at a time, but never
            // past the largest room the setting holds (a fractional room would otherwise step over
            // it and be saved out of its range). A heave still beyond the largest room loses the
            // trace's deepest samples instead.
            while (g.total + g.shift > withRoom && maxMeters < kLargestRoom) {
                maxMeters = std::min(maxMeters + 1.0f, kLargestRoom);
                withRoom = g.total + samplesOf(maxMeters);
            }
            heaveMaxMeters_ = maxMeters;
            out.changeControl([maxMeters](StorageControl& c) {
                c.segyHeaveMaxMeters = std::max(c.segyHeaveMaxMeters, maxMeters);
            });
        }
    }
    g.total = withRoom;
    if (revision1 && g.total > kRevision1MaxSamples) {
        g.total = kRevision1MaxSamples;
        if (g.shift > 0) g.copied = std::max<int64_t>(0, g.copied - g.shift);
    }
    return true;
}

bool SegyTraceWriter::fillSamples(const SonarDataHeader& ping, std::span<const uint8_t> source, const Geometry& g,
                                  const SegyOptions& options) {
    const bool threeTraces = options.threeTraces;
    const size_t total = static_cast<size_t>(g.total);
    const int used = threeTraces ? 3 : 1;
    for (int i = 1; i < used; ++i) traces_[static_cast<size_t>(i)]->assign(total, 0.0f);
    const uint16_t format = ping.dataFormat;
    const uint32_t d = g.decimation;
    const uint64_t count = ping.fullSampleCount();
    const double scale = static_cast<double>(std::ldexp(1.0f, -ping.weightingFactor));
    const int64_t writeAt = std::max<int64_t>(g.pad, 0) + std::max<int64_t>(g.shift, 0);
    const uint64_t sourceStart =
        static_cast<uint64_t>((g.pad <= 0 ? -g.pad : 0) + (g.shift < 0 ? -g.shift : 0)) * d;
    int64_t n = std::min<int64_t>(g.copied, g.total - writeAt);
    n = std::min<int64_t>(n, sourceStart < count ? static_cast<int64_t>((count - sourceStart) / d) : 0);
    n = std::max<int64_t>(n, 0);
    // The envelope trace is written once: zeros where no sample lands, the samples between.
    std::vector<float>& envelopeTrace = *traces_[0];
    envelopeTrace.resize(total);
    float* envelope = envelopeTrace.data();
    const int64_t front = std::min<int64_t>(writeAt, g.total);  // n is 0 when nothing fits
    std::fill(envelope, envelope + front, 0.0f);
    std::fill(envelope + front + n, envelope + total, 0.0f);
    float* real = threeTraces ? traces_[1]->data() : nullptr;
    float* imaginary = threeTraces ? traces_[2]->data() : nullptr;
    const bool complex = format == 1 || format == 9 || format == 7;
    if (d == 1 && (format == 0 || format == 2 || format == 3 || format == 4 || format == 5)) {
        // The common trace, one 16-bit sample to one word as written, in one pass. A power of
        // two times a 16-bit value is exact in single precision, as in double. Zero is the
        // same word in every form, so the zeros around the samples and the imaginary trace
        // stand as they are.
        const float factor = format == 4 || format == 5 ? 1.0f : static_cast<float>(scale);
        const SegySampleForm form = options.littleEndian                  ? SegySampleForm::IeeeHost
                                    : options.formatCode == kSegyIbmFormat ? SegySampleForm::IbmBigEndian
                                                                           : SegySampleForm::IeeeBigEndian;
        float* to = envelope + writeAt;
        scaledInt16ToFloats(source.data() + 2 * sourceStart, factor, to, static_cast<size_t>(n), form);
        if (format == 3 && real != nullptr) std::copy(to, to + n, real + writeAt);
        return true;
    }
    for (int64_t k = 0; k < n; ++k) {
        const uint64_t first = sourceStart + static_cast<uint64_t>(k) * d;
        const size_t at = static_cast<size_t>(writeAt + k);
        if (complex) {
            double re = 0, im = 0;
            complexAt(source, format, first, re, im);
            double power = re * re + im * im;
            double maxRe = re, maxIm = im;
            if (d > 1) {
                maxRe = std::max(re, 0.0);
                maxIm = std::max(im, 0.0);
                for (uint32_t j = 1; j < d; ++j) {
                    complexAt(source, format, first + j, re, im);
                    power = std::max(power, re * re + im * im);
                    maxRe = std::max(maxRe, re);
                    maxIm = std::max(maxIm, im);
                }
            }
            envelope[at] = static_cast<float>(std::sqrt(power) * scale);
            if (real != nullptr) {
                real[at] = static_cast<float>(maxRe * scale);
                imaginary[at] = static_cast<float>(maxIm * scale);
            }
            continue;
        }
        double v = realAt(source, format, first);
        const bool largestValue = format == 4 || format == 5 || format == 8;
        if (d > 1) {
            if (largestValue) v = std::max(v, 0.0);
            for (uint32_t j = 1; j < d; ++j) {
                const double w = realAt(source, format, first + j);
                // Formats 4, 5 and 8 keep the largest value, the others the first of largest magnitude.
                if (largestValue ? w > v : std::fabs(w) > std::fabs(v)) v = w;
            }
        }
        const bool scaled = format != 4 && format != 5;
        envelope[at] = static_cast<float>(scaled ? v * scale : v);
        if (format == 3 && real != nullptr) real[at] = envelope[at];
    }
    return false;
}

void SegyTraceWriter::encodeSamples(std::vector<float>& buffer, size_t count, const SegyOptions& options) {
    if (options.littleEndian) return;  // IEEE as the host holds it
    if (options.formatCode == kSegyIbmFormat) {
        ieeeToIbmFloats(buffer.data(), buffer.data(), count);
    } else {
        swapWords32(buffer.data(), count);
    }
}

}  // namespace qv
