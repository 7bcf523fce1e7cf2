/*
 * Produces what an outside system receives for a saved target: a cropped palette image, a
 * comma-separated line and a checksummed sentence. imageMagnification() picks the crop,
 * outsideSystemTiff() builds its bytes in memory and writeOutsideSystemImage() puts them on disk
 * and returns the magnification. formatOutsideSystem() makes both texts from the same values, and
 * writeOutsideSystemLine() appends the first and hands on the second.
 */
#include "targets/export/OutsideSystemOutput.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <map>
#include <string_view>

#include "common/numeric/SaturatingInt.h"
#include "platform/MessageBoxService.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"
#include "targets/logs/PositionText.h"
#include "targets/model/MonthAndDay.h"
#include "targets/model/Target.h"

namespace qv::glimmark {

namespace {

constexpr int kSide = 200;
// The 8-byte header and the 200 x 200 one-byte pixels come first: 8 + 40000 = 40008.
constexpr uint32_t kDirectoryOffset = 40008;
// The directory takes a 2-byte count, twelve 12-byte entries and a 4-byte link: 40008 + 2 + 144 +
// 4 = 40158. The map's 768 two-byte values then end at 41694, the size of the file.
constexpr uint32_t kColourMapOffset = 40158;

void be16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

void be32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// The remarks become one field of a comma-separated line, so a comma or a line break in them would
// shift the fields or split the line.
std::string plainText(const std::string& text) {
    std::string s = text;
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || c == ',') c = ' ';
    }
    return s;
}

// The sign of the value picks the format, and with it the hemisphere letter.
std::string angle(const char* negative, const char* positive, double v) {
    const DegreesMinutes dm = degreesMinutes(v);
    return format(v < 0 ? negative : positive, dm.degrees, dm.minutes);
}

}  // namespace

// Takes the smallest magnification whose crop of 200 / k source pixels fits, with the mark at
// least about 100 / k columns from either side. For a 300 x 120 image marked at column 60, k = 1
// fails because 60 < 100, and k = 2 passes with 60 >= 50, 60 <= 250 and 120 >= 100.
int imageMagnification(const TargetImageRef& image) {
    const int x = image.markColumn;
    const int w = image.width;
    const int h = image.height;
    static constexpr std::array<std::array<int, 3>, 4> kSteps = {{{1, 100, 200}, {2, 50, 100}, {4, 25, 50}, {8, 13, 25}}};
    for (const auto& [k, margin, size] : kSteps) {
        if (x >= margin && x <= w - margin && h >= size && w >= size) return k;
    }
    return 0;
}

std::vector<uint8_t> outsideSystemTiff(const target& t, const TargetImageRef& image, int k) {
    // The zero fill also supplies the four bytes at 40154, which nothing below writes; a zero link
    // there tells a TIFF reader that no further directory follows.
    std::vector<uint8_t> b(kOutsideTiffSize, 0);
    b[0] = 'M';
    b[1] = 'M';
    be16(b, 2, 42);
    be32(b, 4, kDirectoryOffset);
    // The lowest palette index of each colour.
    std::map<uint32_t, uint8_t> index;
    // Counting down lets a lower index overwrite a higher one with the same colour.
    for (int i = 255; i >= 0; --i)
        index[(uint32_t{t.record.red(i)} << 16) | (uint32_t{t.record.green(i)} << 8) | t.record.blue(i)] =
            static_cast<uint8_t>(i);
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            // Output row and column 100 fall on the middle row and the mark, and each source pixel
            // becomes a block of k x k. With k = 2 and a height of 120, row 0 reads source row
            // (120 - 100) / 2 = 10 and row 199 reads 109. With k = 8 and a height of 25 the first
            // sum is -4, which integer division turns into row 0.
            const int y = (k * (image.height / 2) - 100 + r) / k;
            const int x = (k * image.markColumn - 100 + c) / k;
            // A pixel whose colour is not in the palette keeps index 0.
            uint8_t value = 0;
            if (x >= 0 && y >= 0 && x < image.width && y < image.height) {
                const uint8_t* p = image.pixel(x, y);
                auto it = index.find((uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]);
                if (it != index.end()) value = it->second;
            }
            b[8 + static_cast<size_t>(r) * kSide + static_cast<size_t>(c)] = value;
        }
    }
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    constexpr uint16_t kShort = 3, kLong = 4;
    // TIFF wants the entries in rising tag order. Their number is also fixed in the count written
    // below and in kColourMapOffset, so an added entry means changing all three and the file size.
    const Entry entries[12] = {
        {256, kShort, 1, 200}, {257, kShort, 1, 200},   {258, kShort, 1, 8},     {259, kShort, 1, 1},
        {262, kShort, 1, 3},   {273, kLong, 1, 8},      {274, kShort, 1, 1},     {277, kShort, 1, 1},
        {278, kLong, 1, 200},  {279, kLong, 1, 40000},  {284, kShort, 1, 1},     {320, kShort, 768, kColourMapOffset},
    };
    be16(b, kDirectoryOffset, 12);
    size_t at = kDirectoryOffset + 2;
    for (const Entry& e : entries) {
        be16(b, at, e.tag);
        be16(b, at + 2, e.type);
        be32(b, at + 4, e.count);
        // A SHORT value stands in the first two bytes of the value field.
        if (e.type == kShort && e.count == 1) {
            be16(b, at + 8, static_cast<uint16_t>(e.value));
        } else {
            be32(b, at + 8, e.value);
        }
        at += 12;
    }
    // The map holds all the reds, then all the greens, then all the blues, 512 bytes apart.
    // Squaring spreads 8-bit levels over 16 bits: 255 becomes 65025 and 128 becomes 16384.
    for (int i = 0; i < 256; ++i) {
        const auto square = [](uint8_t v) { return static_cast<uint16_t>(v * v); };
        be16(b, kColourMapOffset + 2 * static_cast<size_t>(i), square(t.record.red(i)));
        be16(b, kColourMapOffset + 512 + 2 * static_cast<size_t>(i), square(t.record.green(i)));
        be16(b, kColourMapOffset + 1024 + 2 * static_cast<size_t>(i), square(t.record.blue(i)));
    }
    return b;
}

int writeOutsideSystemImage(const target& t, const TargetImageRef& image, const MainSettings& settings) {
    // An empty file name turns the image off.
    if (!image.usable() || settings.nalvoImageFilename.empty()) return 0;
    const int k = imageMagnification(image);
    if (k == 0) return 0;
    const std::vector<uint8_t> bytes = outsideSystemTiff(t, image, k);
    const std::string path = platform::toNativePath(settings.nalvoImageFilename);
    // Written whole beside the old one, then put in its place (never into a FIFO there).
    const bool written =
        platform::replaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return written ? k : 0;
}

// Must be given the sentence before its "*" is added. For "$AB" the sum is 0x41 ^ 0x42 = 0x03,
// which gives "*03". Without a "$" the search result plus one wraps to 0 and the whole text is
// summed.
std::string sentenceChecksum(const std::string& sentence) {
    uint8_t sum = 0;
    for (size_t i = sentence.find('$') + 1; i < sentence.size(); ++i) sum ^= static_cast<uint8_t>(sentence[i]);
    return format("*%1X%1X\r\n", sum >> 4, sum & 0xF);
}

OutsideSystemTexts formatOutsideSystem(const target& t, const TargetImageRef& image, int k,
                                       const MainSettings& settings) {
    // There must be a main ping; writeOutsideSystemLine() tests for it before calling.
    const PingRecord& p = *t.mainPing();
    const SonarDataHeader& d = p.data;
    const int units = d.coordinateUnits;
    std::string targetX, targetY, navX, navY;
    if (units == kUnitsMillimetres || units == kUnitsDecimetres) {
        targetX = format("%.2f,X,", t.record.targetX);
        targetY = format("%.2f,Y,", t.record.targetY);
        navX = format("%.2f,X,", navigationMetres(d.longitudeOrX, units));
        navY = format("%.2f,Y,", navigationMetres(d.latitudeOrY, units));
        // The number is left out but its commas and axis letter stay, so the later fields keep
        // their places.
        if (!t.positionComputed) targetX = ",X,", targetY = ",Y,";
    } else {
        targetX = angle("%03d%07.4f,W,", "%03d%07.4f,E,", t.record.targetX);
        targetY = angle("%02d%07.4f,S,", "%02d%07.4f,N,", t.record.targetY);
        navX = angle("%03d%07.4f,W,", "%03d%07.4f,E,", d.longitudeOrX);
        navY = angle("%02d%07.4f,S,", "%02d%07.4f,N,", d.latitudeOrY);
        if (!t.positionComputed) targetX = t.record.targetX < 0 ? ",W," : ",E,", targetY = t.record.targetY < 0 ? ",S," : ",N,";
    }
    const bool port = p.isPort();
    const std::string side = port ? "PORT," : "STARBOARD,";
    // The sentence shows the side by the sign and the line by a word: 12.5 to port is -12.5 in one
    // and "12.5,PORT," in the other.
    const double signedRange = port ? -t.record.groundRange : t.record.groundRange;
    const std::string lineHeading =
        settings.headingSource == 1 ? format("%i,", static_cast<int>(d.course)) : format("%.2f,", d.heading / 100.0);
    // A course of 87 reads "87," in the line and "87.0," in the sentence; the other heading source
    // gives both the same two decimals.
    const std::string sentenceHeading =
        settings.headingSource == 1 ? format("%i.0,", static_cast<int>(d.course)) : lineHeading;
    int day = 0, month = 0, year = 0;
    // A date that cannot be worked out becomes zero in all three parts, not in some of them.
    if (d.dayOfYear >= 1 && d.year > 1990) {
        month = monthAndDay(d.dayOfYear, d.year, day);
        year = month ? d.year : 0;
        if (!month) day = 0;
    }
    // The pixel size of an opened target file may be any positive number (1e300, inf): the
    // image's width in metres is worked out in double and becomes a whole number through the
    // saturating conversion.
    double s = 0;
    int n = 0;
    if (d.speed != 0) {
        s = static_cast<double>(k) * image.viewPixelSize;
        n = saturatingInt(s * 200);
    }
    // A confirmed altitude goes before the ping's own, which is divided by 1000: 12500 gives 12.5.
    const double altitude = t.record.bottomConfirmed ? t.record.confirmedAltitude : d.altitude / 1000.0;
    const std::string tid = t.serial.tidNameText();
    OutsideSystemTexts out;
    out.line = format("%s,%d,%02i/%02i/%4i,%i:%i:%i,%s%s%.1f,%s%s,target.tiff,%.3f,%d,%s%s%.1f,%.1f,%.1f,%.1f,%s%.1f",
                      tid.c_str(), t.record.targetNumber, day, month, year, d.fixHour, d.fixMinute, d.fixSecond,
                      targetY.c_str(), targetX.c_str(), t.record.groundRange, side.c_str(),
                      plainText(t.record.remarksText()).c_str(), s, n, navY.c_str(), navX.c_str(),
                      static_cast<double>(t.serial.peeValues[0]), static_cast<double>(t.serial.peeValues[1]),
                      static_cast<double>(t.serial.peeValues[2]), altitude, lineHeading.c_str(), d.speed / 10.0) +
               "\r\n";
    out.sentence = format("$XKTRG,%s,%s%s%d,%.1f,%.1f,%s%.1f,%02d%02d%02d.0,%02d,%02d,%4d", tid.c_str(),
                          targetY.c_str(), targetX.c_str(), t.record.targetNumber, signedRange, altitude,
                          sentenceHeading.c_str(), d.speed / 10.0, d.fixHour, d.fixMinute, d.fixSecond, day, month,
                          year);
    // Added last, since it has to cover every field before it.
    out.sentence += sentenceChecksum(out.sentence);
    return out;
}

bool writeOutsideSystemLine(const target& t, const TargetImageRef& image, int k, const MainSettings& settings,
                            const std::function<void(std::string)>& queueSentence) {
    if (!t.mainPing()) return false;
    const std::string path = platform::toNativePath(settings.nalvoTargetLogName);
    // A FIFO or device named like the line file is refused with its message, never waited on.
    const int fd = platform::openRegularFileToAppend(path);
    if (fd < 0) {
        platform::MessageBoxService::instance().show("Can't create file", "ASCII Log Error", platform::BoxButtons::Ok,
                                                     platform::BoxIcon::Error);
        return false;
    }
    const OutsideSystemTexts texts = formatOutsideSystem(t, image, k, settings);
    // The line goes out in a single write, and a short count makes the result false.
    const bool whole = ::write(fd, texts.line.data(), texts.line.size()) == static_cast<ssize_t>(texts.line.size());
    ::close(fd);
    // The sentence is queued even when the line was not written whole; an empty function skips it.
    if (queueSentence) queueSentence(texts.sentence);
    return whole;
}

}  // namespace qv::glimmark
