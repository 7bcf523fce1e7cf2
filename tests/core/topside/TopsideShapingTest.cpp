// What the topside data output makes of a message: the sounding filter, the embedded repack
// and the NMEA sentences of output mode 1; each bounded by the body it was given.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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
