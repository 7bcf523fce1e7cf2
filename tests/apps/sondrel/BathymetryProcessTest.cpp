// The sondrel program returns bathymetry: fed by the stand-in for Quorvane's side with the
// synthetic generator's flat seafloor, it sends two BathymetryMessages per ping on its
// results link, port and starboard, in the elements' subsystem.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <span>

#include "common/engineresults/BathymetryMessage.h"
#include "common/messages/MessageTypes.h"
#include "standins/enginepeer/EnginePeerStandin.h"
#include "standins/sonar/elements/ElementPingGenerator.h"
#include "tests/apps/sondrel/EngineProcess.h"
#include "tests/engine/angles/BathymetryReader.h"
#include "tests/engine/angles/ScenePing.h"

namespace qv::test {
namespace {

using standin::EnginePort;

struct ReadBathymetryMessage {
    engine::test::ReadBathymetry read;
    std::vector<uint8_t> bytes;
};

TEST(SondrelBathymetry, EachPingOfTheFlatSeafloorComesBackAsTwoBathymetryMessages) {
    TempDir config;
    standin::EnginePeerStandin peer;
    ASSERT_TRUE(peer.start());
    config.write("Pelworth_Bathymetric_Processing.ini",
                 engineLinkSettings(peer.port(EnginePort::Control), peer.port(EnginePort::Ping),
                                    peer.port(EnginePort::Results)));
    EngineProcess engine(config);
    ASSERT_TRUE(waitUntil([&] { return peer.receivedCount(EnginePort::Results, KeepAliveMessage) > 0; }, 30'000))
        << engine.err();

    standin::ElementSceneSettings scene;
    scene.altitude = 20.0;
    scene.samples = 2100;  // 78.75 m
    for (auto& side : scene.sides) side.horizontalOffset = 0.0808511;  // as the stand-in's parameters
    const standin::ElementPingGenerator generator(scene);
    // One ping at a time, each once worker 0 has reported its altitude; until the parameters
    // the stand-in sent on connecting are in force the engine refuses pings, so the first is
    // sent again until it is taken.
    uint32_t number = 1;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (peer.receivedCount(EnginePort::Results, BathyAltitudeMessage) > 0) return true;
            if (!peer.hasOutput(EnginePort::Ping)) {
                for (const auto& m : generator.ping(number)) peer.send(EnginePort::Ping, m->wireBytes());
            }
            return false;
        },
        30'000)) << engine.err();
    constexpr uint32_t kPings = 12;
    for (uint32_t p = 100; p < 100 + kPings; ++p) {
        const size_t altitudes = peer.receivedCount(EnginePort::Results, BathyAltitudeMessage);
        for (const auto& m : generator.ping(p)) peer.send(EnginePort::Ping, m->wireBytes());
        ASSERT_TRUE(waitUntil([&] { return peer.receivedCount(EnginePort::Results, BathyAltitudeMessage) > altitudes; },
                              30'000));
    }
    std::map<int32_t, std::vector<ReadBathymetryMessage>> byPing;
    auto collect = [&] {
        byPing.clear();
        for (const auto& m : peer.received(EnginePort::Results)) {
            if (m.type() != BathymetryMessage) continue;
            auto read = engine::test::readBathymetry(m.bytes);
            if (read && read->pingNumber >= 100) byPing[read->pingNumber].push_back({*read, m.bytes});
        }
        size_t n = 0;
        for (const auto& [p, list] : byPing) n += list.size();
        return n;
    };
    ASSERT_TRUE(waitUntil([&] { return collect() >= 2 * kPings; }, 60'000)) << collect();
    EXPECT_EQ(collect(), 2 * kPings) << "two, and only two, per ping";
    ASSERT_EQ(byPing.size(), kPings);
    for (const auto& [p, list] : byPing) {
        ASSERT_EQ(list.size(), 2u) << p;
        EXPECT_NE(list[0].read.channel, list[1].read.channel) << p;
        for (const auto& [read, bytes] : list) {
            EXPECT_EQ(read.marker, kMessageMarker);
            EXPECT_EQ(read.version, 0x90);
            EXPECT_LE(read.channel, 1);
            EXPECT_EQ(read.subsystem, 40);
            EXPECT_EQ(read.bodySize, 80u + 8u * read.count);
            EXPECT_TRUE(BathymetryBody::parse(std::span<const uint8_t>(bytes).subspan(kMessageHeaderSize)));
            // The seafloor comes back where it is.
            int onSeafloor = 0, compared = 0;
            for (size_t i = 0; i < read.count; ++i) {
                const auto e = engine::test::pointError(generator, read.channel, read.rangeMetres(i, 1500.0),
                                                        read.angleDegrees(i) * 3.14159265358979323846 / 180.0,
                                                        0.0808511);
                if (!e.valid || e.worldAngle < 10.0 || e.worldAngle > 75.0 || e.fromArray < 20.05) continue;
                ++compared;
                onSeafloor += std::fabs(e.height) <= engine::test::tolerance(e.slant) ? 1 : 0;
            }
            EXPECT_GT(compared, 300) << p;
            EXPECT_EQ(onSeafloor, compared) << p;
        }
    }
    engine.signal(SIGTERM);
    EXPECT_EQ(engine.waitForExit(30'000), 0) << engine.err();
}

}  // namespace
}  // namespace qv::test
