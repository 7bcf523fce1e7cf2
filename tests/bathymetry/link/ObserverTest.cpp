// The two bus observers of the engine link: what goes to the engine and when, the band and
// TVG that follow the pings, the automatic bin size from the engine's altitudes, the launch
// while the engine is absent and the status poller of the remote topside types.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "bathymetry/link/BathyInterfaceProcessor.h"
#include "bathymetry/link/BathyInterfaceProcessorPost.h"
#include "tests/bathymetry/link/LinkMessages.h"
#include "tests/bathymetry/link/LinkRig.h"

namespace qv::test {
namespace {

// Takes over the message and only queues it: the observers run later on the bus's own thread, so a
// caller has to wait for an effect before checking it. The ASSERT ends this helper alone, and a
// test whose message was refused runs on until its next wait fails.
void post(MessageProcessor& bus, SonarMessagePtr m, int32_t source) {
    ASSERT_EQ(bus.postMessage(std::move(m), source), kPostQueued);
}

TEST(BathyInterfaceProcessor, PingsGoToTheEngineAndTheirFrequencyChoosesTheBand) {
    LinkRig rig;
    rig.startWithEngine();
    EngineStandin& engine = *rig.engine;
    MessageProcessor& bus = rig.network.sonarInputBus();
    post(bus, elementPing(455), MessageSourceSonarData);
    ASSERT_TRUE(waitUntil([&] { return engine.receivedCount(EngineSide::Pings, SonarDataMessage) == 1; }));
    // The parameters are read as soon as the ping has arrived at the engine, so this relies on the
    // observer settling the band no later than it forwards the ping that chose it.
    BathyParameters p = rig.state.getParameters();
    EXPECT_EQ(p.frequencyBand, 540);
    EXPECT_NEAR(p.arrayFrequency, 455.0f, 0.01f);
    EXPECT_EQ(p.block.tvgPer100m, 50) << "TVG source 1 follows the band";

    // Within 20 % nothing is re-evaluated; playback forces it even at the same frequency.
    p.frequencyBand = 120;
    // The band is put to 120 by hand as a marker. 460 kHz is about 1 % from 455, so the marker
    // must survive that ping. Only a real re-evaluation, which the playback ping brings, can turn
    // it back into 540.
    rig.state.setParameters(p);
    post(bus, elementPing(460), MessageSourceSonarData);
    ASSERT_TRUE(waitUntil([&] { return engine.receivedCount(EngineSide::Pings, SonarDataMessage) == 2; }));
    EXPECT_EQ(rig.state.getParameters().frequencyBand, 120);
    post(bus, elementPing(455), MessageSourcePlayback);
    ASSERT_TRUE(waitUntil([&] { return engine.receivedCount(EngineSide::Pings, SonarDataMessage) == 3; }));
    EXPECT_EQ(rig.state.getParameters().frequencyBand, 540);
    EXPECT_EQ(rig.link->processor()->inputKind(), 1);

    // Side-scan pings, other sources and the results themselves are not forwarded.
    post(bus, elementPing(455, SubsystemSideScan0), MessageSourceSonarData);
    post(bus, elementPing(455), MessageSourceDisplay);
    post(bus, elementPing(455), MessageSourceBathyEngine);
    // A ping that does go out closes the series. It is queued behind the three that must not, so a
    // fourth arrival at the engine means the bus is past them. The bus itself has then carried all
    // seven: three before and four here.
    post(bus, elementPing(455), MessageSourceSonarData);
    ASSERT_TRUE(waitUntil([&] { return engine.receivedCount(EngineSide::Pings, SonarDataMessage) == 4; }));
    EXPECT_EQ(rig.onInput.seen(SonarDataMessage).size(), 7u) << "every ping reaches the bus's other observers";
}

// Empty frequency fields read as 0 kHz: no measurement of the array's frequency.
TEST(BathyInterfaceProcessor, APingWithoutFrequencyIsForwardedButLeavesTheBand) {
    LinkRig rig(41, "localProcessor=0\nFrequency=540\n");
    rig.startWithEngine();
    EngineStandin& engine = *rig.engine;
    MessageProcessor& bus = rig.network.sonarInputBus();
    // The stored 540 kHz setting has to be in force before the first ping. Otherwise the checks
    // below could not tell a band that was kept from one that was chosen anew.
    const BathyParameters loaded = rig.state.getParameters();
    ASSERT_EQ(loaded.frequencyBand, 540);
    ASSERT_EQ(loaded.tvgSource, BathyParameters::kTvgByBand);
    ASSERT_EQ(loaded.block.tvgPer100m, 50);
    const int32_t changes = rig.state.getChangeCount();
    // Every connection opens with the parameters, and on a busy machine a connection can be
    // taken up again at any time: what the engine got is judged by what it carries, not by count.
    auto everyParameterMessageCarriesTheLoadedBlock = [&] {
        // An empty list also gives true, so the caller first waits until at least one parameters
        // message is in. The size is checked before first<>() because taking a fixed-length part
        // of a shorter span is undefined.
        for (const EngineReceived& r : engine.received(EngineSide::Control)) {
            if (r.type() != BathyParametersMessage) continue;
            if (r.body().size() != kBathyParametersBodySize) return false;
            if (!(ProcessingParameterBlock::fromBytes(r.body().first<kBathyParametersBodySize>()) == loaded.block))
                return false;
        }
        return true;
    };

    // The first ping from the sonar re-evaluates the band whatever the frequency it carries.
    post(bus, elementPing(0), MessageSourceSonarData);
    ASSERT_TRUE(waitUntil([&] { return engine.receivedCount(EngineSide::Pings, SonarDataMessage) == 1; }))
        << "still forwarded";
    BathyParameters p = rig.state.getParameters();
    EXPECT_EQ(p.frequencyBand, 540);
    EXPECT_EQ(p.block.tvgPer100m, 50);
    EXPECT_EQ(p.block.tvgLimit, loaded.block.tvgLimit);
    // The change count is what shows that a rewrite with equal values did not happen either: the
    // band and TVG alone would look the same after one.
    EXPECT_EQ(rig.state.getChangeCount(), changes) << "nothing new for the engine";
    ASSERT_TRUE(waitUntil([&] { return engine.receivedCount(EngineSide::Control, BathyParametersMessage) > 0; }));
    EXPECT_TRUE(everyParameterMessageCarriesTheLoadedBlock());

    // A real frequency still moves the band after the empty one: 120 kHz brings band 120 and its
    // TVG of 14. The next empty ping must then keep 120, not fall back to the 540 that was loaded.
    post(bus, elementPing(120), MessageSourceSonarData);
    ASSERT_TRUE(waitUntil([&] { return engine.receivedCount(EngineSide::Pings, SonarDataMessage) == 2; }));
    p = rig.state.getParameters();
    EXPECT_EQ(p.frequencyBand, 120);
    EXPECT_EQ(p.block.tvgPer100m, 14);
    post(bus, elementPing(0), MessageSourceSonarData);
    ASSERT_TRUE(waitUntil([&] { return engine.receivedCount(EngineSide::Pings, SonarDataMessage) == 3; }));
    EXPECT_EQ(rig.state.getParameters().frequencyBand, 120) << "pings with and without the fields do not toggle";
}

TEST(BathyInterfaceProcessor, AfterACalibrationRecordWithoutFrequencyThePingsStillChooseTheBand) {
    LinkRig rig;
    rig.startWithEngine();
    EngineStandin& engine = *rig.engine;
    MessageProcessor& bus = rig.network.sonarInputBus();
    post(bus, elementPing(120), MessageSourceSonarData);
    ASSERT_TRUE(waitUntil([&] { return engine.receivedCount(EngineSide::Pings, SonarDataMessage) == 1; }));
    ASSERT_EQ(rig.state.getParameters().frequencyBand, 120);
    // The record is accepted although its frequency is NaN. Each ordered comparison with NaN is
    // false, so a NaN kept as the reference for later pings could stop a change of frequency from
    // ever being noticed. The 455 kHz ping below shows that the change from 120 is still seen.
    ASSERT_TRUE(rig.state.takeArrayCalibration(
        *sonarCalibration(static_cast<uint8_t>(rig.state.arraySubsystem()), 0, std::nanf(""))));
    EXPECT_EQ(rig.state.getParameters().frequencyBand, 120);
    post(bus, elementPing(455), MessageSourceSonarData);
    ASSERT_TRUE(waitUntil([&] { return engine.receivedCount(EngineSide::Pings, SonarDataMessage) == 2; }));
    EXPECT_EQ(rig.state.getParameters().frequencyBand, 540);
}

TEST(BathyInterfaceProcessor, WithProcessingOffNothingGoesUntilASlotPings) {
    LinkRig rig;
    rig.startWithEngine();
    EngineStandin& engine = *rig.engine;
    MessageProcessor& bus = rig.network.sonarInputBus();
    // The block is read, changed and written back whole, so that the fields other than Processing
    // keep their values.
    ProcessingParameterBlock b = rig.state.getProcessingBlock();
    b.Processing = 0;
    rig.state.setProcessingBlock(b);
    SonarMessagePtr sentence = makeMessage(NmeaTextMessage, 20, CommandReply);
    post(bus, elementPing(455), MessageSourceSonarData);
    // Posting gives the message away, so a copy goes out each time and the original stays for the
    // second round.
    post(bus, copyMessage(*sentence), MessageSourceSensor);
    // The sentence was queued after the ping, so once the recorder has it the bus has reached both
    // while no slot was pinging. Turning slot 2 on earlier could let the first sentence through
    // and spoil the count of one below.
    ASSERT_TRUE(waitUntil([&] { return rig.onInput.seen(NmeaTextMessage).size() == 1; }));
    rig.setSonarOn(2, true);
    post(bus, copyMessage(*sentence), MessageSourceSensor);
    post(bus, elementPing(455), MessageSourceSonarData);
    ASSERT_TRUE(waitUntil([&] { return engine.receivedCount(EngineSide::Pings, NmeaTextMessage) == 1; }));
    // A count of zero says something only after the pings have come through the bus, hence the
    // wait for both before it is checked.
    ASSERT_TRUE(waitUntil([&] { return rig.onInput.seen(SonarDataMessage).size() == 2; }));
    EXPECT_EQ(engine.receivedCount(EngineSide::Pings, SonarDataMessage), 0u) << "pings need processing on";
}

TEST(BathyInterfaceProcessor, APlayedFilesResetClearsTheSonarsRecordsAndResetsTheEngine) {
    LinkRig rig;
    rig.startWithEngine();
    // The link sends two resets of its own in its first quiet passes. With those out of the way, a
    // third can only come from the played file's reset.
    ASSERT_TRUE(waitUntil([&] { return rig.engine->receivedCount(EngineSide::Control, BathyResetMessage) >= 2; }));
    // The sonar's own array information and one side's calibration, as the live sonar sends them.
    SonarMessagePtr info = makeMessage(ArrayInfoMessage, kArrayInformationBlockSize, CommandReply);
    info->header.subsystem = static_cast<uint8_t>(rig.state.arraySubsystem());
    ASSERT_TRUE(rig.state.takeArrayInformation(*info));
    ASSERT_TRUE(rig.state.takeArrayCalibration(*sonarCalibration(info->header.subsystem, 0, 455)));
    // Both records must be there first, or finding them gone after the reset would prove nothing.
    ASSERT_NE(rig.state.copyArrayInformationMessage(), nullptr);
    ASSERT_NE(rig.state.copyCalibrationMessage(0), nullptr);

    const int32_t resets = rig.state.getResetRequests();
    post(rig.network.sonarInputBus(), makeMessage(BathyResetMessage, kPathBodySize, CommandPlaybackStart),
         MessageSourcePlayback);
    ASSERT_TRUE(waitUntil([&] { return rig.state.getResetRequests() == resets + 1; }));
    EXPECT_EQ(rig.state.copyArrayInformationMessage(), nullptr) << "the file brings its own records";
    EXPECT_EQ(rig.state.copyCalibrationMessage(0), nullptr);
    ASSERT_TRUE(waitUntil([&] { return rig.engine->receivedCount(EngineSide::Control, BathyResetMessage) >= 3; }));
}

// One source of the TVG with the two bytes expected in the engine's block after a ping.
struct TvgCase {
    int32_t source;
    uint8_t tvg;
    uint8_t limit;
};

TEST(BathyInterfaceProcessor, TheTvgBytesFollowTheirSource) {
    LinkRig rig;
    rig.store.updateChannel(2, [](DisplayChannelSettings& channel) {  // the low frequency's display channel
        channel.TVG = 300;
        channel.TVGLimit = 40;
    });
    // No engine is connected here: the processor's observer is called directly on the test's
    // thread, so its result can be read at once without a wait.
    rig.link->createProcessor();
    // Source 0 gives no TVG, source 1 the 50 of the band that 455 kHz chooses, source 2 the
    // display channel's values and source 3 the manual 9. The channel's 300 does not fit a byte
    // and ends at 255 instead of wrapping to 44. The limit is the manual 55 except for source 2,
    // which brings the channel's 40.
    for (const TvgCase c : {TvgCase{0, 0, 55}, TvgCase{1, 50, 55}, TvgCase{2, 255, 40}, TvgCase{3, 9, 55}}) {
        SCOPED_TRACE(c.source);
        BathyParameters p = rig.state.getParameters();
        p.tvgSource = c.source;
        p.manualTvg = 9;
        p.manualTvgLimit = 55;
        // None of the cases expects 1, so a byte left untouched shows up. The ping's frequency is
        // the same each time, so the bytes have to follow the source without a change of band.
        p.block.tvgPer100m = 1;
        rig.state.setParameters(p);
        rig.link->processor()->process(elementPing(455).get(), MessageSourceSonarData, 0);
        const ProcessingParameterBlock b = rig.state.getProcessingBlock();
        EXPECT_EQ(b.tvgPer100m, c.tvg);
        EXPECT_EQ(b.tvgLimit, c.limit);
    }
}

// The automatic bin size, on the displayBus partner alone.
class AutomaticBinSize : public ::testing::Test {
protected:
    // The services are built from the rig's members, so the rig must be declared before the
    // observer. It is then constructed first and destroyed last, and the references stay valid
    // throughout.
    AutomaticBinSize() : post(services()) {
        rig.binning.AutoDistanceBinningDepth = 1;
        // 2000 samples of 66667 ns at 1500 m/s: a slant range of 100 m.
        post.process(sideScanPing(SubsystemSideScan0, 2000, 66667).get(), MessageSourceDisplay, 0);
    }
    BathyLinkServices services() {
        return {rig.state, rig.basics.app, rig.network, *rig.sonar, rig.store, rig.binning, rig.basics.general,
                rig.storage, rig.basics.clock, rig.launcher};
    }
    // Handles the altitude on the calling thread, so the settings can be checked right after it.
    // The second is the time the averaging goes by, and the tests count it upwards.
    void altitude(uint32_t second, float metres) {
        post.process(altitudeResult(second, metres).get(), MessageSourceBathyEngine, 0);
    }

    LinkRig rig;
    BathyInterfaceProcessorPost post;
};

TEST_F(AutomaticBinSize, TheAltitudeAtTheRangeGivesTheBinAndTheSwath) {
    // 2000 × 66667 ns is 0.133334 s there and back; times 1500 m/s and halved, that is 100.0005 m,
    // which is why a small tolerance is allowed.
    EXPECT_NEAR(post.range(), 100.0f, 0.01f);
    const int32_t changes = rig.binning.changeCount.load();
    altitude(100, 20);
    // The figures fit a swath split into 800 bins: 2 × √(100² − 20²) = 195.96 m, or 0.2449 m a
    // bin, cut to whole centimetres as 0.24. The swath is then set from the cut size, 800 × 0.24 =
    // 192 m.
    EXPECT_FLOAT_EQ(rig.binning.distanceBinSize.load(), 0.24f);
    EXPECT_FLOAT_EQ(rig.binning.swathWidth.load(), 192.0f);
    EXPECT_EQ(rig.binning.changeCount.load(), changes + 1);
    EXPECT_FLOAT_EQ(rig.state.getProcessingBlock().MaxCrossTrackAverage, 0.24f) << "the engine averages one bin";
    altitude(101, 20);
    EXPECT_EQ(rig.binning.changeCount.load(), changes + 1) << "the same size changes nothing";

    // With the gate on, the swath is 10 times the altitude, 200 m, and 200 / 800 gives 0.25 m.
    // This is wider than the 195.96 m from the range, so here the gate takes the place of that
    // width and does not merely cap it.
    rig.binning.EnableMaxSwathGate = 1;
    rig.binning.maxSwathGate = 10;
    altitude(102, 20);
    EXPECT_FLOAT_EQ(rig.binning.distanceBinSize.load(), 0.25f);
    EXPECT_FLOAT_EQ(rig.binning.swathWidth.load(), 200.0f);
}

// A corrupt altitude (a played-back file, a hand-made record) neither reaches the bin size and
// the engine's block nor stays in the average.
TEST_F(AutomaticBinSize, AnAltitudeThatIsNoNumberChangesNothing) {
    altitude(100, 20);
    altitude(101, 22);
    const float bin = rig.binning.distanceBinSize.load(), swath = rig.binning.swathWidth.load();
    const int32_t changes = rig.binning.changeCount.load();
    const int32_t blockChanges = rig.state.getChangeCount();
    const ProcessingParameterBlock block = rig.state.getProcessingBlock();
    // The reference itself must be finite, or an unchanged block could already hold the damage
    // this test looks for.
    ASSERT_TRUE(std::isfinite(block.MaxCrossTrackAverage));
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()}) {
        altitude(102, bad);
        EXPECT_FLOAT_EQ(rig.binning.distanceBinSize.load(), bin) << bad;
        EXPECT_FLOAT_EQ(rig.binning.swathWidth.load(), swath) << bad;
        EXPECT_EQ(rig.binning.changeCount.load(), changes) << bad;
        EXPECT_EQ(rig.state.getChangeCount(), blockChanges) << bad;
        const ProcessingParameterBlock now = rig.state.getProcessingBlock();
        // Comparing bytes covers the whole block, including differences that == hides, such as 0
        // and -0.
        EXPECT_EQ(std::memcmp(&now, &block, sizeof block), 0) << bad;
    }
    altitude(103, 21);  // the average of 20, 22 and 21, as if nothing else had come
    // The mean is 21 m both before and after: 2 × √(100² − 21²) / 800 = 0.2444, again 0.24. A NaN
    // left in the sum would make this mean NaN too.
    EXPECT_FLOAT_EQ(rig.binning.distanceBinSize.load(), bin);
    EXPECT_FLOAT_EQ(rig.state.getProcessingBlock().MaxCrossTrackAverage, bin);
}

TEST_F(AutomaticBinSize, AltitudesNearTheRangeOrWithoutTheSettingChangeNothing) {
    // 0.3 is a marker that neither altitude would produce, so it stays only if nothing was
    // applied. 86 m fails on the 85 m limit for a range of 100 m, and the 20 m that follows fails
    // on the setting alone.
    rig.binning.distanceBinSize = 0.3f;
    altitude(100, 86);  // above 85 % of the range
    EXPECT_FLOAT_EQ(rig.binning.distanceBinSize.load(), 0.3f);
    rig.binning.AutoDistanceBinningDepth = 0;
    altitude(101, 20);
    EXPECT_FLOAT_EQ(rig.binning.distanceBinSize.load(), 0.3f);
    rig.binning.AutoDistanceBinningDepth = 1;
    rig.binning.EnableMaxSwathGate = 1;
    rig.binning.maxSwathGate = 2;
    // Twice 20 m is a swath of 40 m, or 0.05 m a bin. The size stops at 0.1 m, and the swath
    // follows the size actually used: 800 × 0.1 = 80 m.
    altitude(102, 20);  // a raw size below 10 cm
    EXPECT_FLOAT_EQ(rig.binning.distanceBinSize.load(), 0.1f);
    EXPECT_FLOAT_EQ(rig.binning.swathWidth.load(), 80.0f);
    BathyEnvironmentBody environment;
    environment.flags = kBathySoundSpeedValid;
    environment.soundSpeed = 1400;
    post.process(makeEngineResult(BathyEnvironmentMessage, environment, 0).get(), MessageSourceBathyEngine, 0);
    EXPECT_FLOAT_EQ(post.soundSpeed(), 1400.0f);
}

// The engine's sound speed is taken only within the speeds a ping's is: one outside (no
// number, an infinity, 1e30, a negative one) leaves the range, and with it the bin size, as
// they were.
TEST_F(AutomaticBinSize, ASoundSpeedOutsideTheUsableRangeLeavesTheRange) {
    // 1399 and 1701 lie just outside the limits, while the test before shows 1400 itself being
    // taken. The valid flag is set each time, so the value alone must cause the refusal.
    for (const float speed : {std::nanf(""), INFINITY, 1e30f, 1399.0f, 1701.0f, -1500.0f}) {
        SCOPED_TRACE(speed);
        BathyEnvironmentBody environment;
        environment.flags = kBathySoundSpeedValid;
        environment.soundSpeed = speed;
        post.process(makeEngineResult(BathyEnvironmentMessage, environment, 0).get(), MessageSourceBathyEngine, 0);
        EXPECT_FLOAT_EQ(post.soundSpeed(), 1500.0f);
        // The range is worked out from a ping, so another one is needed to show that the refused
        // speed does not enter the calculation.
        post.process(sideScanPing(SubsystemSideScan0, 2000, 66667).get(), MessageSourceDisplay, 0);
        EXPECT_NEAR(post.range(), 100.0f, 0.01f);
    }
}

// The engine passes the altimeter's reading on with its valid bit whatever its sign or value.
TEST_F(AutomaticBinSize, AnAltitudeThatIsNoHeightAboveTheSeafloorIsNeitherAveragedNorApplied) {
    altitude(100, 20);
    ASSERT_FLOAT_EQ(rig.binning.distanceBinSize.load(), 0.24f);
    const int32_t binningChanges = rig.binning.changeCount.load();
    const int32_t stateChanges = rig.state.getChangeCount();
    for (const float metres : {-300.0f, 0.0f, std::nanf(""), INFINITY, -INFINITY}) {
        SCOPED_TRACE(metres);
        altitude(101, metres);
        EXPECT_FLOAT_EQ(rig.binning.distanceBinSize.load(), 0.24f);
        EXPECT_FLOAT_EQ(rig.binning.swathWidth.load(), 192.0f);
        EXPECT_FLOAT_EQ(rig.state.getProcessingBlock().MaxCrossTrackAverage, 0.24f);
        EXPECT_EQ(rig.binning.changeCount.load(), binningChanges);
        EXPECT_EQ(rig.state.getChangeCount(), stateChanges);
    }
    // Within the same 3 s: averaged with the first 20 m only (with the -300 m it would give 0.16 m).
    altitude(102, 60);
    EXPECT_FLOAT_EQ(rig.binning.distanceBinSize.load(), 0.22f);
    EXPECT_FLOAT_EQ(rig.state.getProcessingBlock().MaxCrossTrackAverage, 0.22f);
}

TEST(BathyEngineLaunch, WhileTheEngineIsAbsentALaunchIsTriedNowAndThenNeverWhileOneRuns) {
    // The clock is declared before the rig so that it outlives the rig's threads, which pause on
    // it.
    FakeClock clock;
    ScopedClock scoped(clock);
    LinkRig rig(41, "localProcessor=1\n");
    rig.state.start();  // the processor and the first launch
    EXPECT_EQ(rig.launcher.launches.load(), 1);
    MessageProcessor& bus = rig.network.sonarInputBus();
    // Posts n pings and waits until the recorder has them all, which shows that an absent engine
    // does not hold up the bus.
    auto pings = [&](int n) {
        const size_t before = rig.onInput.seen(SonarDataMessage).size();
        for (int i = 0; i < n; ++i) post(bus, elementPing(455), MessageSourceSonarData);
        ASSERT_TRUE(waitUntil([&] { return rig.onInput.seen(SonarDataMessage).size() == before + n; }))
            << "no ping waits on the engine";
    };
    pings(5);
    EXPECT_EQ(rig.launcher.launches.load(), 1) << "not again before the spacing";
    // The clock moves by exactly the spacing, which is already enough for another try. Five pings
    // still bring one launch, since the first of them starts the spacing anew. The launcher
    // reports success but leaves the engine absent, so only the spacing holds back the rest.
    clock.advance(LinkRig::kRelaunchSpacingMs);
    pings(5);
    EXPECT_EQ(rig.launcher.launches.load(), 2);
    rig.launcher.running = true;
    // The spacing has passed again, so the running engine is the only thing left that can prevent
    // a launch.
    clock.advance(LinkRig::kRelaunchSpacingMs);
    pings(5);
    EXPECT_EQ(rig.launcher.launches.load(), 2) << "an engine window is open";
    rig.state.stop();
}

TEST(BathyStatusPoller, ARemoteTopsideGetsTheParametersOncePerChange) {
    LinkRig rig(52, "");
    EXPECT_EQ(rig.state.isLocalProcessor(), 0);
    rig.state.start();
    ASSERT_TRUE(waitUntil([&] { return rig.onCommands.seen(BathyProcessingStateMessage).size() == 1; }));
    EXPECT_FALSE(rig.link->interfaceState().port(BathyLink::Control)) << "no engine link on this type";
    EXPECT_EQ(rig.launcher.launches.load(), 0);
    ProcessingParameterBlock b = rig.state.getProcessingBlock();
    b.MaxOutputAngle = 70;
    rig.state.setProcessingBlock(b);
    ASSERT_TRUE(waitUntil([&] { return rig.onCommands.seen(BathyProcessingStateMessage).size() == 2; }));
    // The selection is written back unchanged and still brings a message: setting it counts as a
    // change whether or not the values differ.
    AuxSensorSelection aux = rig.state.getAuxSelection();
    rig.state.setAuxSelection(aux);
    ASSERT_TRUE(waitUntil([&] { return rig.onCommands.seen(BathyProcessingStateMessage).size() == 3; }));
    // The stop comes before the last count, so that no thread can add a message afterwards and
    // three is final: one at the start and one for each of the two changes.
    rig.state.stop();
    EXPECT_EQ(rig.onCommands.seen(BathyProcessingStateMessage).size(), 3u);
    EXPECT_FALSE(rig.link->threadsRunning());
}

}  // namespace
}  // namespace qv::test
