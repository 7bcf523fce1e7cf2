// The array information and calibration: the files, the records from the sonar, and what the
// state makes of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bathymetry/state/SonarArrayInfo.h"
#include "tests/bathymetry/state/ArrayFiles.h"
#include "tests/bathymetry/state/StateFixture.h"

namespace qv::test {
namespace {

// Checks how array information and calibration tables are read, refused, stored and passed into
// the processing parameters. One fixture drives a SonarArrayInfo alone, mostly with files written
// to a temporary folder: the information has to be loaded before a calibration, since its part
// number, serial number and frequency form the calibration file's name. The other fixture hands
// records, as the sonar sends them, to the processing state and compares parameter values and
// change counters before and after. Its tests start from loaded settings, and the last two turn to
// files read through the state.
class ArrayFilesTest : public StateFixture {
protected:
    // Writes SonarArrayInfo.ini for subsystem 20 into the folder.
    void writeInfo(const ArraySideText& port, const ArraySideText& starboard = {}) {
        tmp.write("SonarArrayInfo.ini", arrayInfoText(20, port, starboard));
    }
    SonarArrayInfo info{20};
};

// One port-side variation of the information file. A null error means the text of lastError is not
// compared, only the result code.
struct InfoCase {
    const char* what;
    ArraySideText port;
    ArrayInfoResult result;
    const char* error;
};

TEST_F(ArrayFilesTest, TheInformationFileIsCheckedFieldByField) {
    // Each case starts from a side that passes and changes one field, so the result can come from
    // that field alone. Starboard keeps its defaults, which is why the messages name side 0.
    auto with = [](auto change) {
        ArraySideText s;
        change(s);
        return s;
    };
    // Several cases sit just outside a limit: 13 elements against 2 .. 12, or an offset of 11
    // against 10. Mounting may be a word such as fore or Aft as well as 0 or 1, and a serial
    // number with a hyphen fails while AB12C passes.
    const std::vector<InfoCase> cases = {
        {"valid", {}, NONE, nullptr},
        {"fore", with([](auto& s) { s.mounting = "fore"; }), NONE, nullptr},
        {"aft", with([](auto& s) { s.mounting = "Aft"; }), NONE, nullptr},
        {"mounting 2", with([](auto& s) { s.mounting = "2"; }), INVALID_MOUNT_DIRECTION,
         "Mounting Direction 0 Invalid (2) Expected 0 or 1"},
        {"serial 0", with([](auto& s) { s.serial = "0"; }), SN_OR_PN_BAD, "Serial Number 0 Invalid (0)"},
        {"serial A-1", with([](auto& s) { s.serial = "A-1"; }), SN_OR_PN_BAD, "Serial Number 0 Invalid (A-1)"},
        {"serial of five", with([](auto& s) { s.serial = "AB12C"; }), NONE, nullptr},
        {"part absent", with([](auto& s) { s.part = ""; }), SN_OR_PN_BAD, "Part Number 0 Invalid ()"},
        {"13 elements", with([](auto& s) { s.elements = "13"; }), INVALD_NUMBER_OF_ELEMENTS,
         "Number of Elements 0 Invalid (13) Expected 2 .. 12"},
        {"spacing 0", with([](auto& s) { s.spacing = "0"; }), INVALID_SPACING, nullptr},
        {"frequency 0", with([](auto& s) { s.frequency = "0"; }), INVALID_FREQUENCY,
         "Frequency 0 Invalid (  0.000) Expected > 0"},
        {"angle 181", with([](auto& s) { s.installAngle = "181"; }), INVALID_INSTALL_ANGLE, nullptr},
        {"offset 11", with([](auto& s) { s.offset = "11"; }), INVALID_HORIZONTAL_OFFSET,
         "Horizontal Offset 0 Invalid ( 11.000) Expected   0.001 ..  10.000"},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeInfo(c.port);
        // The same info object runs through all cases, so the count is read afresh before each
        // load. Success moves it by one, a refusal leaves it alone.
        const int32_t changes = info.changeCount();
        EXPECT_EQ(info.loadArrayInformation(tmp.path().string()), c.result);
        EXPECT_TRUE(info.fromFile());
        if (c.error) {
            EXPECT_EQ(info.lastError(), c.error);
        }
        EXPECT_EQ(info.changeCount(), changes + (c.result == NONE ? 1 : 0));
    }
    // A valid file is loaded again because the last case was a refusal. Port faces fore so that
    // its direction reads back as 1, unlike starboard's 0.
    writeInfo(with([](auto& s) { s.mounting = "fore"; }));
    ASSERT_EQ(info.loadArrayInformation(tmp.path().string() + "/"), NONE) << "a trailing separator is dropped";
    ASSERT_NE(info.arrayInformationMessage(), nullptr);
    const SonarMessage& m = *info.arrayInformationMessage();
    EXPECT_EQ(m.header.type, ArrayInfoMessage);
    EXPECT_EQ(m.header.commandType, CommandReply);
    EXPECT_EQ(m.header.subsystem, 20);
    EXPECT_EQ(m.header.version, 16);
    EXPECT_EQ(m.bodySize(), 128u);
    const ArrayInformationBlock b = info.informationBlock();
    EXPECT_EQ(b.mountingDirection[0], 1);
    EXPECT_EQ(b.elements[1], 10);
    EXPECT_EQ(fieldText(b.serialNumber[0]), "SN123");
    EXPECT_FLOAT_EQ(b.frequency[0], 455.0f);

    EXPECT_EQ(info.loadArrayInformation(tmp.file("elsewhere")), NOFILE);
    EXPECT_EQ(info.lastError(), "File " + tmp.file("elsewhere") + "/SonarArrayInfo.ini Not Found");
    EXPECT_NE(info.arrayInformationMessage(), nullptr) << "a failure keeps what was stored";
}

TEST_F(ArrayFilesTest, ACalibrationTableIsScaledIntoSixteenBits) {
    writeInfo({});
    ASSERT_EQ(info.loadArrayInformation(tmp.path().string()), NONE);
    tmp.write("ArrayCalibration_PN77_SN123_455.cal",
              calibrationText("PN77", "SN123", 1, {{3, {{-60, -0.5}, {0, 0.1}, {60, 0.25}}}}));
    ASSERT_EQ(info.loadCalibration(0, tmp.path().string()), NONE) << info.lastError();
    const SonarMessage* m = info.calibrationMessage(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->header.type, ArrayCalibrationMessage);
    EXPECT_EQ(m->header.channel, 0);
    EXPECT_EQ(m->header.subsystem, 20);
    // The fixed part takes 136 bytes, then come three angles and three corrections of two bytes
    // each: 136 + 2 x 3 x 2 = 148.
    ASSERT_EQ(m->bodySize(), 136u + 2 * 3 * 2);
    // Copies the two bytes out, since a body offset gives no promise of alignment for an int16_t
    // read through a pointer.
    auto word = [&](size_t at) {
        int16_t v;
        std::memcpy(&v, m->body().data() + at, 2);
        return v;
    };
    // Angles are in 1/100 degree, so -60 becomes -6000. Corrections are divided by the factor
    // 1/32000: -0.5 gives -16000, 0.1 gives 3200 and 0.25 gives 8000. Multiplying by the factor
    // brings the value back.
    EXPECT_EQ(word(136), -6000);
    EXPECT_EQ(word(138), 0);
    EXPECT_EQ(word(140), 6000);
    EXPECT_EQ(word(142), -16000);
    EXPECT_EQ(word(144), 3200);
    EXPECT_EQ(word(146), 8000);
    CalibrationBlock block;
    std::memcpy(&block, m->body().data(), sizeof block);
    EXPECT_FLOAT_EQ(block.factors[0], 1.0f / 3.2e4f);
    EXPECT_EQ(block.sections[0], 3);
    EXPECT_EQ(block.tables, 1);
    EXPECT_EQ(block.entries, 3);
    EXPECT_FLOAT_EQ(block.frequency, 455.0f) << "the information's, since the file gives none";
    EXPECT_EQ(fieldText(block.partNumber), "PN77");
    EXPECT_EQ(info.calibrationMessage(1), nullptr);
}

TEST_F(ArrayFilesTest, TheEngineReadsTheTablesOfSectionsOneThreeAndFiveAsThoseLevels) {
    writeInfo({}, {});
    ASSERT_EQ(info.loadArrayInformation(tmp.path().string()), NONE);
    // The three tables share the same five angles, as the message holds one angle row for all
    // sets. The 7.9 in level1 would be 252800 at a factor of 1/32000, far beyond 16 bits, so that
    // set needs a coarser factor of its own.
    const std::vector<std::pair<double, double>> level1 = {{-40, -1.5}, {-20, 0.3}, {0, 0.0}, {20, 2.25}, {40, 7.9}};
    const std::vector<std::pair<double, double>> level3 = {{-40, 0.01}, {-20, -0.02}, {0, 0.03}, {20, 0.04}, {40, -0.05}};
    const std::vector<std::pair<double, double>> level5 = {{-40, 3}, {-20, -3}, {0, 1}, {20, -1}, {40, 0.5}};
    // Section 7 is complete and has matching angles, but the header promises three tables, so it
    // has to stay out of the result.
    tmp.write("ArrayCalibration_PN77_SN123_455.cal",
              calibrationText("PN77", "SN123", 3, {{1, level1}, {3, level3}, {5, level5}}) +
                  "[CalibrationTable7]\n5\n-40 1\n-20 1\n0 1\n20 1\n40 1\n");
    // Side 1 finds the same file because both sides carry the same default part, serial and
    // frequency.
    ASSERT_EQ(info.loadCalibration(1, tmp.path().string()), NONE) << info.lastError();
    const DecodedCalibration d = decodeCalibration(*info.calibrationMessage(1));
    EXPECT_EQ(d.side, 1);
    EXPECT_EQ(d.sets, 3) << "the search stops once three tables are complete";
    EXPECT_EQ(d.points, 5);
    EXPECT_EQ(d.anglePoints, (std::vector<int16_t>{-4000, -2000, 0, 2000, 4000}));
    const std::map<int, std::vector<std::pair<double, double>>> expected = {{1, level1}, {3, level3}, {5, level5}};
    ASSERT_EQ(d.byLevel.size(), 3u);
    // Tables are matched by level, not by position. A correction may be off by one step of its
    // set's scale, the price of storing it in 16 bits.
    for (const auto& [level, entries] : expected) {
        SCOPED_TRACE(level);
        ASSERT_EQ(d.byLevel.count(level), 1u);
        for (size_t j = 0; j < entries.size(); ++j)
            EXPECT_NEAR(d.byLevel.at(level)[j], entries[j].second, d.scaleByLevel.at(level)) << j;
    }
}

struct CalibrationCase {
    const char* what;
    std::string text;
    ArrayInfoResult result;
};

TEST_F(ArrayFilesTest, ACalibrationFileIsRefusedWhereItIsWrong) {
    writeInfo({});
    ASSERT_EQ(info.loadArrayInformation(tmp.path().string()), NONE);
    const std::vector<std::pair<double, double>> three = {{-60, -0.5}, {0, 0.1}, {60, 0.25}};
    // Each text but the last breaks a rule: a table needs at least two entries, the tables must
    // agree in count and angles, angles must rise, and as many tables must be found as were
    // declared. In the case of the section that ends early, the count line says 3 and two entries
    // follow. The last case is accepted: its count of 3 is met by the numeric lines, with the
    // noise line skipped.
    const std::vector<CalibrationCase> cases = {
        {"other serial", calibrationText("PN77", "SN999", 1, {{0, three}}), SN_OR_PN_MISMATCH},
        {"other part", calibrationText("PN7", "SN123", 1, {{0, three}}), SN_OR_PN_MISMATCH},
        {"13 tables", calibrationText("PN77", "SN123", 13, {{0, three}}), INVALID_NUMBER_OF_CAL_TABLES},
        {"no tables", calibrationText("PN77", "SN123", 0, {{0, three}}), INVALID_NUMBER_OF_CAL_TABLES},
        {"one entry", calibrationText("PN77", "SN123", 1, {{0, {{0, 0.1}}}}), INVALID_NUMBER_OF_ENTRIES},
        {"counts differ", calibrationText("PN77", "SN123", 2, {{0, three}, {1, {{-60, 0}, {0, 0}}}}),
         INVALID_NUMBER_OF_ENTRIES},
        {"section ends early", calibrationText("PN77", "SN123", 1, {{0, {{-60, 0}, {0, 0}}, 3}}),
         INVALID_NUMBER_OF_ENTRIES},
        {"value 8.5", calibrationText("PN77", "SN123", 1, {{0, {{-60, 0}, {0, 8.5}, {60, 0}}}}), INVALID_TABLE_ENTRY},
        {"angle 181", calibrationText("PN77", "SN123", 1, {{0, {{-60, 0}, {0, 0}, {181, 0}}}}), INVALID_TABLE_ENTRY},
        {"falling angles", calibrationText("PN77", "SN123", 1, {{0, {{-60, 0}, {0, 0}, {-1, 0}}}}),
         ENTRIES_NOT_MONOTONIC},
        {"angles differ", calibrationText("PN77", "SN123", 2, {{0, three}, {1, {{-60, 0}, {1, 0}, {60, 0}}}}),
         ANGLEINDICES_MISMATCHTABLE0},
        {"too few tables", calibrationText("PN77", "SN123", 2, {{0, three}}), NUMBER_OF_TABLES_MISMATCH},
        {"a line that is no entry", calibrationText("PN77", "SN123", 1, {}) + "[CalibrationTable2]\n3\n-60 0\nnoise\n0 0\n60 0\n",
         NONE},
    };
    for (const CalibrationCase& c : cases) {
        SCOPED_TRACE(c.what);
        tmp.write("ArrayCalibration_PN77_SN123_455.cal", c.text);
        EXPECT_EQ(info.loadCalibration(0, tmp.path().string()), c.result) << info.lastError();
        // The accepted case has to stay last. Nothing is stored before it, so a null message
        // proves that a refusal stored nothing; a refusal placed after it could find the earlier
        // table.
        EXPECT_EQ(info.calibrationMessage(0) != nullptr, c.result == NONE) << "only a success stores";
    }
    EXPECT_EQ(info.loadCalibration(2, tmp.path().string()), INVALID_PARAMETER);
    EXPECT_EQ(info.lastError(), "Invalid Side (2) Expected 0 or 1");
    // The information is still loaded here, so only the missing file can fail the load. After
    // clear the file is missing too, yet the result is NOARRAYINFO: the information is looked for
    // first.
    std::filesystem::remove(tmp.file("ArrayCalibration_PN77_SN123_455.cal"));
    EXPECT_EQ(info.loadCalibration(0, tmp.path().string()), NOFILE);
    info.clear();
    EXPECT_EQ(info.loadCalibration(0, tmp.path().string()), NOARRAYINFO);
    EXPECT_EQ(info.lastError(), "Array Info Not Present");
}

// Part and serial numbers that came from the sonar name the calibration file: anything but a
// plain identifier ending within its field is refused before a path is formed.
TEST_F(ArrayFilesTest, NumbersFromTheSonarNameNoFileUnlessTheyArePlainIdentifiers) {
    // Port gets a part number made of dots and starboard one that fills its 16 bytes without an
    // end. Each stands beside a plain serial number, so the part number alone must cause the
    // refusal.
    ArrayInformationBlock block{};
    std::memcpy(block.partNumber[0], "..", 2);
    std::memcpy(block.serialNumber[0], "SN1", 3);
    std::memset(block.partNumber[1], 'A', 16);  // no terminator
    std::memcpy(block.serialNumber[1], "SN2", 3);
    SonarMessagePtr m = makeMessage(ArrayInfoMessage, 128, CommandReply);
    m->header.subsystem = 20;
    std::memcpy(m->body().data(), &block, sizeof block);
    ASSERT_TRUE(info.takeMessage(*m));
    EXPECT_EQ(info.loadCalibration(0, tmp.path().string()), SN_OR_PN_BAD);
    EXPECT_EQ(info.loadCalibration(1, tmp.path().string()), SN_OR_PN_BAD);
}

TEST_F(ArrayFilesTest, ACalibrationFilesFrequencyAndSpacingReplaceTheInformations) {
    writeInfo({});
    ASSERT_EQ(info.loadArrayInformation(tmp.path().string()), NONE);
    std::string text = calibrationText("PN77", "SN123", 1, {{0, {{-60, -0.5}, {0, 0.1}, {60, 0.25}}}});
    // Inserted before the table count so that both lines land in the [Main] section. The file name
    // still says 455, because it is formed from the information as it was before this load.
    text.insert(text.find("NumberOfCalibrationTables"), "Frequency=460\nElementSpacing=0.004\n");
    tmp.write("ArrayCalibration_PN77_SN123_455.cal", text);
    ASSERT_EQ(info.loadCalibration(0, tmp.path().string()), NONE) << info.lastError();
    EXPECT_FLOAT_EQ(info.informationBlock().frequency[0], 460.0f);
    EXPECT_FLOAT_EQ(info.informationBlock().spacing[0], 0.004f);
    CalibrationBlock block;
    std::memcpy(&block, info.calibrationMessage(0)->body().data(), sizeof block);
    EXPECT_FLOAT_EQ(block.frequency, 460.0f);
    EXPECT_FLOAT_EQ(block.elementSpacing, 0.004f);
}

// --- Records from the sonar, through the state ---

class SonarRecordsTest : public StateFixture {
protected:
    void SetUp() override { state->loadSettings(); }

    // Builds a record of the full 128 bytes with the same values on both sides. Part and serial
    // numbers stay empty; the state takes the record without them.
    static SonarMessagePtr infoMessage(int subsystem, int elements, float spacing, float angle = 45) {
        ArrayInformationBlock block{};
        for (int s = 0; s < 2; ++s) {
            block.elements[s] = elements;
            block.spacing[s] = spacing;
            block.installAngle[s] = angle;
            block.mountingDirection[s] = 1;
            block.horizontalOffset[s] = 0.5f;
            block.frequency[s] = 455;
        }
        SonarMessagePtr m = makeMessage(ArrayInfoMessage, 128, CommandReply);
        m->header.subsystem = static_cast<uint8_t>(subsystem);
        std::memcpy(m->body().data(), &block, sizeof block);
        return m;
    }
    // The body size follows from tables and entries, so a count over the limit is refused for
    // itself and not for a size mismatch; a nonzero extraBytes creates that mismatch. Only the
    // leading block is filled in, as these tests look at acceptance, frequency and spacing, not at
    // corrections.
    static SonarMessagePtr calibrationMessage(int subsystem, int side, float kHz, float spacing, int tables = 1,
                                              int entries = 3, int extraBytes = 0) {
        const size_t size = calibrationBodySize(tables, entries) + static_cast<size_t>(extraBytes);
        SonarMessagePtr m = makeMessage(ArrayCalibrationMessage, static_cast<uint32_t>(size), CommandReply);
        m->header.subsystem = static_cast<uint8_t>(subsystem);
        m->header.channel = static_cast<uint8_t>(side);
        CalibrationBlock block{};
        block.frequency = kHz;
        block.elementSpacing = spacing;
        block.tables = tables;
        block.entries = entries;
        std::memcpy(m->body().data(), &block, sizeof block);
        return m;
    }
    // A snapshot of the state's change counters. Comparing whole snapshots also catches a counter
    // that moved when it should not have.
    struct Counters {
        int32_t parameters, aux, port, starboard, reset;
        bool operator==(const Counters&) const = default;
    };
    Counters counters() const {
        return {state->getChangeCount(), state->getAuxChangeCount(), state->calibrationCountOf(0),
                state->calibrationCountOf(1), state->getResetRequests()};
    }
};

TEST_F(SonarRecordsTest, ACalibrationRecordSetsTheBandAndTheSpacingOnce) {
    const Counters before = counters();
    // A frequency of 455 selects band 540. Side 1 is starboard, so only that side gets the new
    // spacing and a higher calibration count; port keeps its 0.00315.
    ASSERT_TRUE(state->takeArrayCalibration(*calibrationMessage(20, 1, 455, 0.004f)));
    BathyParameters p = state->getParameters();
    EXPECT_EQ(p.frequencyBand, 540);
    EXPECT_FLOAT_EQ(p.arrayFrequency, 455.0f);
    EXPECT_FLOAT_EQ(p.block.StbdElementSpacing, 0.004f);
    EXPECT_FLOAT_EQ(p.block.PortElementSpacing, 0.00315f);
    const Counters after = counters();
    EXPECT_GT(after.parameters, before.parameters);
    EXPECT_EQ(after.starboard, before.starboard + 1);
    EXPECT_EQ(after.port, before.port);

    EXPECT_FALSE(state->takeArrayCalibration(*calibrationMessage(20, 1, 455, 0.004f))) << "an identical repeat";
    EXPECT_EQ(counters(), after);

    // The sonar's spacing wins over the information's for that side only.
    ASSERT_TRUE(state->takeArrayInformation(*infoMessage(20, 12, 0.002f)));
    p = state->getParameters();
    EXPECT_FLOAT_EQ(p.block.StbdElementSpacing, 0.004f);
    EXPECT_FLOAT_EQ(p.block.PortElementSpacing, 0.002f);
    EXPECT_EQ(p.block.PortArrayElements, 12);
    EXPECT_EQ(p.block.StbdMountingDirection, 1);
    EXPECT_FLOAT_EQ(p.block.PortInstallAngle, 45.0f);
    EXPECT_FLOAT_EQ(p.block.PortHorizontalOffset, 0.5f);
    const Counters taken = counters();
    EXPECT_FALSE(state->takeArrayInformation(*infoMessage(20, 12, 0.002f)));
    EXPECT_EQ(counters(), taken);
    // Playback opens a file: the flags go, and the next spacing is taken again.
    state->clearSonarArrayFlags();
    // Eleven elements instead of twelve make this record differ from the stored one, since a
    // repeat would be turned down. With the flags cleared, starboard takes 0.002 in place of the
    // calibration's 0.004.
    ASSERT_TRUE(state->takeArrayInformation(*infoMessage(20, 11, 0.002f)));
    EXPECT_FLOAT_EQ(state->getProcessingBlock().StbdElementSpacing, 0.002f);
}

struct RecordValueCase {
    float kHz;
    float spacing;
    bool takesFrequency;
    bool takesSpacing;
};

// A well-formed record is kept and goes to the engine as it came; only a frequency and a
// spacing that can be real enter the block.
TEST_F(SonarRecordsTest, ACalibrationRecordsFrequencyAndSpacingAreTakenOnlyWhenTheyCanBeReal) {
    // Starting from a frequency other than 455 means that band 540 can appear only if the last
    // case is really taken.
    state->setFrequency(120.0f);
    const float defaultSpacing = state->getProcessingBlock().PortElementSpacing;
    // The refused pairs cover a frequency that is NaN, infinite, zero or negative, and a spacing
    // that is zero, NaN, too small (1e-6) or too large (0.2). The good pair stands last: once
    // 0.003 is in the block, a refused case could no longer be compared with defaultSpacing.
    const std::vector<RecordValueCase> cases = {
        {std::nanf(""), 0.0f, false, false},
        {INFINITY, std::nanf(""), false, false},
        {0.0f, 1e-6f, false, false},
        {-455.0f, 0.2f, false, false},
        {455.0f, 0.003f, true, true},
    };
    for (const RecordValueCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kHz << " kHz, " << c.spacing << " m");
        const BathyParameters before = state->getParameters();
        const Counters counted = counters();
        SonarMessagePtr record = calibrationMessage(20, 0, c.kHz, c.spacing);
        // True even when both numbers are refused: the return tells that the record was kept, not
        // that its frequency and spacing were used.
        ASSERT_TRUE(state->takeArrayCalibration(*record));
        const SonarMessagePtr stored = state->copyCalibrationMessage(0);
        ASSERT_NE(stored, nullptr);
        // Compared as bytes, since a NaN is unequal to itself as a float.
        EXPECT_TRUE(std::equal(stored->body().begin(), stored->body().end(), record->body().begin(),
                               record->body().end()))
            << "stored as it came";
        EXPECT_EQ(counters().port, counted.port + 1) << "the engine gets the table";
        const BathyParameters p = state->getParameters();
        if (c.takesFrequency) {
            EXPECT_FLOAT_EQ(p.arrayFrequency, c.kHz);
            EXPECT_EQ(p.frequencyBand, 540);
        } else {
            EXPECT_FLOAT_EQ(p.arrayFrequency, before.arrayFrequency);
            EXPECT_EQ(p.frequencyBand, before.frequencyBand);
        }
        EXPECT_FLOAT_EQ(p.block.PortElementSpacing, c.takesSpacing ? c.spacing : defaultSpacing);
        EXPECT_FLOAT_EQ(p.block.StbdElementSpacing, defaultSpacing);
    }
}

// A record whose spacing was refused gave the side no spacing: the information's applies.
TEST_F(SonarRecordsTest, ARefusedSpacingLeavesTheSideToTheArrayInformation) {
    // The refused 0.0 must not mark port as set by the calibration. A valid 0.004 would have held
    // against the 0.002 that follows, as it does for starboard in the first record test.
    ASSERT_TRUE(state->takeArrayCalibration(*calibrationMessage(20, 0, 455, 0.0f)));
    ASSERT_TRUE(state->takeArrayInformation(*infoMessage(20, 12, 0.002f)));
    EXPECT_FLOAT_EQ(state->getProcessingBlock().PortElementSpacing, 0.002f);
}

struct BandCase {
    int32_t tvgSource;
    uint8_t tvgPer100m;
};

TEST_F(SonarRecordsTest, TheBandValueFollowsOnlyUnderTheBandSource) {
    for (const BandCase c : {BandCase{0, 7}, BandCase{1, 50}, BandCase{2, 7}, BandCase{3, 7}}) {
        SCOPED_TRACE(c.tvgSource);
        BathyParameters p = state->getParameters();
        p.tvgSource = c.tvgSource;
        p.block.tvgPer100m = 7;
        // The band goes back to 120 for each case. From the second case on the frequency is
        // already 455, so 540 shows that the band is worked out again even for an unchanged
        // frequency.
        p.frequencyBand = 120;
        state->setParameters(p);
        state->setFrequency(455.0f);
        p = state->getParameters();
        EXPECT_EQ(p.frequencyBand, 540);
        EXPECT_EQ(p.block.tvgPer100m, c.tvgPer100m);
    }
    state->setFrequency(-1.0f);
    EXPECT_FLOAT_EQ(state->getParameters().arrayFrequency, 455.0f) << "a negative frequency is ignored";
    // The band is no plain copy of the frequency: 120 and 230 map to themselves, but 455 maps to
    // 540.
    state->setFrequency(120.0f);
    EXPECT_EQ(state->getParameters().frequencyBand, 120);
    state->setFrequency(230.0f);
    EXPECT_EQ(state->getParameters().frequencyBand, 230);
    EXPECT_FLOAT_EQ(state->getProcessingBlock().IntensityFilterFactor, 2.0f);
}

TEST_F(SonarRecordsTest, TheTvgSourceSetsOnlyTheTvgBytesAndCountsOnlyAChange) {
    BathyParameters p = state->getParameters();
    // The TVG values start different from what the display channel will give, and MaxSwath gets a
    // value of its own, so that both a missed and a stray change show in the comparison.
    p.tvgSource = BathyParameters::kTvgDisplayChannel;
    p.manualTvg = 9;
    p.manualTvgLimit = 55;
    p.block.tvgPer100m = 1;
    p.MaxSwath = 123;
    state->setParameters(p);
    const BathyParameters before = state->getParameters();
    const int32_t changes = state->getChangeCount();
    EXPECT_EQ(state->applyTvgSource(true, std::nullopt), BathyProcessingState::kNeedsChannel);
    EXPECT_EQ(state->getParameters(), before) << "the display channel's source waits for the channel";

    EXPECT_EQ(state->applyTvgSource(true, DisplayTvg{300, 40}), BathyProcessingState::kApplied);
    // The expected set is built from the earlier one. 300 does not fit a byte and is held at 255
    // instead of wrapping to 44, while 40 passes unchanged; the manual fields take the same values
    // as the block.
    BathyParameters expected = before;
    expected.block.tvgPer100m = expected.manualTvg = 255;
    expected.block.tvgLimit = expected.manualTvgLimit = 40;
    EXPECT_EQ(state->getParameters(), expected) << "nothing but the TVG values changes";
    EXPECT_EQ(state->getChangeCount(), changes + 1);
    state->applyTvgSource(true, DisplayTvg{300, 40});
    EXPECT_EQ(state->getChangeCount(), changes + 1) << "the same bytes are no news for the engine";
}

TEST_F(SonarRecordsTest, TouchMovesEveryCounter) {
    const Counters before = counters();
    state->touch();
    const Counters after = counters();
    EXPECT_EQ(after.parameters, before.parameters + 1);
    EXPECT_EQ(after.aux, before.aux + 1);
    EXPECT_EQ(after.port, before.port + 1);
    EXPECT_EQ(after.starboard, before.starboard + 1);
    EXPECT_EQ(after.reset, before.reset + 1);
    // Writing back the current selection still counts, whereas applyTvgSource counts only when a
    // value differs.
    state->setAuxSelection(state->getAuxSelection());
    EXPECT_EQ(counters().aux, after.aux + 1);
    EXPECT_EQ(counters().parameters, after.parameters) << "the selection moves its own counter only";
    EXPECT_EQ(state->calibrationCountOf(2), -1);
}

TEST_F(SonarRecordsTest, TheSonarsRecordsAreRefusedWhileTheFilesAreInUseOrWhenMalformed) {
    BathyParameters p = state->getParameters();
    // With this switch on, otherwise valid records are turned down. It has to go back to 0 before
    // the malformed ones, or the refusals below would all come from it.
    p.arrayInfoFromFiles = 1;
    state->setParameters(p);
    EXPECT_FALSE(state->takeArrayInformation(*infoMessage(20, 12, 0.002f)));
    EXPECT_FALSE(state->takeArrayCalibration(*calibrationMessage(20, 0, 455, 0.004f)));
    p.arrayInfoFromFiles = 0;
    state->setParameters(p);

    // The counts go one past their limits of 12 tables and 400 entries, with a body size that fits
    // them. The information record further down is one byte short of 128.
    EXPECT_FALSE(state->takeArrayCalibration(*calibrationMessage(20, 0, 455, 0.004f, 1, 3, 2))) << "longer than it says";
    EXPECT_FALSE(state->takeArrayCalibration(*calibrationMessage(20, 0, 455, 0.004f, 13, 3))) << "13 tables";
    EXPECT_FALSE(state->takeArrayCalibration(*calibrationMessage(20, 0, 455, 0.004f, 1, 401))) << "401 entries";
    EXPECT_FALSE(state->takeArrayCalibration(*calibrationMessage(20, 2, 455, 0.004f))) << "side 2";
    EXPECT_FALSE(state->takeArrayInformation(*infoMessage(21, 12, 0.002f))) << "another subsystem";
    SonarMessagePtr shortInfo = makeMessage(ArrayInfoMessage, 127, CommandReply);
    shortInfo->header.subsystem = 20;
    EXPECT_FALSE(state->takeArrayInformation(*shortInfo));

    // A calibration of another bathymetric subsystem switches the records to it.
    ASSERT_TRUE(state->takeArrayInformation(*infoMessage(20, 12, 0.002f)));
    // The information for 20 is stored just before so that its loss can be seen. An information
    // record for 21 was turned down above, whereas a calibration for 21 moves the state over; one
    // for 30 is refused and leaves 21 in place.
    ASSERT_TRUE(state->takeArrayCalibration(*calibrationMessage(21, 0, 230, 0.004f)));
    EXPECT_EQ(state->arraySubsystem(), 21);
    EXPECT_EQ(state->copyArrayInformationMessage(), nullptr) << "the other subsystem's records are gone";
    ASSERT_NE(state->copyCalibrationMessage(0), nullptr);
    EXPECT_EQ(state->copyCalibrationMessage(0)->header.subsystem, 21);
    EXPECT_EQ(state->copyCalibrationMessage(5), nullptr);
    EXPECT_FALSE(state->takeArrayCalibration(*calibrationMessage(30, 0, 230, 0.004f))) << "not a bathymetric subsystem";
    EXPECT_EQ(state->arraySubsystem(), 21);
}

TEST_F(SonarRecordsTest, SwitchingToFilesThatAreMissingStillResendsAndResetsTheOffsets) {
    // Offsets of 3 and 4 are far from the default, so finding 0.0808511 afterwards proves a reset.
    ProcessingParameterBlock b = state->getProcessingBlock();
    b.PortHorizontalOffset = 3;
    b.StbdHorizontalOffset = 4;
    state->setProcessingBlock(b);
    state->setArrayInfoFolder(tmp.path().string());
    const Counters before = counters();
    // The return tells whether usable files were loaded, not which setting was asked for: 0 here,
    // with NOFILE as the reason.
    EXPECT_EQ(state->setArrayInfoEnabled(1), 0) << "nothing usable was loaded";
    EXPECT_EQ(state->lastArrayResult(), NOFILE);
    const Counters after = counters();
    EXPECT_GT(after.parameters, before.parameters);
    EXPECT_EQ(after.port, before.port + 1);
    EXPECT_EQ(after.starboard, before.starboard + 1);
    b = state->getProcessingBlock();
    EXPECT_FLOAT_EQ(b.PortHorizontalOffset, 0.0808511f);
    EXPECT_FLOAT_EQ(b.StbdHorizontalOffset, 0.0808511f);
    EXPECT_EQ(b.PortMountingDirection, 0);
    EXPECT_FLOAT_EQ(b.PortInstallAngle, 30.0f) << "an empty block changes nothing else";
}

TEST_F(SonarRecordsTest, FilesWithSixElementsPassTheirCheckButLeaveTheBlocksCounts) {
    ArraySideText side;
    // Six elements and -20 degrees satisfy the file check but not the parameter block, which keeps
    // 10 and 30. The offset of 0.09 suits both and is copied.
    side.elements = "6";
    side.installAngle = "-20";
    tmp.write("SonarArrayInfo.ini", arrayInfoText(20, side, side));
    tmp.write("ArrayCalibration_PN77_SN123_455.cal",
              calibrationText("PN77", "SN123", 1, {{1, {{-60, -0.5}, {0, 0.1}, {60, 0.25}}}}));
    state->setArrayInfoFolder(tmp.path().string());
    EXPECT_EQ(state->setArrayInfoEnabled(1), 1);
    EXPECT_EQ(state->lastArrayResult(), NONE) << state->lastArrayError();
    const ProcessingParameterBlock b = state->getProcessingBlock();
    EXPECT_EQ(b.PortArrayElements, 10);
    EXPECT_FLOAT_EQ(b.PortInstallAngle, 30.0f) << "-20 passes the file check only";
    EXPECT_FLOAT_EQ(b.PortHorizontalOffset, 0.09f);
    ASSERT_NE(state->copyCalibrationMessage(0), nullptr);
    ASSERT_NE(state->copyCalibrationMessage(1), nullptr);
    ASSERT_NE(state->copyArrayInformationMessage(), nullptr);
    EXPECT_EQ(state->copyArrayInformationMessage()->bodySize(), 128u);

    // Turning the files off drops the messages that were made from them, so the copies come back
    // null.
    EXPECT_EQ(state->setArrayInfoEnabled(0), 0);
    EXPECT_EQ(state->copyCalibrationMessage(0), nullptr);
    EXPECT_EQ(state->copyArrayInformationMessage(), nullptr);
}

}  // namespace
}  // namespace qv::test
