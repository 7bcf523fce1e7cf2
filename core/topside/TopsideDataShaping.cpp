#include "core/topside/TopsideDataShaping.h"

#include <cctype>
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

// Rewrites the time field that starts at timeStart (GGK: the time and the date fields) from
// the message's own time, read as UTC. The whole field is replaced up to its comma, whatever
// width the device wrote, so the fields after it stay as they came; seconds are cut (never
// rounded) to the hundredths, or to the millisecond where the device wrote its GGK time so.
// A sentence without the comma after the field is left as it is.
void retimeSentence(std::string& text, size_t timeStart, bool ggk, const SonarMessage& message) {
    const size_t timeEnd = text.find(',', timeStart);
    if (timeEnd == std::string::npos) return;
    const size_t end = ggk ? text.find(',', timeEnd + 1) : timeEnd;
    if (end == std::string::npos) return;
    uint32_t seconds = 0, milliseconds = 0;
    std::memcpy(&seconds, message.body().data(), sizeof seconds);
    std::memcpy(&milliseconds, message.body().data() + 4, sizeof milliseconds);
    milliseconds %= 1000;
    const time_t t = static_cast<time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    // A GGK time written longer than "hhmmss.ss" is written back to the millisecond.
    const bool toMillisecond = ggk && timeEnd - timeStart > 9;
    char field[48];
    int n = toMillisecond ? std::snprintf(field, sizeof field, "%02d%02d%02d.%03u", utc.tm_hour, utc.tm_min,
                                          utc.tm_sec, milliseconds)
                          : std::snprintf(field, sizeof field, "%02d%02d%02d.%02u", utc.tm_hour, utc.tm_min,
                                          utc.tm_sec, milliseconds / 10);
    if (ggk && n > 0)
        n += std::snprintf(field + n, sizeof field - static_cast<size_t>(n), ",%02d%02d%02d", utc.tm_mon + 1,
                           utc.tm_mday, utc.tm_year % 100);
    if (n > 0) text.replace(timeStart, end - timeStart, field, static_cast<size_t>(n));
}

// Where the "*" of a "*hh" that ends the line is (before CR LF as a device sends it, LF as the
// serial readers keep it, or the end of the text).
std::optional<size_t> checksumAt(const std::string& text) {
    size_t end = text.size();
    if (end >= 2 && text.compare(end - 2, 2, "\r\n") == 0) end -= 2;
    else if (end >= 1 && text[end - 1] == '\n') end -= 1;
    if (end < 4 || text[end - 3] != '*') return std::nullopt;
    return end - 3;
}

// The two upper-case hex digits of the exclusive-or of what lies between "$" and the "*".
std::string checksumDigits(const std::string& text, size_t star) {
    uint8_t sum = 0;
    for (size_t i = 1; i < star; ++i) sum ^= static_cast<uint8_t>(text[i]);
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", sum);
    return digits;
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

    // A sentence that came with a checksum that holds gets it recomputed over the new time; one
    // damaged on its way here keeps the checksum it came with, so a receiver still refuses it.
    const std::optional<size_t> star = checksumAt(text);
    bool sound = false;
    if (star) {
        std::string came = text.substr(*star + 1, 2);
        for (char& c : came) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        sound = came == checksumDigits(text, *star);
    }
    if (retime) retimeSentence(text, timeStart, ggk, message);
    if (const std::optional<size_t> at = checksumAt(text); sound && at)
        text.replace(*at + 1, 2, checksumDigits(text, *at));
    return text;
}

}  // namespace qv::topside
