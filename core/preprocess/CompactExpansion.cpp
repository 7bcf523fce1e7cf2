/*
 * Turns messages with coded samples into plain ones in two steps. planExpansion only reads: it
 * derives code, counts and sizes and settles on Keep, Rebuild or Reject. The caller then allocates
 * expandedBodySize bytes and expandCompactMessage writes header and samples by that plan, relying
 * on its checks, so the plan must come from the same, unchanged message. stampPingTimeFromDate
 * stands apart and works on a type 80 message in place, after a rebuild if there was one.
 */
#include "core/preprocess/CompactExpansion.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/numeric/SaturatingInt.h"
#include "core/clock/ProgramClock.h"
#include "core/clock/TimeStamp.h"
#include "core/preprocess/SampleCodec.h"

namespace qv {
namespace {

// One day after the start of 1970, so the date is 2 January 1970, 00:00:00. Zero seconds would
// give a date that stampPingTimeFromDate refuses.
constexpr uint32_t kFallbackSeconds = 86400;  // when the computer's time cannot be converted
// Header and body together must fit 32 bits; the narrowing casts of the plans rest on this limit.
constexpr uint64_t kMaxBodySize = std::numeric_limits<uint32_t>::max() - kMessageHeaderSize;

// memcpy because an offset in the body need not be aligned for T. There is no bounds check: the
// caller must have compared the body size first.
template <typename T>
T get(std::span<const uint8_t> body, uint32_t offset) {
    T v;
    std::memcpy(&v, body.data() + offset, sizeof(T));
    return v;
}

// Callers name T explicitly, since it alone sets how many bytes are written, whatever the type of
// the value passed.
template <typename T>
void put(std::span<uint8_t> body, uint32_t offset, T v) {
    std::memcpy(body.data() + offset, &v, sizeof(T));
}

// Coded samples and their destination agree with what the body holds and what the new
// body will hold; otherwise the message is rejected before anything is allocated.
ExpansionPlan checked(ExpansionPlan plan, uint32_t bodySize, uint64_t expandedBodySize) {
    // Both planners have made sure that bodySize is at least codedOffset; otherwise this unsigned
    // subtraction would wrap to a huge size.
    const uint64_t available = bodySize - plan.codedOffset;
    // The code is tested first, so codedSize and decodedSize are asked only about codes up to
    // kMaxCodecCode. expandedBodySize includes the header, so the last subtraction cannot go below
    // zero.
    if (plan.code > kMaxCodecCode || expandedBodySize > kMaxBodySize ||
        codedSize(plan.valueCount, plan.code) > available ||
        decodedSize(plan.valueCount, plan.code) > expandedBodySize - plan.headerSize) {
        return ExpansionPlan{.action = ExpansionPlan::Action::Reject};
    }
    plan.action = ExpansionPlan::Action::Rebuild;
    plan.expandedBodySize = static_cast<uint32_t>(expandedBodySize);
    return plan;
}

// 80 and 82 whose format word carries a code: the count comes from their own header.
ExpansionPlan planCodedData(const SonarMessage& message, uint32_t headerSize) {
    const std::span<const uint8_t> body = message.body();
    // Too short to hold a format word that can be relied on: the message is kept as it is, not
    // rejected.
    if (body.size() < headerSize) return {};
    const bool full = headerSize == kSonarDataHeaderSize;
    const uint16_t formatWord = get<uint16_t>(body, full ? kSonarDataFormatOffset : kShortHeaderFormatOffset);
    // The high byte is the code and the low byte the format: 0x0301 gives code 3 and format 1.
    // Code 0 means plain samples, and the message is kept.
    const uint8_t code = static_cast<uint8_t>(formatWord >> 8);
    if (code == 0) return {};
    const uint32_t format = formatWord & 0xFFu;
    const uint64_t count = full ? sonarDataHeader(message)->fullSampleCount()
                                : get<uint32_t>(body, kShortHeaderCountOffset);
    // Computed in 64 bits because a 32-bit count can double: 3,000,000,000 samples of format 1
    // make 6,000,000,000 values, which is rejected before the casts below could cut it.
    const uint64_t values = count * valuesPerSample(format);
    if (values > std::numeric_limits<uint32_t>::max()) return ExpansionPlan{.action = ExpansionPlan::Action::Reject};
    ExpansionPlan plan;
    plan.headerSize = headerSize;
    plan.sampleCount = static_cast<uint32_t>(count);
    plan.valueCount = static_cast<uint32_t>(values);
    plan.codedOffset = headerSize;
    plan.code = code;
    plan.newType = message.header.type;
    // For an 82 of format 1 with 1000 samples: 2000 values and a new body of 80 + 1000 * 4 = 4080
    // bytes.
    return checked(plan, static_cast<uint32_t>(body.size()), headerSize + count * expandedSampleBytes(format));
}

// 84 and 85: the count follows from the size of the coded samples and the code's ratio.
ExpansionPlan planCompact(const SonarMessage& message, uint32_t headerSize, uint16_t newType) {
    const std::span<const uint8_t> body = message.body();
    // Unlike a short 80 or 82, this is rejected: without the compact header there is nothing to
    // rebuild from.
    if (body.size() < kCompactDataHeaderSize) return ExpansionPlan{.action = ExpansionPlan::Action::Reject};
    const uint8_t formatByte = body[7];
    ExpansionPlan plan;
    // Byte 7 holds both fields: 0x19 gives code 3 (0x19 >> 3) and format 1 (0x19 & 7).
    plan.code = static_cast<uint8_t>(formatByte >> 3);
    const uint64_t coded = body.size() - kCompactDataHeaderSize;
    const double ratio = compressionRatio(plan.code);
    // A ratio up to 1.1 counts as no compression, so the coded size is taken as the plain size. At
    // ratio 2, 4000 coded bytes become 8000 plain bytes: 4000 values, or 2000 samples in format 1,
    // which pairs them.
    const uint64_t plainBytes = ratio > 1.1 ? saturatingInt<uint64_t>(static_cast<double>(coded) * ratio + 0.1) : coded;
    const uint64_t values = plainBytes / 2;
    if (headerSize + plainBytes > kMaxBodySize) return ExpansionPlan{.action = ExpansionPlan::Action::Reject};
    const uint64_t count = (formatByte & 7u) == 1 ? values / 2 : values;
    // The full header keeps the count in 20 bits; a count it cannot hold is not rebuilt.
    if (headerSize == kSonarDataHeaderSize && count > kMax20BitValue) {
        return ExpansionPlan{.action = ExpansionPlan::Action::Reject};
    }
    plan.headerSize = headerSize;
    // Neither cast loses anything: values is half of plainBytes, which passed the kMaxBodySize
    // check, and count is no larger.
    plan.sampleCount = static_cast<uint32_t>(count);
    plan.valueCount = static_cast<uint32_t>(values);
    plan.codedOffset = kCompactDataHeaderSize;
    plan.newType = newType;
    return checked(plan, static_cast<uint32_t>(body.size()), headerSize + plainBytes);
}

struct Date {
    int16_t year = 0;
    int16_t dayOfYear = 0;
    int16_t hour = 0;
    int16_t minute = 0;
    int16_t second = 0;
};

// Current UTC date in the header's terms: tm_year counts from 1900 and tm_yday from 0, so 1
// February, with tm_yday 31, becomes day 32.
Date computerDate() {
    std::tm tm{};
    if (gmtimeFromSeconds(tm, getSystemTimeStamp().seconds) != 0) gmtimeFromSeconds(tm, kFallbackSeconds);
    return Date{static_cast<int16_t>(tm.tm_year + 1900), static_cast<int16_t>(tm.tm_yday + 1),
                static_cast<int16_t>(tm.tm_hour), static_cast<int16_t>(tm.tm_min), static_cast<int16_t>(tm.tm_sec)};
}

// Fills a local header and writes it out in one go. The date is the moment of rebuilding, while
// millisecondsToday comes from the message, so the two need not agree.
void fillFullHeader(std::span<const uint8_t> compact, const ExpansionPlan& plan, std::span<uint8_t> out) {
    SonarDataHeader h{};
    h.pingNumber = get<uint16_t>(compact, 0);
    h.startDepth = get<uint16_t>(compact, 2);
    h.maxSampleValue = static_cast<int16_t>(get<uint16_t>(compact, 4));
    // Read as signed, so a byte of 0xFF becomes -1 and not 255.
    h.weightingFactor = get<int8_t>(compact, 6);
    h.dataFormat = compact[7] & 7u;
    h.sampleInterval = get<uint32_t>(compact, 8);
    h.millisecondsToday = get<uint16_t>(compact, 12);
    // Byte 64 gives 2^4 = 16 and byte 40 gives 2^2.5, about 5.66, rounded to 6. The largest byte,
    // 255, gives about 62,757 and still fits 16 bits.
    h.adcGain = saturatingInt<uint16_t>(std::exp2(compact[14] / 16.0), Rounding::Nearest);
    h.pulseInfoHigh = compact[15] >> 4;
    h.pulseInfoLow = compact[15] & 0x0Fu;
    const Date date = computerDate();
    h.year = date.year;
    h.dayOfYear = date.dayOfYear;
    h.hour = date.hour;
    h.minute = date.minute;
    h.second = date.second;
    h.setFullSampleCount(plan.sampleCount);  // the plan kept it within 20 bits
    h.writeTo(out);
}

// Writes straight into the new body, which is cleared first so that header bytes without a source
// hold 0. Subsystem and channel come from the message header, as the compact header has neither.
void fillShortHeader(const SonarMessage& source, std::span<const uint8_t> compact, const ExpansionPlan& plan,
                     std::span<uint8_t> out) {
    std::memset(out.data(), 0, kShortSonarDataHeaderSize);
    put<uint16_t>(out, kShortHeaderSubsystemOffset, source.header.subsystem);
    put<uint16_t>(out, kShortHeaderChannelOffset, source.header.channel);
    put<uint32_t>(out, kShortSonarDataPingOffset, get<uint16_t>(compact, 0));
    put<uint32_t>(out, 20, get<uint16_t>(compact, 2));
    put<uint16_t>(out, 28, get<uint16_t>(compact, 4));
    put<int16_t>(out, 24, get<int8_t>(compact, 6));
    put<uint16_t>(out, kShortHeaderFormatOffset, compact[7] & 7u);
    put<uint32_t>(out, 16, get<uint32_t>(compact, 8));
    const uint32_t msOfDay = get<uint16_t>(compact, 12);
    put<uint32_t>(out, kShortHeaderMsOfDayOffset, msOfDay);
    put<uint32_t>(out, kShortHeaderCountOffset, plan.sampleCount);
    const Date date = computerDate();
    put<int16_t>(out, kShortHeaderYearOffset, date.year);
    put<int16_t>(out, kShortHeaderYearOffset + 2, date.dayOfYear);
    // Splits the milliseconds: 65,000 gives hour 0, minute 1, second 5. Only year and day come
    // from the computer's clock.
    put<int16_t>(out, kShortHeaderHourOffset, static_cast<int16_t>(msOfDay / 3'600'000));
    put<int16_t>(out, kShortHeaderHourOffset + 2, static_cast<int16_t>(msOfDay % 3'600'000 / 60'000));
    put<int16_t>(out, kShortHeaderHourOffset + 4, static_cast<int16_t>(msOfDay % 60'000 / 1000));
}

}  // namespace

// Sizes the new body, while valuesPerSample sets how many values are decoded into it; a change to
// one must be matched in the other. Formats 9 and 10 come only from 80 and 82, as a compact header
// has three format bits.
uint32_t expandedSampleBytes(uint32_t dataFormat) {
    switch (dataFormat) {
        case 1: case 9: case 10: return 4;
        case 7: return 8;
        default: return 2;
    }
}

uint32_t valuesPerSample(uint32_t dataFormat) {
    return dataFormat == 1 || dataFormat == 7 || dataFormat == 9 ? 2 : 1;
}

ExpansionPlan planExpansion(const SonarMessage& message) {
    switch (message.header.type) {
        case SonarDataMessage: return planCodedData(message, kSonarDataHeaderSize);
        case ShortSonarDataMessage: return planCodedData(message, kShortSonarDataHeaderSize);
        case CompactSonarDataMessage: return planCompact(message, kSonarDataHeaderSize, SonarDataMessage);
        case CompactShortSonarDataMessage:
            return planCompact(message, kShortSonarDataHeaderSize, ShortSonarDataMessage);
        default: return {};
    }
}

// A rejected message also reports its present body size here.
uint32_t expandedMessageSize(const SonarMessage& message) {
    const ExpansionPlan plan = planExpansion(message);
    return plan.action == ExpansionPlan::Action::Rebuild ? plan.expandedBodySize : message.bodySize();
}

// False covers rejected messages too, so it does not mean that the samples are plain.
bool needsExpansion(const SonarMessage& message) {
    return planExpansion(message).action == ExpansionPlan::Action::Rebuild;
}

// Source and destination must be different messages, since the input is still read while the
// output is written. False after a failed decode leaves a destination with its header written and
// its samples zeroed, which the caller must discard.
bool expandCompactMessage(const SonarMessage& source, const ExpansionPlan& plan, SonarMessage& destination) {
    if (plan.action != ExpansionPlan::Action::Rebuild || destination.bodyCapacity() < plan.expandedBodySize) {
        return false;
    }
    const std::span<const uint8_t> in = source.body();
    // The copy brings the source's type along, so the new type is set after it. The output span is
    // taken after setBodySize so that it covers the new body.
    destination.header = source.header;
    destination.header.type = plan.newType;
    destination.setBodySize(plan.expandedBodySize);
    const std::span<uint8_t> out = destination.body();
    // Equal offsets mark an 80 or 82, whose samples follow its own full-size header; in an 84 or
    // 85 they start at 16, after the compact header.
    if (plan.codedOffset == plan.headerSize) {
        // 80 or 82: the header stays, the code byte of its format word is cleared.
        std::memcpy(out.data(), in.data(), plan.headerSize);
        // The high byte of the little-endian format word. With it cleared, planExpansion keeps the
        // message on a later pass instead of decoding it again.
        out[(plan.headerSize == kSonarDataHeaderSize ? kSonarDataFormatOffset : kShortHeaderFormatOffset) + 1] = 0;
    } else if (plan.headerSize == kSonarDataHeaderSize) {
        fillFullHeader(in, plan, out);
    } else {
        fillShortHeader(source, in, plan, out);
    }
    const std::span<uint8_t> samples = out.subspan(plan.headerSize);
    const uint8_t result = decodeSamples(samples, in.subspan(plan.codedOffset), plan.valueCount, plan.code);
    // The plan checked both sizes and the code; whatever the decoder did not fill is zero.
    const uint64_t written = result == kCodecOk ? decodedSize(plan.valueCount, plan.code) : 0;
    std::memset(samples.data() + written, 0, samples.size() - written);
    return result == kCodecOk;
}

bool stampPingTimeFromDate(SonarMessage& message) {
    if (message.header.type != SonarDataMessage) return false;
    SonarDataHeader* h = sonarDataHeader(message);
    // A time already set is left alone, so running this twice on a message changes nothing more.
    if (!h || h->pingTime != 0) return false;
    int dayOfMonth = 0;
    const int month = static_cast<int>(monthFromDayOfYear(h->dayOfYear, h->year, dayOfMonth) & 0xFFFFFFFF);
    // Month 0 means that the day of the year does not exist in that year.
    if (month == 0) return false;
    const int64_t seconds = utcSecondsFromCivil(h->year, month, dayOfMonth, h->hour, h->minute, h->second);
    // pingTime is a signed 32-bit count, so dates after 19 January 2038, 03:14:07 UTC stay
    // unstamped. Zero is refused because it stands for a time not set.
    if (seconds <= 0 || seconds > std::numeric_limits<int32_t>::max()) return false;
    h->pingTime = static_cast<int32_t>(seconds);
    return true;
}

}  // namespace qv
