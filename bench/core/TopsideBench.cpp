// The topside data outputs on the displayBus worker, each beside memcpy of the same bytes in
// the same run:
//  - TopsideDataProcessor::process of side-scan pairs of 2 x 16,384 16-bit samples with two
//    links (0 and 1 of a dual-frequency model) requesting the pair: each side is copied into
//    a new message queued for each link, four copies of 33,024 bytes a pair. An iteration
//    processes 30 pairs into links made for it on free loopback ports that nobody connects to
//    (their queues of 64 hold them all; the links are made and stopped outside the timing),
//    and memcpy copies the same sides into 120 buffers of their size made for it. The copies
//    land in memory the heap has just taken from the system, the memcpy baseline in buffers
//    already touched: most of the difference is those first touches.
//  - The embedded models' repack of one 16,384-sample ping (packing 2, four samples a word)
//    into a new message, beside memcpy of the ping into a buffer of its size.
//
// Prints pairs and pings per second and the ratios "ratio to memcpy" (memcpy's time over the
// output's: 1 would be as fast as copying the bytes once more).

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/bus/MessageProcessor.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/GeneralSettings.h"
#include "core/topside/TopsideDataShaping.h"
#include "core/topside/TopsideLinks.h"
#include "core/topside/TopsideProcessors.h"
#include "tests/support/TopsidePorts.h"

namespace qv::topside {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kSamples = 16'384;
constexpr int kPairsPerIteration = 30;
constexpr int kType = 4;  // links 0 and 1

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

SonarMessagePtr side(uint8_t channel) {
    SonarMessagePtr m = makeMessage(SonarDataMessage, kSonarDataHeaderSize + 2 * kSamples, CommandReply);
    m->header.subsystem = SubsystemSideScan0;
    m->header.channel = channel;
    sonarDataHeader(*m)->setFullSampleCount(kSamples);
    auto body = m->body();
    for (uint32_t i = 0; i < kSamples; ++i) {
        const auto v = static_cast<uint16_t>((i * 37) % 30000);
        std::memcpy(body.data() + kSonarDataHeaderSize + 2 * i, &v, 2);
    }
    return m;
}

void BM_DataProcessorToTwoLinksBesideMemcpy(benchmark::State& state) {
    COkarn2App app;
    app.systemType = SystemType{kType};
    GeneralSettings general{app};
    BathyBinningSettings binning{app};
    MessageProcessor commandBus{"commandBus"}, displayBus{"displayBus"}, sonarInputBus{"sonarInputBus"};
    const SonarMessagePtr port = side(0), starboard = side(1);
    const size_t sideBytes = port->wireBytes().size();
    std::vector<std::vector<uint8_t>> copies;

    double processSeconds = 0, memcpySeconds = 0;
    for (auto _ : state) {
        auto links = std::make_unique<TopsideLinks>(TopsideLinksDeps{app, general, binning, commandBus, displayBus,
                                                                     sonarInputBus, [] { return test::topsideOnFreeLoopbackPorts(); }});
        if (links->createProcessors() != 0) state.SkipWithError("links not made");
        for (int link : {0, 1}) {
            links->state(link).requestChannel(SubsystemSideScan0, 0);
            links->state(link).requestChannel(SubsystemSideScan0, 1);
        }
        TopsideDataProcessor processor(*links);
        auto t0 = Clock::now();
        for (int i = 0; i < kPairsPerIteration; ++i) {
            processor.process(port.get(), MessageSourceSonarData, 0);
            processor.process(starboard.get(), MessageSourceSonarData, 0);
        }
        const double processed = secondsSince(t0);
        processSeconds += processed;
        links.reset();  // stops, joins and frees what was queued

        copies.assign(4 * kPairsPerIteration, std::vector<uint8_t>(sideBytes));
        t0 = Clock::now();
        for (int i = 0; i < 4 * kPairsPerIteration; ++i) {
            const SonarMessage& from = i % 2 == 0 ? *port : *starboard;
            std::memcpy(copies[static_cast<size_t>(i)].data(), from.wireBytes().data(), sideBytes);
        }
        benchmark::ClobberMemory();
        memcpySeconds += secondsSince(t0);
        state.SetIterationTime(processed);
    }
    const double pairs = static_cast<double>(state.iterations() * kPairsPerIteration);
    state.counters["pairs/s"] = pairs / processSeconds;
    state.counters["memcpy pairs/s"] = pairs / memcpySeconds;
    state.counters["ratio to memcpy"] = memcpySeconds / processSeconds;
}
BENCHMARK(BM_DataProcessorToTwoLinksBesideMemcpy)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(40);

void BM_EmbeddedRepackBesideMemcpy(benchmark::State& state) {
    const SonarMessagePtr ping = side(0);
    const auto bytes = ping->wireBytes();
    std::vector<uint8_t> copy(bytes.size());
    double repackSeconds = 0, memcpySeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        SonarMessagePtr packed = repackSonarData(*ping);
        benchmark::DoNotOptimize(packed.get());
        const double repacked = secondsSince(t0);
        if (!packed) state.SkipWithError("not repacked");
        packed.reset();
        repackSeconds += repacked;
        t0 = Clock::now();
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
        memcpySeconds += secondsSince(t0);
        state.SetIterationTime(repacked);
    }
    const double pings = static_cast<double>(state.iterations());
    state.counters["pings/s"] = pings / repackSeconds;
    state.counters["memcpy pings/s"] = pings / memcpySeconds;
    state.counters["ratio to memcpy"] = memcpySeconds / repackSeconds;
}
BENCHMARK(BM_EmbeddedRepackBesideMemcpy)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
}  // namespace qv::topside

BENCHMARK_MAIN();
