/*
 * Checks how a target is saved to its file, loaded, refused and deleted. Targets are built from
 * scripted messages, saved through the target class and then read by a separate decoder or loaded
 * into a fresh target, so that an error shared by save and load would still show. Older and
 * damaged files are made by cutting or patching the bytes of a good one, which ties those tests to
 * the block offsets below. Failed loads must leave an empty target, and failed saves must leave
 * the file on disk as it was.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/messages/MessageTypes.h"
#include "targets/model/Target.h"
#include "tests/support/TempDir.h"
#include "tests/targets/support/TargetFileDecoder.h"
#include "tests/targets/support/TargetTestHelpers.h"

namespace qv::glimmark {
namespace {

using test::capturedTarget;
using test::decodeTargetFile;
using test::ScriptedTarget;

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Truncates an existing file. The damaged cases reuse one name, and a short case must not keep the
// tail of the longer one before it.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Block offsets of a file written with magic 0xBEEF411C.
constexpr size_t kTagAt = 4 + 1560;
// The blocks follow each other without gaps: tag at 1564, measurement at 1628, serial values at
// 1788, main ping at 1828. A changed block size moves everything behind it.
constexpr size_t kMeasureAt = kTagAt + 64;
constexpr size_t kSerialAt = kMeasureAt + 160;
constexpr size_t kMainPingAt = kSerialAt + 40;

class TargetFile : public test::TempDirTest {
protected:
    std::string path(const std::string& name) const { return tmp.file(name); }

    // A stored 25-ping target with a measurement, a tag and a serial block.
    std::string storedTarget(const std::string& name) {
        ScriptedTarget script;
        auto t = capturedTarget(script);
        t->measurement.length = 12.5;
        t->measurement.lengthPoints = {10, 1001, 20, 1005};
        t->tag.tagIndex = 3;
        copyText(t->serial.tidName, "ALPHA");
        t->serial.peeValues = {12.5f, 3.0f, 45.0f};
        t->record.setRemarks("wreck, north side");
        t->setPath(path(name));
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // cannot be used in a function that returns a string.
        EXPECT_EQ(t->save(), 0) << t->lastError();
        return path(name);
    }
};

// Compares the file with the script that produced it, block by block, through the decoder and
// without using load().
TEST_F(TargetFile, SavedTargetHoldsWhatWasReceived) {
    ScriptedTarget script;
    auto t = capturedTarget(script);
    t->setPath(path("Candidate1.cdt"));
    ASSERT_EQ(t->save(), 0) << t->lastError();
    // The state moves on in memory only after the file was written, so the file itself still holds
    // the earlier value 3.
    EXPECT_EQ(t->record.state, StateStoredComplete);

    auto d = decodeTargetFile(path("Candidate1.cdt"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->magic, 0xBEEF411Cu);
    EXPECT_EQ(d->state, 3u);  // the state as the save began
    EXPECT_EQ(d->announcedPings, 25);
    EXPECT_EQ(d->pingCount, 25);
    EXPECT_EQ(d->markedPing, 1012);
    EXPECT_EQ(d->centrePing, 1012);
    EXPECT_EQ(d->markedSample, 400);
    EXPECT_EQ(d->soundSpeed, 1500);
    EXPECT_DOUBLE_EQ(d->pixelSize, 0.1);  // scale 0.2 x 0.5
    EXPECT_EQ(d->systemType, 75);
    EXPECT_EQ(d->sourceText, script.fileText);
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(d->navOffsets[i], script.navOffsets[static_cast<size_t>(i)]);
    const auto palette = ScriptedTarget::palette();
    for (size_t i = 0; i < 256; ++i) {
        // Each packed colour is split into three planes of 256 bytes, from the highest colour byte
        // to the lowest.
        ASSERT_EQ(d->palette[i], static_cast<uint8_t>(palette[i] >> 16));
        ASSERT_EQ(d->palette[256 + i], static_cast<uint8_t>(palette[i] >> 8));
        ASSERT_EQ(d->palette[512 + i], static_cast<uint8_t>(palette[i]));
    }
    EXPECT_EQ(d->serialValid, 1u);
    EXPECT_EQ(d->mainPing.pingNumber, 1012u);
    EXPECT_EQ(d->mainPing.type, SonarDataMessage);
    ASSERT_EQ(d->pings.size(), 25u);
    for (uint32_t k = 0; k < 25; ++k) {
        EXPECT_EQ(d->pings[k].pingNumber, 1000 + k);
        EXPECT_EQ(d->pings[k].bottomIndex, 300);
        ASSERT_EQ(d->pings[k].samples.size(), 2000u);
        EXPECT_EQ(d->pings[k].samples[77], ScriptedTarget::sampleValue(k, 77));
    }
}

TEST_F(TargetFile, LoadGivesBackEveryBlock) {
    const std::string file = storedTarget("Target-1-5.tgt");
    target t;
    t.setPath(file);
    ASSERT_EQ(t.load(), 0) << t.lastError();
    EXPECT_EQ(t.record.state, StateStoredComplete);
    EXPECT_EQ(t.record.pingCount, 25);
    EXPECT_EQ(t.record.remarksText(), "wreck, north side");
    EXPECT_EQ(t.tag.tagIndex, 3);
    EXPECT_EQ(t.serial.tidNameText(), "ALPHA");
    EXPECT_FLOAT_EQ(t.serial.peeValues[2], 45.0f);
    EXPECT_DOUBLE_EQ(t.measurement.length, 12.5);
    EXPECT_EQ(t.measurement.lengthPoints.endPing, 1005);
    // The stored target has only a length measured. Points and distances never measured come back
    // as -1, which keeps them apart from a real 0.
    EXPECT_EQ(t.measurement.widthPoints.startPing, -1);
    EXPECT_DOUBLE_EQ(t.measurement.widthYDistance, -1.0);
    ASSERT_TRUE(t.mainPing());
    EXPECT_EQ(t.mainPing()->pingNumber(), 1012u);
    EXPECT_EQ(t.heldPingCount(), 25);
    EXPECT_EQ(t.ping(24)->samples[5], ScriptedTarget::sampleValue(24, 5));
}

TEST_F(TargetFile, OlderVersionsLoadAndAreWrittenBackInTheCurrentOne) {
    const std::vector<uint8_t> current = readBytes(storedTarget("c.tgt"));
    // Copies the current file without the given stretches, each a start and a length, and sets the
    // version. The stretches must be in ascending order and must not overlap, since copying
    // resumes at the end of the last one.
    auto without = [&](std::initializer_list<std::pair<size_t, size_t>> cuts, uint8_t version) {
        std::vector<uint8_t> b;
        size_t at = 0;
        for (auto [from, length] : cuts) {
            b.insert(b.end(), current.begin() + static_cast<long>(at), current.begin() + static_cast<long>(from));
            at = from + length;
        }
        b.insert(b.end(), current.begin() + static_cast<long>(at), current.end());
        // The magic is stored low byte first, so byte 0 is the version: 0x1C is current, 0x1B has
        // no tag block and 0x1A has neither tag nor serial block.
        b[0] = version;
        return b;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint8_t tag;
        const char* tid;
    };
    // A block that the version lacks has to load as its default, tag 0 or an empty name, while the
    // blocks behind it are still found at their earlier offsets.
    const Case cases[] = {
        {"a.tgt", without({{kTagAt, 64}, {kSerialAt, 40}}, 0x1A), 0, ""},
        {"b.tgt", without({{kTagAt, 64}}, 0x1B), 0, "ALPHA"},
        {"c2.tgt", current, 3, "ALPHA"},
    };
    for (const Case& c : cases) {
        writeBytes(path(c.name), c.bytes);
        target t;
        t.setPath(path(c.name));
        ASSERT_EQ(t.load(), 0) << c.name << ": " << t.lastError();
        EXPECT_EQ(t.tag.tagIndex, c.tag) << c.name;
        EXPECT_EQ(t.serial.tidNameText(), c.tid) << c.name;
        EXPECT_DOUBLE_EQ(t.measurement.length, 12.5) << c.name;
        EXPECT_EQ(t.heldPingCount(), 25) << c.name;

        // Saved under a new name, so what is decoded next comes from the save and not from the
        // older file.
        t.setPath(path(std::string("re-") + c.name));
        ASSERT_EQ(t.save(), 0) << c.name;
        auto d = decodeTargetFile(path(std::string("re-") + c.name));
        ASSERT_TRUE(d) << c.name;
        EXPECT_EQ(d->magic, 0xBEEF411Cu) << c.name;
        EXPECT_EQ(d->tagIndex, c.tag) << c.name;
        EXPECT_EQ(d->serialValid, 1u) << c.name;
        EXPECT_EQ(d->pings.size(), 25u) << c.name;
    }
}

TEST_F(TargetFile, DamagedFilesDoNotLoadAndLeaveTheTargetReset) {
    const std::vector<uint8_t> good = readBytes(storedTarget("good.tgt"));
    // The main ping has a 256-byte header and 2000 samples of two bytes, so the first listed ping
    // starts at 1828 + 256 + 4000 = 6084.
    const size_t firstPingAt = kMainPingAt + 256 + 2 * 2000;
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)); };
    // Overwrites four bytes of a good file. Offset 4 + 8 is the ping count, which lies 8 bytes
    // into the record behind the magic.
    auto patched = [&](size_t at, uint32_t v) {
        auto b = good;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // One kind of damage each: a wrong version, a count out of range, or an end inside a given
    // block. The count of 26 is within the limit but one more than the file holds, so it fails
    // only when the last ping is read.
    const Case cases[] = {
        {"bad magic", patched(0, 0xBEEF4119)},
        {"newer magic", patched(0, 0xBEEF411D)},
        {"more than 1000 pings", patched(4 + 8, 1001)},
        {"negative ping count", patched(4 + 8, 0xFFFFFFFF)},
        {"short record", cut(4 + 1000)},
        {"short tag block", cut(kTagAt + 10)},
        {"short measurement", cut(kMeasureAt + 100)},
        {"short serial block", cut(kSerialAt + 20)},
        {"short main ping header", cut(kMainPingAt + 100)},
        {"short main ping samples", cut(kMainPingAt + 256 + 1000)},
        {"short last ping", cut(good.size() - 1)},
        {"ping count beyond the pings", patched(4 + 8, 26)},
        {"no file name", {}},
    };
    ASSERT_GT(good.size(), firstPingAt);
    for (const Case& c : cases) {
        target t;
        // The target is given a count and a held ping first, so the checks after the failed load
        // show that old contents are dropped and not just never set.
        t.record.pingCount = 7;
        ASSERT_EQ(t.addPing(0, *test::buildScriptedTarget(ScriptedTarget{})[1]), true);
        if (std::string(c.what) == "no file name") {
            // This path is not accepted, which leaves the target without a file name.
            t.setPath("x");
        } else {
            writeBytes(path("bad.tgt"), c.bytes);
            t.setPath(path("bad.tgt"));
        }
        EXPECT_EQ(t.load(), -1) << c.what;
        // The reset also covers what was read before the damage was met: even a file that ends
        // inside its last ping leaves no pings and no main ping behind.
        EXPECT_EQ(t.record.pingCount, -1) << c.what;
        EXPECT_EQ(t.heldPingCount(), 0) << c.what;
        EXPECT_EQ(t.mainPing(), nullptr) << c.what;
    }
}

// A target that is saved incomplete keeps 2 in the file. Saving it and loading it again both end
// in StateStoredIncomplete, so the two ways give the same state in memory.
TEST_F(TargetFile, IncompleteTargetIsStoredInStateTwoAndReadsAsSix) {
    ScriptedTarget script;
    auto t = capturedTarget(script, StateReceivedIncomplete);
    t->setPath(path("Candidate2.cdt"));
    ASSERT_EQ(t->save(), 0);
    EXPECT_EQ(t->record.state, StateStoredIncomplete);
    EXPECT_EQ(decodeTargetFile(path("Candidate2.cdt"))->state, 2u);
    target back;
    back.setPath(path("Candidate2.cdt"));
    ASSERT_EQ(back.load(), 0);
    EXPECT_EQ(back.record.state, StateStoredIncomplete);
}

// The largest count a file may have. Index 999 is the last one and holds ping 1000 + 999.
TEST_F(TargetFile, ThousandPingsSaveAndLoad) {
    ScriptedTarget script;
    script.pings = 1000;
    script.samples = 300;
    script.markedIndex = 500;
    auto t = capturedTarget(script);
    t->setPath(path("big.cdt"));
    ASSERT_EQ(t->save(), 0);
    target back;
    back.setPath(path("big.cdt"));
    ASSERT_EQ(back.load(), 0);
    EXPECT_EQ(back.record.pingCount, 1000);
    EXPECT_EQ(back.ping(999)->pingNumber(), 1999u);
}

TEST_F(TargetFile, PingsAreTakenOnlyWithinTheirBodies) {
    ScriptedTarget script;
    script.pings = 4;
    script.samples = 4000;
    script.bottomSample = 5000;           // beyond the samples: stored as 0
    script.emptyPings = {1};              // body of exactly 240 bytes: refused
    // Ping 2 claims more samples than its body has and ping 3 fewer. The smaller of claim and body
    // is kept: 4000 and 100.
    script.headerSampleCount = {{2, 6000}, {3, 100}};
    auto messages = test::buildScriptedTarget(script);
    target t;
    // Message 0 is the start, so ping k is message k + 1.
    EXPECT_TRUE(t.addPing(0, *messages[1]));
    EXPECT_EQ(t.record.state, StateReceiving);
    EXPECT_FALSE(t.addPing(1, *messages[2]));
    EXPECT_TRUE(t.addPing(2, *messages[3]));
    EXPECT_TRUE(t.addPing(3, *messages[4]));
    // Slots run from 0 to 999. The indices on either side are refused although the message itself
    // is good.
    EXPECT_FALSE(t.addPing(-1, *messages[1]));
    EXPECT_FALSE(t.addPing(1000, *messages[1]));
    EXPECT_FALSE(t.addPing(5, *messages.front()));  // not a data message
    // This header field carries the bottom index of a held ping.
    EXPECT_EQ(t.ping(0)->data.reserved232, 0);
    EXPECT_EQ(t.ping(1), nullptr);
    EXPECT_EQ(t.ping(2)->samples.size(), 4000u);  // the header claimed 6000
    EXPECT_EQ(t.ping(2)->data.sampleCount, 4000);
    EXPECT_EQ(t.ping(3)->samples.size(), 100u);   // the header claimed fewer than the body
}

TEST_F(TargetFile, StoredFilesAlwaysLoadEvenWhenPingsAreMissing) {
    ScriptedTarget script;
    script.pings = 10;
    script.markedIndex = 4;
    // Held are 1000, 1001, 1002, 1005, 1006, 1008 and 1009. With 1004 gone, the nearest to it is
    // 1005, one away, where 1002 is two away, and that one becomes the main ping.
    script.emptyPings = {3, 4, 7};  // the marked ping among the refused ones
    auto t = capturedTarget(script);
    t->setPath(path("gaps.cdt"));
    ASSERT_EQ(t->save(), 0) << t->lastError();
    ASSERT_TRUE(t->mainPing());
    EXPECT_EQ(t->mainPing()->pingNumber(), 1005u);  // the held ping nearest the marked 1004
    auto d = decodeTargetFile(path("gaps.cdt"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->pingCount, 7);
    // Slot 3 is the first one behind the gap, since the file lists only the seven held pings.
    EXPECT_EQ(d->pings[3].pingNumber, 1005u);
    target back;
    back.setPath(path("gaps.cdt"));
    EXPECT_EQ(back.load(), 0);

    // With no ping held there is nothing to take as main ping, so the save fails and creates no
    // file.
    target none;
    none.record.pingCount = 0;
    none.setPath(path("none.cdt"));
    EXPECT_EQ(none.save(), -1);
    EXPECT_FALSE(std::filesystem::exists(path("none.cdt")));
}

TEST_F(TargetFile, FailedSaveLeavesTheOlderFileWhole) {
    const std::string file = storedTarget("keep.tgt");
    const auto before = readBytes(file);
    auto t = capturedTarget(ScriptedTarget{});
    t->record.setRemarks("changed");
    t->setPath(file);
    // A file-size limit makes the write fail part-way, whatever rights the test runs with.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Going over the size limit raises SIGXFSZ, which would end the test program by default.
    // Ignored, it turns into a failed write that save() can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Less than the target needs, since 25 pings of 2000 samples take more than 20,000 bytes, so
    // the write stops part-way.
    small.rlim_cur = 20'000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const int result = t->save();
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and signal handling hold for the whole process, so both are put back before a check
    // can leave the test or write output.
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, -1);
    EXPECT_NE(t->lastError().find("cannot write"), std::string::npos) << t->lastError();
    // The older file is compared byte for byte: the new remark must not have reached it.
    EXPECT_EQ(readBytes(file), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);  // no partial file

    t->setPath(tmp.file("keep.tgt/inside.tgt"));  // a file where a folder should be
    EXPECT_EQ(t->save(), -1);
    EXPECT_NE(t->lastError().find("cannot create"), std::string::npos) << t->lastError();
}

TEST_F(TargetFile, DeleteAndPathRules) {
    const std::string file = storedTarget("del.tgt");
    target t;
    // Without a path there is nothing to delete, and that counts as a failure.
    EXPECT_EQ(t.deleteFile(), -1);
    t.setPath("x");
    // A path that is refused leaves the name empty instead of storing the text.
    EXPECT_EQ(t.filePath(), "");
    t.setPath(file);
    EXPECT_EQ(t.deleteFile(), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    // The file is already gone, so deleting it a second time reports failure.
    EXPECT_EQ(t.deleteFile(), -1);
}

// The target number counts only once the state is StateSaved: the same target shows 4 before and
// 17 after. No target at all gives -1.
TEST(DisplayNumber, SavedTargetsByNumberOthersByCandidate) {
    target t;
    t.candidateNumber = 4;
    t.record.targetNumber = 17;
    EXPECT_EQ(displayNumber(&t), 4);
    t.record.state = StateSaved;
    EXPECT_EQ(displayNumber(&t), 17);
    EXPECT_EQ(displayNumber(nullptr), -1);
}

}  // namespace
}  // namespace qv::glimmark
