#pragma once
// The SEG-Y writer of the recorder: every sub-bottom ping (type 80, subsystem 0) that the
// router offers while SEG-Y output is on becomes one trace, or three (envelope, real,
// imaginary) with the three-channel file format, in ".sgy" (channel 0) or "A.sgy" (other
// channels).
//
// Per trace: under revision 1 a trace longer than 32766 samples is decimated (each output
// sample the largest of d source samples); the first sample is aligned with the delay in
// whole milliseconds (zero samples in front, or source samples dropped); with heave correction
// the samples are shifted by the ping's heave within room kept for the largest heave, which
// grows (and is published) when a heave exceeds it; the samples of every sample format become
// 32-bit floats (IBM or IEEE, in the file's byte order), one write per buffer. A new file
// begins with the text and binary headers of its first trace; with "SegyChange" a changed
// trace length or window start of a channel group starts a new file set.
//
// A ping whose body holds fewer samples than its header states, fewer than 50 samples, fewer
// than 21 output samples, a sample format above 9 or a delay beyond the 16-bit field is not
// written. The recorder calls it under its own lock, one call at a time.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "recording/processor/RecordWriter.h"
#include "recording/segy/SegyHeaders.h"

namespace qv {

class SegyTraceWriter final : public RecordWriter {
public:
    static constexpr uint32_t kMinSourceSamples = 50;
    static constexpr int64_t kMinOutputSamples = 21;
    static constexpr uint32_t kRevision1MaxSamples = 32766;
    static constexpr double kHeaveLimitMeters = 10.0;

    SegyTraceWriter() { resetMemory(); }

    bool writesKind(int kind) const override { return kind == KindSegy || kind == KindSegyA; }
    void encode(const RoutedRecord& routed, const StorageControl& control, EncodedRecords& out) override;
    std::span<const uint8_t> fileHeader(int kind, std::string_view path, const StorageControl& control) override;
    void recordingIdle() override { resetMemory(); }

    // The options the headers take from the control record, with the format code of the
    // samples written; false when the control record asks for no sample encoding at all.
    static bool optionsOf(const StorageControl& control, SegyOptions& options);

private:
    struct Geometry {
        uint32_t samples = 0;   // output samples before alignment
        uint32_t decimation = 1;
        uint64_t interval = 0;  // ns
        uint32_t start = 0;     // window start in output samples
        int64_t pad = 0;
        int64_t shift = 0;
        int64_t total = 0;
        int64_t copied = 0;
    };

    void resetMemory();
    // Steps 2 to 4 of a trace: decimation, the whole-millisecond delay and the heave room.
    // False when nothing is to be written.
    bool geometry(const SonarDataHeader& ping, const StorageControl& control, Geometry& g, EncodedRecords& out);
    // True when the samples were written in the file's form already (the common trace: one
    // pass from the ping's 16-bit samples to the words written).
    bool fillSamples(const SonarDataHeader& ping, std::span<const uint8_t> source, const Geometry& g,
                     const SegyOptions& options);
    void encodeSamples(std::vector<float>& buffer, size_t count, const SegyOptions& options);

    std::array<uint8_t, kSegyTextHeaderSize + kSegyBinaryHeaderSize> fileHeader_{};
    // Per channel group (0: channel 0, 1: the others): the last trace length and window start.
    std::array<int64_t, 2> totalMemory_{};
    std::array<int64_t, 2> startMemory_{};
    uint32_t sequence_ = 1;  // shared by every file of the recording, from 1 at each binary header
    float heaveMaxMeters_ = 0;  // what this writer raised the limit to
    // Takes a buffer the file set holds no more for each of the traces the message makes.
    void takeTraceBuffers(int used);

    // The trace buffers of the message being encoded (envelope, real, imaginary). A trace is
    // lent to the file set with its record instead of copied there, so it stays in the pool
    // unchanged until written; a buffer only the pool holds is free again. The pool grows to
    // what the file set holds back at once (256 KB of traces) and stays there.
    std::array<std::shared_ptr<std::vector<float>>, 3> traces_;
    std::vector<std::shared_ptr<std::vector<float>>> tracePool_;
    // Beyond this many (traces of less than 4 KB are copied, never held) a trace takes a buffer
    // of its own.
    static constexpr size_t kMaxPooledTraces = 80;
    std::array<std::array<uint8_t, 2 * kSegyTraceHeaderSize>, 3> traceHeaders_{};
};

}  // namespace qv
