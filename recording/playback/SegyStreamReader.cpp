/*
 * Turns the bytes of a SEG-Y file into sonar data messages, one per trace. A call to next first
 * looks for the text header, takes byte order, sample format and extension use from the binary
 * header, and then reads a trace; later calls go straight to the next trace until restart. Those
 * settings steer how each trace's fields and samples are decoded. The set functions translate one
 * trace header into the ping header, preferring the extension's values where they are stated, and
 * mark depth and position valid only when they could be derived.
 */
#include "recording/playback/SegyStreamReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "common/messages/ByteFields.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/clock/TimeStamp.h"
#include "recording/playback/PlaybackSource.h"
#include "recording/segy/SegyFloats.h"
#include "recording/segy/SegyHeaders.h"

namespace qv {

namespace {

constexpr size_t kTrace = kSegyTraceHeaderSize;

uint8_t ebcdic(char c) { return asciiToEbcdicTable()[static_cast<uint8_t>(c)]; }

// A double truncated towards zero, kept within 32 bits.
int32_t truncated(double v) {
    // Infinity and NaN become 0, and the clamp comes before the cast, because converting a double
    // outside the range of the integer is undefined.
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

int32_t rounded(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}

int32_t clamped(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The fields of one trace header and its extension in the file's byte order.
struct TraceFields {
    std::span<const uint8_t> t;
    std::span<const uint8_t> x;  // empty without an extension
    std::endian order;
    bool legacy;

    template <class T>
    T at(size_t offset) const {
        return bytes::get<T>(t, offset, order);
    }
    template <class T>
    T ext(size_t offset) const {
        // Without an extension every field reads as 0, which the callers take as not stated and
        // answer with the trace header's own value.
        return x.empty() ? T{} : bytes::get<T>(x, offset, order);
    }
    // The delay and mark fields of a legacy file stand in little-endian order.
    template <class T>
    T legacyAt(size_t offset) const {
        return bytes::get<T>(t, offset, legacy ? std::endian::little : order);
    }
};

void setDepthAndAltitude(const TraceFields& f, SonarDataHeader& h) {
    const int16_t scalar = f.at<int16_t>(68);
    const double extDepth = f.ext<double>(56);
    // The depth alone decides for the extension: once it is stated, the altitude comes from there
    // too, even if that is 0.
    if (extDepth != 0.0 && std::isfinite(extDepth)) {
        h.depth = truncated(extDepth * 1000.0);
        h.altitude = truncated(f.ext<double>(48) * 1000.0);
    } else if (scalar != 0) {
        // A negative scalar divides and a positive one multiplies, with the step to thousandths
        // included: scalar -100 gives factor 10, so a stored 1234 (12.34) becomes 12340. The
        // product is formed in 64 bits and clamped afterwards.
        const int64_t factor = scalar < 0 ? -1000 / scalar : int64_t{scalar} * 1000;
        h.depth = clamped(int64_t{f.at<int32_t>(48)} * factor);
        h.altitude = clamped(int64_t{f.at<int32_t>(44)} * factor);
    } else {
        // Neither source states a depth: the fields stay 0 and the validity flags are not set.
        return;
    }
    h.validityFlags |= ValidDepth | ValidAltitude;
}

void setPosition(const TraceFields& f, SonarDataHeader& h) {
    const int16_t scalar = f.at<int16_t>(70);
    // Scalar -100 gives 0.01 and 100 gives 100; 0 counts as 1.
    const double factor = scalar <= -1 ? 1.0 / -scalar : scalar >= 1 ? scalar : 1.0;
    double x = f.at<int32_t>(80) * factor;
    double y = f.at<int32_t>(84) * factor;
    const double extX = f.ext<double>(112);
    const double extY = f.ext<double>(120);
    // Both coordinates must be set, so a pair is never mixed from the extension and the trace
    // header.
    const bool fromExtension = extX != 0.0 && extY != 0.0;
    switch (f.at<int16_t>(88)) {
        case 1: {
            // Up to 2,100,000 either way, the value times 1000 still fits a signed 32-bit field;
            // larger coordinates go out in decimetres. The trace header's pair makes the choice,
            // also when the extension supplies the values.
            const bool millimetres = std::fabs(x) <= 2'100'000 && std::fabs(y) <= 2'100'000;
            const double multiplier = millimetres ? 1000.0 : 10.0;
            h.coordinateUnits = millimetres ? CoordinatesMillimetres : CoordinatesDecimetres;
            // Rounded: the metres of the extension hold the millimetres only to the nearest double.
            h.longitudeOrX = rounded((fromExtension ? extX : x) * multiplier);
            h.latitudeOrY = rounded((fromExtension ? extY : y) * multiplier);
            break;
        }
        case 2:
        case 3: {
            if (fromExtension) {
                x = extX;
                y = extY;
            }
            // Both unit codes end in ten-thousandths of a minute: code 2 counts seconds of arc,
            // code 3 degrees, so 1.5 degrees becomes 900,000.
            const double toMinutes = f.at<int16_t>(88) == 2 ? 10000.0 / 60.0 : 10000.0 * 60.0;
            h.coordinateUnits = CoordinatesGeographic;
            h.longitudeOrX = truncated(x * toMinutes);
            h.latitudeOrY = truncated(y * toMinutes);
            break;
        }
        default:
            // With another unit code the position stays 0 and is not marked valid.
            return;
    }
    h.validityFlags |= ValidPosition;
}

void setTiming(const TraceFields& f, SonarDataHeader& h) {
    const int16_t us = f.at<int16_t>(116);
    // Microseconds to nanoseconds, 25 becoming 25,000; a negative interval counts as none.
    double exact = us > 0 ? us * 1000.0 : 0.0;
    h.sampleInterval = static_cast<uint32_t>(exact);
    const double extInterval = f.ext<double>(144);
    // The upper limit keeps the interval in nanoseconds, below 4.0e9, within the unsigned 32-bit
    // field.
    if (extInterval != 0.0 && std::isfinite(extInterval) && extInterval > 0 && extInterval < 4.0e6) {
        exact = extInterval * 1000.0;
        h.sampleInterval = static_cast<uint32_t>(exact);
        // The part below a nanosecond is kept in 256ths in the low byte: 15.0625 microseconds is
        // 15,062.5 ns, stored as 15,062 and 128. The high byte of fractionBits is left as it was.
        const auto fraction = static_cast<uint32_t>((exact - h.sampleInterval) * 256.0);
        h.fractionBits = static_cast<uint16_t>((h.fractionBits & 0xFF00u) | (fraction & 0xFFu));
    }
    // The delay becomes a number of samples, rounded to the nearest by adding half an interval: 10
    // ms at 25,000 ns gives 400. This needs the final value of exact, so it follows the
    // extension's interval.
    const int16_t delayMs = f.legacyAt<int16_t>(108);
    // A corrupt extension can state an interval of a fraction of a nanosecond: the delay in
    // samples then exceeds what the field holds (or is infinite) and stops at its largest.
    if (exact > 0 && delayMs > 0)
        h.startDepth = static_cast<uint32_t>(std::min((delayMs * 1e6 + exact / 2) / exact, 4294967295.0));
}

void setTime(const TraceFields& f, SonarDataHeader& h) {
    h.year = f.at<int16_t>(156);
    h.dayOfYear = f.at<int16_t>(158);
    h.hour = f.at<int16_t>(160);
    h.minute = f.at<int16_t>(162);
    h.second = f.at<int16_t>(164);
    const uint32_t nanoseconds = f.ext<uint32_t>(140);
    // Only the part within the second counts: 123,456,789 ns gives 123 ms.
    const int64_t milliseconds = nanoseconds != 0 ? nanoseconds / 1'000'000 % 1000 : 0;
    // The ping's own time words follow from its calendar fields: the time of day in ms and
    // the seconds since 1970.
    const int64_t ofDay = (int64_t{h.hour} * 3600 + int64_t{h.minute} * 60 + h.second) * 1000 + milliseconds;
    // The calendar fields come unchecked from the file; a time of day outside 0 to 86,399,999 ms
    // leaves the field at 0.
    if (ofDay >= 0 && ofDay < 86'400'000) h.millisecondsToday = static_cast<uint32_t>(ofDay);
    int day = 0;
    const int month = static_cast<int>(monthFromDayOfYear(h.dayOfYear, h.year, day) & 0xFFFFFFFF);
    // A month of 0 is taken as no usable date, and the ping time then stays 0.
    if (month != 0) {
        const int64_t seconds = utcSecondsFromCivil(h.year, month, day, h.hour, h.minute, h.second);
        if (seconds >= INT32_MIN && seconds <= INT32_MAX) h.pingTime = static_cast<int32_t>(seconds);
    }
}

}  // namespace

void SegyStreamReader::restart() {
    // The next call searches for the headers again. The format settings need no reset, as
    // findHeaders sets them all before synced_ becomes true.
    synced_ = false;
    matched_ = 0;
    bytesRead_ = 0;
}

bool SegyStreamReader::read(PlaybackSource& source, uint8_t* into, size_t count) {
    size_t done = 0;
    while (done < count) {
        const size_t n = source.read(std::span<uint8_t>(into + done, count - done));
        if (n == 0) break;
        done += n;
    }
    // The bytes of an incomplete read count too, so the total keeps up with what the source has
    // handed out.
    bytesRead_ += static_cast<int64_t>(done);
    return done == count;
}

// The samples taken from where the source holds them and converted on the way into the
// message: every byte is written once, as a trace of tens of thousands of samples is read
// faster than it is copied twice. A word the source's pieces split is put together first.
bool SegyStreamReader::readSamples(PlaybackSource& source, uint8_t* into, uint32_t count) {
    const auto convert = [this](const uint8_t* from, uint8_t* to, size_t words) {
        if (formatCode_ == kSegyIbmFormat) {
            ibmToIeeeFloats(from, reinterpret_cast<float*>(to), words);
        } else {
            // A word joined from two pieces already stands in its place, and memcpy must not be
            // given overlapping ranges.
            if (from != to) std::memcpy(to, from, 4 * words);
            if (order_ == std::endian::big) swapWords32(to, words);
        }
    };
    const size_t total = 4 * size_t{count};
    size_t done = 0;
    while (done < total) {
        std::span<const uint8_t> piece = source.borrow(total - done);
        if (piece.empty()) break;
        bytesRead_ += static_cast<int64_t>(piece.size());
        // Example: a piece of 10 bytes gives two words and leaves 2 bytes at offset 8. The next
        // piece supplies 2 more, done reaches 12, and the word at offset 8 is converted in place.
        // If a piece is too short to finish the word, the next round goes on with it.
        if (done % 4 != 0) {
            const size_t take = std::min(4 - done % 4, piece.size());
            std::memcpy(into + done, piece.data(), take);
            done += take;
            piece = piece.subspan(take);
            if (done % 4 == 0) convert(into + done - 4, into + done - 4, 1);
        }
        const size_t words = piece.size() / 4;
        convert(piece.data(), into + done, words);
        done += 4 * words;
        piece = piece.subspan(4 * words);
        if (!piece.empty()) {
            std::memcpy(into + done, piece.data(), piece.size());
            done += piece.size();
        }
    }
    return done == total;
}

SegyStreamReader::Result SegyStreamReader::next(PlaybackSource& source, uint8_t sequence) {
    if (!synced_) {
        Result r = findHeaders(source);
        // A successful search falls through to the first trace in the same call; its own result is
        // returned only when the headers were not found or not accepted.
        if (!synced_) return r;
    }
    return readTrace(source, sequence);
}

SegyStreamReader::Result SegyStreamReader::findHeaders(PlaybackSource& source) {
    // "C 1" in EBCDIC (C3 40 F1) or ASCII (43 20 31); a "C" of either restarts the match.
    for (int64_t scanned = 0; matched_ < 3; ++scanned) {
        // The budget bounds the work of one call. matched_ is a member, so a match begun before
        // the pause goes on in the next call.
        if (scanned >= kScanBudget) return {Outcome::Scanning, nullptr};
        uint8_t c = 0;
        if (!read(source, &c, 1)) return {Outcome::End, nullptr};
        const bool isC = c == 'C' || c == ebcdic('C');
        if (matched_ == 1 && c == (ebcdicMatch_ ? ebcdic(' ') : uint8_t{' '})) {
            matched_ = 2;
        } else if (matched_ == 2 && c == (ebcdicMatch_ ? ebcdic('1') : uint8_t{'1'})) {
            matched_ = 3;
        } else if (isC) {
            matched_ = 1;
            // The encoding of the C fixes the one in which the blank and the 1 must follow; a
            // mixed sequence does not match.
            ebcdicMatch_ = c != 'C';
        } else {
            matched_ = 0;
        }
        if (matched_ > 0) text_[static_cast<size_t>(matched_ - 1)] = c;
    }
    // Cleared before the checks below, so that after a refused header the next call searches on
    // from where the source stands.
    matched_ = 0;
    if (!read(source, text_.data() + 3, text_.size() - 3)) return {Outcome::End, nullptr};
    // The text header is a row of cards of fixed length; the first character of the fortieth
    // confirms that the match was not a chance one in other data.
    const uint8_t card40 = text_[39 * kSegyCardSize];
    if (card40 != 'C' && card40 != ebcdic('C')) return {Outcome::HeaderError, nullptr};
    const bool cardFourEbcdic = text_[3 * kSegyCardSize] == ebcdic('C');
    static constexpr char kLegacy[] = "Jovrel    ";
    legacyFieldOrder_ = true;
    for (size_t i = 0; i < 10; ++i) {
        // Card 4 is compared in its own encoding, and all ten characters, trailing blanks
        // included, must agree.
        const uint8_t want = cardFourEbcdic ? ebcdic(kLegacy[i]) : static_cast<uint8_t>(kLegacy[i]);
        legacyFieldOrder_ = legacyFieldOrder_ && text_[3 * kSegyCardSize + 38 + i] == want;
    }
    if (!read(source, binary_.data(), binary_.size())) return {Outcome::End, nullptr};
    const std::span<const uint8_t> b(binary_);
    // Settled first, as the fields below are read in this order. The bytes 04 03 02 01 mean
    // little-endian; anything else, zeros included, means big-endian.
    order_ = bytes::getBe<uint32_t>(b, 96) == 0x04030201u ? std::endian::little : std::endian::big;
    revision_ = binary_[300];
    formatCode_ = bytes::get<int16_t>(b, 24, order_);
    if (formatCode_ != kSegyIbmFormat && formatCode_ != kSegyIeeeFormat) return {Outcome::HeaderError, nullptr};
    extensions_ = bytes::get<int32_t>(b, 306, order_) > 0;
    // Set only after every check has passed, so no trace is read with half-taken settings.
    synced_ = true;
    return {Outcome::Skipped, nullptr};
}

SegyStreamReader::Result SegyStreamReader::readTrace(PlaybackSource& source, uint8_t sequence) {
    std::array<uint8_t, kTrace> trace{};
    std::array<uint8_t, kTrace> extension{};
    if (!read(source, trace.data(), trace.size())) return {Outcome::End, nullptr};
    TraceFields f{trace, {}, order_, legacyFieldOrder_};
    if (extensions_) {
        if (!read(source, extension.data(), extension.size())) return {Outcome::End, nullptr};
        f.x = extension;
        // The count includes the extension just read: 3 skips two more, while 1, 0 or a negative
        // count skips none.
        const int16_t more = f.ext<int16_t>(156);
        for (int i = 1; i < more; ++i) {
            std::array<uint8_t, kTrace> skipped{};
            if (!read(source, skipped.data(), skipped.size())) return {Outcome::End, nullptr};
        }
    }
    // The 16-bit count unsigned, or the extension's: counts above 32767 play too.
    uint32_t count = f.at<uint16_t>(114);
    const uint32_t extended = f.ext<uint32_t>(136);
    if (extended != 0) count = extended;
    // Checked before the allocation, so a corrupt count cannot ask for a huge message.
    if (count > kMax20BitValue) return {Outcome::BadSize, nullptr};
    if (count == 0) return {Outcome::Skipped, nullptr};

    // Not zeroed first: the samples are read over every byte after the ping header, and the
    // ping header is written whole below.
    SonarMessagePtr m = allocateMessageToFill(static_cast<uint32_t>(kSonarDataHeaderSize + 4 * count));
    if (!m) return {Outcome::NoMemory, nullptr};
    m->header.type = SonarDataMessage;
    m->header.commandType = CommandReply;
    m->header.session = 0;
    m->header.subsystem = SubsystemSubBottom;
    // Channels count from 1 in the file and from 0 in the message.
    m->header.channel = static_cast<uint8_t>(f.at<uint32_t>(12) - 1);
    m->header.sequence = sequence;
    uint8_t* samples = m->body().data() + kSonarDataHeaderSize;
    // When the file ends within the samples, the partly filled message is dropped here and not
    // passed on.
    if (!readSamples(source, samples, count)) return {Outcome::End, nullptr};

    SonarDataHeader h{};
    h.pingNumber = f.at<uint32_t>(8);
    h.idCode = 1;
    h.dataFormat = 8;  // one 32-bit float per sample
    h.reserved166 = 2;
    // Below revision 2 the last bytes of the trace header are read as mark number and kilometre
    // point; from 2 on they are left alone.
    if (revision_ < 2) {
        h.kilometrePoint = f.at<float>(236);
        h.validityFlags |= ValidKilometrePoint;
        h.markNumber = f.legacyAt<uint16_t>(232);
        // The low four bits of the byte land in the top four of the field: 0x12 gives 0x2000.
        h.highBits = static_cast<uint16_t>(static_cast<uint16_t>(static_cast<int8_t>(trace[234])) << 12);
    }
    h.setFullSampleCount(count);
    setDepthAndAltitude(f, h);
    setPosition(f, h);
    setTiming(f, h);
    // A tenth of the stored value: 5000 becomes 500.
    h.startFrequency = static_cast<uint16_t>(f.at<int16_t>(126) / 10);
    h.endFrequency = static_cast<uint16_t>(f.at<int16_t>(128) / 10);
    h.sweepLength = f.at<uint16_t>(130);
    setTime(f, h);
    h.weightingFactor = f.at<int16_t>(168);
    h.writeTo(m->body());
    return {Outcome::Trace, std::move(m)};
}

}  // namespace qv
