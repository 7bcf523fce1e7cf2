#pragma once
// The recorder with the XTF writer and the route of what the display processing marks for it,
// on a manual displayBus, recording into a temporary folder; pings are made here with the
// fields the XTF records take from them and posted with the marks the display processing gives
// a completed pair and a display trace.

#include <cstring>
#include <vector>

#include "common/messages/SonarDataHeader.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/app/SystemTypeTable.h"
#include "core/bus/DisplayBusMarks.h"
#include "recording/xtf/XtfRoute.h"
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
    void useType(int type) {
        useSystem(type, 0);
        neighbours.type = type;
    }
    void startXtf(const std::function<void(StorageControl&)>& more = {}) {
        startBus();
        recorder->addWriter(&writer);
        recorder->setMarkedRouter(&route);
        record("Line", [&](StorageControl& c) {
            // The model's XTF kinds as the record dialog switches them on; the sub-bottom models
            // record the plain file, as their settings have it.
            c.setXtfActiveForSystemType(true, SystemType{neighbours.type});
            if (systemTypeTraits(SystemType{neighbours.type}).writesSubBottomTraceFile) c.kindActive[KindXtf] = 1;
            if (more) more(c);
        });
        idle();
    }
    // A completed pair as the display processing posts it: port, then starboard.
    void pair(uint8_t subsystem, SonarMessagePtr port, SonarMessagePtr starboard) {
        port->header.subsystem = subsystem;
        starboard->header.subsystem = subsystem;
        post(std::move(port), MessageSourceSonarData, DisplayBusPairPort);
        post(std::move(starboard), MessageSourceSonarData, DisplayBusPairStarboard);
    }
    // A single-channel display's trace.
    void trace(SonarMessagePtr m) { post(std::move(m), MessageSourceSonarData, DisplayBusDisplayTrace); }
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
    XtfRoute route{neighbours};
};

}  // namespace qv::test
