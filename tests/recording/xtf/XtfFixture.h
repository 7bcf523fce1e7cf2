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
#include "tests/recording/SamplePing.h"
#include "tests/recording/processor/RecorderFixture.h"
#include "tests/recording/xtf/XtfWalker.h"

namespace qv::test {

class FakeXtfNeighbours final : public XtfNeighbours {
public:
    int type = 4;
    XtfSystemFacts facts;
    XtfGeneralFacts general;
    SystemType systemType() const override { return SystemType{type}; }
    XtfSystemFacts systemFacts() const override { return facts; }
    XtfGeneralFacts generalFacts() const override { return general; }
};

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
            c.setXtfActiveForSystemType(true, SystemType{neighbours.type});
            if (systemTypeTraits(SystemType{neighbours.type}).writesSubBottomTraceFile) c.kindActive[KindXtf] = 1;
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
        pair(subsystem, samplePing(subsystem, 0, count, pingNumber), samplePing(subsystem, 1, count, pingNumber));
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
