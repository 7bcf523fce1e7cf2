/*
 * Drives the display data processor with made-up pings, element data and system information, and
 * checks what it sends on to the displayBus and which display records it makes. Where a test
 * changes the channel mapping, services or application fields, it does so before building the
 * processor. Posts then run either straight into postProcess or through a sonarInputBus of the
 * test's own. The displayBus is stepped by hand, so the recorder sees nothing until drain, or a
 * helper that calls it, has run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "core/bus/DisplayBusMarks.h"
#include "display/dataproc/SystemTypeCheckHandler.h"
#include "display/sysinfo/SystemInfoStore.h"
#include "tests/display/dataproc/DataprocFixture.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

using test::ping;

class DataProcessorTest : public test::DataprocFixture {
protected:
    // The base SetUp goes first because it starts the displayBus and wires the services. Tests for
    // another system type apply their mapping on top of this one.
    void SetUp() override {
        DataprocFixture::SetUp();
        test::mapDisplayChannels(store, systemTypeRow(SystemType{4}).channelMap);  // dual-frequency side-scan
    }
};

TEST_F(DataProcessorTest, DualFrequencyPingsBecomeTwoRecordsPerPingAndBothSidesGoOn) {
    makeDataProcessor();
    // Three pings, two subsystems and two sides make the 12 messages expected below. Port is
    // posted just before its starboard, so each pair completes at once.
    for (uint32_t n = 1; n <= 3; ++n)
        for (uint8_t subsystem : {uint8_t{20}, uint8_t{21}})
            for (uint8_t side : {uint8_t{0}, uint8_t{1}}) post(ping(subsystem, side, n, 500));

    // Until the bus is stepped, the re-posted sides wait in its queue and the recorder is empty.
    drain();
    ASSERT_EQ(recorder.messages.size(), 12u) << "every side re-posted once";
    for (size_t i = 0; i < recorder.messages.size(); ++i) {
        EXPECT_EQ(recorder.messages[i]->header.channel, i % 2) << "port, then starboard";
        EXPECT_EQ(recorder.sources[i], MessageSourceSonarData);
        // 500 samples of two bytes follow the header.
        EXPECT_EQ(recorder.messages[i]->bodySize(), kSonarDataHeaderSize + 1000);
    }
    std::vector<int> kinds;
    for (const auto& r : records()) kinds.push_back(r->displayKind);
    // The mapping gives subsystem 20 kind 2 and subsystem 21 kind 4; a starboard record has its
    // port's kind plus one.
    EXPECT_EQ(kinds, (std::vector<int>{2, 3, 4, 5, 2, 3, 4, 5, 2, 3, 4, 5}));
    EXPECT_EQ(processor->droppedCount(), 0u);
}

// The exit stops the sonarInputBus before the displayBus: the side left waiting for a partner
// that will not come reaches the displayBus then, not lost with the processor.
TEST_F(DataProcessorTest, ASideWaitingForItsPartnerGoesOnWhenTheSonarInputEnds) {
    makeDataProcessor();
    post(ping(20, 0, 7, 500));
    // Subsystem 20 is the route with index 2. The lone port side is held there and has not been
    // posted on, as the empty dispatch list shows.
    EXPECT_TRUE(processor->pairer().holding(2));
    EXPECT_TRUE(dispatchedTypes().empty());
    // Stopping must release the held side into the displayBus while that bus still takes posts;
    // dispatchedTypes then steps it through to the recorder.
    processor->stop();
    EXPECT_FALSE(processor->pairer().holding(2));
    EXPECT_EQ(dispatchedTypes(), (std::vector<uint16_t>{SonarDataMessage}));
}

TEST_F(DataProcessorTest, SingleChannelsAndUnshownMessagesArePassedOnOnce) {
    // Two sub-bottom display channels on sonar channel 0: the ping goes on once for each.
    for (int d : {0, 1})
        configure(d, [](DisplayChannelSettings& s) {
            // Both display channels now match the same sonar channel, and a pair flag of 0 means
            // neither waits for a second side. One post therefore gives two messages and two
            // records.
            s.subsystemCode = 0;
            s.sonarChannel = 0;
            s.pairFlag = 0;
            s.displayKind = 0;
        });
    makeDataProcessor();
    post(ping(0, 0, 5, 400));
    EXPECT_EQ(dispatchedTypes().size(), 2u);
    EXPECT_EQ(records().size(), 2u);

    // The next check counts messages from here on. It also expects no records, so it relies on the
    // earlier records() call having taken out the first two.
    recorder.messages.clear();
    post(ping(22, 0, 5, 400));  // no display channel shows subsystem 22 on this type
    post(ping(0, 3, 5, 400));   // nor sub-bottom channel 3
    SonarMessagePtr keepAlive = makeMessage(KeepAliveMessage, 4, CommandReply);
    post(keepAlive, MessageSourceSonarCommand);
    post(keepAlive, MessageSourceSonarData);
    // The two pings come out first and the two keep-alives after them, in posting order. A message
    // that matches no display channel is still forwarded, exactly once, and makes no record.
    EXPECT_EQ(dispatchedTypes(), (std::vector<uint16_t>{80, 80, 41, 41}));
    EXPECT_TRUE(records().empty());

    // A null message stands for a pass with nothing to handle. The count must stay at 4, so
    // nothing may be posted on for it.
    processor->postProcess(nullptr, MessageSourceIdle, 0);
    EXPECT_EQ(dispatchedTypes().size(), 4u) << "the idle pass is not a message";
}

TEST_F(DataProcessorTest, MotionTolerantSubsystemsShowOnTheChannelOfSubsystem70) {
    test::mapDisplayChannels(store, systemTypeRow(SystemType{27}).channelMap);
    makeDataProcessor();
    post(ping(72, 0, 9, 300));
    post(ping(72, 1, 9, 300));
    auto out = records();
    ASSERT_EQ(out.size(), 2u);
    // Subsystem 72 has no route of its own. Its pair lands on route 5, which is set to subsystem
    // 70 with kind 8, and the starboard side takes kind 9.
    EXPECT_EQ(out[0]->displayChannel, 5);
    EXPECT_EQ(out[0]->displayKind, 8);
    EXPECT_EQ(out[1]->displayKind, 9);
}

TEST_F(DataProcessorTest, ADataMessageWithoutItsFullHeaderIsDropped) {
    makeDataProcessor();
    // The sizes cover an empty body, a partial header and a header one byte short, so a bounds
    // check that is off by one would show up at the last.
    for (uint32_t size : {0u, 100u, kSonarDataHeaderSize - 1}) {
        SonarMessagePtr m = makeMessage(SonarDataMessage, size, CommandReply);
        // Subsystem 20 is mapped and paired here, so a short message that slipped through would be
        // held for a partner; the last check rules that out.
        m->header.subsystem = 20;
        post(m);
    }
    EXPECT_TRUE(dispatchedTypes().empty());
    EXPECT_EQ(processor->droppedCount(), 3u);
    EXPECT_FALSE(processor->pairer().holding(2));
}

TEST_F(DataProcessorTest, SystemInformationIsStoredAndTheTypeCheckedOnceOnLiveData) {
    makeDataProcessor();
    SonarMessagePtr info = makeMessage(SystemInfoMessage, kSystemInfoShortRecordSize, CommandReply);
    post(info, MessageSourcePlayback);
    // Playback must not use up the single check either: the live message that follows still has to
    // trigger it.
    EXPECT_EQ(systemInfo.verified, 0) << "played-back information is not checked";
    post(info);
    post(info);
    EXPECT_EQ(systemInfo.stored, (std::vector<int32_t>{MessageSourcePlayback, MessageSourceSonarData,
                                                        MessageSourceSonarData}));
    // The second live message is stored like the first but not verified again, since dataArrived
    // was already 1 by then. All three messages are forwarded whatever their source.
    EXPECT_EQ(systemInfo.verified, 1);
    EXPECT_EQ(app.dataArrived.load(), 1);
    EXPECT_EQ(dispatchedTypes().size(), 3u);
}

// Element data: four channels (8..11) of complex samples per ping.
class ElementTest : public DataProcessorTest {
protected:
    // The type 27 mapping is laid over the one from the base class. It must be in place, along
    // with the frequency, before a test builds the processor.
    void SetUp() override {
        DataProcessorTest::SetUp();
        test::mapDisplayChannels(store, systemTypeRow(SystemType{27}).channelMap);
        // With 2 the processor starts on subsystem 70 and combines elements; the test that sets 0
        // gets 255 instead and no combined sides.
        app.bathyFrequency = 2;
    }
    // Every sample of the element is (re, im); the header may announce more than there are.
    static SonarMessagePtr element(uint8_t subsystem, uint8_t channel, uint32_t pingNumber, uint32_t samples,
                                   int16_t re, int16_t im, int16_t exponent = 0, uint32_t announced = 0) {
        // A complex sample takes four bytes, two for each part. The body follows samples and never
        // announced: 200 samples make 800 data bytes even when the header claims 100,000.
        SonarMessagePtr m = makeMessage(SonarDataMessage, kSonarDataHeaderSize + 4 * samples, CommandReply);
        m->header.subsystem = subsystem;
        m->header.channel = channel;
        // Session and sequence are non-zero so that a test can see them carried over from the
        // elements into the combined messages.
        m->header.session = 3;
        m->header.sequence = 17;
        SonarDataHeader h{};
        h.pingNumber = pingNumber;
        h.dataFormat = 1;
        h.traceChannel = channel;
        h.weightingFactor = exponent;
        // The peak differs by channel, 108 for channel 8 and 110 for channel 10, which lets a test
        // tell whose value was kept.
        h.maxSampleValue = static_cast<int16_t>(100 + channel);
        h.sampleInterval = 40000;
        h.setFullSampleCount(announced ? announced : samples);
        h.writeTo(m->body());
        for (uint32_t i = 0; i < samples; ++i) {
            const int16_t iq[2] = {re, im};
            std::memcpy(m->body().data() + kSonarDataHeaderSize + 4 * i, iq, 4);
        }
        return m;
    }
    // Reads the combined output, where a sample is one 16-bit value and not a complex pair. There
    // is no bounds check, so i must stay below the message's sample count.
    static int16_t sampleOf(const SonarMessage& m, uint32_t i) {
        int16_t v;
        std::memcpy(&v, m.body().data() + kSonarDataHeaderSize + 2 * i, 2);
        return v;
    }
    // The motion-tolerant sides the displayBus got.
    std::vector<const SonarMessage*> combined() {
        // The returned pointers refer to messages the recorder owns, so they are valid only until
        // its list is cleared.
        drain();
        std::vector<const SonarMessage*> out;
        for (const auto& m : recorder.messages)
            if (m->header.subsystem >= SubsystemBathyChannel0 && m->header.subsystem <= SubsystemBathyChannel2)
                out.push_back(m.get());
        return out;
    }
};

TEST_F(ElementTest, FourElementChannelsBecomeTheCombinedPair) {
    makeDataProcessor();
    // No element has arrived yet, so these are the starting values. Elements of subsystem 41 later
    // move them to 71 and 21.
    EXPECT_EQ(processor->motionTolerantSubsystem(), 70);
    EXPECT_EQ(processor->replacedSideScanSubsystem(), 20);
    // Port: 8 holds (3, 0), 10 holds (0, 4), exponent 0: magnitude 5 everywhere. Starboard:
    // 9 holds (6, 0) with exponent 1 (x 1/2) and 11 holds (0, 8) with exponent 2 (x 1/4):
    // (3, 2), magnitude sqrt(13).
    post(element(40, 8, 1, 300, 3, 0));
    post(element(40, 9, 1, 300, 6, 0, 1));
    post(element(40, 10, 1, 300, 0, 4));
    post(element(40, 11, 1, 300, 0, 8, 2));

    const auto sides = combined();
    ASSERT_EQ(sides.size(), 2u);
    EXPECT_EQ(dispatchedTypes().size(), 6u) << "the four elements go on as well";
    const SonarMessage& port = *sides[0];
    const SonarMessage& stbd = *sides[1];
    EXPECT_EQ(port.header.channel, 0);
    EXPECT_EQ(stbd.header.channel, 1);
    EXPECT_EQ(port.header.session, 3);
    EXPECT_EQ(port.header.sequence, 17);
    // The output holds one 16-bit magnitude per sample, so 300 samples take 600 bytes where an
    // element needed 1200.
    EXPECT_EQ(port.bodySize(), kSonarDataHeaderSize + 600);
    const SonarDataHeader& h = *sonarDataHeader(port);
    EXPECT_EQ(h.dataFormat, 0);
    EXPECT_EQ(h.traceChannel, 0u);
    EXPECT_EQ(h.maxSampleValue, 110) << "the larger peak of the two elements";
    EXPECT_EQ(h.fullSampleCount(), 300u);
    // 2^e x 5 <= 32760: e = 12, samples 20480.
    EXPECT_EQ(h.weightingFactor, 12);
    // 5 x 4096 = 20480. One more doubling would give 40960, which is past the limit of 32760 and
    // would not fit a signed 16-bit sample.
    EXPECT_EQ(sampleOf(port, 0), 20480);
    EXPECT_EQ(sampleOf(port, 299), 20480);
    const double v = std::sqrt(13.0);
    // The same rule with v about 3.606: 32760 / v is about 9086, which lies between 2^13 and 2^14,
    // so e = 13 and the sample is 29536 after the fraction is cut off.
    const int e = static_cast<int>(std::floor(std::log2(32760.0 / v)));
    EXPECT_EQ(sonarDataHeader(stbd)->weightingFactor, e);
    EXPECT_EQ(sampleOf(stbd, 7), static_cast<int16_t>(std::ldexp(v, e)));

    auto out = records();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->displayKind, 8);
    EXPECT_EQ(out[1]->displayKind, 9);
}

TEST_F(ElementTest, CountsAreBoundedByTheBytesEachElementHolds) {
    makeDataProcessor();
    // Headers announce 100,000 samples; channel 10 really holds 120, the others 200.
    post(element(41, 8, 2, 200, 1, 1, 0, 100000));
    post(element(41, 9, 2, 200, 1, 1, 0, 100000));
    // 120 samples are 480 data bytes. Port is made from channels 8 and 10, so the shorter one
    // limits it, while starboard from 9 and 11 keeps its 200.
    post(element(41, 10, 2, 120, 1, 1, 0, 100000));
    post(element(41, 11, 2, 200, 1, 1, 0, 100000));
    EXPECT_EQ(processor->motionTolerantSubsystem(), 71);
    EXPECT_EQ(processor->replacedSideScanSubsystem(), 21);
    const auto sides = combined();
    ASSERT_EQ(sides.size(), 2u);
    // 120 samples of two bytes for port; starboard below has 200, hence 400 bytes. The header must
    // state the reduced count too, not the announced one.
    EXPECT_EQ(sides[0]->bodySize(), kSonarDataHeaderSize + 240);
    EXPECT_EQ(sonarDataHeader(*sides[0])->fullSampleCount(), 120u);
    EXPECT_EQ(sides[1]->bodySize(), kSonarDataHeaderSize + 400);
    EXPECT_EQ(sides[0]->header.subsystem, 71);
}

TEST_F(ElementTest, ARepeatedChannelRestartsTheSetAndOtherFormatsMakeNothing) {
    makeDataProcessor();
    post(element(40, 9, 1, 100, 1, 0));
    post(element(40, 9, 2, 100, 1, 0));  // 9 again: the set restarts with it
    post(element(40, 8, 2, 100, 1, 0));
    post(element(40, 10, 2, 100, 1, 0));
    // Four elements have been posted by now, but the first was discarded with its set. Counting
    // messages instead of distinct channels would wrongly give a pair here.
    EXPECT_TRUE(combined().empty());
    post(element(40, 11, 2, 100, 1, 0));
    EXPECT_EQ(combined().size(), 2u);

    // Not complex: nothing is combined, the elements still go on.
    recorder.messages.clear();
    // This helper leaves the data format at 0 and writes plain 16-bit samples, so channel 8
    // arrives in a form that cannot be read as complex data.
    SonarMessagePtr plain = ping(40, 8, 3, 100);
    post(plain);
    for (uint8_t c : {9, 10, 11}) post(element(40, c, 3, 100, 1, 0));
    EXPECT_TRUE(combined().empty());
    EXPECT_EQ(dispatchedTypes().size(), 4u);
}

TEST_F(ElementTest, WithoutBathymetryElementsOnlyGoOn) {
    app.bathyFrequency = 0;
    makeDataProcessor();
    // 255 is the answer when there is no motion-tolerant subsystem.
    EXPECT_EQ(processor->motionTolerantSubsystem(), 255);
    for (uint8_t c = 8; c < 12; ++c) post(element(40, c, 1, 100, 1, 0));
    EXPECT_TRUE(combined().empty());
    EXPECT_EQ(dispatchedTypes().size(), 4u);
}

TEST_F(ElementTest, ExtremeWeightingExponentsStayFinite) {
    makeDataProcessor();
    // An exponent scales by 2 to its negative, so -32768 asks for 2^32768, far beyond what a
    // double holds, and 32767 shrinks a value to nothing. Port gets the huge case from both of its
    // elements.
    post(element(40, 8, 1, 50, 32767, -32768, -32768));
    post(element(40, 9, 1, 50, 1, 0, 32767));
    post(element(40, 10, 1, 50, -32768, 32767, -32768));
    // Together with the vanishing channel 9 this leaves starboard with a magnitude of practically
    // zero, the edge case when an exponent is picked by dividing the limit by the largest value.
    post(element(40, 11, 1, 50, 0, 0, 32767));
    const auto sides = combined();
    ASSERT_EQ(sides.size(), 2u);
    // An infinite or undefined magnitude has no valid 16-bit form, so the samples are checked
    // after conversion: non-negative on both sides, and within the limit on port.
    for (const SonarMessage* s : sides)
        for (uint32_t i = 0; i < 50; ++i) EXPECT_GE(sampleOf(*s, i), 0);
    EXPECT_LE(sampleOf(*sides[0], 0), 32760);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// No mapping is set in common here; each test applies the one it needs before it builds the
// processor.
class OnwardPostTest : public test::DataprocFixture {};

// The XTF files take a display channel's completed pair and a single-channel display's trace;
// the processing says which messages those are in the mark of their post on the displayBus,
// and the recorder writes them from there.
TEST_F(OnwardPostTest, CompletedPairsAndDisplayTracesAreMarkedOnTheDisplayBus) {
    test::mapDisplayChannels(store, systemTypeRow(SystemType{75}).channelMap);  // sub-bottom and side-scan
    makeDataProcessor();
    // Starboard comes first on purpose: the completed pair must still go out port first.
    post(test::ping(20, 1, 1, 400));
    post(test::ping(20, 0, 1, 400));
    post(test::ping(0, 0, 1, 400));
    post(test::ping(20, 0, 2, 400));  // its partner never comes: no pair
    // A newer port side takes the place of the waiting ping 2, which is then sent on without a
    // mark. Ping 3 itself waits until stop releases it.
    post(test::ping(20, 0, 3, 400));
    processor->stop();
    drain();
    struct Seen {
        int subsystem, channel;
        uint32_t ping;
        int32_t mark;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    // messages and marks are filled together by the recorder, so the same index belongs to the
    // same dispatch.
    for (size_t i = 0; i < recorder.messages.size(); ++i) {
        const SonarMessage& m = *recorder.messages[i];
        seen.push_back({m.header.subsystem, m.header.channel, sonarDataHeader(m)->pingNumber, recorder.marks[i]});
    }
    // The pair of ping 1 comes first, then the sub-bottom trace, which waits for no partner. The
    // two sides left alone follow in the order they were released, both unmarked.
    const std::vector<Seen> expected{{20, 0, 1, DisplayBusPairPort},   {20, 1, 1, DisplayBusPairStarboard},
                                     {0, 0, 1, DisplayBusDisplayTrace}, {20, 0, 2, DisplayBusUnmarked},
                                     {20, 0, 3, DisplayBusUnmarked}};
    // The lengths must agree before the loop, which indexes both lists.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].subsystem, expected[i].subsystem);
        EXPECT_EQ(seen[i].channel, expected[i].channel);
        EXPECT_EQ(seen[i].ping, expected[i].ping);
        EXPECT_EQ(seen[i].mark, expected[i].mark);
    }
}

TEST_F(OnwardPostTest, TheProcessorTakesTheSonarInputBusUntilItIsDestroyed) {
    test::mapDisplayChannels(store, systemTypeRow(SystemType{4}).channelMap);
    MessageProcessor sonarInputBus("sonarInputBus");
    ASSERT_TRUE(sonarInputBus.start(100, MessageProcessor::WorkerMode::Manual));
    // The processor registers itself when it is built, so the bus has to be in the services before
    // that.
    dp.sonarInputBus = &sonarInputBus;
    makeDataProcessor();
    auto feed = [&](uint32_t n) {
        for (uint8_t side : {uint8_t{0}, uint8_t{1}}) {
            SonarMessagePtr m = test::ping(21, side, n, 400);
            ASSERT_EQ(sonarInputBus.postMessage(std::move(m), MessageSourceSonarData), kPostQueued);
        }
        while (sonarInputBus.queueLength() > 0) sonarInputBus.step();
    };
    feed(1);
    EXPECT_EQ(dispatchedTypes().size(), 2u);
    // Destroying the processor takes it off the bus. It must also happen inside this test, because
    // the bus is a local that is gone before TearDown runs.
    processor.reset();
    feed(2);
    EXPECT_EQ(dispatchedTypes().size(), 2u) << "no processor on the bus once it is gone";
    EXPECT_EQ(records().size(), 2u);
}

// The processor is the sonarInputBus's taker: every ping goes on to the displayBus as the very
// block the sonar link made. A reader registered on the sonarInputBus after the processor still
// sees each ping exactly as it came (the pair's processing settles a zero sample interval as
// 1000 ns in what goes on, which that reader must not see), and the displayBus's consumer,
// drained only at the end, gets every sample of every ping.
TEST_F(OnwardPostTest, PingsGoOnWithoutACopyAndEveryReaderSeesTheirOwnBytes) {
    test::mapDisplayChannels(store, systemTypeRow(SystemType{75}).channelMap);  // sub-bottom and side-scan
    constexpr uint32_t kRounds = 40;
    MessageProcessor sonarInputBus("sonarInputBus");
    dp.sonarInputBus = &sonarInputBus;
    // Building the processor registers it on the bus, so it has to come before addObserver for the
    // late reader to be second in line.
    makeDataProcessor();
    struct LateReader : MessageObserver {
        void postProcess(const SonarMessage* m, int32_t, int32_t) override {
            if (!m) return;
            const auto wire = m->wireBytes();
            seen.emplace_back(wire.begin(), wire.end());
            // Counted after the bytes are stored, so when the test sees the full count the last
            // copy is complete.
            count.fetch_add(1);
        }
        std::vector<std::vector<uint8_t>> seen;  // the bus's worker only until it stopped
        std::atomic<uint32_t> count{0};
    } late;
    sonarInputBus.addObserver(&late);
    ASSERT_TRUE(sonarInputBus.start(4 * kRounds + 1));
    std::vector<std::vector<uint8_t>> sent;
    for (uint32_t n = 1; n <= kRounds; ++n) {
        for (auto [subsystem, channel] : {std::pair{20, 0}, std::pair{20, 1}, std::pair{0, 0}, std::pair{0, 1}}) {
            // The length grows with the round, from 401 samples to 440, so that data from
            // different rounds cannot be mistaken for each other.
            SonarMessagePtr m = test::ping(static_cast<uint8_t>(subsystem), static_cast<uint8_t>(channel), n, 400 + n);
            SonarDataHeader h = *sonarDataHeader(*m);
            h.sampleInterval = 0;
            h.writeTo(m->body());
            // The bytes are saved after the interval is zeroed and before the message is moved
            // into the bus, since m is no longer ours after the post.
            const auto wire = m->wireBytes();
            sent.emplace_back(wire.begin(), wire.end());
            ASSERT_EQ(sonarInputBus.postMessage(std::move(m), MessageSourceSonarData), kPostQueued);
        }
    }
    // Waiting first makes sure that all 160 pings were handled; stopping then ends the worker's
    // use of the seen list before it is compared.
    ASSERT_TRUE(test::waitUntil([&] { return late.count.load() == sent.size(); }));
    sonarInputBus.stop();
    EXPECT_EQ(late.seen, sent) << "the reader after the taker saw every ping as it came";
    EXPECT_EQ(processor->passedWithoutCopy(), sent.size());

    drain();
    ASSERT_EQ(recorder.messages.size(), sent.size()) << "every ping reached the displayBus";
    std::vector<std::vector<uint8_t>> sentSamples, gotSamples;
    // Only samples are compared, because settling the interval changes a header field. The saved
    // bytes begin with the message header, so both headers are skipped here, while a body below
    // starts after the first.
    for (const auto& w : sent) sentSamples.emplace_back(w.begin() + kMessageHeaderSize + kSonarDataHeaderSize, w.end());
    for (const SonarMessagePtr& m : recorder.messages) {
        const auto samples = m->body().subspan(kSonarDataHeaderSize);
        gotSamples.emplace_back(samples.begin(), samples.end());
    }
    // The same samples in any order (the two display channels' pings interleave).
    EXPECT_TRUE(std::is_permutation(gotSamples.begin(), gotSamples.end(), sentSamples.begin(), sentSamples.end()));
    int settled = 0;
    for (const SonarMessagePtr& m : recorder.messages)
        settled += m->header.subsystem == 20 && sonarDataHeader(*m)->sampleInterval == 1000;
    // Two side-scan sides in each of 40 rounds make 80; the sub-bottom pings are not counted.
    EXPECT_EQ(settled, static_cast<int>(2 * kRounds)) << "the pairs' settled interval went on";
    processor.reset();  // it leaves the sonarInputBus, which goes first
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

class SystemInfoWiringTest : public test::DataprocFixture {};

TEST_F(SystemInfoWiringTest, LiveAndPlayedBackInformationReachTheirOwnCopies) {
    SystemInfoStore infoStore(nullptr, nullptr);
    SystemTypeCheck check(app, infoStore, tmp.file("systemType.ncf"));
    SystemTypeCheckHandler handler(check);
    // This replaces the fixture's fake, so the store is filled through the real handler.
    dp.systemInfo = &handler;
    app.dataArrived = 1;  // the type was checked on this connection already
    makeDataProcessor();
    SonarMessagePtr info = makeMessage(SystemInfoMessage, kSystemInfoShortRecordSize, CommandReply);
    // Played-back information goes first to show that it leaves the live copy empty; the live post
    // afterwards fills that one.
    post(info, MessageSourcePlayback);
    EXPECT_FALSE(infoStore.live());
    EXPECT_TRUE(infoStore.playback());
    post(info);
    EXPECT_TRUE(infoStore.live());
    EXPECT_EQ(dispatchedTypes().size(), 2u);
}

}  // namespace
}  // namespace qv
