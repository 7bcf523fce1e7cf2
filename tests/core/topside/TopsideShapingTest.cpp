// What the topside data output makes of a message: the sounding filter, the embedded repack
// and the NMEA sentences of output mode 1; each bounded by the body it was given.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "common/engineresults/BathymetryMessage.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "core/preprocess/SampleCodec.h"
#include "core/topside/TopsideDataShaping.h"
#include "tests/core/topside/TopsideTestMessages.h"

namespace qv::topside {
namespace {

TEST(TopsideShaping, TheSoundingFilterKeepsUnflaggedSoundingsInOrder) {
    SonarMessagePtr m = messages::bathymetry({0, 4, 0, 1, 8, 0});
    SonarMessagePtr kept = filterBathymetrySoundings(*m, 0x05);
    ASSERT_TRUE(kept);
    const auto body = BathymetryBody::parse(kept->body());
    ASSERT_TRUE(body);
    ASSERT_EQ(body->count(), 4u);  // 0, 0 (flag 8 is not in the mask), 0
    EXPECT_EQ(kept->header.bodySize, kBathymetryHeadSize + 4 * kBathymetryBytesPerSounding);
    EXPECT_EQ(body->sounding(0).sampleIndex, 100);
    EXPECT_EQ(body->sounding(1).sampleIndex, 102);
    EXPECT_EQ(body->sounding(2).sampleIndex, 104);
    EXPECT_EQ(body->sounding(3).sampleIndex, 105);

    // A count beyond the body is not trusted.
    SonarMessagePtr shortBody = copyMessage(*m);
    shortBody->setBodySize(kBathymetryHeadSize + 3 * kBathymetryBytesPerSounding);
    EXPECT_FALSE(filterBathymetrySoundings(*shortBody, 0x05));
}

SonarMessagePtr ping(uint8_t subsystem, uint16_t format, uint32_t samples, uint32_t bodySamples, bool signedRamp) {
    SonarMessagePtr m = makeMessage(SonarDataMessage, kSonarDataHeaderSize + bodySamples * 2, CommandReply);
    m->header.subsystem = subsystem;
    SonarDataHeader* h = sonarDataHeader(*m);
    h->dataFormat = format;
    h->setFullSampleCount(samples);
    for (uint32_t i = 0; i < bodySamples; ++i) {
        const auto v = static_cast<uint16_t>(signedRamp ? static_cast<int16_t>(i * 37 - 5000) : i * 41);
        std::memcpy(m->body().data() + kSonarDataHeaderSize + i * 2, &v, 2);
    }
    return m;
}

TEST(TopsideShaping, TheEmbeddedRepackPacksFourToAWordWithinTheCodecsError) {
    struct Case {
        uint16_t format;
        uint32_t valuesPerSample;
        bool isSigned;
    };
    for (const Case c : {Case{0, 1, false}, Case{2, 1, false}, Case{4, 1, false}, Case{3, 1, true}, Case{1, 2, true},
                         Case{9, 2, true}}) {
        const uint32_t samples = 600;
        const uint32_t values = samples * c.valuesPerSample;
        SonarMessagePtr m = ping(20, c.format, samples, values, c.isSigned);
        SonarMessagePtr packed = repackSonarData(*m);
        ASSERT_TRUE(packed) << c.format;
        EXPECT_EQ(packed->header.bodySize, kSonarDataHeaderSize + packedSize16(values, 2));
        const SonarDataHeader* h = sonarDataHeader(*packed);
        const uint8_t code = static_cast<uint8_t>(h->dataFormat >> 8);
        EXPECT_EQ(h->dataFormat & 0xFF, c.format);
        EXPECT_EQ(code, c.isSigned ? 4 : 3);
        std::vector<uint8_t> decoded(values * 2);
        ASSERT_EQ(decodeSamples(decoded, packed->body().subspan(kSonarDataHeaderSize), values, code), kCodecOk);
        for (uint32_t i = 0; i < values; ++i) {
            uint16_t in = 0, out = 0;
            std::memcpy(&in, m->body().data() + kSonarDataHeaderSize + i * 2, 2);
            std::memcpy(&out, decoded.data() + i * 2, 2);
            const double a = c.isSigned ? static_cast<int16_t>(in) : in;
            const double b = c.isSigned ? static_cast<int16_t>(out) : out;
            // Seven bits per value and a shared shift: within 1/32 of the group's size.
            ASSERT_LE(std::fabs(a - b), 1024.0) << c.format << " value " << i;
        }
    }
}

TEST(TopsideShaping, TheEmbeddedRepackDropsWhatItCannotCarry) {
    EXPECT_FALSE(repackSonarData(*ping(40, 0, 100, 100, false)));   // element data
    EXPECT_FALSE(repackSonarData(*ping(42, 0, 100, 100, false)));
    EXPECT_FALSE(repackSonarData(*ping(20, 7, 100, 100, false)));   // another sample format
    EXPECT_FALSE(repackSonarData(*ping(20, 0, 100, 60, false)));    // more samples than the body holds
    EXPECT_FALSE(repackSonarData(*ping(20, 1, 100, 150, true)));    // two values a sample: 200 needed
    EXPECT_FALSE(repackSonarData(*ping(20, 0, 0, 0, false)));       // nothing to pack
    SonarMessagePtr noHeader = makeMessage(SonarDataMessage, 100, CommandReply);
    EXPECT_FALSE(repackSonarData(*noHeader));
    EXPECT_TRUE(repackSonarData(*ping(20, 0, 100, 100, false)));
}

// An NmeaTextMessage at 2026-01-01 12:34:56.780 UTC with the sentence text.
SonarMessagePtr sentence(const std::string& text) { return messages::nmeaText(text, 1767270896, 780); }

std::string withChecksum(std::string payload) {
    uint8_t sum = 0;
    for (char c : payload) sum ^= static_cast<uint8_t>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + payload + tail;
}

TEST(TopsideShaping, PositionSentencesAreRetimedWithTheirChecksum) {
    const std::string gga = withChecksum("GPGGA,000000.00,5030.000,N,00130.000,W,1,08,0.9,10.0,M,,,,");
    const auto out = nmeaOutputText(*sentence(gga), true);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, withChecksum("GPGGA,123456.78,5030.000,N,00130.000,W,1,08,0.9,10.0,M,,,,"));
    // Without the retiming flag the sentence goes as it came.
    EXPECT_EQ(nmeaOutputText(*sentence(gga), false), gga);

    const std::string ggk = withChecksum("GPGGK,000000.00,000000,5030.000,N,00130.000,W,3,08,1.0,EHT10.0,M");
    EXPECT_EQ(nmeaOutputText(*sentence(ggk), true),
              withChecksum("GPGGK,123456.78,010126,5030.000,N,00130.000,W,3,08,1.0,EHT10.0,M"));
    const std::string longGgk = withChecksum("PTNL,GGK,000000.000,000000,5030.000,N,00130.000,W,3,08,1.0,EHT10.0,M");
    EXPECT_EQ(nmeaOutputText(*sentence(longGgk), true),
              withChecksum("PTNL,GGK,123456.780,010126,5030.000,N,00130.000,W,3,08,1.0,EHT10.0,M"));
}

// The first line of a recorded log that holds the text, with the CR LF a device ends it with.
std::string firstLineWith(const std::string& file, const std::string& text) {
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/tests/data/nmea/" + file);
    EXPECT_TRUE(in) << file;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find(text) != std::string::npos) return line + "\r\n";
    }
    ADD_FAILURE() << "no " << text << " in " << file;
    return {};
}

bool checksumHolds(const std::string& s) {
    const size_t star = s.rfind('*');
    if (s.empty() || s[0] != '$' || star == std::string::npos) return false;
    uint8_t sum = 0;
    for (size_t i = 1; i < star; ++i) sum ^= static_cast<uint8_t>(s[i]);
    return std::stoul(s.substr(star + 1, 2), nullptr, 16) == sum;
}

// Whatever width a device gives its time field, the field is replaced up to its comma: the
// fields after it go out byte for byte, and the seconds are cut, never rounded up into the
// next minute.
TEST(TopsideShaping, RetimingReplacesTheWholeTimeFieldAndTruncatesTheSeconds) {
    const struct {
        std::string sentence;
        size_t timeStart;      // where the time field starts
        size_t fieldsReplaced; // the time, with GGK also the date
        std::string newTime;
    } cases[] = {
        // A fishing sonar's receiver writes whole seconds.
        {firstLineWith("humminbird-M37.log", "GGA,"), 7, 1, "123459.99"},
        {firstLineWith("nmea-rtk.log", "GNGGA,"), 7, 1, "123459.99"},
        {withChecksum("PTNL,GGK,172814.00,071296,3723.46587704,N,12202.26957864,W,3,06,1.7,EHT-6.777,M"), 10, 2,
         "123459.99,010126"},
        {withChecksum("PTNL,GGK,172814.000,071296,3723.46587704,N,12202.26957864,W,3,06,1.7,EHT-6.777,M"), 10, 2,
         "123459.996,010126"},
        {withChecksum("GPGGK,172814,071296,3723.46587704,N,12202.26957864,W,3,06,1.7,EHT-6.777,M"), 7, 2,
         "123459.99,010126"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.sentence.empty());
        // 2026-01-01 12:34:59.996 UTC.
        const auto out = nmeaOutputText(*messages::nmeaText(c.sentence, 1767270899, 996), true);
        ASSERT_TRUE(out) << c.sentence;
        size_t after = c.timeStart;
        for (size_t i = 0; i < c.fieldsReplaced; ++i) after = c.sentence.find(',', after) + 1;
        const std::string rest = c.sentence.substr(after - 1, c.sentence.rfind('*') - (after - 1));
        EXPECT_EQ(out->substr(0, c.timeStart), c.sentence.substr(0, c.timeStart));
        EXPECT_EQ(out->substr(c.timeStart), c.newTime + rest + out->substr(out->rfind('*'))) << c.sentence;
        EXPECT_TRUE(checksumHolds(*out)) << *out;
        EXPECT_EQ(out->substr(out->size() - 2), "\r\n");
    }
    // The fishing sonar's position stays where it was.
    const auto fishing = nmeaOutputText(*messages::nmeaText(cases[0].sentence, 1767270899, 996), true);
    ASSERT_TRUE(fishing);
    EXPECT_EQ(fishing->substr(0, 28), "$INGGA,123459.99,4426.1138,N");
    // As the serial readers keep a line (LF only), and with the checksum in lower case.
    std::string lf = cases[0].sentence;
    lf.replace(lf.size() - 2, 2, "\n");
    const auto lfOut = nmeaOutputText(*messages::nmeaText(lf, 1767270899, 996), true);
    ASSERT_TRUE(lfOut);
    EXPECT_EQ(*lfOut, fishing->substr(0, fishing->size() - 2) + "\n");
    std::string lower = withChecksum("GPGGA,000000.00,5030.000,N,00130.000,W,1,08,0.9,12.0,M,,,,");
    ASSERT_EQ(lower.substr(lower.size() - 5, 3), "*1B");
    lower[lower.size() - 3] = 'b';
    const auto lowerOut = nmeaOutputText(*messages::nmeaText(lower, 1767270899, 996), true);
    ASSERT_TRUE(lowerOut);
    EXPECT_TRUE(checksumHolds(*lowerOut)) << *lowerOut;
    EXPECT_EQ(lowerOut->substr(7, 10), "123459.99,");
    // A sentence damaged on its way keeps the checksum that tells so.
    const std::string damaged = "$GPGGA,000000.00,5030.000,N,00130.000,W,1,08,0.9,10.0,M,,,,*00\r\n";
    const auto damagedOut = nmeaOutputText(*messages::nmeaText(damaged, 1767270899, 996), true);
    ASSERT_TRUE(damagedOut);
    EXPECT_EQ(damagedOut->substr(0, 17), "$GPGGA,123459.99,");
    EXPECT_EQ(damagedOut->substr(damagedOut->size() - 5), "*00\r\n");
    // A time field with no comma after it is left alone.
    const std::string noComma = "$GPGGA,000000.00 and nothing after it*00\r\n";
    EXPECT_EQ(nmeaOutputText(*messages::nmeaText(noComma, 1767270899, 996), true)->substr(0, 20),
              noComma.substr(0, 20));
}

TEST(TopsideShaping, ShortAndOtherSentencesAreNotSent) {
    const std::string shortGga = "$GPGGA,000000.00,1,2,3,4*00\r\n";  // 29 characters, 30 with the zero
    ASSERT_EQ(shortGga.size() + 1, 30u);
    EXPECT_FALSE(nmeaOutputText(*sentence(shortGga), true));
    EXPECT_TRUE(nmeaOutputText(*sentence("$GPGGA,000000.00,1,2,3,45*00\r\n"), true));
    EXPECT_FALSE(nmeaOutputText(*sentence(withChecksum("GPRMC,000000.00,A,5030.000,N,00130.000,W,0.0,0.0")), true));
    EXPECT_FALSE(nmeaOutputText(*sentence("no sentence here at all, not a dollar in sight"), true));
    SonarMessagePtr empty = makeMessage(NmeaTextMessage, 8, CommandReply);
    EXPECT_FALSE(nmeaOutputText(*empty, true));
}

}  // namespace
}  // namespace qv::topside
