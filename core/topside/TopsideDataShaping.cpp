#include "core/topside/TopsideDataShaping.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "common/engineresults/BathymetryMessage.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "core/preprocess/SampleCodec.h"

namespace qv::topside {

namespace {

constexpr int kEmbeddedPacking = 2;
constexpr size_t kTextOffset = kSerialTextPrefixSize;  // the sentence starts at body offset 12
constexpr size_t kShortestText = 30;
constexpr size_t kShortestProprietaryText = 33;

bool isElementData(uint8_t subsystem) {
    return subsystem >= SubsystemElements0 && subsystem <= SubsystemElements2;
}

// Values per sample and signedness of the sample formats the embedded output carries.
struct SampleShape {
    uint32_t valuesPerSample;
    bool isSigned;
};
std::optional<SampleShape> shapeOf(uint32_t format) {
    switch (format) {
    case 0: case 2: case 4: return SampleShape{1, false};
    case 3: return SampleShape{1, true};
    case 1: case 9: return SampleShape{2, true};
    default: return std::nullopt;
    }
}

}  // namespace

SonarMessagePtr filterBathymetrySoundings(const SonarMessage& message, uint8_t mask) {
    const auto body = message.body();
    const std::optional<BathymetryBody> parsed = BathymetryBody::parse(body);
    if (!parsed) return nullptr;
    std::vector<uint32_t> kept;
    for (uint32_t i = 0; i < parsed->count(); ++i)
        if ((parsed->sounding(i).flags & mask) == 0) kept.push_back(i);
    SonarMessagePtr out = allocateMessage(kBathymetryHeadSize + static_cast<uint32_t>(kept.size()) * kBathymetryBytesPerSounding);
    if (!out) return nullptr;
    const uint32_t bodySize = out->header.bodySize;
    out->header = message.header;
    out->header.bodySize = bodySize;
    std::memcpy(out->body().data(), body.data(), kBathymetryHeadSize);
    const auto count = static_cast<uint16_t>(kept.size());
    std::memcpy(out->body().data() + offsetof(BathymetryHead, soundingCount), &count, sizeof count);
    uint8_t* to = out->body().data() + kBathymetryHeadSize;
    for (uint32_t i : kept) {
        std::memcpy(to, body.data() + kBathymetryHeadSize + i * kBathymetryBytesPerSounding, kBathymetryBytesPerSounding);
        to += kBathymetryBytesPerSounding;
    }
    return out;
}

SonarMessagePtr repackSonarData(const SonarMessage& message) {
    if (isElementData(message.header.subsystem)) return nullptr;
    const SonarDataHeader* header = sonarDataHeader(message);
    if (!header) return nullptr;
    const std::optional<SampleShape> shape = shapeOf(header->sampleFormat());
    if (!shape) return nullptr;
    const uint64_t values = static_cast<uint64_t>(header->fullSampleCount()) * shape->valuesPerSample;
    // The count comes from the header: the body must hold every value it announces.
    if (values == 0 || kSonarDataHeaderSize + values * 2 > message.bodySize()) return nullptr;
    const uint32_t packed = packedSize16(static_cast<uint32_t>(values), kEmbeddedPacking);
    if (packed == 0) return nullptr;
    std::vector<uint16_t> samples(values);
    std::memcpy(samples.data(), message.body().data() + kSonarDataHeaderSize, values * 2);
    SonarMessagePtr out = allocateMessage(kSonarDataHeaderSize + packed);
    if (!out) return nullptr;
    const uint32_t bodySize = out->header.bodySize;
    out->header = message.header;
    out->header.bodySize = bodySize;
    std::memcpy(out->body().data(), message.body().data(), kSonarDataHeaderSize);
    const uint8_t code = encodeSamples16(out->body().subspan(kSonarDataHeaderSize, packed), samples,
                                         kEmbeddedPacking, shape->isSigned);
    if (code == kCodecUnknown || code == kCodecShortBuffer) return nullptr;
    SonarDataHeader* outHeader = sonarDataHeader(*out);
    outHeader->dataFormat = static_cast<uint16_t>(outHeader->dataFormat | (code << 8));
    return out;
}

std::optional<std::string> nmeaOutputText(const SonarMessage& message, bool retime) {
    const auto body = message.body();
    if (body.size() <= kTextOffset) return std::nullopt;
    // The text part, its terminating zero included, as the body holds it.
    std::string text(reinterpret_cast<const char*>(body.data() + kTextOffset), body.size() - kTextOffset);
    const size_t textPart = text.size();
    text.resize(std::strlen(text.c_str()));
    if (text.size() < 6 || text[0] != '$') return std::nullopt;
    size_t timeStart = 0;
    bool ggk = false;
    if (text.compare(3, 3, "GGA") == 0) {
        timeStart = 7;
    } else if (text.compare(3, 3, "GGK") == 0) {
        timeStart = 7;
        ggk = true;
    } else if (text.compare(3, 3, "NL,") == 0 && text.size() >= 9 && text.compare(6, 3, "GGK") == 0) {
        timeStart = 10;
        ggk = true;
    } else {
        return std::nullopt;
    }
    if (textPart <= (timeStart == 10 ? kShortestProprietaryText : kShortestText)) return std::nullopt;

    if (retime && body.size() >= 8) {
        uint32_t seconds = 0, milliseconds = 0;
        std::memcpy(&seconds, body.data(), sizeof seconds);
        std::memcpy(&milliseconds, body.data() + 4, sizeof milliseconds);
        const time_t t = static_cast<time_t>(seconds);
        std::tm utc{};
        gmtime_r(&t, &utc);
        const double second = utc.tm_sec + static_cast<double>(milliseconds % 1000) / 1000.0;
        char field[40];
        int n = 0;
        if (!ggk) {
            n = std::snprintf(field, sizeof field, "%02d%02d%05.2f,", utc.tm_hour, utc.tm_min, second);
        } else {
            const bool shortTime = timeStart + 16 < text.size() && text[timeStart + 16] == ',';
            n = std::snprintf(field, sizeof field, shortTime ? "%02d%02d%05.2f,%02d%02d%02d," : "%02d%02d%06.3f,%02d%02d%02d,",
                              utc.tm_hour, utc.tm_min, second, utc.tm_mon + 1, utc.tm_mday, utc.tm_year % 100);
        }
        if (n > 0 && timeStart + static_cast<size_t>(n) <= text.size()) text.replace(timeStart, static_cast<size_t>(n), field, static_cast<size_t>(n));
    }
    // "*hh\r\n" at the end: the checksum of what lies between "$" and "*".
    if (text.size() >= 6 && text.compare(text.size() - 5, 1, "*") == 0 && text.compare(text.size() - 2, 2, "\r\n") == 0) {
        const size_t star = text.size() - 5;
        uint8_t sum = 0;
        for (size_t i = 1; i < star; ++i) sum ^= static_cast<uint8_t>(text[i]);
        char tail[8];
        std::snprintf(tail, sizeof tail, "*%1X%1X\r\n", sum >> 4, sum & 0xF);
        text.replace(star, 5, tail, 5);
    }
    return text;
}

}  // namespace qv::topside
