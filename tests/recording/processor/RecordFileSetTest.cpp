#include "recording/processor/RecordFileSet.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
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

// Held records point into the block the caller lends, which stays alive until they are in the
// file; the parts from anywhere else (a header the caller builds again for its next record, a
// lent part too small to be worth a piece) are copied when held. The file ends up with the
// bytes as they were when written, in order.
TEST(RecordFileSetTest, HeldRecordsKeepTheLentBlockAndCopyTheRest) {
    test::TempDir tmp;
    RecordFileSet set;
    ASSERT_EQ(set.open(1, tmp.file("h.okd")).outcome, OpenOutcome::Opened);
    std::vector<uint8_t> expected;
    std::vector<std::weak_ptr<const void>> blocks;
    std::array<uint8_t, 16> head{};  // built again for every record, as an encoder's is
    set.setHolding(true);
    for (int r = 0; r < 5; ++r) {
        auto block = std::make_shared<std::vector<uint8_t>>(9000 + 1000 * r);
        for (size_t i = 0; i < block->size(); ++i) (*block)[i] = static_cast<uint8_t>(r * 37 + i * 3);
        head.fill(static_cast<uint8_t>(0xA0 + r));
        const std::span<const uint8_t> all(*block);
        // A big part (lent), a small one from the same block (copied), the header (copied).
        const std::span<const uint8_t> parts[] = {head, all.subspan(0, 8000), all.subspan(8000, 100)};
        set.lend(RecordFileSet::Loan{block, all});
        ASSERT_EQ(set.write(1, parts), 0);
        for (const auto& part : parts) expected.insert(expected.end(), part.begin(), part.end());
        // The caller lets go of everything it passed.
        std::fill(block->begin() + 8000, block->end(), uint8_t{0});
        blocks.push_back(block);
    }
    set.lend({});
    head.fill(0);
    EXPECT_EQ(set.heldBytes(1), static_cast<int64_t>(expected.size()));
    EXPECT_EQ(set.size(1), static_cast<int64_t>(expected.size()));
    EXPECT_EQ(std::filesystem::file_size(tmp.file("h.okd")), 0u) << "held, not written yet";
    for (const auto& b : blocks) EXPECT_FALSE(b.expired()) << "a held record keeps its block";
    set.setHolding(false);
    EXPECT_EQ(set.drain(1), 0);
    EXPECT_EQ(set.heldBytes(1), 0);
    for (const auto& b : blocks) EXPECT_TRUE(b.expired()) << "written: the block is let go";
    const std::string bytes = test::TempDir::read(tmp.file("h.okd"));
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_EQ(std::memcmp(bytes.data(), expected.data(), expected.size()), 0);
}

// An encoder's buffer lent with its record is held by reference beside the caller's block, and
// let go once written; without the loan the same buffer is copied.
TEST(RecordFileSetTest, AnEncodersLentBufferIsHeldBesideTheCallersBlock) {
    test::TempDir tmp;
    RecordFileSet set;
    ASSERT_EQ(set.open(1, tmp.file("e.okd")).outcome, OpenOutcome::Opened);
    auto block = std::make_shared<std::vector<uint8_t>>(10'000, uint8_t{0x11});
    auto lentTrace = std::make_shared<std::vector<uint8_t>>(8'000, uint8_t{0x22});
    std::vector<uint8_t> ownTrace(8'000, uint8_t{0x33});  // used again by its encoder
    const std::weak_ptr<const void> blockHeld = block, traceHeld = lentTrace;
    set.setHolding(true);
    set.lend(RecordFileSet::Loan{block, *block});
    const std::span<const uint8_t> first[] = {std::span<const uint8_t>(*block)};
    ASSERT_EQ(set.write(1, first), 0);
    set.lendEncoded(RecordFileSet::Loan{lentTrace, *lentTrace});
    const std::span<const uint8_t> second[] = {std::span<const uint8_t>(*lentTrace)};
    ASSERT_EQ(set.write(1, second), 0);
    set.lendEncoded({});
    const std::span<const uint8_t> third[] = {std::span<const uint8_t>(ownTrace)};
    ASSERT_EQ(set.write(1, third), 0);
    set.lend({});
    block.reset();
    lentTrace.reset();
    std::fill(ownTrace.begin(), ownTrace.end(), uint8_t{0});
    EXPECT_FALSE(blockHeld.expired());
    EXPECT_FALSE(traceHeld.expired()) << "a lent trace stays alive while held";
    set.setHolding(false);
    ASSERT_EQ(set.drain(1), 0);
    EXPECT_TRUE(blockHeld.expired());
    EXPECT_TRUE(traceHeld.expired()) << "written: let go";
    std::string want(10'000, '\x11');
    want += std::string(8'000, '\x22') + std::string(8'000, '\x33');
    EXPECT_EQ(test::TempDir::read(tmp.file("e.okd")), want);
}

// A part that only starts or only ends inside the lent block is no part of it: copied, so the
// bytes beyond the block are written as they were.
TEST(RecordFileSetTest, APartReachingOutOfTheLentBlockIsCopied) {
    test::TempDir tmp;
    RecordFileSet set;
    ASSERT_EQ(set.open(1, tmp.file("o.okd")).outcome, OpenOutcome::Opened);
    std::vector<uint8_t> memory(40'000);
    for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 11);
    const std::vector<uint8_t> before = memory;
    const std::span<const uint8_t> all(memory);
    auto owner = std::make_shared<int>(0);
    set.lend(RecordFileSet::Loan{owner, all.subspan(10'000, 10'000)});
    set.setHolding(true);
    const std::span<const uint8_t> parts[] = {all.subspan(5'000, 10'000), all.subspan(15'000, 10'000),
                                              all.subspan(30'000, 5'000)};
    ASSERT_EQ(set.write(1, parts), 0);
    std::fill(memory.begin(), memory.end(), uint8_t{0});
    set.setHolding(false);
    set.lend({});
    ASSERT_EQ(set.drain(1), 0);
    const std::string bytes = test::TempDir::read(tmp.file("o.okd"));
    ASSERT_EQ(bytes.size(), 25'000u);
    EXPECT_EQ(std::memcmp(bytes.data(), before.data() + 5'000, 20'000), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 20'000, before.data() + 30'000, 5'000), 0);
}

// A refused write loses what was held with it and lets the lent blocks go; the file ends at
// the last whole record.
TEST(RecordFileSetTest, ARefusedWriteLetsTheHeldBlocksGo) {
    test::TempDir tmp;
    RecordFileSet set;
    ASSERT_EQ(set.open(1, tmp.file("r.okd")).outcome, OpenOutcome::Opened);
    std::weak_ptr<const void> held;
    {
        auto block = std::make_shared<std::vector<uint8_t>>(20'000, uint8_t{0x42});
        held = block;
        const std::span<const uint8_t> parts[] = {std::span<const uint8_t>(*block)};
        set.lend(RecordFileSet::Loan{block, *block});
        set.setHolding(true);
        ASSERT_EQ(set.write(1, parts), 0);
        set.lend({});
    }
    EXPECT_FALSE(held.expired());
    set.setWriteRefusal([](const std::string&) { return ENOSPC; });
    set.setHolding(false);
    EXPECT_EQ(set.drain(1), ENOSPC);
    EXPECT_TRUE(held.expired());
    EXPECT_EQ(set.heldBytes(1), 0);
    EXPECT_EQ(set.size(1), 0);
    EXPECT_EQ(std::filesystem::file_size(tmp.file("r.okd")), 0u);
}

}  // namespace
}  // namespace qv
