// The program in-process against the sonar stand-in with two side-scan frequencies whose
// bottom detections disagree by a metre: the program's one bottom tracker fuses them, and the
// pings of both frequencies leave the display processing with one altitude.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "common/messages/SonarDataHeader.h"
#include "core/bus/BusObservation.h"
#include "core/netmgr/NetworkManager.h"
#include "tests/apps/quorvane/TwoPrograms.h"

namespace qv {
namespace {

// The altitude in the header of every processed side-scan ping on the displayBus, by ping
// number and subsystem (-1: none valid).
class AltitudeLog final : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t, int32_t) override {
        if (!m || m->header.type != SonarDataMessage || m->header.channel != 1) return;
        const SonarDataHeader* h = sonarDataHeader(*m);
        if (!h) return;
        std::lock_guard lock(mutex_);
        altitudes_[h->pingNumber][m->header.subsystem] =
            (h->validityFlags & ValidAltitude) ? h->altitude : -1;
    }
    std::map<uint32_t, std::map<uint8_t, int32_t>> altitudes() const {
        std::lock_guard lock(mutex_);
        return altitudes_;
    }

private:
    mutable std::mutex mutex_;
    std::map<uint32_t, std::map<uint8_t, int32_t>> altitudes_;
};

TEST(BottomTrackWiring, TwoSideScanFrequenciesGiveOneAltitude) {
    test::TempDir tmp;
    // Type 20: dual-frequency side-scan, the altitude tracked from the side-scan.
    test::ProgramUnderTest a(tmp, test::kTwoPrograms[0], "A");
    standin::SceneSettings low, high;
    low.altitude = 11.5;
    high.altitude = 12.5;
    const standin::SeafloorScene lowScene(low), highScene(high);
    auto send = [&](SonarMessagePtr m) { a.send(*m); };
    standin::ScenePinger lowPinger(lowScene, send), highPinger(highScene, send);
    lowPinger.setPinging(SubsystemSideScan0, true, 100);
    highPinger.setPinging(SubsystemSideScan1, true, 100);

    AltitudeLog log;
    auto observation = std::make_unique<BusObservation>(a.program().network().displayBus(), log);
    a.startWithoutWindows();
    ASSERT_TRUE(test::waitUntil([&] { return a.linked(); }));

    // Pings from the fourth on, when both frequencies' tracks are filtered and take part.
    constexpr uint32_t kFirstFused = 3, kPings = 15;
    auto both = [&](const std::map<uint8_t, int32_t>& p) {
        return p.contains(SubsystemSideScan0) && p.contains(SubsystemSideScan1);
    };
    int64_t now = 0;
    ASSERT_TRUE(test::waitUntil([&] {
        if (now < int64_t{kPings} * 100) {
            lowPinger.step(now);
            highPinger.step(now);
            now += 100;
        }
        const auto altitudes = log.altitudes();
        int complete = 0;
        for (const auto& [ping, p] : altitudes) complete += ping >= kFirstFused && both(p) ? 1 : 0;
        return complete == static_cast<int>(kPings - kFirstFused);
    }));
    observation.reset();
    a.program().exit(startup::ExitKind::DontSaveSettings);

    for (const auto& [ping, p] : log.altitudes()) {
        if (ping < kFirstFused) continue;
        const int32_t lowMm = p.at(SubsystemSideScan0), highMm = p.at(SubsystemSideScan1);
        EXPECT_LE(std::abs(lowMm - highMm), 10) << "ping " << ping << ": " << lowMm << " / " << highMm;
        EXPECT_GT(lowMm, 11500) << "ping " << ping;
        EXPECT_LT(lowMm, 12500) << "ping " << ping;
    }
}

}  // namespace
}  // namespace qv
