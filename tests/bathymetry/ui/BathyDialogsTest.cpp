// The bathymetry configuration dialogs' models against a loaded bathymetry state, binning
// settings, display settings and recording control: what each control stores and shows, the
// layouts the periodic refresh makes, the hidden controls; and one dialog in its window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bathymetry/state/BathyProcessingState.h"
#include "bathymetry/ui/BathymetricProcessingConfigurationDialog.h"
#include "bathymetry/ui/BathymetricProcessingEngineeringConfigurationDialog.h"
#include "common/engineparams/ParameterBounds.h"
#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/GeneralSettings.h"
#include "core/settings/StorageIF.h"
#include "display/store/BathyDisplaySettings.h"
#include "display/store/DisplaySettings.h"
#include "tests/bathymetry/state/ArrayFiles.h"
#include "tests/support/TempDir.h"
#include "ui/ModelessConfigDialog.h"
#include "ui/ValueBox.h"

namespace qv::test {
namespace {

namespace c = bathyctl;
namespace e = bathyeng;
using Config = BathymetricProcessingConfigurationDialog;
using Engineering = BathymetricProcessingEngineeringConfigurationDialog;
using Level = Config::Level;

// The first bathymetric type that reaches its sonar through a vehicle's topside.
int remoteBathymetricType() {
    // Only type numbers 0 to 99 are tried, in rising order. When none of them qualifies the result
    // is -1, so a caller has to check it before making a SystemType of it.
    for (int type = 0; type < 100; ++type)
        if (hasBathymetry(SystemType{type}) && systemTypeTraits(SystemType{type}).remoteTopside) return type;
    return -1;
}

// The dialogs work on the fixture's own state, binning, display and storage objects, so a test
// acts through a dialog and reads the outcome from the members, or changes a member and looks at
// the dialog after refresh(). No window is needed for that, as the dialogs are plain models.
class BathyDialogTest : public TempDirTest {
protected:
    BathyDialogTest() { use(41); }

    // The type and its row go into the app first, then the profile is written and named, and only
    // then do the two loadSettings() calls run, so that they find the new type and file. A test
    // may call this again to change type; a dialog for the new type is made afterwards.
    void use(int type) {
        app.systemType = SystemType{type};
        app.applySystemTypeRow(systemTypeRow(SystemType{type}), "");
        app.setProfileName(tmp.write("Profile.ini", "[Bathymetric]\nMaxSwath=150\n"));
        binning.loadSettings();
        state.loadSettings();
    }
    // The folder chooser captures the fixture and looks at chosenFolder when it is called, not
    // when the dialog is built. A test can therefore set the folder after making the dialog. While
    // it is unset the chooser returns false, which stands for a cancelled choice.
    BathyDialogServices services() {
        return {.state = state,
                .binning = binning,
                .displaySettings = store,
                .storage = storage,
                .app = app,
                .chooseFolder = [this](std::string& folder) {
                    if (!chosenFolder) return false;
                    folder = *chosenFolder;
                    return true;
                }};
    }
    std::unique_ptr<Config> dialog(Level level) {
        if (level == Level::Basic) return std::make_unique<BathymetricProcessingBasicConfigurationDialog>(services());
        return std::make_unique<BathymetricProcessingAdvancedConfigurationDialog>(services());
    }
    // This changes only the command in the storage control. A dialog shows the resulting lock on
    // its next refresh().
    void setRecording(bool recording) {
        storage.modifyControl([&](StorageControl& control) {
            control.recordCommand = recording ? RecordCommandRecord : RecordCommandStop;
        });
    }
    // The parameters are read, changed and stored as a whole, so the other fields keep their
    // values.
    void setMaxSwath(float metres) {
        BathyParameters p = state.getParameters();
        p.MaxSwath = metres;
        state.setParameters(p);
    }
    // The id must belong to the dialog at hand: find() gives null for a control the dialog lacks,
    // as for the echo strength in the basic one, and the result is dereferenced here.
    static bool enabled(const ui::FormModel& m, int id) { return m.find(id)->enabled; }
    static bool visible(const ui::FormModel& m, int id) { return m.find(id)->visible; }

    // The app is declared first because the settings, state and storage objects below are
    // constructed from it. The order of declaration is the order of construction, so the display
    // store must also follow the general settings, and the state the binning settings.
    COkarn2App app;
    GeneralSettings general{app};
    DisplaySettings store{app, general};
    BathyBinningSettings binning{app};
    BathyProcessingState state{app, binning};
    StorageIF storage{app};
    std::optional<std::string> chosenFolder;
};

// The parameter is the dialog level, so each TEST_P on this fixture runs once per level with a
// freshly built state.
class BothConfigDialogs : public BathyDialogTest, public ::testing::WithParamInterface<Level> {};

// Entries are clamped to the row's range, a text that is no number shows the value in force,
// the port limit's top follows the swath (half of it in the basic dialog), and Reset shows
// its values on the next pass.
TEST_P(BothConfigDialogs, BoxesClampAndShowTheValueInForce) {
    const bool advanced = GetParam() == Level::Advanced;
    setMaxSwath(150);
    auto d = dialog(GetParam());
    // 900 lies above the top of the range, so 800 is stored and the returned text is that of the
    // stored value, not of the entry.
    EXPECT_EQ(d->commitBox(c::kMaxSwath, 900), "800.0");
    EXPECT_FLOAT_EQ(state.getParameters().MaxSwath, 800);
    EXPECT_EQ(d->commitBox(c::kMaxSwath, std::nullopt), "800.0") << "letters show the value in force";
    EXPECT_EQ(d->commitBox(c::kMaxSwath, 150), "150.0");

    // With the swath at 150 the basic dialog's top is 150 / 2 = 75, so 100 comes back as 75; in
    // the advanced dialog 100 is within the range and stands. Shorter numbers are padded with a
    // leading space, which the expected texts must include.
    EXPECT_EQ(d->commitBox(c::kPortLimit, 100), advanced ? "100.00" : " 75.00");
    EXPECT_FLOAT_EQ(binning.swathLimitPort.load(), advanced ? 100.0f : 75.0f);
    EXPECT_EQ(d->commitBox(c::kStbdLimit, 500), "400.00");
    EXPECT_FLOAT_EQ(binning.swathLimitStbd.load(), 400.0f);
    // The low end clamps as well: 5 is raised to 15. It also leaves the angle away from its reset
    // value, so the Reset below has something to change at both levels.
    EXPECT_EQ(d->commitBox(c::kPortAngle, 5), " 15.00");

    const int32_t changes = binning.changeCount.load();
    d->click(c::kPortReset);
    // Reset stores the limit and the angle together but raises the change count by one only. In
    // the basic dialog the limit already stood at 75, so there the angle, going from 15 to 100,
    // shows that the click worked.
    EXPECT_EQ(binning.changeCount.load(), changes + 1);
    EXPECT_FLOAT_EQ(binning.swathLimitPort.load(), 75.0f);
    EXPECT_FLOAT_EQ(binning.angleLimitPort.load(), 100.0f);
    d->refresh();
    EXPECT_EQ(d->portLimitText, " 75.00");
    EXPECT_EQ(d->portAngleText, "100.00");
    EXPECT_EQ(d->find(c::kMaxSwathSlider)->value, 150) << "the pass placed the slider";
}

TEST_P(BothConfigDialogs, BinSizesWidthAndSliders) {
    auto d = dialog(GetParam());
    EXPECT_EQ(d->commitBox(c::kDistanceBin, 0.01), " 0.03");
    // The box has two decimals, so the smallest bin, 0.025, reads as 0.03. The stored value is
    // compared separately because the text has lost the third decimal.
    EXPECT_FLOAT_EQ(binning.distanceBinSize.load(), 0.025f);
    // The swath width follows the bin size as 800 bins: 0.025 x 800 = 20. A bin of 2 would make
    // 1600, which is held at 800.
    EXPECT_FLOAT_EQ(binning.swathWidth.load(), 20.0f);
    EXPECT_EQ(d->commitBox(c::kDistanceBin, 2), " 2.00");
    EXPECT_FLOAT_EQ(binning.swathWidth.load(), 800.0f) << "clamped from 1600";
    EXPECT_EQ(d->commitBox(c::kAngleBin, 9), " 2.00");

    const int32_t parameters = state.getChangeCount();
    // A slide stores its value and rewrites the box text at once, without a refresh() in between.
    d->slide(c::kMaxSwathSlider, 300);
    EXPECT_FLOAT_EQ(state.getParameters().MaxSwath, 300);
    EXPECT_EQ(d->maxSwathText, "300.0") << "the slider rewrote its box";
    EXPECT_GT(state.getChangeCount(), parameters);
    d->slide(c::kMinDepthSlider, -4);
    EXPECT_FLOAT_EQ(state.getProcessingBlock().MinAltitude, -4);
    EXPECT_EQ(d->minDepthText, " -4.0");
}

INSTANTIATE_TEST_SUITE_P(Levels, BothConfigDialogs, ::testing::Values(Level::Basic, Level::Advanced));

TEST_F(BathyDialogTest, AdvancedFiltersStoreTheirUnits) {
    BathyParameters p = state.getParameters();
    // The filters start from zero so that the later comparison with 0x05 sees only the bits the
    // two trim boxes set.
    p.OutputFilters = 0;
    state.setParameters(p);
    auto d = dialog(Level::Advanced);
    EXPECT_EQ(d->commitBox(c::kEchoStrength, 33), "33");
    // The block holds the echo strength in units 32 times finer than the box: 33 x 32 = 1056.
    EXPECT_EQ(state.getProcessingBlock().AmplitudeThreshold, 1056);
    EXPECT_EQ(d->commitBox(c::kQuality, 150), "100.0");
    // Quality is shown in percent and stored as a fraction. 150 is first clamped to 100, which is
    // stored as 1.0; likewise the slider's 40 below becomes 0.4.
    EXPECT_FLOAT_EQ(state.getProcessingBlock().MinQualityFactor, 1.0f);
    EXPECT_EQ(d->commitBox(c::kSnr, 40), "31");
    EXPECT_EQ(state.getProcessingBlock().SNRThreshold, 31);
    d->slide(c::kSensitivitySlider, 25);
    // The sensitivity slider counts tenths, so position 25 is stored as 2.5.
    EXPECT_FLOAT_EQ(state.getProcessingBlock().AutoAmplitudeSensitivity, 2.5f);
    EXPECT_EQ(d->sensitivityText, " 2.5");
    d->slide(c::kQualitySlider, 40);
    EXPECT_FLOAT_EQ(state.getProcessingBlock().MinQualityFactor, 0.4f);
    EXPECT_EQ(d->qualityText, " 40.0");

    // A trim box sets its bit of OutputFilters.
    d->enterState(c::kTrimOutlier, 1);
    // The box's new state is entered before the click because the click handler acts on the state
    // it finds. Without that step the click would store the old state.
    d->click(c::kTrimOutlier);
    EXPECT_EQ(state.getParameters().OutputFilters & 0x01, 0x01);
    d->enterState(c::kTrimEcho, 1);
    d->click(c::kTrimEcho);
    // The outlier bit 0x01 is still set and the echo box adds 0x04, giving 0x05, so one trim box
    // must leave the other's bit alone.
    EXPECT_EQ(state.getParameters().OutputFilters, 0x05);

    // Automatic thresholds grey the echo strength box and slider on the next pass.
    d->enterState(c::kAutoThresholds, 1);
    d->click(c::kAutoThresholds);
    EXPECT_NE(state.getProcessingBlock().ProcessingFlags & ProcessingParameterBlock::kFlagAutoThreshold, 0);
    d->refresh();
    EXPECT_FALSE(enabled(*d, c::kEchoStrength));
    EXPECT_FALSE(enabled(*d, c::kEchoStrengthSlider));
    d->enterState(c::kAutoThresholds, 0);
    d->click(c::kAutoThresholds);
    d->refresh();
    EXPECT_EQ(state.getProcessingBlock().ProcessingFlags & ProcessingParameterBlock::kFlagAutoThreshold, 0);
    EXPECT_TRUE(enabled(*d, c::kEchoStrength));
    EXPECT_TRUE(enabled(*d, c::kEchoStrengthSlider));

    // The basic dialog has none of these.
    auto basic = dialog(Level::Basic);
    EXPECT_EQ(basic->find(c::kEchoStrength), nullptr);
}

// The sliders stand at the stored value times their scale, truncated: a stored float held
// just under its decimal (1.4 as 1.39999998) is still its own step, and a step chosen on the
// slider stays where it was put after the next pass.
TEST_F(BathyDialogTest, SlidersStandOnTheStepOfTheStoredValue) {
    ProcessingParameterBlock block = state.getProcessingBlock();
    block.AutoAmplitudeSensitivity = 1.4f;
    block.MinQualityFactor = 0.70f;
    state.setProcessingBlock(block);
    auto d = dialog(Level::Advanced);
    d->refresh();
    // 0.70f is really about 0.69999999, and times 100 that is just under 70. Bare truncation of
    // the exact product would put the slider at 69, so the conversion has to allow for the float's
    // precision.
    EXPECT_EQ(d->find(c::kSensitivitySlider)->value, 14);
    EXPECT_EQ(d->find(c::kQualitySlider)->value, 70);

    const struct {
        int slider;
        int position;
    } steps[] = {{c::kSensitivitySlider, 13}, {c::kQualitySlider, 69}, {c::kSensitivitySlider, 29},
                 {c::kQualitySlider, 57}, {c::kSensitivitySlider, 5}, {c::kQualitySlider, 1}};
    // The pass after each slide recomputes the position from the stored float. A step whose float
    // lies just under its decimal would move down by one here if the conversion lost it, which a
    // user would see as the slider slipping back.
    for (const auto& step : steps) {
        d->slide(step.slider, step.position);
        d->refresh();
        EXPECT_EQ(d->find(step.slider)->value, step.position) << "slider " << step.slider << " snapped back";
    }
    // The last steps in the list were 5 and 1, that is 0.5 in tenths and 0.01 in hundredths.
    EXPECT_FLOAT_EQ(state.getProcessingBlock().AutoAmplitudeSensitivity, 0.5f);
    EXPECT_FLOAT_EQ(state.getProcessingBlock().MinQualityFactor, 0.01f);

    // A value short of the next step by more than the float's precision still truncates.
    block = state.getProcessingBlock();
    // These values tell truncation from rounding: 1.49 gives 14.9 and 0.699 gives 69.9, which must
    // become 14 and 69. Rounding to the nearest step would give 15 and 70.
    block.AutoAmplitudeSensitivity = 1.49f;
    block.MinQualityFactor = 0.699f;
    state.setProcessingBlock(block);
    d->refresh();
    EXPECT_EQ(d->find(c::kSensitivitySlider)->value, 14);
    EXPECT_EQ(d->find(c::kQualitySlider)->value, 69);
}

TEST_F(BathyDialogTest, BinningMethodsAndTheRecordingLock) {
    auto d = dialog(Level::Advanced);
    // Of 0x61 only the lowest bit may go when a binning method is chosen; the 0x60 bits are there
    // to show that other display flags survive.
    store.updateBathyDisplay([](BathyDisplaySettings& d) { d.DisplayFilterFlags = 0x61; });
    d->click(c::kAngleBinning);
    EXPECT_EQ(store.getBathyDisplay().DisplayFilterFlags, 0x60) << "the outlier view went off";
    // A binning click also sets the improvement levels in the processing block: 1 for angle
    // binning and 3 for distance binning. The method itself is stored as 2 for angle and 1 for
    // distance.
    EXPECT_EQ(state.getProcessingBlock().SNRImprovementLevels, 1);
    EXPECT_EQ(binning.binningMethod.load(), 2);
    // The click stores the method, and the pass then lays out the controls, so visibility is
    // checked only after refresh().
    d->refresh();
    EXPECT_TRUE(visible(*d, c::kAngleBin));
    EXPECT_FALSE(visible(*d, c::kDistanceBin));
    EXPECT_FALSE(visible(*d, c::kTrimGroup)) << "the trim boxes only show without binning";
    d->click(c::kDistanceBinning);
    EXPECT_EQ(state.getProcessingBlock().SNRImprovementLevels, 3);
    EXPECT_EQ(binning.binningMethod.load(), 1);
    d->refresh();
    EXPECT_EQ(d->binningChoice, 1);
    EXPECT_TRUE(visible(*d, c::kDistanceBin));
    EXPECT_FALSE(visible(*d, c::kAngleBin));
    d->click(c::kAutoDistanceBinning);
    d->refresh();
    EXPECT_EQ(d->binningChoice, 3);
    EXPECT_TRUE(visible(*d, c::kAutoBinSize));
    EXPECT_FALSE(visible(*d, c::kDistanceBin));

    const int radios[] = {c::kDistanceBinning, c::kAutoDistanceBinning, c::kAngleBinning, c::kNoBinning};
    setRecording(true);
    d->refresh();
    for (int id : radios) EXPECT_FALSE(enabled(*d, id)) << id;
    for (int id : {c::kDistanceBin, c::kAngleBin}) EXPECT_FALSE(enabled(*d, id)) << id;
    // A method changed elsewhere while recording lays out again, still locked.
    binning.binningMethod.store(2);
    // The new layout shows the angle bin box, and showing it must not enable it while recording
    // goes on. A layout that ignored the lock would open the box here.
    d->refresh();
    EXPECT_FALSE(enabled(*d, c::kAngleBin));
    setRecording(false);
    d->refresh();
    for (int id : {c::kDistanceBinning, c::kAutoDistanceBinning, c::kAngleBinning}) EXPECT_TRUE(enabled(*d, id)) << id;
    // Ending the recording releases only the radios that are shown. The hidden one must stay
    // disabled, which is why it is left out of the loop above.
    EXPECT_FALSE(enabled(*d, c::kNoBinning)) << "still hidden";
    EXPECT_TRUE(enabled(*d, c::kAngleBin));
}

// Load Configuration reloads the controls outside the pass: the next pass still lays out what
// the loaded values need.
TEST_F(BathyDialogTest, AReloadedMethodOrSourceIsLaidOutByTheNextPass) {
    binning.binningMethod.store(1);
    auto d = dialog(Level::Advanced);
    // This first pass settles the layout for distance binning, so the change of boxes below can
    // only come from a layout made after the reload.
    d->refresh();
    ASSERT_TRUE(visible(*d, c::kDistanceBin));
    binning.binningMethod.store(2);
    binning.EnableMaxSwathGate.store(1);
    // loadSettings() puts the new method into the controls by itself. A pass that compared only
    // controls with settings would find them equal and keep the old layout, so the need for a
    // layout has to outlast the reload.
    d->loadSettings();
    d->refresh();
    EXPECT_EQ(d->binningChoice, 2);
    EXPECT_TRUE(visible(*d, c::kAngleBin));
    EXPECT_FALSE(visible(*d, c::kDistanceBin));
    EXPECT_TRUE(enabled(*d, c::kSwathGate));

    Engineering eng(services());
    eng.refresh();
    BathyParameters p = state.getParameters();
    p.tvgSource = BathyParameters::kTvgDisplayChannel;
    state.setParameters(p);
    eng.loadSettings();
    eng.refresh();
    // The display channel source is item 2 of the list, and with it the manual limit box is
    // disabled.
    EXPECT_EQ(eng.find(e::kTvgSource)->value, 2);
    EXPECT_FALSE(enabled(eng, e::kManualTvgLimit));
}

TEST_F(BathyDialogTest, RightDoubleClicksShowAndHideNoBinning) {
    auto d = dialog(Level::Basic);
    // Angle binning is in force, so "No Binning" is not the chosen method and is free to be
    // hidden.
    binning.binningMethod.store(2);
    d->refresh();
    EXPECT_FALSE(visible(*d, c::kNoBinning));
    // The double-click shows and enables the radio at once; no pass is needed.
    d->doubleClick(ui::FormModel::MouseButton::Right);
    EXPECT_TRUE(visible(*d, c::kNoBinning));
    EXPECT_TRUE(enabled(*d, c::kNoBinning));
    d->doubleClick(ui::FormModel::MouseButton::Left);
    EXPECT_TRUE(visible(*d, c::kNoBinning)) << "only the right button";
    d->doubleClick(ui::FormModel::MouseButton::Right);
    EXPECT_FALSE(visible(*d, c::kNoBinning));
    // While no binning is chosen it stays.
    d->doubleClick(ui::FormModel::MouseButton::Right);
    d->click(c::kNoBinning);
    EXPECT_EQ(binning.binningMethod.load(), 0);
    // Hiding the radio now would leave the method in force without a visible choice, so this
    // double-click must change nothing.
    d->doubleClick(ui::FormModel::MouseButton::Right);
    EXPECT_TRUE(visible(*d, c::kNoBinning));

    const int remote = remoteBathymetricType();
    // -1 means that no remote type was found. The test stops here, since use() would otherwise be
    // given a type that does not exist.
    ASSERT_GE(remote, 0);
    use(remote);
    auto far = dialog(Level::Basic);
    far->doubleClick(ui::FormModel::MouseButton::Right);
    EXPECT_FALSE(visible(*far, c::kNoBinning)) << "ignored on the remote topside models";
}

TEST_F(BathyDialogTest, BasicDialogWaitsForTheStatesFlagAndShowsChangesMadeElsewhere) {
    auto d = dialog(Level::Basic);
    d->refresh();
    BathyParameters p = state.getParameters();
    // With this flag at 0 the pass disables the dialog's swath box. Setting it to 1 again together
    // with a new swath lets one pass both enable the box and show 222.
    p.flag284 = 0;
    state.setParameters(p);
    d->refresh();
    EXPECT_FALSE(enabled(*d, c::kMaxSwath));
    p.flag284 = 1;
    p.MaxSwath = 222;
    state.setParameters(p);
    d->refresh();
    EXPECT_TRUE(enabled(*d, c::kMaxSwath));
    EXPECT_EQ(d->maxSwathText, "222.0");
    EXPECT_EQ(d->find(c::kMaxSwathSlider)->value, 222);

    // Processing off and on again restores the mode it had.
    const uint16_t mode = state.getProcessingBlock().Processing;
    // A mode of zero could not be told from processing switched off, so the steps below need a
    // mode to start from.
    ASSERT_NE(mode, 0);
    d->enterState(c::kProcessing, 0);
    d->click(c::kProcessing);
    EXPECT_EQ(state.getProcessingBlock().Processing, 0);
    d->enterState(c::kProcessing, 1);
    d->click(c::kProcessing);
    // Switching off zeroes Processing in the block, and switching on is expected to bring it back
    // to processingCopy in the parameters.
    EXPECT_EQ(state.getProcessingBlock().Processing, state.getParameters().processingCopy);

    EXPECT_EQ(d->toolTip(c::kAutoDistanceBinning), " Enable auto distance binning using nadir depth");
    // A control without a tip of its own gets this text with its id at the end.
    EXPECT_EQ(dialog(Level::Advanced)->toolTip(c::kSensitivitySlider), "missing toolTip: 1102");
}

// --- Engineering ---

TEST_F(BathyDialogTest, EngineeringBoxesAndTvgSources) {
    Engineering d(services());
    d.refresh();
    EXPECT_EQ(d.commitBox(e::kManualAltitude, 400), "400.000");
    EXPECT_EQ(d.commitBox(e::kManualAltitude, 600), "500.000");
    EXPECT_FLOAT_EQ(state.getProcessingBlock().manualAltitude, 500);

    d.selectItem(e::kTvgSource, 3);  // " Manual"
    EXPECT_EQ(state.getParameters().tvgSource, 3);
    // The rate is held to a byte, so 300 becomes 255. With the manual source selected the box
    // writes both the remembered manual value and the block's own rate.
    EXPECT_EQ(d.commitBox(e::kManualTvg, 300), "255");
    EXPECT_EQ(state.getParameters().manualTvg, 255);
    EXPECT_EQ(state.getProcessingBlock().tvgPer100m, 255);
    d.refresh();
    EXPECT_TRUE(enabled(d, e::kManualTvg));

    BathyParameters p = state.getParameters();
    // The band is set before the source is selected because the selection stores the rate right
    // away: 20, in the block and in the manual value alike.
    p.frequencyBand = 230;
    state.setParameters(p);
    d.selectItem(e::kTvgSource, 1);  // " Default"
    EXPECT_EQ(state.getProcessingBlock().tvgPer100m, 20);
    EXPECT_EQ(state.getParameters().manualTvg, 20);
    d.commitBox(e::kManualTvg, 90);
    EXPECT_EQ(state.getParameters().manualTvg, 90);
    EXPECT_EQ(state.getProcessingBlock().tvgPer100m, 20) << "only the manual source takes the box";

    const uint8_t limit = state.getProcessingBlock().tvgLimit;
    EXPECT_EQ(d.commitBox(e::kManualTvgLimit, 77), " 77");
    EXPECT_EQ(state.getParameters().manualTvgLimit, 77);
    // As with the rate, the limit typed under the default source is remembered in the parameters
    // while the block keeps its own.
    EXPECT_EQ(state.getProcessingBlock().tvgLimit, limit);

    // The display channel of the bathymetry frequency, clamped to a byte.
    const int channel = app.bathyFrequency == 2 || app.bathyFrequency == 3 ? app.bathyFrequency : 4;
    // Frequencies 2 and 3 name their channel directly and others use channel 4. The values lie
    // beyond both ends of a byte, so 300 must arrive as 255 and -5 as 0 rather than wrap.
    store.updateChannel(channel, [](DisplayChannelSettings& shown) {
        shown.TVG = 300;
        shown.TVGLimit = -5;
    });
    d.selectItem(e::kTvgSource, 2);  // " Display"
    // The copy taken earlier does not follow the state, so the parameters are read again after the
    // selection.
    p = state.getParameters();
    EXPECT_EQ(p.block.tvgPer100m, 255);
    EXPECT_EQ(p.manualTvg, 255);
    EXPECT_EQ(p.block.tvgLimit, 0);
    EXPECT_EQ(p.manualTvgLimit, 0);
    d.refresh();
    EXPECT_FALSE(enabled(d, e::kManualTvgLimit));
    EXPECT_FALSE(enabled(d, e::kManualTvg));
    EXPECT_EQ(d.manualTvgText, "255") << "the pass reloaded the boxes";
}

// The bounds of the engine's record that no settings key holds are one each: the engineering
// dialog's manual altitude box stops where its tip says and where the engine's rows stop, and
// the processing range's end Quorvane derives stops where the engine's row does.
TEST_F(BathyDialogTest, TheRecordsBoundsAreOneInTheDialogItsTipAndTheEnginesRows) {
    Engineering d(services());
    d.refresh();
    // An entry far above the range makes the box return its own top, and the test works from that
    // number. For a top of 500 the tip must then contain "[0.0 - 500.0]".
    const double altitudeTop = std::strtod(d.commitBox(e::kManualAltitude, 1e9).c_str(), nullptr);
    char named[48];
    std::snprintf(named, sizeof named, "[0.0 - %.1f]", altitudeTop);
    const std::string tip = d.toolTip(e::kManualAltitude).value_or("");
    EXPECT_NE(tip.find(named), std::string::npos) << tip;
    const struct {
        const char* field;
        float ProcessingParameterBlock::*member;
        double top;  // where Quorvane stops
    } rows[] = {
        {"manualAltitude", &ProcessingParameterBlock::manualAltitude, altitudeTop},
        {"maxProcessRange", &ProcessingParameterBlock::maxProcessRange, processingRangeEnd(1e6, 1e6)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.field);
        const ProcessingParameterBlock inForce = state.getProcessingBlock();
        ProcessingParameterBlock block = inForce;
        block.*r.member = static_cast<float>(r.top);
        // An empty list means that the engine accepts the block. The top itself is tried first, as
        // it belongs to the allowed range.
        EXPECT_TRUE(holdProcessingBlock(block, inForce).empty()) << "the engine refuses Quorvane's end";
        // Half a unit further, 500.5 for a top of 500, exactly one field must be reported.
        // Everything else is copied from the block in force, so that field can only be the one
        // changed here.
        block.*r.member = static_cast<float>(r.top + 0.5);
        const std::vector<OutsideField> outside = holdProcessingBlock(block, inForce);
        ASSERT_EQ(outside.size(), 1u) << "the engine takes more than Quorvane gives";
        EXPECT_EQ(outside[0].name, r.field);
    }
}

TEST_F(BathyDialogTest, EngineeringListsReplaceWhatTheyDoNotOffer) {
    Engineering d(services());
    d.refresh();
    // The list offers neither 2 nor 4. The pass does more than display here: it writes 3 back into
    // the state, and the list then stands on item 2.
    for (uint8_t source : {2, 4}) {
        ProcessingParameterBlock b = state.getProcessingBlock();
        b.AltitudeDataSource = source;
        state.setProcessingBlock(b);
        d.refresh();
        EXPECT_EQ(state.getProcessingBlock().AltitudeDataSource, 3) << int(source);
        EXPECT_EQ(d.find(e::kDataSource)->value, 2);
    }
    ProcessingParameterBlock b = state.getProcessingBlock();
    // 4 is not among the offered levels either and is replaced by 3. The stored number is not the
    // item's position: item 2 stores 5.
    b.SNRImprovementLevels = 4;
    state.setProcessingBlock(b);
    d.refresh();
    EXPECT_EQ(state.getProcessingBlock().SNRImprovementLevels, 3);
    d.selectItem(e::kMultipath, 2);
    EXPECT_EQ(state.getProcessingBlock().SNRImprovementLevels, 5);

    // Auto Detect Altitude off sets the manual altitude flag and shows the manual altitude.
    EXPECT_FALSE(visible(d, e::kManualAltitude));
    d.enterState(e::kAutoAltitude, 0);
    d.click(e::kAutoAltitude);
    EXPECT_NE(state.getProcessingBlock().ProcessingFlags & ProcessingParameterBlock::kFlagManualAltitude, 0);
    d.refresh();
    EXPECT_TRUE(visible(d, e::kManualAltitude));
}

TEST_F(BathyDialogTest, EngineeringHiddenLevels) {
    using B = ui::FormModel::MouseButton;
    Engineering d(services());
    // The levels open in a fixed order: a left double-click shows the override box disabled, a
    // right one then enables it, and a further left one closes both levels. Each step takes effect
    // without a pass.
    d.doubleClick(B::Right);
    EXPECT_FALSE(d.level1() || d.level2()) << "a right double-click first does nothing";
    d.doubleClick(B::Left);
    EXPECT_TRUE(visible(d, e::kManualOverride));
    EXPECT_FALSE(enabled(d, e::kManualOverride));
    d.doubleClick(B::Right);
    EXPECT_TRUE(d.level2());
    EXPECT_TRUE(enabled(d, e::kManualOverride));
    d.doubleClick(B::Left);
    EXPECT_FALSE(d.level1() || d.level2());
    EXPECT_FALSE(visible(d, e::kManualOverride));
}

TEST_F(BathyDialogTest, ManualOverrideFollowsWhatLoadedAndBrowseOnlySetsTheFolder) {
    Engineering d(services());
    const std::string empty = tmp.path().string() + "/empty";
    std::filesystem::create_directories(empty);
    // The folder exists but holds no array file, so the click fails in finding the array
    // information. The override must then be off in the model, in the box and in the parameters.
    state.setArrayInfoFolder(empty);
    d.enterState(e::kManualOverride, 1);
    d.click(e::kManualOverride);
    EXPECT_EQ(d.arrayStatusText, "Array Information Not Found");
    EXPECT_EQ(d.manualOverride, 0);
    EXPECT_EQ(d.find(e::kManualOverride)->value, 0) << "the box went off";
    EXPECT_EQ(state.getParameters().arrayInfoFromFiles, 0);

    // Browse: cancelled changes nothing; confirmed sets the folder and loads nothing.
    const std::string arrays = tmp.path().string() + "/arrays";
    std::filesystem::create_directories(arrays);
    tmp.write("arrays/SonarArrayInfo.ini", arrayInfoText(20, {}, {}));
    // The count is taken before either Browse, so its equality afterwards shows that choosing a
    // folder alone sends nothing on.
    const int32_t before = state.getChangeCount();
    d.click(e::kBrowse);
    EXPECT_EQ(state.getArrayInfoFolder(), empty);
    chosenFolder = arrays;
    d.click(e::kBrowse);
    EXPECT_EQ(state.getArrayInfoFolder(), arrays);
    EXPECT_EQ(state.getChangeCount(), before);

    // A folder with array information: switched, and the engine gets everything again.
    const int32_t port = state.calibrationCountOf(0), starboard = state.calibrationCountOf(1);
    d.enterState(e::kManualOverride, 1);
    d.click(e::kManualOverride);
    EXPECT_EQ(d.arrayStatusText, "");
    EXPECT_EQ(state.getParameters().arrayInfoFromFiles, 1) << state.lastArrayError();
    EXPECT_GT(state.getChangeCount(), before);
    // Both sides must be counted up, each exactly once, for one successful switch.
    EXPECT_EQ(state.calibrationCountOf(0), port + 1);
    EXPECT_EQ(state.calibrationCountOf(1), starboard + 1);
    d.enterState(e::kManualOverride, 0);
    d.click(e::kManualOverride);
    EXPECT_EQ(state.getParameters().arrayInfoFromFiles, 0);
}

// --- In its window ---

TEST_F(BathyDialogTest, TheBasicDialogInItsWindow) {
    ui::ModelessConfigDialog window(dialog(Level::Basic), bathyConfigurationLayout(Level::Basic),
                                    {"Basic Bathymetric Controls", "BathymetricProcessingBasicConfigurationDialog"});
    window.show();
    window.refresh();
    auto* box = qobject_cast<ui::ValueBox*>(window.control(c::kMaxSwath));
    ASSERT_NE(box, nullptr);
    // The typed digits replace the selected text; without the selection they would be added to the
    // number already shown.
    box->selectAll();
    QTest::keyClicks(box, "333");
    box->commit();
    EXPECT_FLOAT_EQ(state.getParameters().MaxSwath, 333);
    EXPECT_EQ(box->text(), "333.0");

    auto* slider = qobject_cast<QSlider*>(window.control(c::kMaxSwathSlider));
    ASSERT_NE(slider, nullptr);
    // The pass moves the slider to the value the box stored. In the other direction the box
    // follows the slider at once, as checked below without a pass.
    window.refresh();
    EXPECT_EQ(slider->value(), 333);
    slider->setValue(444);  // as a drag does
    EXPECT_FLOAT_EQ(state.getParameters().MaxSwath, 444);
    EXPECT_EQ(box->text(), "444.0");

    // A right double-click on the background shows "No Binning".
    binning.binningMethod.store(2);
    window.refresh();
    QWidget* noBinning = window.control(c::kNoBinning);
    EXPECT_TRUE(noBinning->isHidden());
    // The point lies close to the window's corner so that the click lands on the background and
    // not on a control, which would receive it instead.
    QTest::mouseDClick(&window, Qt::RightButton, {}, QPoint(2, 2));
    EXPECT_FALSE(noBinning->isHidden());

    EXPECT_EQ(window.toolTipText(1), "Close this dialog");
    EXPECT_EQ(window.control(1)->toolTip(), "Close this dialog");
}

}  // namespace
}  // namespace qv::test
