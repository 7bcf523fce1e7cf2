/*
 * Feeds hand-built control messages to a ControlDispatcher and reads back what each one changed in
 * the engine's records and in the situation. A parameter block is expected in the current block,
 * in the situation, and in the parameters, state and assembler of the channels; a calibration also
 * runs the callback given to the dispatcher. The fixture shares one set of records and one
 * situation between the messages of a test, so a later message starts from what the earlier ones
 * left. Messages that must change nothing are checked against that earlier state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "common/messages/MessageTypes.h"
#include "engine/control/ControlDispatcher.h"

namespace qv::engine {
namespace {

// The situation needs an output to be built with; this one answers -1 to every post, so nothing it
// sends leaves the test.
class NoOutput final : public EngineOutput {
public:
    int postEngineOutput(SonarMessagePtr) override { return -1; }
};

// The header is initialised first and its fields set afterwards, since the initialisation could
// otherwise overwrite them. The channel matters for calibrations, where it carries the side.
SonarMessagePtr control(uint16_t type, std::span<const uint8_t> body, uint8_t channel = 0) {
    SonarMessageHeader h;
    initMessageHeader(&h);
    h.type = type;
    h.session = SessionProgram;
    h.channel = channel;
    return makeMessage(h, body);
}

// The spacing is a float at bytes 36 to 39, so a body needs 40 bytes to hold it. A shorter one
// stays all zeros, which keeps the copy from writing past the vector's end.
SonarMessagePtr calibration(uint8_t side, float spacing, uint32_t bodySize = 136) {
    std::vector<uint8_t> body(bodySize, 0);
    if (bodySize >= 40) std::memcpy(body.data() + 36, &spacing, sizeof spacing);
    return control(ArrayCalibrationMessage, body, side);
}

class ControlDispatcherTest : public ::testing::Test {
protected:
    // The callback replaces the real calibration work: it counts its calls and gives the channel a
    // fresh table, so a test can tell from a non-null calibration that it ran. The remainder keeps
    // the index within the two sides: side 2 lands on 0.
    ControlDispatcherTest()
        : dispatcher(records, situation, [this](ChannelState& state, const SonarMessage& m) {
              ++applied;
              auto tables = std::make_shared<ArrayCalibration>();
              tables->sides[m.header.channel % 2].step = 0.01;
              state.setCalibration(tables);
          }) {}

    // Fields not set here are zero, and for some, such as DecimationFactor, zero is outside the
    // accepted range. Tests that need a usable value in force must fill those in themselves.
    static ProcessingParameterBlock sampleBlock() {
        ProcessingParameterBlock b{};
        b.Processing = 2;
        b.PortElementSpacing = 0.003f;
        b.StbdElementSpacing = 0.003f;
        b.PortArrayElements = 12;
        b.StbdArrayElements = 12;
        b.BoxcarFilterLength = 0.2f;
        return b;
    }

    // Members are built in this order: the situation needs the output, and the dispatcher needs
    // the records and the situation, so it stays last.
    EngineRecords records;
    NoOutput output;
    SituationState situation{output};
    int applied = 0;
    ControlDispatcher dispatcher;
};

TEST_F(ControlDispatcherTest, ParametersReachEveryChannelTheSituationAndEveryAssembler) {
    const ProcessingParameterBlock b = sampleBlock();
    dispatcher.dispatch(*control(BathyParametersMessage, b.bytes()));
    EXPECT_EQ(records.currentBlock.get(), b);
    EXPECT_EQ(situation.parameters.get(), b);
    for (int k = 0; k < kChannelCount; ++k) {
        EXPECT_EQ(records.channelParameters(k)->block.get(), b) << k;
        EXPECT_EQ(records.channelState(k)->block.get(), b) << k;
        EXPECT_EQ(records.assembler(k).parameters.get(), b) << k;
        EXPECT_TRUE(records.assembler(k).parametersReceived.load()) << k;
    }
}

// A block's field outside its range (the settings key's row, or the field's own) keeps the
// value in force everywhere the block goes; the block's other fields are taken.
TEST_F(ControlDispatcherTest, AFieldOutsideItsRangeKeepsTheValueInForce) {
    // Every field refused below first gets an accepted value here, so that keeping the value in
    // force can be told from falling back to zero.
    ProcessingParameterBlock usual = sampleBlock();
    usual.PortInstallAngle = usual.StbdInstallAngle = 30.0f;
    usual.maxProcessRange = 108.0f;
    usual.MinProcessingRange = 0.5f;
    usual.MaxAltitude = 50.0f;
    usual.SNRImprovementLevels = 3;
    usual.DecimationFactor = 1;
    usual.AmplitudeThreshold = 320;
    dispatcher.dispatch(*control(BathyParametersMessage, usual.bytes()));
    ASSERT_EQ(records.currentBlock.get(), usual);

    using B = ProcessingParameterBlock;
    const float nan = std::nanf("");
    // Sends one bad field at a time. The values are doubles cast to the field's own type, so an
    // integer field may only be given values its type can hold; anything else is undefined
    // behaviour in the cast.
    auto check = [&](const char* name, auto B::*field, std::initializer_list<double> values) {
        for (double v : values) {
            SCOPED_TRACE(testing::Message() << name << " " << v);
            B sent = usual;
            sent.*field = static_cast<std::remove_reference_t<decltype(sent.*field)>>(v);
            // Moving from 50 to 60 shows that the block was taken apart from the bad field, not
            // refused whole.
            sent.MaxAltitude = 60.0f;  // in range: taken
            dispatcher.dispatch(*control(BathyParametersMessage, sent.bytes()));
            B expected = usual;
            expected.MaxAltitude = 60.0f;
            EXPECT_EQ(records.currentBlock.get(), expected);
            EXPECT_EQ(records.channelParameters(0)->block.get(), expected);
            EXPECT_EQ(records.channelState(3)->block.get(), expected);
            EXPECT_EQ(records.assembler(0).parameters.get(), expected);
            EXPECT_EQ(situation.parameters.get(), expected);
            // Puts MaxAltitude back to 50, so the next value starts from the same block.
            dispatcher.dispatch(*control(BathyParametersMessage, usual.bytes()));
        }
    };
    check("BoxcarFilterLength", &B::BoxcarFilterLength, {-20.0, nan, INFINITY, -INFINITY, 1e30, 50.5});
    check("MinProcessingRange", &B::MinProcessingRange, {-1.0, nan, 1e30, 100.5});
    check("maxProcessRange", &B::maxProcessRange, {-1.0, 501.0, INFINITY, nan});
    check("PortElementSpacing", &B::PortElementSpacing, {0.0, 0.2, nan});
    check("PortInstallAngle", &B::PortInstallAngle, {0.0, 91.0, -INFINITY});
    check("manualAltitude", &B::manualAltitude, {-1.0, 1e30});
    check("DecimationFactor", &B::DecimationFactor, {0.0, 101.0, -2147483648.0});
    check("SNRImprovementLevels", &B::SNRImprovementLevels, {2.0, 7.0, 0.0});
    check("AmplitudeThreshold", &B::AmplitudeThreshold, {-32.0, 32001.0});
    check("PortArrayElements", &B::PortArrayElements, {7.0, 17.0, 255.0});
    check("Processing", &B::Processing, {3.0, 65535.0});
    check("SNRThreshold", &B::SNRThreshold, {32.0, 255.0});
}

TEST_F(ControlDispatcherTest, OptionsSetTheSwitchesAndSourcesButNotOsdOrMtw) {
    // 77 and 78 appear in no other entry, so finding either in any sentence kind's source would
    // mean that the OSD or MTW entry had been used.
    AuxSensorSelection e{};
    e[AuxPitchRoll] = 5;
    e[AuxRMC] = 3;
    e[AuxGGU] = 7;
    e[AuxHeavea] = 9;
    e[AuxOSD] = 77;
    e[AuxMTW] = 78;
    dispatcher.dispatch(*control(BathyOptionsMessage, e.bytes()));
    EXPECT_TRUE(situation.switchOn(SourceSwitch::PitchRoll));
    for (auto s : {SourceSwitch::Pressure, SourceSwitch::Altitude, SourceSwitch::NMEA, SourceSwitch::SoundSpeed,
                   SourceSwitch::Comprehensive})
        EXPECT_FALSE(situation.switchOn(s));
    EXPECT_EQ(situation.source(SentenceKind::RMC), 3);
    EXPECT_EQ(situation.source(SentenceKind::GGU), 7);
    EXPECT_EQ(situation.source(SentenceKind::HEAVEA), 9);
    for (int k = 0; k < kSentenceKindCount; ++k) {
        EXPECT_NE(situation.source(static_cast<SentenceKind>(k)), 77);
        EXPECT_NE(situation.source(static_cast<SentenceKind>(k)), 78);
    }
}

TEST_F(ControlDispatcherTest, CalibrationSpacingIsTakenOnlyInRangeAndOnlyForBothSides) {
    dispatcher.dispatch(*control(BathyParametersMessage, sampleBlock().bytes()));
    struct Row {
        uint8_t side;
        float spacing;
        float port, starboard;  // in the current block afterwards
        // The rows build on each other: each expects the spacings left by the rows before it, and
        // the count is a running total. An out-of-range spacing still counts (0.2 makes it 3),
        // while side 2 leaves it at 4.
        uint32_t counted;
    } rows[] = {
        {0, 0.0031f, 0.0031f, 0.003f, 1},
        {1, 0.0029f, 0.0031f, 0.0029f, 2},
        {0, 0.2f, 0.0031f, 0.0029f, 3},
        {1, std::nanf(""), 0.0031f, 0.0029f, 4},
        {2, 0.0011f, 0.0031f, 0.0029f, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.spacing);
        // Cleared before each row, so that a mark seen afterwards comes from this row's message.
        for (int k = 0; k < kChannelCount; ++k) records.assembler(k).parametersReceived.store(false);
        applied = 0;
        dispatcher.dispatch(*calibration(r.side, r.spacing));
        const ProcessingParameterBlock current = records.currentBlock.get();
        EXPECT_FLOAT_EQ(current.PortElementSpacing, r.port);
        EXPECT_FLOAT_EQ(current.StbdElementSpacing, r.starboard);
        EXPECT_EQ(records.calibrationsReceived.load(), r.counted);
        // Whatever the side, the block goes to every channel and every assembler is marked.
        EXPECT_EQ(applied, kChannelCount);
        for (int k = 0; k < kChannelCount; ++k) {
            EXPECT_EQ(records.channelParameters(k)->block.get(), current);
            EXPECT_EQ(records.assembler(k).parameters.get(), current);
            EXPECT_TRUE(records.assembler(k).parametersReceived.load());
        }
    }
}

TEST_F(ControlDispatcherTest, AResetClearsTheTablesAndOnlyChannelZerosSensorCounts) {
    // One side's calibration gives every channel a table; channel 3 is checked so that the null
    // after the reset means it was cleared.
    dispatcher.dispatch(*calibration(0, 0.003f));
    ASSERT_NE(records.channelState(3)->calibration(), nullptr);
    records.assembler(0).pingsSinceReset.store(25);
    for (int k = 0; k < 2; ++k) {
        records.statistics[static_cast<size_t>(k)].autoThresholdEvents.store(4);
        records.statistics[static_cast<size_t>(k)].soundSpeedAgePings.store(5);
        records.statistics[static_cast<size_t>(k)].attitudeAgePings.store(6);
    }
    dispatcher.dispatch(*control(BathyResetMessage, std::vector<uint8_t>(256, 0)));
    for (int k = 0; k < kChannelCount; ++k) {
        EXPECT_EQ(records.channelState(k)->calibration(), nullptr) << k;
        EXPECT_TRUE(records.assembler(k).parametersReceived.load());
    }
    EXPECT_EQ(records.assembler(0).pingsSinceReset.load(), 0);
    EXPECT_EQ(records.statistics[0].autoThresholdEvents.load(), 0u);
    EXPECT_EQ(records.statistics[0].soundSpeedAgePings.load(), 0u);
    // Stays at 6 even on channel 0: the reset clears the threshold events and the sound speed age,
    // but not the attitude age.
    EXPECT_EQ(records.statistics[0].attitudeAgePings.load(), 6u);
    EXPECT_EQ(records.statistics[1].autoThresholdEvents.load(), 4u);
    EXPECT_EQ(records.statistics[1].soundSpeedAgePings.load(), 5u);
}

TEST_F(ControlDispatcherTest, AShutdownRequestsTheClose) {
    EXPECT_FALSE(records.closeRequested.load());
    dispatcher.dispatch(*control(ShutdownMessage, std::vector<uint8_t>(4, 0)));
    EXPECT_TRUE(records.closeRequested.load());
}

// Bodies shorter than what they are read for are ignored; AddressSanitizer sees every read.
TEST_F(ControlDispatcherTest, ShortBodiesAreIgnored) {
    const ProcessingParameterBlock before = records.currentBlock.get();
    const ProcessingParameterBlock b = sampleBlock();
    dispatcher.dispatch(*control(BathyParametersMessage, b.bytes().first(131)));
    AuxSensorSelection e{};
    dispatcher.dispatch(*control(BathyOptionsMessage, e.bytes().first(127)));
    // 39 bytes end one short of the spacing's last byte.
    dispatcher.dispatch(*calibration(0, 0.0031f, 39));
    EXPECT_EQ(records.currentBlock.get(), before);
    EXPECT_FALSE(records.assembler(0).parametersReceived.load());
    // The short options body is all zeros; had it been read, the switch would be off and the RMC
    // source no longer 256.
    EXPECT_TRUE(situation.switchOn(SourceSwitch::PitchRoll));
    EXPECT_EQ(situation.source(SentenceKind::RMC), 256);
    EXPECT_EQ(records.calibrationsReceived.load(), 0u);
    EXPECT_EQ(applied, 0);
}

}  // namespace
}  // namespace qv::engine
