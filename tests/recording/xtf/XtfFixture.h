#pragma once
// The recorder with the XTF writer and the display processing's hand-over to it, on a
// manual displayBus, recording into a temporary folder; pings are made here with the fields
// the XTF records take from them.

#include <cstring>
#include <vector>

#include "common/messages/SonarDataHeader.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/app/SystemTypeTable.h"
#include "recording/xtf/XtfHandOver.h"
#include "recording/xtf/XtfWriter.h"
#include "tests/recording/processor/RecorderFixture.h"
#include "tests/recording/xtf/XtfWalker.h"

namespace qv::test {

class FakeXtfNeighbours final : public XtfNeighbours {
public:
    int type = 4;
    XtfSystemFacts facts;
    XtfGeneralFacts general;
    int systemType() const override { return type; }
    XtfSystemFacts systemFacts() const override { return facts; }
    XtfGeneralFacts generalFacts() const override { return general; }
};

// A SonarDataMessage of the subsystem and channel with `count` samples of the format (one
// int16 each, two for format 1), given by value(i) for sample word i.
template <class Value>
SonarMessagePtr xtfPing(uint8_t subsystem, uint8_t channel, uint32_t count, uint16_t format, Value value,
                        uint32_t pingNumber = 1) {
    const uint32_t words = format == 1 ? 2 * count : count;
    SonarMessagePtr m = makeMessage(SonarDataMessage, kSonarDataHeaderSize + 2 * words, CommandReply);
    m->header.subsystem = subsystem;
    m->header.channel = channel;
    SonarDataHeader& h = *sonarDataHeader(*m);
    h.setFullSampleCount(count);
    h.dataFormat = format;
    h.pingNumber = pingNumber;
    h.sampleInterval = 20'000;
    h.year = 2023;
    h.dayOfYear = 60;  // 1 March
    h.hour = 5;
    h.minute = 6;
    h.second = 7;
    h.millisecondsToday = 18'367'890;
    for (uint32_t i = 0; i < words; ++i) {
        const int16_t v = static_cast<int16_t>(value(i));
        std::memcpy(m->body().data() + kSonarDataHeaderSize + 2 * i, &v, 2);
    }
    return m;
}

inline SonarMessagePtr xtfPing(uint8_t subsystem, uint8_t channel, uint32_t count, uint32_t pingNumber = 1) {
    return xtfPing(subsystem, channel, count, 0, [](uint32_t i) { return static_cast<int>(i % 1000); }, pingNumber);
}

class XtfTest : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        useType(4);
    }
    void TearDown() override {
        handOver.reset();
        RecorderTest::TearDown();
    }
    void useType(int type) {
        useSystem(type, 0);
        neighbours.type = type;
    }
    void startXtf(const std::function<void(StorageControl&)>& more = {}) {
        startBus();
        recorder->addWriter(&writer);
        handOver = std::make_unique<XtfHandOver>(*recorder, neighbours);
        record("Line", [&](StorageControl& c) {
            // The model's XTF kinds as the record dialog switches them on; the sub-bottom models
            // record the plain file, as their settings have it.
            c.setXtfActiveForSystemType(true, neighbours.type);
            if (systemTypeTraits(neighbours.type).writesSubBottomTraceFile) c.kindActive[KindXtf] = 1;
            if (more) more(c);
        });
        idle();
    }
    void pair(uint8_t subsystem, const SonarMessagePtr& port, const SonarMessagePtr& starboard) {
        port->header.subsystem = subsystem;
        starboard->header.subsystem = subsystem;
        ASSERT_TRUE(handOver->sideScanWanted());
        handOver->writeSideScan(*port, *starboard);
    }
    void pair(uint8_t subsystem, uint32_t count, uint32_t pingNumber = 1) {
        pair(subsystem, xtfPing(subsystem, 0, count, pingNumber), xtfPing(subsystem, 1, count, pingNumber));
    }
    void finish() {
        stopRecording();
        idle();
    }
    XtfFile walk(const std::string& name) { return walkXtfFile(path(name)); }

    FakeXtfNeighbours neighbours;
    XtfWriter writer{neighbours};
    std::unique_ptr<XtfHandOver> handOver;
};

}  // namespace qv::test
