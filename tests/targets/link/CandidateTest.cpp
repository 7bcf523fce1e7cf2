#include <gtest/gtest.h>

#include <filesystem>

#include "common/settings/ProfileSection.h"
#include "platform/MessageBoxService.h"
#include "tests/targets/support/LinkRig.h"
#include "tests/targets/support/TargetFileDecoder.h"

namespace qv::glimmark {
namespace {

using test::decodeTargetFile;
using test::LinkRig;
using test::portIni;
using test::ScriptedTarget;
using test::TargetDataStandin;

class Candidates : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin.start());
        platform::MessageBoxService::instance().setRecording(true);
        // The service is shared by the whole process, so boxes recorded by earlier tests would
        // spoil the counts.
        platform::MessageBoxService::instance().clearRecords();
    }
    void TearDown() override { platform::MessageBoxService::instance().setRecording(false); }

    std::unique_ptr<LinkRig> rig(const std::string& more = "") {
        auto r = std::make_unique<LinkRig>(portIni(standin.port(), more));
        // The folder is made before receiving starts, so a test that wants storing to fail has to
        // remove it again.
        std::filesystem::create_directories(r->tmp.path() / "cand");
        EXPECT_EQ(r->receive->startTopsideReceive(), 0);
        return r;
    }

    TargetDataStandin standin;
};

// The number comes from the ini line, 7, and moves on to 8 once the file is written. The second
// target uses that 8 without a restart.
TEST_F(Candidates, EndMessageStoresTheTargetAsNextCandidate) {
    auto r = rig("NextCandidate=7\n");
    ScriptedTarget complete;
    standin.send(complete);
    ASSERT_TRUE(r->pumpUntil([&] { return r->host.arrived.size() == 1; }));
    ASSERT_TRUE(r->host.stored[0]);
    EXPECT_EQ(r->host.starts, 1);
    const auto& shown = *r->host.arrived[0];
    EXPECT_EQ(shown.candidateNumber, 7);
    EXPECT_EQ(shown.record.state, StateStoredComplete);
    const std::string file = r->tmp.file("cand/Candidate7.cdt");
    auto d = decodeTargetFile(file);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->magic, 0xBEEF411Cu);
    EXPECT_EQ(d->state, 3u);
    EXPECT_EQ(d->pingCount, 25);
    EXPECT_EQ(d->markedPing, 1012);
    EXPECT_EQ(d->markedSample, 400);
    EXPECT_EQ(d->sourceText, complete.fileText);
    EXPECT_FLOAT_EQ(d->navOffsets[8], 12.0f);
    // The palette is stored as three planes of 256 bytes, so a colour's parts lie 256 apart.
    EXPECT_EQ(d->palette[255], 255);       // red plane, entry 255
    EXPECT_EQ(d->palette[256 + 255], 0);   // green plane, entry 255
    EXPECT_EQ(d->palette[512 + 200], 100); // blue plane, entry 200
    EXPECT_EQ(r->settings.nextCandidate, 8);
    // The new number is in the ini file as well as in memory, so a later run carries on at 8.
    EXPECT_EQ(settings::ProfileSection("Main", r->ini).readInt("NextCandidate", 0), 8);

    ScriptedTarget shortOne;
    // The sender's count is compared with the pings received. A mismatch still stores the target,
    // but as incomplete: state 2 in the file instead of 3.
    shortOne.endCount = 24;  // the sender says 24, 25 came
    standin.send(shortOne);
    ASSERT_TRUE(r->pumpUntil([&] { return r->host.arrived.size() == 2; }));
    EXPECT_EQ(decodeTargetFile(r->tmp.file("cand/Candidate8.cdt"))->state, 2u);
    EXPECT_EQ(r->host.arrived[1]->record.state, StateStoredIncomplete);
}

TEST_F(Candidates, ExistingCandidateFilesAreNeverOverwritten) {
    auto r = rig();
    const std::string old = r->tmp.write("cand/Candidate1.cdt", "older run");
    r->tmp.write("cand/Candidate2.cdt", "older run");
    standin.send(ScriptedTarget{});
    ASSERT_TRUE(r->pumpUntil([&] { return r->host.arrived.size() == 1; }));
    // Numbers 1 and 2 are taken, so the target gets 3 and the setting moves past it to 4.
    EXPECT_EQ(r->host.arrived[0]->candidateNumber, 3);
    EXPECT_EQ(test::TempDir::read(old), "older run");
    EXPECT_TRUE(decodeTargetFile(r->tmp.file("cand/Candidate3.cdt")));
    EXPECT_EQ(r->settings.nextCandidate, 4);
}

TEST_F(Candidates, UnstorableCandidateIsShownAndToldOncePerCause) {
    auto r = rig();
    // A file where the candidate folder belongs: the folder cannot be made.
    std::filesystem::remove_all(r->tmp.path() / "cand");
    // The name must be free before a plain file can take it, hence the removal first.
    r->tmp.write("cand", "not a folder");
    standin.send(ScriptedTarget{});
    standin.send(ScriptedTarget{});
    ASSERT_TRUE(r->pumpUntil([&] { return r->host.arrived.size() == 2; }));
    EXPECT_FALSE(r->host.stored[0]);
    EXPECT_FALSE(r->host.stored[1]);
    EXPECT_EQ(r->host.arrived[0]->record.state, StateReceivedComplete);  // not stored: not mapped
    const auto boxes = platform::MessageBoxService::instance().records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Candidate Not Stored");
    EXPECT_NE(boxes[0].text.find("cannot create folder " + r->tmp.file("cand")), std::string::npos) << boxes[0].text;
    // Both failures are counted, though the second, having the same cause, opens no further box.
    EXPECT_EQ(r->dispatch->counters().candidateFailures, 2u);
}

TEST_F(Candidates, JunkBeforeAMarkerCostsOnlyTheJunk) {
    auto r = rig();
    // Five bytes put the real message at an odd offset, so the search has to move on byte by byte.
    standin.sendRaw({0x55, 0x01, 0x01, 0x16 ^ 0xFF, 0x7});  // odd length, a false first marker byte
    standin.send(ScriptedTarget{});
    ASSERT_TRUE(r->pumpUntil([&] { return r->host.arrived.size() == 1; }));
    EXPECT_EQ(r->host.arrived[0]->record.state, StateStoredComplete);
    // Exactly the junk is discarded. A higher count would mean that bytes of the real message were
    // lost too.
    EXPECT_EQ(r->receive->link(0)->discardedBytes(), 5u);
}

}  // namespace
}  // namespace qv::glimmark
