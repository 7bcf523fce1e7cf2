#include "recording/processor/RecordFileSet.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "tests/support/TempDir.h"

namespace qv {
namespace {

TEST(RecordFileSetTest, OpenErrorsMapToTheirTexts) {
    struct Case {
        int error;
        OpenOutcome outcome;
        const char* text;
    };
    const Case cases[] = {
        {EEXIST, OpenOutcome::NameTaken, ""},
        {ENOENT, OpenOutcome::Failed, "Path Not Found"},
        {ENOTDIR, OpenOutcome::Failed, "Path Not Found"},
        {EACCES, OpenOutcome::Failed, "File Open Failed"},
        {EMFILE, OpenOutcome::Failed, "File Open Failed"},
        {EROFS, OpenOutcome::Failed, "File Open Failed"},  // no other name would do better
        {ENOSPC, OpenOutcome::Failed, "Insufficient Space"},
        {EDQUOT, OpenOutcome::Failed, "Insufficient Space"},
        {ENAMETOOLONG, OpenOutcome::Failed, "File Name Too Long"},
        {ENODEV, OpenOutcome::Failed, "Invalid Drive"},
        {EIO, OpenOutcome::Failed, "Record Error"},
    };
    for (const Case& c : cases) {
        const OpenResult r = classifyOpenError(c.error);
        EXPECT_EQ(r.outcome, c.outcome) << c.error;
        EXPECT_EQ(r.text, c.text) << c.error;
    }
}

TEST(RecordFileSetTest, NeverOverwritesAndDeletesOnlyItsOwnSmallFiles) {
    test::TempDir tmp;
    const std::string existing = tmp.write("a.okd", "keep me");
    RecordFileSet set;
    EXPECT_EQ(set.open(1, existing).outcome, OpenOutcome::NameTaken);
    // A FIFO of that name (nobody reading it) is a name taken too: never opened, never waited on.
    const std::string fifo = tmp.file("f.okd");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(set.open(1, fifo).outcome, OpenOutcome::NameTaken);
    EXPECT_EQ(set.open(1, tmp.file("b.okd")).outcome, OpenOutcome::Opened);
    EXPECT_EQ(set.open(12, tmp.file("c.okd")).outcome, OpenOutcome::Opened);
    const std::vector<uint8_t> big(1024, 0x5A);
    const std::span<const uint8_t> parts[] = {big};
    EXPECT_EQ(set.write(12, parts), 0);
    EXPECT_EQ(set.size(12), 1024);
    set.closeAll();
    EXPECT_EQ(test::TempDir::read(existing), "keep me");
    EXPECT_FALSE(std::filesystem::exists(tmp.file("b.okd"))) << "empty: deleted";
    EXPECT_EQ(std::filesystem::file_size(tmp.file("c.okd")), 1024u) << "1024 bytes: kept";
}

}  // namespace
}  // namespace qv
