/*
 * Checks the picture and the text records prepared for an outside system: a palette TIFF cropped
 * around the marked point, a comma-separated line appended to a file, and a checksummed sentence
 * handed to a callback. The TIFF is read back with tiffdump and tiffinfo as well as by raw byte
 * offset, so layout mistakes show up independently of the writer. The text tests fill in a
 * target's record and main ping, format both texts at once and compare them with literal strings.
 * The last test goes through the file-writing path, including a failed open, and relies on the
 * message box service recording what it would have shown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>

#include "platform/MessageBoxService.h"
#include "targets/export/OutsideSystemOutput.h"
#include "targets/model/Target.h"
#include "tests/targets/support/ExportFixture.h"

namespace qv::glimmark {
namespace {

using test::ExportFixture;
using test::run;

// The size follows from the layout: an 8-byte header, 200 x 200 = 40000 pixel bytes, a directory
// at 40008 of 2 + 12 x 12 + 4 = 150 bytes, then the colour map at 40158 with 768 x 2 = 1536 bytes,
// ending at 41694. A change to the number of directory entries moves the colour map and every
// offset used below.
TEST(OutsideTiff, IndependentReadersSeeTheLayout) {
    ExportFixture f(600, 400, 120);
    // A file already in place must be replaced; appending to it would make the size check fail.
    f.tmp.write("target.tiff", "an older picture");
    ASSERT_EQ(writeOutsideSystemImage(*f.target, f.ref, f.settings), 1);
    const std::string file = f.tmp.file("target.tiff");
    EXPECT_EQ(std::filesystem::file_size(file), 41694u);
    const std::string bytes = test::TempDir::read(file);
    // The explicit length 4 keeps the zero byte inside the expected string; without it the literal
    // would end after MM.
    EXPECT_EQ(bytes.substr(0, 4), std::string("MM\0*", 4));

    const std::string dump = run("tiffdump '" + file + "'");
    EXPECT_NE(dump.find("Magic: 0x4d4d <big-endian> Version: 0x2a"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Directory 0: offset 40008 (0x9c48) next 0 (0)"), std::string::npos) << dump;
    const char* entries[] = {"ImageWidth (256) SHORT (3) 1<200>",      "ImageLength (257) SHORT (3) 1<200>",
                             "BitsPerSample (258) SHORT (3) 1<8>",     "Compression (259) SHORT (3) 1<1>",
                             "Photometric (262) SHORT (3) 1<3>",       "StripOffsets (273) LONG (4) 1<8>",
                             "Orientation (274) SHORT (3) 1<1>",       "SamplesPerPixel (277) SHORT (3) 1<1>",
                             "RowsPerStrip (278) LONG (4) 1<200>",     "StripByteCounts (279) LONG (4) 1<40000>",
                             "PlanarConfig (284) SHORT (3) 1<1>",      "Colormap (320) SHORT (3) 768<0 1 4 9 16"};
    // Each search starts where the previous entry was found, so the entries must also appear in
    // ascending tag order, as TIFF requires.
    size_t at = 0;
    for (const char* e : entries) {
        const size_t found = dump.find(e, at);
        ASSERT_NE(found, std::string::npos) << e << "\n" << dump;
        at = found;
    }
    // Starting at -1 makes the status check fail if the command's exit status is never stored.
    int status = -1;
    const std::string info = run("tiffinfo '" + file + "'", &status);
    EXPECT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Image Width: 200 Image Length: 200"), std::string::npos) << info;
    EXPECT_NE(info.find("Photometric Interpretation: palette color (RGB from colormap)"), std::string::npos) << info;

    // Red 255 at entry 255 is 65025 (FE 01); the pixels are the lowest matching indices.
    EXPECT_EQ(static_cast<uint8_t>(bytes[40158 + 2 * 255]), 0xFE);
    EXPECT_EQ(static_cast<uint8_t>(bytes[40158 + 2 * 255 + 1]), 0x01);
    // Crop at 1:1 around (120, 200): output (r, c) shows picture (100 + r, 20 + c).
    for (auto [r, c] : {std::pair{0, 0}, {57, 13}, {199, 199}}) {
        // The expected index is picture row plus picture column, modulo 256. Output (57, 13) shows
        // picture (157, 33), so 190; output (199, 199) gives 518, which wraps to 6.
        EXPECT_EQ(static_cast<uint8_t>(bytes[8 + 200 * r + c]), (120 + r + c) % 256) << r << "," << c;
    }
}

TEST(OutsideTiff, MagnificationAndUnknownColours) {
    ExportFixture f(600, 400, 60);
    // The 200-pixel crop needs 100 output columns left of the mark. Column 60 gives only 60 at 1:1
    // but 120 when doubled, while column 120 is enough undoubled. Column 5 gets 0, which the
    // writer turns into a return of 0 and no file.
    EXPECT_EQ(imageMagnification(f.ref), 2);
    f.ref.markColumn = 120;
    EXPECT_EQ(imageMagnification(f.ref), 1);
    f.ref.markColumn = 5;
    EXPECT_EQ(imageMagnification(f.ref), 0);
    EXPECT_EQ(writeOutsideSystemImage(*f.target, f.ref, f.settings), 0);
    EXPECT_FALSE(std::filesystem::exists(f.tmp.file("target.tiff")));

    f.ref.markColumn = 60;
    uint8_t* p = f.ref.pixel(0, 100);  // a colour no palette entry has: index 0
    p[0] = 4, p[1] = 12, p[2] = 100;
    f.target->record.palette[7] = 0;  // entry 7 now equals entry 0 in red...
    // The magnification is passed in directly and the TIFF comes back in memory, with its pixels
    // again starting at byte 8.
    const auto tiff = outsideSystemTiff(*f.target, f.ref, 2);
    // k = 2 around (60, 200): output (r, c) shows picture ((200 - 100 + r) / 2 ... ) - rows
    // (400 - 100 + r) / 2, columns (120 - 100 + c) / 2.
    EXPECT_EQ(tiff[8 + 200 * 0 + 0], (150 + 10) % 256);
    EXPECT_EQ(tiff[8 + 200 * 0 + 1], (150 + 10) % 256);  // repeated pixels
    // Row (300 + 1) / 2 = 150 and column (20 + 2) / 2 = 11 in integer division, so the index is
    // 161.
    EXPECT_EQ(tiff[8 + 200 * 1 + 2], (150 + 11) % 256);
}

// The stored units are scaled on output: millimetres for position and altitude, hundredths of a
// degree for heading, tenths of a knot for speed. Day of year 0 blanks the whole date to zeros,
// even though the year is set to 2024.
TEST(OutsideSystemLine, LineAndSentenceOfAPortTarget) {
    ExportFixture f;
    target& t = *f.target;
    PingRecord& p = *t.mainPing();
    p.header.channel = 0;  // port
    p.data.coordinateUnits = 1;
    p.data.longitudeOrX = 500'123'450;
    p.data.latitudeOrY = 600'000'500;
    p.data.dayOfYear = 0;
    p.data.year = 2024;
    p.data.fixHour = 9;
    p.data.fixMinute = 5;
    p.data.fixSecond = 7;
    p.data.heading = 9050;
    p.data.speed = 42;
    p.data.altitude = 12'300;
    t.positionComputed = true;
    t.record.targetX = 500100.25;
    t.record.targetY = 600010.5;
    t.record.groundRange = 25.4;
    // The comma and the tab each become a space in the line; a comma kept as it is would shift all
    // later fields.
    t.record.setRemarks("big, round\tthing");
    copyText(t.serial.tidName, "ALPHA");
    t.serial.peeValues = {12.5f, 3.0f, 45.0f};
    const OutsideSystemTexts texts = formatOutsideSystem(t, f.ref, 1, f.settings);
    EXPECT_EQ(texts.line,
              "ALPHA,5,00/00/   0,9:5:7,600010.50,Y,500100.25,X,25.4,PORT,big  round thing,target.tiff,0.250,50,"
              "600000.50,Y,500123.45,X,12.5,3.0,45.0,12.3,90.50,4.2\r\n");
    // The sentence marks port by a negative range, -25.4, where the line has a positive range and
    // the word PORT.
    const std::string body = "XKTRG,ALPHA,600010.50,Y,500100.25,X,5,-25.4,12.3,90.50,4.2,090507.0,00,00,   0";
    // The last five characters are the star, two hex digits, CR and LF; they are checked
    // separately.
    EXPECT_EQ(texts.sentence.substr(0, texts.sentence.size() - 5), "$" + body);
    // The checksum, worked out here on its own.
    int sum = 0;
    // The exclusive-or covers the characters between the dollar sign and the star, with neither of
    // them included.
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char expected[8];
    std::snprintf(expected, sizeof expected, "*%02X\r\n", sum);
    EXPECT_EQ(texts.sentence.substr(texts.sentence.size() - 5), expected);
}

// An opened target file may carry any pixel size and position: the line's pixel count is the
// saturated conversion of the image's width, and degrees and minutes of a position beyond
// every integer (or no number) are worked out without overflow.
TEST(OutsideSystemLine, APixelSizeAndPositionsBeyondEveryIntegerAreConvertedSaturated) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The last row is the ordinary case for the pixel count: 0.25 gives 50. The rows above it must
    // all end at the largest 32-bit integer.
    const struct Row {
        double pixelSize;
        double position;
        const char* pixels;  // the line's pixel count, after the image's width
    } rows[] = {
        {1e300, 1e300, ",2147483647,"},
        {inf, -inf, ",2147483647,"},
        {1e8, nan, ",2147483647,"},
        {0.25, -1e19, ",50,"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.pixelSize << " " << row.position);
        ExportFixture f;
        target& t = *f.target;
        PingRecord& p = *t.mainPing();
        p.data.coordinateUnits = 2;  // geographic: degrees and minutes
        p.data.speed = 42;
        t.positionComputed = true;
        t.record.targetX = row.position;
        // Y gets the opposite sign of X, so each row with a finite or infinite position tries both
        // directions.
        t.record.targetY = -row.position;
        f.ref.viewPixelSize = row.pixelSize;
        const OutsideSystemTexts texts = formatOutsideSystem(t, f.ref, 1, f.settings);
        EXPECT_NE(texts.line.find(row.pixels), std::string::npos) << texts.line;
        EXPECT_EQ(texts.line.substr(texts.line.size() - 2), "\r\n");
        // 23 commas mean 24 fields: even an infinite or NaN position must neither drop a field nor
        // add one.
        EXPECT_EQ(std::count(texts.line.begin(), texts.line.end(), ','), 23) << texts.line;
    }
}

TEST(OutsideSystemLine, AppendsAndQueuesOrTellsTheOperator) {
    ExportFixture f;
    std::vector<std::string> queued;
    auto queue = [&](std::string s) { queued.push_back(std::move(s)); };
    ASSERT_TRUE(writeOutsideSystemLine(*f.target, f.ref, 1, f.settings, queue));
    ASSERT_TRUE(writeOutsideSystemLine(*f.target, f.ref, 1, f.settings, queue));
    const std::string lines = test::TempDir::read(f.tmp.file("target.data"));
    // Two line ends after two calls show that the second call appended to the file.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2);
    EXPECT_EQ(queued.size(), 2u);

    platform::MessageBoxService::instance().setRecording(true);
    // The service is shared by the whole process, so messages recorded earlier are dropped before
    // counting.
    platform::MessageBoxService::instance().clearRecords();
    // The path runs through a regular file used as a directory, so opening it fails whatever the
    // user's permissions.
    f.settings.nalvoTargetLogName = f.tmp.write("plain", "x") + "/target.data";
    EXPECT_FALSE(writeOutsideSystemLine(*f.target, f.ref, 1, f.settings, queue));
    // The queue still holds two sentences: a line that could not be written must not send its
    // sentence either.
    EXPECT_EQ(queued.size(), 2u);
    const auto boxes = platform::MessageBoxService::instance().records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "ASCII Log Error");
    platform::MessageBoxService::instance().setRecording(false);
}

}  // namespace
}  // namespace qv::glimmark
