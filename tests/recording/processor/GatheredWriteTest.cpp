/*
 * Tests a gathered write, which has to put out a whole list of memory pieces although one call may
 * take only some of them. A patterned stream is cut into pieces, a fake writev takes them with
 * short counts, signals or a failure, and what it collected is compared with the stream. The error
 * returned and the count in written are checked beside the bytes. The last test sends the pieces
 * to a real file instead.
 */
#include "recording/processor/GatheredWrite.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "tests/support/TempDir.h"

namespace qv {
namespace {

// Pieces of varied sizes (some empty) cut from one patterned stream.
struct Pieces {
    std::vector<uint8_t> stream;
    std::vector<iovec> io;

    Pieces(size_t count, size_t largest) {
        std::vector<size_t> sizes;
        size_t total = 0;
        for (size_t i = 0; i < count; ++i) {
            // Pieces 5, 22, 39 and so on are empty; the others hold 1 to largest bytes, so with
            // largest 3000 piece 1 has 1 + 7919 % 3000 = 1920.
            sizes.push_back(i % 17 == 5 ? 0 : 1 + (i * 7919) % largest);
            total += sizes.back();
        }
        // Sized once, before io is filled: the pieces point into this buffer, and growing it later
        // could leave them dangling.
        stream.resize(total);
        // i * 131 alone repeats every 256 bytes; i / 251 shifts it, so byte 0 is 0 but byte 256 is
        // 1, and a block taken from the wrong place shows.
        for (size_t i = 0; i < total; ++i) stream[i] = static_cast<uint8_t>(i * 131 + i / 251);
        size_t at = 0;
        for (size_t size : sizes) {
            io.push_back(iovec{stream.data() + at, size});
            at += size;
        }
    }
};

// A writev that takes at most `most` bytes a call, fails with EINTR before every `interruptEvery`
// call (0: never) and, once `failAfter` bytes are in, fails with ENOSPC (or returns 0 with
// zeroAtEnd); it checks every call keeps to IOV_MAX pieces.
struct FakeWriteVector {
    size_t most = SIZE_MAX;
    int interruptEvery = 0;
    size_t failAfter = SIZE_MAX;
    bool zeroAtEnd = false;

    std::vector<uint8_t> out;
    int calls = 0;
    int interrupted = 0;
    int largestCount = 0;

    ssize_t operator()(const iovec* io, int count) {
        ++calls;
        largestCount = std::max(largestCount, count);
        if (count <= 0 || count > IOV_MAX) {
            errno = EINVAL;
            return -1;
        }
        // Decided before any byte is taken, so an interrupted call leaves out as it was. A value
        // of 1 would interrupt every call and never let a byte in.
        if (interruptEvery > 0 && calls % interruptEvery == 0) {
            ++interrupted;
            errno = EINTR;
            return -1;
        }
        if (out.size() >= failAfter) {
            if (zeroAtEnd) return 0;
            errno = ENOSPC;
            return -1;
        }
        // The check above keeps the subtraction from wrapping. With most 333 and failAfter 5000, a
        // call that starts at 4995 bytes takes at most 5 and returns that short count; only a call
        // that starts at 5000 fails.
        size_t room = std::min(most, failAfter - out.size());
        size_t taken = 0;
        for (int i = 0; i < count && room > 0; ++i) {
            const size_t n = std::min(room, io[i].iov_len);
            const auto* from = static_cast<const uint8_t*>(io[i].iov_base);
            out.insert(out.end(), from, from + n);
            room -= n;
            taken += n;
        }
        return static_cast<ssize_t>(taken);
    }
};

TEST(GatheredWriteTest, WritesEveryByteInOrderWhateverTheCallsTake) {
    struct Case {
        const char* what;
        size_t pieces;
        size_t largest;
        size_t most;
        int interruptEvery;
    };
    const Case cases[] = {
        {"all in one call", 40, 3000, SIZE_MAX, 0},
        {"more pieces than one call takes", 3 * IOV_MAX + 17, 90, SIZE_MAX, 0},
        {"short writes that stop inside a piece", 300, 500, 7, 0},
        {"short writes and many pieces", 2 * IOV_MAX + 1, 40, 4093, 0},
        {"signals between the calls", 500, 800, 1000, 2},
        {"a signal at every third call, many pieces", 2 * IOV_MAX, 64, 777, 3},
    };
    for (const Case& c : cases) {
        Pieces p(c.pieces, c.largest);
        FakeWriteVector fake{.most = c.most, .interruptEvery = c.interruptEvery};
        int64_t written = -1;
        EXPECT_EQ(writeGatheredWith(fake, p.io, written), 0) << c.what;
        EXPECT_EQ(written, static_cast<int64_t>(p.stream.size())) << c.what;
        EXPECT_TRUE(fake.out == p.stream) << c.what;
        EXPECT_LE(fake.largestCount, IOV_MAX) << c.what;
        if (c.interruptEvery > 0) {
            EXPECT_GT(fake.interrupted, 0) << c.what;
        }
        // One piece in 17 is empty, yet 2 * IOV_MAX pieces still include more than IOV_MAX with
        // bytes in them, so a single call cannot carry them.
        if (c.pieces > IOV_MAX) {
            EXPECT_GT(fake.calls, 1) << c.what;
        }
    }
}

TEST(GatheredWriteTest, AFailureSaysWhyAndHowMuchGotThrough) {
    struct Case {
        const char* what;
        size_t most;
        size_t failAfter;
        bool zeroAtEnd;
        int error;
    };
    const Case cases[] = {
        {"the disk fills inside a piece", SIZE_MAX, 10'001, false, ENOSPC},
        {"the disk fills after short writes", 333, 5'000, false, ENOSPC},
        {"nothing more goes in", 1000, 7'000, true, EIO},
        {"the first call fails", SIZE_MAX, 0, false, ENOSPC},
    };
    for (const Case& c : cases) {
        Pieces p(2 * IOV_MAX, 30);
        ASSERT_GT(p.stream.size(), c.failAfter);
        FakeWriteVector fake{.most = c.most, .failAfter = c.failAfter, .zeroAtEnd = c.zeroAtEnd};
        int64_t written = -1;
        // A call that returns 0 sets no errno, so the zeroAtEnd case expects EIO, not success or
        // an endless retry.
        EXPECT_EQ(writeGatheredWith(fake, p.io, written), c.error) << c.what;
        EXPECT_EQ(written, static_cast<int64_t>(c.failAfter)) << c.what;
        ASSERT_EQ(fake.out.size(), c.failAfter) << c.what;
        EXPECT_TRUE(std::equal(fake.out.begin(), fake.out.end(), p.stream.begin())) << c.what;
    }
}

TEST(GatheredWriteTest, NothingToWriteMakesNoCall) {
    std::vector<iovec> empty(5, iovec{nullptr, 0});
    FakeWriteVector fake;
    int64_t written = -1;
    EXPECT_EQ(writeGatheredWith(fake, empty, written), 0);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(fake.calls, 0);
}

TEST(GatheredWriteTest, AFileGetsMorePiecesThanOneCallTakes) {
    test::TempDir tmp;
    const std::string path = tmp.file("gathered.bin");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    Pieces p(4 * IOV_MAX + 3, 300);
    int64_t written = -1;
    EXPECT_EQ(writeGathered(fd, p.io, written), 0);
    ::close(fd);
    EXPECT_EQ(written, static_cast<int64_t>(p.stream.size()));
    const std::string bytes = test::TempDir::read(path);
    // The sizes must agree first, as memcmp reads bytes.size() bytes from both buffers.
    ASSERT_EQ(bytes.size(), p.stream.size());
    EXPECT_EQ(std::memcmp(bytes.data(), p.stream.data(), bytes.size()), 0);
}

}  // namespace
}  // namespace qv
