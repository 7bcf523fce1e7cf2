/*
 * Checks the text of the ASCII and CSV target logs column by column, down to padding and rounding.
 * Each test starts from one captured target with known raw values, switches on columns through
 * MainSettings, writes through TargetLogs and reads the file back as split fields. The raw values
 * carry scaled units, so the expected texts also pin the conversions. Message boxes are recorded
 * instead of shown, and that switch sits in a shared service which has to be reset after each
 * test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/MessageBoxService.h"
#include "targets/logs/TargetLogs.h"
#include "tests/support/TempDir.h"
#include "tests/targets/support/LogParser.h"
#include "tests/targets/support/TargetTestHelpers.h"

namespace qv::glimmark {
namespace {

using test::logLines;
using test::splitFields;
using test::trim;
using Kind = TargetLogs::Kind;

class Logs : public test::TempDirTest {
protected:
    void SetUp() override {
        settings.targetLogName = tmp.file("TargetLog.txt");
        // The captured target brings its main ping along. The logs take position, time, heading
        // and the other sonar values from that ping's header, the rest from the record and the
        // measurement.
        t = test::capturedTarget(test::ScriptedTarget{});
        t->record.targetNumber = 17;
        t->record.targetX = 1234.5;
        t->record.targetY = 6789.25;
        t->record.groundRange = 25.4;
        t->record.slantRange = 30.2;
        // Without this flag the target's X and Y columns stay blank, whatever numbers the record
        // holds.
        t->positionComputed = true;
        t->measurement.length = 12.5;
        t->measurement.height = 1.25;
        SonarDataHeader& d = t->mainPing()->data;
        // Unit 1 means millimetres, printed in metres: 500'000'123 becomes 500000.12. The
        // geographic test switches to unit 2.
        d.coordinateUnits = 1;
        d.longitudeOrX = 500'000'123;  // mm
        d.latitudeOrY = 600'000'456;
        d.year = 2024;
        // The date column uses the day of the year, not month and day: 2024, 045, 13 and 07 join
        // to 20240451307.
        d.dayOfYear = 45;
        d.hour = 13;
        d.minute = 7;
        d.second = 9;
        // The same moment as 13:07:09, since 47,229 seconds have passed by then, plus the 321 ms
        // that the high-resolution time prints.
        d.millisecondsToday = 47'229'321;
        // Hundredths of a degree, printed as 123.45. The speed below is in tenths, so 45 prints as
        // 4.5.
        d.heading = 12345;
        d.course = 97;
        d.speed = 45;
        // Nine digits on purpose: the column keeps the last eight, 23456789.
        d.pingNumber = 123456789;
        d.altitude = 8'250;
        // Pitch and roll count 32768 as 180 degrees: 1000 is 5.49 and prints as 5.5, -2000 is
        // -10.99 and prints as -11.0.
        d.pitch = 1000;
        d.roll = -2000;
        // The service is one object for the whole process. Old records are cleared so that a test
        // can count its own boxes from zero.
        platform::MessageBoxService::instance().setRecording(true);
        platform::MessageBoxService::instance().clearRecords();
    }
    void TearDown() override { platform::MessageBoxService::instance().setRecording(false); }

    // Reads a log back as lines and fails the test if one lacks its CR LF. The path depends on the
    // settings alone, so a fresh TargetLogs can be asked for it.
    std::vector<std::string> lines(Kind kind) {
        bool ok = false;
        auto l = logLines(test::TempDir::read(TargetLogs(settings).logPath(kind)), ok);
        EXPECT_TRUE(ok) << "every line ends in CR LF";
        return l;
    }

    MainSettings settings;
    std::unique_ptr<target> t;
};

// The configured name keeps its own .txt and the log's extension is added behind it, so the two
// logs never share a file.
TEST_F(Logs, DefaultNamesEndInTxtTxtAndTxtCsv) {
    MainSettings defaults;
    TargetLogs logs(defaults);
    EXPECT_TRUE(logs.logPath(Kind::Ascii).ends_with("/D/Targets/TargetLog.txt.txt"));
    EXPECT_TRUE(logs.logPath(Kind::Csv).ends_with("/D/Targets/TargetLog.txt.csv"));
}

TEST_F(Logs, FirstWriteCreatesWithHeaderSecondAddsALine) {
    settings.logHeaders = 1;
    TargetLogs logs(settings);
    ASSERT_TRUE(logs.writeAsciiLog(*t));
    ASSERT_TRUE(logs.writeAsciiLog(*t));
    auto l = lines(Kind::Ascii);
    // Empty line, header and two entries: the header comes with the first write only.
    ASSERT_EQ(l.size(), 4u);  // the header begins with an empty line
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], " Tgt ID,    Target X,     Target Y,  Date & Time, System Type,");
    EXPECT_EQ(l[2], "     17,     1234.50,      6789.25,  20240451307,    SideScan,");
    EXPECT_EQ(l[3], l[2]);

    // After the log configuration closed, the next line comes with a header again.
    logs.setHeadersPending();
    ASSERT_TRUE(logs.writeAsciiLog(*t));
    ASSERT_TRUE(logs.writeCsvLog(*t));
    // The pending header applies to an existing file too: 4 lines plus an empty one, a header and
    // an entry make 7. The CSV log is written for the first time and has just its 3.
    EXPECT_EQ(lines(Kind::Ascii).size(), 7u);
    EXPECT_EQ(lines(Kind::Csv).size(), 3u);
}

// The table lists the columns in the order they must appear in the file, and one index walks
// header and fields along it. The two groups that are not in the table, sonar position and
// navigation offsets, are checked at the place where they must be inserted.
TEST_F(Logs, EveryOptionalColumnInOrderWithItsFormat) {
    struct Column {
        // A pointer to the setting lets one row both switch its column on and say what it should
        // print.
        int32_t MainSettings::*key;
        const char* header;
        const char* text;
    };
    const Column columns[] = {
        {&MainSettings::channelOutput, "Channel", " Starboard"},
        {&MainSettings::logLength, "Length", "    12.50"},
        {&MainSettings::logWidth, "Width", "     0.00"},
        {&MainSettings::logArea, "Area", "     0.00"},
        {&MainSettings::logHeight, "Height", "     1.25"},
        {&MainSettings::logShadowLength, "Shdw Len", "     0.00"},
        {&MainSettings::logShadowRange, "Shdw Rng", "     0.00"},
        {&MainSettings::logAltitude, "Altitude", "      8.2"},
        {&MainSettings::logGroundRange, "G Range", "    25.4"},
        {&MainSettings::logHeading, "Heading", "  123.45"},
        {&MainSettings::logSpeed, "Speed", "     4.5"},
        {&MainSettings::logSlantRange, "S Range", "    30.2"},
        {&MainSettings::logPingNumber, "Ping Num", "  23456789"},
        {&MainSettings::logWaterSpeed, "W spd", "  1500"},
        {&MainSettings::logPitch, "Pitch", "    5.5"},
        {&MainSettings::logRoll, "Roll", "  -11.0"},
        {&MainSettings::logFilename, "File Name", " D:\\Data\\Line-0007.okd"},
        {&MainSettings::logRemarks, "Remarks", " "},
    };
    settings.logHeaders = 1;
    for (const Column& c : columns) settings.*c.key = 1;
    settings.logSonarPosition = 1;
    settings.logNavigationOffsets = 1;
    TargetLogs logs(settings);
    ASSERT_TRUE(logs.writeCsvLog(*t));
    auto l = lines(Kind::Csv);
    ASSERT_EQ(l.size(), 3u);
    const auto header = splitFields(l[1]);
    const auto fields = splitFields(l[2]);
    ASSERT_EQ(header.size(), fields.size());
    // 5 fixed columns, 18 from the table, 2 for the sonar position and 5 for the offsets: 30.
    ASSERT_EQ(header.size(), 5u + std::size(columns) + 2 + 5);
    size_t at = 5;
    for (const Column& c : columns) {
        // The sonar position stands between Speed and S Range, so its two columns are checked and
        // skipped before the S Range row.
        if (std::string(c.header) == "S Range") {
            EXPECT_EQ(trim(header[at]), "Nav X");
            EXPECT_EQ(fields[at], "   500000.12");
            EXPECT_EQ(trim(header[at + 1]), "Nav Y");
            EXPECT_EQ(fields[at + 1], "    600000.46");
            at += 2;
        }
        // Likewise the five offset columns come between Roll and File Name.
        if (std::string(c.header) == "File Name") {
            EXPECT_EQ(trim(header[at]), "Hd Off");
            EXPECT_EQ(fields[at], "   1.25");
            EXPECT_EQ(fields[at + 3], "   12.00");
            EXPECT_EQ(fields[at + 4], "    4.00");
            at += 5;
        }
        EXPECT_EQ(trim(header[at]), c.header);
        EXPECT_EQ(fields[at], c.text) << c.header;
        ++at;
    }
}

// Columns that mean nothing for a sub-bottom target are filled with blanks of the same width
// rather than left out, so the header still fits. Length is not one of them and keeps its value.
TEST_F(Logs, SubBottomTargetsGetBlanksInTheSideScanColumns) {
    t->record.systemType = 5;
    settings.logHeaders = 1;
    settings.channelOutput = settings.logHeight = settings.logShadowLength = settings.logShadowRange = 1;
    settings.logGroundRange = settings.logSlantRange = settings.logLength = 1;
    TargetLogs logs(settings);
    ASSERT_TRUE(logs.writeAsciiLog(*t));
    auto l = lines(Kind::Ascii);
    const auto header = splitFields(l[1]);
    const auto fields = splitFields(l[2]);
    ASSERT_EQ(header.size(), fields.size());
    EXPECT_EQ(fields[4], "  Sub-Bottom");
    EXPECT_EQ(fields[5], std::string(11, ' '));
    EXPECT_EQ(fields[6], "    12.50");
    for (size_t i = 7; i < fields.size(); ++i) EXPECT_EQ(fields[i], std::string(10, ' ')) << header[i];
}

TEST_F(Logs, GeographicPositionsInBothLogs) {
    SonarDataHeader& d = t->mainPing()->data;
    d.coordinateUnits = 2;
    // Unit 2 counts ten-thousandths of a minute, so one degree is 600000. West and south are
    // negative.
    d.longitudeOrX = -70 * 600000;
    d.latitudeOrY = 45 * 600000 + 30 * 10000;  // 45 degrees 30 minutes north
    t->record.targetX = -(70 * 600000 + 12345.6);
    t->record.targetY = 45 * 600000 + 301234.5;
    settings.logSonarPosition = 1;
    settings.hiResDateTime = 1;
    settings.logHeaders = 1;
    TargetLogs logs(settings);
    ASSERT_TRUE(logs.writeAsciiLog(*t));
    ASSERT_TRUE(logs.writeCsvLog(*t));
    const auto ascii = lines(Kind::Ascii);
    EXPECT_EQ(ascii[1], " Tgt ID,    Target Lon,    Target Lat,    Date & Time,     System Type,"
                        "        Nav Lon,       Nav Lat,");
    const auto a = splitFields(ascii[2]);
    // 12345.6 units are 1.23456 minutes. The ASCII text cuts this to 01.2345 and does not round,
    // and shows the sign as W.
    EXPECT_EQ(a[1], "  70:01.2345 W");
    EXPECT_EQ(a[2], "  45:30.1234 N");
    EXPECT_EQ(a[3], "  2024045130709.321");
    EXPECT_EQ(a[5], "   70:00.0000 W");
    EXPECT_EQ(a[6], "  45:30.0000 N");
    const auto c = splitFields(lines(Kind::Csv)[2]);
    // The CSV log gives signed decimal degrees instead: 70 degrees plus 1.23456 / 60 is 70.02058,
    // rounded.
    EXPECT_EQ(c[1], "  -70.02058");
    EXPECT_EQ(c[5], "  -70.00000");
    EXPECT_EQ(c[6], "   45.50000");
}

TEST_F(Logs, TextsCannotBreakTheColumns) {
    t->record.setRemarks("line one\r\nline \"two\", east");
    settings.logRemarks = 1;
    settings.logFilename = 1;
    TargetLogs logs(settings);
    ASSERT_TRUE(logs.writeAsciiLog(*t));
    ASSERT_TRUE(logs.writeCsvLog(*t));
    const auto ascii = lines(Kind::Ascii);
    ASSERT_EQ(ascii.size(), 1u);
    // CR, LF and the comma each become one space, which gives the double spaces here. The ASCII
    // log has no quoting, so a comma left in would add a column.
    EXPECT_NE(ascii[0].find("line one  line \"two\"  east,"), std::string::npos);
    EXPECT_EQ(splitFields(ascii[0]).size(), 7u);
    const auto csv = splitFields(lines(Kind::Csv)[0]);
    ASSERT_EQ(csv.size(), 7u);
    // In the CSV log the comma and the quotes survive as part of one field; only the line break is
    // replaced.
    EXPECT_EQ(csv[6], " line one  line \"two\", east");
}

// The record still holds 1234.5 and 6789.25, which must not be printed as if they were a position.
TEST_F(Logs, PositionNeverWorkedOutIsLeftEmpty) {
    t->positionComputed = false;
    TargetLogs logs(settings);
    ASSERT_TRUE(logs.writeAsciiLog(*t));
    const auto f = splitFields(lines(Kind::Ascii)[0]);
    EXPECT_EQ(f[1], " ");
    EXPECT_EQ(f[2], " ");
}

TEST_F(Logs, UnwritableLogIsToldAndNothingWritten) {
    // The folder part of the name is an ordinary file, so creating the log fails even for a user
    // with full rights.
    settings.targetLogName = tmp.write("file", "x") + "/TargetLog.txt";
    TargetLogs logs(settings);
    EXPECT_FALSE(logs.writeAsciiLog(*t));
    EXPECT_FALSE(logs.writeCsvLog(*t));
    const auto boxes = platform::MessageBoxService::instance().records();
    // One box for each failed write, in the order of the calls.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Can't create file");
    EXPECT_EQ(boxes[0].text, "ASCII Log Error");
    EXPECT_EQ(boxes[1].text, "Excel Log Error");
    EXPECT_EQ(boxes[0].icon, platform::BoxIcon::Error);
}

}  // namespace
}  // namespace qv::glimmark
