// The engine returning bathymetry: the stand-in for Quorvane's side feeds the synthetic
// generator's flat and sloping seafloors into the engine object, two BathymetryMessages come
// back per ping, and they are read twice (a test-only reader of the published layout, and
// Quorvane's own checked reader), compared with the scene's truth and paired by Quorvane's
// bathymetry processor. A calibration message arrives while the angle workers run.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <span>
#include <map>
#include <vector>

#include "apps/sondrel/AngleProcessing.h"
#include "apps/sondrel/SondrelProgram.h"
#include "common/engineresults/BathymetryMessage.h"
#include "common/messages/MessageTypes.h"
#include "common/settings/ProfileFiles.h"
#include "common/settings/ProfileSection.h"
#include "standins/enginepeer/EnginePeerStandin.h"
#include "standins/sonar/elements/ElementPingGenerator.h"
#include "tests/display/dataproc/DataprocFixture.h"
#include "tests/engine/angles/BathymetryReader.h"
#include "tests/engine/angles/ScenePing.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv::engine {
namespace {

using standin::EnginePort;

constexpr double kOffset = 0.0808511;  // the arrays' horizontal offset the stand-in sends
constexpr uint32_t kWarmUpPings = 25;  // the altitude detection settles first
constexpr uint32_t kMeasuredPings = 4;

class BathymetryRoundTrip : public qv::test::DataprocFixture {
protected:
    void SetUp() override {
        DataprocFixture::SetUp();
        makeDataProcessor();
        store.changeBathyDisplay([](BathyDisplaySettings& d) {
            d.uncertaintyMode = 1;
            d.uncertaintyArea = {0, 0, 420, 340};
        });
        ASSERT_TRUE(peer.start());
        program = std::make_unique<SondrelProgram>(withAngleProcessing());
        program->profile().setConfigFolder(config.path().string());
        const struct {
            const char* section;
            EnginePort port;
        } rows[] = {{"controlStatus", EnginePort::Control}, {"dataInput", EnginePort::Ping}, {"dataOutput", EnginePort::Results}};
        for (const auto& r : rows) {
            settings::ProfileSection(program->profile(), r.section).writeInt("Port", peer.port(r.port));
        }
        program->start();
        ASSERT_TRUE(qv::test::waitUntil([&] { return program->records().assembler(6).parametersReceived.load(); }));
    }
    void TearDown() override {
        program->shutdown();
        program.reset();
        peer.stop();
        DataprocFixture::TearDown();
    }

    standin::ElementSceneSettings scene() const {
        standin::ElementSceneSettings s;
        s.altitude = 20.0;
        s.samples = 2100;  // 40 us samples: 78.75 m, past 75 degrees at 20 m
        for (auto& side : s.sides) side.horizontalOffset = kOffset;
        return s;
    }

    // Sends the pings and returns the BathymetryMessages of the measured ones by ping number.
    std::map<uint32_t, std::vector<standin::ReceivedMessage>> run(const standin::ElementPingGenerator& generator) {
        // At the pace worker 0 keeps: its queue holds 16 pings, and a link that finds it full
        // drops what it cannot queue.
        for (uint32_t p = 1; p <= kWarmUpPings + kMeasuredPings; ++p) {
            for (const auto& m : generator.ping(p)) peer.send(EnginePort::Ping, m->wireBytes());
            if (p == kWarmUpPings / 2) peer.sendCalibration(1, zeroCalibration());  // while the workers run
            EXPECT_TRUE(qv::test::waitUntil(
                [&] { return program->records().statistics[0].processedPings.load() == p; }, 30'000));
        }
        std::map<uint32_t, std::vector<standin::ReceivedMessage>> byPing;
        auto collect = [&] {
            byPing.clear();
            size_t count = 0;
            for (const auto& m : peer.received(EnginePort::Results)) {
                if (m.type() != BathymetryMessage) continue;
                const auto read = test::readBathymetry(m.bytes);
                if (read && read->pingNumber > static_cast<int32_t>(kWarmUpPings)) {
                    byPing[uint32_t(read->pingNumber)].push_back(m);
                    ++count;
                }
            }
            return count;
        };
        EXPECT_TRUE(qv::test::waitUntil([&] { return collect() >= 2 * kMeasuredPings; }, 120'000));
        return byPing;
    }

    // A calibration of one set whose corrections are all 0: accepted, and changes nothing.
    static std::vector<uint8_t> zeroCalibration() {
        std::vector<uint8_t> body(136 + 2 * 3 * 2, 0);
        const int32_t sets = 1, points = 3;
        const uint16_t level = 3;
        const float scale = 0.01f;
        std::memcpy(body.data() + 40, &sets, 4);
        std::memcpy(body.data() + 44, &points, 4);
        std::memcpy(body.data() + 48, &level, 2);
        std::memcpy(body.data() + 72, &scale, 4);
        const int16_t angles[3] = {-100, 0, 100};
        std::memcpy(body.data() + 136, angles, sizeof angles);
        return body;
    }

    // Both sides of every measured ping: decoded twice, against the truth, paired.
    void checkRoundTrip(const standin::ElementPingGenerator& generator, bool expectNoFlags) {
        const auto byPing = run(generator);
        ASSERT_EQ(byPing.size(), kMeasuredPings);
        for (const auto& [number, messages] : byPing) {
            ASSERT_EQ(messages.size(), 2u) << "ping " << number;
            for (const auto& m : messages) {
                const auto read = test::readBathymetry(std::span<const uint8_t>(m.bytes));
                ASSERT_TRUE(read);
                const int side = read->channel;
                EXPECT_EQ(read->subsystem, 40);
                EXPECT_EQ(read->session, 0);
                EXPECT_EQ(read->sequence, uint8_t(number & 0xFF)) << "the first port element's sequence";
                ASSERT_TRUE(BathymetryBody::parse(std::span<const uint8_t>(m.bytes).subspan(kMessageHeaderSize)).has_value());
                int compared = 0;
                for (size_t i = 0; i < read->count; ++i) {
                    const double slant = read->rangeMetres(i, 1500.0);
                    const double angle = read->angleDegrees(i) * 3.14159265358979323846 / 180.0;
                    const test::SoundingError e = test::pointError(generator, side, slant, angle, kOffset);
                    // Soundings of the water column before the first return have no seafloor to match.
                    if (e.worldAngle < 10.0 || e.worldAngle > 75.0 || e.fromArray < 20.05) continue;
                    ASSERT_TRUE(e.valid) << slant;
                    ++compared;
                    EXPECT_LE(std::fabs(e.height), test::tolerance(slant))
                        << "ping " << number << " side " << side << " at " << e.worldAngle << " degrees";
                    if (expectNoFlags) {
                        EXPECT_EQ(read->soundings[i].flags, 0) << "side " << side << " at " << e.worldAngle;
                    }
                }
                EXPECT_GT(compared, 300) << "ping " << number << " side " << side;
            }
            // Quorvane pairs the two sides of the ping.
            for (const auto& m : messages) {
                SonarMessageHeader h;
                std::memcpy(&h, std::span<const uint8_t>(m.bytes).data(), sizeof h);
                post(makeMessage(h, std::span<const uint8_t>(m.bytes).subspan(kMessageHeaderSize)), MessageSourceBathyEngine);
            }
            EXPECT_FALSE(processor->bathyProcessor().holding()) << "ping " << number;
        }
        EXPECT_EQ(queueCount(queues.uncertaintyQueue()), kMeasuredPings);
    }

    qv::test::TempDir config;
    standin::EnginePeerStandin peer;
    std::unique_ptr<SondrelProgram> program;
};

TEST_F(BathymetryRoundTrip, FlatSeafloorComesBackAsTwoMessagesPerPingWithoutFlags) {
    checkRoundTrip(standin::ElementPingGenerator(scene()), true);
    EXPECT_EQ(program->records().calibrationsReceived.load(), 1u);
}

TEST_F(BathymetryRoundTrip, SlopingSeafloorComesBackAsThatPlane) {
    standin::ElementSceneSettings s = scene();
    s.acrossSlope = std::tan(5.0 * 3.14159265358979323846 / 180.0);
    checkRoundTrip(standin::ElementPingGenerator(s), false);
}

}  // namespace
}  // namespace qv::engine
