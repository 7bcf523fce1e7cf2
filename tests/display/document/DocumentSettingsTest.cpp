// Loading and saving the "Motif", "Bottom", "Format" and "Display" sections, the palette
// application order and the survey edition's overrides.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "common/settings/IniStore.h"
#include "display/document/CSubBottomData.h"
#include "core/settings/GeneralSettings.h"
#include "display/store/DisplaySettings.h"
#include "tests/display/document/DocumentBasics.h"
#include "tests/display/document/DocumentFakes.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

using test::CallLog;
using test::joined;

class DocumentSettingsTest : public test::TempDirTest {
protected:
    std::string stored(const char* section, const std::string& key) {
        // The marker tells a key that is missing from one stored with an empty value.
        return settings::IniStore::global().read(path, section, key).value_or("<absent>");
    }
    // Writes a profile holding every key of the four sections (their defaults), with the
    // given "key=value" lines in place of those keys: a load then writes nothing back, which
    // keeps the tests fast (each written-back key costs a synced file write).
    void writeProfile(std::initializer_list<std::string> lines) {
        // Built once per process: the first call loads a document from a profile that has none of
        // the keys, which writes the defaults to the file, and keeps that text. The first call
        // must therefore come before its test writes settings.ini itself, or those values would
        // become the base for later tests.
        static const std::string full = [this] {
            document(0)->loadSettings();
            return test::TempDir::read(path);
        }();
        std::string text = full;
        for (const std::string& line : lines) {
            const size_t eq = line.find('=');
            // The newline in front and the '=' behind make the whole key match, so
            // "PixelDisplay=0" does not hit PixelDisplay2. The section is not looked at; the first
            // line with that key is replaced, up to but not including its line end.
            const size_t at = text.find("\n" + line.substr(0, eq + 1));
            ASSERT_NE(at, std::string::npos) << line;
            text.replace(at + 1, text.find('\n', at + 1) - at - 1, line);
        }
        tmp.write("settings.ini", text);
    }
    std::unique_ptr<CSubBottomData> document(int systemType, int arrangement = 0) {
        auto doc = std::make_unique<CSubBottomData>(
            bank.table, parts.setup(systemType, arrangement));
        // Drops the configure calls of construction, so a test sees only what it triggers itself.
        log.clear();
        return doc;
    }

    // The members are built in this order: bank keeps a reference to log, and parts needs path.
    const std::string path = tmp.file("settings.ini");
    CallLog log;
    test::ViewBank bank{log};
    // The program whose application profile is that file.
    test::DocumentBasics parts{path};
};

// section serves only the failure message. An empty line loads the untouched defaults, and field
// returns double so that integer and floating-point settings fit one table.
struct LoadCase {
    const char* section;
    const char* line;
    std::function<double(const CSubBottomData&)> field;
    double expected;
};

// Values outside the limits are handled in different ways. Units such as 3, 5 or -2 fall back to
// 0, while 2 and 4 stand. Grid spacings go to the nearest end of 1 to 500, so 900 becomes 500 and
// -7 becomes 1. The sound speed is held to 1400 to 1700. The grid and indicator switches turn the
// nonzero values tried here, 7, -1, 3 and 2, into 1.
TEST_F(DocumentSettingsTest, LoadClampsAndDefaults) {
    using D = const CSubBottomData&;
    // Makes a getter for channel c. Key names do not always carry the channel number:
    // PixelDisplay2 is channel 1, whereas slantRange2 is channel 2 and PixelDisplayFW5 is channel
    // 5.
    auto ch = [](int c) { return [c](D d) { return d.state().channels[static_cast<size_t>(c)]; }; };
    const LoadCase cases[] = {
        {"Motif", "UserUnitsLow=3", [](D d) { return d.state().channels[0].units; }, 0},
        {"Motif", "UserUnitsLow=4", [](D d) { return d.state().channels[0].units; }, 4},
        {"Motif", "UserUnitsHigh=5", [](D d) { return d.state().channels[1].units; }, 0},
        {"Motif", "UserUnits3=-2", [](D d) { return d.state().channels[3].units; }, 0},
        {"Motif", "UserUnitsSB1=2", [](D d) { return d.state().subBottom[1].units; }, 2},
        {"Motif", "horizontalGrid3=0", [](D d) { return d.state().channels[3].horizontalGrid; }, 1},
        {"Motif", "horizontalGrid5=501", [](D d) { return d.state().channels[5].horizontalGrid; },
         500},
        {"Motif", "", [](D d) { return d.state().channels[4].horizontalGrid; }, 50},
        {"Motif", "verticalGridSB=900", [](D d) { return d.state().subBottom[0].verticalGrid; },
         500},
        {"Motif", "verticalGridHigh=-7", [](D d) { return d.state().channels[1].verticalGrid; }, 1},
        {"Motif", "WaterSoundSpeed=1300", [](D d) { return d.state().waterSoundSpeed; }, 1400},
        {"Motif", "WaterSoundSpeed=1800", [](D d) { return d.state().waterSoundSpeed; }, 1700},
        {"Motif", "WaterSoundSpeed=1522.5", [](D d) { return d.state().waterSoundSpeed; }, 1522.5},
        {"Motif", "", [](D d) { return d.state().waterSoundSpeed; }, 1500},
        {"Motif", "horizontalGridOn2=7", [](D d) { return d.state().channels[2].horizontalGridOn; },
         1},
        {"Motif", "verticalGridOnSB1=-1", [](D d) { return d.state().subBottom[1].verticalGridOn; },
         1},
        {"Bottom", "bottomIndicatorOffset=-12", [](D d) { return d.state().bottomIndicatorOffset; },
         -12},
        {"Bottom", "bottomIndicator=3", [](D d) { return d.state().bottomIndicator; }, 1},
        {"Bottom", "heaveIndicatorOffset=9", [](D d) { return d.state().heaveIndicatorOffset; }, 9},
        // The bottom marker's offset is pixels of -500..500: beyond, the nearest end. The heave
        // marker's is any offset the Heave page's spin steps to, read back as it was stored.
        {"Bottom", "bottomIndicatorOffset=-2147483648", [](D d) { return d.state().bottomIndicatorOffset; }, -500},
        {"Bottom", "bottomIndicatorOffset=501", [](D d) { return d.state().bottomIndicatorOffset; }, 500},
        {"Bottom", "heaveIndicatorOffset=2147483647", [](D d) { return d.state().heaveIndicatorOffset; }, 2147483647},
        {"Bottom", "heaveIndicatorOffset=-501", [](D d) { return d.state().heaveIndicatorOffset; }, -501},
        {"Bottom", "heaveIndicator=2", [](D d) { return d.state().heaveIndicator; }, 1},
        {"Format", "", [](D d) { return d.state().subBottom[1].absoluteDepthDisplay; }, 0},
        // 0 or 1: a 7 drew the waveform in absolute depth and the waterfall beside it not.
        {"Format", "absoluteDepthDisplaySBC1=7",
         [](D d) { return d.state().subBottom[1].absoluteDepthDisplay; }, 0},
        {"Format", "absoluteDepthDisplaySBC1=1",
         [](D d) { return d.state().subBottom[1].absoluteDepthDisplay; }, 1},
        {"Format", "", [=](D d) { return ch(5)(d).linked; }, 1},
        {"Format", "linked4=0", [=](D d) { return ch(4)(d).linked; }, 0},
        {"Display", "slantRange2=1", [=](D d) { return ch(2)(d).slantRange; }, 1},
        {"Display", "speedCorrectHigh=1", [=](D d) { return ch(1)(d).speedCorrect; }, 1},
        {"Display", "", [=](D d) { return ch(0)(d).pixelDisplay; }, 2},
        {"Display", "PixelDisplay2=0", [=](D d) { return ch(1)(d).pixelDisplay; }, 0},
        {"Display", "PixelDisplayFW5=3", [=](D d) { return ch(5)(d).pixelDisplay; }, 3},
    };
    for (const LoadCase& c : cases) {
        if (*c.line)
            writeProfile({c.line});
        else
            writeProfile({});
        // A new document for each case, so state loaded into an earlier one cannot satisfy a
        // check.
        auto doc = document(0);
        doc->loadSettings();
        EXPECT_DOUBLE_EQ(c.field(*doc), c.expected) << c.section << " " << c.line;
    }
}

TEST_F(DocumentSettingsTest, AbsentKeysAreWrittenBackAndSavingWritesTheClampedValues) {
    // Three keys with values outside their limits are present and the rest are absent, which shows
    // both halves of loading: absent keys are written to the file, present ones are corrected in
    // memory only.
    tmp.write("settings.ini", "[Motif]\nhorizontalGrid3=0\nUserUnitsLow=3\nWaterSoundSpeed=1300\n");
    auto doc = document(0);
    doc->loadSettings();
    EXPECT_EQ(stored("Motif", "verticalGridSB1"), "50");  // absent: the default written back
    EXPECT_NE(stored("Format", "paletteSBC1"), "<absent>");
    EXPECT_EQ(stored("Display", "PixelDisplayFW4"), "2");
    EXPECT_EQ(stored("Motif", "horizontalGrid3"), "0");  // loading leaves a present key alone

    doc->state().channels[2].slantRange = 1;
    doc->setSideScanPalette(4, "sea.pal");
    // Saving writes the state held in memory, so the file now gets the corrected values: 0 becomes
    // 1, 3 becomes 0 and 1300 becomes 1400.000000.
    doc->saveSettings();
    EXPECT_EQ(stored("Motif", "horizontalGrid3"), "1");
    EXPECT_EQ(stored("Motif", "UserUnitsLow"), "0");
    EXPECT_EQ(stored("Motif", "WaterSoundSpeed"), "1400.000000");
    EXPECT_EQ(stored("Display", "slantRange2"), "1");
    EXPECT_EQ(stored("Format", "palette4"), "sea.pal");
    EXPECT_EQ(stored("Bottom", "heaveIndicator"), "0");

    // What was saved loads back unchanged.
    auto again = document(0);
    again->loadSettings();
    EXPECT_EQ(again->state().channels[3].horizontalGrid, 1);
    EXPECT_EQ(again->state().channels[2].slantRange, 1);
    EXPECT_EQ(again->sideScanPalette(4), "sea.pal");
}

// The sub-bottom palettes go first, then those of the side-scan waterfalls: arrangement 0 takes
// channels 0, 1 and 2, while 1 to 3 start at channel 3, 4 or 5 and count down to 2. Arrangement 7
// serves channel 2 only. Every slot of the bank is filled, so the list reflects the arrangement,
// and the waveform views get no palette.
TEST_F(DocumentSettingsTest, PalettesAreAppliedInArrangementOrder) {
    writeProfile({"paletteLow=low.pal", "paletteHigh=high.pal", "palette2=mt.pal", "palette3=a.pal",
                  "palette4=b.pal", "palette5=c.pal", "paletteSB=sb.pal", "paletteSBC1=sb1.pal"});
    const struct {
        int arrangement;
        const char* sideScan;
    } cases[] = {
        {0,
         "W0p:pal=low.pal W0s:pal=low.pal W1p:pal=high.pal W1s:pal=high.pal W2p:pal=mt.pal "
         "W2s:pal=mt.pal"},
        {1, "W3p:pal=a.pal W3s:pal=a.pal W2p:pal=mt.pal W2s:pal=mt.pal"},
        {2,
         "W4p:pal=b.pal W4s:pal=b.pal W3p:pal=a.pal W3s:pal=a.pal W2p:pal=mt.pal W2s:pal=mt.pal"},
        {3,
         "W5p:pal=c.pal W5s:pal=c.pal W4p:pal=b.pal W4s:pal=b.pal W3p:pal=a.pal W3s:pal=a.pal "
         "W2p:pal=mt.pal "
         "W2s:pal=mt.pal"},
        {7, "W2p:pal=mt.pal W2s:pal=mt.pal"},
    };
    for (const auto& c : cases) {
        auto doc = document(0, c.arrangement);
        doc->loadSettings();
        EXPECT_EQ(joined(log), std::string("sbW0:pal=sb.pal sbW1:pal=sb1.pal ") + c.sideScan)
            << c.arrangement;
        EXPECT_EQ(doc->sideScanPalette(0), "low.pal");  // loaded even when no view gets it
    }
}

// Channels run from 0 to 5 for side-scan and 0 to 1 for sub-bottom. An index outside, here 6 and
// -1, calls no view, and the getter answers 6 with an empty name.
TEST_F(DocumentSettingsTest, PaletteSettersStoreAndGiveTheNameToTheChannelsViews) {
    auto doc = document(0);
    doc->setSideScanPalette(3, "x.pal");
    doc->setSubBottomPalette(1, "y.pal");
    doc->setSideScanPalette(6, "ignored.pal");
    doc->setSubBottomPalette(-1, "ignored.pal");
    EXPECT_EQ(joined(log), "W3p:pal=x.pal W3s:pal=x.pal sbW1:pal=y.pal");
    EXPECT_EQ(doc->sideScanPalette(3), "x.pal");
    EXPECT_EQ(doc->subBottomPalette(1), "y.pal");
    EXPECT_EQ(doc->sideScanPalette(6), "");
}

TEST_F(DocumentSettingsTest, SurveyEditionTakesTheActiveSurveysDefaults) {
    // The linked, pixel display and offset values here differ from what the survey edition sets: 1
    // against 0, 0 and 3 against 2, and 5 against 0. An override that did not happen would show.
    writeProfile({"UserUnitsLow=4", "UserUnitsHigh=1", "linkedLow=1", "linkedHigh=1",
                  "PixelDisplay=0", "PixelDisplay2=3", "bottomIndicatorOffset=5"});
    // Range units 0, 1 and 2 become display units 0, 2 and 4; a number without a counterpart, here
    // 9, gives 0.
    const struct {
        int32_t rangeUnits;
        int32_t units;
    } unitCases[] = {{0, 0}, {1, 2}, {2, 4}, {9, 0}};
    for (const auto& c : unitCases) {
        auto doc = document(62);
        // The source has to be set before loadSettings(), which applies the survey's values.
        doc->setSurveySource([&] {
            return std::optional<SurveyDisplayDefaults>({c.rangeUnits, "survey.pal"});
        });
        doc->loadSettings();
        for (int ch = 0; ch < 2; ++ch) {
            EXPECT_EQ(doc->state().channels[static_cast<size_t>(ch)].units, c.units)
                << c.rangeUnits;
            EXPECT_EQ(doc->state().channels[static_cast<size_t>(ch)].linked, 0);
            EXPECT_EQ(doc->state().channels[static_cast<size_t>(ch)].pixelDisplay, 2);
        }
        EXPECT_EQ(doc->state().trackingOn, 1);
        EXPECT_EQ(doc->state().bottomIndicator, 1);
        EXPECT_EQ(doc->state().bottomIndicatorOffset, 0);
        EXPECT_EQ(doc->sideScanPalette(1), "survey.pal");
        // The survey palette must be the last thing given to the waterfalls of channels 0 and 1,
        // whatever the load handed out before; the size check keeps end() - 4 valid.
        ASSERT_GE(log.size(), 4u);
        EXPECT_EQ(joined({log.end() - 4, log.end()}),
                  "W0p:pal=survey.pal W0s:pal=survey.pal W1p:pal=survey.pal W1s:pal=survey.pal");
    }

    // Without an active survey, or on another system type, the profile's values stand.
    for (int type : {62, 0}) {
        auto doc = document(type);
        // Type 62 gets no survey, and type 0 gets one with range units 1, which would make the
        // units 2; both must keep the profile's 4.
        doc->setSurveySource([&] {
            return type == 62 ? std::nullopt : std::optional<SurveyDisplayDefaults>({1, ""});
        });
        doc->loadSettings();
        EXPECT_EQ(doc->state().channels[0].units, 4) << type;
        EXPECT_EQ(doc->state().channels[1].pixelDisplay, 3);
        EXPECT_EQ(doc->state().bottomIndicatorOffset, 5);
    }
}

}  // namespace
}  // namespace qv
