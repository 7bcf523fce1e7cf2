/*
 * Checks what the preprocessor does with a message before bus observers see it: compact and coded
 * pings are answered with a full-size replacement, pings without a time are stamped in place, and
 * messages whose header and body disagree are dropped. Helpers encode known samples behind a
 * header, so a test can compare what is decoded with what went in. Each answer is a drop flag plus
 * an optional replacement, with running counters on the preprocessor beside it. Engine status
 * messages take a side path into a receiver, and the last test runs the chain on a manually
 * stepped bus.
 */
#include "core/preprocess/BusPreprocessor.h"

#include <gtest/gtest.h>

#include <array>

#include <cstring>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "core/bus/MessageProcessor.h"
#include "core/clock/TimeStamp.h"
#include "core/preprocess/CompactExpansion.h"
#include "core/preprocess/EngineStatusRecords.h"
#include "core/preprocess/SampleCodec.h"
#include "platform/Clock.h"

namespace qv {
namespace {

// Copies the bytes out instead of casting the pointer, because a field's offset need not suit T's
// alignment. The range is not checked: the caller must keep offset + sizeof(T) within the body.
template <typename T>
T at(std::span<const uint8_t> body, uint32_t offset) {
    T v;
    std::memcpy(&v, body.data() + offset, sizeof(T));
    return v;
}

// T is spelled out at each call because it alone decides how many bytes are written: a bare 4321
// would be an int and overwrite four bytes where the field has two.
template <typename T>
void setAt(std::span<uint8_t> body, uint32_t offset, T v) {
    std::memcpy(body.data() + offset, &v, sizeof(T));
}

// Neighbouring values differ by 7, so a swapped or displaced sample shows up in a comparison.
// Values pass 255 from index 37 on (37 * 7 + 3 = 262), so longer ramps use both bytes of a sample.
std::vector<uint16_t> ramp(uint32_t n) {
    std::vector<uint16_t> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = static_cast<uint16_t>(i * 7 + 3);
    return v;
}

// n counts 16-bit values, not samples: a format with two values per sample needs twice its sample
// count here.
std::vector<uint16_t> samplesOf(const SonarMessage& m, uint32_t offset, uint32_t n) {
    std::vector<uint16_t> v(n);
    std::memcpy(v.data(), m.body().data() + offset, size_t{n} * 2);
    return v;
}

// A compact message (84 or 85): the 16-byte compact header, then the samples coded.
SonarMessagePtr compactMessage(uint16_t type, uint8_t format, int packing, const std::vector<uint16_t>& samples) {
    // The buffer has exactly the packed size because its length becomes the body length. The
    // header built below holds no sample count, so a reader can only derive one from the number of
    // coded bytes.
    std::vector<uint8_t> coded(packedSize16(static_cast<uint32_t>(samples.size()), packing));
    const uint8_t code = encodeSamples16(coded, samples, packing, false);
    SonarMessagePtr m = makeMessage(type, static_cast<uint32_t>(kCompactDataHeaderSize + coded.size()), CommandReply);
    m->header.subsystem = 21;
    m->header.channel = 1;
    auto body = m->body();
    setAt<uint16_t>(body, 0, 4321);         // ping number
    setAt<uint16_t>(body, 2, 17);           // start depth
    setAt<uint16_t>(body, 4, 30000);        // largest sample
    setAt<int8_t>(body, 6, -3);             // weighting factor
    // The code takes the upper five bits and the format the lower three: code 3 with format 1
    // gives 3 * 8 + 1 = 25. A format above 7 would spill into the code.
    body[7] = static_cast<uint8_t>(code << 3 | format);
    setAt<uint32_t>(body, 8, 41667);        // sample interval
    setAt<uint16_t>(body, 12, 65000);       // milliseconds of the day
    body[14] = 40;                          // gain word: 2^2.5 rounds to 6
    body[15] = 0x32;                        // pulse 3 of 2
    std::memcpy(body.data() + kCompactDataHeaderSize, coded.data(), coded.size());
    return m;
}

// A type-80 ping whose samples are coded, or an 82 with its 80-byte header.
SonarMessagePtr codedDataMessage(uint16_t type, uint8_t format, int packing, const std::vector<uint16_t>& values,
                                 uint32_t announcedSamples) {
    const uint32_t headerSize = type == SonarDataMessage ? kSonarDataHeaderSize : kShortSonarDataHeaderSize;
    std::vector<uint8_t> coded(packedSize16(static_cast<uint32_t>(values.size()), packing));
    const uint8_t code = encodeSamples16(coded, values, packing, false);
    SonarMessagePtr m = makeMessage(type, static_cast<uint32_t>(headerSize + coded.size()), CommandReply);
    auto body = m->body();
    // Unlike the single byte of the compact header, this word keeps the format in its low byte and
    // the code in its high byte: code 3 with format 1 is 0x0301.
    const uint16_t formatWord = static_cast<uint16_t>(code << 8 | format);
    if (type == SonarDataMessage) {
        // The pointer looks into the message's own body, so these assignments change m itself.
        SonarDataHeader* h = sonarDataHeader(*m);
        h->dataFormat = formatWord;
        // The count is written as given and not checked against values, which lets a test announce
        // more samples than the body holds.
        h->setFullSampleCount(announcedSamples);
        h->pingTime = 1'000'000;
        h->pingNumber = 99;
    } else {
        setAt<uint16_t>(body, kShortHeaderFormatOffset, formatWord);
        setAt<uint32_t>(body, kShortHeaderCountOffset, announcedSamples);
    }
    std::memcpy(body.data() + headerSize, coded.data(), coded.size());
    return m;
}

// googletest builds a new fixture for each test, so the counters start from a fresh preprocessor
// and the clock from the same instant.
class PreprocessorTest : public testing::Test {
protected:
    PreprocessorTest() : scoped(fake) {
        // 29 February 2024 13:45:30 UTC: day of the year 60.
        fake.setWallUnixMs(utcSecondsFromCivil(2024, 2, 29, 13, 45, 30) * 1000 + 250);
    }

    // The order of these members matters: scoped is constructed from fake, so fake must be
    // declared first, and it is then also destroyed last of the two.
    platform::FakeClock fake;
    platform::ScopedClock scoped;
    BusPreprocessor preprocessor;
};

TEST_F(PreprocessorTest, PlainCompactPingBecomesAFullPingWithItsHeaderFilledAndStamped) {
    const std::vector<uint16_t> samples = ramp(100);
    SonarMessagePtr m = compactMessage(CompactSonarDataMessage, 0, 0, samples);
    // 16 header bytes plus 100 two-byte samples make 216. The rebuilt body puts a 240-byte header
    // in front of the same 200 sample bytes, hence 440.
    ASSERT_EQ(m->bodySize(), 216u);
    EXPECT_EQ(expandedMessageSize(*m), 440u);
    EXPECT_TRUE(needsExpansion(*m));

    PreprocessResult r = preprocessor.preprocess(*m, MessageSourceSonarData);
    ASSERT_FALSE(r.drop);
    ASSERT_TRUE(r.replacement);
    const SonarMessage& out = *r.replacement;
    EXPECT_EQ(out.header.type, SonarDataMessage);
    EXPECT_EQ(out.header.subsystem, 21);
    EXPECT_EQ(out.header.channel, 1);
    EXPECT_EQ(out.header.bodySize, 440u);
    const SonarDataHeader* h = sonarDataHeader(out);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->fullSampleCount(), 100u);
    EXPECT_EQ(h->pingNumber, 4321u);
    EXPECT_EQ(h->startDepth, 17u);
    EXPECT_EQ(h->maxSampleValue, static_cast<int16_t>(30000));
    EXPECT_EQ(h->weightingFactor, -3);
    EXPECT_EQ(h->dataFormat, 0u);
    EXPECT_EQ(h->sampleInterval, 41667u);
    // Carried over from the message and not taken from the clock, which stands at 49,530,250 ms of
    // its day. The date and time fields below do come from the clock.
    EXPECT_EQ(h->millisecondsToday, 65000u);
    EXPECT_EQ(h->adcGain, 6u);
    EXPECT_EQ(h->pulseInfoHigh, 3u);
    EXPECT_EQ(h->pulseInfoLow, 2u);
    EXPECT_EQ(h->year, 2024);
    EXPECT_EQ(h->dayOfYear, 60);
    EXPECT_EQ(h->hour, 13);
    EXPECT_EQ(h->minute, 45);
    EXPECT_EQ(h->second, 30);
    // No time of its own: stamped from the date fields, i.e. the computer's clock.
    EXPECT_EQ(h->pingTime, utcSecondsFromCivil(2024, 2, 29, 13, 45, 30));
    EXPECT_EQ(samplesOf(out, kSonarDataHeaderSize, 100), samples);
    EXPECT_EQ(preprocessor.rebuiltCount(), 1u);
}

// The value counts are whole multiples of the values per word (3, 4 or 7), because a compact
// header has no count that could tell a part-filled last word from a full one.
TEST_F(PreprocessorTest, CodedCompactMessagesDecodeTheirSamples) {
    const struct {
        uint16_t type;
        uint8_t format;
        int packing;
        uint32_t values;
        uint32_t expectedCount;
    } cases[] = {
        {CompactSonarDataMessage, 0, 1, 300, 300},       // three per word: 100 words give 300 values
        {CompactSonarDataMessage, 1, 2, 400, 200},       // two values per sample
        {CompactSonarDataMessage, 0, 3, 7 * 20, 140},
        {CompactShortSonarDataMessage, 0, 2, 64, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " packing " << c.packing);
        // 40 is too large for a four-bit field, so packing 3 stores 40 >> 2 = 10 with shift 2 and
        // gets exactly 40 back. 41 would lose its lowest bit.
        const std::vector<uint16_t> samples(c.values, 40);  // small enough to survive every packing exactly
        SonarMessagePtr m = compactMessage(c.type, c.format, c.packing, samples);
        PreprocessResult r = preprocessor.preprocess(*m, MessageSourceSonarData);
        ASSERT_TRUE(r.replacement);
        const SonarMessage& out = *r.replacement;
        const bool full = c.type == CompactSonarDataMessage;
        const uint32_t headerSize = full ? kSonarDataHeaderSize : kShortSonarDataHeaderSize;
        EXPECT_EQ(out.header.type, full ? SonarDataMessage : ShortSonarDataMessage);
        // The size follows the 16-bit values and not the samples: in the format 1 case 400 values
        // take 800 bytes while the header announces 200 samples.
        EXPECT_EQ(out.bodySize(), headerSize + c.values * 2);
        const uint32_t count = full ? sonarDataHeader(out)->fullSampleCount()
                                    : at<uint32_t>(out.body(), kShortHeaderCountOffset);
        EXPECT_EQ(count, c.expectedCount);
        EXPECT_EQ(samplesOf(out, headerSize, c.values), samples);
    }
}

TEST_F(PreprocessorTest, CompactShortMessageFillsTheShortHeader) {
    // Packing 0 leaves the code at 0, so the format word expected below is the bare format 2. In
    // this format ten values count as ten samples.
    SonarMessagePtr m = compactMessage(CompactShortSonarDataMessage, 2, 0, ramp(10));
    PreprocessResult r = preprocessor.preprocess(*m, MessageSourceSonarData);
    ASSERT_TRUE(r.replacement);
    const auto body = r.replacement->body();
    EXPECT_EQ(r.replacement->header.type, ShortSonarDataMessage);
    EXPECT_EQ(at<uint16_t>(body, kShortHeaderSubsystemOffset), 21);
    EXPECT_EQ(at<uint16_t>(body, kShortHeaderChannelOffset), 1);
    // The bare offsets belong to the short header: 4 is the ping number, 16 the sample interval,
    // 20 the start depth, 24 the weighting factor and 28 the largest sample, with the values
    // compactMessage wrote.
    EXPECT_EQ(at<uint32_t>(body, 4), 4321u);
    EXPECT_EQ(at<uint32_t>(body, 20), 17u);
    EXPECT_EQ(at<uint16_t>(body, 28), 30000);
    // The factor widens from one signed byte to two, so its sign must be carried along: 0xFD
    // becomes 0xFFFD, not 0x00FD.
    EXPECT_EQ(at<int16_t>(body, 24), -3);
    EXPECT_EQ(at<uint16_t>(body, kShortHeaderFormatOffset), 2);
    EXPECT_EQ(at<uint32_t>(body, 16), 41667u);
    EXPECT_EQ(at<uint32_t>(body, kShortHeaderMsOfDayOffset), 65000u);
    EXPECT_EQ(at<uint32_t>(body, kShortHeaderCountOffset), 10u);
    // Year and day come from the clock, because the compact header knows only the milliseconds of
    // the day. The hour, minute and second are worked out from those milliseconds, while the full
    // header takes them from the clock.
    EXPECT_EQ(at<int16_t>(body, kShortHeaderYearOffset), 2024);
    EXPECT_EQ(at<int16_t>(body, kShortHeaderYearOffset + 2), 60);
    // 65000 ms of the day: 0 h 1 min 5 s.
    EXPECT_EQ(at<int16_t>(body, kShortHeaderHourOffset), 0);
    EXPECT_EQ(at<int16_t>(body, kShortHeaderHourOffset + 2), 1);
    EXPECT_EQ(at<int16_t>(body, kShortHeaderHourOffset + 4), 5);
}

TEST_F(PreprocessorTest, DataMessagesWithCodedSamplesAreDecodedAndTheCodeCleared) {
    {
        const std::vector<uint16_t> values(2 * 50, 12);  // format 1: two values per sample
        SonarMessagePtr m = codedDataMessage(SonarDataMessage, 1, 2, values, 50);
        // Two 16-bit values make a 4-byte sample, so 50 samples add 200 bytes to the header.
        EXPECT_EQ(expandedMessageSize(*m), kSonarDataHeaderSize + 50 * 4);
        PreprocessResult r = preprocessor.preprocess(*m, MessageSourceSonarData);
        ASSERT_TRUE(r.replacement);
        const SonarDataHeader* h = sonarDataHeader(*r.replacement);
        // The word went in as 0x0301. If the code byte stayed, the next reader would take the
        // decoded samples for coded ones.
        EXPECT_EQ(h->dataFormat, 1u);
        EXPECT_EQ(h->fullSampleCount(), 50u);
        EXPECT_EQ(h->pingNumber, 99u);
        // A time that is already set survives the rebuild and is not replaced by the clock's.
        EXPECT_EQ(h->pingTime, 1'000'000);
        EXPECT_EQ(samplesOf(*r.replacement, kSonarDataHeaderSize, 100), values);
    }
    {
        const std::vector<uint16_t> values(33, 5);
        // 33 values at seven per word take five words and leave two fields over. The announced
        // count decides where decoding stops, so the samples end after 33 * 2 = 66 bytes.
        SonarMessagePtr m = codedDataMessage(ShortSonarDataMessage, 0, 3, values, 33);
        PreprocessResult r = preprocessor.preprocess(*m, MessageSourceSonarData);
        ASSERT_TRUE(r.replacement);
        EXPECT_EQ(r.replacement->bodySize(), kShortSonarDataHeaderSize + 66);
        EXPECT_EQ(at<uint16_t>(r.replacement->body(), kShortHeaderFormatOffset), 0);
        EXPECT_EQ(samplesOf(*r.replacement, kShortSonarDataHeaderSize, 33), values);
    }
}

// Every message here holds its body in a block of exactly the announced size, so under
// AddressSanitizer a read past the coded samples fails the test.
TEST_F(PreprocessorTest, MessagesThatCannotBeRebuiltSafelyAreDropped) {
    struct Case {
        const char* what;
        SonarMessagePtr message;
    };
    std::vector<Case> cases;
    // 30 values in packing 1 are ten words, or 40 bytes, while 5000 samples would need 1667 words.
    cases.push_back({"80 announcing more samples than its coded body holds",
                     codedDataMessage(SonarDataMessage, 0, 1, ramp(30), 5000)});
    // This count catches size arithmetic done in 32 bits: rounding up to words of four, count + 3
    // would wrap to 2 and give 0 words, which the two coded words would seem to satisfy.
    cases.push_back({"82 announcing four billion samples",
                     codedDataMessage(ShortSonarDataMessage, 0, 2, ramp(8), 0xFFFFFFFFu)});
    {
        SonarMessagePtr m = codedDataMessage(SonarDataMessage, 0, 1, ramp(30), 30);
        sonarDataHeader(*m)->dataFormat = 13 << 8;  // unknown code
        cases.push_back({"80 with an unknown code", std::move(m)});
    }
    {
        SonarMessagePtr m = compactMessage(CompactSonarDataMessage, 0, 1, ramp(30));
        // 31 is the largest code that the five bits can hold.
        m->body()[7] = 31 << 3;
        cases.push_back({"84 with an unknown code", std::move(m)});
    }
    {
        SonarMessagePtr m = makeMessage(CompactSonarDataMessage, kCompactDataHeaderSize + 6);
        m->body()[7] = 5 << 3;  // seven per word, but six bytes are not whole words
        cases.push_back({"84 whose coded bytes end inside a word", std::move(m)});
    }
    {
        // Twelve bytes are three whole words, so the length gives no ground for refusal here; the
        // code alone does.
        SonarMessagePtr m = makeMessage(CompactSonarDataMessage, kCompactDataHeaderSize + 12);
        m->body()[7] = 7 << 3;  // float code: its samples would not fit the 16-bit body
        cases.push_back({"84 with a float code", std::move(m)});
    }
    // The length has to be checked before the code is read: this body still has a byte 7, but the
    // next one has no bytes at all.
    cases.push_back({"84 shorter than its compact header", makeMessage(CompactSonarDataMessage, 10)});
    cases.push_back({"85 shorter than its compact header", makeMessage(CompactShortSonarDataMessage, 0)});

    // The cases share one preprocessor, so its counter keeps running and each case must add
    // exactly one.
    uint64_t dropped = 0;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // False does not mean that the message may pass as it is. It also covers messages that
        // cannot be rebuilt, and it takes the drop flag from preprocess to tell the two apart.
        EXPECT_FALSE(needsExpansion(*c.message));
        PreprocessResult r = preprocessor.preprocess(*c.message, MessageSourceSonarData);
        EXPECT_TRUE(r.drop);
        EXPECT_FALSE(r.replacement);
        EXPECT_EQ(preprocessor.droppedCount(), ++dropped);
    }
}

TEST_F(PreprocessorTest, PingWithATimePassesUnchangedAndOneWithoutIsStampedInPlace) {
    SonarMessagePtr m = makeMessage(SonarDataMessage, kSonarDataHeaderSize + 20, CommandReply);
    SonarDataHeader* h = sonarDataHeader(*m);
    h->pingTime = 123456;
    h->year = 2023;
    h->dayOfYear = 365;
    h->hour = 23;
    h->minute = 59;
    h->second = 58;
    const std::vector<uint8_t> before(m->wireBytes().begin(), m->wireBytes().end());
    const int64_t live = liveMessageCount();
    PreprocessResult r = preprocessor.preprocess(*m, MessageSourceSonarData);
    EXPECT_FALSE(r.drop);
    EXPECT_FALSE(r.replacement);
    EXPECT_EQ(liveMessageCount(), live);  // no copy was made
    EXPECT_TRUE(std::equal(before.begin(), before.end(), m->wireBytes().begin()));

    // h still points into m, so the stamp that preprocess writes can be read through it without
    // any replacement message.
    h->pingTime = 0;
    EXPECT_FALSE(preprocessor.preprocess(*m, MessageSourceSonarData).replacement);
    // Day 365 of 2023 is 31 December. The time is built from the ping's own date fields; the clock
    // stands in 2024 and plays no part.
    EXPECT_EQ(h->pingTime, utcSecondsFromCivil(2023, 12, 31, 23, 59, 58));

    // Cleared again because the call before filled it, and a ping that has a time is passed
    // unchanged. The clock is no fallback for a bad date.
    h->pingTime = 0;
    h->dayOfYear = 366;  // not a day of 2023: left without a time
    preprocessor.preprocess(*m, MessageSourceSonarData);
    EXPECT_EQ(h->pingTime, 0);
}

TEST_F(PreprocessorTest, EngineStatusRecordsGoToTheirReceiverOnlyAtTheirSizes) {
    EngineStatusRecords records;
    // Each post fills its body with a different number, so one stored byte later tells which post
    // was kept. The bus would still see these messages: they are neither dropped nor replaced,
    // whether stored or not.
    auto post = [&](uint16_t type, uint32_t size, uint8_t fill) {
        SonarMessagePtr m = makeMessage(type, size, CommandReply);
        std::fill(m->body().begin(), m->body().end(), fill);
        PreprocessResult r = preprocessor.preprocess(*m, MessageSourceBathyEngine);
        EXPECT_FALSE(r.drop);
        EXPECT_FALSE(r.replacement);
    };
    post(EngineCheckStatusMessage, kEngineCheckStatusBodySize, 1);  // no receiver yet: nothing
    preprocessor.setEngineStatusReceiver(&records);

    post(EngineCheckStatusMessage, kEngineCheckStatusBodySize, 2);
    post(EngineCheckStatusMessage, kEngineCheckStatusBodySize + 1, 3);  // wrong size: untouched
    // Three posts but one update: the first had no receiver and the third was a byte too long.
    // This record is kept although no display is open, unlike the two below.
    EXPECT_EQ(records.engineCheckStatus().updates, 1u);
    EXPECT_EQ(records.engineCheckStatus().body[31], 2);

    post(EngineStatusMessage, kEngineStatusBodySize, 4);  // display closed
    post(EngineSensorStatusMessage, kEngineSensorStatusBodySize, 5);
    EXPECT_EQ(records.engineStatus().updates, 0u);
    EXPECT_EQ(records.sensorStatus().updates, 0u);

    records.setResultsDisplayOpen(true);
    records.setSensorDialogOpen(true);
    post(EngineStatusMessage, kEngineStatusBodySize, 6);
    post(EngineStatusMessage, kEngineStatusBodySize - 1, 7);
    post(EngineSensorStatusMessage, kEngineSensorStatusBodySize, 8);
    EXPECT_EQ(records.engineStatus().updates, 1u);
    // 6 and not 7: the post that was one byte short neither counted nor overwrote the record.
    EXPECT_EQ(records.engineStatus().body[23], 6);
    EXPECT_EQ(records.sensorStatus().updates, 1u);
    EXPECT_EQ(records.sensorStatus().body[383], 8);
    // records is destroyed at the end of this test, before the fixture's preprocessor, so the
    // pointer to it is taken away first.
    preprocessor.setEngineStatusReceiver(nullptr);
}

// A sensor dialog that opens shows no statistics from before: the record is emptied when the
// dialog opens (not when it is told again while open).
TEST(EngineStatusRecordsTest, TheSensorStatisticsStartEmptyEachTimeTheirDialogOpens) {
    EngineStatusRecords records;
    std::array<uint8_t, kEngineSensorStatusBodySize> body;
    body.fill(5);
    records.setSensorDialogOpen(true);
    records.takeSensorStatus(body);
    records.setSensorDialogOpen(true);
    EXPECT_EQ(records.sensorStatus().updates, 1u);
    EXPECT_EQ(records.sensorStatus().body, body);
    // Closing alone does not clear the record: the old statistics stay readable until the next
    // opening empties them.
    records.setSensorDialogOpen(false);
    records.takeSensorStatus(body);  // closed: not kept
    EXPECT_EQ(records.sensorStatus().updates, 1u);

    records.setSensorDialogOpen(true);
    EXPECT_EQ(records.sensorStatus().updates, 0u);
    EXPECT_EQ(records.sensorStatus().body, (std::array<uint8_t, kEngineSensorStatusBodySize>{}));
}

// Copies two numbers out of each message and keeps no pointer to it, so the list stays usable
// after the messages are freed.
class Collector : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t, int32_t) override {
        if (m) seen.push_back({m->header.type, m->bodySize()});
    }
    std::vector<std::pair<uint16_t, uint32_t>> seen;
};

TEST_F(PreprocessorTest, OnABusObserversSeeRebuiltMessagesAndNeverDroppedOnes) {
    // Taken before the bus exists and compared after the inner block has destroyed it, so a
    // message that something still held would show as a difference.
    const int64_t live = liveMessageCount();
    {
        MessageProcessor bus("testBus");
        Collector collector;
        bus.setPreprocessor(&preprocessor);
        // In manual mode the messages are worked off by the step calls below, so the outcome does
        // not hang on the timing of a worker thread.
        ASSERT_TRUE(bus.start(10, MessageProcessor::WorkerMode::Manual));
        bus.addObserver(&collector);
        ASSERT_EQ(bus.postMessage(compactMessage(CompactSonarDataMessage, 0, 1, ramp(9)), MessageSourceSonarData),
                  kPostQueued);
        // Three samples announced as 900 make a ping that will be dropped, yet posting it still
        // succeeds: kPostQueued is no promise of delivery.
        ASSERT_EQ(bus.postMessage(codedDataMessage(SonarDataMessage, 0, 1, ramp(3), 900), MessageSourceSonarData),
                  kPostQueued);
        ASSERT_EQ(bus.postMessage(makeMessage(RangeMessage, 4), MessageSourceLocal), kPostQueued);
        for (int i = 0; i < 3; ++i) bus.step();
        // Nine values fill three words of packing 1 and come back as 18 bytes. The range message
        // follows directly, in posting order.
        const std::vector<std::pair<uint16_t, uint32_t>> expected{{SonarDataMessage, kSonarDataHeaderSize + 18},
                                                                  {RangeMessage, 4}};
        EXPECT_EQ(collector.seen, expected);
        // collector is declared after bus and so destroyed before it; the bus is stopped while its
        // observer still exists.
        bus.stop();
    }
    EXPECT_EQ(liveMessageCount(), live);
}

}  // namespace
}  // namespace qv
