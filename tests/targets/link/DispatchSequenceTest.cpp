// Message sequences played straight into the dispatch, as the timer would take them from
// the queue.
#include <gtest/gtest.h>

#include <limits>

#include <filesystem>

#include "common/messages/MessageTypes.h"
#include "tests/support/TempDir.h"
#include "tests/targets/support/TargetFileDecoder.h"
#include "tests/targets/support/TargetTestHelpers.h"

namespace qv::glimmark {
namespace {

using test::buildScriptedTarget;
using test::ScriptedTarget;

// Plays messages into a real TargetDispatch whose host only records what it is told. The target
// tests below change settings after SetUp has built the dispatch and expect it to follow, so this
// object must live as long as the dispatch and be edited in place.
class Sequences : public test::TempDirTest {
protected:
    void SetUp() override {
        settings.candidatePath = tmp.path().string();
        ini = tmp.file("target.ini");
        // The last argument supplies the serial values that end up in a stored target. Fixed
        // values under the name ECHO let a test tell that they were asked for.
        owned = std::make_unique<TargetDispatch>(settings, ini, host, [] { return SerialValues{"ECHO", {1.f, 2.f, 3.f}}; });
    }
    // Plays the half-open range from..to, clipped to the list. Message 0 is the start and the last
    // one is the end, so play(first, 1) leaves out the start and play(first, 0, 10) gives the
    // start and pings 0 to 9.
    void play(const std::vector<SonarMessagePtr>& messages, size_t from = 0, size_t to = SIZE_MAX) {
        for (size_t i = from; i < std::min(to, messages.size()); ++i) owned->handle(*messages[i]);
    }

    MainSettings settings;
    std::string ini;
    test::RecordingHost host;
    // Declared after settings, ini and host, so it is destroyed before the objects it was built
    // on.
    std::unique_ptr<TargetDispatch> owned;
    TargetDispatch& dispatch() { return *owned; }
};

// The cap of 1000 held pings must not make a target look incomplete: 1200 were announced and 1200
// came, so the state is complete although the record and the file count 1000.
TEST_F(Sequences, ThousandPingsAreKeptOfTwelveHundred) {
    ScriptedTarget script;
    script.pings = 1200;
    script.samples = 64;
    play(buildScriptedTarget(script));
    ASSERT_EQ(host.arrived.size(), 1u);
    EXPECT_EQ(host.arrived[0]->record.pingCount, 1000);
    EXPECT_EQ(host.arrived[0]->record.state, StateStoredComplete);  // the end said 1200
    EXPECT_EQ(test::decodeTargetFile(tmp.file("Candidate1.cdt"))->pingCount, 1000);
    EXPECT_EQ(host.arrived[0]->serial.tidNameText(), "ECHO");  // the serial values at capture
}

// An empty ping is refused without shifting the numbering of those after it. Of pings 1000 to 1005
// the one at index 2 is dropped, and the marked index 4 must still mean ping 1004.
TEST_F(Sequences, RefusedPingKeepsTheIndicesOfTheOthers) {
    ScriptedTarget script;
    script.pings = 6;
    script.emptyPings = {2};
    script.markedIndex = 4;
    play(buildScriptedTarget(script));
    ASSERT_EQ(host.arrived.size(), 1u);
    const target& t = *host.arrived[0];
    // Stored compacted: the held pings in arrival order, five of them.
    EXPECT_EQ(t.record.pingCount, 5);
    EXPECT_EQ(t.record.state, StateStoredComplete);
    auto d = test::decodeTargetFile(tmp.file("Candidate1.cdt"));
    ASSERT_TRUE(d);
    // The file closes the gap, so slot 2 holds what was sent as index 3: ping 1003, with the
    // sample pattern of 3 and not of 2.
    EXPECT_EQ(d->pings[2].pingNumber, 1003u);
    EXPECT_EQ(d->pings[2].samples[9], ScriptedTarget::sampleValue(3, 9));
    EXPECT_EQ(d->mainPing.pingNumber, 1004u);
}

TEST_F(Sequences, StrayAndRepeatedMessages) {
    const auto first = buildScriptedTarget(ScriptedTarget{});
    ScriptedTarget other;
    other.firstPingNumber = 7000;
    const auto second = buildScriptedTarget(other);

    // An end without a start, and pings without a start, change nothing.
    play(first, 1);
    EXPECT_TRUE(host.arrived.empty());
    // A count of -1 means that no target is being built, as opposed to 0 for one that has started
    // but has no pings yet.
    EXPECT_EQ(dispatch().receivedPings(), -1);

    // Two starts in a row: only the second target is built and stored.
    play(first, 0, 10);
    // The second start discards the target begun with ten messages. The stored one has marked ping
    // 7012, which is 7000 plus the marked index 12, and the missing Candidate2.cdt shows that the
    // discarded one left no file.
    play(second);
    ASSERT_EQ(host.arrived.size(), 1u);
    EXPECT_EQ(host.arrived[0]->record.markedPing, 7012);
    EXPECT_TRUE(std::filesystem::exists(tmp.file("Candidate1.cdt")));
    EXPECT_FALSE(std::filesystem::exists(tmp.file("Candidate2.cdt")));

    // Pings after the end are ignored.
    play(first, 1, 5);
    EXPECT_EQ(dispatch().incomingTarget(), nullptr);
    EXPECT_EQ(host.arrived.size(), 1u);
}

// A start one byte short builds nothing, and an end of 3 bytes does not close the target in
// progress. The target stays open, so the proper end played afterwards still completes it.
TEST_F(Sequences, ShortBodiesAreIgnored) {
    auto messages = buildScriptedTarget(ScriptedTarget{});
    SonarMessagePtr shortStart = makeMessage(TargetStartMessage, kTargetStartBodySize - 1);
    dispatch().handle(*shortStart);
    EXPECT_EQ(dispatch().incomingTarget(), nullptr);
    play(messages, 0, messages.size() - 1);
    SonarMessagePtr shortEnd = makeMessage(TargetEndMessage, 3);
    dispatch().handle(*shortEnd);
    EXPECT_TRUE(host.arrived.empty());
    EXPECT_NE(dispatch().incomingTarget(), nullptr);
    dispatch().handle(*messages.back());
    EXPECT_EQ(host.arrived.size(), 1u);
}

// A bottom index must point into the samples. 5000 lies past the 4000 samples and becomes 0, both
// in the ping row and in the separate copy kept as main ping.
TEST_F(Sequences, BottomBeyondTheSamplesIsStoredAsZero) {
    ScriptedTarget script;
    script.samples = 4000;
    script.bottomSample = 5000;
    play(buildScriptedTarget(script));
    auto d = test::decodeTargetFile(tmp.file("Candidate1.cdt"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->pings[0].bottomIndex, 0);
    EXPECT_EQ(d->mainPing.bottomIndex, 0);
}

TEST_F(Sequences, SubBottomTargetsBecomeSystemTypeFive) {
    ScriptedTarget script;
    script.subBottom = true;
    script.groundScale = 0.005;  // too small: 0.1 m per pixel
    play(buildScriptedTarget(script));
    ASSERT_EQ(host.arrived.size(), 1u);
    EXPECT_EQ(host.arrived[0]->record.systemType, 5);
    EXPECT_DOUBLE_EQ(host.arrived[0]->record.pixelSize, 0.1);
}

// The sender's metres per pixel is taken only as a finite number above 0.01 m.
TEST_F(Sequences, AScaleThatIsNoFiniteNumberGivesTheUsualPixelSize) {
    for (const double scale : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                               -1e300, 0.4}) {
        SCOPED_TRACE(scale);
        // The same dispatch and host serve every scale, so the earlier arrival has to go before
        // the count of one can be checked.
        host.arrived.clear();
        ScriptedTarget script;
        script.groundScale = scale;
        play(buildScriptedTarget(script));
        ASSERT_EQ(host.arrived.size(), 1u);
        // 0.4 is the one usable scale and gives half its value, 0.2. The infinity, the NaN and the
        // negative number fall back to 0.1.
        EXPECT_DOUBLE_EQ(host.arrived[0]->record.pixelSize, scale == 0.4 ? 0.2 : 0.1);
    }
}

TEST_F(Sequences, TargetOpenHonoursOnlyTargetFilesInTheTwoFolders) {
    ScriptedTarget script;
    play(buildScriptedTarget(script));  // Candidate1.cdt
    // The folder is set after the dispatch was built, so the open requests below are judged by the
    // settings as they stand when each message is handled.
    settings.targetPath = (tmp.path() / "targets").string();
    std::filesystem::create_directories(settings.targetPath);
    std::filesystem::copy_file(tmp.file("Candidate1.cdt"), settings.targetPath + "/Target-1-1.tgt");
    tmp.write("elsewhere/Target-1-2.tgt", test::TempDir::read(tmp.file("Candidate1.cdt")));
    tmp.write("notes.txt", "x");
    std::filesystem::create_symlink(tmp.file("elsewhere/Target-1-2.tgt"), settings.targetPath + "/link.tgt");
    tmp.write("targets/broken.tgt", "not a target");
    // Sends one open request with the path in a 512-byte field at the end of the body. The fill
    // comes first: zeros leave a NUL after a shorter path, while 'x' leaves the text without an
    // end.
    auto open = [&](const std::string& path, bool terminated = true) {
        SonarMessagePtr m = makeMessage(TargetOpenMessage, kTargetOpenPathOffset + 512);
        auto body = m->body();
        std::fill(body.begin(), body.end(), terminated ? 0 : 'x');
        std::memcpy(body.data() + kTargetOpenPathOffset, path.data(), std::min<size_t>(path.size(), 512));
        dispatch().handle(*m);
    };
    // Until here the candidate folder was the temp root, which is the parent of the files that
    // must be refused. It is moved so that they no longer lie below a permitted folder.
    settings.candidatePath = (tmp.path() / "cand").string();  // the candidate now lies elsewhere
    std::filesystem::create_directories(settings.candidatePath);
    open(settings.targetPath + "/Target-1-1.tgt");
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0]->record.markedPing, 1012);
    const std::string refused[] = {
        tmp.file("elsewhere/Target-1-2.tgt"),                 // outside both folders
        settings.targetPath + "/../elsewhere/Target-1-2.tgt", // ".." out of the folder
        settings.targetPath + "/link.tgt",                    // a link that leads out
        tmp.file("notes.txt"),                                // not a target file
        settings.targetPath + "/missing.tgt",
        settings.targetPath + "/broken.tgt",                  // does not load
        settings.targetPath,                                  // a folder
    };
    for (const auto& p : refused) open(p);
    open(settings.targetPath + "/Target-1-1.tgt", false);     // no NUL inside the body
    EXPECT_EQ(host.opened.size(), 1u);
    // Each refusal is counted, the accepted open is not: seven paths from the list and the
    // unterminated one make 8.
    EXPECT_EQ(dispatch().counters().opensRefused, std::size(refused) + 1);
}

}  // namespace
}  // namespace qv::glimmark
