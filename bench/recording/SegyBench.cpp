// SEG-Y recording throughput: sub-bottom pings of 16,384 format-0 samples (type 80, subsystem
// 0, channel 0) through the recorder's SEG-Y writer (writeSegyTrace) as revision-1 big-endian
// traces of IBM floats into ".sgy" in a temporary folder. Beside it, in the same run and the
// same folder, two baselines writing the same traces:
//  - segyio's C library (libsegyio, Debian's libsegyio-dev): the text and binary headers, then
//    per trace its header with the sequence number, count and interval set, and the samples
//    converted from the ping's 16-bit words to floats and to IBM (segy_from_native), written
//    through its buffered file with no flush to disk;
//  - the writer's own file, byte for byte, with write() into one new file, one call a trace:
//    plain, and with the recorder's durability (a flush to disk every 5,000,000 bytes).
// The recorder flushes to disk every 5,000,000 bytes; segyio never does, so the writer is also
// run with that flush left out, which is what compares with segyio. Each iteration records
// 1,000 traces (66 MB) with each, in turn, and removes the files again outside the timing.
//
// The four run in turn, the first of them moving on each iteration, so no one always finds the
// page cache and the disk as the one before it left them.
//
// Prints traces per second and MB/s of each, and the ratios "writer without flush to plain
// write" (the like-for-like pair: neither flushes, so it is the writer's own work over the
// write of its bytes; the goal's ratio, printed beside it as "writer without flush goal ratio"
// 0.9, with its median and range over the iterations as "... per iteration", "... min", "...
// max"), "ratio to same-durability write" (the writer as it records over the write of its own
// bytes flushed as the recorder flushes), "ratio to plain write" (over the same write without
// the flushes: the disk's share, not the writer's) and "ratio to segyio" (the writer without
// the flush over segyio), with the machine's load ("load 1 min", "load 1 min at end").
//
// Reading: the writer's file of 1,000 traces read back by the playback's SEG-Y reader
// (SegyStreamReader over a PlaybackFile: each trace's header fields and its samples as IEEE
// floats in a new sonar data message, as playback hands it on) beside a bare read() of the same
// file's bytes into one buffer of the reader's own size (256 KB a call, as the reader's file
// reads: like for like), and segyio reading the same file (per trace segy_traceheader,
// segy_readtrace and segy_to_native into floats), in turn as the writing half, the file in the
// page cache for all. Prints traces per second of each, "ratio to bare read" (the goal's ratio,
// printed beside it as "ratio to bare read goal ratio" 0.8; the reader converts every sample,
// so it cannot beat the bare read), its median and range over the iterations ("ratio to bare
// read per iteration", "... min", "... max"), "ratio to segyio read", and the machine's load
// ("load 1 min", "load 1 min at end"). Beside them the ceiling the conversion alone sets: the
// bare read's microseconds a trace, the conversion's of one trace with its words and result in
// cache ("conversion in cache us/trace"), and "ratio to bare read ceiling with the conversion
// alone", the bare read's time over it plus the conversion's: what the reader would reach if
// reading into its buffer, the headers and the message cost nothing beyond the bare read.

#include <benchmark/benchmark.h>
#include <segyio/segy.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <iterator>

#include "common/messages/SubsystemNumbers.h"
#include "core/app/COkarn2App.h"
#include "core/bus/MessageProcessor.h"
#include "core/settings/StorageIF.h"
#include "bench/recording/RecordBenchSupport.h"
#include "bench/support/Spread.h"
#include "recording/playback/PlaybackSource.h"
#include "recording/playback/SegyStreamReader.h"
#include "recording/processor/StorageDataProcessor.h"
#include "recording/segy/SegyFloats.h"
#include "recording/segy/SegyTraceWriter.h"
#include "tests/recording/SamplePing.h"

namespace {

using namespace qv::bench;

constexpr int kType = 5;  // a sub-bottom model
constexpr uint32_t kSamples = 16'384;
constexpr int kTracesPerIteration = 1000;
constexpr size_t kFileHeaderBytes = 3200 + 400;
constexpr size_t kTraceBytes = 240 + 4 * kSamples;
constexpr int kIntervalUs = 20;
// The writer without its flush over a plain write of the same bytes (neither flushes: what is
// left is the writer's own work), and the reader over a bare read of the file in the same calls.
constexpr double kWriterGoalRatio = 0.9;
constexpr double kReaderGoalRatio = 0.8;

// One recorder with the SEG-Y writer recording into the folder; sync as the recorder's flush.
class SegyRecorder {
public:
    SegyRecorder(const std::filesystem::path& folder, qv::PendingFlush::Sync sync)
        : recorder_(storage_, bus_, context_, std::move(sync)) {
        app_.systemType = qv::SystemType{kType};
        recorder_.addWriter(&writer_);
        qv::StorageControl control;
        control.recordDir = folder.string();
        control.maxRecordSize = 1000;
        storage_.setStorageControl(control);
    }
    // Records the pings into "<name>.sgy"; the seconds it took.
    double record(const std::string& name, const qv::SonarMessage& ping) {
        storage_.modifyControl([&](qv::StorageControl& c) {
            c.recordFileName = name;
            c.recordCommand = qv::RecordCommandRecord;
            c.kindActive[qv::KindSegy] = 1;
            c.segyRevision = 1;
            c.segyFormat = 1;  // IBM floats
            c.segyEndian = 0;
            c.segyTextFormat = 0;
            c.segyFileFormat = 0;
            c.segyChange = 0;
        });
        recorder_.step(nullptr, qv::MessageSourceIdle, 0);
        const auto t0 = Clock::now();
        for (int i = 0; i < kTracesPerIteration; ++i) recorder_.step(&ping, qv::MessageSourceSonarData, 0);
        storage_.modifyControl([](qv::StorageControl& c) { c.recordCommand = qv::RecordCommandStop; });
        recorder_.step(nullptr, qv::MessageSourceIdle, 0);  // closes the set
        recorder_.waitForFlushes();
        return secondsSince(t0);
    }

private:
    qv::COkarn2App app_;
    qv::StorageIF storage_{app_};
    qv::MessageProcessor bus_{"displayBus"};
    const PingingModel context_{kType};
    qv::SegyTraceWriter writer_;
    qv::StorageDataProcessor recorder_;
};

// The same traces through segyio; false when a call failed.
bool segyioWrite(const std::string& path, const qv::SonarMessage& ping) {
    segy_file* fp = segy_open(path.c_str(), "w+b");
    if (fp == nullptr) return false;
    std::vector<char> text(SEGY_TEXT_HEADER_SIZE, ' ');
    std::memcpy(text.data(), "C 1 SEG-Y BENCHMARK", 19);
    std::vector<char> binary(SEGY_BINARY_HEADER_SIZE, 0);
    segy_set_bfield(binary.data(), SEGY_BIN_INTERVAL, kIntervalUs);
    segy_set_bfield(binary.data(), SEGY_BIN_SAMPLES, kSamples);
    segy_set_bfield(binary.data(), SEGY_BIN_FORMAT, SEGY_IBM_FLOAT_4_BYTE);
    segy_set_bfield(binary.data(), SEGY_BIN_SEGY_REVISION, 0x0100);
    bool ok = segy_write_textheader(fp, 0, text.data()) == SEGY_OK && segy_write_binheader(fp, binary.data()) == SEGY_OK;
    const long trace0 = segy_trace0(binary.data());
    const int traceBytes = segy_trsize(SEGY_IBM_FLOAT_4_BYTE, kSamples);
    std::vector<float> samples(kSamples);
    std::vector<char> header(SEGY_TRACE_HEADER_SIZE);
    const uint8_t* source = ping.body().data() + qv::kSonarDataHeaderSize;
    for (int i = 0; i < kTracesPerIteration && ok; ++i) {
        std::fill(header.begin(), header.end(), 0);
        segy_set_field(header.data(), SEGY_TR_SEQ_LINE, i + 1);
        segy_set_field(header.data(), SEGY_TR_SAMPLE_COUNT, kSamples);
        segy_set_field(header.data(), SEGY_TR_SAMPLE_INTER, kIntervalUs);
        for (uint32_t k = 0; k < kSamples; ++k) {
            int16_t v;
            std::memcpy(&v, source + 2 * k, 2);
            samples[k] = static_cast<float>(v);
        }
        ok = segy_from_native(SEGY_IBM_FLOAT_4_BYTE, kSamples, samples.data()) == SEGY_OK &&
             segy_write_traceheader(fp, i, header.data(), trace0, traceBytes) == SEGY_OK &&
             segy_writetrace(fp, i, samples.data(), trace0, traceBytes) == SEGY_OK;
    }
    return segy_close(fp) == SEGY_OK && ok;
}

void BM_SegyTraceBesideSegyioAndPlainWrites(benchmark::State& state) {
    state.counters["load 1 min"] = loadAverage();
    const auto folder = benchFolder("segy-bench");
    SegyRecorder durable(folder, {});
    SegyRecorder unflushedWriter(folder, [](int) {});
    const qv::SonarMessagePtr ping = qv::test::samplePing(
        qv::SubsystemSubBottom, 0, kSamples, 0, [](uint32_t i) { return static_cast<int>((i * 37) % 30000); });
    qv::sonarDataHeader(*ping)->sampleInterval = kIntervalUs * 1000;
    const std::string segyioPath = (folder / "Segyio.sgy").string();
    const size_t expected = kFileHeaderBytes + kTracesPerIteration * kTraceBytes;
    std::vector<uint8_t> file;  // what the writer wrote, for the plain baselines

    double writerSeconds = 0, unflushedSeconds = 0, segyioSeconds = 0;
    WriteBaselines baselines;
    // The writer's bytes, for the plain baselines (from a first recording, outside the timing).
    durable.record("Bench", *ping);
    file = readFile(folder / "Bench.sgy");
    clearFolder(folder);
    if (file.size() != expected) state.SkipWithError("recording failed");
    double written = 0, unflushed = 0;
    std::vector<double> unflushedRatios;  // each iteration's: its plain write over its writer without flush
    const std::function<void()> runs[] = {
        [&] {
            written = durable.record("Bench", *ping);
            writerSeconds += written;
            if (std::filesystem::file_size(folder / "Bench.sgy") != expected) state.SkipWithError("recording failed");
            clearFolder(folder);
        },
        [&] {
            const auto t0 = Clock::now();
            if (!segyioWrite(segyioPath, *ping)) state.SkipWithError("segyio failed");
            segyioSeconds += secondsSince(t0);
            if (std::filesystem::file_size(segyioPath) != expected) state.SkipWithError("segyio wrote another size");
            clearFolder(folder);
        },
        [&] {
            unflushed = unflushedWriter.record("Unflushed", *ping);
            unflushedSeconds += unflushed;
            clearFolder(folder);
        },
        [&] {
            if (!baselines.run(folder, "Plain.sgy", chunksOf(file, kFileHeaderBytes, kTraceBytes)))
                state.SkipWithError("write failed");
        },
    };
    size_t first = 0;
    for (auto _ : state) {
        const double plainBefore = baselines.plainSeconds;
        for (size_t i = 0; i < std::size(runs); ++i) runs[(first + i) % std::size(runs)]();
        first = (first + 1) % std::size(runs);
        state.SetIterationTime(written);
        unflushedRatios.push_back((baselines.plainSeconds - plainBefore) / unflushed);
    }
    std::filesystem::remove_all(folder);

    const double traces = static_cast<double>(state.iterations() * kTracesPerIteration);
    const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(expected);
    state.counters["SEG-Y writer traces/s"] = traces / writerSeconds;
    state.counters["SEG-Y writer MB/s"] = bytes / writerSeconds / 1e6;
    state.counters["writer without flush traces/s"] = traces / unflushedSeconds;
    state.counters["segyio traces/s"] = traces / segyioSeconds;
    state.counters["plain write MB/s"] = bytes / baselines.plainSeconds / 1e6;
    state.counters["same-durability write MB/s"] = bytes / baselines.durableSeconds / 1e6;
    state.counters["ratio to plain write"] = baselines.plainSeconds / writerSeconds;
    state.counters["ratio to same-durability write"] = baselines.durableSeconds / writerSeconds;
    state.counters["ratio to segyio"] = segyioSeconds / unflushedSeconds;
    // Like for like: neither flushes to disk, so what is left is the writer's own work. The goal
    // stands beside it.
    state.counters["writer without flush to plain write"] = baselines.plainSeconds / unflushedSeconds;
    state.counters["writer without flush goal ratio"] = kWriterGoalRatio;
    setSpread(state, "writer without flush to plain write per iteration", unflushedRatios);
    state.counters["load 1 min at end"] = loadAverage();
}

BENCHMARK(BM_SegyTraceBesideSegyioAndPlainWrites)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

// The traces of the file through the playback's reader; how many it gave, -1 on a failure.
int readerRead(const std::string& path, float& checksum) {
    qv::PlaybackFile file;
    if (!file.open(path)) return -1;
    qv::SegyStreamReader reader;
    reader.restart();
    int traces = 0;
    for (;;) {
        const qv::SegyStreamReader::Result r = reader.next(file, 0);
        if (r.outcome == qv::SegyStreamReader::Outcome::Trace) {
            ++traces;
            float last;
            std::memcpy(&last, r.message->body().data() + r.message->bodySize() - 4, 4);
            checksum += last;
        } else if (r.outcome != qv::SegyStreamReader::Outcome::Skipped) {
            return r.outcome == qv::SegyStreamReader::Outcome::End ? traces : -1;
        }
    }
}

// The same traces through segyio, into one buffer of floats; how many, -1 on a failure.
int segyioRead(const std::string& path, float& checksum) {
    segy_file* fp = segy_open(path.c_str(), "rb");
    if (fp == nullptr) return -1;
    std::vector<char> binary(SEGY_BINARY_HEADER_SIZE);
    int traces = -1;
    if (segy_binheader(fp, binary.data()) == SEGY_OK) {
        const int samples = segy_samples(binary.data());
        const int format = segy_format(binary.data());
        const long trace0 = segy_trace0(binary.data());
        const int traceBytes = segy_trsize(format, samples);
        std::vector<char> header(SEGY_TRACE_HEADER_SIZE);
        std::vector<float> data(static_cast<size_t>(samples));
        traces = 0;
        while (traces < kTracesPerIteration &&
               segy_traceheader(fp, traces, header.data(), trace0, traceBytes) == SEGY_OK &&
               segy_readtrace(fp, traces, data.data(), trace0, traceBytes) == SEGY_OK &&
               segy_to_native(format, samples, data.data()) == SEGY_OK) {
            checksum += data.back();
            ++traces;
        }
    }
    segy_close(fp);
    return traces;
}

// The file's bytes with read() into one buffer as the playback file reads them, the same
// number of bytes a call (qv::PlaybackFile::kBufferSize), so the baseline pays for as many calls
// as the reader does; how many bytes, -1 on a failure.
int64_t bareRead(const std::string& path, uint64_t& checksum) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    std::vector<uint8_t> buffer(qv::PlaybackFile::kBufferSize);
    int64_t bytes = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            bytes = -1;
            break;
        }
        if (n == 0) break;
        checksum += buffer[static_cast<size_t>(n) - 1];
        bytes += n;
    }
    ::close(fd);
    return bytes;
}

// Microseconds the IBM-to-IEEE conversion of one trace's samples takes with its words and its
// result in the processor's cache (the best the reader's conversion can do), from the file's
// first trace: the fastest of a few batches, so a batch another process interrupted does not
// count.
double conversionInCacheMicros(const std::string& path) {
    std::vector<uint8_t> words(4 * kSamples);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    const ssize_t n = ::pread(fd, words.data(), words.size(), static_cast<off_t>(kFileHeaderBytes + 240));
    ::close(fd);
    if (n != static_cast<ssize_t>(words.size())) return -1;
    std::vector<float> out(kSamples);
    constexpr int kBatches = 7;
    constexpr int kRounds = 1000;
    qv::ibmToIeeeFloats(words.data(), out.data(), kSamples);  // warm
    double fastest = -1;
    for (int b = 0; b < kBatches; ++b) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kRounds; ++i) {
            qv::ibmToIeeeFloats(words.data(), out.data(), kSamples);
            benchmark::ClobberMemory();
        }
        const double micros = secondsSince(t0) * 1e6 / kRounds;
        if (fastest < 0 || micros < fastest) fastest = micros;
    }
    return fastest;
}

void BM_SegyReadBesideSegyio(benchmark::State& state) {
    const auto folder = benchFolder("segy-read-bench");
    SegyRecorder recorder(folder, [](int) {});
    const qv::SonarMessagePtr ping = qv::test::samplePing(
        qv::SubsystemSubBottom, 0, kSamples, 0, [](uint32_t i) { return static_cast<int>((i * 37) % 30000); });
    qv::sonarDataHeader(*ping)->sampleInterval = kIntervalUs * 1000;
    recorder.record("Read", *ping);
    const std::string path = (folder / "Read.sgy").string();
    const size_t expected = kFileHeaderBytes + kTracesPerIteration * kTraceBytes;
    state.counters["load 1 min"] = loadAverage();

    double readerSeconds = 0, segyioSeconds = 0, bareSeconds = 0;
    double bare = 0;
    std::vector<double> bareRatios;  // each iteration's, the reader and the bare read of that iteration
    float readerSum = 0, segyioSum = 0;
    uint64_t bareSum = 0;
    double read = 0;
    const std::function<void()> runs[] = {
        [&] {
            const auto t0 = Clock::now();
            if (readerRead(path, readerSum) != kTracesPerIteration) state.SkipWithError("the reader failed");
            read = secondsSince(t0);
            readerSeconds += read;
        },
        [&] {
            const auto t0 = Clock::now();
            if (segyioRead(path, segyioSum) != kTracesPerIteration) state.SkipWithError("segyio failed");
            segyioSeconds += secondsSince(t0);
        },
        [&] {
            const auto t0 = Clock::now();
            if (bareRead(path, bareSum) != static_cast<int64_t>(expected)) state.SkipWithError("the bare read failed");
            bare = secondsSince(t0);
            bareSeconds += bare;
        },
    };
    size_t first = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < std::size(runs); ++i) runs[(first + i) % std::size(runs)]();
        first = (first + 1) % std::size(runs);
        state.SetIterationTime(read);
        bareRatios.push_back(bare / read);
    }
    benchmark::DoNotOptimize(bareSum);
    const double conversionMicros = conversionInCacheMicros(path);
    std::filesystem::remove_all(folder);
    // Both read the same samples: what they summed agrees.
    if (readerSum != segyioSum) state.SkipWithError("the reader's samples differ from segyio's");

    const double traces = static_cast<double>(state.iterations() * kTracesPerIteration);
    state.counters["reader traces/s"] = traces / readerSeconds;
    state.counters["bare read traces/s"] = traces / bareSeconds;
    state.counters["segyio read traces/s"] = traces / segyioSeconds;
    state.counters["ratio to bare read"] = bareSeconds / readerSeconds;
    state.counters["ratio to bare read goal ratio"] = kReaderGoalRatio;
    state.counters["ratio to segyio read"] = segyioSeconds / readerSeconds;
    setSpread(state, "ratio to bare read per iteration", bareRatios);
    // The ceiling of the ratio on this processor: the bare read's time per trace beside that
    // time plus the conversion alone with everything in cache, every other step of the reader
    // taken as free.
    const double bareMicros = bareSeconds * 1e6 / traces;
    state.counters["bare read us/trace"] = bareMicros;
    state.counters["conversion in cache us/trace"] = conversionMicros;
    state.counters["ratio to bare read ceiling with the conversion alone"] = bareMicros / (bareMicros + conversionMicros);
    state.counters["load 1 min at end"] = loadAverage();
}

BENCHMARK(BM_SegyReadBesideSegyio)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
