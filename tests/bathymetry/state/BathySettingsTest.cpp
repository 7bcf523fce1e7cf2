// Section "Bathymetric": what an empty section gives per model, every range rule, the key
// renamed between save and load, a loaded sensor selection counted as a change, save then load,
// and the derived range, gates and DirectPath.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "core/settings/GeneralSettings.h"
#include "core/sonarif/SonarIF.h"
#include "tests/bathymetry/state/StateFixture.h"
#include "tests/core/sonar/SonarTestSupport.h"

namespace qv::test {
namespace {

// Each test runs a bathymetry state against a settings file that the fixture writes afresh.
// useType replaces the application, binning settings and state together, and the values appear
// only once loadSettings has read the file, so each check follows that order. Expected numbers are
// those of the record after loading, where some keys are scaled, masked or replaced. The later
// tests follow a loaded value outwards: into a second state through the file, into the binning
// gates and their bus message, and as DirectPath into a sonar facade whose commands are recorded.
class BathySettingsTest : public StateFixture {};

// One row of what differs between models; values asserted as plain literals in the test hold for
// each listed type. The offset is checked on the port side only, while the element count is
// checked on both sides.
struct TypeDefaults {
    int type;
    uint16_t processing;
    float minRange;
    uint8_t elements;
    float offset;
    uint8_t localProcessor;
};

TEST_F(BathySettingsTest, AnEmptySectionGivesEachModelsDefaults) {
    for (const TypeDefaults& d : {TypeDefaults{41, 1, 0.5f, 10, 0.0808511f, 1}, TypeDefaults{54, 2, 0.5f, 10, 0.0808511f, 1},
                                  TypeDefaults{50, 1, 5.0f, 10, 0.0808511f, 1}, TypeDefaults{69, 2, 5.0f, 10, 0.0808511f, 1},
                                  TypeDefaults{72, 2, 5.0f, 10, 0.0808511f, 0}, TypeDefaults{27, 1, 0.5f, 8, 0.111252f, 1}}) {
        SCOPED_TRACE(d.type);
        useType(d.type);
        // With no text given, useType writes a file without even the section header, so what is
        // read back here comes from the defaults alone.
        state->loadSettings();
        const BathyParameters p = state->getParameters();
        const ProcessingParameterBlock& b = p.block;
        EXPECT_EQ(b.Processing, d.processing);
        EXPECT_EQ(p.processingCopy, d.processing);
        EXPECT_EQ(b.ProcessingFlags, 40);
        EXPECT_FLOAT_EQ(b.PortInstallAngle, 30.0f);
        EXPECT_FLOAT_EQ(b.StbdInstallAngle, 30.0f);
        EXPECT_FLOAT_EQ(b.MinProcessingRange, d.minRange);
        EXPECT_FLOAT_EQ(b.MinAltitude, -5.0f);
        EXPECT_FLOAT_EQ(b.MaxAltitude, 50.0f);
        EXPECT_FLOAT_EQ(b.PortElementSpacing, 0.00315f);
        EXPECT_FLOAT_EQ(b.StbdElementSpacing, 0.00315f);
        EXPECT_EQ(b.PortArrayElements, d.elements);
        EXPECT_EQ(b.StbdArrayElements, d.elements);
        EXPECT_FLOAT_EQ(b.PortHorizontalOffset, d.offset);
        EXPECT_EQ(b.AmplitudeThreshold, 320);
        EXPECT_EQ(b.SNRImprovementLevels, 3);
        EXPECT_EQ(b.AltitudeDataSource, 3);
        EXPECT_EQ(b.tvgLimit, 60);
        EXPECT_EQ(b.tvgPer100m, 50) << "band 540";
        EXPECT_FLOAT_EQ(b.IntensityFilterFactor, 0.0f) << "only the 230 kHz band uses it";
        EXPECT_FLOAT_EQ(p.MaxSwath, 150.0f);
        // Derived, not read: the slant range to the edge of half the swath at the greatest
        // altitude, plus a fifth. With MaxSwath 150 and MaxAltitude 50 that is sqrt(50² + 75²) *
        // 1.2 = 90.14 * 1.2 = 108.17.
        EXPECT_NEAR(b.maxProcessRange, 108.17f, 0.005f);
        EXPECT_EQ(p.frequencyBand, 540);
        EXPECT_EQ(p.tvgSource, 1);
        EXPECT_EQ(p.OutputFilters, 31);
        EXPECT_EQ(p.manualTvgLimit, 60);
        EXPECT_EQ(p.flag284, 1);
        EXPECT_EQ(state->isLocalProcessor(), d.localProcessor);
        for (int e = 0; e < kAuxEntryCount; ++e) {
            // Reads as three groups: entries up to AuxSV, and AuxComprehensive itself, default to
            // 1; those between the two default to 256, meaning any source; those after
            // AuxComprehensive default to 0. Moving an entry in the enumeration can therefore
            // change its expected default.
            const int32_t expected = e <= AuxSV || e == AuxComprehensive ? 1 : e < AuxComprehensive ? 256 : 0;
            EXPECT_EQ(p.aux.entries[static_cast<size_t>(e)], expected) << "aux entry " << e;
        }
        EXPECT_TRUE(state->flags() & BathyProcessingState::kLoaded);
    }
}

// The text is one or more whole key lines, each with its own line end, placed under the section
// header by useType. The getter widens to double so that integer and float fields share one table
// and one comparison.
struct KeyCase {
    int type;
    std::string text;
    std::function<double(const BathyParameters&)> field;
    double expected;
};

TEST_F(BathySettingsTest, ValuesOutOfRangeTakeTheirRule) {
    // Turns a pointer to a member of the block into a getter, whatever that member's type; fields
    // outside the block need a lambda of their own.
    auto block = [](auto member) { return [member](const BathyParameters& p) { return double(p.block.*member); }; };
    // A refused value does not always become the model's default: type 50 starts at a minimum
    // range of 5 but falls back to 0.5, and type 54 starts with Processing 2 but falls back to 1.
    // Flags within range lose bit 16, so 63 gives 47 and 16 gives 0, while 64 is refused and gives
    // 40. The amplitude key is stored times 32, so 1000 gives 32000. A swath of 800 at altitude
    // 500 would derive about 768, and is held at 500.
    const std::vector<KeyCase> cases = {
        {41, "ProcessingFlags=63\n", block(&ProcessingParameterBlock::ProcessingFlags), 47},
        {41, "ProcessingFlags=64\n", block(&ProcessingParameterBlock::ProcessingFlags), 40},
        {41, "SNRImprovementLevels=4\n", block(&ProcessingParameterBlock::SNRImprovementLevels), 3},
        {41, "SNRImprovementLevels=5\n", block(&ProcessingParameterBlock::SNRImprovementLevels), 5},
        {41, "AmplitudeThreshold=1001\n", block(&ProcessingParameterBlock::AmplitudeThreshold), 320},
        {41, "AmplitudeThreshold=1000\n", block(&ProcessingParameterBlock::AmplitudeThreshold), 32000},
        {50, "MinProcessingRange=200\n", block(&ProcessingParameterBlock::MinProcessingRange), 0.5},
        {54, "Processing=3\n", block(&ProcessingParameterBlock::Processing), 1},
        {41, "Processing=0\n", block(&ProcessingParameterBlock::Processing), 1},
        {41, "PortInstallAngle=95\n", block(&ProcessingParameterBlock::PortInstallAngle), 30},
        {41, "PortArrayElements=17\n", block(&ProcessingParameterBlock::PortArrayElements), 10},
        {27, "StbdArrayElements=7\n", block(&ProcessingParameterBlock::StbdArrayElements), 8},
        {41, "MinAltitude=-11\n", block(&ProcessingParameterBlock::MinAltitude), -5},
        {41, "DecimationFactor=0\n", block(&ProcessingParameterBlock::DecimationFactor), 1},
        {41, "SNRThreshold=32\n", block(&ProcessingParameterBlock::SNRThreshold), 12},
        {41, "MaxSwath=800\nMaxAltitude=500\n", block(&ProcessingParameterBlock::maxProcessRange), 500},
        {41, "MaxSwath=9\n", [](const BathyParameters& p) { return double(p.MaxSwath); }, 150},
        {41, "OutputFilters=256\n", [](const BathyParameters& p) { return double(p.OutputFilters); }, 31},
        // A source outside 0..256 is any source, the default: not COM1, which no operator chose.
        {41, "AuxRMC=257\n", [](const BathyParameters& p) { return double(p.aux[AuxRMC]); }, 256},
        {41, "AuxGGA=-1\n", [](const BathyParameters& p) { return double(p.aux[AuxGGA]); }, 256},
        {41, "AuxRMC=0\n", [](const BathyParameters& p) { return double(p.aux[AuxRMC]); }, 0},
        {41, "AuxPitchRoll=2\n", [](const BathyParameters& p) { return double(p.aux[AuxPitchRoll]); }, 1},
        {41, "Frequency=120\n", block(&ProcessingParameterBlock::tvgPer100m), 14},
        {41, "Frequency=230\n", block(&ProcessingParameterBlock::IntensityFilterFactor), 2.0},
        {41, "Frequency=230\nIntensityFilterFactor=-1\n", block(&ProcessingParameterBlock::IntensityFilterFactor), 2.0},
        {41, "Frequency=230\nIntensityFilterFactor=3.5\n", block(&ProcessingParameterBlock::IntensityFilterFactor), 3.5},
        {41, "Frequency=999\n", [](const BathyParameters& p) { return double(p.frequencyBand); }, 540},
        {41, "ProcessingFlags=16\n", block(&ProcessingParameterBlock::ProcessingFlags), 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh state for each case, so no value can linger from the case before.
        useType(c.type, c.text);
        state->loadSettings();
        EXPECT_NEAR(c.field(state->getParameters()), c.expected, 1e-4);
    }
    useType(72, "localProcessor=1\n");
    state->loadSettings();
    EXPECT_EQ(state->isLocalProcessor(), 0) << "a remote topside's engine never runs here";
    // Type 41 has 1 by default, so the 0 expected here shows that a bad value does not fall back
    // to the default as most keys above do.
    useType(41, "localProcessor=2\n");
    state->loadSettings();
    EXPECT_EQ(state->isLocalProcessor(), 0) << "1 only when the key holds 1";
}

TEST_F(BathySettingsTest, TheSpikeFilterValueIsReadUnderTheNameItIsSavedUnder) {
    useType(41, "spikeFilterMinZDelta=7\n");
    state->loadSettings();
    EXPECT_FLOAT_EQ(state->getProcessingBlock().SpikeFilterZDelta, 7.0f) << "a file written with the old key";
    // The old key stands first in the text, yet the current name wins when both are present.
    useType(41, "spikeFilterMinZDelta=7\nSpikeFilterZDelta=9\n");
    state->loadSettings();
    EXPECT_FLOAT_EQ(state->getProcessingBlock().SpikeFilterZDelta, 9.0f);
}

// The sensor selection goes to the engine when its own count moves: a load that changes it
// moves the count, one that leaves it as it was does not.
TEST_F(BathySettingsTest, ALoadedSensorSelectionThatDiffersMovesItsCount) {
    state->loadSettings();
    // Taken after a first load, so that whatever the first load does to the count stays out of the
    // comparison.
    const int32_t first = state->getAuxChangeCount();
    state->loadSettings();
    EXPECT_EQ(state->getAuxChangeCount(), first);
    // Only the profile name changes here. Calling useType would build a new state with its own
    // count, and the comparison with the first one would mean nothing.
    app->setProfileName(tmp.write("Loaded.ini", "[Bathymetric]\nAuxGGA=3\n"));
    state->loadSettings();
    EXPECT_EQ(state->getAuxSelection()[AuxGGA], 3);
    EXPECT_EQ(state->getAuxChangeCount(), first + 1);
}

TEST_F(BathySettingsTest, SaveThenLoadKeepsEverySavedKey) {
    // The profile starts as an empty file, so any write from a state that has not loaded would
    // show up in the read below.
    state->saveSettings();
    EXPECT_EQ(TempDir::read(app->profileName()), "") << "nothing is saved before a load";
    state->loadSettings();
    BathyParameters p = state->getParameters();
    ProcessingParameterBlock& b = p.block;
    // The values from here on differ from type 41's defaults and lie within the load rules, so a
    // key that is not saved shows up as its default. Flags of 33 leave out bit 16, which loading
    // clears, and the threshold of 64 is a whole multiple of 32, so it survives the scaling
    // between key and field.
    b.ProcessingFlags = 33;
    p.frequencyBand = 120;
    p.MaxSwath = 321;
    b.MinProcessingRange = 1.25f;
    b.MaxAltitude = 77;
    b.MinAltitude = -2;
    b.SNRImprovementLevels = 5;
    b.MaxCrossTrackAverage = 0.35f;
    b.ShadowFilterSensitivity = 0.5f;
    b.AutoAmplitudeSensitivity = 2.5f;
    b.AmplitudeThreshold = 64;
    b.SNRThreshold = 20;
    b.MinQualityFactor = 0.5f;
    b.MaxOutputAngle = 80;
    b.DecimationFactor = 4;
    b.SpikeFilterZDelta = 6.5f;
    b.AveragingStartAngle = 25;
    b.BoxcarFilterLength = 0.75f;
    p.OutputFilters = 7;
    p.aux[AuxPressure] = 0;
    p.aux[AuxGGA] = 3;
    p.aux[AuxHeavea] = 0;
    state->setParameters(p);
    state->setArrayInfoFolder("C:\\Arrays\\");
    state->saveSettings();

    // A second state on the same application reads the same profile; its record starts apart from
    // the first one's, so matching values must have come through the file.
    auto again = std::make_unique<BathyProcessingState>(*app, *binning);
    again->loadSettings();
    const BathyParameters q = again->getParameters();
    EXPECT_EQ(q.block.ProcessingFlags, 33);
    EXPECT_EQ(q.frequencyBand, 120);
    // Never set above: it follows from the band of 120 when the file is loaded, as the
    // Frequency=120 case shows.
    EXPECT_EQ(q.block.tvgPer100m, 14);
    EXPECT_FLOAT_EQ(q.MaxSwath, 321);
    EXPECT_FLOAT_EQ(q.block.MinProcessingRange, 1.25f);
    EXPECT_FLOAT_EQ(q.block.MaxAltitude, 77);
    EXPECT_FLOAT_EQ(q.block.MinAltitude, -2);
    EXPECT_EQ(q.block.SNRImprovementLevels, 5);
    EXPECT_FLOAT_EQ(q.block.MaxCrossTrackAverage, 0.35f);
    EXPECT_FLOAT_EQ(q.block.ShadowFilterSensitivity, 0.5f);
    EXPECT_FLOAT_EQ(q.block.AutoAmplitudeSensitivity, 2.5f);
    EXPECT_EQ(q.block.AmplitudeThreshold, 64);
    EXPECT_EQ(q.block.SNRThreshold, 20);
    EXPECT_FLOAT_EQ(q.block.MinQualityFactor, 0.5f);
    EXPECT_FLOAT_EQ(q.block.MaxOutputAngle, 80);
    EXPECT_EQ(q.block.DecimationFactor, 4);
    EXPECT_FLOAT_EQ(q.block.SpikeFilterZDelta, 6.5f);
    EXPECT_FLOAT_EQ(q.block.AveragingStartAngle, 25);
    EXPECT_FLOAT_EQ(q.block.BoxcarFilterLength, 0.75f);
    EXPECT_EQ(q.OutputFilters, 7);
    EXPECT_EQ(q.aux.entries, p.aux.entries);
    EXPECT_EQ(again->getArrayInfoFolder(), "C:\\Arrays\\");
    EXPECT_EQ(again->isLocalProcessor(), 1);
    again.reset();
}

TEST_F(BathySettingsTest, LoadingSetsTheGatesFromTheSwathAndSendsTheBinningSettingsOnce) {
    useType(41, "MaxSwath=300\n");
    // A stray angle limit set beforehand, so the 100 expected below proves that loading writes the
    // angle gates too and does not merely leave them alone.
    binning->angleLimitPort = 12;
    const int32_t changes = binning->changeCount.load();
    state->loadSettings();
    EXPECT_FLOAT_EQ(binning->swathLimitPort.load(), 150.0f);
    EXPECT_FLOAT_EQ(binning->swathLimitStbd.load(), 150.0f);
    EXPECT_FLOAT_EQ(binning->angleLimitPort.load(), 100.0f);
    EXPECT_FLOAT_EQ(binning->angleLimitStbd.load(), 100.0f);
    // Four gates are written, but the count moves once and one message goes out.
    EXPECT_EQ(binning->changeCount.load(), changes + 1);
    EXPECT_EQ(takeBinningMessages(), 1);

    // A dialog moves the swath: the same again.
    BathyParameters p = state->getParameters();
    p.MaxSwath = 40;
    state->setParameters(p);
    EXPECT_EQ(takeBinningMessages(), 0) << "the record alone does not move the gates";
    state->applySwathToDisplays();
    // Half of the new swath of 40 on each side. The greatest altitude is still 50, so the derived
    // range becomes sqrt(50² + 20²) * 1.2, about 64.6.
    EXPECT_FLOAT_EQ(binning->swathLimitPort.load(), 20.0f);
    EXPECT_NEAR(state->getProcessingBlock().maxProcessRange, std::sqrt(50.0 * 50 + 20 * 20) * 1.2, 1e-3);
    EXPECT_EQ(takeBinningMessages(), 1);
}

// DirectPath through a real sonar facade whose commands are recorded.
class DirectPathTest : public StateFixture {
protected:
    void SetUp() override {
        general.WaterSoundSpeed = 1500.0f;
        SonarIFDeps deps{sink, *app, general, [this] { return transitions.load(); }};
        deps.pause = {};
        sonar = std::make_unique<SonarIF>(deps);
        sonar->loadSettings();
        // Attached before any test loads the settings, so the DirectPath that the load derives
        // reaches the facade. A test here must not call useType afterwards: the new state would
        // not be attached.
        state->attachSonar(sonar.get());
    }
    // The facade is a member of this class and is destroyed before the state in the base class, so
    // the state must let go of its pointer first.
    void TearDown() override { state->attachSonar(nullptr); }
    // Taking the commands empties the sink, so each call returns only what was sent since the last
    // one.
    std::vector<int32_t> directPaths() {
        std::vector<int32_t> values;
        for (const RecordedCommand& c : sink.take())
            if (c.type == DirectPathMessage && c.subsystem == 20 && c.channel == 0) values.push_back(c.word());
        return values;
    }

    // The sink, settings and counter are declared before the facade that uses them, so they
    // outlive it on destruction.
    RecordingSink sink;
    GeneralSettings general{*app};
    std::atomic<int32_t> transitions{0};
    std::unique_ptr<SonarIF> sonar;
};

TEST_F(DirectPathTest, TheMinimumRangeGoesToTheSonarOnceAndAgainOnlyWhenItChanges) {
    state->loadSettings();  // type 41: bathymetry on the low frequency, slot 1
    // The range times -1333.3334, cut towards zero: 0.5 gives -666.67 and so -666, and 1.0 gives
    // -1333. The value is already in the slot's record before any link change.
    EXPECT_EQ(state->lastDirectPath(), -666);
    EXPECT_EQ(sonar->getSubsystemConfig(1).DirectPath, -666);
    // The facade sees the link change through this counter. Two passes follow, and the exact
    // one-element comparison shows that the value goes out once across both.
    transitions = 1;
    sonar->heartbeat();
    sonar->heartbeat();
    EXPECT_EQ(directPaths(), std::vector<int32_t>{-666}) << "the connect sequence sends the slot's record";

    state->setProcessingBlock(state->getProcessingBlock());
    sonar->heartbeat();
    EXPECT_TRUE(directPaths().empty()) << "the same range again sends nothing";

    ProcessingParameterBlock b = state->getProcessingBlock();
    b.MinProcessingRange = 1.0f;
    state->setProcessingBlock(b);
    EXPECT_TRUE(sonar->sendPending()) << "the new range asks for a send";
    sonar->heartbeat();
    EXPECT_EQ(directPaths(), std::vector<int32_t>{-1333});
    EXPECT_EQ(sonar->getSubsystemConfig(1).DirectPath, -1333);
}

}  // namespace
}  // namespace qv::test
